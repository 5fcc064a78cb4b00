/*
 * Muzzle flashes from "mflash.tbl".
 */
#ifndef WEAPON_MUZZLEFLASH_H
#define WEAPON_MUZZLEFLASH_H

#include "globalincs/pstypes.h"

// Reads "mflash.tbl" and every "*-mfl.tbm" at game start.
void mflash_init();

#endif
