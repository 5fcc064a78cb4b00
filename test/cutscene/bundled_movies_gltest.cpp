// The bundled movies on the real OpenGL renderer: the start-up movie
// "intro.ogg" (Theora) and the cutscene "patrol.mve" (MVE), both filmed by
// our engine at build time, play to their end through movie_play, and the
// frames they put on the screen show a scene: many colours, bright detail
// on the night sky, and pictures that change as the movie runs.

#include "cutscene/movie.h"

#include "cutscene/movie_fixture.h"
#include "cutscene/mveplayer.h"
#include "cutscene/mveplayer_internal.h"
#include "cutscene/oggplayer.h"
#include "cutscene/oggplayer_internal.h"
#include "support/game_window.h"
#include "support/gl_test_util.h"

#include <cmath>
#include <filesystem>
#include <set>

namespace {

using namespace movietest;
using gltest::rgb;

// The back buffer is kept each time the movie has moved on by GRAB_EVERY
// of its frames (shown or dropped: a loaded machine drops frames, and the
// pictures are placed by the movie's own clock), a pixel in STEP each way.
const int GRAB_EVERY = 12;
const int STEP = 4;

struct Picture {
    int w = 0, h = 0;
    int frame = 0;  // the movie's frame when the picture was kept
    std::vector<rgb> px;
};

void (*Real_flip)() = nullptr;
int Flip_count = 0;
int Next_grab_frame = GRAB_EVERY;
int Last_frame = 0;
std::vector<Picture> Grabbed;
// The players' figures as the last flip saw them (they are cleared when a
// movie closes).
movie_ogg_info Ogg_seen;
mve_player_info Mve_seen;

void grabbing_flip()
{
    Flip_count++;
    Ogg_seen = movie_ogg_get_info();
    Mve_seen = mve_get_player_info();
    // The playing movie's frames passed (the Theora player counts its
    // dropped ones too; the MVE player decodes every frame).
    const int frame = Mve_seen.video_created ? Mve_seen.frames_decoded
                                             : Ogg_seen.frames_shown + Ogg_seen.frames_dropped;
    // The Theora player's figures stay after its movie closes, so the first
    // flip of the next movie may still read them: a count that goes back
    // starts the pictures afresh.
    if (frame < Last_frame) {
        Grabbed.clear();
        Next_grab_frame = GRAB_EVERY;
    }
    Last_frame = frame;
    if (frame >= Next_grab_frame) {
        Next_grab_frame = (frame / GRAB_EVERY + 1) * GRAB_EVERY;
        const std::vector<rgb> full = gltest::read_back_buffer();
        Picture p;
        p.w = gr_screen.max_w / STEP;
        p.h = gr_screen.max_h / STEP;
        p.frame = frame;
        for (int y = 0; y < p.h; y++) {
            for (int x = 0; x < p.w; x++) {
                p.px.push_back(full[(size_t)(y * STEP) * gr_screen.max_w + x * STEP]);
            }
        }
        Grabbed.push_back(p);
    }
    Real_flip();
}

struct Look {
    double mean = 0, spread = 0;  // brightness (0..255) and its deviation
    int colours = 0;              // distinct colours at 4 bits a channel
    double bright = 0;            // share of pixels brighter than 100
};

Look look_of(const Picture &p)
{
    Look l;
    std::set<int> colours;
    double sum = 0, sum2 = 0;
    int bright = 0;
    for (const rgb &c : p.px) {
        const double v = (c.r + c.g + c.b) / 3.0;
        sum += v;
        sum2 += v * v;
        bright += v > 100 ? 1 : 0;
        colours.insert((c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4));
    }
    const double n = (double)p.px.size();
    l.mean = sum / n;
    l.spread = std::sqrt(std::max(0.0, sum2 / n - l.mean * l.mean));
    l.colours = (int)colours.size();
    l.bright = bright / n;
    return l;
}

// Mean difference of two pictures per channel.
double difference(const Picture &a, const Picture &b)
{
    double d = 0;
    for (size_t i = 0; i < a.px.size() && i < b.px.size(); i++) {
        d += std::abs(a.px[i].r - b.px[i].r) + std::abs(a.px[i].g - b.px[i].g) + std::abs(a.px[i].b - b.px[i].b);
    }
    return d / (3.0 * (double)a.px.size());
}

class BundledMovieGl : public MovieTree {
protected:
    BundledMovieGl() { use_recording_renderer_ = false; }

    void SetUp() override
    {
        MovieTree::SetUp();
        for (const char *name : {"intro.ogg", "patrol.mve"}) {
            const std::string from = gamewin::bundled_data() + "/movies/" + name;
            ASSERT_TRUE(std::filesystem::exists(from)) << from;
            std::filesystem::copy_file(from, movie_path(name));
        }
        rescan();
        open_sound();
        gltest::start_window(1024, 768, 1);
        Real_flip = gr_screen.gf_flip;
        gr_screen.gf_flip = grabbing_flip;
        Flip_count = 0;
        Next_grab_frame = GRAB_EVERY;
        Last_frame = 0;
        Grabbed.clear();
        started_ = true;
    }
    void TearDown() override
    {
        if (started_) {
            gr_screen.gf_flip = Real_flip;
            gltest::stop_window();
        }
        Grabbed.clear();
        MovieTree::TearDown();
    }

    // The grabbed pictures between the fade-in and the fade-out show a scene
    // and change as the movie goes on.
    void expect_a_scene(int fps, double seconds)
    {
        // The pictures kept after the first 1.5 s and before the last 2 s.
        size_t first = 0;
        while (first < Grabbed.size() && Grabbed[first].frame <= (int)(1.5 * fps)) {
            first++;
        }
        size_t last = first;
        while (last < Grabbed.size() && Grabbed[last].frame < (int)((seconds - 2.0) * fps)) {
            last++;
        }
        ASSERT_GT(last, first + 4) << Grabbed.size() << " pictures";
        int changes = 0;
        std::string steps;  // frame:difference of each step, for the report
        for (size_t i = first; i < last; i++) {
            SCOPED_TRACE("picture " + std::to_string(i));
            const Look l = look_of(Grabbed[i]);
            // Not one flat colour, not a white-out: a dark sky with lit hulls,
            // stars, glows and shots on it.
            EXPECT_GT(l.colours, 10);
            EXPECT_GT(l.spread, 4.0);
            EXPECT_GT(l.bright, 0.0005);
            EXPECT_LT(l.mean, 160.0);
            if (i > first) {
                const double d = difference(Grabbed[i - 1], Grabbed[i]);
                steps += " " + std::to_string(Grabbed[i].frame) + ":" + std::to_string(d);
                changes += d > 0.02 ? 1 : 0;
            }
        }
        // Every step of the grab shows another picture (a chase shot changes
        // little from step to step), and the shots differ widely.
        EXPECT_GE(changes, (int)(last - first - 1)) << steps;
        double widest = 0;
        for (size_t i = first; i < last; i++) {
            widest = std::max(widest, difference(Grabbed[first], Grabbed[i]));
        }
        EXPECT_GT(widest, 2.0);
    }

    bool started_ = false;
};

TEST_F(BundledMovieGl, TheStartUpMovieShowsAScene)
{
    ASSERT_TRUE(movie_play("intro.mve"));  // the game asks for "intro.mve"
    const movie_ogg_info info = Ogg_seen;
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 480);
    // Fifteen seconds at 20 frames a second, every frame passed (on a loaded
    // machine some are dropped to keep to the clock, as the player should).
    EXPECT_GE(info.frames_shown + info.frames_dropped, 285) << info.frames_dropped << " dropped";
    EXPECT_GT(info.frames_shown, 60) << info.frames_dropped << " dropped";
    EXPECT_GT(info.audio_blocks_queued, 0);
    expect_a_scene(20, 15.0);
}

TEST_F(BundledMovieGl, NightPatrolShowsAScene)
{
    ASSERT_TRUE(movie_play("patrol.mve"));
    const mve_player_info info = Mve_seen;
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 240);
    EXPECT_TRUE(info.truecolor);
    // Twelve seconds at 15 frames a second, with the music: every frame is
    // decoded, and shown unless the player fell behind its clock.
    EXPECT_GE(info.frames_decoded, 170);
    EXPECT_GT(info.frames_shown, 45);
    EXPECT_TRUE(info.audio_on);
    EXPECT_GT(info.audio_frames_queued, 0);
    expect_a_scene(15, 12.0);
}

}  // namespace
