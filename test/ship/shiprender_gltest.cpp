// A fighter of the bundled data set drawn by the real OpenGL renderer from
// behind, its engine glowing: the level page-in, the thruster step and
// ship_render as the game runs them. The screenshot is compared with an
// expected image (checked by eye once, kept in test/data/ship/) within a
// tolerance, and the glow is checked on its own where the thruster projects.
//
// SHIPRENDER_WRITE_EXPECTED=1 writes the screenshot over the expected image
// instead of comparing (to remake it after a deliberate change).

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "globalincs/systemvars.h"
#include "globalincs/systemvars_internal.h"
#include "graphics/2d.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "lighting/lighting.h"
#include "model/model.h"
#include "object/object.h"
#include "physics/physics.h"
#include "render/3d.h"
#include "ship/armor.h"
#include "ship/ship.h"
#include "ship/shiprender.h"
#include "species_defs/species_defs.h"
#include "weapon/weapon.h"
#include "../dataset/bundled_data.h"
#include "support/gl_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const int W = 200, H = 150;

std::string shot_path(const std::string &name)
{
    return std::string(getenv("HOME")) + "/Library/MRV Zorevoze/screenshots/" + name + ".tga";
}

std::string expected_path(const std::string &name)
{
    return std::string(TEST_DATA_DIR) + "/ship/" + name + ".tga";
}

// The screen position of a world point in the current view.
bool project(const vec3d &point, int *x, int *y)
{
    vertex v = {};
    r3d_rotate_vertex(&v, &point);
    r3d_project_vertex(&v);
    if (v.flags & PF_OVERFLOW) {
        return false;
    }
    *x = (int)v.sx;
    *y = (int)v.sy;
    return true;
}

}  // namespace

TEST(ShipFrame, AFighterShowsItsEngineGlowFromBehind)
{
    dataset::with_files([] {
        Cmdline_nohtl = 0;
        Cmdline_noibx = 1;
        Detail = Detail_presets[DETAIL_PRESET_HIGHEST];
        gltest::start_window(W, H, 0, 32);
        bm_init();
        model_init();
        iff_init();
        species_parse_table("species_defs.tbl");
        armor_parse_table("armor.tbl");
        weapon_init();
        ai_free_classes();
        ai_parse_table();
        ai_profiles_init();
        ship_init_tables();
        srand(1);
        timestamp_reset();
        timestamp_set_ticker(2);
        obj_init();
        ai_level_init();
        ship_level_init();
        weapon_level_init();

        const int cls = ship_class_lookup_by_name("Kestrel");
        ASSERT_GE(cls, 0);
        const vec3d at = {0.0f, 0.0f, 0.0f};
        const int objnum = ship_create(nullptr, &at, cls);
        ASSERT_GE(objnum, 0);
        bm_page_in_start();
        ship_page_in();
        bm_page_in_stop();

        // Full throttle: the glow at its longest, frames from the real step.
        object *obj = &obj_array[objnum];
        ship *shipp = &Ships[obj->instance];
        obj->phys_info.forward_thrust = 1.0f;
        obj->phys_info.side_thrust = 0.0f;
        obj->phys_info.vert_thrust = 0.0f;
        ship_thruster_anim_frame(shipp, obj, 0.1f);
        ASSERT_GE(shipp->thruster_glow_bitmap, 0);

        // The eye behind and a little above, looking along the ship.
        const vec3d eye = {0.0f, 2.0f, -24.0f};
        gltest::begin_scene(eye, vmd_identity_matrix, 0.5f);
        light_reset();
        vec3d dir = {-0.3f, 0.7f, -0.6f};
        vec3d_normalize(&dir);
        light_add_directional(&dir, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, true);

        ship_render(obj);
        man_thrusters_render_all();

        int gx = 0, gy = 0;
        const vec3d glow_point = {0.0f, 0.0f, -4.2f};
        ASSERT_TRUE(project(glow_point, &gx, &gy));
        gltest::end_scene_view();
        r3d_end_frame(__FILE__, __LINE__);
        // The screenshot is of the frame the flip finishes.
        gr_screen.gf_screenshot("kestrel_glow");
        gr_screen.gf_flip();
        const gltest::tga_image img = gltest::read_tga(shot_path("kestrel_glow"));
        ASSERT_TRUE(img.ok);
        ASSERT_EQ(img.width, W);
        ASSERT_EQ(img.height, H);

        // The glow: bright at the thruster, the corners black.
        ASSERT_TRUE(gx > 2 && gx < W - 2 && gy > 2 && gy < H - 2);
        int brightest = 0;
        for (int dy = -2; dy <= 2; dy++) {
            for (int dx = -2; dx <= 2; dx++) {
                const gltest::rgb p = img.at(gx + dx, gy + dy);
                brightest = std::max(brightest, p.r + p.g + p.b);
            }
        }
        EXPECT_GT(brightest, 450) << "no engine glow at " << gx << "," << gy;
        EXPECT_TRUE(gltest::near(img.at(1, 1), {0, 0, 0}, 0));
        EXPECT_TRUE(gltest::near(img.at(W - 2, H - 2), {0, 0, 0}, 0));

        if (getenv("SHIPRENDER_WRITE_EXPECTED")) {
            std::filesystem::create_directories(std::filesystem::path(expected_path("kestrel_glow")).parent_path());
            std::filesystem::copy_file(shot_path("kestrel_glow"), expected_path("kestrel_glow"),
                                       std::filesystem::copy_options::overwrite_existing);
        } else {
            const gltest::tga_image want = gltest::read_tga(expected_path("kestrel_glow"));
            ASSERT_TRUE(want.ok) << "missing " << expected_path("kestrel_glow");
            ASSERT_EQ(want.width, W);
            ASSERT_EQ(want.height, H);
            // Mean difference and pixels far off (edges may move by a pixel
            // between rasterisers).
            long total = 0;
            int far_pixels = 0;
            for (int y = 0; y < H; y++) {
                for (int x = 0; x < W; x++) {
                    const gltest::rgb a = img.at(x, y), b = want.at(x, y);
                    const int dr = std::abs(a.r - b.r), dg = std::abs(a.g - b.g), db = std::abs(a.b - b.b);
                    total += dr + dg + db;
                    far_pixels += (dr > 48 || dg > 48 || db > 48) ? 1 : 0;
                }
            }
            EXPECT_LT((double)total / (3.0 * W * H), 3.0);
            EXPECT_LT(far_pixels, W * H / 100);
        }
        gltest::stop_window();
    });
}
