// Cargo, message and AI order operators: cargo set on ships, subsystems and
// waiting ships, the limits of the cargo-name table, transfer and exchange
// between docked ships, both argument orders of "send-message", random
// messages on the common random sequence, AI class changes, and the operator
// lookup by name.
#include "sexp/sexp_action_fixture.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "globalincs/systemvars.h"
#include "mission/missionlog.h"
#include "mission/missionmessage.h"
#include "mission/missionmessage_internal.h"
#include "object/objectdock.h"
#include "sexp/sexp_support.h"
#include "support/warning_sink.h"
#include "sexp/sexp_internal.h"

#include <cstdlib>
#include <cstring>

namespace {

using sexpaction::action_row;
using sexpaction::ActionWorldTest;
using W = ActionWorldTest;

class SexpCargoOrdersTest : public ActionWorldTest {
protected:
    // Index of a name in the cargo table, added when missing.
    static int cargo(const char *name)
    {
        int index = cargo_index(name);
        if (index < 0) {
            index = Num_cargo++;
            snprintf(Cargo_names[index], NAME_LENGTH, "%s", name);
        }
        return index;
    }
    // The mission message with that name, or -1.
    static int message(const char *name)
    {
        for (int i = 0; i < Num_messages; i++) {
            if (!strcmp(Messages[i].name, name)) {
                return i;
            }
        }
        return -1;
    }
};

TEST_F(SexpCargoOrdersTest, SetCargo)
{
    const action_row rows[] = {
        // A new name is added to the table and given to the ship.
        {nullptr, "( set-cargo \"Gold\" \"Alpha 1\" )",
         [](W &w) {
             const int gold = W::cargo_index("Gold");
             ASSERT_GE(gold, 0);
             EXPECT_EQ(w.ship_named("Alpha 1").cargo1, gold);
         }},
        // A name already there, in any case, adds nothing.
        {[](W &) { cargo("Gold"); }, "( set-cargo \"GOLD\" \"Alpha 1\" )",
         [](W &w) {
             EXPECT_EQ(Num_cargo, W::cargo_index("Gold") + 1);
             EXPECT_EQ(w.ship_named("Alpha 1").cargo1, W::cargo_index("Gold"));
         }},
        // Cargo that does not deplete keeps its mark.
        {[](W &w) { w.ship_named("Alpha 1").cargo1 = 0x40; }, "( set-cargo \"Gold\" \"Alpha 1\" )",
         [](W &w) { EXPECT_EQ(w.ship_named("Alpha 1").cargo1, W::cargo_index("Gold") | 0x40); }},
        // A subsystem gets it instead of the ship; one that carried nothing
        // gets no mark from its empty value.
        {[](W &w) { w.ship_named("Alpha 1").cargo1 = 0; }, "( set-cargo \"Gold\" \"Alpha 1\" \"weapons\" )",
         [](W &w) {
             EXPECT_EQ(w.subsys("Alpha 1", "weapons")->subsys_cargo_name, W::cargo_index("Gold"));
             EXPECT_EQ(w.ship_named("Alpha 1").cargo1, 0);
         }},
        {[](W &w) { w.subsys("Alpha 1", "weapons")->subsys_cargo_name = 0x40; },
         "( set-cargo \"Gold\" \"Alpha 1\" \"weapons\" )",
         [](W &w) { EXPECT_EQ(w.subsys("Alpha 1", "weapons")->subsys_cargo_name, W::cargo_index("Gold") | 0x40); }},
        // A ship still to arrive gets it in its parse object, but not for a
        // subsystem.
        {nullptr, "( set-cargo \"Gold\" \"Beta 1\" )",
         [](W &) { EXPECT_EQ(W::pobj("Beta 1").cargo1, W::cargo_index("Gold")); }},
        {[](W &) { W::pobj("Beta 1").cargo1 = 0x40; }, "( set-cargo \"Gold\" \"Beta 1\" )",
         [](W &) { EXPECT_EQ(W::pobj("Beta 1").cargo1, W::cargo_index("Gold") | 0x40); }},
        {[](W &) { W::pobj("Beta 1").cargo1 = 0; }, "( set-cargo \"Gold\" \"Beta 1\" \"weapons\" )",
         [](W &) { EXPECT_EQ(W::pobj("Beta 1").cargo1, 0); }},
        // A gone ship: nothing at all, not even a new name.
        {[](W &w) { w.ship_leaves(w.alpha2, 0.5, SEF_DESTROYED); }, "( set-cargo \"Gold\" \"Alpha 2\" )",
         [](W &) { EXPECT_LT(W::cargo_index("Gold"), 0); }},
    };
    run_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpCargoOrdersTest, CargoNameTableLimits)
{
    // The 29th distinct name still fits.
    fill_cargo_names(28);
    run("( set-cargo \"Gold\" \"Alpha 1\" )");
    EXPECT_EQ(Num_cargo, 29);
    EXPECT_EQ(ship_at(alpha1).cargo1, 28);

    // The next new name is refused with the warning; the ship keeps its own.
    testutil::WarningRecorder warnings;
    run("( set-cargo \"Ore\" \"Alpha 1\" )");
    EXPECT_EQ(Num_cargo, 29);
    EXPECT_EQ(ship_at(alpha1).cargo1, 28);
    EXPECT_TRUE(warnings.contains("Maximum number of cargo names (30) reached")) << warnings.joined();
    // A name already there is still given.
    run("( set-cargo \"cargo 3\" \"Alpha 1\" )");
    EXPECT_EQ(ship_at(alpha1).cargo1, 3);
}

TEST_F(SexpCargoOrdersTest, TransferAndExchangeBetweenDockedShips)
{
    const int hauler = spawn("Test Freighter", "Hauler", {0.0f, 60.0f, 0.0f});
    ship &from = ship_at(hauler);
    ship &to = ship_at(alpha1);
    const int nothing = cargo("Nothing");
    const int gold = cargo("Gold");
    const int ore = cargo("Ore");
    from.cargo1 = (ubyte)gold;
    to.cargo1 = (ubyte)ore;

    // Not docked: nothing moves.
    run("( transfer-cargo \"Hauler\" \"Alpha 1\" )", true);
    EXPECT_EQ(from.cargo1, gold);
    EXPECT_EQ(to.cargo1, ore);

    dock_link_objects(&obj_at(hauler), 0, &obj_at(alpha1), 0);
    run("( transfer-cargo \"Hauler\" \"Alpha 1\" )", true);
    EXPECT_EQ(to.cargo1, gold);
    EXPECT_EQ(from.cargo1, nothing);

    // An empty hold gives nothing.
    run("( transfer-cargo \"Hauler\" \"Alpha 1\" )", true);
    EXPECT_EQ(to.cargo1, gold);

    // A hold that does not deplete keeps its cargo and hands over a copy
    // without the mark.
    from.cargo1 = (ubyte)(ore | 0x40);
    run("( transfer-cargo \"Hauler\" \"Alpha 1\" )", true);
    EXPECT_EQ(to.cargo1, ore);
    EXPECT_EQ(from.cargo1, ore | 0x40);

    // Exchange swaps and drops both marks.
    from.cargo1 = (ubyte)(gold | 0x40);
    to.cargo1 = (ubyte)(ore | 0x40);
    run("( exchange-cargo \"Alpha 1\" \"Hauler\" )", true);
    EXPECT_EQ(from.cargo1, ore);
    EXPECT_EQ(to.cargo1, gold);

    // A cargo byte past the table counts as no cargo.
    from.cargo1 = (ubyte)(Num_cargo + 2);
    to.cargo1 = (ubyte)ore;
    run("( transfer-cargo \"Hauler\" \"Alpha 1\" )", true);
    EXPECT_EQ(to.cargo1, ore);

    dock_unlink_objects(&obj_at(hauler), &obj_at(alpha1));
}

TEST_F(SexpCargoOrdersTest, TransferAddsNothingOnlyWhileTheTableHasRoom)
{
    const int hauler = spawn("Test Freighter", "Hauler", {0.0f, 60.0f, 0.0f});
    dock_link_objects(&obj_at(hauler), 0, &obj_at(alpha1), 0);
    // A table without "nothing": the emptied hold gets a new "Nothing".
    Num_cargo = 0;
    const int gold = cargo("Gold");
    ship_at(hauler).cargo1 = (ubyte)gold;
    run("( transfer-cargo \"Hauler\" \"Alpha 1\" )", true);
    ASSERT_EQ(Num_cargo, 2);
    EXPECT_STREQ(Cargo_names[1], "Nothing");
    EXPECT_EQ(ship_at(hauler).cargo1, 1);
    EXPECT_EQ(ship_at(alpha1).cargo1, gold);

    // A full table without it: the hold keeps its cargo, the other ship
    // still gets a copy, and nothing points past the table.
    Num_cargo = 0;
    fill_cargo_names(MAX_CARGO);
    ship_at(hauler).cargo1 = 5;
    ship_at(alpha1).cargo1 = 0;
    run("( transfer-cargo \"Hauler\" \"Alpha 1\" )", true);
    EXPECT_EQ(Num_cargo, MAX_CARGO);
    EXPECT_EQ(ship_at(hauler).cargo1, 5);
    EXPECT_EQ(ship_at(alpha1).cargo1, 5);
    dock_unlink_objects(&obj_at(hauler), &obj_at(alpha1));
}

TEST_F(SexpCargoOrdersTest, SendMessageInEitherArgumentOrder)
{
    const int hello = message("Hello");
    ASSERT_GE(hello, 0);
    struct order_case {
        const char *formula;
        int priority;
    };
    const order_case cases[] = {
        {"( send-message \"Alpha 1\" \"high\" \"Hello\" )", MESSAGE_PRIORITY_HIGH},
        {"( send-message \"Alpha 1\" \"Hello\" \"high\" )", MESSAGE_PRIORITY_HIGH},
        {"( send-message \"Alpha 1\" \"Hello\" \"LOW\" )", MESSAGE_PRIORITY_LOW},
        {"( send-message \"Alpha 1\" \"Hello\" \"normal\" )", MESSAGE_PRIORITY_NORMAL},
        {"( send-message \"Alpha 1\" \"low\" \"Hello\" )", MESSAGE_PRIORITY_LOW},
    };
    for (const order_case &c : cases) {
        SCOPED_TRACE(c.formula);
        restore_actions();
        run(c.formula, true);
        ASSERT_EQ(Num_messages_queued, 1);
        EXPECT_EQ(Message_queue[0].message_num, hello);
        EXPECT_EQ(Message_queue[0].priority, c.priority);
        EXPECT_STREQ(Message_queue[0].who_from, "Alpha 1");
    }
}

TEST_F(SexpCargoOrdersTest, RandomMessageFollowsTheCommonSequence)
{
    add_message("$Name: Second\n$Message: Two.\n");
    add_message("$Name: Third\n$Message: Three.\n");
    const char *names[] = {"Hello", "Second", "Third"};
    for (unsigned seed : {1u, 2u, 3u, 11u, 12u}) {
        SCOPED_TRACE(seed);
        restore_actions();
        srand(seed);
        const int pick = rand() % 3;
        const int after = rand();
        srand(seed);
        run("( send-random-message \"Alpha 1\" \"normal\" \"Hello\" \"Second\" \"Third\" )");
        ASSERT_EQ(Num_messages_queued, 1);
        EXPECT_EQ(Message_queue[0].message_num, message(names[pick]));
        // One draw was taken from the program's sequence.
        EXPECT_EQ(rand(), after);
    }
}

TEST_F(SexpCargoOrdersTest, AiClassOfShipsAndSubsystems)
{
    // Every row starts with a class the table does not hold on what it
    // changes, so that the new class 0 ("Pilot") shows.
    auto scrub = [](W &w) {
        ship &s = w.ship_named("Alpha 1");
        Ai_info[s.ai_index].ai_class = 7;
        s.weapons.ai_class = 7;
        Ship_classes[s.ship_class].ai_class = 7;
        w.subsys("Alpha 1", "weapons")->ai_class = 7;
        w.subsys("Alpha 1", "engine01")->ai_class = 7;
    };
    const action_row rows[] = {
        {scrub, "( change-ai-class \"Pilot\" \"Alpha 1\" )",
         [](W &w) {
             ship &s = w.ship_named("Alpha 1");
             EXPECT_EQ(Ai_info[s.ai_index].ai_class, 0);
             EXPECT_EQ(s.weapons.ai_class, 0);
             EXPECT_EQ(Ship_classes[s.ship_class].ai_class, 0);
             EXPECT_EQ(w.subsys("Alpha 1", "weapons")->ai_class, 7);
         }},
        // With subsystems only those change, named in any case.
        {scrub, "( change-ai-class \"pilot\" \"Alpha 1\" \"WEAPONS\" )",
         [](W &w) {
             ship &s = w.ship_named("Alpha 1");
             EXPECT_EQ(w.subsys("Alpha 1", "weapons")->ai_class, 0);
             EXPECT_EQ(w.subsys("Alpha 1", "engine01")->ai_class, 7);
             EXPECT_EQ(Ai_info[s.ai_index].ai_class, 7);
         },
         true},
        // A class no table row holds changes nothing.
        {scrub, "( change-ai-class \"Ace\" \"Alpha 1\" )",
         [](W &w) { EXPECT_EQ(Ai_info[w.ship_named("Alpha 1").ai_index].ai_class, 7); }, true},
        // A ship that is not here is left alone.
        {[](W &) { W::pobj("Beta 1").ai_class = 7; }, "( change-ai-class \"Pilot\" \"Beta 1\" )",
         [](W &) { EXPECT_EQ(W::pobj("Beta 1").ai_class, 7); }},
    };
    run_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpCargoOrdersTest, EveryOperatorHasHelp)
{
    for (int op : {OP_SET_CARGO, OP_TRANSFER_CARGO, OP_EXCHANGE_CARGO, OP_SEND_MESSAGE, OP_SEND_RANDOM_MESSAGE, OP_CLEAR_GOALS, OP_ADD_GOAL, OP_CHANGE_AI_CLASS}) {
        const char *help = sexp_operator_help_text(op);
        ASSERT_NE(help, nullptr) << std::hex << op;
        EXPECT_GT(strlen(help), 40u) << std::hex << op;
    }
}

// Goals given and taken away by the mission: a ship's, a wing's (and its
// ships'), names of nothing passed over.
TEST_F(SexpCargoOrdersTest, GoalsAddedAndClearedOnShipsAndWings)
{
    auto goals_of = [](const ai_goal *goals, int source) {
        int n = 0;
        for (int i = 0; i < MAX_AI_GOALS; i++) {
            if (goals[i].mode != -1 && goals[i].source == source) {
                n++;
            }
        }
        return n;
    };
    ai_goal *alpha1_goals = Ai_info[ship_at(alpha1).ai_index].goals;
    ai_goal *alpha2_goals = Ai_info[ship_at(alpha2).ai_index].goals;
    // A ship's goal comes from the mission's ship orders.
    run("( add-goal \"Alpha 1\" ( ai-chase \"Enemy 1\" 50 ) )");
    ASSERT_EQ(goals_of(alpha1_goals, GOAL_SOURCE_MISSION_SHIP), 1);
    EXPECT_EQ(goals_of(alpha2_goals, GOAL_SOURCE_MISSION_SHIP), 0);
    for (int i = 0; i < MAX_AI_GOALS; i++) {
        if (alpha1_goals[i].mode != -1) {
            EXPECT_EQ(alpha1_goals[i].priority, 50);
            ASSERT_TRUE(alpha1_goals[i].target_name);
            EXPECT_STREQ(alpha1_goals[i].target_name, "Enemy 1");
        }
    }
    // A wing's goal goes to its ships, and to the wing's own list only while
    // waves of it are still to come.
    run("( add-goal \"Alpha\" ( ai-chase \"Enemy 1\" 40 ) )");
    const bool waves_left = Wings[0].waves - Wings[0].wave >= 1;
    EXPECT_EQ(goals_of(Wings[0].ai_goals, GOAL_SOURCE_MISSION_WING), waves_left ? 1 : 0);
    EXPECT_EQ(goals_of(alpha2_goals, GOAL_SOURCE_MISSION_WING), 1);
    // Names of nothing here are passed over.
    run("( add-goal \"Gamma\" ( ai-chase \"Enemy 1\" 40 ) )");
    EXPECT_EQ(goals_of(Wings[1].ai_goals, GOAL_SOURCE_MISSION_WING), 0);

    run("( clear-goals \"Alpha 1\" )");
    EXPECT_EQ(goals_of(alpha1_goals, GOAL_SOURCE_MISSION_SHIP) + goals_of(alpha1_goals, GOAL_SOURCE_MISSION_WING), 0);
    EXPECT_EQ(goals_of(alpha2_goals, GOAL_SOURCE_MISSION_WING), 1);
    run("( clear-goals \"Alpha\" \"Beta 1\" )");
    EXPECT_EQ(goals_of(alpha2_goals, GOAL_SOURCE_MISSION_WING), 0);
    EXPECT_EQ(goals_of(Wings[0].ai_goals, GOAL_SOURCE_MISSION_WING), 0);
}

}  // namespace
