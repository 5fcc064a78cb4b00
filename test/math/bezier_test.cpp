// Bezier curve of up to three control points. Weights are the Bernstein
// polynomials, worked out by hand.

#include "math/bezier.h"

#include "math_expect.h"

#include <gtest/gtest.h>

using mathtest::v3;
using mathtest::vec_near;

TEST(Bezier, InitGivesZeroPointsAndNoCount)
{
    bezier_spline curve;
    memset(&curve, 0x7F, sizeof(curve));
    bezier_init(&curve);
    EXPECT_EQ(curve.num_pts, 0);
    for (const vec3d &p : curve.pts) {
        EXPECT_TRUE(vec_near(p, v3(0, 0, 0), 0));
    }
    vec3d r = v3(5, 5, 5);
    bezier_eval(&curve, 0.5f, &r);
    EXPECT_TRUE(vec_near(r, v3(0, 0, 0), 0));
}

TEST(Bezier, BlendWeights)
{
    bezier_spline curve;
    bezier_init(&curve);
    struct {
        int i, n;
        float u, expected;
    } cases[] = {
        {0, 0, 0.3f, 1.0f},
        {0, 0, 0.0f, 1.0f},  // 0^0 = 1
        {0, 1, 0.25f, 0.75f},
        {1, 1, 0.25f, 0.25f},
        {0, 2, 0.5f, 0.25f},
        {1, 2, 0.5f, 0.5f},
        {2, 2, 0.5f, 0.25f},
        {1, 2, 0.2f, 0.32f},  // 2 * 0.2 * 0.8
        {2, 2, 0.0f, 0.0f},
        {0, 2, 1.0f, 0.0f},
        {2, 2, 1.0f, 1.0f},
    };
    for (const auto &c : cases) {
        EXPECT_NEAR(bezier_blend(&curve, c.i, c.n, c.u), c.expected, 1e-7f) << c.i << " " << c.n << " " << c.u;
    }
}

TEST(Bezier, EvaluateByCount)
{
    const vec3d p0 = v3(0, 0, 0), p1 = v3(4, 8, 0), p2 = v3(8, 0, 2);
    const vec3d *pts[3] = {&p0, &p1, &p2};
    bezier_spline curve;
    bezier_init(&curve);

    // One point: constant.
    bezier_set_points(&curve, 1, pts + 1);
    EXPECT_EQ(curve.num_pts, 1);
    for (float u : {0.0f, 0.3f, 1.0f}) {
        vec3d r;
        bezier_eval(&curve, u, &r);
        EXPECT_TRUE(vec_near(r, p1, 0));
    }

    // Two points: the straight line.
    bezier_set_points(&curve, 2, pts);
    vec3d r;
    bezier_eval(&curve, 0.25f, &r);
    EXPECT_TRUE(vec_near(r, v3(1, 2, 0), 1e-6f));

    // Three points: start, end and the middle pulled toward p1.
    bezier_set_points(&curve, 3, pts);
    struct {
        float u;
        vec3d expected;
    } cases[] = {
        {0.0f, {0, 0, 0}},
        {1.0f, {8, 0, 2}},
        {0.5f, {4, 4, 0.5f}},  // 0.25 p0 + 0.5 p1 + 0.25 p2
        {0.2f, {1.6f, 2.56f, 0.08f}},
    };
    for (const auto &c : cases) {
        bezier_eval(&curve, c.u, &r);
        EXPECT_TRUE(vec_near(r, c.expected, 2e-6f)) << c.u;
    }

    bezier_eval(&curve, 0.5f, nullptr);  // does nothing
}

TEST(Bezier, SetPointsKeepsAtMostThreeAndSkipsNulls)
{
    const vec3d a = v3(1, 0, 0), b = v3(0, 2, 0), c = v3(0, 0, 3), d = v3(9, 9, 9);
    const vec3d *four[4] = {&a, &b, &c, &d};
    bezier_spline curve[2];
    bezier_init(&curve[0]);
    bezier_init(&curve[1]);
    curve[1].pts[0] = v3(-7, -7, -7);

    bezier_set_points(&curve[0], 4, four);
    EXPECT_EQ(curve[0].num_pts, 3);
    EXPECT_TRUE(vec_near(curve[0].pts[2], c, 0));
    EXPECT_TRUE(vec_near(curve[1].pts[0], v3(-7, -7, -7), 0));  // the neighbour is untouched
    vec3d r;
    bezier_eval(&curve[0], 1.0f, &r);
    EXPECT_TRUE(vec_near(r, c, 0));

    // A null pointer leaves that control point as it was.
    const vec3d *with_null[3] = {&d, nullptr, &d};
    bezier_set_points(&curve[0], 3, with_null);
    EXPECT_TRUE(vec_near(curve[0].pts[0], d, 0));
    EXPECT_TRUE(vec_near(curve[0].pts[1], b, 0));

    // A count of zero or below is stored as given and copies nothing.
    bezier_set_points(&curve[0], -2, four);
    EXPECT_EQ(curve[0].num_pts, -2);
    EXPECT_TRUE(vec_near(curve[0].pts[0], d, 0));
    bezier_eval(&curve[0], 0.5f, &r);
    EXPECT_TRUE(vec_near(r, v3(0, 0, 0), 0));
}
