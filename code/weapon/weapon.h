/*
 * Weapon classes and live weapons.
 */
#ifndef WEAPON_WEAPON_H
#define WEAPON_WEAPON_H

#include "globalincs/pstypes.h"

// Once at start-up: reads, sorts and finishes the weapon classes, then resets
// the live weapons.
void weapon_init();

// Frees what the weapon classes own (game shutdown).
void weapon_close();

#endif
