// One frame drawn by the real OpenGL renderer from the bundled data set: a
// bolt of the red laser crossing the view above the centre and the trail
// of a missile crossing below it. Both show red where they project, and the
// picture is black between them.
#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "globalincs/systemvars.h"
#include "globalincs/systemvars_internal.h"
#include "graphics/2d.h"
#include "graphics/grbatch.h"
#include "iff_defs/iff_defs.h"
#include "model/model.h"
#include "object/object.h"
#include "render/3d.h"
#include "ship/armor.h"
#include "species_defs/species_defs.h"
#include "weapon/trails.h"
#include "weapon/weapon.h"
#include "../dataset/bundled_data.h"
#include "support/gl_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const int W = 320, H = 240;

// The brightest red channel within a few pixels above and below the
// projection of a world point, among pixels where red leads (the art is red
// with a white-hot core); -1 when the point is off the screen.
int red_near(const std::vector<gltest::rgb> &pixels, const vec3d &point, int reach = 4)
{
    return gltest::red_near(pixels, W, H, point, reach);
}

}  // namespace

TEST(WeaponFrame, LaserBoltAndMissileTrailAppear)
{
    dataset::with_files([] {
        Cmdline_nohtl = 0;
        Detail = Detail_presets[DETAIL_PRESET_HIGHEST];
        gltest::start_window(W, H, 0, 32);
        bm_init();
        model_init();
        iff_init();
        species_parse_table("species_defs.tbl");
        armor_parse_table("armor.tbl");
        weapon_init();
        obj_init();
        weapon_level_init();
        batch_reset();

        const int laser_class = weapon_class_lookup_by_name("Red Laser");
        const int missile_class = weapon_class_lookup_by_name("Hornet Missile");
        ASSERT_GE(laser_class, 0);
        ASSERT_GE(missile_class, 0);
        ASSERT_TRUE(Weapon_classes[missile_class].flags & WCF_TRAIL);

        // Both fly across the view, along +x, 40 units ahead.
        const vec3d across = {1.0f, 0.0f, 0.0f};
        matrix orient;
        matrix_from_vectors(&orient, &across, nullptr, nullptr);
        const vec3d laser_pos = {-6.0f, 5.0f, 40.0f};
        const int laser = weapon_create(&laser_pos, &orient, laser_class, -1);
        ASSERT_GE(laser, 0);
        const vec3d missile_start = {-14.0f, -6.0f, 40.0f};
        const int missile = weapon_create(&missile_start, &orient, missile_class, -1);
        ASSERT_GE(missile, 0);
        trail *t = Weapons[obj_array[missile].instance].trail;
        ASSERT_NE(t, nullptr);
        // The missile's flight so far, one trail point per step.
        for (int i = 1; i <= 12; i++) {
            obj_array[missile].pos.x = missile_start.x + 2.0f * (float)i;
            trail_add_segment(t, &obj_array[missile].pos);
        }
        trail_move_all(0.05f);

        const vec3d eye = {0.0f, 0.0f, 0.0f};
        gltest::begin_scene(eye, vmd_identity_matrix, 0.5f);
        weapon_render(&obj_array[laser]);
        batch_render_all();
        trail_render_all();
        gltest::end_scene_view();
        const std::vector<gltest::rgb> pixels = gltest::read_back_buffer();
        ASSERT_EQ(pixels.size(), (size_t)(W * H));

        // The bolt reaches 12 units ahead of its position.
        for (float x : {-4.0f, 0.0f, 4.0f}) {
            const vec3d p = {x, 5.0f, 40.0f};
            EXPECT_GT(red_near(pixels, p), 120) << "bolt at x " << x;
        }
        // The trail runs behind the missile over what it flew (sampled
        // between its points, where each segment's texture is brightest).
        for (float x : {-11.0f, -5.0f, 1.0f, 7.0f}) {
            const vec3d p = {x, -6.0f, 40.0f};
            EXPECT_GT(red_near(pixels, p), 60) << "trail at x " << x;
        }
        // Black between them, and beyond the glow behind the bolt.
        for (const vec3d &p : {vec3d{0.0f, 0.0f, 40.0f}, vec3d{-17.0f, 5.0f, 40.0f}}) {
            EXPECT_LT(red_near(pixels, p, 2), 30) << p.x << "," << p.y;
        }
        r3d_end_frame(__FILE__, __LINE__);
        gr_screen.gf_flip();

        trail_free_all();
        gltest::stop_window();
    });
}
