// The interface palette by name and the screen music: started 2.5 s after it
// is asked for, and only by frames that call common_music_do, through the
// recording stream layer.

#include "missionui/missionscreencommon.h"
#include "missionui/missionscreencommon_internal.h"

#include "bmpman/bmpman.h"
#include "graphics/2d.h"
#include "cmdline/cmdline.h"
#include "gamesnd/eventmusic.h"
#include "io/timer.h"
#include "support/recording_renderer.h"
#include "support/stream_recorder.h"
#include "support/table_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// Every test starts with two valid menu tracks, all Mission_music slots at -1, no open briefing
// stream and the ticker at 1000 ms. From there the tests move time on only through run(), and read
// the stream calls back from streams_ by name.
class ScreenMusic : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_nomusic_ = Cmdline_nomusic;
        // With music off nothing is opened at all, as the "music off" case shows, so a setting
        // left on would make the other tests fail.
        Cmdline_nomusic = 0;
        saved_tracks_ = Num_menu_music_tracks;
        std::memcpy(saved_music_, Mission_music, sizeof(saved_music_));
        set_tracks(2);
        // -1 means that no track is assigned, the state from which the fallback to menu track 0 is
        // tested.
        for (int &slot : Mission_music) {
            slot = -1;
        }
        Brief_music_stream = -1;
        Common_music_start_time = 0;
        // A fixed start makes the due time predictable: music asked for at 1000 is due at 3500.
        timestamp_set_ticker(1000);
    }
    void TearDown() override
    {
        Cmdline_nomusic = saved_nomusic_;
        Num_menu_music_tracks = saved_tracks_;
        std::memcpy(Mission_music, saved_music_, sizeof(saved_music_));
        // Some tests end with the stream still open. The handle is dropped here because
        // common_music_init opens nothing while one is set.
        Brief_music_stream = -1;
        Common_music_start_time = 0;
    }
    static void set_tracks(int n)
    {
        // Entries from n upwards keep their old contents, so after set_tracks(0) only the count
        // says that there are no tracks.
        Num_menu_music_tracks = n;
        for (int i = 0; i < n; i++) {
            Menu_music_tracks[i].flags = MENU_MUSIC_VALID;
            std::snprintf(Menu_music_tracks[i].name, MUSIC_NAME_LENGTH, "Track %d", i);
            std::snprintf(Menu_music_tracks[i].filename, MUSIC_NAME_LENGTH, "track%d.ogg", i);
        }
    }
    // Runs frames of ms milliseconds up to total ms; frames call the music
    // step when with_frames is set.
    void run(int total_ms, bool with_frames, int step_ms = 100)
    {
        // The clock moves before the frame runs, so each frame sees the new time. A total that is
        // no multiple of step_ms is overshot: 250 ms in steps of 100 runs three frames.
        for (int t = 0; t < total_ms; t += step_ms) {
            timestamp_set_ticker(timestamp_now() + step_ms);
            if (with_frames) {
                common_music_do();
            }
        }
    }

    // As a member it exists before SetUp runs and outlives TearDown.
    testutil::StreamRecorder streams_;
    int saved_nomusic_ = 0;
    int saved_tracks_ = 0;
    int saved_music_[NUM_SCORES];
};

TEST_F(ScreenMusic, StartsTwoAndAHalfSecondsLaterLooping)
{
    Mission_music[SCORE_DEBRIEF_AVERAGE] = 1;
    common_music_init(SCORE_DEBRIEF_AVERAGE);
    // The file is opened by the init call itself; only playing waits for the delay.
    ASSERT_EQ(streams_.of("open").size(), 1u);
    EXPECT_EQ(streams_.of("open")[0].file, "track1.ogg");
    // The last of these 24 frames is at 3400, 100 ms before the music is due.
    run(2400, true);
    EXPECT_TRUE(streams_.of("play").empty());
    // Two frames, at 3500 and 3600, so the test does not depend on whether the exact due time
    // already counts.
    run(200, true);
    ASSERT_EQ(streams_.of("play").size(), 1u);
    EXPECT_FLOAT_EQ(streams_.of("play")[0].volume, Event_music_volume);
    EXPECT_EQ(streams_.of("play")[0].flag, 1);
    // Started once only.
    run(3000, true);
    EXPECT_EQ(streams_.of("play").size(), 1u);

    common_music_close();
    ASSERT_EQ(streams_.of("close").size(), 1u);
    EXPECT_EQ(streams_.of("close")[0].flag, 1);  // with a fade-out
    EXPECT_EQ(Brief_music_stream, -1);
}

TEST_F(ScreenMusic, OnlyFramesStartIt)
{
    common_music_init(SCORE_BRIEFING);
    run(5000, false);
    EXPECT_TRUE(streams_.of("play").empty());
    // One late frame is enough: the due time is a threshold that may be long past, not a moment a
    // frame has to hit.
    run(100, true);
    EXPECT_EQ(streams_.of("play").size(), 1u);
}

TEST_F(ScreenMusic, ASlotWithoutTrackTakesMenuTrackZero)
{
    common_music_init(SCORE_DEBRIEF_FAIL);
    // The fallback is written back into the slot, not just used for this one opening.
    EXPECT_EQ(Mission_music[SCORE_DEBRIEF_FAIL], 0);
    ASSERT_EQ(streams_.of("open").size(), 1u);
    EXPECT_EQ(streams_.of("open")[0].file, "track0.ogg");
}

TEST_F(ScreenMusic, NothingWithoutTracksMusicOffOrABadSlot)
{
    struct Case {
        const char *name;
        int tracks, nomusic, slot;
    };
    // Each case spoils one condition and leaves the other two good, so a failure points at a
    // single check.
    const Case cases[] = {
        {"no menu track", 0, 0, SCORE_BRIEFING},
        {"music off", 2, 1, SCORE_BRIEFING},
        {"slot above 3", 2, 0, 4},
        {"negative slot", 2, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        streams_.clear();
        set_tracks(c.tracks);
        Cmdline_nomusic = c.nomusic;
        common_music_init(c.slot);
        // This runs past the 2.5 s delay and then closes, so the empty call list covers opening,
        // playing and closing without a stream.
        run(3000, true);
        common_music_close();
        EXPECT_TRUE(streams_.calls().empty());
        Cmdline_nomusic = 0;
    }
}

TEST_F(ScreenMusic, AnOpenStreamIsKept)
{
    common_music_init(SCORE_BRIEFING);
    common_music_init(SCORE_BRIEFING);
    EXPECT_EQ(streams_.of("open").size(), 1u);
}

class InterfacePalette : public testutil::TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        std::filesystem::create_directories(game() + "/data/interface");
        // Writes a one-colour 16x16 PCX with a colour palette. Only palette01 exists in the tree;
        // palette02 is used just as a name.
        auto r = testutil::run_program("/usr/bin/convert", {"-size", "16x16", "xc:#336699", "+dither", "-colors", "8",
                                                            "-type", "Palette",
                                                            "PCX:" + game() + "/data/interface/palette01.pcx"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        start_files();
        saved_screen_ = gr_screen;
        gr_init_screen(GR_640, GR_STUB, 640, 480);
        recording_renderer::install();
        bm_init();
        Common_interface_palette = -1;
        Common_interface_palette_name[0] = '\0';
    }
    void TearDown() override
    {
        // The palette bitmap has to be released while the bitmap manager is still open.
        common_free_interface_palette();
        bm_close();
        gr_screen = saved_screen_;
        TableTest::TearDown();
    }

    screen_info saved_screen_;
};

TEST_F(InterfacePalette, NameRules)
{
    // A null name selects the default, palette01. The call only records the name; the handle stays
    // -1, which is why the test loads the bitmap itself below.
    common_set_interface_palette(nullptr);
    EXPECT_STREQ(Common_interface_palette_name, "palette01");
    EXPECT_EQ(Common_interface_palette, -1);

    // A loaded palette stays under the same name in another case.
    Common_interface_palette = bm_load("palette01");
    ASSERT_GE(Common_interface_palette, 0);
    const int loaded = Common_interface_palette;
    common_set_interface_palette("PALETTE01");
    EXPECT_EQ(Common_interface_palette, loaded);
    EXPECT_STREQ(Common_interface_palette_name, "palette01");

    // Another name releases it.
    common_set_interface_palette("palette02");
    EXPECT_EQ(Common_interface_palette, -1);
    EXPECT_STREQ(Common_interface_palette_name, "palette02");

    Common_interface_palette = bm_load("palette01");
    common_free_interface_palette();
    EXPECT_EQ(Common_interface_palette, -1);
}

}  // namespace
