/*
 * The polygon and line clipper of the software 3-D path, with its pool of
 * temporary vertices.
 *
 * Invariants callers rely on:
 * - Planes are visited in the order left, right, bottom, top, user; a point
 *   made by clipping lies exactly on its plane and carries fresh clip codes.
 * - Temporary points carry PF_TEMP_POINT; whoever ends up holding one gives
 *   it back with clip_free_temp_point. The pool starts with
 *   CLIP_POOL_BLOCK points and grows by whole blocks when a drawing needs
 *   more at once; points never move, so pointers to them stay valid.
 * - A source list given to clip_plane or clip_polygon needs room for two
 *   entries past its vertices; a destination list for 1.5 times the
 *   vertices, per plane, plus two.
 */
#ifndef RENDER_3DCLIPPER_H
#define RENDER_3DCLIPPER_H

#include "render/3d.h"

// Points added to the pool at a time; the pool's first block.
#define CLIP_POOL_BLOCK 25

// The OR and the AND of the clip codes of a list of vertices.
struct clip_code_pair {
    ubyte cc_or;
    ubyte cc_and;
};

// Hands out a free temporary point (growing the pool when none is free),
// cleared, with only PF_TEMP_POINT set.
vertex *clip_get_temp_point();
// Gives a temporary point back. A point without PF_TEMP_POINT, or a call with
// nothing in use, is refused with a developer warning.
void clip_free_temp_point(vertex *p);

// A new temporary point where the segment from on_pnt (inside) to off_pnt
// (outside) meets the plane of plane_flag (one CC_OFF_ bit); texture
// coordinates and colours are interpolated as tmap_flags ask.
vertex *clip_edge(int plane_flag, const vertex *on_pnt, const vertex *off_pnt, int tmap_flags);
// Clips the polygon src[0 .. *nv - 1] against one plane into dest; returns
// the new count (also stored in *nv) and fills *codes from the vertices
// written. Outside temporary points of src go back to the pool.
int clip_plane(int plane_flag, vertex **src, vertex **dest, int *nv, clip_code_pair *codes, int tmap_flags);
// Clips against every plane in codes->cc_or, stopping early once everything
// lies off one plane (cc_and non-zero). Returns src or dest, whichever holds
// the result; *nv and *codes describe it.
vertex **clip_polygon(vertex **src, vertex **dest, int *nv, clip_code_pair *codes, int tmap_flags);
// Clips the segment *p0 - *p1 in place against the planes in codes_or; a
// replaced temporary endpoint goes back to the pool. When the segment lies
// wholly off a plane the points are left sharing that plane's bit.
void clip_line(vertex **p0, vertex **p1, ubyte codes_or, int tmap_flags);

#endif
