/*
 * The afterburner of ships.
 */
#ifndef SHIP_AFTERBURNER_H
#define SHIP_AFTERBURNER_H

#include "globalincs/pstypes.h"
#include "object/object.h"

// Engages the ship's afterburner when it has fuel.
void afterburner_start(object *obj);
// Disengages it; key_released tells that the player let go of the key.
void afterburner_stop(object *obj, int key_released);

// Level start of the afterburner sounds.
void afterburner_reset_level();

// The afterburner's per-frame step of a ship object.
void afterburner_process(object *obj, float frametime);

#endif
