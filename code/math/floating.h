/*
 * Random floats, chances and vectors drawn from the program's counted random
 * source (rand_counted, values 0 .. 0x7FFFFFFF), and snapping to a multiple.
 *
 * A random fraction is a source value times 2^-31; the source's maximum is
 * drawn again and the result is never 1.0. Cone angles are in degrees.
 */
#ifndef MATH_FLOATING_H
#define MATH_FLOATING_H

#include "math/vecmat.h"

// The fraction of a source value 0 .. 0x7FFFFFFE: value x 2^-31, never 1.0
// (the top values would round up to 1.0 in single precision).
float rand_fraction(int value);
// Random float in [0, 1).
float rand_float01();
// Random float from a up to b (a + fraction x (b - a)).
float rand_float_range(float a, float b);
// 1 or 0: chance applies per unit of count, a fractional last unit at that
// fraction of the chance (count 2.5: two draws at chance, one at chance / 2).
int rand_chance(float chance, float count);
// x snapped to the nearest multiple of step, halves away from zero.
float round_to_multiple(float x, int step);

// v = random unit vector (from a cube: not uniform over the sphere).
void vec3d_rand_unit(vec3d *v);
// dst = a random point on the rim (on_rim) or inside the circle of radius
// about centre in the plane of orient's right and up rows.
void vec3d_rand_point_on_circle(vec3d *dst, const vec3d *centre, const matrix *orient, float radius, int on_rim);
// dst = v turned about orient's forward, right and up rows by random angles up
// to max_deg degrees each; a null orient uses the frame of v.
void vec3d_rand_in_cone(vec3d *dst, const vec3d *v, float max_deg, const matrix *orient);
// As vec3d_rand_in_cone with angles between min_deg and max_deg of either sign.
void vec3d_rand_in_cone_band(vec3d *dst, const vec3d *v, float min_deg, float max_deg, const matrix *orient);

// Shared by the random and the seeded cones: v turned about orient's forward,
// then right, then up row by the three angles in degrees (null orient: the
// frame of v). dst may be v.
void vec3d_turn_in_cone(vec3d *dst, const vec3d *v, const matrix *orient, float deg0, float deg1, float deg2);

#endif
