/*
 * Swarm missiles: the weave records of swarm missiles in flight, the ships'
 * and turrets' swarm volleys, and the turret volley records.
 *
 * Invariants callers rely on:
 * - A weapon's swarm_index names a record in use, or is -1 (the missile
 *   then homes as an ordinary missile).
 * - A turret's turret_swarm_index names a record in use whose turret is that
 *   turret, or is -1; the owning ship's turret_swarm_count counts them.
 */
#ifndef WEAPON_SWARM_H
#define WEAPON_SWARM_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct object;
struct ship_subsys;

#define MAX_SWARM_MISSILES 50
#define MAX_TURRET_SWARM_INFO 50

#define SWARM_IN_USE 0x1
#define SWARM_POSITIVE_PATH 0x2  // side: while clear, the pattern offsets are negated

#define SWARM_DEFAULT_COUNT 4
#define SWARM_STRAIGHT_DIST 300.0f   // closer than this, a missile flies straight in
#define SWARM_FAR_POINT_DIST 10000.0f
#define SWARM_HOMING_AGE 0.5f        // seconds before a missile starts to weave on its target
#define SWARM_PRUNE_MS 5000

struct swarm_state {
    int flags;
    int next_change;      // timestamp of the next course change
    vec3d aim_point;      // what the missile really flies for
    vec3d steer_point;    // what it turns toward this frame
    vec3d ring_rvec;      // its right and up vectors when aim_point was set
    vec3d ring_uvec;
    vec3d shift;          // sideways offset added to aim_point
    int change_counter;   // course changes 0, 1, 2
    int pattern;          // 0..3; -1 until set up
    int target_objnum;    // homed on last frame; -1 none
    int change_interval;  // ms, 300..500
    float weave_angle;    // radians
    float last_dist;      // quick distance to aim_point at the last change
};

struct turret_swarm_info {
    int flags;
    int weapon_class;     // -1 when free
    int missiles_left;
    int parent_objnum;
    int parent_sig;
    int target_objnum;    // -1 once that object is gone
    int target_sig;
    ship_subsys *turret;
    ship_subsys *target_subsys;
    int next_launch;      // timestamp; 0 when free
};

// Level start: frees every weave record and turret volley record.
void swarm_reset_all();
// A weave record for a new swarm missile; its index, -1 when all are in use
// (the missile then flies without weaving).
int swarm_attach();
// Frees the record (nothing for a bad index).
void swarm_release(int index);
// The weave of one swarm missile, once per frame after its homing step.
void swarm_steer(object *objp, float frame_time);

// The queued swarm missiles of ship shipnum and of its turrets (per frame):
// at most one launch per swarm_wait, one a frame.
void ship_swarm_volley_frame(int shipnum);
void turret_swarm_volley_frame(int shipnum);
// Starts a swarm volley of the class from the turret of the ship on
// parent_objnum at the turret's enemy; its missiles leave one by one in
// later frames. Nothing when no record is free.
void turret_swarm_start(int parent_objnum, ship_subsys *turret, int weapon_class);
// Every 5 s: frees the turret volley records whose ships are gone.
void turret_swarm_prune();

#endif
