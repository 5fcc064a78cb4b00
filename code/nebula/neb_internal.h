// State of the neb module that its own sources and its tests share;
// no other module includes this header.
#ifndef NEBULA_NEB_INTERNAL_H
#define NEBULA_NEB_INTERNAL_H

#include "nebula/neb.h"

extern char Neb2_bitmap_names[NEB2_MAX_BITMAPS][NEB2_NAME_LEN];
extern int Neb2_bitmap_count;
extern int Neb2_poof_count;

// --- Fog and mission values ---
extern ubyte Neb2_fog_color[3];        // red, green, blue
extern int Neb2_background_color[3];   // mode 3's answer to neb2_get_pixel
extern float Neb2_awacs;               // "+NebAwacs:"; -1 outside a nebula
extern int Neb2_skip_enabled;          // 0: nothing is hidden by the fog
// The range the last neb2_object_fog_amount used (neb2_get_fog_amount_at
// scales by it).
extern float Neb2_fog_near;

// --- The model-background capture (mode 2) ---
extern int Neb2_last_sample_size;  // -1 until the first capture
extern float Neb2_sample_scale_x;  // capture pixels per screen pixel
extern float Neb2_sample_scale_y;
// NEB2_SAMPLE_SIZE^2 pixels in the screen's pixel format (at most 4 bytes).
extern ubyte Neb2_capture[NEB2_SAMPLE_SIZE * NEB2_SAMPLE_SIZE * 4];

extern neb2_detail Neb2_detail_levels[NEB2_DETAIL_LEVELS];

// --- The poof grid ---
extern vec3d Neb2_grid_center;  // the grid's centre; follows the eye a slice at a time
extern int Neb2_last_poof;      // poof chosen last (0 .. 5)

#endif
