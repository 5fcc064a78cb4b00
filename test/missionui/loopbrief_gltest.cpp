// The loop briefing of our bundled campaign in a real window: the loop
// briefing program offers the side trip after "nw-depot" under the test
// display with the screen-test driver at the 1024x768 interface. The
// drifting freighter's animation plays with its beacon blinking, the
// offer's text is drawn, and Accept goes on to the freighter while Decline
// keeps the campaign's road.

#include "support/screen_driver.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// 1024x768 places: the animation (200 x 120 at 167, 491), the text box, and
// the buttons' hot spots (Decline 64 x 56 at 846, 699; Accept 96 x 64 at
// 920, 693).
const int ANIM_X = 167, ANIM_Y = 491, ANIM_W = 200, ANIM_H = 120;
const int TEXT_X = 40, TEXT_Y = 171, TEXT_W = 945, TEXT_H = 60;
const int DECLINE_X = 846 + 32, DECLINE_Y = 699 + 28;
const int ACCEPT_X = 920 + 48, ACCEPT_Y = 693 + 32;

// Pixels of the text's grey, well brighter than the panel behind it.
bool text_grey(const gltest::rgb &c)
{
    return c.r + c.g + c.b > 200;
}

class RealWindowLoopBrief : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        screentest::Options opt;
        opt.res = 1;
        opt.program = screentest::test_program("loopbrief_test_screen");
        if (!start_screen(opt, "loop nw-freighter.cv2 anim lb_derelict")) {
            return;
        }
        screen_->move(1010, 300);
    }
    // A press held over a frame of the program, then the release, until
    // the program reports text.
    bool press_until(int x, int y, const std::string &text)
    {
        screen_->move(x, y);
        for (int tries = 0; tries < 3; tries++) {
            screen_->mouse_down();
            screen_->screenshot(10);
            screen_->mouse_up();
            if (screen_->wait_for_output(text, 20)) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(RealWindowLoopBrief, TheAnimationPlaysTheTextShowsAndAcceptEntersTheLoop)
{
    // The text is drawn in the box; the beacon blinks in the animation.
    ASSERT_TRUE(screen_->wait_for_shot(
        [](const gltest::tga_image &shot) {
            return screentest::Driver::count_where(shot, TEXT_X, TEXT_Y, TEXT_W, TEXT_H, text_grey) > 200;
        },
        30))
        << screen_->report();
    const gltest::tga_image first = screen_->last_shot();
    ASSERT_TRUE(screen_->wait_for_shot(
        [&first](const gltest::tga_image &shot) {
            return screentest::Driver::changed_pixels(first, shot, ANIM_X, ANIM_Y, ANIM_W, ANIM_H) > 20;
        },
        20))
        << screen_->report();

    ASSERT_TRUE(press_until(ACCEPT_X, ACCEPT_Y, "next ")) << screen_->report();
    EXPECT_EQ(screen_->count_in_output("next nw-freighter.cv2"), 1) << screen_->report();
}

TEST_F(RealWindowLoopBrief, DeclineKeepsTheCampaignsRoad)
{
    ASSERT_TRUE(press_until(DECLINE_X, DECLINE_Y, "next ")) << screen_->report();
    EXPECT_EQ(screen_->count_in_output("next nw-fallback.cv2"), 1) << screen_->report();
}

}  // namespace
