/*
 * Beam weapons.
 */
#ifndef WEAPON_BEAM_H
#define WEAPON_BEAM_H

#include "globalincs/pstypes.h"

// At program start: empties the beam free and used lists.
void beam_init();

// Level start: every beam record free.
void beam_level_init();

// Level end: empties both beam lists.
void beam_level_end();

// Draws every active beam.
void beam_render_all();

#endif
