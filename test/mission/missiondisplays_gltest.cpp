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

class RealWindowScreen : public ::testing::Test {
protected:
    bool start(const std::string &program)
    {
        const std::string skip = screentest::skip_reason();
        if (!skip.empty()) {
            skip_ = skip;
            return false;
        }
        screentest::Options opt;
        opt.res = 0;
        opt.program = screentest::test_program(program);
        screen_ = std::make_unique<screentest::Driver>(opt);
        return true;
    }
    void TearDown() override
    {
        if (screen_ && screen_->running()) {
            screen_->key("Escape");
            if (!screen_->wait_exit(20)) {
                screen_->stop();
            }
        }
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

    std::unique_ptr<screentest::Driver> screen_;
    std::string skip_;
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
        GTEST_SKIP() << skip_;
    }
    ASSERT_TRUE(screen_->started()) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_output("screen up", 60)) << screen_->report();
    EXPECT_GE(screen_->count_in_output("stages 2"), 1) << screen_->report();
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
            if ((fields >> word) && word == "icon" && (fields >> icon.label >> icon.x >> icon.y >> icon.w >> icon.h)) {
                icons.push_back(icon);
            }
        }
    }
    ASSERT_EQ(icons.size(), 4u) << screen_->report();
    EXPECT_EQ(icons[0].label, "Alpha");
    EXPECT_EQ(icons[1].label, "Warden");
    // Stage 1 looks straight down at the origin from high above: Alpha (at
    // the origin) sits in the middle of the map, the Warden (900 ahead) above
    // it on the screen.
    const int map_l = 19, map_t = 147, map_r = 574, map_b = 379;
    EXPECT_NEAR(icons[0].x + icons[0].w / 2, (map_l + map_r) / 2, 3);
    EXPECT_NEAR(icons[0].y + icons[0].h / 2, (map_t + map_b) / 2, 3);
    EXPECT_LT(icons[1].y, icons[0].y);
    for (const drawn_icon &icon : icons) {
        EXPECT_GT(icon.w, 0) << icon.label;
        EXPECT_GE(icon.x, map_l) << icon.label;
        EXPECT_LE(icon.x + icon.w, map_r) << icon.label;
    }

    const gltest::tga_image shot = screen_->screenshot(20);
    ASSERT_TRUE(shot.ok) << screen_->report();
    // Kept beside the build for a look by eye.
    testutil::write_file(std::string(TEST_BINARY_DIR) + "/briefing_stage1.tga",
                         testutil::read_file(screen_->user_folder() + "/screenshots/screen0000.tga"));
    // The grid: its grey lines run across the map, and the screen outside
    // the map and the text stays dark.
    EXPECT_GT(screentest::Driver::share_near(shot, w(map_l), w(map_t), w(map_r - map_l), w(map_b - map_t),
                                             {50, 50, 50}, 14),
              0.01);
    EXPECT_LT(share_lit(shot, w(590), w(150), w(45), w(220)), 0.01);
    // Each icon's bitmap is drawn in its box, and its label above it.
    for (const drawn_icon &icon : icons) {
        SCOPED_TRACE(icon.label);
        EXPECT_GT(share_lit(shot, w(icon.x), w(icon.y), w(icon.w), w(icon.h), 150), 0.05);
        if (icon.label != "-") {
            EXPECT_GT(share_lit(shot, w(icon.x - 10), w(icon.y - 12), w(icon.w + 20), w(11), 150), 0.02);
        }
    }
    // The stage text below the map and the "Stage 1 of 2" line above it.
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
        GTEST_SKIP() << skip_;
    }
    ASSERT_TRUE(screen_->started()) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_output("screen up", 60)) << screen_->report();
    // Two headings and two goals (the bonus goal stays hidden until done).
    const int lines = std::atoi(value_of("lines").c_str());
    EXPECT_GE(lines, 4) << screen_->report();

    // The incomplete goals' grey ring icons in the icon column (45, 95), and
    // goal text to their right.
    ASSERT_TRUE(screen_->wait_for_shot(
        [this](const gltest::tga_image &shot) {
            return screentest::Driver::share_near(shot, w(45), w(95), w(16), w(200), {0xa0, 0xa0, 0xa0}, 30) > 0.01
                   && share_lit(shot, w(70), w(95), w(300), w(60), 150) > 0.01;
        },
        30))
        << screen_->report();

    // Few lines: the down key has nothing to scroll.
    screen_->key("Down");
    screen_->key("Up");
    // The exit button (553, 409 at this resolution) leaves.
    screen_->move(w(553 + 30), w(409 + 15));
    screen_->click();
    ASSERT_TRUE(screen_->wait_for_output("exit asked", 20)) << screen_->report();
    EXPECT_EQ(screen_->count_in_output("scroll "), 0) << screen_->report();
    EXPECT_TRUE(screen_->wait_exit(30)) << screen_->report();
}

TEST_F(RealWindowObjectives, EscapeLeaves)
{
    if (!start("goalscreen_test_screen")) {
        GTEST_SKIP() << skip_;
    }
    ASSERT_TRUE(screen_->started()) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_output("screen up", 60)) << screen_->report();
    screen_->key("Escape");
    ASSERT_TRUE(screen_->wait_for_output("exit asked", 20)) << screen_->report();
}

// ---------------------------------------------------------------- load dialog

class RealWindowLoadDialog : public RealWindowScreen {
protected:
    void open()
    {
        ASSERT_TRUE(start("loaddialog_test_screen"));
        ASSERT_TRUE(screen_->started()) << screen_->report();
        ASSERT_TRUE(screen_->wait_for_output("screen up", 60)) << screen_->report();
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
            return screentest::Driver::share_near(shot, w(450), w(135), w(80), w(10), {185, 185, 255}, 50) > 0.02
                   && screentest::Driver::share_near(shot, w(50), w(135), w(80), w(10), {185, 185, 255}, 50) > 0.02
                   && share_lit(shot, w(452), w(150), w(100), w(item_h * 3), 150) > 0.02;
        },
        30))
        << screen_->report();
    // The mission list has the focus with its first (sorted) file current.
    screen_->key("Return");
    ASSERT_TRUE(screen_->wait_for_output("chosen nw-depot", 20)) << screen_->report();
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
    EXPECT_GE(screen_->count_in_output("chosen nw-freighter"), 1) << screen_->report();
}

TEST_F(RealWindowLoadDialog, DownAndOkTakeTheNextMissionAndEscapeCancels)
{
    if (!screentest::skip_reason().empty()) {
        GTEST_SKIP() << screentest::skip_reason();
    }
    open();
    screen_->key("Down");
    screen_->move(w(125 + 40), w(420 + 20));  // Ok
    screen_->click();
    ASSERT_TRUE(screen_->wait_for_output("chosen ", 20)) << screen_->report();
    EXPECT_GE(screen_->count_in_output("chosen nw-fallback"), 1) << screen_->report();
    EXPECT_TRUE(screen_->wait_exit(30)) << screen_->report();

    // A second run: Escape chooses nothing.
    screen_.reset();
    open();
    screen_->key("Escape");
    ASSERT_TRUE(screen_->wait_for_output("chosen none", 20)) << screen_->report();
}

}  // namespace
