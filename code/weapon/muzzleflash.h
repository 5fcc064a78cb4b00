/*
 * Muzzle flashes from "mflash.tbl".
 */
#ifndef WEAPON_MUZZLEFLASH_H
#define WEAPON_MUZZLEFLASH_H

#include "globalincs/pstypes.h"

// Reads "mflash.tbl" and every "*-mfl.tbm" at game start.
void mflash_init();

// Level start: clears the use counts.
void mflash_level_init();

// Loads and pages in the animations of the types in use (all: every type).
void mflash_page_in(bool all = false);

// Releases every loaded muzzle-flash animation.
void mflash_level_close();

#endif
