// Hull, subsystem and cargo operators: sabotage, repair and set sequences
// with the subsystem's destruction handled once or again, the hull's self-
// destruction, random strengths on a seeded rand(), guardian thresholds,
// jettisoned cargo pushed away, and the class test of non-depleting cargo.
#include "sexp/sexp_action_fixture.h"

#include "mission/missionlog.h"
#include "object/objectdock.h"
#include "support/warning_sink.h"
#include "sexp/sexp_internal.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using sexpaction::action_row;
using sexpaction::ActionWorldTest;
using W = ActionWorldTest;

// Runs hull, subsystem and cargo formulas through the action fixture and checks what they leave
// behind in ships, subsystems, docking links and the mission log. Single cases call run and then
// read the world directly, while tables of rows pair an optional setup with a formula and a check.
// Rows count on starting from a restored world, but within a single test the runs build on one
// another, so their order matters. The random test also compares the rand() stream, which makes
// the number of draws part of what is checked.
class SexpHullSubsystemsTest : public ActionWorldTest {
protected:
    // Counts by ship name only, so the destruction of any subsystem of that ship would add to it.
    // The exact counts below hold because engine01 is the only subsystem the test changes.
    int destroyed_count(const char *ship_name) { return log_count(LOG_SHIP_SUBSYS_DESTROYED, ship_name); }
};

TEST_F(SexpHullSubsystemsTest, SubsystemDestroyedOnceBySettingAndAgainBySabotage)
{
    // One engine carries its strength through the whole sequence: 0, then 40, 50, 100, 75 and 100
    // percent of max. Inserting or moving a run shifts every later expectation.
    ship_subsys *engine = subsys("Alpha 1", "engine01");
    ASSERT_TRUE(engine);
    const float max = engine->max_hits;
    ASSERT_GT(max, 0.0f);

    // A negative strength is 0: the subsystem is destroyed once.
    run("( set-subsystem-strength \"Alpha 1\" \"engine01\" -20 )", true);
    EXPECT_EQ(engine->current_hits, 0.0f);
    EXPECT_EQ(destroyed_count("Alpha 1"), 1);
    // Setting it to 0 again does not destroy it again.
    run("( set-subsystem-strength \"Alpha 1\" \"engine01\" 0 )");
    EXPECT_EQ(destroyed_count("Alpha 1"), 1);
    // Sabotage of a subsystem already at 0 does, and never goes below 0.
    run("( sabotage-subsystem \"Alpha 1\" \"engine01\" 10 )");
    // The floor shows here: without it, taking 10 percent from an engine at 0 would leave -0.1 *
    // max.
    EXPECT_EQ(engine->current_hits, 0.0f);
    EXPECT_EQ(destroyed_count("Alpha 1"), 2);

    // Repair adds its share; without the fourth argument shot-away parts
    // stay shot away.
    engine->base_instance.blown_off = 1;
    // Both flags are set by hand so that the two repairs below can be told apart: the first must
    // leave them alone, the second must clear them.
    engine->barrel_instance.blown_off = 1;
    run("( repair-subsystem \"Alpha 1\" \"engine01\" 40 )");
    EXPECT_FLOAT_EQ(engine->current_hits, 0.4f * max);
    EXPECT_EQ(engine->base_instance.blown_off, 1);
    run("( repair-subsystem \"Alpha 1\" \"engine01\" 10 ( true ) )");
    // The share is taken of max_hits and not of the current strength: 0.4 + 0.1 = 0.5 of max,
    // where 10 percent of the current value would give only 0.44.
    EXPECT_FLOAT_EQ(engine->current_hits, 0.5f * max);
    EXPECT_EQ(engine->base_instance.blown_off, 0);
    EXPECT_EQ(engine->barrel_instance.blown_off, 0);
    // Repair stops at full strength; set caps at 100.
    run("( repair-subsystem \"Alpha 1\" \"engine01\" 90 )");
    // 50 + 90 would be 140 percent, so this result comes from the cap.
    EXPECT_FLOAT_EQ(engine->current_hits, max);
    run("( sabotage-subsystem \"Alpha 1\" \"engine01\" 25 )");
    EXPECT_FLOAT_EQ(engine->current_hits, 0.75f * max);
    engine->base_instance.blown_off = 1;
    run("( set-subsystem-strength \"Alpha 1\" \"engine01\" 150 ( true ) )");
    EXPECT_FLOAT_EQ(engine->current_hits, max);
    EXPECT_EQ(engine->base_instance.blown_off, 0);
    // The ship's totals follow.
    EXPECT_FLOAT_EQ(ship_at(alpha1).subsys_info[engine->system_info->type].current_hits, max);
    // Neither the repairs, the partial sabotage nor the settings to a strength above zero add an
    // entry, so the count stays where the second destruction left it.
    EXPECT_EQ(destroyed_count("Alpha 1"), 2);

    // Unknown subsystems and ships change nothing.
    run("( sabotage-subsystem \"Alpha 1\" \"reactor\" 50 )", true);
    run("( sabotage-subsystem \"Beta 1\" \"engine01\" 50 )", true);
    EXPECT_FLOAT_EQ(engine->current_hits, max);
}

TEST_F(SexpHullSubsystemsTest, HullStrength)
{
    // This only guards the table against a ship with no hull, where every fraction would be 0. The
    // row checks capture nothing and read the maximum again through w.
    const float max = ship_at(alpha1).ship_max_hull_strength;
    ASSERT_GT(max, 0.0f);
    const action_row rows[] = {
        // "Hull" in any case means the hull for the strength operators.
        {nullptr, "( set-subsystem-strength \"Alpha 1\" \"hull\" 150 )",
         [](W &w) {
             EXPECT_FLOAT_EQ(w.obj_named("Alpha 1").hull_strength, w.ship_named("Alpha 1").ship_max_hull_strength);
         },
         true},
        {nullptr, "( set-subsystem-strength \"Alpha 1\" \"Hull\" 40 )",
         [](W &w) {
             EXPECT_FLOAT_EQ(w.obj_named("Alpha 1").hull_strength,
                             0.4f * w.ship_named("Alpha 1").ship_max_hull_strength);
         },
         true},
        {nullptr, "( sabotage-subsystem \"Alpha 1\" \"Hull\" 30 )",
         [](W &w) {
             const float full = w.ship_named("Alpha 1").ship_max_hull_strength;
             // 0.7 is reached only from a full hull. The row before leaves 40 percent, so this
             // depends on the world being restored between rows.
             EXPECT_FLOAT_EQ(w.obj_named("Alpha 1").hull_strength, 0.7f * full);
             EXPECT_EQ(W::log_count(LOG_SELF_DESTRUCTED, "Alpha 1"), 0);
         },
         true},
        {[](W &w) { w.obj_named("Alpha 1").hull_strength = 10.0f; }, "( repair-subsystem \"Alpha 1\" \"Hull\" 200 )",
         [](W &w) {
             // The setup lowers the hull to 10 first, because on a full hull a repair that did
             // nothing would pass as well.
             EXPECT_FLOAT_EQ(w.obj_named("Alpha 1").hull_strength, w.ship_named("Alpha 1").ship_max_hull_strength);
         },
         true},
    };
    run_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpHullSubsystemsTest, SabotagedHullGoesBelowZeroAndTheShipDestroysItself)
{
    const float max = ship_at(enemy1).ship_max_hull_strength;
    run("( sabotage-subsystem \"Enemy 1\" \"Hull\" 150 )", true);
    // The hull has no floor under sabotage, unlike a subsystem: 100 - 150 gives -50 percent of
    // max.
    EXPECT_FLOAT_EQ(obj_at(enemy1).hull_strength, -0.5f * max);
    EXPECT_EQ(log_count(LOG_SELF_DESTRUCTED, "Enemy 1"), 1);
}

TEST_F(SexpHullSubsystemsTest, HullSetToZeroDestroysTheShip)
{
    run("( set-subsystem-strength \"Enemy 1\" \"Hull\" 0 )", true);
    // Zero is the boundary: it already counts as destroyed, without the hull going negative.
    EXPECT_EQ(log_count(LOG_SELF_DESTRUCTED, "Enemy 1"), 1);
}

TEST_F(SexpHullSubsystemsTest, RepairFlagIsEvaluatedEvenForAShipNotHere)
{
    const int node = read("( repair-subsystem \"Beta 1\" \"engine01\" 10 ( has-time-elapsed 0 ) )");
    ASSERT_GE(node, 0);
    // Four steps along rest lead from the operator past the ship, the subsystem and the percentage
    // to the fourth argument. This is the list node of the flag, not the has-time-elapsed atom
    // inside it.
    const int flag = Sexp_nodes[Sexp_nodes[Sexp_nodes[Sexp_nodes[node].rest].rest].rest].rest;
    ASSERT_GE(flag, 0);
    // Cleared so that any evaluation leaves a trace. An early return for the absent ship, taken
    // before the flag is evaluated, would leave this value in place and fail the last check.
    Sexp_nodes[flag].value = SEXP_RESULT_UNKNOWN;
    mission_time = sexpstatus::secs(1.0);
    EXPECT_EQ(sexp_eval(node), 1);
    EXPECT_NE(Sexp_nodes[flag].value, SEXP_RESULT_UNKNOWN);
}

TEST_F(SexpHullSubsystemsTest, RandomStrengthsOneDrawPerSubsystem)
{
    struct random_case {
        const char *formula;
        int low;
        int high;
        const char *excluded;  // null none
    };
    // The limits beside each formula are those expected after clamping to 0 and 100, so -30 and
    // 200 become 0 and 100. "weapon" has to match the subsystem "weapons", and "reactor" matches
    // none and must do no harm.
    const random_case cases[] = {
        {"( subsys-set-random \"Alpha 1\" 20 60 )", 20, 60, nullptr},
        {"( subsys-set-random \"Alpha 1\" -30 200 )", 0, 100, nullptr},
        {"( subsys-set-random \"Alpha 1\" 50 50 )", 50, 50, nullptr},
        {"( subsys-set-random \"Alpha 1\" 10 90 \"weapon\" \"reactor\" )", 10, 90, "weapons"},
    };
    for (const random_case &c : cases) {
        SCOPED_TRACE(c.formula);
        sexp_init();
        restore_world();
        restore_actions();
        ship &s = ship_at(alpha1);
        std::vector<float> expected;
        std::vector<float> before;
        srand(77);
        // The list is circular with its head inside the ship, so reaching the head ends the walk.
        // The draws are predicted in list order, and an operator visiting subsystems in another
        // order would fail.
        for (ship_subsys *ss = s.subsys_list.next; ss != &s.subsys_list; ss = ss->next) {
            before.push_back(ss->current_hits);
            if (c.excluded && !strcmp(ss->system_info->name, c.excluded)) {
                expected.push_back(ss->current_hits);
            } else {
                // Both limits are included: 20 to 60 gives 41 values, so a draw of 57 yields 20 +
                // 57 % 41 = 36 percent of max_hits. With equal limits the result is fixed, but a
                // number is still drawn. An excluded subsystem draws nothing.
                expected.push_back((float)(c.low + rand() % (c.high - c.low + 1)) * 0.01f * ss->max_hits);
            }
        }
        // The number that follows the last predicted draw. If the operator drew once too often or
        // too rarely, the stream would be out of step when this is compared after the run.
        const int next = rand();
        srand(77);
        run(c.formula, true);
        size_t i = 0;
        for (ship_subsys *ss = s.subsys_list.next; ss != &s.subsys_list; ss = ss->next, i++) {
            EXPECT_FLOAT_EQ(ss->current_hits, expected[i]) << ss->system_info->name;
        }
        EXPECT_EQ(rand(), next);
    }

    // A high limit under the low one changes nothing and draws nothing.
    sexp_init();
    restore_world();
    ship &s = ship_at(alpha1);
    std::vector<float> before;
    for (ship_subsys *ss = s.subsys_list.next; ss != &s.subsys_list; ss = ss->next) {
        before.push_back(ss->current_hits);
    }
    srand(5);
    // The first number of seed 5 is noted and the seed set again, so getting the same number after
    // the run shows that none was used up.
    const int first = rand();
    srand(5);
    run("( subsys-set-random \"Alpha 1\" 80 20 )", true);
    EXPECT_EQ(rand(), first);
    size_t i = 0;
    for (ship_subsys *ss = s.subsys_list.next; ss != &s.subsys_list; ss = ss->next, i++) {
        EXPECT_EQ(ss->current_hits, before[i]);
    }
}

TEST_F(SexpHullSubsystemsTest, GuardianThresholds)
{
    const action_row rows[] = {
        {nullptr, "( ship-guardian-threshold 30 \"Alpha 1\" \"Alpha 2\" \"Beta 1\" )",
         [](W &w) {
             EXPECT_EQ(w.ship_named("Alpha 1").ship_guardian_threshold, 30);
             EXPECT_EQ(w.ship_named("Alpha 2").ship_guardian_threshold, 30);
         }},
        {[](W &w) { w.ship_leaves(w.alpha2, 0.5, SEF_DEPARTED); },
         "( ship-guardian-threshold 30 \"Alpha 1\" \"Alpha 2\" )",
         [](W &w) {
             EXPECT_EQ(w.ship_named("Alpha 1").ship_guardian_threshold, 30);
             // A departed ship keeps its threshold of 0, while the other ship in the same list
             // still gets 30.
             EXPECT_EQ(w.ship_named("Alpha 2").ship_guardian_threshold, 0);
         }},
        {nullptr, "( ship-subsys-guardian-threshold 40 \"Alpha 1\" \"Hull\" \"weapon\" )",
         [](W &w) {
             EXPECT_EQ(w.ship_named("Alpha 1").ship_guardian_threshold, 40);
             EXPECT_EQ(w.subsys("Alpha 1", "weapons")->subsys_guardian_threshold, 40);
             EXPECT_EQ(w.subsys("Alpha 1", "engine01")->subsys_guardian_threshold, 0);
         },
         true},
        // Only the exact word is the hull: "hull" names a subsystem, and
        // the ship has none of that name.
        {nullptr, "( ship-subsys-guardian-threshold 40 \"Alpha 1\" \"hull\" \"engine01\" )",
         [](W &w) {
             EXPECT_EQ(w.ship_named("Alpha 1").ship_guardian_threshold, 0);
             // The name without a match does not end the list: the subsystem after it still gets
             // its threshold.
             EXPECT_EQ(w.subsys("Alpha 1", "engine01")->subsys_guardian_threshold, 40);
         },
         true},
        {[](W &w) { w.ship_leaves(w.alpha1, 0.5, SEF_DESTROYED); },
         "( ship-subsys-guardian-threshold 40 \"Alpha 1\" \"Hull\" )",
         [](W &w) { EXPECT_EQ(w.ship_named("Alpha 1").ship_guardian_threshold, 0); }, true},
    };
    run_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpHullSubsystemsTest, JettisonEverythingDocked)
{
    const int hauler = spawn("Test Freighter", "Hauler", {0.0f, 0.0f, 500.0f});
    // The pods sit in three different directions, so one common push could not satisfy them all.
    // The dot product tests direction only: Pod 2 at -40 on x needs a negative x velocity,
    // whatever its speed.
    const vec3d offsets[] = {{0.0f, 40.0f, 0.0f}, {-40.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 60.0f}};
    const char *names[] = {"Pod 1", "Pod 2", "Pod 3"};
    int pods[3];
    for (int i = 0; i < 3; i++) {
        vec3d pos = obj_at(hauler).pos;
        vec3d_add_to(&pos, &offsets[i]);
        pods[i] = spawn("Test Support", names[i], pos);
        dock_link_objects(&obj_at(hauler), i, &obj_at(pods[i]), 0);
    }
    run("( jettison-cargo-delay \"Hauler\" 5 )", true);
    EXPECT_FALSE(obj_is_docked(&obj_at(hauler)));
    // With no cargo named, every docked pod is released, and each release is logged under the
    // hauler's name.
    EXPECT_EQ(log_count(LOG_SHIP_UNDOCKED, "Hauler"), 3);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(names[i]);
        EXPECT_FALSE(obj_is_docked(&obj_at(pods[i])));
        // Each pod is pushed away from the hauler.
        EXPECT_GT(vec3d_dot(&obj_at(pods[i]).phys_info.vel, &offsets[i]), 0.0f);
    }
}

TEST_F(SexpHullSubsystemsTest, JettisonOnlyTheNamedDockedCargo)
{
    const int hauler = spawn("Test Freighter", "Hauler", {0.0f, 0.0f, 500.0f});
    const int pod1 = spawn("Test Support", "Pod 1", {0.0f, 40.0f, 500.0f});
    const int pod2 = spawn("Test Support", "Pod 2", {0.0f, -40.0f, 500.0f});
    dock_link_objects(&obj_at(hauler), 0, &obj_at(pod1), 0);
    dock_link_objects(&obj_at(hauler), 1, &obj_at(pod2), 0);
    // "Alpha 1" is not docked to it and is passed over.
    run("( jettison-cargo-delay \"Hauler\" 0 \"Pod 2\" \"Alpha 1\" )", true);
    EXPECT_TRUE(dock_check_docked_with(&obj_at(hauler), &obj_at(pod1)));
    EXPECT_FALSE(dock_check_docked_with(&obj_at(hauler), &obj_at(pod2)));
    EXPECT_EQ(log_count(LOG_SHIP_UNDOCKED, "Hauler"), 1);
    // Pod 1 is still docked here on purpose, so its link is removed by hand before the test ends.
    dock_unlink_objects(&obj_at(hauler), &obj_at(pod1));
}

TEST_F(SexpHullSubsystemsTest, CargoNoDepleteOnlyOnLargeShips)
{
    const int hauler = spawn("Test Freighter", "Hauler", {0.0f, 0.0f, 500.0f});
    ship_at(hauler).cargo1 = 2;
    run("( cargo-no-deplete \"Hauler\" )", true);
    // The operator adds a flag bit to the cargo number and keeps the number itself: 2 becomes
    // 0x42. Leaving out the second argument acts like 1, and 0 takes the bit away again.
    EXPECT_EQ(ship_at(hauler).cargo1, 2 | 0x40);
    run("( cargo-no-deplete \"Hauler\" 0 )", true);
    EXPECT_EQ(ship_at(hauler).cargo1, 2);
    run("( cargo-no-deplete \"Hauler\" 1 )", true);
    EXPECT_EQ(ship_at(hauler).cargo1, 2 | 0x40);

    // A fighter only warns.
    testutil::WarningRecorder warnings;
    ship_at(alpha1).cargo1 = 2;
    run("( cargo-no-deplete \"Alpha 1\" )");
    // The flag must be refused as well as warned about, so the cargo number stays exactly 2.
    EXPECT_EQ(ship_at(alpha1).cargo1, 2);
    EXPECT_TRUE(warnings.contains("Trying to make non BIG or HUGE ship Alpha 1 with non-depletable cargo."))
        << warnings.joined();
}

TEST_F(SexpHullSubsystemsTest, EveryOperatorHasHelp)
{
    for (int op : {OP_SABOTAGE_SUBSYSTEM, OP_REPAIR_SUBSYSTEM, OP_SET_SUBSYSTEM_STRENGTH, OP_SUBSYS_SET_RANDOM, OP_SHIP_GUARDIAN_THRESHOLD, OP_SHIP_SUBSYS_GUARDIAN_THRESHOLD, OP_JETTISON_CARGO_DELAY, OP_CARGO_NO_DEPLETE}) {
        const char *help = sexp_operator_help_text(op);
        // A missing text must end the test here, since strlen below cannot take a null pointer.
        ASSERT_NE(help, nullptr) << std::hex << op;
        // 40 is more than the length of the longest operator name in the list, so a text holding
        // just the name fails.
        EXPECT_GT(strlen(help), 40u) << std::hex << op;
    }
}

}  // namespace
