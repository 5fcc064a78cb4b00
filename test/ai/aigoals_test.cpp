// AI goals: translation of goal formulas into slots, orders and dynamic
// goals, slot choice, removal, lookups, achievability, the sort order and
// the goal processing that starts behaviours, on the AI test world.
#include "ai/ai_world.h"

#include "ai/aigoals.h"
#include "io/timer.h"
#include "mission/missionlog.h"
#include "model/model.h"
#include "object/object.h"
#include "sexp/sexp.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One argument of a hand-built goal formula.
struct arg {
    // Numbers are held as text too, because that is the form sexp_build_node takes.
    std::string text;
    // Tells a quoted name from a number, which the text alone cannot: "50" could be either.
    int subtype;
};
arg str(const char *t)
{
    return {t, SEXP_SUB_STRING};
}
arg num(int n)
{
    return {std::to_string(n), SEXP_SUB_NUMBER};
}

// Builds ( op args... ) as a list element, as a goal list holds it.
int goal_node(const char *op, const std::vector<arg> &args)
{
    // Nodes link forward through their last parameter, so the list is built from the back. For (
    // ai-chase "Bandit 1" 50 ) the node for 50 comes first with no successor (-1), then "Bandit 1"
    // pointing to it, then the operator pointing to "Bandit 1". With no arguments, rest stays -1.
    int rest = -1;
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
        rest = sexp_build_node(it->text.c_str(), SEXP_NODE_ATOM, it->subtype, -1, rest);
    }
    const int op_node = sexp_build_node(op, SEXP_NODE_ATOM, SEXP_SUB_OPERATOR, -1, rest);
    // The operator chain hangs below a list node that has no successor of its own, so the formula
    // stands as a list of one goal.
    return sexp_build_node("", SEXP_NODE_LIST, SEXP_SUB_LIST, op_node, -1);
}

class AiGoalsTest : public aiworld::AiWorld {
protected:
    void SetUp() override
    {
        // The base world comes first. The name table, the wing count and the mission log are
        // globals, so they are emptied here; otherwise names, wings or logged deaths from an
        // earlier test could decide how a goal is judged. sexp_init has to run before goal_node
        // builds anything.
        AiWorld::SetUp();
        sexp_init();
        Num_ai_goal_target_names = 0;
        Num_wings = 0;
        mission_log_init();
    }
    void TearDown() override
    {
        // The wings are dropped before the base class takes down the world whose ships they refer
        // to.
        Num_wings = 0;
        AiWorld::TearDown();
    }

    int ship_named(const char *cls, const char *name, float z, int team)
    {
        // Ships stand on the z axis, so z alone sets the distances between them. A failed creation
        // is reported but the negative number is still returned.
        const int objnum = world.create_ship(cls, {0.0f, 0.0f, z}, nullptr, team, name);
        EXPECT_GE(objnum, 0);
        return objnum;
    }
    ai_info *aip_of(int objnum) { return world.ai_of(objnum); }

    // A wing of the given ships with waves still to come or not.
    int make_wing(const char *name, const std::vector<int> &objnums, int waves, int wave)
    {
        // Takes the next free wing record; the returned index is what the wing functions and the
        // ships' wingnum use. With waves 2 and wave 1 another wave is still to come, with 1 and 1
        // the last one is here.
        const int w = Num_wings++;
        wing_record &wing = Wings[w];
        memset(&wing, 0, sizeof(wing));
        strcpy(wing.name, name);
        wing.waves = waves;
        wing.wave = wave;
        wing.ships_per_wave = (int)objnums.size();
        wing.arrived_total = (int)objnums.size();
        // Zero from the memset would be a valid ship index, so unused places need an explicit -1.
        for (int i = 0; i < MAX_SHIPS_PER_WING; i++) {
            wing.ships[i] = -1;
        }
        // An empty goal slot is marked by mode -1, not by zero, so clearing the memory alone would
        // leave slots that look taken.
        for (int i = 0; i < MAX_AI_GOALS; i++) {
            wing.ai_goals[i].mode = -1;
            wing.ai_goals[i].signature = -1;
            wing.ai_goals[i].priority = -1;
        }
        for (size_t i = 0; i < objnums.size(); i++) {
            ship *sp = world.ship_of(objnums[i]);
            // The wing stores ship indices, taken from the object's instance, while the tests pass
            // object numbers. The link must also be set the other way, in both the ship and its AI
            // record, or the ship would not count as a wing member everywhere.
            wing.ships[i] = obj_array[objnums[i]].instance;
            sp->wingnum = w;
            Ai_info[sp->ai_index].wing_index = w;
        }
        // Kept apart from the ships array: a wing counts as empty when this is zero, even if the
        // array still names ships.
        wing.present_count = (int)objnums.size();
        return w;
    }
};

// One row of the translation table: a formula to build and the slot contents it must produce.
struct translation_case {
    const char *op;
    std::vector<arg> args;
    int mode;
    const char *target;  // null: none
    // The priority stored in the slot, which can be lower than the one written in the formula.
    int priority;
    // The marker is 99 because -1 and -2 are real expected submodes in the table.
    int submode;  // checked unless 99
};

TEST_F(AiGoalsTest, GoalFormulasTranslateIntoSlots)
{
    const int me = ship_named("Test Fighter", "Alpha 1", 0.0f, friendly_);
    const int foe = ship_named("Test Fighter", "Bandit 1", 1000.0f, hostile_);
    // The ship and the wing must exist before the formulas are translated, since ai-chase and
    // ai-guard accept either kind of name and the goal mode depends on which one it turns out to
    // be.
    make_wing("Bandits", {foe}, 1, 1);
    // The same operator gives different modes by target: ai-chase on "Bandit 1" becomes a ship
    // attack, on "Bandits" a wing attack. Mission priorities are capped at 89, so 150 for ai-guard
    // and 100 for ai-play-dead are both stored as 89. The optional name after the priority of
    // ai-undock is kept as target when given.
    const std::vector<translation_case> cases = {
        {"ai-chase", {str("Bandit 1"), num(50)}, GOAL_ATTACK_SHIP, "Bandit 1", 50, 99},
        {"ai-chase", {str("Bandits"), num(40)}, GOAL_ATTACK_WING, "Bandits", 40, 99},
        {"ai-chase-wing", {str("Bandits"), num(40)}, GOAL_ATTACK_WING, "Bandits", 40, 99},
        {"ai-guard", {str("Bandit 1"), num(150)}, GOAL_GUARD_SHIP, "Bandit 1", 89, 99},
        {"ai-guard", {str("Bandits"), num(20)}, GOAL_GUARD_WING, "Bandits", 20, 99},
        {"ai-evade-ship", {str("Bandit 1"), num(30)}, GOAL_EVADE_SHIP, "Bandit 1", 30, 99},
        {"ai-ignore-new", {str("Bandit 1"), num(30)}, GOAL_IGNORE_SHIP_NEW, "Bandit 1", 30, 99},
        {"ai-warp-out", {num(70)}, GOAL_DEPART, nullptr, 70, 99},
        {"ai-undock", {num(60)}, GOAL_UNDOCK, nullptr, 60, 30},
        {"ai-undock", {num(60), str("Bandit 1")}, GOAL_UNDOCK, "Bandit 1", 60, 30},
        {"ai-dock", {str("Bandit 1"), str("d1"), str("d2"), num(80)}, GOAL_DOCK, "Bandit 1", 80, 21},
        {"ai-waypoints", {str("Path A"), num(10)}, GOAL_WAYPOINTS, "Path A", 10, 99},
        {"ai-waypoints-once", {str("Path A"), num(10)}, GOAL_WAYPOINTS_ONCE, "Path A", 10, 99},
        {"ai-destroy-subsystem", {str("Bandit 1"), str("engine01"), num(55)}, GOAL_ATTACK_SUBSYS, "Bandit 1", 55, 99},
        {"ai-disable-ship", {str("Bandit 1"), num(55)}, GOAL_DISABLE_SHIP, "Bandit 1", 55, -1},
        {"ai-disarm-ship", {str("Bandit 1"), num(55)}, GOAL_DISARM_SHIP, "Bandit 1", 55, -2},
        {"ai-chase-any", {num(5)}, GOAL_ATTACK_ANY, nullptr, 5, 99},
        {"ai-keep-safe-distance", {num(5)}, GOAL_KEEP_SAFE_DIST, nullptr, 5, 99},
        {"ai-play-dead", {num(100)}, GOAL_PLAY_DEAD, nullptr, 89, 99},
    };
    for (const translation_case &c : cases) {
        ai_info *aip = aip_of(me);
        // Clearing first makes each formula land in slot 0, which is the one inspected.
        ai_clear_ship_goals(aip);
        ai_add_ship_goal_sexp(goal_node(c.op, c.args), GOAL_SOURCE_MISSION_SHIP, aip);
        const ai_goal &g = aip->goals[0];
        SCOPED_TRACE(c.op);
        EXPECT_EQ(g.mode, c.mode);
        EXPECT_EQ(g.priority, c.priority);
        EXPECT_EQ(g.source, GOAL_SOURCE_MISSION_SHIP);
        if (c.target) {
            // Fatal, because the string comparison after it needs a name to compare.
            ASSERT_NE(g.target_name, nullptr);
            EXPECT_STREQ(g.target_name, c.target);
            // The pointer and the index must lead to the same entry of the name table.
            EXPECT_STREQ(Ai_goal_target_names[g.target_name_index], c.target);
        } else {
            EXPECT_EQ(g.target_name, nullptr);
        }
        if (c.submode != 99) {
            EXPECT_EQ(g.submode, c.submode);
        }
    }
    // Dock points and subsystem names stay names until resolved.
    ai_info *aip = aip_of(me);
    ai_clear_ship_goals(aip);
    ai_add_ship_goal_sexp(goal_node("ai-dock", {str("Bandit 1"), str("d1"), str("d2"), num(80)}),
                          GOAL_SOURCE_MISSION_SHIP, aip);
    // Until it is resolved, the docker field holds an index into the dock point names, not a point
    // on a model. The two flags checked below would mark it as resolved, so both must still be
    // clear.
    EXPECT_STREQ(ai_dock_point_name(aip->goals[0].docker_point), "d1");
    EXPECT_STREQ(ai_dock_point_name(aip->goals[0].dockee_point), "d2");
    EXPECT_EQ(aip->goals[0].flags & (GOAL_FLAG_DOCKER_POINT_SET | GOAL_FLAG_DOCKEE_POINT_SET), 0);
    // The dock goal still fills slot 0, so this one goes into slot 1.
    ai_add_ship_goal_sexp(goal_node("ai-destroy-subsystem", {str("Bandit 1"), str("engine01"), num(55)}),
                          GOAL_SOURCE_MISSION_SHIP, aip);
    EXPECT_TRUE(aip->goals[1].flags & GOAL_FLAG_SUBSYS_BY_NAME);
    // A subsystem goal reuses the docker point field for its subsystem, and the index then refers
    // to the target name table instead of the dock point names. The flag checked above tells which
    // reading applies.
    EXPECT_STREQ(Ai_goal_target_names[aip->goals[1].docker_point], "engine01");
}

TEST_F(AiGoalsTest, AGoalNamingItsHolderIsDroppedAndSerialsCount)
{
    const int me = ship_named("Test Fighter", "Alpha 1", 0.0f, friendly_);
    ai_info *aip = aip_of(me);
    ai_clear_ship_goals(aip);
    // Only differences from this value are tested, since the counter is not reset between tests.
    const int serial = Ai_goal_serial;
    ai_add_ship_goal_sexp(goal_node("ai-chase", {str("Alpha 1"), num(50)}), GOAL_SOURCE_MISSION_SHIP, aip);
    EXPECT_EQ(aip->goals[0].mode, -1);
    EXPECT_EQ(aip->goals[0].signature, -1);
    // The refused goal still uses up a serial: if the counter stood at 7, the goal on itself
    // consumes 7 and leaves the slot empty, and the next accepted goal is signed 8.
    EXPECT_EQ(Ai_goal_serial, serial + 1);
    // No ship of this name exists, and the goal is accepted all the same: translation does not
    // require the target to be present.
    ai_add_ship_goal_sexp(goal_node("ai-chase", {str("Alpha 2"), num(50)}), GOAL_SOURCE_MISSION_SHIP, aip);
    EXPECT_EQ(aip->goals[0].mode, GOAL_ATTACK_SHIP);
    EXPECT_EQ(aip->goals[0].signature, serial + 1);
}

TEST_F(AiGoalsTest, WingGoalsReachTheWingListOnlyWhileWavesRemainUnlessOrdered)
{
    const int a = ship_named("Test Fighter", "Alpha 1", 0.0f, friendly_);
    const int b = ship_named("Test Fighter", "Alpha 2", 50.0f, friendly_);
    ship_named("Test Fighter", "Bandit 1", 2000.0f, hostile_);
    // Two waves with the first one here, so the goal must also be kept on the wing for ships that
    // arrive later.
    const int w = make_wing("Alpha", {a, b}, 2, 1);
    ai_add_wing_goal_sexp(goal_node("ai-chase", {str("Bandit 1"), num(50)}), GOAL_SOURCE_MISSION_WING, w);
    EXPECT_EQ(aip_of(a)->goals[0].mode, GOAL_ATTACK_SHIP);
    EXPECT_EQ(aip_of(b)->goals[0].mode, GOAL_ATTACK_SHIP);
    EXPECT_EQ(Wings[w].ai_goals[0].mode, GOAL_ATTACK_SHIP);
    EXPECT_EQ(Wings[w].ai_goals[0].source, GOAL_SOURCE_MISSION_WING);

    Wings[w].wave = 2;  // the last wave is here
    ai_add_wing_goal_sexp(goal_node("ai-chase-any", {num(10)}), GOAL_SOURCE_MISSION_WING, w);
    EXPECT_EQ(aip_of(a)->goals[1].mode, GOAL_ATTACK_ANY);
    // With wave equal to waves nobody is left to inherit the goal, so a mission goal goes to the
    // present ships only.
    EXPECT_EQ(Wings[w].ai_goals[1].mode, -1);

    // An order is stored on the wing even during the last wave, unlike the mission goal before it.
    ai_add_wing_goal_order(GOAL_SOURCE_ORDER_WING, GOAL_ATTACK_SHIP, 0, "Bandit 1", w);
    // The slots differ between the lists: each ship already holds the chase and the chase-any, so
    // the order is in slot 2, while the wing skipped the chase-any and has it in slot 1.
    EXPECT_EQ(aip_of(b)->goals[2].priority, 95);
    EXPECT_EQ(Wings[w].ai_goals[1].mode, GOAL_ATTACK_SHIP);
    EXPECT_EQ(Wings[w].ai_goals[1].priority, 95);

    // Clearing has to reach both places, the wing's own list and the lists of its member ships.
    ai_clear_wing_goals(w);
    for (int i = 0; i < MAX_AI_GOALS; i++) {
        EXPECT_EQ(aip_of(a)->goals[i].mode, -1);
        EXPECT_EQ(Wings[w].ai_goals[i].mode, -1);
    }
}

TEST_F(AiGoalsTest, OrderPrioritiesAndDepartAndWeaponFields)
{
    const int me = ship_named("Test Fighter", "Alpha 1", 0.0f, friendly_);
    ai_info *aip = aip_of(me);
    ai_clear_ship_goals(aip);
    // Orders carry no priority; it is derived from source and mode. An attack ordered to the ship
    // gets 100 and a guard ordered to the wing 95, while staying near and keeping a safe distance
    // get 10 from either source.
    ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, GOAL_ATTACK_SHIP, 0, "Bandit 1", aip);
    ai_add_ship_goal_order(GOAL_SOURCE_ORDER_WING, GOAL_GUARD_SHIP, 0, "Bandit 1", aip);
    ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, GOAL_STAY_NEAR_SHIP, 0, "Bandit 1", aip);
    ai_add_ship_goal_order(GOAL_SOURCE_ORDER_WING, GOAL_KEEP_SAFE_DIST, 0, nullptr, aip);
    // For a departure the number passed with the order, here 7, is stored as the waypoint index
    // rather than the submode.
    ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, GOAL_DEPART, 7, nullptr, aip);
    EXPECT_EQ(aip->goals[0].priority, 100);
    EXPECT_EQ(aip->goals[1].priority, 95);
    EXPECT_EQ(aip->goals[2].priority, 10);
    EXPECT_EQ(aip->goals[3].priority, 10);
    EXPECT_EQ(aip->goals[4].wp_index, 7);
    EXPECT_EQ(aip->goals[3].target_name, nullptr);
}

TEST_F(AiGoalsTest, AFullListReplacesTheOldestGoalThatIsNotActive)
{
    const int me = ship_named("Test Fighter", "Alpha 1", 0.0f, friendly_);
    ai_info *aip = aip_of(me);
    ai_clear_ship_goals(aip);
    // Ages are out of slot order on purpose, so that neither the first nor the last slot is the
    // right answer by chance. A smaller time means an older goal.
    const fix times[MAX_AI_GOALS] = {F1_0 * 5, F1_0 * 1, F1_0 * 3, F1_0 * 1, F1_0 * 4};
    for (int i = 0; i < MAX_AI_GOALS; i++) {
        aip->goals[i].mode = GOAL_ATTACK_ANY;
        aip->goals[i].priority = 10;
        aip->goals[i].time = times[i];
        // Signatures rise with the slot number and so disagree with the ages; the choice must
        // follow the times.
        aip->goals[i].signature = 100 + i;
    }
    // Slots 1 and 3 tie for oldest: the lower index goes.
    aip->active_goal_index = 0;
    ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, GOAL_KEEP_SAFE_DIST, 0, nullptr, aip);
    EXPECT_EQ(aip->goals[1].mode, GOAL_KEEP_SAFE_DIST);
    EXPECT_EQ(aip->goals[3].mode, GOAL_ATTACK_ANY);
    // The active goal is never the one replaced, even when oldest.
    aip->goals[1].time = F1_0 * 9;
    aip->goals[0].time = 0;
    aip->goals[3].time = F1_0 * 2;
    ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, GOAL_STAY_STILL, 0, nullptr, aip);
    EXPECT_EQ(aip->goals[0].mode, GOAL_ATTACK_ANY);
    EXPECT_EQ(aip->goals[3].mode, GOAL_STAY_STILL);

    // Copying into a full list drops the goal with a warning.
    ai_goal extra = aip->goals[2];
    extra.mode = GOAL_PLAY_DEAD;
    // Counted beforehand so that only a warning raised by the copy itself satisfies the last
    // check. Unlike an order, a copied goal does not push out an older one.
    const size_t warned = world.warnings().messages().size();
    ai_goal_copy_to_ship(&extra, aip);
    for (int i = 0; i < MAX_AI_GOALS; i++) {
        EXPECT_NE(aip->goals[i].mode, GOAL_PLAY_DEAD);
    }
    EXPECT_GT(world.warnings().messages().size(), warned);
}

TEST_F(AiGoalsTest, FullNamePoolsRefuseTheGoalAndKeepTheSlot)
{
    const int me = ship_named("Test Fighter", "Alpha 1", 0.0f, friendly_);
    ai_info *aip = aip_of(me);
    ai_clear_ship_goals(aip);
    // Raising the count to its limit makes the table look full without storing any names. Both
    // ways in, formula and order, must then leave the slot empty instead of half filled.
    Num_ai_goal_target_names = MAX_AI_GOAL_NAMES;
    ai_add_ship_goal_sexp(goal_node("ai-chase", {str("Nobody New"), num(50)}), GOAL_SOURCE_MISSION_SHIP, aip);
    EXPECT_EQ(aip->goals[0].mode, -1);
    ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, GOAL_ATTACK_SHIP, 0, "Nobody New", aip);
    EXPECT_EQ(aip->goals[0].mode, -1);
    // Room for target names again, so that the dock goal below can only be refused on account of
    // its dock points.
    Num_ai_goal_target_names = 0;

    // This count is not reset in SetUp, so it is put back by hand at the end.
    const int saved = Num_dock_point_names;
    Num_dock_point_names = MAX_DOCK_POINT_NAMES;
    // The dock point names are used nowhere else in these tests, so each would need a new entry in
    // the full table.
    ai_add_ship_goal_sexp(goal_node("ai-dock", {str("Bandit 1"), str("new point a"), str("new point b"), num(80)}),
                          GOAL_SOURCE_MISSION_SHIP, aip);
    EXPECT_EQ(aip->goals[0].mode, -1);
    Num_dock_point_names = saved;
}

TEST_F(AiGoalsTest, RemovalOperations)
{
    const int a = ship_named("Test Fighter", "Alpha 1", 0.0f, friendly_);
    const int b = ship_named("Test Fighter", "Alpha 2", 50.0f, friendly_);
    const int w = make_wing("Alpha", {a, b}, 1, 1);
    // Puts the guard goal into slot 0 of both ships and of the wing; the order that follows takes
    // slot 1 of the first ship only.
    ai_add_wing_goal_order(GOAL_SOURCE_ORDER_WING, GOAL_GUARD_SHIP, 0, "Carrier", w);
    ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, GOAL_ATTACK_ANY, 0, nullptr, aip_of(a));
    ai_info *aip = aip_of(a);
    // Clearing the slot that is active must also reset the active index, or it would point at an
    // empty slot.
    aip->active_goal_index = 1;
    ai_goal_clear_slot(aip, 1);
    EXPECT_EQ(aip->goals[1].mode, -1);
    EXPECT_EQ(aip->active_goal_index, GOAL_NO_ACTIVE);

    // The reserved index survives a finished behaviour.
    aip->active_goal_index = GOAL_ACTIVE_RESERVED;
    ai_active_goal_done(aip);
    EXPECT_EQ(aip->active_goal_index, GOAL_ACTIVE_RESERVED);
    aip->active_goal_index = 0;
    // With a real slot active, finishing removes the goal as well as the index. The first ship has
    // now lost its guard goal, so the wing withdrawal further down is judged by the second ship.
    ai_active_goal_done(aip);
    EXPECT_EQ(aip->goals[0].mode, -1);
    EXPECT_EQ(aip->active_goal_index, GOAL_NO_ACTIVE);

    // One ship completing the wing goal withdraws it from all (name case ignored).
    ai_goal done = Wings[w].ai_goals[0];
    done.target_name = "CARRIER";
    ai_wing_goal_withdraw(w, &done);
    EXPECT_EQ(aip_of(b)->goals[0].mode, -1);
    EXPECT_EQ(Wings[w].ai_goals[0].mode, -1);
}

TEST_F(AiGoalsTest, TextsAndSubsystemTypes)
{
    // Different goal numbers may share a text, and some texts end in a blank while "waypoints"
    // does not.
    EXPECT_STREQ(ai_goal_text(1), "attack ");
    EXPECT_STREQ(ai_goal_text(9), "attack ");
    EXPECT_STREQ(ai_goal_text(4), "waypoints");
    EXPECT_STREQ(ai_goal_text(19), "rearm ");
    // Numbers without a text give null, not an empty string, so callers have to check before
    // printing.
    EXPECT_EQ(ai_goal_text(5), nullptr);
    EXPECT_EQ(ai_goal_text(0), nullptr);

    // Matching is not uniform across the types: "Engine01" is unknown although "engine01" is an
    // engine, yet "WEAPONS" is recognised. "radar turret" counts as radar and not as turret, and
    // "my weapons" shows that containing the word is not enough.
    const struct {
        const char *name;
        int type;
    } names[] = {
        {"engine01", SUBSYSTEM_ENGINE},     {"Engine01", SUBSYSTEM_UNKNOWN},   {"radar turret", SUBSYSTEM_RADAR},
        {"turret05", SUBSYSTEM_TURRET},     {"navigation", SUBSYSTEM_NAVIGATION},
        {"Communications", SUBSYSTEM_COMMUNICATION}, {"WEAPONS", SUBSYSTEM_WEAPONS},
        {"sensors", SUBSYSTEM_SENSORS},     {"Solar panel", SUBSYSTEM_SOLAR},  {"gas collector", SUBSYSTEM_GAS_COLLECT},
        {"activator", SUBSYSTEM_ACTIVATION}, {"my weapons", SUBSYSTEM_UNKNOWN},
    };
    for (const auto &n : names) {
        // The name is added to the message because all rows share this one check.
        EXPECT_EQ(ai_subsystem_type_from_name(n.name), n.type) << n.name;
    }
}

TEST_F(AiGoalsTest, SortOrder)
{
    ai_goal a{}, b{};
    a.mode = b.mode = GOAL_ATTACK_ANY;
    a.priority = 50;
    b.priority = 60;
    // As with other sort callbacks, a positive result puts the second goal first: 60 beats 50.
    EXPECT_GT(ai_goal_order_compare(&a, &b), 0);
    // Urgency outweighs priority, so the goal at 50 now leads.
    a.flags = GOAL_FLAG_URGENT;
    EXPECT_LT(ai_goal_order_compare(&a, &b), 0);
    // Being on hold outweighs urgency in turn. The goal still carries both flags and falls behind
    // again.
    a.flags |= GOAL_FLAG_ON_HOLD;
    EXPECT_GT(ai_goal_order_compare(&a, &b), 0);
    a.flags = 0;
    a.priority = 60;
    // At equal priority the later goal wins: time 10 goes ahead of time 5.
    a.time = 10;
    b.time = 5;
    EXPECT_LT(ai_goal_order_compare(&a, &b), 0);
    b.time = 10;
    EXPECT_EQ(ai_goal_order_compare(&a, &b), 0);
    // An empty slot sorts behind a filled one.
    b.mode = -1;
    // The other goal has no flags and priority 60, so only the empty slot decides this comparison.
    b.priority = -1;
    EXPECT_LT(ai_goal_order_compare(&a, &b), 0);
}

TEST_F(AiGoalsTest, AchievabilityByGoalKindAndTargetState)
{
    const int me = ship_named("Test Fighter", "Alpha 1", 0.0f, friendly_);
    ship_named("Test Fighter", "Bandit 1", 2000.0f, hostile_);
    ai_goal g{};
    // The goal lives outside the lambda and is captured by reference, so a test can look at flags
    // that the call has set on it. It is rebuilt on each call, which keeps flags of one check out
    // of the next.
    auto check = [&](int mode, const char *name) {
        g = ai_goal{};
        g.mode = mode;
        g.target_name = name ? ai_goal_name_store(name, &g.target_name_index) : nullptr;
        // Zero from the fresh goal would be a valid waypoint index; -1 says that no path has been
        // found yet.
        g.wp_index = -1;
        g.priority = 50;
        return ai_goal_achievable(me, &g);
    };
    EXPECT_EQ(check(GOAL_ATTACK_ANY, nullptr), AI_GOAL_ACHIEVABLE);
    EXPECT_EQ(check(GOAL_ATTACK_SHIP, "Bandit 1"), AI_GOAL_ACHIEVABLE);
    // An attack or guard target that is neither present nor logged may still arrive, so the answer
    // is left open. Forming on an absent ship is ruled out at once, as is a waypoint path that
    // does not exist.
    EXPECT_EQ(check(GOAL_ATTACK_SHIP, "Nobody"), AI_GOAL_NOT_KNOWN);
    EXPECT_EQ(check(GOAL_GUARD_SHIP, "Nobody"), AI_GOAL_NOT_KNOWN);
    EXPECT_EQ(check(GOAL_FORM_ON_WING, "Nobody"), AI_GOAL_NOT_ACHIEVABLE);
    EXPECT_EQ(check(GOAL_FORM_ON_WING, "Bandit 1"), AI_GOAL_ACHIEVABLE);
    // Judging a form-on goal has a side effect: it marks the goal urgent, which lets it sort ahead
    // of goals with a higher priority.
    EXPECT_TRUE(g.flags & GOAL_FLAG_URGENT);
    EXPECT_EQ(check(GOAL_WAYPOINTS, "No Such Path"), AI_GOAL_NOT_ACHIEVABLE);
    EXPECT_EQ(check(GOAL_ATTACK_WING, "No Wing"), AI_GOAL_NOT_KNOWN);
    EXPECT_EQ(check(GOAL_UNDOCK, nullptr), AI_GOAL_ACHIEVABLE);

    // The log: a destroyed ship makes a chase impossible, a departed one fulfilled.
    mission_log_add_entry(LOG_SHIP_DESTROYED, "Dead Guy", nullptr, 0);
    mission_log_add_entry(LOG_SHIP_DEPARTED, "Gone Guy", nullptr, 0);
    EXPECT_EQ(check(GOAL_ATTACK_SHIP, "Dead Guy"), AI_GOAL_NOT_ACHIEVABLE);
    EXPECT_EQ(check(GOAL_ATTACK_SHIP, "Gone Guy"), AI_GOAL_SATISFIED);
    EXPECT_EQ(check(GOAL_GUARD_SHIP, "Gone Guy"), AI_GOAL_SATISFIED);
}

TEST_F(AiGoalsTest, ProcessingStartsTheBestGoalAndHoldsTheUnreachable)
{
    const int me = ship_named("Test Fighter", "Alpha 1", 0.0f, friendly_);
    const int foe = ship_named("Test Fighter", "Bandit 1", 2000.0f, hostile_);
    ai_info *aip = aip_of(me);
    ai_clear_ship_goals(aip);
    // The unreachable chase has the higher priority, 80 against 50, and is added first, so it
    // would lead if priority or slot order alone decided.
    ai_add_ship_goal_sexp(goal_node("ai-chase", {str("Nobody"), num(80)}), GOAL_SOURCE_MISSION_SHIP, aip);
    ai_add_ship_goal_sexp(goal_node("ai-chase", {str("Bandit 1"), num(50)}), GOAL_SOURCE_MISSION_SHIP, aip);
    // Makes retargeting due at once, so an unexpired timer cannot keep the chase from taking its
    // target.
    aip->retarget_stamp = timestamp(0);
    ai_goals_process(me, aip);
    // The held goal sorts behind; the chase runs.
    EXPECT_EQ(aip->goals[0].mode, GOAL_ATTACK_SHIP);
    EXPECT_STREQ(aip->goals[0].target_name, "Bandit 1");
    EXPECT_TRUE(aip->goals[1].flags & GOAL_FLAG_ON_HOLD);
    EXPECT_EQ(aip->active_goal_index, 0);
    EXPECT_EQ(aip->mode, AI_MODE_CHASE);
    EXPECT_EQ(aip->target_obj, foe);

    // A newer goal of equal priority takes over.
    world.step(1);
    ai_add_ship_goal_sexp(goal_node("ai-keep-safe-distance", {num(50)}), GOAL_SOURCE_MISSION_SHIP, aip);
    ai_goals_process(me, aip);
    EXPECT_EQ(aip->goals[0].mode, GOAL_KEEP_SAFE_DIST);
    EXPECT_EQ(aip->mode, AI_MODE_SAFETY);

    // Every goal on hold: mode None and no default behaviour.
    ai_clear_ship_goals(aip);
    ai_add_ship_goal_sexp(goal_node("ai-chase", {str("Nobody"), num(80)}), GOAL_SOURCE_MISSION_SHIP, aip);
    ai_goals_process(me, aip);
    EXPECT_EQ(aip->mode, AI_MODE_NONE);
    EXPECT_TRUE(aip->goals[0].flags & GOAL_FLAG_ON_HOLD);

    // Bay emergence leaves the goals alone.
    aip->mode = AI_MODE_BAY_EMERGE;
    // The flag is cleared by hand because "Nobody" is still missing: normal processing would set
    // it again, so finding it clear afterwards shows that the goals were not touched.
    aip->goals[0].flags &= ~GOAL_FLAG_ON_HOLD;
    ai_goals_process(me, aip);
    EXPECT_FALSE(aip->goals[0].flags & GOAL_FLAG_ON_HOLD);
}

TEST_F(AiGoalsTest, AnIgnoreGoalRunsAtOnceAndPurgesAttacksOnItsShip)
{
    const int me = ship_named("Test Fighter", "Alpha 1", 0.0f, friendly_);
    const int other = ship_named("Test Fighter", "Alpha 2", 100.0f, friendly_);
    const int foe = ship_named("Test Fighter", "Bandit 1", 2000.0f, hostile_);
    ai_info *aip = aip_of(me);
    ai_clear_ship_goals(aip);
    // Both lists start empty, so the chase and the ignore goal are each in slot 0 of their own
    // ship.
    ai_clear_ship_goals(aip_of(other));
    ai_add_ship_goal_sexp(goal_node("ai-chase", {str("Bandit 1"), num(50)}), GOAL_SOURCE_MISSION_SHIP,
                          aip_of(other));
    ai_add_ship_goal_sexp(goal_node("ai-ignore", {str("Bandit 1"), num(10)}), GOAL_SOURCE_MISSION_SHIP, aip);
    ai_goals_process(me, aip);
    // An ignore goal does not stay in the list as an active goal would. Its slot is freed in the
    // same pass and the effect lives on in ignore_obj, without an expiry.
    EXPECT_EQ(aip->goals[0].mode, -1);
    EXPECT_EQ(aip->ignore_obj, foe);
    EXPECT_FALSE(aip->flags & AI_FLAG_IGNORE_EXPIRES);
    EXPECT_TRUE(obj_array[foe].flags & OBJ_FLAG_PROTECTED);
    // The other ship's attack is only marked here. It disappears when that ship's own goals are
    // processed, which is why the second call is needed.
    EXPECT_TRUE(aip_of(other)->goals[0].flags & GOAL_FLAG_PURGE);
    ai_goals_process(other, aip_of(other));
    EXPECT_EQ(aip_of(other)->goals[0].mode, -1);
}

TEST_F(AiGoalsTest, TheNewIgnoreListDropsItsOldestEntry)
{
    const int me = ship_named("Test Fighter", "Alpha 1", 0.0f, friendly_);
    std::vector<int> foes;
    // Eight enemies, one more than the list is expected to hold, so exactly one entry has to give
    // way.
    for (int i = 0; i < 8; i++) {
        const std::string name = "Bandit " + std::to_string(i + 1);
        foes.push_back(ship_named("Test Fighter", name.c_str(), 1000.0f + 100.0f * (float)i, hostile_));
    }
    ai_info *aip = aip_of(me);
    for (int i = 0; i < 8; i++) {
        ai_start_ignore(&obj_array[me], &obj_array[foes[i]], 100, 1);
    }
    // After the eighth call the first enemy is gone and the rest have moved down one place: entry
    // 0 holds Bandit 2, and the last entry Bandit 8.
    for (int i = 0; i < MAX_IGNORE_NEW_OBJECTS; i++) {
        EXPECT_EQ(aip->ignore_list_obj[i], foes[i + 1]);
    }
    // Again the same one: nothing changes.
    ai_start_ignore(&obj_array[me], &obj_array[foes[7]], 100, 1);
    // Bandit 8 is already listed. Adding it twice would have pushed out Bandit 2, which must still
    // be first.
    EXPECT_EQ(aip->ignore_list_obj[0], foes[1]);
}

TEST_F(AiGoalsTest, StartersSetTheirModesAndFields)
{
    const int me = ship_named("Test Fighter", "Alpha 1", 0.0f, friendly_);
    const int pal = ship_named("Test Fighter", "Alpha 2", 300.0f, friendly_);
    const int foe = ship_named("Test Fighter", "Bandit 1", 2000.0f, hostile_);
    object *self = &obj_array[me];
    ai_info *aip = aip_of(me);

    // The arguments are the path and whether to repeat it.
    ai_start_waypoints(self, 2, 1);
    EXPECT_EQ(aip->mode, AI_MODE_WAYPOINTS);
    EXPECT_EQ(aip->waypoint_list, 2);
    EXPECT_TRUE(aip->flags & AI_FLAG_WING_FORMATION);
    // Simulates progress along the path. Starting the same path again must keep the position,
    // while a switch to another path starts from its first point.
    aip->waypoint_index = 3;
    ai_start_waypoints(self, 2, 1);
    EXPECT_EQ(aip->waypoint_index, 3);
    ai_start_waypoints(self, 1, 0);
    EXPECT_EQ(aip->waypoint_index, 0);
    EXPECT_EQ(aip->waypoint_repeat, 0);

    // Without a target the station point is derived from the ship itself, 100 units further along
    // z.
    ai_start_stay_still(self, nullptr);
    EXPECT_EQ(aip->mode, AI_MODE_STILL);
    EXPECT_NEAR(aip->station_point.z, self->pos.z + 100.0f, 1e-3f);

    ai_start_stay_near(self, &obj_array[pal], 300.0f);
    EXPECT_EQ(aip->mode, AI_MODE_STAY_NEAR);
    EXPECT_EQ(aip->goal_obj, pal);
    EXPECT_FLOAT_EQ(aip->stay_near_range, 300.0f);

    ai_start_keep_safe_distance(self);
    EXPECT_EQ(aip->mode, AI_MODE_SAFETY);
    EXPECT_EQ(aip->submode, SAFETY_SUB_PICK_SPOT);

    ai_start_guard_ship(self, &obj_array[pal]);
    EXPECT_EQ(aip->mode, AI_MODE_GUARD);
    EXPECT_EQ(aip->submode, 104);
    EXPECT_EQ(aip->guard_obj, pal);
    // The charge belongs to no wing, so only the ship is recorded.
    EXPECT_EQ(aip->guard_wing, -1);
    // Radii of 11-ish: d = (r1 + r2) * 5 + 50 > 300 gives 1.25 r; either way it is
    // along the line from the charge to the guard.
    EXPECT_GT(vec3d_mag(&aip->guard_offset), 0.0f);
    // The guard stands at z 0 and its charge at z 300, so the offset from charge to guard points
    // down the axis.
    EXPECT_LT(aip->guard_offset.z, 0.0f);

    ai_start_evade_ship(self, &obj_array[foe]);
    EXPECT_EQ(aip->mode, AI_MODE_EVADE);

    // This starter takes a ship index, unlike its neighbours, which take an object; target_obj
    // must still end up as an object number.
    ai_start_fly_to_ship(self, obj_array[pal].instance);
    EXPECT_EQ(aip->mode, AI_MODE_FLY_TO_SHIP);
    EXPECT_EQ(aip->target_obj, pal);

    // Cleared first, so that finding the flag set afterwards is the work of the starter.
    aip->flags &= ~AI_FLAG_OBJECT_FORMATION;
    ai_start_form_on_wing(self, &obj_array[pal]);
    EXPECT_TRUE(aip->flags & AI_FLAG_OBJECT_FORMATION);
    EXPECT_FALSE(aip->flags & AI_FLAG_WING_FORMATION);
    EXPECT_EQ(aip->goal_obj, pal);
}

TEST_F(AiGoalsTest, GuardingAShipOfAnotherWingGuardsItsLeaderAndAnEmptyWingNothing)
{
    const int me = ship_named("Test Fighter", "Alpha 1", 0.0f, friendly_);
    const int lead = ship_named("Test Fighter", "Beta 1", 300.0f, friendly_);
    const int second = ship_named("Test Fighter", "Beta 2", 350.0f, friendly_);
    const int w = make_wing("Beta", {lead, second}, 1, 1);
    ai_info *aip = aip_of(me);
    // The guard is asked to protect the second ship, but since that ship is in another wing, the
    // whole wing becomes the charge and its first ship the object to stay with.
    ai_start_guard_ship(&obj_array[me], &obj_array[second]);
    EXPECT_EQ(aip->mode, AI_MODE_GUARD);
    EXPECT_EQ(aip->guard_wing, w);
    EXPECT_EQ(aip->guard_obj, lead);

    // Only the count is zeroed, the ships array still names both. The old guard must then be wiped
    // from both fields, or the ship would go on guarding Beta 1.
    Wings[w].present_count = 0;
    ai_start_guard_wing(&obj_array[me], w);
    EXPECT_EQ(aip->mode, AI_MODE_NONE);
    EXPECT_EQ(aip->guard_obj, -1);
    EXPECT_EQ(aip->guard_wing, -1);
}

TEST_F(AiGoalsTest, FormOnLeaderGoalsGoToTheOtherShipsOfANewWing)
{
    const int a = ship_named("Test Fighter", "Alpha 1", 0.0f, friendly_);
    const int b = ship_named("Test Fighter", "Alpha 2", 50.0f, friendly_);
    const int c = ship_named("Test Fighter", "Alpha 3", 100.0f, friendly_);
    const int w = make_wing("Alpha", {a, b, c}, 1, 1);
    ai_clear_ship_goals(aip_of(a));
    ai_clear_ship_goals(aip_of(b));
    ai_clear_ship_goals(aip_of(c));
    // Gives the third ship a goal of its own, which the call below must leave alone.
    ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, GOAL_ATTACK_ANY, 0, nullptr, aip_of(c));
    ai_wing_form_on_leader(w);
    // The first ship is the leader and gets no goal to form on itself.
    EXPECT_EQ(aip_of(a)->goals[0].mode, -1);
    EXPECT_EQ(aip_of(b)->goals[0].mode, GOAL_FORM_ON_WING);
    EXPECT_STREQ(aip_of(b)->goals[0].target_name, "Alpha 1");
    EXPECT_EQ(aip_of(b)->goals[0].priority, 100);
    EXPECT_EQ(aip_of(b)->goals[0].source, GOAL_SOURCE_ORDER_SHIP);
    EXPECT_EQ(aip_of(c)->goals[0].mode, GOAL_ATTACK_ANY);

    // Processing: the form-on goal leads, clears the list and flies in formation.
    ai_goals_process(b, aip_of(b));
    EXPECT_TRUE(aip_of(b)->flags & AI_FLAG_OBJECT_FORMATION);
    EXPECT_EQ(aip_of(b)->goal_obj, a);
    // The goal has served its purpose once the formation flag and goal_obj are set. The ship stays
    // in formation through those, not through an entry in its list.
    EXPECT_EQ(aip_of(b)->goals[0].mode, -1);
}

TEST_F(AiGoalsTest, DefaultBehaviourByClass)
{
    const int fighter = ship_named("Test Fighter", "Alpha 1", 0.0f, friendly_);
    const int support = ship_named("Test Support", "Support 1", 100.0f, friendly_);
    const int buoy = ship_named("Test Buoy", "Buoy 1", 200.0f, friendly_);
    const int foe = ship_named("Test Fighter", "Bandit 1", 500.0f, hostile_);
    ai_info *f = aip_of(fighter);
    // The enemy search is due now: the fighter takes the nearest enemy.
    f->enemy_search_stamp = timestamp(0);
    f->retarget_stamp = timestamp(0);
    ai_default_behaviour(&obj_array[fighter]);
    EXPECT_EQ(f->mode, AI_MODE_CHASE);
    EXPECT_EQ(f->submode, CHASE_SUB_ATTACK);
    // Default behaviour is not a goal, so the fighter can be chasing while no slot is active.
    EXPECT_EQ(f->active_goal_index, GOAL_NO_ACTIVE);
    EXPECT_EQ(f->target_obj, foe);
    // Set beforehand to show that falling back to the default also ends a rearming job.
    aip_of(support)->flags |= AI_FLAG_REARMING_OTHER;
    ai_default_behaviour(&obj_array[support]);
    EXPECT_EQ(aip_of(support)->mode, AI_MODE_SAFETY);
    EXPECT_EQ(aip_of(support)->submode, SAFETY_SUB_PICK_SPOT);
    EXPECT_FALSE(aip_of(support)->flags & AI_FLAG_REARMING_OTHER);
    // The same call on a buoy starts nothing: the class of the ship decides what its default is.
    ai_default_behaviour(&obj_array[buoy]);
    EXPECT_EQ(aip_of(buoy)->mode, AI_MODE_NONE);
}

}  // namespace

// ------------------------------------------------------------ in flight

class AiGoalsFlightTest : public AiGoalsTest {
protected:
    // Asks by name rather than object number, since a number could be given to another object once
    // the ship is gone.
    bool present(const char *name) { return ship_find_by_name(name, 0) >= 0; }
};

TEST_F(AiGoalsFlightTest, AWingOrderedToAttackAShipChasesItAndMovesOnWhenItDies)
{
    const int a = ship_named("Test Fighter", "Alpha 1", 0.0f, friendly_);
    const int b = ship_named("Test Fighter", "Alpha 2", 60.0f, friendly_);
    const int c = ship_named("Test Fighter", "Alpha 3", 120.0f, friendly_);
    const int bandit = ship_named("Test Fighter", "Bandit 1", 3000.0f, hostile_);
    const int w = make_wing("Alpha", {a, b, c}, 1, 1);
    const std::vector<int> wing = {a, b, c};
    for (int s : wing) {
        ai_clear_ship_goals(aip_of(s));
    }
    // The low-priority order waits behind the attack.
    ai_add_wing_goal_order(GOAL_SOURCE_ORDER_WING, GOAL_KEEP_SAFE_DIST, 0, nullptr, w);
    ai_add_wing_goal_order(GOAL_SOURCE_ORDER_WING, GOAL_ATTACK_SHIP, 0, "Bandit 1", w);
    world.step(2);
    for (int s : wing) {
        SCOPED_TRACE(world.ship_of(s)->ship_name);
        const ai_info *aip = aip_of(s);
        // Fatal, because the checks below read slot 0 as the goal in progress.
        ASSERT_EQ(aip->active_goal_index, 0);
        EXPECT_EQ(aip->goals[0].mode, GOAL_ATTACK_SHIP);
        EXPECT_EQ(aip->goals[0].priority, 95);
        EXPECT_EQ(aip->mode, AI_MODE_CHASE);
        EXPECT_EQ(aip->target_obj, bandit);
    }

    ship_self_destruct(world.obj(bandit));
    // Death may take many frames. The loop stops as soon as the ship is gone and gives up after 60
    // * 30 = 1800 steps, which the next assertion reports.
    for (int i = 0; i < 60 * 30 && present("Bandit 1"); i++) {
        world.step(1);
    }
    ASSERT_FALSE(present("Bandit 1"));
    // Gives each ship a chance to process its goals after the loss, drop the attack and start the
    // one that waited.
    world.step(2);
    for (int s : wing) {
        SCOPED_TRACE(world.ship_of(s)->ship_name);
        const ai_info *aip = aip_of(s);
        EXPECT_EQ(aip->goals[0].mode, GOAL_KEEP_SAFE_DIST);
        EXPECT_EQ(aip->active_goal_index, 0);
        EXPECT_EQ(aip->mode, AI_MODE_SAFETY);
        // The attack must be gone entirely, since a target known to be destroyed cannot come back
        // and the goal is not worth holding.
        for (int i = 1; i < MAX_AI_GOALS; i++) {
            EXPECT_EQ(aip->goals[i].mode, -1) << i;
        }
    }
}

TEST_F(AiGoalsFlightTest, AGuardEngagesAShipThatShootsItsCharge)
{
    const int charge = ship_named("Test Corvette", "Hauler", 0.0f, friendly_);
    const int guard = ship_named("Test Fighter", "Warden", 600.0f, friendly_);
    const int raider = ship_named("Test Fighter", "Raider", -1500.0f, hostile_);
    ai_info *gaip = aip_of(guard);
    ai_clear_ship_goals(gaip);
    ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, GOAL_GUARD_SHIP, 0, "Hauler", gaip);
    // One step turns the order into behaviour. The reaction tested below depends on the ship
    // really being on guard, hence the fatal checks.
    world.step(1);
    ASSERT_EQ(gaip->mode, AI_MODE_GUARD);
    ASSERT_EQ(gaip->guard_obj, charge);

    // A laser of the raider's hits the charge through the ship damage code.
    const int shot = weapon_create(&world.obj(charge)->pos, nullptr, weapon_class_lookup_by_name("Test Laser"), raider);
    ASSERT_GE(shot, 0);
    ship_apply_local_damage(world.obj(charge), &obj_array[shot], &world.obj(charge)->pos, 1.0f, -1, 0, -1, nullptr);
    obj_delete(shot);
    // No frame has been stepped since the hit, so the guard was alerted from within the damage
    // call itself.
    EXPECT_EQ(gaip->mode, AI_MODE_CHASE);
    EXPECT_EQ(gaip->target_obj, raider);
    // The mode to return to is stored apart from the goal list, so the chase does not overwrite
    // what the ship was doing.
    EXPECT_EQ(gaip->resume_mode, AI_MODE_GUARD);
    // The guard goal stays in the list for when the fight is over.
    EXPECT_EQ(gaip->goals[0].mode, GOAL_GUARD_SHIP);
    // The guard goal is still in slot 0 and gets processed in these frames; it must not pull the
    // ship out of the fight.
    world.step(2);
    EXPECT_EQ(gaip->target_obj, raider);
}
