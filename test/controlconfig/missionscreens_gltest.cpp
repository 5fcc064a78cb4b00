// The screens opened over our first mission, in a real window on the bundled
// data (1024x768 interface): F3 in the briefing opens the hotkey screen,
// where the mouse expands a wing and double-clicks a ship into the current
// set, Accept makes the set real and Escape drops the edits; F4 in flight
// opens the mission log, whose tabs show the mission's messages and keep
// the last tab from one visit to the next.

#include "support/screen_driver.h"
#include "support/test_util.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Button frame colours of our art (tools/uiart): pressed; the title bar.
const gltest::rgb PRESSED = {0xc8, 0x32, 0x32};
const gltest::rgb TITLE_BAR = {0x22, 0x33, 0x49};

// The hotkey screen at 1024x768: list x and right edge, the wing icon
// column, the name column, Accept's centre.
const int HK_LIST_X = 47, HK_LIST_RIGHT = 849;
const int HK_ICON_X = 400;
const int HK_NAME_X = 448;
const int HK_ACCEPT[2] = {968, 724};

// The mission log at 1024x768: the list's area; the centres of the tab
// buttons (messages, events, objectives) and of Continue.
const int LOG_X = 136, LOG_Y = 96, LOG_W = 496, LOG_H = 297;
const int LOG_MESSAGES[2] = {249, 626};
const int LOG_EVENTS[2] = {407, 626};
const int LOG_OBJECTIVES[2] = {92, 626};
const int LOG_CONTINUE[2] = {962, 713};

struct hotkey_line {
    int index = -1, type = 0, y = 0;
};

class RealWindowMissionScreens : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        screentest::Options opt;
        opt.res = 1;
        opt.program = screentest::test_program("missionscreens_test_screen");
        if (!start_screen(opt, "screen up")) {
            return;
        }
        ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_CMD_BRIEF", 60)) << screen_->report();
        screen_->move(1010, 760);
        screen_->key("ctrl+Return");
        ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_BRIEFING", 60)) << screen_->report();
    }
    void click(const int at[2]) { click(at[0], at[1]); }
    void click(int x, int y)
    {
        screen_->move(x, y);
        screen_->mouse_down();
        screen_->screenshot();
        screen_->mouse_up();
        screen_->screenshot();
        screen_->move(1010, 760);
    }
    // The toolkit takes any second press within its double-click time for
    // a double click, wherever it lands: a click that must count alone waits
    // that time out after the one before.
    static void wait_out_double_click()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(UI_MOUSE_DBL_CLICK_MS + 100));
    }
    bool wait_for_count(const std::string &text, int count)
    {
        for (int i = 0; i < 300 && screen_->count_in_output(text) < count; i++) {
            screen_->screenshot();
        }
        return screen_->count_in_output(text) >= count;
    }
    // The last report of the hotkey list line with this label.
    hotkey_line line_of(const std::string &label) const
    {
        hotkey_line found;
        std::istringstream in(screen_->output());
        std::string text;
        while (std::getline(in, text)) {
            hotkey_line l;
            int used = 0;
            if (sscanf(text.c_str(), "hotkey line %d %d %d %n", &l.index, &l.type, &l.y, &used) == 3 && used > 0 &&
                text.substr((size_t)used) == label) {
                found = l;
            }
        }
        return found;
    }
    // Pixels of white text (a line holding the current set) in a line's
    // row; the selected line's light blue has far more blue than red.
    static int white_pixels(const gltest::tga_image &shot, int y)
    {
        int n = 0;
        for (int py = y; py < y + 12; py++) {
            for (int px = HK_LIST_X; px < HK_LIST_RIGHT; px++) {
                const gltest::rgb c = shot.at(px, py);
                n += (c.r >= 200 && c.g >= 200 && c.b >= 200) ? 1 : 0;
            }
        }
        return n;
    }
    static int bright_pixels(const gltest::tga_image &shot, int x, int y, int w, int h)
    {
        int n = 0;
        for (int py = y; py < y + h; py++) {
            for (int px = x; px < x + w; px++) {
                const gltest::rgb c = shot.at(px, py);
                n += (c.r + c.g + c.b > 200) ? 1 : 0;
            }
        }
        return n;
    }
};

TEST_F(RealWindowMissionScreens, HotkeyScreenByMouse)
{
    if (IsSkipped()) {
        return;
    }
    screen_->key("F3");
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_HOTKEY_SCREEN", 30)) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_output("hotkey line", 30)) << screen_->report();
    const hotkey_line warden = line_of("Warden");
    const hotkey_line alpha = line_of("Alpha");
    ASSERT_GE(warden.index, 0) << screen_->report();
    ASSERT_GE(alpha.index, 0) << screen_->report();
    EXPECT_EQ(alpha.type, 2);  // a wing
    EXPECT_LT(alpha.index, warden.index);

    // A click in the wing icon column expands the wing: its ships follow
    // it in the list.
    click(HK_ICON_X + 4, alpha.y + 4);
    ASSERT_TRUE(screen_->wait_for_output("hotkey line " + std::to_string(alpha.index + 1) + " 4 ", 10))
        << screen_->report();
    const hotkey_line warden_now = line_of("Warden");
    EXPECT_GT(warden_now.index, warden.index);

    // A double click puts the ship into the current set (F5): its line
    // turns white with the set's key. The single click before it must not
    // be one.
    wait_out_double_click();
    click(HK_NAME_X + 10, warden_now.y + 4);
    // A picture is of the last frame finished before the key: the second
    // one shows a frame drawn after the pointer left the line.
    screen_->screenshot();
    EXPECT_EQ(white_pixels(screen_->screenshot(), warden_now.y), 0);
    wait_out_double_click();
    screen_->move(HK_NAME_X + 10, warden_now.y + 4);
    screen_->double_click();
    screen_->screenshot();  // a frame sees the clicks before the pointer leaves
    screen_->move(1010, 760);
    ASSERT_TRUE(screen_->wait_for_shot(
        [&](const gltest::tga_image &shot) { return white_pixels(shot, warden_now.y) > 10; }, 10))
        << screen_->report();

    // Accept: set 0 holds the ship for real.
    const int briefings = screen_->count_in_output("state GS_STATE_BRIEFING");
    click(HK_ACCEPT);
    ASSERT_TRUE(wait_for_count("state GS_STATE_BRIEFING", briefings + 1)) << screen_->report();
    ASSERT_TRUE(wait_for_count("set 0: Warden\n", 1)) << screen_->report();

    // Back on the screen the line shows the set; a double click takes the
    // ship out again, and Escape drops that edit.
    screen_->key("F3");
    ASSERT_TRUE(wait_for_count("state GS_STATE_HOTKEY_SCREEN", 2)) << screen_->report();
    screen_->screenshot();
    const hotkey_line again = line_of("Warden");
    ASSERT_TRUE(screen_->wait_for_shot(
        [&](const gltest::tga_image &shot) { return white_pixels(shot, again.y) > 10; }, 10))
        << screen_->report();
    screen_->move(HK_NAME_X + 10, again.y + 4);
    screen_->double_click();
    screen_->screenshot();  // a frame sees the clicks before the pointer leaves
    screen_->move(1010, 760);
    ASSERT_TRUE(screen_->wait_for_shot(
        [&](const gltest::tga_image &shot) { return white_pixels(shot, again.y) == 0; }, 10))
        << screen_->report();
    screen_->key("Escape");
    ASSERT_TRUE(wait_for_count("state GS_STATE_BRIEFING", briefings + 2)) << screen_->report();
    // Reported on entering the briefing, the hotkey screen and the briefing.
    EXPECT_EQ(screen_->count_in_output("set 0: Warden\n"), 3) << screen_->report();
}

TEST_F(RealWindowMissionScreens, MissionLogListsTheMessages)
{
    if (IsSkipped()) {
        return;
    }
    screen_->key("ctrl+Return");
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_GAME_PLAY", 60)) << screen_->report();
    // The first message comes 3 s into the mission.
    ASSERT_TRUE(screen_->wait_for_output("scrollback line", 60)) << screen_->report();

    screen_->key("F4");
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_MISSION_LOG_SCROLLBACK", 30)) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_output("scrollback mode 2 offset 0", 10)) << screen_->report();
    // Our background with its title bar; the objectives tab pressed.
    EXPECT_TRUE(screen_->wait_for_colour(LOG_OBJECTIVES[0], LOG_OBJECTIVES[1], PRESSED, 10)) << screen_->report();
    EXPECT_TRUE(gltest::near(screen_->last_shot().at(900, 20), TITLE_BAR, 12));

    // Tab: the messages, their text in the list.
    screen_->key("Tab");
    ASSERT_TRUE(screen_->wait_for_output("scrollback mode 0", 10)) << screen_->report();
    EXPECT_TRUE(screen_->wait_for_colour(LOG_MESSAGES[0], LOG_MESSAGES[1], PRESSED, 10)) << screen_->report();
    EXPECT_GT(bright_pixels(screen_->last_shot(), LOG_X, LOG_Y, LOG_W, LOG_H), 50);

    // The events tab by mouse, then Continue; F4 opens it again there.
    click(LOG_EVENTS);
    ASSERT_TRUE(screen_->wait_for_output("scrollback mode 1", 10)) << screen_->report();
    EXPECT_TRUE(screen_->wait_for_colour(LOG_EVENTS[0], LOG_EVENTS[1], PRESSED, 10)) << screen_->report();
    click(LOG_CONTINUE);
    ASSERT_TRUE(wait_for_count("state GS_STATE_GAME_PLAY", 2)) << screen_->report();
    screen_->key("F4");
    ASSERT_TRUE(wait_for_count("state GS_STATE_MISSION_LOG_SCROLLBACK", 2)) << screen_->report();
    EXPECT_TRUE(screen_->wait_for_colour(LOG_EVENTS[0], LOG_EVENTS[1], PRESSED, 10)) << screen_->report();
    EXPECT_EQ(screen_->count_in_output("scrollback mode 1"), 2) << screen_->report();
}

}  // namespace
