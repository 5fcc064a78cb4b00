/*
 * The shield gauges.
 */
#ifndef HUD_HUDSHIELD_H
#define HUD_HUDSHIELD_H

#include "globalincs/pstypes.h"

struct object;

// Shows a hit on one shield quadrant (-1: the hull).
void hud_shield_quadrant_hit(object *obj, int quadrant);

#endif
