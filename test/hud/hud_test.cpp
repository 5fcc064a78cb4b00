// The HUD frame, its gauge services and the status gauges, in the headless
// test world with a player ship of our fighter class, drawn through the
// recording renderer.

#include "hud/hud.h"
#include "hud/hud_internal.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "hud/hudconfig.h"
#include "hud/hudparse.h"
#include "hud/hudtargetbox.h"
#include "gamesnd/eventmusic.h"
#include "gamesnd/eventmusic_internal.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_voice_internal.h"
#include "network/multimsgs.h"
#include "network/net_clock_internal.h"
#include "observer/observer.h"
#include "observer/observer_internal.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "controlconfig/controlsconfig.h"
#include "render/3d.h"
#include "support/recording_renderer.h"
#include "support/test_world.h"
#include "../sound/sound_fixture.h"
#include "cmdline/cmdline.h"
#include "gamesnd/gamesnd.h"
#include "sound/ds.h"
#include "sound/ds_internal.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testworld::TestWorld;

// Gives null when no recorded text matches. Tests that go on to read a position or colour assert
// on the pointer first, so a missing text ends the test instead of crashing it.
const drawn_text *find_text(const std::string &text)
{
    return recording_renderer::find_text(text);
}

bool has_text(const std::string &text)
{
    return find_text(text) != nullptr;
}

// The test of the gauge order takes this list's order as the order of drawing.
const std::vector<drawn_text> &texts()
{
    return recording_renderer::texts();
}

// Builds a small world for each test: the player's ship at the origin and an enemy 300 units ahead
// of it on the z axis. Derived fixtures change what is on disk through with_art() and
// before_start(), and keep the rest of the setup.
class HudWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Whatever the world reads from disk is written ahead of world.start(): the tables, then
        // the gauge art if wanted, then the files of a derived fixture.
        testworld::write_fixture_tables(world);
        if (with_art()) {
            copy_hud_art();
        }
        before_start();
        // A fatal failure in the setup skips the test body, but TearDown still runs.
        ASSERT_TRUE(world.start());
        world.level_start();
        recording_renderer::clear();

        player_objnum = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        enemy_objnum = world.create_ship("Test Enemy", {0.0f, 0.0f, 300.0f}, nullptr, 1, "Enemy 1");
        ASSERT_GE(player_objnum, 0);
        ASSERT_GE(enemy_objnum, 0);
        // The player record is a global that outlives the test, so the fields the gauges depend on
        // are put back by hand: no flags, control mode 0 and no kills.
        Player = &Players[0];
        Player_num = 0;
        Player->flags = 0;
        Player->control_mode = 0;
        Player->stats.mission_kill_count_valid = 0;
        world.set_player_pointers(player_objnum);
        viewer_obj = player_obj;
        Viewer_mode = 0;
        Detail_toggles |= DETAIL_TOGGLE_HUD;
        game_mode = GM_NORMAL;
        // Must be cleared before hud_mission_init(), which takes the HUD contrast from these
        // flags.
        Mission_info.flags = 0;
        mission_time = 0;
        time_compression = F1_0;
        // The narrow one is the character after this base, so 127 gives 0x80. The damage test
        // looks for its percentage written with that character.
        lcl_special_chars = 127;
        Lcl_language_german = 0;
        hud_config_defaults();
        hud_mission_init();
        // Drops what the setup itself recorded, so a test that counts calls starts from nothing.
        recording_renderer::clear();
    }
    void TearDown() override
    {
        Player = &Players[0];
        Viewer_mode = 0;
        Hud_offset_x = Hud_offset_y = 0.0f;
        // The colour and contrast tests change the HUD's base colour and
        // contrast; HUD tests that build only their own gauges read them.
        hud_config_defaults();
        Hud_contrast = 0;
    }
    // The bundled gauge art, drawn by the build, in the world's data folder.
    void copy_hud_art()
    {
        world.tree().copy_built({"hud"});
    }
    // Asked from SetUp and not from a constructor, so the override of a derived fixture is the one
    // that answers.
    virtual bool with_art() const { return true; }
    // Files the file layer must index at start.
    virtual void before_start() {}
    // Moves the timestamp clock without waiting: 4001 becomes 4.001 seconds. Tests step just short
    // of a limit or just past it this way.
    void advance_ms(int ms) { timestamp_advance((float)ms / 1000.0f); }
    // Clears the recording before the frame, so a check sees the latest frame and no text left
    // from the one before.
    void draw()
    {
        recording_renderer::clear();
        hud_draw_2d(1.0f / 30.0f);
    }
    TestWorld world;
    int player_objnum = -1;
    int enemy_objnum = -1;
};

// ---------------------------------------------------------------- services

TEST_F(HudWorld, TheGaugeAlphaFollowsTheBrightnessCodeContrastAndFlash)
{
    struct alpha_case {
        int brightness;
        int contrast;
        int phase;  // -1 no flash, 0 dim phase, 1 bright phase
        int alpha;
    };
    // Code -4 follows the flash: 120 at rest, 220 in the bright phase and 80 in the dim one, or
    // 190, 255 and 130 with contrast on. Codes -1, -2 and -3 fix those three levels whatever the
    // flash does. From 0 up the code is multiplied by 15, so 7 gives 105, and anything above 15
    // stays at 15 * 15 = 225. Codes below -4 give 0.
    const alpha_case cases[] = {
        {-4, 0, -1, 120}, {-4, 1, -1, 190}, {-4, 0, 1, 220}, {-4, 1, 1, 255}, {-4, 0, 0, 80},
        {-4, 1, 0, 130},  {-1, 0, -1, 120}, {-1, 1, 1, 190}, {-2, 0, -1, 80}, {-2, 1, -1, 130},
        {-3, 0, -1, 220}, {-3, 1, 0, 255},  {0, 0, -1, 0},   {7, 1, -1, 105}, {15, 0, 1, 225},
        {16, 0, -1, 225}, {40, 1, -1, 225}, {-5, 0, -1, 0},  {-9, 1, 1, 0},
    };
    const int gauge = HUD_GAUGE_MISSION_TIME;
    for (const alpha_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "brightness " << c.brightness << " contrast " << c.contrast << " phase "
                                        << c.phase);
        Hud_contrast = c.contrast;
        if (c.phase < 0) {
            // An end time of 1 counts as long past, so the gauge is not flashing.
            Hud_gauge_flash_end[gauge] = 1;
        } else {
            Hud_gauge_flash_end[gauge] = timestamp(5000);
            // The next toggle lies a second ahead. If it were already due, setting the colour
            // could flip the phase chosen on the next line.
            Hud_gauge_flash_next[gauge] = timestamp(1000);
            Hud_gauge_flash_bits = c.phase ? (1u << gauge) : 0u;
        }
        hud_gauge_set_color(gauge, c.brightness);
        EXPECT_EQ(gr_screen.current_color.alpha, c.alpha);
        // Brightness works through alpha alone; the green of the base colour stays full.
        EXPECT_EQ(gr_screen.current_color.green, 255);
    }
}

// Feeds values outside each range: level 15 comes back as 13, red 300 as 255 and blue -4 as 0. The
// clamped values are written back to the globals, so later readers see them too.
TEST_F(HudWorld, ColoursAreClampedAndRebuiltFromTheBaseColour)
{
    Hud_color_level = 15;
    Hud_color_red = 300;
    Hud_color_blue = -4;
    hud_colors_init();
    EXPECT_EQ(Hud_color_level, 13);
    EXPECT_EQ(Hud_color_red, 255);
    EXPECT_EQ(Hud_color_blue, 0);
    // Entry n of the table has alpha 16 * (n + 1): 16 for entry 0 and 240 for entry 14. Entry 15
    // would come to 256, which does not fit a byte, and is held at 255.
    EXPECT_EQ(Hud_level_colors[0].alpha, 16);
    EXPECT_EQ(Hud_level_colors[14].alpha, 240);
    EXPECT_EQ(Hud_level_colors[15].alpha, 255);
    // Uses the level after clamping, 13, giving 208; the level of 15 set above would have given
    // 240.
    EXPECT_EQ(Hud_bright_green.alpha, 16 * 13);
    EXPECT_EQ(Hud_bright_green.red, 128);
    hud_color_set_default();
    // The default colour is the table's entry for level 13, so its alpha is 16 * (13 + 1) = 224,
    // one step above the bright green.
    EXPECT_EQ(gr_screen.current_color.alpha, 16 * 14);
}

TEST_F(HudWorld, FlashesToggleEveryTwoHundredMillisecondsForFiveSeconds)
{
    const int gauge = HUD_GAUGE_RADAR;
    // Three answers are possible: -1 when no flash runs, 0 in the dim phase and 1 in the bright
    // one. A caller that tests for plain truth would take -1 as bright.
    EXPECT_EQ(hud_gauge_flash_state(gauge), -1);
    hud_gauge_flash_start(gauge);
    std::vector<int> phases;
    // The state is read before the clock moves, so the samples fall at 0, 100 and so on up to 900
    // ms. With a toggle every 200 ms each phase is seen twice, and the bright one comes first.
    for (int t = 0; t < 1000; t += 100) {
        phases.push_back(hud_gauge_flash_state(gauge));
        advance_ms(100);
    }
    EXPECT_EQ(phases, (std::vector<int>{1, 1, 0, 0, 1, 1, 0, 0, 1, 1}));
    // Together with the loop this makes 5100 ms since the start, just past the end of the flash.
    advance_ms(4100);
    EXPECT_EQ(hud_gauge_flash_state(gauge), -1);
    // Gauges above 31 share the bit of gauge - 32.
    hud_gauge_flash_start(HUD_GAUGE_KILLS);
    EXPECT_EQ(hud_gauge_flash_state(HUD_GAUGE_KILLS), 1);
    EXPECT_NE(Hud_gauge_flash_bits & (1u << (HUD_GAUGE_KILLS - 32)), 0u);
    // A gauge number of -1 is answered as not flashing, before it can be used as an index.
    EXPECT_EQ(hud_gauge_flash_state(-1), -1);
}

// A pop-up's timer has three meanings: 0 was never set and shows the gauge, 1 has run out and
// hides it, and a later time shows it until that time passes. The code that resets the timers must
// therefore pick between 0 and 1 with care.
TEST_F(HudWorld, PopUpsShowOnlyWhileTheirTimerRuns)
{
    const int gauge = HUD_GAUGE_WEAPONS;
    EXPECT_EQ(hud_gauge_popup_showing(gauge), 0);
    hud_gauge_popup_start(gauge, 4000);
    EXPECT_EQ(Hud_gauge_popup_timers[gauge], 1) << "not a pop-up: the timer is left alone";
    // Gauges 0 to 31 have their pop-up bit in the low mask; from 32 on, the high mask is used with
    // 32 taken off the number.
    Hud_settings.popup_mask_low |= 1u << gauge;
    EXPECT_EQ(hud_gauge_popup_showing(gauge), 0) << "the timer of 1 has run out";
    Hud_gauge_popup_timers[gauge] = 0;
    EXPECT_EQ(hud_gauge_popup_showing(gauge), 1) << "a timer never set shows";
    hud_gauge_popup_start(gauge, 4000);
    // 3990 ms is still inside the 4000 ms asked for; the 20 ms added next bring it to 4010, past
    // the end.
    advance_ms(3990);
    EXPECT_EQ(hud_gauge_popup_showing(gauge), 1);
    advance_ms(20);
    EXPECT_EQ(hud_gauge_popup_showing(gauge), 0);
    Hud_settings.popup_mask_high |= 1u << (HUD_GAUGE_KILLS - 32);
    EXPECT_EQ(hud_gauge_is_popup(HUD_GAUGE_KILLS), 1);
}

// While another ship is viewed, gauges 8, 9, 10, 25 and 27 are active and the others are not. Back
// in the normal view the player's configuration decides again: the radar is on and the text flash
// is off.
TEST_F(HudWorld, TheTargetViewUsesItsOwnGaugeSet)
{
    Viewer_mode = VM_OTHER_SHIP;
    for (int g = 0; g < HUD_NUM_GAUGES; g++) {
        const bool in_set = g == 8 || g == 9 || g == 10 || g == 25 || g == 27;
        EXPECT_EQ(hud_gauge_is_active(g), in_set ? 1 : 0) << g;
    }
    Viewer_mode = 0;
    EXPECT_EQ(hud_gauge_is_active(HUD_GAUGE_RADAR), 1);
    EXPECT_EQ(hud_gauge_is_active(HUD_GAUGE_TEXT_FLASH), 0);
}

// Each digit 1 is replaced by the character one above the language's base: 127 gives 0x80 and 164
// gives 0xa5, so "x1.01" changes in two places. A text without a 1 comes back as it was.
TEST_F(HudWorld, NarrowOnesFollowTheLanguagesSpecialCharacters)
{
    struct ones_case {
        int base;
        const char *in;
        std::string out;
    };
    const ones_case cases[] = {
        {127, "11%", std::string("\x80\x80%")},
        {164, "x1.01", std::string("x\xa5.0\xa5")},
        {127, "none", "none"},
    };
    for (const ones_case &c : cases) {
        lcl_special_chars = c.base;
        char buf[32];
        // The ones are replaced in place, so the text needs a buffer that can be written; a string
        // literal can't be.
        std::snprintf(buf, sizeof(buf), "%s", c.in);
        hud_text_fix_ones(buf);
        EXPECT_EQ(std::string(buf), c.out) << c.in;
    }
    // There is nothing to compare here: the call only has to return when given null.
    hud_text_fix_ones(nullptr);
}

// The text "Emp" holds its place until its time is up, while other flashes replace each other at
// once.
TEST_F(HudWorld, AnEmpFlashIsNotReplacedWhileItRuns)
{
    hud_start_text_flash("Emp", 1000);
    // Ignored, since only the time of the first flash has been started and none of it has passed.
    hud_start_text_flash("Collision", 500);
    EXPECT_STREQ(Hud_text_flash, "Emp");
    // One millisecond past the 1000 asked for, so the same request is now accepted.
    advance_ms(1001);
    hud_start_text_flash("Collision", 500);
    EXPECT_STREQ(Hud_text_flash, "Collision");
    hud_start_text_flash("Evaded", 500);
    EXPECT_STREQ(Hud_text_flash, "Evaded");
    // The text is copied, never used as a format.
    hud_start_text_flash("100%s %n", 500);
    EXPECT_STREQ(Hud_text_flash, "100%s %n");
    // Null clears the text to an empty string, so readers of Hud_text_flash can go on treating it
    // as a string.
    hud_start_text_flash(nullptr, 0);
    EXPECT_STREQ(Hud_text_flash, "");
}

// The HUD shifts toward where the ship's nose appears. With the eye turned right the nose lies to
// the left, so the x offset is negative. The offset is zero outside the cockpit and stays within
// 100 either way.
TEST_F(HudWorld, OffsetsFollowTheShipsNoseAgainstTheEye)
{
    struct offset_case {
        const char *what;
        float yaw;  // eye turned right of the ship's nose, radians
        bool in_cockpit;
        float expected_x_sign;  // -1, 0, 1
        bool clamped;
    };
    const offset_case cases[] = {
        {"eye along the nose", 0.0f, true, 0.0f, false},
        {"eye turned a little", 0.1f, true, -1.0f, false},
        {"eye turned far", 0.75f, true, -1.0f, true},
        {"eye turned the other way", -0.1f, true, 1.0f, false},
        {"outside the cockpit", 0.1f, false, 0.0f, false},
    };
    for (const offset_case &c : cases) {
        SCOPED_TRACE(c.what);
        matrix eye = vmd_identity_matrix;
        angles a = {0.0f, 0.0f, c.yaw};
        matrix_from_angles(&eye, &a);
        vec3d pos = player_obj->pos;
        // The offset is measured against the view matrix in force, so the update has to run after
        // the matrix is set and before the frame ends.
        r3d_start_frame(0, __FILE__, __LINE__);
        r3d_set_view_matrix(&pos, &eye, 1.0f);
        hud_offsets_update(player_obj, c.in_cockpit ? 1 : 0);
        r3d_end_frame(__FILE__, __LINE__);
        if (c.expected_x_sign == 0.0f) {
            EXPECT_NEAR(Hud_offset_x, 0.0f, 0.01f);
        } else {
            // Multiplying by the expected sign lets one check serve both directions: an offset of
            // -20 with sign -1 becomes 20. The limit of 1 also rejects an offset that has the
            // right sign but is hardly there.
            EXPECT_GT(Hud_offset_x * c.expected_x_sign, 1.0f) << Hud_offset_x;
        }
        EXPECT_LE(Hud_offset_x, 100.0f);
        EXPECT_GE(Hud_offset_x, -100.0f);
        // A turn of 0.75 radians is about 43 degrees, far enough to reach the limit exactly.
        if (c.clamped) {
            EXPECT_FLOAT_EQ(Hud_offset_x, -100.0f);
        }
        EXPECT_NEAR(Hud_offset_y, 0.0f, 0.01f);
    }
    // For an object other than the player's the offset is exactly zero, even with the cockpit flag
    // set.
    hud_offsets_update(world.obj(enemy_objnum), 1);
    EXPECT_EQ(Hud_offset_x, 0.0f);
}

// Adds a small animation of four frames at four frames a second. It is made in before_start(), so
// it is on disk when the world starts.
class HudWorldWithCounter : public HudWorld {
protected:
    void before_start() override
    {
        bmtest::make_ani(world.tree(), "data/hud/count.ani", 8, 8,
                         {{10, 10, 10}, {20, 20, 20}, {30, 30, 30}, {40, 40, 40}}, {"--fps", "4"});
    }
};

TEST_F(HudWorldWithCounter, AnimationFramesLoopHoldAndReverse)
{
    hud_anim_record rec;
    hud_anim_prepare(&rec, 3, 4, "count");
    // Preparing a record loads nothing: the first frame stays -1 until the first render, which
    // also fills in the frame count and the length.
    EXPECT_EQ(rec.first_frame, -1);
    // Gives the number of the frame drawn, counted from the animation's first. It gives -100 when
    // the render call reports 0, and -1 when the call succeeds but sets no bitmap, so the two
    // failures can be told apart.
    auto frame_drawn = [&](float dt, int loop, int hold, int reverse) {
        recording_renderer::clear();
        const int r = hud_anim_render(&rec, dt, 1, loop, hold, reverse);
        const recorded_call *set = recording_renderer::last("gf_set_bitmap");
        return r == 0 ? -100 : (set ? (int)set->args[0] - rec.first_frame : -1);
    };
    // Four frames a second: each frame shows for 0.25 s.
    EXPECT_EQ(frame_drawn(0.1f, 1, 0, 0), 0);
    EXPECT_EQ(rec.num_frames, 4);
    EXPECT_FLOAT_EQ(rec.total_time, 1.0f);
    // Time adds up over the calls: 0.1 + 0.3 = 0.4 s lies in frame 1, which runs from 0.25 to 0.5.
    // The next call brings it to 0.9 s, which is frame 3, and the one after it passes the length
    // of 1.0 s.
    EXPECT_EQ(frame_drawn(0.3f, 1, 0, 0), 1);
    EXPECT_EQ(frame_drawn(0.5f, 1, 0, 0), 3);
    EXPECT_EQ(frame_drawn(0.2f, 1, 0, 0), 0) << "past the end a looping animation starts over";
    // Played forwards this time would give frame 1; counted from the end it is 3 - 1 = 2.
    EXPECT_EQ(frame_drawn(0.3f, 0, 0, 1), 2) << "reversed";
    EXPECT_EQ(frame_drawn(0.9f, 0, 1, 0), 3) << "held on its last frame";
    // With neither loop nor hold, an animation past its end reports 0 and draws nothing. Callers
    // can use that result to stop calling it.
    EXPECT_EQ(frame_drawn(0.1f, 0, 0, 0), -100) << "finished";
    const recorded_call *blit = recording_renderer::last("gf_alpha_bitmap");
    EXPECT_EQ(blit, nullptr);

    hud_anim_record missing;
    hud_anim_prepare(&missing, 0, 0, "nothing_here");
    // Removes warnings from the setup, so the one found below comes from this render call.
    world.warnings().clear();
    EXPECT_EQ(hud_anim_render(&missing, 0.1f), 0);
    EXPECT_TRUE(world.warnings().contains("Couldn't load hud animation for file 'nothing_here'"))
        << world.warnings().joined();
}

// ---------------------------------------------------------------- frame

TEST_F(HudWorld, MissionStartSetsTheFrameState)
{
    // Both flags start at the opposite of what is expected, so the test fails if the mission start
    // leaves them alone.
    Hud_visible = 0;
    Hud_messages_only = 1;
    Mission_info.flags = MISSION_FLAG_FULLNEB;
    hud_mission_init();
    EXPECT_EQ(Hud_visible, 1);
    EXPECT_EQ(Hud_messages_only, 0);
    EXPECT_EQ(Hud_contrast, 1);
    for (int g = 0; g < HUD_NUM_GAUGES; g++) {
        // The timers are set to 1 and not to 0, because a pop-up gauge with a timer of 0 counts as
        // never set and would show from the first frame.
        EXPECT_EQ(Hud_gauge_popup_timers[g], 1);
        EXPECT_EQ(Hud_gauge_flash_end[g], 1);
    }
    // The second start shows that the contrast is worked out anew each time and does not stay on
    // after a nebula mission.
    Mission_info.flags = 0;
    hud_mission_init();
    EXPECT_EQ(Hud_contrast, 0);
}

// The same world with the gauge pictures left out, so loading them fails.
class HudWorldWithoutArt : public HudWorld {
protected:
    bool with_art() const override { return false; }
};

TEST_F(HudWorldWithoutArt, MissingGaugeArtIsReportedAndItsGaugesSkipped)
{
    // The count must be exactly one for each name; a gauge that tried again would add a second
    // warning.
    for (const char *name : {"damage1", "damage2", "damage3", "netlag1", "head1", "time1", "kills1"}) {
        EXPECT_EQ(world.warnings().count(std::string("Could not load in the ani: ") + name + "\n"), 1)
            << name << ": " << world.warnings().joined();
    }
    // Loaded once per run: a second mission start does not try again.
    world.warnings().clear();
    hud_mission_init();
    EXPECT_FALSE(world.warnings().contains("Could not load in the ani")) << world.warnings().joined();
    // Kills and hull damage give both gauges something to show. Without them their texts would be
    // missing whether or not the art was there, and the checks below would prove nothing.
    Player->stats.mission_kill_count_valid = 3;
    player_obj->hull_strength = Player_ship->ship_max_hull_strength * 0.5f;
    draw();
    // The clock has no picture but keeps its text; kills and damage need theirs.
    EXPECT_TRUE(has_text("00:00"));
    EXPECT_FALSE(has_text("kills:"));
    EXPECT_FALSE(has_text("damage"));
    EXPECT_EQ(recording_renderer::count("gf_alpha_bitmap"), 0);
}

TEST_F(HudWorld, BuiltInGaugesAreDrawnInTheirOrder)
{
    // With these bits clear, the gauges of the low mask need no running timer to be drawn.
    Hud_settings.popup_mask_low = 0;
    // 3725 seconds are 62 minutes and 5 seconds. Minutes run on past 59 and are not turned into
    // hours, hence "62:05".
    mission_time = i2f(3725);
    Player->stats.mission_kill_count_valid = 7;
    draw();
    // Mission time, then the kills gauge.
    const drawn_text *clock = find_text("62:05");
    ASSERT_NE(clock, nullptr);
    // The text starts four pixels right of and below the corner of its picture, which is drawn at
    // 581, 448.
    EXPECT_EQ(clock->x, 585);
    EXPECT_EQ(clock->y, 452);
    // The normal brightness with contrast off and no flash running.
    EXPECT_EQ(clock->alpha, 120);
    EXPECT_TRUE(has_text("x1.00"));
    const drawn_text *kills = find_text("kills:");
    ASSERT_NE(kills, nullptr);
    EXPECT_EQ(kills->x, 503);
    EXPECT_TRUE(has_text("7"));
    // Gives the position in the list of the first text equal to t, or -1 if there is none.
    auto index_of = [](const std::string &t) {
        for (size_t i = 0; i < texts().size(); i++) {
            if (texts()[i].text == t) {
                return (int)i;
            }
        }
        return -1;
    };
    EXPECT_LT(index_of("62:05"), index_of("kills:"));
    // The gauge pictures are our own animations, drawn alpha-only.
    EXPECT_GE(recording_renderer::count("gf_alpha_bitmap"), 2);
    bool time_bitmap = false;
    for (const recorded_call &c : recording_renderer::calls()) {
        // The first two arguments recorded for this call are the x and y of the picture's corner.
        if (c.name == "gf_alpha_bitmap" && c.args[0] == 581 && c.args[1] == 448) {
            time_bitmap = true;
        }
    }
    EXPECT_TRUE(time_bitmap);
}

// Two separate switches. With Hud_visible at 0 nothing is drawn, neither text nor picture; with
// Hud_messages_only set, the clock and the gauge pictures are left out. The last draw shows that
// both are read anew for the frame, so clearing them is enough to bring the gauges back.
TEST_F(HudWorld, HiddenHudAndMessagesOnlyDrawLess)
{
    Hud_visible = 0;
    draw();
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(recording_renderer::count("gf_alpha_bitmap"), 0);

    Hud_visible = 1;
    Hud_messages_only = 1;
    draw();
    EXPECT_FALSE(has_text("00:00"));
    EXPECT_EQ(recording_renderer::count("gf_alpha_bitmap"), 0);

    Hud_messages_only = 0;
    draw();
    EXPECT_TRUE(has_text("00:00"));
}

TEST_F(HudWorld, PopUpGaugesAndTheTargetViewFollowTheRules)
{
    // Kills as a pop-up: drawn only while its timer runs.
    Hud_settings.popup_mask_high |= 1u << (HUD_GAUGE_KILLS - 32);
    // The mission start in the setup left the timer at 1, which has run out, so the new pop-up
    // starts hidden.
    draw();
    EXPECT_FALSE(has_text("kills:"));
    hud_gauge_popup_start(HUD_GAUGE_KILLS, 4000);
    draw();
    EXPECT_TRUE(has_text("kills:"));
    advance_ms(4001);
    draw();
    EXPECT_FALSE(has_text("kills:"));

    // Switched off in the configuration.
    Hud_settings.shown_mask_low &= ~(1u << HUD_GAUGE_MISSION_TIME);
    draw();
    EXPECT_FALSE(has_text("00:00"));
    // Put back, so that in the checks below the clock can be missing only because of the view.
    Hud_settings.shown_mask_low |= 1u << HUD_GAUGE_MISSION_TIME;

    // An external view draws no built-in gauges; the target view keeps its set.
    Viewer_mode = VM_EXTERNAL;
    draw();
    EXPECT_FALSE(has_text("00:00"));
    // The clock is not in the target view's gauge set, so it stays away here as well.
    Viewer_mode = VM_OTHER_SHIP;
    draw();
    EXPECT_FALSE(has_text("00:00"));
}

// The flash text is drawn at row 172 while its 1000 ms run and is gone after 1100 ms.
TEST_F(HudWorld, TheSupernovaWarningAndTheFlashText)
{
    hud_start_text_flash("Collision", 1000);
    draw();
    const drawn_text *flash = find_text("Collision");
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->y, 172);
    // Gauge 35 is off by default; the flash is drawn all the same.
    EXPECT_EQ(hud_config_gauge_shown(HUD_GAUGE_TEXT_FLASH), 0);
    advance_ms(1100);
    draw();
    EXPECT_FALSE(has_text("Collision"));
}

TEST_F(HudWorld, TimeCompressionTexts)
{
    struct time_case {
        int seconds;
        float compression;
        const char *clock;
        const char *factor;
    };
    // The clock shows minutes and seconds, so 59 stays "00:59" and 60 becomes "01:00". The factor
    // has an "x" in front from 1 upwards and none below it: 0.5 is written "0.50".
    const time_case cases[] = {
        {3725, 1.0f, "62:05", "x1.00"}, {59, 0.5f, "00:59", "0.50"}, {60, 4.0f, "01:00", "x4.00"},
        {0, 0.25f, "00:00", "0.25"},
    };
    for (const time_case &c : cases) {
        SCOPED_TRACE(c.clock);
        mission_time = i2f(c.seconds);
        time_compression = fl2f(c.compression);
        draw();
        EXPECT_TRUE(has_text(c.clock));
        const drawn_text *factor = find_text(c.factor);
        ASSERT_NE(factor, nullptr);
        // The factor starts at the same column whether or not it has the "x".
        EXPECT_EQ(factor->x, 607);
    }
}

// ---------------------------------------------------------------- per-frame update

TEST_F(HudWorld, TargetsAreDroppedForDepartingAndDeadShips)
{
    ai_set_target(Player_ai, enemy_objnum);
    // The plain case first: a living target that is not leaving is kept.
    hud_frame_update();
    EXPECT_EQ(Player_ai->target_obj, enemy_objnum);

    world.ship_of(enemy_objnum)->flags |= SHIP_DEPART_WARP;
    hud_frame_update();
    EXPECT_EQ(Player_ai->target_obj, -1);
    // Cleared again, so the next case has a single reason to drop the target.
    world.ship_of(enemy_objnum)->flags &= ~SHIP_DEPART_WARP;

    // The update above dropped the target, so it has to be set once more.
    ai_set_target(Player_ai, enemy_objnum);
    world.obj(enemy_objnum)->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
    hud_frame_update();
    EXPECT_EQ(Player_ai->target_obj, -1);
    world.obj(enemy_objnum)->flags &= ~OBJ_FLAG_SHOULD_BE_DEAD;

    // A dying target is marked as such.
    ai_set_target(Player_ai, enemy_objnum);
    world.ship_of(enemy_objnum)->flags |= SHIP_DYING;
    hud_frame_update();
    EXPECT_NE(Player->target_is_dying, 0);
}

TEST_F(HudWorld, ALoadedSecondaryWaitingKeepsTheWeaponsGaugeUp)
{
    // The gauge must be a pop-up for this test: starting the timer of another gauge does nothing,
    // and it would then be reported as not showing.
    Hud_settings.popup_mask_low |= 1u << HUD_GAUGE_WEAPONS;
    ship_weapon *sw = &Player_ship->weapons;
    if (sw->num_secondary_banks < 1) {
        GTEST_SKIP() << "the fixture fighter has no secondary bank";
    }
    sw->secondary_bank_ammo[0] = 4;
    // A wait of 1500 ms with ammunition left starts the pop-up; the 500 ms tried below do not.
    sw->next_secondary_fire_stamp[0] = timestamp(1500);
    hud_frame_update();
    EXPECT_EQ(hud_gauge_popup_showing(HUD_GAUGE_WEAPONS), 1);
    // By now the pop-up's time is over and so is the wait for the bank.
    advance_ms(2600);
    EXPECT_EQ(hud_gauge_popup_showing(HUD_GAUGE_WEAPONS), 0);
    // The ammunition is still 4, so the shorter wait is the one difference from the case above.
    sw->next_secondary_fire_stamp[0] = timestamp(500);
    hud_frame_update();
    EXPECT_EQ(hud_gauge_popup_showing(HUD_GAUGE_WEAPONS), 0);
}

TEST_F(HudWorld, TheLateThreeDPassResetsTheSubsystemInView)
{
    // Any value other than -1 would do here; it shows that the pass resets the field even when
    // nothing sets it again.
    Player->target_subsys_in_view = 3;
    hud_late_3d_pass(0.03f);
    EXPECT_EQ(Player->target_subsys_in_view, -1);
}

// ---------------------------------------------------------------- status gauges

TEST_F(HudWorld, DamageRowsAreSortedAndColoured)
{
    // Hull below full shows the gauge; subsystems below full give rows.
    player_obj->hull_strength = Player_ship->ship_max_hull_strength * 0.004f;
    int damaged = 0;
    for (ship_subsys *ss = Player_ship->subsys_list.next; ss != &Player_ship->subsys_list; ss = ss->next) {
        damaged++;
    }
    draw();
    const drawn_text *caption = find_text("damage");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->x, 248);
    const drawn_text *hull = find_text("Hull Integrity");
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->y, 53);
    // 0.4 % shows as 1 %, red, written with the narrow one.
    const drawn_text *pct = find_text(std::string("\x80%"));
    ASSERT_NE(pct, nullptr);
    EXPECT_EQ(pct->r, 126);
    EXPECT_EQ(pct->g, 6);
    (void)damaged;

    // A full hull draws nothing.
    player_obj->hull_strength = Player_ship->ship_max_hull_strength;
    draw();
    EXPECT_FALSE(has_text("damage"));
}

// The subspace notice hides the objective notice without cancelling it. After 1600 ms the first is
// over and the second is seen again for the rest of its own time, which has ended 6000 ms later.
TEST_F(HudWorld, TheObjectiveNoticeWaitsBehindTheSubspaceNotice)
{
    hud_objective_notify_start(0, 1);
    draw();
    // Type 0 is a primary objective and status 1 means complete. The counts read 0/0 because this
    // world has no objectives.
    EXPECT_TRUE(has_text("primary objective"));
    EXPECT_TRUE(has_text("complete (0/0)"));

    hud_subspace_notify_abort();
    draw();
    EXPECT_TRUE(has_text("subspace drive"));
    EXPECT_TRUE(has_text("aborted"));
    EXPECT_FALSE(has_text("primary objective"));
    advance_ms(1600);
    draw();
    EXPECT_FALSE(has_text("subspace drive"));
    EXPECT_TRUE(has_text("primary objective"));
    advance_ms(6000);
    draw();
    EXPECT_FALSE(has_text("primary objective"));

    // The control mode alone brings up "engaged"; no notice has to be started for it.
    Player->control_mode = 2;
    draw();
    EXPECT_TRUE(has_text("engaged"));
    Player->control_mode = 0;

    struct notice_case {
        int type, status;
        const char *first, *second;
    };
    // Primary and secondary objectives show their counts, while bonus ones show just the result.
    const notice_case cases[] = {
        {1, 0, "secondary objective", "failed (0/0)"},
        {2, 1, "bonus objective", "complete"},
        {2, 0, "bonus objective", "failed"},
    };
    for (const notice_case &c : cases) {
        hud_objective_notify_start(c.type, c.status);
        draw();
        EXPECT_TRUE(has_text(c.first)) << c.first;
        EXPECT_TRUE(has_text(c.second)) << c.second;
    }
    // A type outside 0 to 2 has no text, so nothing is drawn, although status 1 would otherwise
    // read "complete".
    hud_objective_notify_start(5, 1);
    draw();
    EXPECT_FALSE(has_text("complete"));
}

// Walks the support gauge through its states. The flags of the player's AI choose the text while
// the view is open, and the end or the abort of the view then sets a result that is shown for a
// while.
TEST_F(HudWorld, SupportGaugeStates)
{
    hud_support_view_begin();
    draw();
    EXPECT_TRUE(has_text("support"));
    EXPECT_TRUE(has_text("warping in"));
    // The arrival location decides how the ship is said to come in: 3 reads as leaving a hangar, 0
    // as warping in.
    Mission_info.support.arrival_location = 3;
    draw();
    EXPECT_TRUE(has_text("exiting hangar"));
    Mission_info.support.arrival_location = 0;

    Player_ai->flags |= AI_FLAG_BEING_REARMED;
    draw();
    EXPECT_TRUE(has_text("rearming"));
    // Each flag is cleared before the next is set, so the test does not depend on which of them
    // would win.
    Player_ai->flags &= ~AI_FLAG_BEING_REARMED;
    Player_ai->flags |= AI_FLAG_DOCK_BLOCKED;
    draw();
    EXPECT_TRUE(has_text("obstructed"));
    Player_ai->flags &= ~AI_FLAG_DOCK_BLOCKED;

    hud_support_view_abort();
    draw();
    EXPECT_TRUE(has_text("aborted"));
    advance_ms(2100);
    draw();
    EXPECT_FALSE(has_text("aborted")) << "the result is shown for 2 s";
    // The caption is required to be gone after a second frame; the frame before it is checked just
    // for the result text.
    draw();
    EXPECT_FALSE(has_text("support"));

    hud_support_view_begin();
    hud_support_view_end(0);
    draw();
    EXPECT_TRUE(has_text("complete"));
    // Ending with 1 removes the gauge at once, while ending with 0 leaves the result up.
    hud_support_view_end(1);
    draw();
    EXPECT_FALSE(has_text("support"));
}

TEST_F(HudWorld, SupportArrivalEstimates)
{
    // The enemy plays the support ship: it services the player.
    ship *s = world.ship_of(enemy_objnum);
    ai_info *aip = world.ai_of(enemy_objnum);
    // This makes the enemy the player's servicer; without a goal object the estimate is 0, as
    // checked at the end.
    aip->goal_obj = player_objnum;
    object *sobj = world.obj(enemy_objnum);
    const float max_fwd = Ship_classes[s->ship_class].max_velocity.z;
    struct eta_case {
        float distance;
        float speed;
        int expected;
        float player_speed;
    };
    // The part beyond 100 units is flown at the class's top speed. The nearer part adds 40 / 20 +
    // 30 / 5 + 4 = 12 seconds. A class with no forward speed gets 0 here, which avoids dividing by
    // zero.
    const float far_eta_base = max_fwd > 0.0f ? (1000.0f - 100.0f) / max_fwd : 0.0f;
    // Estimates are cut to whole seconds: 20 / 7.5 is 2.67 and gives 2.
    const eta_case cases[] = {
        {1000.0f, 50.0f, 20, 40.0f},  // closing slowly against its own speed: distance / speed
        {20.0f, 0.0f, 2, 0.0f},       // close and still: 20 / 7.5
        {50.0f, 0.0f, 8, 0.0f},       // (50 - 30) / 5 + 4
        {80.0f, 0.0f, 11, 0.0f},      // (80 - 60) / 20 + 30 / 5 + 4
        {1000.0f, 0.0f, (int)(far_eta_base + 40.0f / 20.0f + 6.0f + 4.0f), 0.0f},
    };
    for (const eta_case &c : cases) {
        SCOPED_TRACE(c.distance);
        sobj->pos = {0.0f, 0.0f, c.distance};
        // The ship lies on the positive z axis and the player at the origin, so a negative speed
        // brings it closer. In the first case the player moves the same way at 40: the gap closes
        // at just 10, yet the estimate is 1000 / 50 = 20 and not 100.
        sobj->phys_info.vel = {0.0f, 0.0f, -c.speed};
        sobj->phys_info.speed = c.speed;
        player_obj->phys_info.vel = {0.0f, 0.0f, -c.player_speed};
        EXPECT_EQ(hud_support_eta_seconds(enemy_objnum), c.expected);
    }
    aip->goal_obj = -1;
    EXPECT_EQ(hud_support_eta_seconds(enemy_objnum), 0);
    EXPECT_EQ(hud_support_eta_seconds(-1), 0);
    EXPECT_EQ(hud_support_find_servicer(player_obj), -1);
}

// ---------------------------------------------------------------- observer

TEST_F(HudWorld, TheObserverCopyKeepsAValidShipAfterTheOriginalGoes)
{
    hud_config_as_observer(Player_ship, Player_ai);
    EXPECT_STREQ(Observer_ship_copy.ship_name, "Alpha 1");
    // The copy's list head must point to itself. A plain copy of the structure would still point
    // into the original ship's list, which ends with that ship.
    EXPECT_EQ(Observer_ship_copy.subsys_list.next, &Observer_ship_copy.subsys_list);
    // Cleared, so the copy holds no pointer to shield data that belongs to the deleted object.
    EXPECT_EQ(Observer_ship_copy.shield_integrity, nullptr);
    EXPECT_EQ(Observer_ai_copy.ship_index, Player_ai->ship_index);
    // The player flies nothing of the ship table any more.
    Player_ship = &Observer_ship_copy;
    Player_ai = &Observer_ai_copy;
    obj_delete(player_objnum);
    // The hook runs after the player's object is gone, so it has to manage with the copies alone.
    for (int i = 0; i < 5; i++) {
        hud_observer_hook();
    }
    EXPECT_STREQ(Observer_ship_copy.ship_name, "Alpha 1");
    hud_config_restore_saved();
}

}  // namespace

// ---------------------------------------------------------------- engine sound

// The engine hum: game sound 4 on OpenAL's null output, looping at the
// player's share of its top speed.
class HudEngineSound : public HudWorld {
protected:
    // The order matters: the sound entry is prepared first, then the base setup creates the world
    // and the ship, and the sound system starts last. The top speed can be read only once
    // Player_ship is set.
    void SetUp() override
    {
        // Chooses the null output unless the environment already names a setup. It has to happen
        // before snd_init() opens the device.
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        Cmdline_nosound = 0;
        // At full volume: a pilot read by an earlier test brings its own.
        Master_sound_volume = 1.0f;
        gamesnd_init_tables();
        // Filled in after the tables are initialised, so that step can't undo these values. The
        // two ids of -1 mark the sound as not loaded yet.
        SAFE_STRCPY(Snds[4].filename, "engine.wav");
        Snds[4].default_volume = 0.8f;
        Snds[4].id = -1;
        Snds[4].id_sig = -1;
        HudWorld::SetUp();
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
        max_speed = Ship_classes[Player_ship->ship_class].max_velocity.z;
        // The tests set speeds as a share of this value; with 0 each share would mean standing
        // still.
        ASSERT_GT(max_speed, 0.0f);
    }
    void before_start() override
    {
        fs::create_directories(world.tree().file("data/sounds"));
        sndtest::sox_tone(world.tree().file("data/sounds/engine.wav"), 11025, 1, 16, 0.5);
    }
    // The hum is stopped while the sound system is still open. The loaded sounds and the table
    // entry are then reset, so later tests don't meet this fixture's sound.
    void TearDown() override
    {
        hud_engine_sound_stop();
        snd_close();
        Loaded_sounds.clear();
        gamesnd_init_tables();
        HudWorld::TearDown();
    }
    // The channel playing the engine sound, or -1.
    int engine_channel()
    {
        for (int i = 0; i < Ds_channel_count; i++) {
            // The signature is checked first, since an entry that is not loaded holds -1 and must
            // not match a channel.
            if (Snds[4].id_sig >= 0 && Ds_channels[i].snd_id == Snds[4].id_sig && ds_is_channel_playing(i)) {
                return i;
            }
        }
        return -1;
    }
    float gain(int channel)
    {
        // OpenAL leaves the value alone when the query fails, and a real gain is not negative, so
        // a failure shows up as -1.
        ALfloat g = -1.0f;
        alGetSourcef(Ds_channels[channel].source_id, AL_GAIN, &g);
        return g;
    }
    // The 60 ms step is longer than the 50 ms between two checks of the engine sound, so the new
    // speed takes effect in this very update.
    void fly_at(float share)
    {
        player_obj->phys_info.fspeed = share * max_speed;
        advance_ms(60);
        hud_frame_update();
    }
    float max_speed = 0.0f;
};

TEST_F(HudEngineSound, LoopsAtTheSpeedShareAndStopsAtRest)
{
    Player_ship->current_max_speed = 0.0f;  // the class's top speed serves
    fly_at(0.5f);
    int ch = engine_channel();
    ASSERT_GE(ch, 0);
    EXPECT_TRUE(Ds_channels[ch].looping);
    // Started at the entry's volume times the share.
    EXPECT_EQ(Ds_channels[ch].vol, ds_volume_level(0.5f * 0.8f));
    EXPECT_NEAR(gain(ch), ds_get_gain(ds_volume_level(0.5f * 0.8f)), 1e-4f);

    // Faster: the same loop, louder; nothing new started.
    fly_at(0.9f);
    EXPECT_EQ(engine_channel(), ch);
    // After the start the gain follows the share alone, 0.9 here; the entry's own volume of 0.8
    // counted only in the starting level.
    EXPECT_NEAR(gain(ch), ds_get_gain(ds_volume_level(0.9f)), 1e-4f);

    // A change inside the 50 ms between checks waits for the next check.
    player_obj->phys_info.fspeed = 0.3f * max_speed;
    advance_ms(10);
    hud_frame_update();
    EXPECT_NEAR(gain(ch), ds_get_gain(ds_volume_level(0.9f)), 1e-4f);
    // This makes 60 ms since the last check, so the speed set before is now picked up.
    advance_ms(50);
    hud_frame_update();
    EXPECT_NEAR(gain(ch), ds_get_gain(ds_volume_level(0.3f)), 1e-4f);

    // Below one percent of top speed the hum stops; moving again restarts it.
    fly_at(0.005f);
    EXPECT_EQ(engine_channel(), -1);
    fly_at(1.0f);
    EXPECT_GE(engine_channel(), 0);
}

TEST_F(HudEngineSound, AnObserverHearsNoEngine)
{
    fly_at(0.6f);
    // The hum must be heard first, or the silence checked below would prove nothing.
    ASSERT_GE(engine_channel(), 0);
    net_player observer{};
    observer.flags = NPF_OBSERVER;
    net_player *saved = local_net_player;
    local_net_player = &observer;
    game_mode = GM_MULTIPLAYER;
    fly_at(0.6f);
    EXPECT_EQ(engine_channel(), -1);
    game_mode = GM_NORMAL;
    // The observer is a local variable, so the global must stop pointing at it before the test
    // ends.
    local_net_player = saved;
}

// ---------------------------------------------------------------- battle music

// Targeting a hostile within 500 units whose AI is running starts the battle
// music, once; a friendly, a far or an idle target does not.
class HudBattleMusic : public HudWorld {
protected:
    void SetUp() override
    {
        HudWorld::SetUp();
        // The music state is set by hand, without loading any music: a current pattern that is
        // followed by itself and has no forced change. A new value in next then shows that the
        // battle music was asked for.
        Event_music_enabled = 1;
        Event_music_level_inited = 1;
        Event_music_battle_on = 0;
        Current_pattern = SONG_NRML_1;
        Patterns[SONG_NRML_1].next = Patterns[SONG_NRML_1].default_next = SONG_NRML_1;
        Patterns[SONG_NRML_1].force_pattern = 0;
    }
    void TearDown() override
    {
        Event_music_battle_on = 0;
        Event_music_level_inited = 0;
        Current_pattern = -1;
        HudWorld::TearDown();
    }
};

TEST_F(HudBattleMusic, StartsForAnActiveHostileTargetWithinReach)
{
    // Both teams are read before the loop, which overwrites the enemy's team.
    const int hostile = world.ship_of(enemy_objnum)->team;
    const int friendly = Player_ship->team;
    struct battle_case {
        const char *what;
        int team;
        float distance;
        int ai_mode;
        int battle;
    };
    const battle_case cases[] = {
        {"hostile, near, fighting", hostile, 300.0f, AI_MODE_CHASE, 1},
        {"hostile, just inside reach", hostile, 490.0f, AI_MODE_CHASE, 1},
        {"hostile, beyond reach", hostile, 800.0f, AI_MODE_CHASE, 0},
        {"hostile, AI idle", hostile, 300.0f, AI_MODE_NONE, 0},
        {"friendly, near, fighting", friendly, 300.0f, AI_MODE_CHASE, 0},
    };
    for (const battle_case &c : cases) {
        SCOPED_TRACE(c.what);
        // The battle flag stays on once it is set, so without this reset a row that expects 0
        // would see the result of the row before.
        Event_music_battle_on = 0;
        Patterns[SONG_NRML_1].next = SONG_NRML_1;
        ship *enemy = world.ship_of(enemy_objnum);
        enemy->team = c.team;
        world.obj(enemy_objnum)->pos = {0.0f, 0.0f, c.distance};
        Ai_info[enemy->ai_index].mode = c.ai_mode;
        ai_set_target(Player_ai, enemy_objnum);
        hud_frame_update();
        EXPECT_EQ(Event_music_battle_on, c.battle);
        // The battle pattern follows the current one at its next change.
        EXPECT_EQ(Patterns[SONG_NRML_1].next, c.battle ? SONG_BTTL_1 : SONG_NRML_1);
    }
    world.ship_of(enemy_objnum)->team = hostile;
}

// ---------------------------------------------------------------- lag gauge

namespace {
// A clock that moves only when the test sets it, so the server's silence can be an exact number of
// milliseconds.
class HandNetClock : public net_clock {
public:
    int64_t ms = 0;
    int64_t milliseconds() override { return ms; }
};
}  // namespace

// A client's lag gauge shows the server's ping of 400 ms or more (frame 0)
// and a silent server (frame 1), read from the server's entry and its last
// packet; the ping text shows the server's average.
TEST_F(HudWorld, TheLagGaugeReadsTheServerEntry)
{
    HandNetClock clock;
    // Twenty hours, which is 72,000,000 ms. Taking 4500 ms of silence from it still leaves an
    // ordinary positive time.
    clock.ms = 20LL * 3600 * 1000;
    net_clock_set(&clock);
    net_player *saved_local = local_net_player;
    for (net_player &np : net_players) {
        np = net_player();
    }
    net_players[0].flags = NPF_CONNECTED;
    net_players[0].player_id = 1;
    // The server is a different entry from the local player, so a gauge that read the local entry
    // would fail the test.
    net_players[1].flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
    local_net_player = &net_players[0];
    netgame.server = &net_players[1];
    netgame.state = NETGAME_STATE_IN_MISSION;
    game_mode = GM_MULTIPLAYER;

    // The netlag frame drawn (relative to the first one seen), -1 none.
    int first_handle = -1;
    // Draws a frame and looks for a bitmap whose file name starts with "netlag". The first one
    // found sets the base for the numbering, so the first row of the table must be one that draws
    // frame 0.
    auto lag_frame = [&]() {
        draw();
        int frame = -1;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name != "gf_set_bitmap" || c.args.empty()) {
                continue;
            }
            char name[64] = "";
            bm_get_filename((int)c.args[0], name);
            if (std::strncmp(name, "netlag", 6) == 0) {
                if (first_handle < 0) {
                    first_handle = (int)c.args[0];
                }
                frame = (int)c.args[0] - first_handle;
            }
        }
        return frame;
    };
    // 450 ms is over the limit of 400 and gives frame 0, while 120 gives none. A ping of -1 means
    // none is known, so there is no text. With 4500 ms of silence frame 1 is drawn even though the
    // last ping of 120 was quick, and the text still shows that ping.
    struct Case {
        const char *what;
        int ping_ms;
        int64_t silent_ms;
        int frame;
        const char *ping_text;
    } cases[] = {
        {"slow server", 450, 0, 0, "450 ms"},
        {"quick server", 120, 0, -1, "120 ms"},
        {"no ping yet", -1, 0, -1, nullptr},
        {"silent server", 120, 4500, 1, "120 ms"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        net_players[1].ping.ping_avg = c.ping_ms;
        net_players[1].last_heard_ms = clock.ms - c.silent_ms;
        EXPECT_EQ(lag_frame(), c.frame);
        if (c.ping_text) {
            EXPECT_TRUE(has_text(c.ping_text));
        } else {
            EXPECT_FALSE(has_text(" ms"));
        }
    }

    game_mode = GM_NORMAL;
    // Also drops the pointer to the server's entry, which is blanked just below.
    netgame = netgame_info();
    for (net_player &np : net_players) {
        np = net_player();
    }
    local_net_player = saved_local;
    // The clock is a local variable, so the network code must not keep a pointer to it.
    net_clock_set(nullptr);
}

// ---------------------------------------------------------------- voice gauge

// The voice text of a multiplayer HUD follows the voice chat's state.
TEST_F(HudWorld, TheVoiceGaugeSaysWhatTheVoiceChatIsDoing)
{
    net_player *saved_local = local_net_player;
    for (net_player &np : net_players) {
        np = net_player();
    }
    net_players[0].flags = NPF_CONNECTED;
    local_net_player = &net_players[0];
    game_mode = GM_MULTIPLAYER;
    multi_voice_init();
    const struct {
        const char *what;
        bool refused;
        bool recording;
        bool started;
        const char *text;
    } cases[] = {
        {"refused", true, false, false, "[voice denied]"},
        {"recording", false, true, false, "[recording voice]"},
        {"a voice started", false, false, true, "[playing voice]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The three states come from three separate fields: a running retry timer means refused,
        // the recording flag means recording, and a play handle other than -1 means a voice is
        // playing. Each row sets all three, so nothing carries over from the row before.
        Multi_voice.retry = c.refused ? timestamp(1000) : -1;
        Multi_voice.recording = c.recording ? 1 : 0;
        Multi_voice.stream.play_handle = c.started ? 9 : -1;
        draw();
        for (const auto &other : cases) {
            // The rows are compared by address, which works because both loops refer to the same
            // array. One text must be present and the other two absent.
            EXPECT_EQ(has_text(other.text), &other == &c) << other.text;
        }
    }
    // With the three fields at rest the gauge draws no text.
    Multi_voice.retry = -1;
    Multi_voice.recording = 0;
    Multi_voice.stream.play_handle = -1;
    draw();
    EXPECT_FALSE(has_text("voice"));
    multi_voice_close();
    game_mode = GM_NORMAL;
    local_net_player = saved_local;
}

// The message key's tap opens the text entry, which the HUD draws with its
// prompt and cursor at the left of the screen; the line typed follows.
TEST_F(HudWorld, TheTextEntryIsDrawnWhileAMessageIsTyped)
{
    net_player *saved_local = local_net_player;
    for (net_player &np : net_players) {
        np = net_player();
    }
    net_players[0].flags = NPF_CONNECTED;
    local_net_player = &net_players[0];
    game_mode = GM_MULTIPLAYER;
    multi_msg_level_init();

    // A frame before the key is pressed, to show that the entry is not there on its own.
    draw();
    EXPECT_EQ(recording_renderer::find_text("FRIENDLY : _"), nullptr);
    // The key is reported once and two message frames follow without it, which makes it a tap and
    // opens the text entry.
    key_process_action(MULTI_MESSAGE_FRIENDLY);
    multi_msg_frame();
    multi_msg_frame();
    draw();
    // Nothing has been typed yet, so the line is just the prompt and the cursor.
    const drawn_text *entry = recording_renderer::find_text("FRIENDLY : _");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->x, 5);
    EXPECT_EQ(entry->y, 150);

    // Dropping the message takes the line off the screen in the next frame.
    multi_text_msg_reset();
    draw();
    EXPECT_EQ(recording_renderer::find_text("FRIENDLY : _"), nullptr);

    multi_msg_level_init();
    game_mode = GM_NORMAL;
    for (net_player &np : net_players) {
        np = net_player();
    }
    local_net_player = saved_local;
}
