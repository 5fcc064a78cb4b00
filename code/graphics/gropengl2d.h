/*
 * The OpenGL operations behind the screen-space slots of the renderer
 * table: clear, clip, bitmaps and sections, alpha-only bitmaps, text, lines,
 * gradients, circles, arcs, pixels, flashes, depth-buffer switches, fog,
 * culling, fill mode, cross-fades, the clear colour, the scaler and the
 * polygon slot.
 *
 * Invariants callers rely on:
 * - Operations with a resize flag work in base-resolution units when the
 *   screen has a base resolution and resize is asked for (or a render
 *   target is active), and clip against the matching copy of the clip
 *   rectangle; lines, bitmaps and text are clipped on the processor,
 *   polygons by the scissor rectangle.
 * - OpenGL state changes only through opengl_set_state.
 */
#ifndef GRAPHICS_GROPENGL2D_H
#define GRAPHICS_GROPENGL2D_H

#include "graphics/2d.h"

// Slot 13: fills the colour buffer with the clear colour.
void gr_opengl_clear();
// Slot 50: sets the clear colour (components clamped to 0..255).
void gr_opengl_set_clear_color(int r, int g, int b);
// Slot 10: clip window and scissor rectangle (see gr_apply_clip).
void gr_opengl_set_clip(int x, int y, int w, int h, bool resize);
// Slot 11: the clip window becomes the whole screen; scissor off.
void gr_opengl_reset_clip();
// Slot 12: stores the current bitmap, its blend and bitblt modes and alpha.
void gr_opengl_set_bitmap(int handle, int alphablend_mode, int bitblt_mode, float alpha);
// Slot 14: the w x h piece at (sx, sy) of the current bitmap at (x, y).
// Nothing when clipped away or when the texture cannot be set.
void gr_opengl_draw_bitmap_section(int x, int y, int w, int h, int sx, int sy, bool resize);
// Slots 15 and 16: the current alpha-only bitmap (or a piece of it) in the
// current colour; nothing unless that colour is an alpha colour.
void gr_opengl_draw_alpha_bitmap(int x, int y, bool resize, bool mirror);
void gr_opengl_draw_alpha_bitmap_section(int x, int y, int w, int h, int sx, int sy, bool resize, bool mirror);
// Slot 17: text in the current font and colour; x = 0x8000 centres each
// line. Nothing without a current font or with an empty text.
void gr_opengl_string(int x, int y, const char *text, bool resize);
// Slot 18: a line fading from the colour's alpha at (x1, y1) to 0 (a plain
// line without an alpha colour).
void gr_opengl_gradient(int x1, int y1, int x2, int y2, bool resize);
// Slot 19: a filled circle of horizontal spans.
void gr_opengl_circle(int x, int y, int diameter, bool resize);
// Slot 20: a quarter arc of radius inside the square at (x, y), always in
// base units; direction 0 to 3 picks the quarter, others draw nothing.
void gr_opengl_curve(int x, int y, int radius, int direction);
// Slot 21: a clipped line in the current colour; a point when both ends
// meet.
void gr_opengl_line(int x1, int y1, int x2, int y2, bool resize);
// Slot 22: a line between two projected vertices (screen units).
void gr_opengl_vertex_line(const vertex *a, const vertex *b);
// Slot 23: one pixel (a line from the point to itself).
void gr_opengl_pixel(int x, int y, bool resize);
// Slot 24: the current bitmap stretched between two projected corners.
void gr_opengl_scaler(const vertex *a, const vertex *b);
// Slots 8 and 9: a colour over the clip rectangle (components clamped;
// nothing for black).
void gr_opengl_flash(int r, int g, int b);
void gr_opengl_flash_alpha(int r, int g, int b, int a);
// Slots 30 to 32: the depth-buffer mode (0 until cleared on), a new mode
// (returns the previous one), and clearing it on (mode 3) or off.
int gr_opengl_zbuffer_get();
int gr_opengl_zbuffer_set(int mode);
void gr_opengl_zbuffer_clear(bool on);
// Slot 43: linear fog (mode 0 off) with its colour and range.
void gr_opengl_fog_set(int mode, int r, int g, int b, float fog_near, float fog_far);
// Slot 45: back-face culling on or off.
void gr_opengl_set_cull(bool on);
// Slot 90: mode 1 draws polygons as outlines, others fill them.
void gr_opengl_set_fill_mode(int mode);
// Slot 46: bitmap 1 fading out at (x1, y1) while bitmap 2 fades in at
// (x2, y2), by pct.
void gr_opengl_cross_fade(int bitmap1, int bitmap2, int x1, int y1, int x2, int y2, float pct);
// Slot 26: a polygon of count vertices under the texture-map flags: the
// hardware path for 3-D vertices, else the screen path.
void gr_opengl_draw_polygon(int count, vertex **list, int flags);

// Blend, depth, colour and texture type of a polygon (both polygon paths,
// the scaler and the vertex buffers). is_scaler selects read-only depth.
void opengl_set_polygon_state(int flags, int is_scaler, int *texture_type, ubyte *r, ubyte *g, ubyte *b,
                              ubyte *alpha);

// The second, specular pass of a polygon: bind the shine map additively with
// depth writes off and an equal depth test; the end restores the material
// and the state.
void opengl_start_specular_pass();
void opengl_end_specular_pass();

// Clips a destination rectangle (x, y, w, h) showing the piece at (sx, sy)
// of a bw x bh bitmap to [left, right] x [top, bottom]: edges cut on the
// left or top move the source offsets with them, negative source offsets
// move the destination, and the size is cut to the bitmap. False when
// nothing is left.
bool opengl_clip_section(int left, int top, int right, int bottom, int bw, int bh, int *x, int *y, int *w, int *h,
                         int *sx, int *sy);

// Clips the segment to the clip rectangle [left, right] x [top, bottom]
// with integer arithmetic. Returns 0 when it lies wholly outside.
int opengl_clip_line(int *x1, int *y1, int *x2, int *y2, int left, int top, int right, int bottom);

#endif
