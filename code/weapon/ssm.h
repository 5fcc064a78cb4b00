/*
 * Subspace missile strikes from "ssm.tbl".
 */
#ifndef WEAPON_SSM_H
#define WEAPON_SSM_H

#include "globalincs/pstypes.h"

// At start-up: reads "ssm.tbl".
void ssm_init();

// Level start: no strike active.
void ssm_level_init();

// Once per frame: opens the warp holes and creates the strike weapons due.
void ssm_process();

#endif
