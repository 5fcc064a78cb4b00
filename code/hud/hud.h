/*
 * The HUD frame and its shared colours.
 */
#ifndef HUD_HUD_H
#define HUD_HUD_H

#include "globalincs/pstypes.h"
#include "graphics/2d.h"

// Light green (128, 255, 128) in the HUD's alpha level.
extern color Hud_bright_green;

// Keeps the warp-out indicator up for 1500 ms after an aborted warp-out.
void hud_subspace_notify_abort();
// Flashes a warning text ("Collision", "Evaded", ...) for ms milliseconds;
// a null text clears it.
void hud_start_text_flash(const char *text, int ms);

#endif
