// The HUD core drawn by the real OpenGL renderer at both base resolutions:
// the bundled gauge art appears at its gauges' positions in the HUD colour,
// and in the colour of a loaded ".hcf" file after it is read.

#include "hud/hud.h"

#include "bmpman/bm_test_util.h"
#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hudconfig.h"
#include "io/timer.h"
#include "object/object.h"
#include "playerman/player.h"
#include "support/gl_test_util.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class HudFrame : public ::testing::TestWithParam<int> {
protected:
    bmtest::GameTree tree;

    void SetUp() override
    {
        tree.copy_built({"hud", "fonts", "players"});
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
    }
    void TearDown() override
    {
        font_close();
        gltest::stop_window();
    }
    // One HUD frame over a cleared screen, read back before the flip.
    std::vector<gltest::rgb> frame()
    {
        return gltest::draw_on_black([]() { hud_draw_2d(1.0f / 30.0f); });
    }
};

TEST_P(HudFrame, GaugeArtShowsInTheHudColourAndInALoadedColourFile)
{
    const int res = GetParam();
    const int w = res ? 1024 : 640, h = res ? 768 : 480;
    gltest::start_window(w, h, res);
    bm_init();
    font_init();
    gr_set_font(0);
    hud_config_defaults();
    hud_config_color_file_read("hud_3");
    hud_mission_init();
    bm_page_in_start();
    hud_page_in();
    bm_page_in_stop();

    // The mission time gauge's box: its top-left corner is a drawn pixel.
    const int bx = res ? 969 : 581, by = res ? 716 : 448;
    std::vector<gltest::rgb> pixels = frame();
    ASSERT_EQ(pixels.size(), (size_t)(w * h));
    auto at = [&](int x, int y) { return gltest::pixel_at(pixels, w, x, y); };
    const gltest::rgb green = at(bx + 10, by);
    EXPECT_GT(green.g, 60) << green.r << "," << green.g << "," << green.b;
    EXPECT_LT(green.r, 20);
    EXPECT_LT(green.b, 20);
    // Inside the box the art is clear: the scene shows through.
    const gltest::rgb inside = at(bx + 10, by + 6);
    EXPECT_LT(inside.r + inside.g + inside.b, 30) << inside.r << "," << inside.g << "," << inside.b;
    // Nowhere near the gauge nothing is drawn.
    const gltest::rgb away = at(w / 2, h / 2 + 40);
    EXPECT_LT(away.r + away.g + away.b, 30);

    // Our second colour file makes every gauge amber.
    hud_config_color_file_read("hud_amber");
    pixels = frame();
    const gltest::rgb amber = at(bx + 10, by);
    EXPECT_GT(amber.r, 60) << amber.r << "," << amber.g << "," << amber.b;
    EXPECT_GT(amber.g, 40);
    EXPECT_GT(amber.r, amber.g);
    EXPECT_LT(amber.b, 20);
}

INSTANTIATE_TEST_SUITE_P(BothResolutions, HudFrame, ::testing::Values(0, 1));

}  // namespace
