// Mission-language operators: mission end, campaign, reward and tech-room actions.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

#include "corvessan2/corvessan2.h"
#include "mission/missioncampaign.h"
#include "missionui/redalert.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <strings.h>

// "next-mission": the named campaign mission comes next. A branch formula
// naming no mission of its campaign is a broken campaign file.
static int sexp_op_next_mission(int node, int, int)
{
    // Null comes back when the formula has no argument, since node is then -1. An argument that
    // names a free variable slot reads as empty text instead and goes on to the search below.
    const char *name = sexp_node_text(node);
    if (!name) {
        Error("Mission name is NULL in campaign file for next-mission command!");
    }
    for (int i = 0; i < Campaign.num_missions && i < MAX_CAMPAIGN_MISSIONS; i++) {
        // Unnamed entries are skipped, case is ignored and the first match wins. The loop is
        // bounded by the array size as well as by the mission count.
        if (Campaign.missions[i].name && !strcasecmp(Campaign.missions[i].name, name)) {
            Campaign.next_mission = i;
            return 1;
        }
    }
    Error("Mission name %s not found in campaign file for next-mission command", name);
    return 1;
}

static int sexp_op_end_of_campaign(int, int, int)
{
    // No index stored by "next-mission" can be -1, so the two outcomes stay distinct.
    Campaign.next_mission = -1;
    return 1;
}

// "allow-ship" and "allow-weapon": grants for the running campaign mission.
static int sexp_op_allow_class(int node, int, int op_value)
{
    // Outside campaign mode the grant is dropped, yet the operator still answers 1.
    if (!(game_mode & GM_CAMPAIGN_MODE)) {
        return 1;
    }
    const char *name = sexp_node_text(node);
    if (!name) {
        return 1;
    }
    if (op_value == OP_ALLOW_SHIP) {
        const int cls = ship_class_lookup_by_name(name);
        // An unknown class name grants nothing. The first argument of the call tells a ship grant
        // (1) from a weapon grant (2).
        if (cls >= 0) {
            mission_campaign_allow_class(1, cls);
        }
    } else {
        const int cls = weapon_class_lookup_by_name(name);
        if (cls >= 0) {
            mission_campaign_allow_class(2, cls);
        }
    }
    return 1;
}

static int sexp_op_red_alert(int, int, int)
{
    red_alert_start_mission();
    return 1;
}

// Both allow operators share one body, which tells them apart by the operator value it receives.
static const sexp_body_row Sexp_campaign_action_bodies[] = {
    {OP_RED_ALERT, sexp_op_red_alert},
    {OP_NEXT_MISSION, sexp_op_next_mission},
    {OP_END_OF_CAMPAIGN, sexp_op_end_of_campaign},
    {OP_ALLOW_SHIP, sexp_op_allow_class},
    {OP_ALLOW_WEAPON, sexp_op_allow_class},
};

void sexp_family_campaign_actions_register()
{
    sexp_register_operator_bodies(Sexp_campaign_action_bodies,
                                  (int)(sizeof(Sexp_campaign_action_bodies) / sizeof(Sexp_campaign_action_bodies[0])));
}
