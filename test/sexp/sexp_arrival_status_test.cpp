// Arrival, departure and destruction status operators against a mission log
// filled by ships leaving the test world and by logged facts: not yet
// arrived, destroyed, self-destructed, departed, wings between waves, the
// directive count, delays at their boundaries and sticky settling.
#include "globalincs/frameclock.h"
#include "sexp/sexp_status_fixture.h"

#include "jumpnode/jumpnode.h"
#include "sexp/sexp_internal.h"

namespace {

using sexpstatus::ANY_COUNT;
using sexpstatus::secs;
using sexpstatus::status_row;
using sexpstatus::StatusWorldTest;

using W = StatusWorldTest;

// The two sticky values settle a formula for good: once one is stored in its node, later
// evaluations return 1 or 0 from it, whatever the log says by then.
const int ST = SEXP_STICKY_TRUE;
const int SF = SEXP_STICKY_FALSE;
// Unlike the sticky values this one is no final answer: the evaluation yields 0, and the next one
// asks again, so a ship that arrives later can still be judged.
const int CE = SEXP_RESULT_CANNOT_EVAL;

class SexpArrivalStatusTest : public StatusWorldTest {};

TEST_F(SexpArrivalStatusTest, IsDestroyed)
{
    // A row gives the set-up, the formula, the mission second it is asked at, then the expected
    // result, node value and directive count. A plain 0, SF and CE all evaluate to 0, so only the
    // node value tells "not yet" from "never" and from "cannot be asked yet".
    const status_row rows[] = {
        {nullptr, "( is-destroyed \"Enemy 1\" )", 5, 0, 0, 1},
        {nullptr, "( is-destroyed \"Beta 1\" )", 5, 0, CE, 0},
        {[](W &) { W::log_at(3, LOG_SHIP_DESTROYED, "Enemy 1"); }, "( is-destroyed \"Enemy 1\" )", 5, 1, ST, 0},
        {[](W &) { W::log_at(3, LOG_SELF_DESTRUCTED, "Enemy 1"); }, "( is-destroyed \"Enemy 1\" )", 5, 1, ST, 0},
        {[](W &) { W::log_at(3, LOG_SHIP_DEPARTED, "Enemy 1"); }, "( is-destroyed \"Enemy 1\" )", 5, 0, SF, 0},
        // A departure anywhere in the list settles it false, before the
        // outstanding names are counted.
        {[](W &) { W::log_at(3, LOG_SHIP_DEPARTED, "Alpha 2"); }, "( is-destroyed \"Enemy 1\" \"Alpha 2\" )", 5, 0,
         SF, 1},
        {[](W &) { W::log_at(3, LOG_SHIP_DESTROYED, "Enemy 1"); }, "( is-destroyed \"Enemy 1\" \"Beta 1\" )", 5, 0,
         CE, 0},
        // A wing counts its present ships as outstanding.
        {nullptr, "( is-destroyed \"Alpha\" )", 5, 0, 0, 2},
        {[](W &w) { w.ship_leaves(w.alpha1, 4, SEF_DESTROYED); }, "( is-destroyed \"Alpha\" )", 5, 0, 0, 1},
        {[](W &w) { w.ship_leaves(w.alpha1, 4, SEF_DESTROYED); }, "( is-destroyed \"Alpha 1\" \"Alpha 2\" )", 5, 0, 0,
         1},
        // Its last ship destroyed, the wing logs itself destroyed.
        {[](W &w) {
             // The ships really leave here instead of being written with log_at, because the row
             // relies on the wing's own log entry, which follows from its last ship going.
             w.ship_leaves(w.alpha1, 4, SEF_DESTROYED);
             w.ship_leaves(w.alpha2, 6, SEF_DESTROYED);
         },
         "( is-destroyed \"Alpha\" )", 7, 1, ST, 0},
        // A wing whose ships partly departed is gone but not destroyed.
        {[](W &w) {
             // One loss at 4 and one departure at 6 empty the wing just as two losses do, but a
             // ship that got away rules out true for good, hence SF and not 0.
             w.ship_leaves(w.alpha1, 4, SEF_DESTROYED);
             w.ship_leaves(w.alpha2, 6, SEF_DEPARTED);
         },
         "( is-destroyed \"Alpha\" )", 7, 0, SF, 0},
        // Gamma has not arrived yet; between its waves it pauses the directive.
        {nullptr, "( is-destroyed \"Gamma\" )", 5, 0, CE, 0},
        {[](W &w) { w.gamma_first_wave_destroyed(); }, "( is-destroyed \"Gamma\" )", 35, 0, 0, DIRECTIVE_WAVE_PAUSE},
        {[](W &w) { w.gamma_first_wave_destroyed(); }, "( is-destroyed \"Gamma\" \"Enemy 1\" )", 35, 0, 0, 1},
        {[](W &w) {
             // Moves Gamma past the pause seen in the rows above: with the wave number raised and
             // the wing's destruction logged at 50, the question at 55 gives a sticky true in
             // place of 0 with DIRECTIVE_WAVE_PAUSE.
             w.gamma_first_wave_destroyed();
             Wings[1].wave = 2;
             W::log_at(50, LOG_WING_DESTROYED, "Gamma");
         },
         "( is-destroyed \"Gamma\" )", 55, 1, ST, 0},
        // An arrival written off counts as never arrived.
        {[](W &w) {
             // Asked at the same second 35 as the pause row, so the two flags alone turn its 0
             // into CE. They are or-ed in to keep the flags the wing already has.
             w.gamma_first_wave_destroyed();
             Wings[1].flags |= WF_ARRIVAL_WRITTEN_OFF | WF_WING_GONE;
         },
         "( is-destroyed \"Gamma\" )", 35, 0, CE, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

// Most delays are asked just before and exactly at their end, which counts as over: a departure at
// 10 with a delay of 5 is 0 at 14.9 and true at 15. The early answer must stay a plain 0, since a
// sticky one could never turn true.
TEST_F(SexpArrivalStatusTest, DelayedForms)
{
    // The delay runs from the latest of the named losses. With 10 seconds it ends at 105 + 10 =
    // 115, not at 100 + 10 = 110, so 114.99 still gives 0.
    auto two_destroyed = [](W &) {
        W::log_at(100, LOG_SHIP_DESTROYED, "Enemy 1");
        W::log_at(105, LOG_SHIP_DESTROYED, "Alpha 1");
    };
    // A delay of 0 drops the wait but none of the other rules: a departed ship still settles
    // is-destroyed-delay false, and a ship still to come still gives CE.
    const status_row rows[] = {
        {two_destroyed, "( is-destroyed-delay 10 \"Enemy 1\" \"Alpha 1\" )", 114.99, 0, 0, 0},
        {two_destroyed, "( is-destroyed-delay 10 \"Enemy 1\" \"Alpha 1\" )", 115, 1, ST, 0},
        {two_destroyed, "( is-destroyed-delay 10 \"Enemy 1\" \"Alpha 2\" )", 200, 0, 0, 1},
        {[](W &) { W::log_at(3, LOG_SHIP_DEPARTED, "Enemy 1"); }, "( is-destroyed-delay 0 \"Enemy 1\" )", 5, 0, SF, 0},
        {nullptr, "( is-destroyed-delay 0 \"Beta 1\" )", 5, 0, CE, 0},
        {[](W &w) { w.gamma_first_wave_destroyed(); }, "( is-destroyed-delay 2 \"Gamma\" )", 35, 0, 0,
         DIRECTIVE_WAVE_PAUSE},
        {[](W &) { W::log_at(10, LOG_SHIP_DEPARTED, "Enemy 1"); }, "( has-departed-delay 5 \"Enemy 1\" )", 14.9, 0, 0,
         0},
        {[](W &) { W::log_at(10, LOG_SHIP_DEPARTED, "Enemy 1"); }, "( has-departed-delay 5 \"Enemy 1\" )", 15, 1, ST,
         0},
        {[](W &) { W::log_at(10, LOG_SHIP_DISABLED, "Enemy 1"); }, "( is-disabled-delay 3 \"Enemy 1\" )", 12.99, 0, 0,
         0},
        {[](W &) { W::log_at(10, LOG_SHIP_DISABLED, "Enemy 1"); }, "( is-disabled-delay 3 \"Enemy 1\" )", 13, 1, ST,
         0},
        {[](W &) { W::log_at(10, LOG_SHIP_DISARMED, "Enemy 1"); }, "( is-disarmed-delay 3 \"Enemy 1\" )", 13, 1, ST,
         0},
        {[](W &) { W::log_at(10, LOG_SHIP_DISABLED, "Enemy 1"); }, "( is-disarmed-delay 3 \"Enemy 1\" )", 13, 0, 0, 0},
        // A delay too long for 16.16 in 32 bits waits as long as it can.
        {[](W &) { W::log_at(0, LOG_SHIP_DISABLED, "Enemy 1"); }, "( is-disabled-delay 70000 \"Enemy 1\" )", 32766,
         0, 0, 0},
        {[](W &) { W::log_at(0, LOG_SHIP_DISABLED, "Enemy 1"); }, "( is-disabled-delay 70000 \"Enemy 1\" )", 32767,
         1, ST, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

// A present ship adds nothing to the directive count here, unlike in is-destroyed. Disabling and
// disarming are separate facts, so an entry of one kind leaves the other question at 0.
TEST_F(SexpArrivalStatusTest, DepartedDisabledDisarmed)
{
    const status_row rows[] = {
        {nullptr, "( has-departed \"Enemy 1\" )", 5, 0, 0, 0},
        {nullptr, "( has-departed \"Beta 1\" )", 5, 0, CE, 0},
        {[](W &) { W::log_at(3, LOG_SHIP_DEPARTED, "Enemy 1"); }, "( has-departed \"Enemy 1\" )", 5, 1, ST, 0},
        // A destroyed ship never departs, whatever the others did.
        {[](W &w) {
             // The departure comes first both in the log and in the list of names, so the row
             // fails if the operator stops at the first ship that did depart.
             w.ship_leaves(w.alpha1, 2, SEF_DEPARTED);
             w.ship_leaves(w.enemy1, 3, SEF_DESTROYED);
         },
         "( has-departed \"Alpha 1\" \"Enemy 1\" )", 5, 0, SF, 0},
        {[](W &w) {
             w.ship_leaves(w.alpha1, 2, SEF_DEPARTED);
             w.ship_leaves(w.alpha2, 3, SEF_DEPARTED);
         },
         "( has-departed \"Alpha\" )", 5, 1, ST, 0},
        {[](W &w) {
             // With both ships destroyed nobody is left who could depart, so the wing settles at
             // SF instead of waiting at 0.
             w.ship_leaves(w.alpha1, 2, SEF_DESTROYED);
             w.ship_leaves(w.alpha2, 3, SEF_DESTROYED);
         },
         "( has-departed \"Alpha\" )", 5, 0, SF, 0},
        {[](W &) { W::log_at(3, LOG_SHIP_DISABLED, "Enemy 1"); }, "( is-disabled \"Enemy 1\" )", 5, 1, ST, 0},
        {[](W &) { W::log_at(3, LOG_SHIP_DISARMED, "Enemy 1"); }, "( is-disabled \"Enemy 1\" )", 5, 0, 0, 0},
        {[](W &) { W::log_at(3, LOG_SHIP_DISARMED, "Enemy 1"); }, "( is-disarmed \"Enemy 1\" )", 5, 1, ST, 0},
        {[](W &) { W::log_at(3, LOG_SHIP_DEPARTED, "Enemy 1"); }, "( is-disabled \"Enemy 1\" )", 5, 0, SF, 0},
        {[](W &) { W::log_at(3, LOG_SHIP_DESTROYED, "Enemy 1"); }, "( is-disarmed \"Enemy 1\" )", 5, 0, SF, 0},
        // Disabled first and destroyed since: the death settles it false.
        {[](W &) {
             // The formula is first asked at 5, after both entries. Asked at 2 it would have
             // settled true and the later loss could not have changed it.
             W::log_at(2, LOG_SHIP_DISABLED, "Enemy 1");
             W::log_at(3, LOG_SHIP_DESTROYED, "Enemy 1");
         },
         "( is-disabled \"Enemy 1\" )", 5, 0, SF, 0},
        {[](W &) { W::log_at(3, LOG_SHIP_DISABLED, "Enemy 1"); }, "( is-disabled \"Enemy 1\" \"Beta 1\" )", 5, 0, CE,
         0},
        {[](W &) { W::log_at(3, LOG_SHIP_DISABLED, "Enemy 1"); }, "( is-disabled \"Enemy 1\" \"Alpha 1\" )", 5, 0, 0,
         0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

// The log entry must match both the ship and the second name. Case does not count, as "Weapons" in
// the log answers "weapons", but an entry for engine01 leaves the question open.
TEST_F(SexpArrivalStatusTest, SubsystemsAndWaypoints)
{
    const status_row rows[] = {
        {nullptr, "( is-subsystem-destroyed \"Enemy 1\" \"weapons\" )", 5, 0, 0, 0},
        {nullptr, "( is-subsystem-destroyed \"Beta 1\" \"weapons\" )", 5, 0, CE, 0},
        {[](W &) { W::log_at(3, LOG_SHIP_SUBSYS_DESTROYED, "Enemy 1", "Weapons"); },
         "( is-subsystem-destroyed \"Enemy 1\" \"weapons\" )", 5, 1, ST, 0},
        {[](W &) { W::log_at(3, LOG_SHIP_SUBSYS_DESTROYED, "Enemy 1", "engine01"); },
         "( is-subsystem-destroyed \"Enemy 1\" \"weapons\" )", 5, 0, 0, 0},
        // A destroyed ship is no reason for false; a departed one is.
        {[](W &) { W::log_at(3, LOG_SHIP_DESTROYED, "Enemy 1"); }, "( is-subsystem-destroyed \"Enemy 1\" \"weapons\" )",
         5, 0, 0, 0},
        {[](W &) { W::log_at(3, LOG_SHIP_DEPARTED, "Enemy 1"); }, "( is-subsystem-destroyed \"Enemy 1\" \"weapons\" )",
         5, 0, SF, 0},
        {nullptr, "( are-waypoints-done \"Alpha 1\" \"Nav Path\" )", 5, 0, 0, 0},
        {nullptr, "( are-waypoints-done \"Beta 1\" \"Nav Path\" )", 5, 0, CE, 0},
        {[](W &) { W::log_at(3, LOG_WAYPOINTS_DONE, "Alpha 1", "Nav Path"); },
         "( are-waypoints-done \"Alpha 1\" \"Nav Path\" )", 5, 1, ST, 0},
        {[](W &) { W::log_at(3, LOG_WAYPOINTS_DONE, "Alpha", "Nav Path"); },
         "( are-waypoints-done \"Alpha\" \"Nav Path\" )", 5, 1, ST, 0},
        // Done, then destroyed before it was asked: false.
        {[](W &) {
             // As with is-disabled, the loss outweighs the earlier success only because nothing
             // evaluated the formula between 3 and 4.
             W::log_at(3, LOG_WAYPOINTS_DONE, "Alpha 1", "Nav Path");
             W::log_at(4, LOG_SHIP_DESTROYED, "Alpha 1");
         },
         "( are-waypoints-done \"Alpha 1\" \"Nav Path\" )", 5, 0, SF, 0},
        {[](W &) { W::log_at(4, LOG_SHIP_DEPARTED, "Alpha 1"); }, "( are-waypoints-done \"Alpha 1\" \"Nav Path\" )", 5,
         0, SF, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpArrivalStatusTest, DepartNodeDelayAndArrivals)
{
    // With a delay of 5, both names together turn true at 12 + 5 = 17, and Alpha 1 alone at 10 + 5
    // = 15.
    auto both_left = [](W &) {
        W::log_at(10, LOG_SHIP_DEPARTED, "Alpha 1", "Jump Node 0");
        W::log_at(12, LOG_SHIP_DEPARTED, "Alpha 2", "Jump Node 0");
    };
    const status_row rows[] = {
        {both_left, "( depart-node-delay 5 \"Jump Node 0\" \"Alpha 1\" \"Alpha 2\" )", 16.99, 0, 0, 0},
        {both_left, "( depart-node-delay 5 \"Jump Node 0\" \"Alpha 1\" \"Alpha 2\" )", 17, 1, ST, 0},
        {both_left, "( depart-node-delay 5 \"jump node 0\" \"Alpha 1\" )", 15, 1, ST, 0},
        {[](W &) {
             // At 30 the delay is long over for both ships, so only the second ship's different
             // node holds the result at 0.
             W::log_at(10, LOG_SHIP_DEPARTED, "Alpha 1", "Jump Node 0");
             W::log_at(12, LOG_SHIP_DEPARTED, "Alpha 2", "Other Node");
         },
         "( depart-node-delay 5 \"Jump Node 0\" \"Alpha 1\" \"Alpha 2\" )", 30, 0, 0, 0},
        {[](W &) { W::log_at(10, LOG_SHIP_DESTROYED, "Alpha 2"); },
         "( depart-node-delay 5 \"Jump Node 0\" \"Alpha 1\" \"Alpha 2\" )", 30, 0, SF, 0},
        {nullptr, "( depart-node-delay 0 \"Jump Node 0\" \"Beta 1\" )", 30, 0, CE, 0},
        // The delay is read as a literal: a formula there counts as 0.
        {both_left, "( depart-node-delay ( + 100 0 ) \"Jump Node 0\" \"Alpha 1\" )", 10, 1, ST, 0},
        {nullptr, "( has-arrived \"Enemy 1\" )", 5, 0, 0, 0},
        {[](W &) { W::log_at(0, LOG_SHIP_ARRIVED, "Enemy 1"); }, "( has-arrived \"Enemy 1\" )", 5, 1, ST, 0},
        {[](W &w) { w.gamma_first_wave_destroyed(); }, "( has-arrived \"Gamma\" )", 35, 1, ST, 0},
        // No not-arrived test and no departures: an arrival, once logged, stays.
        {nullptr, "( has-arrived \"Beta 1\" )", 5, 0, 0, 0},
        {[](W &) {
             // The same later loss that settles is-disabled false has no effect here, because
             // has-arrived looks for the arrival alone.
             W::log_at(1, LOG_SHIP_ARRIVED, "Enemy 1");
             W::log_at(2, LOG_SHIP_DESTROYED, "Enemy 1");
         },
         "( has-arrived \"Enemy 1\" )", 5, 1, ST, 0},
        {[](W &) { W::log_at(5, LOG_SHIP_ARRIVED, "Enemy 1"); }, "( has-arrived-delay 10 \"Enemy 1\" )", 14.99, 0, 0,
         0},
        {[](W &) { W::log_at(5, LOG_SHIP_ARRIVED, "Enemy 1"); }, "( has-arrived-delay 10 \"Enemy 1\" )", 15, 1, ST, 0},
        {[](W &) { W::log_at(5, LOG_SHIP_ARRIVED, "Enemy 1"); }, "( has-arrived-delay 0 \"Enemy 1\" \"Alpha 1\" )", 15,
         0, 0, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

// Argument lists that the checker does not allow (empty name lists), as an
// "<argument>" substitution or a damaged tree could leave them.
TEST_F(SexpArrivalStatusTest, EmptyNameListsAreSettledAtOnce)
{
    for (const char *text : {"( has-arrived )", "( has-arrived-delay 0 )", "( is-destroyed )", "( has-departed )",
                             "( is-disabled )", "( is-disarmed-delay 0 )"}) {
        // Starts from an empty node store for each formula, so no node of the one before is left.
        sexp_init();
        int node = read(text);
        ASSERT_GE(node, 0) << text;
        // With no name left outstanding, the condition holds for the whole list, so the answer is
        // true and sticky at the first evaluation.
        EXPECT_EQ(sexp_eval(node), 1) << text;
        EXPECT_EQ(Sexp_nodes[node].value, SEXP_STICKY_TRUE) << text;
    }
}

TEST_F(SexpArrivalStatusTest, SettlesOverTimeAndIsNotAskedAgain)
{
    // One node serves all the steps below, because the settled value lives in the node; reading
    // the formula again would start unsettled.
    int node = read("( is-destroyed \"Enemy 1\" )");
    mission_time = secs(5);
    // An evaluation adds to this count, so it is cleared before each one whose share is checked.
    Directive_count = 0;
    EXPECT_EQ(sexp_eval(node), 0);
    EXPECT_EQ(Sexp_nodes[node].value, 0);
    EXPECT_EQ(Directive_count, 1);

    ship_leaves(enemy1, 6, SEF_DESTROYED);
    mission_time = secs(7);
    Directive_count = 0;
    EXPECT_EQ(sexp_eval(node), 1);
    EXPECT_EQ(Sexp_nodes[node].value, SEXP_STICKY_TRUE);

    // Settled: the log is no longer read and no count is added.
    mission_log_init();
    Directive_count = 0;
    // On the emptied log an unsettled formula could not find the loss, so the 1 can only come from
    // the node.
    EXPECT_EQ(sexp_eval(node), 1);
    EXPECT_EQ(Directive_count, 0);

    // A ship that left settles false for good.
    int left = read("( is-destroyed \"Alpha 2\" )");
    // Asked while Alpha 2 is still present: the plain 0 leaves the node open, so the sticky false
    // below comes from the departure.
    EXPECT_EQ(sexp_eval(left), 0);
    ship_leaves(alpha2, 8, SEF_DEPARTED);
    EXPECT_EQ(sexp_eval(left), 0);
    EXPECT_EQ(Sexp_nodes[left].value, SEXP_STICKY_FALSE);
    mission_log_init();
    // The log now holds only a destruction, which would make a fresh formula true; the settled
    // node must ignore it.
    log_at(9, LOG_SHIP_DESTROYED, "Alpha 2");
    EXPECT_EQ(sexp_eval(left), 0);
    EXPECT_EQ(Sexp_nodes[left].value, SEXP_STICKY_FALSE);
}

TEST_F(SexpArrivalStatusTest, CannotEvaluateTakesTheDirectiveOffTheList)
{
    // Set by hand to mark a directive as current, so that the evaluation has something to clear.
    Directive_current = 1;
    int node = read("( is-destroyed \"Beta 1\" )");
    EXPECT_EQ(sexp_eval(node), 0);
    EXPECT_EQ(Sexp_nodes[node].value, SEXP_RESULT_CANNOT_EVAL);
    EXPECT_EQ(Directive_current, 0);

    // Once Beta 1 is here the formula is asked again.
    for (parse_object *p = Arrival_list.next; p != &Arrival_list; p = p->next) {
        if (!strcmp(p->name, "Beta 1")) {
            // Unlinks Beta 1 from both sides so the circular list stays whole. While it waits
            // there it counts as not yet arrived.
            p->prev->next = p->next;
            p->next->prev = p->prev;
            break;
        }
    }
    create("Beta 1", {0.0f, 500.0f, 0.0f});
    // Set again because the evaluation above cleared it. This time it must survive, since the ship
    // is present and counts as one outstanding name.
    Directive_current = 1;
    Directive_count = 0;
    EXPECT_EQ(sexp_eval(node), 0);
    EXPECT_EQ(Sexp_nodes[node].value, 0);
    EXPECT_EQ(Directive_current, 1);
    EXPECT_EQ(Directive_count, 1);
}

TEST_F(SexpArrivalStatusTest, SetJumpnodeColorClampsAndMarksTheNode)
{
    vec3d pos = {0.0f, 0.0f, 5000.0f};
    // Constructing the node also makes it known by name: the formula below finds it though nothing
    // else registers it.
    jump_node *jn = new jump_node(&pos);
    // The formula depends on this default name, so a different one stops the test here. The
    // formula spells it in lower case to show that case does not count.
    ASSERT_STREQ(jn->name, "Jump Node 0");
    // The four numbers cover both clamps and a nested formula: 300 is held at 255, 20 + 30 gives
    // 50, 7 passes unchanged and -5 is held at 0.
    EXPECT_EQ(eval_at_any("( set-jumpnode-color \"jump node 0\" 300 ( + 20 30 ) 7 -5 )"), 1);
    EXPECT_TRUE(jn->flags & JN_USE_DISPLAY_COLOR);
    EXPECT_EQ(jn->display_color.red, 255);
    EXPECT_EQ(jn->display_color.green, 50);
    EXPECT_EQ(jn->display_color.blue, 7);
    EXPECT_EQ(jn->display_color.alpha, 0);
    // No such node: nothing happens, and the action still yields true.
    EXPECT_EQ(eval_at_any("( set-jumpnode-color \"Nowhere\" 1 2 3 4 )"), 1);
    // Had the unknown name fallen back to this node, red would now be 1.
    EXPECT_EQ(jn->display_color.red, 255);
    jumpnode_level_close();
}

}  // namespace

namespace {

// The 51 operators of the four status families: each has its body, and a help
// row unless its delayed form explains it.
TEST(SexpStatusFamilies, BodiesAndHelpRows)
{
    // These 40 and the 11 below make up the 51. An operator added to these families belongs in
    // exactly one of the lists, depending on whether it has a help row.
    const int with_help[] = {
        OP_IS_DESTROYED_DELAY, OP_HAS_DEPARTED_DELAY, OP_IS_DISABLED_DELAY, OP_IS_DISARMED_DELAY,
        OP_HAS_ARRIVED_DELAY, OP_DEPART_NODE_DELAY, OP_SET_JUMPNODE_COLOR, OP_TIME_SHIP_DESTROYED,
        OP_TIME_SHIP_ARRIVED, OP_TIME_SHIP_DEPARTED, OP_TIME_WING_DESTROYED, OP_TIME_WING_ARRIVED,
        OP_TIME_WING_DEPARTED, OP_TIME_DOCKED, OP_TIME_UNDOCKED, OP_IS_GOAL_INCOMPLETE, OP_IS_EVENT_INCOMPLETE,
        OP_INVALIDATE_GOAL, OP_VALIDATE_GOAL, OP_IS_PREVIOUS_GOAL_TRUE, OP_IS_PREVIOUS_GOAL_FALSE,
        OP_IS_PREVIOUS_GOAL_INCOMPLETE, OP_IS_PREVIOUS_EVENT_TRUE, OP_IS_PREVIOUS_EVENT_FALSE,
        OP_IS_PREVIOUS_EVENT_INCOMPLETE, OP_HAS_DOCKED_DELAY, OP_HAS_UNDOCKED_DELAY, OP_IS_SUBSYSTEM_DESTROYED_DELAY,
        OP_ARE_WAYPOINTS_DONE_DELAY, OP_SHIP_TYPE_DESTROYED, OP_PERCENT_SHIPS_DESTROYED, OP_PERCENT_SHIPS_DEPARTED,
        OP_PERCENT_SHIPS_DISABLED, OP_PERCENT_SHIPS_DISARMED, OP_DESTROYED_OR_DEPARTED_DELAY, OP_IS_CARGO_KNOWN,
        OP_IS_CARGO_KNOWN_DELAY, OP_CAP_SUBSYS_CARGO_KNOWN_DELAY, OP_HAS_BEEN_TAGGED_DELAY, OP_TIME_ELAPSED_LAST_ORDER,
    };
    const int without_help[] = {
        OP_IS_DESTROYED, OP_HAS_DEPARTED, OP_IS_DISABLED, OP_IS_DISARMED, OP_IS_SUBSYSTEM_DESTROYED,
        OP_ARE_WAYPOINTS_DONE, OP_HAS_ARRIVED, OP_IS_EVENT_TRUE, OP_IS_EVENT_FALSE, OP_HAS_DOCKED, OP_HAS_UNDOCKED,
    };
    for (int op : with_help) {
        EXPECT_NE(sexp_operator_body(op), nullptr) << std::hex << op;
        const char *help = sexp_operator_help_text(op);
        // Stops the test on a null text, because the next line builds a std::string from it.
        ASSERT_NE(help, nullptr) << std::hex << op;
        // The help must have a heading that ends in "operator)", followed by a line break and a
        // tab-indented body.
        EXPECT_NE(std::string(help).find(" operator)\r\n\t"), std::string::npos) << help;
    }
    for (int op : without_help) {
        EXPECT_NE(sexp_operator_body(op), nullptr) << std::hex << op;
        // A missing row is required here, not merely allowed: giving one of these operators its
        // own help means moving it to the list above.
        EXPECT_EQ(sexp_operator_help_text(op), nullptr) << std::hex << op;
    }
}

}  // namespace
