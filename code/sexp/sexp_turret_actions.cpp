// Mission-language operators: turret, subsystem, glow and AI order actions.
// They act only on ships in the mission now; a name that does not resolve
// is passed over or ends the operator, never an error. The AI goal handed
// to "add-ship-goal" and "add-wing-goal" is not evaluated: the AI's goal
// code reads its operator and arguments itself.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"
#include "sexp/sexp_support.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "ai/aiturret.h"
#include "corvessan2/corvessan2.h"
#include "globalincs/pstypes.h"
#include "iff_defs/iff_defs.h"
#include "model/model.h"
#include "object/object.h"
#include "ship/ship.h"

// Highest waypoint speed cap a formula can set.
#define WAYPOINT_SPEED_CAP_MAX 32767

// Steps along an argument list; -1 marks the end, and -1 in gives -1 out, so the loops below can
// stop on a negative node and a missing argument can be passed on.
static int next_arg(int node)
{
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// The AI record of a ship, or null.
static ai_info *ai_of_ship(ship *shipp)
{
    // Accepts a null ship too, so the result of sexp_living_ship can be handed in directly and
    // callers have one null test for both a missing ship and a ship without a valid AI index.
    if (!shipp || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return nullptr;
    }
    return &Ai_info[shipp->ai_index];
}

// Changes just the bits in mask; the beam, lock and tagged-only states share turret_flags and must
// not disturb each other.
static void set_turret_flag(ship_subsys *ss, int mask, int set)
{
    if (set) {
        ss->turret_flags |= mask;
    } else {
        ss->turret_flags &= ~mask;
    }
}

// What one operator does to one turret.
static void change_turret(ship_subsys *ss, int op_value)
{
    // The all-turrets and the named-turrets operators both end here, so one case serves both
    // forms. Beam freedom and the turret lock are separate flags: beam-lock leaves
    // TURRET_FLAG_LOCKED as it was, and turret-free does not free beams.
    switch (op_value) {
    case OP_BEAM_FREE_ALL:
        // This flag grants permission, so freeing sets it and locking clears it.
        // TURRET_FLAG_LOCKED below works the other way round: freeing clears it.
        set_turret_flag(ss, TURRET_FLAG_BEAMS_FREE, 1);
        // The delay belongs to the freeing operators alone; locking and the tagged-only changes
        // leave the firing time untouched.
        sexp_turret_delay_first_shot(ss);
        break;
    case OP_BEAM_LOCK_ALL:
    case OP_BEAM_LOCK:
        set_turret_flag(ss, TURRET_FLAG_BEAMS_FREE, 0);
        break;
    case OP_TURRET_FREE_ALL:
        set_turret_flag(ss, TURRET_FLAG_LOCKED, 0);
        sexp_turret_delay_first_shot(ss);
        break;
    case OP_TURRET_LOCK_ALL:
    case OP_TURRET_LOCK:
        set_turret_flag(ss, TURRET_FLAG_LOCKED, 1);
        break;
    case OP_TURRET_TAGGED_ONLY:
    case OP_TURRET_TAGGED_SPECIFIC:
        set_turret_flag(ss, TURRET_FLAG_TAGGED_ONLY, 1);
        break;
    case OP_TURRET_TAGGED_CLEAR:
    case OP_TURRET_TAGGED_CLEAR_SPECIFIC:
        set_turret_flag(ss, TURRET_FLAG_TAGGED_ONLY, 0);
        break;
    default:
        break;
    }
}

// "beam-free-all" and its kin: every turret of the ship.
static int sexp_op_all_turrets(int node, int, int op_value)
{
    // A name that gives no living ship ends the operator, yet 1 is returned, so the action counts
    // as done and not as failed.
    ship *shipp = sexp_living_ship(sexp_node_text(node));
    if (!shipp) {
        return 1;
    }
    // The subsystem list is a ring whose head lies inside the ship. The walk ends on coming back
    // to the head, which is no real subsystem, and the null test also stops it on a list that was
    // not linked up.
    for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
        // Engines, sensors and other subsystems share this list, so the type is tested before
        // turret flags are changed. system_info must be checked first because the type is read
        // through it.
        if (ss->system_info && ss->system_info->type == SUBSYSTEM_TURRET) {
            change_turret(ss, op_value);
        }
    }
    return 1;
}

// Fits change_turret to the callback form of sexp_for_named_subsystems. data must point to an int
// holding the operator code.
static void change_named_turret(ship_subsys *ss, void *data)
{
    change_turret(ss, *static_cast<const int *>(data));
}

// "beam-lock" and its kin: the named subsystems in order, up to the first
// name the ship does not have.
static int sexp_op_named_turrets(int node, int, int op_value)
{
    // The address is that of this function's own parameter, so it is valid just until this call
    // returns and must not be kept by a callback.
    sexp_for_named_subsystems(node, change_named_turret, &op_value);
    return 1;
}

static int sexp_op_ship_subsys_targetable(int node, int, int op_value)
{
    ship *shipp = sexp_living_ship(sexp_node_text(node));
    if (!shipp) {
        return 1;
    }
    // The first argument is the ship, so the subsystem names start at the one after it.
    for (int n = next_arg(node); n >= 0; n = next_arg(n)) {
        ship_subsys *ss = ship_find_subsys_by_name(shipp, sexp_node_text(n));
        // An unknown name skips to the next one here, unlike in the named turret operators, where
        // it ends the list.
        if (!ss) {
            continue;
        }
        // The flag says untargetable, so the targetable operator has to clear it. Repeating either
        // operator changes nothing more.
        if (op_value == OP_SHIP_SUBSYS_UNTARGETABLE) {
            ss->flags |= SSF_UNTARGETABLE;
        } else {
            ss->flags &= ~SSF_UNTARGETABLE;
        }
    }
    return 1;
}

// Each argument is a ship name, handled in order. With a list of A, B and C where B is not in the
// mission, A is destroyed, the loop stops at B and C is left alone.
static int sexp_op_self_destruct(int node, int, int)
{
    for (int n = node; n >= 0; n = next_arg(n)) {
        ship *shipp = sexp_living_ship(sexp_node_text(n));
        if (!shipp) {
            break;
        }
        // The object is reached through the ship's objnum, which is used as an index without a
        // further test; this relies on sexp_living_ship giving a ship that has an object.
        ship_self_destruct(&obj_array[shipp->objnum]);
    }
    return 1;
}

// Dying ships count: a wreck keeps the look it had.
static int sexp_op_glow_maps(int node, int, int op_value)
{
    for (int n = node; n >= 0; n = next_arg(n)) {
        // The lookup is by name alone and not through sexp_living_ship, which is what lets dying
        // ships in. An unknown name is skipped and the rest of the list is still handled.
        const int shipnum = ship_find_by_name(sexp_node_text(n), 0);
        if (shipnum < 0) {
            continue;
        }
        // The flag records that glow maps are off, so deactivating sets it and activating clears
        // it.
        if (op_value == OP_DEACTIVATE_GLOW_MAPS) {
            Ships[shipnum].flags2 |= SHIP2_GLOWMAPS_DISABLED;
        } else {
            Ships[shipnum].flags2 &= ~SHIP2_GLOWMAPS_DISABLED;
        }
    }
    return 1;
}

static int sexp_op_cap_waypoint_speed(int node, int, int)
{
    ai_info *aip = ai_of_ship(sexp_living_ship(sexp_node_text(node)));
    if (!aip) {
        return 1;
    }
    // The speed is evaluated after the ship and its AI were found, so the argument's formula is
    // not run for a ship that is missing.
    int speed = sexp_eval_num(next_arg(node));
    // Every negative number is stored as the single value -1, meaning no cap: -40 becomes -1. 0 is
    // kept as a real cap of 0, and 40000 is cut to 32767.
    if (speed < 0) {
        speed = -1;
    } else if (speed > WAYPOINT_SPEED_CAP_MAX) {
        speed = WAYPOINT_SPEED_CAP_MAX;
    }
    aip->waypoint_speed_cap = speed;
    return 1;
}

static int sexp_op_good_rearm_time(int node, int, int)
{
    // The name is looked up among the teams, so the setting is for a whole team and not for one
    // ship. An unknown team ends the operator before the time is evaluated.
    const int team = iff_lookup_by_name(sexp_node_text(node));
    if (team < 0) {
        return 1;
    }
    ai_set_good_rearm_time(team, sexp_eval_num(next_arg(node)));
    return 1;
}

static int sexp_op_player_use_ai(int, int, int op_value)
{
    // The two operators take no arguments and differ just in op_value. The switch is one global,
    // so the last operator run decides.
    player_ai_controlled = op_value == OP_PLAYER_USE_AI ? 1 : 0;
    return 1;
}

// The goal node goes to the AI as it stands.
static int sexp_op_add_ship_goal(int node, int, int)
{
    // The ship is looked up by name alone, with no test that it is living; the AI index check in
    // ai_of_ship decides whether there is a record to hold the goal.
    const int shipnum = ship_find_by_name(sexp_node_text(node), 0);
    ai_info *aip = shipnum >= 0 ? ai_of_ship(&Ships[shipnum]) : nullptr;
    const int goal = next_arg(node);
    // goal is a node index and not a value. Evaluating it here would run the goal as an operator
    // instead of handing its tree to the AI, so just its presence is tested.
    if (aip && goal >= 0) {
        ai_add_ship_goal_sexp(goal, GOAL_SOURCE_MISSION_SHIP, aip);
    }
    return 1;
}

// A wing whose waves are still to come keeps the goal in its own list.
static int sexp_op_add_wing_goal(int node, int, int)
{
    const int wingnum = wing_lookup_by_name(sexp_node_text(node), 1);
    const int goal = next_arg(node);
    if (wingnum >= 0 && goal >= 0) {
        // The wing is passed by number and no ship is looked up, so the goal can be given while
        // none of its ships are there. The source value marks it as a wing goal from the mission,
        // as against the ship source used above.
        ai_add_wing_goal_sexp(goal, GOAL_SOURCE_MISSION_WING, wingnum);
    }
    return 1;
}

static int sexp_op_clear_ship_goals(int node, int, int)
{
    // The ship is found the same way as in sexp_op_add_ship_goal, so a ship that can be given
    // goals can also have them cleared.
    const int shipnum = ship_find_by_name(sexp_node_text(node), 0);
    ai_info *aip = shipnum >= 0 ? ai_of_ship(&Ships[shipnum]) : nullptr;
    if (aip) {
        ai_clear_ship_goals(aip);
    }
    return 1;
}

static int sexp_op_clear_wing_goals(int node, int, int)
{
    // The same lookup as in sexp_op_add_wing_goal, so both operators reach the same wing. An
    // unknown name clears nothing.
    const int wingnum = wing_lookup_by_name(sexp_node_text(node), 1);
    if (wingnum >= 0) {
        ai_clear_wing_goals(wingnum);
    }
    return 1;
}

// Each row ties an operator code to its body. The rows for all turrets and for named turrets must
// not be mixed up: the first body reads one ship name, the second a ship and a list of subsystems.
static const sexp_body_row Sexp_turret_actions_bodies[] = {
    {OP_BEAM_FREE_ALL, sexp_op_all_turrets},
    {OP_BEAM_LOCK_ALL, sexp_op_all_turrets},
    {OP_TURRET_FREE_ALL, sexp_op_all_turrets},
    {OP_TURRET_LOCK_ALL, sexp_op_all_turrets},
    {OP_TURRET_TAGGED_ONLY, sexp_op_all_turrets},
    {OP_TURRET_TAGGED_CLEAR, sexp_op_all_turrets},
    {OP_BEAM_LOCK, sexp_op_named_turrets},
    {OP_TURRET_LOCK, sexp_op_named_turrets},
    {OP_TURRET_TAGGED_SPECIFIC, sexp_op_named_turrets},
    {OP_TURRET_TAGGED_CLEAR_SPECIFIC, sexp_op_named_turrets},
    {OP_SHIP_SUBSYS_TARGETABLE, sexp_op_ship_subsys_targetable},
    {OP_SHIP_SUBSYS_UNTARGETABLE, sexp_op_ship_subsys_targetable},
    {OP_SELF_DESTRUCT, sexp_op_self_destruct},
    {OP_ACTIVATE_GLOW_MAPS, sexp_op_glow_maps},
    {OP_DEACTIVATE_GLOW_MAPS, sexp_op_glow_maps},
    {OP_CAP_WAYPOINT_SPEED, sexp_op_cap_waypoint_speed},
    {OP_GOOD_REARM_TIME, sexp_op_good_rearm_time},
    {OP_PLAYER_USE_AI, sexp_op_player_use_ai},
    {OP_PLAYER_NOT_USE_AI, sexp_op_player_use_ai},
    {OP_ADD_SHIP_GOAL, sexp_op_add_ship_goal},
    {OP_ADD_WING_GOAL, sexp_op_add_wing_goal},
    {OP_CLEAR_SHIP_GOALS, sexp_op_clear_ship_goals},
    {OP_CLEAR_WING_GOALS, sexp_op_clear_wing_goals},
};

// Both macros are bare string literals that the compiler joins to the text before them. They begin
// with the blank line that parts description from arguments, so the text in front must not end
// with one.
#define SHIP_ARG "\r\n\r\nTakes 1 argument...\r\n\t1:\tName of a ship."
#define SHIP_SUBSYS_ARGS "\r\n\r\nTakes 2 or more arguments...\r\n\t1:\tName of a ship.\r\n\tRest:\tName of a subsystem."

// The four AI goal list operators have no help rows of their own.
static const sexp_help_text Sexp_turret_actions_help[] = {
    {OP_BEAM_FREE_ALL,
     "beam-free-all\r\n\tLets every beam turret of the ship fire its beams on its own.  Each starts after a "
     "short random delay." SHIP_ARG},
    {OP_BEAM_LOCK_ALL,
     "beam-lock-all\r\n\tStops every beam turret of the ship from firing its beams on its own." SHIP_ARG},
    {OP_TURRET_FREE_ALL,
     "turret-free-all\r\n\tLets every turret of the ship fire again.  Each starts after a short random delay."
     SHIP_ARG},
    {OP_TURRET_LOCK_ALL, "turret-lock-all\r\n\tStops every turret of the ship from firing." SHIP_ARG},
    {OP_TURRET_TAGGED_ONLY,
     "turret-tagged-only\r\n\tEvery turret of the ship fires only at tagged targets." SHIP_ARG},
    {OP_TURRET_TAGGED_CLEAR,
     "turret-tagged-clear\r\n\tEvery turret of the ship fires at any target again." SHIP_ARG},
    {OP_BEAM_LOCK,
     "beam-lock\r\n\tStops the named beam turrets from firing their beams on their own.  The list ends at the "
     "first name the ship does not have." SHIP_SUBSYS_ARGS},
    {OP_TURRET_LOCK,
     "turret-lock\r\n\tStops the named turrets from firing.  The list ends at the first name the ship does "
     "not have." SHIP_SUBSYS_ARGS},
    {OP_TURRET_TAGGED_SPECIFIC,
     "turret-tagged-specific\r\n\tThe named turrets fire only at tagged targets.  The list ends at the first "
     "name the ship does not have." SHIP_SUBSYS_ARGS},
    {OP_TURRET_TAGGED_CLEAR_SPECIFIC,
     "turret-tagged-clear-specific\r\n\tThe named turrets fire at any target again.  The list ends at the "
     "first name the ship does not have." SHIP_SUBSYS_ARGS},
    {OP_SHIP_SUBSYS_TARGETABLE,
     "ship-subsys-targetable\r\n\tThe named subsystems can be targeted again.  Names the ship does not have "
     "are passed over." SHIP_SUBSYS_ARGS},
    {OP_SHIP_SUBSYS_UNTARGETABLE,
     "ship-subsys-untargetable\r\n\tThe named subsystems cannot be targeted.  Names the ship does not have "
     "are passed over." SHIP_SUBSYS_ARGS},
    {OP_SELF_DESTRUCT,
     "self-destruct\r\n\tThe ships destroy themselves, in order; the list ends at the first name that is not "
     "a ship in the mission.\r\n\r\nTakes 1 or more arguments...\r\n\tAll:\tName of a ship."},
    {OP_ACTIVATE_GLOW_MAPS,
     "activate-glow-maps\r\n\tThe ships are drawn with their glow maps again.  Dying ships count too."
     "\r\n\r\nTakes 1 or more arguments...\r\n\tAll:\tName of a ship."},
    {OP_DEACTIVATE_GLOW_MAPS,
     "deactivate-glow-maps\r\n\tThe ships are drawn without their glow maps.  Dying ships count too."
     "\r\n\r\nTakes 1 or more arguments...\r\n\tAll:\tName of a ship."},
    {OP_CAP_WAYPOINT_SPEED,
     "cap-waypoint-speed\r\n\tLimits the speed at which the ship flies its waypoints.\r\n\r\n"
     "Takes 2 arguments...\r\n\t1:\tName of a ship.\r\n"
     "\t2:\tHighest speed (up to 32767); a negative number takes the limit away."},
    {OP_GOOD_REARM_TIME,
     "good-rearm-time\r\n\tFor the given number of seconds the team's ships count this as a good time to "
     "rearm.\r\n\r\nTakes 2 arguments...\r\n\t1:\tName of a team.\r\n\t2:\tTime in seconds."},
    {OP_PLAYER_USE_AI,
     "player-use-ai\r\n\tThe AI flies the player's ship.\r\n\r\nTakes no arguments."},
    {OP_PLAYER_NOT_USE_AI,
     "player-not-use-ai\r\n\tThe player flies the player's ship again.\r\n\r\nTakes no arguments."},
};

void sexp_family_turret_actions_register()
{
    // Both counts are taken from the arrays and differ, since some operators have a body but no
    // help row; one count cannot stand in for the other.
    sexp_register_operator_bodies(Sexp_turret_actions_bodies,
                                  (int)(sizeof(Sexp_turret_actions_bodies) / sizeof(Sexp_turret_actions_bodies[0])));
    sexp_register_help_texts(Sexp_turret_actions_help,
                             (int)(sizeof(Sexp_turret_actions_help) / sizeof(Sexp_turret_actions_help[0])));
}
