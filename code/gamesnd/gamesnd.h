/*
 * The game sound tables of "sounds.tbl": game sounds (ships, weapons, effects,
 * HUD), interface sounds (menus and screens) and two flyby sounds per species.
 *
 * Invariants callers rely on:
 * - The tables keep at least their built-in 202 game and 70 interface slots,
 *   so the fixed numbers other modules play always name an entry; entries no
 *   row filled have no file and play nothing.
 * - A syntax error in "sounds.tbl" or a species without flyby rows ends the
 *   program; a missing sound file does not (its entry plays nothing).
 */
#ifndef GAMESND_GAMESND_H
#define GAMESND_GAMESND_H

#include "globalincs/pstypes.h"
#include "sound/sound.h"

#define MIN_GAME_SOUNDS 202
#define MIN_INTERFACE_SOUNDS 70
// Rows added whenever a table fills.
#define GAMESND_GROWTH 5

// Interface sounds played by number.
#define SND_GENERAL_FAIL 10
#define SND_USER_OVER 17

// The game sounds, indexed by game sound number; Num_game_sounds entries.
extern game_sound_entry *Snds;
extern int Num_game_sounds;
// The interface sounds and the signature of each one's last play (-1 none).
extern game_sound_entry *Snds_iface;
extern int Num_interface_sounds;

// Reads "sounds.tbl" (game start-up, after the species table).
void gamesnd_parse_soundstbl();
// Allocates the tables the first time; clears every entry and handle.
void gamesnd_init_tables();
// Frees the tables (shutdown).
void gamesnd_close();

// Loads every game sound with the preload flag.
void gamesnd_preload_common_sounds();
// Loads every game sound without the preload flag.
void gamesnd_preload_gameplay_sounds();
// Unloads every game sound.
void gamesnd_unload_gameplay_sounds();
// Unloads every interface sound.
void gamesnd_unload_interface_sounds();

// Plays interface sound n, stopping its previous play first. The signature,
// or -1 (also for n outside the table).
int gamesnd_play_interface_sound(int n);
// Interface sound 10, the refusal sound.
int gamesnd_play_fail_sound();
// Interface sound 17, the hover sound of buttons.
int gamesnd_play_highlight_sound();

// When token is next in the text: reads a sound name or number into *index
// (-1 with a warning naming object_name when out of range). Otherwise *index
// keeps its value.
void gamesnd_parse_optional_index(const char *token, int *index, const char *object_name);
// The first game sound whose file matches name (see the index reader), or -1.
int gamesnd_find_by_file_name(const char *name);

#endif
