// The Ogg Theora player without a display: opening fixtures made by ffmpeg
// and by our offset generator (a table of what opens and with which
// streams), the colour conversion, and playback timing and frame dropping
// with a recording renderer on OpenAL's null output, and the tone heard on
// its wave output.

#include "cutscene/oggplayer.h"
#include "cutscene/oggplayer_internal.h"

#include "cutscene/movie_fixture.h"
#include "sound/sound_fixture.h"

#include <chrono>
#include <cmath>
#include <unistd.h>
#include <thread>

namespace {

using namespace movietest;

class OggTest : public MovieTree {
protected:
    void SetUp() override
    {
        MovieTree::SetUp();
        open_sound();
    }

    static std::string theoragen() { return std::string(TEST_BINARY_DIR) + "/tools/theoragen"; }
};

struct OpenCase {
    const char *name;
    std::function<void(const std::string &out)> make;
    bool opens;
    int vorbis_headers;
};

TEST_F(OggTest, OpenAcceptsOnly420PicturesWithinTheLimits)
{
    const OpenCase cases[] = {
        {"mono audio", [](const std::string &o) { theora_movie(o, 320, 240, 0.5); }, true, 3},
        {"stereo audio", [](const std::string &o) { theora_movie(o, 320, 240, 0.5, "0x3060c0", 15, 2); }, true, 3},
        {"no audio", [](const std::string &o) { theora_movie(o, 320, 240, 0.5, "0x3060c0", 15, 0); }, true, 0},
        {"six channels: silent", [](const std::string &o) { theora_movie(o, 320, 240, 0.5, "0x3060c0", 15, 6); },
         true, 0},
        {"640 x 480", [](const std::string &o) { theora_movie(o, 640, 480, 0.2, "0x3060c0", 15, 0); }, true, 0},
        {"656 x 480", [](const std::string &o) { theora_movie(o, 656, 480, 0.2, "0x3060c0", 15, 0); }, false, 0},
        {"640 x 496", [](const std::string &o) { theora_movie(o, 640, 496, 0.2, "0x3060c0", 15, 0); }, false, 0},
        {"4:2:2", [](const std::string &o) { theora_movie(o, 320, 240, 0.2, "0x3060c0", 15, 0, "yuv422p"); }, false,
         0},
        {"4:4:4", [](const std::string &o) { theora_movie(o, 320, 240, 0.2, "0x3060c0", 15, 0, "yuv444p"); }, false,
         0},
        {"our generator, no offsets",
         [](const std::string &o) {
             auto r = testutil::run_program(theoragen(), {"-o", o, "--size", "64", "48", "--picture", "64", "48"});
             ASSERT_EQ(r.exit_status, 0) << r.err;
         },
         true, 0},
        {"horizontal picture offset",
         [](const std::string &o) {
             auto r = testutil::run_program(theoragen(),
                                            {"-o", o, "--size", "64", "48", "--picture", "48", "48", "--offset", "16", "0"});
             ASSERT_EQ(r.exit_status, 0) << r.err;
         },
         false, 0},
        {"vertical picture offset",
         [](const std::string &o) {
             auto r = testutil::run_program(theoragen(),
                                            {"-o", o, "--size", "64", "48", "--picture", "64", "32", "--offset", "0", "16"});
             ASSERT_EQ(r.exit_status, 0) << r.err;
         },
         false, 0},
        {"audio only",
         [](const std::string &o) {
             ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=0.3", "-c:a", "libvorbis", "-f", "ogg", o});
         },
         false, 0},
        {"not an Ogg file", [](const std::string &o) { testutil::write_file(o, std::string(5000, 'x')); }, false, 0},
        {"empty", [](const std::string &o) { testutil::write_file(o, ""); }, false, 0},
    };
    for (const OpenCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = movie_path("case.ogg");
        c.make(path);
        rescan();
        movie_ogg *m = movie_ogg_open("case");
        EXPECT_EQ(m != nullptr, c.opens);
        if (m) {
            EXPECT_EQ(m->theora_headers, 3);
            EXPECT_EQ(m->vorbis_headers, c.vorbis_headers);
        }
        movie_ogg_close(m);
        std::filesystem::remove(path);
    }
}

TEST_F(OggTest, OpenFindsTheRootFolderAndMoviesFolderOnly)
{
    theora_movie(movie_path("inmovies.ogg"), 64, 48, 0.2, "0x3060c0", 15, 0);
    std::filesystem::copy_file(movie_path("inmovies.ogg"), game() + "/inroot.ogg");
    std::filesystem::create_directories(game() + "/data/maps");
    std::filesystem::copy_file(movie_path("inmovies.ogg"), game() + "/data/maps/elsewhere.ogg");
    // Cut inside the headers.
    const std::string whole = testutil::read_file(movie_path("inmovies.ogg"));
    testutil::write_file(movie_path("cut.ogg"), whole.substr(0, 200));
    rescan();
    for (const char *name : {"inmovies", "INROOT.MVE", "inroot"}) {
        movie_ogg *m = movie_ogg_open(name);
        EXPECT_NE(m, nullptr) << name;
        movie_ogg_close(m);
    }
    EXPECT_EQ(movie_ogg_open("elsewhere"), nullptr);
    EXPECT_EQ(movie_ogg_open("cut"), nullptr);
    EXPECT_EQ(movie_ogg_open("missing"), nullptr);
    movie_ogg_close(nullptr);
    movie_ogg_play(nullptr);
    EXPECT_EQ(movie_playing, 1);
}

TEST_F(OggTest, SoundOffOpensWithoutAudio)
{
    movietest::theora_movie(movie_path("tone.ogg"), 64, 48, 0.3);
    rescan();
    Sound_enabled = 0;
    movie_ogg *m = movie_ogg_open("tone");
    Sound_enabled = 1;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->vorbis_headers, 0);
    movie_ogg_close(m);
}

TEST(MovieYuv, IntegerFormulaIntoBlueGreenRed)
{
    struct Case {
        int y, u, v;
        int r, g, b;
    };
    // red = (298 (Y - 16) + 409 (V - 128) + 128) >> 8, and so on, clamped.
    const Case cases[] = {
        {16, 128, 128, 0, 0, 0},
        {235, 128, 128, 255, 255, 255},
        {81, 90, 240, 255, 0, 0},      // 298 * 65 = 19370: red (19370 + 45808 + 128) >> 8 = 255 clamped
        {145, 54, 34, 0, 255, 1},      // green
        {41, 240, 110, 0, 0, 255},     // blue
        {126, 128, 128, 128, 128, 128},
        {0, 0, 0, 0, 135, 0},          // negatives clamp to 0
        {255, 255, 255, 255, 125, 255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "," + std::to_string(c.u) + "," + std::to_string(c.v));
        const int C = 298 * (c.y - 16), D = c.u - 128, E = c.v - 128;
        auto clamp = [](int x) { return x < 0 ? 0 : x > 255 ? 255 : x; };
        // The table's values follow from the formula.
        ASSERT_EQ(clamp((C + 409 * E + 128) >> 8), c.r);
        ASSERT_EQ(clamp((C - 100 * D - 208 * E + 128) >> 8), c.g);
        ASSERT_EQ(clamp((C + 516 * D + 128) >> 8), c.b);
        const ubyte y[2] = {(ubyte)c.y, (ubyte)c.y};
        const ubyte u[1] = {(ubyte)c.u};
        const ubyte v[1] = {(ubyte)c.v};
        ubyte out[6] = {0};
        movie_yuv_to_bgr(y, 2, u, v, 1, 2, 1, out);
        EXPECT_EQ(out[0], c.b);
        EXPECT_EQ(out[1], c.g);
        EXPECT_EQ(out[2], c.r);
        EXPECT_EQ(out[3], c.b);
    }
    // Rows: chroma row r / 2; an odd width's last column takes its own luma
    // and the chroma of its pair; rows are packed.
    const ubyte y[3 * 3] = {16, 235, 16, 235, 16, 235, 16, 16, 16};
    const ubyte u[2 * 2] = {128, 128, 128, 128};
    const ubyte v[2 * 2] = {128, 128, 128, 128};
    ubyte out[3 * 3 * 3];
    memset(out, 7, sizeof(out));
    movie_yuv_to_bgr(y, 3, u, v, 2, 3, 3, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[3], 255);
    EXPECT_EQ(out[6], 0);   // the odd column
    EXPECT_EQ(out[9], 255); // row 1 starts 9 bytes in
    EXPECT_EQ(out[15], 255);
    EXPECT_EQ(out[26], 0);
}

// A flip that takes as long as a loaded display.
int Slow_flip_ms = 0;
void slow_flip()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(Slow_flip_ms));
}

TEST_F(OggTest, PlaybackLastsAboutTheMovieAndDropsLateFrames)
{
    theora_movie(movie_path("two.ogg"), 64, 48, 2.0, "0x3060c0", 15, 1);
    theora_movie(movie_path("quiet.ogg"), 64, 48, 2.0, "0x3060c0", 15, 0);
    rescan();
    for (const char *name : {"two", "quiet"}) {
        SCOPED_TRACE(name);
        movie_ogg *m = movie_ogg_open(name);
        ASSERT_NE(m, nullptr);
        const auto start = std::chrono::steady_clock::now();
        movie_ogg_play(m);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        movie_ogg_close(m);
        const movie_ogg_info info = movie_ogg_get_info();
        // 30 frames in 2 seconds; the first ones may come late while the
        // first second of sound is decoded.
        EXPECT_GE(info.frames_shown, 20);
        EXPECT_LE(info.frames_shown, 30);
        EXPECT_GE(s, 1.5);
        EXPECT_LT(s, 3.5);
        if (std::string(name) == "two") {
            EXPECT_GE(info.audio_blocks_queued, 1);
        } else {
            EXPECT_EQ(info.audio_blocks_queued, 0);
        }
    }

    // A display that takes 400 ms a frame: late frames are dropped, but one
    // is still shown every second of movie time at least.
    Slow_flip_ms = 400;
    gr_screen.gf_flip = slow_flip;
    movie_ogg *m = movie_ogg_open("quiet");
    ASSERT_NE(m, nullptr);
    const auto start = std::chrono::steady_clock::now();
    movie_ogg_play(m);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    movie_ogg_close(m);
    const movie_ogg_info info = movie_ogg_get_info();
    EXPECT_GE(info.frames_dropped, 10);
    EXPECT_GE(info.frames_shown, 2);
    EXPECT_LE(info.frames_shown, 8);
    EXPECT_LT(s, 4.0);
}

}  // namespace

// What a movie's sound sounds like on OpenAL Soft's wave output: its 440 Hz
// tone for about the movie's length. Run in a child, as the output is
// chosen per process.
TEST(OggHeard, TheMoviesToneIsHeard)
{
    if (getenv("OGG_WAVE_CHILD")) {
        return;
    }
    testutil::TempDir dir;
    const std::string out = dir.file("heard.wav");
    auto r = sndtest::rerun_on_wave_output("OggHeardChild.*", "OGG_WAVE_CHILD", out, 120);
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    ASSERT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;

    const std::vector<int16_t> samples = sndtest::ffmpeg_decode(out);
    const size_t frames = samples.size() / 2;
    ASSERT_GT(frames, 44100u);
    // The loud stretch (100 ms windows) and, inside it, the left channel's
    // rising zero crossings give the pitch.
    size_t first = 0, last = 0, loud = 0;
    for (size_t f = 0; f + 4410 <= frames; f += 4410) {
        double sum = 0;
        for (size_t i = f; i < f + 4410; i++) {
            sum += (double)samples[2 * i] * samples[2 * i];
        }
        if (sqrt(sum / 4410) > 1000) {
            if (!loud++) {
                first = f;
            }
            last = f + 4410;
        }
    }
    // Two seconds of movie; the last block of sound may be cut short.
    EXPECT_GE(loud, 15u);
    EXPECT_LE(loud, 22u);
    ASSERT_GT(last, first + 44100 / 2);
    int crossings = 0;
    for (size_t i = first + 4410 + 1; i < last - 4410; i++) {
        crossings += samples[2 * (i - 1)] < 0 && samples[2 * i] >= 0;
    }
    const double seconds = (double)(last - first - 2 * 4410) / 44100.0;
    EXPECT_NEAR(crossings / seconds, 440.0, 10.0);
}

class OggHeardChild : public movietest::MovieTree {};

TEST_F(OggHeardChild, PlayAMovieWithATone)
{
    if (!getenv("OGG_WAVE_CHILD")) {
        GTEST_SKIP() << "run by OggHeard";
    }
    open_sound();
    movietest::theora_movie(movie_path("tone.ogg"), 64, 48, 2.0, "0x3060c0", 15, 1);
    rescan();
    movie_ogg *m = movie_ogg_open("tone");
    ASSERT_NE(m, nullptr);
    movie_ogg_play(m);
    movie_ogg_close(m);
    EXPECT_GE(movie_ogg_get_info().audio_blocks_queued, 1);
}
