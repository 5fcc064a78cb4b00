// The weapons display, the weapons energy bar and the afterburner bar drawn
// by the real OpenGL renderer at both base resolutions, for a player ship of
// our fighter class: the bundled art appears at the gauges' positions and
// the energy bars fill by their share.

#include "hud/hudweapons.h"
#include "hud/hudweapons_internal.h"

#include "bmpman/bmpman.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "hud/hudparse.h"
#include "io/timer.h"
#include "object/object.h"
#include "playerman/player.h"
#include "support/gl_test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testworld::TestWorld;

class HudWeaponsGl : public ::testing::TestWithParam<int> {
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
        Player = &Players[0];
        Player->flags = 0;
        Player->objnum = objnum;
        ship_class_info *sip = &Ship_classes[Player_ship->ship_class];
        sip->flags |= SCF_AFTERBURNER;
        sip->afterburner_fuel = 100.0f;

        res = GetParam();
        w = res ? 1024 : 640;
        h = res ? 768 : 480;
        gltest::start_window(w, h, res);
        bm_init();
        font_init();
        gr_set_font(0);
        hud_config_defaults();
        hud_colors_init();
        hud_gauges_init();
        hud_weapon_gauges_reset();
        hud_weapon_gauges_level_init();
        bm_page_in_start();
        hud_targeting_page_in();
        bm_page_in_stop();
    }
    void TearDown() override
    {
        hud_weapon_gauges_reset();
        font_close();
        gltest::stop_window();
        player_obj = nullptr;
        Player_ship = nullptr;
        Player = nullptr;
    }
    // The gauges over a cleared screen, each in its colour as the HUD frame
    // sets it, read back before the flip.
    void frame()
    {
        pixels = gltest::draw_on_black([]() {
            hud_gauge_set_color(HUD_GAUGE_AFTERBURNER, -4);
            hud_show_afterburner_gauge();
            hud_gauge_set_color(HUD_GAUGE_WEAPONS, -4);
            hud_show_weapons_gauge();
            hud_show_weapon_energy_gauge();
        });
        ASSERT_EQ(pixels.size(), (size_t)(w * h));
    }
    // Base-resolution coordinates are the window's here.
    int lit(int x, int y) const { return gltest::brightness(gltest::pixel_at(pixels, w, x, y)); }
    // Lit pixels in a box.
    int lit_in(int x, int y, int bw, int bh) const { return gltest::lit_in(pixels, w, x, y, bw, bh, 60); }

    TestWorld world;
    int res = 0, w = 640, h = 480;
    std::vector<gltest::rgb> pixels;
};

TEST_P(HudWeaponsGl, WeaponsDisplayAndEnergyBarsAppearAtTheirPositions)
{
    Player_ship->weapon_energy = Ship_classes[Player_ship->ship_class].max_weapon_energy * 0.5f;
    Player_ship->afterburner_fuel = 100.0f;
    frame();

    // Weapons display: the top image's upper edge, the secondary header's
    // rule and the bottom's lower edge, with the bank names between.
    const int top_x = res ? 892 : 509, top_y = res ? 525 : 273;
    const int image_x = res ? 880 : 497, header_y = res ? 545 : 293;
    const int name_x = res ? 919 : 536, text_y = res ? 537 : 285;
    EXPECT_GT(lit(top_x + 40, top_y), 60);
    EXPECT_GT(lit(top_x, top_y + 5), 60);
    EXPECT_GT(lit(image_x + 60, header_y + 3), 60);
    EXPECT_GT(lit(image_x + 60, header_y + 12 + 3), 60);
    EXPECT_LT(lit(image_x + 60, header_y + 12 + 8), 30);
    EXPECT_GT(lit_in(name_x, text_y, 50, 9), 10);       // "Test Laser"
    EXPECT_GT(lit_in(name_x, text_y + 12, 50, 9), 10);  // "Test Missile"
    // Left of the display nothing is drawn.
    EXPECT_EQ(lit_in(image_x - 30, top_y, 20, 40), 0);

    // Weapons energy at half: the lower half of its bar filled, the upper
    // half only outlined.
    const int ex = res ? 666 : 416, ey = res ? 424 : 265, bar_h = res ? 96 : 60;
    const int bar_w = res ? 20 : 12;
    EXPECT_GT(lit(ex + bar_w / 2, ey + bar_h * 3 / 4), 60);
    EXPECT_LT(lit(ex + bar_w / 2, ey + bar_h / 4), 30);
    EXPECT_GT(lit(ex, ey + bar_h / 4), 60);
    // Afterburner full: filled from top to bottom.
    const int ax = res ? 274 : 171;
    EXPECT_GT(lit(ax + bar_w / 2, ey + 3), 60);
    EXPECT_GT(lit(ax + bar_w / 2, ey + bar_h - 3), 60);

    // Emptying the afterburner empties its bar between two frames.
    Player_ship->afterburner_fuel = 0.0f;
    frame();
    EXPECT_LT(lit(ax + bar_w / 2, ey + bar_h - 3), 30);
    EXPECT_GT(lit(ax, ey + bar_h / 2), 60);
}

INSTANTIATE_TEST_SUITE_P(BothResolutions, HudWeaponsGl, ::testing::Values(0, 1));

}  // namespace
