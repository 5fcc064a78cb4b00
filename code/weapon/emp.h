/*
 * Electromagnetic pulses.
 */
#ifndef WEAPON_EMP_H
#define WEAPON_EMP_H

#include "globalincs/pstypes.h"

// Ends the local player's EMP effect.
void emp_stop_local();

// Once per frame: decays the local EMP effect.
void emp_process_local();

struct ship;
// The EMP step of a ship (from its per-frame processing).
void emp_process_ship(ship *shipp);

#endif
