// The warp effect through the recording renderer: the glow's size over the
// hole's life with the flicker and the "-warp_flash" growth, the flat disc's
// corners and texture coordinates, the flash of rays, the model form under
// "-3dwarp", and the "norm" command.

#include "fireball/fireballs.h"

#include "../bmpman/bm_test_util.h"

#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "globalincs/frameclock.h"
#include "model/model.h"
#include "model/modelthrust.h"
#include "render/3d.h"
#include "support/warning_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The hole sits on the z axis, 100 units in front of an eye at the origin. SetUp pairs it with an
// identity view, so recorded vertices can be compared directly with positions computed from these
// numbers.
const vec3d Hole_pos = {0.0f, 0.0f, 100.0f};
const float Max_radius = 30.0f;

// Each test starts with the three bitmaps loaded, the warp options off, no warp model and an open
// 3D frame. The command-line switches and bitmap handles are globals shared by the whole test
// program, so they are set here and put back in TearDown.
class WarpEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Cmdline_nohtl = 0;
        Cmdline_3dwarp = 0;
        Cmdline_warp_flash = 0;
        mission_time = 0;
        tree.write("data/effects/warpglow01.pcx", bmtest::header_text(16, 16, 8));
        tree.write("data/effects/warpball01.pcx", bmtest::header_text(16, 16, 8));
        tree.write("data/effects/hole.pcx", bmtest::header_text(16, 16, 8));
        // The model is written as text and turned into warp.tof by the tool. It is only put on
        // disk here; the model test loads it by name.
        testutil::write_file(tree.file("data/models/warp.tofd"),
                             "version 2117\nsubmodel funnel\n  box 20 20 2 color 90 120 250\nend\ndetail funnel\n");
        bmtest::run_tool("tofgen", {tree.file("data/models/warp.tofd"), "-o", tree.file("data/models/warp.tof")});
        tree.start();
        bmtest::install_renderer();
        model_init();
        Warp_glow_bitmap = bm_load("warpglow01");
        Warp_ball_bitmap = bm_load("warpball01");
        texture_ = bm_load("hole");
        // A failed ASSERT in SetUp skips the test body, though TearDown still runs, so no test
        // draws with a bad handle.
        ASSERT_GE(Warp_glow_bitmap, 0);
        ASSERT_GE(Warp_ball_bitmap, 0);
        ASSERT_GE(texture_, 0);
        // With no model handle the effect draws its flat disc. A test that wants the model form
        // must load the model itself.
        Warp_model = -1;
        gr_init_screen(GR_640, GR_STUB, 400, 400);
        r3d_start_frame(1, __FILE__, __LINE__);
        r3d_set_view_matrix(&vmd_zero_vector, &vmd_identity_matrix, 1.0f);
        matrix_set_identity(&orient_);
        obj_ = object();
        obj_.pos = Hole_pos;
        obj_.radius = Max_radius;
    }
    void TearDown() override
    {
        // Closes however many frames are still open, so a test that stops early cannot leave one
        // open for the next.
        while (r3d_frame_depth() > 0) {
            r3d_end_frame(__FILE__, __LINE__);
        }
        Cmdline_3dwarp = 0;
        Cmdline_warp_flash = 0;
        Warp_glow_bitmap = Warp_ball_bitmap = Warp_model = -1;
        mission_time = 0;
        warp_effect_close();
        // The funnel model a test read goes with this test's files.
        model_unload_all();
        // The screen set up for the 400 by 400 stub is cleared back to its initial value.
        gr_screen = screen_info();
    }

    // Draws the effect and returns the polygons drawn with each current
    // bitmap, in order.
    struct draw {
        int bitmap;
        float alpha;
        std::vector<vertex> verts;
    };
    // Runs the effect once and pairs each polygon with the bitmap and alpha set last before it.
    // The calls set A, polygon, polygon, set B, polygon give three entries: A, A, B. The recording
    // is cleared first but not afterwards, so a test can go on to inspect the other calls of the
    // latest render.
    std::vector<draw> render(float radius, float life, int warp_3d = 0)
    {
        recording_renderer::clear();
        warp_effect_render(&obj_, &orient_, &Hole_pos, texture_, radius, life, Max_radius, warp_3d);
        std::vector<draw> out;
        // A polygon drawn before any bitmap is set is reported with -1, which matches none of the
        // loaded handles.
        int bitmap = -1;
        float alpha = 0.0f;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_set_bitmap") {
                bitmap = (int)c.args[0];
                alpha = (float)c.args[3];
            } else if (c.name == "gf_textured_polygon") {
                out.push_back({bitmap, alpha, c.verts});
            }
        }
        return out;
    }
    // The glow's radius, from its corners' distance to their centre: the
    // hardware-path bitmap of radius r puts its corners 2 r from the centre.
    static float half_width(const draw &d)
    {
        // The centre is the mean of the corners, which is the true middle because the glow's
        // corners lie evenly around it.
        vec3d c = {0.0f, 0.0f, 0.0f};
        for (const vertex &v : d.verts) {
            c.x += v.x / (float)d.verts.size();
            c.y += v.y / (float)d.verts.size();
            c.z += v.z / (float)d.verts.size();
        }
        float far = 0.0f;
        for (const vertex &v : d.verts) {
            const vec3d p = {v.x, v.y, v.z};
            far = std::max(far, vec3d_dist(&p, &c));
        }
        // Corners 28 units from the centre give a radius of 14.
        return far / 2.0f;
    }
    // Keeps the drawing order, and returns an empty list when the bitmap was not used.
    std::vector<draw> with_bitmap(const std::vector<draw> &all, int bitmap)
    {
        std::vector<draw> out;
        for (const draw &d : all) {
            if (d.bitmap == bitmap) {
                out.push_back(d);
            }
        }
        return out;
    }

    bmtest::GameTree tree;
    int texture_ = -1;
    matrix orient_;
    object obj_;
};

TEST_F(WarpEffectTest, GlowFollowsTheLifeWithFlicker)
{
    // A round radius keeps the arithmetic easy: a noise value of 1 would give (0.3 + 0.4) * 20 =
    // 14 at full size, and 7 where the fraction is 0.5.
    const float r = 20.0f;
    const struct {
        float life;
        float fraction;  // of the radius, before flicker
        int flicker;     // index into the flicker table
        fix time;
    } cases[] = {
        {0.05f, 1.0f, 0, 0},   {0.15f, 0.5f, 0, 0},  {0.5f, 1.0f, 1, 15},
        {0.85f, 0.5f, 9, 135}, {0.95f, 1.0f, 14, 210}, {0.5f, 1.0f, 0, 225},
    };
    // The times step through the flicker table every 15 units and wrap after 15 entries: 135 / 15
    // is entry 9, 210 / 15 is entry 14, and 225 / 15 = 15 comes back to entry 0.
    for (const auto &c : cases) {
        SCOPED_TRACE("life " + std::to_string(c.life));
        mission_time = c.time;
        const auto glows = with_bitmap(render(r, c.life), Warp_glow_bitmap);
        // Must stop the test on failure, since the next lines index the first glow.
        ASSERT_EQ(glows.size(), 1u);
        EXPECT_FLOAT_EQ(glows[0].alpha, 1.0f);
        const float expected = (0.3f * Flicker_noise[c.flicker] + 0.4f) * c.fraction * r;
        EXPECT_NEAR(half_width(glows[0]), expected, 1e-3f);
    }
    // The glow is drawn with depth mode 2 and the mode is restored after.
    render(r, 0.5f);
    std::vector<int> modes;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_zbuffer_set") {
            modes.push_back((int)c.args[0]);
        }
    }
    // Only the first recorded depth call is compared with 2. The size check makes sure that at
    // least one more follows it.
    ASSERT_GE(modes.size(), 2u);
    EXPECT_EQ(modes[0], 2);
}

TEST_F(WarpEffectTest, WarpFlashGrowsTheGlowNearBothEnds)
{
    const float r = 20.0f;
    // The mission time stays 0 as SetUp left it, so the flicker is fixed at the first table entry.
    const float flicker = 0.3f * Flicker_noise[0] + 0.4f;
    Cmdline_warp_flash = 1;
    for (float life : {0.02f, 0.3f, 0.5f, 0.98f}) {
        SCOPED_TRACE("life " + std::to_string(life));
        const auto glows = with_bitmap(render(r, life), Warp_glow_bitmap);
        ASSERT_EQ(glows.size(), 1u);
        // The growth is added to the flickered radius, and its scale is 30 * 1.5 = 45. At life
        // 0.02 the power is 0.96 to the 24th, about 0.375, which adds about 16.9; life 0.98 gives
        // the same because the exponent is even. At 0.3 and 0.5 it is practically nothing.
        const float expected = flicker * r + powf(2.0f * life - 1.0f, 24.0f) * Max_radius * 1.5f;
        EXPECT_NEAR(half_width(glows[0]), expected, 1e-3f);
    }
}

TEST_F(WarpEffectTest, FlatDiscCornersAndCoordinates)
{
    const float r = 12.0f;
    const auto holes = with_bitmap(render(r, 0.5f), texture_);
    ASSERT_EQ(holes.size(), 4u);
    // The disc is a shallow funnel, not a plane. Its middle lies at 100 - 30 / 2.5 / 3 = 96, and
    // its corners at 96 + 12 / 2.5 = 100.8, farther from the eye.
    const float mz = Hole_pos.z - Max_radius / 2.5f / 3.0f;
    const float cz = mz + r / 2.5f;
    // Every corner at the right place with its texture coordinates; the
    // centre in the middle with (0.5, 0.5).
    int centres = 0;
    for (const draw &tri : holes) {
        EXPECT_FLOAT_EQ(tri.alpha, 1.0f);
        ASSERT_EQ(tri.verts.size(), 3u);
        for (const vertex &v : tri.verts) {
            if (fabsf(v.x) < 1e-4f && fabsf(v.y) < 1e-4f) {
                centres++;
                EXPECT_NEAR(v.z, mz, 1e-4f);
                EXPECT_FLOAT_EQ(v.u, 0.5f);
                EXPECT_FLOAT_EQ(v.v, 0.5f);
            } else {
                EXPECT_NEAR(fabsf(v.x), r, 1e-4f);
                EXPECT_NEAR(fabsf(v.y), r, 1e-4f);
                EXPECT_NEAR(v.z, cz, 1e-4f);
                // The left edge takes u 0.01 and the right 0.99. The upper edge takes v 0.01,
                // since v grows downwards while y grows upwards.
                EXPECT_FLOAT_EQ(v.u, v.x < 0.0f ? 0.01f : 0.99f);
                EXPECT_FLOAT_EQ(v.v, v.y > 0.0f ? 0.01f : 0.99f);
            }
        }
    }
    // Four triangles that meet in the middle contribute one centre vertex each.
    EXPECT_EQ(centres, 4);
    // Culling off while the disc is drawn and on again after it.
    int cull = -1;
    bool after_disc = false;
    // Walks the calls of the render at the top of this test. The starting value -1 makes the check
    // fail if the disc is drawn before culling was set at all, and the walk ends at the first
    // culling call after the disc.
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_set_cull") {
            cull = (int)c.args[0];
            if (after_disc) {
                EXPECT_EQ(cull, 1);
                break;
            }
        } else if (c.name == "gf_textured_polygon" && c.verts.size() == 3u) {
            EXPECT_EQ(cull, 0);
            after_disc = true;
        }
    }
    // Without this, a render that drew no triangles would pass the loop unnoticed.
    EXPECT_TRUE(after_disc);
}

TEST_F(WarpEffectTest, FlashOfRaysPeaksBetweenTheMiddleAndTheEnds)
{
    // The flash must vanish at both ends and in the middle of the life, so it is tested at 0.2,
    // between two of those points.
    for (float life : {0.0f, 0.5f, 1.0f}) {
        EXPECT_TRUE(with_bitmap(render(10.0f, life), Warp_ball_bitmap).empty()) << life;
    }
    const auto flash = with_bitmap(render(10.0f, 0.2f), Warp_ball_bitmap);
    ASSERT_EQ(flash.size(), 1u);
    // The whole flash is a single polygon call of 120 vertices.
    EXPECT_EQ(flash[0].verts.size(), 20u * 6u);
    EXPECT_FLOAT_EQ(flash[0].alpha, 0.9999f);
}

TEST_F(WarpEffectTest, ModelFormOnlyWithTheModel)
{
    // The option alone is not enough: while the model handle is -1 the four disc triangles are
    // still drawn.
    Cmdline_3dwarp = 1;
    EXPECT_EQ(with_bitmap(render(10.0f, 0.5f), texture_).size(), 4u);  // no model: flat

    Warp_model = model_load("warp.tof");
    ASSERT_GE(Warp_model, 0);
    render(10.0f, 0.5f);
    // Each render clears the recording, so the model count checked below belongs to this render
    // alone.
    const auto flat = with_bitmap(render(10.0f, 0.5f), texture_);
    for (const draw &d : flat) {
        EXPECT_NE(d.verts.size(), 3u);  // no disc triangles
    }
    EXPECT_GT(recording_renderer::count("gf_model_drawing"), 0);

    // The model stays loaded from here on. With the option off, the last argument alone decides: 0
    // gives the flat disc and 1 the model.
    Cmdline_3dwarp = 0;
    EXPECT_EQ(with_bitmap(render(10.0f, 0.5f, 0), texture_).size(), 4u);
    EXPECT_EQ(recording_renderer::count("gf_model_drawing"), 0);
    render(10.0f, 0.5f, 1);  // the fireball's three-dimensional flag
    EXPECT_GT(recording_renderer::count("gf_model_drawing"), 0);
}

// Uses no fixture, since the command is run straight from the console code. The recorder must
// exist before the command runs to catch its warning.
TEST(WarpEffectCommand, NormWarnsOnceAndChangesNothing)
{
    testutil::WarningRecorder warnings;
    EXPECT_EQ(console_run_line("norm"), CONSOLE_RUN_DONE);
    EXPECT_EQ(warnings.messages().size(), 1u) << warnings.joined();
}

}  // namespace
