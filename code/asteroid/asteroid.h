/*
 * Asteroids and the mission's asteroid field, each asteroid the instance of
 * an object of type 13.
 *
 * Only the fields and operations other modules touch so far are laid out.
 */
#ifndef ASTEROID_ASTEROID_H
#define ASTEROID_ASTEROID_H

#include "globalincs/pstypes.h"
#include "object/object.h"

struct asteroid_field {
    int team;  // IFF team of the field's asteroids
};

extern asteroid_field Asteroid_field;

// Frees the record of an asteroid object being deleted.
void asteroid_delete(object *obj);
// The asteroid's step before it moves.
void asteroid_pre_move(object *obj);
// The asteroid's per-frame step after it moved.
void asteroid_process(object *obj);
// Draws one asteroid.
void asteroid_render(object *obj);

#endif
