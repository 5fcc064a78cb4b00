/*
 * Asteroids and the mission's asteroid field, each asteroid the instance of
 * an object of type 13.
 *
 * Only the fields and operations other modules touch so far are laid out.
 */
#ifndef ASTEROID_ASTEROID_H
#define ASTEROID_ASTEROID_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "object/object.h"

struct collision_info;

#define MAX_ASTEROIDS 256

struct asteroid_field {
    int team;  // IFF team of the field's asteroids
};

extern asteroid_field Asteroid_field;

// One live asteroid (only the fields read so far).
struct asteroid {
    int flags;       // 0x1 in use
    int objnum;
    int type_index;  // asteroid type; the generic sizes are 0, 1 and 2
    int variant;
    int break_up_time;  // timestamp; 0 = not dying
};

extern asteroid Asteroids[MAX_ASTEROIDS];
// The "asteroids" console switch: 0 turns the asteroid system off.
extern int Asteroids_enabled;

// Frees the record of an asteroid object being deleted.
void asteroid_delete(object *obj);
// The asteroid's step before it moves.
void asteroid_pre_move(object *obj);
// The asteroid's per-frame step after it moved.
void asteroid_process(object *obj);
// Draws one asteroid.
void asteroid_render(object *obj);
// Nonzero when the other object touches the asteroid this frame; writes the
// world hit point. With a collision record (ships) the contact is filled in.
int asteroid_collision_test(object *asteroid_obj, object *other_obj, vec3d *hitpos, collision_info *info);
// A hit by a weapon, a ship, a blast or a beam; other_obj and hitpos may be
// null.
void asteroid_hit(object *asteroid_obj, object *other_obj, const vec3d *hitpos, float damage);

#endif
