/*
 * The wingman status gauge: one slot per ship of the player's wings.
 */
#ifndef HUD_HUDWINGMANSTATUS_H
#define HUD_HUDWINGMANSTATUS_H

#include "globalincs/pstypes.h"

// Flashes the gauge slot for 1400 ms (a ship with that slot was hit).
void hud_wingman_status_flash_slot(int wing_index, int wing_pos);

#endif
