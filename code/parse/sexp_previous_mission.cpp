// Mission-language operators: previous-mission and docking status operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

#include "parse/sexp_status.h"

#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "mission/missioncampaign.h"
#include "mission/missiongoals.h"
#include "mission/missionlog.h"
#include "ship/ship.h"

#include <strings.h>

// ---- shared by the status families --------------------------------------------

int sexp_name_not_arrived(const char *name)
{
    // A missing name counts as not being late, so callers with an absent argument go on to their
    // other checks instead of reporting that they cannot evaluate.
    if (!name) {
        return 0;
    }
    // A negative presence settles the matter for a ship. Any other name is then tried as a wing,
    // and one that is no wing either gives 0.
    if (ship_query_presence(name) < 0) {
        return 1;
    }
    const int wingnum = wing_lookup_by_name(name, 1);
    if (wingnum < 0) {
        return 0;
    }
    const wing_record &w = Wings[wingnum];
    // A wing counts as not arrived if its arrival was written off or none of its ships has ever
    // come in. Once arrived_total is above 0 and the flag is clear, the answer is 0, even if later
    // waves are still due.
    return w.waves >= 0 && ((w.flags & WF_ARRIVAL_WRITTEN_OFF) || w.arrived_total == 0);
}

int sexp_delay_elapsed(fix since, int seconds)
{
    // Both sides are widened to 64 bits, since seconds times 65536 leaves the int range from 32768
    // seconds on. With since at 10 seconds (655360) and a delay of 5, it turns true when
    // mission_time reaches 983040.
    return (int64_t)mission_time - since >= (int64_t)sexp_clamp_delay_seconds(seconds) * 65536;
}

int64_t sexp_whole_seconds_since(fix since)
{
    const int64_t diff = (int64_t)mission_time - since;
    // Floor division: a time in the future counts as a negative second.
    return diff >= 0 ? diff / 65536 : -((-diff + 65535) / 65536);
}

// ---- previous missions ------------------------------------------------------------

// The previous-goal and previous-event operators: what the campaign stored
// of a goal or event of an earlier mission. Always settled for good.
static int sexp_previous_status(int node, int status, bool is_event)
{
    const char *mission = sexp_node_text(node);
    const int item_node = node >= 0 ? Sexp_nodes[node].rest : -1;
    const char *item = sexp_node_text(item_node);
    const int default_node = item_node >= 0 ? Sexp_nodes[item_node].rest : -1;
    // Tells the "true" question from the "false" and "incomplete" ones; it supplies the fallback
    // answer wherever no stored status can be read.
    const int asks_true = is_event ? (status == EVENT_STATUS_SATISFIED) : (status == GOAL_COMPLETE);

    // -1 means that no default was given, which must stay distinct from a default of false (0).
    // Only 1 and sticky true count as true; every other result of the argument becomes 0.
    int default_value = -1;
    if (default_node >= 0) {
        const int r = sexp_eval(default_node);
        default_value = (r == 1 || r == SEXP_STICKY_TRUE) ? 1 : 0;
    }
    // Outside campaign mode the lookup is not made at all, and index stays -1.
    const int index = game_is_campaign_mode() ? mission_campaign_find_mission(mission) : -1;
    bool answer;
    // The index test must come before the flags are read, as a mission that was not found has no
    // entry. Without a default, the "true" operator answers true here and the other two false.
    if (!game_is_campaign_mode() || (index >= 0 && (Campaign.missions[index].flags & CMF_SKIPPED))) {
        answer = default_value >= 0 ? default_value != 0 : asks_true != 0;
    } else if (index < 0) {
        // An unknown mission ignores the default and turns the fallback round: "true" gives false,
        // while "false" and "incomplete" give true.
        answer = !asks_true;
    } else {
        const campaign_mission &cm = Campaign.missions[index];
        const campaign_stored_goal *list = is_event ? cm.events : cm.goals;
        // A missing list yields a count of 0, so the search is skipped and the item is treated as
        // not found.
        const int count = list ? (is_event ? cm.num_events : cm.num_goals) : 0;
        int found = -1;
        // The test of item keeps strcasecmp from being given a null name. The first match wins,
        // ignoring case.
        for (int i = 0; i < count && item; i++) {
            if (!strcasecmp(list[i].name, item)) {
                found = i;
                break;
            }
        }
        if (found >= 0) {
            // The stored status must equal the wanted one exactly, so a failed goal answers false
            // to the "incomplete" question.
            answer = list[found].status == status;
        } else {
            // Same fallback as for an unknown mission, but with a warning, since the mission
            // exists and the name in it is probably misspelt. Null texts are replaced because they
            // are printed with %s.
            answer = !asks_true;
            if (is_event) {
                Warning("Couldn't find event name %s in mission %s.\nReturning %s for event_status function.",
                        item ? item : "", mission ? mission : "", answer ? "true" : "false");
            } else {
                Warning("Couldn't find goal name %s in mission %s.\nReturning %s for goal-true function.",
                        item ? item : "", mission ? mission : "", answer ? "true" : "false");
            }
        }
    }
    return answer ? SEXP_STICKY_TRUE : SEXP_STICKY_FALSE;
}

static int sexp_op_previous_goal(int node, int, int op_value)
{
    // The operator picks the status to look for. Whatever is neither the true nor the false
    // variant is read as incomplete, so only the three goal operators belong on this body.
    const int status = op_value == OP_IS_PREVIOUS_GOAL_TRUE    ? GOAL_COMPLETE
                       : op_value == OP_IS_PREVIOUS_GOAL_FALSE ? GOAL_FAILED
                                                               : GOAL_INCOMPLETE;
    return sexp_previous_status(node, status, false);
}

static int sexp_op_previous_event(int node, int, int op_value)
{
    // Events use their own set of status values, so is_event must be passed as true along with
    // them; it selects both the list searched and the value that counts as "true".
    const int status = op_value == OP_IS_PREVIOUS_EVENT_TRUE    ? EVENT_STATUS_SATISFIED
                       : op_value == OP_IS_PREVIOUS_EVENT_FALSE ? EVENT_STATUS_FAILED
                                                                : CAMPAIGN_EVENT_INCOMPLETE;
    return sexp_previous_status(node, status, true);
}

// ---- docking -----------------------------------------------------------------------

// The argument after node, or -1.
static int sexp_next_arg(int node)
{
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

static bool sexp_either_not_arrived(const char *docker, const char *dockee)
{
    // One late ship is enough, as a docking needs both. The test says nothing about destroyed
    // ships; callers check those separately, in an order that affects the answer.
    return sexp_name_not_arrived(docker) || sexp_name_not_arrived(dockee);
}

static bool sexp_either_destroyed(const char *docker, const char *dockee)
{
    // Only the existence of a log entry matters here, so no time is asked for.
    return (docker && mission_log_get_time(LOG_SHIP_DESTROYED, docker, nullptr, nullptr)) ||
           (dockee && mission_log_get_time(LOG_SHIP_DESTROYED, dockee, nullptr, nullptr));
}

// "has-docked" and "has-undocked": the n-th docking (undocking) between the
// two ships, in either order of names. A destroyed ship can dock no more, but
// an undocking logged before its death still counts.
static int sexp_op_has_docked(int node, int, int op_value)
{
    const char *docker = sexp_node_text(node);
    const int dockee_node = sexp_next_arg(node);
    const char *dockee = sexp_node_text(dockee_node);
    const int count = sexp_eval_num(sexp_next_arg(dockee_node));
    // Comes before every log query: while either ship is still to arrive, neither operator
    // settles, even if the other ship has been destroyed.
    if (sexp_either_not_arrived(docker, dockee)) {
        return SEXP_RESULT_CANNOT_EVAL;
    }
    if (op_value == OP_HAS_DOCKED) {
        // Destruction is tested before the dockings, so once either ship's death is logged the
        // answer is sticky false. A docking counts only if it was evaluated before that.
        if (sexp_either_destroyed(docker, dockee)) {
            return SEXP_STICKY_FALSE;
        }
        return mission_log_get_time_nth(LOG_SHIP_DOCKED, docker, dockee, count, nullptr) ? SEXP_STICKY_TRUE : 0;
    }
    // Undocking reverses the order: the log is searched first, and a death settles the answer as
    // false only when the wanted undocking is not there.
    if (mission_log_get_time_nth(LOG_SHIP_UNDOCKED, docker, dockee, count, nullptr)) {
        return SEXP_STICKY_TRUE;
    }
    return sexp_either_destroyed(docker, dockee) ? SEXP_STICKY_FALSE : 0;
}

static int sexp_op_has_docked_delay(int node, int, int)
{
    const char *docker = sexp_node_text(node);
    const int dockee_node = sexp_next_arg(node);
    const char *dockee = sexp_node_text(dockee_node);
    const int count_node = sexp_next_arg(dockee_node);
    const int count = sexp_eval_num(count_node);
    const int delay = sexp_eval_num(sexp_next_arg(count_node));
    // Unlike has-docked, this tests destruction before arrival. If both ships dock at 100 seconds
    // with a delay of 30 and one dies at 120, the answer settles as false and never becomes true.
    if (sexp_either_destroyed(docker, dockee)) {
        return SEXP_STICKY_FALSE;
    }
    if (sexp_either_not_arrived(docker, dockee)) {
        return SEXP_RESULT_CANNOT_EVAL;
    }
    fix time = 0;
    // The time is filled in by the lookup, so the delay may be checked only after it succeeds; &&
    // ensures this. A docking that is too recent gives 0 and is asked again.
    if (mission_log_get_time_nth(LOG_SHIP_DOCKED, docker, dockee, count, &time) && sexp_delay_elapsed(time, delay)) {
        return SEXP_STICKY_TRUE;
    }
    return 0;
}

static int sexp_op_has_undocked_delay(int node, int, int)
{
    const char *docker = sexp_node_text(node);
    const int dockee_node = sexp_next_arg(node);
    const char *dockee = sexp_node_text(dockee_node);
    const int count_node = sexp_next_arg(dockee_node);
    const int count = sexp_eval_num(count_node);
    const int delay = sexp_eval_num(sexp_next_arg(count_node));
    if (sexp_either_not_arrived(docker, dockee)) {
        return SEXP_RESULT_CANNOT_EVAL;
    }
    fix time = 0;
    // A logged undocking is decided by the delay alone, without looking at destruction. With an
    // undocking at 100 seconds, a delay of 30 and a death at 120, the result is 0 until 130 and
    // then sticky true.
    if (mission_log_get_time_nth(LOG_SHIP_UNDOCKED, docker, dockee, count, &time)) {
        return sexp_delay_elapsed(time, delay) ? SEXP_STICKY_TRUE : 0;
    }
    // Reached only when the wanted undocking is not logged; a dead ship can no longer bring it
    // about.
    return sexp_either_destroyed(docker, dockee) ? SEXP_STICKY_FALSE : 0;
}

// Rows that share a body are told apart by the op_value it receives. The two delayed docking
// operators have separate bodies because they check destruction at different points.
static const sexp_body_row Sexp_previous_mission_bodies[] = {
    {OP_IS_PREVIOUS_GOAL_TRUE, sexp_op_previous_goal},
    {OP_IS_PREVIOUS_GOAL_FALSE, sexp_op_previous_goal},
    {OP_IS_PREVIOUS_GOAL_INCOMPLETE, sexp_op_previous_goal},
    {OP_IS_PREVIOUS_EVENT_TRUE, sexp_op_previous_event},
    {OP_IS_PREVIOUS_EVENT_FALSE, sexp_op_previous_event},
    {OP_IS_PREVIOUS_EVENT_INCOMPLETE, sexp_op_previous_event},
    {OP_HAS_DOCKED, sexp_op_has_docked},
    {OP_HAS_UNDOCKED, sexp_op_has_docked},
    {OP_HAS_DOCKED_DELAY, sexp_op_has_docked_delay},
    {OP_HAS_UNDOCKED_DELAY, sexp_op_has_undocked_delay},
};

// Covers only the first argument. Each help entry adds its own line for the second, as it names a
// goal or an event, and then appends the text for the optional third.
#define PREVIOUS_ARGS                                                                             \
    "Returns a boolean value.  Takes 2 required arguments and 1 optional argument...\r\n"          \
    "\t1:\tName of the mission.\r\n"

#define PREVIOUS_DEFAULT                                                                                  \
    "\t3:\t(Optional) True/False which signifies what this sexpression should return when this mission " \
    "is played as a single mission."

static const sexp_help_text Sexp_previous_mission_help[] = {
    {OP_IS_PREVIOUS_GOAL_TRUE,
     "Is previous goal true (Boolean operator)\r\n\tTrue if the goal of an earlier mission of the campaign "
     "was satisfied when that mission was last played.\r\n\r\n" PREVIOUS_ARGS "\t2:\tName of the goal in the "
     "mission.\r\n" PREVIOUS_DEFAULT},
    {OP_IS_PREVIOUS_GOAL_FALSE,
     "Is previous goal false (Boolean operator)\r\n\tTrue if the goal of an earlier mission of the campaign "
     "failed when that mission was last played.\r\n\r\n" PREVIOUS_ARGS "\t2:\tName of the goal in the "
     "mission.\r\n" PREVIOUS_DEFAULT},
    {OP_IS_PREVIOUS_GOAL_INCOMPLETE,
     "Is previous goal incomplete (Boolean operator)\r\n\tTrue if the goal of an earlier mission of the "
     "campaign was still incomplete when that mission was last played.\r\n\r\n" PREVIOUS_ARGS
     "\t2:\tName of the goal in the mission.\r\n" PREVIOUS_DEFAULT},
    {OP_IS_PREVIOUS_EVENT_TRUE,
     "Is previous event true (Boolean operator)\r\n\tTrue if the event of an earlier mission of the "
     "campaign had come true when that mission was last played.\r\n\r\n" PREVIOUS_ARGS
     "\t2:\tName of the event in the mission.\r\n" PREVIOUS_DEFAULT},
    {OP_IS_PREVIOUS_EVENT_FALSE,
     "Is previous event false (Boolean operator)\r\n\tTrue if the event of an earlier mission of the "
     "campaign had failed when that mission was last played.\r\n\r\n" PREVIOUS_ARGS
     "\t2:\tName of the event in the mission.\r\n" PREVIOUS_DEFAULT},
    {OP_IS_PREVIOUS_EVENT_INCOMPLETE,
     "Is previous event incomplete (Boolean operator)\r\n\tTrue if the event of an earlier mission of the "
     "campaign had not ended when that mission was last played.\r\n\r\n" PREVIOUS_ARGS
     "\t2:\tName of the event in the mission.\r\n" PREVIOUS_DEFAULT},
    {OP_HAS_DOCKED_DELAY,
     "Has docked delay (Boolean operator)\r\n\tBecomes true the given number of seconds after the two ships "
     "have docked the given number of times.\r\n\r\nReturns a boolean value.  Takes 4 arguments...\r\n"
     "\t1:\tThe name of the docker ship\r\n\t2:\tThe name of the dockee ship\r\n"
     "\t3:\tThe number of times they have to have docked\r\n\t4:\tTime delay in seconds."},
    {OP_HAS_UNDOCKED_DELAY,
     "Has undocked delay (Boolean operator)\r\n\tBecomes true the given number of seconds after the two "
     "ships have undocked the given number of times.\r\n\r\nReturns a boolean value.  Takes 4 "
     "arguments...\r\n\t1:\tThe name of the docker ship\r\n\t2:\tThe name of the dockee ship\r\n"
     "\t3:\tThe number of times they have to have undocked\r\n\t4:\tTime delay in seconds."},
};

// Hands over both tables with counts taken from the arrays, so added rows are picked up here.
void sexp_family_previous_mission_register()
{
    sexp_register_operator_bodies(Sexp_previous_mission_bodies,
                                  (int)(sizeof(Sexp_previous_mission_bodies) / sizeof(Sexp_previous_mission_bodies[0])));
    sexp_register_help_texts(Sexp_previous_mission_help,
                             (int)(sizeof(Sexp_previous_mission_help) / sizeof(Sexp_previous_mission_help[0])));
}
