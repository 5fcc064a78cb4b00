// Module state behind palman.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef PALMAN_PALMAN_INTERNAL_H
#define PALMAN_PALMAN_INTERNAL_H

#include "palman/palman.h"

// Name of the palette last loaded by palette_load (no extension; "default"
// at start) and its data.
extern char Palette_name[128];
extern ubyte Palette_loaded[768];
extern int Palette_loaded_flag;

// The colour cache, its palette's name ("none" at start) and checksum.
extern ubyte Palette_colour_cache[PALETTE_CACHE_SIZE];
extern char Palette_cache_name[128];
extern int Palette_cache_checksum;

// Upper-half mode of the last palette change: nearest-colour searches use
// only entries 128 to 254 while it is on and Palette_anim_flag is not set.
extern int Palette_upper_half;

// The current non-darkening colours (red, green, blue each) and their count.
extern int Palette_nondark_count;

// The list read from "pixels.tbl".
extern int Palette_nondark_default_count;

#endif
