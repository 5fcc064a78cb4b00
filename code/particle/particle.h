/*
 * Particles and particle emitters: short-lived points in space drawn as
 * camera-facing textured quads, as streaks (tracers) or, for debugging, as
 * red spheres. Weapons, ships, debris, asteroids, the supernova and scripts
 * make them one at a time or in bursts.
 *
 * Invariants callers rely on:
 * - Particles keep their creation order; removal closes the gap and every
 *   live particle is aged exactly once per frame.
 * - Types outside 0..5 are refused by particle_create and never drawn.
 * - A particle attached to an object keeps its position in that object's
 *   frame, never moves by its own velocity and vanishes in the first frame
 *   after the object's slot changes hands.
 * - While particles are switched off (console "particles") nothing is
 *   created, aged or drawn.
 */
#ifndef PARTICLE_PARTICLE_H
#define PARTICLE_PARTICLE_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

#include <vector>

struct object;

// Particle types.
#define PARTICLE_DEBUG 0
#define PARTICLE_BITMAP 1
#define PARTICLE_FIRE 2
#define PARTICLE_SMOKE 3
#define PARTICLE_SMOKE2 4
#define PARTICLE_BITMAP_PERSISTENT 5
#define PARTICLE_NUM_TYPES 6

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

// One live particle.
struct particle {
    vec3d pos;       // world position, or in the attached object's frame
    vec3d velocity;  // world units per second
    float age;       // seconds lived
    float lifetime;  // seconds to live
    float radius;    // half-size of the quad, tracer width, sphere radius
    int type;
    int bitmap;            // first frame of the bitmap types
    int frame_count;       // of bitmap (0 when invalid); 1 for the other types
    float tracer_length;   // above 0: drawn as a streak this long; -1 none
    short attached_objnum; // -1 free
    int attached_sig;      // -1 free
    bool reverse;          // the built-in animation plays backwards
    int creation_index;    // live particles when it was appended: picks the mirroring
};

// Appends one particle made from the record (nothing while particles are
// off). Bitmap types with an animation of several frames live exactly one
// play of it.
void particle_create_from_info(const particle_spawn_info *info);

// One particle at pos with velocity, attached to objp when not null (pos is
// then in its frame). Types outside 0..5 make nothing. tracer_length is not
// used: the particle gets none.
void particle_create(const vec3d *pos, const vec3d *vel, float lifetime, float radius, int type, int bitmap = -1,
                     float tracer_length = -1.0f, const object *objp = nullptr, bool reverse = false);

// Program shutdown: frees the particle batchers.
void particle_close();

// Level start: removes every particle, loads the built-in animations still
// missing and makes their batchers.
void particle_init();

// Ages, moves and removes particles.
void particle_move_all(float frametime);

// Level page-in of the particle animations.
void particle_page_in();

// Draws every particle (after the objects, before beams and trails).
void particle_render_all();

// Emits a burst of particles of a type (bitmap for the bitmap types), thinned
// by the particle detail setting and, beyond 125 x range from the eye, by
// distance.
void particle_emit(const particle_emitter_info *pe, int type, int bitmap, float range);

// Removes every particle.
void particle_kill_all();

#endif
