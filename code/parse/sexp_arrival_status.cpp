// Mission-language operators: arrival, departure and destruction status
// operators. They answer from the mission log, not from the live objects, and
// settle for good once the answer can no longer change.
#include "parse/sexp.h"
#include "parse/sexp_families.h"
#include "parse/sexp_status.h"

#include "jumpnode/jumpnode.h"
#include "mission/missiongoals.h"
#include "mission/missionlog.h"
#include "ship/ship.h"

// Keeps the later of two log times.
static void sexp_note_latest(fix *latest, fix time)
{
    // Latest is null for the plain operators, which need no time. The delayed ones start it at 0,
    // so log times of 30 and then 20 leave it at 30.
    if (latest && time > *latest) {
        *latest = time;
    }
}

// The first of the entry types that is logged for name; its time goes to
// *time. 0 when none is.
static int sexp_logged_any(const int *types, int count, const char *name, fix *time)
{
    // The order of types decides, not the order of events: the first type with an entry supplies
    // the time, even if a later type is logged too. Callers that only need a yes or no pass a null
    // time.
    for (int i = 0; i < count; i++) {
        if (mission_log_get_time(types[i], name, nullptr, time)) {
            return 1;
        }
    }
    return 0;
}

// Walks the list of names once and stops at the first one that settles the answer: a name still to
// arrive gives SEXP_RESULT_CANNOT_EVAL, a departed one SEXP_STICKY_FALSE. When both kinds are in
// the list, the earlier name wins. As a side effect it adds what is still to be destroyed to the
// shared Directive_count.
static int sexp_is_destroyed(int node, fix *latest)
{
    static const int departed[] = {LOG_SHIP_DEPARTED, LOG_WING_DEPARTED};
    static const int destroyed[] = {LOG_SHIP_DESTROYED, LOG_WING_DESTROYED, LOG_SELF_DESTRUCTED};
    int names = 0;
    int counted = 0;
    // Keeps the lookup result of the last name not yet destroyed. It is used after the loop only
    // when the list had a single name, so it then surely belongs to that name.
    int outstanding_wing = -1;
    for (; node >= 0; node = Sexp_nodes[node].rest) {
        const char *name = sexp_node_text(node);
        names++;
        if (sexp_name_not_arrived(name)) {
            return SEXP_RESULT_CANNOT_EVAL;
        }
        // What has left can no longer be destroyed.
        if (sexp_logged_any(departed, 2, name, nullptr)) {
            return SEXP_STICKY_FALSE;
        }
        fix time = 0;
        if (sexp_logged_any(destroyed, 3, name, &time)) {
            counted++;
            sexp_note_latest(latest, time);
            // A destroyed name must not reach the directive count below, which covers only what is
            // left.
            continue;
        }
        outstanding_wing = wing_lookup_by_name(name, 1);
        // A wing adds its present ships, and a name that is no wing adds 1. One ship and a wing
        // with 3 present add 4.
        Directive_count += outstanding_wing >= 0 ? Wings[outstanding_wing].present_count : 1;
    }
    // A single wing between waves: the directive waits for the next wave
    // instead of showing a count of 0.
    if (names == 1 && outstanding_wing >= 0 && Directive_count == 0 &&
        Wings[outstanding_wing].waves > Wings[outstanding_wing].wave) {
        Directive_count = DIRECTIVE_WAVE_PAUSE;
    }
    // With two names and one destroyed, 1 is not 2 and the result is 0, which leaves the question
    // open. An empty list compares 0 with 0 and gives SEXP_STICKY_TRUE.
    return counted == names ? SEXP_STICKY_TRUE : 0;
}

// The mirror image of sexp_is_destroyed: here a logged destruction settles the answer as false and
// a departure counts towards true. It leaves Directive_count alone.
static int sexp_has_departed(int node, fix *latest)
{
    static const int destroyed[] = {LOG_SHIP_DESTROYED, LOG_WING_DESTROYED};
    static const int departed[] = {LOG_SHIP_DEPARTED, LOG_WING_DEPARTED};
    int names = 0;
    int counted = 0;
    for (; node >= 0; node = Sexp_nodes[node].rest) {
        const char *name = sexp_node_text(node);
        names++;
        if (sexp_name_not_arrived(name)) {
            return SEXP_RESULT_CANNOT_EVAL;
        }
        if (sexp_logged_any(destroyed, 2, name, nullptr)) {
            return SEXP_STICKY_FALSE;
        }
        fix time = 0;
        if (sexp_logged_any(departed, 2, name, &time)) {
            counted++;
            sexp_note_latest(latest, time);
        }
    }
    return counted == names ? SEXP_STICKY_TRUE : 0;
}

// "is-disabled" (entry type LOG_SHIP_DISABLED) and "is-disarmed"
// (LOG_SHIP_DISARMED): a ship that has left can no longer become either.
static int sexp_is_disabled_or_disarmed(int node, fix *latest, int type)
{
    // This list is asked before the wanted entry type, so a ship that was disabled and then left
    // gives SEXP_STICKY_FALSE if the question first comes after its departure. Only ship entries
    // are listed, as wings are not looked up here.
    static const int gone[] = {LOG_SHIP_DEPARTED, LOG_SHIP_DESTROYED};
    int names = 0;
    int counted = 0;
    for (; node >= 0; node = Sexp_nodes[node].rest) {
        const char *name = sexp_node_text(node);
        names++;
        if (sexp_name_not_arrived(name)) {
            return SEXP_RESULT_CANNOT_EVAL;
        }
        if (sexp_logged_any(gone, 2, name, nullptr)) {
            return SEXP_STICKY_FALSE;
        }
        fix time = 0;
        if (mission_log_get_time(type, name, nullptr, &time)) {
            counted++;
            sexp_note_latest(latest, time);
        }
    }
    return counted == names ? SEXP_STICKY_TRUE : 0;
}

static int sexp_is_disabled(int node, fix *latest)
{
    return sexp_is_disabled_or_disarmed(node, latest, LOG_SHIP_DISABLED);
}

static int sexp_is_disarmed(int node, fix *latest)
{
    return sexp_is_disabled_or_disarmed(node, latest, LOG_SHIP_DISARMED);
}

// A destroyed ship's subsystem was still destroyed before it: only a
// departure settles this false.
static int sexp_is_subsystem_destroyed(int node)
{
    const char *ship_name = sexp_node_text(node);
    // The subsystem is the second argument. When it is missing, the text is asked for with node
    // -1, and a null result skips the subsystem query below, so the answer stays 0.
    const char *subsystem = sexp_node_text(node >= 0 ? Sexp_nodes[node].rest : -1);
    if (!ship_name) {
        return 0;
    }
    if (sexp_name_not_arrived(ship_name)) {
        return SEXP_RESULT_CANNOT_EVAL;
    }
    if (mission_log_get_time(LOG_SHIP_DEPARTED, ship_name, nullptr, nullptr)) {
        return SEXP_STICKY_FALSE;
    }
    // The log entry is looked up by ship and subsystem together, since the same subsystem name can
    // occur on several ships.
    if (subsystem && mission_log_get_time(LOG_SHIP_SUBSYS_DESTROYED, ship_name, subsystem, nullptr)) {
        return SEXP_STICKY_TRUE;
    }
    return 0;
}

static int sexp_are_waypoints_done(int node)
{
    const char *name = sexp_node_text(node);
    // The second argument names the waypoint path. Without it completion cannot be looked up, but
    // the checks for arrival, death and departure still apply.
    const char *path = sexp_node_text(node >= 0 ? Sexp_nodes[node].rest : -1);
    if (!name) {
        return 0;
    }
    if (sexp_name_not_arrived(name)) {
        return SEXP_RESULT_CANNOT_EVAL;
    }
    // Death and departure are asked first: a ship that finished its path and
    // died since counts as not done when first asked after its death.
    if (mission_log_get_time(LOG_SHIP_DESTROYED, name, nullptr, nullptr) ||
        mission_log_get_time(LOG_SHIP_DEPARTED, name, nullptr, nullptr)) {
        return SEXP_STICKY_FALSE;
    }
    if (path && mission_log_get_time(LOG_WAYPOINTS_DONE, name, path, nullptr)) {
        return SEXP_STICKY_TRUE;
    }
    return 0;
}

// The arguments are the delay, the jump node and then the ships. All the ships must have a
// departure logged with that jump node, and the delay runs from the last of those departures. A
// ship still to arrive or already destroyed ends the walk early.
static int sexp_depart_node_delay(int node)
{
    if (node < 0) {
        return 0;
    }
    // The delay is the literal's text; a formula in its place reads as 0.
    const int delay = Sexp_nodes[node].first >= 0 ? 0 : sexp_text_to_int(sexp_node_text(node));
    const int jump_node_arg = Sexp_nodes[node].rest;
    const char *jump_node_name = sexp_node_text(jump_node_arg);
    int names = 0;
    int counted = 0;
    fix latest = 0;
    for (int n = jump_node_arg >= 0 ? Sexp_nodes[jump_node_arg].rest : -1; n >= 0; n = Sexp_nodes[n].rest) {
        const char *name = sexp_node_text(n);
        names++;
        if (sexp_name_not_arrived(name)) {
            return SEXP_RESULT_CANNOT_EVAL;
        }
        if (mission_log_get_time(LOG_SHIP_DESTROYED, name, nullptr, nullptr)) {
            return SEXP_STICKY_FALSE;
        }
        fix time = 0;
        // The jump node's name goes into the query as the second name, so a departure logged
        // without it does not count. With no jump node name nothing is counted, and a list with
        // ships stays at 0.
        if (jump_node_name && mission_log_get_time(LOG_SHIP_DEPARTED, name, jump_node_name, &time)) {
            counted++;
            sexp_note_latest(&latest, time);
        }
    }
    // Latest is the time of the last departure only once all the ships are counted, so the delay
    // must not be tested earlier.
    if (counted != names) {
        return 0;
    }
    return sexp_delay_elapsed(latest, delay) ? SEXP_STICKY_TRUE : 0;
}

// "has-arrived" and "has-arrived-delay": an arrival, once logged, stays, so
// neither asks whether the names are still to arrive or have left since.
static int sexp_op_has_arrived(int node, int, int op_value)
{
    int delay = 0;
    if (op_value == OP_HAS_ARRIVED_DELAY) {
        // The delayed form has the delay as its first argument, so node moves on to the first
        // name. Without this step the delay's own node would be looked up as a ship.
        delay = sexp_eval_num(node);
        node = node >= 0 ? Sexp_nodes[node].rest : -1;
    }
    static const int arrived[] = {LOG_SHIP_ARRIVED, LOG_WING_ARRIVED};
    int names = 0;
    int counted = 0;
    fix latest = 0;
    for (; node >= 0; node = Sexp_nodes[node].rest) {
        const char *name = sexp_node_text(node);
        names++;
        fix time = 0;
        // A name without an arrival entry does not end the walk; it only keeps counted below
        // names. With three names and two arrivals the result is 0, and the operator can still
        // become true later.
        if (sexp_logged_any(arrived, 2, name, &time)) {
            counted++;
            sexp_note_latest(&latest, time);
        }
    }
    if (counted != names) {
        return 0;
    }
    // Returns a plain 0 while the delay runs, not SEXP_STICKY_FALSE, which would settle the
    // operator before its time came.
    if (op_value == OP_HAS_ARRIVED_DELAY && !sexp_delay_elapsed(latest, delay)) {
        return 0;
    }
    return SEXP_STICKY_TRUE;
}

static int sexp_set_jumpnode_color(int node)
{
    jump_node *jn = jumpnode_find(sexp_node_text(node));
    // An unknown jump node is passed over, and the action returns 1 as it does after setting a
    // colour.
    if (!jn) {
        return 1;
    }
    int values[4] = {0, 0, 0, 0};
    int arg = Sexp_nodes[node].rest;
    // Takes the four arguments after the name in list order: red, green, blue, alpha. If the list
    // ends early, arg stays at -1 and no node is read past the end.
    for (int &v : values) {
        v = sexp_eval_num(arg);
        arg = arg >= 0 ? Sexp_nodes[arg].rest : -1;
    }
    jumpnode_set_color(jn, values[0], values[1], values[2], values[3]);
    return 1;
}

// ---- operator bodies ---------------------------------------------------------------

static int sexp_op_plain_status(int node, int, int op_value)
{
    // One body serves several operators, and op_value picks the work. The status functions shared
    // with the delayed forms get a null latest, because no delay is measured here.
    switch (op_value) {
    case OP_IS_DESTROYED:
        return sexp_is_destroyed(node, nullptr);
    case OP_HAS_DEPARTED:
        return sexp_has_departed(node, nullptr);
    case OP_IS_DISABLED:
        return sexp_is_disabled(node, nullptr);
    case OP_IS_DISARMED:
        return sexp_is_disarmed(node, nullptr);
    case OP_IS_SUBSYSTEM_DESTROYED:
        return sexp_is_subsystem_destroyed(node);
    case OP_ARE_WAYPOINTS_DONE:
        return sexp_are_waypoints_done(node);
    case OP_DEPART_NODE_DELAY:
        return sexp_depart_node_delay(node);
    // This branch stands for OP_SET_JUMPNODE_COLOR. An operator added to the table with this body
    // but without a case of its own would end up here and be treated as a colour change.
    default:
        return sexp_set_jumpnode_color(node);
    }
}

// The delayed forms: the same facts, true only once the latest of them is at
// least the delay old.
static int sexp_op_status_delay(int node, int, int op_value)
{
    // The first argument is the delay and the names follow it, so the shared functions are given
    // the rest of the list, exactly as the plain operators would pass it.
    const int delay = sexp_eval_num(node);
    const int names = node >= 0 ? Sexp_nodes[node].rest : -1;
    fix latest = 0;
    int r;
    switch (op_value) {
    case OP_IS_DESTROYED_DELAY:
        r = sexp_is_destroyed(names, &latest);
        break;
    case OP_HAS_DEPARTED_DELAY:
        r = sexp_has_departed(names, &latest);
        break;
    case OP_IS_DISABLED_DELAY:
        r = sexp_is_disabled(names, &latest);
        break;
    // Stands for OP_IS_DISARMED_DELAY, the one remaining operator that the table sends here.
    default:
        r = sexp_is_disarmed(names, &latest);
        break;
    }
    // These results pass through unchanged, because the delay matters only once the fact holds for
    // all names. What remains is SEXP_STICKY_TRUE, and latest is then the time of the last event.
    if (r == SEXP_STICKY_FALSE || r == SEXP_RESULT_CANNOT_EVAL || r == 0) {
        return r;
    }
    // The settled true is held back as 0 until the delay is over. With a delay of 10 seconds and
    // ships destroyed at 30 and 42 seconds, the operator turns true at 52, not at 40.
    return sexp_delay_elapsed(latest, delay) ? SEXP_STICKY_TRUE : 0;
}

// Links each operator value to the body that runs it. Several rows share a body, so a new row also
// needs a matching case in that body's choice by op_value.
static const sexp_body_row Sexp_arrival_status_bodies[] = {
    {OP_IS_DESTROYED, sexp_op_plain_status},
    {OP_HAS_DEPARTED, sexp_op_plain_status},
    {OP_IS_DISABLED, sexp_op_plain_status},
    {OP_IS_DISARMED, sexp_op_plain_status},
    {OP_IS_SUBSYSTEM_DESTROYED, sexp_op_plain_status},
    {OP_ARE_WAYPOINTS_DONE, sexp_op_plain_status},
    {OP_DEPART_NODE_DELAY, sexp_op_plain_status},
    {OP_SET_JUMPNODE_COLOR, sexp_op_plain_status},
    {OP_IS_DESTROYED_DELAY, sexp_op_status_delay},
    {OP_HAS_DEPARTED_DELAY, sexp_op_status_delay},
    {OP_IS_DISABLED_DELAY, sexp_op_status_delay},
    {OP_IS_DISARMED_DELAY, sexp_op_status_delay},
    {OP_HAS_ARRIVED, sexp_op_has_arrived},
    {OP_HAS_ARRIVED_DELAY, sexp_op_has_arrived},
};

// A macro rather than a constant, so that the compiler can join it with the string literals around
// it in the help rows.
#define DELAY_LINE "\t1:\tTime delay in seconds.\r\n"

// "is-destroyed", "has-departed", "is-disabled", "is-disarmed",
// "is-subsystem-destroyed", "are-waypoints-done" and "has-arrived" have no
// help row: their delayed forms explain them.
static const sexp_help_text Sexp_arrival_status_help[] = {
    {OP_IS_DESTROYED_DELAY,
     "Is destroyed delay (Boolean operator)\r\n\tBecomes true the given number of seconds after all the "
     "named ships or wings have been destroyed.\r\n\r\nReturns a boolean value.  Takes 2 or more "
     "arguments...\r\n" DELAY_LINE "\tRest:\tName of ship (or wing) to check status of."},
    {OP_HAS_DEPARTED_DELAY,
     "Has departed delay (Boolean operator)\r\n\tBecomes true the given number of seconds after all the "
     "named ships or wings have departed the area (by warping out or entering a ship's bay).  Never true "
     "for a ship or wing that was destroyed instead.\r\n\r\nReturns a boolean value.  Takes 2 or more "
     "arguments...\r\n" DELAY_LINE "\tRest:\tName of ship (or wing) to check status of."},
    {OP_IS_DISABLED_DELAY,
     "Is disabled delay (Boolean operator)\r\n\tBecomes true the given number of seconds after all the "
     "named ships have been disabled (all their engines destroyed).  Never true for a ship that has left "
     "first.\r\n\r\nReturns a boolean value.  Takes 2 or more arguments...\r\n" DELAY_LINE
     "\tRest:\tName of ship to check status of."},
    {OP_IS_DISARMED_DELAY,
     "Is disarmed delay (Boolean operator)\r\n\tBecomes true the given number of seconds after all the "
     "named ships have been disarmed (all their turrets destroyed).  Never true for a ship that has left "
     "first.\r\n\r\nReturns a boolean value.  Takes 2 or more arguments...\r\n" DELAY_LINE
     "\tRest:\tName of ship to check status of."},
    {OP_HAS_ARRIVED_DELAY,
     "Has arrived delay (Boolean operator)\r\n\tBecomes true the given number of seconds after all the "
     "named ships or wings have arrived in the mission.\r\n\r\nReturns a boolean value.  Takes 2 or more "
     "arguments...\r\n" DELAY_LINE "\tRest:\tName of ship (or wing) to check status of."},
    {OP_DEPART_NODE_DELAY,
     "Depart node delay (Boolean operator)\r\n\tBecomes true the given number of seconds after all the "
     "named ships have left through the named jump node.\r\n\r\nReturns a boolean value.  Takes 3 or more "
     "arguments...\r\n" DELAY_LINE "\t2:\tName of the jump node.\r\n\tRest:\tName of ship to check."},
    {OP_SET_JUMPNODE_COLOR,
     "Set jump node color (Action operator)\r\n\tGives a jump node a colour of its own.\r\n\r\nTakes 5 "
     "arguments...\r\n\t1:\tName of the jump node.\r\n\t2:\tRed (0 to 255).\r\n\t3:\tGreen (0 to 255).\r\n"
     "\t4:\tBlue (0 to 255).\r\n\t5:\tAlpha (0 to 255)."},
};

void sexp_family_arrival_status_register()
{
    // Both counts are computed from the arrays, so rows can be added without touching these calls.
    // The tables are static and outlive the registration.
    sexp_register_operator_bodies(Sexp_arrival_status_bodies,
                                  (int)(sizeof(Sexp_arrival_status_bodies) / sizeof(Sexp_arrival_status_bodies[0])));
    sexp_register_help_texts(Sexp_arrival_status_help,
                             (int)(sizeof(Sexp_arrival_status_help) / sizeof(Sexp_arrival_status_help[0])));
}
