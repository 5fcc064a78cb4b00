/*
 * Swarm missiles and turret swarm records.
 */
#ifndef WEAPON_SWARM_H
#define WEAPON_SWARM_H

#include "globalincs/pstypes.h"

// Drops turret swarm records whose ships are gone (acts every 5000 ms).
void turret_swarm_prune();

#endif
