// Mission-language operators: delayed ship and wing status operators. Most
// answer from the mission log; the list operators also add their unsettled
// items to the directive count of the event being evaluated, and latch an
// item's atom once it is settled for good so that it is not looked at again.
#include "parse/sexp.h"
#include "parse/sexp_families.h"
#include "parse/sexp_status.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "globalincs/frameclock.h"
#include "mission/missiongoals.h"
#include "mission/missionlog.h"
#include "model/model.h"
#include "parse/textutil.h"
#include "ship/ship.h"
#include "ship/shiptype.h"

#include <cstdint>

// The argument after node, or -1.
static int sexp_next_arg(int node)
{
    // Passing -1 through lets callers chain calls over a short argument list without reading
    // outside the node pool.
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// 1 when the whole seconds from since to now reach the delay.
static bool sexp_whole_seconds_reached(fix since, int seconds)
{
    return sexp_whole_seconds_since(since) >= seconds;
}

// Reads ship, subsystem and delay, then tests arrival, departure and destruction in that order.
// Because departure comes before the log entry of the subsystem, a ship that leaves while the
// delay is still running ends as settled false.
static int sexp_op_subsystem_destroyed_delay(int node, int, int)
{
    const char *ship_name = sexp_node_text(node);
    const int subsystem_node = sexp_next_arg(node);
    const char *subsystem = sexp_node_text(subsystem_node);
    const int delay = sexp_eval_num(sexp_next_arg(subsystem_node));
    if (!ship_name) {
        return 0;
    }
    // This code is not a final answer: the evaluator stores it in the node, clears
    // Directive_current and answers 0.
    if (sexp_name_not_arrived(ship_name)) {
        return SEXP_RESULT_CANNOT_EVAL;
    }
    // A subsystem destroyed before its ship was is still destroyed: only a
    // departure settles this false.
    if (mission_log_get_time(LOG_SHIP_DEPARTED, ship_name, nullptr, nullptr)) {
        return SEXP_STICKY_FALSE;
    }
    fix time = 0;
    // Both the log entry and the elapsed delay are needed for the sticky result. While the delay
    // runs the answer is a plain 0, which leaves the question open.
    if (subsystem && mission_log_get_time(LOG_SHIP_SUBSYS_DESTROYED, ship_name, subsystem, &time) &&
        sexp_delay_elapsed(time, delay)) {
        return SEXP_STICKY_TRUE;
    }
    return 0;
}

// Here the success entry is looked for before the ship's end, the reverse of the subsystem
// operator above. A ship that finished its path and was destroyed during the delay therefore still
// turns this true.
static int sexp_op_waypoints_done_delay(int node, int, int)
{
    const char *name = sexp_node_text(node);
    const int path_node = sexp_next_arg(node);
    const char *path = sexp_node_text(path_node);
    const int delay = sexp_eval_num(sexp_next_arg(path_node));
    if (!name) {
        return 0;
    }
    if (sexp_name_not_arrived(name)) {
        return SEXP_RESULT_CANNOT_EVAL;
    }
    fix time = 0;
    if (path && mission_log_get_time(LOG_WAYPOINTS_DONE, name, path, &time)) {
        // Returning 0 right here while the delay runs keeps the exit tests below from settling a
        // finished path as false.
        return sexp_delay_elapsed(time, delay) ? SEXP_STICKY_TRUE : 0;
    }
    // Reached only when the path has no log entry, so leaving the mission now means it was not
    // flown.
    if (mission_log_get_time(LOG_SHIP_DESTROYED, name, nullptr, nullptr) ||
        mission_log_get_time(LOG_SHIP_DEPARTED, name, nullptr, nullptr)) {
        return SEXP_STICKY_FALSE;
    }
    return 0;
}

// Compares the killed share of one ship type with the wanted percentage. The true result is
// sticky, so ships of that type arriving later cannot undo it.
static int sexp_op_ship_type_destroyed(int node, int, int)
{
    const int percent = sexp_eval_num(node);
    const int type = ship_type_lookup(sexp_node_text(sexp_next_arg(node)));
    // Covers both an unknown type name and a type that has no counters yet.
    if (type < 0 || type >= (int)Ship_type_counts.size()) {
        return 0;
    }
    const ship_counts &counts = Ship_type_counts[(size_t)type];
    // No ship of the type has been counted: the share is undefined, and the division below needs a
    // total above 0.
    if (counts.total <= 0) {
        return 0;
    }
    // The product is formed in 64 bits so that it cannot overflow. The division drops the
    // fraction: 2 killed of 3 gives 66, which meets a threshold of 66 but not one of 67.
    return (int64_t)counts.killed * 100 / counts.total >= percent ? SEXP_STICKY_TRUE : 0;
}

// The four "percent-ships-*" operators: the share of the named ships (a
// wing's ships of all its waves) that reached the operator's state.
static int sexp_percent_ships_depart_destroy_disarm_disable(int node, int, int op_value)
{
    const int percent = sexp_eval_num(node);
    int type;
    switch (op_value) {
    case OP_PERCENT_SHIPS_DEPARTED:
        type = LOG_SHIP_DEPARTED;
        break;
    case OP_PERCENT_SHIPS_DESTROYED:
        type = LOG_SHIP_DESTROYED;
        break;
    case OP_PERCENT_SHIPS_DISABLED:
        type = LOG_SHIP_DISABLED;
        break;
    // In the body table only "percent-ships-disarmed" is left for this case.
    default:
        type = LOG_SHIP_DISARMED;
        break;
    }
    int64_t total = 0;
    int64_t count = 0;
    for (int n = sexp_next_arg(node); n >= 0; n = Sexp_nodes[n].rest) {
        const char *name = sexp_node_text(n);
        // Names are tried as wings first; whatever is no wing is counted as a single ship below.
        const int wingnum = wing_lookup_by_name(name, 1);
        if (wingnum >= 0) {
            const wing_record &w = Wings[wingnum];
            // Wings keep no disabled or disarmed counts. The checker refuses
            // wing names here but cannot see through "<argument>".
            if (type == LOG_SHIP_DISABLED || type == LOG_SHIP_DISARMED) {
                Warning("Invalid status check '%d' for wing '%s' in "
                        "sexp_percent_ships_depart_destroy_disarm_disable",
                        op_value, name);
                // One wing name gives up the whole operator for this evaluation, including the
                // ships already counted.
                return 0;
            }
            // The denominator covers waves that have yet to arrive: 3 waves of 4 ships add 12, so
            // 6 destroyed make 50 percent rather than the whole of the first waves.
            total += (int64_t)w.waves * w.ships_per_wave;
            count += type == LOG_SHIP_DESTROYED ? w.destroyed_total : w.departed_total;
            continue;
        }
        // A ship enters the total even when nothing about it is in the log, so a name still to
        // arrive holds the share down.
        total++;
        if (name && mission_log_get_time(type, name, nullptr, nullptr)) {
            count++;
        }
    }
    // Only wings without waves: no share to speak of.
    if (total <= 0) {
        return 0;
    }
    // Wings and ships are pooled by ship count, not averaged by name. A wing of 2 waves of 3 with
    // 4 destroyed plus one destroyed ship gives 5 * 100 / 7, which is 71.
    return count * 100 / total >= percent ? SEXP_STICKY_TRUE : 0;
}

// Finds the moment the last of the named ships and wings was gone and measures the delay from
// there. One name still around is enough to answer 0 without looking at the rest.
static int sexp_op_destroyed_or_departed_delay(int node, int, int)
{
    const int delay = sexp_clamp_delay_seconds(sexp_eval_num(node));
    fix latest = 0;
    for (int n = sexp_next_arg(node); n >= 0; n = Sexp_nodes[n].rest) {
        const char *name = sexp_node_text(n);
        const int wingnum = wing_lookup_by_name(name, 1);
        fix time = 0;
        if (wingnum >= 0) {
            // For wings the flag and time kept in the wing record decide, not the mission log.
            if (!(Wings[wingnum].flags & WF_WING_GONE)) {
                return 0;
            }
            time = Wings[wingnum].gone_time;
        } else if (!name || (!mission_log_get_time(LOG_SHIP_DEPARTED, name, nullptr, &time) &&
                             !mission_log_get_time(LOG_SHIP_DESTROYED, name, nullptr, &time))) {
            return 0;
        }
        // Keeps the latest exit. With exits at 10 and 25 seconds and a delay of 5, the test below
        // compares 30 seconds with the mission time, and exactly 30 is not yet enough. One second
        // is 65536 units.
        if (time > latest) {
            latest = time;
        }
    }
    // Strictly later: true on the first frame after the delay has passed.
    return (int64_t)latest + (int64_t)delay * 65536 < (int64_t)mission_time ? SEXP_STICKY_TRUE : 0;
}

// Latches an item's atom as settled for good.
static void sexp_latch(int node)
{
    // The mark sits on the argument's own node, apart from the operator's result. It lets one item
    // be finished while the others are still open.
    Sexp_nodes[node].value = SEXP_STICKY_TRUE;
}

static bool sexp_latched(int node)
{
    return Sexp_nodes[node].value == SEXP_STICKY_TRUE;
}

// "is-cargo-known" and "is-cargo-known-delay": every named ship's cargo
// known for the delay. A ship that left with its cargo unknown settles the
// whole operator false.
static int sexp_op_cargo_known(int node, int, int op_value)
{
    int delay = 0;
    // Only the delayed form starts with a number. The plain form leaves node on the first ship
    // name and uses a delay of 0.
    if (op_value == OP_IS_CARGO_KNOWN_DELAY) {
        delay = sexp_eval_num(node);
        node = sexp_next_arg(node);
    }
    int total = 0;
    int settled = 0;
    for (; node >= 0; node = Sexp_nodes[node].rest) {
        total++;
        if (sexp_latched(node)) {
            settled++;
            continue;
        }
        const char *name = sexp_node_text(node);
        // The list of exited ships is asked first, so a ship that has left is judged by the record
        // kept of it and not by the live ship table.
        const int exited = ship_find_exited_ship_by_name(name);
        if (exited >= 0) {
            const exited_ship_entry &e = Exited_ships[exited];
            // Leaves before the directive count is touched, so a settled false adds no open items.
            if (!(e.flags & SEF_CARGO_KNOWN)) {
                return SEXP_STICKY_FALSE;
            }
            // Known cargo alone is not enough to latch: until the delay has passed the item stays
            // open and is checked again.
            if (sexp_whole_seconds_reached(e.cargo_revealed_time, delay)) {
                sexp_latch(node);
                settled++;
            }
            continue;
        }
        const int shipnum = ship_find_by_name(name, 0);
        if (shipnum >= 0 && (Ships[shipnum].flags & SHIP_CARGO_REVEALED) &&
            sexp_whole_seconds_reached(Ships[shipnum].time_cargo_revealed, delay)) {
            // A ship still in the mission is counted but not latched, so it is examined anew each
            // time; if it leaves, its exit record decides from then on.
            settled++;
        }
    }
    // Adds to what other operators of the event have already counted: 4 names with 1 settled add
    // 3.
    Directive_count += total - settled;
    // The answer is a plain 1 rather than the sticky code, since items of live ships were not
    // latched. An empty name list also gives 1, as 0 equals 0.
    return settled == total ? 1 : 0;
}

// Works like the cargo operator above, but for several subsystems of one ship. The ship is
// therefore looked up once before the loop, and all items share its exited or live state.
static int sexp_op_cap_subsys_cargo_known_delay(int node, int, int)
{
    const int delay = sexp_eval_num(node);
    const int ship_node = sexp_next_arg(node);
    const char *ship_name = sexp_node_text(ship_node);
    const int exited = ship_find_exited_ship_by_name(ship_name);
    // At most one of the two indexes is valid. When both are negative the ship is neither present
    // nor gone.
    const int shipnum = exited >= 0 ? -1 : ship_find_by_name(ship_name, 0);
    int total = 0;
    int settled = 0;
    for (int n = sexp_next_arg(ship_node); n >= 0; n = Sexp_nodes[n].rest) {
        total++;
        if (sexp_latched(n)) {
            settled++;
            continue;
        }
        const char *subsystem = sexp_node_text(n);
        if (exited >= 0) {
            fix time = 0;
            // With the ship gone the mission log is the only source used, and a subsystem without
            // an entry there settles the whole operator false.
            if (!mission_log_get_time(LOG_CAP_SUBSYS_CARGO_REVEALED, ship_name, subsystem, &time)) {
                return SEXP_STICKY_FALSE;
            }
            if (sexp_whole_seconds_reached(time, delay)) {
                sexp_latch(n);
                settled++;
            }
            continue;
        }
        // The item is already in the total, so it shows up as unsettled in the directive count.
        if (shipnum < 0) {
            continue;
        }
        // The last subsystem of that name counts; a subsystem the ship lacks
        // counts as revealed at the start of the mission.
        ship &shipp = Ships[shipnum];
        const ship_subsys *match = nullptr;
        // The list is circular and its head is embedded in the ship, so reaching the head again
        // ends the walk. The name comparison returns 0 for a match, and the loop goes on after one
        // so that a later match replaces it.
        for (ship_subsys *ss = shipp.subsys_list.next; ss && ss != &shipp.subsys_list; ss = ss->next) {
            if (ss->system_info && !name_cmp_ignore_plural(subsystem, ss->system_info->subobj_name)) {
                match = ss;
            }
        }
        // Present but not revealed: the item stays open, whatever the delay is.
        if (match && !(match->flags & SSF_CARGO_REVEALED)) {
            continue;
        }
        if (sexp_whole_seconds_reached(match ? match->time_subsys_cargo_revealed : 0, delay)) {
            settled++;
        }
    }
    Directive_count += total - settled;
    return settled == total ? 1 : 0;
}

// Follows the same pattern of total, settled and latched items. Here live ships are latched too,
// so the item of a ship that has been tagged long enough is not looked at again, even after the
// ship leaves.
static int sexp_op_has_been_tagged_delay(int node, int, int)
{
    const int delay = sexp_eval_num(node);
    int total = 0;
    int settled = 0;
    for (int n = sexp_next_arg(node); n >= 0; n = Sexp_nodes[n].rest) {
        total++;
        if (sexp_latched(n)) {
            settled++;
            continue;
        }
        const char *name = sexp_node_text(n);
        const int exited = ship_find_exited_ship_by_name(name);
        if (exited >= 0) {
            const exited_ship_entry &e = Exited_ships[exited];
            // A ship that left without ever being tagged can no longer meet the condition.
            if (!(e.flags & SEF_BEEN_TAGGED)) {
                return SEXP_STICKY_FALSE;
            }
            if (sexp_whole_seconds_reached(e.time, delay)) {
                sexp_latch(n);
                settled++;
            }
            continue;
        }
        const int shipnum = ship_find_by_name(name, 0);
        // A time of 0 stands for not tagged yet and must be excluded first, or it would be
        // measured as a tag at mission start.
        if (shipnum >= 0 && Ships[shipnum].time_first_tagged != 0 &&
            sexp_whole_seconds_reached(Ships[shipnum].time_first_tagged, delay)) {
            sexp_latch(n);
            settled++;
        }
    }
    Directive_count += total - settled;
    // Every settled item is latched at this point, so the result cannot revert and may be sticky.
    return settled == total ? SEXP_STICKY_TRUE : 0;
}

// Takes the order list of the named ship, or of the wing of that name, and answers 1 when no
// counted order is younger than the delay. The result is plain, because a new order makes it false
// again.
static int sexp_op_time_elapsed_last_order(int node, int, int)
{
    const int delay = sexp_clamp_delay_seconds(sexp_eval_num(node));
    const char *name = sexp_node_text(sexp_next_arg(node));
    const ai_goal *goals = nullptr;
    const int shipnum = ship_find_by_name(name, 0);
    // The index is checked against the table before use. A ship without a valid one falls through
    // to the wing lookup.
    if (shipnum >= 0 && Ships[shipnum].ai_index >= 0 && Ships[shipnum].ai_index < MAX_AI_INFO) {
        goals = Ai_info[Ships[shipnum].ai_index].goals;
    } else {
        const int wingnum = wing_lookup_by_name(name, 0);
        if (wingnum >= 0) {
            goals = Wings[wingnum].ai_goals;
        }
    }
    if (!goals) {
        return 0;
    }
    for (int i = 0; i < MAX_AI_GOALS; i++) {
        // A warp-out order is the last a ship gets: it does not count.
        if (goals[i].mode == -1 || goals[i].mode == GOAL_DEPART) {
            continue;
        }
        // An order given at 20 seconds with a delay of 15 blocks the result until 35 seconds;
        // exactly 35 passes. The sum is formed in 64 bits so that a long delay cannot overflow.
        if ((int64_t)mission_time < (int64_t)goals[i].time + (int64_t)delay * 65536) {
            return 0;
        }
    }
    // Also reached when no order counts at all, so a ship or wing without orders answers 1.
    return 1;
}

// The four percent operators share one body, as do the two plain cargo operators, so a change to
// either body affects each row that names it.
static const sexp_body_row Sexp_delayed_status_bodies[] = {
    {OP_IS_SUBSYSTEM_DESTROYED_DELAY, sexp_op_subsystem_destroyed_delay},
    {OP_ARE_WAYPOINTS_DONE_DELAY, sexp_op_waypoints_done_delay},
    {OP_SHIP_TYPE_DESTROYED, sexp_op_ship_type_destroyed},
    {OP_PERCENT_SHIPS_DESTROYED, sexp_percent_ships_depart_destroy_disarm_disable},
    {OP_PERCENT_SHIPS_DEPARTED, sexp_percent_ships_depart_destroy_disarm_disable},
    {OP_PERCENT_SHIPS_DISABLED, sexp_percent_ships_depart_destroy_disarm_disable},
    {OP_PERCENT_SHIPS_DISARMED, sexp_percent_ships_depart_destroy_disarm_disable},
    {OP_DESTROYED_OR_DEPARTED_DELAY, sexp_op_destroyed_or_departed_delay},
    {OP_IS_CARGO_KNOWN, sexp_op_cargo_known},
    {OP_IS_CARGO_KNOWN_DELAY, sexp_op_cargo_known},
    {OP_CAP_SUBSYS_CARGO_KNOWN_DELAY, sexp_op_cap_subsys_cargo_known_delay},
    {OP_HAS_BEEN_TAGGED_DELAY, sexp_op_has_been_tagged_delay},
    {OP_TIME_ELAPSED_LAST_ORDER, sexp_op_time_elapsed_last_order},
};

// Builds the text by joining adjacent string literals, so the arguments must be literals
// themselves. It stops after "Name of a ship" without a full stop; each row adds its own ending,
// such as " or wing." where wings are accepted.
#define PERCENT_HELP(title, state, names)                                                                   \
    title " (Boolean operator)\r\n\tTrue once at least the given percentage of the named " names " have " \
          state ".\r\n\r\nReturns a boolean value.  Takes 2 or more arguments...\r\n"                      \
          "\t1:\tPercentage of ships that must have " state ".\r\n\tRest:\tName of a ship"

static const sexp_help_text Sexp_delayed_status_help[] = {
    {OP_IS_SUBSYSTEM_DESTROYED_DELAY,
     "Is subsystem destroyed delay (Boolean operator)\r\n\tBecomes true the given number of seconds after the "
     "subsystem of the ship has been destroyed.\r\n\r\nReturns a boolean value.  Takes 3 arguments...\r\n"
     "\t1:\tName of ship the subsystem we are checking is on.\r\n\t2:\tThe name of the subsystem we are "
     "checking status of.\r\n\t3:\tTime delay in seconds."},
    {OP_ARE_WAYPOINTS_DONE_DELAY,
     "Are waypoints done delay (Boolean operator)\r\n\tBecomes true the given number of seconds after the "
     "ship or wing has flown the whole waypoint path.\r\n\r\nReturns a boolean value.  Takes 3 "
     "arguments...\r\n\t1:\tName of ship or wing we are checking.\r\n\t2:\tWaypoint path we want to check "
     "if ship has flown.\r\n\t3:\tTime delay in seconds."},
    {OP_SHIP_TYPE_DESTROYED,
     "Ship type destroyed (Boolean operator)\r\n\tTrue once at least the given percentage of the ships of a "
     "type that entered the mission have been destroyed.\r\n\r\nReturns a boolean value.  Takes 2 "
     "arguments...\r\n\t1:\tPercentage of ships that must be destroyed.\r\n\t2:\tShip type to check for."},
    {OP_PERCENT_SHIPS_DESTROYED, PERCENT_HELP("Percent ships destroyed", "been destroyed", "ships and wings") " or wing."},
    {OP_PERCENT_SHIPS_DEPARTED, PERCENT_HELP("Percent ships departed", "departed", "ships and wings") " or wing."},
    {OP_PERCENT_SHIPS_DISABLED, PERCENT_HELP("Percent ships disabled", "been disabled", "ships") "."},
    {OP_PERCENT_SHIPS_DISARMED, PERCENT_HELP("Percent ships disarmed", "been disarmed", "ships") "."},
    {OP_DESTROYED_OR_DEPARTED_DELAY,
     "Destroyed or departed delay (Boolean operator)\r\n\tBecomes true once the given number of seconds have "
     "passed since every named ship or wing was destroyed or departed.\r\n\r\nReturns a boolean value.  "
     "Takes 2 or more arguments...\r\n\t1:\tTime delay in seconds.\r\n\tRest:\tName of a ship or wing."},
    {OP_IS_CARGO_KNOWN,
     "Is cargo known (Boolean operator)\r\n\tTrue once the cargo of every named ship has been revealed.\r\n"
     "\r\nReturns a boolean value.  Takes 1 or more arguments...\r\n\tAll:\tName of a ship to check."},
    {OP_IS_CARGO_KNOWN_DELAY,
     "Is cargo known delay (Boolean operator)\r\n\tTrue once the cargo of every named ship has been known for "
     "the given number of seconds.\r\n\r\nReturns a boolean value.  Takes 2 or more arguments...\r\n"
     "\t1:\tTime delay in seconds.\r\n\tRest:\tName of a ship to check."},
    {OP_CAP_SUBSYS_CARGO_KNOWN_DELAY,
     "Cap subsys cargo known delay (Boolean operator)\r\n\tTrue once the cargo of every named subsystem of the "
     "ship has been known for the given number of seconds.\r\n\r\nReturns a boolean value.  Takes 3 or more "
     "arguments...\r\n\t1:\tTime delay in seconds.\r\n\t2:\tName of the ship.\r\n\tRest:\tName of a "
     "subsystem of the ship."},
    {OP_HAS_BEEN_TAGGED_DELAY,
     "Has been tagged delay (Boolean operator)\r\n\tTrue once every named ship has been tagged for the given "
     "number of seconds.\r\n\r\nReturns a boolean value.  Takes 2 or more arguments...\r\n"
     "\t1:\tTime delay in seconds.\r\n\tRest:\tName of a ship to check."},
    {OP_TIME_ELAPSED_LAST_ORDER,
     "Time elapsed last order (Boolean operator)\r\n\tTrue once every order of the ship or wing (a warp-out "
     "order aside) is at least the given number of seconds old.\r\n\r\nReturns a boolean value.  Takes 2 "
     "arguments...\r\n\t1:\tTime in seconds.\r\n\t2:\tName of the ship or wing."},
};

void sexp_family_delayed_status_register()
{
    sexp_register_operator_bodies(Sexp_delayed_status_bodies,
                                  (int)(sizeof(Sexp_delayed_status_bodies) / sizeof(Sexp_delayed_status_bodies[0])));
    sexp_register_help_texts(Sexp_delayed_status_help,
                             (int)(sizeof(Sexp_delayed_status_help) / sizeof(Sexp_delayed_status_help[0])));
}
