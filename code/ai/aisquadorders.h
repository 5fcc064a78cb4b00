/*
 * Squad orders: what the player (or, on a server, a participant) tells a
 * ship, a wing or all fighters to do. An order is one of 16 bits; giving one
 * checks it against the ordering ship's target, turns it into an AI goal,
 * records it in the order history and makes the ordered ship answer with a
 * built-in message. Rearm requests and reinforcement calls go the same way.
 * The squad-message menu of the HUD offers these orders; it does not carry
 * them out.
 *
 * Invariants callers rely on:
 * - Multiplayer clients never change AI goals themselves: they send the
 *   order to the server, which checks every field of it before use.
 * - Main thread only.
 */
#ifndef AI_AISQUADORDERS_H
#define AI_AISQUADORDERS_H

#include "globalincs/pstypes.h"

struct object;
struct ai_info;
struct ship;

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
// The texts of the six addressee kinds of the menu.
extern char Comm_order_types[SQUAD_NUM_ORDER_TYPES][32];

// The order history keeps the last orders given to single ships.
#define SQUADMSG_HISTORY_MAX 160

// At program start: the menu texts of the orders and addressee kinds, and an
// empty order history.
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

// Asks for a support ship for the object (null: the player's); close_menu
// closes the squad-message menu afterwards when it is open.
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

// 1 when the ship slot holds a ship whose object is in use, else 0.
int squadmsg_ship_index_in_use(int shipnum);
// The ship of a ship object whose slot is in use; null for anything else.
ship *squadmsg_object_ship(const object *objp);
// The ship index of the wing's leader (its special ship, else its first);
// -1 for a bad wing or one without ships present.
int squadmsg_wing_leader(int wingnum);
// The menu text of an order bit (its default text before the texts are
// set up); "" for anything else.
const char *squadmsg_order_text(int order);

#endif
