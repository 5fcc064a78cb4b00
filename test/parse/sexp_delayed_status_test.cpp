// Delayed ship and wing status operators: subsystem and waypoint delays,
// destroyed shares of ship types, ships and wings of all their waves, the
// strict destroyed-or-departed delay, cargo known and ships tagged through the
// present ships and the exited-ships list (with their latched atoms), and the
// age of a ship's or wing's orders.
#include "globalincs/frameclock.h"
#include "parse/sexp_status_fixture.h"

#include "ai/aigoals.h"
#include "ship/ship_internal.h"
#include "ship/shiptype.h"

namespace {

using sexpstatus::secs;
using sexpstatus::status_row;
using sexpstatus::StatusWorldTest;

using W = StatusWorldTest;

const int ST = SEXP_STICKY_TRUE;
const int SF = SEXP_STICKY_FALSE;
const int CE = SEXP_RESULT_CANNOT_EVAL;

class SexpDelayedStatusTest : public StatusWorldTest {
protected:
    void TearDown() override
    {
        Ship_type_counts.clear();
        StatusWorldTest::TearDown();
    }
    // The atom of the n-th argument (from 0) of the operator atom op.
    static int arg(int op, int n)
    {
        int node = Sexp_nodes[op].rest;
        while (n-- > 0 && node >= 0) {
            node = Sexp_nodes[node].rest;
        }
        return node;
    }
    // An order of the mode given to the present ship at seconds.
    static void order(int objnum, int slot, int mode, double seconds)
    {
        ai_goal &goal = Ai_info[Ships[obj_array[objnum].instance].ai_index].goals[slot];
        goal.mode = mode;
        goal.time = secs(seconds);
    }
};

TEST_F(SexpDelayedStatusTest, SubsystemAndWaypointDelays)
{
    auto subsystem_at_10 = [](W &) { W::log_at(10, LOG_SHIP_SUBSYS_DESTROYED, "Enemy 1", "weapons"); };
    auto path_at_10 = [](W &) { W::log_at(10, LOG_WAYPOINTS_DONE, "Alpha 1", "Nav Path"); };
    const status_row rows[] = {
        {subsystem_at_10, "( is-subsystem-destroyed-delay \"Enemy 1\" \"weapons\" 5 )", 14.99, 0, 0, 0},
        {subsystem_at_10, "( is-subsystem-destroyed-delay \"Enemy 1\" \"weapons\" 5 )", 15, 1, ST, 0},
        {subsystem_at_10, "( is-subsystem-destroyed-delay \"Enemy 1\" \"engine01\" 5 )", 15, 0, 0, 0},
        {[](W &) { W::log_at(10, LOG_SHIP_DEPARTED, "Enemy 1"); },
         "( is-subsystem-destroyed-delay \"Enemy 1\" \"weapons\" 5 )", 15, 0, SF, 0},
        {[](W &) { W::log_at(10, LOG_SHIP_DESTROYED, "Enemy 1"); },
         "( is-subsystem-destroyed-delay \"Enemy 1\" \"weapons\" 5 )", 15, 0, 0, 0},
        {nullptr, "( is-subsystem-destroyed-delay \"Beta 1\" \"weapons\" 5 )", 15, 0, CE, 0},
        {path_at_10, "( are-waypoints-done-delay \"Alpha 1\" \"Nav Path\" 5 )", 14.99, 0, 0, 0},
        {path_at_10, "( are-waypoints-done-delay \"Alpha 1\" \"Nav Path\" 5 )", 15, 1, ST, 0},
        // The done entry is asked first here: a ship that finished its path
        // and died since still counts once the delay has passed.
        {[](W &) {
             W::log_at(10, LOG_WAYPOINTS_DONE, "Alpha 1", "Nav Path");
             W::log_at(11, LOG_SHIP_DESTROYED, "Alpha 1");
         },
         "( are-waypoints-done-delay \"Alpha 1\" \"Nav Path\" 5 )", 15, 1, ST, 0},
        {[](W &) { W::log_at(11, LOG_SHIP_DESTROYED, "Alpha 1"); },
         "( are-waypoints-done-delay \"Alpha 1\" \"Nav Path\" 5 )", 15, 0, SF, 0},
        {[](W &) { W::log_at(11, LOG_SHIP_DEPARTED, "Alpha 1"); },
         "( are-waypoints-done-delay \"Alpha 1\" \"Nav Path\" 5 )", 15, 0, SF, 0},
        {nullptr, "( are-waypoints-done-delay \"Beta 1\" \"Nav Path\" 5 )", 15, 0, CE, 0},
        {nullptr, "( are-waypoints-done-delay \"Gamma\" \"Nav Path\" 5 )", 15, 0, CE, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpDelayedStatusTest, PercentShips)
{
    const status_row rows[] = {
        // Gamma: 2 waves of 2 ships, the first wave destroyed.
        {[](W &w) { w.gamma_first_wave_destroyed(); }, "( percent-ships-destroyed 50 \"Gamma\" )", 35, 1, ST, 0},
        {[](W &w) { w.gamma_first_wave_destroyed(); }, "( percent-ships-destroyed 51 \"Gamma\" )", 35, 0, 0, 0},
        // 2 waves of 4: 4 destroyed is half, 3 is 37 percent.
        {[](W &w) {
             w.gamma_first_wave_destroyed();
             Wings[1].ships_per_wave = 4;
             Wings[1].destroyed_total = 4;
         },
         "( percent-ships-destroyed 50 \"Gamma\" )", 35, 1, ST, 0},
        {[](W &w) {
             w.gamma_first_wave_destroyed();
             Wings[1].ships_per_wave = 4;
             Wings[1].destroyed_total = 3;
         },
         "( percent-ships-destroyed 38 \"Gamma\" )", 35, 0, 0, 0},
        {[](W &w) {
             w.gamma_first_wave_destroyed();
             Wings[1].ships_per_wave = 4;
             Wings[1].destroyed_total = 3;
         },
         "( percent-ships-destroyed 37 \"Gamma\" )", 35, 1, ST, 0},
        {[](W &w) { w.ship_leaves(w.enemy1, 5, SEF_DESTROYED); },
         "( percent-ships-destroyed 50 \"Enemy 1\" \"Alpha 1\" )", 10, 1, ST, 0},
        {[](W &w) { w.ship_leaves(w.enemy1, 5, SEF_DESTROYED); },
         "( percent-ships-destroyed 51 \"Enemy 1\" \"Alpha 1\" )", 10, 0, 0, 0},
        // Alpha's two ships and Enemy 1: two of three departed.
        {[](W &w) {
             w.ship_leaves(w.alpha1, 5, SEF_DEPARTED);
             w.ship_leaves(w.alpha2, 6, SEF_DEPARTED);
         },
         "( percent-ships-departed 66 \"Alpha\" \"Enemy 1\" )", 10, 1, ST, 0},
        {[](W &w) {
             w.ship_leaves(w.alpha1, 5, SEF_DEPARTED);
             w.ship_leaves(w.alpha2, 6, SEF_DEPARTED);
         },
         "( percent-ships-departed 67 \"Alpha\" \"Enemy 1\" )", 10, 0, 0, 0},
        {[](W &) { W::log_at(5, LOG_SHIP_DISABLED, "Enemy 1"); }, "( percent-ships-disabled 50 \"Enemy 1\" \"Alpha 1\" )",
         10, 1, ST, 0},
        {[](W &) { W::log_at(5, LOG_SHIP_DISABLED, "Enemy 1"); }, "( percent-ships-disarmed 50 \"Enemy 1\" \"Alpha 1\" )",
         10, 0, 0, 0},
        {[](W &) { W::log_at(5, LOG_SHIP_DISARMED, "Alpha 1"); }, "( percent-ships-disarmed 100 \"Alpha 1\" )", 10, 1,
         ST, 0},
        // Only wings without waves: no share, and no division by zero.
        {[](W &) { Wings[1].waves = 0; }, "( percent-ships-destroyed 0 \"Gamma\" )", 10, 0, 0, 0},
        {[](W &) { Wings[1].waves = 0; }, "( percent-ships-departed 0 \"Gamma\" )", 10, 0, 0, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

// The checker refuses wing names for the disabled and disarmed shares but not
// through "<argument>": a warning and 0 instead of ending the program.
TEST_F(SexpDelayedStatusTest, WingNamesInDisabledSharesWarn)
{
    for (const char *op : {"percent-ships-disabled", "percent-ships-disarmed"}) {
        sexp_init();
        world.warnings().clear();
        const std::string text = std::string("( when-argument ( any-of \"Alpha\" ) ( ") + op +
                                 " 0 \"<argument>\" ) ( do-nothing ) )";
        int node = read(text);
        int bad = -1;
        EXPECT_EQ(sexp_check_syntax(node, SEXP_RETURN_NOTHING, 1, &bad), 0) << text;
        EXPECT_EQ(sexp_eval(node), 0) << text;
        const int value = std::string(op) == "percent-ships-disabled" ? OP_PERCENT_SHIPS_DISABLED
                                                                       : OP_PERCENT_SHIPS_DISARMED;
        char expected[200];
        snprintf(expected, sizeof(expected),
                 "Invalid status check '%d' for wing 'Alpha' in sexp_percent_ships_depart_destroy_disarm_disable",
                 value);
        EXPECT_EQ(world.warnings().count(expected), 1) << world.warnings().joined();
    }
}

TEST_F(SexpDelayedStatusTest, ShipTypeDestroyed)
{
    const int type = ship_type_lookup("fighter");
    ASSERT_GE(type, 0);
    Ship_type_counts.assign((size_t)type + 1, ship_counts{0, 0});
    int bad = -1;
    int node = read("( ship-type-destroyed 50 \"fighter\" )");
    EXPECT_EQ(sexp_check_syntax(node, SEXP_RETURN_BOOLEAN, 1, &bad), 0);
    // No ship of the type entered yet.
    EXPECT_EQ(sexp_eval(node), 0);
    Ship_type_counts[(size_t)type] = ship_counts{3, 1};
    EXPECT_EQ(sexp_eval(node), 0);  // 33 percent
    Ship_type_counts[(size_t)type] = ship_counts{4, 2};
    EXPECT_EQ(sexp_eval(node), 1);
    EXPECT_EQ(Sexp_nodes[node].value, SEXP_STICKY_TRUE);
    // A type beyond the counts, and a type that does not exist.
    Ship_type_counts.clear();
    EXPECT_EQ(sexp_eval(read("( ship-type-destroyed 0 \"fighter\" )")), 0);
    EXPECT_EQ(sexp_eval(read("( ship-type-destroyed 0 \"no such type\" )")), 0);
}

TEST_F(SexpDelayedStatusTest, DestroyedOrDepartedDelayIsStrict)
{
    const double tick = 1.0 / 65536.0;
    const status_row rows[] = {
        {[](W &) { W::log_at(10, LOG_SHIP_DESTROYED, "Enemy 1"); }, "( destroyed-or-departed-delay 0 \"Enemy 1\" )",
         10, 0, 0, 0},
        {[](W &) { W::log_at(10, LOG_SHIP_DESTROYED, "Enemy 1"); }, "( destroyed-or-departed-delay 0 \"Enemy 1\" )",
         10 + tick, 1, ST, 0},
        // The departure's time is taken before the destruction's.
        {[](W &) {
             W::log_at(10, LOG_SHIP_DESTROYED, "Enemy 1");
             W::log_at(20, LOG_SHIP_DEPARTED, "Enemy 1");
         },
         "( destroyed-or-departed-delay 5 \"Enemy 1\" )", 20, 0, 0, 0},
        {[](W &w) {
             w.ship_leaves(w.alpha1, 10, SEF_DESTROYED);
             w.ship_leaves(w.alpha2, 20, SEF_DEPARTED);
         },
         "( destroyed-or-departed-delay 2 \"Alpha\" \"Enemy 1\" )", 30, 0, 0, 0},
        {[](W &w) {
             w.ship_leaves(w.alpha1, 10, SEF_DESTROYED);
             w.ship_leaves(w.alpha2, 20, SEF_DEPARTED);
             W::log_at(15, LOG_SHIP_DEPARTED, "Enemy 1");
         },
         "( destroyed-or-departed-delay 2 \"Alpha\" \"Enemy 1\" )", 22, 0, 0, 0},
        {[](W &w) {
             w.ship_leaves(w.alpha1, 10, SEF_DESTROYED);
             w.ship_leaves(w.alpha2, 20, SEF_DEPARTED);
             W::log_at(15, LOG_SHIP_DEPARTED, "Enemy 1");
         },
         "( destroyed-or-departed-delay 2 \"Alpha\" \"Enemy 1\" )", 22 + tick, 1, ST, 0},
        // A wing counts by its gone mark, not by its ships' entries.
        {[](W &w) { w.gamma_first_wave_destroyed(); }, "( destroyed-or-departed-delay 0 \"Gamma\" )", 35, 0, 0, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpDelayedStatusTest, CargoKnown)
{
    const status_row rows[] = {
        {nullptr, "( is-cargo-known \"Enemy 1\" )", 10, 0, 0, 1},
        {[](W &w) {
             mission_time = secs(10);
             ship_reveal_cargo(&Ships[w.shipnum_of(w.enemy1)], 1);
         },
         "( is-cargo-known \"Enemy 1\" )", 10, 1, 1, 0},
        // Whole seconds since the reveal, rounded down.
        {[](W &w) {
             mission_time = secs(10.5);
             ship_reveal_cargo(&Ships[w.shipnum_of(w.enemy1)], 1);
         },
         "( is-cargo-known-delay 5 \"Enemy 1\" )", 15.49, 0, 0, 1},
        {[](W &w) {
             mission_time = secs(10.5);
             ship_reveal_cargo(&Ships[w.shipnum_of(w.enemy1)], 1);
         },
         "( is-cargo-known-delay 5 \"Enemy 1\" )", 15.5, 1, 1, 0},
        // One revealed six seconds ago, one not yet.
        {[](W &w) {
             mission_time = secs(4);
             ship_reveal_cargo(&Ships[w.shipnum_of(w.enemy1)], 1);
         },
         "( is-cargo-known-delay 5 \"Enemy 1\" \"Alpha 1\" )", 10, 0, 0, 1},
        // Left before its cargo was known: false for good.
        {[](W &w) { w.ship_leaves(w.enemy1, 5, SEF_DEPARTED); }, "( is-cargo-known \"Alpha 1\" \"Enemy 1\" )", 10, 0,
         SF, 0},
        {[](W &w) {
             mission_time = secs(3);
             ship_reveal_cargo(&Ships[w.shipnum_of(w.enemy1)], 1);
             w.ship_leaves(w.enemy1, 5, SEF_DESTROYED);
         },
         "( is-cargo-known-delay 6 \"Enemy 1\" )", 8.99, 0, 0, 1},
        {[](W &w) {
             mission_time = secs(3);
             ship_reveal_cargo(&Ships[w.shipnum_of(w.enemy1)], 1);
             w.ship_leaves(w.enemy1, 5, SEF_DESTROYED);
         },
         "( is-cargo-known-delay 6 \"Enemy 1\" )", 9, 1, 1, 0},
        // A ship still to arrive is not known yet.
        {nullptr, "( is-cargo-known \"Beta 1\" )", 10, 0, 0, 1},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

// A ship that left with its cargo known is latched in its own atom: the
// exited-ships list is not asked about it again.
TEST_F(SexpDelayedStatusTest, CargoKnownLatchesExitedShips)
{
    mission_time = secs(3);
    ship_reveal_cargo(&Ships[shipnum(enemy1)], 1);
    ship_leaves(enemy1, 5, SEF_DEPARTED);
    int node = read("( is-cargo-known \"Enemy 1\" \"Alpha 1\" )");
    mission_time = secs(6);
    Directive_count = 0;
    EXPECT_EQ(sexp_eval(node), 0);
    EXPECT_EQ(Directive_count, 1);
    EXPECT_EQ(Sexp_nodes[arg(node, 0)].value, SEXP_STICKY_TRUE);
    EXPECT_NE(Sexp_nodes[arg(node, 1)].value, SEXP_STICKY_TRUE);
    Num_exited_ships = 0;
    ship_reveal_cargo(&Ships[shipnum(alpha1)], 1);
    Directive_count = 0;
    EXPECT_EQ(sexp_eval(node), 1);
    EXPECT_EQ(Directive_count, 0);
    // Present ships are asked again each time: not latched.
    EXPECT_NE(Sexp_nodes[arg(node, 1)].value, SEXP_STICKY_TRUE);
}

TEST_F(SexpDelayedStatusTest, SubsystemCargoKnown)
{
    const status_row rows[] = {
        {nullptr, "( cap-subsys-cargo-known-delay 0 \"Enemy 1\" \"weapons\" )", 10, 0, 0, 1},
        {[](W &w) {
             mission_time = secs(10);
             ship_subsys_reveal_cargo(&Ships[w.shipnum_of(w.enemy1)], W::subsystem(w.enemy1, "weapons"), 1);
         },
         "( cap-subsys-cargo-known-delay 5 \"Enemy 1\" \"weapons\" \"engine01\" )", 15, 0, 0, 1},
        {[](W &w) {
             mission_time = secs(10);
             ship_subsys_reveal_cargo(&Ships[w.shipnum_of(w.enemy1)], W::subsystem(w.enemy1, "weapons"), 1);
         },
         "( cap-subsys-cargo-known-delay 5 \"Enemy 1\" \"weapons\" )", 14.99, 0, 0, 1},
        {[](W &w) {
             mission_time = secs(10);
             ship_subsys_reveal_cargo(&Ships[w.shipnum_of(w.enemy1)], W::subsystem(w.enemy1, "weapons"), 1);
         },
         "( cap-subsys-cargo-known-delay 5 \"Enemy 1\" \"weapons\" )", 15, 1, 1, 0},
        // The ship left: only its log entries count, and none means never.
        {[](W &w) {
             W::log_at(4, LOG_CAP_SUBSYS_CARGO_REVEALED, "Enemy 1", "weapons");
             w.ship_leaves(w.enemy1, 5, SEF_DEPARTED);
         },
         "( cap-subsys-cargo-known-delay 5 \"Enemy 1\" \"weapons\" )", 9, 1, 1, 0},
        {[](W &w) {
             W::log_at(4, LOG_CAP_SUBSYS_CARGO_REVEALED, "Enemy 1", "weapons");
             w.ship_leaves(w.enemy1, 5, SEF_DEPARTED);
         },
         "( cap-subsys-cargo-known-delay 5 \"Enemy 1\" \"weapons\" \"engine01\" )", 9, 0, SF, 0},
        // A ship still to arrive: nothing settled.
        {nullptr, "( cap-subsys-cargo-known-delay 0 \"Beta 1\" \"weapons\" )", 10, 0, 0, 1},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

// Subsystem names are matched without a trailing "s"; one the ship lacks
// counts as known from the start of the mission.
TEST_F(SexpDelayedStatusTest, SubsystemCargoNames)
{
    mission_time = secs(10);
    ship_subsys_reveal_cargo(&Ships[shipnum(enemy1)], subsystem(enemy1, "weapons"), 1);
    struct row {
        const char *formula;
        double seconds;
        int result;
    };
    const row rows[] = {
        {"( cap-subsys-cargo-known-delay 0 \"Enemy 1\" \"Weapon\" )", 10, 1},
        {"( cap-subsys-cargo-known-delay 0 \"Enemy 1\" \"Engine01s\" )", 10, 0},
        {"( cap-subsys-cargo-known-delay 5 \"Enemy 1\" \"radar\" )", 4.99, 0},
        {"( cap-subsys-cargo-known-delay 5 \"Enemy 1\" \"radar\" )", 5, 1},
        {"( cap-subsys-cargo-known-delay 5 \"Enemy 1\" )", 0, 1},
    };
    for (const row &r : rows) {
        sexp_init();
        mission_time = secs(r.seconds);
        Directive_count = 0;
        EXPECT_EQ(sexp_eval(read(r.formula)), r.result) << r.formula << " at " << r.seconds;
        EXPECT_EQ(Directive_count, 1 - r.result) << r.formula;
    }
}

TEST_F(SexpDelayedStatusTest, BeenTagged)
{
    const status_row rows[] = {
        {nullptr, "( has-been-tagged-delay 0 \"Enemy 1\" )", 10, 0, 0, 1},
        {[](W &w) { Ships[w.shipnum_of(w.enemy1)].time_first_tagged = secs(10); },
         "( has-been-tagged-delay 0 \"Enemy 1\" )", 10, 1, ST, 0},
        {[](W &w) { Ships[w.shipnum_of(w.enemy1)].time_first_tagged = secs(10); },
         "( has-been-tagged-delay 3 \"Enemy 1\" \"Alpha 1\" )", 20, 0, 0, 1},
        {[](W &w) { w.ship_leaves(w.enemy1, 5, SEF_DESTROYED); }, "( has-been-tagged-delay 0 \"Enemy 1\" )", 10, 0, SF,
         0},
        // Tagged, then left: the delay runs from the time it left.
        {[](W &w) {
             Ships[w.shipnum_of(w.enemy1)].time_first_tagged = secs(2);
             w.ship_leaves(w.enemy1, 12, SEF_DEPARTED);
         },
         "( has-been-tagged-delay 5 \"Enemy 1\" )", 16.99, 0, 0, 1},
        {[](W &w) {
             Ships[w.shipnum_of(w.enemy1)].time_first_tagged = secs(2);
             w.ship_leaves(w.enemy1, 12, SEF_DEPARTED);
         },
         "( has-been-tagged-delay 5 \"Enemy 1\" )", 17, 1, ST, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpDelayedStatusTest, BeenTaggedLatchesEachShip)
{
    Ships[shipnum(enemy1)].time_first_tagged = secs(1);
    int node = read("( has-been-tagged-delay 0 \"Enemy 1\" \"Alpha 1\" )");
    mission_time = secs(2);
    Directive_count = 0;
    EXPECT_EQ(sexp_eval(node), 0);
    EXPECT_EQ(Directive_count, 1);
    EXPECT_EQ(Sexp_nodes[arg(node, 1)].value, SEXP_STICKY_TRUE);
    // The latch holds even once the ship's own record forgets the tag.
    Ships[shipnum(enemy1)].time_first_tagged = 0;
    Ships[shipnum(alpha1)].time_first_tagged = secs(2);
    EXPECT_EQ(sexp_eval(node), 1);
    EXPECT_EQ(Sexp_nodes[node].value, SEXP_STICKY_TRUE);
}

TEST_F(SexpDelayedStatusTest, TimeElapsedLastOrder)
{
    const status_row rows[] = {
        {nullptr, "( time-elapsed-last-order 30 \"Enemy 1\" )", 10, 1, 1, 0},
        {[](W &w) { order(w.enemy1, 0, GOAL_DEPART, 9); }, "( time-elapsed-last-order 30 \"Enemy 1\" )", 10, 1, 1, 0},
        {[](W &w) { order(w.enemy1, 2, GOAL_ATTACK_SHIP, 10); }, "( time-elapsed-last-order 30 \"Enemy 1\" )", 39.99,
         0, 0, 0},
        {[](W &w) { order(w.enemy1, 2, GOAL_ATTACK_SHIP, 10); }, "( time-elapsed-last-order 30 \"Enemy 1\" )", 40, 1,
         1, 0},
        {[](W &w) {
             order(w.enemy1, 0, GOAL_ATTACK_SHIP, 10);
             order(w.enemy1, 4, GOAL_WAYPOINTS, 25);
         },
         "( time-elapsed-last-order 30 \"Enemy 1\" )", 45, 0, 0, 0},
        // A wing with ships answers from its own orders.
        {[](W &) {
             Wings[0].ai_goals[1].mode = GOAL_GUARD_SHIP;
             Wings[0].ai_goals[1].time = secs(8);
         },
         "( time-elapsed-last-order 10 \"Alpha\" )", 17, 0, 0, 0},
        {[](W &) {
             Wings[0].ai_goals[1].mode = GOAL_GUARD_SHIP;
             Wings[0].ai_goals[1].time = secs(8);
         },
         "( time-elapsed-last-order 10 \"Alpha\" )", 18, 1, 1, 0},
        // Neither a present ship nor a wing with ships.
        {nullptr, "( time-elapsed-last-order 0 \"Beta 1\" )", 10, 0, 0, 0},
        {nullptr, "( time-elapsed-last-order 0 \"Gamma\" )", 10, 0, 0, 0},
    };
    for (wing_record &w : Wings) {
        for (ai_goal &goal : w.ai_goals) {
            goal.mode = -1;
        }
    }
    std::memcpy(saved_wings, Wings, sizeof(saved_wings));
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

}  // namespace
