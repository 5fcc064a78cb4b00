// A 3-D frame over the recording renderer, shared by the render tests: the
// eye at the origin looking down +z, canvas of the size asked for (a square
// one gives view scales of 1).
#ifndef TEST_RENDER_RENDER_FIXTURE_H
#define TEST_RENDER_RENDER_FIXTURE_H

#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "physics/physics.h"
#include "render/3d.h"
#include "render/3d_internal.h"
#include "render/3dclipper.h"
#include "support/recording_renderer.h"

#include <gtest/gtest.h>

#include <cmath>

class RenderFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        Cmdline_nohtl = 0;
        r3d_set_view_roll(0.0f);
        gr_screen = screen_info();
        gr_screen.rendering_to_texture = -1;
        recording_renderer::install();
        while (r3d_instance_depth > 0) {
            r3d_done_instance(0);
        }
        r3d_frame_count = 0;
        r3d_user_plane.active = 0;
        clip_points_in_use = 0;
        open_view(400, 400);
    }
    void TearDown() override
    {
        EXPECT_EQ(clip_points_in_use, 0) << "a temporary clip point was not given back";
        while (r3d_frame_depth() > 0) {
            r3d_end_frame(__FILE__, __LINE__);
        }
        r3d_user_plane.active = 0;
        Cmdline_nohtl = 0;
        r3d_set_view_roll(0.0f);
        gr_screen = screen_info();
    }

    // (Re)opens the frame on a w x h screen with the eye at the origin.
    void open_view(int w, int h, const vec3d *eye = nullptr, const matrix *orient = nullptr, float zoom = 1.0f)
    {
        while (r3d_frame_depth() > 0) {
            r3d_end_frame(__FILE__, __LINE__);
        }
        gr_init_screen(GR_640, GR_STUB, w, h);
        r3d_start_frame(1, __FILE__, __LINE__);
        r3d_set_view_matrix(eye ? eye : &vmd_zero_vector, orient ? orient : &vmd_identity_matrix, zoom);
        recording_renderer::clear();
    }
};

// A view-space vertex with its clip codes.
inline vertex view_vertex(float x, float y, float z)
{
    vertex v = vertex();
    v.x = x;
    v.y = y;
    v.z = z;
    r3d_code_vertex(&v);
    return v;
}

// Compares a vertex's view-space position.
inline ::testing::AssertionResult view_pos_near(const vertex &v, float x, float y, float z, float tol = 1e-5f)
{
    if (std::fabs(v.x - x) <= tol && std::fabs(v.y - y) <= tol && std::fabs(v.z - z) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << v.x << ", " << v.y << ", " << v.z << "), expected (" << x
                                         << ", " << y << ", " << z << ")";
}

// Compares a vertex's screen position.
inline ::testing::AssertionResult screen_pos_near(const vertex &v, float sx, float sy, float tol = 1e-3f)
{
    if (std::fabs(v.sx - sx) <= tol && std::fabs(v.sy - sy) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got screen (" << v.sx << ", " << v.sy << "), expected (" << sx << ", "
                                         << sy << ")";
}

#endif
