/*
 * Screen capture of the OpenGL renderer: screenshots written as TGA files,
 * a saved copy of the whole screen held in a bitmap, numbered TGA frame
 * dumps, plain region reads, and the pixels under the mouse cursor that
 * the flip saves each frame so that a saved screen never shows the cursor.
 *
 * Invariants callers rely on:
 * - Screenshots, frame dumps and front-buffer region reads give a finished
 *   frame, cursor included, read from the back buffer just before a swap
 *   (the front buffer reads back blank on some drivers), and the flip reads
 *   it only while a capture wants it. A screenshot is of the frame the next
 *   flip finishes (written then), or at once of the last finished frame
 *   while one is kept (frame dumping, recent front reads). A frame dump call
 *   and a front read give the last finished frame once dumping or reading
 *   has been going for a flip; the first ones give the back buffer as
 *   drawn.
 * - TGA files are uncompressed 24-bit, bottom row first, blue-green-red.
 * - At most one saved screen exists; a second save fails until it is freed.
 * - Read-backs go through a pixel buffer object when use_pbo is set.
 */
#ifndef GRAPHICS_GRSCREENCAP_H
#define GRAPHICS_GRSCREENCAP_H

#include "globalincs/pstypes.h"

#define OGL_TGA_HEADER_SIZE 18
#define OGL_MOUSE_AREA_SIZE 32
// The longest screenshot path, terminator included.
#define OGL_SCREENSHOT_PATH_MAX 128

// Slot 27: writes "screenshots/<name>.tga" in the user folder (at the next
// flip unless a finished frame is kept, see above). Silent on any failure.
void gr_opengl_screenshot(const char *name);
// Slot 33: the bitmap handle of the saved screen, or -1.
int gr_opengl_save_screen();
// Slot 34: draws the saved screen (clears the screen without one).
void gr_opengl_restore_screen(int id);
// Slot 35: releases the saved screen.
void gr_opengl_free_screen(int id);
// Slots 36 to 38: frame dumps "frm%04d.tga" in "data", written in batches;
// each frame call keeps the last finished frame.
void gr_opengl_dump_frame_start(int first_frame, int frames_per_batch);
void gr_opengl_dump_frame();
void gr_opengl_dump_frame_stop();
// Slot 42: the top-left w x h pixels into data, bottom row first (1-5-5-5
// words at 16 bits per pixel, red-green-blue-alpha bytes at 32; nothing at
// other depths): of the back buffer, or with front set of the last finished
// frame (nothing then for a region larger than the screen).
void gr_opengl_get_region(int front, int w, int h, ubyte *data);

// Saves the 32 x 32 pixels under the cursor at (x, y) (from the flip).
void opengl_save_mouse_area(int x, int y, int w, int h);
// The flip's start: the saved mouse area belongs to the previous frame.
void opengl_mouse_area_frame_start();
// Writes the pending batch of frame dumps.
void opengl_flush_frame_dump();
// From the flip, just before the swap: keeps the finished frame when a
// capture wants it and writes the screenshots waiting for it.
void opengl_capture_finished_frame();
// At exit: releases the buffer objects and memory of the mouse area and of
// the last finished frame.
void opengl_screencap_shutdown();

// The next numbered screenshot through the renderer's screenshot slot:
// "screen0000" on, the count kept in the settings file's "ScreenshotNum"
// (read at the first one; a stored count past 9999 starts at 0, and the
// count wraps after 9999 with a warning). Without a slot only the count moves.
void gr_save_next_screenshot();

// Fills the 18-byte header of an uncompressed 24-bit TGA of w x h.
void opengl_make_tga_header(ubyte *header, int w, int h);

#endif
