/*
 * Particles and particle emitters.
 */
#ifndef PARTICLE_PARTICLE_H
#define PARTICLE_PARTICLE_H

#include "globalincs/pstypes.h"

// Program shutdown: frees the particle batchers.
void particle_close();

// Level start: removes every particle and loads the built-in animations.
void particle_init();

// Ages, moves and removes particles.
void particle_move_all(float frametime);

// Level page-in of the particle animations.
void particle_page_in();

// Draws every particle.
void particle_render_all();

#endif
