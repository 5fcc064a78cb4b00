// Module state behind hudshield.h, shared by the HUD's sources and its tests
// only: no other module includes this header.
#ifndef HUD_HUDSHIELD_INTERNAL_H
#define HUD_HUDSHIELD_INTERNAL_H

#include "hud/hudshield.h"

// The blinking of the player's and the current target's shield gauges.
extern hud_shield_hit_state Hud_player_shield_hits;
extern hud_shield_hit_state Hud_target_shield_hits;

// A registered icon name; an index outside the count gives null.
// For tests and tools: a read-out of module state.
const char *hud_shield_icon_name(int index);

#endif
