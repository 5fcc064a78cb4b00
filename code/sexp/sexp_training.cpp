// Mission-language operators: training operators. They watch the player
// through the control actions' last-used stamps and through the training
// context, whose speed and fly-path counters the game frame keeps current
// (game_track_player_status); the two "set-training-context" operators set
// the context up.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"

#include "ai/aisquadorders.h"
#include "controlconfig/controlsconfig.h"
#include "globalincs/pstypes.h"
#include "hud/hud.h"
#include "io/timer.h"
#include "mission/missionparse.h"

#include <climits>
#include <cstdlib>
#include <cstring>

// The argument after node, or -1.
static int next_arg(int node)
{
    // A node index of -1 stands for a missing argument and is handed straight back, so calls can
    // be chained past the end of the list without reading Sexp_nodes at a negative index.
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// Whole seconds of an argument as milliseconds, kept inside the int range.
static int arg_seconds_ms(int node)
{
    // The product is taken in long long because int would overflow for large arguments. 2147483
    // seconds gives 2147483000 and fits; 2147484 gives 2147484000, which is above INT_MAX and is
    // cut to it.
    const long long ms = (long long)sexp_eval_num(node) * 1000;
    if (ms > INT_MAX) {
        return INT_MAX;
    }
    if (ms < INT_MIN) {
        return INT_MIN;
    }
    return (int)ms;
}

// The control action whose key is named by the argument, or -1.
static int key_action(int node)
{
    const char *name = sexp_node_text(node);
    if (!name) {
        return -1;
    }
    const int action = control_action_by_key_name(name);
    // The result indexes Control_config in the callers, so a number outside the table is turned
    // into -1 here and they need to test just for a negative value.
    return action >= 0 && action < CONTROL_ACTION_COUNT ? action : -1;
}

// Answers 1 or 0 and not a sticky value, because key-reset can make a true answer false again.
static int sexp_op_key_pressed(int node, int, int)
{
    const int action = key_action(node);
    if (action < 0) {
        return 0;
    }
    const int last_used = Control_config[action].last_used;
    // A stamp of 0 means the action has not been used since the last reset; it is the value
    // sexp_op_key_reset writes. Without this test 0 would be taken for a real time and measured
    // against the delay.
    if (!last_used) {
        return 0;
    }
    const int seconds = next_arg(node);
    // Without a second argument any use since the reset is enough, however recent.
    if (seconds < 0) {
        return 1;
    }
    // With 3 as the second argument, the answer turns to 1 once 3000 ms have passed since the
    // stamp.
    return timestamp_elapsed_since(last_used, arg_seconds_ms(seconds)) ? 1 : 0;
}

// "key-reset" settles for good; "key-reset-multiple" acts on every pass.
static int sexp_op_key_reset(int node, int, int op_value)
{
    // The list starts at node itself, so the first argument is a key name like the rest. A name
    // that gives no action is passed over and the later ones are still reset.
    for (int n = node; n >= 0; n = next_arg(n)) {
        const int action = key_action(n);
        if (action >= 0) {
            Control_config[action].last_used = 0;
        }
    }
    return op_value == OP_KEY_RESET ? SEXP_STICKY_TRUE : 1;
}

// The time is measured from speed_since, which counts for something just while speed_in_range is
// set. A formula must therefore run set-training-context-speed first; until then the flag is
// missing and the answer is 0.
static int sexp_op_speed(int node, int, int)
{
    const training_context &tc = Training_context;
    if (!(tc.flags & TRAINING_CONTEXT_SPEED) || !tc.speed_in_range) {
        return 0;
    }
    // Once the speed was held long enough the answer is sticky, so slowing down afterwards does
    // not take it back. The earlier 0 is plain and leaves the operator to be asked again.
    return timestamp_elapsed_since(tc.speed_since, arg_seconds_ms(node)) ? SEXP_STICKY_TRUE : 0;
}

// One body for three operators that take no arguments. They compare the waypoint last reached with
// goal_waypoint, the index of the one expected next, both counted from 0.
static int sexp_op_waypoint_state(int, int, int op_value)
{
    const training_context &tc = Training_context;
    if (!(tc.flags & TRAINING_CONTEXT_FLY_PATH)) {
        return 0;
    }
    switch (op_value) {
    // With waypoint 2 expected, reaching 3 is a miss (3 > 2), while reaching 2 is not.
    case OP_WAYPOINT_MISSED: return tc.at_waypoint > tc.goal_waypoint ? 1 : 0;
    // The waypoint just before the goal is the one properly reached last, hence the - 1. With goal
    // 3, being at 2 is normal (2 < 2 fails), but being at 1 means the player went back.
    case OP_WAYPOINT_TWICE: return tc.at_waypoint < tc.goal_waypoint - 1 ? 1 : 0;
    default:
        // The path index comes from the context; a stale one flies nothing.
        if (tc.path < 0 || tc.path >= Num_waypoint_lists) {
            return 0;
        }
        // The goal is one past the last index when the path is done: a path of 4 points has
        // indexes 0 to 3 and is flown when the goal stands at 4.
        return tc.goal_waypoint == Waypoint_lists[tc.path].count ? 1 : 0;
    }
}

// Arguments are the receiver, the order and an optional target. A missing target goes on as a null
// pointer, and the answer of the squad message code is returned as it is.
static int sexp_op_order(int node, int, int)
{
    const int order = next_arg(node);
    const int target = next_arg(order);
    const char *to_name = sexp_node_text(node);
    const char *order_name = sexp_node_text(order);
    if (!to_name || !order_name) {
        return 0;
    }
    return squadmsg_order_was_given(to_name, order_name, target >= 0 ? sexp_node_text(target) : nullptr);
}

static int sexp_op_flash_hud_gauge(int node, int, int)
{
    const char *name = sexp_node_text(node);
    // The position in the name table is also the gauge number given to the HUD. Case is ignored,
    // the first match ends the search, and a null or unknown name flashes nothing but still counts
    // as done.
    for (int i = 0; name && i < NUM_SEXP_HUD_GAUGES; i++) {
        if (!strcasecmp(Sexp_hud_gauge_names[i], name)) {
            hud_gauge_flash_start(i);
            break;
        }
    }
    return 1;
}

static int sexp_op_set_training_context_fly_path(int node, int, int)
{
    const int list = waypoint_list_lookup(sexp_node_text(node));
    // The lookup comes before any write, so an unknown path leaves a watch that is already running
    // untouched.
    if (list < 0) {
        return 1;
    }
    const char *distance = sexp_node_text(next_arg(node));
    training_context &tc = Training_context;
    tc.flags |= TRAINING_CONTEXT_FLY_PATH;
    tc.path = list;
    // The distance is read from the argument's text with atof, so fractions such as 12.5 survive.
    // A missing argument gives 0.
    tc.distance = distance ? (float)atof(distance) : 0.0f;
    // Goal 0 with -1 as the waypoint reached means nothing reached yet. Neither error operator
    // fires on this pair: -1 > 0 is false for missed, and -1 < -1 is false for twice. Change the
    // two values together.
    tc.goal_waypoint = 0;
    tc.at_waypoint = -1;
    return 1;
}

static int sexp_op_set_training_context_speed(int node, int, int)
{
    training_context &tc = Training_context;
    // The flag is added with |=, so a fly-path watch set up earlier goes on beside the speed
    // watch.
    tc.flags |= TRAINING_CONTEXT_SPEED;
    tc.speed_min = sexp_eval_num(node);
    tc.speed_max = sexp_eval_num(next_arg(node));
    // The old in-range state belonged to the old limits. Clearing it keeps the speed operator at 0
    // until the state is set again for the new range.
    tc.speed_in_range = 0;
    return 1;
}

// Operators that share a body are told apart in it by op_value, so a new row pointing at a shared
// body also needs its case there.
static const sexp_body_row Sexp_training_bodies[] = {
    {OP_KEY_PRESSED, sexp_op_key_pressed},
    {OP_KEY_RESET, sexp_op_key_reset},
    {OP_KEY_RESET_MULTIPLE, sexp_op_key_reset},
    {OP_SPEED, sexp_op_speed},
    {OP_WAYPOINT_MISSED, sexp_op_waypoint_state},
    {OP_WAYPOINT_TWICE, sexp_op_waypoint_state},
    {OP_PATH_FLOWN, sexp_op_waypoint_state},
    {OP_ORDER, sexp_op_order},
    {OP_FLASH_HUD_GAUGE, sexp_op_flash_hud_gauge},
    {OP_SET_TRAINING_CONTEXT_FLY_PATH, sexp_op_set_training_context_fly_path},
    {OP_SET_TRAINING_CONTEXT_SPEED, sexp_op_set_training_context_speed},
};

// Rows are tied to operators by their code and not by position.
static const sexp_help_text Sexp_training_help[] = {
    {OP_KEY_PRESSED,
     "Key-pressed (Boolean training operator)\r\n\tTrue once the control action whose default key is named has "
     "been used since it was last reset, and, with the second argument, that many seconds ago."
     "\r\n\r\nTakes 1 or 2 arguments...\r\n\t1:\tName of the key (\"Alt-\" and \"Shift-\" may come first).\r\n"
     "\t2:\tSeconds since the key was used (optional)."},
    {OP_KEY_RESET,
     "Key-reset (Action training operator)\r\n\tForgets that the keys' control actions were used, so that "
     "key-pressed waits for a new press.  Acts once."
     "\r\n\r\nTakes 1 or more arguments...\r\n\tAll:\tName of a key."},
    {OP_KEY_RESET_MULTIPLE,
     "Key-reset-multiple (Action training operator)\r\n\tAs key-reset, but acts again every time the event "
     "is evaluated.\r\n\r\nTakes 1 or more arguments...\r\n\tAll:\tName of a key."},
    {OP_SPEED,
     "Speed (Boolean training operator)\r\n\tTrue once the player's forward speed has stayed inside the range "
     "of set-training-context-speed for the given seconds.  Leaving the range starts the wait again."
     "\r\n\r\nTakes 1 argument...\r\n\t1:\tSeconds the speed must be held."},
    {OP_WAYPOINT_MISSED,
     "Waypoint-missed (Boolean training operator)\r\n\tTrue when the player reached a waypoint of the training "
     "path beyond the one expected next.\r\n\r\nTakes no arguments."},
    {OP_WAYPOINT_TWICE,
     "Waypoint-twice (Boolean training operator)\r\n\tTrue when the player flew back to a waypoint of the "
     "training path already reached before the last one.\r\n\r\nTakes no arguments."},
    {OP_PATH_FLOWN,
     "Path-flown (Boolean training operator)\r\n\tTrue once every waypoint of the training path was reached "
     "in order.\r\n\r\nTakes no arguments."},
    {OP_ORDER,
     "Order (Boolean training operator)\r\n\tTrue when the player has given the squad order to the ship or "
     "wing.\r\n\r\nTakes 2 or 3 arguments...\r\n\t1:\tName of the ship or wing.\r\n\t2:\tName of the order."
     "\r\n\t3:\tName of the order's target (optional)."},
    {OP_FLASH_HUD_GAUGE,
     "Flash-hud-gauge (Action training operator)\r\n\tMakes a HUD gauge flash for five seconds."
     "\r\n\r\nTakes 1 argument...\r\n\t1:\tName of the HUD gauge."},
    {OP_SET_TRAINING_CONTEXT_FLY_PATH,
     "Set-training-context-fly-path (Action training operator)\r\n\tStarts watching the player fly the "
     "waypoint path: waypoint-missed, waypoint-twice and path-flown then follow the player.  A name that is no "
     "path changes nothing.\r\n\r\nTakes 2 arguments...\r\n\t1:\tName of the waypoint path.\r\n"
     "\t2:\tDistance at which a waypoint counts as reached."},
    {OP_SET_TRAINING_CONTEXT_SPEED,
     "Set-training-context-speed (Action training operator)\r\n\tStarts watching the player's forward speed "
     "for the speed operator.\r\n\r\nTakes 2 arguments...\r\n\t1:\tLowest speed of the range.\r\n"
     "\t2:\tHighest speed of the range."},
};

void sexp_family_training_register()
{
    // The row counts come from the array sizes, so added rows are registered without further
    // change. The tables are static and outlive this call.
    sexp_register_operator_bodies(Sexp_training_bodies,
                                  (int)(sizeof(Sexp_training_bodies) / sizeof(Sexp_training_bodies[0])));
    sexp_register_help_texts(Sexp_training_help, (int)(sizeof(Sexp_training_help) / sizeof(Sexp_training_help[0])));
}
