/*
 * The squad-message menu and the orders it gives.
 *
 * The menu is the HUD's comm menu: the player picks whom to address (a
 * ship, a wing, all fighters, reinforcements, the support ship) and what to
 * order, by number keys and the page keys; it closes itself after 8 seconds
 * without use. An order is one of 16 bits; giving one checks it against the
 * ordering ship's target, turns it into an AI goal, records it in the order
 * history and makes the ordered ship answer with a built-in message.
 *
 * Invariants callers rely on:
 * - While the menu is open the local player's PLAYER_FLAG_MSG_MENU is set.
 * - Multiplayer clients never change AI goals themselves: they send the
 *   order to the server, which checks every field of it before use.
 * - Main thread only.
 */
#ifndef HUD_HUDSQUADMSG_H
#define HUD_HUDSQUADMSG_H

#include "globalincs/pstypes.h"

struct object;
struct ai_info;

// ---------------------------------------------------------------- orders

#define SQUAD_ORDER_ATTACK 0x1
#define SQUAD_ORDER_DISABLE 0x2
#define SQUAD_ORDER_DISARM 0x4
#define SQUAD_ORDER_PROTECT 0x8
#define SQUAD_ORDER_IGNORE 0x10
#define SQUAD_ORDER_FORM_ON_WING 0x20
#define SQUAD_ORDER_COVER_ME 0x40
#define SQUAD_ORDER_ENGAGE 0x80
#define SQUAD_ORDER_CAPTURE 0x100
#define SQUAD_ORDER_REARM 0x200
#define SQUAD_ORDER_ABORT_REARM 0x400
#define SQUAD_ORDER_STAY_NEAR_ME 0x800
#define SQUAD_ORDER_STAY_NEAR_TARGET 0x1000
#define SQUAD_ORDER_KEEP_SAFE_DIST 0x2000
#define SQUAD_ORDER_DEPART 0x4000
#define SQUAD_ORDER_DESTROY_SUBSYS 0x8000
// The orders that need a target.
#define SQUAD_ORDERS_NEED_TARGET 0x911f
// The orders offered to all fighters.
#define SQUAD_ORDERS_ALL_FIGHTERS 0xc0ff

#define SQUAD_NUM_ORDERS 16
#define SQUAD_NUM_ORDER_TYPES 6

// One order in menu order: its localised menu text and its bit.
struct comm_order {
    char name[32];
    int item;
};
extern comm_order Comm_orders[SQUAD_NUM_ORDERS];
// The "+Player Orders:" names of the orders, in the same order.
extern const char *const Squad_order_names[SQUAD_NUM_ORDERS];
// The texts of the six addressee kinds of the menu.
extern char Comm_order_types[SQUAD_NUM_ORDER_TYPES][32];

// The order history: the last 160 orders given to single ships, names as
// indices of the mission's name table (-1 none).
struct squadmsg_history_entry {
    int to_name;
    int order;
    int target_name;
};
#define SQUADMSG_HISTORY_MAX 160
extern squadmsg_history_entry Squadmsg_history[SQUADMSG_HISTORY_MAX];
extern int Squadmsg_history_index;

// At program start: the menu texts of the orders and addressee kinds, and an
// empty history.
void squadmsg_init_texts();

// 1 when the target of the ordering AI record suits the order (only orders
// of SQUAD_ORDERS_NEED_TARGET are checked; others answer 1). ordered_ship is
// the ship to be ordered in the single-ship menu (a ship may not be told to
// act on itself there), else -1.
int squadmsg_target_valid(int order, const ai_info *ordering_aip, int ordering_team, int ordered_ship);

// Gives one order to one ship; net_player is -1 for the local player, else
// the index of the ordering participant on the server. Returns send_reply,
// or 0 when the order was not processed here.
int squadmsg_order_ship(int shipnum, int order, int send_reply, int net_player);
// The same for a wing; 1 when a reply was sent.
int squadmsg_order_wing(int wingnum, int order, int send_reply, int net_player);
// The order to every fighter and bomber wing and lone ship of the ordering
// ship's team that accepts it; one reply at most.
void squadmsg_order_all_fighters(int order, int net_player);
// With an order chosen in advance and members in hotkey set n (0-7): gives
// the order to them, closes the menu and returns 1; else 0.
int squadmsg_order_hotkey_set(int n);

// Asks for a support ship for the object (null: the player's); close_menu
// closes the menu afterwards.
void squadmsg_request_rearm(int close_menu, object *objp);
// Calls off the rearm the object (null: the player's) waits for.
void squadmsg_abort_rearm(int close_menu, object *objp);
// The rearm key: asks for a support ship.
void squadmsg_rearm_key();

// Reinforcements of the team the player may still call.
int squadmsg_count_reinforcements(int team);
// Calls reinforcement index: its wing or ship arrives after its delay (or 3
// to 5 seconds). Nothing for a bad index.
void squadmsg_send_reinforcement(int index);

// 1 when the order (by its "+Player Orders:" name or menu text, case
// ignored) was given to to_name aimed at target_name (null: none).
int squadmsg_order_was_given(const char *to_name, const char *order_name, const char *target_name);

// Kinds of a client's squad order.
#define SQUAD_ORDER_KIND_SHIP 1
#define SQUAD_ORDER_KIND_WING 2
#define SQUAD_ORDER_KIND_ALL 3
#define SQUAD_ORDER_KIND_REINFORCEMENT 4

// Server: carries out a squad order received from participant net_player
// (kind, ship/wing/reinforcement index, order bit, network signature of
// the sender's target or 0, index of its targeted subsystem or -1). Every
// field is checked first; an order that fails a check is dropped with a
// line in "multi.log". 1 when the order was carried out, else 0.
int squadmsg_process_client_order(int net_player, int kind, int index, int order, int target_net_signature,
                                  int subsys_index);

// ---------------------------------------------------------------- menu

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

#define SQUADMSG_MAX_MENU_ITEMS 50
#define SQUADMSG_ITEMS_PER_PAGE 10
// Squadmsg_instance of the all-fighters command menu.
#define SQUADMSG_ALL_FIGHTERS (-999)
// Time without use after which the menu closes, and how long keys stay
// taken after it closed.
#define SQUADMSG_TIMEOUT_MS 8000
#define SQUADMSG_KEY_EAT_MS 300

struct squadmsg_menu_item {
    int instance;  // ship, wing, order bit or reinforcement index
    int active;
    char text[32];
};
extern squadmsg_menu_item Squadmsg_menu_items[SQUADMSG_MAX_MENU_ITEMS];
extern int Squadmsg_num_items;  // -1: built on the next frame
extern int Squadmsg_first_item;
extern int Squadmsg_mode;
extern int Squadmsg_shortcut_command;  // -1 none
extern int Squadmsg_instance;

// Opens or closes the squad-message menu.
void squadmsg_toggle();
// Opens the menu with the order (a squad order bit) chosen in advance.
void squadmsg_shortcut(int order);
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
