/*
 * Weapon trails.
 */
#ifndef WEAPON_TRAILS_H
#define WEAPON_TRAILS_H

#include "globalincs/pstypes.h"

// Frees every trail (level close).
void trail_free_all();

// Once per frame: ages the trail points and removes dead trails.
void trail_move_all(float frametime);

// Draws every trail (after the beams).
void trail_render_all();

#endif
