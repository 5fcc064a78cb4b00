// Mission-language operators: previous-mission and docking status operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

#include "corvessan2/corvessan2.h"
#include "mission/missioncampaign.h"
#include "mission/missiongoals.h"

#include <strings.h>

// The previous-goal and previous-event operators: what the campaign stored
// of a goal or event of an earlier mission. Always settled for good.
static int sexp_previous_status(int node, int status, bool is_event)
{
    const char *mission = sexp_node_text(node);
    const int item_node = node >= 0 ? Sexp_nodes[node].rest : -1;
    const char *item = sexp_node_text(item_node);
    const int default_node = item_node >= 0 ? Sexp_nodes[item_node].rest : -1;
    const int asks_true = is_event ? (status == EVENT_STATUS_SATISFIED) : (status == GOAL_COMPLETE);

    int default_value = -1;
    if (default_node >= 0) {
        const int r = sexp_eval(default_node);
        default_value = (r == 1 || r == SEXP_STICKY_TRUE) ? 1 : 0;
    }
    const int index = (game_mode & GM_CAMPAIGN_MODE) ? mission_campaign_find_mission(mission) : -1;
    bool answer;
    if (!(game_mode & GM_CAMPAIGN_MODE) || (index >= 0 && (Campaign.missions[index].flags & CMF_SKIPPED))) {
        answer = default_value >= 0 ? default_value != 0 : asks_true != 0;
    } else if (index < 0) {
        answer = !asks_true;
    } else {
        const campaign_mission &cm = Campaign.missions[index];
        const campaign_stored_goal *list = is_event ? cm.events : cm.goals;
        const int count = list ? (is_event ? cm.num_events : cm.num_goals) : 0;
        int found = -1;
        for (int i = 0; i < count && item; i++) {
            if (!strcasecmp(list[i].name, item)) {
                found = i;
                break;
            }
        }
        if (found >= 0) {
            answer = list[found].status == status;
        } else {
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
    const int status = op_value == OP_IS_PREVIOUS_GOAL_TRUE    ? GOAL_COMPLETE
                       : op_value == OP_IS_PREVIOUS_GOAL_FALSE ? GOAL_FAILED
                                                               : GOAL_INCOMPLETE;
    return sexp_previous_status(node, status, false);
}

static int sexp_op_previous_event(int node, int, int op_value)
{
    const int status = op_value == OP_IS_PREVIOUS_EVENT_TRUE    ? EVENT_STATUS_SATISFIED
                       : op_value == OP_IS_PREVIOUS_EVENT_FALSE ? EVENT_STATUS_FAILED
                                                                : CAMPAIGN_EVENT_INCOMPLETE;
    return sexp_previous_status(node, status, true);
}

static const sexp_body_row Sexp_previous_mission_bodies[] = {
    {OP_IS_PREVIOUS_GOAL_TRUE, sexp_op_previous_goal},
    {OP_IS_PREVIOUS_GOAL_FALSE, sexp_op_previous_goal},
    {OP_IS_PREVIOUS_GOAL_INCOMPLETE, sexp_op_previous_goal},
    {OP_IS_PREVIOUS_EVENT_TRUE, sexp_op_previous_event},
    {OP_IS_PREVIOUS_EVENT_FALSE, sexp_op_previous_event},
    {OP_IS_PREVIOUS_EVENT_INCOMPLETE, sexp_op_previous_event},
};

void sexp_family_previous_mission_register()
{
    sexp_register_operator_bodies(Sexp_previous_mission_bodies,
                                  (int)(sizeof(Sexp_previous_mission_bodies) / sizeof(Sexp_previous_mission_bodies[0])));
}
