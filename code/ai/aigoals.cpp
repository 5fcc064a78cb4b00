// AI goals: the goal records of ships and wings, the ways goals are added
// (mission language, player orders, the AI itself) and removed, the per-frame
// check that keeps, holds or drops each goal and starts the best one, and the
// dock-point choice of dock and rearm goals.

#include "ai/aigoals.h"

#include "ai/ai.h"
#include "corvessan2/corvessan2.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "sexp/sexp.h"
#include "ship/ship.h"
#include "ship/shiptype.h"
#include "weapon/weapon.h"

#include <cstring>
#include <strings.h>

// Dock point names as the mission gives them. A dock goal carries an index into this table until
// ai_goal_achievable turns it into a dock point of the actual model, so entries must keep their
// place while such goals exist.
static char Dock_point_names[MAX_DOCK_POINT_NAMES][DOCK_POINT_NAME_LENGTH];
int Num_dock_point_names = 0;

// ------------------------------------------------------------------ helpers

static void goal_make_empty(ai_goal *goal)
{
    // Mode -1 alone marks a slot as empty for the searches and checks below. The target name, time
    // and dock points keep their old values, so test the mode before reading any of them.
    goal->mode = -1;
    goal->signature = -1;
    goal->priority = -1;
    goal->flags = 0;
}

// Goes from the AI record to the ship and on to its object, testing each index on the way. Null
// means that some link is out of range or that the object is not a ship, so callers must be ready
// for it.
static object *ai_object_of(const ai_info *aip)
{
    if (!aip || aip->ship_index < 0 || aip->ship_index >= MAX_SHIPS) {
        return nullptr;
    }
    const int objnum = Ships[aip->ship_index].objnum;
    if (objnum < 0 || objnum >= MAX_OBJECTS || obj_array[objnum].type != OBJ_SHIP) {
        return nullptr;
    }
    return &obj_array[objnum];
}

// The present ship of that name, or null.
static ship *present_ship(const char *name)
{
    const int shipnum = name ? ship_find_by_name(name, 0) : -1;
    if (shipnum < 0 || Ships[shipnum].objnum < 0) {
        return nullptr;
    }
    return &Ships[shipnum];
}

static object *present_ship_object(const char *name)
{
    const ship *shipp = present_ship(name);
    return shipp ? &obj_array[shipp->objnum] : nullptr;
}

// Returns the index of a name, adding it on first use. The comparison ignores case, so "Cargo" and
// "cargo" share one entry. A null name or a full table gives -1, which ai_goal_from_sexp treats as
// a refused goal.
int ai_dock_point_name_store(const char *name)
{
    if (!name) {
        return -1;
    }
    char stored[DOCK_POINT_NAME_LENGTH];
    // Clip the name before searching, so that the comparison is between texts of the same form. An
    // overlong name then finds its own clipped entry the second time instead of taking another
    // slot.
    engine_strlcpy(stored, name, sizeof(stored));
    for (int i = 0; i < Num_dock_point_names; i++) {
        if (strcasecmp(stored, Dock_point_names[i]) == 0) {
            return i;
        }
    }
    if (Num_dock_point_names >= MAX_DOCK_POINT_NAMES) {
        Warning("Too many dock point names (max %d); \"%s\" is not stored.\n", MAX_DOCK_POINT_NAMES, name);
        return -1;
    }
    memcpy(Dock_point_names[Num_dock_point_names], stored, sizeof(stored));
    return Num_dock_point_names++;
}

const char *ai_dock_point_name(int index)
{
    if (index < 0 || index >= Num_dock_point_names) {
        return nullptr;
    }
    return Dock_point_names[index];
}

// Slot choice of a ship: the first empty slot, else the oldest one that is
// not being carried out (ties keep the lower index).
static int ai_goal_find_slot(const ai_info *aip)
{
    int oldest = -1;
    fix oldest_time = 0;
    for (int i = 0; i < MAX_AI_GOALS; i++) {
        if (aip->goals[i].mode == -1) {
            return i;
        }
        // The goal being carried out is never offered for replacement. With times 10, 20, 30, 40,
        // 50 and slot 0 active, slot 1 is chosen although slot 0 is older.
        if (i == aip->active_goal_index) {
            continue;
        }
        if (oldest < 0 || aip->goals[i].time < oldest_time) {
            oldest = i;
            oldest_time = aip->goals[i].time;
        }
    }
    return oldest < 0 ? 0 : oldest;
}

// Slot choice of a wing's own list: first empty, else the oldest.
static int wing_goal_find_slot(const ai_goal *goals)
{
    // A wing's list has no active goal, so no slot needs to be passed over here, unlike in a
    // ship's list.
    int oldest = 0;
    for (int i = 0; i < MAX_AI_GOALS; i++) {
        if (goals[i].mode == -1) {
            return i;
        }
        if (goals[i].time < goals[oldest].time) {
            oldest = i;
        }
    }
    return oldest;
}

static bool wing_valid(int wingnum)
{
    return wingnum >= 0 && wingnum < MAX_WINGS && wingnum < Num_wings;
}

// Pools a target name into the goal; false (warning given by the pool) when
// a name was given and did not fit.
static bool goal_store_name(ai_goal *goal, const char *name)
{
    goal->target_name = nullptr;
    goal->target_name_index = -1;
    if (!name) {
        return true;
    }
    goal->target_name = ai_goal_name_store(name, &goal->target_name_index);
    return goal->target_name != nullptr;
}

// ------------------------------------------------------- mission language

namespace {

// One row ties an operator's text to a goal mode. Two texts may share a mode, as "ai-warp" and
// "ai-warp-out" do; ai_goal_from_sexp then looks at the text again, because their arguments
// differ.
struct goal_operator {
    const char *name;
    int mode;
};

// The goal operators; "ai-chase" and "ai-guard" turn into their wing modes
// when they name a wing.
const goal_operator Goal_operators[] = {
    {"ai-chase", GOAL_ATTACK_SHIP},
    {"ai-chase-wing", GOAL_ATTACK_WING},
    {"ai-guard", GOAL_GUARD_SHIP},
    {"ai-guard-wing", GOAL_GUARD_WING},
    {"ai-evade-ship", GOAL_EVADE_SHIP},
    {"ai-stay-near-ship", GOAL_STAY_NEAR_SHIP},
    {"ai-ignore", GOAL_IGNORE_SHIP},
    {"ai-ignore-new", GOAL_IGNORE_SHIP_NEW},
    {"ai-stay-still", GOAL_STAY_STILL},
    {"ai-warp", GOAL_DEPART},
    {"ai-warp-out", GOAL_DEPART},
    {"ai-dock", GOAL_DOCK},
    {"ai-undock", GOAL_UNDOCK},
    {"ai-waypoints", GOAL_WAYPOINTS},
    {"ai-waypoints-once", GOAL_WAYPOINTS_ONCE},
    {"ai-destroy-subsystem", GOAL_ATTACK_SUBSYS},
    {"ai-disable-ship", GOAL_DISABLE_SHIP},
    {"ai-disarm-ship", GOAL_DISARM_SHIP},
    {"ai-chase-any", GOAL_ATTACK_ANY},
    {"ai-keep-safe-distance", GOAL_KEEP_SAFE_DIST},
    {"ai-play-dead", GOAL_PLAY_DEAD},
};

// The three readers below go through this test, so a missing argument is harmless: the next node
// is -1, the number is 0 and the name is null.
bool node_valid(int node)
{
    return node >= 0 && node < Num_sexp_nodes && Sexp_nodes[node].type != SEXP_NODE_FREE;
}

int node_next(int node)
{
    return node_valid(node) ? Sexp_nodes[node].rest : -1;
}

int node_number(int node)
{
    const char *text = node_valid(node) ? sexp_node_text(node) : nullptr;
    return text ? sexp_text_to_int(text) : 0;
}

const char *node_name(int node)
{
    return node_valid(node) ? sexp_node_text(node) : nullptr;
}

}  // namespace

// Builds a goal from a mission expression and writes it to the slot only at the end. It returns 1
// when a goal was made. On 0 the slot is unchanged, except when the goal names its own owner: then
// the slot is left empty.
int ai_goal_from_sexp(int node, int source, ai_goal *goal, const char *own_name)
{
    if (!goal || !node_valid(node)) {
        return 0;
    }
    // A goal in a list is a list element whose first child is the operator.
    const int op = Sexp_nodes[node].first >= 0 ? Sexp_nodes[node].first : node;
    if (!node_valid(op)) {
        return 0;
    }
    const char *op_text = Sexp_nodes[op].text;
    int mode = -1;
    for (const goal_operator &row : Goal_operators) {
        if (strcasecmp(op_text, row.name) == 0) {
            mode = row.mode;
            break;
        }
    }
    if (mode == -1) {
        Warning("\"%s\" is not an AI goal operator; no goal made.\n", op_text);
        return 0;
    }

    // Work on a copy, because the name pools may turn out to be full halfway through. The goal
    // that now holds the slot must survive such a refusal.
    ai_goal g = *goal;
    g.signature = Ai_goal_serial++;
    g.target_name = nullptr;
    g.target_name_index = -1;
    g.time = mission_time;
    g.source = source;
    g.flags = 0;
    g.mode = mode;

    // The arguments form a chain. Where it ends early, the remaining nodes are -1, so a list that
    // stops before its priority gives priority 0.
    const int a1 = Sexp_nodes[op].rest;
    const int a2 = node_next(a1);
    const int a3 = node_next(a2);
    const int a4 = node_next(a3);
    bool stored = true;

    switch (mode) {
    case GOAL_ATTACK_SHIP:
    case GOAL_GUARD_SHIP:
        stored = goal_store_name(&g, node_name(a1));
        // The same operator serves ships and wings. If the name belongs to a wing, the mode
        // changes to the wing mode and the name stays as stored, to be looked up among the wings
        // later.
        if (node_name(a1) && wing_lookup_by_name(node_name(a1), 1) >= 0) {
            g.mode = mode == GOAL_ATTACK_SHIP ? GOAL_ATTACK_WING : GOAL_GUARD_WING;
        }
        g.priority = node_number(a2);
        break;
    case GOAL_ATTACK_WING:
    case GOAL_GUARD_WING:
    case GOAL_EVADE_SHIP:
    case GOAL_STAY_NEAR_SHIP:
    case GOAL_IGNORE_SHIP:
    case GOAL_IGNORE_SHIP_NEW:
    case GOAL_STAY_STILL:
        stored = goal_store_name(&g, node_name(a1));
        g.priority = node_number(a2);
        break;
    case GOAL_DEPART:
        // "ai-warp" has a name before its priority, while "ai-warp-out" has the priority as its
        // first argument. Reading one in the manner of the other would take the priority from the
        // wrong node.
        if (strcasecmp(op_text, "ai-warp") == 0) {
            stored = goal_store_name(&g, node_name(a1));
            g.wp_index = -1;
            g.priority = node_number(a2);
        } else {
            g.priority = node_number(a1);
        }
        break;
    case GOAL_DOCK: {
        stored = goal_store_name(&g, node_name(a1));
        g.submode = 21;
        // The arguments are target, own point, target's point and priority. Both points are stored
        // as indices into the name table, since the target may not be present yet. With flags at
        // 0, ai_goal_achievable knows that they still have to be resolved.
        const int docker = ai_dock_point_name_store(node_name(a2));
        const int dockee = ai_dock_point_name_store(node_name(a3));
        if (docker < 0 || dockee < 0) {
            stored = false;
        }
        g.docker_point = docker;
        g.dockee_point = dockee;
        g.priority = node_number(a4);
        break;
    }
    case GOAL_UNDOCK:
        g.submode = 30;
        // Here the priority comes first and the partner's name second. The name may be left out:
        // goal_store_name accepts null, and the partner is then found when the goal starts.
        g.priority = node_number(a1);
        stored = goal_store_name(&g, node_name(a2));
        break;
    case GOAL_WAYPOINTS:
    case GOAL_WAYPOINTS_ONCE:
        if (node_valid(a1) && Sexp_nodes[a1].subtype == SEXP_SUB_STRING) {
            stored = goal_store_name(&g, node_name(a1));
            g.wp_index = -1;
        }
        g.submode = -1;
        g.priority = node_number(a2);
        break;
    case GOAL_ATTACK_SUBSYS: {
        stored = goal_store_name(&g, node_name(a1));
        int subsys_index = -1;
        // The subsystem name goes into the same pool as target names. Its index travels in
        // docker_point, which this mode does not need for docking, and the flag tells
        // ai_goal_achievable to turn it into a subsystem index in submode.
        if (!ai_goal_name_store(node_name(a2), &subsys_index)) {
            stored = false;
        }
        g.docker_point = subsys_index;
        g.flags |= GOAL_FLAG_SUBSYS_BY_NAME;
        g.priority = node_number(a3);
        break;
    }
    case GOAL_DISABLE_SHIP:
    case GOAL_DISARM_SHIP:
        stored = goal_store_name(&g, node_name(a1));
        // The two modes differ in the submode they hand to ai_start_attack_subsystem when the goal
        // starts, -1 for disable and -2 for disarm.
        g.submode = mode == GOAL_DISABLE_SHIP ? -1 : -2;
        g.priority = node_number(a2);
        break;
    default:  // chase-any, keep-safe-distance, play-dead
        g.priority = node_number(a1);
        break;
    }

    if (!stored) {
        // A name pool is full: the goal is refused and the slot keeps what it had.
        Warning("AI goal \"%s\" for %s refused: no room for its names.\n", op_text, own_name ? own_name : "?");
        return 0;
    }
    // Mission goals stop at 89, below the 95 and 100 that most orders get in goal_from_order. A
    // mission priority of 200 becomes 89, so such an order still sorts in front of it.
    if (g.priority > 89) {
        g.priority = 89;
    }
    // A ship may not be its own target. This case matters when one expression is given to a whole
    // wing and names one of its members: that member gets no goal, the others do.
    if (g.target_name && own_name && strcmp(g.target_name, own_name) == 0) {
        goal_make_empty(&g);
        *goal = g;
        return 0;
    }
    *goal = g;
    return 1;
}

void ai_add_ship_goal_sexp(int node, int source, ai_info *aip)
{
    if (!aip || aip->ship_index < 0) {
        return;
    }
    // The slot is chosen before the expression is read. That costs nothing on failure, since a
    // refused goal leaves the slot's contents alone.
    const int slot = ai_goal_find_slot(aip);
    ai_goal_from_sexp(node, source, &aip->goals[slot], Ships[aip->ship_index].ship_name);
}

// Gives the goal to each ship now present and, if more waves are due, to the wing's own list. The
// expression is read again for each of them, so every copy has its own signature and is checked
// against its own owner's name.
void ai_add_wing_goal_sexp(int node, int source, int wingnum)
{
    // The mission reader gives a wing its goals before it counts the wing,
    // so only the table's bound applies here.
    if (wingnum < 0 || wingnum >= MAX_WINGS) {
        return;
    }
    wing_record *wingp = &Wings[wingnum];
    for (int i = 0; i < wingp->present_count && i < MAX_SHIPS_PER_WING; i++) {
        const int shipnum = wingp->ships[i];
        if (shipnum < 0 || shipnum >= MAX_SHIPS || Ships[shipnum].ai_index < 0) {
            continue;
        }
        ai_add_ship_goal_sexp(node, source, &Ai_info[Ships[shipnum].ai_index]);
    }
    // Later waves take the wing's list; after the last wave it has no use.
    if (wingp->waves - wingp->wave >= 1) {
        // With 3 waves and wave 2 now out, 3 - 2 = 1 and the goal is kept for the last one. With
        // wave 3 out the difference is 0 and only the present ships get it.
        const int slot = wing_goal_find_slot(wingp->ai_goals);
        ai_goal_from_sexp(node, source, &wingp->ai_goals[slot], wingp->name);
    }
}

// -------------------------------------------------------------- orders

// Fills a goal from an order's values (no slot choice, no dock points).
static bool goal_from_order(ai_goal *g, int source, int mode, int submode, const char *target_name)
{
    // As with mission goals, the slot is written only when the name could be stored. The signature
    // is still the slot's old one on return, and the caller must give a new one.
    ai_goal made = *g;
    made.time = mission_time;
    made.source = source;
    made.mode = mode;
    made.submode = submode;
    made.flags = 0;
    // For these two modes the order's submode is really an index, so it is copied to wp_index, the
    // field that the later steps read.
    if (mode == GOAL_DEPART) {
        made.wp_index = submode;
    } else if (mode == GOAL_ATTACK_WEAPON) {
        made.wp_index = submode;
        made.weapon_signature = -1;
        if (submode >= 0 && submode < MAX_WEAPONS && Weapons[submode].objnum >= 0) {
            // A weapon slot can be used again by another weapon. The object's signature is kept
            // with the index, so that ai_goal_achievable can tell whether the slot still holds the
            // weapon that was meant.
            made.weapon_signature = obj_array[Weapons[submode].objnum].signature;
        }
    }
    // Only a name that was given can fail here, since a null name counts as stored. The warning
    // can therefore print it without a test.
    if (!goal_store_name(&made, target_name)) {
        Warning("Order for %s refused: no room for its name.\n", target_name);
        return false;
    }
    // These two orders get 10, so that they give way to nearly any other goal instead of
    // displacing the mission's goals.
    if (mode == GOAL_STAY_NEAR_SHIP || mode == GOAL_KEEP_SAFE_DIST) {
        made.priority = 10;
    } else {
        // An order to a single ship outranks one to its wing. Priority is compared before time, so
        // the ship's own order at 100 stays in front of a wing order at 95 even when the wing
        // order is newer.
        made.priority = source == GOAL_SOURCE_ORDER_WING ? 95 : 100;
    }
    *g = made;
    return true;
}

void ai_add_ship_goal_order(int source, int mode, int submode, const char *target_name, ai_info *aip)
{
    if (!aip || aip->ship_index < 0) {
        return;
    }
    ai_goal *g = &aip->goals[ai_goal_find_slot(aip)];
    if (!goal_from_order(g, source, mode, submode, target_name)) {
        return;
    }
    // The choice of points reads the goal's target name, so it has to follow goal_from_order. An
    // order brings no point names; the points are picked from what the two ship types allow.
    if (mode == GOAL_REARM_SHIP || (mode == GOAL_DOCK && submode == 21)) {
        ai_goal_pick_dock_points(aip, g);
    }
    g->signature = Ai_goal_serial++;
}

void ai_add_wing_goal_order(int source, int mode, int submode, const char *target_name, int wingnum)
{
    if (!wing_valid(wingnum)) {
        return;
    }
    wing_record *wingp = &Wings[wingnum];
    for (int i = 0; i < wingp->present_count && i < MAX_SHIPS_PER_WING; i++) {
        const int shipnum = wingp->ships[i];
        if (shipnum < 0 || shipnum >= MAX_SHIPS || Ships[shipnum].ai_index < 0) {
            continue;
        }
        ai_add_ship_goal_order(source, mode, submode, target_name, &Ai_info[Ships[shipnum].ai_index]);
    }
    // The order also goes into the wing's list, here without a look at the number of waves left,
    // unlike in ai_add_wing_goal_sexp.
    ai_goal *g = &wingp->ai_goals[wing_goal_find_slot(wingp->ai_goals)];
    if (goal_from_order(g, source, mode, submode, target_name)) {
        g->signature = Ai_goal_serial++;
    }
}

// Adds a goal that the AI sets itself. Only undocking and rearming are taken; any other mode
// returns before a slot is chosen, so no existing goal is lost.
void ai_add_dynamic_goal(ai_info *aip, int mode, const char *target_name, int process_now)
{
    if (!aip || aip->ship_index < 0) {
        return;
    }
    if (mode != GOAL_UNDOCK && mode != GOAL_REARM_SHIP) {
        return;
    }
    ai_goal *g = &aip->goals[ai_goal_find_slot(aip)];
    g->signature = Ai_goal_serial++;
    g->time = mission_time;
    g->source = GOAL_SOURCE_DYNAMIC;
    g->flags = GOAL_FLAG_URGENT;
    g->mode = mode;
    // The name is the ship record's own: it lives as long as that ship.
    g->target_name = target_name;
    g->target_name_index = -1;
    // An undock goal is urgent and thus sorts ahead of every goal that is ready but not urgent. A
    // rearm goal gets 89 without that flag, so orders at 95 or 100 go before it.
    if (mode == GOAL_UNDOCK) {
        g->priority = 100;
        g->submode = 30;
    } else {
        g->submode = 0;
        g->priority = 89;
        // The flags must be cleared before the points are picked. ai_goal_pick_dock_points sets
        // the two flags that mark the points as resolved; clearing them afterwards would make the
        // model's point numbers look like indices into the name table.
        g->flags = 0;
        ai_goal_pick_dock_points(aip, g);
    }
    // Runs the whole check at once instead of waiting for the next round. The sort in it can move
    // goals to other slots, so g must not be used after this call.
    if (process_now) {
        object *objp = ai_object_of(aip);
        if (objp) {
            ai_goals_process(OBJ_INDEX(objp), aip);
        }
    }
}

// Gives every other ship of the wing that has nothing to do a goal to form on the ship at index
// special_ship. The player's ship and ships with a goal in slot 0 are left as they are.
void ai_wing_form_on_leader(int wingnum)
{
    if (!wing_valid(wingnum)) {
        return;
    }
    wing_record *wingp = &Wings[wingnum];
    const int lead = wingp->special_ship;
    if (lead < 0 || lead >= MAX_SHIPS_PER_WING || wingp->present_count <= 0) {
        return;
    }
    const int leader = wingp->ships[lead];
    if (leader < 0 || leader >= MAX_SHIPS) {
        return;
    }
    for (int i = 0; i < wingp->present_count && i < MAX_SHIPS_PER_WING; i++) {
        const int shipnum = wingp->ships[i];
        if (i == lead || shipnum < 0 || shipnum >= MAX_SHIPS || Ships[shipnum].ai_index < 0) {
            continue;
        }
        ai_info *aip = &Ai_info[Ships[shipnum].ai_index];
        // Sorting puts empty slots last, so in a sorted list an empty slot 0 means that the ship
        // has no goals at all.
        if (aip == Player_ai || aip->goals[0].mode != -1) {
            continue;
        }
        ai_goal g = aip->goals[0];
        if (!goal_store_name(&g, Ships[leader].ship_name)) {
            continue;
        }
        g.time = mission_time;
        g.source = GOAL_SOURCE_ORDER_SHIP;
        g.mode = GOAL_FORM_ON_WING;
        g.submode = -1;
        // The urgent flag is not set here; ai_goal_achievable adds it once it finds the leader
        // present.
        g.flags = 0;
        g.priority = 100;
        g.signature = Ai_goal_serial++;
        aip->goals[0] = g;
    }
}

// Copies the whole record, with its signature, time and flags. It takes an empty slot only and
// never replaces a goal. A wing goal already marked for purging keeps that mark, and the ship's
// first check then drops it.
void ai_goal_copy_to_ship(const ai_goal *goal, ai_info *aip)
{
    if (!goal || !aip) {
        return;
    }
    for (int i = 0; i < MAX_AI_GOALS; i++) {
        if (aip->goals[i].mode == -1) {
            aip->goals[i] = *goal;
            return;
        }
    }
    Warning("A wing goal for %s was dropped: its five goal slots are taken.\n",
            aip->ship_index >= 0 ? Ships[aip->ship_index].ship_name : "?");
}

// ------------------------------------------------------------- removal

void ai_goal_clear_slot(ai_info *aip, int slot)
{
    if (!aip || slot < 0 || slot >= MAX_AI_GOALS) {
        return;
    }
    goal_make_empty(&aip->goals[slot]);
    // The active index must not point at an empty slot. Resetting it also lets ai_goals_process
    // start whichever goal comes to the front next. No default behaviour is given here; callers
    // that want it ask for it themselves.
    if (aip->active_goal_index == slot) {
        aip->active_goal_index = GOAL_NO_ACTIVE;
    }
}

// Default behaviour, unless the ship is the player's flown by the player.
static void give_default_behaviour(ai_info *aip)
{
    object *objp = ai_object_of(aip);
    if (!objp) {
        return;
    }
    if ((objp->flags & OBJ_FLAG_PLAYER_SHIP) && !player_ai_controlled) {
        return;
    }
    ai_default_behaviour(objp);
}

void ai_clear_ship_goals(ai_info *aip)
{
    if (!aip) {
        return;
    }
    for (int i = 0; i < MAX_AI_GOALS; i++) {
        ai_goal_clear_slot(aip, i);
    }
    // The loop resets the index only when it equals a slot number. This line also covers the
    // reserved value, which is not a slot.
    aip->active_goal_index = GOAL_NO_ACTIVE;
    give_default_behaviour(aip);
}

void ai_clear_wing_goals(int wingnum)
{
    if (!wing_valid(wingnum)) {
        return;
    }
    wing_record *wingp = &Wings[wingnum];
    for (int i = 0; i < wingp->present_count && i < MAX_SHIPS_PER_WING; i++) {
        const int shipnum = wingp->ships[i];
        if (shipnum >= 0 && shipnum < MAX_SHIPS && Ships[shipnum].ai_index >= 0) {
            ai_clear_ship_goals(&Ai_info[Ships[shipnum].ai_index]);
        }
    }
    // The wing's list has to be emptied too, or the next wave would arrive with the goals that
    // were just cleared.
    for (int i = 0; i < MAX_AI_GOALS; i++) {
        goal_make_empty(&wingp->ai_goals[i]);
    }
}

// Called when the goal being carried out has ended. Both special values of the index return early
// because neither can be used as a slot number.
void ai_active_goal_done(ai_info *aip)
{
    if (!aip || aip->active_goal_index == GOAL_NO_ACTIVE || aip->active_goal_index == GOAL_ACTIVE_RESERVED) {
        return;
    }
    ai_goal_clear_slot(aip, aip->active_goal_index);
    aip->active_goal_index = GOAL_NO_ACTIVE;
    give_default_behaviour(aip);
}

// Signatures are left out of the comparison, because each ship's copy of a wing goal has its own.
// Both goals must have a target name: two goals without one never match, even if all else is
// equal.
static bool goal_matches(const ai_goal *a, const ai_goal *b)
{
    return a->mode == b->mode && a->submode == b->submode && a->priority == b->priority && a->target_name &&
           b->target_name && strcasecmp(a->target_name, b->target_name) == 0;
}

// Takes one goal back from the whole wing: at most one matching slot per ship and one in the
// wing's list. If the same goal was given twice, the second copy stays.
void ai_wing_goal_withdraw(int wingnum, const ai_goal *goal)
{
    if (!wing_valid(wingnum) || !goal) {
        return;
    }
    // The goal may live in a slot this clears: work on a copy.
    const ai_goal done = *goal;
    wing_record *wingp = &Wings[wingnum];
    for (int i = 0; i < wingp->present_count && i < MAX_SHIPS_PER_WING; i++) {
        const int shipnum = wingp->ships[i];
        if (shipnum < 0 || shipnum >= MAX_SHIPS || Ships[shipnum].ai_index < 0) {
            continue;
        }
        ai_info *aip = &Ai_info[Ships[shipnum].ai_index];
        for (int s = 0; s < MAX_AI_GOALS; s++) {
            if (goal_matches(&aip->goals[s], &done)) {
                ai_goal_clear_slot(aip, s);
                give_default_behaviour(aip);
                break;
            }
        }
    }
    for (int s = 0; s < MAX_AI_GOALS; s++) {
        if (goal_matches(&wingp->ai_goals[s], &done)) {
            goal_make_empty(&wingp->ai_goals[s]);
            break;
        }
    }
}

// -------------------------------------------------------------- lookups

const char *ai_goal_text(int bit)
{
    switch (bit) {
    case 1:
    case 9:
        return XSTR("attack ", 474);
    case 2:
        return XSTR("dock ", 475);
    case 3:
    case 4:
        return XSTR("waypoints", 476);
    case 6:
        return XSTR("destroy ", 477);
    case 7:
        return XSTR("form on ", 478);
    case 8:
        return XSTR("undock ", 479);
    case 10:
    case 15:
        return XSTR("guard ", 480);
    case 11:
        return XSTR("disable ", 481);
    case 12:
        return XSTR("disarm ", 482);
    case 16:
        return XSTR("evade ", 483);
    case 19:
        return XSTR("rearm ", 484);
    default:
        return nullptr;
    }
}

// The first four words are looked for anywhere in the name, with case respected; the table's words
// must stand at the start, in any case. The order decides when a name holds two of them: "turret
// radar" gives the radar type, since that test comes first.
int ai_subsystem_type_from_name(const char *name)
{
    if (!name) {
        return SUBSYSTEM_UNKNOWN;
    }
    if (strstr(name, "engine")) {
        return SUBSYSTEM_ENGINE;
    }
    if (strstr(name, "radar")) {
        return SUBSYSTEM_RADAR;
    }
    if (strstr(name, "turret")) {
        return SUBSYSTEM_TURRET;
    }
    if (strstr(name, "navigation")) {
        return SUBSYSTEM_NAVIGATION;
    }
    static const struct {
        const char *prefix;
        int type;
    } prefixes[] = {
        {"communication", SUBSYSTEM_COMMUNICATION},
        {"weapons", SUBSYSTEM_WEAPONS},
        {"sensors", SUBSYSTEM_SENSORS},
        {"solar", SUBSYSTEM_SOLAR},
        {"gas", SUBSYSTEM_GAS_COLLECT},
        {"activator", SUBSYSTEM_ACTIVATION},
    };
    for (const auto &p : prefixes) {
        if (strncasecmp(name, p.prefix, strlen(p.prefix)) == 0) {
            return p.type;
        }
    }
    return SUBSYSTEM_UNKNOWN;
}

// ----------------------------------------------------------- dock points

static const int Dock_type_order[] = {DOCK_TYPE_CARGO, DOCK_TYPE_REARM, DOCK_TYPE_GENERIC};

// The first point of the type on the ship at which nothing is docked; the
// first point of the type when all are taken; -1 when the model has none.
static int free_dock_point(object *objp, int type_bit)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return -1;
    }
    const int first = model_find_dock_point_by_type(shipp->model_num, type_bit, 0);
    if (first < 0) {
        return -1;
    }
    // Walk through the points of this type, starting each search one past the last hit, until one
    // has nothing docked at it. The count of 100 ends the walk even if the search kept returning
    // points.
    int point = first;
    for (int tries = 0; point >= 0; tries++) {
        if (tries >= 100) {
            // The text is cut into pieces because a hex escape takes in every hex digit that
            // follows it, and the next piece begins with one. Joining the pieces would change the
            // character.
            Warning("Too many iterations while looking for a dockpoint on %s.  Either there was a bug or this is an "
                    "\xC3\xBC"
                    "bership.\n",
                    shipp->ship_name);
            return first;
        }
        if (!dock_find_object_at_dockpoint(objp, point)) {
            return point;
        }
        point = model_find_dock_point_by_type(shipp->model_num, type_bit, point + 1);
    }
    // All points are taken, so the first is returned and not -1. For a dock goal this means
    // waiting: ai_goal_achievable holds the goal while another object is at the point, whereas -1
    // would drop it.
    return first;
}

static int ship_type_of(const ship *shipp)
{
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return -1;
    }
    const int type = Ship_classes[shipp->ship_class].ship_type;
    return (type >= 0 && type < (int)Ship_types.size()) ? type : -1;
}

// Picks a point on each ship for goals that came without point names. The result is the model's
// own point number, or -1 where no suitable point exists or the ship is absent.
void ai_goal_pick_dock_points(ai_info *aip, ai_goal *goal)
{
    if (!aip || !goal) {
        return;
    }
    object *docker = ai_object_of(aip);
    object *dockee = present_ship_object(goal->target_name);
    const int docker_type = ship_type_of(ship_of_object(docker));
    const int dockee_type = ship_type_of(ship_of_object(dockee));
    int allowed = 0;
    if (docker_type >= 0 && dockee_type >= 0) {
        // A dock type is usable only if the docking ship's type may dock actively with it and the
        // target's type accepts it passively. If either ship type is unknown, nothing is allowed
        // and only the generic fallback below remains.
        allowed = Ship_types[docker_type].ai_active_docks & Ship_types[dockee_type].ai_passive_docks;
    }
    int common = 0;
    // The first match in the table's order wins: cargo, then rearm, then generic. If one side
    // allows cargo and generic and the other rearm and generic, generic is the common type.
    for (int bit : Dock_type_order) {
        if (allowed & bit) {
            common = bit;
            break;
        }
    }
    int docker_point = -1;
    int dockee_point = -1;
    if (common) {
        docker_point = docker ? free_dock_point(docker, common) : -1;
        dockee_point = dockee ? free_dock_point(dockee, common) : -1;
    }
    // The fallback works for each side alone, so one ship may end up with a cargo point and the
    // other with a generic one.
    if (docker_point < 0 && docker) {
        docker_point = free_dock_point(docker, DOCK_TYPE_GENERIC);
    }
    if (dockee_point < 0 && dockee) {
        dockee_point = free_dock_point(dockee, DOCK_TYPE_GENERIC);
    }
    goal->docker_point = docker_point;
    goal->dockee_point = dockee_point;
    // Both flags are set even when a point is -1. They say that the numbers are final and must not
    // be read as name indices.
    goal->flags |= GOAL_FLAG_DOCKER_POINT_SET | GOAL_FLAG_DOCKEE_POINT_SET;
}

// -------------------------------------------------------- achievability

#define TARGET_GONE 1
#define TARGET_NOT_ARRIVED 2
#define TARGET_PRESENT 3
#define TARGET_NOT_FOUND 4

// Modes are single bits, so a set of them can be tested with one mask. For these, the mission log
// decides first when the target ship is not present.
static const int Ship_target_goals = GOAL_ATTACK_SHIP | GOAL_GUARD_SHIP | GOAL_IGNORE_SHIP | GOAL_IGNORE_SHIP_NEW |
                                     GOAL_REARM_SHIP | GOAL_EVADE_SHIP | GOAL_STAY_NEAR_SHIP | GOAL_FLY_TO_SHIP;
// For these modes the state of the target ship alone gives the final answer at the end of
// ai_goal_achievable. Wing goals are not among them, as they are settled earlier by the wing's
// record.
static const int Status_goals = GOAL_ATTACK_SHIP | GOAL_DOCK | GOAL_ATTACK_SUBSYS | GOAL_UNDOCK | GOAL_GUARD_SHIP |
                                GOAL_DISABLE_SHIP | GOAL_DISARM_SHIP | GOAL_EVADE_SHIP | GOAL_STAY_NEAR_SHIP |
                                GOAL_FLY_TO_SHIP;

// Only the existence of a log entry matters; its time is fetched because the call asks for a place
// to put it. A null name counts as no entry.
static bool log_has(int type, const char *name, const char *second = nullptr)
{
    fix when;
    return name && mission_log_get_time(type, name, second, &when) != 0;
}

// Marks the goals an ignore, disable or disarm goal on a present ship
// overrides.
static void purge_overridden(ai_info *self, ai_goal *goal, const ship *target)
{
    // Disabling or disarming overrides plain attacks on the ship or its wing, while ignoring also
    // overrides attacks on its subsystems and goals to disable or disarm it. The calling goal's
    // own mode is never in its set, so it cannot mark itself.
    const int mode = goal->mode;
    int purged_modes;
    if (mode == GOAL_DISABLE_SHIP || mode == GOAL_DISARM_SHIP) {
        purged_modes = GOAL_ATTACK_SHIP | GOAL_ATTACK_WING;
    } else {
        purged_modes = GOAL_ATTACK_SHIP | GOAL_ATTACK_SUBSYS | GOAL_ATTACK_WING | GOAL_DISABLE_SHIP | GOAL_DISARM_SHIP;
    }
    auto mark = [&](ai_goal *other) {
        // The test for -1 has to be there: as a bit pattern -1 has every bit set and would match
        // any mask.
        if (other->mode == -1 || !other->target_name || !(other->mode & purged_modes)) {
            return;
        }
        bool same = strcasecmp(other->target_name, target->ship_name) == 0;
        // A goal against the target's whole wing counts as well. Without the test for a wing, a
        // name that is no wing could give -1 and match a ship that belongs to none.
        if (!same && target->wingnum >= 0) {
            same = wing_lookup_by_name(other->target_name, 1) == target->wingnum;
        }
        if (same) {
            // The goal is only marked. Its owner removes it in its next ai_goals_validate, which
            // keeps that ship's active index right.
            other->flags |= GOAL_FLAG_PURGE;
        }
    };
    // This mode concerns only the ship that has the goal. The other three reach into the goals of
    // all present ships and into all wing lists.
    if (mode == GOAL_IGNORE_SHIP_NEW) {
        for (int s = 0; s < MAX_AI_GOALS; s++) {
            mark(&self->goals[s]);
        }
    } else {
        for (int i = 0; i < MAX_SHIPS; i++) {
            if (Ships[i].objnum < 0 || Ships[i].ai_index < 0 || Ships[i].ai_index >= MAX_AI_INFO) {
                continue;
            }
            for (int s = 0; s < MAX_AI_GOALS; s++) {
                mark(&Ai_info[Ships[i].ai_index].goals[s]);
            }
        }
        for (int w = 0; w < Num_wings && w < MAX_WINGS; w++) {
            for (int s = 0; s < MAX_AI_GOALS; s++) {
                mark(&Wings[w].ai_goals[s]);
            }
        }
    }
    goal->flags |= GOAL_FLAG_PURGE_DONE;
}

// Tells whether a goal can be carried out now, must wait (not known), or is over (satisfied or not
// achievable). It also changes things: it resolves names to indices, marks other goals, may add an
// undock goal and carries out ignore goals. So it must be given the goal in its real slot, not a
// copy.
int ai_goal_achievable(int objnum, ai_goal *goal)
{
    if (objnum < 0 || objnum >= MAX_OBJECTS || !goal) {
        return AI_GOAL_NOT_ACHIEVABLE;
    }
    object *objp = &obj_array[objnum];
    ship *self = ship_of_object(objp);
    if (!self || self->ai_index < 0) {
        return AI_GOAL_NOT_ACHIEVABLE;
    }
    ai_info *aip = &Ai_info[self->ai_index];
    const int mode = goal->mode;

    switch (mode) {
    case GOAL_KEEP_SAFE_DIST:
    case GOAL_ATTACK_ANY:
    case GOAL_STAY_STILL:
    case GOAL_PLAY_DEAD:
        return AI_GOAL_ACHIEVABLE;
    case GOAL_DEPART:
        // A ship without a subspace drive needs a carrier of its team to leave. While there is
        // none the goal waits instead of being dropped.
        if ((self->flags2 & SHIP2_NO_SUBSPACE_DRIVE) && ship_find_team_carrier(self->team) < 0) {
            return AI_GOAL_NOT_KNOWN;
        }
        return AI_GOAL_ACHIEVABLE;
    case GOAL_FORM_ON_WING:
        if (!present_ship(goal->target_name)) {
            return AI_GOAL_NOT_ACHIEVABLE;
        }
        // Set at each successful check, so the sort that follows puts forming up ahead of goals
        // that are ready but not urgent.
        goal->flags |= GOAL_FLAG_URGENT;
        return AI_GOAL_ACHIEVABLE;
    case GOAL_WAYPOINTS:
    case GOAL_WAYPOINTS_ONCE:
        // An index of -1 means that the list has not been looked up yet. The result is kept in the
        // goal, so the search by name happens once.
        if (goal->wp_index == -1) {
            const int found = waypoint_list_lookup(goal->target_name);
            if (found < 0) {
                Warning("Unknown waypoint %s.  not found in mission file.  Killing ai goal",
                        goal->target_name ? goal->target_name : "");
                return AI_GOAL_NOT_ACHIEVABLE;
            }
            goal->wp_index = found;
        }
        return AI_GOAL_ACHIEVABLE;
    case GOAL_ATTACK_WEAPON: {
        const int w = goal->wp_index;
        if (w < 0 || w >= MAX_WEAPONS || Weapons[w].objnum < 0 || Weapons[w].objnum >= MAX_OBJECTS ||
            obj_array[Weapons[w].objnum].signature != goal->weapon_signature) {
            return AI_GOAL_NOT_ACHIEVABLE;
        }
        return AI_GOAL_ACHIEVABLE;
    }
    default:
        break;
    }

    ship *target = present_ship(goal->target_name);
    const bool is_wing_goal = mode == GOAL_ATTACK_WING || mode == GOAL_GUARD_WING;

    // What the mission log already tells.
    if (!target || is_wing_goal) {
        const char *name = goal->target_name;
        if (mode & Ship_target_goals) {
            if (log_has(LOG_SHIP_DEPARTED, name)) {
                return AI_GOAL_SATISFIED;
            }
            if (log_has(LOG_SHIP_DESTROYED, name)) {
                return AI_GOAL_NOT_ACHIEVABLE;
            }
        } else if (is_wing_goal) {
            if (log_has(LOG_WING_DEPARTED, name)) {
                return AI_GOAL_SATISFIED;
            }
            if (log_has(LOG_WING_DESTROYED, name)) {
                return AI_GOAL_NOT_ACHIEVABLE;
            }
        }
    }
    if (target) {
        // Once the by-name flag is gone, submode is a real subsystem index and can be compared
        // with the log. Before that it must not be used here.
        if (mode == GOAL_ATTACK_SUBSYS && !(goal->flags & GOAL_FLAG_SUBSYS_BY_NAME)) {
            const ship_subsys *ss = ship_get_subsys_by_index(target, goal->submode);
            if (ss && ss->system_info && log_has(LOG_SHIP_SUBSYS_DESTROYED, target->ship_name, ss->system_info->subobj_name)) {
                return AI_GOAL_SATISFIED;
            }
        } else if (mode == GOAL_DISABLE_SHIP && log_has(LOG_SHIP_DISABLED, target->ship_name)) {
            return AI_GOAL_SATISFIED;
        } else if (mode == GOAL_DISARM_SHIP && log_has(LOG_SHIP_DISARMED, target->ship_name)) {
            return AI_GOAL_SATISFIED;
        }
    }

    if (is_wing_goal) {
        const int w = wing_lookup_by_name(goal->target_name, 0);
        if (w < 0) {
            return AI_GOAL_NOT_KNOWN;
        }
        if (Wings[w].flags & WF_WING_GONE) {
            return AI_GOAL_NOT_ACHIEVABLE;
        }
        // A wing of which nothing has arrived yet makes the goal wait; from the first arrival on
        // it can be carried out.
        return Wings[w].arrived_total != 0 ? AI_GOAL_ACHIEVABLE : AI_GOAL_NOT_KNOWN;
    }
    if (mode == GOAL_UNDOCK && !goal->target_name) {
        return AI_GOAL_ACHIEVABLE;
    }

    int status;
    // The order of the tests matters: a ship that is present counts as present whatever the other
    // lists say, and one still due to arrive counts as such before the exited ships are searched.
    // A name found nowhere makes most goals wait, like a ship that has not arrived.
    if (target) {
        status = TARGET_PRESENT;
    } else if (goal->target_name && mission_find_arrival_parse_object(goal->target_name)) {
        status = TARGET_NOT_ARRIVED;
    } else if (goal->target_name && ship_find_exited_ship_by_name(goal->target_name) >= 0) {
        status = TARGET_GONE;
    } else {
        status = TARGET_NOT_FOUND;
    }

    // Done once per goal, as the flag shows. It has to come before the switch below, because an
    // ignore goal ends there and would have no later chance to mark the goals it overrides.
    if (target && (mode == GOAL_DISABLE_SHIP || mode == GOAL_DISARM_SHIP || mode == GOAL_IGNORE_SHIP ||
                   mode == GOAL_IGNORE_SHIP_NEW) &&
        !(goal->flags & GOAL_FLAG_PURGE_DONE)) {
        purge_overridden(aip, goal, target);
    }

    if (status == TARGET_PRESENT) {
        object *tobj = &obj_array[target->objnum];
        switch (mode) {
        case GOAL_DOCK: {
            // Until the flag is set, docker_point is an index into the name table; afterwards it
            // is a point of this ship's model. Name index 5 may become model point 1, and
            // resolving that 1 again would look up a different name. The target's point works the
            // same way.
            if (!(goal->flags & GOAL_FLAG_DOCKER_POINT_SET)) {
                goal->docker_point = model_find_dock_point_by_name(self->model_num, ai_dock_point_name(goal->docker_point));
                goal->flags |= GOAL_FLAG_DOCKER_POINT_SET;
            }
            if (!(goal->flags & GOAL_FLAG_DOCKEE_POINT_SET)) {
                goal->dockee_point =
                    model_find_dock_point_by_name(target->model_num, ai_dock_point_name(goal->dockee_point));
                goal->flags |= GOAL_FLAG_DOCKEE_POINT_SET;
            }
            if (goal->docker_point < 0 || goal->dockee_point < 0) {
                return AI_GOAL_NOT_ACHIEVABLE;
            }
            // The obstacles from here on can pass, so the goal waits. A point that the model does
            // not have, tested just before, cannot appear later, and the goal is dropped.
            if (self->flags & SHIP_DISABLED) {
                return AI_GOAL_NOT_KNOWN;
            }
            const object *at_dockee = dock_find_object_at_dockpoint(tobj, goal->dockee_point);
            if (at_dockee && at_dockee != objp) {
                return AI_GOAL_NOT_KNOWN;
            }
            const object *at_docker = dock_find_object_at_dockpoint(objp, goal->docker_point);
            if (at_docker && at_docker != tobj) {
                // This ship's point is taken by some other object, so it must undock first. The
                // hold flag is set only after this function returns, so the undock goal is added
                // on the first check of a wait and not on each one after it.
                if (!(goal->flags & GOAL_FLAG_ON_HOLD)) {
                    const ship *partner = ship_of_object(at_docker);
                    ai_goal *u = &aip->goals[ai_goal_find_slot(aip)];
                    // With a full list the slot chosen could be the one that holds this dock goal,
                    // and writing there would destroy the goal being checked.
                    if (u != goal) {
                        u->signature = Ai_goal_serial++;
                        u->time = mission_time;
                        u->source = GOAL_SOURCE_DYNAMIC;
                        u->flags = GOAL_FLAG_URGENT;
                        u->target_name = partner ? partner->ship_name : nullptr;
                        u->target_name_index = -1;
                        u->priority = 100;
                        u->mode = GOAL_UNDOCK;
                        u->submode = 30;
                    }
                }
                return AI_GOAL_NOT_KNOWN;
            }
            return AI_GOAL_ACHIEVABLE;
        }
        case GOAL_UNDOCK:
            // The ship is still busy with another object in dock mode at submode 30 or above. Let
            // that end before this undocking starts.
            if (aip->mode == AI_MODE_DOCK && aip->submode >= 30 && aip->goal_obj != target->objnum) {
                return AI_GOAL_NOT_KNOWN;
            }
            break;
        case GOAL_ATTACK_SUBSYS:
            if (goal->flags & GOAL_FLAG_SUBSYS_BY_NAME) {
                const int pool = goal->docker_point;
                const char *name =
                    (pool >= 0 && pool < Num_ai_goal_target_names) ? Ai_goal_target_names[pool] : nullptr;
                // Turn the pooled subsystem name into an index on the target and drop the flag,
                // since submode is final from now on. This needs the ship itself, which is why it
                // cannot be done when the goal is made.
                goal->submode = ship_get_subsys_index_by_name(target, name);
                goal->flags &= ~GOAL_FLAG_SUBSYS_BY_NAME;
            }
            break;
        case GOAL_IGNORE_SHIP:
        case GOAL_IGNORE_SHIP_NEW:
            // Ignoring is a single act and is done right here. Returning satisfied makes
            // ai_goals_validate empty the slot, so the goal never reaches the switch in
            // ai_goals_process.
            ai_start_ignore(objp, tobj, 100, mode == GOAL_IGNORE_SHIP_NEW);
            return AI_GOAL_SATISFIED;
        default:
            break;
        }
    } else if (mode == GOAL_ATTACK_SUBSYS && (goal->flags & GOAL_FLAG_SUBSYS_BY_NAME)) {
        // Without the target, a subsystem still known only by name ends the goal. One that was
        // already resolved goes on to the status test and may wait.
        return AI_GOAL_NOT_ACHIEVABLE;
    }

    if (mode & Status_goals) {
        if (status == TARGET_PRESENT) {
            return AI_GOAL_ACHIEVABLE;
        }
        if (status == TARGET_GONE) {
            return AI_GOAL_NOT_ACHIEVABLE;
        }
        return AI_GOAL_NOT_KNOWN;
    }

    if (mode == GOAL_REARM_SHIP) {
        // A rearm goal does not wait for an absent ship: it ends unless the target is present and
        // has an AI record.
        if (status == TARGET_GONE || status == TARGET_NOT_ARRIVED || !target || target->ai_index < 0) {
            return AI_GOAL_NOT_ACHIEVABLE;
        }
        const ai_info *taip = &Ai_info[target->ai_index];
        // Rearming that is under way is tested first, so that it is not cut off by the tests
        // below, which ask for a target that is still waiting.
        if (taip->flags & AI_FLAG_BEING_REARMED) {
            return AI_GOAL_ACHIEVABLE;
        }
        if (target->flags & (SHIP_DYING | SHIP_DEPART_WARP | SHIP_DEPART_DOCKBAY)) {
            return AI_GOAL_NOT_ACHIEVABLE;
        }
        if (!(taip->flags & AI_FLAG_AWAITING_REARM)) {
            return AI_GOAL_NOT_ACHIEVABLE;
        }
        // The support ship is busy with another ship. This goal waits its turn and becomes
        // achievable when that one is finished.
        if ((aip->flags & AI_FLAG_REARMING_OTHER) && aip->goal_obj >= 0 && aip->goal_obj != target->objnum) {
            return AI_GOAL_NOT_KNOWN;
        }
        return AI_GOAL_ACHIEVABLE;
    }
    return AI_GOAL_NOT_KNOWN;
}

// ------------------------------------------------------------ selection

void ai_goals_validate(int objnum, ai_info *aip)
{
    if (!aip) {
        return;
    }
    for (int i = 0; i < MAX_AI_GOALS; i++) {
        ai_goal *g = &aip->goals[i];
        if (g->mode == -1) {
            continue;
        }
        // A marked goal is removed before it is checked, because the check can act on the world
        // and a purged goal must not do that any more.
        if (g->flags & GOAL_FLAG_PURGE) {
            ai_goal_clear_slot(aip, i);
            continue;
        }
        const int state = ai_goal_achievable(objnum, g);
        if (state == AI_GOAL_NOT_ACHIEVABLE || state == AI_GOAL_SATISFIED) {
            ai_goal_clear_slot(aip, i);
        } else if (state == AI_GOAL_ACHIEVABLE) {
            g->flags &= ~GOAL_FLAG_ON_HOLD;
        } else {
            g->flags |= GOAL_FLAG_ON_HOLD;
        }
    }
    // The sort has not run yet, so slot 0 still follows the order of the last one. If its goal now
    // has to wait, the behaviour belonging to it is stopped.
    if (aip->goals[0].mode != -1 && (aip->goals[0].flags & GOAL_FLAG_ON_HOLD)) {
        aip->mode = AI_MODE_NONE;
    }
    // While a support ship is docked, its other goals are held so that none can overtake the rearm
    // goal. An order at 100 would otherwise sort before a rearm goal at 89. This must follow the
    // loop, which clears the hold flag on goals that are achievable.
    if (aip->goals[0].mode == GOAL_REARM_SHIP && objnum >= 0 && objnum < MAX_OBJECTS &&
        dock_count_docked(&obj_array[objnum]) > 0) {
        for (int i = 1; i < MAX_AI_GOALS; i++) {
            if (aip->goals[i].mode != -1 && aip->goals[i].mode != GOAL_REARM_SHIP) {
                aip->goals[i].flags |= GOAL_FLAG_ON_HOLD;
            }
        }
    }
}

// Negative means that a goes first. The tests are ranked: ready before held, urgent before not
// urgent, higher priority, then newer. A ready goal at 50 goes before a held one at 100, and an
// urgent one at 10 before a plain one at 89.
int ai_goal_order_compare(const ai_goal *a, const ai_goal *b)
{
    // Empty slots go last, behind held goals too: a ship whose goals are
    // all held must keep them in front.
    if ((a->mode == -1) != (b->mode == -1)) {
        return a->mode == -1 ? 1 : -1;
    }
    const bool a_hold = (a->flags & GOAL_FLAG_ON_HOLD) != 0;
    const bool b_hold = (b->flags & GOAL_FLAG_ON_HOLD) != 0;
    if (a_hold != b_hold) {
        return a_hold ? 1 : -1;
    }
    const bool a_urgent = (a->flags & GOAL_FLAG_URGENT) != 0;
    const bool b_urgent = (b->flags & GOAL_FLAG_URGENT) != 0;
    if (a_urgent != b_urgent) {
        return a_urgent ? -1 : 1;
    }
    if (a->priority != b->priority) {
        return a->priority > b->priority ? -1 : 1;
    }
    if (a->time != b->time) {
        return a->time > b->time ? -1 : 1;
    }
    return 0;
}

// Stable insertion sort of the five slots; the active index follows its goal.
static void sort_goals(ai_info *aip)
{
    int active_sig = -1;
    const bool has_active = aip->active_goal_index >= 0 && aip->active_goal_index < MAX_AI_GOALS;
    if (has_active) {
        // Remember the active goal by signature, since its slot number may change in the sort. The
        // range test before this keeps the special index values from being used as a slot.
        active_sig = aip->goals[aip->active_goal_index].signature;
    }
    for (int i = 1; i < MAX_AI_GOALS; i++) {
        const ai_goal g = aip->goals[i];
        int j = i - 1;
        // Only a strictly better goal moves forward. Goals that compare as equal keep their order,
        // so the front one does not change from frame to frame without cause.
        while (j >= 0 && ai_goal_order_compare(&g, &aip->goals[j]) < 0) {
            aip->goals[j + 1] = aip->goals[j];
            j--;
        }
        aip->goals[j + 1] = g;
    }
    if (has_active) {
        for (int i = 0; i < MAX_AI_GOALS; i++) {
            if (aip->goals[i].signature == active_sig && aip->goals[i].mode != -1) {
                aip->active_goal_index = i;
                break;
            }
        }
    }
}

// One round for one ship: check, sort, then start the front goal if it is not the one already
// running. Most rounds end early, because the behaviour started once runs on through aip->mode.
void ai_goals_process(int objnum, ai_info *aip)
{
    if (!aip || objnum < 0 || objnum >= MAX_OBJECTS) {
        return;
    }
    object *objp = &obj_array[objnum];
    if (!ship_of_object(objp)) {
        return;
    }
    // During these two modes the goals are not even checked, so nothing can replace the bay
    // movement; they are taken up again when the mode changes.
    if (aip->mode == AI_MODE_BAY_EMERGE || aip->mode == AI_MODE_BAY_DEPART) {
        return;
    }
    // Taken before the check, which may empty slot 0 and set its signature to -1.
    const int old_signature = aip->goals[0].signature;
    ai_goals_validate(objnum, aip);
    sort_goals(aip);

    ai_goal *g = &aip->goals[0];
    if (g->mode == -1) {
        // An empty list does not by itself mean an idle ship. Forming up, playing dead and staying
        // still empty the list when they start and go on as a mode, so default behaviour is given
        // only when there is no mode.
        if (aip->mode == AI_MODE_NONE) {
            ai_default_behaviour(objp);
        }
        return;
    }
    // The running goal is still in front, so starting it again is avoided. Both tests are needed:
    // a first goal put straight into slot 0 has the same signature before and after the sort, and
    // only the missing active index shows that it has not been started.
    if (aip->active_goal_index != GOAL_NO_ACTIVE && g->signature == old_signature) {
        return;
    }
    // Held goals sort behind ready ones, so a held goal in front means that no goal can be carried
    // out now.
    if (g->flags & GOAL_FLAG_ON_HOLD) {
        return;
    }
    // Set before the goal is started, because some cases below end the goal at once through
    // ai_active_goal_done or ai_clear_ship_goals, and these must have the last word on the index.
    aip->active_goal_index = 0;
    if (game_is_multiplayer() && multi_is_server()) {
        send_ai_state_update(objp, AI_STATE_UPDATE_ACTIVE_GOAL);
    }
    aip->flags &= ~AI_FLAG_OBJECT_FORMATION;
    // On a ship flown by the player the goal is recorded as active but not acted on. Forming on a
    // wing is the one exception.
    if (!player_ai_controlled && (objp->flags & OBJ_FLAG_PLAYER_SHIP) && g->mode != GOAL_FORM_ON_WING) {
        return;
    }

    object *target = present_ship_object(g->target_name);
    const int priority = g->priority;
    switch (g->mode) {
    case GOAL_ATTACK_SHIP:
        ai_start_attack(objp, g->target_name ? target : nullptr, priority, 0);
        break;
    case GOAL_ATTACK_ANY:
        ai_start_attack(objp, nullptr, priority, 0);
        break;
    case GOAL_ATTACK_WEAPON: {
        const int w = g->wp_index;
        object *wobj = (w >= 0 && w < MAX_WEAPONS && Weapons[w].objnum >= 0) ? &obj_array[Weapons[w].objnum] : nullptr;
        ai_start_attack(objp, wobj, priority, 0);
        break;
    }
    case GOAL_ATTACK_SUBSYS:
    case GOAL_DISABLE_SHIP:
    case GOAL_DISARM_SHIP: {
        const int mode = g->mode;
        ai_start_attack(objp, target, priority, 0);
        ai_start_attack_subsystem(objp, g->submode);
        const int t = aip->target_obj;
        if (t >= 0 && t < MAX_OBJECTS && obj_array[t].type != OBJ_NONE) {
            // An attack on a subsystem removes the target's protected flag. Disabling and
            // disarming set it, except on ships of a huge class.
            if (mode == GOAL_ATTACK_SUBSYS) {
                obj_array[t].flags &= ~OBJ_FLAG_PROTECTED;
            } else {
                const ship *named = ship_of_object(target);
                const bool huge = named && named->ship_class >= 0 && named->ship_class < MAX_SHIP_CLASSES &&
                                  (Ship_classes[named->ship_class].flags & SCF_HUGE_SHIP);
                if (!huge) {
                    obj_array[t].flags |= OBJ_FLAG_PROTECTED;
                }
            }
        }
        break;
    }
    case GOAL_DOCK:
        ai_start_docking(objp, g->docker_point, target, g->dockee_point, priority, AIS_DOCK_TYPE_DOCK);
        break;
    case GOAL_UNDOCK: {
        // A named partner must be present; without a name the ship must be
        // docked. The partner is then the first object docked to it.
        object *partner = nullptr;
        if (g->target_name ? target != nullptr : dock_count_docked(objp) > 0) {
            partner = dock_get_first_docked_object(objp);
        }
        if (partner) {
            const ship *pship = ship_of_object(partner);
            // The name now follows the partner actually found, also for a goal that had none. It
            // points into that ship's record and not into the pool, which the index -1 shows.
            g->target_name = pship ? pship->ship_name : nullptr;
            g->target_name_index = -1;
        }
        if (partner && dock_check_docked_with(objp, partner)) {
            ai_start_docking(objp, 0, partner, 0, priority, AIS_DOCK_TYPE_UNDOCK);
        } else {
            // There is nothing to undock from, so the goal is ended at once instead of staying
            // active without effect.
            ai_active_goal_done(aip);
        }
        break;
    }
    case GOAL_WAYPOINTS:
    case GOAL_WAYPOINTS_ONCE:
        ai_start_waypoints(objp, g->wp_index, g->mode == GOAL_WAYPOINTS);
        break;
    case GOAL_DEPART:
        mission_do_departure(objp);
        break;
    case GOAL_FORM_ON_WING:
        // The clearing comes first because it also gives default behaviour, which would replace
        // the formation if it were started before. The target was looked up above, while the goal
        // still stood in its slot. Playing dead and staying still follow the same order.
        ai_clear_ship_goals(aip);
        if (target) {
            ai_start_form_on_wing(objp, target);
        }
        break;
    case GOAL_PLAY_DEAD:
        ai_clear_ship_goals(aip);
        aip->mode = AI_MODE_PLAY_DEAD;
        aip->submode = -1;
        aip->submode_start = mission_time;
        break;
    case GOAL_STAY_STILL:
        ai_clear_ship_goals(aip);
        ai_start_stay_still(objp, nullptr);
        break;
    case GOAL_ATTACK_WING:
        ai_start_attack_wing(objp, wing_lookup_by_name(g->target_name, 0));
        break;
    case GOAL_GUARD_SHIP:
        // A ship cannot guard itself, and the target may have gone; in both cases the goal stays
        // active but no behaviour is started.
        if (target && target != objp) {
            ai_start_guard_ship(objp, target);
            aip->submode_start = mission_time;
        }
        break;
    case GOAL_GUARD_WING:
        ai_start_guard_wing(objp, wing_lookup_by_name(g->target_name, 0));
        aip->submode_start = mission_time;
        break;
    case GOAL_EVADE_SHIP:
        if (target) {
            ai_start_evade_ship(objp, target);
        }
        break;
    case GOAL_STAY_NEAR_SHIP:
        if (target) {
            ai_start_stay_near(objp, target, 300.0f);
        }
        break;
    case GOAL_KEEP_SAFE_DIST:
        ai_start_keep_safe_distance(objp);
        break;
    case GOAL_REARM_SHIP:
        if (target) {
            ai_start_rearm_dock(objp, g->docker_point, target, g->dockee_point, priority);
        }
        break;
    case GOAL_FLY_TO_SHIP:
        if (target) {
            ai_start_fly_to_ship(objp, target->instance);
        }
        break;
    default:  // ignore goals were carried out by the check
        break;
    }
}

void ai_goals_process_all()
{
    // The list is a ring whose head is not an object, so the walk ends on coming back to the head.
    for (object *objp = obj_used_list.next; objp && objp != &obj_used_list; objp = objp->next) {
        const ship *shipp = ship_of_object(objp);
        if (objp->type == OBJ_SHIP && shipp && shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO) {
            ai_goals_process(OBJ_INDEX(objp), &Ai_info[shipp->ai_index]);
        }
    }
    // Newly created objects stand in a list of their own. Going through it as well lets a ship
    // that is not yet in the used list act on its goals in this round.
    for (object *objp = obj_create_list.next; objp && objp != &obj_create_list; objp = objp->next) {
        const ship *shipp = ship_of_object(objp);
        if (objp->type == OBJ_SHIP && shipp && shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO) {
            ai_goals_process(OBJ_INDEX(objp), &Ai_info[shipp->ai_index]);
        }
    }
}
