/*
 * The HUD frame and its shared colours.
 */
#ifndef HUD_HUD_H
#define HUD_HUD_H

#include "globalincs/pstypes.h"
#include "graphics/2d.h"

// Light green (128, 255, 128) in the HUD's alpha level.
extern color Hud_bright_green;

// Number of HUD brightness levels; level n stands for alpha 16 x (n + 1).
#define HUD_NUM_COLOR_LEVELS 16

// The base HUD colour (0..255 each; default green).
extern int Hud_color_red;
extern int Hud_color_green;
extern int Hud_color_blue;
// The base colour at each brightness level, alpha-blended.
extern color Hud_level_colors[HUD_NUM_COLOR_LEVELS];

// Keeps the warp-out indicator up for 1500 ms after an aborted warp-out.
void hud_subspace_notify_abort();

#endif
