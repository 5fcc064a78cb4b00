// Mission-language operators: mission-log times and event and goal queries.
// The time operators answer "not yet" until their fact is logged, so that a
// comparison built on them waits instead of comparing with 0.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"

#include "mission/missiongoals.h"
#include "mission/missionlog.h"

#include <cstdint>
#include <strings.h>

// Whole seconds of a 16.16 log time as a signed 16-bit number: the upper 16
// bits of the time.
static int sexp_log_seconds(fix time)
{
    // The cast to an unsigned type makes the shift fill with zeros whatever the sign of the time,
    // and the fraction is dropped, not rounded: 0x002D8000 (45.5 seconds) gives 0x2D, which is 45.
    const int upper = (int)(((uint32_t)time >> 16) & 0xffff);
    // Restores the sign that the unsigned shift took away: 0x7FFF stays 32767, the largest result,
    // while 0x8000 becomes -32768 and 0xFFFF becomes -1.
    return upper >= 0x8000 ? upper - 0x10000 : upper;
}

// Serves the six single-name time operators: op_value selects the kind of log entry, and the first
// argument is the ship or wing to look for. The second name is passed as null because these
// entries concern one name only.
static int sexp_op_time_logged(int node, int, int op_value)
{
    int type;
    switch (op_value) {
    case OP_TIME_SHIP_DESTROYED:
        type = LOG_SHIP_DESTROYED;
        break;
    case OP_TIME_SHIP_ARRIVED:
        type = LOG_SHIP_ARRIVED;
        break;
    case OP_TIME_SHIP_DEPARTED:
        type = LOG_SHIP_DEPARTED;
        break;
    case OP_TIME_WING_DESTROYED:
        type = LOG_WING_DESTROYED;
        break;
    case OP_TIME_WING_ARRIVED:
        type = LOG_WING_ARRIVED;
        break;
    // Stands for OP_TIME_WING_DEPARTED, the one operator registered with this body that has no
    // case of its own. A further operator given this body needs a case, or it would be answered
    // with wing departures.
    default:
        type = LOG_WING_DEPARTED;
        break;
    }
    fix time = 0;
    // The return value, not the time, decides whether the entry exists. An entry logged during the
    // first second gives a plain 0, which must stay distinct from "not yet".
    if (!mission_log_get_time(type, sexp_node_text(node), nullptr, &time)) {
        return SEXP_RESULT_NOT_YET;
    }
    return sexp_log_seconds(time);
}

// "time-docked" and "time-undocked": the n-th entry between the two ships,
// whichever of them the entry names first.
static int sexp_op_time_docking(int node, int, int op_value)
{
    const char *docker = sexp_node_text(node);
    // The arguments are docker, dockee and count, in that order. Each link is followed only from a
    // real node, so a short list passes -1 on instead of indexing the pool with it.
    const int dockee_node = node >= 0 ? Sexp_nodes[node].rest : -1;
    const char *dockee = sexp_node_text(dockee_node);
    // Which docking to report, counted from 1: with 2, the answer stays "not yet" until the same
    // pair has a second entry of this type.
    const int count = sexp_eval_num(dockee_node >= 0 ? Sexp_nodes[dockee_node].rest : -1);
    const int type = op_value == OP_TIME_DOCKED ? LOG_SHIP_DOCKED : LOG_SHIP_UNDOCKED;
    fix time = 0;
    if (!mission_log_get_time_nth(type, docker, dockee, count, &time)) {
        return SEXP_RESULT_NOT_YET;
    }
    return sexp_log_seconds(time);
}

// Needs only to know whether an entry exists, so both lookups pass null for the time. Either
// outcome settles the answer as sticky false; until then it is a plain 1, which is also what a
// name without any log entry gets.
static int sexp_op_is_goal_incomplete(int node, int, int)
{
    const char *name = sexp_node_text(node);
    if (mission_log_get_time(LOG_GOAL_SATISFIED, name, nullptr, nullptr) ||
        mission_log_get_time(LOG_GOAL_FAILED, name, nullptr, nullptr)) {
        return SEXP_STICKY_FALSE;
    }
    return 1;
}

// The mission's event of that name (case ignored), or null.
static const mission_event *sexp_find_event(const char *name)
{
    // strcasecmp needs two real strings, so a missing name is answered before the loop.
    if (!name) {
        return nullptr;
    }
    // The second bound keeps the search inside the array even if the count exceeds its size. With
    // duplicate names the event with the lowest index wins.
    for (int i = 0; i < Num_mission_events && i < MAX_MISSION_EVENTS; i++) {
        if (!strcasecmp(Mission_events[i].name, name)) {
            return &Mission_events[i];
        }
    }
    return nullptr;
}

// "is-event-true" and "is-event-false". A negative answer also takes the
// directive of the event being evaluated off the current list.
static int sexp_op_is_event(int node, int, int op_value)
{
    const mission_event *event = sexp_find_event(sexp_node_text(node));
    // An unknown event gives a plain 0 for both operators, so "is-event-false" does not hold for a
    // name that matches nothing. The answer is not sticky.
    if (!event) {
        Directive_current = 0;
        return 0;
    }
    const bool holds = op_value == OP_IS_EVENT_TRUE ? event->result != 0 : event->result == 0;
    // A formula of -1 marks an event that has ended, so its result counts as final. With result 0
    // and formula 12, "is-event-false" gives 1 and "is-event-true" gives 0; once the formula is -1
    // they give sticky true and sticky false.
    const bool finished = event->formula == -1;
    if (holds) {
        return finished ? SEXP_STICKY_TRUE : 1;
    }
    Directive_current = 0;
    return finished ? SEXP_STICKY_FALSE : 0;
}

// Looks at the formula alone, not at the result: an event whose result is already true still
// counts as incomplete while it has a formula.
static int sexp_op_is_event_incomplete(int node, int, int)
{
    const mission_event *event = sexp_find_event(sexp_node_text(node));
    if (event && event->formula != -1) {
        return 1;
    }
    Directive_current = 0;
    // Only an event that was found and has ended gives the sticky answer; an unknown name gives a
    // plain 0. Both take the directive off the list first.
    return event ? SEXP_STICKY_FALSE : 0;
}

// Applies the same change to each goal named in the argument list, in order. The result is 1
// whatever the goal code does, and also for an empty list.
static int sexp_op_goal_validity(int node, int, int op_value)
{
    for (; node >= 0; node = Sexp_nodes[node].rest) {
        const char *name = sexp_node_text(node);
        if (op_value == OP_INVALIDATE_GOAL) {
            mission_goal_invalidate(name);
        } else {
            mission_goal_validate(name);
        }
    }
    return 1;
}

// Several operators share one body, which tells them apart by op_value. Moving an operator to
// another body therefore also means checking that body's switch or comparison.
static const sexp_body_row Sexp_log_queries_bodies[] = {
    {OP_TIME_SHIP_DESTROYED, sexp_op_time_logged},
    {OP_TIME_SHIP_ARRIVED, sexp_op_time_logged},
    {OP_TIME_SHIP_DEPARTED, sexp_op_time_logged},
    {OP_TIME_WING_DESTROYED, sexp_op_time_logged},
    {OP_TIME_WING_ARRIVED, sexp_op_time_logged},
    {OP_TIME_WING_DEPARTED, sexp_op_time_logged},
    {OP_TIME_DOCKED, sexp_op_time_docking},
    {OP_TIME_UNDOCKED, sexp_op_time_docking},
    {OP_IS_GOAL_INCOMPLETE, sexp_op_is_goal_incomplete},
    {OP_IS_EVENT_TRUE, sexp_op_is_event},
    {OP_IS_EVENT_FALSE, sexp_op_is_event},
    {OP_IS_EVENT_INCOMPLETE, sexp_op_is_event_incomplete},
    {OP_INVALIDATE_GOAL, sexp_op_goal_validity},
    {OP_VALIDATE_GOAL, sexp_op_goal_validity},
};

// Builds one text by joining adjacent string literals, so the three arguments must themselves be
// literals; a variable would not compile.
#define TIME_HELP(title, what, arg)                                                                           \
    title " (Time operator)\r\n\tReturns the time at which the " what ", in whole seconds of mission "   \
          "time.\r\n\r\nReturns a number.  Takes 1 argument...\r\n\t1:\t" arg

// Counterpart for the two operators that take a pair of ships and a count. The order of arguments
// it describes must match the order in which sexp_op_time_docking follows the links.
#define DOCK_TIME_HELP(title, what)                                                                     \
    title " (Time operator)\r\n\tReturns the time at which the two ships " what " for the given "       \
          "time, in whole seconds of mission time.\r\n\r\nReturns a number.  Takes 3 arguments...\r\n" \
          "\t1:\tName of the docker ship.\r\n\t2:\tName of the dockee ship.\r\n"                         \
          "\t3:\tWhich docking of the two to report (1 for the first)."

// "is-event-true" and "is-event-false" have no help row.
static const sexp_help_text Sexp_log_queries_help[] = {
    {OP_TIME_SHIP_DESTROYED, TIME_HELP("Time ship destroyed", "ship was destroyed", "Name of ship.")},
    {OP_TIME_SHIP_ARRIVED, TIME_HELP("Time ship arrived", "ship arrived in the mission", "Name of ship.")},
    {OP_TIME_SHIP_DEPARTED, TIME_HELP("Time ship departed", "ship departed the mission", "Name of ship.")},
    {OP_TIME_WING_DESTROYED, TIME_HELP("Time wing destroyed", "last ship of the wing was destroyed", "Name of wing.")},
    {OP_TIME_WING_ARRIVED, TIME_HELP("Time wing arrived", "wing's first wave arrived", "Name of wing.")},
    {OP_TIME_WING_DEPARTED, TIME_HELP("Time wing departed", "wing departed the mission", "Name of wing.")},
    {OP_TIME_DOCKED, DOCK_TIME_HELP("Time docked", "docked")},
    {OP_TIME_UNDOCKED, DOCK_TIME_HELP("Time undocked", "undocked")},
    {OP_IS_GOAL_INCOMPLETE,
     "Is goal incomplete (Boolean operator)\r\n\tTrue while the goal has neither been satisfied nor "
     "failed.\r\n\r\nReturns a boolean value.  Takes 1 argument...\r\n\t1:\tName of the goal."},
    {OP_IS_EVENT_INCOMPLETE,
     "Is event incomplete (Boolean operator)\r\n\tTrue while the event has not ended.\r\n\r\n"
     "Returns a boolean value.  Takes 1 argument...\r\n\t1:\tName of the event."},
    {OP_INVALIDATE_GOAL,
     "Invalidate goal (Action operator)\r\n\tMakes incomplete goals count no more: they are left out of the "
     "objectives and the mission's evaluation.\r\n\r\nTakes 1 or more arguments...\r\n"
     "\tAll:\tName of a goal."},
    {OP_VALIDATE_GOAL,
     "Validate goal (Action operator)\r\n\tMakes goals that were invalid count again.\r\n\r\n"
     "Takes 1 or more arguments...\r\n\tAll:\tName of a goal."},
};

// Both counts come from the array sizes, so a new row is registered without any other edit here.
void sexp_family_log_queries_register()
{
    sexp_register_operator_bodies(Sexp_log_queries_bodies,
                                  (int)(sizeof(Sexp_log_queries_bodies) / sizeof(Sexp_log_queries_bodies[0])));
    sexp_register_help_texts(Sexp_log_queries_help,
                             (int)(sizeof(Sexp_log_queries_help) / sizeof(Sexp_log_queries_help[0])));
}
