/*
 * The weapon gauges of the HUD: the lines of the player's primary and
 * secondary banks (primaries first, then secondaries).
 */
#ifndef HUD_HUDWEAPONS_H
#define HUD_HUDWEAPONS_H

#include "globalincs/pstypes.h"

// Flashes weapon line `line` (the bank that cannot fire); lines above 6 are
// ignored.
void hud_start_weapon_flash(int line);

#endif
