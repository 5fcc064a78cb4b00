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

// Reads the new-pilot tips of "tips.tbl" (game initialisation).
void player_tips_init();

// Frees the tips (shutdown).
void player_tips_close();

#endif
