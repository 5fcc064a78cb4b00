// The popup and the help overlay in a real window: the popup test screen run
// under the test display with the screen-test driver on the bundled data
// set (640x480 interface). A screenshot shows our popup art with the message
// and the choice texts; the pointer over a choice lights its button; a click
// and a key each return their choice; F1 dims the screen and shows the
// overlay's label in its black box.

#include "support/screen_driver.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Colours of our art (data/art/popup.sh) and of the test screen.
const gltest::rgb PANEL = {20, 32, 46};
const gltest::rgb GENERIC_NORMAL = {60, 100, 160};
const gltest::rgb GENERIC_OVER = {110, 160, 240};
const gltest::rgb GENERIC_PRESSED = {230, 200, 60};
const gltest::rgb BACKGROUND = {90, 40, 110};

// The popup's places at 640x480 (base pixels).
const int PANEL_X = 129 + 20, PANEL_Y = 99 + 140;
const int BUTTON_X[3] = {474, 474, 474};
const int BUTTON_Y[3] = {224, 258, 286};
const int MESSAGE_X = 137, MESSAGE_Y = 106, MESSAGE_W = 343, MESSAGE_H = 113;

class RealWindowPopup : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        quit_key_ = "Escape";
        screentest::Options opt;
        opt.res = 0;
        opt.program = screentest::test_program("popup_test_screen");
        if (!start_screen(opt, "screen up 0", 30)) {
            return;
        }
        screen_->move_base(20, 440);
    }

    int win(int v) const { return screen_->base_to_window(v); }
    bool colour_at_base(int x, int y, const gltest::rgb &want)
    {
        return screen_->wait_for_colour(win(x), win(y), want, 20);
    }
    // What the last screenshot shows at a base position (for failures).
    std::string seen_at(int x, int y)
    {
        const gltest::tga_image &shot = screen_->last_shot();
        if (!shot.ok) {
            return "no screenshot";
        }
        const gltest::rgb c = shot.at(win(x), win(y));
        return "seen (" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
    }
    bool open_popup()
    {
        // Each opening prints the line again: wait for a new one.
        const int opened = screen_->count_in_output("popup open");
        screen_->key("p");
        if (!screen_->wait_for_output_count("popup open", opened + 1, 20)) {
            ADD_FAILURE() << screen_->report();
            return false;
        }
        if (!colour_at_base(PANEL_X, PANEL_Y, PANEL)) {
            ADD_FAILURE() << seen_at(PANEL_X, PANEL_Y) << "\n" << screen_->report();
            return false;
        }
        return true;
    }

    // Pixels of a base rectangle light and blue enough to be the popup's
    // text (the panel and message area are dark).
    int text_pixels(const gltest::tga_image &shot, int x, int y, int w, int h)
    {
        int n = 0;
        for (int yy = win(y); yy < win(y + h); yy++) {
            for (int xx = win(x); xx < win(x + w); xx++) {
                const gltest::rgb c = shot.at(xx, yy);
                n += c.b > 150 && c.r > 90 && c.r < 230;
            }
        }
        return n;
    }
};

TEST_F(RealWindowPopup, ArtMessageChoicesHoverClickAndKey)
{
    ASSERT_TRUE(open_popup());
    const gltest::tga_image &shot = screen_->last_shot();
    // Our three generic buttons beside the panel: the selected first one
    // lit, the others in their normal frame.
    EXPECT_TRUE(gltest::near(shot.at(win(BUTTON_X[0] + 3), win(BUTTON_Y[0] + 3)), GENERIC_OVER, 12));
    for (int i = 1; i < 3; i++) {
        EXPECT_TRUE(gltest::near(shot.at(win(BUTTON_X[i] + 3), win(BUTTON_Y[i] + 3)), GENERIC_NORMAL, 12)) << i;
    }
    // The message in the (dark) message area and the choice texts left of
    // the buttons: light bluish pixels of the popup's text colour.
    EXPECT_GT(text_pixels(shot, MESSAGE_X, MESSAGE_Y, MESSAGE_W, MESSAGE_H), 40);
    for (int i = 0; i < 3; i++) {
        EXPECT_GT(text_pixels(shot, 420, BUTTON_Y[i] + 8, 44, 16), 10) << i;
    }
    // The screen under the popup is still there around it.
    EXPECT_TRUE(gltest::near(shot.at(win(20), win(20)), BACKGROUND, 12));

    // Over the second button: its highlighted frame.
    screen_->move_base(BUTTON_X[1] + 24, BUTTON_Y[1] + 20);
    EXPECT_TRUE(colour_at_base(BUTTON_X[1] + 3, BUTTON_Y[1] + 3, GENERIC_OVER)) << screen_->report();
    EXPECT_TRUE(gltest::near(screen_->last_shot().at(win(BUTTON_X[0] + 3), win(BUTTON_Y[0] + 3)), GENERIC_NORMAL, 12));

    // Held: its pressed frame; released: choice 1.
    screen_->mouse_down();
    EXPECT_TRUE(colour_at_base(BUTTON_X[1] + 3, BUTTON_Y[1] + 3, GENERIC_PRESSED)) << screen_->report();
    screen_->mouse_up();
    ASSERT_TRUE(screen_->wait_for_output("choice 1", 20)) << screen_->report();

    // A key returns its choice.
    screen_->move_base(20, 440);
    ASSERT_TRUE(open_popup());
    screen_->key("c");
    ASSERT_TRUE(screen_->wait_for_output("choice 2", 20)) << screen_->report();
    EXPECT_TRUE(colour_at_base(20, 20, BACKGROUND)) << screen_->report();
}

TEST_F(RealWindowPopup, F1DimsTheScreenAndShowsTheOverlayLabel)
{
    ASSERT_TRUE(colour_at_base(20, 20, BACKGROUND)) << seen_at(20, 20) << "\n" << screen_->report();
    screen_->key("F1");
    ASSERT_TRUE(screen_->wait_for_output("overlay 1", 20)) << screen_->report();
    // Dimmed: every component darker than the background's.
    ASSERT_TRUE(screen_->wait_for_shot(
        [&](const gltest::tga_image &shot) {
            const gltest::rgb c = shot.at(win(20), win(20));
            return c.r < BACKGROUND.r - 10 && c.b < BACKGROUND.b - 10;
        },
        20))
        << screen_->report();
    // The bundled "$main" label at (250, 60): black box, white text.
    const gltest::tga_image &shot = screen_->last_shot();
    EXPECT_GT(screentest::Driver::share_near(shot, win(249), win(58), win(120), win(12), {0, 0, 0}, 8), 0.3);
    int light = 0;
    for (int y = win(60); y < win(72); y++) {
        for (int x = win(250); x < win(450); x++) {
            const gltest::rgb c = shot.at(x, y);
            light += c.r > 150 && c.g > 150 && c.b > 150;
        }
    }
    EXPECT_GT(light, 40);

    screen_->key("F1");
    ASSERT_TRUE(screen_->wait_for_output("overlay 0", 20)) << screen_->report();
    EXPECT_TRUE(colour_at_base(20, 20, BACKGROUND)) << screen_->report();
}

}  // namespace
