/*
 * Frame-section profiler ("-timerbar"): measures how each frame's time
 * divides between numbered sections and draws it as coloured bars at the
 * top of the screen before the buffers are swapped.
 *
 * Invariants callers rely on:
 * - Sections are numbered 0 to OGL_PROFILE_SECTIONS - 1; everything outside
 *   an open section counts as section 0. Opens nest at most
 *   OGL_PROFILE_STACK_DEPTH deep; deeper opens are ignored.
 * - Times are counts of the high-resolution counter (microseconds).
 */
#ifndef GRAPHICS_GRPROFILE_H
#define GRAPHICS_GRPROFILE_H

#include "globalincs/pstypes.h"

#define OGL_PROFILE_SECTIONS 20
#define OGL_PROFILE_STACK_DEPTH 100
// Bar units per row, and the divisor from counter ticks to bar units.
#define OGL_PROFILE_ROW_UNITS 480
#define OGL_PROFILE_TICKS_PER_UNIT 90

// Draws one bar: section number, then x, y, width and height as fractions
// of the screen.
typedef void (*opengl_profile_bar_fn)(int section, float x, float y, float w, float h);

// Installs the bar drawer (null: nothing is drawn).
void opengl_profile_set_callback(opengl_profile_bar_fn fn);
// Opens a section (-1 keeps the current one).
void opengl_profile_push(int section);
// Closes the innermost open section.
void opengl_profile_pop();
// Draws this frame's bars through the callback and clears the times.
void opengl_profile_draw();
// Starts the next frame's measurement.
void opengl_profile_frame_start();
// The renderer's bar drawer.
void opengl_profile_draw_bar(int section, float x, float y, float w, float h);

// Lays out the given section times (ticks) as bars through fn, without
// touching the profiler's own state.
void opengl_profile_layout(const int64_t *times, opengl_profile_bar_fn fn);

// The colour of a section's bar (components as given, before clamping).
void opengl_profile_section_color(int section, float *r, float *g, float *b);

#endif
