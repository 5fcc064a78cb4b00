// The fiction viewer in a real window: the fiction viewer program posts the
// viewer's event after loading the bundled campaign, under the test display
// with the screen-test driver at the 1024x768 interface. The story window
// shows the text in the kit's grey, the button row is drawn at the top
// left, and Continue goes on to the command briefing.

#include "support/screen_driver.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The story window's place: (50, 50), 540 x 410 by the bundled skin table.
const int STORY_X = 52, STORY_Y = 52, STORY_W = 530, STORY_H = 400;

bool kit_grey(const gltest::rgb &c)
{
    return c.r > 60 && c.r < 160 && c.r == c.g && c.g == c.b;
}

class RealWindowFictionViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string skip = screentest::skip_reason();
        if (!skip.empty()) {
            GTEST_SKIP() << skip;
        }
        screentest::Options opt;
        opt.res = 1;
        opt.program = screentest::test_program("fictionviewer_test_screen");
        screen_ = std::make_unique<screentest::Driver>(opt);
        ASSERT_TRUE(screen_->started()) << screen_->report();
        ASSERT_TRUE(screen_->wait_for_output("storybook up", 60)) << screen_->report();
        screen_->move(1010, 700);
    }
    void TearDown() override
    {
        // A failed test leaves its last screenshot beside the build for a look.
        if (HasFailure() && screen_ && screen_->last_shot().ok) {
            const gltest::tga_image &shot = screen_->last_shot();
            std::string ppm = "P6 " + std::to_string(shot.width) + " " + std::to_string(shot.height) + " 255\n";
            for (const gltest::rgb &p : shot.pixels) {
                ppm += (char)p.r;
                ppm += (char)p.g;
                ppm += (char)p.b;
            }
            const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
            testutil::write_file(std::string(TEST_BINARY_DIR) + "/" + info->test_suite_name() + "." + info->name() +
                                     ".ppm",
                                 ppm);
        }
        if (screen_ && screen_->running()) {
            screen_->stop();
        }
    }

    std::unique_ptr<screentest::Driver> screen_;
};

TEST_F(RealWindowFictionViewer, TheStoryShowsInItsWindowAndContinueLeadsToTheCommandBriefing)
{
    ASSERT_TRUE(screen_->wait_for_shot(
        [](const gltest::tga_image &shot) {
            return screentest::Driver::count_where(shot, STORY_X, STORY_Y, STORY_W, STORY_H, kit_grey) > 1000;
        },
        30))
        << screen_->report();
    const gltest::tga_image &shot = screen_->last_shot();
    // The frame's left edge (the renderer may put a line a pixel aside) and
    // the button row's text.
    EXPECT_GT(screentest::Driver::count_where(shot, 48, 60, 4, 300, kit_grey), 250);
    EXPECT_GT(screentest::Driver::count_where(shot, 0, 0, 150, 14, kit_grey), 20);
    // Beyond the window, nothing.
    EXPECT_EQ(screentest::Driver::count_where(shot, 600, 100, 400, 400, kit_grey), 0);
    EXPECT_EQ(screentest::Driver::count_where(shot, 60, 470, 500, 200, kit_grey), 0);

    screen_->move(10, 5);
    for (int tries = 0; tries < 3 && !screen_->wait_for_output("next ", 1); tries++) {
        screen_->mouse_down();
        screen_->screenshot(10);
        screen_->mouse_up();
        screen_->wait_for_output("next ", 10);
    }
    EXPECT_EQ(screen_->count_in_output("next command briefing"), 1) << screen_->report();
}

}  // namespace
