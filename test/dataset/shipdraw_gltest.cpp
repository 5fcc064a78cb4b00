// The bundled ship models drawn by the real OpenGL renderer. The hardware
// path draws textured faces only, so a model of plain coloured faces would be
// invisible in the game: each model, seen from a few radii away, must cover
// the middle of the picture with lit faces of more than one shade.
#include "bmpman/bmpman.h"
#include "graphics/2d.h"
#include "lighting/lighting.h"
#include "model/model.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "bundled_data.h"
#include "support/gl_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

const int W = 240, H = 180;

// The model's picture: eye at the origin looking along +z, the model ahead
// at 2.2 radii, turned to show its top, side and front, lit from the upper
// left.
std::vector<gltest::rgb> draw(int model, float radius)
{
    gr_screen.gf_set_clear_color(0, 0, 0);
    gr_screen.gf_clear();
    gr_screen.gf_zbuffer_clear(true);
    const vec3d eye = {0, 0, 0};
    r3d_start_frame(1, __FILE__, __LINE__);
    r3d_set_view_matrix(&eye, &vmd_identity_matrix, 0.5f);
    gr_screen.gf_set_projection(r3d_fov, gr_screen.clip_aspect, 1.0f, radius * 10.0f);
    gr_screen.gf_set_view(&eye, &vmd_identity_matrix);
    light_reset();
    vec3d dir = {-0.4f, 0.6f, -0.7f};
    vec3d_normalize(&dir);
    light_add_directional(&dir, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, true);
    const angles a = {0.5f, 0.0f, 2.5f};
    matrix orient;
    matrix_from_angles(&orient, &a);
    const vec3d pos = {0.0f, 0.0f, radius * 2.2f};
    model_render(model, &orient, &pos, 0, -1, -1, nullptr);
    gr_screen.gf_end_view();
    gr_screen.gf_end_projection();
    std::vector<gltest::rgb> pixels = gltest::read_back_buffer();
    r3d_end_frame(__FILE__, __LINE__);
    gr_screen.gf_flip();
    return pixels;
}

}  // namespace

TEST(BundledShipsDrawn, EveryClassModelShowsLitFaces)
{
    dataset::with_files([] {
        gltest::start_window(W, H, 0, 32);
        bm_init();
        model_init();
        for (const char *file : {"kestrel.tof", "heron.tof", "mallard.tof", "ferry.tof", "bastion.tof", "coffer.tof"}) {
            SCOPED_TRACE(file);
            const int model = model_load(file, 0, nullptr, 1);
            ASSERT_GE(model, 0);
            const std::vector<gltest::rgb> pixels = draw(model, model_get_radius(model));
            ASSERT_EQ(pixels.size(), (size_t)W * H);
            int lit = 0;
            std::set<int> shades;
            for (const gltest::rgb &p : pixels) {
                if (p.r + p.g + p.b > 30) {
                    lit++;
                    shades.insert((p.r + p.g + p.b) / 24);
                }
            }
            EXPECT_GT(lit, W * H / 50) << "the model covers part of the picture";
            EXPECT_GE(shades.size(), 3u) << "faces turned differently to the light differ";
            const gltest::rgb &centre = pixels[(size_t)(H / 2) * W + W / 2];
            EXPECT_GT(centre.r + centre.g + centre.b, 30) << "the model is in the middle";
            model_unload(model, 1);
        }
        gltest::stop_window();
    });
}
