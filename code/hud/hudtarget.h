/*
 * Targeting: what the player can see and target.
 */
#ifndef HUD_HUDTARGET_H
#define HUD_HUDTARGET_H

#include "globalincs/pstypes.h"

struct object;

// 1 when the player cannot see the object on the sensors; 0 for a null one.
int hud_target_hidden_from_sensors(const object *objp);

#endif
