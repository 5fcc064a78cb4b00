/*
 * Flak: detonation ranges and the flak explosion animation.
 */
#ifndef WEAPON_FLAK_H
#define WEAPON_FLAK_H

#include "globalincs/pstypes.h"

// Level start: loads "flk2" and clears the flak records.
void flak_level_init();

// Level end: forgets the "flk2" handle.
void flak_level_end();

#endif
