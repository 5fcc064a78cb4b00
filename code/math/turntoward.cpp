// Rate- and acceleration-limited turning toward a goal.

#include "math/turntoward.h"

namespace {

// Below this a rate or a remaining angle counts as nothing.
const float TURN_SNAP = 0.00001f;
// A remaining rotation below this counts as none.
const float TURN_DONE_ANGLE = 0.0000001f;
const float BANK_DEG_TO_RAD = 0.017453f;

float axis_turn_back(float w, float wmax, float g, float a, float t, float *new_rate, int no_overshoot);

// Per-axis rule for a signed remaining angle g and a signed rate w.
float axis_step(float g, float w, float wmax, float a, float t, float *new_rate, int no_overshoot)
{
    float turned;
    if (g > 0.0f) {
        if (w >= 0.0f) {
            return axis_approach(w, wmax, g, a, t, new_rate, no_overshoot);
        }
        return axis_turn_back(w, wmax, g, a, t, new_rate, no_overshoot);
    }
    if (g < 0.0f) {
        if (w <= 0.0f) {
            turned = axis_approach(-w, wmax, -g, a, t, new_rate, no_overshoot);
        } else {
            turned = axis_turn_back(-w, wmax, -g, a, t, new_rate, no_overshoot);
        }
        *new_rate = -*new_rate;
        return -turned;
    }
    // Already at the goal on this axis, but a leftover rate still has to be braked and the ground
    // it covers won back.
    if (w < 0.0f) {
        return axis_turn_back(w, wmax, 0.0f, a, t, new_rate, no_overshoot);
    }
    turned = axis_turn_back(-w, wmax, 0.0f, a, t, new_rate, no_overshoot);
    *new_rate = -*new_rate;
    return -turned;
}

// A rate w <= 0 that points away from a remaining angle g >= 0: stop, then
// approach.
float axis_turn_back(float w, float wmax, float g, float a, float t, float *new_rate, int no_overshoot)
{
    // Returning g itself lands exactly on the goal, which lets the caller recognise a finished
    // axis.
    if (-w < TURN_SNAP && g < TURN_SNAP) {
        *new_rate = 0.0f;
        return g;
    }
    // Without acceleration the rate cannot change, and the stopping time below would divide by
    // zero.
    if (a == 0.0f) {
        *new_rate = w;
        return w * t;
    }
    const float ts = -w / a;
    // The frame ends before the rate reaches zero, so the axis is still moving away from the goal.
    if (t < ts) {
        *new_rate = w + a * t;
        return (w + *new_rate) * 0.5f * t;
    }
    // The ground lost while stopping is negative and widens the remaining angle. With w = -2, a =
    // 4 and g = 1 the stop takes 0.5 and loses -0.5, so the approach starts from rest with 1.5 to
    // go and whatever is left of the frame.
    const float lost = w * 0.5f * ts;
    return axis_approach(0.0f, wmax, g - lost, a, t - ts, new_rate, no_overshoot) + lost;
}

float component(const vec3d *v, int axis)
{
    return (axis == 0) ? v->x : ((axis == 1) ? v->y : v->z);
}

void set_component(vec3d *v, int axis, float value)
{
    if (axis == 0) {
        v->x = value;
    } else if (axis == 1) {
        v->y = value;
    } else {
        v->z = value;
    }
}

// The rotation still to go from current to goal, as an angle and a unit axis
// in current's frame.
void remaining_rotation(const matrix *current, const matrix *goal, float *angle, vec3d *axis)
{
    matrix current_t;
    matrix rel;
    matrix_copy_transpose(&current_t, current);
    matrix_multiply(&rel, &current_t, goal);
    matrix_orthogonalize(&rel);
    matrix_to_axis_angle(&rel, angle, axis);
}

}  // namespace

// Advances one axis by a frame of length t and returns the angle covered, for g and w not
// negative. Stopping from rate w takes w^2 / (2a), so comparing w^2 with 2ag tells whether to
// brake or speed up. The factors 2.1 and 1.9 put a band around that curve, so small rounding
// errors do not switch the choice.
float axis_approach(float w, float wmax, float g, float a, float t, float *new_rate_out, int no_overshoot)
{
    if (a == 0.0f) {
        *new_rate_out = w;
        return w * t;
    }

    // Caps the rate at the highest one that can still stop at the goal: with a = 2 and g = 1 that
    // is 2. The capped rate then falls into the braking band below.
    if (no_overshoot && w * w > 2.1f * a * g) {
        w = sqrtf(2.0f * a * g);
    }

    if (w * w > 2.1f * a * g) {
        // Too fast to stop in time: brake a little harder than a.
        const float b = 1.05f * a;
        const float s = w * t - 0.5f * b * t * t;
        if (g < s) {
            // The goal is passed during the frame.
            const float t1 = (sqrtf(2.0f * b * g + w * w) - w) / b;
            const float w1 = w - b * t1;
            const float tr = t - t1;
            const float passed = 0.5f * b * t1 * t1 + t1 * w1;
            float back;
            float r;
            if (w1 < TURN_SNAP) {
                back = 0.0f;
                r = 0.0f;
            } else {
                // The rest of the frame, mirrored: the rate -w1 leads away.
                const float ts = w1 / a;
                if (ts <= tr) {
                    const float b0 = -w1 * 0.5f * ts;
                    back = axis_approach(0.0f, wmax, -b0, a, tr - ts, &r, no_overshoot) + b0;
                } else {
                    r = a * tr - w1;
                    back = (-w1 + r) * 0.5f * tr;
                }
            }
            *new_rate_out = -r;
            return passed - back;
        }
        if (s >= 0.0f) {
            *new_rate_out = w - b * t;
            return s;
        }
        *new_rate_out = 0.0f;
        return g;
    }

    if (w * w >= 1.9f * a * g) {
        // On the braking curve.
        const float v = w - a * t;
        if (v >= 0.0f) {
            *new_rate_out = v;
            return (v + w) * 0.5f * t;
        }
        *new_rate_out = 0.0f;
        return g;
    }

    // Room to accelerate. m is the square of the peak rate of an
    // accelerate-then-brake profile.
    const float m = fabsf(a * g + 0.5f * w * w);
    const float vt = w + a * t;
    if (wmax * wmax < m) {
        const float tc = (wmax - w) / a;
        // Already above the limit: slow down at a, but never past zero into reverse.
        if (tc < 0.0f) {
            float v = w - a * t;
            if (v < 0.0f) {
                v = 0.0f;
            }
            *new_rate_out = v;
            return (w + v) * 0.5f * t;
        }
        if (t < tc) {
            *new_rate_out = vt;
            return (vt + w) * 0.5f * t;
        }
        *new_rate_out = wmax;
        return (wmax + w) * 0.5f * t;
    }
    // The peak is not reached in this frame, so the axis speeds up throughout.
    if (vt * vt < m) {
        *new_rate_out = vt;
        return (vt + w) * 0.5f * t;
    }

    // The peak is reached within this frame.
    const float p = sqrtf(m);
    // Speeds up for t1, then brakes for t2. With w = 0, a = 1, g = 4 and t = 3 the peak is 2, t1
    // is 2 and t2 is 1; the frame covers 2 + 1.5 = 3.5 and ends at rate 1, which needs exactly the
    // last 0.5 to stop.
    const float t1 = (p - w) / a;
    const float t2 = t - t1;
    const float v = p - a * t2;
    if (v >= 0.0f) {
        *new_rate_out = v;
        return (p + v) * 0.5f * t2 + (p + w) * 0.5f * t1;
    }
    *new_rate_out = 0.0f;
    return g;
}

// Writes the remaining rotation as a vector, axis times angle, steps its three components
// independently under their own limits, and builds one rotation from the angles covered. Results
// are gathered in locals and stored at the end, so out may be current and rates_out may be
// rates_in.
void matrix_rotate_toward_goal(const matrix *goal, const matrix *current, const vec3d *rates_in, float t,
                               matrix *out, vec3d *rates_out, const vec3d *max_rates, const vec3d *accels,
                               int no_overshoot)
{
    float angle;
    vec3d axis;
    remaining_rotation(current, goal, &angle, &axis);

    if (angle < TURN_DONE_ANGLE) {
        *out = *goal;
        *rates_out = vmd_zero_vector;
        return;
    }

    vec3d remaining;
    vec3d_copy_scale(&remaining, &axis, angle);

    vec3d turned;
    vec3d rates;
    for (int i = 0; i < 3; i++) {
        float rate;
        const float d = axis_step(component(&remaining, i), component(rates_in, i), component(max_rates, i),
                                  component(accels, i), t, &rate, no_overshoot);
        set_component(&turned, i, d);
        set_component(&rates, i, rate);
    }

    matrix result;
    // When every axis arrives, the goal is copied instead of computed, so no rounding error
    // remains. The next branch keeps a zero turn away from the division by its length.
    if (vec3d_equal(&turned, &remaining)) {
        result = *goal;
    } else if (turned.x == 0.0f && turned.y == 0.0f && turned.z == 0.0f) {
        result = *current;
    } else {
        const float mag = vec3d_mag(&turned);
        vec3d unit;
        vec3d_copy_scale(&unit, &turned, 1.0f / mag);
        matrix rot;
        matrix_from_axis_angle(&rot, mag, &unit);
        matrix_multiply(&result, current, &rot);
        matrix_orthogonalize(&result);
    }

    *out = result;
    *rates_out = rates;
}

void matrix_turn_forward_toward(const vec3d *goal_dir, const matrix *current, const vec3d *rates_in, float t,
                                float bank_deg, matrix *out, vec3d *rates_out, const vec3d *max_rates,
                                const vec3d *accels, int no_overshoot)
{
    vec3d o;
    // The cross product's length is the sine of the angle only for unit vectors, so goal_dir must
    // have length 1.
    vec3d_cross(&o, &current->fvec, goal_dir);
    float s = vec3d_mag(&o);
    // Rounding can lift the sine just above 1, for which asinf returns NaN.
    if (s > 1.0f) {
        s = 1.0f;
    }
    const float k = vec3d_dot(goal_dir, &current->fvec);

    float angle;
    vec3d axis = vmd_zero_vector;
    if (s >= 1e-20f) {
        angle = asinf(s);
        vec3d_copy_scale(&axis, &o, 1.0f / s);
        // asinf stops at a quarter turn, so the dot product's sign picks the other half: at 120
        // degrees the sine gives 60, and 180 - 60 restores 120.
        if (k < 0.0f) {
            angle = VM_PI - angle;
        }
    } else if (k > 0.0f) {
        angle = 0.0f;
    } else {
        // Opposite directions: any perpendicular axis will do.
        axis = current->rvec;
        angle = VM_PI;
    }

    vec3d remaining;
    // The axis is perpendicular to the forward vector and so has no part along it, which leaves z
    // free for the requested bank.
    remaining.x = angle * vec3d_dot(&axis, &current->rvec);
    remaining.y = angle * vec3d_dot(&axis, &current->uvec);
    remaining.z = bank_deg * BANK_DEG_TO_RAD;

    vec3d turned;
    vec3d rates;
    turned.x = axis_step(remaining.x, rates_in->x, max_rates->x, accels->x, t, &rates.x, no_overshoot);
    turned.y = axis_step(remaining.y, rates_in->y, max_rates->y, accels->y, t, &rates.y, no_overshoot);
    if (bank_deg == 0.0f && max_rates->z == 0.0f && accels->z == 0.0f) {
        // No bank wanted and none possible: the forward-axis rate stays.
        turned.z = 0.0f;
        rates.z = rates_in->z;
    } else {
        turned.z = axis_step(remaining.z, rates_in->z, max_rates->z, accels->z, t, &rates.z, no_overshoot);
    }

    const float mag = vec3d_mag(&turned);
    // Too small a turn to normalise, so the orientation stays; the new rates are still handed
    // back.
    if (mag < TURN_DONE_ANGLE) {
        *out = *current;
        *rates_out = rates;
        return;
    }

    vec3d unit;
    vec3d_copy_scale(&unit, &turned, 1.0f / mag);
    matrix rot;
    matrix_from_axis_angle(&rot, mag, &unit);

    matrix result;
    matrix_multiply(&result, current, &rot);
    // Express the rates in the new frame.
    vec3d_rotate(&rates, &rates, &rot);

    *out = result;
    *rates_out = rates;
}

void matrix_rates_for_timed_turn(const matrix *current, const matrix *goal, float time, vec3d *accels_out,
                                 vec3d *rates_out)
{
    float angle;
    vec3d axis;
    remaining_rotation(current, goal, &angle, &axis);

    if (!(time > 0.00001f)) {
        *accels_out = vmd_zero_vector;
        *rates_out = vmd_zero_vector;
        return;
    }

    vec3d accels;
    vec3d rates;
    for (int i = 0; i < 3; i++) {
        // Assumes constant acceleration for half the time and equal braking for the other half,
        // which covers acc x time^2 / 4 and peaks at acc x time / 2. One radian in 2 seconds needs
        // an acceleration of 1 and a peak rate of 1. Both outputs are magnitudes without
        // direction.
        const float acc = fabsf(angle * component(&axis, i)) * 4.0f / (time * time);
        set_component(&accels, i, acc);
        set_component(&rates, i, time * acc * 0.5f);
    }
    *accels_out = accels;
    *rates_out = rates;
}

void angle_turn_toward(float *angle, float goal, float step)
{
    // One turn is added or removed at most, so goal must lie within a single turn of the 0 to 2 pi
    // range.
    if (goal < 0.0f) {
        goal += VM_TWO_PI;
    } else if (goal > VM_TWO_PI) {
        goal -= VM_TWO_PI;
    }

    float d = goal - *angle;
    // Takes the shorter way round: from 6.0 to 0.2 the difference -5.8 becomes about +0.48, so the
    // angle rises through 2 pi.
    if (fabsf(d) > VM_PI) {
        d = (d > 0.0f) ? d - VM_TWO_PI : d + VM_TWO_PI;
    }

    // step must not be negative. A difference no larger than step ends exactly on the goal.
    if (d > step) {
        *angle += step;
    } else if (d < -step) {
        *angle -= step;
    } else {
        *angle = goal;
    }

    if (*angle > VM_TWO_PI) {
        *angle -= VM_TWO_PI;
    } else if (*angle < 0.0f) {
        *angle += VM_TWO_PI;
    }
}
