/*
 * The squad-message menu and the orders it gives.
 */
#ifndef HUD_HUDSQUADMSG_H
#define HUD_HUDSQUADMSG_H

#include "globalincs/pstypes.h"

// At program start: the texts of the squad-message menu.
void squadmsg_init_texts();

// Opens or closes the squad-message menu.
void squadmsg_toggle();
// Opens the menu with the order (a squad order bit) chosen in advance.
void squadmsg_shortcut(int order);
// 1 when the open menu takes the key (it then has no other effect), else 0.
int squadmsg_shortcut_key(int key);
// The rearm key: asks for a support ship.
void squadmsg_rearm_key();
// With an order chosen in advance and members in hotkey set n (0-7): gives
// the order to them, closes the menu and returns 1; else 0.
int squadmsg_order_hotkey_set(int n);

// Mission start of the squad-message menu.
void squadmsg_mission_init();
// One frame of the open menu; 1 when the HUD's drawing ends with it.
int squadmsg_frame();
// Level page-in of the menu.
void squadmsg_page_in();

#endif
