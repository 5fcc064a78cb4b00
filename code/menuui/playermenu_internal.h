// Module state behind playermenu.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MENUUI_PLAYERMENU_INTERNAL_H
#define MENUUI_PLAYERMENU_INTERNAL_H

#include "menuui/playermenu.h"

extern char Player_select_names[PLAYER_SELECT_MAX_PILOTS][PLAYER_SELECT_NAME_LEN];

// 1 for a listed pilot whose file cannot be read (shown as damaged).
extern int Player_select_damaged[PLAYER_SELECT_MAX_PILOTS];
extern int Player_select_count;
extern int Player_select_selected;  // -1 none
extern int Player_select_input_mode;  // the callsign box is active
extern int Player_select_clone;       // the pilot being typed clones the selected one
extern char Player_select_notice[PLAYER_SELECT_NOTICE_LEN];
extern char Player_select_prompt[PLAYER_SELECT_NOTICE_LEN];
extern int Player_select_quit;         // Escape asked to leave the program
extern int Player_select_auto_accept;  // accept the first pilot as soon as it exists
extern int Player_select_initial_count;  // pilots of the run's first listing, -1 before it

// The tips of "tips.tbl" (allocated copies), how many are held, and whether
// the tips popup has run in this run of the program.
extern char *Player_tips[MAX_PLAYER_TIPS];
extern int Num_player_tips;
extern int Player_tips_shown;

#endif
