// Goal, event and training operators: event and goal delays at their
// boundaries with the directive rule, "targeted" and "missile-locked" with
// the stamps the game frame keeps, and "training-msg" choosing its message
// by the event's repeat count.
#include "sexp/sexp_training_fixture.h"

#include "mission/missiongoals.h"
#include "mission/missionlog.h"
#include "mission/missionmessage.h"
#include "parse/parse_test_util.h"

#include <cstring>
#include <string>
#include "mission/missiontraining_internal.h"

namespace {

using sexpstatus::secs;
using sexptraining::START_TICKER;
using W = sexptraining::TrainingWorldTest;

const int ST = SEXP_STICKY_TRUE;
const int SF = SEXP_STICKY_FALSE;

class SexpGoalEventOpsTest : public sexptraining::TrainingWorldTest {
protected:
    void SetUp() override
    {
        sexptraining::TrainingWorldTest::SetUp();
        saved_events.save(&Mission_events);
        saved_num_events = Num_mission_events;
        saved_num_messages = Num_messages;
        saved_current_event = Current_event_index;
        // Two events of one name (the second spelt in other case), pending
        // until a row says otherwise.
        for (int i = 0; i < 2; i++) {
            mission_event &e = Mission_events[i];
            std::memset(&e, 0, sizeof(e));
            std::strcpy(e.name, i ? "meet up" : "Meet Up");
            e.formula = 0;
            e.repeat_count = 1;
            e.team = -1;
        }
        Num_mission_events = 2;
    }
    void TearDown() override
    {
        saved_events.restore();
        Num_mission_events = saved_num_events;
        Num_messages = saved_num_messages;
        Current_event_index = saved_current_event;
        sexptraining::TrainingWorldTest::TearDown();
    }

public:
    // Event index: finished (formula -1) or running, its latest result, and
    // its timestamp (the mission time at which it finished).
    static void event_state(int index, bool finished, int result, double finished_at)
    {
        Mission_events[index].formula = finished ? -1 : 0;
        Mission_events[index].result = result;
        Mission_events[index].timestamp = finished ? secs(finished_at) : 0;
    }
    static void add_message(const char *name, const char *text)
    {
        parsetest::start_parse(std::string("$Name: ") + name + "\n$Message: " + text + "\n");
        message_parse();
    }
    static int message_index(const char *name)
    {
        for (int i = 0; i < Num_messages; i++) {
            if (!strcmp(Messages[i].name, name)) {
                return i;
            }
        }
        return -1;
    }

    sexpquery::saved_bytes<mission_event[MAX_MISSION_EVENTS]> saved_events;
    int saved_num_events = 0;
    int saved_num_messages = 0;
    int saved_current_event = 0;
};

// One row: the state set up, the formula, the mission time it is asked at,
// the result sexp_eval gives, the cached value and Directive_current afterwards (from 1).
struct delay_row {
    void (*setup)(W &w);
    const char *formula;
    double seconds;
    int result;
    int value;
    int directive_current;
};

void finished_true_at_10(W &)
{
    SexpGoalEventOpsTest::event_state(0, true, 1, 10);
}
void finished_false_at_10(W &)
{
    SexpGoalEventOpsTest::event_state(0, true, 0, 10);
}

TEST_F(SexpGoalEventOpsTest, EventDelaysAndTheDirectiveRule)
{
    const delay_row rows[] = {
        // Finished true at 10 s: settled once the mission time is past it.
        {finished_true_at_10, "( is-event-true-delay \"Meet Up\" 0 )", 10, 0, 0, 0},
        {finished_true_at_10, "( is-event-true-delay \"Meet Up\" 0 )", 10.5, 1, ST, 1},
        {finished_true_at_10, "( is-event-true-delay \"MEET UP\" 5 )", 15, 0, 0, 0},
        {finished_true_at_10, "( is-event-true-delay \"Meet Up\" 5 )", 15.5, 1, ST, 1},
        {finished_true_at_10, "( is-event-false-delay \"Meet Up\" 0 )", 11, 0, SF, 0},
        // Still running with a true last result: true, but not for good.
        {[](W &) { SexpGoalEventOpsTest::event_state(0, false, 1, 0); }, "( is-event-true-delay \"Meet Up\" 0 )", 11,
         1, 1, 1},
        {[](W &) { SexpGoalEventOpsTest::event_state(0, false, 0, 0); }, "( is-event-true-delay \"Meet Up\" 0 )", 11,
         0, 0, 0},
        // The false variant never answers true for a running event.
        {[](W &) { SexpGoalEventOpsTest::event_state(0, false, 0, 0); }, "( is-event-false-delay \"Meet Up\" 0 )", 11,
         0, 0, 0},
        // Finished false 3 s ago with a delay of 5: not yet, directive off.
        {finished_false_at_10, "( is-event-false-delay \"Meet Up\" 5 )", 13, 0, 0, 0},
        {finished_false_at_10, "( is-event-false-delay \"Meet Up\" 5 )", 16, 1, ST, 1},
        // A true third argument leaves the directive current.
        {finished_true_at_10, "( is-event-true-delay \"Meet Up\" 5 ( true ) )", 12, 0, 0, 1},
        {finished_true_at_10, "( is-event-true-delay \"Meet Up\" 5 ( false ) )", 12, 0, 0, 0},
        // Only the first event of a name counts.
        {[](W &) {
             SexpGoalEventOpsTest::event_state(0, true, 0, 10);
             SexpGoalEventOpsTest::event_state(1, true, 1, 10);
         },
         "( is-event-true-delay \"Meet Up\" 0 )", 20, 0, SF, 0},
    };
    for (const delay_row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.formula << " at " << row.seconds);
        sexp_init();
        event_state(0, false, 0, 0);
        event_state(1, false, 0, 0);
        reset_facts();
        row.setup(*this);
        Directive_current = 1;
        int value = 0;
        EXPECT_EQ(eval_at(row.formula, row.seconds, &value), row.result);
        EXPECT_EQ(value, row.value);
        EXPECT_EQ(Directive_current, row.directive_current);
    }

    // A name no event has keeps waiting (never sticky).
    sexp_init();
    Directive_current = 1;
    mission_time = secs(100);
    EXPECT_EQ(eval_raw("( is-event-true-delay \"No Such Event\" 0 )", START_TICKER), 0);
    EXPECT_EQ(Directive_current, 0);
}

TEST_F(SexpGoalEventOpsTest, GoalDelaysFromTheLog)
{
    auto satisfied = [](W &) { W::log_at(10, LOG_GOAL_SATISFIED, "Protect Alpha"); };
    auto failed = [](W &) { W::log_at(10, LOG_GOAL_FAILED, "Protect Alpha"); };
    const delay_row rows[] = {
        {nullptr, "( is-goal-true-delay \"Protect Alpha\" 0 )", 50, 0, 0, 1},
        {satisfied, "( is-goal-true-delay \"Protect Alpha\" 5 )", 14.9, 0, 0, 1},
        {satisfied, "( is-goal-true-delay \"Protect Alpha\" 5 )", 15, 1, ST, 1},
        {satisfied, "( is-goal-false-delay \"Protect Alpha\" 0 )", 11, 0, SF, 1},
        {failed, "( is-goal-true-delay \"Protect Alpha\" 10 )", 10, 0, SF, 1},
        {failed, "( is-goal-false-delay \"Protect Alpha\" 3 )", 12.5, 0, 0, 1},
        {failed, "( is-goal-false-delay \"Protect Alpha\" 3 )", 13, 1, ST, 1},
    };
    for (const delay_row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.formula << " at " << row.seconds);
        sexp_init();
        reset_facts();
        if (row.setup) {
            row.setup(*this);
        }
        Directive_current = 1;
        int value = 0;
        EXPECT_EQ(eval_at(row.formula, row.seconds, &value), row.result);
        EXPECT_EQ(value, row.value);
        EXPECT_EQ(Directive_current, row.directive_current);
    }
}

TEST_F(SexpGoalEventOpsTest, TargetedWithTimeAndSubsystem)
{
    const int T = START_TICKER;
    EXPECT_EQ(eval_ticker("( targeted \"Enemy 1\" )", T), 0);

    Player_ai->target_obj = enemy1;
    Player_ai->target_subsys = subsystem(enemy1, "weapons");
    track_at(T);
    EXPECT_EQ(Sexp_player_target, enemy1);
    EXPECT_EQ(Sexp_player_target_stamp, T);
    EXPECT_EQ(eval_ticker("( targeted \"Enemy 1\" )", T), 1);
    EXPECT_EQ(eval_ticker("( targeted \"Alpha 2\" )", T), 0);
    EXPECT_EQ(eval_ticker("( targeted \"Enemy 1\" 3 )", T + 2999), 0);
    EXPECT_EQ(eval_ticker("( targeted \"Enemy 1\" 3 )", T + 3000), 1);
    EXPECT_EQ(eval_ticker("( targeted \"Enemy 1\" 0 )", T), 1);
    // The subsystem by the name formulas use, one trailing "s" either way.
    EXPECT_EQ(eval_ticker("( targeted \"Enemy 1\" 3 \"weapon\" )", T + 3000), 1);
    EXPECT_EQ(eval_ticker("( targeted \"Enemy 1\" 3 \"engine01\" )", T + 3000), 0);

    // Another subsystem of the same ship starts the time again.
    Player_ai->target_subsys = subsystem(enemy1, "engine01");
    track_at(T + 3000);
    EXPECT_EQ(eval_ticker("( targeted \"Enemy 1\" 3 \"engine01\" )", T + 5999), 0);
    EXPECT_EQ(eval_ticker("( targeted \"Enemy 1\" 3 \"engine01\" )", T + 6000), 1);
    Player_ai->target_subsys = nullptr;
    EXPECT_EQ(eval_ticker("( targeted \"Enemy 1\" 0 \"engine01\" )", T + 6000), 0);

    // Not arrived yet: cannot be evaluated; never here: false for good.
    int value = 0;
    EXPECT_EQ(eval_ticker("( targeted \"Beta 1\" )", T, &value), 0);
    EXPECT_EQ(value, SEXP_RESULT_CANNOT_EVAL);
    EXPECT_EQ(eval_raw("( targeted \"Nobody\" )", T, &value), 0);
    EXPECT_EQ(value, SF);
}

TEST_F(SexpGoalEventOpsTest, MissileLockedWithItsStamp)
{
    const int T = START_TICKER;
    Player_ai->target_obj = enemy1;
    Player_ai->target_locked = 1;
    // Nothing seen yet.
    EXPECT_EQ(eval_ticker("( missile-locked 0 )", T), 0);

    track_at(T);
    EXPECT_EQ(Sexp_player_lock, 1);
    EXPECT_EQ(Sexp_player_lock_stamp, T);
    EXPECT_EQ(eval_ticker("( missile-locked 2 )", T + 1999), 0);
    EXPECT_EQ(eval_ticker("( missile-locked 2 )", T + 2000), 1);
    EXPECT_EQ(eval_ticker("( missile-locked 0 \"enemy 1\" )", T), 1);
    EXPECT_EQ(eval_ticker("( missile-locked 0 \"Alpha 2\" )", T), 0);

    // The subsystem is matched by its definition's own name.
    ship_subsys *weapons = subsystem(enemy1, "weapons");
    ASSERT_NE(weapons, nullptr);
    Player_ai->target_subsys = weapons;
    track_at(T + 10);
    const std::string own = weapons->system_info->name;
    EXPECT_EQ(eval_ticker(("( missile-locked 0 \"Enemy 1\" \"" + own + "\" )").c_str(), T + 10), 1);
    EXPECT_EQ(eval_ticker("( missile-locked 0 \"Enemy 1\" \"engine01\" )", T + 10), 0);
    Player_ai->target_subsys = nullptr;
    EXPECT_EQ(eval_ticker(("( missile-locked 0 \"Enemy 1\" \"" + own + "\" )").c_str(), T + 10), 0);

    // Losing the lock.
    Player_ai->target_locked = 0;
    track_at(T + 20);
    EXPECT_EQ(eval_ticker("( missile-locked 0 )", T + 20), 0);
    // No target at all.
    Player_ai->target_locked = 1;
    Player_ai->target_obj = -1;
    track_at(T + 30);
    EXPECT_EQ(eval_ticker("( missile-locked 0 )", T + 30), 0);
}

TEST_F(SexpGoalEventOpsTest, TrainingMsgChoosesByTheRepeatCount)
{
    add_message("First", "The first words.");
    add_message("Second", "The last words.");
    const int first = message_index("First");
    const int second = message_index("Second");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);

    struct msg_case {
        int repeat_count;
        const char *formula;
        int message;
        int start;
        int length;
    };
    const msg_case cases[] = {
        {3, "( training-msg \"First\" \"Second\" )", first, 1, -1},
        {2, "( training-msg \"First\" \"Second\" )", first, 1, -1},
        {1, "( training-msg \"First\" \"Second\" )", second, 1, -1},
        {1, "( training-msg \"First\" )", first, 1, -1},
        {5, "( training-msg \"First\" )", first, 1, -1},
        {1, "( training-msg \"First\" \"Second\" 2 )", second, START_TICKER + 2000, -1},
        {3, "( training-msg \"First\" \"Second\" 2 7 )", first, START_TICKER + 2000, 7},
    };
    for (const msg_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.formula << " repeat " << c.repeat_count);
        training_messages_kill();
        sexp_init();
        Current_event_index = 0;
        Mission_events[0].repeat_count = c.repeat_count;
        EXPECT_EQ(eval_ticker(c.formula, START_TICKER), 1);
        ASSERT_EQ(Training_message_queue_count, 1);
        EXPECT_EQ(Training_message_queue[0].message, c.message);
        EXPECT_EQ(Training_message_queue[0].start, c.start);
        EXPECT_EQ(Training_message_queue[0].length, c.length);
    }

    // Unknown names queue nothing; "none" queues an empty message.
    training_messages_kill();
    EXPECT_EQ(eval_raw("( training-msg \"No Such Message\" )", START_TICKER), 1);
    EXPECT_EQ(Training_message_queue_count, 0);
    EXPECT_EQ(eval_raw("( training-msg \"none\" )", START_TICKER), 1);
    ASSERT_EQ(Training_message_queue_count, 1);
    EXPECT_EQ(Training_message_queue[0].message, -1);
}

}  // namespace
