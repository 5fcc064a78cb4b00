/*
 * Palette manager: the current 256-colour palette for 8-bit images, nearest
 * colour search and the non-darkening colours.
 */
#ifndef PALMAN_PALMAN_H
#define PALMAN_PALMAN_H

#include "globalincs/pstypes.h"

// The current palette (256 red, green, blue entries); the 2-D layer copies
// each new palette here before calling palette_changed.
extern ubyte Palette_current[768];

// Notice that a palette change starts; nothing to do.
void palette_begin_change();
// The palette in Palette_current changed under name (cut at its first ".");
// upper_half restricts nearest-colour searches. Returns 0 when the colour
// cache was not read, 1 when it was, or the unchanged checksum.
int palette_changed(const char *name, int upper_half);

// Reads "pixels.tbl" at start-up.
void palette_read_pixels_table();

#endif
