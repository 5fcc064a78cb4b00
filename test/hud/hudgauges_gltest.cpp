// The energy gauge and the reticle with its throttle drawn by the real
// OpenGL renderer at both base resolutions, for a player ship of our fighter
// class: the bundled art appears at the gauges' positions, and a change of
// throttle and speed moves the throttle line and the speed bar.

#include "hud/hudets.h"
#include "hud/hudets_internal.h"
#include "hud/hudreticle.h"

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
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testworld::TestWorld;

class HudGaugesGl : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        world.tree().copy_built({"hud", "fonts"});
        ASSERT_TRUE(world.start());
        world.level_start();
        timestamp_set_ticker(100000);
        const int objnum = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        ASSERT_GE(objnum, 0);
        player_obj = world.obj(objnum);
        player_obj->flags |= OBJ_FLAG_PLAYER_SHIP;
        Player_ship = world.ship_of(objnum);
        Player_ai = world.ai_of(objnum);
        Player = &Players[0];
        Player->flags = 0;
        Player->objnum = objnum;
        Viewer_mode = 0;
        game_mode = GM_NORMAL;
        Detail_toggles = ~0;

        res = GetParam();
        w = res ? 1024 : 640;
        h = res ? 768 : 480;
        gltest::start_window(w, h, res);
        bm_init();
        font_init();
        gr_set_font(0);
        hud_config_defaults();
        hud_colors_init();
        ets_gauge_reset();
        ets_gauge_init();
        hud_reticle_init();
        bm_page_in_start();
        ets_gauge_page_in();
        hud_reticle_page_in();
        bm_page_in_stop();
    }
    void TearDown() override
    {
        ets_gauge_reset();
        font_close();
        gltest::stop_window();
        player_obj = nullptr;
        Player_ship = nullptr;
    }
    // The two gauges over a cleared screen, read back before the flip.
    void frame()
    {
        pixels = gltest::draw_on_black([]() {
            ets_gauge_draw();
            hud_reticle_draw();
        });
        ASSERT_EQ(pixels.size(), (size_t)(w * h));
    }
    // Base-resolution coordinates are the window's here.
    int lit(int x, int y) const { return gltest::brightness(gltest::pixel_at(pixels, w, x, y)); }
    // Scales a 640 x 480 length to the resolution.
    int s(int v) const { return res ? v * 16 / 10 : v; }

    TestWorld world;
    int res = 0, w = 640, h = 480;
    std::vector<gltest::rgb> pixels;
};

TEST_P(HudGaugesGl, EnergyBarsAndReticleAppearAtTheirPositions)
{
    ship *sp = Player_ship;
    sp->ets_weapon_level = 12;
    sp->ets_shield_level = 4;
    sp->ets_engine_level = 0;
    frame();
    // Slot 0 (weapons at 12): both bars filled inside.
    const int top_y = res ? 648 : 380, bottom_y = res ? 698 : 430;
    const int slot_x[3] = {res ? 880 : 523, res ? 898 : 540, res ? 916 : 557};
    EXPECT_GT(lit(slot_x[0] + 5, top_y + 20), 60);
    EXPECT_GT(lit(slot_x[0] + 5, bottom_y + 20), 60);
    // Slot 2 (engines at 0): only the outline; the inside is clear.
    EXPECT_GT(lit(slot_x[2], top_y + 20), 60);
    EXPECT_LT(lit(slot_x[2] + 5, top_y + 20), 30);
    // Slot 1 (shields at 4): the upper bar filled in its lower third only.
    EXPECT_GT(lit(slot_x[1] + 5, top_y + 38), 60);
    EXPECT_LT(lit(slot_x[1] + 5, top_y + 10), 30);

    // The reticle centre's cross, left of its middle.
    const int cx = res ? 493 : 308, cy = res ? 370 : 235;
    EXPECT_GT(lit(cx + 1, cy + s(7)), 60);
    EXPECT_LT(lit(cx + s(12), cy + s(7)), 30);
    // Away from every gauge nothing is drawn.
    EXPECT_LT(lit(w / 2, h - 20), 30);
}

TEST_P(HudGaugesGl, ChangingTheThrottleMovesTheLineAndTheBar)
{
    const int left_x = res ? 346 : 216;
    const int bottom = res ? 491 : 307, height = res ? 80 : 50;
    const float max = Player_ship->current_max_speed;
    ASSERT_GT(max, 0.0f);

    Player->controls.throttle_percent = 100.0f;
    player_obj->phys_info.fspeed = max;
    frame();
    // Right of the maximum-speed text, inside the throttle line.
    const int full_line = bottom - height - 1;
    EXPECT_GT(lit(left_x + s(42), full_line), 60);
    // The speed bar fills from the zero row up to full speed.
    EXPECT_GT(lit(left_x + s(16), bottom - height / 2), 60);
    const std::vector<gltest::rgb> first = pixels;

    Player->controls.throttle_percent = 0.0f;
    player_obj->phys_info.fspeed = 0.0f;
    frame();
    EXPECT_LT(lit(left_x + s(42), full_line), 30);
    EXPECT_GT(lit(left_x + s(42), bottom - 1), 60);
    EXPECT_LT(lit(left_x + s(16), bottom - height / 2), 30);
    EXPECT_NE(first.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothResolutions, HudGaugesGl, ::testing::Values(0, 1));

}  // namespace
