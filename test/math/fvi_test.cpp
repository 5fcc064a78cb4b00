// Intersection tests. Entry points, closest-line parameters, texture
// coordinates and sweep contact times come from test/data/math/reference.py
// (quadratic roots, least squares, barycentric coordinates and a dense search
// along the move); the rest is worked out by hand in the comments.

#include "math/fvi.h"

#include "math_expect.h"

#include <gtest/gtest.h>

using mathtest::v3;
using mathtest::vec_near;

namespace {
// Runs each intersection routine over a table of small cases and compares the return value, the
// parameters and the hit point with known results. Output variables are often preset to values
// such as 99 or -1 that no expected result uses, which shows whether a routine wrote them. The
// return value decides which outputs mean anything, so hit points are mostly compared only after a
// reported hit. TOL is the tolerance per component where rounding is expected, while a tolerance
// of 0 marks results that must be exact.
const float TOL = 2e-6f;
}

// ---------------------------------------------------------------------------
// Ray against plane

TEST(FviRayPlane, ParameterAndHit)
{
    const vec3d origin = v3(0, 0, 0), up = v3(0, 1, 0);
    struct {
        vec3d start, dir;
        // The radius shifts the plane along its normal, so the hit is the centre of a ball
        // touching the plane. In the first row t = (10 - 2) / 1 = 8 and the hit is at y = 2, not
        // on the plane.
        float radius;
        // Counted in lengths of dir, which need not be a unit vector: the third row falls 10 at 2
        // per unit, so t = 5 and z moves from 3 to 8.
        float t;
        vec3d hit;
    } cases[] = {
        // (0 . ... ) : t = (n . (start - q) - r) / -(n . dir)
        {{0, 10, 0}, {0, -1, 0}, 2, 8, {0, 2, 0}},
        {{0, 10, 0}, {0, -1, 0}, 0, 10, {0, 0, 0}},
        {{1, 10, 3}, {0, -2, 1}, 0, 5, {1, 0, 8}},
        // Pointing away: a negative parameter.
        {{0, 10, 0}, {0, 1, 0}, 0, -10, {0, 0, 0}},
        // From below, the radius moves the plane further up.
        {{0, -4, 0}, {0, 1, 0}, 1, 5, {0, 1, 0}},
    };
    for (const auto &c : cases) {
        vec3d hit;
        EXPECT_FLOAT_EQ(ray_plane_intersect(&hit, &origin, &up, &c.start, &c.dir, c.radius), c.t);
        EXPECT_TRUE(vec_near(hit, c.hit, TOL));
        // The hit pointer is optional, and leaving it out must not change the returned parameter.
        EXPECT_FLOAT_EQ(ray_plane_intersect(nullptr, &origin, &up, &c.start, &c.dir, c.radius), c.t);
    }
}

TEST(FviRayPlane, ParallelGivesMostNegativeFloat)
{
    const vec3d origin = v3(0, 0, 0), up = v3(0, 1, 0);
    const vec3d start = v3(0, 5, 0), dir = v3(1, 0, 1);
    // Starts with ordinary numbers so that the overwrite below can be seen.
    vec3d hit = v3(1, 2, 3);
    EXPECT_EQ(ray_plane_intersect(&hit, &origin, &up, &start, &dir, 0), -3.4028235e38f);
    // The hit is overwritten even though there is no intersection, so a caller has to test the
    // return value before using the point.
    EXPECT_TRUE(vec_near(hit, v3(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f), 0));
    EXPECT_EQ(ray_plane_intersect(nullptr, &origin, &up, &start, &dir, 0), -3.4028235e38f);
}

// ---------------------------------------------------------------------------
// Segment and ray against sphere

TEST(FviSphere, SegmentAndRayCases)
{
    struct {
        const char *name;
        vec3d start, end, centre;
        float radius;
        // The results differ only where the sphere lies past the end point. In the first row the
        // line passes 1 from a centre with radius 2, so half the chord is sqrt(4 - 1) = 1.732 and
        // the entry is at 5 - 1.732 = 3.268.
        int seg_result, ray_result;
        vec3d hit;  // the same for both where both hit
    } cases[] = {
        {"entry from outside", {0, 0, 0}, {10, 0, 0}, {5, 1, 0}, 2, 1, 1, {3.26794919f, 0, 0}},
        {"general entry", {-3, 2, 1}, {4, -1, 2}, {1, 0, 1}, 1.5f, 1, 1, {-0.203360808f, 0.801440346f, 1.39951988f}},
        {"start inside", {5, 0.5f, 0}, {10, 0, 0}, {5, 1, 0}, 2, 1, 1, {5, 0.5f, 0}},
        {"passes wide", {0, 0, 0}, {10, 0, 0}, {5, 3, 0}, 2, 0, 0, {}},
        {"sphere behind", {0, 0, 0}, {10, 0, 0}, {-5, 0, 0}, 2, 0, 0, {}},
        // The segment stops short of the sphere; the ray goes on into it.
        {"beyond the end", {0, 0, 0}, {4, 0, 0}, {10, 0, 0}, 2, 0, 1, {8, 0, 0}},
    };
    for (const auto &c : cases) {
        vec3d hit = v3(99, 99, 99);
        EXPECT_EQ(segment_sphere_intersect(&hit, &c.start, &c.end, &c.centre, c.radius), c.seg_result) << c.name;
        if (c.seg_result) {
            EXPECT_TRUE(vec_near(hit, c.hit, 2e-6f)) << c.name;
        }
        // Reset, or the ray check could pass on the point left by the segment call.
        hit = v3(99, 99, 99);
        // The ray takes a second point on its path, just as the segment does, and not a direction.
        EXPECT_EQ(ray_sphere_intersect(&hit, &c.start, &c.end, &c.centre, c.radius), c.ray_result) << c.name;
        if (c.ray_result) {
            EXPECT_TRUE(vec_near(hit, c.hit, 2e-6f)) << c.name;
        }
    }
}

TEST(FviSphere, ZeroLengthSegmentHitsOnlyWhenInside)
{
    const vec3d centre = v3(0, 0, 0);
    const vec3d inside = v3(1, 1, 0), outside = v3(3, 0, 0), on = v3(2, 0, 0);
    vec3d hit;
    // With equal ends there is no direction to solve along, so only the distance to the centre
    // decides. Here its square is 2, below 4, and the hit is the start itself.
    EXPECT_EQ(segment_sphere_intersect(&hit, &inside, &inside, &centre, 2), 1);
    EXPECT_TRUE(vec_near(hit, inside, 0));
    EXPECT_EQ(segment_sphere_intersect(&hit, &outside, &outside, &centre, 2), 0);
    EXPECT_EQ(segment_sphere_intersect(&hit, &on, &on, &centre, 2), 0);  // strictly closer
    EXPECT_EQ(ray_sphere_intersect(&hit, &inside, &inside, &centre, 2), 1);
}

// ---------------------------------------------------------------------------
// Ray against box

TEST(FviBox, RayBoxCases)
{
    // The box differs in size on each axis, so mixing up two axes changes the results. In the
    // slanted row y falls from 6 to 2 at t = 2, giving x = 0.5 and z = 1, both within the face.
    const vec3d lo = v3(-1, -1, -1), hi = v3(1, 2, 3);
    struct {
        const char *name;
        vec3d start, dir;
        int result;
        vec3d hit;
    } cases[] = {
        {"start inside", {0, 0, 0}, {1, 0, 0}, 1, {0, 0, 0}},
        {"start on the surface", {1, 2, 3}, {1, 1, 1}, 1, {1, 2, 3}},
        {"x face", {-5, 0.5f, 1}, {1, 0, 0}, 1, {-1, 0.5f, 1}},
        {"slanted onto y face", {0, 6, 0}, {0.25f, -2, 0.5f}, 1, {0.5f, 2, 1}},
        {"pointing away", {-5, 0, 0}, {-1, 0, 0}, 0, {}},
        {"misses beside", {-5, 5, 0}, {1, 0, 0}, 0, {}},
        {"outside on two axes", {-3, -3, 0}, {1, 1, 0}, 1, {-1, -1, 0}},
        {"z face from above", {0.5f, 0.5f, 10}, {0, 0, -3}, 1, {0.5f, 0.5f, 3}},
        {"grazes an edge", {-3, 2, 0}, {1, 0, 0}, 1, {-1, 2, 0}},
    };
    for (const auto &c : cases) {
        vec3d hit = v3(99, 99, 99);
        EXPECT_EQ(ray_box_intersect(&lo, &hi, &c.start, &c.dir, &hit), c.result) << c.name;
        // A miss promises nothing about the hit point, so it is compared only for hits.
        if (c.result) {
            EXPECT_TRUE(vec_near(hit, c.hit, TOL)) << c.name;
        }
    }
}

TEST(FviBox, ClosestPointClampsIntoTheBox)
{
    const vec3d lo = v3(0, 0, 0), hi = v3(2, 4, 6);
    struct {
        vec3d p;
        // Tells whether the point was already in the box, borders included, so the corner (2, 4,
        // 6) gives 1.
        int inside;
        vec3d result;
    } cases[] = {
        {{1, 1, 1}, 1, {1, 1, 1}},
        {{2, 4, 6}, 1, {2, 4, 6}},
        {{-1, 2, 3}, 0, {0, 2, 3}},
        {{5, -5, 7}, 0, {2, 0, 6}},
    };
    for (const auto &c : cases) {
        vec3d r;
        EXPECT_EQ(box_closest_point(&lo, &hi, &c.p, &r), c.inside);
        // Exact, because each coordinate is either kept or replaced by a bound: (5, -5, 7) becomes
        // (2, 0, 6).
        EXPECT_TRUE(vec_near(r, c.result, 0));
    }
}

// ---------------------------------------------------------------------------
// Point in polygon

TEST(FviPolygon, SquareSeenFromEachAxis)
{
    // The unit square laid in each coordinate plane, with both normal signs.
    struct {
        const char *name;
        vec3d verts[4];
        vec3d normal;
    } polys[] = {
        {"z+", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1}},
        {"z-", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 0, -1}},
        {"x+", {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {1, 0, 0}},
        {"y-", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {0, -1, 0}},
    };
    // (a, b) in the square's own two coordinates.
    struct {
        float a, b;
        int inside;
    } points[] = {
        {0.5f, 0.5f, 1}, {0.1f, 0.9f, 1}, {0.9f, 0.2f, 1},
        {0, 0, 1},       {1, 1, 1},       {0.5f, 0, 1},  // vertices and borders count
        {1.5f, 0.5f, 0}, {-0.1f, 0.5f, 0}, {0.5f, 1.2f, 0}, {2, 2, 0},
    };
    for (const auto &poly : polys) {
        // The routine takes an array of pointers to vertices, so one is built for each polygon.
        const vec3d *verts[4] = {&poly.verts[0], &poly.verts[1], &poly.verts[2], &poly.verts[3]};
        for (const auto &pt : points) {
            vec3d p;
            // Each normal has a single nonzero component, which names the axis to leave at 0. The
            // pair goes into the other two: for "x+", (1.5, 0.5) becomes (0, 1.5, 0.5).
            if (poly.normal.z != 0) {
                p = v3(pt.a, pt.b, 0);
            } else if (poly.normal.x != 0) {
                p = v3(0, pt.a, pt.b);
            } else {
                p = v3(pt.a, 0, pt.b);
            }
            // Texture coordinates are optional: with all three pointers null only the inside test
            // is done.
            EXPECT_EQ(point_in_polygon(&p, 4, verts, &poly.normal, nullptr, nullptr, nullptr), pt.inside)
                << poly.name << " " << pt.a << ", " << pt.b;
        }
    }
}

TEST(FviPolygon, TextureCoordinatesAreInterpolated)
{
    const vec3d v0 = v3(0, 0, 0), v1 = v3(4, 0, 0), v2 = v3(0, 4, 0);
    const vec3d *verts[3] = {&v0, &v1, &v2};
    // With legs of 4 and these corners, u is x / 4 and v is y / 4, so (0.5, 2.5) gives 0.125 and
    // 0.625.
    const uv_pair uvl[3] = {{0, 0}, {1, 0}, {0, 1}};
    const vec3d normal = v3(0, 0, 1);
    struct {
        vec3d p;
        float u, v;
    } cases[] = {
        {{1, 1, 0}, 0.25f, 0.25f},
        {{0.5f, 2.5f, 0}, 0.125f, 0.625f},
    };
    for (const auto &c : cases) {
        float u = -1, v = -1;
        EXPECT_EQ(point_in_polygon(&c.p, 3, verts, &normal, &u, &v, uvl), 1);
        EXPECT_NEAR(u, c.u, TOL);
        EXPECT_NEAR(v, c.v, TOL);
    }

    // Outside: the outputs are not written.
    const vec3d out = v3(3, 3, 0);
    // Inside the triangle both values lie in 0 to 1, so -1 can only be the preset.
    float u = -1, v = -1;
    EXPECT_EQ(point_in_polygon(&out, 3, verts, &normal, &u, &v, uvl), 0);
    EXPECT_EQ(u, -1.0f);
    EXPECT_EQ(v, -1.0f);
}

TEST(FviPolygon, FanFindsTheLaterTriangle)
{
    // A pentagon: the point lies in the last triangle of the fan.
    const vec3d p[5] = {{0, 0, 0}, {2, 0, 0}, {3, 2, 0}, {1, 3, 0}, {-1, 2, 0}};
    const vec3d *verts[5] = {&p[0], &p[1], &p[2], &p[3], &p[4]};
    const uv_pair uvl[5] = {{0, 0}, {1, 0}, {1, 1}, {0.5f, 1}, {0, 1}};
    const vec3d normal = v3(0, 0, 1);
    const vec3d pt = v3(0, 2, 0);  // in (p0, p3, p4): alpha = 0.4, beta = 0.4
    float u = -1, v = -1;
    EXPECT_EQ(point_in_polygon(&pt, 5, verts, &normal, &u, &v, uvl), 1);
    // p0 has the remaining weight of 0.2 but texture coordinates (0, 0), so only p3 and p4 add
    // anything: u = 0.2 and v = 0.8.
    EXPECT_NEAR(u, 0.4f * 0.5f + 0.4f * 0.0f, 1e-6f);
    EXPECT_NEAR(v, 0.4f * 1.0f + 0.4f * 1.0f, 1e-6f);
}

TEST(FviPolygon, FewerThanThreeVerticesIsOutside)
{
    const vec3d a = v3(0, 0, 0), b = v3(1, 0, 0);
    const vec3d *verts[2] = {&a, &b};
    const vec3d normal = v3(0, 0, 1);
    // The point is itself a vertex, which would count as inside for a real polygon, so it is the
    // count that rejects it.
    EXPECT_EQ(point_in_polygon(&a, 2, verts, &normal, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(point_in_polygon(&a, 1, verts, &normal, nullptr, nullptr, nullptr), 0);
    // With a count of 0 the vertex array may be null.
    EXPECT_EQ(point_in_polygon(&a, 0, nullptr, &normal, nullptr, nullptr, nullptr), 0);
}

// ---------------------------------------------------------------------------
// Moving sphere against plane and polygon edges

TEST(FviSweep, SphereAgainstPlane)
{
    const vec3d normal = v3(0, 1, 0), q = v3(0, 0, 0);
    struct {
        const char *name;
        vec3d start, move;
        float radius;
        int result;
        // Both are fractions of the move. The first is when the sphere first touches the plane,
        // the second how long it then overlaps it, not the time it leaves: 0.55 - 0.45 = 0.1 in
        // the first row. The entry may be negative or above 1.
        float entry, inside;
        // A result of 1 does not guarantee a hit point. When the sphere already touches at the
        // start, the entry is negative and the hit is left alone.
        bool hit_written;
        // The contact point on the plane, not the centre: in the slanted row the centre is at (2,
        // 2, 0) at t = 0.25, and the radius of 2 below it gives (2, 0, 0).
        vec3d hit;
    } cases[] = {
        // h = -10: t1 = (1 - 10) / -20 = 0.45, t2 = (-10 - 1) / -20 = 0.55.
        {"enters during the move", {2, 10, 3}, {0, -20, 0}, 1, 1, 0.45f, 0.1f, true, {2, 0, 3}},
        {"slanted", {0, 4, 0}, {8, -8, 0}, 2, 1, 0.25f, 0.5f, true, {2, 0, 0}},
        {"touching at the start", {0, 0.5f, 0}, {0, -5, 0}, 1, 1, -0.1f, 0.4f, false, {}},
        {"moving away from behind", {0, 5, 0}, {0, 1, 0}, 1, 0, -6.0f, 2.0f, false, {}},
        {"arrives after the move", {0, 30, 0}, {0, -10, 0}, 1, 0, 2.9f, 0.2f, false, {}},
    };
    for (const auto &c : cases) {
        vec3d hit = v3(99, 99, 99);
        float entry = -99, inside = -99;
        EXPECT_EQ(sphere_sweep_plane(&hit, &c.start, &c.move, c.radius, &normal, &q, &entry, &inside), c.result)
            << c.name;
        // Compared for misses too, since both times are written whenever the move is not parallel
        // to the plane.
        EXPECT_NEAR(entry, c.entry, 1e-6f) << c.name;
        EXPECT_NEAR(inside, c.inside, 1e-6f) << c.name;
        if (c.hit_written) {
            EXPECT_TRUE(vec_near(hit, c.hit, 1e-5f)) << c.name;
        } else {
            EXPECT_TRUE(vec_near(hit, v3(99, 99, 99), 0)) << c.name;
        }
    }

    // Parallel movement: 0 and nothing written.
    const vec3d start = v3(0, 0.5f, 0), move = v3(3, 0, 1);
    vec3d hit = v3(99, 99, 99);
    float entry = -99, inside = -99;
    EXPECT_EQ(sphere_sweep_plane(&hit, &start, &move, 1, &normal, &q, &entry, &inside), 0);
    EXPECT_EQ(entry, -99.0f);
    EXPECT_EQ(inside, -99.0f);
    EXPECT_TRUE(vec_near(hit, v3(99, 99, 99), 0));
}

TEST(FviSweep, SphereAgainstPolygonEdges)
{
    const vec3d sq[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    const vec3d *verts[4] = {&sq[0], &sq[1], &sq[2], &sq[3]};
    // reference.py: earliest time at which the distance to the border reaches
    // the radius, by a dense search along the move.
    struct {
        const char *name;
        vec3d start, move;
        float radius;
        // Fraction of the move at first contact. For the corner, the centre is (2 - 3t) * sqrt(2)
        // away, which equals 1 at t = 0.430965.
        float t;
        // The nearest point on the border at that time, not the centre of the sphere.
        vec3d hit;
    } cases[] = {
        {"onto an edge", {2, -3, 0}, {0, 4, 0}, 1.0f, 0.5f, {2, 0, 0}},
        {"onto a corner", {-2, -2, 0}, {3, 3, 0}, 1.0f, 0.430965f, {0, 0, 0}},
        {"down onto an edge", {6, 2, 3}, {-3, 0, -3}, 1.5f, 0.52153f, {4, 2, 0}},
    };
    for (const auto &c : cases) {
        vec3d hit = v3(99, 99, 99);
        float t = -1;
        EXPECT_EQ(sphere_sweep_polygon_edges(&hit, &c.start, &c.move, c.radius, 4, verts, &t), 1) << c.name;
        // Looser than TOL, because the expected times are given to only five or six decimals.
        EXPECT_NEAR(t, c.t, 2e-5f) << c.name;
        EXPECT_TRUE(vec_near(hit, c.hit, 1e-4f)) << c.name;
    }

    // Too short a move, and a move that passes wide of the square.
    const vec3d start = v3(2, -3, 0);
    // The short move ends at y = -2, still 2 from the edge with a radius of 1, and the wide one
    // stays at y = -3.
    const vec3d short_move = v3(0, 1, 0), wide = v3(10, 0, 0);
    vec3d hit;
    float t = -1;
    EXPECT_EQ(sphere_sweep_polygon_edges(&hit, &start, &short_move, 1.0f, 4, verts, &t), 0);
    EXPECT_EQ(sphere_sweep_polygon_edges(&hit, &start, &wide, 1.0f, 4, verts, &t), 0);
    // Checked after both calls, so neither miss may write the time.
    EXPECT_EQ(t, -1.0f);
}

// ---------------------------------------------------------------------------
// Closest approach of two lines

TEST(FviLines, ClosestParams)
{
    // reference.py: least squares over (s, t).
    struct {
        vec3d p0, d0, p1, d1;
        // Multiples of d0 and d1 as given, without scaling to unit length. In the second row s =
        // -2 gives (-1, 0, 3) and t = 1 gives (-2, 1, 2). Their difference (1, -1, 1) is
        // perpendicular to both directions, as the shortest link must be.
        float s, t;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 5}, {0, 0, 1}, 0.0f, -5.0f},
        {{1, 2, 3}, {1, 1, 0}, {-2, 0, 1}, {0, 1, 1}, -2.0f, 1.0f},
        {{0.5f, -1, 2}, {2, -1, 0.5f}, {3, 3, 3}, {-1, 0.5f, 2}, 0.4f, -0.4f},
    };
    for (const auto &c : cases) {
        float s = 0, t = 0;
        lines_closest_params(&c.p0, &c.d0, &c.p1, &c.d1, &s, &t);
        EXPECT_NEAR(s, c.s, 1e-5f);
        EXPECT_NEAR(t, c.t, 1e-5f);
    }

    // d1 is -2 * d0, so the lines are parallel and no single pair of points is closest.
    const vec3d p0 = v3(0, 0, 0), d0 = v3(1, 2, 3), p1 = v3(5, 5, 5), d1 = v3(-2, -4, -6);
    float s = 0, t = 0;
    lines_closest_params(&p0, &d0, &p1, &d1, &s, &t);
    // Both parameters are set to the largest float as a marker, which a caller must check for
    // before using them as positions.
    EXPECT_EQ(s, 3.4028235e38f);
    EXPECT_EQ(t, 3.4028235e38f);
}
