/*
 * The pilot selection screen (state GS_STATE_INITIAL_PLAYER_SELECT): lists
 * the pilot files of one kind, creates, clones and removes pilots, and makes
 * the accepted one the current player. Also the new-user tips.
 *
 * Invariants callers rely on:
 * - From the first listing until the screen closes with an accepted pilot,
 *   Player is null: code running under this screen has no current player.
 * - Player_select_names holds Player_select_count callsigns (file names
 *   without extension), newest file first, at most PLAYER_SELECT_MAX_PILOTS.
 */
#ifndef MENUUI_PLAYERMENU_H
#define MENUUI_PLAYERMENU_H

#include "globalincs/pstypes.h"

#define PLAYER_SELECT_MAX_PILOTS 20
#define PLAYER_SELECT_NAME_LEN 32
// Longest callsign that can be typed.
#define PLAYER_SELECT_CALLSIGN_CHARS 27
#define PLAYER_SELECT_NOTICE_LEN 150

// Which pilots the pilot selection list shows: 0 single-player, 1 multiplayer.
extern int Player_select_mode;

// Opens the pilot selection screen (enter function of its state).
void player_select_init();
// One frame of the pilot selection screen.
void player_select_do_frame();
// Closes the pilot selection screen (leave function of its state); reads the
// accepted pilot into Players[0] and makes it current. An accepted pilot
// that cannot be read is fatal.
void player_select_close();
// At start-up with "-startgame", "-connect" or "-almission" only: makes the
// last pilot (setting "LastPlayer") current. 1 when found and read, else 0.
int player_select_last_pilot();

// Lists the pilots of kind multi (0 single-player, 1 multiplayer) into
// Player_select_names; without any, starts typing a new callsign.
void player_select_build_list(int multi);

// Lists the pilot files of kind multi (0 single-player, 1 multiplayer) that
// filter (given the file name with extension; null keeps every file)
// accepts: the newest 20, newest first, the single-player folder's earlier
// ".plr" pilots after its ".pl2" ones; names without extension. The count.
int player_select_list_pilots(int multi, int (*filter)(const char *), char (*names)[PLAYER_SELECT_NAME_LEN]);

// Results of player_select_check_callsign.
#define CALLSIGN_OK 0
#define CALLSIGN_EMPTY_OR_BAD_FIRST 1  // empty, or not beginning with a letter
#define CALLSIGN_BAD_CHARACTER 2       // a later character that is not allowed

// Trims leading and trailing blanks, tabs and line ends from typed into out
// (PLAYER_SELECT_NAME_LEN bytes) and checks it: a letter first, then
// letters, digits, blanks, "_" and "-". Null typed counts as empty.
int player_select_check_callsign(const char *typed, char *out);

// The pilot kind and callsign a "LastPlayer" value names: 1 and the callsign
// (without its last character, which marks the kind) in out (PLAYER_SELECT_NAME_LEN
// bytes), multi set for an "M"; 0 for a null value or one too short to hold
// a callsign.
int player_select_parse_last_player(const char *value, char *out, int *multi);

#define MAX_PLAYER_TIPS 40
#define PLAYER_TIP_MAX_CHARS 1024

// Reads the new-pilot tips of "tips.tbl" (game initialisation): the first
// 40 non-empty tips, each cut to 1024 characters. A missing table leaves
// none.
void player_tips_init();

// Frees the tips (shutdown).
void player_tips_close();

// At the end of every main hall frame: once per run, while the current pilot
// has tips on, the tips popup. No popup without a current pilot or tips.
void player_tips_popup();

#endif
