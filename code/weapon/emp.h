/*
 * Electromagnetic pulses.
 */
#ifndef WEAPON_EMP_H
#define WEAPON_EMP_H

#include "globalincs/pstypes.h"

// Ends the local player's EMP effect.
void emp_stop_local();

#endif
