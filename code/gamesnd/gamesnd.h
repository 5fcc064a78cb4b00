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

// Reads the game and interface sounds of "sounds.tbl".
void gamesnd_parse_soundstbl();

// Frees the sound tables (shutdown).
void gamesnd_close();

// Loads every game sound without the preload flag.
void gamesnd_preload_gameplay_sounds();

// Loads every game sound with the preload flag.
void gamesnd_preload_common_sounds();

// Unloads every game sound.
void gamesnd_unload_gameplay_sounds();

// Unloads every interface sound.
void gamesnd_unload_interface_sounds();

#endif
