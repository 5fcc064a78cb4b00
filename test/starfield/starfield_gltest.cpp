// One frame of the sky drawn by the real OpenGL renderer: our stars, a sun
// with its glow and lens flare, and a background bitmap, each placed at a
// known direction; the back buffer shows each colour where the direction
// projects.
#include "bmpman/bmpman.h"
#include "bmpman/bm_test_util.h"
#include "cmdline/cmdline.h"
#include "globalincs/frameclock.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "lighting/lighting.h"
#include "model/model.h"
#include "render/3d.h"
#include "starfield/starfield.h"
#include "starfield/starfield_internal.h"
#include "support/gl_test_util.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

const int W = 320, H = 240;

// A flare position of 1.0 puts the single glow as far past the screen centre as the sun lies
// before it, which gives the test one spot to check.
const char *const TABLE = "$Bitmap: skyplate\n#end\n"
                          "$Sun: sunball\n$Sunglow: sunhalo\n$SunRGBI: 1 0.6 0.2 1\n"
                          "$Flare:\n+FlareCount: 1\n$FlareTexture1: flaretex\n"
                          "$FlareGlow1:\n+FlareTexture: 0\n+FlarePos: 1.0\n+FlareScale: 2\n#end\n#end\n#end\n";

class SkyFrame : public ::testing::Test {
protected:
    bmtest::GameTree tree;

    void SetUp() override
    {
        // Bitmaps must take the vertex buffer path, and no motion dust may be drawn, since its
        // pixels could be counted as stars.
        Cmdline_nohtl = 0;
        Cmdline_jpgtga = 1;
        Cmdline_nomotiondebris = 1;
    }
    void TearDown() override
    {
        // The tables are globals that outlive the fixture, so they are emptied here. The level and
        // the models go before the window, while there is still a GL context.
        starfield_level_clear(1);
        Starfield_bitmap_table.clear();
        Sun_table.clear();
        model_unload_all();
        gltest::stop_window();
        Cmdline_jpgtga = 0;
        Cmdline_nomotiondebris = 0;
    }

    void solid(const std::string &name, int size, const char *colour)
    {
        // Written without an alpha channel, so the colour read back owes nothing to transparency
        // in the image.
        bmtest::run_convert({"-size", std::to_string(size) + "x" + std::to_string(size), std::string("xc:") + colour,
                             "-alpha", "off", "-type", "TrueColor", "-depth", "8", "-orient", "TopLeft",
                             tree.file("data/maps/" + name + ".tga")});
    }

    // Where a direction lands on the screen of the current view.
    static vertex project(const angles &a)
    {
        // Turns +z by the placement angles, then uses the current view, so this must run between
        // r3d_start_frame and r3d_end_frame. The delta form treats the result as a pure direction,
        // independent of the eye position.
        matrix m;
        matrix_from_angles(&m, &a);
        const vec3d z = {0.0f, 0.0f, 1.0f};
        vec3d dir;
        vec3d_rotate(&dir, &z, &m);
        vertex v = vertex();
        r3d_rotate_delta_vertex(&v, &dir);
        r3d_project_vertex(&v);
        return v;
    }
};

starfield_list_entry item(const char *name, float pitch, float heading, float scale)
{
    starfield_list_entry e;
    // Zeroes every field not set below.
    memset(&e, 0, sizeof(e));
    SAFE_STRCPY(e.name, name);
    e.scale_x = e.scale_y = scale;
    // 3 x 3 patches, which makes 18 triangles for a background bitmap.
    e.div_x = e.div_y = 3;
    e.ang = angles{pitch, 0.0f, heading};
    return e;
}

TEST_F(SkyFrame, SunGlowFlareBitmapAndStarsLandWherePlaced)
{
    // The converter writes straight to this path, so the directory has to exist before the first
    // solid().
    std::filesystem::create_directories(tree.file("data/maps"));
    tree.write("data/tables/stars.tbl", TABLE);
    solid("skyplate", 64, "rgb(0,200,0)");
    solid("sunball", 32, "rgb(255,120,0)");
    solid("sunhalo", 32, "rgb(40,20,0)");
    solid("flaretex", 32, "rgb(0,0,255)");
    tree.start();
    gltest::start_window(W, H);
    bm_init();
    model_init();
    starfield_init();
    ASSERT_EQ(starfield_count(1, 1), 1);

    // One object is offset only in heading and the other only in pitch, which keeps sun, flare and
    // plate apart on the screen.
    const angles sun_angles = {0.0f, 0.0f, -0.35f};
    const angles plate_angles = {0.3f, 0.0f, 0.0f};
    const starfield_list_entry sun = item("sunball", sun_angles.p, sun_angles.h, 2.0f);
    const starfield_list_entry plate = item("skyplate", plate_angles.p, plate_angles.h, 1.0f);
    ASSERT_EQ(starfield_add_sun(&sun), 1);
    ASSERT_EQ(starfield_add_bitmap(&plate), 1);
    // -1 means no buffer.
    ASSERT_GE(Bitmap_vertex_buffer, 0);
    // A fixed seed keeps the star layout, and so the count at the end, repeatable.
    srand(3);
    starfield_create_stars();
    Num_stars = 2000;
    // Level 4 draws all 2000 stars; level 2 would draw 1000.
    Detail.star_count = 4;

    gr_screen.gf_set_clear_color(0, 0, 0);
    gr_screen.gf_clear();
    const vec3d eye = {0, 0, 0};
    r3d_start_frame(1, __FILE__, __LINE__);
    r3d_set_view_matrix(&eye, &vmd_identity_matrix, 0.75f);
    // The GL matrices must describe the same eye and orientation as the r3d view, or the projected
    // points would not match the drawn pixels.
    gr_screen.gf_set_projection(r3d_fov, gr_screen.clip_aspect, 1.0f, 5000.0f);
    gr_screen.gf_set_view(&eye, &vmd_identity_matrix);
    // Leaves the sun as the only source of the global light counted below.
    light_reset();
    starfield_draw(1, 1, 0, 0, 0, flFrametime);
    // starfield_draw leaves out the glow and flare; drawn afterwards, they blend over the sun.
    starfield_draw_sun_glow(0);
    const vertex sun_at = project(sun_angles);
    const vertex plate_at = project(plate_angles);
    gr_screen.gf_end_view();
    gr_screen.gf_end_projection();
    r3d_end_frame(__FILE__, __LINE__);

    const std::vector<gltest::rgb> pixels = gltest::read_back_buffer();
    ASSERT_EQ(pixels.size(), (size_t)(W * H));
    // Truncates to whole pixels: (160.7, 120.2) reads index 120 * 320 + 160 = 38560. There is no
    // bounds check, so the point must lie on the screen.
    auto at = [&](float x, float y) { return pixels[(size_t)((int)y * W + (int)x)]; };

    EXPECT_EQ(Num_suns_drawn, 1);
    EXPECT_EQ(light_get_global_count(), 1);

    // The sun: its orange under the halo, at its projected place.
    ASSERT_FALSE(sun_at.flags & PF_OVERFLOW);
    const gltest::rgb s = at(sun_at.sx, sun_at.sy);
    EXPECT_GT(s.r, 200) << s.r << "," << s.g << "," << s.b;
    EXPECT_GT(s.g, 80);
    EXPECT_LT(s.b, 60);

    // The flare: blue at the mirror image of the sun through the centre.
    const float fx = sun_at.sx + 2.0f * ((float)W * 0.5f - sun_at.sx);
    // For example, a sun at x = 240 mirrors to 240 + 2 * (160 - 240) = 80.
    const float fy = sun_at.sy + 2.0f * ((float)H * 0.5f - sun_at.sy);
    const gltest::rgb f = at(fx, fy);
    EXPECT_GT(f.b, 200) << f.r << "," << f.g << "," << f.b;
    EXPECT_LT(f.r, 80);

    // The bitmap: green at its placed direction, and nowhere near the sun.
    ASSERT_FALSE(plate_at.flags & PF_OVERFLOW);
    const gltest::rgb p = at(plate_at.sx, plate_at.sy);
    EXPECT_GT(p.g, 150) << p.r << "," << p.g << "," << p.b;
    EXPECT_LT(p.r, 80);
    EXPECT_LT(p.b, 80);
    // The plate's own green is 200, so a plate covering the sun would fail here, while the sun's
    // 120 leaves room for the halo.
    EXPECT_LT(at(sun_at.sx, sun_at.sy).g, 200);

    // Stars: many small whitish points away from the three objects.
    int stars = 0;
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            const float ds = std::hypot(x - sun_at.sx, y - sun_at.sy);
            const float df = std::hypot(x - fx, y - fy);
            const float dp = std::hypot(x - plate_at.sx, y - plate_at.sy);
            // Skips a disc around each object, so that their edges and blended pixels are not
            // taken for stars.
            if (ds < 60 || df < 40 || dp < 60) {
                continue;
            }
            const gltest::rgb c = pixels[(size_t)(y * W + x)];
            // Needs light in all three channels, which rules out pure orange, green or blue; dim
            // stars are missed too.
            if (c.r > 60 && c.g > 60 && c.b > 60 && std::abs(c.r - c.b) < 80) {
                stars++;
            }
        }
    }
    // Counts pixels, not stars. The bound is far below 2000 because only stars inside the view can
    // reach the screen.
    EXPECT_GT(stars, 50);
}

}  // namespace
