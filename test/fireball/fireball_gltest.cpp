// One frame drawn by the real OpenGL renderer with a medium explosion and an
// open warp hole in front of the camera: the back buffer shows the
// explosion's red where its centre projects and the hole's blue where the
// hole's does, and black between them.
#include "fireball/fireballs.h"

#include "bmpman/bm_test_util.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "fireball/fireballs_internal.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "model/model.h"
#include "object/object.h"
#include "render/3d.h"
#include "support/gl_test_util.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

const int W = 320, H = 240;

class FireballFrame : public ::testing::Test {
protected:
    bmtest::GameTree tree;

    void SetUp() override
    {
        Cmdline_nohtl = 0;
        Detail_toggles = ~0;
        obj_init();
        for (fireball &fb : Fireballs) {
            fb.objnum = -1;
        }
        Num_fireballs = 0;
        memset(Fireball_types, 0, sizeof(Fireball_types));
        Warp_glow_bitmap = Warp_ball_bitmap = Warp_model = -1;
    }
    void TearDown() override
    {
        obj_init();
        for (fireball &fb : Fireballs) {
            fb.objnum = -1;
        }
        Num_fireballs = 0;
        memset(Fireball_types, 0, sizeof(Fireball_types));
        gltest::stop_window();
    }

    // A solid animation of frames frames under data/effects.
    void solid_anim(const std::string &name, const bmtest::rgb &colour, int frames, int fps)
    {
        std::vector<std::string> args = {"-o", tree.file("data/effects/" + name + ".ani"), "--fps",
                                         std::to_string(fps)};
        std::filesystem::create_directories(tree.file("data/effects"));
        for (int i = 0; i < frames; i++) {
            args.push_back(bmtest::make_frame(tree, name + std::to_string(i), 32, 32, colour, colour));
        }
        bmtest::run_tool("anigen", args);
    }
    void define(int type, const char *name)
    {
        fireball_lod *lod = &Fireball_types[type].lod[0];
        Fireball_types[type].lod_count = 1;
        SAFE_STRCPY(lod->filename, name);
        lod->bitmap_id = bm_load_animation(name, &lod->num_frames, &lod->fps, 0, CF_TYPE_ANY);
        ASSERT_GE(lod->bitmap_id, 0) << name;
    }
};

TEST_F(FireballFrame, ExplosionAndWarpHoleShowTheirColoursWhereTheyProject)
{
    solid_anim("boomred", {255, 40, 0}, 4, 8);
    solid_anim("holeblue", {0, 60, 255}, 4, 8);
    tree.start();
    gltest::start_window(W, H);
    bm_init();
    model_init();
    define(FIREBALL_EXPLOSION_MEDIUM, "boomred");
    define(FIREBALL_WARP, "holeblue");

    const vec3d eye = {0.0f, 0.0f, 0.0f};
    r3d_eye_position = eye;
    r3d_eye_matrix = vmd_identity_matrix;
    const vec3d boom_pos = {-30.0f, 0.0f, 150.0f};
    const vec3d hole_pos = {35.0f, 0.0f, 150.0f};
    matrix facing = vmd_identity_matrix;  // the hole opens toward the camera
    vec3d_scale(&facing.fvec, -1.0f);
    vec3d_scale(&facing.rvec, -1.0f);
    const int boom = fireball_create(&boom_pos, FIREBALL_EXPLOSION_MEDIUM, -1, 12.0f);
    const int hole = fireball_create(&hole_pos, FIREBALL_WARP, -1, 15.0f, 0, nullptr, 10.0f, -1, &facing);
    ASSERT_GE(boom, 0);
    ASSERT_GE(hole, 0);
    fireball_process_post(&obj_array[boom], 0.1f);
    fireball_process_post(&obj_array[hole], 4.0f);  // open to its full radius

    gr_screen.gf_set_clear_color(0, 0, 0);
    gr_screen.gf_clear();
    r3d_start_frame(1, __FILE__, __LINE__);
    r3d_set_view_matrix(&eye, &vmd_identity_matrix, 0.75f);
    gr_screen.gf_set_projection(r3d_fov, gr_screen.clip_aspect, 1.0f, 5000.0f);
    gr_screen.gf_set_view(&eye, &vmd_identity_matrix);
    fireball_render(&obj_array[boom]);
    fireball_render(&obj_array[hole]);
    vertex boom_at = vertex(), hole_at = vertex(), between = vertex();
    r3d_rotate_vertex(&boom_at, &boom_pos);
    r3d_project_vertex(&boom_at);
    // The disc is drawn around a centre pulled back by a ninth of the radius.
    vec3d hole_centre = hole_pos;
    vec3d_add_scaled(&hole_centre, &facing.fvec, 15.0f / -2.5f / 3.0f);
    r3d_rotate_vertex(&hole_at, &hole_centre);
    r3d_project_vertex(&hole_at);
    const vec3d gap = {0.0f, 60.0f, 150.0f};
    r3d_rotate_vertex(&between, &gap);
    r3d_project_vertex(&between);
    gr_screen.gf_end_view();
    gr_screen.gf_end_projection();
    r3d_end_frame(__FILE__, __LINE__);

    const std::vector<gltest::rgb> pixels = gltest::read_back_buffer();
    ASSERT_EQ(pixels.size(), (size_t)(W * H));
    auto at = [&](const vertex &v) { return pixels[(size_t)((int)v.sy * W + (int)v.sx)]; };
    ASSERT_FALSE(boom_at.flags & PF_OVERFLOW);
    ASSERT_FALSE(hole_at.flags & PF_OVERFLOW);

    const gltest::rgb b = at(boom_at);
    EXPECT_GT(b.r, 200) << b.r << "," << b.g << "," << b.b;
    EXPECT_LT(b.b, 60);
    // The hole's frame lands 8 pixels off its centre too: a quarter of the
    // way out from the centre, where the disc's texture is solid.
    vertex off = hole_at;
    off.sy += 8.0f;
    for (const vertex &v : {hole_at, off}) {
        const gltest::rgb h = at(v);
        EXPECT_GT(h.b, 200) << h.r << "," << h.g << "," << h.b;
        EXPECT_LT(h.r, 60);
    }
    const gltest::rgb g = at(between);
    EXPECT_LT(g.r + g.g + g.b, 30) << g.r << "," << g.g << "," << g.b;
}

}  // namespace
