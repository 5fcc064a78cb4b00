/*
 * The squad-message menu, the HUD's comm menu: the player picks whom to
 * address (a ship, a wing, all fighters, reinforcements, the support ship)
 * and what to order, by number keys and the page keys; it closes itself
 * after 8 seconds without use. The orders themselves (ai/aisquadorders.h)
 * are carried out by the AI.
 *
 * Invariants callers rely on:
 * - While the menu is open the local player's PLAYER_FLAG_MSG_MENU is set.
 * - Main thread only.
 */
#ifndef HUD_HUDSQUADMSG_H
#define HUD_HUDSQUADMSG_H

#include "globalincs/pstypes.h"

// Menu states.
#define SQUADMSG_STATE_CLOSED 0
#define SQUADMSG_STATE_TYPE 1
#define SQUADMSG_STATE_SHIPS 2
#define SQUADMSG_STATE_WINGS 3
#define SQUADMSG_STATE_SHIP_ORDERS 4
#define SQUADMSG_STATE_WING_ORDERS 5
#define SQUADMSG_STATE_REINFORCEMENTS 6
#define SQUADMSG_STATE_REARM 7
#define SQUADMSG_STATE_ABORT_REARM 8
#define SQUADMSG_STATE_ALL_FIGHTERS 9

#define SQUADMSG_ITEMS_PER_PAGE 10
// Instance of the all-fighters command menu.
#define SQUADMSG_ALL_FIGHTERS (-999)
// Time without use after which the menu closes, and how long keys stay
// taken after it closed.
#define SQUADMSG_TIMEOUT_MS 8000
#define SQUADMSG_KEY_EAT_MS 300

// Opens or closes the squad-message menu.
void squadmsg_toggle();
// Opens the menu with the order (a squad order bit) chosen in advance.
void squadmsg_shortcut(int order);
// With an order chosen in advance and members in hotkey set n (0-7): gives
// the order to them, closes the menu and returns 1; else 0.
int squadmsg_order_hotkey_set(int n);
// 1 when the menu takes the key (it then has no other effect), else 0.
int squadmsg_shortcut_key(int key);

// Counts the ships (wings) that take orders; add_to_list appends them to the
// menu items.
int squadmsg_count_ships(int add_to_list);
int squadmsg_count_wings(int add_to_list);

// Mission start of the squad-message menu.
void squadmsg_mission_init();
// One frame of the open menu: 1 on a frame in which a menu key was used or
// the player's target changed (the HUD's drawing ends with it), else 0.
int squadmsg_frame();
// Level page-in of the menu.
void squadmsg_page_in();

#endif
