// Random floats, chances and vectors from the counted random source.

#include "math/floating.h"

#include "globalincs/systemvars.h"

namespace {

const int RAND_SOURCE_MAX = 0x7FFFFFFF;
const float RAND_SCALE = 1.0f / 2147483648.0f;  // 2^-31
const float BELOW_ONE = 0.99999994f;            // largest float below 1

// Draws again on the top value, so one result can use up more than one rand_counted call.
int draw_source()
{
    int r;
    do {
        r = rand_counted();
    } while (r == RAND_SOURCE_MAX);
    return r;
}

// The cone and circle code converts degrees with this value of pi.
float deg_to_rad(float deg)
{
    return deg * 3.14159f / 180.0f;
}

}  // namespace

float rand_fraction(int value)
{
    // A float holds 24 significant bits, so values from 2147483584 up round to 2^31 and give
    // exactly 1.0; the clamp keeps the result below 1.
    const float f = (float)value * RAND_SCALE;
    return (f < 1.0f) ? f : BELOW_ONE;
}

float rand_float01()
{
    return rand_fraction(draw_source());
}

float rand_float_range(float a, float b)
{
    return a + rand_fraction(draw_source()) * (b - a);
}

// Runs one trial per whole unit of count, then one with chance scaled by the remainder, stopping
// at the first hit. A count of 2.5 gives two full trials and one at half the chance; a count of 0
// still draws once and returns 0.
int rand_chance(float chance, float count)
{
    float n = count - 1.0f;
    float r;
    while (n > 0.0f) {
        r = rand_float01();
        if (chance > r) {
            return 1;
        }
        n -= 1.0f;
    }
    r = rand_float01();
    return ((n + 1.0f) * chance > r) ? 1 : 0;
}

float round_to_multiple(float x, int step)
{
    const float half = (float)step / 2.0f;
    // The cast truncates toward zero, so half is added away from zero. With step 5, 7.5 becomes 10
    // and -7 becomes -5. A step of 0 would divide by zero below.
    const int k = (int)((x >= 0.0f) ? x + half : x - half);
    return (float)((k / step) * step);
}

void vec3d_rand_unit(vec3d *v)
{
    v->x = (rand_float01() - 0.5f) * 2.0f;
    v->y = (rand_float01() - 0.5f) * 2.0f;
    v->z = (rand_float01() - 0.5f) * 2.0f;
    // A zero vector has no direction to normalise, so the x axis stands in.
    if (v->x == 0.0f && v->y == 0.0f && v->z == 0.0f) {
        v->x = 1.0f;
    }
    vec3d_normalize_unchecked(v);
}

void vec3d_rand_point_on_circle(vec3d *dst, const vec3d *centre, const matrix *orient, float radius, int on_rim)
{
    if (!on_rim) {
        // The radius is drawn evenly, not the area, so points crowd toward the centre.
        radius = rand_float_range(0.0f, radius);
    }
    vec3d rim;
    vec3d_scale_add(&rim, centre, &orient->rvec, radius);
    const float angle = deg_to_rad(rand_float_range(0.0f, 359.0f));
    vec3d_rotate_about_axis(dst, &rim, angle, centre, &orient->fvec);
}

void vec3d_turn_in_cone(vec3d *dst, const vec3d *v, const matrix *orient, float deg0, float deg1, float deg2)
{
    matrix frame;
    if (!orient) {
        matrix_from_vectors(&frame, v, nullptr, nullptr);
        orient = &frame;
    }
    vec3d t;
    // The order matters, as rotations do not commute. Only the last call writes dst, so dst may be
    // v itself.
    vec3d_rotate_about_axis(&t, v, deg_to_rad(deg0), &vmd_zero_vector, &orient->fvec);
    vec3d_rotate_about_axis(&t, &t, deg_to_rad(deg1), &vmd_zero_vector, &orient->rvec);
    vec3d_rotate_about_axis(dst, &t, deg_to_rad(deg2), &vmd_zero_vector, &orient->uvec);
}

void vec3d_rand_in_cone(vec3d *dst, const vec3d *v, float max_deg, const matrix *orient)
{
    // Separate statements fix the order of the draws, which function arguments would leave
    // unspecified.
    const float a0 = rand_float_range(-max_deg, max_deg);
    const float a1 = rand_float_range(-max_deg, max_deg);
    const float a2 = rand_float_range(-max_deg, max_deg);
    vec3d_turn_in_cone(dst, v, orient, a0, a1, a2);
}

void vec3d_rand_in_cone_band(vec3d *dst, const vec3d *v, float min_deg, float max_deg, const matrix *orient)
{
    const float span = max_deg - min_deg;
    float a[3];
    for (int i = 0; i < 3; i++) {
        const float d = rand_float_range(-span, span);
        // Moves each angle away from zero: with 10 and 30, a draw of -5 becomes -15, so no turn is
        // smaller than 10 degrees.
        a[i] = (d >= 0.0f) ? d + min_deg : d - min_deg;
    }
    vec3d_turn_in_cone(dst, v, orient, a[0], a[1], a[2]);
}
