/*
 * Palette manager: the current 256-colour palette for 8-bit images, the
 * nearest palette index of a colour (with a 64 x 64 x 64 cache), the
 * non-darkening colours of "pixels.tbl", and the ".clr" colour cache files.
 *
 * Invariants callers rely on:
 * - Palettes are 768 bytes: 256 entries of red, green, blue.
 * - palette_find never returns entry 255.
 * - The non-darkening list holds at most PALETTE_MAX_NONDARK colours; the
 *   list read from "pixels.tbl" is kept apart so it can be put back after a
 *   caller installed another one.
 * - Main thread only.
 */
#ifndef PALMAN_PALMAN_H
#define PALMAN_PALMAN_H

#include "globalincs/pstypes.h"

#define PALETTE_MAX_NONDARK 10
// Colour cache: one byte per (red / 4, green / 4, blue / 4) cell.
#define PALETTE_CACHE_SIDE 64
#define PALETTE_CACHE_SIZE (PALETTE_CACHE_SIDE * PALETTE_CACHE_SIDE * PALETTE_CACHE_SIDE)
// Cache cell value of a colour not looked up yet.
#define PALETTE_CACHE_UNKNOWN 255

// The current palette; the 2-D layer copies each new palette here before it
// calls palette_changed.
extern ubyte Palette_current[768];

// Set by screens around drawing their pictures and animations: switches the
// upper-half mode off while set.
extern int Palette_anim_flag;

// Notice that a palette change starts; nothing to do.
void palette_begin_change();

// The palette in Palette_current changed under name (cut at its first ".");
// upper_half is the new upper-half mode. Returns the checksum when it equals
// the last one (nothing else changes); otherwise clears the colour cache and
// returns 1 when a matching ".clr" file was read into it, else 0.
int palette_changed(const char *name, int upper_half);

// Loads the palette of name (cut at its first "."): the palette of a PCX file
// of that name, else the raw 6-bit palette file of that name (fatal when
// missing), and makes it current through gr_set_palette.
void palette_load(const char *name);

// Makes the loaded palette current again (a copy is passed) and returns what
// gr_set_palette returns; 0 when no palette was loaded.
int palette_restore();

// Nearest palette index of a colour (components clamped to 0-255); the answer
// is cached per 4 x 4 x 4 cell unless the colour is non-darkening.
int palette_find(int r, int g, int b);

// 1 when the colour is in the current non-darkening list, else 0.
int palette_is_nondarkening(int r, int g, int b);

// Installs count colours (red, green, blue bytes; count clamped to 0-10) as
// the current non-darkening list. A null list installs none.
void palette_set_nondarkening_list(const ubyte *list, int count);

// Makes the list read from "pixels.tbl" current again.
void palette_use_default_nondarkening_list();

// Reads "pixels.tbl" ("+ND" red green blue entries until "#END") into the
// default list and makes it current. A missing or broken table leaves no
// colours.
void palette_read_pixels_table();
// Installs a list of count non-darkening colours (red, green, blue bytes;
// at most 10) for the next image conversions.
void palette_set_nondarkening_list(const ubyte *colors, int count);
// Makes the list read from "pixels.tbl" current again.
void palette_use_default_nondarkening_list();

// Reads "<name>.clr" from the cache folder into the colour cache when it
// belongs to the current palette. 1 when read, 0 otherwise (the cache then
// holds no answers).
int palette_read_cache(const char *name);

// The 16-bit running checksum of the 768-byte palette the caches compare.
int palette_checksum(const ubyte *palette);

#endif
