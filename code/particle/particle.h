/*
 * Particles and particle emitters.
 */
#ifndef PARTICLE_PARTICLE_H
#define PARTICLE_PARTICLE_H

#include "globalincs/pstypes.h"

// Program shutdown: frees the particle batchers.
void particle_close();

#endif
