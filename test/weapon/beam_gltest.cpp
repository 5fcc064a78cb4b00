// A beam drawn by the real OpenGL renderer from the bundled data set: a
// section textured with the red laser art from the left of the view to the
// right shows red along its line and leaves the picture black above it; its
// far end fades out towards the beam's range.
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
#include "weapon/beam.h"
#include "weapon/weapon.h"
#include "../dataset/bundled_data.h"
#include "support/gl_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const int W = 320, H = 240;

// The brightest red channel within a few pixels of a world point's
// projection, among pixels where red leads.
int red_near(const std::vector<gltest::rgb> &pixels, const vec3d &point, int reach = 3)
{
    return gltest::red_near(pixels, W, H, point, reach);
}

}  // namespace

TEST(BeamFrame, ABeamSectionIsDrawnAlongItsLine)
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
        beam_level_init();
        batch_reset();

        const int laser_class = weapon_class_lookup_by_name("Red Laser");
        ASSERT_GE(laser_class, 0);
        ASSERT_GE(Weapon_classes[laser_class].laser_bitmap, 0);
        beam_params params;
        memset(&params, 0, sizeof(params));
        params.range = 40.0f;  // the far end fades to nothing at 40 units
        params.section_count = 1;
        params.sections[0].width = 3.0f;
        params.sections[0].texture = Weapon_classes[laser_class].laser_bitmap;
        params.sections[0].tile_factor = 1.0f;
        params.sections[0].frames = 1;
        params.sections[0].fps = 1;

        const vec3d eye = {0.0f, 0.0f, 0.0f};
        gltest::begin_scene(eye, vmd_identity_matrix, 0.5f);
        const vec3d start = {-16.0f, 0.0f, 40.0f};
        const vec3d end = {16.0f, 0.0f, 40.0f};
        beam_render_one(&params, &start, &end, 1.0f);
        gltest::end_scene_view();
        const std::vector<gltest::rgb> pixels = gltest::read_back_buffer();
        ASSERT_EQ(pixels.size(), (size_t)(W * H));

        // Bright near the start, fading towards the end (32 of 40 units of
        // range: a fifth of full alpha).
        const int near_start = red_near(pixels, vec3d{-12.0f, 0.0f, 40.0f});
        const int near_end = red_near(pixels, vec3d{12.0f, 0.0f, 40.0f});
        EXPECT_GT(near_start, 100);
        EXPECT_GT(near_start, near_end);
        EXPECT_GT(red_near(pixels, vec3d{0.0f, 0.0f, 40.0f}), 40);
        // Black well above and below the strip.
        for (float y : {8.0f, -8.0f}) {
            EXPECT_LT(red_near(pixels, vec3d{0.0f, y, 40.0f}, 1), 20) << y;
        }
        r3d_end_frame(__FILE__, __LINE__);
        gr_screen.gf_flip();
        gltest::stop_window();
    });
}
