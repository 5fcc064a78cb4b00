// State of the particle module that its own sources and its tests share; no
// other module includes this header.
#ifndef PARTICLE_PARTICLE_INTERNAL_H
#define PARTICLE_PARTICLE_INTERNAL_H

#include "particle/particle.h"

#include <vector>

// The live particles in creation order.
extern std::vector<particle> Particles;
// 1 at program start; the console command "particles" switches it.
extern int particles_enabled;

#endif
