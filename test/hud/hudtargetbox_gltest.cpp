// The target monitor and the shield icons drawn by the real OpenGL renderer
// at both base resolutions, with the bundled HUD art. With the bundled ship
// classes (our fighter flown, the other side's fighter targeted straight
// ahead) the monitor's frame appears at its built-in position with the
// target's model rendered inside its view, and both classes' shield icons,
// the animations their table names, appear at their layout positions with a
// segment per quadrant. A class that the table flags to generate its icon
// gets one drawn from its model in the same place.

#include "hud/hudtargetbox.h"
#include "hud/hudshield.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "iff_defs/iff_defs.h"
#include "species_defs/species_defs.h"
#include "weapon/weapon.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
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
#include "ship/armor.h"
#include "ship/ship.h"
#include "support/gl_test_util.h"
#include "bmpman/bm_test_util.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testworld::TestWorld;

// The HUD drawn over a player's ship with an enemy targeted 60 m ahead;
// the tables and models come from set_up_data.
class TargetMonitorGlBase : public ::testing::TestWithParam<int> {
protected:
    // Writes or copies the tables and models into the world's folder and
    // gives the classes of the player's ship and of the target.
    virtual void set_up_data(std::string &player_class, std::string &target_class) = 0;

    void SetUp() override
    {
        world.tree().copy_built({"hud", "fonts"});
        std::string player_class, target_class;
        set_up_data(player_class, target_class);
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
        const bool species = cf_exists_in_search_path("species_defs.tbl", CF_TYPE_TABLES);
        species_parse_table(species ? "species_defs.tbl" : nullptr);
        if (cf_exists_in_search_path("armor.tbl", CF_TYPE_TABLES)) {
            armor_parse_table("armor.tbl");
        }
        weapon_init();
        ai_free_classes();
        ai_parse_table();
        ai_profiles_init();
        ship_init_tables();
        ASSERT_GT(Num_ship_classes, 0);
        world.level_start();
        timestamp_set_ticker(100000);
        const int objnum = world.create_ship(player_class.c_str(), {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        enemy_objnum = world.create_ship(target_class.c_str(), {0.0f, 0.0f, 60.0f}, nullptr, 1, "Bandit 1");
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
        hud_shield_class_page_in(Player_ship->ship_class);
        hud_shield_class_page_in(world.ship_of(enemy_objnum)->ship_class);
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
        pixels = gltest::draw_on_black([this]() {
            gr_screen.gf_zbuffer_clear(true);
            target_monitor_render();
            hud_shield_icon_draw(player_obj);
            hud_shield_icon_draw(world.obj(enemy_objnum));
        });
        ASSERT_EQ(pixels.size(), (size_t)(w * h));
    }
    // Base-resolution coordinates are the window's here.
    int lit(int x, int y) const { return gltest::brightness(gltest::pixel_at(pixels, w, x, y)); }
    // Pixels brighter than a faint background inside a rectangle.
    int bright_in(int x, int y, int rw, int rh) const { return gltest::lit_in(pixels, w, x, y, rw, rh, 90); }
    // The icons' 112 x 93 boxes at "$Player Shield:" and "$Target Shield:".
    int player_icon_x() const { return res ? 634 : 396; }
    int target_icon_x() const { return res ? 292 : 142; }
    int icon_y() const { return res ? 670 : 379; }
    int icon_h() const { return std::min(93, h - icon_y()); }

    TestWorld world;
    int enemy_objnum = -1;
    int saved_detail = 0;
    int res = 0, w = 640, h = 480;
    std::vector<gltest::rgb> pixels;
};

// The bundled tables, models and their textures.
class TargetMonitorGl : public TargetMonitorGlBase {
protected:
    void set_up_data(std::string &player_class, std::string &target_class) override
    {
        world.use_bundled_data();
        world.tree().copy_built({"maps"});
        player_class = "Kestrel";
        target_class = "Heron";
    }
};

TEST_P(TargetMonitorGl, TheMonitorShowsItsFrameAndTheTargetModelAndTheShieldIconsSitAtTheirPositions)
{
    // The monitor's 3-D view (131 x 112) and the frame drawn from the
    // background position.
    const int vx = 8, vy = res ? 629 : 362, vw = 131, vh = 112;
    const int bx = 5, by = res ? 586 : 315;

    // Without the view's detail switch the view holds only the faint
    // background.
    Detail.target_view_model = 0;
    frame();
    const int view_without_model = bright_in(vx + 10, vy + 10, vw - 20, vh - 20);
    EXPECT_LT(lit(vx + vw / 2, vy + vh / 2), 60);

    Detail.target_view_model = 1;
    frame();
    // The frame's outline: its left edge, its top and its bottom.
    EXPECT_GT(lit(bx, by + 100), 60);
    EXPECT_GT(lit(bx + 70, by), 60);
    EXPECT_GT(lit(bx + 70, by + 161), 60);
    // The integrity bar, full, right of the view.
    EXPECT_GT(lit(140, (res ? 642 : 371) + 44), 60);
    // The target's hull in the middle of the view, and only inside it.
    EXPECT_GT(lit(vx + vw / 2, vy + vh / 2), 90);
    EXPECT_GT(bright_in(vx + 10, vy + 10, vw - 20, vh - 20), view_without_model + 200);
    EXPECT_EQ(bright_in(vx + vw + 30, vy - 60, 40, 40), 0);

    // Both classes' icons are the animations their table rows name.
    for (const ship *s : {Player_ship, world.ship_of(enemy_objnum)}) {
        const ship_class_info &sc = Ship_classes[s->ship_class];
        EXPECT_GE(sc.shield_icon, 0) << sc.name;
        EXPECT_FALSE(hud_shield_uses_generated_icon(&obj_array[s->objnum])) << sc.name;
    }
    // Each icon at its position: the outline in the middle of its box, the
    // front segment at the top and the side segments at mid-height, the box
    // corner dark (the integrity bar ends just left of the target's box);
    // nothing between the two icons.
    for (const int x : {player_icon_x(), target_icon_x()}) {
        const int y = icon_y();
        SCOPED_TRACE(x);
        EXPECT_GT(bright_in(x + 40, y + 25, 32, 40), 40) << "outline";
        EXPECT_GT(bright_in(x + 46, y + 3, 20, 6), 20) << "front segment";
        EXPECT_GT(bright_in(x + 2, y + 36, 8, 20), 20) << "left segment";
        EXPECT_GT(bright_in(x + 102, y + 36, 8, 20), 20) << "right segment";
        EXPECT_EQ(bright_in(x + 6, y, 12, 10), 0) << "corner";
    }
    EXPECT_EQ(bright_in(target_icon_x() + 130, icon_y(), player_icon_x() - target_icon_x() - 140, icon_h()), 0);

    // An empty front quadrant drops the target's top segment and leaves the
    // others.
    object *target = world.obj(enemy_objnum);
    target->shield_quadrant[1] = 0.0f;
    frame();
    const int x = target_icon_x(), y = icon_y();
    EXPECT_EQ(bright_in(x + 46, y + 3, 20, 6), 0);
    EXPECT_GT(bright_in(x + 102, y + 36, 8, 20), 20);
    EXPECT_GT(bright_in(player_icon_x() + 46, y + 3, 20, 6), 20) << "the player's icon keeps its front";
}

INSTANTIATE_TEST_SUITE_P(BothResolutions, TargetMonitorGl, ::testing::Values(0, 1));

// Our fixture fighters, their table row flagged "generate icon" and naming
// no icon; a grey hull texture, so the unlit view shows the model plainly.
class GeneratedShieldIconGl : public TargetMonitorGlBase {
protected:
    void set_up_data(std::string &player_class, std::string &target_class) override
    {
        testworld::write_fixture_tables(world);
        const std::string table = world.tree().file("data/tables/ships.tbl");
        std::string text = testutil::read_file(table);
        const std::string flags = "$Flags: ( \"fighter\" )";
        for (size_t at = text.find(flags); at != std::string::npos; at = text.find(flags, at + 1)) {
            text.replace(at, flags.size(), "$Flags: ( \"fighter\" \"generate icon\" )");
        }
        world.table("ships.tbl", text);
        world.model("testfighter.tof", "version 2117\ntexture hullgrey\n"
                                       "submodel hull\n  box 4 2 10 texture 0\nend\n"
                                       "detail hull\n"
                                       "special $engine01 at 0 0 -5 radius 1 properties \"$special=subsystem\"\n"
                                       "special $weapons at 0 0 3 radius 1 properties \"$special=subsystem\"\n"
                                       "shield box 5 3 11\n");
        fs::create_directories(world.tree().file("data/maps"));
        bmtest::run_convert({"-size", "16x16", "xc:rgb(220,220,220)", "-alpha", "off", "-type", "TrueColor",
                             "-depth", "8", "-orient", "TopLeft", world.tree().file("data/maps/hullgrey.tga")});
        player_class = "Test Fighter";
        target_class = "Test Enemy";
    }
};

TEST_P(GeneratedShieldIconGl, TheIconsAreDrawnFromTheModelsAtTheirPositions)
{
    for (const ship *s : {Player_ship, world.ship_of(enemy_objnum)}) {
        EXPECT_LT(Ship_classes[s->ship_class].shield_icon, 0);
        EXPECT_TRUE(hud_shield_uses_generated_icon(&obj_array[s->objnum]));
    }
    frame();
    // The grey hull lies in the middle of each box, the top band across its
    // full width (the drawn icons leave the box corners dark); nothing
    // between the two icons.
    for (const int x : {player_icon_x(), target_icon_x()}) {
        SCOPED_TRACE(x);
        EXPECT_GT(bright_in(x, icon_y(), 112, icon_h()), 100);
        EXPECT_GT(bright_in(x, icon_y() + 3, 12, 4), 10) << "the top band reaches the corner";
    }
    EXPECT_EQ(bright_in(target_icon_x() + 130, icon_y(), player_icon_x() - target_icon_x() - 140, icon_h()), 0);
}

INSTANTIATE_TEST_SUITE_P(BothResolutions, GeneratedShieldIconGl, ::testing::Values(0, 1));

}  // namespace
