/*
 * A small Bezier curve of up to three control points (multiplayer uses it to
 * smooth the motion of remote objects). The count is never above
 * BEZIER_MAX_POINTS; with three points the curve is the quadratic one that
 * starts at point 0 (u = 0), ends at point 2 (u = 1) and is pulled toward
 * point 1.
 */
#ifndef MATH_BEZIER_H
#define MATH_BEZIER_H

#include "math/vecmat.h"

#define BEZIER_MAX_POINTS 3

struct bezier_spline {
    vec3d pts[BEZIER_MAX_POINTS];
    int num_pts;  // points in use
};

// Three zero control points, count 0.
void bezier_init(bezier_spline *curve);
// Stores count and copies the first count points (at most BEZIER_MAX_POINTS:
// a larger count keeps the first three); a null pointer in points leaves that
// control point as it was. A count of 0 or below is stored as given.
void bezier_set_points(bezier_spline *curve, int count, const vec3d *const *points);
// Bernstein weight n! / (i! (n - i)!) u^i (1 - u)^(n - i) of control point i of
// a curve of degree n at u (0^0 counts as 1).
float bezier_blend(const bezier_spline *curve, int i, int n, float u);
// result = the point of the curve at u (the zero vector for an empty curve);
// a null result does nothing.
void bezier_eval(const bezier_spline *curve, float u, vec3d *result);

#endif
