/*
 * Shockwaves, each the instance of an object of type 10.
 */
#ifndef WEAPON_SHOCKWAVE_H
#define WEAPON_SHOCKWAVE_H

#include "globalincs/pstypes.h"
#include "object/object.h"

// Frees the shockwave slot of a shockwave object being deleted.
void shockwave_delete(object *obj);
// Draws one shockwave object.
void shockwave_render(object *obj);

#endif
