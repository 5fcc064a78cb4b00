#include "render_fixture.h"
#include "render/3dclipper_internal.h"

#include <string>
#include <vector>

namespace {

class Clipper : public RenderFrame {
protected:
    // Clip lists with the spare room the clipper needs.
    vertex *src_[256];
    vertex *dst_[256];

    // Gives back every temporary point of a clip result.
    static void release(vertex **list, int n)
    {
        for (int i = 0; i < n; i++) {
            if (list[i]->flags & PF_TEMP_POINT) {
                clip_free_temp_point(list[i]);
            }
        }
    }
};

// A point given in the terms of one side plane: k is the coordinate compared
// with z (x for right, -x for left, y for top, -y for bottom), j the other.
vertex plane_vertex(int plane, float k, float j, float z)
{
    switch (plane) {
    case CC_OFF_LEFT:
        return view_vertex(-k, j, z);
    case CC_OFF_RIGHT:
        return view_vertex(k, j, z);
    case CC_OFF_BOT:
        return view_vertex(j, -k, z);
    default:
        return view_vertex(j, k, z);
    }
}

const int SIDE_PLANES[] = {CC_OFF_LEFT, CC_OFF_RIGHT, CC_OFF_BOT, CC_OFF_TOP};

}  // namespace

TEST_F(Clipper, EdgeMeetsEachSidePlaneExactly)
{
    for (int plane : SIDE_PLANES) {
        // From k = 0 inside to k = 3 outside at z = 1: a third of the way.
        const vertex in = plane_vertex(plane, 0.0f, 0.3f, 1.0f);
        const vertex out = plane_vertex(plane, 3.0f, 0.9f, 1.0f);
        vertex *p = clip_edge(plane, &in, &out, 0);
        const vertex expected = plane_vertex(plane, 1.0f, 0.5f, 1.0f);
        EXPECT_TRUE(view_pos_near(*p, expected.x, expected.y, expected.z)) << "plane " << plane;
        EXPECT_EQ(p->codes, 0) << "plane " << plane;
        EXPECT_EQ(p->flags, PF_TEMP_POINT);
        EXPECT_EQ(clip_points_in_use, 1);
        clip_free_temp_point(p);
        EXPECT_EQ(p->flags, 0);
    }
}

TEST_F(Clipper, EdgeMeetsTheUserPlane)
{
    const vec3d point = {0.0f, 0.0f, 10.0f};
    const vec3d normal = {0.0f, 0.0f, -1.0f};
    r3d_start_user_clip_plane(&point, &normal);

    const vertex in = view_vertex(0.0f, 1.0f, 4.0f);
    const vertex out = view_vertex(0.0f, 3.0f, 16.0f);
    ASSERT_EQ(out.codes, CC_OFF_USER);
    vertex *p = clip_edge(CC_OFF_USER, &in, &out, 0);
    EXPECT_TRUE(view_pos_near(*p, 0.0f, 2.0f, 10.0f));
    // On the plane counts as behind it.
    EXPECT_EQ(p->codes, CC_OFF_USER);
    clip_free_temp_point(p);

    // An edge parallel to the plane takes the outside point.
    const vertex flat_out = view_vertex(5.0f, 1.0f, 4.0f);
    vertex flat_in = view_vertex(0.0f, 1.0f, 4.0f);
    p = clip_edge(CC_OFF_USER, &flat_in, &flat_out, 0);
    EXPECT_TRUE(view_pos_near(*p, 5.0f, 1.0f, 4.0f));
    clip_free_temp_point(p);
}

TEST_F(Clipper, EdgeInterpolatesWhatTheFlagsAsk)
{
    vertex in = plane_vertex(CC_OFF_RIGHT, 0.0f, 0.0f, 1.0f);
    vertex out = plane_vertex(CC_OFF_RIGHT, 3.0f, 0.0f, 1.0f);  // t = 1/3
    in.u = 0.0f;
    out.u = 3.0f;
    in.v = 3.0f;
    out.v = 0.0f;
    in.u2 = 1.0f;
    out.u2 = 4.0f;
    in.v2 = 6.0f;
    out.v2 = 9.0f;
    in.r = 30;
    out.r = 90;
    in.g = 0;
    out.g = 255;
    in.b = 60;
    out.b = 0;
    in.a = 0;
    out.a = 150;
    in.spec_r = 3;
    out.spec_r = 99;
    in.spec_g = 99;
    out.spec_g = 3;
    in.spec_b = 12;
    out.spec_b = 12;

    struct attr_case {
        int flags;
        float u, v, u2, v2;
        int r, g, b, a, spec_r, spec_g, spec_b;
    };
    const std::vector<attr_case> cases = {
        // Nothing asked: zeros, specular cleared.
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {TMAP_FLAG_TEXTURED, 1, 2, 2, 7, 0, 0, 0, 0, 0, 0, 0},
        // Gouraud with ramp: only the blue byte carries the intensity.
        {TMAP_FLAG_GOURAUD | TMAP_FLAG_RAMP, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 0},
        {TMAP_FLAG_GOURAUD | TMAP_FLAG_RGB, 0, 0, 0, 0, 50, 85, 40, 0, 35, 67, 12},
        {TMAP_FLAG_ALPHA, 0, 0, 0, 0, 0, 0, 0, 50, 0, 0, 0},
    };
    for (const attr_case &c : cases) {
        vertex *p = clip_edge(CC_OFF_RIGHT, &in, &out, c.flags);
        EXPECT_NEAR(p->u, c.u, 1e-5f) << c.flags;
        EXPECT_NEAR(p->v, c.v, 1e-5f) << c.flags;
        EXPECT_NEAR(p->u2, c.u2, 1e-5f) << c.flags;
        EXPECT_NEAR(p->v2, c.v2, 1e-5f) << c.flags;
        EXPECT_EQ(p->r, c.r) << c.flags;
        EXPECT_EQ(p->g, c.g) << c.flags;
        EXPECT_EQ(p->b, c.b) << c.flags;
        EXPECT_EQ(p->a, c.a) << c.flags;
        EXPECT_EQ(p->spec_r, c.spec_r) << c.flags;
        EXPECT_EQ(p->spec_g, c.spec_g) << c.flags;
        EXPECT_EQ(p->spec_b, c.spec_b) << c.flags;
        clip_free_temp_point(p);
    }
}

TEST_F(Clipper, TriangleCrossingEachSidePlaneBecomesAQuadrilateral)
{
    for (int plane : SIDE_PLANES) {
        vertex out = plane_vertex(plane, 2.0f, 0.0f, 1.0f);
        vertex in1 = plane_vertex(plane, 0.0f, 0.5f, 1.0f);
        vertex in2 = plane_vertex(plane, 0.0f, -0.5f, 1.0f);
        ASSERT_EQ(out.codes, plane);
        src_[0] = &out;
        src_[1] = &in1;
        src_[2] = &in2;
        int nv = 3;
        clip_code_pair cc = {(ubyte)plane, 0};

        vertex **result = clip_polygon(src_, dst_, &nv, &cc, 0);
        ASSERT_EQ(nv, 4) << "plane " << plane;
        EXPECT_EQ(result[0], &in1);
        EXPECT_EQ(result[1], &in2);
        // New corners: the edge from in2 to the outside corner first, then
        // the one from in1; both on the plane (k = z).
        const vertex a = plane_vertex(plane, 1.0f, -0.25f, 1.0f);
        const vertex b = plane_vertex(plane, 1.0f, 0.25f, 1.0f);
        EXPECT_TRUE(view_pos_near(*result[2], a.x, a.y, a.z)) << "plane " << plane;
        EXPECT_TRUE(view_pos_near(*result[3], b.x, b.y, b.z)) << "plane " << plane;
        EXPECT_EQ(cc.cc_or, 0);
        EXPECT_EQ(cc.cc_and, 0);
        release(result, nv);
    }
}

TEST_F(Clipper, TriangleCrossingTheUserPlane)
{
    const vec3d point = {0.0f, 0.0f, 3.0f};
    const vec3d normal = {0.0f, 0.0f, -1.0f};
    r3d_start_user_clip_plane(&point, &normal);

    vertex out = view_vertex(0.0f, 0.0f, 5.0f);
    vertex in1 = view_vertex(0.5f, 0.0f, 1.0f);
    vertex in2 = view_vertex(-0.5f, 0.0f, 1.0f);
    src_[0] = &out;
    src_[1] = &in1;
    src_[2] = &in2;
    int nv = 3;
    clip_code_pair cc = {CC_OFF_USER, 0};
    vertex **result = clip_polygon(src_, dst_, &nv, &cc, 0);
    ASSERT_EQ(nv, 4);
    EXPECT_EQ(result[0], &in1);
    EXPECT_EQ(result[1], &in2);
    EXPECT_TRUE(view_pos_near(*result[2], -0.25f, 0.0f, 3.0f));
    EXPECT_TRUE(view_pos_near(*result[3], 0.25f, 0.0f, 3.0f));
    EXPECT_EQ(cc.cc_and, 0);
    release(result, nv);
}

TEST_F(Clipper, PlanesAreTakenInOrderAndTheListsSwap)
{
    // Off the left and the top at once: two clips, the result back in the
    // first list.
    vertex corner = view_vertex(-3.0f, 5.0f, 1.0f);
    vertex in1 = view_vertex(0.0f, 0.0f, 1.0f);
    vertex in2 = view_vertex(0.5f, -0.5f, 1.0f);
    src_[0] = &corner;
    src_[1] = &in1;
    src_[2] = &in2;
    int nv = 3;
    clip_code_pair cc = {(ubyte)(CC_OFF_LEFT | CC_OFF_TOP), 0};
    vertex **result = clip_polygon(src_, dst_, &nv, &cc, 0);
    EXPECT_EQ(result, src_);
    ASSERT_EQ(nv, 4);
    for (int i = 0; i < nv; i++) {
        EXPECT_EQ(result[i]->codes & (CC_BEHIND | CC_OFF_RIGHT | CC_OFF_BOT), 0) << i;
        EXPECT_GE(result[i]->x, -result[i]->z - 1e-5f);
        EXPECT_LE(result[i]->y, result[i]->z + 1e-5f);
    }
    release(result, nv);
}

TEST_F(Clipper, TriangleWhollyOffTheTopEndsWithAndCodes)
{
    vertex a = view_vertex(0.0f, 2.0f, 1.0f);
    vertex b = view_vertex(0.5f, 3.0f, 1.0f);
    vertex c = view_vertex(-0.5f, 3.0f, 1.0f);
    src_[0] = &a;
    src_[1] = &b;
    src_[2] = &c;
    int nv = 3;
    clip_code_pair cc = {CC_OFF_TOP, 0};
    vertex **result = clip_polygon(src_, dst_, &nv, &cc, 0);
    EXPECT_EQ(result, dst_);
    EXPECT_EQ(nv, 0);
    EXPECT_NE(cc.cc_and, 0);
}

TEST_F(Clipper, TemporaryNeighbourIsNotReusedWhileStillRead)
{
    // src[1] is a temporary point off the top, and so is src[0]: the last
    // visit reads src[1] again as its successor. The intersection made on
    // that visit must not be taken for it.
    vertex a = view_vertex(0.0f, 3.0f, 1.0f);
    vertex *t = clip_get_temp_point();
    t->x = 0.5f;
    t->y = 3.0f;
    t->z = 1.0f;
    r3d_code_vertex(t);
    vertex b = view_vertex(0.5f, 0.0f, 1.0f);
    vertex c = view_vertex(0.0f, 0.0f, 1.0f);
    ASSERT_EQ(t->codes, CC_OFF_TOP);
    src_[0] = &a;
    src_[1] = t;
    src_[2] = &b;
    src_[3] = &c;
    int nv = 4;
    clip_code_pair cc;
    EXPECT_EQ(clip_plane(CC_OFF_TOP, src_, dst_, &nv, &cc, 0), 4);
    ASSERT_EQ(nv, 4);
    EXPECT_TRUE(view_pos_near(*dst_[0], 0.5f, 1.0f, 1.0f));  // from b toward t
    EXPECT_EQ(dst_[1], &b);
    EXPECT_EQ(dst_[2], &c);
    EXPECT_TRUE(view_pos_near(*dst_[3], 0.0f, 1.0f, 1.0f));  // from c toward a
    // The outside temporary point went back; the two new ones are in use.
    EXPECT_EQ(t->flags & PF_TEMP_POINT, 0);
    EXPECT_EQ(clip_points_in_use, 2);
    release(dst_, nv);
}

TEST_F(Clipper, PoolGrowsForAPolygonNeedingMoreThanItHolds)
{
    // 40 corners alternating inside and off the left plane: every outside
    // corner yields two intersections, 40 temporary points at once.
    vertex corners[40];
    for (int i = 0; i < 40; i++) {
        const float y = -0.4f + 0.02f * (float)i;
        corners[i] = view_vertex((i % 2) ? -3.0f : 0.0f, y, 1.0f);
        src_[i] = &corners[i];
    }
    int nv = 40;
    clip_code_pair cc = {CC_OFF_LEFT, 0};
    vertex **result = clip_polygon(src_, dst_, &nv, &cc, 0);
    ASSERT_EQ(nv, 60);
    EXPECT_EQ(clip_points_in_use, 40);
    EXPECT_GE(clip_pool_size(), 40);

    int made = 0;
    for (int i = 0; i < nv; i++) {
        if (result[i]->flags & PF_TEMP_POINT) {
            made++;
            EXPECT_FLOAT_EQ(result[i]->x, -1.0f);
            EXPECT_FLOAT_EQ(result[i]->z, 1.0f);
        }
    }
    EXPECT_EQ(made, 40);
    // Every point is distinct: none was handed out twice.
    for (int i = 0; i < nv; i++) {
        for (int k = i + 1; k < nv; k++) {
            EXPECT_NE(result[i], result[k]);
        }
    }
    release(result, nv);
    EXPECT_EQ(clip_points_in_use, 0);

    // The grown pool is refilled by the next frame and serves as before.
    clip_init_points();
    vertex *p = clip_get_temp_point();
    EXPECT_EQ(clip_points_in_use, 1);
    clip_free_temp_point(p);
}

TEST_F(Clipper, FreeingRefusesPointsNotFromThePool)
{
    vertex plain = view_vertex(0.0f, 0.0f, 1.0f);
    clip_free_temp_point(&plain);
    EXPECT_EQ(clip_points_in_use, 0);

    vertex *p = clip_get_temp_point();
    clip_free_temp_point(p);
    clip_free_temp_point(p);  // the second time it is no longer temporary
    EXPECT_EQ(clip_points_in_use, 0);
}

TEST_F(Clipper, LineClippedInPlace)
{
    vertex in = view_vertex(0.0f, 0.0f, 1.0f);
    vertex out = view_vertex(-3.0f, 0.0f, 1.0f);

    // The outside point second.
    vertex *p0 = &in, *p1 = &out;
    clip_line(&p0, &p1, CC_OFF_LEFT, 0);
    EXPECT_EQ(p0, &in);
    EXPECT_TRUE(view_pos_near(*p1, -1.0f, 0.0f, 1.0f));
    clip_free_temp_point(p1);

    // The outside point first: the two swap places.
    p0 = &out;
    p1 = &in;
    clip_line(&p0, &p1, CC_OFF_LEFT, 0);
    EXPECT_EQ(p0, &in);
    EXPECT_TRUE(view_pos_near(*p1, -1.0f, 0.0f, 1.0f));
    clip_free_temp_point(p1);
    EXPECT_EQ(clip_points_in_use, 0);
}

TEST_F(Clipper, LineThroughTwoPlanesReplacesItsTemporaryPoint)
{
    // Off the left, then what is left still off the top.
    vertex in = view_vertex(0.0f, 0.0f, 1.0f);
    vertex out = view_vertex(-4.0f, 4.0f, 1.0f);
    vertex *p0 = &in, *p1 = &out;
    clip_line(&p0, &p1, (ubyte)(CC_OFF_LEFT | CC_OFF_TOP), 0);
    EXPECT_EQ(p0, &in);
    EXPECT_TRUE(view_pos_near(*p1, -1.0f, 1.0f, 1.0f));
    EXPECT_EQ(clip_points_in_use, 1);
    clip_free_temp_point(p1);
}

TEST_F(Clipper, LineLeftWhollyOffALaterPlaneIsNotExtended)
{
    // After the left clip both ends lie above the top plane: the line is
    // not visible, and no point is made on the extension of the segment.
    vertex a = view_vertex(0.0f, 2.0f, 1.0f);
    vertex b = view_vertex(-3.0f, 0.5f, 1.0f);
    ASSERT_EQ(a.codes & b.codes, 0);
    vertex *p0 = &a, *p1 = &b;
    clip_line(&p0, &p1, (ubyte)(a.codes | b.codes), 0);
    EXPECT_NE(p0->codes & p1->codes & CC_OFF_TOP, 0);
    if (p0->flags & PF_TEMP_POINT) {
        clip_free_temp_point(p0);
    }
    if (p1->flags & PF_TEMP_POINT) {
        clip_free_temp_point(p1);
    }
}
