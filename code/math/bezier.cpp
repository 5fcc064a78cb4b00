// Bezier curve of up to three control points.

#include "math/bezier.h"

namespace {

// Gives 1 for any n below 2, since the loop then never runs; bezier_eval asks for 2! at most, far
// from int overflow.
int factorial(int n)
{
    int f = 1;
    for (int k = 2; k <= n; k++) {
        f *= k;
    }
    return f;
}

}  // namespace

void bezier_init(bezier_spline *curve)
{
    for (int i = 0; i < BEZIER_MAX_POINTS; i++) {
        curve->pts[i] = vmd_zero_vector;
    }
    curve->num_pts = 0;
}

void bezier_set_points(bezier_spline *curve, int count, const vec3d *const *points)
{
    if (count > BEZIER_MAX_POINTS) {
        count = BEZIER_MAX_POINTS;
    }
    curve->num_pts = count;
    for (int i = 0; i < count; i++) {
        if (points[i]) {
            curve->pts[i] = *points[i];
        }
    }
}

float bezier_blend(const bezier_spline *curve, int i, int n, float u)
{
    (void)curve;
    // The integer division is exact because the quotient is a binomial coefficient: 1, 2, 1 for
    // degree 2.
    const int binomial = factorial(n) / (factorial(i) * factorial(n - i));
    const float up = (float)pow((double)u, i);
    const float down = (float)pow((double)(1.0f - u), n - i);
    return (float)binomial * up * down;
}

void bezier_eval(const bezier_spline *curve, float u, vec3d *result)
{
    if (!result) {
        return;
    }
    *result = vmd_zero_vector;
    // Caps the count again because num_pts can be written directly; a count of 0 or below skips
    // the loop.
    const int count = (curve->num_pts > BEZIER_MAX_POINTS) ? BEZIER_MAX_POINTS : curve->num_pts;
    for (int i = 0; i < count; i++) {
        // The degree is one less than the count. At u = 0.5 three points weigh 0.25, 0.5 and 0.25.
        vec3d_add_scaled(result, &curve->pts[i], bezier_blend(curve, i, count - 1, u));
    }
}
