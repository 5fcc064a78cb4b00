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

// At program start: empties the beam free and used lists.
void beam_init();

// Level start: every beam record free.
void beam_level_init();

// Level end: empties both beam lists.
void beam_level_end();

// Draws every active beam.
void beam_render_all();

#endif
