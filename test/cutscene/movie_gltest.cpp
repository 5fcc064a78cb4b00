// Movies on the real OpenGL renderer under the virtual display: the colour
// of a chosen frame read back from the frame buffer (MVE in both depths,
// Theora with the integer formula), scaling and "-noscalevid", and a screen
// drawn normally after a movie.

#include "cutscene/movie.h"

#include "cutscene/movie_fixture.h"
#include "cutscene/mveplayer.h"
#include "cutscene/mveplayer_internal.h"
#include "cutscene/oggplayer.h"
#include "cutscene/oggplayer_internal.h"
#include "support/gl_test_util.h"
#include "support/sdl_input.h"

#include <chrono>
#include <cmath>

namespace {

using namespace movietest;
using gltest::rgb;

// The flip is wrapped to grab the back buffer before a chosen flip.
void (*Real_flip)() = nullptr;
int Flip_count = 0;
int Grab_at = -1;
std::vector<rgb> Grabbed;

void grabbing_flip()
{
    Flip_count++;
    if (Flip_count == Grab_at) {
        Grabbed = gltest::read_back_buffer();
    }
    Real_flip();
}

class MovieGl : public MovieTree {
protected:
    MovieGl() { use_recording_renderer_ = false; }

    void start(int w = 1024, int h = 768)
    {
        gltest::start_window(w, h, w >= 1024 ? 1 : 0);
        Real_flip = gr_screen.gf_flip;
        gr_screen.gf_flip = grabbing_flip;
        Flip_count = 0;
        Grab_at = -1;
        Grabbed.clear();
        started_ = true;
    }
    void TearDown() override
    {
        if (started_) {
            gr_screen.gf_flip = Real_flip;
            gltest::stop_window();
        }
        MovieTree::TearDown();
    }
    rgb grabbed_at(int x, int y) const { return Grabbed[(size_t)y * gr_screen.max_w + x]; }

    bool started_ = false;
};

// A 5-bit channel as the texture unit expands it.
int expand5(int c8)
{
    const int c5 = c8 >> 3;
    return (c5 << 3) | (c5 >> 2);
}

TEST_F(MovieGl, MveFramesShowTheirColourScaledToTheScreen)
{
    // The player skips the frames that its drawing time covers, measured on
    // the program's timer: a clock of the test's own that does not move
    // while a frame draws, so that a loaded machine cannot skip the frame
    // grabbed (the skipping itself has its test on a slow fake display).
    testutil::FakeClock clock;
    const std::vector<int> colors = {0xff0000, 0x00ff00, 0x2060a0, 0xffffff, 0x000000};
    for (int depth : {16, 8}) {
        SCOPED_TRACE(depth);
        write_movie("flat.mve", flat_mve(depth, 40, 30, colors, 30));
        rescan();
        if (!started_) {
            start();
        }
        Flip_count = 0;
        Grab_at = 1 + 3;  // the preparation's flip, then the third frame
        ASSERT_TRUE(movie_play("flat"));
        ASSERT_FALSE(Grabbed.empty());
        const int c = colors[2];
        const rgb want = {expand5(c >> 16 & 0xff), expand5(c >> 8 & 0xff), expand5(c & 0xff)};
        // 320 x 240 scaled by 3.2 fills the 1024 x 768 screen.
        for (auto xy : {std::pair<int, int>{512, 384}, {4, 4}, {1019, 763}}) {
            const rgb got = grabbed_at(xy.first, xy.second);
            EXPECT_TRUE(gltest::near(got, want, 2)) << xy.first << "," << xy.second << ": " << got.r << " "
                                                    << got.g << " " << got.b;
        }
        EXPECT_EQ(mve_get_player_info().frames_shown, 5);
    }
}

TEST_F(MovieGl, NoScaleVidCentresTheMovie)
{
    write_movie("small.mve", flat_mve(16, 40, 30, {0xff0000, 0xff0000}, 30));
    theora_movie(movie_path("smallogg.ogg"), 320, 240, 0.4, "0xff0000", 15, 0);
    rescan();
    start();
    Cmdline_noscalevid = 1;
    for (const char *name : {"small", "smallogg"}) {
        SCOPED_TRACE(name);
        Flip_count = 0;
        Grab_at = 2;
        ASSERT_TRUE(movie_play(name));
        ASSERT_FALSE(Grabbed.empty());
        // The picture covers (352, 264) .. (671, 503).
        EXPECT_GT(grabbed_at(512, 384).r, 200);
        EXPECT_GT(grabbed_at(354, 266).r, 200);
        EXPECT_GT(grabbed_at(669, 501).r, 200);
        for (auto xy : {std::pair<int, int>{348, 384}, {676, 384}, {512, 260}, {512, 508}, {4, 4}}) {
            const rgb got = grabbed_at(xy.first, xy.second);
            EXPECT_LT(got.r + got.g + got.b, 30) << xy.first << "," << xy.second;
        }
    }
    Cmdline_noscalevid = 0;
}

TEST_F(MovieGl, TheoraFrameColourFollowsTheIntegerFormula)
{
    // Our generator codes flat Y, U, V values; the formula gives the colour.
    struct Case {
        int y, u, v;
    };
    const Case cases[] = {{81, 90, 240}, {145, 54, 34}, {110, 160, 100}};
    for (const Case &c : cases) {
        const std::string name = "yuv" + std::to_string(c.y);
        auto r = testutil::run_program(std::string(TEST_BINARY_DIR) + "/tools/theoragen",
                                       {"-o", movie_path(name + ".ogg"), "--size", "64", "48", "--frames", "15",
                                        "--yuv", std::to_string(c.y), std::to_string(c.u), std::to_string(c.v)});
        ASSERT_EQ(r.exit_status, 0) << r.err;
    }
    rescan();
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y);
        Flip_count = 0;
        Grab_at = 1 + 2;
        ASSERT_TRUE(movie_play(("yuv" + std::to_string(c.y)).c_str()));
        ASSERT_FALSE(Grabbed.empty());
        const int C = 298 * (c.y - 16), D = c.u - 128, E = c.v - 128;
        auto clamp = [](int x) { return x < 0 ? 0 : x > 255 ? 255 : x; };
        const rgb want = {clamp((C + 409 * E + 128) >> 8), clamp((C - 100 * D - 208 * E + 128) >> 8),
                          clamp((C + 516 * D + 128) >> 8)};
        const rgb got = grabbed_at(512, 384);
        EXPECT_TRUE(gltest::near(got, want, 4)) << got.r << " " << got.g << " " << got.b;
        // 64 x 48 on 1024 x 768: scaled by 16, edge to edge.
        EXPECT_TRUE(gltest::near(grabbed_at(2, 2), want, 4));
        const movie_ogg_info info = movie_ogg_get_info();
        EXPECT_EQ(info.scaled, 1);
        EXPECT_EQ(info.rectangle, 0);
        EXPECT_EQ(info.left, 0);
        EXPECT_EQ(info.top, 0);
    }
}

// The texture target follows the driver: a rectangle texture when only the
// rectangle extension is there, a power-of-two texture with a partial
// (u, v) when neither is; the picture is the same either way. Each driver is
// faked by hiding extensions from Mesa in a child process.
TEST_F(MovieGl, TheoraPictureIsTheSameOnEveryTextureTarget)
{
    theora_movie(movie_path("npot.ogg"), 320, 240, 0.4, "0xd02010", 15, 0);
    rescan();
    struct Case {
        const char *hidden;
        int rectangle;
    };
    const Case cases[] = {
        {"-GL_ARB_texture_non_power_of_two", 1},
        {"-GL_ARB_texture_non_power_of_two -GL_ARB_texture_rectangle -GL_EXT_texture_rectangle "
         "-GL_NV_texture_rectangle",
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hidden);
        // A new process: the driver reads the override once per process.
        auto r = testutil::run_in_new_process([&] {
            setenv("MESA_EXTENSION_OVERRIDE", c.hidden, 1);
            start();
            Grab_at = 2;  // the preparation's flip, then the first frame
            const bool played = movie_play("npot");
            if (!played || Grabbed.empty()) {
                exit(10);
            }
            const movie_ogg_info info = movie_ogg_get_info();
            fprintf(stderr, "rectangle=%d u=%.4f v=%.4f\n", info.rectangle, info.u, info.v);
            if (info.rectangle != c.rectangle) {
                exit(11);
            }
            // A power-of-two texture of 512 x 256 holds the 320 x 240 picture.
            if (!c.rectangle && (std::fabs(info.u - 320.0f / 512) > 1e-3f || std::fabs(info.v - 240.0f / 256) > 1e-3f)) {
                exit(12);
            }
            for (auto xy : {std::pair<int, int>{512, 384}, {4, 4}, {1019, 763}}) {
                const rgb got = grabbed_at(xy.first, xy.second);
                fprintf(stderr, "%d,%d: %d %d %d\n", xy.first, xy.second, got.r, got.g, got.b);
                // ffmpeg's colour passes through YUV 4:2:0: a loose tolerance.
                if (!gltest::near(got, {0xd0, 0x20, 0x10}, 12)) {
                    exit(13);
                }
            }
            gr_screen.gf_flip = Real_flip;
            gltest::stop_window();
        });
        EXPECT_EQ(r.exit_status, 0) << r.err;
    }
}

TEST_F(MovieGl, TheScreenDrawsNormallyAfterAMovie)
{
    write_movie("flat.mve", flat_mve(16, 40, 30, {0x0000ff, 0x0000ff}, 30));
    theora_movie(movie_path("flatogg.ogg"), 320, 240, 0.3, "0x0000ff", 15, 0);
    rescan();
    start();
    for (const char *name : {"flat", "flatogg"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(movie_play(name));
        // An ordinary 2-D frame: a clear and a filled rectangle in the
        // screen's own coordinates.
        gr_screen.gf_set_clear_color(0, 0, 0);
        gr_screen.gf_clear();
        gr_set_color(0, 255, 0);
        gr_draw_rect(100, 100, 50, 40, false);
        const std::vector<rgb> px = gltest::read_back_buffer();
        auto at = [&](int x, int y) { return px[(size_t)y * gr_screen.max_w + x]; };
        EXPECT_TRUE(gltest::near(at(120, 120), {0, 255, 0}, 2)) << at(120, 120).r << " " << at(120, 120).g;
        EXPECT_TRUE(gltest::near(at(160, 120), {0, 0, 0}, 2));
        EXPECT_TRUE(gltest::near(at(512, 384), {0, 0, 0}, 2));
        Real_flip();
    }
}

}  // namespace
