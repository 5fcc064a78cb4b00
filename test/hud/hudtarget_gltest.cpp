// The targeting pass drawn by the real OpenGL renderer at 640x480: a hostile
// fighter ahead gets corner brackets around its projected box with its
// distance below them; a hostile behind gets the off-screen indicator at
// the screen edge; an artillery lock prints its time at the top left.

#include "hud/hudtarget.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "hud/hudparse.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "object/object.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "support/gl_test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class TargetingFrame : public ::testing::Test {
protected:
    testworld::TestWorld world;
    int me = -1;
    int hostile = -1;
    const int w = 640, h = 480;

    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        world.tree().copy_built({"hud", "fonts", "players"});
        ASSERT_TRUE(world.start());
        world.level_start();
        me = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        hostile = world.create_ship("Test Enemy", {0.0f, 0.0f, 200.0f}, nullptr, 1, "Enemy 1");
        ASSERT_GE(me, 0);
        ASSERT_GE(hostile, 0);
        Player = &Players[0];
        Player_num = 0;
        Player->flags = 0;
        Player->target_is_dying = 0;
        world.set_player_pointers(me);
        viewer_obj = player_obj;
        Viewer_mode = 0;
        Detail_toggles = ~0;
        game_mode = GM_NORMAL;
        Mission_info.flags = 0;
        game_skill_level = 2;
        lcl_special_chars = 127;
        Hud_offset_x = Hud_offset_y = 0.0f;
    }
    void TearDown() override
    {
        font_close();
        gltest::stop_window();
    }
    void start()
    {
        gltest::start_window(w, h, 0);
        bm_init();
        font_init();
        gr_set_font(0);
        hud_config_defaults();
        // The layouts as the game reads them at start-up, for this
        // resolution (a window of another size before left its own).
        hud_gauges_init();
        // The target's mini shield gauge sits under the reticle; these tests
        // look at the brackets and indicators only, so the pilot's HUD
        // configuration hides it.
        const int mini = HUD_GAUGE_TARGET_HULL_SHIELD;
        uint *shown = mini < 32 ? &Hud_settings.shown_mask_low : &Hud_settings.shown_mask_high;
        *shown &= ~(1u << (mini % 32));
        hud_mission_init();
        ai_set_target(Player_ai, hostile);
    }
    // The targeting pass over a cleared screen, read back before the flip.
    std::vector<gltest::rgb> frame()
    {
        return gltest::draw_on_black([]() {
            r3d_start_frame(0, __FILE__, __LINE__);
            r3d_set_view_matrix(&player_obj->pos, &player_obj->orient, 1.0f);
            hud_show_targeting_gauges(1.0f / 30.0f, 1);
            r3d_end_frame(__FILE__, __LINE__);
        });
    }
    static bool lit(const gltest::rgb &p) { return gltest::brightness(p) > 90; }
    // Lit pixels in a box between two corners, both in it (screen
    // coordinates, clamped).
    int lit_in(const std::vector<gltest::rgb> &px, int x0, int y0, int x1, int y1) const
    {
        return gltest::lit_in(px, w, x0, y0, x1 - x0 + 1, y1 - y0 + 1, 90);
    }
};

TEST_F(TargetingFrame, AHostileAheadIsBracketedWithItsDistance)
{
    start();
    // Where the box projects, measured the way the pass measures it.
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    r3d_start_frame(0, __FILE__, __LINE__);
    r3d_set_view_matrix(&player_obj->pos, &player_obj->orient, 1.0f);
    const object *t = world.obj(hostile);
    ASSERT_EQ(model_screen_bounding_box(world.ship_of(hostile)->model_num, &t->orient, &t->pos, &x1, &y1, &x2, &y2),
              0);
    r3d_end_frame(__FILE__, __LINE__);
    // A box this small is drawn at the brackets' minimum size of 20 pixels.
    if (x2 - x1 < 20) {
        const int grow = (20 - (x2 - x1)) / 2;
        x1 -= grow;
        x2 += grow;
    }
    if (y2 - y1 < 20) {
        const int grow = (20 - (y2 - y1)) / 2;
        y1 -= grow;
        y2 += grow;
    }

    const std::vector<gltest::rgb> px = frame();
    ASSERT_EQ(px.size(), (size_t)(w * h));
    // A stroke at each corner of the box.
    EXPECT_GT(lit_in(px, x1 - 4, y1 - 4, x1 + 4, y1 + 4), 0) << x1 << "," << y1;
    EXPECT_GT(lit_in(px, x2 - 4, y1 - 4, x2 + 4, y1 + 4), 0) << x2 << "," << y1;
    EXPECT_GT(lit_in(px, x1 - 4, y2 - 4, x1 + 4, y2 + 4), 0) << x1 << "," << y2;
    EXPECT_GT(lit_in(px, x2 - 4, y2 - 4, x2 + 4, y2 + 4), 0) << x2 << "," << y2;
    // The middle of the top and left edges stays clear: brackets, not a box.
    EXPECT_EQ(lit_in(px, (x1 + x2) / 2 - 1, y1 - 3, (x1 + x2) / 2 + 1, y1 + 3), 0);
    EXPECT_EQ(lit_in(px, x1 - 3, (y1 + y2) / 2 - 1, x1 + 3, (y1 + y2) / 2 + 1), 0);
    // The distance number sits below the bottom-right corner, right-aligned.
    EXPECT_GT(lit_in(px, x2 - 30, y2 + 3, x2 + 3, y2 + 16), 0);
    // Nothing else in the view around the box.
    EXPECT_EQ(lit_in(px, x2 + 10, 0, w - 1, h - 1), 0);
    // Nothing at the screen edges.
    EXPECT_EQ(lit_in(px, 0, 0, 12, h - 1), 0);
}

TEST_F(TargetingFrame, AHostileBehindGetsTheOffscreenIndicatorAtTheEdge)
{
    start();
    world.obj(hostile)->pos = {-300.0f, 0.0f, -200.0f};
    const std::vector<gltest::rgb> px = frame();
    ASSERT_EQ(px.size(), (size_t)(w * h));
    // The indicator sits on the left edge; the centre of the view is clear.
    EXPECT_GT(lit_in(px, 0, 0, 20, h - 1), 0);
    EXPECT_EQ(lit_in(px, w / 2 - 60, h / 2 - 60, w / 2 + 60, h / 2 + 60), 0);
    EXPECT_EQ(lit_in(px, w - 20, 0, w - 1, h - 1), 0);
}

// While the targeting laser holds an artillery lock its time is printed in
// light blue at (10, 50); without a lock that corner stays dark.
TEST_F(TargetingFrame, AnArtilleryLockPrintsItsTimeInLightBlue)
{
    start();
    world.obj(hostile)->pos = {0.0f, 0.0f, -300.0f};
    ai_set_target(Player_ai, -1);
    const std::vector<gltest::rgb> dark = frame();
    ASSERT_EQ(dark.size(), (size_t)(w * h));
    EXPECT_EQ(lit_in(dark, 0, 40, 120, 70), 0);

    Player_ai->artillery_objnum = hostile;
    Player_ai->artillery_sig = world.obj(hostile)->signature;
    Player_ai->artillery_lock_time = 1.25f;
    const std::vector<gltest::rgb> px = frame();
    Player_ai->artillery_objnum = -1;
    ASSERT_EQ(px.size(), (size_t)(w * h));
    // Light blue, whatever the edge smoothing did to its brightness.
    const auto light_blue = [](const gltest::rgb &p) { return p.b > p.r && p.b > p.g && std::abs(p.r - p.g) < 12; };
    const int blue = gltest::count_in(px, w, 0, 40, 121, 31, [&](const gltest::rgb &p) { return lit(p) && light_blue(p); });
    const int other =
        gltest::count_in(px, w, 0, 40, 121, 31, [&](const gltest::rgb &p) { return lit(p) && !light_blue(p); });
    EXPECT_GT(blue, 20);
    EXPECT_EQ(other, 0);
    // The text starts at x 10 and nothing is printed left of it.
    EXPECT_EQ(lit_in(px, 0, 40, 8, 70), 0);
}

}  // namespace
