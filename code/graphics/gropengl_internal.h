// State of the OpenGL renderer's window shared by its source and its tests
// only: no other module includes this header.
#ifndef GRAPHICS_GROPENGL_INTERNAL_H
#define GRAPHICS_GROPENGL_INTERNAL_H

#include "graphics/gropengl.h"

// The window mode: exactly one is set once the window exists; each
// transition sets one and clears the other two.
extern int fullscreen_done;
extern int windowed;
extern int minimised;
// 3 x 256 entries (red, green, blue): the ramp in effect when the window
// opened; null with -no_set_gamma or when it could not be allocated.
extern ushort *GL_saved_gamma_ramp;

#endif
