// The red alert of our bundled campaign in a real window: the red alert
// program flies "nw-strike" under the test display with the screen-test
// driver at the 1024x768 interface (at twice the speed, by the time
// compression key) until its red alert; the red alert
// screen of "nw-recall" comes up with its title pulsing red, and its
// Continue button enters the recall with Alpha wing's hull as stored.

#include "support/screen_driver.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

// 1024x768 places: the orders text box (x 52, w 785) with the title row
// above it at y 200; the Continue button's hot spot (96 x 70 at 920, 691).
const int TITLE_X = 52, TITLE_Y = 150, TITLE_W = 785, TITLE_H = 50;
const int CONTINUE_X = 920 + 48, CONTINUE_Y = 691 + 35;

// Pixels that are plainly red.
bool plain_red(const gltest::rgb &c)
{
    return c.r > 150 && c.g < 70 && c.b < 70;
}

// "<prefix> <name> <value>" lines of the output: name to value.
std::map<std::string, float> values_after(const std::string &out, const std::string &prefix)
{
    std::map<std::string, float> found;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(prefix + " ", 0) != 0) {
            continue;
        }
        const size_t last = line.rfind(' ');
        found[line.substr(prefix.size() + 1, last - prefix.size() - 1)] = std::strtof(line.c_str() + last + 1, nullptr);
    }
    return found;
}

class RealWindowRedAlert : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        screentest::Options opt;
        opt.res = 1;
        opt.program = screentest::test_program("redalert_test_screen");
        // The flight to the red alert comes out the same on a loaded machine.
        opt.fixed_step = true;
        if (!start_screen(opt, "screen up")) {
            return;
        }
        screen_->move(1010, 300);
    }
};

TEST_F(RealWindowRedAlert, TheStrikesRedAlertShowsThePulsingTitleAndContinueFliesTheRecall)
{
    ASSERT_TRUE(screen_->wait_for_output("committed", 60)) << screen_->report();
    // The strike flown at twice the speed, as a pilot who waits for the
    // depot's call by the Warden flies it: the throttle to zero, then a
    // press of the time compression key.
    ASSERT_TRUE(screen_->wait_for_output("flying nw-strike", 60)) << screen_->report();
    screen_->key("BackSpace");
    bool faster = false;
    for (int tries = 0; tries < 3 && !faster; tries++) {
        screen_->key("shift+period");
        faster = screen_->wait_for_output("time compression 2.00", 5);
    }
    ASSERT_TRUE(faster) << screen_->report();
    // At 1:40 into the strike (or when the Anvil falls) the depot calls,
    // four seconds more and the red alert screen of the next mission is up.
    ASSERT_TRUE(screen_->wait_for_output("red alert nw-recall", 200)) << screen_->report();

    // The title pulses: some pictures show it in full red, others dark.
    int most = 0, least = 1 << 30;
    for (int i = 0; i < 40 && !(most > 100 && least * 3 < most); i++) {
        const gltest::tga_image shot = screen_->screenshot(10);
        ASSERT_TRUE(shot.ok) << screen_->report();
        const int n = screentest::Driver::count_where(shot, TITLE_X, TITLE_Y, TITLE_W, TITLE_H, plain_red);
        most = std::max(most, n);
        least = std::min(least, n);
    }
    EXPECT_GT(most, 100) << screen_->report();
    EXPECT_LT(least * 3, most) << screen_->report();

    const std::map<std::string, float> stored = values_after(screen_->output(), "stored");
    for (const char *name : {"Alpha 1", "Alpha 2", "Alpha 3"}) {
        ASSERT_EQ(stored.count(name), 1u) << name << "\n" << screen_->report();
    }
    // Alpha 2 came back from the strike scarred: at no more than the 60
    // percent of his Kestrel's 180 he started with (the leader may be hit
    // too, so his hull is no measure).
    EXPECT_LE(stored.at("Alpha 2"), 108.5f);

    // A press held over a frame of the program, then the release.
    screen_->move(CONTINUE_X, CONTINUE_Y);
    bool flying = false;
    for (int tries = 0; tries < 3 && !flying; tries++) {
        screen_->mouse_down();
        screen_->screenshot(10);
        screen_->mouse_up();
        flying = screen_->wait_for_output("flying nw-recall", 20);
    }
    ASSERT_TRUE(flying) << screen_->report();
    const std::map<std::string, float> flown = values_after(screen_->output(), "ship");
    for (const char *name : {"Alpha 1", "Alpha 2", "Alpha 3"}) {
        ASSERT_EQ(flown.count(name), 1u) << name << "\n" << screen_->report();
        EXPECT_NEAR(flown.at(name), stored.at(name), 0.01f) << name;
    }
}

}  // namespace
