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


// 1 while back-face culling is on (slot 45).
extern int GL_cull_enabled;

void gr_opengl_clear();
void gr_opengl_set_clear_color(int r, int g, int b);
void gr_opengl_set_clip(int x, int y, int w, int h, bool resize);
void gr_opengl_reset_clip();
void gr_opengl_set_bitmap(int handle, int alphablend_mode, int bitblt_mode, float alpha);
void gr_opengl_draw_bitmap_section(int x, int y, int w, int h, int sx, int sy, bool resize);
void gr_opengl_draw_alpha_bitmap(int x, int y, bool resize, bool mirror);
void gr_opengl_draw_alpha_bitmap_section(int x, int y, int w, int h, int sx, int sy, bool resize, bool mirror);
void gr_opengl_string(int x, int y, const char *text, bool resize);
void gr_opengl_gradient(int x1, int y1, int x2, int y2, bool resize);
void gr_opengl_circle(int x, int y, int diameter, bool resize);
void gr_opengl_curve(int x, int y, int radius, int direction);
void gr_opengl_line(int x1, int y1, int x2, int y2, bool resize);
void gr_opengl_vertex_line(const vertex *a, const vertex *b);
void gr_opengl_pixel(int x, int y, bool resize);
void gr_opengl_scaler(const vertex *a, const vertex *b);
void gr_opengl_flash(int r, int g, int b);
void gr_opengl_flash_alpha(int r, int g, int b, int a);
int gr_opengl_zbuffer_get();
int gr_opengl_zbuffer_set(int mode);
void gr_opengl_zbuffer_clear(bool on);
void gr_opengl_fog_set(int mode, int r, int g, int b, float fog_near, float fog_far);
void gr_opengl_set_cull(bool on);
void gr_opengl_set_fill_mode(int mode);
void gr_opengl_cross_fade(int bitmap1, int bitmap2, int x1, int y1, int x2, int y2, float pct);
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

// Clips the segment to the clip rectangle [left, right] x [top, bottom]
// with integer arithmetic. Returns 0 when it lies wholly outside.
int opengl_clip_line(int *x1, int *y1, int *x2, int *y2, int left, int top, int right, int bottom);

#endif
