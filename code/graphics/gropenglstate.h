/*
 * The OpenGL state cache: texture state, blend mode and depth mode of the
 * renderer. Every OpenGL drawing operation sets these three through
 * opengl_set_state, which touches OpenGL only for values that change.
 *
 * Invariants callers rely on:
 * - The cached values start at 0 and change only through opengl_set_state
 *   (and opengl_state_reset when the renderer starts again).
 * - The texture state goes through the installed callback; the blend and
 *   depth modes are applied here.
 */
#ifndef GRAPHICS_GROPENGLSTATE_H
#define GRAPHICS_GROPENGLSTATE_H

#include "globalincs/pstypes.h"

// Texture states.
#define OGL_TEXTURE_OFF 0
#define OGL_TEXTURE_LINEAR 1
#define OGL_TEXTURE_NEAREST_MIN 2

// Blend modes.
#define OGL_BLEND_NONE 0
#define OGL_BLEND_ADDITIVE 1
#define OGL_BLEND_ALPHA_ADDITIVE 2
#define OGL_BLEND_ALPHA 3
#define OGL_BLEND_ALPHA_INV_COLOR 4

// Depth modes.
#define OGL_ZBUFF_NONE 0
#define OGL_ZBUFF_READ 1
#define OGL_ZBUFF_WRITE 2
#define OGL_ZBUFF_FULL 3

typedef void (*opengl_texture_state_fn)(int texture_state);

// The cached values.
extern int GL_current_texture_state;
extern int GL_current_depth_mode;

// Installs the texture-state handler (null: texture states are ignored).
void opengl_set_texture_state_callback(opengl_texture_state_fn fn);

// Applies the three values, changing OpenGL only where they differ from the
// cached ones. A blend mode above 4 caches the value and enables blending
// without setting a function; a depth mode above 3 likewise for the test.
void opengl_set_state(int texture_state, int blend_mode, int depth_mode);

// The texture-state handler of the renderer: nothing when the state equals
// the cached one or is not 0, 1 or 2; otherwise applies it and caches it.
void opengl_set_texture_state(int texture_state);

// All three cached values back to 0 (OpenGL's own state after start-up).
void opengl_state_reset();

#endif
