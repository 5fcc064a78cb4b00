/*
 * Laser glows: a textured bar between two points, its ends of their own
 * widths, always seen from the side. Drawn with the current bitmap; the
 * "lasers" console switch turns all of them off and on.
 *
 * Invariants callers rely on:
 * - Nothing is drawn while the switch is off; laser_draw then returns 0.
 * - The render flags given are passed on to the renderer with the bits the
 *   glow needs added.
 */
#ifndef RENDER_3DLASER_H
#define RENDER_3DLASER_H

#include "math/vecmat.h"

// Draws a laser from p0 (width w0) to p1 (width w1), world points, cut to
// max_len pixels on screen when max_len is above 1. On the hardware path with
// TMAP_HTL_3D_UNLIT this is laser_draw_htl in white. Returns the view depth
// to sort the laser by, 0 when nothing was drawn.
float laser_draw(const vec3d *p0, float w0, const vec3d *p1, float w1, int tmap_flags, float max_len);
// The hardware-path form: a world-space quad turned toward the eye, reaching
// half a width past each end, in colour (r, g, b). Returns the z coordinate
// of the midpoint of p0 and p1.
float laser_draw_htl(const vec3d *p0, float w0, const vec3d *p1, float w1, int r, int g, int b, int tmap_flags);

#endif
