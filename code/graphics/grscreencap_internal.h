/*
 * Screen-capture state shared with its tests: the screenshot count, -1
 * until it is read from the settings file, and the saved screen.
 */
#ifndef GRAPHICS_GRSCREENCAP_INTERNAL_H
#define GRAPHICS_GRSCREENCAP_INTERNAL_H

#include "graphics/grscreencap.h"

extern int Screenshot_num;

// The saved screen's pixels (top row first, blue-green-red-alpha), null
// when none is saved.
const ubyte *opengl_saved_screen_pixels();

#endif
