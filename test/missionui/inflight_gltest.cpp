// The screens met in and after flight, in a real window on the bundled data
// (1024x768 interface): the last mission of our campaign run by its own
// program with the screen-test driver. Pause shows the frozen scene with
// "Paused"; F1 shows the key help pages; a destroyed player ship (the
// developer keys knock it down) brings up the death popup, whose first
// choice restarts the mission. Ending the mission with the subspace drive
// (Alt+J) enters the debriefing: its stage text is drawn and its voice heard
// on OpenAL's wave output, the statistics tab shows its page, and Accept
// returns to the main hall with the mission counted once in the pilot's
// save file. The chase and external views show the player's own ship in
// the middle of the picture, under a sky as whole as the cockpit's. At both
// interface resolutions the debriefing's big title stands whole, right of
// its tab buttons and their labels.

#include "support/screen_driver.h"
#include "support/test_util.h"
#include "support/wave_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// 1024x768 places: the centre box where "Paused" is drawn over the
// "PleaseWait" plate; the debriefing's text box; its statistics tab button.
const int PAUSED_X = 432, PAUSED_Y = 364, PAUSED_W = 160, PAUSED_H = 40;
const int DEBRIEF_TEXT_X = 69, DEBRIEF_TEXT_Y = 224, DEBRIEF_TEXT_W = 535, DEBRIEF_TEXT_H = 485;
const int STATS_TAB[2] = {10 + 24, 33 + 14};
// The grey of "Paused".
const gltest::rgb PAUSED_GREY = {105, 105, 105};

// Pixels of the rectangle well brighter than a dark background.
int bright_pixels(const gltest::tga_image &shot, int x, int y, int w, int h)
{
    return screentest::Driver::count_where(shot, x, y, w, h,
                                           [](const gltest::rgb &c) { return c.r + c.g + c.b > 240; });
}

class RealWindowInFlight : public screentest::ScreenTest {
protected:
    void start(bool wave_output, const std::vector<std::string> &args = {}, int res = 1)
    {
        screentest::Options opt;
        opt.res = res;
        opt.program = screentest::test_program("inflight_test_screen");
        opt.args = args;
        if (wave_output) {
            wave_.apply(opt);
        }
        if (!start_screen(opt, "screen up")) {
            return;
        }
        screen_->move(1010, 760);
        // The mission's command briefing and briefing: Ctrl+Enter goes on
        // until the flight starts.
        for (int i = 0; i < 60 && screen_->count_in_output("flying 1\n") == 0; i++) {
            if (!screen_->running()) {
                break;
            }
            screen_->key("ctrl+Return");
            wait_for_count("flying 1\n", 1, 2);
        }
        ASSERT_TRUE(screen_->wait_for_output("flying 1\n", 30)) << screen_->report();
    }

    bool wait_for_count(const std::string &text, int n, int timeout_s)
    {
        for (int i = 0; i < timeout_s * 20; i++) {
            if (screen_->count_in_output(text) >= n) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return screen_->count_in_output(text) >= n;
    }
    void click(int x, int y)
    {
        screen_->move(x, y);
        screen_->mouse_down();
        screen_->screenshot();
        screen_->mouse_up();
        screen_->screenshot();
        screen_->move(1010, 760);
    }

    screentest::WaveOutput wave_;
};

TEST_F(RealWindowInFlight, PauseKeyHelpAndTheDeathPopupThatRestarts)
{
    // The developer keys (with the key left of 1 held) need the command
    // line's developer switch.
    start(false, {"-ktitpwlczdq"});
    if (IsSkipped()) {
        return;
    }
    for (int i = 0; i < 5; i++) {
        screen_->screenshot();
    }

    // Pause: the last frame frozen under the plate with "Paused"; two
    // shots a second apart are the same picture.
    screen_->key("Pause");
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_GAME_PAUSED", 20)) << screen_->report();
    EXPECT_TRUE(screen_->wait_for_output("pause mode 0", 5)) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_shot(
        [](const gltest::tga_image &shot) {
            return screentest::Driver::share_near(shot, PAUSED_X, PAUSED_Y, PAUSED_W, PAUSED_H, PAUSED_GREY, 20) >
                   0.01;
        },
        10))
        << "\"Paused\" is drawn: " << screen_->report();
    const gltest::tga_image paused_a = screen_->last_shot();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const gltest::tga_image paused_b = screen_->screenshot();
    ASSERT_TRUE(paused_b.ok);
    EXPECT_EQ(screentest::Driver::changed_pixels(paused_a, paused_b, 0, 0, 1024, 768), 0) << "the scene is frozen";
    screen_->key("Pause");
    ASSERT_TRUE(wait_for_count("state GS_STATE_GAME_PLAY\n", 2, 20)) << screen_->report();

    // F1: the key help's first page of nine, its text drawn; Tab turns the
    // page; Escape goes back to the flight.
    screen_->key("F1");
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_GAMEPLAY_HELP", 20)) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_output("help page 1 of 9\n", 10)) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_shot(
        [](const gltest::tga_image &shot) { return bright_pixels(shot, 0, 0, 1024, 768) > 500; }, 10))
        << "the help page's text";
    const gltest::tga_image page1 = screen_->last_shot();
    screen_->key("Tab");
    ASSERT_TRUE(screen_->wait_for_output("help page 2 of 9\n", 10)) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_shot(
        [&](const gltest::tga_image &shot) {
            return screentest::Driver::changed_pixels(page1, shot, 0, 0, 1024, 768) > 200;
        },
        10))
        << "the second page shows other lines";
    screen_->key("Escape");
    ASSERT_TRUE(wait_for_count("state GS_STATE_GAME_PLAY\n", 3, 20)) << screen_->report();

    // The ship knocked down until it blows up; the death popup comes up
    // over the scene, and its first choice (Enter) restarts the mission.
    const gltest::tga_image alive = screen_->screenshot();
    for (int i = 0; i < 120 && screen_->count_in_output("dead\n") == 0 && screen_->running(); i++) {
        screen_->key("grave+alt+k");
        if (i % 10 == 9) {
            screen_->screenshot();
        }
    }
    ASSERT_TRUE(screen_->wait_for_output("dead\n", 20)) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_output("death popup up", 30)) << screen_->report();
    const gltest::tga_image popup = screen_->screenshot();
    ASSERT_TRUE(popup.ok);
    EXPECT_GT(screentest::Driver::changed_pixels(alive, popup, 0, 0, 1024, 768), 1000);
    screen_->key("Return");
    ASSERT_TRUE(screen_->wait_for_output("death popup down", 20)) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_output("flying 2\n", 60)) << screen_->report();
    EXPECT_EQ(screen_->count_in_output("state GS_STATE_DEBRIEF"), 0);
    EXPECT_EQ(screen_->count_in_output("state GS_STATE_MAIN_MENU"), 0);
}

TEST_F(RealWindowInFlight, TheSubspaceJumpEndsTheMissionIntoTheDebriefingAndAcceptCountsIt)
{
    start(true);
    if (IsSkipped()) {
        return;
    }
    // Some shots of the primary weapon (held Ctrl) for the record. The
    // screenshot key does nothing while Ctrl is held, so the hold is timed.
    screen_->key_down("Control_L");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    screen_->key_up("Control_L");
    screen_->screenshot();
    screen_->key("alt+j");
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_DEBRIEF", 90)) << screen_->report();
    const size_t debrief_from = wave_.count();

    // The mission's one stage, its text drawn in the text box.
    EXPECT_EQ(screen_->count_in_output("debrief stage The convoy reached the fleet"), 1) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_output("debrief tab 0", 10)) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_shot(
        [](const gltest::tga_image &shot) {
            return bright_pixels(shot, DEBRIEF_TEXT_X, DEBRIEF_TEXT_Y, DEBRIEF_TEXT_W, DEBRIEF_TEXT_H) > 300;
        },
        10))
        << "the stage text";
    const int stage_text = bright_pixels(screen_->last_shot(), DEBRIEF_TEXT_X, DEBRIEF_TEXT_Y, DEBRIEF_TEXT_W,
                                         DEBRIEF_TEXT_H);

    // The stage's voice (a 2 s tone at 620 Hz, no music's pitch) is heard.
    ASSERT_TRUE(screen_->wait_for_output("debrief voice 0 playing", 20)) << screen_->report();
    bool tone = false;
    for (int i = 0; i < 50 && !tone; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        tone = wave_.heard_tone(620.0, debrief_from);
    }
    EXPECT_TRUE(tone) << "the debriefing voice on the wave output";

    // The statistics tab: its first page replaces the stage text.
    click(STATS_TAB[0], STATS_TAB[1]);
    ASSERT_TRUE(screen_->wait_for_output("debrief tab 1 page 0", 10)) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_shot(
        [&](const gltest::tga_image &shot) {
            const int n = bright_pixels(shot, DEBRIEF_TEXT_X, DEBRIEF_TEXT_Y, DEBRIEF_TEXT_W, DEBRIEF_TEXT_H);
            return n > 300 && n != stage_text;
        },
        10))
        << "the statistics page";

    // Accept: the campaign's last mission leads to the main hall; the save
    // file holds the mission's shots once, and the mission completed.
    unsigned shots = 0;
    const std::string out = screen_->output();
    const size_t at = out.find("mission shots ");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(sscanf(out.c_str() + at, "mission shots %u", &shots), 1);
    EXPECT_GT(shots, 0u) << "the primary weapon fired";
    screen_->key("ctrl+Return");
    ASSERT_TRUE(screen_->wait_for_output("left\n", 60)) << screen_->report();
    EXPECT_EQ(screen_->count_in_output("state GS_STATE_MAIN_MENU"), 1) << screen_->report();
    EXPECT_EQ(screen_->count_in_output("saved shots " + std::to_string(shots) + " missions 1\n"), 1)
        << screen_->report();
}

// Pixels of the rectangle lit in the hull's blue-grey (the sun and its glare
// are orange, space black or the glare's dark grey).
int hull_pixels(const gltest::tga_image &shot, int x, int y, int w, int h)
{
    return screentest::Driver::count_where(
        shot, x, y, w, h, [](const gltest::rgb &c) { return c.b >= c.r && c.r + c.g + c.b > 120; });
}

// The rows of the band with at least one pixel brighter than space.
int lit_rows(const gltest::tga_image &shot, int y0, int y1)
{
    int rows = 0;
    for (int y = y0; y < y1; y++) {
        rows += screentest::Driver::count_where(shot, 0, y, shot.width, 1,
                                                [](const gltest::rgb &c) { return c.r + c.g + c.b > 90; }) > 0
                    ? 1
                    : 0;
    }
    return rows;
}

TEST_F(RealWindowInFlight, TheChaseAndExternalViewsShowTheOwnShipUnderAWholeSky)
{
    start(false);
    if (IsSkipped()) {
        return;
    }
    EXPECT_TRUE(screen_->wait_for_output("view cockpit\n", 10)) << screen_->report();
    // The middle of the picture, where the chase and external cameras look
    // at the ship; the stars above row 192, where the sky used to be cut
    // off in the chase view.
    const int mx = 312, my = 234, mw = 400, mh = 426;
    const int sky_bottom = 192;
    screen_->screenshot();
    const gltest::tga_image cockpit = screen_->screenshot();
    ASSERT_TRUE(cockpit.ok);
    const int cockpit_hull = hull_pixels(cockpit, mx, my, mw, mh);
    const int cockpit_sky = lit_rows(cockpit, 0, sky_bottom);
    ASSERT_GT(cockpit_sky, 0) << "stars above the reticle";

    // KP_Delete is the keypad's period key with Num Lock off.
    const struct {
        const char *key, *view;
    } views[] = {{"KP_Multiply", "view chase\n"}, {"KP_Delete", "view external\n"}};
    for (const auto &v : views) {
        SCOPED_TRACE(v.view);
        screen_->key(v.key);
        ASSERT_TRUE(screen_->wait_for_output(v.view, 10)) << screen_->report();
        screen_->screenshot();
        const gltest::tga_image outside = screen_->screenshot();
        ASSERT_TRUE(outside.ok);
        EXPECT_GT(hull_pixels(outside, mx, my, mw, mh), cockpit_hull + 400) << "the own ship's hull";
        // The outside cameras look at another patch of sky, with its own
        // count of stars; a cut sky leaves none at all above its line.
        EXPECT_GE(lit_rows(outside, 0, sky_bottom), std::min(3, cockpit_sky)) << "the stars of the sky's top";
        if (v.view == views[0].view) {
            screen_->key(v.key);  // the chase key again: back to the cockpit
            ASSERT_TRUE(wait_for_count("view cockpit\n", 2, 10)) << screen_->report();
        }
    }
}

// The debriefing's title as its background draws it, at each interface
// resolution: the pixels of its light lettering in the title bar of the
// background art, and the tab buttons' places (x, y, w, h).
const gltest::rgb TITLE_COLOUR = {0xd2, 0xe0, 0xf0};
const int DEBRIEF_TABS[2][2][4] = {{{6, 1, 30, 18}, {6, 21, 30, 18}}, {{10, 1, 48, 28}, {10, 33, 48, 28}}};

class RealWindowDebriefLayout : public RealWindowInFlight, public ::testing::WithParamInterface<int> {};

TEST_P(RealWindowDebriefLayout, TheTitleStandsWholeRightOfTheTabs)
{
    const int res = GetParam();
    start(false, {}, res);
    if (IsSkipped()) {
        return;
    }
    // The title's lettering: the pixels of its colour in the top twelfth of
    // the background with at least two (at 1024x768 all four) neighbours of
    // it too, the strokes' inside, which the window shows in that colour
    // also when the art is drawn scaled up (the buttons' white labels, when
    // painted into the art, have only their rims near it).
    const gltest::tga_image art = screentest::read_picture(screentest::bundled_root() + "/data/interface/" +
                                                           (res ? "2_" : "") + "DebriefSingle.pcx");
    ASSERT_TRUE(art.ok);
    const int band = art.height / 12;
    auto lettering = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < art.width && y < band && gltest::near(art.at(x, y), TITLE_COLOUR, 12);
    };
    int left = art.width, right = -1, top = band, bottom = -1;
    std::vector<std::pair<int, int>> core;
    for (int y = 0; y < band; y++) {
        for (int x = 0; x < art.width; x++) {
            if (!lettering(x, y)) {
                continue;
            }
            const int neighbours = (lettering(x - 1, y) ? 1 : 0) + (lettering(x + 1, y) ? 1 : 0) +
                                   (lettering(x, y - 1) ? 1 : 0) + (lettering(x, y + 1) ? 1 : 0);
            if (neighbours >= (res ? 4 : 2)) {
                core.emplace_back(x, y);
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GT(core.size(), 40u) << "the title's lettering";
    // Clear of the tab buttons by a few pixels.
    for (const auto &tab : DEBRIEF_TABS[res]) {
        EXPECT_TRUE(tab[0] + tab[2] + 4 <= left || tab[1] > bottom + 4 || tab[1] + tab[3] + 4 <= top)
            << "a tab button at " << tab[0] << ", " << tab[1] << " by the title from " << left << ", " << top;
    }

    screen_->key("alt+j");
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_DEBRIEF", 90)) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_output("debrief tab 0", 10)) << screen_->report();
    screen_->move(1010, 760);
    // Every pixel of the lettering shows (nothing the screen draws lies on
    // it), and left of it (past the rim of its first stroke), in its rows, a
    // strip the width of a letter is empty of anything lighter than the
    // title bar: the tab labels end before it.
    const int strip = res ? 12 : 8;
    std::string why;
    EXPECT_TRUE(screen_->wait_for_shot(
        [&](const gltest::tga_image &shot) {
            std::ostringstream out;
            int covered = 0;
            for (const auto &p : core) {
                const int wx = screen_->base_to_window(p.first) + (res ? 0 : 1);
                const int wy = screen_->base_to_window(p.second) + (res ? 0 : 1);
                covered += gltest::near(shot.at(wx, wy), TITLE_COLOUR, res ? 40 : 70) ? 0 : 1;
            }
            if (covered > (int)core.size() / 20) {
                out << covered << " of " << core.size() << " pixels of the title covered; ";
            }
            int lit = 0;
            for (int y = screen_->base_to_window(top); y <= screen_->base_to_window(bottom); y++) {
                for (int x = screen_->base_to_window(left - 3 - strip); x < screen_->base_to_window(left - 3); x++) {
                    const gltest::rgb c = shot.at(x, y);
                    lit += c.r + c.g + c.b > 3 * 120 ? 1 : 0;
                }
            }
            if (lit > 0) {
                out << lit << " light pixels just left of the title; ";
            }
            why = out.str();
            return why.empty();
        },
        10))
        << why;
}

INSTANTIATE_TEST_SUITE_P(RealWindowBothResolutions, RealWindowDebriefLayout, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &param_info) {
                             return param_info.param ? "1024x768" : "640x480";
                         });

}  // namespace
