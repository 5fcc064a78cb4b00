// Intersection tests.

#include "math/fvi.h"

// Solves n.(start + t dir - plane_point) = radius for t. With the plane y = 0 facing up, a start
// at y = 10, dir y = -2 and radius 1, d is 2 and t = (10 - 1) / 2 = 4.5, which leaves the centre
// at y = 1. A negative t means the contact lies behind the start; it is returned as it is, so the
// caller tests the sign.
float ray_plane_intersect(vec3d *hit, const vec3d *plane_point, const vec3d *plane_normal, const vec3d *start,
                          const vec3d *dir, float radius)
{
    const float d = -vec3d_dot(plane_normal, dir);
    if (d == 0.0f) {
        if (hit) {
            hit->x = hit->y = hit->z = -FVI_FLOAT_MAX;
        }
        return -FVI_FLOAT_MAX;
    }

    vec3d w;
    vec3d_sub(&w, start, plane_point);
    const float t = (vec3d_dot(plane_normal, &w) - radius) / d;
    if (hit) {
        vec3d_scale_add(hit, start, dir, t);
    }
    return t;
}

namespace {

// Shared body of the segment and ray tests against a sphere.
int line_sphere_intersect(vec3d *hit, const vec3d *start, const vec3d *end, const vec3d *centre, float radius,
                          int is_segment)
{
    // The line is walked in units of distance: p is how far along the unit direction u the
    // centre's nearest point lies, and e is how far along it the surface is entered.
    vec3d d;
    vec3d_sub(&d, end, start);
    const float len = vec3d_mag(&d);

    vec3d w;
    vec3d_sub(&w, centre, start);

    // Without a length there is no direction to divide by, so only the start itself is tested.
    if (!(len > 0.0f)) {
        *hit = *start;
        return radius > 0.0f && vec3d_mag_squared(&w) < radius * radius;
    }

    vec3d u;
    vec3d_copy_scale(&u, &d, 1.0f / len);
    const float p = vec3d_dot(&u, &w);
    if (p < -radius) {
        return 0;
    }
    // The far limit applies to segments only; a ray takes its direction from the second point and
    // may hit beyond it.
    if (is_segment && p > len + radius) {
        return 0;
    }

    // Closest approach of the line to the centre, compared squared.
    vec3d closest;
    vec3d_scale_add(&closest, start, &u, p);
    const float c2 = vec3d_dist_squared(&closest, centre);
    // A line that only grazes the surface is a miss, and so is any radius that is not positive.
    // Passing this test also keeps the square root below from getting a negative operand.
    if (!(radius > 0.0f && c2 < radius * radius)) {
        return 0;
    }

    // Half the chord is sqrt(radius^2 - c2), so the entry lies that far before the closest
    // approach. With p = 10, radius 5 and the line passing 3 from the centre, the half chord is 4
    // and e = 6.
    const float e = p - sqrtf(radius * radius - c2);
    if (e < 0.0f || (is_segment && e > len)) {
        *hit = *start;
    } else {
        vec3d_scale_add(hit, start, &u, e);
    }
    return 1;
}

}  // namespace

int segment_sphere_intersect(vec3d *hit, const vec3d *start, const vec3d *end, const vec3d *centre,
                             float radius)
{
    return line_sphere_intersect(hit, start, end, centre, radius, 1);
}

int ray_sphere_intersect(vec3d *hit, const vec3d *start, const vec3d *point, const vec3d *centre, float radius)
{
    return line_sphere_intersect(hit, start, point, centre, radius, 0);
}

// Only the faces turned toward the start can be entered, at most one per axis. The entry face is
// the one whose plane the ray reaches last, and the point found there must still lie within the
// box on the other two axes. dir needs no unit length, and the hit may lie beyond start + dir.
int ray_box_intersect(const vec3d *box_min, const vec3d *box_max, const vec3d *start, const vec3d *dir,
                      vec3d *hit)
{
    const float lo[3] = {box_min->x, box_min->y, box_min->z};
    const float hi[3] = {box_max->x, box_max->y, box_max->z};
    const float s[3] = {start->x, start->y, start->z};
    const float d[3] = {dir->x, dir->y, dir->z};

    float candidate[3] = {0.0f, 0.0f, 0.0f};
    int outside[3] = {0, 0, 0};
    int inside = 1;
    for (int i = 0; i < 3; i++) {
        if (s[i] < lo[i]) {
            candidate[i] = lo[i];
            outside[i] = 1;
            inside = 0;
        } else if (s[i] > hi[i]) {
            candidate[i] = hi[i];
            outside[i] = 1;
            inside = 0;
        }
    }
    if (inside) {
        *hit = *start;
        return 1;
    }

    float t[3];
    for (int i = 0; i < 3; i++) {
        // The -1 marks an axis with no plane to reach: the start is already between its two faces,
        // or the ray runs parallel to them. For a box from 0 to 1, start (-2, 0.5, 0.5) and dir
        // (1, 0, 0), t becomes 2, -1, -1 and the x face wins.
        t[i] = (outside[i] && d[i] != 0.0f) ? (candidate[i] - s[i]) / d[i] : -1.0f;
    }

    int best = 0;
    if (t[1] > t[best]) {
        best = 1;
    }
    if (t[2] > t[best]) {
        best = 2;
    }
    // A negative maximum means that no candidate plane lies ahead of the start.
    if (t[best] < 0.0f) {
        return 0;
    }

    float out[3];
    for (int i = 0; i < 3; i++) {
        if (i == best) {
            // The face coordinate is copied rather than computed, so the hit lies exactly on the
            // face. The other axes are range-tested, which also rejects a ray moving away from the
            // box on one of them.
            out[i] = candidate[i];
        } else {
            out[i] = s[i] + d[i] * t[best];
            if (out[i] < lo[i] || out[i] > hi[i]) {
                return 0;
            }
        }
    }
    hit->x = out[0];
    hit->y = out[1];
    hit->z = out[2];
    return 1;
}

namespace {

// Component of v by index 0 = x, 1 = y, 2 = z.
float component(const vec3d *v, int axis)
{
    return (axis == 0) ? v->x : ((axis == 1) ? v->y : v->z);
}

}  // namespace

// Splits the polygon into a fan of triangles around vertex 0, which covers the outline exactly
// when the polygon is convex, and solves point - v0 = alpha e1 + beta e2 in two dimensions for
// each triangle. The first triangle that contains the point ends the search and supplies the
// texture weights.
int point_in_polygon(const vec3d *point, int count, const vec3d *const *verts, const vec3d *normal, float *u_out,
                     float *v_out, const uv_pair *uvl)
{
    // A fan needs a triangle; fewer vertices would read past the array.
    if (count < 3) {
        return 0;
    }

    // Project onto the coordinate plane that drops the normal's dominant axis.
    const float nx = fabsf(normal->x);
    const float ny = fabsf(normal->y);
    const float nz = fabsf(normal->z);
    int ii;
    int jj;
    float dominant;
    // Dropping the largest normal component keeps the projected polygon from collapsing into a
    // line, which would leave nothing to divide by.
    if (nx > ny && nx > nz) {
        ii = 2;
        jj = 1;
        dominant = normal->x;
    } else if (ny > nz) {
        ii = 0;
        jj = 2;
        dominant = normal->y;
    } else {
        ii = 1;
        jj = 0;
        dominant = normal->z;
    }
    // Swapping the axes for a negative component gives the projection the same winding whichever
    // way the normal points.
    if (!(dominant > 0.0f)) {
        const int t = ii;
        ii = jj;
        jj = t;
    }

    const vec3d *v0 = verts[0];
    const float ai = component(point, ii) - component(v0, ii);
    const float aj = component(point, jj) - component(v0, jj);

    for (int k = 2; k < count; k++) {
        const vec3d *v1 = verts[k - 1];
        const vec3d *v2 = verts[k];
        const float e1i = component(v1, ii) - component(v0, ii);
        const float e1j = component(v1, jj) - component(v0, jj);
        const float e2i = component(v2, ii) - component(v0, ii);
        const float e2j = component(v2, jj) - component(v0, jj);

        // Alpha stays at -1, a certain miss, unless beta turns out to be in range.
        float alpha = -1.0f;
        float beta;
        // The general formula divides by e1i, so an edge with almost no extent on that axis takes
        // beta from the first coordinate alone and alpha from the second.
        if (fabsf(e1i) < 0.0001f) {
            beta = ai / e2i;
            if (beta >= 0.0f && beta <= 1.0f) {
                alpha = (aj - e2j * beta) / e1j;
            }
        } else {
            beta = (aj * e1i - ai * e1j) / (e2j * e1i - e1j * e2i);
            if (beta >= 0.0f && beta <= 1.0f) {
                alpha = (ai - e2i * beta) / e1i;
            }
        }

        // With e1 = (4, 0), e2 = (0, 4) and the point at (1, 1) from v0, alpha and beta are both
        // 0.25 and v0 keeps the weight 0.5. A triangle without area divides by zero above, and the
        // resulting infinity or NaN fails these comparisons.
        if (beta >= 0.0f && beta <= 1.0f && alpha >= 0.0f && alpha + beta <= 1.0f) {
            if (uvl && u_out && v_out) {
                const float w0 = 1.0f - alpha - beta;
                *u_out = w0 * uvl[0].u + alpha * uvl[k - 1].u + beta * uvl[k].u;
                *v_out = w0 * uvl[0].v + alpha * uvl[k - 1].v + beta * uvl[k].v;
            }
            return 1;
        }
    }
    return 0;
}

int sphere_sweep_plane(vec3d *hit, const vec3d *start, const vec3d *move, float radius, const vec3d *normal,
                       const vec3d *plane_point, float *entry_time, float *time_inside)
{
    const float m = vec3d_dot(normal, move);
    if (fabsf(m) <= 1e-30f) {
        return 0;
    }

    // h is the signed distance from the start to the plane along the normal, and m the distance
    // gained over the whole move, so t1 and t2 are the times at which the centre is one radius to
    // either side. For h = -10, m = -16 and radius 2 they are 0.5 and 0.75: entry at 0.5, touching
    // for 0.25.
    const float h = vec3d_dot(normal, plane_point) - vec3d_dot(normal, start);
    const float t1 = (radius + h) / m;
    const float t2 = (h - radius) / m;
    const float lo = (t1 < t2) ? t1 : t2;
    const float hi = (t1 < t2) ? t2 : t1;

    *entry_time = lo;
    *time_inside = hi - lo;

    // The sphere touches the plane from the start or has already left it. Both times are set but
    // hit is not, so a caller that gets 1 must check entry_time before reading hit.
    if (lo <= 0.0f) {
        return hi > 0.0f;
    }
    if (lo >= 1.0f) {
        return 0;
    }

    vec3d centre;
    vec3d_scale_add(&centre, start, move, lo);
    vec3d_project_onto_plane(hit, &centre, normal, plane_point);
    return 1;
}

namespace {

// Earliest time in (0, 1) at which the moving sphere touches the corner v;
// returns 0 when it does not.
int corner_contact_time(const vec3d *start, const vec3d *move, float radius, const vec3d *v, float *time)
{
    vec3d w;
    vec3d_sub(&w, start, v);
    const float dd = vec3d_dot(move, move);
    const float wd = vec3d_dot(&w, move);
    const float c = vec3d_dot(&w, &w) - radius * radius;
    const float disc = (2.0f * wd) * (2.0f * wd) - 4.0f * dd * c;
    // This also catches a zero move, which would otherwise divide by zero.
    if (!(disc > 0.0f)) {
        return 0;
    }
    const float root = sqrtf(disc);
    const float ta = (-2.0f * wd - root) / (2.0f * dd);
    const float tb = (-2.0f * wd + root) / (2.0f * dd);
    const float t = (ta < tb) ? ta : tb;
    if (t > 0.0f && t < 1.0f) {
        *time = t;
        return 1;
    }
    return 0;
}

}  // namespace

// For each edge, first finds when the sphere reaches the edge's infinite line, then where on the
// edge that contact lies, and falls back to the two corners when it lies beyond the ends. The
// earliest contact over all edges wins, and the first edge found keeps a tie.
int sphere_sweep_polygon_edges(vec3d *hit, const vec3d *start, const vec3d *move, float radius, int count,
                               const vec3d *const *verts, float *time_out)
{
    float best = FVI_FLOAT_MAX;
    const float tolerance = 0.2f * radius;
    const float r2 = radius * radius;
    const float dd = vec3d_dot(move, move);

    for (int i = 0; i < count; i++) {
        const vec3d *a = verts[i];
        const vec3d *b = verts[(i + 1 < count) ? i + 1 : 0];

        vec3d e;
        vec3d w;
        vec3d_sub(&e, b, a);
        vec3d_sub(&w, start, a);
        const float we = vec3d_dot(&w, &e);
        const float wd = vec3d_dot(&w, move);
        const float ww = vec3d_dot(&w, &w);
        const float ed = vec3d_dot(&e, move);
        const float ee = vec3d_dot(&e, &e);

        // Times at which the centre is at the radius from the edge's line.
        const float qa = ed * ed - ee * dd;
        const float qb = 2.0f * (we * ed - wd * ee);
        const float qc = ee * r2 + we * we - ww * ee;
        const float qdisc = qb * qb - 4.0f * qa * qc;
        // Both corners lie on this line, so a line that is never reached rules them out too.
        // Movement along the edge also gives zero here and leaves its corners to the neighbouring
        // edges.
        if (!(qdisc > 0.0f)) {
            continue;
        }
        const float qroot = sqrtf(qdisc);
        const float ta = (-qb + qroot) / (2.0f * qa);
        const float tb = (-qb - qroot) / (2.0f * qa);
        float t = (ta < tb) ? ta : tb;

        int try_edge = 0;
        // A contact that began just before the move counts as immediate, so a sphere resting
        // against an edge is still stopped by it.
        if (t >= -0.05f && t < 0.0f) {
            t = 0.000001f;
            try_edge = 1;
        } else if (t >= 0.0f && t <= 1.0f) {
            try_edge = 1;
        }
        // A corner cannot be touched before the line through it, so an edge no earlier than the
        // best contact needs no corner test either.
        if (try_edge && !(t < best)) {
            continue;
        }

        int have_candidate = 0;
        vec3d cand_point = {0.0f, 0.0f, 0.0f};
        float cand_time = 0.0f;

        if (try_edge) {
            vec3d k;
            vec3d_scale_add(&k, start, move, t);

            // The same contact condition solved for s, the position along the edge (0 at a, 1 at
            // b). Its two roots belong to the first and last contact, so each is checked against
            // the centre k at time t.
            const float ra = ee * qa;
            const float rb = 2.0f * ee * (we * dd - wd * ed);
            const float rc = ed * ed * r2 + 2.0f * ed * wd * we - ww * ed * ed - we * we * dd;
            float rdisc = rb * rb - 4.0f * ra * rc;
            // Rounding can push a zero discriminant slightly negative.
            if (rdisc < 0.0f) {
                rdisc = 0.0f;
            }
            const float rroot = sqrtf(rdisc);
            const float s_try[2] = {(rroot - rb) / (2.0f * ra), (-rb - rroot) / (2.0f * ra)};
            for (int n = 0; n < 2 && !have_candidate; n++) {
                const float s = s_try[n];
                if (!(s >= 0.0f && s <= 1.0f)) {
                    continue;
                }
                vec3d p;
                vec3d_scale_add(&p, a, &e, s);
                // The tolerance applies to squared distances: for radius 2 the squared distance
                // must lie between 3.6 and 4.4.
                if (fabsf(vec3d_dist_squared(&p, &k) - r2) < tolerance) {
                    have_candidate = 1;
                    cand_point = p;
                    cand_time = t;
                }
            }
        }

        if (!have_candidate) {
            // Corners: A first, B only when strictly earlier.
            float ta_corner = 0.0f;
            float tb_corner = 0.0f;
            const int hit_a = corner_contact_time(start, move, radius, a, &ta_corner);
            const int hit_b = corner_contact_time(start, move, radius, b, &tb_corner);
            if (hit_a && (!hit_b || !(tb_corner < ta_corner))) {
                have_candidate = 1;
                cand_point = *a;
                cand_time = ta_corner;
            } else if (hit_b) {
                have_candidate = 1;
                cand_point = *b;
                cand_time = tb_corner;
            }
        }

        if (have_candidate && cand_time < best) {
            best = cand_time;
            *hit = cand_point;
        }
    }

    if (best <= 1.0f) {
        *time_out = best;
        return 1;
    }
    return 0;
}

// Clamps each axis separately, so (2, 0.5, -3) against a box from 0 to 1 gives (1, 0.5, 0) and
// returns 0. A point on a face counts as inside. The result is written last, so it may be the same
// vector as point.
int box_closest_point(const vec3d *box_min, const vec3d *box_max, const vec3d *point, vec3d *result)
{
    const float lo[3] = {box_min->x, box_min->y, box_min->z};
    const float hi[3] = {box_max->x, box_max->y, box_max->z};
    const float p[3] = {point->x, point->y, point->z};
    float out[3];
    int inside = 1;
    for (int i = 0; i < 3; i++) {
        out[i] = p[i];
        if (out[i] < lo[i]) {
            out[i] = lo[i];
            inside = 0;
        } else if (out[i] > hi[i]) {
            out[i] = hi[i];
            inside = 0;
        }
    }
    result->x = out[0];
    result->y = out[1];
    result->z = out[2];
    return inside;
}

namespace {

// Determinant of the matrix with rows x, y, z.
float det3(const vec3d *x, const vec3d *y, const vec3d *z)
{
    vec3d c;
    vec3d_cross(&c, y, z);
    return vec3d_dot(x, &c);
}

}  // namespace

void lines_closest_params(const vec3d *p0, const vec3d *d0, const vec3d *p1, const vec3d *d1, float *s, float *t)
{
    vec3d n;
    vec3d_cross(&n, d0, d1);
    const float n2 = vec3d_mag_squared(&n);
    // The cutoff is absolute and n2 grows with the lengths of both directions, so very short
    // directions count as parallel even at right angles.
    if (n2 <= 1e-10f) {
        *s = FVI_FLOAT_MAX;
        *t = FVI_FLOAT_MAX;
        return;
    }

    // Each parameter is a determinant over n2. For p0 at the origin, d0 along x, p1 = (3, 2, 1)
    // and d1 along y, s is 3 and t is -2, giving the points (3, 0, 0) and (3, 0, 1).
    vec3d delta;
    vec3d_sub(&delta, p1, p0);
    *s = det3(&delta, d1, &n) / n2;
    *t = det3(&delta, d0, &n) / n2;
}
