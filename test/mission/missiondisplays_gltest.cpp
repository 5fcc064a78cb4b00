// The mission displays in a real window, each run by a screen program of
// its own under the test display at the 640x480 interface (drawn scaled up
// in the 1024x768 window): the briefing map of our mission "sm-picket" with
// its grid, icons, labels, stage text and stage count; the objectives screen
// of the same mission with its status icons and exit button; the mission
// load dialog with its lists, chosen by Enter, double-click and Escape.

#include "support/screen_driver.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Pixels of a window rectangle that are not (near) black.
double share_lit(const gltest::tga_image &shot, int x, int y, int w, int h, int threshold = 60)
{
    int lit = 0, all = 0;
    for (int yy = y; yy < y + h; yy++) {
        for (int xx = x; xx < x + w; xx++) {
            if (xx < 0 || yy < 0 || xx >= shot.width || yy >= shot.height) {
                continue;
            }
            const gltest::rgb p = shot.at(xx, yy);
            lit += (p.r + p.g + p.b > threshold) ? 1 : 0;
            all++;
        }
    }
    return all ? (double)lit / all : 0.0;
}

// The share of a window rectangle's pixels that pass a test.
template <typename Pred> double share_where(const gltest::tga_image &shot, int x, int y, int w, int h, Pred pred)
{
    int hit = 0, all = 0;
    for (int yy = y; yy < y + h; yy++) {
        for (int xx = x; xx < x + w; xx++) {
            if (xx < 0 || yy < 0 || xx >= shot.width || yy >= shot.height) {
                continue;
            }
            hit += pred(shot.at(xx, yy)) ? 1 : 0;
            all++;
        }
    }
    return all ? (double)hit / all : 0.0;
}

bool bluish(const gltest::rgb &p)
{
    return p.b >= 150 && p.b > p.r + 30;
}

class RealWindowScreen : public screentest::ScreenTest {
protected:
    // Starts the program and waits for its screen; false when the test is
    // skipped here or the screen did not come up.
    bool start(const std::string &program)
    {
        quit_key_ = "Escape";
        screentest::Options opt;
        opt.res = 0;
        opt.program = screentest::test_program(program);
        return start_screen(opt, "screen up");
    }
    // The value after "<prefix> " on the last line that starts with it.
    std::string value_of(const std::string &prefix) const
    {
        std::istringstream in(screen_->output());
        std::string line, found;
        while (std::getline(in, line)) {
            if (line.rfind(prefix + " ", 0) == 0) {
                found = line.substr(prefix.size() + 1);
            }
        }
        return found;
    }
    int w(int base) const { return screen_->base_to_window(base); }
    // A press held over at least one frame of the program (its screenshot
    // is taken while the button is down), then the release.
    void press_at(int x, int y)
    {
        screen_->move(x, y);
        screen_->mouse_down();
        screen_->screenshot(10);
        screen_->mouse_up();
    }
};

// ---------------------------------------------------------------- briefing map

class RealWindowBriefingMap : public RealWindowScreen {};

struct drawn_icon {
    std::string label;
    int x = 0, y = 0, w = 0, h = 0;
};

TEST_F(RealWindowBriefingMap, AStageShowsItsGridIconsLabelsTextAndCount)
{
    if (!start("briefmap_test_screen")) {
        return;
    }
    EXPECT_GE(std::atoi(value_of("stages").c_str()), 2) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_output("arrived 0", 30)) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_output("text lines", 10)) << screen_->report();

    std::vector<drawn_icon> icons;
    {
        std::istringstream in(screen_->output());
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string word;
            drawn_icon icon;
            if ((fields >> word) && word == "icon" && (fields >> icon.x >> icon.y >> icon.w >> icon.h)) {
                std::getline(fields >> std::ws, icon.label);
                icons.push_back(icon);
            }
        }
    }
    ASSERT_EQ(icons.size(), 4u) << screen_->report();
    EXPECT_EQ(icons[0].label, "Alpha");
    EXPECT_EQ(icons[1].label, "Warden");
    // Stage 1 looks straight down from high above, forward on the map being
    // screen up: the Warden (900 ahead of Alpha) is placed above Alpha, the
    // depot (300 to the right) to the right of it.
    const int map_l = 19, map_t = 147, map_r = 574, map_b = 379;
    EXPECT_LT(icons[1].y, icons[0].y);
    EXPECT_GT(icons[2].x, icons[0].x);
    // Positions are reported within the map's drawing area, which starts
    // one pixel inside the map frame.
    std::vector<drawn_icon> shown;
    for (drawn_icon icon : icons) {
        icon.x += map_l + 1;
        icon.y += map_t + 1;
        if (icon.w > 0 && icon.x >= map_l && icon.x + icon.w <= map_r && icon.y >= map_t && icon.y + icon.h <= map_b) {
            shown.push_back(icon);
        }
    }
    // The stage's camera frames all its icons, the picket line's waypoint
    // far ahead included.
    ASSERT_EQ(shown.size(), 4u) << screen_->report();
    EXPECT_EQ(shown[0].label, "Alpha");
    EXPECT_EQ(shown[1].label, "Warden");
    EXPECT_EQ(shown[2].label, "Depot 1");
    EXPECT_EQ(shown[3].label, "Picket Line");

    const gltest::tga_image shot = screen_->screenshot(20);
    ASSERT_TRUE(shot.ok) << screen_->report();
    // Kept beside the build for a look by eye.
    gltest::write_ppm(shot, std::string(TEST_BINARY_DIR) + "/briefing_stage1.ppm");
    // The grid: its grey lines run across the map, and the screen outside
    // the map and the text stays dark.
    EXPECT_GT(screentest::Driver::share_near(shot, w(map_l), w(map_t), w(map_r - map_l), w(map_b - map_t),
                                             {50, 50, 50}, 14),
              0.002);
    EXPECT_LT(share_lit(shot, w(590), w(150), w(45), w(220)), 0.01);
    // Each icon's bitmap is drawn in its box, and its label above it.
    for (const drawn_icon &icon : shown) {
        SCOPED_TRACE(icon.label);
        EXPECT_GT(share_lit(shot, w(icon.x), w(icon.y), w(icon.w), w(icon.h), 100), 0.05);
        EXPECT_GT(share_lit(shot, w(icon.x - 10), w(icon.y - 12), w(icon.w + 20), w(11), 100), 0.01);
    }
    // The stage text below the map and the stage count ("Stage 1 of 3") above it.
    EXPECT_GT(share_lit(shot, w(61), w(397), w(375), w(30), 150), 0.02);
    EXPECT_GT(share_lit(shot, w(138), w(117), w(80), w(12), 150), 0.02);

    // The next stage: the camera flies to it and the text changes.
    screen_->key("Right");
    ASSERT_TRUE(screen_->wait_for_output("stage 1", 20)) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_output("arrived 1", 30)) << screen_->report();
    screen_->key("Escape");
    EXPECT_TRUE(screen_->wait_for_output("left", 20)) << screen_->report();
    EXPECT_TRUE(screen_->wait_exit(30)) << screen_->report();
    EXPECT_EQ(screen_->exit_status(), 0) << screen_->report();
}

// ---------------------------------------------------------------- objectives screen

class RealWindowObjectives : public RealWindowScreen {};

TEST_F(RealWindowObjectives, TheGoalsShowWithTheirStatusIconsAndExitLeaves)
{
    if (!start("goalscreen_test_screen")) {
        return;
    }
    // Two headings and two goals (the bonus goal stays hidden until done).
    const int lines = std::atoi(value_of("lines").c_str());
    EXPECT_GE(lines, 4) << screen_->report();

    // The incomplete goals' grey ring icons in the icon column (45, 95) and
    // the goals' text to their right.
    ASSERT_TRUE(screen_->wait_for_shot(
        [this](const gltest::tga_image &shot) {
            return screentest::Driver::share_near(shot, w(45), w(95), w(16), w(200), {0xa0, 0xa4, 0xb0}, 40) > 0.01
                   && share_lit(shot, w(75), w(95), w(325), w(65), 200) > 0.005;
        },
        30))
        << screen_->report();

    // Few lines: the down key has nothing to scroll.
    screen_->key("Down");
    screen_->key("Up");
    // The exit button (553, 409 at this resolution) leaves.
    press_at(w(553 + 30), w(409 + 15));
    ASSERT_TRUE(screen_->wait_for_output("exit asked", 20)) << screen_->report();
    EXPECT_EQ(screen_->count_in_output("scroll "), 0) << screen_->report();
    EXPECT_TRUE(screen_->wait_exit(30)) << screen_->report();
}

TEST_F(RealWindowObjectives, EscapeLeaves)
{
    if (!start("goalscreen_test_screen")) {
        return;
    }
    screen_->key("Escape");
    ASSERT_TRUE(screen_->wait_for_output("exit asked", 20)) << screen_->report();
}

// ---------------------------------------------------------------- load dialog

class RealWindowLoadDialog : public RealWindowScreen {
protected:
    void open()
    {
        ASSERT_TRUE(start("loaddialog_test_screen"));
        item_h = std::atoi(value_of("item height").c_str());
        ASSERT_GT(item_h, 0) << screen_->report();
    }
    // Window position of the middle of the mission list's row.
    int row_x() const { return w(450 + 40); }
    int row_y(int row) const { return w(150 + row * item_h + item_h / 2); }

    int item_h = 0;
};

TEST_F(RealWindowLoadDialog, TheListsAndLabelsShowAndEnterTakesTheCurrentMission)
{
    if (!screentest::skip_reason().empty()) {
        GTEST_SKIP() << screentest::skip_reason();
    }
    open();
    // The labels in light blue above the three lists, the mission names in
    // the mission list.
    ASSERT_TRUE(screen_->wait_for_shot(
        [this](const gltest::tga_image &shot) {
            return share_where(shot, w(450), w(135), w(80), w(10), bluish) > 0.01
                   && share_where(shot, w(50), w(135), w(80), w(10), bluish) > 0.01
                   && share_lit(shot, w(452), w(150), w(100), w(item_h * 3), 200) > 0.01;
        },
        30))
        << screen_->report();
    // The mission list has the focus with its first (sorted) file current:
    // of the bundled files, the multiplayer border clash.
    screen_->key("Return");
    ASSERT_TRUE(screen_->wait_for_output("chosen mp-border", 20)) << screen_->report();
    EXPECT_TRUE(screen_->wait_exit(30)) << screen_->report();
}

TEST_F(RealWindowLoadDialog, ADoubleClickTakesTheMissionUnderTheMouse)
{
    if (!screentest::skip_reason().empty()) {
        GTEST_SKIP() << screentest::skip_reason();
    }
    open();
    // The third file of the sorted list; a double-click missed by a slow
    // frame leaves the row current, and the next try chooses it.
    screen_->move(row_x(), row_y(2));
    bool chosen = false;
    for (int tries = 0; tries < 4 && !chosen; tries++) {
        screen_->double_click();
        chosen = screen_->wait_for_output("chosen ", 3);
    }
    ASSERT_TRUE(chosen) << screen_->report();
    EXPECT_GE(screen_->count_in_output("chosen mp-convoy2"), 1) << screen_->report();
}

TEST_F(RealWindowLoadDialog, DownAndOkTakeTheNextMissionAndEscapeCancels)
{
    if (!screentest::skip_reason().empty()) {
        GTEST_SKIP() << screentest::skip_reason();
    }
    open();
    screen_->key("Down");
    press_at(w(125 + 40), w(420 + 20));  // Ok
    ASSERT_TRUE(screen_->wait_for_output("chosen ", 20)) << screen_->report();
    EXPECT_GE(screen_->count_in_output("chosen mp-convoy"), 1) << screen_->report();
    EXPECT_TRUE(screen_->wait_exit(30)) << screen_->report();

    // A second run: Escape chooses nothing.
    screen_.reset();
    open();
    screen_->key("Escape");
    ASSERT_TRUE(screen_->wait_for_output("chosen none", 20)) << screen_->report();
}

}  // namespace
