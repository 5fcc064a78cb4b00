/*
 * Subspace missile strikes: types read from "ssm.tbl", and the strikes in
 * progress, whose warp holes open around a point and each launch one missile
 * at the target.
 *
 * Invariants callers rely on:
 * - At most MAX_SSM_TYPES types, MAX_SSM_STRIKES strikes at once and
 *   MAX_SSM_COUNT missiles per strike; a type's count never exceeds the last.
 * - An active strike always names a type that was read.
 */
#ifndef WEAPON_SSM_H
#define WEAPON_SSM_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

#define MAX_SSM_TYPES 10
#define MAX_SSM_STRIKES 10
#define MAX_SSM_COUNT 10
#define SSM_NAME_LEN 32

struct ssm_info {
    char name[SSM_NAME_LEN];  // matched without regard to case
    int count;                // missiles (and warp holes) per strike
    int weapon_class;
    float warp_radius;
    float warp_time;          // seconds
    float radius;             // the ring on which the holes open
    float offset;             // the ring's shift towards the target
};

// What decides a strike.
struct ssm_strike_plan {
    int delay_time[MAX_SSM_COUNT];  // timestamps at which each hole opens
    vec3d start_pos[MAX_SSM_COUNT]; // the hole positions
    int ssm_index;
    vec3d target_pos;
};

struct ssm_strike {
    int warp_objnum[MAX_SSM_COUNT];  // -1 before the hole opens
    int done[MAX_SSM_COUNT];         // 1 once its missile left
    ssm_strike_plan plan;
    int team;                        // team of the missiles, -1 none
    ssm_strike *next, *prev;
};

// At start-up: reads "ssm.tbl" (any path type). A text that is neither an
// entry nor the end, or a missing "#end", is reported and ends the reading
// with the types read so far; a count above MAX_SSM_COUNT is capped with a
// warning.
void ssm_init();
// The index of the type with that name (case ignored); -1 none or null.
int ssm_lookup_by_name(const char *name);

// Level start: no strike active.
void ssm_level_init();

// Starts a strike of type ssm_index from around start onto target whose
// missiles fly for team (-1 none). plan: a received strike to copy (its
// own type index must name a type), null to make one. Nothing when all
// strikes are in use, a position is missing or the index names no type.
void ssm_create(const vec3d *target, const vec3d *start, int ssm_index, const ssm_strike_plan *plan, int team);

// Once per frame: opens the warp holes and launches the missiles due, and
// releases the strikes that are done.
void ssm_process();

// The HUD's target gauges: the first two draw nothing; the last prints the
// player's artillery lock time while one builds.
void ssm_hud_prepare();
void ssm_hud_draw();
void ssm_hud_debug_lock();

#endif
