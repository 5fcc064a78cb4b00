/*
 * Tests the steps that take a point to the screen: rotation into view space, clip coding and
 * projection. The clip codes mark the planes a point lies outside of, and the flags in a vertex
 * record whether it has been projected. Rotating a vertex fills in its codes and clears its flags,
 * and projection then sets PF_PROJECTED and skips a vertex that has it already. The view and the
 * user clip plane are shared state, so a test that needs another canvas, eye or zoom opens its own
 * view first.
 */
#include "render_fixture.h"

#include <vector>

namespace {

class Vertices : public RenderFrame {};

// A view-space point and the exact set of clip bits expected for it.
struct code_case {
    vec3d p;
    int codes;
};

}  // namespace

TEST_F(Vertices, ClipCodesOfViewSpacePoints)
{
    // A point is inside while x and y both lie between -z and z, limits included. With z below
    // zero those limits swap over: for (0, 0, -1), 0 is above -1 and below 1, so all four sides
    // are set along with CC_BEHIND. For (5, 0, -1), 5 is not below 1, so CC_OFF_LEFT drops out.
    const std::vector<code_case> cases = {
        {{0.0f, 0.0f, 5.0f}, 0},
        {{1.0f, 0.0f, 1.0f}, 0},  // on the right plane counts as inside
        {{-1.0f, 1.0f, 1.0f}, 0},
        {{1.01f, 0.0f, 1.0f}, CC_OFF_RIGHT},
        {{-1.01f, 0.0f, 1.0f}, CC_OFF_LEFT},
        {{0.0f, 1.01f, 1.0f}, CC_OFF_TOP},
        {{0.0f, -1.01f, 1.0f}, CC_OFF_BOT},
        {{2.0f, 2.0f, 1.0f}, CC_OFF_RIGHT | CC_OFF_TOP},
        {{-2.0f, -3.0f, 1.0f}, CC_OFF_LEFT | CC_OFF_BOT},
        {{0.0f, 0.0f, 0.0f}, 0},
        {{0.0f, 0.0f, -1.0f}, 0x8F},
        {{5.0f, 0.0f, -1.0f}, CC_BEHIND | CC_OFF_RIGHT | CC_OFF_TOP | CC_OFF_BOT},
    };
    for (const code_case &c : cases) {
        EXPECT_EQ(r3d_code_point(&c.p), c.codes) << c.p.x << " " << c.p.y << " " << c.p.z;
        // view_vertex must code its vertex in the same way as a direct call does.
        vertex v = view_vertex(c.p.x, c.p.y, c.p.z);
        EXPECT_EQ(v.codes, c.codes);
    }
}

TEST_F(Vertices, UserPlaneCodesPointsOnOrBehindIt)
{
    // Keep what lies nearer than z = 10.
    const vec3d point = {0.0f, 0.0f, 10.0f};
    // The normal points to the side that is kept. At z = 5 the offset from the plane is -5 and its
    // product with the normal is 5, so the point is inside; at z = 10 the product is 0, which
    // already counts as off.
    const vec3d normal = {0.0f, 0.0f, -1.0f};
    r3d_start_user_clip_plane(&point, &normal);

    const std::vector<code_case> cases = {
        {{0.0f, 0.0f, 5.0f}, 0},
        {{0.0f, 0.0f, 10.0f}, CC_OFF_USER},
        {{0.0f, 0.0f, 12.0f}, CC_OFF_USER},
        {{20.0f, 0.0f, 12.0f}, CC_OFF_USER | CC_OFF_RIGHT},
    };
    for (const code_case &c : cases) {
        EXPECT_EQ(r3d_code_point(&c.p), c.codes) << c.p.z;
    }

    r3d_end_user_clip_plane();
    const vec3d far_point = {0.0f, 0.0f, 12.0f};
    // Ending the plane must remove its bit: z = 12 was coded CC_OFF_USER above.
    EXPECT_EQ(r3d_code_point(&far_point), 0);
}

TEST_F(Vertices, RotationIntoViewSpace)
{
    // Eye at (10, 0, 0) turned a quarter to the right: it looks down +x,
    // its right is -z. A 640 x 480 canvas scales view y by 4/3.
    const vec3d eye = {10.0f, 0.0f, 0.0f};
    const matrix quarter_right = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
    open_view(640, 480, &eye, &quarter_right);

    struct rot_case {
        vec3d world;
        vec3d view;
        int codes;
    };
    // For (20, 3, -5) the offset from the eye is (10, 3, -5). Right is -z and gives 5, up gives 3
    // * 4 / 3 = 4, and forward is x and gives 10. In the fourth case the canvas scale alone puts
    // the point off the top: 9 becomes 12, which is more than the depth of 10.
    const std::vector<rot_case> cases = {
        {{20.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f}, 0},
        {{20.0f, 3.0f, -5.0f}, {5.0f, 4.0f, 10.0f}, 0},
        {{20.0f, 0.0f, 12.0f}, {-12.0f, 0.0f, 10.0f}, CC_OFF_LEFT},
        {{20.0f, 9.0f, 0.0f}, {0.0f, 12.0f, 10.0f}, CC_OFF_TOP},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -10.0f}, 0x8F},
    };
    for (const rot_case &c : cases) {
        vec3d out;
        EXPECT_EQ(r3d_rotate_point(&out, &c.world), c.codes);
        EXPECT_NEAR(out.x, c.view.x, 1e-4f);
        EXPECT_NEAR(out.y, c.view.y, 1e-4f);
        EXPECT_NEAR(out.z, c.view.z, 1e-4f);

        vertex v = vertex();
        // Starting with every flag bit set shows that rotation clears them. A leftover
        // PF_PROJECTED would make r3d_project_vertex keep old screen values.
        v.flags = 0xFF;
        EXPECT_EQ(r3d_rotate_vertex(&v, &c.world), c.codes);
        EXPECT_TRUE(view_pos_near(v, c.view.x, c.view.y, c.view.z, 1e-4f));
        EXPECT_EQ(v.codes, c.codes);
        EXPECT_EQ(v.flags, 0);
        EXPECT_EQ(v.world.x, c.world.x);
        EXPECT_EQ(v.world.y, c.world.y);
        EXPECT_EQ(v.world.z, c.world.z);
    }

    // A direction is turned without the eye's offset.
    vertex d = vertex();
    d.flags = PF_PROJECTED;
    const vec3d dir = {1.0f, 0.0f, 0.0f};
    // With the eye's offset applied the depth would be 1 - 10 = -9; as a pure direction it is 1.
    EXPECT_EQ(r3d_rotate_delta_vertex(&d, &dir), 0);
    EXPECT_TRUE(view_pos_near(d, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(d.flags, 0);

    // The hardware path keeps world coordinates.
    vertex t = vertex();
    t.codes = 0xFF;
    const vec3d w = {20.0f, 3.0f, -5.0f};
    r3d_transfer_vertex(&t, &w);
    EXPECT_TRUE(view_pos_near(t, 20.0f, 3.0f, -5.0f));
    EXPECT_EQ(t.world.x, 20.0f);
    EXPECT_EQ(t.codes, 0);
    // Marking the vertex as projected keeps r3d_project_vertex from working on coordinates that
    // are still in world space.
    EXPECT_EQ(t.flags, PF_PROJECTED);
}

TEST_F(Vertices, RotationFollowsTheZoom)
{
    // Zoom 0.5 scales view z by a half on a square canvas: the field widens.
    open_view(400, 400, nullptr, nullptr, 0.5f);
    const vec3d p = {3.0f, 0.0f, 4.0f};
    vec3d out;
    // The depth of 4 is halved to 2, so x = 3 now lies beyond it. At zoom 2 below, x becomes 1.5
    // against a depth of 4 and the point is inside.
    EXPECT_EQ(r3d_rotate_point(&out, &p), CC_OFF_RIGHT);
    EXPECT_NEAR(out.z, 2.0f, 1e-6f);

    // Zoom 2 divides view x and y by two instead.
    open_view(400, 400, nullptr, nullptr, 2.0f);
    EXPECT_EQ(r3d_rotate_point(&out, &p), 0);
    EXPECT_NEAR(out.x, 1.5f, 1e-6f);
    EXPECT_NEAR(out.z, 4.0f, 1e-6f);
}

TEST_F(Vertices, ProjectionOntoTheCanvas)
{
    open_view(640, 480);
    struct proj_case {
        float x, y, z;
        float sx, sy, sw;
    };
    // On this canvas sx = 320 + 320 * x / z and sy = 240 - 240 * y / z. For (-2, -1, 4) that gives
    // 160 and 300, with sw = 1 / 4. The points are already in view space, so the canvas scale
    // plays no part.
    const std::vector<proj_case> cases = {
        {0.0f, 0.0f, 1.0f, 320.0f, 240.0f, 1.0f},
        {1.0f, 0.0f, 1.0f, 640.0f, 240.0f, 1.0f},
        {-1.0f, -1.0f, 1.0f, 0.0f, 480.0f, 1.0f},
        {0.0f, 1.0f, 2.0f, 320.0f, 120.0f, 0.5f},
        {-2.0f, -1.0f, 4.0f, 160.0f, 300.0f, 0.25f},
        {0.0f, 0.0f, 0.5f, 320.0f, 240.0f, 1.0f},  // the depth value is capped at 1
        {3.0f, 0.0f, 1.0f, 1280.0f, 240.0f, 1.0f},  // off screen still projects
    };
    for (const proj_case &c : cases) {
        vertex v = view_vertex(c.x, c.y, c.z);
        EXPECT_EQ(r3d_project_vertex(&v), PF_PROJECTED);
        EXPECT_TRUE(screen_pos_near(v, c.sx, c.sy)) << c.x << " " << c.y << " " << c.z;
        EXPECT_FLOAT_EQ(v.sw, c.sw);
    }
}

TEST_F(Vertices, ProjectionOfPointsAtOrBehindTheEyeOverflows)
{
    for (float z : {-1.0f, 0.0f}) {
        vertex v = view_vertex(0.0f, 0.0f, z);
        // Marker values: an overflowing vertex must keep its screen fields untouched, so callers
        // have to look at the returned flag before using them.
        v.sx = 7.0f;
        v.sy = 8.0f;
        v.sw = 9.0f;
        EXPECT_EQ(r3d_project_vertex(&v), PF_OVERFLOW);
        EXPECT_EQ(v.sx, 7.0f);
        EXPECT_EQ(v.sy, 8.0f);
        EXPECT_EQ(v.sw, 9.0f);
    }
}

TEST_F(Vertices, ProjectionHappensOnce)
{
    vertex v = view_vertex(0.0f, 0.0f, 1.0f);
    r3d_project_vertex(&v);
    v.x = 1.0f;  // moved after projecting: the screen values stay
    EXPECT_EQ(r3d_project_vertex(&v), PF_PROJECTED);
    // Projecting again with x = 1 would give 400 on this canvas, so 200 shows that the second call
    // did no work.
    EXPECT_EQ(v.sx, 200.0f);
}
