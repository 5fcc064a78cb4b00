// The squad orders (validity, goals, replies, history, rearm and
// reinforcements, the server's handling of client orders).

#include "ai/aisquadorders.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "globalincs/gamemode.h"
#include "hud/hud.h"
#include "hud/hudsquadmsg.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "math/floating.h"
#include "mission/missionlog.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_log.h"
#include "network/multimsgs.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "sexp/sexp.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// ---------------------------------------------------------------- tables

comm_order Comm_orders[SQUAD_NUM_ORDERS];
// Menu texts of the order types, filled from Order_type_defs by squadmsg_init_texts. A text longer
// than 31 characters is cut to fit, because copy_name keeps the terminator inside the 32 bytes.
char Comm_order_types[SQUAD_NUM_ORDER_TYPES][32];

// The "+Player Orders:" names of the orders, in the order of Comm_orders.
static const char *const Squad_order_names[SQUAD_NUM_ORDERS] = {
    "attack ship", "disable ship", "disarm ship", "disable subsys", "guard ship",   "ignore ship",
    "form on wing", "cover me",    "attack any",  "dock",           "rearm me",     "abort rearm",
    "depart",      "stay near me", "stay near ship", "keep safe dist",
};

// The orders in menu order with their menu texts (-1: not localised).
struct order_def {
    // The SQUAD_ORDER_ bit of this entry. Code that scans by position relies on Order_defs,
    // Comm_orders and Squad_order_names agreeing on the index, so an order added or moved in one
    // table has to change in the others as well.
    int item;
    const char *text;
    int xstr_id;
};
static const order_def Order_defs[SQUAD_NUM_ORDERS] = {
    {SQUAD_ORDER_ATTACK, "Destroy my target", 299},
    {SQUAD_ORDER_DISABLE, "Disable my target", 300},
    {SQUAD_ORDER_DISARM, "Disarm my target", 301},
    {SQUAD_ORDER_DESTROY_SUBSYS, "Destroy subsystem", 302},
    {SQUAD_ORDER_PROTECT, "Protect my target", 303},
    {SQUAD_ORDER_IGNORE, "Ignore my target", 304},
    {SQUAD_ORDER_FORM_ON_WING, "Form on my wing", 305},
    {SQUAD_ORDER_COVER_ME, "Cover me", 306},
    {SQUAD_ORDER_ENGAGE, "Engage enemy", 307},
    {SQUAD_ORDER_CAPTURE, "Capture my target", 308},
    {SQUAD_ORDER_REARM, "Rearm me", 309},
    {SQUAD_ORDER_ABORT_REARM, "Abort rearm", 310},
    {SQUAD_ORDER_DEPART, "Depart", 311},
    {SQUAD_ORDER_STAY_NEAR_ME, "Stay near me", -1},
    {SQUAD_ORDER_STAY_NEAR_TARGET, "Stay near my target", -1},
    {SQUAD_ORDER_KEEP_SAFE_DIST, "Keep safe distance", -1},
};

struct type_def {
    const char *text;
    int xstr_id;
};
// Both columns feed XSTR without a test for -1, unlike Order_defs, so an entry here needs a real
// string number.
static const type_def Order_type_defs[SQUAD_NUM_ORDER_TYPES] = {
    {"Ships", 293}, {"Wings", 294}, {"All Fighters", 295}, {"Reinforcements", 296}, {"Rearm/Repair Subsys", 297},
    {"Abort Rearm", 298},
};

// The order history: the last 160 orders given to single ships, names as
// indices of the mission's name table (-1 none).
struct squadmsg_history_entry {
    // Names are kept as indices of the name table, so a history match is a comparison of integers.
    // The index stays meaningful only as long as the name table keeps its entries in place.
    int to_name;
    int order;
    int target_name;
};
static squadmsg_history_entry Squadmsg_history[SQUADMSG_HISTORY_MAX];
// The slot the next order is written to. It is also the oldest entry once the ring has filled up.
static int Squadmsg_history_index = 0;

// Copies with truncation and always terminates the result, provided size is not zero. A null text
// gives an empty string.
static void copy_name(char *dest, size_t size, const char *text)
{
    std::snprintf(dest, size, "%s", text ? text : "");
}

static void history_clear()
{
    // Every field becomes -1, not 0, because 0 is a usable index in the name table. An order of -1
    // also keeps an unused slot from matching, since squadmsg_order_was_given gives up on a
    // negative order before it scans.
    for (squadmsg_history_entry &e : Squadmsg_history) {
        e.to_name = -1;
        e.order = -1;
        e.target_name = -1;
    }
    Squadmsg_history_index = 0;
}

// Fills both text tables and empties the order history, so calling it in the middle of a mission
// would forget the orders given so far. Until it has run, the item fields of Comm_orders are not
// set from Order_defs.
void squadmsg_init_texts()
{
    for (int i = 0; i < SQUAD_NUM_ORDERS; i++) {
        const order_def &d = Order_defs[i];
        // Orders with string number -1 take their built-in text directly and skip the XSTR lookup.
        copy_name(Comm_orders[i].name, sizeof(Comm_orders[i].name),
                  d.xstr_id >= 0 ? XSTR(d.text, d.xstr_id) : d.text);
        Comm_orders[i].item = d.item;
    }
    for (int i = 0; i < SQUAD_NUM_ORDER_TYPES; i++) {
        copy_name(Comm_order_types[i], sizeof(Comm_order_types[i]),
                  XSTR(Order_type_defs[i].text, Order_type_defs[i].xstr_id));
    }
    history_clear();
}

const char *squadmsg_order_text(int order)
{
    for (const comm_order &c : Comm_orders) {
        // An entry with an empty name is passed over, so the second loop can still answer with the
        // built-in text when the tables have not been filled. An order found in neither table
        // gives an empty string, not null.
        if (c.item == order && c.name[0]) {
            return c.name;
        }
    }
    for (const order_def &d : Order_defs) {
        if (d.item == order) {
            return d.text;
        }
    }
    return "";
}

// ---------------------------------------------------------------- helpers

int squadmsg_ship_index_in_use(int shipnum)
{
    // A slot counts as in use when its ship refers to a valid object number. The index bounds are
    // tested first, as Ships[shipnum] may not be read otherwise; callers therefore pass -1 or a
    // number from the network without testing it themselves.
    return shipnum >= 0 && shipnum < MAX_SHIPS && Ships[shipnum].objnum >= 0 && Ships[shipnum].objnum < MAX_OBJECTS;
}

// Null when the ship slot is unused or its ai_index is out of range, so callers have to test the
// result before using it.
static ai_info *ship_ai(int shipnum)
{
    if (!squadmsg_ship_index_in_use(shipnum)) {
        return nullptr;
    }
    const int ai = Ships[shipnum].ai_index;
    return (ai >= 0 && ai < MAX_AI_INFO) ? &Ai_info[ai] : nullptr;
}

// Turns an object into its ship, or null for a null object, an object of another type or an unused
// ship slot. The type test must come first because instance indexes a different table for other
// types, such as Weapons for a weapon.
ship *squadmsg_object_ship(const object *objp)
{
    if (!objp || objp->type != OBJ_SHIP || !squadmsg_ship_index_in_use(objp->instance)) {
        return nullptr;
    }
    return &Ships[objp->instance];
}

// A null ship has no class flags, so the class tests built on this are false for it and need no
// null test of their own.
static uint class_flags_of(const ship *shipp)
{
    return shipp ? ship_get_class_flags(shipp) : 0;
}

static bool is_fighter_or_bomber(const ship *shipp)
{
    return (class_flags_of(shipp) & (SCF_FIGHTER | SCF_BOMBER)) != 0;
}

// Covers ships that are dying or already departing by warp or dock bay; the all-fighters order
// passes them over. Unlike class_flags_of it needs a non-null ship.
static bool ship_leaving_or_dying(const ship *shipp)
{
    return (shipp->flags & (SHIP_DYING | SHIP_DEPART_WARP | SHIP_DEPART_DOCKBAY)) != 0;
}

// The ship that gives an order: the player's, or on a server the ordering
// participant's. Null parts when there is none.
struct order_giver {
    object *objp = nullptr;
    ship *shipp = nullptr;
    ai_info *aip = nullptr;
    int team = -1;
};

// Finds who gives the order: a negative net_player means the local player, any other value a slot
// in net_players. The parts are filled together: without a ship objp is null too and team stays
// -1. aip can still be null when the ship has no valid ai_index, so it needs a separate test.
static order_giver giver_for(int net_player)
{
    order_giver g;
    if (net_player >= 0) {
        if (net_player < MAX_NET_PLAYERS) {
            const int objnum = net_players[net_player].objnum;
            if (objnum >= 0 && objnum < MAX_OBJECTS) {
                g.objp = &obj_array[objnum];
            }
        }
    } else {
        g.objp = player_obj;
    }
    g.shipp = squadmsg_object_ship(g.objp);
    if (!g.shipp) {
        g.objp = nullptr;
        return g;
    }
    g.aip = ship_ai(g.objp->instance);
    g.team = g.shipp->team;
    return g;
}

// The object an AI currently targets, or null when there is no AI, no target, or the object slot
// is marked OBJ_NONE. The target of an order is read through here, which is why
// squadmsg_process_client_order sets target_obj before it gives the order.
static object *ai_target_object(const ai_info *aip)
{
    if (!aip || aip->target_obj < 0 || aip->target_obj >= MAX_OBJECTS) {
        return nullptr;
    }
    object *t = &obj_array[aip->target_obj];
    return t->type == OBJ_NONE ? nullptr : t;
}

// Returns the summed hits of the ship's turrets and stores their number, so that a caller can tell
// "all turrets destroyed" from "no turrets at all". Both cases give zero hits.
static float turret_total_hits(const ship *shipp, int *count)
{
    const ship_subsys_info &info = shipp->subsys_info[SUBSYSTEM_TURRET];
    *count = info.num;
    return info.current_hits;
}

// ---------------------------------------------------------------- validity

int squadmsg_target_valid(int order, const ai_info *ordering_aip, int ordering_team, int ordered_ship)
{
    // Orders outside the SQUAD_ORDERS_NEED_TARGET mask are valid whatever is targeted. Past this
    // point the target object exists, which also proves ordering_aip non-null for the subsystem
    // case below.
    if (!(order & SQUAD_ORDERS_NEED_TARGET)) {
        return 1;
    }
    const object *t = ai_target_object(ordering_aip);
    if (!t) {
        return 0;
    }
    if (t->type == OBJ_WEAPON) {
        // Of the orders that need a target, attack is the only one that accepts a weapon. The
        // weapon must be a bomb, must not be in lssm_stage 3 and must belong to another team; the
        // class index is checked before it is used to read the flags.
        if (order != SQUAD_ORDER_ATTACK || t->instance < 0 || t->instance >= MAX_WEAPONS) {
            return 0;
        }
        const weapon_instance &w = Weapons[t->instance];
        if (w.weapon_info_index < 0 || w.weapon_info_index >= MAX_WEAPON_TYPES) {
            return 0;
        }
        return (Weapon_classes[w.weapon_info_index].flags & WCF_BOMB) && w.lssm_stage != 3 && w.team != ordering_team;
    }
    if (t->type != OBJ_SHIP) {
        return 0;
    }
    const ship *target = squadmsg_object_ship(t);
    if (!target) {
        return 0;
    }
    if (class_flags_of(target) & SCF_NAVBUOY) {
        return 0;
    }
    // A ship is not a valid target for an order given to itself. Callers that do not know the
    // receiver pass -1, which turns this test off.
    if (ordered_ship >= 0 && t->instance == ordered_ship) {
        return 0;
    }
    switch (order) {
    case SQUAD_ORDER_DISABLE:
        // The cases of this switch refuse work that is already done: disabling a disabled ship,
        // disarming one with no turret hits left, or destroying a subsystem that has none left or
        // was not selected.
        if (target->flags & SHIP_DISABLED) {
            return 0;
        }
        break;
    case SQUAD_ORDER_DISARM: {
        int turrets = 0;
        const float hits = turret_total_hits(target, &turrets);
        // With 4 turrets and 0 hits left the ship is already disarmed and the order is refused.
        // With 0 turrets the hits are 0 as well, but the order passes, because this test asks for
        // turrets first.
        if (turrets > 0 && hits <= 0.0f) {
            return 0;
        }
        break;
    }
    case SQUAD_ORDER_DESTROY_SUBSYS:
        if (!ordering_aip->target_subsys || ordering_aip->target_subsys->current_hits <= 0.0f) {
            return 0;
        }
        break;
    default:
        break;
    }
    // Team decides last. On the giver's own team only the protect order is valid; on another team
    // protect is refused and the orders in the mask below are accepted.
    if (target->team == ordering_team) {
        return order == SQUAD_ORDER_PROTECT;
    }
    return (order & (SQUAD_ORDER_ATTACK | SQUAD_ORDER_DISABLE | SQUAD_ORDER_DISARM | SQUAD_ORDER_IGNORE |
                     SQUAD_ORDER_CAPTURE | SQUAD_ORDER_STAY_NEAR_TARGET | SQUAD_ORDER_DESTROY_SUBSYS)) != 0;
}

// ---------------------------------------------------------------- history

static int name_index(const char *name)
{
    // Adds the name to the mission's name table when it is not there yet, which is what recording
    // needs. Queries use name_lookup instead, so that asking does not fill the table.
    return name ? mission_anchor_get_or_add(name) : -1;
}

// Searches without adding. The comparison ignores case and looks at no more than NAME_LENGTH - 1
// characters, so longer names that agree up to there count as equal.
static int name_lookup(const char *name)
{
    for (int i = 0; i < Num_anchor_names && i < MAX_ANCHOR_NAMES; i++) {
        if (!strncasecmp(Anchor_names[i], name, NAME_LENGTH - 1)) {
            return i;
        }
    }
    return -1;
}

static void history_add(const char *to_name, int order, const char *target_name)
{
    // Overwrites the oldest entry once the ring is full. With 160 entries, index 159 gives (159 +
    // 1) % 160 = 0, so writing continues at the start. A null target name is stored as -1.
    squadmsg_history_entry &e = Squadmsg_history[Squadmsg_history_index];
    e.to_name = name_index(to_name);
    e.order = order;
    e.target_name = name_index(target_name);
    Squadmsg_history_index = (Squadmsg_history_index + 1) % SQUADMSG_HISTORY_MAX;
}

// Tells whether the history holds this exact combination of receiver, order and target. A null
// target_name matches only entries recorded without a target; it does not mean "any target".
// Orders older than the ring's length are gone and answer 0.
int squadmsg_order_was_given(const char *to_name, const char *order_name, const char *target_name)
{
    if (!to_name || !order_name) {
        return 0;
    }
    int order = -1;
    for (int i = 0; i < SQUAD_NUM_ORDERS; i++) {
        // An order can be named by its localised menu text, its built-in English text or its short
        // name from Squad_order_names, in any case. All three tables are read with the same index,
        // and the order bit is then taken from Order_defs.
        if (!strcasecmp(order_name, Comm_orders[i].name) || !strcasecmp(order_name, Order_defs[i].text) ||
            !strcasecmp(order_name, Squad_order_names[i])) {
            order = Order_defs[i].item;
        }
    }
    // An additional accepted name for the attack order, whose own text in Order_defs is "Destroy
    // my target".
    if (!strcasecmp(order_name, "Attack my target")) {
        order = SQUAD_ORDER_ATTACK;
    }
    // This exit matters beyond unknown names: cleared history slots hold -1 as their order, and a
    // search for -1 could match them.
    if (order < 0) {
        return 0;
    }
    // A query adds no names: a name never recorded cannot match.
    const int to = name_lookup(to_name);
    if (to < 0) {
        return 0;
    }
    int target = -1;
    if (target_name) {
        target = name_lookup(target_name);
        if (target < 0) {
            return 0;
        }
    }
    for (const squadmsg_history_entry &e : Squadmsg_history) {
        if (e.order == order && e.to_name == to && e.target_name == target) {
            return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------- orders

// The goal an order gives; mode 0 when none.
struct order_goal {
    // Stays 0 unless squad_order_goal fills the structure, and the callers add a goal only when it
    // is non-zero.
    int mode = 0;
    // The meaning depends on the mode: the weapon's instance for GOAL_ATTACK_WEAPON, the subsystem
    // index for GOAL_ATTACK_SUBSYS, a fixed value for the others.
    int submode = 0;
    // Points into the name of a live ship and is not a copy, so it must be used before that ship's
    // slot can be reused.
    const char *target_name = nullptr;
    // Refusal is the default answer. An order that is not accepted, or that gives no goal, thus
    // answers MESSAGE_NO without further code.
    int reply = MESSAGE_NO;
};

// True as soon as one ship of a different team is found. It compares team numbers only, so a team
// that is not hostile counts as well.
static bool any_ship_off_team(int team)
{
    for (const ship_obj *so : ship_objs()) {
        if (so->objnum < 0 || so->objnum >= MAX_OBJECTS) {
            continue;
        }
        const ship *shipp = squadmsg_object_ship(ship_obj_object(so));
        if (shipp && shipp->team != team) {
            return true;
        }
    }
    return false;
}

// Index in the target ship's list of the subsystem named as the targeted
// one; -1 when none matches.
static int target_subsys_index(ship *target, const ai_info *aip)
{
    if (!target || !aip->target_subsys || !aip->target_subsys->system_info) {
        return -1;
    }
    // The match goes by name within the given ship's own list, because the goal stores an index
    // and not a pointer. When nothing matches, -1 travels on as the goal's submode.
    return ship_get_subsys_index_by_name(target, aip->target_subsys->system_info->subobj_name);
}

// The goal an order gives to whoever receives it, ship or wing, or false when
// the order gives none. The rules that differ between a ship and a wing (a
// ship cannot guard itself, a wing does not attack its own ships, only a ship
// docks or keeps its distance) stay with the two callers.
static bool squad_order_goal(int order, const order_giver &giver, const object *target, ship *target_ship,
                             const char *target_name, order_goal *goal)
{
    const char *giver_name = giver.shipp ? giver.shipp->ship_name : nullptr;
    switch (order) {
    case SQUAD_ORDER_ATTACK:
        // An accepted attack target is either a ship or a bomb. A ship is passed on by name; a
        // bomb has none, so the goal carries its weapon instance in submode and a null name. The
        // target must be non-null here, which order_target_accepted ensures for orders that need
        // one.
        if (target_ship) {
            *goal = {GOAL_ATTACK_SHIP, 2, target_name, MESSAGE_ATTACK_TARGET};
        } else {
            *goal = {GOAL_ATTACK_WEAPON, target->instance, nullptr, MESSAGE_ATTACK_TARGET};
        }
        return true;
    case SQUAD_ORDER_DISABLE:
        *goal = {GOAL_DISABLE_SHIP, -1, target_name, MESSAGE_DISABLE_TARGET};
        return true;
    case SQUAD_ORDER_DISARM:
        *goal = {GOAL_DISARM_SHIP, -2, target_name, MESSAGE_DISARM_TARGET};
        return true;
    case SQUAD_ORDER_DESTROY_SUBSYS:
        *goal = {GOAL_ATTACK_SUBSYS, target_subsys_index(target_ship, giver.aip), target_name,
                 MESSAGE_ATTACK_TARGET};
        return true;
    case SQUAD_ORDER_PROTECT:
        *goal = {GOAL_GUARD_SHIP, 101, target_name, MESSAGE_YES};
        return true;
    case SQUAD_ORDER_IGNORE:
        *goal = {GOAL_IGNORE_SHIP_NEW, 0, target_name, MESSAGE_YES};
        return true;
    case SQUAD_ORDER_FORM_ON_WING:
        *goal = {GOAL_FORM_ON_WING, 0, giver_name, MESSAGE_YES};
        return true;
    case SQUAD_ORDER_COVER_ME:
        *goal = {GOAL_GUARD_SHIP, 101, giver_name, MESSAGE_YES};
        return true;
    case SQUAD_ORDER_ENGAGE:
        *goal = {GOAL_ATTACK_ANY, 2, nullptr,
                 any_ship_off_team(Player_ship ? Player_ship->team : giver.team) ? MESSAGE_YES : MESSAGE_ENGAGE};
        return true;
    case SQUAD_ORDER_CAPTURE:
        *goal = {GOAL_DOCK, 21, target_name, MESSAGE_DOCKING_START};
        return true;
    case SQUAD_ORDER_STAY_NEAR_ME:
        *goal = {GOAL_STAY_NEAR_SHIP, -1, giver_name, MESSAGE_YES};
        return true;
    case SQUAD_ORDER_STAY_NEAR_TARGET:
        // The target rule offers this order only for a target of another
        // team, so the goal goes to any valid target: keeping it for a
        // target of our own team would let the order never succeed.
        *goal = {GOAL_STAY_NEAR_SHIP, -1, target_name, MESSAGE_YES};
        return true;
    case SQUAD_ORDER_KEEP_SAFE_DIST:
        *goal = {GOAL_KEEP_SAFE_DIST, -1, target_name, MESSAGE_YES};
        return true;
    case SQUAD_ORDER_DEPART:
        *goal = {GOAL_DEPART, -1, target_name, MESSAGE_DEPART};
        return true;
    default:
        return false;
    }
}

// In multiplayer an order from a player who may not give one goes nowhere,
// and a client sends the order to the server instead of carrying it out.
// True when this machine carries the order out.
static bool order_carried_out_here(int kind, int index, int order, int net_player)
{
    // The checks run in a fixed order: single player acts at once, then the sender's right to give
    // orders is tested, and only then does a client forward the order. A forbidden order is
    // therefore not sent to the server. A negative net_player, the local player, skips the test of
    // rights.
    if (!game_is_multiplayer()) {
        return true;
    }
    if (net_player >= 0 && (net_player >= MAX_NET_PLAYERS || !multi_may_send_squad_message(&net_players[net_player]))) {
        return false;
    }
    if (multi_is_client()) {
        send_squad_order(kind, index, order);
        return false;
    }
    return true;
}

// Whether the order may be given with the giver's target: always for an
// order that takes none, else while the target is one it accepts. An order
// that needs a target and has none answers so.
static bool order_target_accepted(int order, const order_giver &giver, const object *target, order_goal *goal)
{
    // Separates "no target" from "wrong target": without a target the reply becomes
    // MESSAGE_NO_TARGET, while an unsuitable one leaves the default MESSAGE_NO. The return value
    // is false in both cases, because squadmsg_target_valid refuses a missing target too.
    if ((order & SQUAD_ORDERS_NEED_TARGET) && !target) {
        goal->reply = MESSAGE_NO_TARGET;
    }
    return !(order & SQUAD_ORDERS_NEED_TARGET) || squadmsg_target_valid(order, giver.aip, giver.team, -1);
}

static void send_reply(int reply, ship *sender, int net_player)
{
    message_send_builtin(reply, sender, MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_ANY, 0, 0, net_player, -1);
}

// Gives one ship an order: checks who carries it out, finds giver and target, builds the goal,
// hands it to the ship's AI, and lastly sends the answer. A refused order still reaches the
// answer. It returns 0 when the order goes no further here or was passed on by the multiplayer
// call, else send_reply_flag.
int squadmsg_order_ship(int shipnum, int order, int send_reply_flag, int net_player)
{
    if (!squadmsg_ship_index_in_use(shipnum)) {
        return 0;
    }
    if (!order_carried_out_here(SQUAD_ORDER_KIND_SHIP, shipnum, order, net_player)) {
        return 0;
    }

    ship *shipp = &Ships[shipnum];
    const order_giver giver = giver_for(net_player);
    object *target = ai_target_object(giver.aip);
    order_goal goal;
    if (order_target_accepted(order, giver, target, &goal)) {
        ship *target_ship = squadmsg_object_ship(target);
        const char *target_name = nullptr;
        // The ship gets no target name when the target is the ship itself, so no goal names its
        // own receiver as target.
        if (target_ship && target->instance != shipnum) {
            target_name = target_ship->ship_name;
        }
        switch (order) {
        case SQUAD_ORDER_PROTECT:
            if (target_ship && target->instance == shipnum) {
                // A ship cannot guard itself: no goal and no answer.
                return 0;
            }
            squad_order_goal(order, giver, target, target_ship, target_name, &goal);
            break;
        case SQUAD_ORDER_REARM:
            // Rearm and abort concern the giver's ship, not the ordered one, and give no AI goal.
            // squadmsg_request_rearm sends its own messages, so the function returns without a
            // second answer. A null object there stands for the local player's.
            squadmsg_request_rearm(0, net_player >= 0 ? giver.objp : nullptr);
            return 0;
        case SQUAD_ORDER_ABORT_REARM:
            if (giver.objp) {
                ai_abort_rearm(giver.objp);
            }
            return 0;
        default:
            squad_order_goal(order, giver, target, target_ship, target_name, &goal);
            break;
        }

        if (goal.mode) {
            if (target_ship && (order & (SQUAD_ORDER_ATTACK | SQUAD_ORDER_DISABLE | SQUAD_ORDER_DISARM |
                                         SQUAD_ORDER_DESTROY_SUBSYS | SQUAD_ORDER_CAPTURE))) {
                // For these four classes an attacking order clears the target's protected flag and
                // a capture order sets it. Other classes keep their flag as it is. This happens
                // only after a goal was found, so a refused order does not change the target.
                if (class_flags_of(target_ship) & (SCF_FIGHTER | SCF_BOMBER | SCF_FREIGHTER | SCF_TRANSPORT)) {
                    if (order == SQUAD_ORDER_CAPTURE) {
                        target->flags |= OBJ_FLAG_PROTECTED;
                    } else {
                        target->flags &= ~OBJ_FLAG_PROTECTED;
                    }
                }
            }
            ai_info *ordered_aip = ship_ai(shipnum);
            if (ordered_aip) {
                ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, goal.mode, goal.submode, goal.target_name,
                                       ordered_aip);
            }
        }
        // The history names the goal's own target: an order that takes none
        // (engage, form on my wing, cover me) records none, whatever the
        // player happens to have targeted.
        if (net_player < 0) {
            history_add(shipp->ship_name, order, (order & SQUAD_ORDERS_NEED_TARGET) ? goal.target_name : nullptr);
        }
    }

    // Tried for accepted orders and for MESSAGE_NO_TARGET alike, but not for a plain refusal. When
    // the call reports success, the built-in answer below is skipped.
    if (game_is_multiplayer() && goal.reply != MESSAGE_NO &&
        multi_squad_msg_send_ship(shipnum, order, giver.aip, net_player)) {
        return 0;
    }
    if (send_reply_flag && !(shipp->flags2 & SHIP2_NO_BUILTIN_MESSAGES)) {
        send_reply(goal.reply, shipp, net_player);
    }
    return send_reply_flag;
}

static bool wing_index_valid(int wingnum)
{
    return wingnum >= 0 && wingnum < Num_wings && wingnum < MAX_WINGS;
}

// The ship that stands for the wing when team and accepted orders are checked. It returns -1 when
// no ship is present or the chosen slot is unused.
int squadmsg_wing_leader(int wingnum)
{
    if (!wing_index_valid(wingnum)) {
        return -1;
    }
    const wing_record &w = Wings[wingnum];
    if (w.present_count <= 0) {
        return -1;
    }
    int pos = w.special_ship;
    // special_ship is used only while it points at a present ship, otherwise the first one is
    // taken. With special_ship 3 and present_count 2, position 3 is outside the present ships, so
    // position 0 is used.
    if (pos < 0 || pos >= MAX_SHIPS_PER_WING || pos >= w.present_count) {
        pos = 0;
    }
    const int shipnum = w.ships[pos];
    return squadmsg_ship_index_in_use(shipnum) ? shipnum : -1;
}

// The wing counterpart of squadmsg_order_ship. The goal goes to the wing as a whole, and the order
// is not entered in the history. It returns 1 only when a ship of the wing really sent the answer,
// which the all-fighters order uses to stop asking for more.
int squadmsg_order_wing(int wingnum, int order, int send_reply_flag, int net_player)
{
    if (!wing_index_valid(wingnum)) {
        return 0;
    }
    if (!order_carried_out_here(SQUAD_ORDER_KIND_WING, wingnum, order, net_player)) {
        return 0;
    }

    const order_giver giver = giver_for(net_player);
    object *target = ai_target_object(giver.aip);
    order_goal goal;
    if (order_target_accepted(order, giver, target, &goal)) {
        ship *target_ship = squadmsg_object_ship(target);
        const char *target_name = target_ship ? target_ship->ship_name : nullptr;
        switch (order) {
        case SQUAD_ORDER_ATTACK:
            // A wing is not sent against one of its own ships.
            if (!target_ship || target_ship->wingnum != wingnum) {
                squad_order_goal(order, giver, target, target_ship, target_name, &goal);
            }
            break;
        case SQUAD_ORDER_DEPART:
            squad_order_goal(order, giver, target, target_ship, target_name, &goal);
            // Besides the goal, the wing record itself is marked, so the order to depart is also
            // visible to code that looks at the wing's flags.
            Wings[wingnum].flags |= WF_DEPARTURE_ORDERED;
            break;
        case SQUAD_ORDER_CAPTURE:
            break;  // a wing does not dock: the default answer
        case SQUAD_ORDER_REARM:
        case SQUAD_ORDER_ABORT_REARM:
        case SQUAD_ORDER_STAY_NEAR_ME:
        case SQUAD_ORDER_STAY_NEAR_TARGET:
        case SQUAD_ORDER_KEEP_SAFE_DIST:
            // These orders have no wing form. Leaving here skips both the goal and the answer,
            // unlike the capture case above, which still answers with a refusal.
            return 0;
        default:
            squad_order_goal(order, giver, target, target_ship, target_name, &goal);
            break;
        }
        if (goal.mode) {
            ai_add_wing_goal_order(GOAL_SOURCE_ORDER_WING, goal.mode, goal.submode, goal.target_name, wingnum);
        }
    }

    if (game_is_multiplayer() && goal.reply != MESSAGE_NO &&
        multi_squad_msg_send_wing(wingnum, order, giver.aip, net_player)) {
        return 0;
    }
    if (send_reply_flag) {
        // A ship that may speak is preferred as sender. In multiplayer the second try accepts any
        // ship, so the answer can still be sent when the first finds none; in single player the
        // wing then stays silent.
        int sender = ship_random_wing_ship(wingnum, SHIP_GET_UNSILENCED, 0.0f, 0);
        if (sender < 0 && game_is_multiplayer()) {
            sender = ship_random_wing_ship(wingnum, SHIP_GET_ANY_SHIP, 0.0f, 0);
        }
        if (squadmsg_ship_index_in_use(sender)) {
            send_reply(goal.reply, &Ships[sender], net_player);
            return 1;
        }
    }
    return 0;
}

// Passes the order to each suitable wing and then to each suitable ship without a wing. Skipping
// ships with a wingnum in the second loop keeps a wing's ships from getting the order twice.
void squadmsg_order_all_fighters(int order, int net_player)
{
    if (game_is_multiplayer()) {
        if (net_player >= 0 &&
            (net_player >= MAX_NET_PLAYERS || !multi_may_send_squad_message(&net_players[net_player]))) {
            return;
        }
        if (multi_is_client()) {
            // A client sends one message for the whole group. If it went on into the loops, each
            // wing and ship would send its own order to the server.
            send_squad_order(SQUAD_ORDER_KIND_ALL, 0, order);
            return;
        }
    }
    const order_giver giver = giver_for(net_player);
    if (!giver.shipp) {
        return;
    }
    int replied = 0;
    for (int w = 0; w < Num_wings && w < MAX_WINGS; w++) {
        const wing_record &wing = Wings[w];
        if (wing.present_count <= 1 || (wing.flags & (WF_WING_GONE | WF_WING_DEPARTING))) {
            continue;
        }
        const int leader = squadmsg_wing_leader(w);
        if (leader < 0) {
            continue;
        }
        const ship *lp = &Ships[leader];
        // The leader speaks for the wing: its team, class and orders_accepted mask decide for all
        // its ships. The mask holds one bit for each order, so a single AND tells whether this one
        // is taken.
        if (lp->team != giver.team || !is_fighter_or_bomber(lp) || !(lp->orders_accepted & order)) {
            continue;
        }
        // An answer is requested only until one was given, so the player does not hear every wing
        // and ship. If the first wing returns 0, replied stays 0 and the next one is asked to
        // answer.
        if (squadmsg_order_wing(w, order, !replied, net_player)) {
            replied = 1;
        }
    }
    for (ship_obj *so : ship_objs()) {
        object *objp = ship_obj_object(so);
        if (!objp) {
            continue;
        }
        ship *shipp = squadmsg_object_ship(objp);
        // The giver's own ship is left out, as it would otherwise receive its own order.
        if (!shipp || objp == giver.objp || shipp->wingnum >= 0 || shipp->team != giver.team) {
            continue;
        }
        if (!is_fighter_or_bomber(shipp) || ship_leaving_or_dying(shipp) || !(shipp->orders_accepted & order)) {
            continue;
        }
        if (squadmsg_order_ship(objp->instance, order, !replied, net_player)) {
            replied = 1;
        }
    }
}

// ---------------------------------------------------------------- rearm

// The squad-message menu is open while the local player carries its flag.
static int menu_open()
{
    return Player && (Player->flags & PLAYER_FLAG_MSG_MENU);
}

// Tries the cheapest explanation first: support already awaited, then a support ship already
// assigned, and only then a new request. The menu is closed at the end in each case, even when
// support is not allowed or there is no ship.
void squadmsg_request_rearm(int close_menu, object *objp)
{
    if (!objp) {
        objp = player_obj;
    }
    ship *shipp = squadmsg_object_ship(objp);
    if (shipp) {
        // On a server the messages go to the player who flies the object. Elsewhere np stays -1.
        const int np = (game_is_multiplayer() && multi_is_server()) ? multi_player_index_by_object(objp) : -1;
        if (ship_support_allowed(objp)) {
            if (mission_is_ship_awaiting_support(objp)) {
                message_send_builtin(MESSAGE_REARM_ON_WAY, nullptr, MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_LONG, 0,
                                     0, np, -1);
            } else {
                const int servicer = hud_support_find_servicer(objp);
                ship *support = (servicer >= 0 && servicer < MAX_OBJECTS) ? squadmsg_object_ship(&obj_array[servicer]) : nullptr;
                if (support) {
                    message_send_builtin(MESSAGE_REARM_ON_WAY, support, MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_LONG,
                                         0, 0, np, -1);
                } else {
                    // Of the three branches only this one asks for support. The result is an
                    // object number: if it belongs to a ship, that ship announces itself;
                    // otherwise the message has no sender and says that support is warping in.
                    const int support_obj = ai_request_rearm(objp);
                    ship *coming =
                        (support_obj >= 0 && support_obj < MAX_OBJECTS) ? squadmsg_object_ship(&obj_array[support_obj]) : nullptr;
                    if (coming) {
                        message_send_builtin(MESSAGE_ON_WAY, coming, MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_LONG, 0, 0,
                                             np, -1);
                    } else {
                        message_send_builtin(MESSAGE_REARM_WARPING_IN, nullptr, MESSAGE_PRIORITY_NORMAL,
                                             MESSAGE_TIME_LONG, 0, 0, np, -1);
                    }
                    // Logged only for a new request, so calling again while support is on its way
                    // adds no further entry.
                    mission_log_add_entry(LOG_PLAYER_CALLED_FOR_REARM, shipp->ship_name, nullptr, -1);
                }
            }
        }
    }
    if (close_menu && menu_open()) {
        squadmsg_toggle();
    }
}

void squadmsg_abort_rearm(int close_menu, object *objp)
{
    if (!objp) {
        objp = player_obj;
    }
    if (squadmsg_object_ship(objp)) {
        ai_abort_rearm(objp);
    }
    if (close_menu && menu_open()) {
        squadmsg_toggle();
    }
}

void squadmsg_rearm_key()
{
    // Without a ship there is nothing to rearm, and a player on the traitor team is refused before
    // anything is sent.
    if (!Player_ship || Player_ship->team == Iff_traitor) {
        return;
    }
    if (game_is_multiplayer() && multi_is_client()) {
        // The ship index 0 is only a filler: the server handles rearm before it looks at the index
        // and uses the sender's own ship.
        send_squad_order(SQUAD_ORDER_KIND_SHIP, 0, SQUAD_ORDER_REARM);
        return;
    }
    squadmsg_request_rearm(0, nullptr);
}

// ---------------------------------------------------------------- reinforcements

static bool cue_sticky_false(int cue)
{
    // True when the arrival cue has become permanently false, meaning the arrival can no longer
    // happen. A negative cue or a missing node table counts as not false.
    return cue >= 0 && Sexp_nodes && Sexp_nodes[cue].value == SEXP_STICKY_FALSE;
}

int squadmsg_count_reinforcements(int team)
{
    int count = 0;
    for (int i = 0; i < Num_reinforcements && i < MAX_REINFORCEMENTS; i++) {
        const reinforcement &r = Reinforcements[i];
        // Counts only entries with uses left and of the right team: with uses 2 and num_used 2 the
        // entry is spent and is skipped.
        if (r.num_used >= r.uses || reinforcement_get_team(i) != team) {
            continue;
        }
        // The name is looked up as a wing first and as a single arriving ship second, the same
        // order squadmsg_send_reinforcement uses. If neither is found, cue stays -1 and the entry
        // is still counted.
        const int w = wing_lookup_by_name(r.name, 1);
        int cue = -1;
        if (w >= 0) {
            cue = Wings[w].arrival_cue;
        } else {
            const parse_object *pobj = mission_find_arrival_parse_object(r.name);
            cue = pobj ? pobj->arrival_cue : -1;
        }
        if (cue_sticky_false(cue)) {
            continue;
        }
        count++;
    }
    return count;
}

void squadmsg_send_reinforcement(int index)
{
    if (index < 0 || index >= Num_reinforcements || index >= MAX_REINFORCEMENTS) {
        return;
    }
    reinforcement &r = Reinforcements[index];
    if (game_is_multiplayer() && multi_is_server() && r.num_used >= r.uses) {
        return;
    }
    // A positive arrival_delay is used as given, in seconds; otherwise the delay is 3 seconds plus
    // a random whole number of seconds. A delay of 10 becomes timestamp(10000), as timestamp takes
    // milliseconds.
    const int delay_s = r.arrival_delay > 0 ? r.arrival_delay : 3 + (int)(rand_float01() * 3.0f);
    const int w = wing_lookup_by_name(r.name, 1);
    if (w >= 0) {
        // Clearing the reinforcement flag releases the wing from waiting for a call; the second
        // flag keeps the fact that it came as one. The new arrival_delay then starts from now.
        Wings[w].flags &= ~WF_REINFORCEMENT;
        Wings[w].flags |= WF_BECOMES_REINFORCEMENT;
        Wings[w].arrival_delay = timestamp(delay_s * 1000);
    } else {
        parse_object *pobj = mission_find_arrival_parse_object(r.name);
        if (pobj) {
            pobj->flags &= ~P_SF_REINFORCEMENT;
            pobj->arrival_delay = timestamp(delay_s * 1000);
        }
    }
    r.num_used++;
    mission_log_add_entry(LOG_PLAYER_CALLED_FOR_REINFORCEMENT, r.name, nullptr, -1);
}

// ---------------------------------------------------------------- server side

static object *object_by_net_signature(int sig)
{
    // Signatures have to fit the 16-bit field they are compared with. Without this test the cast
    // would cut 0x10005 to 5 and find an unrelated object.
    if (sig <= 0 || sig > 0xffff) {
        return nullptr;
    }
    // The used list is circular with obj_used_list as its head, so the walk ends on returning to
    // the head.
    for (object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
        if (o->type != OBJ_NONE && o->net_signature == (ushort)sig) {
            return o;
        }
    }
    return nullptr;
}

static ship_subsys *subsys_at(ship *shipp, int index)
{
    int i = 0;
    // Walks the ship's circular list and counts up to index, so the client's number must follow
    // the same subsystem order. An index past the end gives null.
    for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next, i++) {
        if (i == index) {
            return ss;
        }
    }
    return nullptr;
}

// Logs the reason and returns 0, so a check can refuse and leave in a single statement.
static int drop_order(int net_player, const char *why)
{
    multi_log_printf("Squad order from player %d dropped: %s", net_player, why);
    return 0;
}

static bool single_order_bit(int order)
{
    // Accepts exactly one bit within 16. For 0x40, 0x40 & 0x3f is 0 and it passes; for 0x60, 0x60
    // & 0x5f is 0x40 and it is refused. Zero and negative values fail at the first test, which
    // matters because 0 & -1 is 0 too.
    return order > 0 && order <= 0xffff && (order & (order - 1)) == 0;
}

// Server entry for an order received from a client. The sender, kind and order bit are checked
// first, then the rights and the receiver, and last the target, before the normal order functions
// run. It returns 1 once an order was handed on, which does not mean that the ship or wing
// accepted it.
int squadmsg_process_client_order(int net_player, int kind, int index, int order, int target_net_signature,
                                  int subsys_index)
{
    if (!game_is_multiplayer() || !multi_is_server()) {
        return 0;
    }
    if (net_player < 0 || net_player >= MAX_NET_PLAYERS || !(net_players[net_player].flags & NPF_CONNECTED)) {
        return drop_order(net_player, "unknown sender");
    }
    const order_giver giver = giver_for(net_player);
    if (!giver.shipp || !giver.aip) {
        return drop_order(net_player, "sender has no ship");
    }
    if (kind < SQUAD_ORDER_KIND_SHIP || kind > SQUAD_ORDER_KIND_REINFORCEMENT) {
        return drop_order(net_player, "bad kind");
    }
    // A reinforcement call carries no order and must send 0; the other kinds need exactly one
    // order bit. After this a reinforcement cannot be mistaken for the rearm orders tested next.
    if (kind == SQUAD_ORDER_KIND_REINFORCEMENT ? order != 0 : !single_order_bit(order)) {
        return drop_order(net_player, "bad order");
    }

    // Rearm and abort affect only the sender's own ship, so they come before the test of the right
    // to command others, and index and kind no longer matter.
    if (order == SQUAD_ORDER_REARM) {
        squadmsg_request_rearm(0, giver.objp);
        return 1;
    }
    if (order == SQUAD_ORDER_ABORT_REARM) {
        squadmsg_abort_rearm(0, giver.objp);
        return 1;
    }
    if (!multi_may_send_squad_message(&net_players[net_player])) {
        return drop_order(net_player, "sender may not give orders");
    }

    if (kind == SQUAD_ORDER_KIND_REINFORCEMENT) {
        if (index < 0 || index >= Num_reinforcements || index >= MAX_REINFORCEMENTS) {
            return drop_order(net_player, "bad reinforcement");
        }
        if (reinforcement_get_team(index) != giver.team) {
            return drop_order(net_player, "reinforcement of another team");
        }
        squadmsg_send_reinforcement(index);
        return 1;
    }

    if (kind == SQUAD_ORDER_KIND_SHIP) {
        if (!squadmsg_ship_index_in_use(index)) {
            return drop_order(net_player, "bad ship");
        }
        const ship *shipp = &Ships[index];
        if (shipp->team != giver.team || !(shipp->orders_accepted & order)) {
            return drop_order(net_player, "ship does not take the order");
        }
        // An order may go to a ship without a player or to the sender's own, but not to one that
        // another player flies.
        const int flyer = multi_player_index_by_object(&obj_array[shipp->objnum]);
        if (flyer >= 0 && flyer != net_player) {
            return drop_order(net_player, "ship flown by another player");
        }
    } else if (kind == SQUAD_ORDER_KIND_WING) {
        if (!wing_index_valid(index)) {
            return drop_order(net_player, "bad wing");
        }
        const int leader = squadmsg_wing_leader(index);
        if (leader < 0 || Ships[leader].team != giver.team || !(Ships[leader].orders_accepted & order)) {
            return drop_order(net_player, "wing does not take the order");
        }
    }

    object *target = nullptr;
    if (target_net_signature != 0) {
        // If the object no longer exists, target stays null and the order still goes on. An order
        // that needs a target is then answered with MESSAGE_NO_TARGET.
        target = object_by_net_signature(target_net_signature);
    }
    ship_subsys *subsys = nullptr;
    // -1 means that no subsystem was sent. Any other index must name a subsystem of the target
    // ship, else the order is dropped before the sender's AI is changed.
    if (subsys_index != -1) {
        ship *target_ship = squadmsg_object_ship(target);
        subsys = (target_ship && subsys_index >= 0) ? subsys_at(target_ship, subsys_index) : nullptr;
        if (!subsys) {
            return drop_order(net_player, "bad subsystem");
        }
    }

    // The sender's target is the one it saw when it gave the order.
    ai_info *aip = giver.aip;
    // The order functions take no target argument and read it from the giver's ai_info. The
    // received target is therefore put there for the length of the call and the old one restored
    // afterwards. A return added between the two steps would leave the sender's AI with the wrong
    // target.
    const int saved_target = aip->target_obj;
    ship_subsys *saved_subsys = aip->target_subsys;
    aip->target_obj = target ? OBJ_INDEX(target) : -1;
    aip->target_subsys = subsys;
    switch (kind) {
    case SQUAD_ORDER_KIND_SHIP:
        squadmsg_order_ship(index, order, 1, net_player);
        break;
    case SQUAD_ORDER_KIND_WING:
        squadmsg_order_wing(index, order, 1, net_player);
        break;
    default:
        // Only the all-fighters kind gets here, because reinforcements have already returned and
        // other values were refused as a bad kind. index is not used for it.
        squadmsg_order_all_fighters(order, net_player);
        break;
    }
    aip->target_obj = saved_target;
    aip->target_subsys = saved_subsys;
    return 1;
}

