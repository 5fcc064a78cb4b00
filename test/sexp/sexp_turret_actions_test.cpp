// Turret, subsystem, glow and AI order actions on our capital ship and
// fighters: the six whole-ship turret switches and their random first-shot
// delays, the named-subsystem switches stopping at an unknown name,
// targetable subsystems, self-destruct, glow maps, waypoint speed caps, the
// good-rearm time, the player's AI switch and AI goals handed over and
// cleared.
#include "sexp/sexp_capital_fixture.h"
#include "sexp/sexp_eval_test_util.h"

#include "ai/aigoals.h"
#include "corvessan2/corvessan2.h"
#include "io/timer.h"
#include "mission/missionlog.h"
#include "sexp/sexp_internal.h"

#include <algorithm>
#include <string>

namespace {

using sexpcapital::capital_row;
using sexpcapital::CapitalWorldTest;
using W = CapitalWorldTest;

using sexpcapital::BF;
using sexpcapital::LK;
using sexpcapital::TG;

// A sentinel in the flag word of a subsystem that is no turret.
const int RADAR_SENTINEL = 0x100;

// Tests here either run one formula and look at the records, or hand a table of rows to the
// capital fixture, each row with an optional preparation, a formula and a function that inspects
// the result.
class SexpTurretActionsTest : public CapitalWorldTest {
protected:
    // Every turret starts with flags and a first-shot stamp 10 s away; the
    // radar carries a sentinel.
    void prime(int flags)
    {
        set_all_turret_flags(flags);
        for (const char *name : sexpcapital::CAPITAL_TURRETS) {
            // 10 seconds lies outside the range of the random delays, so a stamp that was not
            // redrawn can be told from one that was.
            cap_subsys(name)->turret_next_fire_check = timestamp(10000);
        }
        // The extra bit shows up a switch that overwrites the whole word, and the shared starting
        // flags show up one that sets or clears a single bit here.
        cap_subsys("radar01")->turret_flags = RADAR_SENTINEL | flags;
    }
};

// One switch applied to turrets that all start with the same flags, and the flag word each of them
// must end with.
struct all_turrets_case {
    const char *op;
    int start;
    int expected;
    bool delays;  // the first-shot stamps are drawn anew
};

TEST_F(SexpTurretActionsTest, WholeShipTurretSwitchesChangeEveryTurretOnly)
{
    // Each switch touches one flag and leaves the other two: beam-free-all on LK and TG gives BF,
    // LK and TG. The two freeing switches also draw new delays, even when no flag changes, as with
    // turret-free-all from 0. Locking and tagging leave the stamps alone.
    const all_turrets_case cases[] = {
        {"beam-free-all", 0, BF, true},
        {"beam-free-all", LK | TG, BF | LK | TG, true},
        {"beam-lock-all", BF | LK | TG, LK | TG, false},
        {"turret-free-all", BF | LK | TG, BF | TG, true},
        {"turret-free-all", 0, 0, true},
        {"turret-lock-all", 0, LK, false},
        {"turret-lock-all", BF, BF | LK, false},
        {"turret-tagged-only", BF, BF | TG, false},
        {"turret-tagged-clear", BF | LK | TG, BF | LK, false},
    };
    for (const all_turrets_case &c : cases) {
        SCOPED_TRACE(c.op);
        // Starts the row afresh, so that flags and stamps from the switch before cannot pass for
        // this one's result.
        fresh();
        prime(c.start);
        run((std::string("(") + c.op + " \"Capital 1\" )").c_str());
        // One entry for each of the four turrets; a single turret left out fails the comparison.
        EXPECT_EQ(turret_flags(), std::vector<int>(4, c.expected));
        EXPECT_EQ(cap_subsys("radar01")->turret_flags, RADAR_SENTINEL | c.start);
        std::vector<int> delays;
        for (const char *name : sexpcapital::CAPITAL_TURRETS) {
            const int until = timestamp_until(cap_subsys(name)->turret_next_fire_check);
            if (c.delays) {
                // A redrawn delay lies between 50 and 4000 milliseconds, both ends allowed.
                EXPECT_GE(until, 50) << name;
                EXPECT_LE(until, 4000) << name;
            } else {
                // Exact, because the ticker stands still between the priming and this reading.
                EXPECT_EQ(until, 10000) << name;
            }
            delays.push_back(until);
        }
        if (c.delays) {
            // Drawn one by one: the turrets do not all start together.
            EXPECT_NE(std::count(delays.begin(), delays.end(), delays[0]), 4);
        }
    }
}

TEST_F(SexpTurretActionsTest, WholeShipSwitchesOnShipsWithoutTurretsOrNotHere)
{
    // Rows without a preparation count on the turret flags being 0 at the start, so any LK found
    // afterwards was set by the action. The fighter row looks at the first entry of the ship's
    // subsystem list, which would gain BF if the switch took every subsystem for a turret.
    const capital_row rows[] = {
        // A fighter has no turrets: nothing changes, and the action is done.
        {[](W &w) { w.ship_named("Alpha 1").subsys_list.next->turret_flags = 0; }, "( beam-free-all \"Alpha 1\" )",
         [](W &w) { EXPECT_EQ(w.ship_named("Alpha 1").subsys_list.next->turret_flags, 0); }},
        // A ship still to arrive, and a name never heard of.
        {nullptr, "( turret-lock-all \"Beta 1\" )",
         [](W &w) { EXPECT_EQ(w.turret_flags(), std::vector<int>(4, 0)); }},
        {nullptr, "( turret-lock-all \"Nobody\" )", [](W &w) { EXPECT_EQ(w.turret_flags(), std::vector<int>(4, 0)); },
         true},
        // A dying capital counts as gone.
        {[](W &w) { w.capital().flags |= SHIP_DYING; }, "( turret-lock-all \"Capital 1\" )",
         [](W &w) { EXPECT_EQ(w.turret_flags(), std::vector<int>(4, 0)); }},
    };
    run_capital_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpTurretActionsTest, NamedSubsystemSwitchesStopAtTheFirstUnknownName)
{
    // Names are worked through in the order given, and what was done before an unknown name stays
    // done. In the first row turret01 is locked, turret09 stops the action and turret03 keeps 0.
    // In the clearing row turret03 loses TG, then the bogus name saves turret01 from the same.
    const capital_row rows[] = {
        {[](W &w) { w.set_all_turret_flags(0); }, "( turret-lock \"Capital 1\" \"turret01\" \"turret09\" \"turret03\" )",
         [](W &w) { EXPECT_EQ(w.turret_flags(), (std::vector<int>{LK, 0, 0, 0})); }, true},
        {[](W &w) { w.set_all_turret_flags(0); }, "( turret-lock \"Capital 1\" \"turret01\" \"turret03\" )",
         [](W &w) { EXPECT_EQ(w.turret_flags(), (std::vector<int>{LK, 0, LK, 0})); }},
        {[](W &w) { w.set_all_turret_flags(BF | LK); }, "( beam-lock \"Capital 1\" \"turret04\" \"turret02\" )",
         [](W &w) { EXPECT_EQ(w.turret_flags(), (std::vector<int>{BF | LK, LK, BF | LK, LK})); }},
        {[](W &w) { w.set_all_turret_flags(BF); }, "( turret-tagged-specific \"Capital 1\" \"turret02\" \"turret04\" )",
         [](W &w) { EXPECT_EQ(w.turret_flags(), (std::vector<int>{BF, BF | TG, BF, BF | TG})); }},
        {[](W &w) { w.set_all_turret_flags(TG); },
         "( turret-tagged-clear-specific \"Capital 1\" \"turret03\" \"bogus\" \"turret01\" )",
         [](W &w) { EXPECT_EQ(w.turret_flags(), (std::vector<int>{TG, TG, 0, TG})); }, true},
        // Subsystems that are no turrets are changed all the same.
        {[](W &w) { w.cap_subsys("radar01")->turret_flags = 0; }, "( turret-lock \"Capital 1\" \"radar01\" )",
         [](W &w) { EXPECT_EQ(w.cap_subsys("radar01")->turret_flags, LK); }},
        // Names are matched without regard to case.
        {[](W &w) { w.set_all_turret_flags(0); }, "( turret-tagged-specific \"Capital 1\" \"TURRET02\" )",
         [](W &w) { EXPECT_EQ(w.turret_flags(), (std::vector<int>{0, TG, 0, 0})); }, true},
    };
    run_capital_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpTurretActionsTest, TargetableSwitchesPassOverUnknownNames)
{
    // Unlike the turret switches, these two carry on after an unknown name: sensors comes after
    // the bad name and is still changed.
    const capital_row rows[] = {
        {nullptr, "( ship-subsys-untargetable \"Capital 1\" \"engine01\" \"nothing\" \"sensors\" )",
         [](W &w) {
             EXPECT_TRUE(w.cap_subsys("engine01")->flags & SSF_UNTARGETABLE);
             EXPECT_TRUE(w.cap_subsys("sensors")->flags & SSF_UNTARGETABLE);
             // A subsystem that was not named keeps its state.
             EXPECT_FALSE(w.cap_subsys("radar01")->flags & SSF_UNTARGETABLE);
         },
         true},
        {[](W &w) {
             // The second flag is there to show that only the untargetable bit is cleared; the
             // whole flag word is compared afterwards.
             w.cap_subsys("engine01")->flags |= SSF_UNTARGETABLE | SSF_CARGO_REVEALED;
             w.cap_subsys("radar02")->flags |= SSF_UNTARGETABLE;
         },
         "( ship-subsys-targetable \"Capital 1\" \"bogus\" \"engine01\" \"radar02\" )",
         [](W &w) {
             EXPECT_EQ(w.cap_subsys("engine01")->flags, SSF_CARGO_REVEALED);
             EXPECT_EQ(w.cap_subsys("radar02")->flags, 0);
         },
         true},
        // The fighters' own subsystems.
        {nullptr, "( ship-subsys-untargetable \"Alpha 2\" \"weapons\" )",
         [](W &w) { EXPECT_TRUE(w.subsys("Alpha 2", "weapons")->flags & SSF_UNTARGETABLE); }},
    };
    run_capital_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpTurretActionsTest, SelfDestructStopsAtTheFirstShipNotHere)
{
    // "Beta 1" has not arrived: "Alpha 2" goes, "Enemy 1" after it stays.
    run("( self-destruct \"Alpha 2\" \"Beta 1\" \"Enemy 1\" )");
    // The ships ahead of the missing one are not spared: the action works through its list without
    // checking all of it first.
    EXPECT_TRUE(ship_named("Alpha 2").flags & SHIP_DYING);
    // This ship is present and named, so only the stop at "Beta 1" can have saved it.
    EXPECT_FALSE(ship_named("Enemy 1").flags & SHIP_DYING);
    EXPECT_FALSE(ship_named("Alpha 1").flags & SHIP_DYING);
}

TEST_F(SexpTurretActionsTest, SelfDestructOfAShipThatLeftStopsThere)
{
    // The ship is created and deleted again at once, which makes its name one that was in the
    // mission but no longer leads to a ship.
    const int leaver = spawn("Test Fighter", "Leaver", {0.0f, 500.0f, 0.0f});
    obj_delete(leaver);
    // If the name could still be found, the formula would no longer test a ship that is gone, so
    // the test ends here.
    ASSERT_LT(ship_find_by_name("Leaver", 0), 0);
    run("( self-destruct \"Leaver\" \"Enemy 1\" )", true);
    // A departed ship ends the list just as one still to arrive does.
    EXPECT_FALSE(ship_named("Enemy 1").flags & SHIP_DYING);
}

TEST_F(SexpTurretActionsTest, GlowMapsAndWaypointSpeedCaps)
{
    // Caps above 32767 are cut to that value, the largest a signed 16-bit number holds: 40000
    // becomes 32767, and 32767 itself passes unchanged. A negative number such as -5 is stored as
    // -1, while 0 is kept as 0. The rows for -5 and 0 start from 55, so the value found must have
    // been written by the action.
    const capital_row rows[] = {
        {nullptr, "( deactivate-glow-maps \"Capital 1\" \"Alpha 1\" )",
         [](W &w) {
             EXPECT_TRUE(w.capital().flags2 & SHIP2_GLOWMAPS_DISABLED);
             EXPECT_TRUE(w.ship_named("Alpha 1").flags2 & SHIP2_GLOWMAPS_DISABLED);
             // Ships that were not named keep their glow maps.
             EXPECT_FALSE(w.ship_named("Alpha 2").flags2 & SHIP2_GLOWMAPS_DISABLED);
         }},
        // Dying ships count; unknown names are passed over.
        {[](W &w) {
             // The dying flag would make the whole-ship turret switches pass this ship by; the
             // glow map action must still reach it.
             w.capital().flags |= SHIP_DYING;
             // The stealth bit shares the word with the glow map bit and has to survive the
             // clearing.
             w.capital().flags2 |= SHIP2_GLOWMAPS_DISABLED | SHIP2_STEALTH;
         },
         "( activate-glow-maps \"Nobody\" \"Capital 1\" )",
         [](W &w) { EXPECT_EQ(w.capital().flags2 & (SHIP2_GLOWMAPS_DISABLED | SHIP2_STEALTH), SHIP2_STEALTH); },
         true},
        {nullptr, "( cap-waypoint-speed \"Alpha 1\" 40000 )",
         [](W &w) { EXPECT_EQ(Ai_info[w.ship_named("Alpha 1").ai_index].waypoint_speed_cap, 32767); }},
        {nullptr, "( cap-waypoint-speed \"Alpha 1\" 32767 )",
         [](W &w) { EXPECT_EQ(Ai_info[w.ship_named("Alpha 1").ai_index].waypoint_speed_cap, 32767); }},
        {nullptr, "( cap-waypoint-speed \"Alpha 1\" 55 )",
         [](W &w) { EXPECT_EQ(Ai_info[w.ship_named("Alpha 1").ai_index].waypoint_speed_cap, 55); }},
        {[](W &w) { Ai_info[w.ship_named("Alpha 1").ai_index].waypoint_speed_cap = 55; },
         "( cap-waypoint-speed \"Alpha 1\" -5 )",
         [](W &w) { EXPECT_EQ(Ai_info[w.ship_named("Alpha 1").ai_index].waypoint_speed_cap, -1); }, true},
        {[](W &w) { Ai_info[w.ship_named("Alpha 1").ai_index].waypoint_speed_cap = 55; },
         "( cap-waypoint-speed \"Alpha 1\" 0 )",
         [](W &w) { EXPECT_EQ(Ai_info[w.ship_named("Alpha 1").ai_index].waypoint_speed_cap, 0); }},
        {[](W &w) { Ai_info[w.ship_named("Alpha 1").ai_index].waypoint_speed_cap = 55; },
         "( cap-waypoint-speed \"Nobody\" 10 )",
         [](W &w) { EXPECT_EQ(Ai_info[w.ship_named("Alpha 1").ai_index].waypoint_speed_cap, 55); }, true},
    };
    run_capital_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpTurretActionsTest, RearmTimeAndThePlayersAiSwitch)
{
    // The team list and the AI switch are globals that this test changes, so both values are kept
    // here and written back by hand below.
    const int saved_stamp = Iff_list[hostile].ai_rearm_timestamp;
    const int ai_switch_before = player_ai_controlled;
    run("( good-rearm-time \"Hostile\" 12 )");
    // The operator takes seconds and the stamp counts milliseconds: 12 becomes 12000.
    EXPECT_EQ(timestamp_until(Iff_list[hostile].ai_rearm_timestamp), 12000);
    // An unknown team changes no team.
    std::vector<int> stamps;
    // Taken after the first formula, so the 12 seconds just given to the hostile team are part of
    // what must stay unchanged.
    for (int i = 0; i < Num_iffs; i++) {
        stamps.push_back(Iff_list[i].ai_rearm_timestamp);
    }
    run("( good-rearm-time \"Nobody\" 30 )", true);
    for (int i = 0; i < Num_iffs; i++) {
        EXPECT_EQ(Iff_list[i].ai_rearm_timestamp, stamps[i]) << i;
    }
    Iff_list[hostile].ai_rearm_timestamp = saved_stamp;

    player_ai_controlled = 0;
    run("( player-use-ai )");
    EXPECT_EQ(player_ai_controlled, 1);
    // Run a second time to show that the operator sets the switch and does not toggle it.
    run("( player-use-ai )");
    EXPECT_EQ(player_ai_controlled, 1);
    run("( player-not-use-ai )");
    EXPECT_EQ(player_ai_controlled, 0);
    player_ai_controlled = ai_switch_before;
}

// Goals the ship's AI record holds, by target name.
int goals_on(const ai_info &ai, const char *target)
{
    int n = 0;
    for (const ai_goal &g : ai.goals) {
        // The name is tested for null before the comparison, which must not be given a null
        // pointer.
        if (g.mode == GOAL_ATTACK_SHIP && g.target_name && !strcasecmp(g.target_name, target)) {
            n++;
        }
    }
    return n;
}

// Counts goals of every kind. A slot is in use only when neither its mode nor its signature is -1.
int goals_held(const ai_info &ai)
{
    int n = 0;
    for (const ai_goal &g : ai.goals) {
        if (g.mode != -1 && g.signature != -1) {
            n++;
        }
    }
    return n;
}

TEST_F(SexpTurretActionsTest, GoalsAreHandedToTheAiUnevaluatedAndCleared)
{
    // References into the global AI table, so each later look sees what the formulas have done to
    // the records since.
    ai_info &a1 = Ai_info[ship_named("Alpha 1").ai_index];
    ai_info &a2 = Ai_info[ship_named("Alpha 2").ai_index];
    ai_info &cap = Ai_info[capital().ai_index];

    run("( add-ship-goal \"Capital 1\" ( ai-chase \"Enemy 1\" 60 ) )");
    // Stops here on failure, since the loop below checks the goals it finds and would pass without
    // a word if there were none.
    ASSERT_EQ(goals_on(cap, "Enemy 1"), 1);
    for (const ai_goal &g : cap.goals) {
        if (g.mode == GOAL_ATTACK_SHIP) {
            EXPECT_EQ(g.priority, 60);
            // The source tells a goal given to the ship itself from one it received through its
            // wing, which the Alpha goals below must show.
            EXPECT_EQ(g.source, GOAL_SOURCE_MISSION_SHIP);
        }
    }
    // The goal's own node was not evaluated by the formula.
    run("( add-wing-goal \"Alpha\" ( ai-chase \"Enemy 1\" 40 ) )");
    EXPECT_EQ(goals_on(a1, "Enemy 1"), 1);
    // A wing goal is handed to each member, so both Alpha ships hold their own copy.
    EXPECT_EQ(goals_on(a2, "Enemy 1"), 1);
    for (const ai_goal &g : a1.goals) {
        if (g.mode == GOAL_ATTACK_SHIP) {
            EXPECT_EQ(g.source, GOAL_SOURCE_MISSION_WING);
        }
    }
    // The target of the goal gets none, as it does not belong to the wing.
    EXPECT_EQ(goals_on(Ai_info[ship_named("Enemy 1").ai_index], "Enemy 1"), 0);

    // Unknown ships and wings: nothing.
    run("( add-ship-goal \"Nobody\" ( ai-chase \"Alpha 1\" 40 ) )", true);
    run("( add-wing-goal \"Nowing\" ( ai-chase \"Alpha 1\" 40 ) )", true);
    // The goals in the two formulas above aim at "Alpha 1", a target used nowhere else in this
    // test, so goals given earlier cannot blur the count.
    EXPECT_EQ(goals_on(a1, "Alpha 1") + goals_on(a2, "Alpha 1") + goals_on(cap, "Alpha 1"), 0);

    // A dying ship still takes and drops goals.
    capital().flags |= SHIP_DYING;
    // Goal actions accept a dying ship, whereas the whole-ship turret switches treat it as gone.
    // Clearing comes first so that the goal added next is the only one held.
    run("( clear-ship-goals \"Capital 1\" )");
    EXPECT_EQ(goals_held(cap), 0);
    run("( add-ship-goal \"Capital 1\" ( ai-chase \"Enemy 1\" 60 ) )");
    EXPECT_EQ(goals_on(cap, "Enemy 1"), 1);
    // The flag is lifted again so that the remaining steps work with a living capital ship.
    capital().flags &= ~SHIP_DYING;

    // Only the wing's own ships lose their goals; the capital ship's goal, given again just
    // before, has to remain.
    run("( clear-wing-goals \"Alpha\" )");
    EXPECT_EQ(goals_held(a1), 0);
    EXPECT_EQ(goals_held(a2), 0);
    EXPECT_EQ(goals_on(cap, "Enemy 1"), 1);
    // An unknown wing or ship clears nothing, and must not be taken to mean all ships.
    run("( clear-wing-goals \"Nowing\" )", true);
    run("( clear-ship-goals \"Nobody\" )", true);
    EXPECT_EQ(goals_on(cap, "Enemy 1"), 1);
}

TEST_F(SexpTurretActionsTest, HelpRowsForEveryOperator)
{
    // The goal-list operators have none (the AI reads the goals themselves).
    sexptest::expect_help_rows({"beam-free-all", "beam-lock-all", "turret-free-all", "turret-lock-all",
                                "turret-tagged-only", "turret-tagged-clear", "beam-lock", "turret-lock",
                                "turret-tagged-specific", "turret-tagged-clear-specific", "ship-subsys-targetable",
                                "ship-subsys-untargetable", "self-destruct", "activate-glow-maps",
                                "deactivate-glow-maps", "cap-waypoint-speed", "good-rearm-time", "player-use-ai",
                                "player-not-use-ai"});
    for (const char *name : {"add-ship-goal", "add-wing-goal", "clear-ship-goals", "clear-wing-goals"}) {
        const int row = sexp_operator_index(name);
        // The row is used as an index into the operator table next, so a name that is not found
        // has to end the test here.
        ASSERT_GE(row, 0) << name;
        // The operator exists but has no help text, so code that shows help must be ready for a
        // null pointer.
        EXPECT_EQ(sexp_operator_help_text(Sexp_operators[row].value), nullptr) << name;
    }
}

}  // namespace
