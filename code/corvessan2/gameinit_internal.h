// State of the game's start-up shared by the game module's sources and its
// tests only.
#ifndef CORVESSAN2_GAMEINIT_INTERNAL_H
#define CORVESSAN2_GAMEINIT_INTERNAL_H

#include "globalincs/pstypes.h"

// CRC-32 of "weapons.tbl" at start-up (weapons_tbl_checksummed says whether
// it was found).
extern uint weapons_tbl_checksum;
// The splash bitmaps of start-up; -1 when not loaded.
extern int game_splash_screen;
extern int game_splash_logo;

#endif
