// Mission-language operators: cargo, message and AI order operators, and the
// operator lookup by name that the AI's goal code uses.
//
// A cargo byte holds an index into the mission's cargo-name table in its
// low bits and the no-deplete mark in bit 0x40; an index the table does not
// hold counts as no cargo.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"
#include "sexp/sexp_support.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "globalincs/gamemode.h"
#include "globalincs/pstypes.h"
#include "globalincs/systemvars.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "ship/ship.h"

#include <cstring>

// Carries out script orders that change ships' cargo, send messages and give the AI goals or
// classes. Names from the argument chain are first resolved to table slots by the small lookup
// helpers, which return -1 or null when nothing fits, and the handlers then drop the request
// quietly. Cargo handlers share the table in Cargo_names and may append to it, so stored indices
// stay valid only while entries keep their places. Goal orders try a name as a ship before they
// try it as a wing. Each handler returns 1 whatever happened.
#define CARGO_NO_DEPLETE 0x40
// Every bit of a byte except the mark: 0x45 gives index 5, and 0x45 with the other mask gives
// 0x40. Table indices must stay below 0x40, or they would be mistaken for the mark.
#define CARGO_INDEX_MASK 0xbf

// The argument after node, or -1.
static int next_arg(int node)
{
    // Passing -1 through lets handlers step beyond a missing argument without a test of their own.
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// Slot of the ship of that name whose object is a ship in the world, or -1.
static int sexp_present_ship(const char *name)
{
    const int shipnum = ship_find_by_name(name, 0);
    if (shipnum < 0) {
        return -1;
    }
    const int objnum = Ships[shipnum].objnum;
    // The range is tested before obj_array is read. Callers rely on this: they index obj_array
    // with the objnum of a ship found here without testing it again.
    return objnum >= 0 && objnum < MAX_OBJECTS && obj_array[objnum].type == OBJ_SHIP ? shipnum : -1;
}

// Index of the cargo name in the table (case ignored), or -1.
static int sexp_cargo_index(const char *name)
{
    // A null name makes the loop end before its first turn, so it yields -1. The second limit
    // keeps the search inside the array.
    for (int i = 0; name && i < Num_cargo && i < MAX_CARGO; i++) {
        if (!strcasecmp(Cargo_names[i], name)) {
            return i;
        }
    }
    return -1;
}

// Whether a cargo byte carries something: its index is in the table and
// does not name "nothing".
static int sexp_cargo_is_something(int cargo)
{
    // The mark is removed first, so a cargo that does not deplete is judged by its name alone. The
    // range test has to come before the name is read.
    const int index = cargo & CARGO_INDEX_MASK;
    return index < Num_cargo && index < MAX_CARGO && strcasecmp(Cargo_names[index], "nothing") != 0;
}

// Turns the cargo name into an index, adding it to the table if it is new, then stores the index
// in the first place that fits: a subsystem, a present ship or a ship still to arrive. The
// no-deplete mark of the old value is carried over, so index 7 stored over 0x42 gives 0x47. The
// name is added before the ship is looked up, so it can take a table entry even if no ship
// receives it.
static int sexp_op_set_cargo(int node, int, int)
{
    const char *cargo = sexp_node_text(node);
    const int ship_node = next_arg(node);
    const char *name = sexp_node_text(ship_node);
    const int subsys_node = next_arg(ship_node);
    if (!cargo || !name || sexp_ship_name_gone(name)) {
        return 1;
    }
    int index = sexp_cargo_index(cargo);
    if (index < 0) {
        // One entry stays free for the "Nothing" a cargo transfer may need.
        if (Num_cargo >= MAX_CARGO - 1) {
            Warning("set-cargo: Maximum number of cargo names (%d) reached.  Ignoring new name.\n", MAX_CARGO);
            return 1;
        }
        // The old count is the index of the new entry, and the count grows in the same step: with
        // 5 names the new one gets index 5.
        index = Num_cargo++;
        // strncpy writes no terminator when the name fills the space, so the last byte is set by
        // hand.
        strncpy(Cargo_names[index], cargo, NAME_LENGTH - 1);
        Cargo_names[index][NAME_LENGTH - 1] = '\0';
    }

    const int shipnum = sexp_present_ship(name);
    if (shipnum >= 0) {
        ship *shipp = &Ships[shipnum];
        // The presence of the argument decides, not whether the subsystem is found. An unknown
        // subsystem name changes nothing and does not fall back to the ship's own cargo.
        if (subsys_node >= 0) {
            ship_subsys *ss = ship_find_subsys_by_name(shipp, sexp_node_text(subsys_node));
            if (ss) {
                // A subsystem without cargo holds -1, which carries no mark.
                const int kept = ss->subsys_cargo_name >= 0 ? (ss->subsys_cargo_name & CARGO_NO_DEPLETE) : 0;
                ss->subsys_cargo_name = index | kept;
            }
        } else {
            // The mark is read from the old value within the same expression, before the
            // assignment replaces it.
            shipp->cargo1 = (ubyte)(index | (shipp->cargo1 & CARGO_NO_DEPLETE));
        }
        // A ship that is present is finished here, so its arrival record is not changed as well.
        return 1;
    }
    // A subsystem cannot be set on a ship still to arrive; such a request ends without effect.
    if (subsys_node < 0) {
        parse_object *p = mission_find_arrival_parse_object(name);
        if (p) {
            // This field is signed. A value of -1 has all its bits set and would yield a false
            // 0x40, so negative values are treated as having no mark.
            const int kept = p->cargo1 >= 0 ? (p->cargo1 & CARGO_NO_DEPLETE) : 0;
            p->cargo1 = (signed char)(index | kept);
        }
    }
    return 1;
}

// The two ships of a cargo swap: both present and the first docked directly
// to the second.
static int sexp_docked_pair(int node, ship **first, ship **second)
{
    const int a = sexp_present_ship(sexp_node_text(node));
    const int b = sexp_present_ship(sexp_node_text(next_arg(node)));
    // The out pointers are written only after all tests have passed, so callers may use them only
    // when the result is 1.
    if (a < 0 || b < 0 || !dock_check_docked_with(&obj_array[Ships[a].objnum], &obj_array[Ships[b].objnum])) {
        return 0;
    }
    *first = &Ships[a];
    *second = &Ships[b];
    return 1;
}

// Copies the first ship's cargo to the second and then empties the first, unless its cargo carries
// the mark. What the second ship held before is overwritten. From 0x45 the receiver gets 0x05 and
// the giver stays at 0x45; from 0x05 the receiver gets 0x05 and the giver gets the index of
// "nothing".
static int sexp_op_transfer_cargo(int node, int, int)
{
    ship *from = nullptr;
    ship *to = nullptr;
    // The docking test must stand first, because from is still null when it fails. A giver with
    // nothing aboard stops here, so it cannot wipe the receiver's cargo.
    if (!sexp_docked_pair(node, &from, &to) || !sexp_cargo_is_something(from->cargo1)) {
        return 1;
    }
    to->cargo1 = (ubyte)(from->cargo1 & CARGO_INDEX_MASK);
    if (from->cargo1 & CARGO_NO_DEPLETE) {
        return 1;
    }
    // Emptying a ship means pointing it at an entry called "nothing", so that entry must exist and
    // is created on first need.
    int nothing = sexp_cargo_index("nothing");
    if (nothing < 0) {
        // A full table has no room for "Nothing": the first ship keeps its
        // cargo rather than pointing past the table.
        if (Num_cargo >= MAX_CARGO) {
            return 1;
        }
        // set-cargo stops one entry short of the limit, so names added by it leave this slot free.
        nothing = Num_cargo++;
        strcpy(Cargo_names[nothing], "Nothing");
    }
    from->cargo1 = (ubyte)nothing;
    return 1;
}

// Swaps the two indices and removes the mark from both: 0x45 and 0x03 become 0x03 and 0x05.
// Nothing is checked about the contents, so a ship with an empty hold can take part, and the table
// never grows here.
static int sexp_op_exchange_cargo(int node, int, int)
{
    ship *a = nullptr;
    ship *b = nullptr;
    if (!sexp_docked_pair(node, &a, &b)) {
        return 1;
    }
    // The first value is saved because the next line overwrites it.
    const ubyte cargo_a = a->cargo1;
    a->cargo1 = (ubyte)(b->cargo1 & CARGO_INDEX_MASK);
    b->cargo1 = (ubyte)(cargo_a & CARGO_INDEX_MASK);
    return 1;
}

// "send-message" takes (sender, priority, message) or (sender, message,
// priority): a priority word in third place tells the second order.
static int sexp_op_send_message(int node, int, int)
{
    const int second = next_arg(node);
    const int third = next_arg(second);
    const char *third_text = sexp_node_text(third);
    // Only the third argument is examined. A message whose own name is low, normal or high would
    // therefore be read as the priority if it stood there.
    const bool priority_last = third_text && (!strcasecmp(third_text, "low") || !strcasecmp(third_text, "normal") ||
                                              !strcasecmp(third_text, "high"));
    // With the priority last, the arguments (sender, message, high) are passed on just as (sender,
    // high, message) would be.
    const char *priority = sexp_node_text(priority_last ? third : second);
    const char *message = sexp_node_text(priority_last ? second : third);
    sexp_send_one_message(message, sexp_node_text(node), priority, 0, 0);
    return 1;
}

// Counts the message names, picks one by position and walks the chain again to reach it, since the
// chain cannot be indexed. Each place counts, so a name listed twice is twice as likely to be
// chosen.
static int sexp_op_send_random_message(int node, int, int)
{
    const int priority_node = next_arg(node);
    const int first_message = next_arg(priority_node);
    int count = 0;
    for (int n = first_message; n >= 0; n = next_arg(n)) {
        count++;
    }
    // Without messages the remainder below would divide by zero.
    if (count == 0) {
        return 1;
    }
    // The remainder is below count, so the walk cannot run off the chain. With 3 messages and a
    // random number of 7 the pick is 1, which is the second message.
    int pick = rand_counted() % count;
    int n = first_message;
    while (pick-- > 0) {
        n = next_arg(n);
    }
    sexp_send_one_message(sexp_node_text(n), sexp_node_text(node), sexp_node_text(priority_node), 0, 0);
    return 1;
}

// The AI record of the ship of that name (present, also when dying), or null.
static ai_info *sexp_ship_ai(const char *name)
{
    const int shipnum = ship_find_by_name(name, 0);
    // A ship can be found by name and yet have no usable AI record, so the index is tested before
    // it is used.
    if (shipnum < 0 || Ships[shipnum].ai_index < 0 || Ships[shipnum].ai_index >= MAX_AI_INFO) {
        return nullptr;
    }
    return &Ai_info[Ships[shipnum].ai_index];
}

// Slot of the wing of that name that has ships here, or -1.
static int sexp_wing_with_ships(const char *name)
{
    const int wingnum = wing_lookup_by_name(name);
    // A wing that exists but has no ships present is treated as unknown, so orders do not reach
    // it.
    return wingnum >= 0 && Wings[wingnum].present_count > 0 ? wingnum : -1;
}

// Clears the orders of each name in the chain; a name that fits nothing is passed over and the
// rest are still handled.
static int sexp_op_clear_goals(int node, int, int)
{
    for (int n = node; n >= 0; n = next_arg(n)) {
        const char *name = sexp_node_text(n);
        if (!name) {
            continue;
        }
        if (ship_find_by_name(name, 0) >= 0) {
            ai_info *aip = sexp_ship_ai(name);
            if (aip) {
                ai_clear_ship_goals(aip);
            }
            // A name that belongs to a ship is settled here even if the ship had no AI record, so
            // it is not tried as a wing.
            continue;
        }
        const int wingnum = sexp_wing_with_ships(name);
        if (wingnum >= 0) {
            ai_clear_wing_goals(wingnum);
        }
    }
    return 1;
}

// Passes on the order as a node index without evaluating it, because the AI code reads the goal
// operator and its arguments itself. Only the second argument is used as an order.
static int sexp_op_add_goal(int node, int, int)
{
    const char *name = sexp_node_text(node);
    const int goal = next_arg(node);
    if (!name || goal < 0) {
        return 1;
    }
    if (ship_find_by_name(name, 0) >= 0) {
        ai_info *aip = sexp_ship_ai(name);
        if (aip) {
            // The source constant tells an order given to a ship itself from one given through its
            // wing, so the two branches must not share it.
            ai_add_ship_goal_sexp(goal, GOAL_SOURCE_MISSION_SHIP, aip);
        }
        return 1;
    }
    const int wingnum = sexp_wing_with_ships(name);
    if (wingnum >= 0) {
        ai_add_wing_goal_sexp(goal, GOAL_SOURCE_MISSION_WING, wingnum);
    }
    return 1;
}

// Repeats a class change to the clients, and does nothing in single-player or on a client. The
// ship is named by its object's network signature, so objnum must be in range before it is read. A
// null subsystem name stands for the whole ship.
static void sexp_tell_ai_class(const ship *shipp, const char *subsys_name, int ai_class)
{
    if (game_is_multiplayer() && multi_is_server() && shipp->objnum >= 0 && shipp->objnum < MAX_OBJECTS) {
        send_ai_class_set(obj_array[shipp->objnum].net_signature, subsys_name, ai_class);
    }
}

static int sexp_op_change_ai_class(int node, int, int)
{
    const int ai_class = sexp_ai_class_by_name(sexp_node_text(node));
    const int ship_node = next_arg(node);
    const int shipnum = sexp_present_ship(sexp_node_text(ship_node));
    // Both lookups must succeed before anything changes, so a wrong class name cannot leave some
    // subsystems altered.
    if (ai_class < 0 || shipnum < 0) {
        return 1;
    }
    const int first_subsys = next_arg(ship_node);
    // Without subsystem names the ship as a whole is changed. With them, only those named are
    // changed, and the call for the whole ship is not made.
    if (first_subsys < 0) {
        ship_set_ai_class(shipnum, ai_class);
        sexp_tell_ai_class(&Ships[shipnum], nullptr, ai_class);
        return 1;
    }
    for (int n = first_subsys; n >= 0; n = next_arg(n)) {
        const char *subsys_name = sexp_node_text(n);
        // The local change and the network message are made in pairs, one for each name, so that
        // clients follow every step.
        ship_subsys_set_ai_class(shipnum, subsys_name, ai_class);
        sexp_tell_ai_class(&Ships[shipnum], subsys_name, ai_class);
    }
    return 1;
}

// Each of these operators has a handler of its own, so none of them needs the op_value argument.
static const sexp_body_row Sexp_cargo_orders_bodies[] = {
    {OP_SET_CARGO, sexp_op_set_cargo},
    {OP_TRANSFER_CARGO, sexp_op_transfer_cargo},
    {OP_EXCHANGE_CARGO, sexp_op_exchange_cargo},
    {OP_SEND_MESSAGE, sexp_op_send_message},
    {OP_SEND_RANDOM_MESSAGE, sexp_op_send_random_message},
    {OP_CLEAR_GOALS, sexp_op_clear_goals},
    {OP_ADD_GOAL, sexp_op_add_goal},
    {OP_CHANGE_AI_CLASS, sexp_op_change_ai_class},
};

static const sexp_help_text Sexp_cargo_orders_help[] = {
    {OP_SET_CARGO,
     "Set cargo (Action operator)\r\n\tGives a ship, one of its subsystems, or a ship still to arrive a new "
     "cargo.  A ship whose cargo does not deplete keeps that mark.  A mission holds at most 29 cargo "
     "names; further new names are ignored.\r\n\r\nTakes 2 or 3 arguments...\r\n\t1:\tName of the cargo.\r\n"
     "\t2:\tName of the ship.\r\n\t3:\tName of a subsystem (optional)."},
    {OP_TRANSFER_CARGO,
     "Transfer cargo (Action operator)\r\n\tMoves the cargo of the first ship to the second, which must be "
     "docked to it.  The first ship is left with nothing, unless its cargo does not deplete.\r\n\r\n"
     "Takes 2 arguments...\r\n\t1:\tName of the ship giving its cargo.\r\n\t2:\tName of the ship receiving it."},
    {OP_EXCHANGE_CARGO,
     "Exchange cargo (Action operator)\r\n\tSwaps the cargo of two ships docked to each other.  Both "
     "cargoes deplete afterwards.\r\n\r\nTakes 2 arguments...\r\n\t1:\tName of a ship.\r\n\t2:\tName of the "
     "other ship."},
    {OP_SEND_MESSAGE,
     "Send message (Action operator)\r\n\tSends a message to the player.  The priority and the message may "
     "come in either order.\r\n\r\nTakes 3 arguments...\r\n\t1:\tWho sends it: a ship, a wing, "
     "#Command or <any wingman>.\r\n\t2:\tPriority (low, normal or high).\r\n\t3:\tName of the message."},
    {OP_SEND_RANDOM_MESSAGE,
     "Send random message (Action operator)\r\n\tSends one of the messages, chosen at random, to the "
     "player.\r\n\r\nTakes 3 or more arguments...\r\n\t1:\tWho sends it.\r\n\t2:\tPriority (low, normal or "
     "high).\r\n\tRest:\tName of a message."},
    {OP_CLEAR_GOALS,
     "Clear goals (Action operator)\r\n\tRemoves every order of the ships and wings.\r\n\r\n"
     "Takes 1 or more arguments...\r\n\tAll:\tName of a ship or wing."},
    {OP_ADD_GOAL,
     "Add goal (Action operator)\r\n\tGives a ship or wing an order.\r\n\r\nTakes 2 arguments...\r\n"
     "\t1:\tName of the ship or wing.\r\n\t2:\tThe order (an AI goal operator)."},
    {OP_CHANGE_AI_CLASS,
     "Change AI class (Action operator)\r\n\tGives a ship, or some of its subsystems, another AI class."
     "\r\n\r\nTakes 2 or more arguments...\r\n\t1:\tName of the AI class.\r\n\t2:\tName of the ship.\r\n"
     "\tRest:\tName of a subsystem (optional)."},
};

// Both counts come from the array sizes, so rows can be added to either table without a change
// here.
void sexp_family_cargo_orders_register()
{
    sexp_register_operator_bodies(Sexp_cargo_orders_bodies,
                                  (int)(sizeof(Sexp_cargo_orders_bodies) / sizeof(Sexp_cargo_orders_bodies[0])));
    sexp_register_help_texts(Sexp_cargo_orders_help,
                             (int)(sizeof(Sexp_cargo_orders_help) / sizeof(Sexp_cargo_orders_help[0])));
}
