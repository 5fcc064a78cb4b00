/*
 * Vectors, matrices and angles.
 *
 * A matrix is three rows right, up, forward, each that axis of the frame in
 * its parent's coordinates; x points right, y up, z forward, and
 * right = up x forward. Angles are pitch, bank, heading in radians; a positive
 * pitch lowers the forward vector, a positive heading turns it toward +x.
 * Normalising a null vector yields (1, 0, 0) with length 1.
 *
 * Everything is single-precision, works on caller-owned values and keeps no
 * state. The destination comes first and may be the same object as an input
 * unless a contract says otherwise.
 */
#ifndef MATH_VECMAT_H
#define MATH_VECMAT_H

#include "globalincs/pstypes.h"

#include <cmath>

struct vec3d {
    float x, y, z;
};

struct matrix {
    vec3d rvec;  // right
    vec3d uvec;  // up
    vec3d fvec;  // forward
};

struct angles {
    float p;  // pitch
    float b;  // bank
    float h;  // heading
};

// The plane a x + b y + c z + d = 0.
struct plane {
    float a, b, c, d;
};

extern const vec3d vmd_zero_vector;
extern const matrix vmd_identity_matrix;

#define VM_PI 3.1415927f
#define VM_HALF_PI 1.5707964f
#define VM_TWO_PI 6.2831855f

// ---------------------------------------------------------------------------
// Elementary vector operations (inline: they sit in every inner loop).

// dst = a + b.
inline void vec3d_add(vec3d *dst, const vec3d *a, const vec3d *b)
{
    dst->x = a->x + b->x;
    dst->y = a->y + b->y;
    dst->z = a->z + b->z;
}

// dst = a - b.
inline void vec3d_sub(vec3d *dst, const vec3d *a, const vec3d *b)
{
    dst->x = a->x - b->x;
    dst->y = a->y - b->y;
    dst->z = a->z - b->z;
}

// dst += v.
inline void vec3d_add_to(vec3d *dst, const vec3d *v)
{
    dst->x += v->x;
    dst->y += v->y;
    dst->z += v->z;
}

// dst -= v.
inline void vec3d_sub_from(vec3d *dst, const vec3d *v)
{
    dst->x -= v->x;
    dst->y -= v->y;
    dst->z -= v->z;
}

// dst = src. The source is the first argument.
inline void vec3d_copy_to(const vec3d *src, vec3d *dst)
{
    *dst = *src;
}

// v *= k.
inline void vec3d_scale(vec3d *v, float k)
{
    v->x *= k;
    v->y *= k;
    v->z *= k;
}

// dst = v * k.
inline void vec3d_copy_scale(vec3d *dst, const vec3d *v, float k)
{
    dst->x = v->x * k;
    dst->y = v->y * k;
    dst->z = v->z * k;
}

// dst = a + b * k.
inline void vec3d_scale_add(vec3d *dst, const vec3d *a, const vec3d *b, float k)
{
    dst->x = a->x + b->x * k;
    dst->y = a->y + b->y * k;
    dst->z = a->z + b->z * k;
}

// dst += v * k.
inline void vec3d_add_scaled(vec3d *dst, const vec3d *v, float k)
{
    dst->x += v->x * k;
    dst->y += v->y * k;
    dst->z += v->z * k;
}

// dst -= v * k.
inline void vec3d_sub_scaled(vec3d *dst, const vec3d *v, float k)
{
    dst->x -= v->x * k;
    dst->y -= v->y * k;
    dst->z -= v->z * k;
}

// dst = (a + b) * 0.5.
inline void vec3d_avg(vec3d *dst, const vec3d *a, const vec3d *b)
{
    dst->x = (a->x + b->x) * 0.5f;
    dst->y = (a->y + b->y) * 0.5f;
    dst->z = (a->z + b->z) * 0.5f;
}

inline float vec3d_dot(const vec3d *a, const vec3d *b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

// dst = a x b. dst may be a or b (the result is formed before it is stored).
inline void vec3d_cross(vec3d *dst, const vec3d *a, const vec3d *b)
{
    const float x = a->y * b->z - a->z * b->y;
    const float y = a->z * b->x - a->x * b->z;
    const float z = a->x * b->y - a->y * b->x;
    dst->x = x;
    dst->y = y;
    dst->z = z;
}

inline float vec3d_mag_squared(const vec3d *v)
{
    return v->x * v->x + v->y * v->y + v->z * v->z;
}

inline float vec3d_mag(const vec3d *v)
{
    return sqrtf(vec3d_mag_squared(v));
}

inline float vec3d_dist_squared(const vec3d *a, const vec3d *b)
{
    const float dx = a->x - b->x;
    const float dy = a->y - b->y;
    const float dz = a->z - b->z;
    return dx * dx + dy * dy + dz * dz;
}

inline float vec3d_dist(const vec3d *a, const vec3d *b)
{
    return sqrtf(vec3d_dist_squared(a, b));
}

// dst = (v . right, v . up, v . forward): v from the parent into m's frame.
// dst may be v.
inline void vec3d_rotate(vec3d *dst, const vec3d *v, const matrix *m)
{
    const float x = vec3d_dot(v, &m->rvec);
    const float y = vec3d_dot(v, &m->uvec);
    const float z = vec3d_dot(v, &m->fvec);
    dst->x = x;
    dst->y = y;
    dst->z = z;
}

// dst = v.x right + v.y up + v.z forward: v from m's frame back into the
// parent. dst may be v.
inline void vec3d_unrotate(vec3d *dst, const vec3d *v, const matrix *m)
{
    const float x = v->x * m->rvec.x + v->y * m->uvec.x + v->z * m->fvec.x;
    const float y = v->x * m->rvec.y + v->y * m->uvec.y + v->z * m->fvec.y;
    const float z = v->x * m->rvec.z + v->y * m->uvec.z + v->z * m->fvec.z;
    dst->x = x;
    dst->y = y;
    dst->z = z;
}

// ---------------------------------------------------------------------------
// Further vector operations.

// Mean of n vectors stored one after another; the caller passes n >= 1.
void vec3d_avg_n(vec3d *dst, int n, const vec3d *points);

// Approximate length without a square root: largest + 3/8 middle + 3/16
// smallest absolute component. (Inline: the collision and AI passes take it
// thousands of times a frame.)
inline float vec3d_mag_quick(const vec3d *v)
{
    // Order the absolute components into a >= b >= c with min and max only,
    // so that no branch depends on the data.
    const float x = fabsf(v->x);
    const float y = fabsf(v->y);
    const float z = fabsf(v->z);
    const float hi = (x > y) ? x : y;
    const float lo = (x > y) ? y : x;
    const float a = (hi > z) ? hi : z;
    const float mid_or_low = (hi > z) ? z : hi;
    const float b = (lo > mid_or_low) ? lo : mid_or_low;
    const float c = (lo > mid_or_low) ? mid_or_low : lo;
    const float e = b * 0.25f + c * 0.125f;
    return a + e + e * 0.5f;
}

// vec3d_mag_quick of a - b.
inline float vec3d_dist_quick(const vec3d *a, const vec3d *b)
{
    vec3d d;
    vec3d_sub(&d, a, b);
    return vec3d_mag_quick(&d);
}

// 1 when all three components compare equal (a NaN component never does).
int vec3d_equal(const vec3d *a, const vec3d *b);
// 1 when no component is NaN.
int vec3d_is_valid(const vec3d *v);
// 1 when a and b are more than 0.005 apart.
int vec3d_dist_exceeds_epsilon(const vec3d *a, const vec3d *b);

// dst = (p1 - p0) x (p2 - p1), not normalised.
void vec3d_triangle_perp(vec3d *dst, const vec3d *p0, const vec3d *p1, const vec3d *p2);
// The same, normalised with vec3d_normalize; returns the perpendicular's
// length (a degenerate triangle warns and gives (1, 0, 0) and 1).
float vec3d_triangle_normal(vec3d *dst, const vec3d *p0, const vec3d *p1, const vec3d *p2);

// dir . unit(to - from); (1, 0, 0) stands for the unit vector when the points
// coincide.
float vec3d_dot_to_point(const vec3d *dir, const vec3d *from, const vec3d *to);

// n . (p - q): signed distance of p from the plane through q with unit normal n.
float vec3d_plane_distance(const vec3d *p, const vec3d *n, const vec3d *q);
// dst = p - (n . p) n: p projected onto the plane through the origin.
void vec3d_project_onto_plane_origin(vec3d *dst, const vec3d *p, const vec3d *n);
// dst = p - (n . p - n . q) n: p projected onto the plane through q.
void vec3d_project_onto_plane(vec3d *dst, const vec3d *p, const vec3d *n, const vec3d *q);
// p projected onto the plane a x + b y + c z + d = 0 along its normal.
void vec3d_project_onto_plane_equation(vec3d *dst, const plane *pl, const vec3d *p);

// Angle between unit vectors a and b (0 to pi); negated when ref is given and
// ref . (a x b) < 0.
float vec3d_signed_angle(const vec3d *a, const vec3d *b, const vec3d *ref);

// Angle of (x, y): atan(y / x), plus pi when x < 0; +-pi/2 when x is 0 (0 when
// y is 0 too). The result lies between -pi/2 and 3pi/2.
float atan2_safe(float y, float x);

// ---------------------------------------------------------------------------
// Normalisation. Every member returns the length it found. A vector is null
// when its squared length is not >= 0 or its square root is <= 0.

// v in place; a null vector warns, becomes (1, 0, 0) and returns 1.
float vec3d_normalize(vec3d *v);
// dst = unit v; a null vector warns, dst = (1, 0, 0), returns 1.
float vec3d_copy_normalize(vec3d *dst, const vec3d *v);
// As vec3d_normalize without the warning.
float vec3d_normalize_quiet(vec3d *v);
// dst = unit(to - from), returns the distance; coinciding points give
// (1, 0, 0) and 1 without a warning.
float vec3d_normalized_dir(vec3d *dst, const vec3d *to, const vec3d *from);
// No null test (a null vector gives a non-finite result): v *= 1 / |v|,
// returns |v|.
float vec3d_normalize_unchecked(vec3d *v);
float vec3d_copy_normalize_unchecked(vec3d *dst, const vec3d *v);
float vec3d_normalized_dir_unchecked(vec3d *dst, const vec3d *to, const vec3d *from);

// ---------------------------------------------------------------------------
// Matrices.

void matrix_set_identity(matrix *m);
// Transposes m in place.
void matrix_transpose(matrix *m);
// dst = transpose of src; dst may be src.
void matrix_copy_transpose(matrix *dst, const matrix *src);
// Each row of dst is the matching row of b unrotated by a (dst = b x a in
// row-major notation): orientation b given inside frame a, carried into a's
// parent. dst may be a or b.
void matrix_multiply(matrix *dst, const matrix *a, const matrix *b);

// ---------------------------------------------------------------------------
// Orientation constructions and conversions.

// Orientation of the angles (pitch, bank, heading).
void matrix_from_angles(matrix *m, const angles *a);
// Pitch, bank and heading of m; heading and bank come from atan2_safe (range
// -pi/2 .. 3pi/2), pitch lies in -pi/2 .. pi/2.
void angles_from_matrix(angles *a, const matrix *m);
// Orientation with the unit vector forward and bank in radians. A vertical
// forward vector takes heading 0.
void matrix_from_forward_bank(matrix *m, const vec3d *forward, float bank);
// Orthonormal orientation with the direction of forward; up, then right, is
// honoured when given (either may be null). With neither the result is level.
void matrix_from_vectors(matrix *m, const vec3d *forward, const vec3d *up, const vec3d *right);
// Forward row = forward unchanged; the other rows are rebuilt from m's up row
// (use_up), else m's right row (use_right), else level.
void matrix_set_forward(matrix *m, const vec3d *forward, int use_up, int use_right);
// Makes m orthonormal again, keeping the direction of its forward row.
void matrix_orthogonalize(matrix *m);
// Rebuilds an orthonormal m from rows that may be null or nearly equal.
void matrix_repair(matrix *m);
// m = m composed with the orientation of a (the angles act in m's own frame),
// then orthogonalised.
void matrix_rotate_by_angles(matrix *m, const angles *a);
// Rotation by angle (radians) about the unit axis.
void matrix_from_axis_angle(matrix *m, float angle, const vec3d *axis);
// Angle (0 .. pi) and unit axis of the rotation m; the identity gives 0 and
// (1, 0, 0).
void matrix_to_axis_angle(const matrix *m, float *angle, vec3d *axis);
// Rotation of a trackball of radius 100 pixels dragged by (dx, dy); the caller
// passes a non-zero drag.
void matrix_trackball(int dx, int dy, matrix *m);

// dst = p turned by angle about the line through axis_point along the unit
// vector axis_dir. dst may be p.
void vec3d_rotate_about_axis(vec3d *dst, const vec3d *p, float angle, const vec3d *axis_point,
                             const vec3d *axis_dir);
// Unit vector from turned toward unit vector to by fraction of the angle
// between them (1 lands on to).
void vec3d_slerp_toward(vec3d *dst, const vec3d *from, const vec3d *to, float fraction);

// dst = the point of the line l0-l1 nearest p; returns its parameter (0 at l0,
// 1 at l1). When l0 and l1 are less than 0.01 apart: dst = p, returns 9999.9.
float vec3d_closest_point_on_line(vec3d *dst, const vec3d *l0, const vec3d *l1, const vec3d *p);
// nearest = the point of the line through l0 and l1 nearest p (not clamped);
// returns -1 before l0, 1 beyond l1, else 0; dist_out (may be null) gets
// |nearest - p|.
int vec3d_closest_point_on_segment(const vec3d *p, const vec3d *l0, const vec3d *l1, vec3d *nearest,
                                   float *dist_out);
// As above without a result code; dist_sq_out gets |nearest - p| squared.
void vec3d_closest_point_dist_squared(const vec3d *p, const vec3d *l0, const vec3d *l1, vec3d *nearest,
                                      float *dist_sq_out);

#endif
