/*
 * Beam weapons.
 */
#ifndef WEAPON_BEAM_H
#define WEAPON_BEAM_H

#include "globalincs/pstypes.h"

struct obj_pair;
struct object;

// First per-frame beam pass, before the collision pass.
void beam_update_positions();
// Second per-frame beam pass, after the collision pass.
void beam_process_all();

// At program start: empties the beam free and used lists.
void beam_init();

// Level start: every beam record free.
void beam_level_init();

// Level end: empties both beam lists.
void beam_level_end();

// Draws every active beam.
void beam_render_all();

// 1 when the beam can never touch the other object: no pair is made.
int beam_pair_culled(object *beam_obj, object *other_obj);
// Pair handlers of a beam (first) and a ship, weapon, debris piece or
// asteroid: 1 drops the pair, 0 keeps it for the next frame.
int beam_collide_ship(obj_pair *pair);
int beam_collide_weapon(obj_pair *pair);
int beam_collide_debris(obj_pair *pair);
int beam_collide_asteroid(obj_pair *pair);

#endif
