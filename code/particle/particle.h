/*
 * Particles and particle emitters.
 */
#ifndef PARTICLE_PARTICLE_H
#define PARTICLE_PARTICLE_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

// Particle types.
#define PARTICLE_DEBUG 0
#define PARTICLE_BITMAP 1
#define PARTICLE_FIRE 2
#define PARTICLE_SMOKE 3
#define PARTICLE_SMOKE2 4
#define PARTICLE_BITMAP_PERSISTENT 5

// A burst description, filled by the caller on its stack.
struct particle_emitter_info {
    int count_min, count_max;  // particles in the burst at full detail
    vec3d pos;                 // where every particle starts
    vec3d velocity;            // common to the whole burst
    float radius_min, radius_max;
    vec3d normal;           // central direction
    float normal_variance;  // each direction component moves by up to this either way
    float speed_min, speed_max;  // along the chosen direction, added to velocity
    float life_min, life_max;    // seconds
};

// What a caller fills to make one particle; a free particle has -1 in both
// attachment fields.
struct particle_spawn_info {
    vec3d pos;
    vec3d velocity;
    float lifetime;  // seconds; an animation of several frames plays once instead
    float radius;
    int type;
    int bitmap;
    float tracer_length;  // -1: no tracer
    short attached_objnum;
    int attached_sig;
    bool reverse;
};

// Appends one particle made from the record.
void particle_create_from_info(const particle_spawn_info *info);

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

// Emits a burst of particles of a type (bitmap for the bitmap types), thinned
// by the detail setting and by distance over range.
void particle_emit(const particle_emitter_info *pe, int type, int bitmap, float range);

#endif
