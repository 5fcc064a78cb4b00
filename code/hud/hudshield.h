/*
 * Shield gauges: the player's and the target's shield icons and the flashes
 * of the quadrants that take hits.
 */
#ifndef HUD_HUDSHIELD_H
#define HUD_HUDSHIELD_H

#include "globalincs/pstypes.h"

struct object;

// Records a hit on a shield quadrant (0..3) or the hull (-1) of the object for
// the gauge flashes.
void hud_shield_quadrant_hit(object *objp, int quadrant);

#endif
