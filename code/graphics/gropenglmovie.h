/*
 * The OpenGL side of full-screen movies (the renderer's gf_movie_* slots):
 * one texture for the movie being played, chosen, filled and drawn as a
 * single quad in screen coordinates, with the scale the player asks for.
 *
 * Invariants callers rely on:
 * - Only with the OpenGL renderer running; under any other renderer
 *   gr_opengl_movie_begin fails and the rest do nothing.
 * - gr_opengl_movie_begin and gr_opengl_movie_end pair: the end puts back
 *   the texture target, the texture units, the blend and depth state and
 *   the model-view matrix as the renderer had them.
 */
#ifndef GRAPHICS_GROPENGLMOVIE_H
#define GRAPHICS_GROPENGLMOVIE_H

#include "graphics/2d.h"

// Whether the rectangle-texture target is the one to use for movies: the
// extension is there and non-power-of-two textures are not.
bool opengl_movie_use_rectangle();

// Chooses the target, sizes and makes a texture for a w x h picture with no
// data, and sets the drawing state (units, lighting off, blending, depth
// off, linear filters, clamping). False when no texture can be made (the
// target and state are then put back already); *texture gets the
// texture's size and kind (all 0 without a texture).
bool gr_opengl_movie_begin(int w, int h, int pixels, gr_movie_texture *texture);
// Pushes the model-view matrix scaled by (s, s, z_scale); true when the
// picture is drawn scaled (false without a movie texture).
bool gr_opengl_movie_scale(float s, float z_scale);
// Replaces the w x h region at (0, 0) with rows of row_pixels pixels each
// (at least w) and draws it as one white quad with the far texture
// coordinates (u, v) over the screen rectangle given.
void gr_opengl_movie_draw(const void *data, int w, int h, int row_pixels, int left, int top, int right, int bottom,
                          float u, float v);
// Pops the scale, deletes the texture and restores the renderer's state.
void gr_opengl_movie_end();

#endif
