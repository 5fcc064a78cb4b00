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

// Level start: loads the default shockwave and clears the slots.
void shockwave_level_init();

// Pages in the shockwave types used in the level.
void shockwave_page_in();

// Level close: unloads the shockwave types.
void shockwave_level_close();

// Once per frame: grows every shockwave and applies its blast.
void shockwave_move_all(float frametime);

#endif
