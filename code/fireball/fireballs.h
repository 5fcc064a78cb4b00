/*
 * Fireballs: short-lived explosions and warp holes, each the instance of an
 * object of type 3.
 *
 * Only the fields and operations other modules touch so far are laid out.
 */
#ifndef FIREBALL_FIREBALLS_H
#define FIREBALL_FIREBALLS_H

#include "globalincs/pstypes.h"
#include "object/object.h"

#define MAX_FIREBALLS 200

struct fireball {
    int objnum;  // -1 = free slot
    int type;    // index into the fireball types
};

extern fireball Fireballs[MAX_FIREBALLS];

// 1 when the level needs the jump-portal warp effect.
extern int Ambrith_warp_used;

// Frees the fireball record of a fireball object being deleted.
void fireball_delete(object *obj);
// The fireball's step before it moves; it does nothing.
void fireball_process_pre(object *obj, float frametime);
// Lifetime and animation after the fireball moved.
void fireball_process_post(object *obj, float frametime);
// Draws one fireball object.
void fireball_render(object *obj);
// 1 when the fireball may be removed early to free an object slot.
int fireball_is_perishable(object *obj);
// Fraction 0..1 of the fireball's life still to run.
float fireball_life_left_fraction(object *obj);

// At program end: deletes the object of every fireball when the tables were
// read.
void fireball_close();

// Level end: deletes the object of every fireball.
void fireball_level_close();

// Level start: every fireball slot free (the first call reads the tables).
void fireball_level_init();

// Level page-in of the fireball animations.
void fireball_page_in();

#endif
