/*
 * Weapon classes and live weapons.
 */
#ifndef WEAPON_WEAPON_H
#define WEAPON_WEAPON_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct object;

// Once at start-up: reads, sorts and finishes the weapon classes, then resets
// the live weapons.
void weapon_init();

// Frees what the weapon classes own (game shutdown).
void weapon_close();

// Level start: clears the missile list and resets swarm, corkscrew, EMP
// and trails.
void weapon_level_init();

// Pages in what the weapon classes used in the level need.
void weapon_page_in();

// The weapon hits hit_obj (null: nothing) at pos: explosion, sound,
// shockwave or area damage; the weapon is marked dead.
void weapon_impact(object *weapon_obj, object *hit_obj, const vec3d *pos);

// The damage multiplier of a weapon against a ship (1 by default).
float weapon_get_damage_scale(int weapon_class, const object *weapon_obj, const object *target_obj);

// Creates a weapon: its object number, -1 when none could be made.
int weapon_create(const vec3d *pos, const matrix *orient, int weapon_class, int parent_objnum, int group = -1, int is_locked = 0, int flags = 0);

#endif
