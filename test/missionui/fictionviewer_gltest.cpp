// The fiction viewer in a real window, reached on the campaign's road: the
// fiction viewer program opens our campaign from the ready-room door's
// event under the test display with the screen-test driver at the 1024x768
// interface. The training flight's entry asks for the story: the story
// window shows the text in the kit's grey, the button row is drawn at the
// top left, the burst plays beside the window; Options opens the options
// screen and Escape brings the story back alike; Continue goes on to the
// training flight's command briefing.

#include "support/screen_driver.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

// The story window's inside: (50, 50), 400 x 410 by the bundled skin table;
// the picture beside it at (470, 100), 120 x 120.
const int STORY_X = 52, STORY_Y = 52, STORY_W = 395, STORY_H = 400;
const int IMAGE_X = 470, IMAGE_Y = 100, IMAGE_W = 120, IMAGE_H = 120;

bool kit_grey(const gltest::rgb &c)
{
    return c.r > 60 && c.r < 160 && c.r == c.g && c.g == c.b;
}

// The burst's fire: red well above blue.
bool fire(const gltest::rgb &c)
{
    return c.r > 150 && c.r > c.b + 80;
}

struct Box {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class RealWindowFictionViewer : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        screentest::Options opt;
        opt.res = 1;
        opt.program = screentest::test_program("fictionviewer_test_screen");
        if (!start_screen(opt, "storybook up")) {
            return;
        }
        screen_->move(1010, 700);
    }
    // The buttons the program reported for the story screen, by caption
    // (the last report of each).
    std::map<std::string, Box> buttons() const
    {
        std::map<std::string, Box> out;
        std::istringstream lines(screen_->output());
        std::string line;
        while (std::getline(lines, line)) {
            char caption[32];
            Box b;
            if (std::sscanf(line.c_str(), "button %31s %d %d %d %d", caption, &b.x1, &b.y1, &b.x2, &b.y2) == 5) {
                out[caption] = b;
            }
        }
        return out;
    }
    // Presses and releases the mouse in the middle of the box until the
    // program has said what it should then (count times in all).
    void press(const Box &b, const std::string &then, int count)
    {
        screen_->move((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2);
        for (int tries = 0; tries < 3 && !screen_->wait_for_output_count(then, count, 1); tries++) {
            screen_->mouse_down();
            screen_->screenshot(10);
            screen_->mouse_up();
            screen_->wait_for_output_count(then, count, 10);
        }
        screen_->move(1010, 700);
    }
    // The story's text in its window and the burst's fire in its place.
    bool story_shown()
    {
        return screen_->wait_for_shot(
            [](const gltest::tga_image &shot) {
                return screentest::Driver::count_where(shot, STORY_X, STORY_Y, STORY_W, STORY_H, kit_grey) > 1000 &&
                       screentest::Driver::count_where(shot, IMAGE_X, IMAGE_Y, IMAGE_W, IMAGE_H, fire) > 50;
            },
            30);
    }
};

TEST_F(RealWindowFictionViewer, TheTrainingFlightOpensWithTheStoryWhoseContinueLeadsToItsCommandBriefing)
{
    EXPECT_EQ(screen_->count_in_output("storybook up nw-training.cv2"), 1) << screen_->report();
    // The burst of the data set, twelve frames, at the skin's place.
    EXPECT_EQ(screen_->count_in_output("image 470 100 120 120 12"), 1) << screen_->report();

    ASSERT_TRUE(story_shown()) << screen_->report();
    const gltest::tga_image shot = screen_->last_shot();
    // The frame's left edge (the renderer may put a line a pixel aside) and
    // the button row's text.
    EXPECT_GT(screentest::Driver::count_where(shot, 48, 60, 4, 300, kit_grey), 250);
    EXPECT_GT(screentest::Driver::count_where(shot, 0, 0, 150, 14, kit_grey), 20);
    // Beyond the window and the picture, nothing.
    EXPECT_EQ(screentest::Driver::count_where(shot, 600, 100, 400, 400, kit_grey), 0);
    EXPECT_EQ(screentest::Driver::count_where(shot, 60, 470, 500, 200, kit_grey), 0);
    EXPECT_EQ(screentest::Driver::count_where(shot, 460, 230, 160, 200, fire), 0);

    // The burst plays: later pictures of it differ.
    int changed = 0;
    gltest::tga_image previous = shot;
    for (int i = 0; i < 4; i++) {
        const gltest::tga_image next = screen_->screenshot(10);
        ASSERT_TRUE(next.ok) << screen_->report();
        changed += screentest::Driver::changed_pixels(previous, next, IMAGE_X, IMAGE_Y, IMAGE_W, IMAGE_H) > 50;
        previous = next;
    }
    EXPECT_GE(changed, 2) << "the burst does not move";

    const std::map<std::string, Box> row = buttons();
    ASSERT_EQ(row.count("Continue"), 1u) << screen_->report();
    ASSERT_EQ(row.count("Options"), 1u) << screen_->report();

    // Options opens over the story; Escape there brings it back, built anew
    // and alike.
    press(row.at("Options"), "state 5\n", 1);
    ASSERT_EQ(screen_->count_in_output("state 5\n"), 1) << screen_->report();
    screen_->key("Escape");
    ASSERT_TRUE(screen_->wait_for_output_count("storybook up", 2, 30)) << screen_->report();
    ASSERT_TRUE(story_shown()) << screen_->report();
    const std::map<std::string, Box> again = buttons();
    EXPECT_EQ(again.at("Continue").x2, row.at("Continue").x2);
    EXPECT_EQ(again.at("Options").x1, row.at("Options").x1);

    press(row.at("Continue"), "next ", 1);
    // The training flight's command briefing of one stage.
    EXPECT_EQ(screen_->count_in_output("next command briefing 1"), 1) << screen_->report();
}

}  // namespace
