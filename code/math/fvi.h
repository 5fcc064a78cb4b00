/*
 * Intersection tests: rays, segments and moving spheres against planes,
 * spheres, boxes and polygons, the closest point of a box and the closest
 * approach of two lines.
 *
 * A ray parameter is a multiple of the given direction vector; the times of a
 * moving sphere are fractions of its movement (1 is the end of the move).
 * A polygon is a vertex count and an array of pointers to its vertices.
 * Nothing is allocated or kept between calls.
 */
#ifndef MATH_FVI_H
#define MATH_FVI_H

#include "math/vecmat.h"

// Largest finite float: the "no answer" value of the parallel cases.
#define FVI_FLOAT_MAX 3.4028235e38f

// One texture coordinate pair of a polygon vertex.
struct uv_pair {
    float u, v;
};

// Ray parameter t at which a sphere of radius travelling along the ray touches
// the plane (the radius moves the plane toward the side its normal faces);
// hit (may be null) = start + dir t. A ray parallel to the plane returns
// -FVI_FLOAT_MAX and sets every coordinate of hit to that value.
float ray_plane_intersect(vec3d *hit, const vec3d *plane_point, const vec3d *plane_normal, const vec3d *start,
                          const vec3d *dir, float radius);

// 1 when the segment start-end meets the sphere; hit = where it enters, or the
// start when the entry lies before the start or beyond the end. A zero-length
// segment hits when the start is inside.
int segment_sphere_intersect(vec3d *hit, const vec3d *start, const vec3d *end, const vec3d *centre,
                             float radius);
// As segment_sphere_intersect for the ray from start through point, without
// an end.
int ray_sphere_intersect(vec3d *hit, const vec3d *start, const vec3d *point, const vec3d *centre, float radius);

// 1 when the ray from start along dir meets the axis-aligned box; hit = the
// entry point (the start itself when it is inside).
int ray_box_intersect(const vec3d *box_min, const vec3d *box_max, const vec3d *start, const vec3d *dir,
                      vec3d *hit);

// 1 when point (assumed in the polygon's plane) lies inside the polygon,
// borders included. With uvl and both outputs given, the texture coordinates
// are interpolated at the point. Fewer than 3 vertices: 0.
int point_in_polygon(const vec3d *point, int count, const vec3d *const *verts, const vec3d *normal, float *u_out,
                     float *v_out, const uv_pair *uvl);

// A sphere of radius moving from start by move against the plane. Movement
// parallel to the plane: 0, nothing written. Otherwise entry_time gets the
// time the sphere starts touching and time_inside how long it touches; the
// result is 1 when it touches during the move; hit (the contact point on the
// plane) is written only when the contact begins within (0, 1).
int sphere_sweep_plane(vec3d *hit, const vec3d *start, const vec3d *move, float radius, const vec3d *normal,
                       const vec3d *plane_point, float *entry_time, float *time_inside);

// Earliest time in the move at which a sphere of radius moving from start by
// move touches an edge or corner of the polygon: 1 with time_out and hit (the
// contact point on the edge) written, else 0.
int sphere_sweep_polygon_edges(vec3d *hit, const vec3d *start, const vec3d *move, float radius, int count,
                               const vec3d *const *verts, float *time_out);

// result = point clamped into the box; returns 1 when no coordinate needed
// clamping (the point was inside).
int box_closest_point(const vec3d *box_min, const vec3d *box_max, const vec3d *point, vec3d *result);

// Parameters of the closest points p0 + s d0 and p1 + t d1 of two lines.
// Parallel lines give FVI_FLOAT_MAX for both.
void lines_closest_params(const vec3d *p0, const vec3d *d0, const vec3d *p1, const vec3d *d1, float *s, float *t);

#endif
