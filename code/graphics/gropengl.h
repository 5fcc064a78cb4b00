/*
 * The OpenGL renderer: opens the window and fills the renderer table of
 * gr_screen. No other module calls OpenGL.
 */
#ifndef GRAPHICS_GROPENGL_H
#define GRAPHICS_GROPENGL_H

#include "globalincs/pstypes.h"

// Starts the renderer for the size, depth and mode already in gr_screen and
// fills the renderer table. Ends the program when no display can be opened.
void gr_opengl_init();
// Shuts the renderer down (by gr_close, and by gr_init before a restart).
void gr_opengl_cleanup();
// The application gained (1) or lost (0) the focus.
void gr_opengl_activate(int active);

#endif
