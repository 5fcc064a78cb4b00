// The MVE player without a display: movies from our writer run through the
// real reader and handlers with a recording renderer and OpenAL's null
// output. Frames, palettes, pacing, frame sizes, audio frames and skip keys.

#include "cutscene/mveplayer.h"
#include "cutscene/mveplayer_internal.h"

#include "bmpman/bmpman.h"
#include "cutscene/movie_fixture.h"
#include "cutscene/mvedecode.h"
#include "io/key.h"
#include "io/timer.h"
#include "io/timer_internal.h"
#include "support/test_util.h"

#include <chrono>
#include <thread>

namespace {

using namespace movietest;

// Shared set-up for the tests that play movies. Each test builds a movie in memory, writes it with
// open(), then either steps through it with mvefile_play_chunk or runs it whole with mve_play, and
// reads the results from mve_get_player_info before mve_shutdown. The stream belongs to the test,
// which must hand it to mve_close.
class MvePlayerTest : public MovieTree {
protected:
    void SetUp() override
    {
        MovieTree::SetUp();
        // The pixel format is a global that outlives a test, so it is saved before being
        // overwritten and put back in TearDown.
        saved_format_ = Texture_pixel_format;
        // The OpenGL renderer's 1-5-5-5 texture format.
        Texture_pixel_format.red = {5, 10, 8, 0x7c00};
        // The fields are bit count, shift, scale and mask, and they must agree: green has 5 bits
        // at shift 5, so its mask is 31 << 5 = 0x03e0.
        Texture_pixel_format.green = {5, 5, 8, 0x03e0};
        Texture_pixel_format.blue = {5, 0, 8, 0x001f};
        Texture_pixel_format.alpha = {1, 15, 255, 0x8000};
        mve_init();
    }
    void TearDown() override
    {
        // Most tests have already shut the player down by now, so mve_shutdown must cope with
        // being called twice in a row.
        mve_shutdown();
        Texture_pixel_format = saved_format_;
        MovieTree::TearDown();
    }

    mvestream *open(const std::string &name, const mvegen::bytes &data)
    {
        // The file gets the .mve extension but mve_open is given the bare name. The rescan has to
        // come between the two, as the file is new on disk.
        write_movie(name + ".mve", data);
        rescan();
        return mve_open(name.c_str());
    }

    bm_pixel_format saved_format_;
};

TEST_F(MvePlayerTest, FlatFramesReachTheDisplayBufferInBothDepths)
{
    const std::vector<int> colors = {0xff0000, 0x00ff00, 0x0000ff, 0x808080};
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        mvestream *s = open("flat" + std::to_string(depth), flat_mve(depth, 4, 3, colors));
        ASSERT_NE(s, nullptr);
        // SetUp has already called mve_init, so on the first pass it runs twice with no shutdown
        // between. Later passes need it again because each one ends in mve_shutdown.
        mve_init();
        ASSERT_TRUE(mvefile_play_chunk(s));  // set-up chunk
        mve_player_info info = mve_get_player_info();
        EXPECT_EQ(info.interval_us, 20000);
        EXPECT_EQ(info.width, 32);
        EXPECT_EQ(info.height, 24);
        // The depth reaches the player only as this flag: an 8-bit movie goes through the palette,
        // a 16-bit one does not.
        EXPECT_EQ(info.truecolor, depth == 16 ? 1 : 0);
        // 640 x 480 screen, 32 x 24 frame: no scaling without OpenGL, the
        // frame centred.
        EXPECT_EQ(info.left, (640 - 32) / 2);
        // For this frame left is 304 and top is 228.
        EXPECT_EQ(info.top, (480 - 24) / 2);
        for (size_t i = 0; i < colors.size(); i++) {
            // Emptied before each chunk so that the flip count below belongs to one frame and not
            // to the movie so far.
            recording_renderer::clear();
            ASSERT_TRUE(mvefile_play_chunk(s));
            const int c = colors[i];
            const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
            // Palette entries are 6-bit, shown as 5 bits; true colour keeps
            // its 5 bits; both get bit 15.
            const ushort want = (ushort)(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
            const ushort *display = mve_get_display_buffer();
            ASSERT_NE(display, nullptr);
            EXPECT_EQ(display[0], want) << i;
            // Index 767 is the last pixel only if rows are 32 pixels apart, so this also checks
            // that the buffer is packed to the frame's width and not the screen's.
            EXPECT_EQ(display[32 * 24 - 1], want) << i;
            EXPECT_EQ(recording_renderer::count("gf_flip"), 1);
        }
        EXPECT_EQ(mve_get_player_info().frames_shown, 4);
        EXPECT_FALSE(mvefile_play_chunk(s));  // end of movie and file
        EXPECT_EQ(mve_playing, 0);
        mve_shutdown();
        mve_close(s);
    }
}

TEST_F(MvePlayerTest, PlayKeepsThePaceOfTheTimer)
{
    // Ten frames at 20 per second: the set-up chunk and each frame wait one
    // interval, about half a second in all.
    mvestream *s = open("paced", flat_mve(16, 2, 2, std::vector<int>(10, 0x204060), 20));
    ASSERT_NE(s, nullptr);
    mve_init();
    const auto start = std::chrono::steady_clock::now();
    mve_play(s);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(mve_get_player_info().frames_shown, 10);
    // Ten intervals of 50 ms make 500 ms; the bound leaves one interval of slack.
    EXPECT_GE(ms, 450.0);
    EXPECT_LT(ms, 3000.0);  // catches a pace in the wrong unit, not a slow machine
    mve_shutdown();
    mve_close(s);
}

TEST_F(MvePlayerTest, SkipKeysAreReadAfterAShownFrame)
{
    key_init();
    for (int code : {1, 28, 57}) {
        SCOPED_TRACE(code);
        mvestream *s = open("skip", flat_mve(16, 2, 2, std::vector<int>(20, 0x102030), 20));
        ASSERT_NE(s, nullptr);
        // Removes any key left from the pass before, so only the code under test can end the
        // movie.
        key_flush();
        // The key is already waiting when playback starts. A player that looked at keys before the
        // first flip would show no frame at all, and one that missed it would show all 20.
        key_record_event(code, 1, 0);
        mve_init();
        const auto start = std::chrono::steady_clock::now();
        mve_play(s);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Exactly one: the first frame is shown, then the waiting key is read and the movie stops.
        EXPECT_EQ(mve_get_player_info().frames_shown, 1);
        EXPECT_LT(ms, 950.0);  // well before the 20 frames' second
        mve_shutdown();
        mve_close(s);
    }
    // Another key does not skip.
    mvestream *s = open("noskip", flat_mve(16, 2, 2, std::vector<int>(3, 0x102030), 50));
    ASSERT_NE(s, nullptr);
    key_flush();
    // Same arrangement with a code outside the list above, so the whole movie of 3 frames must be
    // shown.
    key_record_event(0x1e, 1, 0);
    mve_init();
    mve_play(s);
    EXPECT_EQ(mve_get_player_info().frames_shown, 3);
    mve_shutdown();
    mve_close(s);
    // Key state is global; this leaves nothing waiting for a later test in the same process.
    key_flush();
}

// A flip that takes as long as a slow display, on a clock of the test's own
// so that a loaded machine cannot stretch it.
int Slow_flip_ms = 0;
// The time that slow_clock reports. During playback only slow_flip moves it, so the time spent
// decoding does not count. It is a global because the timer takes a plain function, which cannot
// carry state of its own.
uint32_t Slow_clock_ms = 0;
uint32_t slow_clock()
{
    return Slow_clock_ms;
}
// Takes the place of the renderer's flip and makes each shown frame cost Slow_flip_ms on the test
// clock without really sleeping. As it records nothing, the test counts frames from the player's
// info.
void slow_flip()
{
    Slow_clock_ms += (uint32_t)Slow_flip_ms;
}

TEST_F(MvePlayerTest, ASlowDisplaySkipsTheFramesItsTimeCovers)
{
    // Frames every 40 ms and a display that takes 90 ms (over two intervals):
    // after each shown frame the next two are decoded but not shown.
    timer_init();
    // Set before the clock is installed, so that the timer's first reading is already 1000 and it
    // sees no jump.
    Slow_clock_ms = 1000;
    timer_set_ms_source(slow_clock);
    Slow_flip_ms = 90;
    gr_screen.gf_flip = slow_flip;
    mvestream *s = open("slow", flat_mve(16, 2, 2, std::vector<int>(10, 0x102030), 25));
    ASSERT_NE(s, nullptr);
    mve_init();
    mve_play(s);
    timer_set_ms_source(nullptr);
    const mve_player_info info = mve_get_player_info();
    // A late frame is still decoded, only its display is left out: 90 / 40 covers two whole
    // intervals, so 4 shown and 6 not shown make 10.
    EXPECT_EQ(info.frames_decoded, 10);
    EXPECT_EQ(info.frames_shown, 4);  // frames 1, 4, 7 and 10
    mve_shutdown();
    mve_close(s);
}

// One chunk of set-up, then the segments under test in a second chunk.
mvegen::bytes with_setup(const std::function<void(mvegen::MveWriter &)> &body, int mode_w = 64, int mode_h = 48,
                         int wb = 8, int hb = 6, int version = 2, int truecolor = 0)
{
    mvegen::MveWriter w;
    w.begin_chunk();
    // The mode has to come before video_create, which is skipped while no mode is set.
    w.video_mode((int16_t)mode_w, (int16_t)mode_h);
    // The mode is in pixels but the frame is in blocks of 8 x 8, so the default 8 x 6 blocks
    // exactly fill 64 x 48. The casts keep negative sizes negative, which the size tests rely on.
    w.video_create((uint8_t)version, (int16_t)wb, (int16_t)hb, (int16_t)truecolor);
    w.end_chunk();
    // A chunk of its own lets a test check the state after set-up before the segments under test
    // run.
    w.begin_chunk();
    body(w);
    w.end_chunk();
    return w.data();
}

TEST_F(MvePlayerTest, PaletteEntriesAreCheckedAndClamped)
{
    // first and count go into the segment as given, even when they do not match the colour bytes
    // that follow.
    struct Case {
        const char *name;
        int first, count;
        int bytes;            // colour bytes in the segment
        int expect_first;     // first entry written, -1 none
        int expect_count;
    };
    // An entry is written only if it lies below 256 and its 3 bytes are in the segment. From 254
    // there is room for 2 of the 5 entries; 9 bytes hold 3 of the 100. A negative first or count
    // writes nothing at all, not even the part that would fall in range.
    const Case cases[] = {
        {"plain", 10, 2, 6, 10, 2},
        {"past entry 255", 254, 5, 15, 254, 2},
        {"count past the segment", 0, 100, 9, 0, 3},
        {"negative first", -1, 2, 6, -1, 0},
        {"negative count", 0, -2, 6, -1, 0},
        {"first past 255", 256, 1, 3, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mvegen::bytes rgb;
        for (int i = 0; i < c.bytes; i++) {
            // Values run from 1 to 63: within 6 bits and never 0, so a non-zero entry below means
            // one that was written.
            rgb.push_back((uint8_t)(1 + i % 63));
        }
        mvestream *s = open("pal", with_setup([&](mvegen::MveWriter &w) {
            w.palette((int16_t)c.first, (int16_t)c.count, rgb);
        }));
        ASSERT_NE(s, nullptr);
        mve_init();
        ASSERT_TRUE(mvefile_play_chunk(s));
        ASSERT_TRUE(mve_get_player_info().video_created);
        // The result is not checked, because playing the last chunk of a file returns false even
        // when its segments were handled.
        mvefile_play_chunk(s);
        const ubyte *pal = mve_get_palette();
        int written = 0, lowest = -1;
        for (int e = 0; e < 256; e++) {
            if (pal[e * 3] || pal[e * 3 + 1] || pal[e * 3 + 2]) {
                written++;
                // Entries are visited in rising order, so the first hit is kept as the lowest.
                lowest = lowest < 0 ? e : lowest;
            }
        }
        EXPECT_EQ(written, c.expect_count);
        EXPECT_EQ(lowest, c.expect_first);
        if (c.expect_first >= 0) {
            // The segment's bytes start 1, 2, 3, so this shows that its first colour landed in the
            // first entry and was stored unscaled.
            EXPECT_EQ(pal[c.expect_first * 3], 1);
            EXPECT_EQ(pal[c.expect_first * 3 + 2], 3);
        }
        mve_shutdown();
        mve_close(s);
    }
}

TEST_F(MvePlayerTest, FrameAndModeSizesAreChecked)
{
    struct Case {
        const char *name;
        int mode_w, mode_h, wb, hb;
        bool plays;  // the set-up chunk succeeds
    };
    // Limits are checked in pixels: 80 x 60 blocks are exactly 640 x 480, while 9 blocks are 72
    // pixels and too wide for a mode of 64. The width 32767 guards the arithmetic: times 8 it is
    // 262136, which cut to 16 bits would become -8.
    const Case cases[] = {
        {"fits", 64, 48, 8, 6, true},
        {"frame smaller than mode", 640, 480, 8, 6, true},
        {"largest", 640, 480, 80, 60, true},
        {"mode zero", 0, 48, 8, 6, false},
        {"mode negative", -64, 48, 8, 6, false},
        {"mode too wide", 648, 480, 8, 6, false},
        {"mode too high", 640, 488, 8, 6, false},
        {"frame wider than mode", 64, 48, 9, 6, false},
        {"frame higher than mode", 64, 48, 8, 7, false},
        {"frame zero", 64, 48, 0, 6, false},
        {"frame negative", 64, 48, 8, -6, false},
        {"frame huge", 640, 480, 32767, 6, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The second chunk matters: without it the set-up chunk would be the last in the file and
        // return false even for sizes that fit.
        mvestream *s = open("size", with_setup([](mvegen::MveWriter &w) { w.end_movie(); }, c.mode_w, c.mode_h,
                                               c.wb, c.hb));
        ASSERT_NE(s, nullptr);
        mve_init();
        EXPECT_EQ(mvefile_play_chunk(s), c.plays);
        EXPECT_EQ(mve_get_player_info().video_created, c.plays ? 1 : 0);
        mve_shutdown();
        mve_close(s);
    }

    // Opcode 5 before opcode 10 is skipped; the movie goes on and a later
    // opcode 5 creates the buffers.
    mvegen::MveWriter w;
    w.begin_chunk();
    w.video_create(2, 4, 4, 0);
    w.video_mode(32, 32);
    w.end_chunk();
    w.begin_chunk();
    // Asks for true colour where the skipped one did not, so the truecolor check below tells which
    // of the two took effect. It also relies on the mode set in the chunk before.
    w.video_create(2, 4, 4, 1);
    w.end_chunk();
    mvestream *s = open("order", w.data());
    ASSERT_NE(s, nullptr);
    mve_init();
    EXPECT_TRUE(mvefile_play_chunk(s));
    EXPECT_EQ(mve_get_player_info().video_created, 0);
    EXPECT_EQ(mve_get_player_info().video_mode_set, 1);
    // False because the file ends here; the buffers are created all the same.
    EXPECT_FALSE(mvefile_play_chunk(s));
    EXPECT_EQ(mve_get_player_info().video_created, 1);
    EXPECT_EQ(mve_get_player_info().truecolor, 1);
    mve_shutdown();
    mve_close(s);
}

TEST_F(MvePlayerTest, VideoDataNeedsAMapFromItsOwnChunk)
{
    // Filled with colour index 3, the value looked for in the decoded frame at the end.
    const mvegen::Frame red = mvegen::make_frame(64, 48, 8, 3);
    const mvegen::Encoded e = mvegen::encode_frame(red, nullptr);
    mvegen::MveWriter w;
    w.begin_chunk();
    w.video_mode(64, 48);
    w.video_create(2, 8, 6, 0);
    w.end_chunk();
    w.begin_chunk();
    w.video_data(1, e.data);  // no map yet
    w.codemap(e.map);         // the map of this chunk, with no opcode 1
    w.end_chunk();
    w.begin_chunk();
    w.video_data(1, e.data);  // the map belongs to the chunk before
    w.end_chunk();
    w.begin_chunk();
    w.codemap(e.map);
    w.video_data(1, e.data);
    w.video_data(0, {});  // no data for any block
    w.end_chunk();
    mvestream *s = open("nomap", w.data());
    ASSERT_NE(s, nullptr);
    mve_init();
    ASSERT_TRUE(mvefile_play_chunk(s));
    ASSERT_TRUE(mvefile_play_chunk(s));
    // The data came before its map, and a map that arrives later in the chunk does not bring it
    // back.
    EXPECT_EQ(mve_get_player_info().frames_decoded, 0);
    ASSERT_TRUE(mvefile_play_chunk(s));
    EXPECT_EQ(mve_get_player_info().frames_decoded, 0);
    EXPECT_FALSE(mvefile_play_chunk(s));
    // The empty segment counts as a frame too, since it has a map, but it must leave the picture
    // as the first one drew it.
    EXPECT_EQ(mve_get_player_info().frames_decoded, 2);
    EXPECT_EQ(mve_frame_state.current[0], 3);
    mve_shutdown();
    mve_close(s);
}

TEST_F(MvePlayerTest, AudioFramesOnTheNullDevice)
{
    open_sound();
    std::vector<int16_t> tone;
    // 441 sample pairs at 22050 Hz last 20 ms. Left and right get the same value, so the tone is
    // interleaved stereo.
    for (int i = 0; i < 441; i++) {
        tone.push_back((int16_t)(8000 * sin(i * 0.06)));
        tone.push_back((int16_t)(8000 * sin(i * 0.06)));
    }
    mvegen::bytes raw;
    for (int16_t v : tone) {
        mvegen::put_u16(raw, (uint16_t)v);
    }
    struct Case {
        const char *name;
        int version;
        // As the cases show, 1 is stereo, 2 is 16-bit and 4 is compressed, which counts only when
        // the version is not 0.
        uint16_t flags;
        std::function<void(mvegen::MveWriter &)> frames;
        int queued;
        int channels, bits, compressed;
    };
    const Case cases[] = {
        {"raw stereo 16-bit", 0, 3,
         [&](mvegen::MveWriter &w) {
             // The first argument is a mask of streams, and bit 0 must be set for the frame to be
             // queued. Masks 1 and 3 pass and 2 does not; with the silence for mask 1 that makes
             // 3.
             w.audio_frame(1, raw);
             w.audio_frame(3, raw);
             w.audio_frame(2, raw);  // stream 1 only: ignored
             w.audio_silence(1, 1000);
             w.audio_silence(2, 1000);
         },
         3, 2, 16, 0},
        {"compressed needs a version", 0, 7, [&](mvegen::MveWriter &w) { w.audio_frame(1, raw); }, 1, 2, 16, 0},
        {"DPCM", 1, 7,
         [&](mvegen::MveWriter &w) {
             w.audio_frame_dpcm(1, mvegen::dpcm_encode(1, tone, nullptr));
             w.audio_frame_dpcm(2, mvegen::dpcm_encode(1, tone, nullptr));
         },
         1, 2, 16, 1},
        {"uncompressed length below 8", 0, 2,
         [&](mvegen::MveWriter &w) {
             // The mask 1 is followed by a length of 7, low byte first. That is below 8, so this
             // frame is not queued and the single one expected is the next, whose 200 is cut to
             // the 4 bytes present.
             w.segment(8, 0, {0, 0, 1, 0, 7, 0, 0, 0});
             w.segment(8, 0, {0, 0, 1, 0, 200, 0, 0, 0, 1, 2});  // runs past the segment: 2 samples
         },
         1, 1, 16, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mvegen::MveWriter w;
        w.begin_chunk();
        w.audio_create((uint8_t)c.version, c.flags, 22050);
        w.audio_start();
        c.frames(w);
        w.end_chunk();
        mvestream *s = open("audio", w.data());
        ASSERT_NE(s, nullptr);
        mve_init();
        // This is the file's only chunk, so the result would be false and says nothing about the
        // audio.
        mvefile_play_chunk(s);
        const mve_player_info info = mve_get_player_info();
        EXPECT_EQ(info.audio_on, 1);
        EXPECT_EQ(info.audio_started, 1);
        EXPECT_EQ(info.audio_frames_queued, c.queued);
        EXPECT_EQ(info.audio_channels, c.channels);
        EXPECT_EQ(info.audio_bits, c.bits);
        EXPECT_EQ(info.audio_compressed, c.compressed);
        EXPECT_EQ(info.audio_rate, 22050);
        mve_shutdown();
        mve_close(s);
    }

    // With sound off the movie has no audio.
    Sound_enabled = 0;
    mvegen::MveWriter w;
    w.begin_chunk();
    w.audio_create(0, 3, 22050);
    w.audio_frame(1, raw);
    w.end_chunk();
    mvestream *s = open("quiet", w.data());
    ASSERT_NE(s, nullptr);
    mve_init();
    mvefile_play_chunk(s);
    EXPECT_EQ(mve_get_player_info().audio_on, 0);
    EXPECT_EQ(mve_get_player_info().audio_frames_queued, 0);
    mve_shutdown();
    mve_close(s);
    // The flag is global, so sound is switched back on for the tests that follow.
    Sound_enabled = 1;
}

TEST_F(MvePlayerTest, TheRingHoldsAtMost63QueuedFrames)
{
    open_sound();
    mvegen::MveWriter w;
    w.begin_chunk();
    w.audio_create(0, 2, 22050);
    // All 80 frames sit in one chunk and so arrive in a single call. Each is 400 zero bytes, 200
    // samples of 16-bit mono, and goes through the same path as audible sound.
    for (int i = 0; i < 80; i++) {
        w.audio_frame(1, mvegen::bytes(400, 0));
    }
    w.end_chunk();
    mvestream *s = open("ring", w.data());
    ASSERT_NE(s, nullptr);
    mve_init();
    mvefile_play_chunk(s);
    // Not started: nothing plays, so every frame stays queued.
    EXPECT_EQ(mve_get_player_info().audio_frames_queued, 64);
    mve_shutdown();
    mve_close(s);
}

}  // namespace
