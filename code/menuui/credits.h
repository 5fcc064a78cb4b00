/*
 * The credits screen: the credits text scrolling upward through a clipped
 * rectangle beside a slide show of cross-faded pictures, with its own music.
 *
 * Invariants callers rely on:
 * - The text is rebuilt on every visit; without "credits.tbl" it is the one
 *   line "No credits available.".
 * - Table lines are taken as text (never as formats), at most 511 characters
 *   each, accented Latin-1 letters mapped to the font's code page.
 * - Main thread only.
 */
#ifndef MENUUI_CREDITS_H
#define MENUUI_CREDITS_H

#include "globalincs/pstypes.h"

#include <string>

#define CREDITS_NUM_IMAGES 46
#define CREDITS_IMAGE_TIME 9.0f
#define CREDITS_SCROLL_RATE 15.0f
#define CREDITS_FAST_SCROLL_RATE 60.0f
#define CREDITS_MAX_LINE 511

// Opens the credits screen (enter function of its state).
void credits_init();
// One frame of the credits screen; frametime in seconds.
void credits_do_frame(float frametime);
// Closes the credits screen (leave function of its state).
void credits_close();

// Acts on button n (0..4): 1 when the screen is being left.
int credits_button_pressed(int n);

// The credits text built from "credits.tbl" (the built-in block first, the
// lines wrapped at width pixels of the current font), with the accented
// letters mapped; the fixed "No credits available." when the table does not
// open.
std::string credits_build_text(int width);
// Replaces each accented Latin-1 letter the font knows by its code-page
// code, in place.
void credits_map_characters(std::string &text);

#endif
