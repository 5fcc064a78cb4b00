// Physics of moving objects.

#include "physics/physics.h"

#include "debugconsole/console.h"
#include "globalincs/systemvars.h"
#include "io/timer.h"
#include "playerman/player.h"

#include <cmath>

// Accumulated turn in radians of the watched record, kept from 0 up to a full circle by
// physics_step_rotation.
float physics_viewer_roll = 0.0f;
// While 0, physics_read_flying_controls ignores the wash rotation passed to it.
int Wash_on = 1;

// The record whose rotation turns the viewer's roll, and the axis mode.
static const physics_info *Physics_watched = nullptr;
// 1 adds pitch, 2 subtracts pitch, 3 adds bank, 4 subtracts heading; other values subtract bank.
static int Physics_watched_mode = 0;

// Below this a damping or ramp time means "at once".
static const float PHYSICS_MIN_TIME_CONST = 0.0001f;

CONSOLE_COMMAND(engine_wash, "Toggles Wash_on")
{
    console_standard_bool("engine_wash", "Wash_on", &Wash_on);
}

// Everything not set below is zero. That includes the flags, so a fresh record does not answer the
// throttle until PF_ACCELERATES is set, and the forward ramp times, which at zero let the ramp
// reach its goal in one step.
void physics_init(physics_info *pi)
{
    memset(pi, 0, sizeof(*pi));
    pi->mass = 10.0f;
    pi->I_body_inv.rvec.x = 1e-5f;
    pi->I_body_inv.uvec.y = 1e-5f;
    pi->I_body_inv.fvec.z = 1e-5f;
    pi->rotdamp = 0.1f;
    pi->side_slip_time_const = 0.05f;
    pi->max_vel.x = 100.0f;
    pi->max_vel.y = 100.0f;
    pi->max_vel.z = 100.0f;
    pi->max_rotvel.x = 2.0f;
    pi->max_rotvel.y = 1.0f;
    pi->max_rotvel.z = 2.0f;
    pi->max_rear_vel = 100.0f;
    pi->slide_accel_time_const = 0.05f;
    pi->slide_decel_time_const = 0.05f;
    pi->afterburner_decay = 1;
}

// Fraction 0..1 of a decay period still to run; a stamp that is not set or
// has passed leaves nothing.
static float physics_decay_fraction(int stamp, int period_ms)
{
    if (!timestamp_is_set(stamp)) {
        return 0.0f;
    }
    const int left = timestamp_until(stamp);
    if (left <= 0) {
        return 0.0f;
    }
    // Stays at or below 1 because the code here sets its stamps no further ahead than the period.
    // With half the period left the result is 0.5.
    return (float)left / (float)period_ms;
}

// Moves a velocity exponentially toward goal, with damping as the time constant in seconds, and
// gives the exact distance covered meanwhile. For a fixed goal, two half steps therefore land
// where one full step does. With damping 0.05, goal 0, current 10 and time 0.05, the new value is
// about 3.68 and the distance about 0.316. Either output may be null.
void physics_damped_approach(float damping, float goal, float current, float time, float *new_value,
                             float *distance)
{
    // Also keeps a zero damping out of the division below.
    if (damping < PHYSICS_MIN_TIME_CONST) {
        if (new_value) {
            *new_value = goal;
        }
        if (distance) {
            *distance = goal * time;
        }
        return;
    }
    const float e = expf(-time / damping);
    if (new_value) {
        *new_value = goal + (current - goal) * e;
    }
    if (distance) {
        *distance = goal * time + damping * (1.0f - e) * (current - goal);
    }
}

// Exponential approach like physics_damped_approach, but with a ramp time that shrinks near the
// goal so that the value really arrives.
float physics_ramp_velocity(float current, float goal, float ramp_time, float time)
{
    // Tested first, so a step of no length changes nothing even when the ramp time is zero.
    if (time == 0.0f) {
        return current;
    }
    const float delta = fabsf(goal - current);
    // Close to the goal the time constant follows the remaining gap. With ramp_time 3 and a gap of
    // 0.6 it becomes 0.2; once the gap is under 0.0003 the next test returns the goal itself.
    if (delta < ramp_time / 3.0f) {
        ramp_time = delta / 3.0f;
    }
    if (ramp_time < PHYSICS_MIN_TIME_CONST) {
        return goal;
    }
    return current + (goal - current) * (1.0f - expf(-time / ramp_time));
}

// Advances position and velocity by one step. Damping differs per axis of the object, so
// velocities are turned into its frame, damped there and turned back. orient must still be the
// orientation from before this step's rotation, as physics_sim arranges.
void physics_step_velocity(vec3d *position, physics_info *pi, float t, const matrix *orient)
{
    // Once the flag is gone, the plain damping below applies again.
    if ((pi->flags & PF_REDUCED_DAMP) && timestamp_is_set(pi->reduced_damp_decay) &&
        timestamp_passed(pi->reduced_damp_decay)) {
        pi->flags &= ~PF_REDUCED_DAMP;
    }

    vec3d damp;
    const float slip = pi->side_slip_time_const;
    // PF_DEAD_DAMP takes precedence over reduced damping and also damps the forward axis.
    if (pi->flags & PF_DEAD_DAMP) {
        damp.x = slip;
        damp.y = slip;
        damp.z = slip;
    } else if (pi->flags & PF_REDUCED_DAMP) {
        // Time constants start at ten times slip and fall back linearly. With slip 0.05, the
        // sideways value is 0.5 at f = 1, 0.275 at f = 0.5 and 0.05 at the end, while the forward
        // value goes 0.5, 0.25, 0.
        const float f = physics_decay_fraction(pi->reduced_damp_decay, PHYSICS_REDUCED_DAMP_MS);
        damp.x = slip * (1.0f + 9.0f * f);
        damp.y = damp.x;
        damp.z = slip * 10.0f * f;
    } else {
        damp.x = slip;
        damp.y = slip;
        damp.z = 0.0f;  // the forward axis is undamped
    }

    vec3d local_vel;
    vec3d local_desired;
    vec3d_rotate(&local_vel, &pi->vel, orient);
    vec3d_rotate(&local_desired, &pi->desired_vel, orient);

    vec3d new_vel;
    vec3d dist;
    physics_damped_approach(damp.x, local_desired.x, local_vel.x, t, &new_vel.x, &dist.x);
    physics_damped_approach(damp.y, local_desired.y, local_vel.y, t, &new_vel.y, &dist.y);

    const float over = local_vel.z - pi->max_vel.z;
    bool arrived = false;
    // Excess forward speed decays toward max_vel.z over the warp ramp time, ignoring the desired
    // speed. This branch wins over PF_DEPARTING when both flags are set.
    if ((pi->flags & PF_ARRIVING) && over > 5.0f) {
        const float e = expf(-t / PHYSICS_WARP_RAMP_TIME);
        new_vel.z = pi->max_vel.z + over * e;
        dist.z = (1.0f - e) * PHYSICS_WARP_RAMP_TIME * over + t * pi->max_vel.z;
        arrived = true;
    } else if (pi->flags & PF_DEPARTING) {
        // The ramped velocity is kept in the object's frame already.
        const float goal = pi->prev_ramp_vel.z;
        // Eases from the present forward speed to the ramped goal; the distance is the integral of
        // that curve, not speed times time.
        const float cur = local_vel.z;
        const float e = expf(-t / PHYSICS_WARP_RAMP_TIME);
        new_vel.z = cur + (goal - cur) * (1.0f - e);
        dist.z = cur * t + (goal - cur) * (t - PHYSICS_WARP_RAMP_TIME * (1.0f - e));
    } else {
        physics_damped_approach(damp.z, local_desired.z, local_vel.z, t, &new_vel.z, &dist.z);
    }
    // over was measured before this step, so arrival ends in the first step that begins less than
    // 5 above the top speed.
    if ((pi->flags & PF_ARRIVING) && over < 5.0f) {
        pi->flags &= ~PF_ARRIVING;
    }

    vec3d world_dist;
    vec3d_unrotate(&world_dist, &dist, orient);
    // The position moves by the integrated distance; new velocity times t would make the path
    // depend on the frame rate.
    vec3d_add_to(position, &world_dist);
    vec3d_unrotate(&pi->vel, &new_vel, orient);

    // Hands the slowed speed to the ramp, so that the controls go on from it rather than from an
    // older ramped value.
    if (arrived) {
        pi->prev_ramp_vel = new_vel;
    }
}

// A random value about uniform in [-0.5, 0.5) from the counted source.
static float physics_shake_random()
{
    return (float)(rand_counted() - 1073741823) * (1.0f / 2147483648.0f);
}

// Damps rotvel toward desired_rotvel, then turns orient by the new rates. rotvel is in the
// object's own axes: x pitch, y heading, z bank.
void physics_step_rotation(matrix *orient, physics_info *pi, float t)
{
    float damping = pi->rotdamp;
    float shake = 0.0f;
    if (pi->flags & PF_IN_SHOCKWAVE) {
        if (timestamp_is_set(pi->shockwave_decay) && timestamp_passed(pi->shockwave_decay)) {
            pi->flags &= ~PF_IN_SHOCKWAVE;
        } else {
            const float f = physics_decay_fraction(pi->shockwave_decay, PHYSICS_SHOCKWAVE_MS);
            // A fresh shockwave slows the response to five times rotdamp; both this and the shake
            // fade linearly to normal.
            damping = pi->rotdamp * (1.0f + 4.0f * f);
            shake = f * pi->shockwave_shake_amp;
        }
    }

    float *rot[3] = {&pi->rotvel.x, &pi->rotvel.y, &pi->rotvel.z};
    const float goal[3] = {pi->desired_rotvel.x, pi->desired_rotvel.y, pi->desired_rotvel.z};
    if (damping < PHYSICS_MIN_TIME_CONST) {
        for (int i = 0; i < 3; i++) {
            *rot[i] = goal[i];
        }
    } else {
        // One factor serves all three axes, since they share the same damping.
        const float e = expf(-t / damping);
        for (int i = 0; i < 3; i++) {
            *rot[i] = goal[i] + (*rot[i] - goal[i]) * e;
        }
    }

    angles turn;
    turn.p = t * pi->rotvel.x;
    turn.h = t * pi->rotvel.y;
    turn.b = t * pi->rotvel.z;

    // Added before the shake, so the viewer's roll follows the smooth turn and not the jitter.
    if (Physics_watched == pi) {
        switch (Physics_watched_mode) {
        case 1:
            physics_viewer_roll += turn.p;
            break;
        case 2:
            physics_viewer_roll -= turn.p;
            break;
        case 3:
            physics_viewer_roll += turn.b;
            break;
        case 4:
            physics_viewer_roll -= turn.h;
            break;
        default:
            physics_viewer_roll -= turn.b;
            break;
        }
        // A single correction is enough as long as one step turns by less than a full circle.
        if (physics_viewer_roll >= VM_TWO_PI) {
            physics_viewer_roll -= VM_TWO_PI;
        } else if (physics_viewer_roll < 0.0f) {
            physics_viewer_roll += VM_TWO_PI;
        }
    }

    // The shake goes into this step's angles and not into rotvel, so it does not build up as spin.
    // Bank is left alone.
    if (shake != 0.0f) {
        turn.p += shake * physics_shake_random();
        turn.h += shake * physics_shake_random();
    }

    matrix_from_angles(&pi->last_rotmat, &turn);
    // last_rotmat keeps this step's turn by itself; combining it with orient gives the new
    // orientation.
    matrix_multiply(orient, orient, &pi->last_rotmat);
    // Repeated products gather rounding errors, which would slowly skew and stretch the axes.
    matrix_orthogonalize(orient);
}

// One full step for an object: translation first, with the old orientation, then rotation, then
// the speeds derived from both.
void physics_sim(vec3d *position, matrix *orient, physics_info *pi, float t)
{
    // Such objects just drift: orientation, speed and fspeed keep their earlier values.
    if (pi->flags & PF_CONST_VEL) {
        vec3d_add_scaled(position, &pi->vel, t);
        return;
    }

    if (pi->flags & PF_FIXED_VEL) {
        vec3d_add_scaled(position, &pi->fixed_vel, t);
        // Copied so that the speeds computed below, and readers of vel, see the motion actually
        // made.
        pi->vel = pi->fixed_vel;
    } else {
        physics_step_velocity(position, pi, t, orient);
    }

    physics_step_rotation(orient, pi, t);

    pi->speed = vec3d_mag(&pi->vel);
    // Measured along the new forward axis, after the rotation; negative when moving backwards.
    pi->fspeed = vec3d_dot(&orient->fvec, &pi->vel);
}

static float physics_clamp_unit(float v)
{
    if (v < -1.0f) {
        return -1.0f;
    }
    if (v > 1.0f) {
        return 1.0f;
    }
    return v;
}

// Ramp time of a sideways or vertical axis: speeding up toward a goal of
// larger magnitude on the same side takes the acceleration time.
static float physics_slide_ramp_time(const physics_info *pi, float ramped, float goal)
{
    // With a goal of 50, a ramped value of 20 uses the acceleration time and one of 60 the
    // deceleration time.
    if ((goal > 0.0f && ramped <= goal) || (goal <= 0.0f && ramped >= goal)) {
        return pi->slide_accel_time_const;
    }
    return pi->slide_decel_time_const;
}

// Turns control positions into desired rotation rates and a desired world velocity, which
// physics_sim then works toward. controls is modified in place, so it should be refilled before
// each call or throttle and wash are added again.
void physics_read_flying_controls(const matrix *orient, physics_info *pi, flight_controls *controls, float t,
                                  const vec3d *wash_rot)
{
    // Stick and throttle add up: 0.3 forward with the throttle at 50 gives 0.8.
    controls->forward += controls->throttle_percent / 100.0f;

    // Added before the clamping, so wash and stick together cannot ask for more than the full turn
    // rate.
    if (wash_rot && Wash_on) {
        controls->pitch += wash_rot->x;
        controls->heading += wash_rot->y;
        controls->bank += wash_rot->z;
    }

    controls->pitch = physics_clamp_unit(controls->pitch);
    controls->vertical = physics_clamp_unit(controls->vertical);
    controls->heading = physics_clamp_unit(controls->heading);
    controls->sideways = physics_clamp_unit(controls->sideways);
    controls->bank = physics_clamp_unit(controls->bank);
    // The afterburner overrides both stick and throttle.
    if (pi->flags & PF_AFTERBURNER_ON) {
        controls->forward = 1.0f;
    }
    controls->forward = physics_clamp_unit(controls->forward);

    // With full heading and a heading rate limit of 1.0, the bank term below contributes -0.5.
    pi->desired_rotvel.x = controls->pitch * pi->max_rotvel.x;
    pi->desired_rotvel.y = controls->heading * pi->max_rotvel.y;
    // The ship banks into a turn.
    pi->desired_rotvel.z = controls->bank * pi->max_rotvel.z - 0.5f * controls->heading * pi->max_rotvel.y;

    pi->forward_thrust = controls->forward;
    pi->side_thrust = controls->sideways;
    pi->vert_thrust = controls->vertical;

    const vec3d *top;
    if (pi->flags & PF_AFTERBURNER_ON) {
        top = &pi->afterburner_max_vel;
    } else if (pi->flags & PF_BOOSTER_ON) {
        top = &pi->booster_max_vel;
    } else {
        top = &pi->max_vel;
    }

    // Desired velocity equal to the present one leaves damping nothing to pull toward, so the
    // object coasts. Turn rates and thrusts have been set by now and still apply.
    if (!(pi->flags & PF_ACCELERATES)) {
        pi->desired_vel = pi->vel;
        return;
    }

    // Stretches the ramp times up to tenfold right after a hit, so the engines regain control
    // gradually.
    float w = 1.0f;
    if (pi->flags & PF_REDUCED_DAMP) {
        w = 1.0f + 9.0f * physics_decay_fraction(pi->reduced_damp_decay, PHYSICS_REDUCED_DAMP_MS);
    }

    if (pi->flags & PF_SLIDE_ENABLED) {
        const float goal_x = controls->sideways * top->x;
        const float time_x = physics_slide_ramp_time(pi, pi->prev_ramp_vel.x, goal_x) * w;
        pi->prev_ramp_vel.x = physics_ramp_velocity(pi->prev_ramp_vel.x, goal_x, time_x, t);
        const float goal_y = controls->vertical * top->y;
        const float time_y = physics_slide_ramp_time(pi, pi->prev_ramp_vel.y, goal_y) * w;
        pi->prev_ramp_vel.y = physics_ramp_velocity(pi->prev_ramp_vel.y, goal_y, time_y, t);
    } else {
        // Without sliding the sideways goals drop to zero at once, and damping alone removes any
        // sideways speed.
        pi->prev_ramp_vel.x = 0.0f;
        pi->prev_ramp_vel.y = 0.0f;
    }

    float goal_z = controls->forward * top->z;
    if (goal_z < -pi->max_rear_vel) {
        goal_z = -pi->max_rear_vel;
    }
    float time_z;
    // The comparison is signed: going from -20 to 0 counts as acceleration, going from 0 to -20 as
    // deceleration.
    if (pi->prev_ramp_vel.z <= goal_z) {
        if (pi->flags & PF_AFTERBURNER_ON) {
            time_z = pi->afterburner_forward_accel_time_const;
        } else if (pi->flags & PF_BOOSTER_ON) {
            time_z = pi->booster_forward_accel_time_const;
        } else {
            time_z = pi->forward_accel_time_const;
        }
    } else {
        time_z = pi->forward_decel_time_const;
    }
    pi->prev_ramp_vel.z = physics_ramp_velocity(pi->prev_ramp_vel.z, goal_z, time_z * w, t);

    // The ramp is kept in the object's frame and rebuilt here along the current axes, so the
    // desired velocity swings round with the ship.
    vec3d_copy_scale(&pi->desired_vel, &orient->rvec, pi->prev_ramp_vel.x);
    vec3d_add_scaled(&pi->desired_vel, &orient->uvec, pi->prev_ramp_vel.y);
    vec3d_add_scaled(&pi->desired_vel, &orient->fvec, pi->prev_ramp_vel.z);
}

// Caps one rate; returns 1 when it was above limit.
static int physics_limit_rate(float *rate, float limit, float cut)
{
    // The cut lies below the limit, so a capped rate does not trip the test again at once. With
    // limit 2.0 and cut 1.9, a rate of -2.5 becomes -1.9.
    if (fabsf(*rate) > limit) {
        *rate = *rate > 0.0f ? cut : -cut;
        return 1;
    }
    return 0;
}

// Caps the three turn rates independently and returns 1 when at least one was cut. With
// PF_DEAD_DAMP fixed limits replace the record's own.
int physics_limit_rotvel(physics_info *pi)
{
    // A record without flags keeps its rates uncapped.
    if (pi->flags == 0) {
        return 0;
    }
    int limited = 0;
    if (pi->flags & PF_DEAD_DAMP) {
        limited |= physics_limit_rate(&pi->rotvel.x, 16.3f, 16.2f);
        limited |= physics_limit_rate(&pi->rotvel.y, 16.3f, 16.2f);
        limited |= physics_limit_rate(&pi->rotvel.z, 16.3f, 16.2f);
    } else {
        limited |= physics_limit_rate(&pi->rotvel.x, pi->max_rotvel.x, pi->max_rotvel.x - 0.1f);
        limited |= physics_limit_rate(&pi->rotvel.y, pi->max_rotvel.y, pi->max_rotvel.y - 0.1f);
        limited |= physics_limit_rate(&pi->rotvel.z, pi->max_rotvel.z, pi->max_rotvel.z - 0.1f);
    }
    return limited;
}

// Starts or lengthens the reduced damping period in proportion to impulse over mass. An impulse of
// 150 on mass 10 is worth 2000 * 150 / 300 = 1000 ms, subject to the cap. PF_REDUCED_DAMP itself
// is left to the caller.
void physics_extend_reduced_damping(physics_info *pi, float impulse)
{
    // Computed in float and capped before the conversion, so a zero mass
    // (infinite quotient) cannot overflow the integer.
    const float wanted = 2000.0f * impulse / (30.0f * pi->mass);
    int n = PHYSICS_REDUCED_DAMP_MS;
    if (wanted < (float)PHYSICS_REDUCED_DAMP_MS) {
        n = wanted > 0.0f ? (int)wanted : 0;
    }

    if (timestamp_is_set(pi->reduced_damp_decay)) {
        const int left = timestamp_until(pi->reduced_damp_decay);
        if (left > 0) {
            // Periods add up while the sum stays under the cap; otherwise the running stamp is
            // kept.
            if (left + n < PHYSICS_REDUCED_DAMP_MS) {
                pi->reduced_damp_decay = timestamp(left + n);
            }
            return;
        }
    }
    pi->reduced_damp_decay = timestamp(n);
}

// The view shakes for at least half a second after a hit.
static void physics_shake_after_hit(physics_info *pi)
{
    if (timestamp_until(pi->afterburner_decay) < 500) {
        pi->afterburner_decay = timestamp(500);
    }
}

static void physics_cap_hit_speed(physics_info *pi)
{
    if (pi->flags & PF_USE_VEL) {
        return;
    }
    // Compares squares to spare a square root, and cuts the length while keeping the direction.
    if (vec3d_mag_squared(&pi->vel) > PHYSICS_MAX_HIT_SPEED * PHYSICS_MAX_HIT_SPEED) {
        vec3d_normalize(&pi->vel);
        vec3d_scale(&pi->vel, PHYSICS_HIT_SPEED_CUT);
    }
}

static bool physics_impulse_negligible(const vec3d *impulse)
{
    return fabsf(impulse->x) <= 0.001f && fabsf(impulse->y) <= 0.001f && fabsf(impulse->z) <= 0.001f;
}

// Applies an impulse at a point given relative to the object's centre, both in world axes. It
// changes spin and velocity directly, then loosens the damping so that the next steps do not
// cancel the knock. mass must not be zero.
void physics_hit_impulse(const vec3d *impulse, const vec3d *point, physics_info *pi, const matrix *orient,
                         float mass)
{
    if (physics_impulse_negligible(impulse)) {
        return;
    }

    vec3d torque;
    // The lever arm makes the spin: an impulse whose line passes through the centre gives no
    // torque.
    vec3d_cross(&torque, point, impulse);
    vec3d local_torque;
    vec3d_rotate(&local_torque, &torque, orient);
    vec3d delta_rotvel;
    // The inverse inertia is stored in the object's frame, hence the turn into that frame first.
    vec3d_rotate(&delta_rotvel, &local_torque, &pi->I_body_inv);
    vec3d_scale(&delta_rotvel, 0.12f);
    vec3d_add_to(&pi->rotvel, &delta_rotvel);
    physics_limit_rotvel(pi);

    pi->flags |= PF_REDUCED_DAMP;
    physics_extend_reduced_damping(pi, vec3d_mag(impulse));
    physics_shake_after_hit(pi);

    // The velocity change uses the mass passed in, while the damping period above uses the
    // record's own mass.
    vec3d_add_scaled(&pi->vel, impulse, 1.0f / mass);
    physics_cap_hit_speed(pi);
    // The ramp resumes from the velocity after the hit; with the old value the engines would pull
    // straight back to the former speed.
    vec3d_rotate(&pi->prev_ramp_vel, &pi->vel, orient);
}

// Like physics_hit_impulse, but the caller has already worked out the change of spin, in world
// axes, and the record's own mass divides the impulse.
void physics_collision_impulse(const vec3d *impulse, const vec3d *delta_rotvel, physics_info *pi,
                               const matrix *orient)
{
    if (physics_impulse_negligible(impulse)) {
        return;
    }

    vec3d local_delta;
    vec3d_rotate(&local_delta, delta_rotvel, orient);
    vec3d_add_to(&pi->rotvel, &local_delta);
    physics_limit_rotvel(pi);

    physics_extend_reduced_damping(pi, vec3d_mag(impulse));
    physics_shake_after_hit(pi);
    pi->flags |= PF_REDUCED_DAMP;

    vec3d_add_scaled(&pi->vel, impulse, 1.0f / pi->mass);
    physics_cap_hit_speed(pi);
    vec3d_rotate(&pi->prev_ramp_vel, &pi->vel, orient);
}

// Pushes and spins an object along the blast direction. Up to radius 10 the effect is full, then
// it shrinks linearly to nothing at 50; larger objects are not moved. box_min and box_max are in
// the object's frame.
void physics_shockwave_push(const vec3d *direction, float pressure, physics_info *pi, const matrix *orient,
                            const vec3d *box_min, const vec3d *box_max, float radius)
{
    if (radius > 50.0f) {
        return;
    }

    vec3d dir;
    vec3d_copy_normalize(&dir, direction);

    const float dx = box_max->x - box_min->x;
    const float dy = box_max->y - box_min->y;
    const float dz = box_max->z - box_min->z;
    // Area of the box face perpendicular to each axis: the x axis gets the y by z face.
    const float area[3] = {dy * dz, dz * dx, dx * dy};
    const vec3d *rows[3] = {&orient->rvec, &orient->uvec, &orient->fvec};
    const float mins[3] = {box_min->x, box_min->y, box_min->z};
    const float maxs[3] = {box_max->x, box_max->y, box_max->z};

    vec3d torque = vmd_zero_vector;
    for (int a = 0; a < 3; a++) {
        const float n = vec3d_dot(&dir, rows[a]);
        // Sine of the angle between blast and axis. Rounding can push n * n just above 1, and
        // fabsf keeps the root from becoming NaN.
        const float s = sqrtf(fabsf(1.0f - n * n));
        // The face the blast meets: the far side along the axis when the
        // blast runs against it.
        const float lever = n < 0.0f ? n * maxs[a] : -n * mins[a];
        const float force = pressure * area[a] * s * lever / pi->mass;
        vec3d arm;
        vec3d_copy_scale(&arm, rows[a], force);
        vec3d turn;
        vec3d_cross(&turn, &arm, &dir);
        vec3d_add_to(&torque, &turn);
    }

    vec3d spin;
    vec3d_rotate(&spin, &torque, orient);
    // Just the direction of the torque is kept. The face areas weigh the axes against each other,
    // while the amount of spin comes from pressure and k.
    vec3d_normalize(&spin);

    float k = 1.0f;
    float push_speed = 8.0f;
    if (radius >= 10.0f) {
        // Radius 30 gives k = 20 / 40 = 0.5 and a push speed of 4.
        k = (50.0f - radius) / 40.0f;
        push_speed = 8.0f * k;
    }

    // A pressure of 500 at k = 1 adds 0.2 radians per second of spin and sets a shake amplitude of
    // 0.05.
    vec3d_add_scaled(&pi->rotvel, &spin, (pressure / 1000.0f) * 0.4f * k);
    pi->shockwave_shake_amp = (pressure / 1000.0f) * 0.1f * k;
    pi->shockwave_decay = timestamp(PHYSICS_SHOCKWAVE_MS);
    pi->flags |= PF_REDUCED_DAMP | PF_IN_SHOCKWAVE;
    // Speed times mass is the matching impulse. The mass cancels out again inside the call, so a
    // push of 8 asks for about 533 ms whatever the object weighs.
    physics_extend_reduced_damping(pi, push_speed * pi->mass);

    vec3d_add_scaled(&pi->vel, &dir, push_speed);
    vec3d_rotate(&pi->prev_ramp_vel, &pi->vel, orient);
    physics_cap_hit_speed(pi);
    physics_limit_rotvel(pi);
}

// Selects the record whose turning feeds physics_viewer_roll. The pointer is kept but just
// compared, not followed; null stops the accumulation.
void physics_watch_for_viewer(const physics_info *pi, int mode)
{
    // Repeating the same choice, for instance every frame, must not reset the roll gathered so
    // far.
    if (pi == Physics_watched && mode == Physics_watched_mode) {
        return;
    }
    Physics_watched = pi;
    Physics_watched_mode = mode;
    physics_viewer_roll = 0.0f;
}
