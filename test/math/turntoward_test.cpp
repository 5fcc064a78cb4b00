// Turning toward a goal. The single-axis cases are worked out from the
// kinematics (constant acceleration a, braking at 1.05 a when too fast) in
// the comments; the orientation cases check where the frame ends up.

#include "math/turntoward.h"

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

// Angle of the rotation from a to b.
float angle_between(const matrix &a, const matrix &b)
{
    matrix at, rel;
    matrix_copy_transpose(&at, &a);
    matrix_multiply(&rel, &at, &b);
    const float k = (rel.rvec.x + rel.uvec.y + rel.fvec.z - 1.0f) * 0.5f;
    return std::acos(std::fmax(-1.0f, std::fmin(1.0f, k)));
}

}  // namespace

TEST(TurnAxisApproach, Cases)
{
    struct {
        const char *name;
        float w, wmax, g, a, t;
        int no_overshoot;
        float turned, rate, tol;
    } cases[] = {
        {"no acceleration keeps the rate", 0.7f, 1, 3, 0, 0.5f, 0, 0.35f, 0.7f, 1e-7f},
        // a t^2 / 2 = 0.005
        {"accelerates from rest", 0, 1, 1, 1, 0.1f, 0, 0.005f, 0.1f, 1e-7f},
        // w is cut to sqrt(2 a g) = 1, which stops exactly at the goal.
        {"too fast, no overshoot", 2, 5, 0.5f, 1, 1, 1, 0.5f, 0.0f, 1e-6f},
        {"too fast, passes the goal", 2, 5, 0.5f, 1, 1, 0, 1.4896135f, 0.9882276f, 1e-5f},
        // Passes, stops after w1 / a and comes back for the rest of the frame.
        {"passes, stops and returns", 3, 5, 0.5f, 1, 4, 0, 3.9682427f, -1.0081035f, 1e-4f},
        {"passes with the flag", 3, 5, 0.5f, 1, 4, 1, 0.5f, 0.0f, 1e-6f},
        // w^2 > 2.1 a g: braking at 1.05 a: w t - 0.525 t^2, w - 1.05 t.
        {"braking hard", 2, 5, 1.5f, 1, 0.5f, 0, 0.86875f, 1.475f, 1e-6f},
        {"braking hard stops at the goal", 0.1f, 5, 0.001f, 1, 1, 0, 0.001f, 0.0f, 1e-7f},
        // On the braking curve: (w + v) t / 2 with v = w - a t.
        {"braking curve", 1, 5, 0.5f, 1, 0.5f, 0, 0.375f, 0.5f, 1e-6f},
        {"braking curve reaches the goal", 1, 5, 0.5f, 1, 2, 0, 0.5f, 0.0f, 1e-7f},
        // Accelerate then brake: peak 1 at t = 1, at rest on the goal at t = 2.
        {"bang-bang within the frame", 0, 5, 1, 1, 2, 0, 1.0f, 0.0f, 1e-6f},
        {"bang-bang with time to spare", 0, 5, 1, 1, 3, 0, 1.0f, 0.0f, 1e-7f},
        // Limited by the maximum rate.
        {"faster than the maximum slows", 2, 1, 100, 1, 0.5f, 0, 0.875f, 1.5f, 1e-6f},
        {"accelerates toward the maximum", 0, 1, 100, 1, 0.5f, 0, 0.125f, 0.5f, 1e-6f},
        {"reaches the maximum", 0.8f, 1, 100, 1, 0.5f, 0, 0.45f, 1.0f, 1e-6f},
        {"cruises at the maximum", 1, 1, 10, 1, 0.5f, 0, 0.5f, 1.0f, 1e-6f},
    };
    for (const auto &c : cases) {
        float rate = -99;
        const float turned = axis_approach(c.w, c.wmax, c.g, c.a, c.t, &rate, c.no_overshoot);
        EXPECT_NEAR(turned, c.turned, c.tol) << c.name;
        EXPECT_NEAR(rate, c.rate, c.tol) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Whole orientation toward a goal orientation

TEST(TurnTowardGoal, GoalReachedGivesGoalAndZeroRates)
{
    const angles a = {0.3f, -0.2f, 1.0f};
    matrix goal;
    matrix_from_angles(&goal, &a);
    const vec3d rates_in = v3(0.5f, -0.2f, 0.1f), max = v3(1, 1, 1), acc = v3(1, 1, 1);
    matrix out;
    vec3d rates;
    matrix_rotate_toward_goal(&goal, &goal, &rates_in, 0.1f, &out, &rates, &max, &acc, 0);
    EXPECT_TRUE(matrix_near(out, goal, 0));
    EXPECT_TRUE(vec_near(rates, v3(0, 0, 0), 0));
}

TEST(TurnTowardGoal, NothingTurnedKeepsTheCurrentOrientation)
{
    const vec3d axis = unit(v3(1, 1, 1));
    matrix goal;
    matrix_from_axis_angle(&goal, 0.3f, &axis);
    const matrix current = vmd_identity_matrix;
    const vec3d rates_in = v3(0, 0, 0), max = v3(1, 1, 1), acc = v3(1, 1, 1);
    matrix out;
    vec3d rates;
    matrix_rotate_toward_goal(&goal, &current, &rates_in, 0.0f, &out, &rates, &max, &acc, 0);
    EXPECT_TRUE(matrix_near(out, current, 0));
    EXPECT_TRUE(vec_near(rates, v3(0, 0, 0), 0));
}

TEST(TurnTowardGoal, OneFrameFromRest)
{
    // Half a radian of heading to go; from rest, a t^2 / 2 = 0.005 turns.
    const angles a = {0, 0, 0.5f};
    matrix goal;
    matrix_from_angles(&goal, &a);
    const vec3d rates_in = v3(0, 0, 0), max = v3(1, 1, 1), acc = v3(1, 1, 1);
    matrix out = vmd_identity_matrix;
    vec3d rates = rates_in;
    // The output may be the current orientation and the rates the input.
    matrix_rotate_toward_goal(&goal, &out, &rates, 0.1f, &out, &rates, &max, &acc, 0);
    EXPECT_TRUE(vec_near(out.fvec, v3(std::sin(0.005f), 0, std::cos(0.005f)), 1e-6f));
    EXPECT_TRUE(vec_near(rates, v3(0, 0.1f, 0), 1e-6f));
    EXPECT_TRUE(is_rotation(out, 1e-6f));
}

TEST(TurnTowardGoal, ConvergesWithinTheLimits)
{
    const angles a = {0.5f, -0.3f, 1.2f};
    matrix goal;
    matrix_from_angles(&goal, &a);
    const vec3d max = v3(1, 0.8f, 1.5f), acc = v3(2, 1.5f, 3);
    for (int no_overshoot = 0; no_overshoot < 2; no_overshoot++) {
        matrix m = vmd_identity_matrix;
        vec3d rates = v3(0, 0, 0);
        int frames = 0;
        while (frames < 1200 && !matrix_near(m, goal, 0)) {
            matrix_rotate_toward_goal(&goal, &m, &rates, 1.0f / 60, &m, &rates, &max, &acc, no_overshoot);
            ASSERT_LE(std::fabs(rates.x), max.x * 1.001f);
            ASSERT_LE(std::fabs(rates.y), max.y * 1.001f);
            ASSERT_LE(std::fabs(rates.z), max.z * 1.001f);
            ASSERT_TRUE(is_rotation(m, 1e-5f));
            frames++;
        }
        // Arrives, and not faster than the up axis allows: its share of the
        // rotation, 1.24 rad, at 0.8 rad/s needs more than 1.5 s.
        EXPECT_TRUE(matrix_near(m, goal, 0)) << "flag " << no_overshoot << ", " << angle_between(m, goal);
        EXPECT_GT(frames, 90);
        EXPECT_LT(frames, 1200);
    }
}

TEST(TurnTowardGoal, TimedTurnRates)
{
    // A quarter turn about up in 2 s: 4 (pi/2) / 4 and 2 (pi/2) / 2.
    const angles quarter = {0, 0, 1.5707964f};
    matrix goal;
    matrix_from_angles(&goal, &quarter);
    vec3d acc, rates;
    matrix_rates_for_timed_turn(&vmd_identity_matrix, &goal, 2.0f, &acc, &rates);
    EXPECT_TRUE(vec_near(acc, v3(0, 1.5707964f, 0), 2e-6f));
    EXPECT_TRUE(vec_near(rates, v3(0, 1.5707964f, 0), 2e-6f));

    // 0.6 rad about (1, 1, 0) / sqrt 2 in 1 s: 4 x 0.6 / sqrt 2 per axis.
    const vec3d axis = unit(v3(1, 1, 0));
    matrix_from_axis_angle(&goal, 0.6f, &axis);
    matrix_rates_for_timed_turn(&vmd_identity_matrix, &goal, 1.0f, &acc, &rates);
    EXPECT_TRUE(vec_near(acc, v3(1.6970563f, 1.6970563f, 0), 1e-4f));
    EXPECT_TRUE(vec_near(rates, v3(0.8485281f, 0.8485281f, 0), 1e-4f));

    for (float t : {0.0f, 0.00001f, -1.0f}) {
        acc = v3(9, 9, 9);
        rates = v3(9, 9, 9);
        matrix_rates_for_timed_turn(&vmd_identity_matrix, &goal, t, &acc, &rates);
        EXPECT_TRUE(vec_near(acc, v3(0, 0, 0), 0)) << t;
        EXPECT_TRUE(vec_near(rates, v3(0, 0, 0), 0)) << t;
    }
}

TEST(TurnTowardGoal, TimedTurnRatesCompleteTheTurn)
{
    // Accelerating half the time and braking the other half covers the angle:
    // fed back into the goal turn, the goal is reached at about that time.
    const angles a = {0, 0, 1.0f};
    matrix goal;
    matrix_from_angles(&goal, &a);
    vec3d acc, max;
    matrix_rates_for_timed_turn(&vmd_identity_matrix, &goal, 2.0f, &acc, &max);
    matrix m = vmd_identity_matrix;
    vec3d rates = v3(0, 0, 0);
    int frames = 0;
    while (frames < 600 && !matrix_near(m, goal, 0)) {
        matrix_rotate_toward_goal(&goal, &m, &rates, 0.01f, &m, &rates, &max, &acc, 1);
        frames++;
    }
    EXPECT_TRUE(matrix_near(m, goal, 0));
    EXPECT_NEAR(frames, 200, 10);
}

// ---------------------------------------------------------------------------
// Forward vector toward a goal direction

TEST(TurnForwardToward, TurnsTheShortWayAndBanks)
{
    const vec3d max = v3(1, 1, 1), acc = v3(1, 1, 1), rest = v3(0, 0, 0);
    matrix out;
    vec3d rates;

    // 45 degrees to the right: about up, a t^2 / 2 = 0.005 this frame.
    const vec3d right45 = unit(v3(1, 0, 1));
    matrix_turn_forward_toward(&right45, &vmd_identity_matrix, &rest, 0.1f, 0, &out, &rates, &max, &acc, 0);
    EXPECT_TRUE(vec_near(out.fvec, v3(std::sin(0.005f), 0, std::cos(0.005f)), 1e-6f));
    EXPECT_TRUE(vec_near(rates, v3(0, 0.1f, 0), 1e-6f));

    // Straight behind: about the right axis (a positive pitch lowers forward).
    const vec3d behind = v3(0, 0, -1);
    matrix_turn_forward_toward(&behind, &vmd_identity_matrix, &rest, 0.1f, 0, &out, &rates, &max, &acc, 0);
    EXPECT_TRUE(vec_near(out.fvec, v3(0, -std::sin(0.005f), std::cos(0.005f)), 1e-6f));
    EXPECT_TRUE(vec_near(out.rvec, v3(1, 0, 0), 1e-6f));
    EXPECT_TRUE(vec_near(rates, v3(0.1f, 0, 0), 1e-6f));

    // Already on target, banking 10 degrees: about forward, the right row rises.
    const vec3d ahead = v3(0, 0, 1);
    matrix_turn_forward_toward(&ahead, &vmd_identity_matrix, &rest, 0.1f, 10.0f, &out, &rates, &max, &acc, 0);
    EXPECT_TRUE(vec_near(out.rvec, v3(std::cos(0.005f), std::sin(0.005f), 0), 1e-6f));
    EXPECT_TRUE(vec_near(out.fvec, ahead, 1e-6f));
    EXPECT_TRUE(vec_near(rates, v3(0, 0, 0.1f), 1e-6f));
}

TEST(TurnForwardToward, TinyRemainderSnapsOntoTheGoal)
{
    // 5e-6 rad of pitch to go while turning away at 5e-6 rad/s: the turn
    // takes the remainder and the rate becomes 0.
    const float e = 5e-6f;
    const vec3d goal = v3(0, -std::sin(e), std::cos(e));
    const vec3d rates_in = v3(-5e-6f, 0, 0), max = v3(1, 1, 0), acc = v3(1, 1, 0);
    matrix out;
    vec3d rates;
    matrix_turn_forward_toward(&goal, &vmd_identity_matrix, &rates_in, 0.02f, 0, &out, &rates, &max, &acc, 0);
    EXPECT_TRUE(vec_near(out.fvec, goal, 1e-7f));
    EXPECT_TRUE(vec_near(rates, v3(0, 0, 0), 0));
}

TEST(TurnForwardToward, ForwardRateStaysWhenNoBankIsPossible)
{
    // Bank 0 with zero limits about forward: that axis is left alone, also
    // when the output rates are a separate, unset vector.
    const vec3d ahead = v3(0, 0, 1);
    const vec3d rates_in = v3(0, 0, 0.3f), max = v3(1, 1, 0), acc = v3(1, 1, 0);
    matrix out;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    vec3d rates = v3(nan, nan, nan);
    matrix_turn_forward_toward(&ahead, &vmd_identity_matrix, &rates_in, 0.1f, 0, &out, &rates, &max, &acc, 0);
    EXPECT_TRUE(matrix_near(out, vmd_identity_matrix, 0));
    EXPECT_TRUE(vec_near(rates, v3(0, 0, 0.3f), 0));

    // Aliased rates: the same.
    rates = rates_in;
    matrix_turn_forward_toward(&ahead, &vmd_identity_matrix, &rates, 0.1f, 0, &out, &rates, &max, &acc, 0);
    EXPECT_TRUE(vec_near(rates, v3(0, 0, 0.3f), 0));
}

TEST(TurnForwardToward, ConvergesOntoTheDirection)
{
    const vec3d goal = unit(v3(-0.3f, 0.8f, -0.5f));
    const vec3d max = v3(1.2f, 1.2f, 1), acc = v3(2, 2, 2);
    matrix m = vmd_identity_matrix;
    vec3d rates = v3(0, 0, 0);
    for (int i = 0; i < 600; i++) {
        matrix_turn_forward_toward(&goal, &m, &rates, 1.0f / 60, 0, &m, &rates, &max, &acc, 1);
        matrix_orthogonalize(&m);  // as callers do from time to time
    }
    EXPECT_TRUE(vec_near(m.fvec, goal, 1e-3f));
}

// ---------------------------------------------------------------------------
// Single angles

TEST(TurnAngle, TurnTowardGoesTheShortWay)
{
    struct {
        float angle, goal, step, expected;
    } cases[] = {
        {6.0f, 0.1f, 1.0f, 0.1f},         // across 2 pi, reached
        {0.1f, 6.0f, 0.2f, 6.1831855f},   // 0.1 - 0.2 + 2 pi
        {1.0f, 2.0f, 0.5f, 1.5f},
        {1.0f, 1.2f, 0.5f, 1.2f},
        {2.0f, 1.0f, 0.25f, 1.75f},
        {5.5f, -0.5f, 1.0f, 5.7831855f},  // goal brought into 0 .. 2 pi
        {0.5f, 7.0f, 1.0f, 0.7168147f},
        {6.2f, 0.2f, 0.1f, 0.016814f},    // 6.3 wraps to 0.0168
    };
    for (const auto &c : cases) {
        float a = c.angle;
        angle_turn_toward(&a, c.goal, c.step);
        EXPECT_NEAR(a, c.expected, 2e-6f) << c.angle << " -> " << c.goal << " by " << c.step;
    }
}
