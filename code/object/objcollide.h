/*
 * Collision pairs: every couple of objects that could touch, with the
 * handler that tests them and the time of their next test.
 *
 * Invariant: the sum of all objects' pair counts is twice the number of live
 * pairs.
 */
#ifndef OBJECT_OBJCOLLIDE_H
#define OBJECT_OBJCOLLIDE_H

#include "globalincs/pstypes.h"
#include "object/object.h"

// Empties the live pairs and makes a fresh pool.
void obj_pairs_reset();
// Makes at most one pair of a and b (check_time -1: due at once; add_to_end
// 0: at the front of the live list).
void obj_add_pairs(object *a, object *b, int check_time, int add_to_end);
// Removes every live pair that names the object.
void obj_remove_pairs(object *obj);
// The per-frame collision pass over the live pairs.
void obj_check_all_collisions();
// Deletes weapons to make room in the weapon table; returns how many.
int collide_free_weapon_slots();

// Frees the collision-pair pool and sets its size to 0 (program shutdown).
void obj_pairs_free();

#endif
