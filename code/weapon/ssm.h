/*
 * Subspace missile strikes from "ssm.tbl".
 */
#ifndef WEAPON_SSM_H
#define WEAPON_SSM_H

#include "globalincs/pstypes.h"

// At start-up: reads "ssm.tbl".
void ssm_init();

#endif
