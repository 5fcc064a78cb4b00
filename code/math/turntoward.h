/*
 * Turning an orientation toward a goal over one frame within per-axis
 * maximum rotation rates and angular accelerations, turning a single angle
 * toward a goal, and the rates that complete a turn in a given time.
 *
 * Pure functions: the caller keeps the current rates between frames and
 * passes them back. Rates, maxima and accelerations are vec3d whose x, y and
 * z belong to rotation about the current frame's right, up and forward axes
 * (radians per second, per second squared; maxima and accelerations >= 0).
 * Outputs may be the same objects as the inputs.
 */
#ifndef MATH_TURNTOWARD_H
#define MATH_TURNTOWARD_H

#include "math/vecmat.h"

// One axis with current rate w >= 0 toward a remaining angle g >= 0, maximum
// rate wmax, acceleration a, frame time t: returns the angle turned this frame
// and writes the new rate. no_overshoot first cuts a rate too fast to stop at
// the goal down to the one that stops exactly there.
float axis_approach(float w, float wmax, float g, float a, float t, float *new_rate_out, int no_overshoot);

// out = current turned toward goal for frame time t; rates_out = new rates.
void matrix_rotate_toward_goal(const matrix *goal, const matrix *current, const vec3d *rates_in, float t,
                               matrix *out, vec3d *rates_out, const vec3d *max_rates, const vec3d *accels,
                               int no_overshoot);

// out = current with its forward row turned toward the direction goal_dir
// and banked by bank_deg (degrees) for frame time t; rates_out = the new
// rates, expressed in the new frame. A bank of 0 with zero maximum rate and
// acceleration about forward leaves the forward-axis rate as it came in.
void matrix_turn_forward_toward(const vec3d *goal_dir, const matrix *current, const vec3d *rates_in, float t,
                                float bank_deg, matrix *out, vec3d *rates_out, const vec3d *max_rates,
                                const vec3d *accels, int no_overshoot);

// Accelerations and peak rates per axis that turn current into goal in time
// seconds (accelerate half the time, brake the other half); both are zero
// when time is not above 0.00001.
void matrix_rates_for_timed_turn(const matrix *current, const matrix *goal, float time, vec3d *accels_out,
                                 vec3d *rates_out);

// Moves *angle toward goal by at most step the short way round; goal and
// result are kept in 0 .. 2 pi.
void angle_turn_toward(float *angle, float goal, float step);

#endif
