// The target monitor and the shield icons drawn by the real OpenGL renderer
// at both base resolutions, with the bundled HUD art and an enemy of our
// fighter class targeted straight ahead: the monitor's frame appears at its
// built-in position with the target's model rendered inside its view, and
// the player's and the target's shield icons (drawn from the model, as our
// class has no icon of its own) appear at their layout positions.

#include "hud/hudtargetbox.h"
#include "hud/hudshield.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "iff_defs/iff_defs.h"
#include "species_defs/species_defs.h"
#include "weapon/weapon.h"
#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "model/model.h"
#include "corvessan2/corvessan2.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "hud/hudparse.h"
#include "io/timer.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/gl_test_util.h"
#include "bmpman/bm_test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using testworld::TestWorld;

class TargetMonitorGl : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        const fs::path built = fs::path(TEST_BINARY_DIR) / "data";
        for (const char *folder : {"hud", "fonts"}) {
            fs::create_directories(world.tree().file(std::string("data/") + folder));
            fs::copy(built / folder, world.tree().file(std::string("data/") + folder),
                     fs::copy_options::overwrite_existing | fs::copy_options::recursive);
        }
        // Our fighter's hull in a light grey texture, so the unlit view shows
        // it plainly.
        world.model("testfighter.tof", "version 2117\ntexture hullgrey\n"
                                       "submodel hull\n  box 4 2 10 texture 0\nend\n"
                                       "detail hull\n"
                                       "special $engine01 at 0 0 -5 radius 1 properties \"$special=subsystem\"\n"
                                       "special $weapons at 0 0 3 radius 1 properties \"$special=subsystem\"\n"
                                       "shield box 5 3 11\n");
        fs::create_directories(world.tree().file("data/maps"));
        bmtest::run_convert({"-size", "16x16", "xc:rgb(220,220,220)", "-alpha", "off", "-type", "TrueColor",
                             "-depth", "8", "-orient", "TopLeft", world.tree().file("data/maps/hullgrey.tga")});
        Cmdline_jpgtga = 1;
        Cmdline_nohtl = 0;
        Cmdline_noibx = 1;
        res = GetParam();
        w = res ? 1024 : 640;
        h = res ? 768 : 480;
        // The tables and models are read under the real renderer, so the
        // models' buffers are its own.
        world.tree().start();
        gltest::start_window(w, h, res);
        bm_init();
        model_init();
        iff_init();
        species_parse_table(nullptr);
        weapon_init();
        ai_free_classes();
        ai_parse_table();
        ai_profiles_init();
        ship_init_tables();
        ASSERT_GT(Num_ship_classes, 0);
        world.level_start();
        timestamp_set_ticker(100000);
        const int objnum = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        enemy_objnum = world.create_ship("Test Enemy", {0.0f, 0.0f, 60.0f}, nullptr, 1, "Bandit 1");
        ASSERT_GE(objnum, 0);
        ASSERT_GE(enemy_objnum, 0);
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
        saved_detail = Detail.target_view_model;
        Detail.target_view_model = 1;
        for (int c = 0; c < Num_ship_classes; c++) {
            Ship_classes[c].shield_icon = -1;
            Ship_classes[c].flags2 |= SCF2_GENERATE_ICON;
        }

        font_init();
        gr_set_font(0);
        hud_config_defaults();
        hud_colors_init();
        hud_gauges_init();
        hud_layout_select(Player_ship->ship_class);
        target_monitor_init();
        hud_shield_hit_state_reset(1);
        hud_shield_hit_state_reset(0);
        bm_page_in_start();
        target_monitor_page_in();
        bm_page_in_stop();
        ai_set_target(Player_ai, enemy_objnum);
    }
    void TearDown() override
    {
        Detail.target_view_model = saved_detail;
        Cmdline_jpgtga = 0;
        Cmdline_noibx = 0;
        font_close();
        gltest::stop_window();
        player_obj = nullptr;
        Player_ship = nullptr;
        Player_ai = nullptr;
    }
    void frame()
    {
        gr_screen.gf_set_clear_color(0, 0, 0);
        gr_screen.gf_reset_clip();
        gr_screen.gf_clear();
        gr_screen.gf_zbuffer_clear(true);
        target_monitor_render();
        hud_shield_icon_draw(player_obj);
        hud_shield_icon_draw(world.obj(enemy_objnum));
        pixels = gltest::read_back_buffer();
        ASSERT_EQ(pixels.size(), (size_t)(w * h));
    }
    // Base-resolution coordinates are the window's here.
    int lit(int x, int y) const
    {
        const gltest::rgb &p = pixels[(size_t)y * (size_t)w + (size_t)x];
        return p.r + p.g + p.b;
    }
    // Pixels brighter than a faint background inside a rectangle.
    int bright_in(int x, int y, int rw, int rh) const
    {
        int n = 0;
        for (int yy = y; yy < y + rh; yy++) {
            for (int xx = x; xx < x + rw; xx++) {
                n += lit(xx, yy) > 90 ? 1 : 0;
            }
        }
        return n;
    }

    TestWorld world;
    int enemy_objnum = -1;
    int saved_detail = 0;
    int res = 0, w = 640, h = 480;
    std::vector<gltest::rgb> pixels;
};

TEST_P(TargetMonitorGl, TheMonitorShowsItsFrameAndTheTargetModelAndTheShieldIconsSitAtTheirPositions)
{
    // The monitor's 3-D view (131 x 112) and the frame drawn from the
    // background position.
    const int vx = 8, vy = res ? 629 : 362, vw = 131, vh = 112;
    const int bx = 5, by = res ? 590 : 319;

    // Without the view's detail switch the view holds only the faint
    // background.
    Detail.target_view_model = 0;
    frame();
    const int view_without_model = bright_in(vx + 10, vy + 10, vw - 20, vh - 20);
    EXPECT_LT(lit(vx + vw / 2, vy + vh / 2), 60);

    Detail.target_view_model = 1;
    frame();
    // The frame's left edge inside the background and the line across it.
    EXPECT_GT(lit(bx, by + 100), 60);
    EXPECT_GT(lit(bx + 70, by + 40), 60);
    // The integrity bar, full, right of the view.
    EXPECT_GT(lit(140, (res ? 642 : 371) + 44), 60);
    // The target's grey hull in the middle of the view, and only inside it.
    EXPECT_GT(lit(vx + vw / 2, vy + vh / 2), 300);
    EXPECT_GT(bright_in(vx + 10, vy + 10, vw - 20, vh - 20), view_without_model + 200);
    EXPECT_EQ(bright_in(vx + vw + 30, vy - 60, 40, 40), 0);

    // The shield icons at "$Player Shield:" and "$Target Shield:" (112 x 93
    // boxes), nothing between them.
    const int px = res ? 634 : 396, py = res ? 670 : 379;
    const int tx = res ? 292 : 142, ty = res ? 670 : 379;
    EXPECT_GT(bright_in(px, py, 112, std::min(93, h - py)), 100);
    EXPECT_GT(bright_in(tx, ty, 112, std::min(93, h - ty)), 100);
    EXPECT_EQ(bright_in(tx + 130, ty, px - tx - 140, std::min(93, h - ty)), 0);
}

INSTANTIATE_TEST_SUITE_P(BothResolutions, TargetMonitorGl, ::testing::Values(0, 1));

}  // namespace
