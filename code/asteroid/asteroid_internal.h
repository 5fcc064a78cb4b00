// Module state behind asteroid.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef ASTEROID_ASTEROID_INTERNAL_H
#define ASTEROID_ASTEROID_INTERNAL_H

#include "asteroid/asteroid.h"

// Circular list (sentinel) of the asteroid objects, in creation order.
extern asteroid_obj Asteroid_obj_list;
// The big ship asteroids are thrown at (-1 none).
extern int Asteroid_throw_objnum;
// The asteroids in use.
extern int Num_asteroids;
// The timestamp of the next throw at the big ship.
extern int Next_asteroid_throw;

#endif
