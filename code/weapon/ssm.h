/*
 * Subspace missile strikes from "ssm.tbl".
 */
#ifndef WEAPON_SSM_H
#define WEAPON_SSM_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

// At start-up: reads "ssm.tbl".
void ssm_init();

// Level start: no strike active.
void ssm_level_init();

// Once per frame: opens the warp holes and creates the strike weapons due.
void ssm_process();

struct ssm_strike_plan;

// Starts a strike of type ssm_index from around start onto target (plan:
// a received strike to copy, null to make one); nothing when all strikes are
// in use, a position is missing or the index is outside the types.
void ssm_create(const vec3d *target, const vec3d *start, int ssm_index, const ssm_strike_plan *plan);

#endif
