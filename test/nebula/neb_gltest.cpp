// One frame of the full nebula drawn by the real OpenGL renderer: the screen
// cleared to the fog colour, a cloud poof in front of the eye adding its
// light, and a lightning bolt made at a known place showing where it
// projects.
#include "bmpman/bmpman.h"
#include "bmpman/bm_test_util.h"
#include "cmdline/cmdline.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "nebula/neb.h"
#include "nebula/neb_internal.h"
#include "render/3d.h"
#include "support/gl_test_util.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

const int W = 320, H = 240;

class NebulaFrame : public ::testing::Test {
protected:
    bmtest::GameTree tree;
    neb2_detail saved_detail = *Neb2_cur_detail;

    void SetUp() override
    {
        Cmdline_nohtl = 0;
        Cmdline_jpgtga = 1;
        Mission_info = mission_info();
        game_mode = GM_NORMAL;
    }
    void TearDown() override
    {
        *Neb2_cur_detail = saved_detail;
        lightning_level_init();
        for (int &h : Neb2_poof_handles) {
            h = -1;
        }
        Num_bolt_types = Num_storm_types = 0;
        Neb2_poof_count = 0;
        Neb2_render_mode = NEB2_RENDER_NONE;
        Neb2_fog_color[0] = NEB2_DEFAULT_FOG_R;
        Neb2_fog_color[1] = NEB2_DEFAULT_FOG_G;
        Neb2_fog_color[2] = NEB2_DEFAULT_FOG_B;
        strcpy(Neb2_texture_name, "Eraseme3");
        Mission_info = mission_info();
        timestamp_reset();
        gltest::stop_window();
        Cmdline_jpgtga = 0;
    }

    void solid(const std::string &name, int size, const char *colour)
    {
        bmtest::run_convert({"-size", std::to_string(size) + "x" + std::to_string(size), std::string("xc:") + colour,
                             "-alpha", "off", "-type", "TrueColor", "-depth", "8", "-orient", "TopLeft",
                             tree.file("data/maps/" + name + ".tga")});
    }

    static vertex project(const vec3d &p)
    {
        vertex v = vertex();
        r3d_rotate_vertex(&v, &p);
        r3d_project_vertex(&v);
        return v;
    }
};

TEST_F(NebulaFrame, FogBackgroundPoofAndBolt)
{
    std::filesystem::create_directories(tree.file("data/maps"));
    tree.write("data/tables/nebula.tbl", "+Nebula: none\n#end\n+Poof: puff\n#end\n");
    tree.write("data/tables/lightning.tbl",
               "#Bolts begin\n$Bolt: test\n+b_scale: 0.3\n+b_shrink: 0.3\n+b_poly_pct: 0.05\n+b_rand: 0\n"
               "+b_add: 2\n+b_strikes: 1\n+b_lifetime: 5000\n+b_noise: 0\n+b_emp: 0 0\n+b_texture: core\n"
               "+b_glow: halo\n+b_bright: 0.2\n#Bolts end\n#Storms begin\n$Storm: s\n+bolt: test\n"
               "+flavor: 0 0 0\n+random_freq: 1000 2000\n+random_count: 1 2\n#Storms end\n");
    solid("puff", 64, "rgb(120,120,120)");
    solid("core", 32, "rgb(255,255,255)");
    solid("halo", 32, "rgb(90,90,90)");
    tree.start();
    gltest::start_window(W, H);
    bm_init();
    neb2_init();
    lightning_init();
    ASSERT_EQ(Neb2_poof_count, 1);
    ASSERT_EQ(Num_bolt_types, 1);

    // A full-nebula mission without a nebula texture keeps the default fog.
    Mission_info.flags |= MISSION_FLAG_FULLNEB;
    Neb2_texture_name[0] = '\0';
    neb2_level_setup();
    ASSERT_EQ(Neb2_render_mode, NEB2_RENDER_HTL);
    ASSERT_GE(Neb2_poof_handles[0], 0);
    lightning_level_init();
    lightning_select_storm("s");
    timestamp_set_ticker(1000);

    const vec3d eye = {0.0f, 0.0f, 0.0f};
    gr_screen.gf_set_clear_color(0, 0, 0);
    gr_screen.gf_clear();
    neb2_render_setup(&eye, &vmd_identity_matrix);
    r3d_start_frame(1, __FILE__, __LINE__);
    r3d_set_view_matrix(&eye, &vmd_identity_matrix, 1.0f);
    gr_screen.gf_set_projection(r3d_fov, gr_screen.clip_aspect, 1.0f, 5000.0f);
    gr_screen.gf_set_view(&eye, &vmd_identity_matrix);

    // The grid is built around the eye (mode 0 builds without drawing); then
    // one poof stays, straight ahead at the distance of full alpha.
    flFrametime = 0.0f;
    Neb2_regen = 1;
    Neb2_render_mode = NEB2_RENDER_NONE;
    neb2_render_poofs();
    Neb2_render_mode = NEB2_RENDER_HTL;
    for (auto &plane : Neb2_grid) {
        for (auto &row : plane) {
            for (neb2_poof &cell : row) {
                cell.bitmap = -1;
            }
        }
    }
    // A small poof, so that the fog shows around it.
    saved_detail = *Neb2_cur_detail;
    Neb2_cur_detail->prad = 40.0f;
    const vec3d poof_at = {0.0f, 40.0f, 150.0f};
    Neb2_grid[0][0][0] = neb2_poof{poof_at, Neb2_poof_handles[0], 0.0f, 0.0f};
    neb2_render_poofs();

    // A bolt across the lower part of the view.
    srand(3);
    const vec3d bolt_start = {-120.0f, -70.0f, 300.0f};
    const vec3d bolt_end = {120.0f, -70.0f, 300.0f};
    lightning_bolt_create(0, &bolt_start, &bolt_end);
    ASSERT_TRUE(Bolts[0].used);
    lightning_render_all();

    const vertex poof_v = project(poof_at);
    const vec3d bolt_mid = {0.0f, -70.0f, 300.0f};
    const vertex bolt_v = project(bolt_mid);
    gr_screen.gf_end_view();
    gr_screen.gf_end_projection();
    r3d_end_frame(__FILE__, __LINE__);

    const std::vector<gltest::rgb> pixels = gltest::read_back_buffer();
    ASSERT_EQ(pixels.size(), (size_t)(W * H));
    auto at = [&](int x, int y) { return pixels[(size_t)(y * W + x)]; };
    auto brightness = [](const gltest::rgb &c) { return c.r + c.g + c.b; };
    const gltest::rgb fog = {NEB2_DEFAULT_FOG_R, NEB2_DEFAULT_FOG_G, NEB2_DEFAULT_FOG_B};

    // The corners are the fog colour.
    for (const auto &corner : {at(2, 2), at(W - 3, 2)}) {
        EXPECT_TRUE(gltest::near(corner, fog, 3)) << corner.r << "," << corner.g << "," << corner.b;
    }

    // The poof adds its light over the fog.
    const gltest::rgb p = at((int)poof_v.sx, (int)poof_v.sy);
    EXPECT_GT(p.r, fog.r + 30) << p.r << "," << p.g << "," << p.b;
    EXPECT_GT(p.g, fog.g + 30);
    EXPECT_GE(p.b, fog.b);

    // The bolt: a bright band where its middle projects, brighter than the
    // fog above and below it.
    ASSERT_FALSE(bolt_v.flags & PF_OVERFLOW);
    int brightest = 0;
    for (int dy = -12; dy <= 12; dy++) {
        const int y = (int)bolt_v.sy + dy;
        if (y >= 0 && y < H) {
            brightest = std::max(brightest, brightness(at((int)bolt_v.sx, y)));
        }
    }
    EXPECT_GT(brightest, brightness(fog) + 60);
    EXPECT_TRUE(gltest::near(at((int)bolt_v.sx, H - 3), fog, 3));
}

}  // namespace
