/*
 * Asteroid and debris fields.
 */
#ifndef ASTEROID_ASTEROID_H
#define ASTEROID_ASTEROID_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct object;
struct collision_info;

// The console switch of the asteroid system: 1 at program start.
extern int Asteroids_enabled;

// Once at game start: reads "asteroid.tbl".
void asteroid_init();

// After the mission is loaded: creates the field's asteroids.
void asteroid_create_field();

// Level end: frees every asteroid.
void asteroid_level_close();

// Level start: no asteroids.
void asteroid_level_init();

// Level page-in of the asteroid textures.
void asteroid_page_in();

// Nonzero when the other object touches the asteroid this frame; the hit
// point and the contact go out.
int asteroid_collision_test(object *asteroid_obj, object *other_obj, vec3d *hitpos, collision_info *info);

// Damages an asteroid.
void asteroid_hit(object *asteroid_obj, object *other_obj, const vec3d *hitpos, float damage);

#endif
