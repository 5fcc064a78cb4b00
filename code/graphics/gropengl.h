/*
 * The OpenGL renderer: opens the window and the OpenGL context through SDL,
 * checks the driver, fills the renderer table of gr_screen and owns the
 * state all OpenGL parts share (window mode, saved gamma ramp, capability
 * values, the flip). No other module calls OpenGL.
 *
 * Invariants callers rely on:
 * - opengl_initialised is 1 between a successful gr_opengl_init and the
 *   clean-up; the flip and the clean-up do nothing outside that span.
 * - The window is in exactly one mode (full screen, windowed, minimised)
 *   once it exists; each transition leaves it in one.
 * - Every SDL window call of the mode switches runs under the OS mutex.
 * - Failures to open the display, an old driver and a missing required
 *   extension are fatal; full screen, iconify and gamma are not.
 */
#ifndef GRAPHICS_GROPENGL_H
#define GRAPHICS_GROPENGL_H

#include "globalincs/pstypes.h"

// The OpenGL version the renderer needs at least.
#define OGL_REQUIRED_MAJOR 1
#define OGL_REQUIRED_MINOR 1

// Fog methods.
#define OGL_FOG_STANDARD 1
#define OGL_FOG_COORDINATES 2

extern int opengl_initialised;
extern int GL_max_elements_indices;
extern int use_vbo;
extern int use_pbo;
extern int opengl_fog_method;

// Starts the renderer for the size, depth and mode already in gr_screen and
// fills the renderer table. Ends the program when no display can be opened,
// the driver is older than 1.1 or a required extension is missing.
void gr_opengl_init();
// Opens the window with an OpenGL context. 0 on success, 1 on failure.
int gr_opengl_set_video_mode();
// Stores the OpenGL operations in the renderer table.
void gr_opengl_fill_table();
// Shuts the renderer down (by gr_close, and by gr_init before a restart);
// nothing when it is not running.
void gr_opengl_cleanup();
// At process exit: frees what the renderer keeps for the whole run.
void gr_opengl_shutdown();
// The application gained (1) or lost (0) the focus.
void gr_opengl_activate(int active);
// Window-mode switches (see the invariants).
void opengl_go_fullscreen();
void opengl_go_windowed();

// Slot 3: draws the cursor (and the profiler bars), swaps the buffers and
// starts the texture cache's next frame. Nothing when not initialised.
void gr_opengl_flip();
// Slot 39: stores the gamma and applies it through the display's ramp.
void gr_opengl_set_gamma(float gamma);

// The ramp for a gamma relative to the saved ramp (null: the identity):
// gamma <= 0 or not a number gives zeros; exactly 1.0 gives the saved ramp;
// otherwise entry i = clamp(2 x g(i) - saved[i]) with g(i) = 65535 x
// (i / 255) ^ (1 / gamma). out holds 3 x 256 entries.
void opengl_make_gamma_ramp(float gamma, const ushort *saved, ushort *out);

// Parses "major.minor" at the start of a version string. Returns 1 when the
// version is at least 1.1; the numbers are stored either way (0, 0 when they
// cannot be read).
int opengl_version_is_supported(const char *version, int *major, int *minor);

// Consumes every pending OpenGL error and returns how many there were.
int opengl_check_for_errors();

#endif
