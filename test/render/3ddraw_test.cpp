/*
 * Drives the r3d drawing calls with small hand-computed shapes and checks their return codes
 * against the renderer calls that come out. A test builds vertices in view or world space, makes
 * an r3d call, then reads names, arguments and vertices back from recording_renderer. Expected
 * pixels assume a 400 x 400 view with the eye at the origin looking along +z: sx = 200 + 200 x / z
 * and sy = 200 - 200 y / z. Two bitmap tests open a 1024 x 1024 view instead. The record grows
 * until it is cleared, so tests clear it between cases, and Cmdline_nohtl = 1 turns the hardware
 * path off.
 */
#include "render_fixture.h"
#include "render/3d_internal.h"

#include <string>
#include <vector>

namespace {

using names_t = std::vector<std::string>;

// Adds two readers for the most recent gf_textured_polygon call. Both look the call up by name, so
// cull, filter or depth calls recorded after the polygon do not get in the way.
class Primitives : public RenderFrame {
protected:
    // The vertices of the last polygon handed to the renderer.
    static std::vector<vertex> last_polygon()
    {
        // The lookup gives null when no polygon was recorded. An empty vector then makes the size
        // assertions in the tests fail before a corner is indexed.
        const recorded_call *c = recording_renderer::last("gf_textured_polygon");
        return c ? c->verts : std::vector<vertex>();
    }
    static int last_polygon_flags()
    {
        const recorded_call *c = recording_renderer::last("gf_textured_polygon");
        // Arguments are recorded as doubles, so the flags are cast back to int. The -1 for "no
        // polygon" differs from the flag values that the tests expect.
        return c ? (int)c->args[1] : -1;
    }
};

// A projected screen-space vertex with codes 0.
vertex screen_vertex(float sx, float sy, float sw)
{
    // Value-initialisation zeroes x, y, z and codes. The position therefore exists in sx and sy
    // alone, and PF_PROJECTED marks those as already valid.
    vertex v = vertex();
    v.sx = sx;
    v.sy = sy;
    v.sw = sw;
    v.flags = PF_PROJECTED;
    return v;
}

// Distance along x and y from the centre to a corner of a world-space bitmap of radius 1. The
// screen-facing forms use plain 1 instead, so the two sets of expected corners differ.
const float SQRT2 = 1.4142135f;

}  // namespace

// ---------------------------------------------------------------------------
// Polygons

TEST_F(Primitives, PolygonInsideTheViewIsProjectedAndDrawn)
{
    // The third corner shows the divide by depth: y = 1 at z = 2 gives sy = 200 - 200 x 1 / 2 =
    // 100, and its sw is 1 / 2.
    vertex v[3] = {view_vertex(0, 0, 1), view_vertex(1, 0, 1), view_vertex(0, 1, 2)};
    vertex *list[3] = {&v[0], &v[1], &v[2]};
    EXPECT_EQ(r3d_draw_poly(3, list, TMAP_FLAG_TEXTURED | TMAP_FLAG_GOURAUD), 0);

    EXPECT_EQ(recording_renderer::names(), names_t{"gf_textured_polygon"});
    EXPECT_EQ(last_polygon_flags(), TMAP_FLAG_TEXTURED | TMAP_FLAG_GOURAUD);
    const std::vector<vertex> drawn = last_polygon();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_TRUE(screen_pos_near(drawn[0], 200, 200));
    EXPECT_TRUE(screen_pos_near(drawn[1], 400, 200));
    EXPECT_TRUE(screen_pos_near(drawn[2], 200, 100));
    EXPECT_FLOAT_EQ(drawn[2].sw, 0.5f);
}

TEST_F(Primitives, PolygonOffOnePlaneDrawsNothing)
{
    // All three corners have x < -z, so their codes share the left plane's bit. The polygon is
    // refused with 1 before any clipping.
    vertex v[3] = {view_vertex(-2, 0, 1), view_vertex(-3, 0, 1), view_vertex(-2, 0.5f, 1)};
    vertex *list[3] = {&v[0], &v[1], &v[2]};
    EXPECT_EQ(r3d_draw_poly(3, list, 0), 1);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(Primitives, UnclippedVertexAtTheEyeOverflows)
{
    vertex v[3] = {view_vertex(0, 0, 0), view_vertex(0.5f, 0, 1), view_vertex(0, 0.5f, 1)};
    // At z = 0 with x = y = 0 the point is not beyond any side plane, so its codes are 0 and
    // clipping does not remove it. The failure has to be found at projection, which divides by z,
    // and it is reported as 255 rather than 1.
    ASSERT_EQ(v[0].codes, 0);
    vertex *list[3] = {&v[0], &v[1], &v[2]};
    EXPECT_EQ(r3d_draw_poly(3, list, 0), 255);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(Primitives, PolygonCrossingTheLeftEdgeIsDrawnClipped)
{
    // The left plane is x = -z, here x = -1, so both edges that meet at v[0] are cut halfway.
    // Their u is (0 + 1) / 2 = 0.5 and their y is 0.25 and -0.25, which is sy 150 and 250. The
    // output starts with the two kept corners and ends with the two new ones.
    vertex v[3] = {view_vertex(-2, 0, 1), view_vertex(0, 0.5f, 1), view_vertex(0, -0.5f, 1)};
    v[0].u = 0.0f;
    v[1].u = 1.0f;
    v[2].u = 1.0f;
    vertex *list[3] = {&v[0], &v[1], &v[2]};
    EXPECT_EQ(r3d_draw_poly(3, list, TMAP_FLAG_TEXTURED), 0);

    const std::vector<vertex> drawn = last_polygon();
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_TRUE(screen_pos_near(drawn[0], 200, 100));
    EXPECT_TRUE(screen_pos_near(drawn[1], 200, 300));
    EXPECT_TRUE(screen_pos_near(drawn[2], 0, 250));
    EXPECT_TRUE(screen_pos_near(drawn[3], 0, 150));
    EXPECT_FLOAT_EQ(drawn[2].u, 0.5f);
    EXPECT_FLOAT_EQ(drawn[3].u, 0.5f);
    // The caller's list is untouched.
    EXPECT_EQ(list[0], &v[0]);
}

TEST_F(Primitives, PolygonWithACornerBehindTheEyeIsClippedToTheView)
{
    vertex v[3] = {view_vertex(0, 0, -1), view_vertex(0.5f, 0.5f, 2), view_vertex(-0.5f, 0.5f, 2)};
    // With z = -1, zero lies beyond x = z and x = -z at once, and the same holds for y, so the
    // point is outside all four sides as well as behind the eye. The assertion pins that starting
    // condition, because the test is about clipping such a corner.
    ASSERT_EQ(v[0].codes, 0x8F);
    vertex *list[3] = {&v[0], &v[1], &v[2]};
    EXPECT_EQ(r3d_draw_poly(3, list, 0), 0);

    ASSERT_EQ(recording_renderer::count("gf_textured_polygon"), 1);
    const std::vector<vertex> drawn = last_polygon();
    // The number of corners is left open. What counts is that the corners in front of the eye land
    // on the canvas and stay in the original plane.
    ASSERT_GE(drawn.size(), 3u);
    for (const vertex &d : drawn) {
        EXPECT_GT(d.z, 0.0f);
        EXPECT_GE(d.sx, -1e-3f);
        EXPECT_LE(d.sx, 400.0f + 1e-3f);
        EXPECT_GE(d.sy, -1e-3f);
        EXPECT_LE(d.sy, 400.0f + 1e-3f);
        // Still in the triangle's plane: y = 0.5 z / 2 + 0.5 (1 - z / 2) ... i.e.
        // the plane through the three corners, y = (z + 1) / 6.
        EXPECT_NEAR(d.y, (d.z + 1.0f) / 6.0f, 1e-4f);
    }
}

TEST_F(Primitives, PolygonClippedAwayAfterAPlaneReturnsZero)
{
    // The only corner below the top plane lies off the left: what the left
    // clip leaves is all above the top.
    vertex v[3] = {view_vertex(-5, 0, 1), view_vertex(0, 3, 1), view_vertex(0.5f, 3, 1)};
    // No plane has all three corners outside, so the early refusal with 1 does not apply. The left
    // clip cuts the edges at y = 2.4 and about 2.18, both above the top limit of 1 at z = 1. The
    // top clip then leaves nothing, which returns 0 although nothing is drawn.
    vertex *list[3] = {&v[0], &v[1], &v[2]};
    EXPECT_EQ(r3d_draw_poly(3, list, 0), 0);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(Primitives, HardwarePathHandsVerticesStraightOn)
{
    vertex v[3] = {view_vertex(-5, 0, 1), view_vertex(0, 3, 1), view_vertex(0.5f, 3, 1)};
    vertex *list[3] = {&v[0], &v[1], &v[2]};
    // Either flag alone selects the direct path. The corners are the ones that software clipping
    // removes entirely in the test above, so a recorded polygon proves that no clipping took
    // place.
    for (int flags : {TMAP_HTL_3D_UNLIT, TMAP_FLAG_TRISTRIP}) {
        recording_renderer::clear();
        EXPECT_EQ(r3d_draw_poly(3, list, flags), 0);
        EXPECT_EQ(recording_renderer::names(), names_t{"gf_textured_polygon"});
        EXPECT_EQ(last_polygon_flags(), flags);
        EXPECT_EQ(v[0].flags, 0);  // not projected
    }

    // Without the hardware path the same polygon is culled.
    Cmdline_nohtl = 1;
    recording_renderer::clear();
    // The return value is 0 here as on the hardware path, so the draw count is what tells the two
    // outcomes apart.
    EXPECT_EQ(r3d_draw_poly(3, list, TMAP_HTL_3D_UNLIT), 0);
    EXPECT_EQ(recording_renderer::count("gf_textured_polygon"), 0);
}

TEST_F(Primitives, StripWithoutHardwarePathLeavesOutVerticesThatDoNotProject)
{
    Cmdline_nohtl = 1;
    // v[0] lies behind the eye. It is dropped from the strip rather than clipped, which leaves
    // v[1] to v[4], and so drawn[3] is v[4] at (300, 100).
    vertex v[5] = {view_vertex(0, 0, -1), view_vertex(0, 0, 1), view_vertex(0.5f, 0, 1), view_vertex(0, 0.5f, 1),
                   view_vertex(0.5f, 0.5f, 1)};
    vertex *list[5] = {&v[0], &v[1], &v[2], &v[3], &v[4]};
    EXPECT_EQ(r3d_draw_poly(5, list, TMAP_FLAG_TRISTRIP), 0);
    std::vector<vertex> drawn = last_polygon();
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_TRUE(screen_pos_near(drawn[0], 200, 200));
    EXPECT_TRUE(screen_pos_near(drawn[3], 300, 100));

    // One in the middle: the others keep their order.
    v[0] = view_vertex(0, 0, 1);
    // v[0] is visible again and v[2] is now the one left out, so the drawn order is v[0], v[1],
    // v[3], v[4]. The last two checks look at the corners on either side of the gap.
    v[2] = view_vertex(0, 0, -1);
    recording_renderer::clear();
    EXPECT_EQ(r3d_draw_poly(5, list, TMAP_FLAG_TRISTRIP), 0);
    drawn = last_polygon();
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_TRUE(screen_pos_near(drawn[1], 200, 200));
    EXPECT_TRUE(screen_pos_near(drawn[2], 200, 100));

    // Fewer than three left: nothing.
    v[1] = view_vertex(0, 0, -1);
    // v[1], v[2] and v[3] are now all behind the eye. The two that remain cannot form a triangle,
    // so the call returns 1.
    v[3] = view_vertex(0, 0, -2);
    recording_renderer::clear();
    EXPECT_EQ(r3d_draw_poly(5, list, TMAP_FLAG_TRISTRIP), 1);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(Primitives, TriangleListShorterThanThreeIsRefused)
{
    // Both points are in view, so the refusal comes from the count and not from culling.
    vertex v[2] = {view_vertex(0, 0, 1), view_vertex(0.5f, 0, 1)};
    vertex *list[2] = {&v[0], &v[1]};
    EXPECT_EQ(r3d_draw_poly(2, list, TMAP_FLAG_TRILIST), 1);
    EXPECT_EQ(r3d_draw_poly_constant_sw(2, list, TMAP_FLAG_TRILIST, 0.5f), 1);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(Primitives, ConstantDepthPolygon)
{
    // Screen-space vertices, as the 2-D layer builds them.
    vertex v[4] = {screen_vertex(10, 10, 0.5f), screen_vertex(50, 10, 0.5f), screen_vertex(50, 40, 0.5f),
                   screen_vertex(10, 40, 0.5f)};
    vertex *list[4] = {&v[0], &v[1], &v[2], &v[3]};
    // The vertices arrive with sw 0.5 and must leave with 0.1, while their screen positions stay
    // as given.
    EXPECT_EQ(r3d_draw_poly_constant_sw(4, list, TMAP_FLAG_RGB, 0.1f), 0);
    std::vector<vertex> drawn = last_polygon();
    ASSERT_EQ(drawn.size(), 4u);
    for (const vertex &d : drawn) {
        EXPECT_FLOAT_EQ(d.sw, 0.1f);
    }
    EXPECT_TRUE(screen_pos_near(drawn[2], 50, 40));

    // Strips and lists are drawn as they come.
    for (vertex &x : v) {
        // Puts 0.5 back whatever the first draw did to the caller's vertices. Otherwise the loop
        // below could not tell a kept depth from one overwritten with 0.1.
        x.sw = 0.5f;
    }
    for (int flags : {TMAP_FLAG_TRISTRIP, TMAP_FLAG_TRILIST}) {
        recording_renderer::clear();
        // Three of the four corners are passed, enough for one triangle of either kind. The depth
        // argument has no effect on these two, and sw stays 0.5.
        EXPECT_EQ(r3d_draw_poly_constant_sw(3, list, flags, 0.1f), 0);
        drawn = last_polygon();
        ASSERT_EQ(drawn.size(), 3u);
        EXPECT_FLOAT_EQ(drawn[0].sw, 0.5f);
    }

    // A clipped polygon: every drawn corner, new or old, at the given depth.
    vertex c[3] = {view_vertex(-2, 0, 1), view_vertex(0, 0.5f, 1), view_vertex(0, -0.5f, 1)};
    vertex *clist[3] = {&c[0], &c[1], &c[2]};
    recording_renderer::clear();
    // At z = 1 ordinary projection gives sw = 1, for the clipper's new corners as well. Finding
    // 0.3 on all four shows that the constant also reaches the points made by clipping.
    EXPECT_EQ(r3d_draw_poly_constant_sw(3, clist, 0, 0.3f), 0);
    drawn = last_polygon();
    ASSERT_EQ(drawn.size(), 4u);
    for (const vertex &d : drawn) {
        EXPECT_FLOAT_EQ(d.sw, 0.3f);
    }
}

TEST_F(Primitives, ClipListsGrowOnlyWhenNeeded)
{
    std::vector<vertex> v(40);
    std::vector<vertex *> list(40);
    for (int i = 0; i < 40; i++) {
        // x runs from 0 to 0.39 at z = 1, so no corner is clipped and the list length is the only
        // thing that changes between the draws.
        v[i] = view_vertex(0.01f * (float)i, 0, 1);
        list[i] = &v[i];
    }
    r3d_draw_poly(4, list.data(), 0);
    // The test does not assume what capacity it starts with, so it asks for at least 4 here and
    // allows for an already larger list in the next comparison.
    const int after_4 = r3d_clip_list_capacity();
    EXPECT_GE(after_4, 4);
    r3d_draw_poly(40, list.data(), 0);
    const int after_40 = r3d_clip_list_capacity();
    // Growth goes to exactly the number of corners asked for, not to a rounded-up size. The
    // shorter draw that follows must leave the capacity as it is.
    EXPECT_EQ(after_40, after_4 > 40 ? after_4 : 40);
    r3d_draw_poly(10, list.data(), 0);
    EXPECT_EQ(r3d_clip_list_capacity(), after_40);
    EXPECT_EQ(recording_renderer::count("gf_textured_polygon"), 3);
}

TEST_F(Primitives, ManyCornersCrossingAPlaneDrawInFull)
{
    // 40 corners alternating in and out of the left plane need 40 temporary
    // points at once, more than the pool starts with.
    std::vector<vertex> v(40);
    std::vector<vertex *> list(40);
    for (int i = 0; i < 40; i++) {
        // Even corners sit at x = 0 and odd ones at x = -3, beyond the left limit of -1, while y
        // stays between -0.4 and 0.38. All 40 edges, the closing one included, cross the plane, so
        // 20 kept corners plus 40 crossings make 60.
        v[i] = view_vertex((i % 2) ? -3.0f : 0.0f, -0.4f + 0.02f * (float)i, 1.0f);
        list[i] = &v[i];
    }
    EXPECT_EQ(r3d_draw_poly(40, list.data(), 0), 0);
    const std::vector<vertex> drawn = last_polygon();
    ASSERT_EQ(drawn.size(), 60u);
    for (const vertex &d : drawn) {
        EXPECT_GE(d.sx, -1e-3f);
    }
    // Temporary points come from a shared pool and have to be given back once the polygon is
    // drawn, even after a draw that needed more than the pool held at first.
    EXPECT_EQ(clip_points_in_use, 0);
}

// ---------------------------------------------------------------------------
// Lines and spheres

TEST_F(Primitives, Lines)
{
    // Both off the same plane: nothing.
    vertex a = view_vertex(-2, 0, 1), b = view_vertex(-3, 1, 1);
    // The return value says whether the line was clipped, not whether it was drawn. A rejected
    // line gives 0, just like the unclipped line in the next case.
    EXPECT_EQ(r3d_draw_line(&a, &b), 0);
    EXPECT_TRUE(recording_renderer::calls().empty());

    // In front of the eye, one end off screen: drawn unclipped.
    a = view_vertex(0, 0, 1);
    b = view_vertex(3, 0, 1);
    EXPECT_EQ(r3d_draw_line(&a, &b), 0);
    ASSERT_EQ(recording_renderer::names(), names_t{"gf_vertex_line"});
    std::vector<vertex> drawn = recording_renderer::last("gf_vertex_line")->verts;
    EXPECT_TRUE(screen_pos_near(drawn[0], 200, 200));
    EXPECT_TRUE(screen_pos_near(drawn[1], 800, 200));

    // One end behind the eye: clipped at the left plane.
    recording_renderer::clear();
    a = view_vertex(0, 0, 2);
    b = view_vertex(-1, 0, -2);
    // Along the line x = -t and z = 2 - 4t, which meets x = -z at t = 0.4. That is the point
    // (-0.4, 0, 0.4), which projects to sx = 0.
    EXPECT_EQ(r3d_draw_line(&a, &b), 1);
    drawn = recording_renderer::last("gf_vertex_line")->verts;
    EXPECT_TRUE(screen_pos_near(drawn[0], 200, 200));
    EXPECT_TRUE(screen_pos_near(drawn[1], 0, 200));
    EXPECT_TRUE(view_pos_near(drawn[1], -0.4f, 0, 0.4f));

    // Both behind: the codes share bits, nothing.
    recording_renderer::clear();
    a = view_vertex(0, 0, -1);
    b = view_vertex(1, 0, -2);
    EXPECT_EQ(r3d_draw_line(&a, &b), 0);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(Primitives, SpheresAreCirclesOfTheirScreenSize)
{
    struct sphere_case {
        float x, y, z, radius;
        int sx, sy, diameter;
    };
    // The diameter is 2 x radius / z x 200: radius 1 at z = 10 gives 40, and radius 0.3 at z = 4
    // gives 30.
    const std::vector<sphere_case> cases = {
        {0, 0, 10, 1, 200, 200, 40},
        {1.5f, 0, 1, 0.5f, 500, 200, 200},    // centre off the right edge
        {-1.5f, 0, 1, 0.5f, -100, 200, 200},  // and off the left one
        {0, 0.5f, 4, 0.3f, 200, 175, 30},
    };
    for (const sphere_case &c : cases) {
        recording_renderer::clear();
        vertex v = view_vertex(c.x, c.y, c.z);
        EXPECT_EQ(r3d_draw_sphere(&v, c.radius), 0);
        const recorded_call *call = recording_renderer::last("gf_circle");
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->args, (std::vector<double>{(double)c.sx, (double)c.sy, (double)c.diameter, 0}));
    }

    recording_renderer::clear();
    // A sphere whose centre is behind the eye is dropped even though its radius reaches as far as
    // the eye.
    vertex behind = view_vertex(0, 0, -1);
    r3d_draw_sphere(&behind, 1);
    // The vertex form draws centres off either side, as the cases above show. The point form draws
    // nothing for this centre left of the view.
    const vec3d off_left = {-2, 0, 1};
    r3d_draw_sphere_at_point(&off_left, 1);
    EXPECT_TRUE(recording_renderer::calls().empty());

    const vec3d ahead = {0, 0, 10};
    r3d_draw_sphere_at_point(&ahead, 1);
    EXPECT_EQ(recording_renderer::last("gf_circle")->args, (std::vector<double>{200, 200, 40, 0}));
}

// ---------------------------------------------------------------------------
// Bitmaps

TEST_F(Primitives, BitmapExtentsFollowTheAspect)
{
    struct ext_case {
        int w, h;
        float radius, width, height;
    };
    // The shorter side gets twice the radius and the longer one is scaled by the aspect: 64 x 32
    // at radius 10 gives 20 high and 40 wide. A zero width or height falls back to a square, which
    // avoids dividing by zero.
    const std::vector<ext_case> cases = {
        {64, 32, 10, 40, 20}, {32, 64, 10, 20, 40}, {16, 16, 1, 2, 2}, {0, 0, 1, 2, 2}, {0, 8, 1, 2, 2},
    };
    for (const ext_case &c : cases) {
        float width = 0, height = 0;
        r3d_bitmap_extents(c.w, c.h, c.radius, &width, &height);
        EXPECT_FLOAT_EQ(width, c.width) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(height, c.height) << c.w << "x" << c.h;
    }
    // A 64 x 32 bitmap of radius 10 at z = 100 on a 1024 canvas is 204
    // pixels wide: 40 world units x 512 / 100.
    open_view(1024, 1024);
    float width = 0, height = 0;
    r3d_bitmap_extents(64, 32, 10, &width, &height);
    // The exact value is 204.8, and the cast cuts it to 204.
    EXPECT_EQ((int)(width * r3d_canvas_half_width / 100.0f * r3d_view_scale.x), 204);
}

TEST_F(Primitives, BitmapDimensionsOnScreen)
{
    open_view(1024, 1024);
    vertex v = view_vertex(0, 0, 100);
    int x = -1, y = -1, w = -1, h = -1, size = -1;
    // Without a loaded bitmap the square of the radius.
    EXPECT_EQ(r3d_get_bitmap_dims(-1, &v, 10, &x, &y, &w, &h, &size), 0);
    // The side is 20 x 512 / 100 = 102.4, cut to 102. The corner is then taken from the whole
    // number: 512 - 51 = 461, where 512 - 51.2 cut afterwards would give 460.
    EXPECT_EQ(w, 102);
    EXPECT_EQ(h, 102);
    EXPECT_EQ(x, 512 - 51);
    EXPECT_EQ(y, 512 - 51);
    EXPECT_EQ(size, 0);

    // The two points fail differently: z = -5 is behind the eye, while z = 0 has codes 0 and fails
    // when projected. Both return 1, and x must keep the -1 it was given.
    for (vertex hidden : {view_vertex(0, 0, -5), view_vertex(0, 0, 0)}) {
        x = -1;
        EXPECT_EQ(r3d_get_bitmap_dims(-1, &hidden, 10, &x, &y, &w, &h, &size), 1);
        EXPECT_EQ(x, -1);
    }

    const vec3d point = {0, 0, 50};
    const vec3d normal = {0, 0, -1};
    // The plane stands at z = 50 and its normal points back to the eye. The same vertex at z = 100
    // that gave sizes above is now on the far side, so the call returns 1.
    r3d_start_user_clip_plane(&point, &normal);
    v = view_vertex(0, 0, 100);
    EXPECT_EQ(r3d_get_bitmap_dims(-1, &v, 10, &x, &y, &w, &h, &size), 1);
}

TEST_F(Primitives, ScreenFacingBitmapIsAStretchedRectangle)
{
    struct bmp_case {
        int orient;
        float u0, v0;
    };
    // Bit 0 of the orientation mirrors u and bit 1 mirrors v. The rectangle stays put and its
    // texture coordinates are swapped between the two corners.
    for (const bmp_case &c : {bmp_case{0, 0, 0}, bmp_case{1, 1, 0}, bmp_case{2, 0, 1}, bmp_case{3, 1, 1}}) {
        recording_renderer::clear();
        vertex v = view_vertex(0, 0, 10);
        v.r = 9;
        EXPECT_EQ(r3d_draw_bitmap(&v, c.orient, 2, 0, 0), 0);
        ASSERT_EQ(recording_renderer::names(), names_t{"gf_stretch_bitmap"});
        const std::vector<vertex> corners = recording_renderer::last("gf_stretch_bitmap")->verts;
        // The size comes from the real distance: 2 / 10 x 200 = 40 pixels to each side of 200. The
        // nearer depth of 9 checked below affects z and sw but not the size.
        EXPECT_TRUE(screen_pos_near(corners[0], 160, 160));
        EXPECT_TRUE(screen_pos_near(corners[1], 240, 240));
        for (const vertex &k : corners) {
            EXPECT_FLOAT_EQ(k.z, 9.0f);  // pulled half the radius toward the eye
            EXPECT_FLOAT_EQ(k.sw, 1.0f / 9.0f);
            EXPECT_EQ(k.r, 9);
        }
        EXPECT_EQ(corners[0].u, c.u0);
        EXPECT_EQ(corners[1].u, 1 - c.u0);
        EXPECT_EQ(corners[0].v, c.v0);
        EXPECT_EQ(corners[1].v, 1 - c.v0);
    }

    // Radius larger than twice the distance: depth 0.
    recording_renderer::clear();
    // Half the radius is 2, so pulling the bitmap forward from z = 1 would give -1. The depth is
    // held at 0, and sw becomes 0 as well instead of the result of 1 / 0.
    vertex nearby = view_vertex(0, 0, 1);
    EXPECT_EQ(r3d_draw_bitmap(&nearby, 0, 4, 0, 0), 0);
    const std::vector<vertex> corners = recording_renderer::last("gf_stretch_bitmap")->verts;
    EXPECT_EQ(corners[0].z, 0.0f);
    EXPECT_EQ(corners[0].sw, 0.0f);

    recording_renderer::clear();
    vertex behind = view_vertex(0, 0, -1);
    EXPECT_EQ(r3d_draw_bitmap(&behind, 0, 1, 0, 0), 1);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(Primitives, ScreenFacingBitmapInWorldSpace)
{
    const vec3d point = {0, 0, 10};
    vertex v = vertex();
    // The vertex is filled from a world point here, as the hardware path needs world corners.
    // TMAP_HTL_3D_UNLIT in the next call picks that path, and the result is a polygon instead of a
    // stretched rectangle.
    r3d_rotate_vertex(&v, &point);
    EXPECT_EQ(r3d_draw_bitmap(&v, 3, 1, TMAP_HTL_3D_UNLIT | TMAP_FLAG_TEXTURED, 0.5f), 0);
    EXPECT_EQ(recording_renderer::names(), (names_t{"gf_set_cull", "gf_textured_polygon", "gf_set_cull"}));
    // Culling is switched off for the polygon and on again after it. The order matters, since a
    // cull state left off would carry over to later draws.
    EXPECT_EQ(recording_renderer::calls()[0].args, std::vector<double>{0});
    EXPECT_EQ(recording_renderer::calls()[2].args, std::vector<double>{1});
    EXPECT_EQ(last_polygon_flags(), TMAP_HTL_3D_UNLIT | TMAP_FLAG_TEXTURED);

    // Facing the eye, 0.5 nearer; right (1, 0, 0), up (0, -1, 0).
    const std::vector<vertex> corners = last_polygon();
    ASSERT_EQ(corners.size(), 4u);
    const float expected[4][4] = {
        {SQRT2, -SQRT2, 1, 0}, {-SQRT2, -SQRT2, 0, 0}, {-SQRT2, SQRT2, 0, 1}, {SQRT2, SQRT2, 1, 1}};
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(view_pos_near(corners[i], expected[i][0], expected[i][1], 9.5f)) << i;
        EXPECT_EQ(corners[i].u, expected[i][2]) << i;  // orientation 3 mirrors both
        EXPECT_EQ(corners[i].v, expected[i][3]) << i;
        // The corners hold world positions, yet they are flagged as projected so that they are
        // handed on without a software projection.
        EXPECT_EQ(corners[i].flags, PF_PROJECTED);
    }
}

TEST_F(Primitives, RotatedBitmapCorners)
{
    vertex v = view_vertex(0, 0, 10);
    EXPECT_EQ(r3d_draw_rotated_bitmap(&v, 0, 1, 0, 0), 0);
    std::vector<vertex> corners = last_polygon();
    ASSERT_EQ(corners.size(), 4u);
    const float expected[4][6] = {
        {-1, 1, 180, 180, 0, 0}, {1, 1, 220, 180, 1, 0}, {1, -1, 220, 220, 1, 1}, {-1, -1, 180, 220, 0, 1}};
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(view_pos_near(corners[i], expected[i][0], expected[i][1], 10)) << i;
        EXPECT_TRUE(screen_pos_near(corners[i], expected[i][2], expected[i][3])) << i;
        EXPECT_EQ(corners[i].u, expected[i][4]);
        EXPECT_EQ(corners[i].v, expected[i][5]);
        // sw is taken 0.25 nearer than the centre, at 9.75, while z stays at 10. The screen
        // corners still follow the true distance: 1 / 10 x 200 = 20 pixels from the centre.
        EXPECT_FLOAT_EQ(corners[i].sw, 1.0f / 9.75f);
    }

    // The viewer's roll turns it: a quarter turn.
    r3d_set_view_roll(VM_HALF_PI);
    recording_renderer::clear();
    v = view_vertex(0, 0, 10);
    r3d_draw_rotated_bitmap(&v, 0, 1, 0, 0);
    corners = last_polygon();
    // A quarter turn takes (x, y) to (-y, x), so the first corner goes from (-1, 1) to (-1, -1).
    // The small tolerance allows for rounding in the sine and cosine.
    const float turned[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(view_pos_near(corners[i], turned[i][0], turned[i][1], 10, 1e-5f)) << i;
    }
}

TEST_F(Primitives, RotatedBitmapAngleWrapsOnce)
{
    vertex v = view_vertex(0, 0, 10);
    // 7.0 is more than a full turn, and taking off 2 pi leaves about 0.717. Both angles must give
    // the same corners.
    r3d_draw_rotated_bitmap(&v, 7.0f, 1, 0, 0);
    const std::vector<vertex> wrapped = last_polygon();
    // The vertex is built afresh so that the second draw does not depend on anything the first may
    // have written to it.
    v = view_vertex(0, 0, 10);
    r3d_draw_rotated_bitmap(&v, 7.0f - 6.2831855f, 1, 0, 0);
    const std::vector<vertex> direct = last_polygon();
    ASSERT_EQ(wrapped.size(), 4u);
    ASSERT_EQ(direct.size(), 4u);
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(wrapped[i].x, direct[i].x);
        EXPECT_FLOAT_EQ(wrapped[i].y, direct[i].y);
    }

    // Entirely off the right edge: 1, nothing drawn.
    recording_renderer::clear();
    vertex far_right = view_vertex(100, 0, 1);
    EXPECT_EQ(r3d_draw_rotated_bitmap(&far_right, 0, 1, 0, 0), 1);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(Primitives, RotatedBitmapInWorldSpace)
{
    const vec3d point = {0, 0, 10};
    EXPECT_EQ(r3d_draw_rotated_bitmap_htl(&point, 0, 1, TMAP_HTL_3D_UNLIT, 0), 0);
    EXPECT_EQ(recording_renderer::names(), (names_t{"gf_set_cull", "gf_textured_polygon", "gf_set_cull"}));
    std::vector<vertex> corners = last_polygon();
    // The positions are those of the screen-facing world-space bitmap, but here u and v are not
    // mirrored by an orientation, and with a last argument of 0 the corners stay at z = 10.
    const float expected[4][4] = {
        {SQRT2, -SQRT2, 0, 1}, {-SQRT2, -SQRT2, 1, 1}, {-SQRT2, SQRT2, 1, 0}, {SQRT2, SQRT2, 0, 0}};
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(view_pos_near(corners[i], expected[i][0], expected[i][1], 10)) << i;
        EXPECT_EQ(corners[i].u, expected[i][2]);
        EXPECT_EQ(corners[i].v, expected[i][3]);
    }

    // A quarter turn keeps the square but moves its first corner.
    recording_renderer::clear();
    r3d_draw_rotated_bitmap_htl(&point, VM_HALF_PI, 1, TMAP_HTL_3D_UNLIT, 0);
    corners = last_polygon();
    EXPECT_FALSE(view_pos_near(corners[0], SQRT2, -SQRT2, 10, 1e-3f));
    for (const vertex &k : corners) {
        // Comparing absolute values accepts the corners in any order, so the loop does not depend
        // on the direction of the turn.
        EXPECT_NEAR(std::fabs(k.x), SQRT2, 1e-5f);
        EXPECT_NEAR(std::fabs(k.y), SQRT2, 1e-5f);
        EXPECT_NEAR(k.z, 10, 1e-5f);
    }
}

// ---------------------------------------------------------------------------
// Rods and the sky

TEST_F(Primitives, RodFacesTheEye)
{
    const vec3d p0 = {0, 0, 10}, p1 = {0, 4, 10};
    vertex templates[4];
    for (int i = 0; i < 4; i++) {
        templates[i] = vertex();
        // The red values 0, 10, 20 and 30 mark which template went into which corner. The expected
        // table shows them used in reverse order.
        templates[i].r = (ubyte)(10 * i);
    }
    r3d_draw_rod(&p0, 2, &p1, 4, templates, TMAP_HTL_3D_UNLIT);
    std::vector<vertex> corners = last_polygon();
    ASSERT_EQ(corners.size(), 4u);
    // A width is the full size across the rod, so 2 at p0 gives x = -1 and 1, and 4 at p1 gives x
    // = -2 and 2. u runs along the rod and v across it.
    const float expected[4][6] = {
        {-1, 0, 0, 0, 30}, {-2, 4, 1, 0, 20}, {2, 4, 1, 1, 10}, {1, 0, 0, 1, 0}};
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(view_pos_near(corners[i], expected[i][0], expected[i][1], 10)) << i;
        EXPECT_EQ(corners[i].u, expected[i][2]);
        EXPECT_EQ(corners[i].v, expected[i][3]);
        EXPECT_EQ(corners[i].r, expected[i][4]);
        EXPECT_EQ(corners[i].flags, PF_PROJECTED);  // world points, handed on
    }

    // Without the hardware path the corners are rotated and projected.
    Cmdline_nohtl = 1;
    recording_renderer::clear();
    // The templates may be null. The corner (2, 4, 10) projects to 200 + 40 = 240 and 200 - 80 =
    // 120.
    r3d_draw_rod(&p0, 2, &p1, 4, nullptr, 0);
    corners = last_polygon();
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_TRUE(screen_pos_near(corners[0], 180, 200));
    EXPECT_TRUE(screen_pos_near(corners[2], 240, 120));
}

TEST_F(Primitives, SkyBitmapUsesAtMostFiveDivisions)
{
    Cmdline_nohtl = 1;
    const angles a = {0, 0, 0};
    // Success is reported as 1 here, unlike the polygon calls above, which return 0 when they
    // draw. The 7 and 8 divisions asked for are both above the limit of five.
    EXPECT_EQ(r3d_draw_perspective_bitmap(&a, 1, 1, 7, 8, TMAP_FLAG_TEXTURED), 1);

    const std::vector<recorded_call> &calls = recording_renderer::calls();
    names_t expected = {"gf_zbuffer_get", "gf_zbuffer_set", "gf_set_cull"};
    // Ten triangles are two for each of five cells, in line with the checks below that v moves in
    // fifths. The three state calls before them put the first triangle at calls[3].
    for (int i = 0; i < 10; i++) {
        expected.push_back("gf_textured_polygon");
    }
    expected.insert(expected.end(), {"gf_set_cull", "gf_zbuffer_set"});
    EXPECT_EQ(recording_renderer::names(), expected);
    // Depth buffering and culling are off while the sky is drawn, and the two calls at the end of
    // the expected list put them back in reverse order.
    EXPECT_EQ(calls[1].args, std::vector<double>{0});
    EXPECT_EQ(calls[2].args, std::vector<double>{0});

    for (const recorded_call &c : calls) {
        if (c.slot != 26) {
            continue;
        }
        ASSERT_EQ(c.verts.size(), 3u);
        for (const vertex &v : c.verts) {
            EXPECT_TRUE(v.u == 0.0f || v.u == 1.0f);
            const float steps = v.v * 5.0f;
            EXPECT_NEAR(steps, std::round(steps), 1e-5f);
            // On the sphere of radius 1000 around the viewer.
            EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1000.0f, 0.05f);
        }
    }
    // First triangle: row 0 and row 1 at column 0, row 1 at column 1.
    const recorded_call *first = &calls[3];
    EXPECT_EQ(first->verts[0].u, 0.0f);
    EXPECT_EQ(first->verts[1].u, 1.0f);
    EXPECT_EQ(first->verts[2].v, 0.2f);
}

// ---------------------------------------------------------------------------
// Small operations

TEST_F(Primitives, NormalFacingAndSpherePoints)
{
    const vec3d p = {0, 0, 10};
    const vec3d toward = {0, 0, -1}, away = {0, 0, 1}, side = {1, 0, 0};
    EXPECT_EQ(r3d_check_normal_facing(&p, &toward), 1);
    EXPECT_EQ(r3d_check_normal_facing(&p, &away), 0);
    // A normal at a right angle to the line of sight has a dot product of 0 with it, and that
    // edge-on case counts as not facing.
    EXPECT_EQ(r3d_check_normal_facing(&p, &side), 0);

    struct sp_case {
        float a, b;
        vec3d expected;
    };
    // The cases fit a first value counted in half turns from +x and a second counted in full turns
    // about the x axis: 0.5 is 90 degrees, which reaches +z, and a further 0.25 turn moves the
    // point to +y.
    const std::vector<sp_case> cases = {
        {0, 0, {2, 0, 0}}, {0.5f, 0, {0, 0, 2}}, {0.5f, 0.25f, {0, 2, 0}}, {1, 0, {-2, 0, 0}}};
    for (const sp_case &c : cases) {
        vec3d out;
        EXPECT_EQ(r3d_sphere_point(&out, 2, c.a, c.b), &out);
        EXPECT_NEAR(out.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(out.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(out.z, c.expected.z, 1e-4f);
    }
}

TEST_F(Primitives, HardwareLinesAndSpheres)
{
    const vec3d a = {1, 2, 3}, b = {4, 5, 6};
    r3d_draw_htl_line(&a, &b);
    r3d_draw_htl_sphere(&a, 7);
    EXPECT_EQ(recording_renderer::names(),
              (names_t{"gf_line_3d", "gf_start_instance", "gf_sphere", "gf_end_instance"}));
    EXPECT_EQ(recording_renderer::calls()[0].args, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    // The sphere has no position argument of its own. It is placed by an instance with the centre
    // as origin and an identity matrix, and that instance must be closed again, hence the depth of
    // 0 below.
    EXPECT_EQ(recording_renderer::calls()[1].args, (std::vector<double>{1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(recording_renderer::calls()[2].args, (std::vector<double>{7}));
    EXPECT_EQ(r3d_instance_depth, 0);

    Cmdline_nohtl = 1;
    recording_renderer::clear();
    r3d_draw_htl_line(&a, &b);
    r3d_draw_htl_sphere(&a, 7);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

// ---------------------------------------------------------------------------
// Ray sets

TEST_F(Primitives, RaySetEntries)
{
    // The set starts zeroed because r3d_make_ray_set is called on it twice and takes over whatever
    // storage it already holds.
    ray_set set = {};
    const vec3d centre = {1, 2, 3};
    // The first colour triple holds the maxima and the second the minima, so green falls in 10 to
    // 20. Red has a minimum of 255 above its maximum of 100 and keeps the minimum. The zero axis
    // leaves the directions free, with unit length.
    r3d_make_ray_set(&set, 6, 1.0f, 2.0f, &vmd_zero_vector, &centre, 0, 0, 100, 20, 7, 255, 10, 7);
    EXPECT_EQ(set.n_entries, 6);
    EXPECT_EQ(set.centre.z, 3.0f);
    for (int i = 0; i < set.n_entries; i++) {
        const ray_set_entry &e = set.entries[i];
        EXPECT_EQ(e.start.r, 255);  // a minimum of 255 stays
        EXPECT_GE(e.start.g, 10);
        EXPECT_LT(e.start.g, 20);
        EXPECT_EQ(e.start.b, 7);  // an empty range gives its minimum
        EXPECT_NEAR(e.start.x * e.start.x + e.start.y * e.start.y + e.start.z * e.start.z, 1.0f, 1e-4f);
        EXPECT_NEAR(e.end.x * e.end.x + e.end.y * e.end.y + e.end.z * e.end.z, 1.0f, 1e-4f);
        EXPECT_GE(e.width_factor, 1.0f);
        EXPECT_LT(e.width_factor, 2.0f);
    }

    // Around an axis, and a width of the minimum when no maximum is given.
    const vec3d axis = {0, 0, 1};
    r3d_make_ray_set(&set, 4, 0.5f, 0.0f, &axis, &centre, 4.0f, 0.5f, 255, 255, 255, 255, 255, 255);
    EXPECT_EQ(set.n_entries, 4);
    // The storage made for six entries is kept when the set is refilled with four, so n_allocated
    // may be larger than n_entries and loops must use the latter.
    EXPECT_GE(set.n_allocated, 6);
    for (int i = 0; i < set.n_entries; i++) {
        const ray_set_entry &e = set.entries[i];
        EXPECT_EQ(e.width_factor, 0.5f);
        // Turned by 4 to 7.5 degrees about two axes across the axis.
        EXPECT_GT(e.start.z, 0.98f);
        // Two turns across the axis multiply their cosines: twice 4 degrees gives z of about 0.995
        // and twice 7.5 degrees about 0.983, which is what the two limits bracket.
        EXPECT_LT(e.start.z, 0.998f);
        EXPECT_GT(e.end.z, 0.98f);
        EXPECT_LT(e.end.z, 0.998f);
    }
    r3d_free_ray_set(&set);
    // The caller owns the set and has to free it. The pointer is cleared, so the set does not keep
    // a dangling array.
    EXPECT_EQ(set.entries, nullptr);
}

TEST_F(Primitives, RaySetDrawnAsBeamsFromTheCentre)
{
    ray_set set = {};
    const vec3d centre = {0, 0, 50};
    r3d_make_ray_set(&set, 3, 0.1f, 0.0f, &vmd_zero_vector, &centre, 0, 0, 255, 255, 255, 255, 255, 255);
    r3d_render_ray_set(&set, 10.0f, 1.0f, 0.0f);

    EXPECT_EQ(recording_renderer::names(), names_t{"gf_textured_polygon"});
    EXPECT_EQ(last_polygon_flags(), 0x103B | TMAP_FLAG_TRILIST);
    const std::vector<vertex> verts = last_polygon();
    // Three beams of two triangles each go out as one list in a single call, so beam i starts at
    // vertex 6 i.
    ASSERT_EQ(verts.size(), 18u);
    for (int i = 0; i < 3; i++) {
        // Corners 1 and 2 of a beam straddle its tip: the centre plus ten
        // times the start direction.
        const vertex &e = set.entries[i].start;
        const vertex &c1 = verts[i * 6 + 1];
        const vertex &c2 = verts[i * 6 + 2];
        EXPECT_NEAR((c1.x + c2.x) * 0.5f, 10.0f * e.x, 1e-4f);
        EXPECT_NEAR((c1.y + c2.y) * 0.5f, 10.0f * e.y, 1e-4f);
        EXPECT_NEAR((c1.z + c2.z) * 0.5f, 50.0f + 10.0f * e.z, 1e-4f);
        // Width: length scale x width factor to each side.
        EXPECT_NEAR(std::sqrt((c1.x - c2.x) * (c1.x - c2.x) + (c1.y - c2.y) * (c1.y - c2.y) +
                              (c1.z - c2.z) * (c1.z - c2.z)),
                    2.0f, 1e-4f);
    }
    r3d_free_ray_set(&set);
}

// ---------------------------------------------------------------------------
// Screen-space rectangles

TEST_F(Primitives, ScreenRectsAreTwoTrianglesEach)
{
    // A rectangle is x, y, width, height, followed by the texture origin and its size. The first
    // one ends at 10 + 30 = 40 and 20 + 40 = 60, and at 0.25 + 0.5 = 0.75 in u.
    bitmap_rect_list rects[2] = {{10, 20, 30, 40, 0.25f, 0.5f, 0.5f, 0.25f}, {0, 0, 8, 8, 0, 0, 1, 1}};
    const int depth_before = r3d_frame_depth();
    EXPECT_EQ(r3d_draw_screen_rects(rects, 2, TMAP_FLAG_INTERFACE), 0);
    // A frame that the call opens for itself must be closed again before it returns, or the
    // caller's own frames would no longer match up.
    EXPECT_EQ(r3d_frame_depth(), depth_before);

    EXPECT_EQ(recording_renderer::names(),
              (names_t{"gf_end_clip_plane", "gf_zbuffer_clear", "gf_zbuffer_get", "gf_zbuffer_set", "gf_set_filter",
                       "gf_textured_polygon", "gf_set_filter", "gf_zbuffer_set"}));
    const std::vector<recorded_call> &calls = recording_renderer::calls();
    // Depth buffering and filtering are 0 during the draw, and filtering goes back to 1 after it.
    // The depth mode is read with gf_zbuffer_get first so that it can be put back last.
    EXPECT_EQ(calls[3].args, std::vector<double>{0});
    EXPECT_EQ(calls[4].args, std::vector<double>{0});
    EXPECT_EQ(calls[6].args, std::vector<double>{1});
    EXPECT_EQ(last_polygon_flags(), TMAP_FLAG_INTERFACE | 0x8001);

    const std::vector<vertex> v = last_polygon();
    ASSERT_EQ(v.size(), 12u);
    // The two triangles use corners 0, 1, 2 and 0, 2, 3, so the top-left and bottom-right corners
    // appear twice.
    const float expected[6][4] = {{10, 20, 0.25f, 0.5f},  {40, 20, 0.75f, 0.5f}, {40, 60, 0.75f, 0.75f},
                                  {10, 20, 0.25f, 0.5f},  {40, 60, 0.75f, 0.75f}, {10, 60, 0.25f, 0.75f}};
    for (int i = 0; i < 6; i++) {
        EXPECT_TRUE(screen_pos_near(v[i], expected[i][0], expected[i][1])) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_EQ(v[i].sw, 0.0f);
        EXPECT_EQ(v[i].codes, 0);
    }
    // The last vertex of the second rectangle is its bottom-left corner, which shows that the
    // second rectangle starts at vertex 6.
    EXPECT_TRUE(screen_pos_near(v[11], 0, 8));

    // A larger list later reuses nothing stale.
    bitmap_rect_list many[5];
    for (int i = 0; i < 5; i++) {
        many[i] = {i, i, 1, 1, 0, 0, 1, 1};
    }
    recording_renderer::clear();
    r3d_draw_screen_rects(many, 5, 0);
    EXPECT_EQ(last_polygon().size(), 30u);
    // Vertex 29 belongs to the fifth rectangle, at (4, 4) with size 1, whose bottom-left corner is
    // (4, 5).
    EXPECT_TRUE(screen_pos_near(last_polygon()[29], 4, 5));
}

TEST_F(Primitives, ScreenBitmapAndColouredRectangle)
{
    EXPECT_EQ(r3d_draw_screen_bitmap(5, 6, 20, 10, TMAP_FLAG_INTERFACE), 0);
    EXPECT_EQ(recording_renderer::names(),
              (names_t{"gf_end_clip_plane", "gf_zbuffer_clear", "gf_zbuffer_get", "gf_zbuffer_set", "gf_set_filter",
                       "gf_textured_polygon", "gf_set_filter", "gf_zbuffer_set"}));
    EXPECT_EQ(last_polygon_flags(), TMAP_FLAG_INTERFACE | TMAP_FLAG_TEXTURED);
    std::vector<vertex> v = last_polygon();
    ASSERT_EQ(v.size(), 4u);
    // Unlike the rectangle list, a single bitmap goes out as four corners in order around the
    // edge, covers the whole texture from 0 to 1 and has an sw of 0.1 instead of 0.
    const float expected[4][4] = {{5, 6, 0, 0}, {25, 6, 1, 0}, {25, 16, 1, 1}, {5, 16, 0, 1}};
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(screen_pos_near(v[i], expected[i][0], expected[i][1])) << i;
        EXPECT_EQ(v[i].u, expected[i][2]);
        EXPECT_EQ(v[i].v, expected[i][3]);
        EXPECT_FLOAT_EQ(v[i].sw, 0.1f);
    }

    recording_renderer::clear();
    // The arguments are x, y, width, height and then the four colour components, so corner 2 is (1
    // + 3, 2 + 4) = (4, 6). This form switches culling where the bitmap form switches filtering.
    r3d_draw_screen_rect_colored(1, 2, 3, 4, 10, 20, 30, 40);
    EXPECT_EQ(recording_renderer::names(),
              (names_t{"gf_end_clip_plane", "gf_zbuffer_clear", "gf_zbuffer_get", "gf_zbuffer_set", "gf_set_cull",
                       "gf_textured_polygon", "gf_set_cull", "gf_zbuffer_set"}));
    EXPECT_EQ(recording_renderer::calls()[4].args, std::vector<double>{0});
    EXPECT_EQ(recording_renderer::calls()[6].args, std::vector<double>{1});
    EXPECT_EQ(last_polygon_flags(), 0x118);
    v = last_polygon();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_TRUE(screen_pos_near(v[2], 4, 6));
    for (const vertex &k : v) {
        EXPECT_EQ(k.r, 10);
        EXPECT_EQ(k.g, 20);
        EXPECT_EQ(k.b, 30);
        EXPECT_EQ(k.a, 40);
        EXPECT_FLOAT_EQ(k.sw, 0.1f);
    }
}
