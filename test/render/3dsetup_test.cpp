/*
 * Tests the state behind a 3D frame: canvas scale, view matrix, nested object instances and the
 * user clip plane. A frame start takes the canvas from the clip window of gr_screen,
 * r3d_set_view_matrix builds the scaled view from it, and each instance then moves the eye into an
 * object's frame until it is closed again. The tests read the module's globals directly and use
 * the recording renderer to check which calls go out. The order matters: the frame comes first,
 * then the view, then instances or a clip plane, with closes matching opens.
 */
#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "render/3d.h"
#include "render/3d_internal.h"
#include "support/recording_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compares the three components one by one, so a failure names the axis that is off.
void expect_vec(const vec3d &v, float x, float y, float z, float tol = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// A quarter turn to the right about up (heading 90 degrees), written out:
// right (0, 0, -1), up (0, 1, 0), forward (1, 0, 0).
const matrix QUARTER_ABOUT_UP = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
// A quarter turn about right (pitch -90 degrees: the nose comes up):
// right (1, 0, 0), up (0, 0, -1), forward (0, 1, 0).
const matrix QUARTER_ABOUT_RIGHT = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};

// Fixture with a 640 x 480 screen, the recording renderer and the hardware path on. It opens no
// frame itself, because several tests check what the frame start does.
class View3d : public ::testing::Test {
protected:
    void SetUp() override
    {
        Cmdline_nohtl = 0;
        gr_screen = screen_info();
        gr_init_screen(GR_640, GR_STUB, 640, 480);
        gr_screen.rendering_to_texture = -1;
        recording_renderer::install();
        // Instances are closed through the real call, which restores the saved view step by step.
        // The 0 keeps the renderer out of it.
        while (r3d_instance_depth > 0) {
            r3d_done_instance(0);
        }
        r3d_frame_count = 0;
        r3d_user_plane.active = 0;
        // Cleared last, so that a test sees only the calls it causes itself.
        recording_renderer::clear();
    }
    void TearDown() override
    {
        // Many tests leave their frame open, and some open a second one inside it, so frames are
        // closed until the depth is 0.
        while (r3d_frame_depth() > 0) {
            r3d_end_frame(__FILE__, __LINE__);
        }
        Cmdline_nohtl = 0;
        gr_screen = screen_info();
    }

    // A frame with the eye at the origin looking down +z at zoom 1.
    void open_view()
    {
        r3d_start_frame(1, __FILE__, __LINE__);
        r3d_set_view_matrix(&vmd_zero_vector, &vmd_identity_matrix, 1.0f);
        // Drops the calls made by the frame start, so the tests can compare the whole call list
        // with what they did afterwards.
        recording_renderer::clear();
    }
};

}  // namespace

TEST_F(View3d, StartFrameSetsCanvasFromTheClipWindow)
{
    // The plane and the clip point count start with stale values to show that the frame calls
    // reset them.
    r3d_user_plane.active = 1;
    clip_points_in_use = 3;
    r3d_start_frame(1, __FILE__, __LINE__);
    EXPECT_EQ(r3d_frame_depth(), 1);
    EXPECT_EQ(r3d_user_plane.active, 0);
    EXPECT_EQ(r3d_canvas_width, 640);
    EXPECT_EQ(r3d_canvas_height, 480);
    EXPECT_FLOAT_EQ(r3d_canvas_half_width, 320.0f);
    EXPECT_FLOAT_EQ(r3d_canvas_half_height, 240.0f);
    expect_vec(r3d_canvas_scale, 1.0f, 1.3333333f, 1.0f);
    EXPECT_EQ(recording_renderer::names(), (std::vector<std::string>{"gf_end_clip_plane", "gf_zbuffer_clear"}));
    // The argument of the frame start is passed on to the depth buffer clear. The nested frame
    // below makes the same two calls again, so its clear is at index 3 and carries 0.
    EXPECT_EQ(recording_renderer::calls()[1].args, (std::vector<double>{1}));

    r3d_start_frame(0, __FILE__, __LINE__);
    EXPECT_EQ(r3d_frame_depth(), 2);
    EXPECT_EQ(recording_renderer::calls()[3].args, (std::vector<double>{0}));
    r3d_end_frame(__FILE__, __LINE__);
    r3d_end_frame(__FILE__, __LINE__);
    EXPECT_EQ(r3d_frame_depth(), 0);
    EXPECT_EQ(clip_points_in_use, 0);
}

TEST_F(View3d, CanvasScaleTable)
{
    struct canvas_case {
        int w, h;
        float aspect;
        float sx, sy;
    };
    // With s = aspect * height / width, a positive s gives a y scale of 1 / s: 640 x 480 has s =
    // 0.75 and y = 1.333, and 800 x 400 with aspect 2 has s = 1 and y = 1. For zero or below there
    // is no such division; s itself becomes the x scale and y stays 1.
    const canvas_case cases[] = {
        {640, 480, 1.0f, 1.0f, 1.3333333f},
        {1024, 768, 1.0f, 1.0f, 1.3333333f},
        {480, 640, 1.0f, 1.0f, 0.75f},
        {800, 400, 1.0f, 1.0f, 2.0f},
        {800, 400, 2.0f, 1.0f, 1.0f},
        // A non-positive s puts it in x.
        {800, 400, -1.0f, -0.5f, 1.0f},
        {800, 400, 0.0f, 0.0f, 1.0f},
    };
    for (const canvas_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " aspect " + std::to_string(c.aspect));
        gr_screen.clip_width = c.w;
        gr_screen.clip_height = c.h;
        gr_screen.aspect = c.aspect;
        r3d_start_frame(1, __FILE__, __LINE__);
        expect_vec(r3d_canvas_scale, c.sx, c.sy, 1.0f);
        r3d_end_frame(__FILE__, __LINE__);
    }
}

TEST_F(View3d, NoHtlKeepsTheRendererOutOfTheFrame)
{
    Cmdline_nohtl = 1;
    r3d_start_frame(1, __FILE__, __LINE__);
    // Compared with the hardware path, the call that ends the clip plane is gone, while the depth
    // buffer is still cleared.
    EXPECT_EQ(recording_renderer::names(), (std::vector<std::string>{"gf_zbuffer_clear"}));
}

TEST_F(View3d, ViewMatrixForChosenZooms)
{
    struct zoom_case {
        float zoom;
        float fov;
        float right, up, forward;  // scale of each row on a 640 x 480 canvas
    };
    // The field of view is the zoom times 1.3962634. Up to zoom 1 the forward row is scaled by the
    // zoom; above it the right and up rows are divided instead, so zoom 2 gives 1 / 2 and 1.3333 /
    // 2 = 0.6667. No row is therefore scaled up by the zoom.
    const zoom_case cases[] = {
        {1.0f, 1.3962634f, 1.0f, 1.3333333f, 1.0f},
        {0.5f, 0.6981317f, 1.0f, 1.3333333f, 0.5f},
        {0.75f, 1.0471976f, 1.0f, 1.3333333f, 0.75f},
        {2.0f, 2.7925268f, 0.5f, 0.6666667f, 1.0f},
    };
    r3d_start_frame(1, __FILE__, __LINE__);
    const vec3d eye = {1, 2, 3};
    for (const zoom_case &c : cases) {
        SCOPED_TRACE(c.zoom);
        r3d_set_view_matrix(&eye, &QUARTER_ABOUT_UP, c.zoom);
        EXPECT_FLOAT_EQ(r3d_zoom, c.zoom);
        EXPECT_NEAR(r3d_fov, c.fov, 1e-6f);
        expect_vec(r3d_view_scale, c.right, c.up, c.forward);
        // The scale applies to whole rows: the right row of the turned eye is (0, 0, -1), so it
        // becomes (0, 0, -right).
        expect_vec(r3d_view_matrix.rvec, 0, 0, -c.right);
        expect_vec(r3d_view_matrix.uvec, 0, c.up, 0);
        expect_vec(r3d_view_matrix.fvec, c.forward, 0, 0);
        // The eye itself stays unscaled.
        expect_vec(r3d_eye_matrix.rvec, 0, 0, -1);
        expect_vec(r3d_eye_matrix.fvec, 1, 0, 0);
        expect_vec(r3d_eye_position, 1, 2, 3);
        // With no instance open, the view position and the eye position are the same. Opening an
        // instance changes the view position, as the next tests show.
        expect_vec(r3d_view_position, 1, 2, 3);
    }
    // The view code does not talk to the renderer.
    recording_renderer::clear();
    r3d_set_view_matrix(&eye, &vmd_identity_matrix, 1.0f);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(View3d, InstanceMovesTheEyeIntoTheObjectFrame)
{
    open_view();
    const vec3d pos = {0, 0, 10};
    r3d_start_instance_matrix(&pos, &vmd_identity_matrix, 0);
    EXPECT_EQ(r3d_instance_depth, 1);
    // Seen from an object 10 ahead, the eye is 10 behind. The origin keeps the object's place in
    // the world, and closing the instance brings both back to zero.
    expect_vec(r3d_view_position, 0, 0, -10);
    expect_vec(r3d_instance_origin, 0, 0, 10);
    EXPECT_TRUE(recording_renderer::calls().empty());
    r3d_done_instance(0);
    EXPECT_EQ(r3d_instance_depth, 0);
    expect_vec(r3d_view_position, 0, 0, 0);
    expect_vec(r3d_instance_origin, 0, 0, 0);
}

TEST_F(View3d, NestedInstancesComposeTheirFrames)
{
    open_view();
    const vec3d pos1 = {0, 0, 10}, pos2 = {1, 0, 0};
    r3d_start_instance_matrix(&pos1, &QUARTER_ABOUT_UP, 0);
    // World +x is the object's forward: the view's right row reads (0, 0, 1).
    expect_vec(r3d_view_matrix.rvec, 0, 0, 1);
    // The eye at the world origin, 10 behind the object's origin along world z,
    // lies on the object's right side: (10, 0, 0) in its frame.
    expect_vec(r3d_view_position, 10, 0, 0);

    // A null orientation leaves the outer turn as it was, so only the position changes: 10 - 1 = 9
    // along world z. With no second turn the hardware frame and the instance frame agree;
    // HardwareFrameComposesInTheOtherOrder shows where they part.
    r3d_start_instance_matrix(&pos2, nullptr, 0);
    // (1, 0, 0) in the turned frame is (0, 0, -1) in the world.
    expect_vec(r3d_instance_origin, 0, 0, 9);
    expect_vec(r3d_hw_instance_origin, 0, 0, 9);
    expect_vec(r3d_instance_orient.rvec, 0, 0, -1);
    expect_vec(r3d_hw_instance_orient.rvec, 0, 0, -1);
    r3d_done_instance(0);
    r3d_done_instance(0);
    expect_vec(r3d_view_position, 0, 0, 0);
}

TEST_F(View3d, HardwareFrameComposesInTheOtherOrder)
{
    open_view();
    // Null positions leave the origin alone, so the test looks at orientation only. Two turns
    // about different axes are needed, since the order of turns about one axis would not show.
    r3d_start_instance_matrix(nullptr, &QUARTER_ABOUT_UP, 0);
    r3d_start_instance_matrix(nullptr, &QUARTER_ABOUT_RIGHT, 0);
    // The pitch inside the turned frame: the inner forward (0, 1, 0) stays
    // world up, the inner up (0, 0, -1) becomes world -x.
    expect_vec(r3d_instance_orient.fvec, 0, 1, 0);
    expect_vec(r3d_instance_orient.uvec, -1, 0, 0);
    // The inner right (1, 0, 0) is the outer frame's right, which is (0, 0, -1) in the world.
    expect_vec(r3d_instance_orient.rvec, 0, 0, -1);
    // The hardware frame applies them the other way round: the turn about up
    // inside the pitched frame.
    expect_vec(r3d_hw_instance_orient.rvec, 0, -1, 0);
    expect_vec(r3d_hw_instance_orient.uvec, 0, 0, -1);
    expect_vec(r3d_hw_instance_orient.fvec, 1, 0, 0);
    r3d_done_instance(0);
    r3d_done_instance(0);
}

TEST_F(View3d, InstanceTellsTheRendererWhenAsked)
{
    open_view();
    const vec3d pos = {1, 2, 3};
    r3d_start_instance_matrix(&pos, nullptr, 1);
    const recorded_call *call = recording_renderer::last("gf_start_instance");
    ASSERT_NE(call, nullptr);
    // Three numbers for the position and nine for the orientation; a null orientation goes out as
    // the identity matrix.
    EXPECT_EQ(call->args, (std::vector<double>{1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
    r3d_done_instance(1);
    EXPECT_EQ(recording_renderer::count("gf_end_instance"), 1);

    recording_renderer::clear();
    const angles a = {0.1f, 0.2f, 0.3f};
    r3d_start_instance_angles(&pos, &a);
    EXPECT_EQ(recording_renderer::names(), (std::vector<std::string>{"gf_start_instance_angles"}));
    // Position and angles go out as three numbers each. The angles are sent as they are, not as a
    // matrix.
    EXPECT_EQ(recording_renderer::calls()[0].args.size(), 6u);
    r3d_done_instance(1);

    recording_renderer::clear();
    r3d_start_instance_angles(nullptr, nullptr);
    // Without angles the instance is announced through the matrix call instead.
    EXPECT_EQ(recording_renderer::names(), (std::vector<std::string>{"gf_start_instance"}));
    r3d_done_instance(1);

    recording_renderer::clear();
    // Under Cmdline_nohtl even instances that ask for the renderer send nothing. They still count
    // as open, so both must be closed.
    Cmdline_nohtl = 1;
    r3d_start_instance_matrix(&pos, nullptr, 1);
    r3d_start_instance_angles(&pos, &a);
    r3d_done_instance(1);
    r3d_done_instance(1);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(View3d, SixthNestedInstanceIsRefusedAndItsCloseAbsorbed)
{
    open_view();
    const vec3d step = {0, 0, 1};
    for (int i = 0; i < R3D_MAX_INSTANCE_DEPTH; i++) {
        r3d_start_instance_matrix(&step, nullptr, 1);
    }
    // Five levels fit, each moving the eye back by 1.
    EXPECT_EQ(r3d_instance_depth, 5);
    expect_vec(r3d_view_position, 0, 0, -5);

    // Two refused opens, so the test also shows that refusals are counted and not just remembered
    // as a yes or no.
    r3d_start_instance_matrix(&step, nullptr, 1);
    r3d_start_instance_matrix(&step, nullptr, 1);
    EXPECT_EQ(r3d_instance_depth, 5);
    expect_vec(r3d_view_position, 0, 0, -5);
    EXPECT_EQ(recording_renderer::count("gf_start_instance"), 5);

    // The first two closes belong to the refused opens. If they closed real levels, the view would
    // be restored too early for code that still draws inside the outer instances, and the renderer
    // would get an end without its start.
    r3d_done_instance(1);
    r3d_done_instance(1);
    EXPECT_EQ(r3d_instance_depth, 5);
    expect_vec(r3d_view_position, 0, 0, -5);
    EXPECT_EQ(recording_renderer::count("gf_end_instance"), 0);

    for (int i = 0; i < R3D_MAX_INSTANCE_DEPTH; i++) {
        r3d_done_instance(1);
    }
    EXPECT_EQ(r3d_instance_depth, 0);
    expect_vec(r3d_view_position, 0, 0, 0);
    EXPECT_EQ(recording_renderer::count("gf_end_instance"), 5);

    // One close too many changes nothing.
    r3d_done_instance(1);
    EXPECT_EQ(r3d_instance_depth, 0);
    EXPECT_EQ(recording_renderer::count("gf_end_instance"), 5);
}

TEST_F(View3d, UserPlaneAcceptsOnlyReasonableNormals)
{
    open_view();
    const vec3d point = {0, 0, 5};
    // The lengths are 0.05, 2.0 and 1.2. The last is close enough to 1 to be accepted and is then
    // normalised, so the stored normal is (0, 0, 1).
    const vec3d too_short = {0, 0, 0.05f}, too_long = {0, 0, 2.0f}, fine = {0, 0, 1.2f};
    r3d_start_user_clip_plane(&point, &too_short);
    EXPECT_EQ(r3d_user_plane.active, 0);
    r3d_start_user_clip_plane(&point, &too_long);
    EXPECT_EQ(r3d_user_plane.active, 0);
    EXPECT_TRUE(recording_renderer::calls().empty());

    r3d_start_user_clip_plane(&point, &fine);
    EXPECT_EQ(r3d_user_plane.active, 1);
    expect_vec(r3d_user_plane.normal, 0, 0, 1);
    expect_vec(r3d_user_plane.point, 0, 0, 5);
    EXPECT_EQ(recording_renderer::names(), (std::vector<std::string>{"gf_start_clip_plane"}));

    // A refused plane leaves an active one as it was.
    r3d_start_user_clip_plane(&vmd_zero_vector, &too_long);
    EXPECT_EQ(r3d_user_plane.active, 1);
    expect_vec(r3d_user_plane.point, 0, 0, 5);

    r3d_end_user_clip_plane();
    EXPECT_EQ(r3d_user_plane.active, 0);
    EXPECT_EQ(recording_renderer::count("gf_end_clip_plane"), 1);
}

TEST_F(View3d, UserPlaneIsKeptInViewSpace)
{
    r3d_start_frame(1, __FILE__, __LINE__);
    const vec3d eye = {0, 0, -10};
    r3d_set_view_matrix(&eye, &QUARTER_ABOUT_UP, 1.0f);
    const vec3d point = {3, 0, 0}, normal = {1, 0, 0};
    // The caller gives the plane in world coordinates. Both the point and the normal are turned
    // into view space when it is set, which is why the view matrix has to be in place first.
    r3d_start_user_clip_plane(&point, &normal);
    // World +x is the eye's forward; the view matrix rows carry the canvas
    // scale, which the normalisation removes.
    expect_vec(r3d_user_plane.normal, 0, 0, 1);
    // (3, 0, 10) from the eye: right row (0, 0, -1) gives -10, forward gives 3.
    expect_vec(r3d_user_plane.point, -10, 0, 3);
}

TEST_F(View3d, PointBehindUserPlane)
{
    open_view();
    const vec3d point = {0, 0, 5}, normal = {0, 0, 1};
    const vec3d on = {3, -2, 5}, front = {0, 0, 6}, behind = {0, 0, 4.9f};
    // The point would be behind the plane set below, yet without a plane the answer is 0.
    EXPECT_EQ(r3d_point_behind_user_plane(&behind), 0);  // no plane
    r3d_start_user_clip_plane(&point, &normal);
    // A point on the plane counts as behind, as it does for the CC_OFF_USER clip bit. The plane's
    // normal points to the side that is kept, so z = 6 is in front and z = 4.9 is not.
    EXPECT_EQ(r3d_point_behind_user_plane(&on), 1);
    EXPECT_EQ(r3d_point_behind_user_plane(&front), 0);
    EXPECT_EQ(r3d_point_behind_user_plane(&behind), 1);

    // Every frame start switches the plane off.
    r3d_start_frame(1, __FILE__, __LINE__);
    EXPECT_EQ(r3d_point_behind_user_plane(&behind), 0);
}

TEST_F(View3d, NoHtlUserPlaneSkipsTheRenderer)
{
    open_view();
    // Switched after open_view, so only the two clip plane calls run without the hardware path.
    Cmdline_nohtl = 1;
    const vec3d point = {0, 0, 5}, normal = {0, 1, 0};
    r3d_start_user_clip_plane(&point, &normal);
    EXPECT_EQ(r3d_user_plane.active, 1);
    // The up row carries 4 / 3 on this canvas, so the turned normal has to be normalised to come
    // back to length 1. The plane is kept for the software clip test although the renderer hears
    // nothing of it.
    expect_vec(r3d_user_plane.normal, 0, 1, 0);
    r3d_end_user_clip_plane();
    EXPECT_TRUE(recording_renderer::calls().empty());
}
