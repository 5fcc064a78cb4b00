/*
 * The OpenGL side of full-screen movies: one texture per movie, chosen,
 * filled and drawn as a single quad in screen coordinates, with the scale
 * the player asks for. Both movie players use it; nothing else does.
 *
 * Invariants callers rely on:
 * - Only with the OpenGL renderer running; under any other renderer
 *   opengl_movie_begin fails and the rest do nothing.
 * - opengl_movie_begin and opengl_movie_end pair: the end puts back the
 *   texture target, the texture units, the blend and depth state and the
 *   model-view matrix as the renderer had them.
 */
#ifndef GRAPHICS_GROPENGLMOVIE_H
#define GRAPHICS_GROPENGLMOVIE_H

#include "globalincs/pstypes.h"

// Pixel layouts of a movie texture: 3-byte blue-green-red rows, or 16-bit
// 1-5-5-5 pixels (alpha in bit 15) in blue-green-red-alpha order.
#define MOVIE_PIXELS_BGR24 0
#define MOVIE_PIXELS_BGRA5551 1

// One movie's texture and placement.
struct opengl_movie {
    uint texture;          // 0 = none
    int rectangle;         // 1 when the rectangle-texture target is used
    int tex_w, tex_h;      // texture size
    int pixels;            // MOVIE_PIXELS_*
    int scaled;            // 1 while the model-view matrix holds the scale
};

// Whether the rectangle-texture target is the one to use for movies: the
// extension is there and non-power-of-two textures are not.
bool opengl_movie_use_rectangle();

// Chooses the target, sizes and makes a texture for a w x h picture with no
// data, and sets the drawing state (units, lighting off, blending, depth
// off, linear filters, clamping). False (movie->texture 0) when no texture
// can be made; the target and state are then put back already.
bool opengl_movie_begin(opengl_movie *movie, int w, int h, int pixels);
// Pushes the model-view matrix scaled by (s, s, z_scale); marks it scaled.
void opengl_movie_scale(opengl_movie *movie, float s, float z_scale);
// Replaces the w x h region at (0, 0) with rows of row_pixels pixels each
// (at least w) and draws it as one white quad with the far texture
// coordinates (u, v) over the screen rectangle given.
void opengl_movie_draw(const opengl_movie *movie, const void *data, int w, int h, int row_pixels, int left, int top,
                       int right, int bottom, float u, float v);
// Pops the scale, deletes the texture and restores the renderer's state.
void opengl_movie_end(opengl_movie *movie);

#endif
