/*
 * Trails: fading ribbons drawn behind moving points (weapon trails, ship
 * contrails and afterburner trails).
 *
 * Invariants callers rely on:
 * - A trail keeps at most TRAIL_MAX_POINTS - 1 points in a ring of
 *   TRAIL_MAX_POINTS slots; adding to a full ring drops the oldest point.
 * - The owner holds its trail pointer only while it lives: after
 *   trail_object_died the trail fades out and trail_move_all frees it, and
 *   trail_free_all frees every trail at once.
 */
#ifndef WEAPON_TRAILS_H
#define WEAPON_TRAILS_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "weapon/weapon.h"

#define TRAIL_MAX_POINTS 128

struct trail {
    int tail;  // oldest live point
    int head;  // next slot to write; live points run from tail to head - 1
    vec3d pos[TRAIL_MAX_POINTS];
    float val[TRAIL_MAX_POINTS];  // age as a fraction of max_life; above 1.0 dead
    ubyte object_is_dead;
    int next_point_stamp;
    trail_params info;
    trail *next;
};
typedef trail trail_record;

// A new empty trail at the front of the list, or null on a standalone server
// or while weapon trails are switched off in the detail settings.
trail *trail_create(const trail_params *params);
// Appends a point of age 0; a full ring drops its oldest point.
void trail_add_segment(trail *trailp, const vec3d *pos);
// Moves the newest point (slot head - 1, wrapping) to pos.
void trail_set_segment(trail *trailp, const vec3d *pos);
// True when the point interval is set and has run out.
bool trail_stamp_elapsed(const trail *trailp);
// Starts the next point interval.
void trail_set_stamp(trail *trailp);
// The owner is gone: the trail fades out and is then freed.
void trail_object_died(trail *trailp);

// Level start: forgets every trail (the list is empty, count 0).
void trail_init();
// Frees every trail (level close).
void trail_free_all();

// Once per frame: ages the trail points and frees faded trails whose owner
// is gone.
void trail_move_all(float frametime);

// Draws every trail (after the beams), each as one textured strip.
void trail_render_all();

#endif
