// Mission-log times and event and goal queries: whole seconds of logged
// facts (not yet until logged), the n-th docking in either order of names,
// goals resolved in the log, events pending and finished, and goal validity.
#include "globalincs/frameclock.h"
#include "parse/sexp_status_fixture.h"
#include "mission/missionlog_internal.h"

namespace {

using sexpstatus::secs;
using sexpstatus::status_row;
using sexpstatus::StatusWorldTest;

using W = StatusWorldTest;

// These shorthands are compared with the value left in the node, which is separate from the number
// sexp_eval returns. A settled true returns 1 and leaves ST, a settled false returns 0 and leaves
// SF, and an unlogged time returns 0 and leaves NY.
const int ST = SEXP_STICKY_TRUE;
const int SF = SEXP_STICKY_FALSE;
const int NY = SEXP_RESULT_NOT_YET;

class SexpLogQueriesTest : public StatusWorldTest {
protected:
    // Mission_events is global, so whatever event_state wrote could reach the next test. The event
    // goes back to formula -1 and result 0 before the base class tears down its world.
    void TearDown() override
    {
        Mission_events[0].formula = -1;
        Mission_events[0].result = 0;
        StatusWorldTest::TearDown();
    }
    // The mission's one event "Meet Up": pending (its formula still asked)
    // or finished, with the latest result of its formula.
    static void event_state(bool finished, int result)
    {
        // Only -1 stands for finished; 0 is just a pending marker here. Result is set
        // independently, so all four combinations can be built: pending with result 1 answers
        // is-event-true with a plain 1, finished with result 1 answers it with ST.
        Mission_events[0].formula = finished ? -1 : 0;
        Mission_events[0].result = result;
    }
};

TEST_F(SexpLogQueriesTest, TimesOfLoggedFacts)
{
    // The two dockings name the ships in opposite order, so asking for the second one succeeds
    // only if both orders count as the same pair. The undocking is a third entry for that pair but
    // must not count as a docking, which is why asking for docking 3 stays NY.
    auto docked_twice = [](W &) {
        W::log_at(10.5, LOG_SHIP_DOCKED, "Enemy 1", "Alpha 1");
        W::log_at(20.25, LOG_SHIP_DOCKED, "Alpha 1", "Enemy 1");
        W::log_at(30, LOG_SHIP_UNDOCKED, "Alpha 1", "Enemy 1");
    };
    // After the set-up and the formula come the mission time in seconds, the number returned and
    // the value left in the node. Fractions are cut, not rounded: 75.5 gives 75 and 12.9 gives 12.
    // An arrival at second 0 and a missing arrival both return 0; only the node value, 0 against
    // NY, tells them apart. That matters to the comparison rows, because 0 < 100 would hold if the
    // number alone were used.
    const status_row rows[] = {
        {nullptr, "( time-ship-destroyed \"Enemy 1\" )", 80, 0, NY, 0},
        {[](W &) { W::log_at(75.5, LOG_SHIP_DESTROYED, "Enemy 1"); }, "( time-ship-destroyed \"Enemy 1\" )", 80, 75, 1,
         0},
        {[](W &) { W::log_at(0, LOG_SHIP_ARRIVED, "Enemy 1"); }, "( time-ship-arrived \"Enemy 1\" )", 80, 0, 0, 0},
        {[](W &) { W::log_at(12.9, LOG_SHIP_DEPARTED, "enemy 1"); }, "( time-ship-departed \"Enemy 1\" )", 80, 12, 1,
         0},
        // A ship's entry is no wing's, nor the other way round.
        {[](W &) { W::log_at(12, LOG_SHIP_DEPARTED, "Alpha"); }, "( time-wing-departed \"Alpha\" )", 80, 0, NY, 0},
        {[](W &) { W::log_at(12, LOG_WING_DEPARTED, "Alpha"); }, "( time-wing-departed \"Alpha\" )", 80, 12, 1, 0},
        {[](W &) { W::log_at(33, LOG_WING_ARRIVED, "Gamma"); }, "( time-wing-arrived \"Gamma\" )", 80, 33, 1, 0},
        {[](W &w) {
             // No wing entry is logged by hand here. The expected 41 comes from the second ship,
             // lost at 41.5, and not from the first one at 40.
             w.ship_leaves(w.alpha1, 40, SEF_DESTROYED);
             w.ship_leaves(w.alpha2, 41.5, SEF_DESTROYED);
         },
         "( time-wing-destroyed \"Alpha\" )", 80, 41, 1, 0},
        // The n-th docking between the two, whichever was logged first.
        {docked_twice, "( time-docked \"Alpha 1\" \"Enemy 1\" 1 )", 80, 10, 1, 0},
        {docked_twice, "( time-docked \"Alpha 1\" \"Enemy 1\" 2 )", 80, 20, 1, 0},
        {docked_twice, "( time-docked \"Enemy 1\" \"Alpha 1\" 2 )", 80, 20, 1, 0},
        {docked_twice, "( time-docked \"Alpha 1\" \"Enemy 1\" 3 )", 80, 0, NY, 0},
        {docked_twice, "( time-docked \"Alpha 1\" \"Alpha 2\" 1 )", 80, 0, NY, 0},
        {docked_twice, "( time-undocked \"Enemy 1\" \"Alpha 1\" 1 )", 80, 30, 1, 0},
        {docked_twice, "( time-undocked \"Enemy 1\" \"Alpha 1\" 2 )", 80, 0, NY, 0},
        // A comparison built on a time waits while the fact is not logged.
        {nullptr, "( < ( time-ship-destroyed \"Enemy 1\" ) 100 )", 80, 0, 0, 0},
        {[](W &) { W::log_at(75.5, LOG_SHIP_DESTROYED, "Enemy 1"); },
         "( < ( time-ship-destroyed \"Enemy 1\" ) 100 )", 80, 1, 1, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpLogQueriesTest, GoalAndEventQueries)
{
    // While a goal or event is open the answer is a plain 1 or 0, since it can still change; once
    // it has ended the answer turns sticky. A satisfied goal and a failed one both settle
    // is-goal-incomplete to SF.
    const status_row rows[] = {
        {nullptr, "( is-goal-incomplete \"Protect Alpha\" )", 5, 1, 1, 0},
        {[](W &) { W::log_at(3, LOG_GOAL_SATISFIED, "Protect Alpha"); }, "( is-goal-incomplete \"Protect Alpha\" )", 5,
         0, SF, 0},
        {[](W &) { W::log_at(3, LOG_GOAL_FAILED, "protect alpha"); }, "( is-goal-incomplete \"Protect Alpha\" )", 5, 0,
         SF, 0},
        {[](W &) { event_state(false, 1); }, "( is-event-true \"Meet Up\" )", 5, 1, 1, 0},
        {[](W &) { event_state(false, 0); }, "( is-event-true \"Meet Up\" )", 5, 0, 0, 0},
        {[](W &) { event_state(true, 1); }, "( is-event-true \"meet up\" )", 5, 1, ST, 0},
        {[](W &) { event_state(true, 0); }, "( is-event-true \"Meet Up\" )", 5, 0, SF, 0},
        {[](W &) { event_state(false, 0); }, "( is-event-false \"Meet Up\" )", 5, 1, 1, 0},
        {[](W &) { event_state(false, 1); }, "( is-event-false \"Meet Up\" )", 5, 0, 0, 0},
        {[](W &) { event_state(true, 0); }, "( is-event-false \"Meet Up\" )", 5, 1, ST, 0},
        {[](W &) { event_state(true, 1); }, "( is-event-false \"Meet Up\" )", 5, 0, SF, 0},
        {[](W &) { event_state(false, 0); }, "( is-event-incomplete \"Meet Up\" )", 5, 1, 1, 0},
        {[](W &) { event_state(true, 1); }, "( is-event-incomplete \"Meet Up\" )", 5, 0, SF, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

// A negative answer takes the directive of the event being evaluated off the
// current list; a positive one leaves it.
TEST_F(SexpLogQueriesTest, NegativeEventAnswersClearTheCurrentDirective)
{
    struct row {
        const char *formula;
        bool finished;
        int result;
        int directive_current;
    };
    // A result of 7 counts as true just as 1 does, so is-event-false on it is a negative answer
    // and clears the directive. A pending event clears it too, even though its answer may change
    // later.
    const row rows[] = {
        {"( is-event-true \"Meet Up\" )", false, 1, 1},  {"( is-event-true \"Meet Up\" )", false, 0, 0},
        {"( is-event-true \"Meet Up\" )", true, 0, 0},   {"( is-event-false \"Meet Up\" )", true, 0, 1},
        {"( is-event-false \"Meet Up\" )", false, 7, 0}, {"( is-event-incomplete \"Meet Up\" )", false, 0, 1},
        {"( is-event-incomplete \"Meet Up\" )", true, 0, 0},
    };
    for (const row &r : rows) {
        sexp_init();
        event_state(r.finished, r.result);
        // Set again for each row, because a 0 left by an earlier negative answer would fail the
        // rows that expect the directive to stay.
        Directive_current = 1;
        sexp_eval(read(r.formula));
        EXPECT_EQ(Directive_current, r.directive_current) << r.formula << " finished " << r.finished;
    }
}

// Names that match nothing (the checker refuses them, "<argument>" can still
// bring them in): no event means 0 and no current directive.
TEST_F(SexpLogQueriesTest, UnknownNames)
{
    for (const char *text : {"( is-event-true \"Nothing\" )", "( is-event-false \"Nothing\" )",
                             "( is-event-incomplete \"Nothing\" )", "( is-event-true \"\" )"}) {
        sexp_init();
        Directive_current = 1;
        // The node index is kept so that its stored value can be checked as well. It is a plain 0
        // and not SF, so an unknown event does not settle the formula, and is-event-false is not
        // the opposite of is-event-true here.
        int node = read(text);
        EXPECT_EQ(sexp_eval(node), 0) << text;
        EXPECT_EQ(Sexp_nodes[node].value, 0) << text;
        EXPECT_EQ(Directive_current, 0) << text;
    }
    // With the count at 0, "Meet Up" is no longer found although its entry is still in the array.
    // The count must go back to 1 here, since this class's TearDown does not restore it.
    Num_mission_events = 0;
    Directive_current = 1;
    EXPECT_EQ(sexp_eval(read("( is-event-incomplete \"Meet Up\" )")), 0);
    EXPECT_EQ(Directive_current, 0);
    Num_mission_events = 1;
    // An unknown goal differs from an unknown event: no satisfied or failed entry is logged under
    // that name, so it counts as incomplete and the answer is 1.
    EXPECT_EQ(sexp_eval(read("( is-goal-incomplete \"Nothing\" )")), 1);
}

TEST_F(SexpLogQueriesTest, TimeSettlesNeverAndIsAskedEveryTime)
{
    // One node is evaluated three times, to show that a found time is not frozen in it.
    int node = read("( time-ship-arrived \"Enemy 1\" )");
    mission_time = secs(4);
    EXPECT_EQ(sexp_eval(node), 0);
    EXPECT_EQ(Sexp_nodes[node].value, SEXP_RESULT_NOT_YET);
    log_at(4.75, LOG_SHIP_ARRIVED, "Enemy 1");
    mission_time = secs(5);
    EXPECT_EQ(sexp_eval(node), 4);
    EXPECT_EQ(sexp_eval(node), 4);
    // The node holds 1 because the time 4 is not zero. It is not ST, so a later evaluation asks
    // the log again.
    EXPECT_EQ(Sexp_nodes[node].value, 1);
    // The entry found is kept through the log's culling.
    ASSERT_EQ(Num_log_entries, 1);
    // The assertion above ends the test if the entry count is not 1, so entry 0 is read only when
    // the arrival is the one entry in the log.
    EXPECT_TRUE(Mission_log[0].flags & MLF_KEPT);
}

TEST_F(SexpLogQueriesTest, InvalidateAndValidateGoals)
{
    Mission_goals[0].status = GOAL_INCOMPLETE;
    // The first name matches the goal in another letter case, the second matches nothing. The
    // checker rejects the formula for the second name, yet evaluation still returns 1 and marks
    // the goal that does exist.
    int node = read("( invalidate-goal \"protect alpha\" \"Nothing\" )");
    int bad = -1;
    EXPECT_EQ(sexp_check_syntax(node, SEXP_RETURN_NOTHING, 1, &bad), SEXP_CHECK_INVALID_GOAL_NAME);
    EXPECT_EQ(sexp_eval(node), 1);
    // The mark is one bit of the goal's type, so it is tested and cleared by mask and the other
    // bits of the type stay as they are.
    EXPECT_TRUE(Mission_goals[0].type & GOAL_FLAG_INVALID);
    EXPECT_EQ(eval_at_any("( validate-goal \"Protect Alpha\" )"), 1);
    EXPECT_FALSE(Mission_goals[0].type & GOAL_FLAG_INVALID);
    EXPECT_EQ(eval_at_any("( invalidate-goal \"Protect Alpha\" )"), 1);
    EXPECT_TRUE(Mission_goals[0].type & GOAL_FLAG_INVALID);
    // Mission_goals outlives the test and TearDown in this class does not touch it, so the bit is
    // taken off here.
    Mission_goals[0].type &= ~GOAL_FLAG_INVALID;
}

}  // namespace
