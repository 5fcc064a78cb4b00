/*
 * The pilot selection screen.
 */
#ifndef MENUUI_PLAYERMENU_H
#define MENUUI_PLAYERMENU_H

#include "globalincs/pstypes.h"

// Which pilots the pilot selection and barracks lists show: 0 single-player,
// 1 multiplayer.
extern int Player_select_mode;

// Opens the pilot selection screen (enter function of its state).
void player_select_init();
// One frame of the pilot selection screen.
void player_select_do_frame();
// Closes the pilot selection screen (leave function of its state).
void player_select_close();
// Makes the last pilot (setting "LastPlayer") current: 1 when found and loaded, else 0.
int player_select_last_pilot();

#define MAX_PLAYER_TIPS 40
#define PLAYER_TIP_MAX_CHARS 1024

// The tips of "tips.tbl" (allocated copies), how many are held, and whether
// the tips popup has run in this run of the program.
extern char *Player_tips[MAX_PLAYER_TIPS];
extern int Num_player_tips;
extern int Player_tips_shown;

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
