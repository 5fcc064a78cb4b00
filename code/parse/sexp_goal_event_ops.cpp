// Mission-language operators: goal, event and training operators. The four
// delay operators settle for good (sticky) once their answer can no longer
// change; "targeted" and "missile-locked" read the player's target and lock
// through the trackers the game frame keeps with the times they last
// changed; "training-msg" queues an instructor message.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

#include "ai/ai.h"
#include "globalincs/frameclock.h"
#include "globalincs/pstypes.h"
#include "io/timer.h"
#include "mission/missiongoals.h"
#include "mission/missionlog.h"
#include "mission/missiontraining.h"
#include "model/model.h"
#include "object/object.h"
#include "parse/textutil.h"
#include "ship/ship.h"

#include <climits>
#include <cstring>

// The argument after node, or -1.
static int next_arg(int node)
{
    // The guard lets callers chain lookups without testing each step: once an argument is missing,
    // -1 passes through every later call and Sexp_nodes is not indexed with it.
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// Whole seconds of an argument (0 when absent) as 16.16 mission time; the
// shift wraps like the stored times do.
static fix arg_seconds_fix(int node)
{
    // The cast to unsigned comes before the shift because shifting a negative or too large signed
    // value is not well defined. 5 seconds become 5 << 16 = 327680.
    return node >= 0 ? (fix)((uint)sexp_eval_num(node) << 16) : 0;
}

// Whole seconds of an argument as milliseconds, kept inside the int range.
static int arg_seconds_ms(int node)
{
    // The product is formed in 64 bits so that the range checks see the true value: 2147483
    // seconds fit as 2147483000 ms, while 2147484 would pass INT_MAX and are cut to it.
    const long long ms = (long long)sexp_eval_num(node) * 1000;
    if (ms > INT_MAX) {
        return INT_MAX;
    }
    if (ms < INT_MIN) {
        return INT_MIN;
    }
    return (int)ms;
}

// Serves both event operators, with want_true choosing the question. Besides giving an answer it
// can clear Directive_current, so evaluating it has a side effect on the directive display.
static int sexp_op_event_delay_status(int node, int want_true)
{
    const char *name = sexp_node_text(node);
    if (!name) {
        return 0;
    }
    const int delay_node = next_arg(node);
    const fix delay = arg_seconds_fix(delay_node);

    // Stays 0 both when no event bears the name and while the delay runs. The comparison below is
    // strict and done in 64 bits: an event stamped at 10 seconds with a delay of 5 still gives 0
    // at exactly 15 seconds.
    int r = 0;
    for (int i = 0; i < Num_mission_events && i < MAX_MISSION_EVENTS; i++) {
        const mission_event &event = Mission_events[i];
        if (strcasecmp(event.name, name)) {
            continue;
        }
        // Only the first event of that name counts.
        if ((long long)event.timestamp + delay < (long long)mission_time) {
            // A negative formula marks an event whose result is final, so either question gets a
            // sticky answer. With result 0, the true operator settles to sticky false and the
            // false operator to sticky true.
            if (event.formula < 0) {
                const int settled_true = want_true ? event.result != 0 : event.result == 0;
                r = settled_true ? SEXP_STICKY_TRUE : SEXP_STICKY_FALSE;
            } else {
                // While the formula is still live the result may change, so a true event gives a
                // plain 1 that is asked again. The false operator gives 0 here, because a result
                // of 0 is not yet a final failure.
                r = want_true && event.result ? 1 : 0;
            }
        }
        break;
    }

    // The optional third argument says whether the enclosing directive may
    // show as current while this is not satisfied.
    const int directive_node = next_arg(delay_node);
    // A true third argument returns before Directive_current is touched. When it is absent or
    // false, the code below decides.
    if (directive_node >= 0 && sexp_result_is_true(sexp_eval(directive_node))) {
        return r;
    }
    if (!sexp_result_is_true(r)) {
        Directive_current = 0;
    }
    return r;
}

// Works from the mission log alone: the goal's current state is not read, only the logged entry
// for its outcome and that entry's time.
static int sexp_op_goal_delay_status(int node, int want_true)
{
    const char *name = sexp_node_text(node);
    if (!name) {
        return 0;
    }
    const fix delay = arg_seconds_fix(next_arg(node));
    const int wanted = want_true ? LOG_GOAL_SATISFIED : LOG_GOAL_FAILED;
    const int opposite = want_true ? LOG_GOAL_FAILED : LOG_GOAL_SATISFIED;
    fix when = 0;
    // The opposite outcome is looked up first and ends the question at once, whatever the delay.
    // The time it writes to when is not used; the next lookup fills it again.
    if (mission_log_get_time(opposite, name, nullptr, &when)) {
        return SEXP_STICKY_FALSE;
    }
    // Here the limit is inclusive: a goal logged at 60 seconds with a delay of 10 turns sticky
    // true at 70. Until then, or with no entry, the result is a plain 0.
    if (mission_log_get_time(wanted, name, nullptr, &when) && (long long)mission_time - when >= delay) {
        return SEXP_STICKY_TRUE;
    }
    return 0;
}

// The tests run from the ship to the hold time to the subsystem, and each optional argument that
// is absent ends the chain with 1. Since arguments are positional, a subsystem can be asked for
// only together with a time.
static int sexp_op_targeted(int node)
{
    const char *name = sexp_node_text(node);
    if (!name) {
        return 0;
    }
    // Presence 1 closes the question for good, while -1 reports that it cannot be evaluated yet.
    // Both must be sorted out before the ship lookup, whose failure would give only a plain 0.
    const int presence = ship_query_presence(name);
    if (presence == 1) {
        return SEXP_STICKY_FALSE;
    }
    if (presence == -1) {
        return SEXP_RESULT_CANNOT_EVAL;
    }
    const int shipnum = ship_find_by_name(name, 0);
    if (shipnum < 0 || !Player_ai || Player_ai->target_obj != Ships[shipnum].objnum) {
        return 0;
    }
    const int time_node = next_arg(node);
    if (time_node < 0) {
        return 1;
    }
    // The stamp tells when the target last changed, so switching away and back starts the wait
    // again.
    if (!timestamp_elapsed_since(Sexp_player_target_stamp, arg_seconds_ms(time_node))) {
        return 0;
    }
    const int subsys_node = next_arg(time_node);
    if (subsys_node < 0) {
        return 1;
    }
    const char *subsys_name = sexp_node_text(subsys_node);
    const ship_subsys *ss = Player_ai->target_subsys;
    // name_cmp_ignore_plural returns 0 on a match, hence the negation. The pointers are tested
    // first, as the player may have no subsystem targeted.
    return subsys_name && ss && ss->system_info && !name_cmp_ignore_plural(ss->system_info->subobj_name, subsys_name)
               ? 1
               : 0;
}

static int sexp_op_missile_locked(int node)
{
    // Both trackers can hold SEXP_UNINITIALIZED, which is nonzero and would otherwise pass for a
    // real lock or target.
    if (Sexp_player_target == -1 || Sexp_player_target == SEXP_UNINITIALIZED || !Sexp_player_lock ||
        Sexp_player_lock == SEXP_UNINITIALIZED) {
        return 0;
    }
    const int ship_node = next_arg(node);
    if (ship_node >= 0) {
        const char *ship_name = sexp_node_text(ship_node);
        const int objnum = Sexp_player_target;
        // The order matters: the object index is checked before obj_array is read, and the type
        // and instance before Ships is indexed. Only then can the names be compared.
        if (!ship_name || objnum < 0 || objnum >= MAX_OBJECTS || obj_array[objnum].type != OBJ_SHIP ||
            obj_array[objnum].instance < 0 || obj_array[objnum].instance >= MAX_SHIPS ||
            strcasecmp(Ships[obj_array[objnum].instance].ship_name, ship_name)) {
            return 0;
        }
        const int subsys_node = next_arg(ship_node);
        if (subsys_node >= 0) {
            // Here the subsystem's own definition name counts, not the name
            // by which formulas find subsystems.
            const char *subsys_name = sexp_node_text(subsys_node);
            const ship_subsys *ss = Player_ai ? Player_ai->target_subsys : nullptr;
            if (!subsys_name || !ss || !ss->system_info || name_cmp_ignore_plural(ss->system_info->name, subsys_name)) {
                return 0;
            }
        }
    }
    // The seconds come first in the argument list but are evaluated last, after the ship and
    // subsystem tests have passed. Without an argument the wait is 0.
    const int seconds = node >= 0 ? arg_seconds_ms(node) : 0;
    return timestamp_elapsed_since(Sexp_player_lock_stamp, seconds) ? 1 : 0;
}

static int sexp_op_training_msg(int node)
{
    const int second = next_arg(node);
    const int third = next_arg(second);
    const int fourth = next_arg(third);
    int delay_ms = 0;
    // A length of -1 stands for no length given. It stays so unless a fourth argument exists,
    // which implies the second and third as well.
    int length = -1;
    if (second >= 0 && third >= 0) {
        delay_ms = arg_seconds_ms(third);
        length = fourth >= 0 ? sexp_eval_num(fourth) : -1;
    }
    // A repeating event shows the first message on every repetition but the
    // last, and the second on the last.
    int repeat_count = 1;
    // Outside a valid current event the count stays 1, so the second message is chosen if there is
    // one.
    if (Current_event_index >= 0 && Current_event_index < Num_mission_events) {
        repeat_count = Mission_events[Current_event_index].repeat_count;
    }
    // With a count of 3 or 2 the first name is used; with 1 the second, or the first again when it
    // is the only one.
    const char *name = (repeat_count >= 2 || second < 0) ? sexp_node_text(node) : sexp_node_text(second);
    if (name) {
        training_message_queue_add(name, timestamp(delay_ms), length);
    }
    // The action reports 1 even when the name had no text and nothing was queued.
    return 1;
}

// One body serves two table rows; op_value tells them apart. Any operator other than the true
// variant is handled as the false one, which matters if a further row is added.
static int sexp_op_event_delay_body(int node, int, int op_value)
{
    return sexp_op_event_delay_status(node, op_value == OP_IS_EVENT_TRUE_DELAY);
}

static int sexp_op_goal_delay_body(int node, int, int op_value)
{
    return sexp_op_goal_delay_status(node, op_value == OP_IS_GOAL_TRUE_DELAY);
}

// Adapts the operator to the common body signature; the other two values are not needed.
static int sexp_op_targeted_body(int node, int, int)
{
    return sexp_op_targeted(node);
}

static int sexp_op_missile_locked_body(int node, int, int)
{
    return sexp_op_missile_locked(node);
}

static int sexp_op_training_msg_body(int node, int, int)
{
    return sexp_op_training_msg(node);
}

static const sexp_body_row Sexp_goal_event_bodies[] = {
    {OP_IS_EVENT_TRUE_DELAY, sexp_op_event_delay_body},
    {OP_IS_EVENT_FALSE_DELAY, sexp_op_event_delay_body},
    {OP_IS_GOAL_TRUE_DELAY, sexp_op_goal_delay_body},
    {OP_IS_GOAL_FALSE_DELAY, sexp_op_goal_delay_body},
    {OP_TARGETED, sexp_op_targeted_body},
    {OP_MISSILE_LOCKED, sexp_op_missile_locked_body},
    {OP_TRAINING_MSG, sexp_op_training_msg_body},
};

#define EVENT_DELAY_ARGS                                                                                           \
    "\r\n\r\nTakes 2 or 3 arguments...\r\n\t1:\tName of the event.\r\n\t2:\tSeconds to wait after it settled."  \
    "\r\n\t3:\tTrue to let the directive show as current while waiting (optional)."
#define GOAL_DELAY_ARGS                                                                                            \
    "\r\n\r\nTakes 2 arguments...\r\n\t1:\tName of the goal.\r\n\t2:\tSeconds to wait after it settled."

static const sexp_help_text Sexp_goal_event_help[] = {
    {OP_IS_EVENT_TRUE_DELAY,
     "Is-event-true-delay (Boolean operator)\r\n\tTrue once the event has become true and the seconds have "
     "passed since.  Only the first event of that name is looked at." EVENT_DELAY_ARGS},
    {OP_IS_EVENT_FALSE_DELAY,
     "Is-event-false-delay (Boolean operator)\r\n\tTrue once the event has finished false and the seconds have "
     "passed since.  Only the first event of that name is looked at." EVENT_DELAY_ARGS},
    {OP_IS_GOAL_TRUE_DELAY,
     "Is-goal-true-delay (Boolean operator)\r\n\tTrue once the goal was completed the given seconds ago; false "
     "for good when it failed." GOAL_DELAY_ARGS},
    {OP_IS_GOAL_FALSE_DELAY,
     "Is-goal-false-delay (Boolean operator)\r\n\tTrue once the goal failed the given seconds ago; false for "
     "good when it was completed." GOAL_DELAY_ARGS},
    {OP_TARGETED,
     "Targeted (Boolean training operator)\r\n\tTrue while the player targets the ship, with the seconds: "
     "for at least that long, and with the subsystem: that subsystem of it."
     "\r\n\r\nTakes 1 to 3 arguments...\r\n\t1:\tName of the ship.\r\n"
     "\t2:\tSeconds the target must be held (optional).\r\n\t3:\tName of the subsystem (optional)."},
    {OP_MISSILE_LOCKED,
     "Missile-locked (Boolean training operator)\r\n\tTrue once the player has held a missile lock for the "
     "seconds, on the ship and its subsystem when they are given.  The subsystem counts only with a ship."
     "\r\n\r\nTakes 1 to 3 arguments...\r\n\t1:\tSeconds the lock must be held.\r\n"
     "\t2:\tName of the ship (optional).\r\n\t3:\tName of the subsystem (optional)."},
    {OP_TRAINING_MSG,
     "Training-msg (Action training operator)\r\n\tShows an instructor message in the training box.  In a "
     "repeating event the first message is shown on every repetition but the last, the second on the last."
     "\r\n\r\nTakes 1 to 4 arguments...\r\n\t1:\tName of the message.\r\n"
     "\t2:\tName of the message for the last repetition (optional).\r\n"
     "\t3:\tSeconds before the message starts (optional).\r\n"
     "\t4:\tSeconds the text stays (optional; else the voice's length, or a time from the text's length)."},
};

// The row counts are computed from the arrays, so a new row needs no other change here.
void sexp_family_goal_event_ops_register()
{
    sexp_register_operator_bodies(Sexp_goal_event_bodies,
                                  (int)(sizeof(Sexp_goal_event_bodies) / sizeof(Sexp_goal_event_bodies[0])));
    sexp_register_help_texts(Sexp_goal_event_help,
                             (int)(sizeof(Sexp_goal_event_help) / sizeof(Sexp_goal_event_help[0])));
}
