/*
 * Ship effects: warp-in and warp-out.
 */
#ifndef SHIP_SHIPFX_H
#define SHIP_SHIPFX_H

#include "globalincs/pstypes.h"
#include "object/object.h"

// Starts the warp-out of a ship object.
void shipfx_start_warp_out(object *objp);

// Per frame from the simulation: the fire lights of the ship effects.
void shipfx_fire_light_frame(float frametime);

// Level start: empties the list of ships breaking up.
void shipfx_split_level_init();

// Level start: forgets the player's engine-wash sound.
void shipfx_engine_wash_level_init();

#endif
