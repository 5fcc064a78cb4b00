/*
 * Shockwaves of exploding weapons and ships.
 */
#ifndef WEAPON_SHOCKWAVE_H
#define WEAPON_SHOCKWAVE_H

#include "globalincs/pstypes.h"

// Level start: loads the default shockwave and clears the slots.
void shockwave_level_init();

// Pages in the shockwave types used in the level.
void shockwave_page_in();

// Level close: unloads the shockwave types.
void shockwave_level_close();

// Once per frame: grows every shockwave and applies its blast.
void shockwave_move_all(float frametime);

#endif
