// Physics: damping steps against their closed forms, ramps, flying controls,
// impulses, shockwave pushes and rate limits.

#include "physics/physics.h"

#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "io/timer.h"
#include "playerman/player.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives each test a fresh record at the origin with an identity orientation, so world and object
// axes coincide until a test turns it. The clock is set to 1000 and moved on by hand, which makes
// the times left on timestamps exact.
class Physics : public ::testing::Test {
protected:
    void SetUp() override
    {
        timestamp_set_ticker(1000);
        physics_init(&pi);
        pos = {0.0f, 0.0f, 0.0f};
        orient = vmd_identity_matrix;
        physics_watch_for_viewer(nullptr, 0);
    }
    // The watched record is remembered outside the fixture, while pi goes away with it. Clearing
    // the watch here keeps it from pointing at a dead record; gtest runs this even after a failed
    // assertion.
    void TearDown() override { physics_watch_for_viewer(nullptr, 0); }

    physics_info pi;
    vec3d pos;
    matrix orient;
};

// For results that go through an exponential. Values that are set or jumped to are compared
// exactly instead.
const float TOL = 1e-4f;

}  // namespace

TEST_F(Physics, InitSetsTheDefaults)
{
    // SetUp has already initialised the record, so it is filled with junk first. A field that
    // physics_init forgot would otherwise still hold its earlier default and pass.
    memset(&pi, 0x5a, sizeof(pi));
    physics_init(&pi);
    EXPECT_EQ(pi.flags, 0u);
    EXPECT_EQ(pi.mass, 10.0f);
    EXPECT_EQ(pi.I_body_inv.rvec.x, 1e-5f);
    EXPECT_EQ(pi.I_body_inv.rvec.y, 0.0f);
    EXPECT_EQ(pi.I_body_inv.fvec.z, 1e-5f);
    EXPECT_EQ(pi.rotdamp, 0.1f);
    EXPECT_EQ(pi.side_slip_time_const, 0.05f);
    EXPECT_EQ(pi.max_vel.y, 100.0f);
    EXPECT_EQ(pi.max_rotvel.x, 2.0f);
    EXPECT_EQ(pi.max_rotvel.y, 1.0f);
    EXPECT_EQ(pi.max_rotvel.z, 2.0f);
    EXPECT_EQ(pi.max_rear_vel, 100.0f);
    EXPECT_EQ(pi.slide_accel_time_const, 0.05f);
    EXPECT_EQ(pi.slide_decel_time_const, 0.05f);
    EXPECT_EQ(pi.forward_accel_time_const, 0.0f);
    EXPECT_EQ(pi.afterburner_decay, 1);
    EXPECT_EQ(pi.shockwave_decay, 0);
    EXPECT_EQ(pi.vel.z, 0.0f);
}

TEST_F(Physics, DampedApproachFollowsTheClosedForm)
{
    // Velocity closes on the goal by exp(-time / damping), and the distance is the integral of
    // that velocity. In the first case exp(-2) is 0.1353, so the velocity is 8.647 and the
    // distance 10 - 0.5 * 0.8647 * 10 = 5.677.
    struct Case {
        float damping, goal, current, time;
    };
    const Case cases[] = {{0.5f, 10.0f, 0.0f, 1.0f}, {0.05f, -3.0f, 7.0f, 0.02f}, {2.0f, 0.0f, 100.0f, 0.25f}};
    for (const Case &c : cases) {
        float v = 0.0f;
        float d = 0.0f;
        physics_damped_approach(c.damping, c.goal, c.current, c.time, &v, &d);
        const double e = std::exp(-(double)c.time / c.damping);
        EXPECT_NEAR(v, c.goal + (c.current - c.goal) * e, TOL);
        EXPECT_NEAR(d, c.goal * c.time + c.damping * (1.0 - e) * (c.current - c.goal), TOL);
    }
    // Below 0.0001 the goal is reached at once.
    float v = 0.0f;
    float d = 0.0f;
    physics_damped_approach(0.00005f, 8.0f, 1.0f, 0.5f, &v, &d);
    EXPECT_EQ(v, 8.0f);
    // The goal velocity holds for the whole step: 8 * 0.5.
    EXPECT_EQ(d, 4.0f);
    // Either output may be null; the call only has to return.
    physics_damped_approach(0.5f, 8.0f, 1.0f, 0.5f, nullptr, nullptr);
}

TEST_F(Physics, SideSlipDampsRightAndUpButNotForward)
{
    pi.side_slip_time_const = 0.5f;
    pi.desired_vel = {3.0f, 4.0f, 50.0f};
    physics_sim(&pos, &orient, &pi, 1.0f);

    // One second at a time constant of 0.5 gives exp(-2), so 86.5% of the gap is closed: vel.x
    // reaches 2.594 and pos.x 1.703.
    const float e = expf(-2.0f);
    EXPECT_NEAR(pi.vel.x, 3.0f * (1.0f - e), TOL);
    EXPECT_NEAR(pi.vel.y, 4.0f * (1.0f - e), TOL);
    EXPECT_NEAR(pos.x, 3.0f - 0.5f * (1.0f - e) * 3.0f, TOL);
    EXPECT_NEAR(pos.y, 4.0f - 0.5f * (1.0f - e) * 4.0f, TOL);
    // The forward axis jumps to the desired value.
    EXPECT_EQ(pi.vel.z, 50.0f);
    EXPECT_NEAR(pos.z, 50.0f, TOL);
    // Speed is the length of the whole velocity, with 2500 being 50 squared, while fspeed is the
    // forward part alone.
    EXPECT_NEAR(pi.speed, sqrtf(pi.vel.x * pi.vel.x + pi.vel.y * pi.vel.y + 2500.0f), TOL);
    EXPECT_NEAR(pi.fspeed, 50.0f, TOL);
}

TEST_F(Physics, StepsAreIndependentOfTheFrameRate)
{
    physics_info split = pi;
    vec3d split_pos = pos;
    matrix split_orient = orient;
    pi.side_slip_time_const = 0.3f;
    pi.vel = {20.0f, -5.0f, 0.0f};
    pi.desired_vel = {-4.0f, 6.0f, 30.0f};
    // Copied only after the settings are made, so that both runs start from the same record.
    split = pi;

    // One step of 0.6 against six of 0.1. Exponential decay multiplies up, exp(-1/3) six times
    // being exp(-2), so the results agree apart from rounding. A plain velocity times time step
    // would drift apart here.
    physics_sim(&pos, &orient, &pi, 0.6f);
    for (int i = 0; i < 6; i++) {
        physics_sim(&split_pos, &split_orient, &split, 0.1f);
    }
    EXPECT_NEAR(pos.x, split_pos.x, 1e-3f);
    EXPECT_NEAR(pos.y, split_pos.y, 1e-3f);
    EXPECT_NEAR(pos.z, split_pos.z, 1e-3f);
    EXPECT_NEAR(pi.vel.x, split.vel.x, 1e-3f);
}

TEST_F(Physics, TinySideSlipJumpsToTheDesiredVelocity)
{
    pi.side_slip_time_const = 0.00005f;
    pi.desired_vel = {10.0f, -2.0f, 0.0f};
    physics_sim(&pos, &orient, &pi, 0.5f);
    EXPECT_EQ(pi.vel.x, 10.0f);
    // With the time constant under 0.0001 the new velocity counts for the whole step, 10 * 0.5.
    EXPECT_EQ(pos.x, 5.0f);
    EXPECT_EQ(pos.y, -1.0f);
}

TEST_F(Physics, DampingWorksInTheObjectsFrame)
{
    // Turned a quarter to the right: the object's forward is world +x, so
    // a desired world velocity along +x is undamped.
    const angles quarter = {0.0f, 0.0f, VM_HALF_PI};
    matrix_from_angles(&orient, &quarter);
    pi.rotdamp = 0.0f;
    pi.side_slip_time_const = 1.0f;
    pi.desired_vel = {40.0f, 0.0f, 10.0f};
    physics_sim(&pos, &orient, &pi, 1.0f);
    EXPECT_NEAR(pi.vel.x, 40.0f, 1e-3f);
    // World z is now sideways for the object, so this part is damped and reaches only 6.321 of 10.
    // Damping done in world axes would swap the two results.
    EXPECT_NEAR(pi.vel.z, 10.0f * (1.0f - expf(-1.0f)), 1e-3f);
}

TEST_F(Physics, DeadDampingDampsEveryAxis)
{
    pi.flags = PF_DEAD_DAMP;
    pi.side_slip_time_const = 0.5f;
    pi.vel = {0.0f, 0.0f, 60.0f};
    physics_sim(&pos, &orient, &pi, 1.0f);
    const float e = expf(-2.0f);
    // Forward normally jumps to the desired value, here 0. With this flag it decays like the side
    // axes, from 60 to 8.12.
    EXPECT_NEAR(pi.vel.z, 60.0f * e, TOL);
    EXPECT_NEAR(pos.z, 0.5f * (1.0f - e) * 60.0f, TOL);
}

TEST_F(Physics, ReducedDampingScalesWithTheTimeLeft)
{
    pi.flags = PF_REDUCED_DAMP;
    pi.side_slip_time_const = 0.1f;
    pi.reduced_damp_decay = timestamp(1000);  // half the period left
    pi.vel = {0.0f, 0.0f, 40.0f};
    pi.desired_vel = {20.0f, 0.0f, 0.0f};
    physics_sim(&pos, &orient, &pi, 0.2f);

    // The full period is 2000 ms, so half is left. The side constant runs from ten times its
    // normal value down to once, here 0.55. The forward one runs from ten times down to zero, here
    // 0.5, so that it ends where undamped forward motion begins.
    const float side = 0.1f * (1.0f + 9.0f * 0.5f);
    const float fwd = 0.1f * 10.0f * 0.5f;
    EXPECT_NEAR(pi.vel.x, 20.0f * (1.0f - expf(-0.2f / side)), TOL);
    EXPECT_NEAR(pi.vel.z, 40.0f * expf(-0.2f / fwd), TOL);
    EXPECT_TRUE(pi.flags & PF_REDUCED_DAMP);

    // Once its time has passed the flag goes and forward is undamped again.
    timestamp_set_ticker(2500);
    pi.desired_vel = {0.0f, 0.0f, 7.0f};
    physics_sim(&pos, &orient, &pi, 0.1f);
    EXPECT_FALSE(pi.flags & PF_REDUCED_DAMP);
    EXPECT_EQ(pi.vel.z, 7.0f);
}

TEST_F(Physics, ConstantVelocityOnlyMovesThePosition)
{
    pi.flags = PF_CONST_VEL;
    pi.vel = {1.0f, 2.0f, 3.0f};
    pi.rotvel = {1.0f, 1.0f, 1.0f};
    pi.desired_vel = {0.0f, 0.0f, 0.0f};
    // A value that does not match the velocity, whose length is about 3.74. It shows that this
    // path does not recompute the speed. The spin and the desired velocity set above must be
    // ignored too.
    pi.speed = 123.0f;
    for (int i = 0; i < 3; i++) {
        physics_sim(&pos, &orient, &pi, 0.5f);
    }
    EXPECT_FLOAT_EQ(pos.x, 1.5f);
    EXPECT_FLOAT_EQ(pos.z, 4.5f);
    EXPECT_EQ(pi.vel.y, 2.0f);
    EXPECT_EQ(orient.fvec.z, 1.0f);
    EXPECT_EQ(pi.speed, 123.0f);
}

TEST_F(Physics, FixedVelocityOverridesTheVelocityStep)
{
    pi.flags = PF_FIXED_VEL;
    pi.fixed_vel = {0.0f, 5.0f, 0.0f};
    pi.desired_vel = {100.0f, 0.0f, 100.0f};
    physics_sim(&pos, &orient, &pi, 2.0f);
    // Two seconds at the fixed 5. The desired velocity has no part in it, and unlike the constant
    // velocity case the speed is brought up to date.
    EXPECT_EQ(pos.y, 10.0f);
    EXPECT_EQ(pos.x, 0.0f);
    EXPECT_EQ(pi.vel.y, 5.0f);
    EXPECT_FLOAT_EQ(pi.speed, 5.0f);
}

TEST_F(Physics, ArrivalOverspeedDecaysTowardTheTopSpeed)
{
    pi.flags = PF_ARRIVING;
    pi.max_vel.z = 50.0f;
    pi.vel = {0.0f, 0.0f, 100.0f};
    physics_sim(&pos, &orient, &pi, 0.5f);
    // The excess over the top speed decays with a time constant of 0.651. Of the 50 too much, 46%
    // is left after half a second, giving about 73.2.
    const float e = expf(-0.5f / 0.651f);
    EXPECT_NEAR(pi.vel.z, 50.0f + 50.0f * e, 1e-3f);
    EXPECT_NEAR(pos.z, (1.0f - e) * 0.651f * 50.0f + 0.5f * 50.0f, 1e-3f);
    // The ramp velocity is kept level with the real one during the decay.
    EXPECT_NEAR(pi.prev_ramp_vel.z, pi.vel.z, 1e-3f);
    EXPECT_TRUE(pi.flags & PF_ARRIVING);

    // Only 2 above the top speed, which is close enough for the flag to go after one step; at 73.2
    // it stayed.
    pi.vel.z = 52.0f;
    physics_sim(&pos, &orient, &pi, 0.1f);
    EXPECT_FALSE(pi.flags & PF_ARRIVING);
}

TEST_F(Physics, DepartureRampsTowardTheRampedVelocity)
{
    pi.flags = PF_DEPARTING;
    // The goal is the ramp velocity, not the desired one. From 20 the speed climbs to about 56.7
    // in 0.4 seconds.
    pi.prev_ramp_vel = {0.0f, 0.0f, 100.0f};
    pi.vel = {0.0f, 0.0f, 20.0f};
    physics_sim(&pos, &orient, &pi, 0.4f);
    const float e = expf(-0.4f / 0.651f);
    EXPECT_NEAR(pi.vel.z, 20.0f + 80.0f * (1.0f - e), 1e-3f);
    EXPECT_NEAR(pos.z, 20.0f * 0.4f + 80.0f * (0.4f - 0.651f * (1.0f - e)), 1e-3f);
}

TEST_F(Physics, RotationApproachesTheDesiredRateAndTurnsTheOrientation)
{
    pi.rotdamp = 0.1f;
    pi.desired_rotvel = {1.0f, 0.0f, 0.0f};
    physics_sim(&pos, &orient, &pi, 0.2f);
    const float rate = 1.0f - expf(-2.0f);
    EXPECT_NEAR(pi.rotvel.x, rate, TOL);

    matrix expected;
    // The turn uses the rate reached at the end of the step for the whole step, 0.2 * 0.8647 =
    // 0.173 radians. Position, by contrast, uses the exact integral.
    const angles turn = {0.2f * rate, 0.0f, 0.0f};
    matrix_from_angles(&expected, &turn);
    EXPECT_NEAR(orient.fvec.y, expected.fvec.y, TOL);
    EXPECT_NEAR(orient.fvec.z, expected.fvec.z, TOL);
    // This holds the turn of the last step alone. It equals the orientation here only because that
    // began as the identity.
    EXPECT_NEAR(pi.last_rotmat.fvec.y, expected.fvec.y, TOL);
    // A positive pitch lowers the forward vector.
    EXPECT_LT(orient.fvec.y, 0.0f);
}

TEST_F(Physics, ShockwaveRaisesRotationalDampingFiveFoldAtItsStart)
{
    pi.rotdamp = 0.1f;
    pi.flags = PF_IN_SHOCKWAVE;
    pi.shockwave_decay = timestamp(2000);
    pi.rotvel = {4.0f, 0.0f, 0.0f};
    physics_step_rotation(&orient, &pi, 0.1f);
    // All 2000 ms are left, so the damping is 0.1 * (1 + 4) = 0.5. The factor falls in a straight
    // line with the time left.
    EXPECT_NEAR(pi.rotvel.x, 4.0f * expf(-0.1f / 0.5f), TOL);

    // Halfway through: three times the damping.
    pi.rotvel = {4.0f, 0.0f, 0.0f};
    timestamp_set_ticker(2000);
    physics_step_rotation(&orient, &pi, 0.1f);
    EXPECT_NEAR(pi.rotvel.x, 4.0f * expf(-0.1f / 0.3f), TOL);

    // Over: normal damping and the flag is gone.
    pi.rotvel = {4.0f, 0.0f, 0.0f};
    timestamp_set_ticker(3001);
    physics_step_rotation(&orient, &pi, 0.1f);
    EXPECT_NEAR(pi.rotvel.x, 4.0f * expf(-1.0f), TOL);
    EXPECT_FALSE(pi.flags & PF_IN_SHOCKWAVE);
}

TEST_F(Physics, RateLimits)
{
    struct Case {
        uint flags;
        vec3d rotvel;
        vec3d expected;
        int limited;
    };
    // A rate over the limit is set slightly below it with its sign kept, and a rate at or near the
    // limit passes. With the default limits of 2, 1 and 2, 2.5 becomes 1.9 and -1.5 becomes -0.9,
    // but 2.0 stays. For dead objects 16.3 stays and -17 becomes -16.2. With neither flag nothing
    // is limited.
    const Case cases[] = {
        {PF_DEAD_DAMP, {20.0f, 16.3f, -17.0f}, {16.2f, 16.3f, -16.2f}, 1},
        {PF_DEAD_DAMP, {16.3f, 0.0f, -3.0f}, {16.3f, 0.0f, -3.0f}, 0},
        {PF_ACCELERATES, {2.5f, -1.5f, 2.0f}, {1.9f, -0.9f, 2.0f}, 1},
        {0, {50.0f, 50.0f, 50.0f}, {50.0f, 50.0f, 50.0f}, 0},
    };
    for (const Case &c : cases) {
        pi.flags = c.flags;
        pi.rotvel = c.rotvel;
        EXPECT_EQ(physics_limit_rotvel(&pi), c.limited);
        EXPECT_FLOAT_EQ(pi.rotvel.x, c.expected.x);
        EXPECT_FLOAT_EQ(pi.rotvel.y, c.expected.y);
        EXPECT_FLOAT_EQ(pi.rotvel.z, c.expected.z);
    }
}

TEST_F(Physics, RampVelocity)
{
    // No time passed, so nothing changes.
    EXPECT_EQ(physics_ramp_velocity(3.0f, 10.0f, 1.0f, 0.0f), 3.0f);
    EXPECT_NEAR(physics_ramp_velocity(0.0f, 30.0f, 1.0f, 0.5f), 30.0f * (1.0f - expf(-0.5f)), TOL);
    // Close to the goal the ramp time shrinks to a third of the gap.
    EXPECT_NEAR(physics_ramp_velocity(0.0f, 0.3f, 1.0f, 0.05f), 0.3f * (1.0f - expf(-0.05f / 0.1f)), 1e-6f);
    EXPECT_EQ(physics_ramp_velocity(5.0f, 9.0f, 0.00001f, 0.1f), 9.0f);
    // With no gap left the shortened ramp time would be zero; the goal must still come back as a
    // plain number.
    EXPECT_EQ(physics_ramp_velocity(9.0f, 9.0f, 1.0f, 0.1f), 9.0f);
}

TEST_F(Physics, FlyingControlsSetRatesAndBankIntoTurns)
{
    flight_controls ci = {};
    ci.heading = 1.0f;
    ci.pitch = -3.0f;
    ci.bank = 0.5f;
    physics_read_flying_controls(&orient, &pi, &ci, 0.1f, nullptr);
    EXPECT_EQ(ci.pitch, -1.0f);  // the record keeps the clamped input
    EXPECT_FLOAT_EQ(pi.desired_rotvel.x, -2.0f);
    EXPECT_FLOAT_EQ(pi.desired_rotvel.y, 1.0f);
    // Half of the heading rate is taken off the roll, which banks the object into its turn: 1.0
    // from the bank input less 0.5 leaves 0.5.
    EXPECT_FLOAT_EQ(pi.desired_rotvel.z, 0.5f * 2.0f - 0.5f * 1.0f);
    // Without the accelerates flag the desired velocity is the current one.
    pi.vel = {1.0f, 2.0f, 3.0f};
    physics_read_flying_controls(&orient, &pi, &ci, 0.1f, nullptr);
    EXPECT_EQ(pi.desired_vel.z, 3.0f);
}

TEST_F(Physics, FlyingControlsRampTheThrust)
{
    pi.flags = PF_ACCELERATES;
    pi.max_vel = {10.0f, 10.0f, 80.0f};
    pi.forward_accel_time_const = 2.0f;
    pi.forward_decel_time_const = 0.0f;

    flight_controls ci = {};
    ci.throttle_percent = 50.0f;
    physics_read_flying_controls(&orient, &pi, &ci, 0.5f, nullptr);
    EXPECT_FLOAT_EQ(pi.forward_thrust, 0.5f);
    // Half throttle aims at 40 of the top speed of 80. Half a second on a ramp of 2 gives 22% of
    // that, about 8.85.
    EXPECT_NEAR(pi.prev_ramp_vel.z, 40.0f * (1.0f - expf(-0.25f)), TOL);
    EXPECT_NEAR(pi.desired_vel.z, pi.prev_ramp_vel.z, TOL);
    EXPECT_EQ(pi.prev_ramp_vel.x, 0.0f);  // no slide

    // Slowing down uses the deceleration time (0: at once).
    ci = {};
    physics_read_flying_controls(&orient, &pi, &ci, 0.5f, nullptr);
    EXPECT_EQ(pi.prev_ramp_vel.z, 0.0f);

    // Reverse is limited by the top rear speed.
    pi.max_rear_vel = 20.0f;
    ci = {};
    ci.forward = -1.0f;
    physics_read_flying_controls(&orient, &pi, &ci, 0.5f, nullptr);
    // The goal of -20 lies below the present 0, so the deceleration time applies. It is zero, and
    // the rear limit is reached in one step.
    EXPECT_EQ(pi.prev_ramp_vel.z, -20.0f);

    // The afterburner gives full forward input and its own top speed.
    pi.flags |= PF_AFTERBURNER_ON;
    pi.afterburner_max_vel = {0.0f, 0.0f, 150.0f};
    pi.afterburner_forward_accel_time_const = 0.0f;
    ci = {};
    physics_read_flying_controls(&orient, &pi, &ci, 0.5f, nullptr);
    // The forward input was left at zero; the call itself raised it to full.
    EXPECT_EQ(ci.forward, 1.0f);
    EXPECT_EQ(pi.prev_ramp_vel.z, 150.0f);

    // Sliding needs the slide flag.
    pi.flags = PF_ACCELERATES | PF_SLIDE_ENABLED;
    pi.slide_accel_time_const = 0.5f;
    ci = {};
    ci.sideways = 1.0f;
    physics_read_flying_controls(&orient, &pi, &ci, 0.5f, nullptr);
    EXPECT_NEAR(pi.prev_ramp_vel.x, 10.0f * (1.0f - expf(-1.0f)), TOL);
    EXPECT_NEAR(pi.desired_vel.x, pi.prev_ramp_vel.x, TOL);
}

TEST_F(Physics, WashAddsRotationOnlyWhileSwitchedOn)
{
    const vec3d wash = {0.0f, 0.5f, 0.0f};
    flight_controls ci = {};
    physics_read_flying_controls(&orient, &pi, &ci, 0.1f, &wash);
    // With no stick input the wash is the whole desired rate, added without scaling by the top
    // rates.
    EXPECT_FLOAT_EQ(pi.desired_rotvel.y, 0.5f);

    console_run_line("engine_wash off");
    EXPECT_EQ(Wash_on, 0);
    ci = {};
    physics_read_flying_controls(&orient, &pi, &ci, 0.1f, &wash);
    EXPECT_EQ(pi.desired_rotvel.y, 0.0f);
    // Without an argument the command turns the switch back on from off. The switch is global, so
    // this also restores it for the tests that follow.
    console_run_line("engine_wash");
    EXPECT_EQ(Wash_on, 1);
}

TEST_F(Physics, HitImpulsePushesSpinsAndReducesDamping)
{
    // Identity inertia turns the torque straight into spin. Point cross impulse is (0, 0, 10), and
    // a factor of 0.12 makes it 1.2.
    pi.I_body_inv = vmd_identity_matrix;
    const vec3d impulse = {0.0f, 10.0f, 0.0f};
    const vec3d point = {1.0f, 0.0f, 0.0f};
    physics_hit_impulse(&impulse, &point, &pi, &orient, 20.0f);

    // Two masses are in play: the velocity uses the 20 passed in, 10 / 20, while the damping time
    // below uses the record's own 10.
    EXPECT_FLOAT_EQ(pi.vel.y, 0.5f);
    EXPECT_FLOAT_EQ(pi.rotvel.z, 10.0f * 0.12f);
    EXPECT_TRUE(pi.flags & PF_REDUCED_DAMP);
    // trunc(2000 * 10 / (30 * 10)) = 66 ms.
    EXPECT_EQ(timestamp_until(pi.reduced_damp_decay), 66);
    EXPECT_EQ(timestamp_until(pi.afterburner_decay), 500);
    EXPECT_FLOAT_EQ(pi.prev_ramp_vel.y, 0.5f);

    // A negligible impulse changes nothing.
    physics_info before = pi;
    const vec3d tiny = {0.001f, -0.001f, 0.0f};
    physics_hit_impulse(&tiny, &point, &pi, &orient, 20.0f);
    EXPECT_EQ(memcmp(&before, &pi, sizeof(pi)), 0);
}

TEST_F(Physics, HitsCapTheSpeedUnlessVelocityIsUsedDirectly)
{
    const vec3d impulse = {0.0f, 0.0f, 200.0f};
    const vec3d centre = {0.0f, 0.0f, 0.0f};
    pi.vel = {0.0f, 0.0f, 290.0f};
    // The impulse adds 200 / 10 = 20 and would give 310, but the result is brought down to 240,
    // lower than before the hit. A hit at the centre adds no spin.
    physics_hit_impulse(&impulse, &centre, &pi, &orient, 10.0f);
    EXPECT_FLOAT_EQ(pi.vel.z, 240.0f);

    // Starts over so that neither the capped velocity nor the damping period of the first hit
    // carries on.
    physics_init(&pi);
    pi.flags = PF_USE_VEL;
    pi.vel = {0.0f, 0.0f, 290.0f};
    physics_hit_impulse(&impulse, &centre, &pi, &orient, 10.0f);
    EXPECT_FLOAT_EQ(pi.vel.z, 310.0f);
}

TEST_F(Physics, ReducedDampingExtensionsStopShortOfTwoSeconds)
{
    pi.mass = 10.0f;
    // 300 units of impulse: 2000 ms, the most.
    physics_extend_reduced_damping(&pi, 300.0f);
    EXPECT_EQ(timestamp_until(pi.reduced_damp_decay), 2000);

    pi.reduced_damp_decay = timestamp(1000);
    physics_extend_reduced_damping(&pi, 75.0f);  // 500 ms more
    // The rate is 2000 * 75 / (30 * 10) = 500 ms, added to the 1000 left.
    EXPECT_EQ(timestamp_until(pi.reduced_damp_decay), 1500);
    // An extension that would reach the limit is dropped whole, not trimmed to fit. Only a fresh
    // period, as in the first call, can be the full 2000.
    physics_extend_reduced_damping(&pi, 75.0f);  // would reach 2000: unchanged
    EXPECT_EQ(timestamp_until(pi.reduced_damp_decay), 1500);

    // A massless record gets the most rather than an overflow.
    pi.mass = 0.0f;
    // Ends the running period, so the next call sets a new one and does not extend.
    pi.reduced_damp_decay = 0;
    physics_extend_reduced_damping(&pi, 1.0f);
    EXPECT_EQ(timestamp_until(pi.reduced_damp_decay), 2000);
}

TEST_F(Physics, CollisionImpulseUsesTheRecordsMassAndAWorldSpin)
{
    const angles quarter = {0.0f, 0.0f, VM_HALF_PI};
    matrix_from_angles(&orient, &quarter);
    pi.mass = 4.0f;
    const vec3d impulse = {8.0f, 0.0f, 0.0f};
    const vec3d spin = {1.0f, 0.0f, 0.0f};  // about world x = the object's -right... turned into its frame
    physics_collision_impulse(&impulse, &spin, &pi, &orient);
    // No mass is passed in, unlike the hit impulse, so the record's own counts: 8 / 4.
    EXPECT_FLOAT_EQ(pi.vel.x, 2.0f);
    vec3d local;
    // The spin arrives as a change of rate in world axes. It is turned into the object's frame and
    // added as it is, with no inertia applied.
    vec3d_rotate(&local, &spin, &orient);
    EXPECT_NEAR(pi.rotvel.x, local.x, TOL);
    EXPECT_NEAR(pi.rotvel.z, local.z, TOL);
    EXPECT_TRUE(pi.flags & PF_REDUCED_DAMP);
    EXPECT_EQ(timestamp_until(pi.reduced_damp_decay), (int)(2000.0f * 8.0f / (30.0f * 4.0f)));
}

TEST_F(Physics, ShockwavePushScalesWithTheObjectsSize)
{
    // The length of 3 must not matter: the push of 4 below depends on the radius, not on how long
    // this vector is.
    const vec3d dir = {0.0f, 0.0f, 3.0f};
    const vec3d bmin = {-1.0f, -2.0f, -3.0f};
    const vec3d bmax = {1.0f, 2.0f, 3.0f};

    // Too big to be pushed.
    physics_shockwave_push(&dir, 1000.0f, &pi, &orient, &bmin, &bmax, 60.0f);
    EXPECT_EQ(pi.vel.z, 0.0f);
    EXPECT_EQ(pi.flags, 0u);

    // Radius 30: half the effect and a push of 4.
    physics_shockwave_push(&dir, 1000.0f, &pi, &orient, &bmin, &bmax, 30.0f);
    EXPECT_FLOAT_EQ(pi.vel.z, 4.0f);
    EXPECT_FLOAT_EQ(pi.shockwave_shake_amp, 0.05f);
    EXPECT_EQ(pi.flags & (PF_REDUCED_DAMP | PF_IN_SHOCKWAVE), (uint)(PF_REDUCED_DAMP | PF_IN_SHOCKWAVE));
    EXPECT_EQ(timestamp_until(pi.shockwave_decay), 2000);
    EXPECT_FLOAT_EQ(pi.prev_ramp_vel.z, 4.0f);
    // Half the effect gives half of the 0.4 spin. Only the amount is checked, not the axis.
    EXPECT_NEAR(vec3d_mag(&pi.rotvel), 1.0f * 0.4f * 0.5f, TOL);

    // Small objects get the full push of 8.
    physics_init(&pi);
    physics_shockwave_push(&dir, 1000.0f, &pi, &orient, &bmin, &bmax, 5.0f);
    EXPECT_FLOAT_EQ(pi.vel.z, 8.0f);
    EXPECT_FLOAT_EQ(pi.shockwave_shake_amp, 0.1f);
}

TEST_F(Physics, ShockwaveSpinFollowsTheLopsidedFace)
{
    // A box that sticks out forward, hit obliquely in the right-forward
    // plane: only the right face gives torque (the forward face has its
    // near side at 0), so the object turns about its up axis.
    const vec3d dir = {1.0f, 0.0f, 1.0f};
    const vec3d bmin = {-1.0f, -1.0f, 0.0f};
    const vec3d bmax = {1.0f, 1.0f, 10.0f};
    pi.max_rotvel = {100.0f, 100.0f, 100.0f};
    physics_shockwave_push(&dir, 1000.0f, &pi, &orient, &bmin, &bmax, 5.0f);
    // Radius 5 gets the full 0.4, twice the spin of the half-strength push in the test above.
    EXPECT_NEAR(pi.rotvel.y, -0.4f, TOL);
    EXPECT_NEAR(pi.rotvel.x, 0.0f, TOL);
    EXPECT_NEAR(pi.rotvel.z, 0.0f, TOL);
}

TEST_F(Physics, ViewerRollFollowsTheWatchedRecord)
{
    // Without damping the desired rate is reached at once, so the roll after each step is simply
    // rate times time.
    pi.rotdamp = 0.0f;
    pi.desired_rotvel = {0.0f, 0.0f, 1.0f};
    physics_watch_for_viewer(&pi, 0);
    EXPECT_EQ(physics_viewer_roll, 0.0f);
    physics_step_rotation(&orient, &pi, 0.5f);
    // Mode 0 subtracts the bank, and the result is wrapped into the range from 0 to a full turn.
    EXPECT_NEAR(physics_viewer_roll, VM_TWO_PI - 0.5f, TOL);

    // Mode 3 adds the bank.
    physics_watch_for_viewer(&pi, 3);
    // A change of mode restarts the roll at zero, even for the same record.
    EXPECT_EQ(physics_viewer_roll, 0.0f);
    physics_step_rotation(&orient, &pi, 0.25f);
    EXPECT_NEAR(physics_viewer_roll, 0.25f, TOL);
    // The same record and mode again change nothing.
    physics_watch_for_viewer(&pi, 3);
    EXPECT_NEAR(physics_viewer_roll, 0.25f, TOL);

    // Another record's rotation does not turn the view.
    physics_info other;
    physics_init(&other);
    other.rotvel = {0.0f, 0.0f, 5.0f};
    // This record was never given to the watch call, so its step must leave the roll alone
    // although it spins about the same axis.
    physics_step_rotation(&orient, &other, 0.25f);
    EXPECT_NEAR(physics_viewer_roll, 0.25f, TOL);
}
