// Vectors, matrices and angles: the operations too large to be inline.

#include "math/vecmat.h"

// Implements the out-of-line vector, matrix and angle operations as free functions that keep no
// state between calls. The constructions share file-local helpers: one normalisation body serves
// the checked and quiet variants, one set of trigonometric formulas serves both angle and
// forward-plus-bank construction, and one routine builds level frames. Orientation builders first
// settle a forward row, then derive the others by cross products in the cyclic order right = up x
// forward, up = forward x right. Results are mostly gathered in locals and stored last, which is
// what lets a destination double as an input.
const vec3d vmd_zero_vector = {0.0f, 0.0f, 0.0f};
const matrix vmd_identity_matrix = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

namespace {

// Two rows count as the same when every component differs by less than this.
const float VM_CLOSE_EPSILON = 0.0001f;
// A straight-line distance, unlike the per-component tolerance above.
const float VM_DIST_EPSILON = 0.005f;

void set_vec(vec3d *v, float x, float y, float z)
{
    v->x = x;
    v->y = y;
    v->z = z;
}

// acos of a dot product of unit vectors; rounding can push the product just
// past +-1, which would give NaN.
float acos_clamped(float k)
{
    // Rounding may give 1.0000001 for two equal unit vectors; clamped to 1, it yields an angle of
    // 0.
    if (k > 1.0f) {
        k = 1.0f;
    } else if (k < -1.0f) {
        k = -1.0f;
    }
    return acosf(k);
}

// Shared body of the normalisation family. Returns the length found.
float normalize_into(vec3d *dst, const vec3d *v, int warn)
{
    // The squared length can underflow: a lone component of 1e-23 squares to 0 in single
    // precision, so such a vector counts as null although it is not exactly zero.
    const float mag2 = vec3d_mag_squared(v);
    float mag = 0.0f;
    if (mag2 >= 0.0f) {
        mag = sqrtf(mag2);
    }
    // Written as a negated comparison so that a NaN squared length, which fails every ordered
    // comparison, also takes the null branch.
    if (!(mag2 >= 0.0f) || mag <= 0.0f) {
        if (warn) {
            Warning("Null vec3d in vec3d normalize.\nTrace out of vecmat and find offending code.\n");
        }
        set_vec(dst, 1.0f, 0.0f, 0.0f);
        return 1.0f;
    }
    // The length is already held in a local and each component reads only its own source, so dst
    // may be v.
    dst->x = v->x / mag;
    dst->y = v->y / mag;
    dst->z = v->z / mag;
    return mag;
}

// Multiplies by one reciprocal instead of dividing three times. The length returned is the
// reciprocal of that factor, so it may differ from the square root in the last bits.
float normalize_unchecked_into(vec3d *dst, const vec3d *v)
{
    const float k = 1.0f / sqrtf(vec3d_mag_squared(v));
    vec3d_copy_scale(dst, v, k);
    return 1.0f / k;
}

// The rows of a level frame (no bank) around forward; forward need not be a
// unit vector. Straight up or down uses fixed rows.
void level_rows(const vec3d *forward, vec3d *right, vec3d *up)
{
    // With no horizontal part, the cross product used below would be null and right undefined. The
    // fixed rows still satisfy right = up x forward: for forward +y, (0, 0, -1) x (0, 1, 0) = (1,
    // 0, 0).
    if (forward->x == 0.0f && forward->z == 0.0f) {
        set_vec(right, 1.0f, 0.0f, 0.0f);
        if (forward->y > 0.0f) {
            set_vec(up, 0.0f, 0.0f, -1.0f);
        } else {
            set_vec(up, 0.0f, 0.0f, 1.0f);
        }
        return;
    }
    // This is (0, 1, 0) x forward, hence horizontal: its y is 0, which is what makes the frame
    // level. Its length is the horizontal length of forward, so it has to be normalised.
    set_vec(right, forward->z, 0.0f, -forward->x);
    vec3d_normalize(right);
    vec3d_cross(up, forward, right);
}

// Compares the vectors as they stand, without normalising: parallel vectors of different lengths
// are not close.
int vec3d_close(const vec3d *a, const vec3d *b)
{
    return fabsf(a->x - b->x) < VM_CLOSE_EPSILON && fabsf(a->y - b->y) < VM_CLOSE_EPSILON &&
           fabsf(a->z - b->z) < VM_CLOSE_EPSILON;
}

// The matrix_from_angles formulas from the sines and cosines.
void matrix_from_trig(matrix *m, float sp, float cp, float sb, float cb, float sh, float ch)
{
    const float sbsh = sb * sh;
    const float cbch = cb * ch;
    const float cbsh = cb * sh;
    const float sbch = sb * ch;

    m->rvec.x = sbsh * sp + cbch;
    m->rvec.y = sb * cp;
    m->rvec.z = sbch * sp - cbsh;

    m->uvec.x = cbsh * sp - sbch;
    m->uvec.y = cb * cp;
    m->uvec.z = sbsh + cbch * sp;

    m->fvec.x = sh * cp;
    m->fvec.y = -sp;
    m->fvec.z = ch * cp;
}

}  // namespace

// ---------------------------------------------------------------------------
// Vectors

void vec3d_avg_n(vec3d *dst, int n, const vec3d *points)
{
    // Summing into a local lets dst be one of the points. An n of 0 would multiply zero by
    // infinity and give NaN.
    vec3d sum = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < n; i++) {
        vec3d_add_to(&sum, &points[i]);
    }
    vec3d_copy_scale(dst, &sum, 1.0f / (float)n);
}

int vec3d_equal(const vec3d *a, const vec3d *b)
{
    return a->x == b->x && a->y == b->y && a->z == b->z;
}

int vec3d_is_valid(const vec3d *v)
{
    return !std::isnan(v->x) && !std::isnan(v->y) && !std::isnan(v->z);
}

int vec3d_dist_exceeds_epsilon(const vec3d *a, const vec3d *b)
{
    return vec3d_dist(a, b) > VM_DIST_EPSILON;
}

void vec3d_triangle_perp(vec3d *dst, const vec3d *p0, const vec3d *p1, const vec3d *p2)
{
    // The result's length is twice the triangle's area, and its sign follows the winding. For
    // (0,0,0), (1,0,0), (0,1,0) the edges are (1,0,0) and (-1,1,0), giving (0,0,1); swapping two
    // corners flips it.
    vec3d e0;
    vec3d e1;
    vec3d_sub(&e0, p1, p0);
    vec3d_sub(&e1, p2, p1);
    vec3d_cross(dst, &e0, &e1);
}

float vec3d_triangle_normal(vec3d *dst, const vec3d *p0, const vec3d *p1, const vec3d *p2)
{
    vec3d_triangle_perp(dst, p0, p1, p2);
    return vec3d_normalize(dst);
}

float vec3d_dot_to_point(const vec3d *dir, const vec3d *from, const vec3d *to)
{
    vec3d d;
    vec3d_normalized_dir(&d, to, from);
    return vec3d_dot(dir, &d);
}

float vec3d_plane_distance(const vec3d *p, const vec3d *n, const vec3d *q)
{
    vec3d d;
    vec3d_sub(&d, p, q);
    return vec3d_dot(n, &d);
}

void vec3d_project_onto_plane_origin(vec3d *dst, const vec3d *p, const vec3d *n)
{
    const float k = vec3d_dot(n, p);
    vec3d_scale_add(dst, p, n, -k);
}

void vec3d_project_onto_plane(vec3d *dst, const vec3d *p, const vec3d *n, const vec3d *q)
{
    const float k = vec3d_dot(n, p) - vec3d_dot(n, q);
    vec3d_scale_add(dst, p, n, -k);
}

void vec3d_project_onto_plane_equation(vec3d *dst, const plane *pl, const vec3d *p)
{
    // Dividing by the squared length of (a, b, c) means the normal need not be a unit vector, but
    // it must not be null. For the plane 2y - 4 = 0 and p = (0, 5, 0), e = -6 / 4 = -1.5, so y
    // becomes 5 + 2 * -1.5 = 2.
    const float e = -(pl->a * p->x + pl->b * p->y + pl->c * p->z + pl->d) /
                    (pl->a * pl->a + pl->b * pl->b + pl->c * pl->c);
    const vec3d n = {pl->a, pl->b, pl->c};
    vec3d_scale_add(dst, p, &n, e);
}

float vec3d_signed_angle(const vec3d *a, const vec3d *b, const vec3d *ref)
{
    float angle = acos_clamped(vec3d_dot(a, b));
    if (ref) {
        vec3d c;
        vec3d_cross(&c, a, b);
        // The cosine cannot tell a turn from its opposite; the side of ref on which the cross
        // product falls supplies the sign.
        if (vec3d_dot(ref, &c) < 0.0f) {
            angle = -angle;
        }
    }
    return angle;
}

float atan2_safe(float y, float x)
{
    if (x == 0.0f) {
        if (y == 0.0f) {
            return 0.0f;
        }
        return (y > 0.0f) ? VM_HALF_PI : -VM_HALF_PI;
    }
    float angle = atanf(y / x);
    // The quotient loses the quadrant, so the left half-plane is shifted by pi. The range differs
    // from the standard atan2: (-1, -1) gives pi/4 + pi = 5pi/4, not -3pi/4.
    if (x < 0.0f) {
        angle += VM_PI;
    }
    return angle;
}

// ---------------------------------------------------------------------------
// Normalisation

float vec3d_normalize(vec3d *v)
{
    return normalize_into(v, v, 1);
}

float vec3d_copy_normalize(vec3d *dst, const vec3d *v)
{
    return normalize_into(dst, v, 1);
}

float vec3d_normalize_quiet(vec3d *v)
{
    return normalize_into(v, v, 0);
}

float vec3d_normalized_dir(vec3d *dst, const vec3d *to, const vec3d *from)
{
    vec3d d;
    vec3d_sub(&d, to, from);
    return normalize_into(dst, &d, 0);
}

float vec3d_normalize_unchecked(vec3d *v)
{
    return normalize_unchecked_into(v, v);
}

float vec3d_copy_normalize_unchecked(vec3d *dst, const vec3d *v)
{
    return normalize_unchecked_into(dst, v);
}

float vec3d_normalized_dir_unchecked(vec3d *dst, const vec3d *to, const vec3d *from)
{
    vec3d d;
    vec3d_sub(&d, to, from);
    return normalize_unchecked_into(dst, &d);
}

// ---------------------------------------------------------------------------
// Matrices

void matrix_set_identity(matrix *m)
{
    *m = vmd_identity_matrix;
}

void matrix_transpose(matrix *m)
{
    matrix_copy_transpose(m, m);
}

void matrix_copy_transpose(matrix *dst, const matrix *src)
{
    // The whole source is copied first, since writing the first row would otherwise destroy
    // elements the later rows still need when dst is src.
    const matrix s = *src;
    set_vec(&dst->rvec, s.rvec.x, s.uvec.x, s.fvec.x);
    set_vec(&dst->uvec, s.rvec.y, s.uvec.y, s.fvec.y);
    set_vec(&dst->fvec, s.rvec.z, s.uvec.z, s.fvec.z);
}

void matrix_multiply(matrix *dst, const matrix *a, const matrix *b)
{
    // Each row of the product reads all three rows of a, so none may be stored until the last is
    // formed.
    matrix r;
    vec3d_unrotate(&r.rvec, &b->rvec, a);
    vec3d_unrotate(&r.uvec, &b->uvec, a);
    vec3d_unrotate(&r.fvec, &b->fvec, a);
    *dst = r;
}

// ---------------------------------------------------------------------------
// Orientation constructions and conversions

void matrix_from_angles(matrix *m, const angles *a)
{
    matrix_from_trig(m, sinf(a->p), cosf(a->p), sinf(a->b), cosf(a->b), sinf(a->h), cosf(a->h));
}

void angles_from_matrix(angles *a, const matrix *m)
{
    const vec3d *f = &m->fvec;

    float heading = 0.0f;
    if (f->x != 0.0f || f->z != 0.0f) {
        heading = atan2_safe(f->x, f->z);
    }
    const float sh = sinf(heading);
    const float ch = cosf(heading);

    // cos pitch, divided out of the larger of the two horizontal components
    // (forward = (sh cp, -sp, ch cp)).
    float e;
    // One of the two is always at least about 0.707 in size, so the division stays well
    // conditioned. At heading pi/2, for example, ch is nearly 0 and e is taken as f->x / 1.
    // Because heading came from the same components, e is not negative, which keeps pitch within a
    // quarter turn.
    if (fabsf(sh) > fabsf(ch)) {
        e = f->x / sh;
    } else {
        e = f->z / ch;
    }

    float pitch = 0.0f;
    float bank = 0.0f;
    if (e != 0.0f || f->y != 0.0f) {
        pitch = atan2_safe(-f->y, e);
        // The y elements of right and up are sin bank and cos bank, each times cos pitch. When
        // forward is vertical both vanish, so bank cannot be read from them and stays 0.
        if (e != 0.0f) {
            bank = atan2_safe(m->rvec.y / e, m->uvec.y / e);
        }
    }

    a->p = pitch;
    a->b = bank;
    a->h = heading;
}

void matrix_from_forward_bank(matrix *m, const vec3d *forward, float bank)
{
    const float fy = forward->y;
    // If rounding leaves fy slightly beyond 1 in size, the root is NaN; the negated test below
    // sends that to the vertical case too.
    const float cp = sqrtf(1.0f - fy * fy);
    const float sb = sinf(bank);
    const float cb = cosf(bank);

    if ((forward->x == 0.0f && forward->z == 0.0f) || !(cp > 0.0f)) {
        // Straight up or down has no heading: take heading 0 (the frame
        // matrix_from_vectors builds) rather than dividing by a zero cos pitch.
        matrix_from_trig(m, (fy > 0.0f) ? -1.0f : 1.0f, 0.0f, sb, cb, 0.0f, 1.0f);
        return;
    }

    // The forward row comes out as (sh cp, fy, ch cp).
    matrix_from_trig(m, -fy, cp, sb, cb, forward->x / cp, forward->z / cp);
}

void matrix_from_vectors(matrix *m, const vec3d *forward, const vec3d *up, const vec3d *right)
{
    // Inputs are copied to locals and m is written at the end, so the vectors passed in may be
    // rows of m itself.
    vec3d f = *forward;
    vec3d u;
    vec3d r;
    vec3d_normalize(&f);

    if (up) {
        u = *up;
        vec3d_normalize(&u);
        // The given up is a hint, not the final row: it must not be parallel to forward, but need
        // not be perpendicular. Right takes its normal with forward, and up is then rebuilt from
        // the two, which removes any lean along forward.
        vec3d_cross(&r, &u, &f);
        vec3d_normalize(&r);
        vec3d_cross(&u, &f, &r);
    } else if (right) {
        r = *right;
        vec3d_normalize(&r);
        // The mirror of the branch above: here up is derived first and right is the row that gets
        // corrected.
        vec3d_cross(&u, &f, &r);
        vec3d_normalize(&u);
        vec3d_cross(&r, &u, &f);
    } else {
        level_rows(&f, &r, &u);
    }

    m->rvec = r;
    m->uvec = u;
    m->fvec = f;
}

void matrix_set_forward(matrix *m, const vec3d *forward, int use_up, int use_right)
{
    // Forward is not normalised here, so it has to be a unit vector for m to come out orthonormal.
    // The old up or right row is read before m is overwritten; when both flags are set, up wins.
    const vec3d f = *forward;
    vec3d u;
    vec3d r;

    if (use_up) {
        vec3d_cross(&r, &m->uvec, &f);
        vec3d_normalize(&r);
        vec3d_cross(&u, &f, &r);
    } else if (use_right) {
        vec3d_cross(&u, &f, &m->rvec);
        vec3d_normalize(&u);
        vec3d_cross(&r, &u, &f);
    } else {
        level_rows(&f, &r, &u);
    }

    m->rvec = r;
    m->uvec = u;
    m->fvec = f;
}

void matrix_orthogonalize(matrix *m)
{
    vec3d f = m->fvec;
    vec3d u;
    vec3d r;
    vec3d_normalize(&f);

    // Up is the preferred source for the remaining rows. Right is consulted only when up is
    // exactly null, and a world axis serves when both are.
    if (vec3d_mag(&m->uvec) == 0.0f) {
        if (vec3d_mag(&m->rvec) == 0.0f) {
            // World up would be parallel to a vertical forward and give a null right row, so the z
            // axis replaces it.
            if (f.x == 0.0f && f.z == 0.0f && f.y != 0.0f) {
                set_vec(&u, 0.0f, 0.0f, 1.0f);
            } else {
                set_vec(&u, 0.0f, 1.0f, 0.0f);
            }
        } else {
            vec3d_cross(&u, &f, &m->rvec);
            vec3d_normalize(&u);
        }
    } else {
        u = m->uvec;
        vec3d_normalize(&u);
    }

    // Normalising right before the second cross product makes up a unit vector without a separate
    // normalisation, because forward and right are then perpendicular unit vectors.
    vec3d_cross(&r, &u, &f);
    vec3d_normalize(&r);
    vec3d_cross(&u, &f, &r);

    m->rvec = r;
    m->uvec = u;
    m->fvec = f;
}

void matrix_repair(matrix *m)
{
    // Lengths are taken before anything changes, so the choices below depend on which rows arrived
    // usable. Rows are settled in the order forward, up, right, each using those already settled.
    const float flen = vec3d_mag(&m->fvec);
    const float ulen = vec3d_mag(&m->uvec);
    const float rlen = vec3d_mag(&m->rvec);

    vec3d f = m->fvec;
    vec3d u = m->uvec;
    vec3d r = m->rvec;

    // Forward
    if (flen > 0.0f) {
        vec3d_normalize(&f);
    } else if (ulen > 0.0f) {
        // Up and right can only define forward if both exist and differ; otherwise their cross
        // product would be null or meaningless. A fixed axis is used then, x instead of z when up
        // itself lies along z.
        if (rlen <= 0.0f || vec3d_close(&u, &r)) {
            if (u.x == 0.0f && u.y == 0.0f && u.z != 0.0f) {
                set_vec(&f, 1.0f, 0.0f, 0.0f);
            } else {
                set_vec(&f, 0.0f, 0.0f, 1.0f);
            }
        } else {
            vec3d_cross(&f, &u, &r);
            vec3d_normalize(&f);
        }
    } else {
        // Neither forward nor up: a null forward row would survive the steps
        // below and leave no rotation at all. Pick one away from the right
        // row, as is done from the up row above.
        if (rlen > 0.0f && r.x == 0.0f && r.y == 0.0f && r.z != 0.0f) {
            set_vec(&f, 1.0f, 0.0f, 0.0f);
        } else {
            set_vec(&f, 0.0f, 0.0f, 1.0f);
        }
    }

    // Up
    if (ulen > 0.0f && !vec3d_close(&u, &f)) {
        vec3d_normalize(&u);
    } else if (rlen <= 0.0f || vec3d_close(&r, &f)) {
        if (f.x == 0.0f && f.z == 0.0f && f.y != 0.0f) {
            set_vec(&u, 0.0f, 0.0f, -1.0f);
        } else {
            set_vec(&u, 0.0f, 1.0f, 0.0f);
        }
    } else {
        vec3d_cross(&u, &f, &r);
        vec3d_normalize(&u);
    }

    // Right
    vec3d_cross(&r, &u, &f);
    vec3d_normalize(&r);
    vec3d_cross(&u, &f, &r);

    m->rvec = r;
    m->uvec = u;
    m->fvec = f;
}

void matrix_rotate_by_angles(matrix *m, const angles *a)
{
    matrix turn;
    matrix_from_angles(&turn, a);
    // The turn is the second operand, so its rows are read in m's frame and carried to the parent.
    // Repeated products accumulate rounding error, which the orthogonalisation after it removes on
    // every call.
    matrix_multiply(m, m, &turn);
    matrix_orthogonalize(m);
}

void matrix_from_axis_angle(matrix *m, float angle, const vec3d *axis)
{
    // Uses the unit quaternion (w, x, y, z) for the half angle; a non-unit axis would not give a
    // rotation. A quarter turn about (0, 1, 0) has w = y = 0.7071, so forward becomes (1, 0, 0)
    // and right (0, 0, -1).
    const float half = angle * 0.5f;
    const float w = cosf(half);
    const float s = sinf(half);
    const float x = axis->x * s;
    const float y = axis->y * s;
    const float z = axis->z * s;

    set_vec(&m->rvec, 1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y));
    set_vec(&m->uvec, 2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x));
    set_vec(&m->fvec, 2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y));
}

void matrix_to_axis_angle(const matrix *m, float *angle, vec3d *axis)
{
    // The trace of a rotation is 1 + 2 cos(angle), so k is the cosine. The thresholds below also
    // keep acosf within its domain when rounding pushes k past +-1.
    const float k = (m->rvec.x + m->uvec.y + m->fvec.z - 1.0f) * 0.5f;

    if (k > 0.9999999f) {
        *angle = 0.0f;
        set_vec(axis, 1.0f, 0.0f, 0.0f);
        return;
    }
    if (k > -0.9999999f) {
        *angle = acosf(k);
        // These differences equal 2 sin(angle) times the axis, so normalising leaves the axis.
        // They vanish near 0 and pi, which is why both ends are handled apart. For the quarter
        // turn about y, they are (0, 2, 0).
        set_vec(axis, m->uvec.z - m->fvec.y, m->fvec.x - m->rvec.z, m->rvec.y - m->uvec.x);
        vec3d_normalize(axis);
        return;
    }

    // A half turn: the axis comes from the largest diagonal element.
    *angle = VM_PI;
    const float rx = m->rvec.x;
    const float uy = m->uvec.y;
    const float fz = m->fvec.z;
    vec3d v;
    // In a half turn the diagonal is 2 a^2 - 1 for each axis component a, so the root gives
    // sqrt(2) times that component, and dividing an off-diagonal element by it gives the others at
    // the same scale. Starting from the largest avoids dividing by something near 0. The overall
    // sign is immaterial, as both directions describe the same half turn.
    if (fz > ((rx > uy) ? rx : uy)) {
        v.z = sqrtf(fz + 1.0f);
        v.x = m->fvec.x / v.z;
        v.y = m->fvec.y / v.z;
    } else if (uy > rx) {
        v.y = sqrtf(uy + 1.0f);
        v.x = m->uvec.x / v.y;
        v.z = m->uvec.z / v.y;
    } else {
        v.x = sqrtf(rx + 1.0f);
        v.y = m->rvec.y / v.x;
        v.z = m->rvec.z / v.x;
    }
    vec3d_normalize(&v);
    *axis = v;
}

void matrix_trackball(int dx, int dy, matrix *m)
{
    const float x = (float)dx;
    const float y = (float)-dy;
    const float d = sqrtf(x * x + y * y);
    // 100 is the trackball radius in pixels.
    const float e = sqrtf(d * d + 10000.0f);
    // The turn's tangent is d / 100: a drag of (100, 0) gives co = si = 0.7071, a 45 degree turn
    // with forward (0.7071, 0, 0.7071). The axis is perpendicular to the drag and has no z part.
    const float co = 100.0f / e;
    const float si = d / e;
    const float k = 1.0f - co;
    // A zero drag has no direction: d is 0 here and the division would give NaN.
    const float nx = x / d;
    const float ny = y / d;

    set_vec(&m->rvec, ny * ny * k + co, -nx * ny * k, -si * nx);
    set_vec(&m->uvec, -nx * ny * k, nx * nx * k + co, -si * ny);
    set_vec(&m->fvec, si * nx, si * ny, co);
}

void vec3d_rotate_about_axis(vec3d *dst, const vec3d *p, float angle, const vec3d *axis_point,
                             const vec3d *axis_dir)
{
    // Works in a frame whose forward row is the axis, where the rotation touches only x and y. Any
    // level frame will do, since the choice of right and up cancels on the way back.
    matrix frame = vmd_identity_matrix;
    matrix_set_forward(&frame, axis_dir, 0, 0);

    vec3d local;
    vec3d_sub(&local, p, axis_point);
    vec3d_rotate(&local, &local, &frame);

    const float c = cosf(angle);
    const float s = sinf(angle);
    // A positive angle carries up toward right: about (0, 0, 1), a quarter turn takes (1, 0, 0) to
    // (0, -1, 0). This is the opposite sense to matrix_from_axis_angle.
    const vec3d turned = {local.x * c + local.y * s, -local.x * s + local.y * c, local.z};

    vec3d world;
    vec3d_unrotate(&world, &turned, &frame);
    vec3d_add(dst, axis_point, &world);
}

void vec3d_slerp_toward(vec3d *dst, const vec3d *from, const vec3d *to, float fraction)
{
    vec3d axis;
    // For equal vectors the cross product is null, so normalising warns and substitutes (1, 0, 0);
    // with an angle of 0 the axis then makes no difference.
    vec3d_cross(&axis, from, to);
    vec3d_normalize(&axis);
    const float angle = acos_clamped(vec3d_dot(to, from));
    // The angle is negated because vec3d_rotate_about_axis turns the other way round from the from
    // x to axis. The fraction is not clamped, so values above 1 go past to.
    vec3d_rotate_about_axis(dst, from, -angle * fraction, &vmd_zero_vector, &axis);
}

float vec3d_closest_point_on_line(vec3d *dst, const vec3d *l0, const vec3d *l1, const vec3d *p)
{
    if (vec3d_equal(l0, l1) || vec3d_dist(l0, l1) < 0.01f) {
        *dst = *p;
        // A marker rather than a parameter: callers must test for it before using the result as a
        // position along the line.
        return 9999.9f;
    }

    vec3d d;
    const float len = vec3d_normalized_dir(&d, l1, l0);
    vec3d w;
    vec3d_sub(&w, p, l0);

    vec3d nearest;
    vec3d_scale_add(&nearest, l0, &d, vec3d_dot(&d, &w));

    vec3d along;
    vec3d_sub(&along, &nearest, l0);
    // Dividing by the length once turns distance into a fraction. With l0 = (0,0,0), l1 = (4,0,0)
    // and p = (1,2,0), nearest is (1,0,0) and t is 0.25.
    const float t = vec3d_dot(&along, &d) / len;
    *dst = nearest;
    return t;
}

namespace {

// The nearest point of the line through l0 and l1 to p, and where it lies:
// -1 before l0, 1 beyond l1, 0 between.
int closest_point_on_line_through(const vec3d *p, const vec3d *l0, const vec3d *l1, vec3d *nearest)
{
    vec3d diff;
    vec3d_sub(&diff, l1, l0);
    vec3d d;
    const float len = vec3d_copy_normalize(&d, &diff);

    vec3d w;
    vec3d_sub(&w, p, l0);
    // Here t is a distance from l0, not a fraction, hence the comparison with len below. If the
    // end points coincide, normalising warns and reports length 1; diff is null, so t is 0 and
    // nearest is l0 with result 0.
    const float t = vec3d_dot(&w, &diff) / len;

    vec3d_scale_add(nearest, l0, &d, t);
    if (t < 0.0f) {
        return -1;
    }
    if (t > len) {
        return 1;
    }
    return 0;
}

}  // namespace

int vec3d_closest_point_on_segment(const vec3d *p, const vec3d *l0, const vec3d *l1, vec3d *nearest,
                                   float *dist_out)
{
    // The point stays in a local until the distance is taken, so nearest may be the same object as
    // p.
    vec3d n;
    const int where = closest_point_on_line_through(p, l0, l1, &n);
    if (dist_out) {
        *dist_out = vec3d_dist(&n, p);
    }
    *nearest = n;
    return where;
}

void vec3d_closest_point_dist_squared(const vec3d *p, const vec3d *l0, const vec3d *l1, vec3d *nearest,
                                      float *dist_sq_out)
{
    // The position code is dropped, so a caller cannot tell whether the point lies beyond an end.
    // Unlike the distance output above, dist_sq_out is written unconditionally and must not be
    // null.
    vec3d n;
    closest_point_on_line_through(p, l0, l1, &n);
    *dist_sq_out = vec3d_dist_squared(&n, p);
    *nearest = n;
}
