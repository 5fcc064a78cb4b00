// The weapon loadout screen in a real window: the screen program runs our
// bundled mission "sm-escort" (wing Alpha: the player's Kestrel, a Heron
// and a Kestrel; the mission's weapon pool) under the test display with the
// screen-test driver at the 1024x768 interface. The wide layout shows (its
// background is bundled) with its Apply-to-wing button; a missile dragged
// from the secondary list into an empty bank box fills the box and lowers
// the list's count in the screenshot; the Heron's Rail Gun row is greyed and
// its drag is refused.

#include "support/screen_driver.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Colours of our art: the Lance icon's shape, the not-allowed tile, the
// normal face of the background's buttons.
const gltest::rgb LANCE_SHAPE = {0x78, 0xb4, 0xff};
const gltest::rgb NOT_ALLOWED_TILE = {0x3c, 0x3c, 0x40};
const gltest::rgb BUTTON_FACE = {0x3c, 0x5a, 0x8c};

// 1024x768 positions: bank box 4, list rows 2 (Rail Gun) and 5 (Lance), the
// count left of row 5, wing slot 1, a point over no region.
const int BANK4_X = 552, BANK4_Y = 246;
const int ROW2_X = 59, ROW2_Y = 347;
const int ROW5_X = 59, ROW5_Y = 586;
const int SLOT1_X = 194, SLOT1_Y = 615;
const int AWAY_X = 800, AWAY_Y = 700;

class RealWindowWeaponSelect : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        quit_key_ = "Escape";
        screentest::Options opt;
        opt.res = 1;
        opt.program = screentest::test_program("weaponselect_test_screen");
        if (!start_screen(opt, "screen up")) {
            return;
        }
        screen_->move(AWAY_X, AWAY_Y);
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
        // Rest over the target for a frame (a screenshot's worth) before
        // letting go, as a hand does: under a loaded machine the screen can
        // otherwise take the release before it has drawn the pointer there.
        screen_->screenshot();
        screen_->mouse_up();
        ASSERT_TRUE(screen_->wait_for_output_count("carrying none", ends + 1, 20)) << screen_->report();
        screen_->move(AWAY_X, AWAY_Y);
    }
};

// The pixels of two shots' rectangles that differ.
int differing(const gltest::tga_image &a, const gltest::tga_image &b, int x, int y, int w, int h)
{
    int n = 0;
    for (int j = y; j < y + h; j++) {
        for (int i = x; i < x + w; i++) {
            const gltest::rgb p = a.at(i, j), q = b.at(i, j);
            n += (p.r != q.r || p.g != q.g || p.b != q.b) ? 1 : 0;
        }
    }
    return n;
}

TEST_F(RealWindowWeaponSelect, AMissileDraggedIntoAnEmptyBankFillsItAndLowersTheListCount)
{
    if (IsSkipped()) {
        return;
    }
    if (screen_->count_in_output("player wings 0") > 0) {
        GTEST_SKIP() << "the loaded mission has no starting wings yet";
    }
    // The wide layout: its background shows the Apply-to-wing button.
    EXPECT_GE(screen_->count_in_output("wide 1"), 1) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_shot(
        [](const gltest::tga_image &shot) {
            return screentest::Driver::share_near(shot, 2, 140, 26, 26, BUTTON_FACE, 16) > 0.3;
        },
        30))
        << screen_->report();

    // The Kestrel's second missile bank back to the pool: the box is empty.
    drag(BANK4_X + 28, BANK4_Y + 12, AWAY_X, AWAY_Y, "Hornet Missile");
    ASSERT_TRUE(screen_->wait_for_output("bank 0 4 none 0", 20)) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_shot(
        [](const gltest::tga_image &shot) {
            return screentest::Driver::share_near(shot, BANK4_X, BANK4_Y, 56, 24, LANCE_SHAPE, 20) < 0.01;
        },
        20))
        << screen_->report();
    const gltest::tga_image before = screen_->last_shot();

    // Lances from the list into it: eight (24 / 3), forty less eight left.
    drag(ROW5_X + 28, ROW5_Y + 12, BANK4_X + 28, BANK4_Y + 12, "Lance Missile");
    ASSERT_TRUE(screen_->wait_for_output("bank 0 4 Lance Missile 8", 20)) << screen_->report();
    EXPECT_TRUE(screen_->wait_for_output("pool Lance Missile 32", 20)) << screen_->report();
    ASSERT_TRUE(screen_->wait_for_shot(
        [](const gltest::tga_image &shot) {
            return screentest::Driver::share_near(shot, BANK4_X, BANK4_Y, 56, 24, LANCE_SHAPE, 20) > 0.03;
        },
        20))
        << screen_->report();
    // The count left of the Lance's row changed.
    EXPECT_GT(differing(before, screen_->last_shot(), 0, ROW5_Y + 6, ROW5_X, 16), 5);
}

TEST_F(RealWindowWeaponSelect, AWeaponTheHeronCannotCarryIsGreyedAndRefused)
{
    if (IsSkipped()) {
        return;
    }
    if (screen_->count_in_output("player wings 0") > 0) {
        GTEST_SKIP() << "the loaded mission has no starting wings yet";
    }
    // Select the Heron in slot 1.
    // Held over a frame (a screenshot's worth), so that the region menu sees
    // the button go down and then up.
    screen_->move(SLOT1_X + 16, SLOT1_Y + 14);
    screen_->mouse_down();
    screen_->screenshot();
    screen_->mouse_up();
    ASSERT_TRUE(screen_->wait_for_output("selected 1", 20)) << screen_->report();
    screen_->move(AWAY_X, AWAY_Y);
    // The Rail Gun's row is drawn in its not-allowed frame.
    ASSERT_TRUE(screen_->wait_for_shot(
        [](const gltest::tga_image &shot) {
            return screentest::Driver::share_near(shot, ROW2_X, ROW2_Y, 56, 24, NOT_ALLOWED_TILE, 12) > 0.3;
        },
        30))
        << screen_->report();

    // Dragged: the refusal popup comes and the weapon goes back.
    const int rail_lines = screen_->count_in_output("Rail Gun");
    const int ends = screen_->count_in_output("carrying none");
    screen_->move(ROW2_X + 28, ROW2_Y + 12);
    screen_->mouse_down();
    ASSERT_TRUE(screen_->wait_for_output("carrying Rail Gun", 20)) << screen_->report();
    screen_->move(ROW2_X + 60, ROW2_Y + 30);
    bool ended = false;
    for (int i = 0; i < 20 && !ended; i++) {
        screen_->key("Return");
        ended = screen_->wait_for_output_count("carrying none", ends + 1, 1);
    }
    screen_->mouse_up();
    EXPECT_TRUE(ended) << screen_->report();
    // No bank or pool count of the Rail Gun changed: the carry's line is the
    // only new one naming it.
    EXPECT_EQ(screen_->count_in_output("Rail Gun"), rail_lines + 1) << screen_->report();
}

}  // namespace
