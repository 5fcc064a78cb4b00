/*
 * Asteroid and debris fields.
 */
#ifndef ASTEROID_ASTEROID_H
#define ASTEROID_ASTEROID_H

#include "globalincs/pstypes.h"

// The console switch of the asteroid system: 1 at program start.
extern int Asteroids_enabled;

// Once at game start: reads "asteroid.tbl".
void asteroid_init();

#endif
