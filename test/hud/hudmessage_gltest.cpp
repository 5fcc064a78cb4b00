// HUD messages and the squad-message menu drawn by the real OpenGL renderer
// with the bundled font: a printed message shows at the top left and is gone
// 14 seconds later; the opened menu shows its lines at the top right.

#include "ai/aisquadorders.h"
#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"
#include "hud/hudsquadmsg.h"

#include "bmpman/bm_test_util.h"
#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "io/timer.h"
#include "object/object.h"
#include "playerman/player.h"
#include "support/gl_test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class HudMessageScreen : public ::testing::Test {
protected:
    bmtest::GameTree tree;
    const int w = 640, h = 480;

    void SetUp() override
    {
        tree.copy_built({"hud", "fonts"});
        tree.start();
        Detail_toggles = ~0;
        Viewer_mode = 0;
        game_mode = GM_NORMAL;
        obj_init();
        player_obj = nullptr;
        Player_ship = nullptr;
        Player_ai = nullptr;
        Player = &Players[0];
        Player->flags = 0;
        timestamp_reset();
        timestamp_set_ticker(2);
        gltest::start_window(w, h, 0);
        bm_init();
        font_init();
        gr_set_font(0);
        hud_config_defaults();
        squadmsg_init_texts();
        hud_mission_init();
    }
    void TearDown() override
    {
        Player->flags = 0;
        font_close();
        gltest::stop_window();
    }
    std::vector<gltest::rgb> frame()
    {
        return gltest::draw_on_black([]() {
            hud_message_window_draw();
            hud_timed_text_draw();
            if (Player->flags & PLAYER_FLAG_MSG_MENU) {
                squadmsg_frame();
            }
        });
    }
    // Lit pixels inside the rectangle from (x0, y0) up to (x1, y1).
    int lit(const std::vector<gltest::rgb> &pixels, int x0, int y0, int x1, int y1) const
    {
        return gltest::lit_in(pixels, w, x0, y0, x1 - x0, y1 - y0, 60);
    }
};

TEST_F(HudMessageScreen, AMessageShowsAtTheTopLeftAndLeavesAfterFourteenSeconds)
{
    std::vector<gltest::rgb> pixels = frame();
    ASSERT_EQ(pixels.size(), (size_t)(w * h));
    EXPECT_EQ(lit(pixels, 0, 0, w, 60), 0);

    hud_message_printf("%s", "Alpha 2: Engaging the enemy");
    pixels = frame();
    const int top_left = lit(pixels, 0, 0, 320, 60);
    EXPECT_GT(top_left, 30);
    EXPECT_EQ(lit(pixels, 320, 0, w, 60), 0);  // a short line stays on the left
    EXPECT_EQ(lit(pixels, 0, 100, w, h), 0);

    timestamp_set_ticker(timestamp_now() + HUD_MESSAGE_LIFETIME_MS + 10);
    pixels = frame();
    EXPECT_EQ(lit(pixels, 0, 0, w, 60), 0);
}

TEST_F(HudMessageScreen, TheSquadMenuOpensWithItsLinesAtTheTopRight)
{
    std::vector<gltest::rgb> pixels = frame();
    EXPECT_EQ(lit(pixels, 440, 0, w, 120), 0);
    squadmsg_toggle();
    ASSERT_TRUE(Player->flags & PLAYER_FLAG_MSG_MENU);
    pixels = frame();
    // The title and six numbered lines, 10 pixels apart.
    EXPECT_GT(lit(pixels, 440, 0, w, 16), 10);
    for (int line = 0; line < 6; line++) {
        EXPECT_GT(lit(pixels, 445, 17 + 10 * line, 600, 27 + 10 * line), 5) << "line " << line + 1;
    }
    EXPECT_EQ(lit(pixels, 0, 200, w, h), 0);
    squadmsg_toggle();
    pixels = frame();
    EXPECT_EQ(lit(pixels, 440, 0, w, 120), 0);
}

}  // namespace
