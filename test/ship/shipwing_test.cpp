// Wings as ships leave them, wing and squadron lookups, the exited-ships
// list and the order texts of wingmen, with the real mission log.

#include "support/test_world.h"

#include "ai/ai.h"
#include "globalincs/frameclock.h"
#include "mission/missionlog.h"
#include "mission/missionlog_internal.h"
#include "mission/missionparse.h"
#include "ship/ship_internal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using testworld::TestWorld;

// Runs the ship code in a headless world with the bundled data and checks the wing records,
// mission log, exited-ships list and order texts it leaves behind. SetUp starts the world, then
// the level, then the log. Tests create ships with make() and pass the returned slots to
// wing_of(), which fills wing 0 by hand instead of reading a mission. The results are read
// straight from globals such as Wings, Mission_log and Exited_ships, so a test that loops over
// wing cases starts the level and log again for each.
class ShipWingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        ASSERT_TRUE(world.start());
        world.level_start();
        mission_log_init();
    }

    // Returns the ship's index in Ships, not its object number, or -1 if creation failed. The
    // check is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    int make(const char *name, int team = 0)
    {
        // Each new ship stands 100 units further along x, so the third is at 200 and no two share
        // a place.
        const int objnum = world.create_ship("Kestrel", {100.0f * (float)count_++, 0.0f, 0.0f}, nullptr, team, name);
        EXPECT_GE(objnum, 0) << name;
        return objnum >= 0 ? obj_array[objnum].instance : -1;
    }

    // Wing 0 with the given ships present, all arrived in one wave.
    wing_record &wing_of(std::initializer_list<int> slots, int waves = 1)
    {
        // Flags and the destroyed and departed totals are not touched here; a test sets them
        // afterwards.
        wing_record &w = Wings[0];
        SAFE_STRCPY(w.name, "Alpha");
        w.waves = waves;
        w.wave = 1;
        w.present_count = 0;
        for (int s : slots) {
            // present_count is also the next free slot, so three ships fill ships[0] to ships[2]
            // and leave the count at 3.
            w.ships[w.present_count++] = s;
        }
        w.ships_per_wave = w.present_count;
        // The wing's end depends on destroyed and departed ships together accounting for those
        // that arrived.
        w.arrived_total = w.present_count;
        Num_wings = 1;
        return w;
    }

    TestWorld world;
    int count_ = 0;
};

TEST_F(ShipWingTest, RemovingShipsClosesTheWingWithItsLogEntry)
{
    const int a = make("Alpha 1", 2);
    const int b = make("Alpha 2", 2);
    const int c = make("Alpha 3", 2);
    wing_record &w = wing_of({a, b, c});
    // Mission time carries 16 fraction bits, so 42 is stored as 2752512.
    mission_time = 42 << 16;

    // A ship not in the wing changes nothing.
    ship_remove_from_wing(make("Stranger"), &w);
    EXPECT_EQ(w.present_count, 3);

    // Later ships move up; the freed last slot is -1.
    ship_remove_from_wing(a, &w);
    // The list closes up from {a, b, c} to {b, c, -1}, so slots below present_count have no gaps.
    // Two ships are still present, so nothing is logged.
    ASSERT_EQ(w.present_count, 2);
    EXPECT_EQ(w.ships[0], b);
    EXPECT_EQ(w.ships[1], c);
    EXPECT_EQ(w.ships[2], -1);
    EXPECT_EQ(Num_log_entries, 0);

    // Removal does not record how a ship ended, so the total is set by hand. It must reach the
    // three arrivals before the last ship goes, or the wing would stay open.
    w.destroyed_total = 3;
    ship_remove_from_wing(b, &w);
    ship_remove_from_wing(c, &w);
    EXPECT_EQ(w.present_count, 0);
    EXPECT_TRUE(w.flags & WF_WING_GONE);
    EXPECT_EQ(w.gone_time, 42 << 16);
    ASSERT_EQ(Num_log_entries, 1);
    EXPECT_EQ(Mission_log[0].type, LOG_WING_DESTROYED);
    EXPECT_STREQ(Mission_log[0].primary_name, "Alpha");
    EXPECT_STREQ(Mission_log[0].secondary_name, "");
    // The 2 is the team the ships were made with.
    EXPECT_EQ(Mission_log[0].index, 2);

    // An empty wing ignores further removals.
    ship_remove_from_wing(c, &w);
    EXPECT_EQ(Num_log_entries, 1);
}

TEST_F(ShipWingTest, WingEndRulesAsATable)
{
    struct end_case {
        const char *what;
        int waves;
        int flags;
        int destroyed;
        int departed;
        bool gone;
        int log_type;  // -1 none
    };
    // One ship arrives in each case, so destroyed plus departed must reach 1. An emptied wing ends
    // when that holds and no wave is left; either departure flag cancels the waves to come.
    const end_case cases[] = {
        {"every ship destroyed", 1, 0, 1, 0, true, LOG_WING_DESTROYED},
        {"one departed", 1, 0, 0, 1, true, LOG_WING_DEPARTED},
        {"waves still to come", 2, 0, 1, 0, false, -1},
        {"departing wing closes at once", 3, WF_WING_DEPARTING, 0, 1, true, LOG_WING_DEPARTED},
        {"departure order closes it too", 3, WF_DEPARTURE_ORDERED, 1, 0, true, LOG_WING_DESTROYED},
        {"a ship unaccounted for", 1, 0, 0, 0, false, -1},
    };
    for (const end_case &c : cases) {
        SCOPED_TRACE(c.what);
        world.level_start();
        mission_log_init();
        const int s = make("Alpha 1");
        wing_record &w = wing_of({s}, c.waves);
        // These must be set before the removal, because taking out the last ship decides at once
        // whether the wing is gone.
        w.flags = c.flags;
        w.destroyed_total = c.destroyed;
        w.departed_total = c.departed;
        ship_remove_from_wing(s, &w);
        EXPECT_EQ(w.present_count, 0);
        EXPECT_EQ((w.flags & WF_WING_GONE) != 0, c.gone);
        // With a departure flag the wave number jumps from 1 to the last, here 3, so no further
        // wave is due.
        if (c.flags) {
            EXPECT_EQ(w.wave, w.waves);
        }
        if (c.log_type < 0) {
            EXPECT_EQ(Num_log_entries, 0);
        } else {
            ASSERT_EQ(Num_log_entries, 1);
            EXPECT_EQ(Mission_log[0].type, c.log_type);
        }
    }
}

TEST_F(ShipWingTest, WingAndSquadronLookups)
{
    const int a = make("Alpha 1");
    wing_of({a});
    SAFE_STRCPY(Wings[1].name, "Beta");
    Wings[1].ships_per_wave = 2;  // defined, but all its ships have left
    Num_wings = 2;
    EXPECT_EQ(wing_lookup_by_name("alpha"), 0);
    // Beta has no ship present, so the plain lookup passes over it. With 1 as the second argument
    // it is found by its definition alone.
    EXPECT_EQ(wing_lookup_by_name("Beta"), -1);
    EXPECT_EQ(wing_lookup_by_name("BETA", 1), 1);
    EXPECT_EQ(wing_lookup_by_name("Gamma", 1), -1);
    EXPECT_EQ(wing_lookup_by_name(nullptr, 1), -1);

    EXPECT_EQ(squad_wing_index_by_name("delta"), 3);
    // A squadron name replaces the default in its slot, so "Delta" no longer leads to 3.
    SAFE_STRCPY(Squadron_wing_names[3], "Raven");
    EXPECT_EQ(squad_wing_index_by_name("Delta"), -1);
    EXPECT_EQ(squad_wing_index_by_name("raven"), 3);
    EXPECT_EQ(squad_wing_index_by_name("Zeta"), -1);
    EXPECT_EQ(squad_wing_index_by_name(nullptr), -1);
}

TEST_F(ShipWingTest, ExitedShipsRecordTheirStateAndFillUp)
{
    const int s = make("Alpha 1", 3);
    ship &sh = Ships[s];
    // The entry stores whole hull points and cuts the fraction: 57.9 becomes 57, not 58.
    obj_array[sh.objnum].hull_strength = 57.9f;
    sh.flags |= SHIP_CARGO_REVEALED | SHIP_RED_ALERT_CARRY;
    sh.time_cargo_revealed = 9 << 16;
    sh.time_first_tagged = 1;
    sh.cargo1 = 0x42;
    mission_time = 12 << 16;
    ship_add_exited_ship(&sh, SEF_DESTROYED);
    ASSERT_EQ(Num_exited_ships, 1);
    const exited_ship_entry &e = Exited_ships[0];
    EXPECT_STREQ(e.ship_name, "Alpha 1");
    EXPECT_EQ(e.obj_signature, obj_array[sh.objnum].signature);
    EXPECT_EQ(e.team, 3);
    // Only SEF_DESTROYED was passed in. The other three bits come from the two ship flags and the
    // nonzero tag time.
    EXPECT_EQ(e.flags, SEF_DESTROYED | SEF_CARGO_KNOWN | SEF_RED_ALERT_CARRY | SEF_BEEN_TAGGED);
    EXPECT_EQ(e.time, 12 << 16);
    EXPECT_EQ(e.hull_strength, 57);
    EXPECT_EQ(e.cargo_revealed_time, 9 << 16);
    EXPECT_EQ(e.cargo1, 0x42);
    EXPECT_EQ(ship_find_exited_ship_by_name("ALPHA 1"), 0);
    EXPECT_EQ(ship_find_exited_ship_by_name("Alpha 2"), -1);
    EXPECT_EQ(ship_find_exited_ship_by_name(nullptr), -1);

    // Without the marks nothing extra is set.
    sh.flags = 0;
    sh.time_first_tagged = 0;
    ship_add_exited_ship(&sh, SEF_DEPARTED);
    EXPECT_EQ(Exited_ships[1].flags, SEF_DEPARTED);
    // The ship still holds its reveal time of 9; without the cargo flag it is not copied.
    EXPECT_EQ(Exited_ships[1].cargo_revealed_time, 0);

    // A full list: the earliest entry makes room, the lower index on a tie.
    for (int i = 0; i < MAX_EXITED_SHIPS; i++) {
        snprintf(Exited_ships[i].ship_name, NAME_LENGTH, "Gone %d", i);
        // Times rise from 1000 with the index, so the two entries set to 5 below are the earliest
        // and tie.
        Exited_ships[i].time = (1000 + i) << 16;
    }
    Exited_ships[300].time = 5 << 16;
    Exited_ships[500].time = 5 << 16;
    Num_exited_ships = MAX_EXITED_SHIPS;
    SAFE_STRCPY(sh.ship_name, "Late 1");
    ship_add_exited_ship(&sh, SEF_PLAYER_DELETED);
    EXPECT_EQ(Num_exited_ships, MAX_EXITED_SHIPS);
    EXPECT_EQ(ship_find_exited_ship_by_name("Late 1"), 300);
    EXPECT_EQ(ship_find_exited_ship_by_name("Gone 300"), -1);
    SAFE_STRCPY(sh.ship_name, "Later 1");
    ship_add_exited_ship(&sh, SEF_PLAYER_DELETED);
    // The entry that took slot 300 carries the current mission time, 12, so slot 500 with its 5 is
    // now the earliest.
    EXPECT_EQ(ship_find_exited_ship_by_name("Later 1"), 500);
}

TEST_F(ShipWingTest, OrderTextByModeBit)
{
    const int s = make("Alpha 1");
    const int target = make("Bastion 1");
    ai_info &ai = Ai_info[Ships[s].ai_index];
    struct order_case {
        int mode;
        const char *target_name;
        const char *want;  // null: no text
    };
    // There are two ways to have no order: a mode that needs a target but lacks one gives "no
    // orders", while a mode without any text gives null. Waypoint modes ignore the target name.
    const order_case cases[] = {
        {GOAL_ATTACK_SHIP, "Bastion 1", "attack Bastion 1"},
        {GOAL_ATTACK_SHIP, nullptr, "no orders"},
        {GOAL_DOCK, "Bastion 1", "dock Bastion 1"},
        {GOAL_UNDOCK, "Bastion 1", "undock Bastion 1"},
        {GOAL_GUARD_SHIP, "Bastion 1", "guard Bastion 1"},
        {GOAL_DISABLE_SHIP, "Bastion 1", "disable Bastion 1"},
        {GOAL_DISARM_SHIP, "Bastion 1", "disarm Bastion 1"},
        {GOAL_EVADE_SHIP, "Bastion 1", "evade Bastion 1"},
        {GOAL_REARM_SHIP, "Bastion 1", "rearm Bastion 1"},
        {GOAL_WAYPOINTS, "Path", "waypoints"},
        {GOAL_WAYPOINTS_ONCE, nullptr, "waypoints"},
        {GOAL_FORM_ON_WING, "Beta", "form on Beta's Wing"},
        {GOAL_ATTACK_WING, "Beta", "attack Beta's Wing"},
        {GOAL_GUARD_WING, "Beta", "guard Beta's Wing"},
        {GOAL_GUARD_WING, nullptr, "no orders"},
        {GOAL_ATTACK_SUBSYS, "Bastion 1", "no orders"},  // no subsystem targeted
        {GOAL_DEPART, nullptr, nullptr},
        {GOAL_ATTACK_ANY, nullptr, nullptr},
        {-1, nullptr, nullptr},
    };
    char buf[SHIP_ORDER_TEXT_LENGTH];
    for (const order_case &c : cases) {
        SCOPED_TRACE(c.mode);
        ai.goals[0].mode = c.mode;
        ai.goals[0].target_name = c.target_name;
        const char *text = ship_get_order_text(buf, &Ships[s]);
        if (!c.want) {
            EXPECT_EQ(text, nullptr);
        } else {
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, c.want);
        }
    }

    ai.goals[0].mode = GOAL_ATTACK_SUBSYS;
    ai.goals[0].target_name = "Bastion 1";
    ai.target_subsys = Ships[target].subsys_list.next;
    // The subsystem list is a ring whose head sits in the ship. If next were the head, the list
    // would be empty and there would be no system_info to read below.
    ASSERT_NE(ai.target_subsys, &Ships[target].subsys_list);
    const std::string want = std::string("atk Bastion 1 ") + ai.target_subsys->system_info->subobj_name;
    EXPECT_STREQ(ship_get_order_text(buf, &Ships[s]), want.c_str());
    ai.target_subsys = nullptr;

    // A short buffer is cut, never overrun.
    char small[8];
    ai.goals[0].mode = GOAL_ATTACK_WING;
    ai.goals[0].target_name = "Beta";
    // Eight bytes hold seven characters and the closing zero, so "attack Beta's Wing" is cut just
    // after the space.
    EXPECT_STREQ(ship_get_order_text(small, &Ships[s], (int)sizeof(small)), "attack ");
}

}  // namespace
