/*
 * The game and interface sound tables.
 */
#ifndef GAMESND_GAMESND_H
#define GAMESND_GAMESND_H

#include "globalincs/pstypes.h"
#include "sound/sound.h"

#define MIN_GAME_SOUNDS 202

// The game sounds, indexed by game sound number; Num_game_sounds entries.
extern game_sound_entry *Snds;
extern int Num_game_sounds;


#endif
