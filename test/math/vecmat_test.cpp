// Vectors, matrices and angles. Reference rows and vectors come from
// test/data/math/reference.py (numpy: standard rotation matrices, Rodrigues'
// formula) or are worked out by hand in the comments.

#include "math/vecmat.h"

#include "math_expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using mathtest::is_rotation;
using mathtest::matrix_near;
using mathtest::unit;
using mathtest::v3;
using mathtest::vec_near;

namespace {

// Absolute tolerance, about 17 float steps at 1.0 (2e-6 against 1.19e-7). It suits components near
// one in size; tests whose values grow larger, or whose results lose digits, pass their own.
const float TOL = 2e-6f;
// Compares unequal to everything, itself included, so results that may hold it are checked through
// vec3d_is_valid or std::isnan and not by equality.
const float NAN_F = std::numeric_limits<float>::quiet_NaN();

// Takes its rows by value so that an expected frame can be written inline from v3 calls. The order
// right, up, forward matches the brace lists used for matrix elsewhere.
matrix rows(vec3d r, vec3d u, vec3d f)
{
    matrix m;
    m.rvec = r;
    m.uvec = u;
    m.fvec = f;
    return m;
}

}  // namespace

// ---------------------------------------------------------------------------
// Elementary operations

TEST(VecmatElementary, OperationsMatchComponentArithmetic)
{
    struct {
        vec3d a, b;
        float k;
    } cases[] = {
        {{1, 2, 3}, {4, 5, 6}, 2.0f},
        {{-1.5f, 0.25f, 8}, {3, -7, 0.5f}, -0.75f},
        {{0, 0, 0}, {1e3f, -2e3f, 5e2f}, 1e-3f},
        {{123.5f, -0.001f, 42}, {-17, 9.75f, -3.5f}, 10.0f},
    };
    for (const auto &c : cases) {
        // The reference arithmetic runs in double, so what the tolerances must absorb is the float
        // rounding of the functions under test and of the final conversion in v3.
        const double ax = c.a.x, ay = c.a.y, az = c.a.z, bx = c.b.x, by = c.b.y, bz = c.b.z, k = c.k;
        // The tolerance grows with the inputs because float rounding is relative. For the first
        // case the components add up to 21, which gives 1e-5 * 22 = 2.2e-4.
        const float tol = 1e-5f * (1.0f + (float)std::fabs(ax) + std::fabs(bx) + std::fabs(ay) + std::fabs(by) +
                                   std::fabs(az) + std::fabs(bz));
        vec3d d;

        vec3d_add(&d, &c.a, &c.b);
        EXPECT_TRUE(vec_near(d, v3(ax + bx, ay + by, az + bz), tol));
        vec3d_sub(&d, &c.a, &c.b);
        EXPECT_TRUE(vec_near(d, v3(ax - bx, ay - by, az - bz), tol));

        // The in-place forms read their destination, so d is set back to a before each one.
        // Without that the next result would build on the previous one.
        d = c.a;
        vec3d_add_to(&d, &c.b);
        EXPECT_TRUE(vec_near(d, v3(ax + bx, ay + by, az + bz), tol));
        d = c.a;
        vec3d_sub_from(&d, &c.b);
        EXPECT_TRUE(vec_near(d, v3(ax - bx, ay - by, az - bz), tol));

        // Here the source comes first and the destination second, the reverse of the other calls.
        // Equality is exact, since a copy has no rounding to excuse.
        vec3d_copy_to(&c.b, &d);
        EXPECT_TRUE(vec3d_equal(&d, &c.b));

        d = c.a;
        vec3d_scale(&d, c.k);
        EXPECT_TRUE(vec_near(d, v3(ax * k, ay * k, az * k), tol));
        // A factor above one enlarges the rounding error along with the value, hence the
        // additional 1 + |k| in the tolerance of the scaled forms.
        vec3d_copy_scale(&d, &c.b, c.k);
        EXPECT_TRUE(vec_near(d, v3(bx * k, by * k, bz * k), tol * (1 + std::fabs(c.k))));

        vec3d_scale_add(&d, &c.a, &c.b, c.k);
        EXPECT_TRUE(vec_near(d, v3(ax + bx * k, ay + by * k, az + bz * k), tol * (1 + std::fabs(c.k))));
        d = c.a;
        vec3d_add_scaled(&d, &c.b, c.k);
        EXPECT_TRUE(vec_near(d, v3(ax + bx * k, ay + by * k, az + bz * k), tol * (1 + std::fabs(c.k))));
        d = c.a;
        vec3d_sub_scaled(&d, &c.b, c.k);
        EXPECT_TRUE(vec_near(d, v3(ax - bx * k, ay - by * k, az - bz * k), tol * (1 + std::fabs(c.k))));

        vec3d_avg(&d, &c.a, &c.b);
        EXPECT_TRUE(vec_near(d, v3((ax + bx) / 2, (ay + by) / 2, (az + bz) / 2), tol));

        const double dot = ax * bx + ay * by + az * bz;
        EXPECT_NEAR(vec3d_dot(&c.a, &c.b), dot, tol * (1 + std::fabs(dot)));

        vec3d_cross(&d, &c.a, &c.b);
        // Written out by component instead of with vec3d_cross, so the reference doesn't depend on
        // the function it checks. The tolerance follows the length of the result, as its terms are
        // products that can be far larger than the inputs.
        const vec3d cross = v3(ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx);
        EXPECT_TRUE(vec_near(d, cross, tol * (1 + vec3d_mag(&cross))));

        const double mag2 = bx * bx + by * by + bz * bz;
        // A relative bound is needed for squares: the third case has 1e6 + 4e6 + 2.5e5 = 5.25e6,
        // where neighbouring floats are already 0.5 apart.
        EXPECT_NEAR(vec3d_mag_squared(&c.b), mag2, 1e-6 * (1 + mag2));
        EXPECT_NEAR(vec3d_mag(&c.b), std::sqrt(mag2), 1e-6 * (1 + std::sqrt(mag2)));

        const double dist2 = (ax - bx) * (ax - bx) + (ay - by) * (ay - by) + (az - bz) * (az - bz);
        EXPECT_NEAR(vec3d_dist_squared(&c.a, &c.b), dist2, 1e-6 * (1 + dist2));
        EXPECT_NEAR(vec3d_dist(&c.a, &c.b), std::sqrt(dist2), 1e-6 * (1 + std::sqrt(dist2)));
    }
}

// These products involve just 0 and 1 and come out exact, so the tolerance can be zero. Swapping
// the operands of any of the three would flip the sign of the result.
TEST(VecmatElementary, CrossOfAxesFollowsTheFrameConvention)
{
    // right = up x forward, up = forward x right, forward = right x up.
    const vec3d x = v3(1, 0, 0), y = v3(0, 1, 0), z = v3(0, 0, 1);
    vec3d d;
    vec3d_cross(&d, &y, &z);
    EXPECT_TRUE(vec_near(d, x, 0));
    vec3d_cross(&d, &z, &x);
    EXPECT_TRUE(vec_near(d, y, 0));
    vec3d_cross(&d, &x, &y);
    EXPECT_TRUE(vec_near(d, z, 0));
}

// Functions that write a component before they have read all inputs break when the destination is
// also an input. Each case compares an aliased call with the known or separately stored result.
TEST(VecmatElementary, DestinationMayBeAnInput)
{
    const vec3d a = v3(1, 2, 3);
    const vec3d b = v3(-4, 0.5f, 2);

    vec3d d = a;
    // Writing x too early would show: y needs the old a.x, 3*-4 - 1*2 = -14, but with x already
    // 2.5 it would become -12 - 5 = -17.
    vec3d_cross(&d, &d, &b);  // (2*2 - 3*0.5, 3*-4 - 1*2, 1*0.5 - 2*-4)
    EXPECT_TRUE(vec_near(d, v3(2.5f, -14, 8.5f), TOL));
    // The second operand is a separate case, since an early write spoils other terms: y would
    // become 3*2.5 - 1*2 = 5.5.
    d = b;
    vec3d_cross(&d, &a, &d);
    EXPECT_TRUE(vec_near(d, v3(2.5f, -14, 8.5f), TOL));

    matrix m;
    angles ang = {0.3f, -0.2f, 1.1f};
    matrix_from_angles(&m, &ang);
    vec3d expected;
    // The separate destination gives the reference. Comparing with tolerance 0 demands that the
    // aliased call does the same arithmetic, not merely something close.
    vec3d_rotate(&expected, &a, &m);
    d = a;
    vec3d_rotate(&d, &d, &m);
    EXPECT_TRUE(vec_near(d, expected, 0));
    vec3d_unrotate(&expected, &a, &m);
    d = a;
    vec3d_unrotate(&d, &d, &m);
    EXPECT_TRUE(vec_near(d, expected, 0));

    matrix other;
    angles ang2 = {-0.6f, 0.9f, 0.2f};
    matrix_from_angles(&other, &ang2);
    matrix product;
    matrix_multiply(&product, &m, &other);
    // Both sides of the product are tried because overwriting the left or the right operand
    // corrupts different terms. The two frames have unrelated angles, so no zeros or symmetry can
    // hide such an error.
    matrix in_place = m;
    matrix_multiply(&in_place, &in_place, &other);
    EXPECT_TRUE(matrix_near(in_place, product, 0));
    in_place = other;
    matrix_multiply(&in_place, &m, &in_place);
    EXPECT_TRUE(matrix_near(in_place, product, 0));

    vec3d p0 = v3(0, 0, 0);
    const vec3d p1 = v3(1, 0, 0), p2 = v3(1, 1, 0);
    // The first corner is input and output at once. The edges are (1, 0, 0) and (0, 1, 0), whose
    // cross product is (0, 0, 1).
    vec3d_triangle_perp(&p0, &p0, &p1, &p2);
    EXPECT_TRUE(vec_near(p0, v3(0, 0, 1), 0));
}

TEST(VecmatElementary, AverageOfMany)
{
    const vec3d pts[] = {{1, 2, 3}, {4, -2, 0}, {-2, 6, 9}, {1, 2, 4}};
    vec3d d;
    // Sums are 4, 8 and 16, so dividing by four gives (1, 2, 4). The count comes before the array,
    // and the array must hold at least that many vectors.
    vec3d_avg_n(&d, 4, pts);
    EXPECT_TRUE(vec_near(d, v3(1, 2, 4), TOL));
    // One element has to come back unchanged, here the third of the array.
    vec3d_avg_n(&d, 1, pts + 2);
    EXPECT_TRUE(vec_near(d, v3(-2, 6, 9), 0));
}

TEST(VecmatElementary, QuickLengthIsLargestPlusThreeEighthsPlusThreeSixteenths)
{
    // The function estimates the length without a square root by weighting the absolute components
    // in order of size. It errs both ways: (3, 4, 0) gives 5.125 for a true 5, and (1, 1, 1) gives
    // 1.5625 for about 1.732.
    struct {
        vec3d v;
        float expected;
    } cases[] = {
        {{3, 4, 0}, 5.125f},       // 4 + 0.375 * 3
        {{1, 1, 1}, 1.5625f},      // 1 + 0.375 + 0.1875
        {{0, 0, -2}, 2.0f},
        {{-4, 0, 3}, 5.125f},
        {{1, -8, 2}, 8.9375f},     // 8 + 0.75 + 0.1875
        {{5, 5, 5}, 7.8125f},
        // Every order of the components gives 3 + 0.75 + 0.1875.
        {{1, 2, 3}, 3.9375f},
        {{1, 3, 2}, 3.9375f},
        {{2, 1, 3}, 3.9375f},
        {{2, 3, 1}, 3.9375f},
        {{3, 1, 2}, 3.9375f},
        {{3, 2, -1}, 3.9375f},
    };
    for (const auto &c : cases) {
        EXPECT_FLOAT_EQ(vec3d_mag_quick(&c.v), c.expected) << c.v.x << " " << c.v.y << " " << c.v.z;
        // Small whole numbers keep the shift exact in float, so shifted minus origin is precisely
        // v and both quick functions must agree on the same expected value.
        const vec3d origin = v3(10, -20, 30);
        vec3d shifted;
        vec3d_add(&shifted, &origin, &c.v);
        EXPECT_FLOAT_EQ(vec3d_dist_quick(&shifted, &origin), c.expected);
    }
}

TEST(VecmatElementary, EqualityValidityAndEpsilon)
{
    const vec3d a = v3(1, 2, 3);
    vec3d b = a;
    EXPECT_EQ(vec3d_equal(&a, &b), 1);
    // The literal rounds to the float right after 3, so a difference of one step already makes the
    // vectors unequal: the comparison has no tolerance.
    b.z = 3.0000002f;
    EXPECT_EQ(vec3d_equal(&a, &b), 0);

    const vec3d with_nan = v3(1, NAN_F, 3);
    // The same object is passed twice and still counts as different, so the result comes from
    // comparing components and not addresses or bytes.
    EXPECT_EQ(vec3d_equal(&with_nan, &with_nan), 0);
    EXPECT_EQ(vec3d_is_valid(&with_nan), 0);
    EXPECT_EQ(vec3d_is_valid(&a), 1);
    const vec3d inf = v3(std::numeric_limits<float>::infinity(), 0, 0);
    // Validity rejects NaN but accepts infinity. Code that must exclude infinite components can't
    // rely on this check.
    EXPECT_EQ(vec3d_is_valid(&inf), 1);

    const vec3d p = v3(5, 5, 5);
    // The offsets 0.004 and 0.006 lie on either side of the threshold, which pins it between those
    // two distances without testing the boundary itself, where rounding would decide.
    const vec3d near = v3(5, 5.004f, 5);
    const vec3d far = v3(5, 5, 5.006f);
    EXPECT_EQ(vec3d_dist_exceeds_epsilon(&p, &near), 0);
    EXPECT_EQ(vec3d_dist_exceeds_epsilon(&p, &far), 1);
}

TEST(VecmatElementary, Atan2SafeRangeIsMinusHalfPiToThreeHalvesPi)
{
    // For negative x the result is atan(y / x) + pi, so the third quadrant gives 3.927 where
    // std::atan2 would give -2.356. Rows with x = 0 can't use the quotient and need an answer of
    // their own, with (0, 0) defined as 0.
    struct {
        float y, x, expected;
    } cases[] = {
        {0, 0, 0.0f},
        {1, 0, 1.5707964f},
        {-3, 0, -1.5707964f},
        {1, 1, 0.78539816f},
        {-1, 1, -0.78539816f},
        {1, -1, 2.35619449f},   // atan(-1) + pi, not -0.785
        {-1, -1, 3.92699082f},  // atan(1) + pi
        {0, -2, 3.14159265f},
        {0.5f, 2, 0.24497866f},
    };
    for (const auto &c : cases) {
        EXPECT_NEAR(atan2_safe(c.y, c.x), c.expected, 2e-6f) << c.y << ", " << c.x;
    }
}

// ---------------------------------------------------------------------------
// Normalisation

TEST(VecmatNormalize, UnitVectorAndLength)
{
    vec3d v = v3(3, 4, 12);
    // The return value is the length before scaling: sqrt(9 + 16 + 144) = 13.
    EXPECT_FLOAT_EQ(vec3d_normalize(&v), 13.0f);
    EXPECT_TRUE(vec_near(v, v3(3.0f / 13, 4.0f / 13, 12.0f / 13), 1e-7f));

    const vec3d src = v3(-2, 0, 0);
    vec3d d;
    EXPECT_FLOAT_EQ(vec3d_copy_normalize(&d, &src), 2.0f);
    EXPECT_TRUE(vec_near(d, v3(-1, 0, 0), 0));
    // The copying form must leave its source alone, which is why the original values are checked
    // again.
    EXPECT_TRUE(vec_near(src, v3(-2, 0, 0), 0));

    v = v3(0, 0.5f, 0);
    EXPECT_FLOAT_EQ(vec3d_normalize_quiet(&v), 0.5f);
    EXPECT_TRUE(vec_near(v, v3(0, 1, 0), 0));

    const vec3d to = v3(4, 6, 3), from = v3(1, 2, 3);
    // The direction runs from the last argument to the one before it: (4, 6, 3) - (1, 2, 3) = (3,
    // 4, 0), of length 5.
    EXPECT_FLOAT_EQ(vec3d_normalized_dir(&d, &to, &from), 5.0f);
    EXPECT_TRUE(vec_near(d, v3(0.6f, 0.8f, 0), 1e-7f));
}

TEST(VecmatNormalize, NullVectorBecomesXAxisWithLengthOne)
{
    // These inputs reach the fallback in different ways. Negative zeros compare equal to zero, NaN
    // makes a plain "length <= 0" test false, and 1e-30 is not zero itself but its square, 1e-60,
    // is below the float range.
    const vec3d nulls[] = {{0, 0, 0}, {-0.0f, 0, -0.0f}, {NAN_F, 1, 1}, {1e-30f, 0, 0}};
    for (const vec3d &n : nulls) {
        vec3d v = n;
        // The reported length is 1 and not 0, so a caller may divide by it, but can't recognise a
        // null vector from the return value.
        EXPECT_EQ(vec3d_normalize(&v), 1.0f);
        EXPECT_TRUE(vec_near(v, v3(1, 0, 0), 0));

        // The destination starts with other values so that a fallback which returned 1 without
        // writing the vector would be noticed.
        vec3d d = v3(7, 7, 7);
        EXPECT_EQ(vec3d_copy_normalize(&d, &n), 1.0f);
        EXPECT_TRUE(vec_near(d, v3(1, 0, 0), 0));

        v = n;
        EXPECT_EQ(vec3d_normalize_quiet(&v), 1.0f);
        EXPECT_TRUE(vec_near(v, v3(1, 0, 0), 0));
    }

    const vec3d p = v3(2, -3, 4);
    vec3d d;
    // Two equal points have a null difference and take the same fallback.
    EXPECT_EQ(vec3d_normalized_dir(&d, &p, &p), 1.0f);
    EXPECT_TRUE(vec_near(d, v3(1, 0, 0), 0));
}

// The unchecked forms leave it to the caller to rule out null vectors. For other vectors they
// agree with the checked ones, here within a small tolerance.
TEST(VecmatNormalize, UncheckedReturnsLengthAndHasNoNullTest)
{
    vec3d v = v3(0, -6, 8);
    EXPECT_NEAR(vec3d_normalize_unchecked(&v), 10.0f, 1e-5f);
    EXPECT_TRUE(vec_near(v, v3(0, -0.6f, 0.8f), 1e-7f));

    const vec3d src = v3(1, 1, 1);
    vec3d d;
    EXPECT_NEAR(vec3d_copy_normalize_unchecked(&d, &src), std::sqrt(3.0f), 1e-6f);
    EXPECT_NEAR(vec3d_mag(&d), 1.0f, 1e-6f);

    const vec3d to = v3(1, 2, 5), from = v3(1, 2, 3);
    EXPECT_NEAR(vec3d_normalized_dir_unchecked(&d, &to, &from), 2.0f, 1e-6f);
    EXPECT_TRUE(vec_near(d, v3(0, 0, 1), 1e-7f));

    // Equal points: distance 0 and a direction that is not a number.
    EXPECT_EQ(vec3d_normalized_dir_unchecked(&d, &to, &to), 0.0f);
    // Scaling zero components by the inverse of a zero length produces NaN, which the checked
    // forms replace by the x axis. The NaN then spreads through later arithmetic unless the caller
    // tests for it.
    EXPECT_EQ(vec3d_is_valid(&d), 0);
}

// ---------------------------------------------------------------------------
// Matrices

TEST(VecmatMatrix, FromAnglesMatchesComposedRotations)
{
    // reference.py: rows of (Ry(h) Rx(p) Rz(b)) transposed.
    struct {
        // Brace order is pitch, bank, heading, as the single-angle rows show: the first value
        // tilts forward, the second turns right toward up, and the third swings forward sideways.
        angles a;
        matrix m;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {{0.3f, 0.0f, 0.0f}, {{1, 0, 0}, {0, 0.955336489f, 0.295520207f}, {0, -0.295520207f, 0.955336489f}}},
        {{0.0f, 0.4f, 0.0f}, {{0.921060994f, 0.389418342f, 0}, {-0.389418342f, 0.921060994f, 0}, {0, 0, 1}}},
        {{0.0f, 0.0f, 0.5f}, {{0.877582562f, 0, -0.479425539f}, {0, 1, 0}, {0.479425539f, 0, 0.877582562f}}},
        {{0.523598776f, 0.0f, 0.785398163f},
         {{0.707106781f, 0, -0.707106781f},
          {0.353553391f, 0.866025404f, 0.353553391f},
          {0.612372436f, -0.5f, 0.612372436f}}},
        {{-0.7f, 1.1f, 2.5f},
         {{-0.706997373f, 0.681632987f, 0.188497178f},
          {0.539102762f, 0.34692945f, 0.767468676f},
          {0.457736744f, 0.644217687f, -0.612748435f}}},
        {{1.2f, -0.4f, -1.3f},
         {{0.596109183f, -0.141108756f, 0.790406327f},
          {-0.72301188f, 0.333753594f, 0.604865572f},
          {-0.34915278f, -0.932039086f, 0.0969302749f}}},
        {{-1.5f, 2.9f, 4.0f},
         {{0.815271531f, 0.016923828f, -0.578831508f},
          {-0.576599022f, -0.0686828635f, -0.814135267f},
          {-0.0535340907f, 0.997494987f, -0.0462369206f}}},
    };
    for (const auto &c : cases) {
        matrix m;
        matrix_from_angles(&m, &c.a);
        EXPECT_TRUE(matrix_near(m, c.m, 2e-6f)) << c.a.p << " " << c.a.b << " " << c.a.h;
        EXPECT_TRUE(is_rotation(m, 2e-6f));

        // Round trip: all these angles lie in the ranges angles_from_matrix
        // returns (pitch within +-pi/2, bank and heading within -pi/2..3pi/2).
        angles back;
        // The round trip works because each orientation has one set of angles within those ranges.
        // A case with its pitch beyond a quarter turn would come back as different angles for the
        // same matrix.
        angles_from_matrix(&back, &m);
        // Close to vertical the angles rest on small numbers: at pitch -1.5 the horizontal part of
        // forward has length cos 1.5 = 0.071, so rounding errors are magnified about 14 times.
        const float tol = (std::fabs(c.a.p) > 1.4f) ? 1e-4f : 1e-5f;
        EXPECT_NEAR(back.p, c.a.p, tol) << c.a.p << " " << c.a.b << " " << c.a.h;
        EXPECT_NEAR(back.b, c.a.b, tol) << c.a.p << " " << c.a.b << " " << c.a.h;
        EXPECT_NEAR(back.h, c.a.h, tol) << c.a.p << " " << c.a.b << " " << c.a.h;

        // The forward row and the bank rebuild the same orientation.
        matrix fb;
        // The forward row is taken from the reference and not from m, so an error in
        // matrix_from_angles can't carry over into this check.
        matrix_from_forward_bank(&fb, &c.m.fvec, c.a.b);
        EXPECT_TRUE(matrix_near(fb, c.m, 1e-5f)) << c.a.p << " " << c.a.b << " " << c.a.h;
    }
}

// Pins the signs one axis at a time. A sign flipped in both conversions would survive a round
// trip, but not these inequalities.
TEST(VecmatMatrix, PositivePitchLowersForwardAndPositiveHeadingTurnsRight)
{
    matrix m;
    const angles pitch = {0.2f, 0, 0};
    matrix_from_angles(&m, &pitch);
    EXPECT_LT(m.fvec.y, 0.0f);
    const angles heading = {0, 0, 0.2f};
    matrix_from_angles(&m, &heading);
    EXPECT_GT(m.fvec.x, 0.0f);
    const angles bank = {0, 0.2f, 0};
    matrix_from_angles(&m, &bank);
    EXPECT_GT(m.rvec.y, 0.0f);
}

TEST(VecmatMatrix, AnglesFromIdentityVerticalAndWrapped)
{
    angles a;
    angles_from_matrix(&a, &vmd_identity_matrix);
    // Exact zeros are expected here: the identity must not pick up rounding noise or a full turn.
    EXPECT_EQ(a.p, 0.0f);
    EXPECT_EQ(a.b, 0.0f);
    EXPECT_EQ(a.h, 0.0f);

    // Straight up: heading 0, pitch -pi/2, bank 0.
    const matrix up = rows(v3(1, 0, 0), v3(0, 0, -1), v3(0, 1, 0));
    angles_from_matrix(&a, &up);
    // With forward vertical its x and z are both 0 and heading has no value of its own. It is
    // fixed at 0, and what is left of the turn goes into bank, which is 0 for this frame. Pitch is
    // negative because positive pitch lowers forward.
    EXPECT_NEAR(a.p, -1.5707964f, 1e-6f);
    EXPECT_EQ(a.b, 0.0f);
    EXPECT_EQ(a.h, 0.0f);

    // Heading beyond a quarter turn comes back in -pi/2 .. 3pi/2.
    const angles back = {0.1f, 0.2f, 3.5f};
    matrix m;
    matrix_from_angles(&m, &back);
    angles_from_matrix(&a, &m);
    // A heading of 3.5 makes both forward.x and forward.z negative. The usual -pi..pi range would
    // report 3.5 - 2 pi = -2.78, the same direction but a different number.
    EXPECT_NEAR(a.h, 3.5f, 1e-5f);
    EXPECT_NEAR(a.p, 0.1f, 1e-5f);
    EXPECT_NEAR(a.b, 0.2f, 1e-5f);
}

TEST(VecmatMatrix, MultiplyComposesFrameIntoParent)
{
    // reference.py: b_in_a = B A (row-major).
    const matrix a = {{0.394012168f, -0.469868947f, -0.789922518f},
                      {0.40574413f, 0.860089338f, -0.309221654f},
                      {0.824697588f, -0.198669331f, 0.529532232f}};
    const matrix b = {{-0.749374559f, 0.183698306f, -0.636154622f},
                      {-0.431116857f, 0.593846685f, 0.679326409f},
                      {0.502569424f, 0.78332691f, -0.365818161f}};
    const matrix b_in_a = {{-0.745363367f, 0.636489203f, 0.198279968f},
                           {0.63132337f, 0.578368303f, 0.516643889f},
                           {0.214159409f, 0.510266207f, -0.832925054f}};
    matrix d;
    // The parent comes first and the frame inside it second. Each result row is a row of b
    // expressed through the rows of a; the first element is -0.7494*0.3940 + 0.1837*0.4057 -
    // 0.6362*0.8247 = -0.7454. Swapping the arguments gives another orientation.
    matrix_multiply(&d, &a, &b);
    EXPECT_TRUE(matrix_near(d, b_in_a, 2e-6f));

    matrix_multiply(&d, &vmd_identity_matrix, &b);
    EXPECT_TRUE(matrix_near(d, b, 1e-7f));
    matrix_multiply(&d, &a, &vmd_identity_matrix);
    EXPECT_TRUE(matrix_near(d, a, 1e-7f));

    // Rotating by the angles of b inside a is the same product.
    const angles ang_a = {0.2f, -0.5f, 1.0f};
    const angles ang_b = {-0.9f, 0.3f, 2.2f};
    matrix m;
    matrix_from_angles(&m, &ang_a);
    matrix_rotate_by_angles(&m, &ang_b);
    EXPECT_TRUE(matrix_near(m, b_in_a, 3e-6f));
    EXPECT_TRUE(is_rotation(m, 2e-6f));
}

TEST(VecmatMatrix, RotateAndUnrotate)
{
    const matrix a = {{0.394012168f, -0.469868947f, -0.789922518f},
                      {0.40574413f, 0.860089338f, -0.309221654f},
                      {0.824697588f, -0.198669331f, 0.529532232f}};
    const vec3d v = v3(1.5f, -2, 0.25f);
    vec3d d;
    // Rotating takes the dot product with each row, that is, parent coordinates into the frame.
    // For x: 1.5*0.3940 + 2*0.4699 - 0.25*0.7899 = 1.3333.
    vec3d_rotate(&d, &v, &a);
    EXPECT_TRUE(vec_near(d, v3(1.33327552f, -1.18886789f, 1.7667681f), 3e-6f));
    // Unrotating sums the rows weighted by the components, frame into parent. For x: 1.5*0.3940 -
    // 2*0.4057 + 0.25*0.8247 = -0.0143.
    vec3d_unrotate(&d, &v, &a);
    EXPECT_TRUE(vec_near(d, v3(-0.0142956114f, -2.47464943f, -0.434057411f), 3e-6f));

    vec3d back;
    vec3d_rotate(&d, &v, &a);
    // The two undo each other because the rows are orthonormal, which makes the transpose the
    // inverse. With scaled or skewed rows v would not come back.
    vec3d_unrotate(&back, &d, &a);
    EXPECT_TRUE(vec_near(back, v, 3e-6f));
}

TEST(VecmatMatrix, TransposeAndIdentity)
{
    // Not a rotation on purpose: nine different entries reveal any element that lands in the wrong
    // place.
    const matrix m = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    const matrix mt = {{1, 4, 7}, {2, 5, 8}, {3, 6, 9}};
    matrix d;
    matrix_copy_transpose(&d, &m);
    EXPECT_TRUE(matrix_near(d, mt, 0));
    d = m;
    matrix_transpose(&d);
    EXPECT_TRUE(matrix_near(d, mt, 0));
    // Source and destination are the same matrix, so overwriting an element before its mirror
    // partner is read would lose it. Transposing a second time must restore m.
    matrix_copy_transpose(&d, &d);
    EXPECT_TRUE(matrix_near(d, m, 0));
    matrix_set_identity(&d);
    EXPECT_TRUE(matrix_near(d, vmd_identity_matrix, 0));
    EXPECT_TRUE(vec_near(vmd_zero_vector, v3(0, 0, 0), 0));
}

// ---------------------------------------------------------------------------
// Constructions from vectors

TEST(VecmatConstruct, FromVectorsCases)
{
    const float r2 = 0.70710678f;
    struct {
        vec3d forward;
        // The flags decide whether a pointer or nullptr is passed; the vectors left as {} are not
        // handed over.
        bool has_up, has_right;
        vec3d up, right;
        matrix expected;
    } cases[] = {
        // Forward only: level.
        {{0, 0, 5}, false, false, {}, {}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {{3, 0, 4}, false, false, {}, {}, {{0.8f, 0, -0.6f}, {0, 1, 0}, {0.6f, 0, 0.8f}}},
        // Straight up and straight down use fixed rows.
        {{0, 1, 0}, false, false, {}, {}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
        {{0, -2, 0}, false, false, {}, {}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
        // An up vector is made perpendicular within its plane with forward.
        {{0, 0, 1}, true, false, {0, 1, 1}, {}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {{0, 0, 2}, true, false, {1, 1, 0}, {}, {{r2, -r2, 0}, {r2, r2, 0}, {0, 0, 1}}},
        // A right vector likewise.
        {{0, 0, 1}, false, true, {}, {0, 1, 0}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        // Up wins over right.
        {{0, 0, 1}, true, true, {0, 1, 0}, {0, 1, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        // A null forward becomes (1, 0, 0).
        {{0, 0, 0}, false, false, {}, {}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}},
    };
    for (const auto &c : cases) {
        matrix m;
        // Without hints right is world up x forward: (3, 0, 4) normalises to (0.6, 0, 0.8) and
        // gives right (0.8, 0, -0.6). For a vertical forward that product is null, hence the fixed
        // rows. With a hint, (1, 1, 0) x (0, 0, 1) = (1, -1, 0) becomes right after scaling.
        matrix_from_vectors(&m, &c.forward, c.has_up ? &c.up : nullptr, c.has_right ? &c.right : nullptr);
        EXPECT_TRUE(matrix_near(m, c.expected, 2e-6f)) << c.forward.x << " " << c.forward.y << " " << c.forward.z;
        EXPECT_TRUE(is_rotation(m, 2e-6f));
    }
}

TEST(VecmatConstruct, FromVectorsGeneralForwardIsLevel)
{
    // The last direction is almost, but not quite, straight down. It must still follow the level
    // construction instead of yielding a skewed or null right row.
    const vec3d forwards[] = {{1, 2, 2}, {-3, -1, 0.5f}, {0.001f, -5, 0}};
    for (const vec3d &f : forwards) {
        matrix m;
        matrix_from_vectors(&m, &f, nullptr, nullptr);
        EXPECT_TRUE(is_rotation(m, 2e-6f));
        EXPECT_TRUE(vec_near(m.fvec, unit(f), 2e-6f));
        // Right has to lie in the horizontal plane exactly, not just within rounding. Up then has
        // a y equal to the horizontal length of forward, which for the last direction is a mere
        // 0.0002 but still not negative.
        EXPECT_EQ(m.rvec.y, 0.0f);  // no bank
        EXPECT_GE(m.uvec.y, 0.0f);  // upright
    }
}

TEST(VecmatConstruct, FromForwardBankStraightUpOrDownDoesNotDivideByZero)
{
    // Heading 0 is taken: the frame matrix_from_vectors builds, then banked.
    struct {
        vec3d forward;
        float bank;
    } cases[] = {{{0, 1, 0}, 0.0f}, {{0, -1, 0}, 0.0f}, {{0, 1, 0}, 0.5f}, {{0, -1, 0}, -1.2f}};
    for (const auto &c : cases) {
        matrix m;
        matrix_from_forward_bank(&m, &c.forward, c.bank);
        EXPECT_TRUE(is_rotation(m, 2e-6f)) << c.forward.y << " " << c.bank;
        // Forward must come back exactly as given, so the vertical case may not rebuild it from a
        // pitch angle, which would leave small x or z components.
        EXPECT_TRUE(vec_near(m.fvec, c.forward, 0));

        // Pitch -+pi/2, heading 0 worked by hand: right = (cb, 0, sp sb),
        // up = (-sb, 0, sp cb) with sp = -forward.y.
        const float sp = -c.forward.y;
        const float sb = std::sin(c.bank), cb = std::cos(c.bank);
        EXPECT_TRUE(vec_near(m.rvec, v3(cb, 0, sp * sb), 2e-6f));
        EXPECT_TRUE(vec_near(m.uvec, v3(-sb, 0, sp * cb), 2e-6f));

        if (c.bank == 0.0f) {
            matrix fv;
            matrix_from_vectors(&fv, &c.forward, nullptr, nullptr);
            // With bank 0 the sine and cosine are exactly 0 and 1, so both constructors have to
            // agree without any tolerance.
            EXPECT_TRUE(matrix_near(m, fv, 0));
        }
    }
}

TEST(VecmatConstruct, SetForwardKeepsForwardUnchanged)
{
    matrix m = vmd_identity_matrix;
    const vec3d fx = v3(1, 0, 0);
    // The up row is kept and right is computed from it: (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
    matrix_set_forward(&m, &fx, 1, 0);  // from the up row
    EXPECT_TRUE(matrix_near(m, rows(v3(0, 0, -1), v3(0, 1, 0), v3(1, 0, 0)), 0));

    m = vmd_identity_matrix;
    const vec3d fy = v3(0, 1, 0);
    // Now the right row is kept and up becomes forward x right: (0, 1, 0) x (1, 0, 0) = (0, 0,
    // -1).
    matrix_set_forward(&m, &fy, 0, 1);  // from the right row
    EXPECT_TRUE(matrix_near(m, rows(v3(1, 0, 0), v3(0, 0, -1), v3(0, 1, 0)), 0));

    // Neither: level, and forward is not normalised.
    const vec3d f2 = v3(0, 0, 2);
    // The length 2 carries over into up, since (0, 0, 2) x (1, 0, 0) = (0, 2, 0). A caller who
    // needs a rotation has to pass a unit forward.
    matrix_set_forward(&m, &f2, 0, 0);
    EXPECT_TRUE(matrix_near(m, rows(v3(1, 0, 0), v3(0, 2, 0), v3(0, 0, 2)), 0));
}

TEST(VecmatConstruct, OrthogonalizeKeepsForwardDirection)
{
    const angles a = {0.3f, 0.2f, 0.1f};
    matrix m;
    matrix_from_angles(&m, &a);
    matrix noisy = m;
    noisy.rvec.x += 0.01f;
    noisy.uvec.z -= 0.02f;
    noisy.fvec.y += 0.015f;
    vec3d_scale(&noisy.fvec, 3.0f);
    // The direction is taken after the disturbance, because the disturbed forward is the row that
    // wins; right and up are bent to fit it.
    const vec3d dir = unit(noisy.fvec);
    matrix_orthogonalize(&noisy);
    EXPECT_TRUE(is_rotation(noisy, 2e-6f));
    EXPECT_TRUE(vec_near(noisy.fvec, dir, 1e-6f));
    // Bounds the whole correction: errors of up to 0.02 per element may not swing the frame far
    // from where it started.
    EXPECT_TRUE(matrix_near(noisy, m, 0.03f));

    struct {
        matrix in, expected;
    } cases[] = {
        // No up and no right: up (0, 1, 0).
        {{{0, 0, 0}, {0, 0, 0}, {0, 0, 3}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        // ... or (0, 0, 1) for a vertical forward.
        {{{0, 0, 0}, {0, 0, 0}, {0, 2, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
        // No up: up from forward x right.
        {{{2, 0, 0}, {0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    };
    for (const auto &c : cases) {
        matrix d = c.in;
        // With forward vertical and no other row, up (0, 0, 1) gives right = up x forward = (-1,
        // 0, 0). matrix_from_vectors and matrix_repair choose up (0, 0, -1) for the same
        // direction, so the three are not interchangeable there.
        matrix_orthogonalize(&d);
        EXPECT_TRUE(matrix_near(d, c.expected, 1e-6f));
    }
}

TEST(VecmatConstruct, RepairRebuildsNullAndEqualRows)
{
    // In the case without forward, up x right gives (0, 0, -1), and right is then rebuilt as up x
    // forward = (-1, 0, 0), so the original right row is reversed. In the case of equal rows
    // 1.00005 shows that the match need not be exact.
    struct {
        matrix in, expected;
    } cases[] = {
        // A good matrix stays.
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        // Up equal to forward: up rebuilt from forward x right.
        {{{1, 0, 0}, {0, 0, 1.00005f}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        // No forward: forward = up x right (which turns the frame round).
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
        // No forward and no right: fixed forward away from up.
        {{{0, 0, 0}, {0, 0, 2}, {0, 0, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
        // No up and no right, vertical forward: up (0, 0, -1).
        {{{0, 0, 0}, {0, 0, 0}, {0, 3, 0}}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
        // All rows null: the identity rather than a null forward row.
        {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        // Only a right row: its direction is kept.
        {{{0, 0, 5}, {0, 0, 0}, {0, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}},
    };
    for (const auto &c : cases) {
        matrix d = c.in;
        matrix_repair(&d);
        EXPECT_TRUE(matrix_near(d, c.expected, 1e-6f));
        // However damaged the input, the result must be a usable frame, including for null rows
        // that leave no direction to recover.
        EXPECT_TRUE(is_rotation(d, 1e-6f));
    }
}

// ---------------------------------------------------------------------------
// Axis and angle

TEST(VecmatAxisAngle, FromAxisAngleMatchesRodrigues)
{
    // The axes are of unit length, as the formula requires. About x, y and z the outcome is the
    // same matrix as a pitch, heading or bank of that angle.
    struct {
        float angle;
        vec3d axis;
        matrix m;
    } cases[] = {
        {0.5f, {1, 0, 0}, {{1, 0, 0}, {0, 0.877582562f, 0.479425539f}, {0, -0.479425539f, 0.877582562f}}},
        {0.5f, {0, 1, 0}, {{0.877582562f, 0, -0.479425539f}, {0, 1, 0}, {0.479425539f, 0, 0.877582562f}}},
        {0.5f, {0, 0, 1}, {{0.877582562f, 0.479425539f, 0}, {-0.479425539f, 0.877582562f, 0}, {0, 0, 1}}},
        {1.3f,
         {0.333333333f, 0.666666667f, 0.666666667f},
         {{0.348887848f, 0.805150162f, -0.479594086f},
          {-0.479594086f, 0.593054905f, 0.646742138f},
          {0.805150162f, 0.00437001436f, 0.593054905f}}},
        {-2.0f,
         {0.303045763f, -0.505076272f, 0.808122036f},
         {{-0.286092535f, -0.951580456f, -0.112453085f},
          {0.518066119f, -0.0548848884f, -0.85357785f},
          {0.806076025f, -0.302460384f, 0.508683751f}}},
        {3.0f,
         {-0.666666667f, 0.666666667f, 0.333333333f},
         {{-0.105551387f, -0.837401107f, -0.53630056f},
          {-0.931481112f, -0.105551387f, 0.348140549f},
          {-0.348140549f, 0.53630056f, -0.768882219f}}},
    };
    for (const auto &c : cases) {
        matrix m;
        matrix_from_axis_angle(&m, c.angle, &c.axis);
        EXPECT_TRUE(matrix_near(m, c.m, 2e-6f)) << c.angle;

        // And back: the angle comes out in 0..pi, the axis flips with it.
        float angle;
        vec3d axis;
        matrix_to_axis_angle(&m, &angle, &axis);
        // Turning by -2 about k is the same as turning by 2 about -k. The matrix can't tell them
        // apart, so the non-negative angle is returned and the axis carries the sign.
        const float sign = (c.angle < 0) ? -1.0f : 1.0f;
        EXPECT_NEAR(angle, std::fabs(c.angle), 1e-4f) << c.angle;
        EXPECT_TRUE(vec_near(axis, v3(sign * c.axis.x, sign * c.axis.y, sign * c.axis.z), 1e-4f)) << c.angle;
    }
}

TEST(VecmatAxisAngle, IdentityAndHalfTurns)
{
    // At half a turn the sine is 0, so differences of opposite elements no longer yield the axis
    // and it must come from the diagonal: k.x^2 = (m.x.x + 1) / 2, which is 0.5 for the last case.
    // The identity has no axis, and (1, 0, 0) is reported.
    struct {
        matrix m;
        float angle;
        vec3d axis;
    } cases[] = {
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.0f, {1, 0, 0}},
        {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, 3.1415927f, {0, 1, 0}},
        {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, 3.1415927f, {1, 0, 0}},
        {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, 3.1415927f, {0, 0, 1}},
        // Half turn about (1, 1, 0) / sqrt 2: 2 k k^T - I.
        {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, 3.1415927f, {0.70710678f, 0.70710678f, 0}},
    };
    for (const auto &c : cases) {
        float angle = -1;
        vec3d axis;
        matrix_to_axis_angle(&c.m, &angle, &axis);
        EXPECT_EQ(angle, c.angle);
        EXPECT_TRUE(vec_near(axis, c.axis, 1e-6f));
    }

    // Below the resolution of the cosine the angle counts as none.
    const vec3d z = v3(0, 0, 1);
    matrix tiny;
    // The cosine of 1e-4 is 1 - 5e-9, which rounds to 1 in float, where the next lower value is
    // 6e-8 away. The turn is reported as none and its z axis is lost, although the off-diagonal
    // elements still hold 1e-4.
    matrix_from_axis_angle(&tiny, 1e-4f, &z);
    float angle = -1;
    vec3d axis;
    matrix_to_axis_angle(&tiny, &angle, &axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_TRUE(vec_near(axis, v3(1, 0, 0), 0));
}

TEST(VecmatAxisAngle, TrackballTiltsTowardTheDrag)
{
    // reference.py: a right-handed rotation by atan(d / 100) about the screen
    // axis perpendicular to the drag (screen y grows downward).
    struct {
        // For the drag (25, 60) the length is 65 and sqrt(65^2 + 100^2) = 119.27. The forward row
        // becomes (25, -60, 100) / 119.27 = (0.2096, -0.5031, 0.8384), with y negated because
        // screen y grows downward.
        int dx, dy;
        matrix m;
    } cases[] = {
        {30, 0, {{0.957826285f, 0, -0.287347886f}, {0, 1, 0}, {0.287347886f, 0, 0.957826285f}}},
        {0, -40, {{1, 0, 0}, {0, 0.928476691f, -0.371390676f}, {0, 0.371390676f, 0.928476691f}}},
        {25,
         60,
         {{0.976101127f, 0.057357296f, -0.209610904f},
          {0.057357296f, 0.86234249f, 0.50306617f},
          {0.209610904f, -0.50306617f, 0.838443616f}}},
        {-120,
         35,
         {{0.654118956f, -0.100881971f, 0.749634057f},
          {-0.100881971f, 0.970576092f, 0.218643267f},
          {-0.749634057f, -0.218643267f, 0.624695048f}}},
    };
    for (const auto &c : cases) {
        matrix m;
        matrix_trackball(c.dx, c.dy, &m);
        EXPECT_TRUE(matrix_near(m, c.m, 2e-6f)) << c.dx << ", " << c.dy;
        EXPECT_TRUE(is_rotation(m, 2e-6f));
    }
}

// ---------------------------------------------------------------------------
// Turning points about axes

TEST(VecmatRotateAboutAxis, MatchesRodriguesWithTheEnginesSense)
{
    // reference.py: dst = q + R(axis, -angle) (p - q).
    struct {
        // The sense is opposite to matrix_from_axis_angle: about y, 0.7 moves (0, 0, 1) to x =
        // -sin 0.7 = -0.644, where the matrix would put forward at +0.644. Cases with q away from
        // the origin check that it is subtracted first and added back afterwards.
        vec3d p;
        float angle;
        vec3d q, axis, expected;
    } cases[] = {
        {{0, 0, 1}, 0.7f, {0, 0, 0}, {0, 1, 0}, {-0.644217687f, 0, 0.764842187f}},
        {{1, 2, 3}, 1.1f, {0.5f, -1, 2}, {0, 0, 1}, {3.40042014f, -0.0848153158f, 3}},
        {{4, -1, 0.5f},
         -0.4f,
         {1, 1, 1},
         {0.333333333f, 0.666666667f, -0.666666667f},
         {3.11415241f, -1.55605562f, -0.49897941f}},
        {{2, 0, 0}, 2.5f, {0, 0, 0}, {0, 1, 0}, {-1.60228723f, 0, 1.19694429f}},
    };
    for (const auto &c : cases) {
        vec3d d;
        vec3d_rotate_about_axis(&d, &c.p, c.angle, &c.q, &c.axis);
        EXPECT_TRUE(vec_near(d, c.expected, 3e-6f));
        // Point and destination coincide here, and the result must match the separate call
        // exactly.
        vec3d same = c.p;
        vec3d_rotate_about_axis(&same, &same, c.angle, &c.q, &c.axis);
        EXPECT_TRUE(vec_near(same, d, 0));
    }
}

TEST(VecmatRotateAboutAxis, SlerpTurnsByTheFraction)
{
    // The fraction applies to the angle and not to the chord: a quarter of 90 degrees gives sin
    // 22.5 = 0.3827. Equal vectors have a null cross product and therefore no axis to turn about,
    // yet must return the start vector.
    struct {
        vec3d from, to;
        float fraction;
        vec3d expected;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 0.5f, {0.707106781f, 0.707106781f, 0}},
        {{1, 0, 0}, {0, 1, 0}, 1.0f, {0, 1, 0}},
        {{0, 0, 1}, {1, 0, 0}, 0.25f, {0.382683432f, 0, 0.923879533f}},
        {{0.333333333f, 0.666666667f, 0.666666667f},
         {-0.872871561f, 0.43643578f, 0.21821789f},
         0.6f,
         {-0.483867442f, 0.69640581f, 0.529991741f}},
        {{0.6f, 0, 0.8f}, {0.6f, 0, 0.8f}, 0.5f, {0.6f, 0, 0.8f}},
    };
    for (const auto &c : cases) {
        vec3d d;
        vec3d_slerp_toward(&d, &c.from, &c.to, c.fraction);
        EXPECT_TRUE(vec_near(d, c.expected, 3e-6f));
    }
}

TEST(VecmatRotateAboutAxis, SignedAngleOfUnitVectors)
{
    const vec3d x = v3(1, 0, 0), y = v3(0, 1, 0), z = v3(0, 0, 1), mz = v3(0, 0, -1);
    EXPECT_NEAR(vec3d_signed_angle(&x, &y, nullptr), 1.5707964f, 1e-6f);
    EXPECT_NEAR(vec3d_signed_angle(&x, &y, &z), 1.5707964f, 1e-6f);
    // The sign tells on which side of the reference the cross product lies. x cross y is z, so z
    // gives plus and its opposite gives minus.
    EXPECT_NEAR(vec3d_signed_angle(&x, &y, &mz), -1.5707964f, 1e-6f);
    const vec3d d = unit(v3(1, 1, 0));
    EXPECT_NEAR(vec3d_signed_angle(&d, &x, &z), -0.78539816f, 1e-6f);

    // A unit vector against itself: rounding may put the dot product just
    // above 1, which must not give NaN.
    const vec3d raw[] = {{1, 1, 1}, {1, 2, 3}, {0.3f, -0.7f, 0.2f}, {5, 1, 1}, {1, 1, 0}};
    for (const vec3d &r : raw) {
        vec3d u = r;
        vec3d_normalize(&u);
        const float a = vec3d_signed_angle(&u, &u, nullptr);
        EXPECT_FALSE(std::isnan(a));
        // The bound is loose because the arc cosine is steep near 1: a dot product one float step
        // below it, 1 - 6e-8, already means an angle of 3.5e-4.
        EXPECT_NEAR(a, 0.0f, 1e-3f);
    }
}

// ---------------------------------------------------------------------------
// Planes, lines and triangles

TEST(VecmatGeometry, PlaneDistanceAndProjections)
{
    const vec3d n = v3(0, 1, 0);
    const vec3d q = v3(0, 2, 0);
    const vec3d p = v3(3, 5, -1);
    EXPECT_FLOAT_EQ(vec3d_plane_distance(&p, &n, &q), 3.0f);

    vec3d d;
    // This plane passes through the origin, so the full 5 along n is removed and y becomes 0. The
    // next call uses the plane through q and removes 3, leaving y at 2.
    vec3d_project_onto_plane_origin(&d, &p, &n);
    EXPECT_TRUE(vec_near(d, v3(3, 0, -1), 0));
    vec3d_project_onto_plane(&d, &p, &n, &q);
    EXPECT_TRUE(vec_near(d, v3(3, 2, -1), 0));

    // reference.py: the foot of the perpendicular onto a x + b y + c z + d = 0.
    struct {
        plane pl;
        vec3d p, expected;
    } cases[] = {
        {{0, 0, 1, -2}, {3, 4, 5}, {3, 4, 2}},
        {{1, 2, 2, 3}, {1, -1, 4}, {-0.111111111f, -3.22222222f, 1.77777778f}},
        {{0.5f, -1, 0.25f, 0}, {2, 2, 2}, {2.19047619f, 1.61904762f, 2.0952381f}},
    };
    for (const auto &c : cases) {
        // The normal need not be of unit length, since the offset is divided by its square. In the
        // second case 1 - 2 + 8 + 3 = 10 and the square is 9, so 10/9 of (1, 2, 2) is subtracted,
        // giving x = 1 - 1.1111 = -0.1111.
        vec3d_project_onto_plane_equation(&d, &c.pl, &c.p);
        EXPECT_TRUE(vec_near(d, c.expected, 2e-6f));
    }
}

TEST(VecmatGeometry, TrianglePerpendicularAndNormal)
{
    const vec3d p0 = v3(0, 0, 0), p1 = v3(2, 0, 0), p2 = v3(2, 3, 0);
    vec3d d;
    vec3d_triangle_perp(&d, &p0, &p1, &p2);  // (2, 0, 0) x (0, 3, 0)
    EXPECT_TRUE(vec_near(d, v3(0, 0, 6), 0));
    // The returned value is the length of the perpendicular, twice the area of the triangle: 2 * 3
    // = 6. The order of the corners decides which way the normal points.
    EXPECT_FLOAT_EQ(vec3d_triangle_normal(&d, &p0, &p1, &p2), 6.0f);
    EXPECT_TRUE(vec_near(d, v3(0, 0, 1), 0));
    // Clockwise seen from +z: the normal points away.
    EXPECT_FLOAT_EQ(vec3d_triangle_normal(&d, &p0, &p2, &p1), 6.0f);
    EXPECT_TRUE(vec_near(d, v3(0, 0, -1), 0));
    // Degenerate: the null-vector fallback.
    EXPECT_EQ(vec3d_triangle_normal(&d, &p0, &p1, &p1), 1.0f);
    // The edge from p1 to itself is null, and so is the cross product. The returned 1 is then the
    // fallback length and says nothing about the area.
    EXPECT_TRUE(vec_near(d, v3(1, 0, 0), 0));
}

TEST(VecmatGeometry, DotToPoint)
{
    const vec3d from = v3(1, 1, 1);
    struct {
        vec3d dir, to;
        float expected;
    } cases[] = {
        {{0, 0, 1}, {1, 1, 5}, 1.0f},
        {{0, 0, 1}, {4, 1, 5}, 0.8f},
        {{0, 0, 1}, {1, 1, -3}, -1.0f},
        {{0, 0, 1}, {1, 1, 1}, 0.0f},  // coinciding: (1, 0, 0) stands in
        {{0.6f, 0.8f, 0}, {1, 1, 1}, 0.6f},
    };
    for (const auto &c : cases) {
        // The direction to the point is normalised first: (3, 0, 4) / 5 against (0, 0, 1) gives
        // 0.8. For coinciding points the result is simply dir.x, so 0.6 there doesn't mean the
        // point lies ahead.
        EXPECT_NEAR(vec3d_dot_to_point(&c.dir, &from, &c.to), c.expected, 1e-6f);
    }
}

TEST(VecmatGeometry, ClosestPointOnLine)
{
    // The parameter is the projection onto l1 - l0 divided by its squared length: for (3, 4, 0)
    // that is 30 / 100 = 0.3. Values below 0 and above 1 remain as they are, because the line has
    // no ends.
    const vec3d l0 = v3(0, 0, 0), l1 = v3(10, 0, 0);
    struct {
        vec3d p, nearest;
        float t;
    } cases[] = {
        {{3, 4, 0}, {3, 0, 0}, 0.3f},
        {{-5, 1, 1}, {-5, 0, 0}, -0.5f},
        {{10, -2, 7}, {10, 0, 0}, 1.0f},
        {{25, 0, 0}, {25, 0, 0}, 2.5f},
    };
    for (const auto &c : cases) {
        vec3d d;
        EXPECT_NEAR(vec3d_closest_point_on_line(&d, &l0, &l1, &c.p), c.t, 1e-6f);
        EXPECT_TRUE(vec_near(d, c.nearest, 2e-6f));
    }

    // End points closer than 0.01: the point itself and 9999.9.
    const vec3d p = v3(1, 2, 3);
    // At 0.005 the end points are too close to define a direction. A parameter of 9999.9 marks
    // that case, so t has to be compared with it before being used as a position on the line.
    const vec3d close = v3(0.005f, 0, 0);
    vec3d d;
    EXPECT_FLOAT_EQ(vec3d_closest_point_on_line(&d, &l0, &close, &p), 9999.9f);
    EXPECT_TRUE(vec_near(d, p, 0));
    EXPECT_FLOAT_EQ(vec3d_closest_point_on_line(&d, &l1, &l1, &p), 9999.9f);
    EXPECT_TRUE(vec_near(d, p, 0));
}

TEST(VecmatGeometry, ClosestPointOnSegment)
{
    const vec3d l0 = v3(0, 0, 0), l1 = v3(0, 0, 10);
    struct {
        vec3d p;
        // Tells where the foot of the perpendicular falls: -1 before l0, 0 within the segment with
        // both ends included, and 1 beyond l1.
        int where;
        vec3d nearest;
        float dist;
    } cases[] = {
        {{1, 0, 5}, 0, {0, 0, 5}, 1.0f},
        {{0, 2, 12}, 1, {0, 0, 12}, 2.0f},  // beyond l1, not clamped
        {{3, 0, -4}, -1, {0, 0, -4}, 3.0f},
        {{0, 0, 10}, 0, {0, 0, 10}, 0.0f},
        {{0, 3, 0}, 0, {0, 0, 0}, 3.0f},
    };
    for (const auto &c : cases) {
        vec3d nearest;
        float dist = -1;
        // Despite the end points the nearest point is not clamped: for (0, 2, 12) it is (0, 0, 12)
        // at distance 2, not l1. A caller who wants the segment itself must use the return value
        // to pick an end.
        EXPECT_EQ(vec3d_closest_point_on_segment(&c.p, &l0, &l1, &nearest, &dist), c.where);
        EXPECT_TRUE(vec_near(nearest, c.nearest, 2e-6f));
        EXPECT_NEAR(dist, c.dist, 2e-6f);
        // The distance is optional, and passing nullptr may not change the classification.
        EXPECT_EQ(vec3d_closest_point_on_segment(&c.p, &l0, &l1, &nearest, nullptr), c.where);

        float dist_sq = -1;
        vec3d_closest_point_dist_squared(&c.p, &l0, &l1, &nearest, &dist_sq);
        EXPECT_TRUE(vec_near(nearest, c.nearest, 2e-6f));
        // Squares reach 9 here, so their tolerance is wider than that of the distance itself.
        EXPECT_NEAR(dist_sq, c.dist * c.dist, 1e-5f);
    }

    // A null segment: the warning fallback, nearest = l0.
    const vec3d p = v3(0, 4, 0);
    vec3d nearest;
    float dist = -1;
    // Both ends are l1, so there is no direction to project on. The point counts as within the
    // segment and the distance is measured to that single point: sqrt(4^2 + 10^2) = sqrt(116).
    EXPECT_EQ(vec3d_closest_point_on_segment(&p, &l1, &l1, &nearest, &dist), 0);
    EXPECT_TRUE(vec_near(nearest, l1, 0));
    EXPECT_NEAR(dist, std::sqrt(116.0f), 1e-5f);
}
