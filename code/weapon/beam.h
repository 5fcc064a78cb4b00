/*
 * Beam weapons.
 */
#ifndef WEAPON_BEAM_H
#define WEAPON_BEAM_H

#include "globalincs/pstypes.h"

// First per-frame beam pass, before the collision pass.
void beam_update_positions();
// Second per-frame beam pass, after the collision pass.
void beam_process_all();

#endif
