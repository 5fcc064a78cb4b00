// Module state behind 2d.h, shared by the screen layer's sources and its
// tests only: no other module includes this header.
#ifndef GRAPHICS_2D_INTERNAL_H
#define GRAPHICS_2D_INTERNAL_H

#include "graphics/2d.h"

// The slot names, in slot order ("" for the slots that have none).
extern const char *const gr_slot_names[GR_NUM_SLOTS];

// The next signature a palette or screen change hands out.
extern int gr_palette_signature_counter;
// 1 while the cursor may not be replaced.
extern int gr_cursor_locked;
// The focus state last passed to gr_activate.
extern int gr_last_activate;

// The palette as last given to gr_set_palette, and its name without
// extension.
extern ubyte gr_palette_copy[768];
extern char gr_palette_name[128];

// 1 when slot n (0..GR_NUM_SLOTS - 1) of the screen record is filled, 0 when it is null
// or n is out of range.
int gr_slot_is_filled(const screen_info *screen, int n);

#endif
