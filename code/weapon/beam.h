/*
 * Beam weapons.
 */
#ifndef WEAPON_BEAM_H
#define WEAPON_BEAM_H

#include "globalincs/pstypes.h"

// At program start: empties the beam free and used lists.
void beam_init();

#endif
