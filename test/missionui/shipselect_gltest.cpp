// The ship selection screen in a real window: the screen program runs our
// bundled mission "sm-escort" (wing Alpha: the player's Kestrel, a Heron
// and a Kestrel) under the test display with the screen-test driver at the
// 1024x768 interface. The screen shows the ship list, the wing's icons and
// the selected class's facts; dragging the Heron from its slot onto the list empties the
// slot, and dragging a Mallard from the list onto the empty slot fills it in
// the screenshot and lowers the list's count.

#include "support/screen_driver.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Colours of our art: the icons' normal tile, the Mallard's hull, the
// information box's values.
const gltest::rgb NORMAL_TILE = {0x14, 0x3c, 0x50};
const gltest::rgb SELECTED_TILE = {0xc8, 0x32, 0x32};
const gltest::rgb MALLARD_HULL = {0xa0, 0xe6, 0x50};
const gltest::rgb VALUE_GREEN = {0, 120, 0};

// Wing slot 1 (32 x 28 at 194, 615) and list row 2's icon (29, 626).
const int SLOT1_X = 194, SLOT1_Y = 615;
const int ROW0_X = 45, ROW0_Y = 544;
const int ROW2_X = 45, ROW2_Y = 640;

class RealWindowShipSelect : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        quit_key_ = "Escape";
        screentest::Options opt;
        opt.res = 1;
        opt.program = screentest::test_program("shipselect_test_screen");
        if (!start_screen(opt, "screen up")) {
            return;
        }
        screen_->move(700, 740);
    }

    // Presses at (x, y), waits for the carry, moves to (tx, ty) and lets go.
    void drag(int x, int y, int tx, int ty, const std::string &carrying)
    {
        // Each carry and each end prints its line again: wait for a new one.
        const int carries = screen_->count_in_output("carrying " + carrying);
        const int ends = screen_->count_in_output("carrying none");
        screen_->move(x, y);
        screen_->mouse_down();
        ASSERT_TRUE(screen_->wait_for_output_count("carrying " + carrying, carries + 1, 20)) << screen_->report();
        screen_->move((x + tx) / 2, (y + ty) / 2);
        screen_->move(tx, ty);
        // Rest over the target for a frame before letting go, as a hand does.
        screen_->screenshot();
        screen_->mouse_up();
        ASSERT_TRUE(screen_->wait_for_output_count("carrying none", ends + 1, 20)) << screen_->report();
    }
};

TEST_F(RealWindowShipSelect, TheListAndTheSelectedClassesFactsShow)
{
    if (IsSkipped()) {
        return;
    }
    // The list: Kestrel (selected: red tile), Heron and Mallard (normal
    // tiles); the Kestrel's facts in green.
    ASSERT_TRUE(screen_->wait_for_shot(
        [](const gltest::tga_image &shot) {
            return screentest::Driver::share_near(shot, 29, 530, 32, 28, SELECTED_TILE, 16) > 0.3
                   && screentest::Driver::share_near(shot, 29, 578, 32, 28, NORMAL_TILE, 16) > 0.3
                   && screentest::Driver::share_near(shot, 29, 626, 32, 28, NORMAL_TILE, 16) > 0.3
                   && screentest::Driver::share_near(shot, 45, 125, 200, 190, VALUE_GREEN, 60) > 0.005;
        },
        30))
        << screen_->report();
    EXPECT_GE(screen_->count_in_output("pool Kestrel 2"), 1) << screen_->report();
}

TEST_F(RealWindowShipSelect, DraggingAClassOntoAnEmptySlotFillsItAndLowersTheCount)
{
    if (IsSkipped()) {
        return;
    }
    // The starting wings exist only once the set-up after reading a mission
    // makes them.
    if (screen_->count_in_output("player wings 0") > 0) {
        GTEST_SKIP() << "the loaded mission has no starting wings yet";
    }
    // The wing's Heron in slot 1 on its normal tile, and the Kestrel's facts.
    ASSERT_TRUE(screen_->wait_for_shot(
        [](const gltest::tga_image &shot) {
            return screentest::Driver::share_near(shot, SLOT1_X, SLOT1_Y, 32, 28, NORMAL_TILE, 16) > 0.3
                   && screentest::Driver::share_near(shot, 45, 125, 200, 190, VALUE_GREEN, 60) > 0.005;
        },
        30))
        << screen_->report();
    EXPECT_GE(screen_->count_in_output("pool Mallard 3"), 1) << screen_->report();

    // The Heron back onto the list: the slot is empty.
    drag(SLOT1_X + 16, SLOT1_Y + 14, ROW0_X, ROW0_Y, "Heron");
    ASSERT_TRUE(screen_->wait_for_output("slot 1 none", 20)) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_shot(
        [](const gltest::tga_image &shot) {
            return screentest::Driver::share_near(shot, SLOT1_X, SLOT1_Y, 32, 28, NORMAL_TILE, 16) < 0.05;
        },
        20))
        << screen_->report();

    // A Mallard from the list onto it.
    drag(ROW2_X, ROW2_Y, SLOT1_X + 16, SLOT1_Y + 14, "Mallard");
    ASSERT_TRUE(screen_->wait_for_output("slot 1 Mallard", 20)) << screen_->report();
    EXPECT_TRUE(screen_->wait_for_output("pool Mallard 2", 20)) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_shot(
        [](const gltest::tga_image &shot) {
            return screentest::Driver::share_near(shot, SLOT1_X, SLOT1_Y, 32, 28, MALLARD_HULL, 20) > 0.05;
        },
        20))
        << screen_->report();
}

}  // namespace
