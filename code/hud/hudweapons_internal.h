// Module state behind hudweapons.h, shared by the HUD's sources and its tests
// only: no other module includes this header.
#ifndef HUD_HUDWEAPONS_INTERNAL_H
#define HUD_HUDWEAPONS_INTERNAL_H

#include "hud/hudweapons.h"

// For tests and tools: forgets every loaded image and the variant, so that
// the next level start loads them again after the bitmap layer restarts.
void hud_weapon_gauges_reset();

#endif
