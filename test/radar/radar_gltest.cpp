// The radar drawn by the real OpenGL renderer at both base resolutions, with
// the bundled radar background and HUD font: a hostile fighter ahead and a
// friendly one behind show as blips of their team colours at their
// projected places on the flat radar, and as coloured contacts on the
// matching sides of the orb.

#include "radar/radar.h"
#include "radar/radarsetup.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "graphics/gropengltexture.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "playerman/player.h"
#include "support/gl_test_util.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct radar_case {
    int res;
    int style;
};

class RadarFrame : public ::testing::TestWithParam<radar_case> {
protected:
    testworld::TestWorld world;
    int hostile = -1, friendly = -1;

    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        world.tree().copy_built({"hud", "fonts", "players"});
        ASSERT_TRUE(world.start());
        world.level_start();
        const int me = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        hostile = world.create_ship("Test Enemy", {400.0f, 0.0f, 800.0f}, nullptr, 1, "Enemy 1");
        friendly = world.create_ship("Test Fighter", {-300.0f, 0.0f, -800.0f}, nullptr, 0, "Alpha 2");
        ASSERT_GE(me, 0);
        ASSERT_GE(hostile, 0);
        ASSERT_GE(friendly, 0);
        Player = &Players[0];
        Player->flags = 0;
        world.set_player_pointers(me);
        Player_ai->target_obj = -1;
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
    // One radar frame over a cleared screen, read back before the flip.
    std::vector<gltest::rgb> frame()
    {
        return gltest::draw_on_black([this]() {
            radar_frame_start();
            radar_add_contact(world.obj(hostile));
            radar_add_contact(world.obj(friendly));
            hud_radar_pass();
        });
    }
};

bool hostile_red(const gltest::rgb &p)
{
    return p.r > 150 && p.g < 50 && p.b < 50;
}
bool friendly_green(const gltest::rgb &p)
{
    return p.g > 150 && p.r < 60 && p.b < 60;
}

TEST_P(RadarFrame, BlipsShowInTheirTeamColoursWhereTheyAreProjected)
{
    const radar_case c = GetParam();
    const int w = c.res ? 1024 : 640, h = c.res ? 768 : 480;
    gltest::start_window(w, h, c.res);
    bm_init();
    font_init();
    gr_set_font(0);
    hud_config_defaults();
    Hud_settings.radar_range = 2;
    // Amber HUD: the background's strokes differ from both team colours.
    hud_config_color_file_read("hud_amber");
    hud_mission_init();
    radar_setup(c.style);
    ASSERT_GE(Radar_gauge_first_frame, 0);
    radar_level_reset();
    bm_page_in_start();
    radar_preload_bitmaps();
    bm_page_in_stop();

    const std::vector<gltest::rgb> pixels = frame();
    ASSERT_EQ(pixels.size(), (size_t)(w * h));
    auto at = [&](int x, int y) { return gltest::pixel_at(pixels, w, x, y); };
    // Pixels of a colour test within a box, and their mean x.
    auto find = [&](int x0, int y0, int x1, int y1, bool (*test)(const gltest::rgb &), int *mean_x) {
        int n = 0;
        long sum = 0;
        for (int y = std::max(0, y0); y <= std::min(h - 1, y1); y++) {
            for (int x = std::max(0, x0); x <= std::min(w - 1, x1); x++) {
                if (test(at(x, y))) {
                    n++;
                    sum += x;
                }
            }
        }
        if (mean_x) {
            *mean_x = n ? (int)(sum / n) : -1;
        }
        return n;
    };
    const radar_settings &rs = *Current_radar_settings;
    const int gx = rs.gauge_pos[c.res][0], gy = rs.gauge_pos[c.res][1];
    int bw = 0, bh = 0;
    bm_get_info(Radar_gauge_first_frame, &bw, &bh);
    ASSERT_GT(bw, 0);

    // The background's top stroke in the HUD's amber; inside the rings, off
    // the strokes, the scene shows through (no solid block).
    const int cx = (int)rs.center[c.res][0], cy = (int)rs.center[c.res][1];
    const int top_y = cy - rs.size[c.res][1] / 2;
    bool amber = false;
    for (int y = top_y - 2; y <= top_y + 2; y++) {
        const gltest::rgb p = at(cx, y);
        amber = amber || (p.r > 60 && p.r > p.g && p.g > 20 && p.b < 30);
    }
    EXPECT_TRUE(amber) << "no background stroke above the radar centre";
    const gltest::rgb inside = at(cx + rs.size[c.res][0] / 8, cy + rs.size[c.res][1] / 5);
    if (c.style == RADAR_STYLE_STANDARD) {
        EXPECT_LT(inside.r + inside.g + inside.b, 40) << inside.r << "," << inside.g << "," << inside.b;
    }
    // Nothing outside the gauge.
    const gltest::rgb away = at(w / 2, h / 3);
    EXPECT_LT(away.r + away.g + away.b, 30);

    if (c.style == RADAR_STYLE_STANDARD) {
        for (int which = 0; which < 2; which++) {
            SCOPED_TRACE(which ? "friendly" : "hostile");
            object *objp = world.obj(which ? friendly : hostile);
            vec3d rel, delta;
            vec3d_sub(&delta, &objp->pos, &player_obj->pos);
            vec3d_rotate(&rel, &delta, &player_obj->orient);
            int bx = 0, by = 0;
            radar_flat_project(&rel, vec3d_mag(&delta), c.res, &bx, &by);
            int mean_x = -1;
            const int n = find(bx - 6, by - 6, bx + 6, by + 6, which ? friendly_green : hostile_red, &mean_x);
            EXPECT_GT(n, 0) << "no blip near " << bx << "," << by;
            EXPECT_NEAR(mean_x, bx, 3);
        }
        // Only those two blips: no team colour elsewhere in the gauge.
        EXPECT_EQ(find(gx, gy, gx + bw, gy + bh, hostile_red, nullptr),
                  find(cx - 200, cy - 200, cx + 200, cy + 200, hostile_red, nullptr));
    } else {
        // The hostile ahead-right shows right of the orb's centre, the
        // friendly behind-left left of it, inside the gauge's rectangle.
        int hx = -1, fx = -1;
        EXPECT_GT(find(gx, gy, gx + bw - 1, gy + bh - 1, hostile_red, &hx), 0);
        EXPECT_GT(find(gx, gy, gx + bw - 1, gy + bh - 1, friendly_green, &fx), 0);
        const int orb_cx = gx + bw / 2;
        EXPECT_GT(hx, orb_cx);
        EXPECT_LT(fx, orb_cx);
        // Nothing of the orb outside the gauge's rectangle.
        EXPECT_EQ(find(0, 0, w - 1, gy - 1, hostile_red, nullptr), 0);
        EXPECT_EQ(find(0, 0, w - 1, gy - 1, friendly_green, nullptr), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(BothResolutionsAndStyles, RadarFrame,
                         ::testing::Values(radar_case{0, RADAR_STYLE_STANDARD}, radar_case{1, RADAR_STYLE_STANDARD},
                                           radar_case{0, RADAR_STYLE_ORB}, radar_case{1, RADAR_STYLE_ORB}),
                         [](const ::testing::TestParamInfo<radar_case> &param_info) {
                             return std::string(param_info.param.style ? "Orb" : "Flat") +
                                    (param_info.param.res ? "1024" : "640");
                         });

}  // namespace
