// Nav points and the autopilot in the headless test world: the nav point
// table (adds, deletes, flags, the ninth refused, points outside their
// list), cycling the selection, the bookkeeping on the program's timer, and
// the autopilot's start checks, the goals, locks and caps it gives the
// carried ships and wings, its compression steps over a trip and its end.

#include "autopilot/autopilot.h"
#include "autopilot/autopilot_internal.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "corvessan2/corvessan2.h"
#include "iff_defs/iff_defs.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/sdl_input.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using testworld::TestWorld;

// The game keeps this value in fixed point, so the checks convert it and compare floats.
float compression()
{
    return f2fl(time_compression);
}

// Each test gets a fresh world with a friendly player ship at the origin and empty wing, waypoint
// and nav tables. Ships and points are laid out along the z axis, so a distance is simply the
// difference of two z values.
class AutopilotWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        // A faster class beside the fixture's fighters (70 m/s forward).
        world.table("fast-shp.tbm", "#Ship Classes\n$Name: Test Fast\n$TOF file: testfighter.tof\n$Density: 1\n"
                                    "$Damp: 0.1\n$Rotdamp: 0.3\n$Max Velocity: 0.0, 0.0, 100.0\n"
                                    "$Rotation Time: 3.0, 3.0, 4.0\n$Rear Velocity: 10.0\n$Forward accel: 2.0\n"
                                    "$Forward decel: 1.5\n$Shields: 300\n$Power Output: 2.0\n"
                                    "$Max Weapon Eng: 100\n$Hitpoints: 200\n$Flags: ( \"fighter\" )\n"
                                    "$AI Class: Pilot\n#End\n");
        // The table files have to be in place before the world starts, or the extra ship class
        // would not be known to the tests that create it.
        ASSERT_TRUE(world.start());
        world.level_start();
        friendly = iff_lookup_by_name("Friendly");
        hostile = iff_lookup_by_name("Hostile");
        ASSERT_GE(friendly, 0);
        ASSERT_GE(hostile, 0);
        // The tests with an enemy nearby rest on this relation, so a change in the fixture tables
        // shows up here and not as a puzzling failure later.
        ASSERT_TRUE(iff_attacks(hostile, friendly));
        Num_wings = 0;
        for (wing_record &w : Wings) {
            w = wing_record{};
            // Zero is a valid ship slot, so a value-initialised record would seem to hold ship 0
            // everywhere. Empty places are marked with -1, and the goals below get the same
            // treatment.
            for (int i = 0; i < MAX_SHIPS_PER_WING; i++) {
                w.ships[i] = -1;
            }
            for (int i = 0; i < MAX_AI_GOALS; i++) {
                w.ai_goals[i].mode = w.ai_goals[i].signature = w.ai_goals[i].priority = -1;
            }
        }
        Num_waypoint_lists = 0;
        // The player's ship comes before the player pointers are set, because they are given its
        // object number.
        player_objnum = make("Test Fighter", "Alpha 1", 0.0f);
        Player = &Players[0];
        Player_num = 0;
        world.set_player_pointers(player_objnum);
        game_reset_time_compression();
        game_set_time_compression_lock(0);
        player_ai_controlled = 0;
        // This starts the nav table and its timer from the current clock. Tests that install a
        // fake clock call it again afterwards, so that the timer counts from the fake time.
        nav_level_init();
    }
    // These are globals that outlive the fixture, so an engaged trip or a locked compression must
    // not reach the next test.
    void TearDown() override
    {
        nav_level_init();
        game_reset_time_compression();
        game_set_time_compression_lock(0);
        player_ai_controlled = 0;
        Num_wings = 0;
        Num_waypoint_lists = 0;
    }

    // A negative team stands for friendly. The check inside is an EXPECT, since a fatal gtest
    // assertion cannot be used in a function that returns a value; the caller gets the negative
    // number back on failure.
    int make(const char *cls, const char *name, float z, int team = -1)
    {
        const int objnum = world.create_ship(cls, {0.0f, 0.0f, z}, nullptr, team < 0 ? friendly : team, name);
        EXPECT_GE(objnum, 0) << name;
        return objnum;
    }
    ship &ship_at(int objnum) { return *world.ship_of(objnum); }
    ai_info &ai_at(int objnum) { return *world.ai_of(objnum); }
    // A waypoint list of points along the z axis.
    static waypoint_list &add_path(const char *name, std::initializer_list<float> zs)
    {
        // The next list is taken without a look at names already in use, so a test can build two
        // lists of the same name.
        waypoint_list &list = Waypoint_lists[Num_waypoint_lists++];
        list = waypoint_list{};
        SAFE_STRCPY(list.name, name);
        for (float z : zs) {
            list.waypoints[list.count++] = {0.0f, 0.0f, z};
        }
        return list;
    }
    // Links both ways: the wing lists the ship's slot and the ship names its wing. Ships are
    // appended after those already present, and Num_wings grows just far enough to cover the
    // index, so wing 0 makes it 1.
    void wing_of(int wingnum, const char *name, std::initializer_list<int> objnums)
    {
        wing_record &w = Wings[wingnum];
        SAFE_STRCPY(w.name, name);
        for (int objnum : objnums) {
            // Wings hold ship slots, not object numbers, and the object's instance gives the slot.
            const int shipnum = obj_array[objnum].instance;
            w.ships[w.present_count++] = shipnum;
            Ships[shipnum].wingnum = wingnum;
        }
        if (Num_wings <= wingnum) {
            Num_wings = wingnum + 1;
        }
    }
    void move_player(float z) { player_obj->pos = {0.0f, 0.0f, z}; }
    // Puts the whole nav table into one string, so a single comparison checks order, names and
    // free slots. A slot counts as free when its flags are zero: three points in eight slots read
    // "Nav A|Nav B|Nav C|-|-|-|-|-|".
    static std::string names()
    {
        std::string s;
        for (const nav_point &np : Nav_points) {
            s += np.flags ? np.name : "-";
            s += "|";
        }
        return s;
    }
    static int goal_count(const ai_info &aip, int mode)
    {
        int n = 0;
        for (const ai_goal &g : aip.goals) {
            n += g.mode == mode ? 1 : 0;
        }
        return n;
    }
    // Gives the first goal of that kind, or nullptr if there is none, so callers assert on the
    // result before they read it. Where duplicates matter, goal_count is the one to use.
    static const ai_goal *goal_of(const ai_info &aip, int mode)
    {
        for (const ai_goal &g : aip.goals) {
            if (g.mode == mode) {
                return &g;
            }
        }
        return nullptr;
    }

    TestWorld world;
    int friendly = -1;
    int hostile = -1;
    // An object number. The ship slot has to be fetched through the object, as wing_of does.
    int player_objnum = -1;
};

// ---------------------------------------------------------------- the table

TEST_F(AutopilotWorld, AddsFillSlotsInOrderAndTheNinthIsRefused)
{
    waypoint_list &path = add_path("Route", {1000.0f, 2000.0f, 3000.0f});
    const int enemy = make("Test Enemy", "Enemy 1", 5000.0f, hostile);
    EXPECT_TRUE(nav_add_waypoint("Nav A", "route", 0, 0));  // 0 counts as 1
    // Waypoint numbers count from one, so 3 is the last point of this list and lies at z = 3000.
    EXPECT_TRUE(nav_add_waypoint("Nav B", "Route", 3, NAV_HIDDEN));
    EXPECT_TRUE(nav_add_ship("Nav C", "enemy 1", 0));
    EXPECT_EQ(Nav_points[0].waypoint_index, 1);
    // The target is the list itself, not a copy, and so the address is compared.
    EXPECT_EQ(Nav_points[0].nav_target, &path);
    EXPECT_EQ(Nav_points[0].flags, NAV_ON_WAYPOINT);
    EXPECT_EQ(Nav_points[1].flags, NAV_ON_WAYPOINT | NAV_HIDDEN);
    EXPECT_EQ(Nav_points[2].flags, NAV_ON_SHIP);
    EXPECT_EQ(Nav_points[2].nav_target, &ship_at(enemy));
    EXPECT_EQ(Nav_points[2].waypoint_index, 0);
    ASSERT_NE(nav_get_position(&Nav_points[1]), nullptr);
    EXPECT_FLOAT_EQ(nav_get_position(&Nav_points[1])->z, 3000.0f);
    // The address of the object's own position is expected, so the nav point follows the ship as
    // it moves.
    EXPECT_EQ(nav_get_position(&Nav_points[2]), &obj_array[enemy].pos);

    // Points outside the list are refused, before any slot is taken.
    EXPECT_FALSE(nav_add_waypoint("Nav X", "Route", 4, 0));
    EXPECT_FALSE(nav_add_waypoint("Nav X", "Route", -1, 0));
    EXPECT_EQ(names(), "Nav A|Nav B|Nav C|-|-|-|-|-|");

    // Unknown targets: the nav point exists without a target or position.
    EXPECT_TRUE(nav_add_waypoint("Nav D", "Nowhere", 2, 0));
    EXPECT_TRUE(nav_add_ship("Nav E", "Nobody", 0));
    EXPECT_EQ(Nav_points[3].nav_target, nullptr);
    EXPECT_EQ(Nav_points[4].nav_target, nullptr);
    EXPECT_EQ(nav_get_position(&Nav_points[3]), nullptr);
    EXPECT_EQ(nav_get_position(&Nav_points[4]), nullptr);
    // A nav point without a position reports 0, the same as one the player has reached, so the
    // distance alone does not tell the two apart.
    EXPECT_EQ(nav_distance_to("Nav D"), 0u);

    // A name longer than the field is cut to 31 characters.
    const std::string long_name(40, 'n');
    EXPECT_TRUE(nav_add_ship(long_name.c_str(), "Enemy 1", 0));
    EXPECT_EQ(std::string(Nav_points[5].name), long_name.substr(0, 31));
    EXPECT_TRUE(nav_add_ship("Nav G", "Enemy 1", 0));
    EXPECT_TRUE(nav_add_ship("Nav H", "Enemy 1", 0));
    // Nav A to Nav E, the long name, Nav G and Nav H fill the eight slots. Both kinds of add must
    // now fail, and the last slot must keep Nav H.
    EXPECT_FALSE(nav_add_ship("Nav I", "Enemy 1", 0));
    EXPECT_FALSE(nav_add_waypoint("Nav I", "Route", 1, 0));
    EXPECT_EQ(std::string(Nav_points[7].name), "Nav H");
}

TEST_F(AutopilotWorld, ShipNavPointTakesTheLastShipInUseOfThatName)
{
    const int a = make("Test Enemy", "Twin", 1000.0f, hostile);
    const int b = make("Test Enemy", "Twin 2", 2000.0f, hostile);
    SAFE_STRCPY(ship_at(b).ship_name, "Twin");  // the world keeps names unique; a mission may not
    // By ship slot, whatever the order of creation.
    ship *later = &ship_at(a) > &ship_at(b) ? &ship_at(a) : &ship_at(b);
    ship *earlier = later == &ship_at(a) ? &ship_at(b) : &ship_at(a);
    EXPECT_TRUE(nav_add_ship("Nav", "TWIN", 0));
    EXPECT_EQ(Nav_points[0].nav_target, later);
    // Empties the table so that the next add lands in slot 0 again, where the check looks.
    nav_level_init();
    const int later_objnum = later->objnum;
    later->objnum = -1;  // a freed slot is not in use
    EXPECT_TRUE(nav_add_ship("Nav", "Twin", 0));
    // The number is put back at once, since the slot is marked free just for the duration of the
    // add.
    later->objnum = later_objnum;
    EXPECT_EQ(Nav_points[0].nav_target, earlier);
}

TEST_F(AutopilotWorld, DeleteMovesLaterSlotsDownAndLeavesTheSelection)
{
    add_path("Route", {1000.0f, 2000.0f, 3000.0f, 4000.0f, 5000.0f});
    for (int i = 0; i < 5; i++) {
        // Each nav point gets its own waypoint number, one above its slot, so an entry can still
        // be recognised after it has moved: Nav 4 carries 5, which is looked for in slot 3 below.
        ASSERT_TRUE(nav_add_waypoint(("Nav " + std::to_string(i)).c_str(), "Route", i + 1, 0));
    }
    Nav_current = 3;
    EXPECT_FALSE(nav_delete("Nav 9"));
    EXPECT_TRUE(nav_delete("nav 1"));
    EXPECT_EQ(names(), "Nav 0|Nav 2|Nav 3|Nav 4|-|-|-|-|");
    // The selection is a slot number and is not adjusted. It pointed at Nav 3 before the delete
    // and now points at Nav 4, which moved into slot 3.
    EXPECT_EQ(Nav_current, 3);
    EXPECT_EQ(Nav_points[3].waypoint_index, 5);
    // The slots behind the last entry must be cleared in full, not just have their flags dropped,
    // or a stale target could linger there.
    for (int slot = 4; slot < MAX_NAVPOINTS; slot++) {
        EXPECT_EQ(Nav_points[slot].nav_target, nullptr);
        EXPECT_EQ(Nav_points[slot].waypoint_index, 0);
    }
    // The selection left on an emptied slot counts as none: no position to
    // fly to, and cycling starts again from the first slot.
    EXPECT_TRUE(nav_delete("Nav 4"));
    EXPECT_FALSE(autopilot_can_start());
    EXPECT_TRUE(nav_select_next());
    EXPECT_EQ(Nav_current, 0);
}

TEST_F(AutopilotWorld, FlagOperationsByNameAndUnknownNames)
{
    add_path("Route", {2000.0f});
    ASSERT_TRUE(nav_add_waypoint("Nav", "Route", 1, 0));
    // Pairs an operation with the full flag value expected after it.
    struct flag_case {
        bool (*op)(const char *);
        int expect;
    };
    // The rows build on each other: every operation starts from the flags the row before left, so
    // the order matters. Comparing the whole value also shows that no other bit was touched.
    const flag_case cases[] = {
        {nav_hide, NAV_ON_WAYPOINT | NAV_HIDDEN},
        {nav_restrict, NAV_ON_WAYPOINT | NAV_HIDDEN | NAV_RESTRICTED},
        {nav_set_visited, NAV_ON_WAYPOINT | NAV_HIDDEN | NAV_RESTRICTED | NAV_VISITED},
        {nav_unhide, NAV_ON_WAYPOINT | NAV_RESTRICTED | NAV_VISITED},
        {nav_unrestrict, NAV_ON_WAYPOINT | NAV_VISITED},
        {nav_unset_visited, NAV_ON_WAYPOINT},
    };
    for (const flag_case &c : cases) {
        EXPECT_TRUE(c.op("NAV"));
        EXPECT_EQ(Nav_points[0].flags, c.expect);
        EXPECT_FALSE(c.op("Other"));
        EXPECT_EQ(Nav_points[0].flags, c.expect);
        // A null name is refused like an unknown one. The next row's exact flag value would show a
        // change made here.
        EXPECT_FALSE(c.op(nullptr));
    }
    EXPECT_FALSE(nav_is_visited("Nav"));
    nav_set_visited("Nav");
    EXPECT_TRUE(nav_is_visited("nav"));
    EXPECT_FALSE(nav_is_visited("Other"));
    // Distances come back as whole metres with the fraction cut off: at z = 2500.7 the player is
    // 500.7 m past the point, and 500 is reported.
    EXPECT_EQ(nav_distance_to("Nav"), 2000u);
    EXPECT_EQ(nav_distance_to("Other"), 0u);
    move_player(2000.0f);
    EXPECT_EQ(nav_distance_to("Nav"), 0u);
    move_player(2500.7f);
    EXPECT_EQ(nav_distance_to("Nav"), 500u);
}

TEST_F(AutopilotWorld, CyclingWalksUsableSlotsOnly)
{
    add_path("Route", {2000.0f, 3000.0f});
    for (int i = 0; i < 6; i++) {
        // All six use the same waypoint, so nothing but their flags decides which of them can be
        // selected.
        ASSERT_TRUE(nav_add_waypoint(("Nav " + std::to_string(i)).c_str(), "Route", 1, 0));
    }
    nav_hide("Nav 1");
    nav_restrict("Nav 3");
    nav_hide("Nav 4");
    Nav_current = 5;
    // From slot 5 the search wraps to 0, skips hidden 1 to reach 2, skips restricted 3 and hidden
    // 4 to reach 5, and wraps again.
    for (int expect : {0, 2, 5, 0}) {
        EXPECT_TRUE(nav_select_next());
        EXPECT_EQ(Nav_current, expect);
    }
    // A selected nav point that becomes hidden stays selected.
    nav_hide("Nav 0");
    EXPECT_EQ(Nav_current, 0);
    EXPECT_TRUE(nav_select_next());
    EXPECT_EQ(Nav_current, 2);
    // Only the current one usable: cycling fails and keeps it.
    nav_hide("Nav 5");
    // With 0, 1, 4 and 5 hidden and 3 restricted, slot 2 is the one usable slot left, and coming
    // back to it does not count as a selection.
    EXPECT_FALSE(nav_select_next());
    EXPECT_EQ(Nav_current, 2);
    // Nothing selected and nothing usable.
    nav_hide("Nav 2");
    Nav_current = -1;
    EXPECT_FALSE(nav_select_next());
    EXPECT_EQ(Nav_current, -1);
    // Never while the autopilot flies.
    nav_unhide("Nav 2");
    // Nav 2 has just been made usable again, so the refusal can come from nothing but this flag.
    Autopilot_engaged = true;
    EXPECT_FALSE(nav_select_next());
    EXPECT_EQ(Nav_current, -1);
}

TEST_F(AutopilotWorld, BookkeepingRunsOnTheProgramTimer)
{
    // The fake clock must be installed before the nav table is started, so that the 250 ms are
    // counted from 10000.
    testutil::FakeClock clock(10000);
    nav_level_init();
    add_path("Route", {500.0f, 5000.0f});
    const int near_ship = make("Test Enemy", "Near", 900.0f, friendly);
    const int gone1 = make("Test Enemy", "Gone 1", 8000.0f, friendly);
    const int gone2 = make("Test Enemy", "Gone 2", 9000.0f, friendly);
    ASSERT_TRUE(nav_add_waypoint("Close", "Route", 1, NAV_HIDDEN | NAV_RESTRICTED));
    ASSERT_TRUE(nav_add_waypoint("Far", "Route", 2, 0));
    ASSERT_TRUE(nav_add_ship("Near", "Near", 0));
    ASSERT_TRUE(nav_add_waypoint("Nothing", "Nowhere", 1, 0));
    ASSERT_TRUE(nav_add_ship("G1", "Gone 1", 0));
    ASSERT_TRUE(nav_add_ship("G2", "Gone 2", 0));
    ASSERT_TRUE(nav_add_ship("Last", "Near", 0));
    move_player(0.0f);

    // The interval has to be exceeded, not just reached: at 10250 nothing runs, and one
    // millisecond later the first run happens.
    clock.advance(250);  // not more than 250 ms yet
    autopilot_frame();
    EXPECT_FALSE(nav_is_visited("Close"));

    // A ship slot without an object is how a ship that has left the mission appears to the nav
    // code. Both numbers are restored after the frame.
    ship_at(gone1).objnum = -1;
    ship_at(gone2).objnum = -1;
    clock.advance(1);
    autopilot_frame();
    ship_at(gone1).objnum = gone1;
    ship_at(gone2).objnum = gone2;
    EXPECT_TRUE(nav_is_visited("Close"));  // hidden and restricted included
    EXPECT_TRUE(nav_is_visited("Near"));   // 900 m
    EXPECT_FALSE(nav_is_visited("Far"));
    // This point has no position, and its distance reads as 0, yet it must not be taken for one
    // the player has reached.
    EXPECT_FALSE(nav_is_visited("Nothing"));
    // Of the two neighbours gone at once the second moved into the first
    // one's slot and waits for the next run.
    EXPECT_EQ(names(), "Close|Far|Near|Nothing|G2|Last|-|-|");
    ship_at(gone2).objnum = -1;
    // The last run was at 10251. At 10351 only 100 ms have passed and the table stays; at 10551 it
    // is 300 ms, and the entry of the missing ship goes.
    clock.advance(100);
    autopilot_frame();
    EXPECT_EQ(names(), "Close|Far|Near|Nothing|G2|Last|-|-|");
    clock.advance(200);
    autopilot_frame();
    ship_at(gone2).objnum = gone2;
    EXPECT_EQ(names(), "Close|Far|Near|Nothing|Last|-|-|-|");
    (void)near_ship;
}

// ---------------------------------------------------------------- the autopilot

TEST_F(AutopilotWorld, StartIsRefusedNearTheNavPointNearAHostileAndWhileGliding)
{
    add_path("Route", {2000.0f, 30000.0f});
    ASSERT_TRUE(nav_add_waypoint("Nav", "Route", 1, 0));
    EXPECT_FALSE(autopilot_can_start());  // nothing selected
    Nav_current = 0;
    EXPECT_TRUE(autopilot_can_start());

    // The nav point lies at z = 2000, and the limit of 1000 m is itself allowed, so the two
    // positions test either side of it.
    move_player(1000.5f);  // 999.5 m away
    EXPECT_FALSE(autopilot_can_start());
    move_player(1000.0f);  // 1000 m: allowed
    EXPECT_TRUE(autopilot_can_start());
    move_player(0.0f);

    // The player is back at the origin, 2000 m from the nav point, so the refusal comes from the
    // enemy alone. At 4999 m it blocks the start; at exactly 5000 m it no longer does.
    const int enemy = make("Test Enemy", "Enemy 1", -4999.0f, hostile);
    EXPECT_FALSE(autopilot_can_start());
    // The start makes the same checks itself: calling it without asking first must leave both the
    // autopilot and the player's control as they were.
    autopilot_start();
    EXPECT_FALSE(Autopilot_engaged);
    EXPECT_EQ(player_ai_controlled, 0);
    obj_array[enemy].pos.z = -5000.0f;
    EXPECT_TRUE(autopilot_can_start());
    // A friendly ship close by does not matter.
    make("Test Fighter", "Alpha 2", 10.0f);
    EXPECT_TRUE(autopilot_can_start());

    player_obj->phys_info.flags |= PF_GLIDING;
    EXPECT_FALSE(autopilot_can_start());
    player_obj->phys_info.flags &= ~PF_GLIDING;

    // A selection on a nav point without a target is no selection.
    ASSERT_TRUE(nav_add_ship("Ghost", "Nobody", 0));
    // The Ghost entry exists in slot 1 but has no position, so there is nothing to measure or fly
    // to.
    Nav_current = 1;
    EXPECT_FALSE(autopilot_can_start());
}

TEST_F(AutopilotWorld, StartGivesCarriedShipsAndWingsTheirGoalsLocksAndCaps)
{
    add_path("Decoy", {0.0f});
    add_path("Route", {2000.0f, 40000.0f});
    add_path("Route", {2000.0f, 40000.0f});  // the later list of a name wins
    const int alpha2 = make("Test Fast", "Alpha 2", 50.0f);
    const int lone = make("Test Fighter", "Lone", 100.0f);
    const int idle = make("Test Fighter", "Idle", 150.0f);
    wing_of(0, "Alpha", {player_objnum, alpha2});
    Wings[0].flags |= WF_NAV_CARRY;
    // The two ways of being carried are both present: Alpha through its wing's flag, Lone through
    // its own. Idle has neither and serves as the control.
    ship_at(lone).flags2 |= SHIP2_NAV_CARRY_STATUS;
    ASSERT_TRUE(nav_add_waypoint("Nav", "Route", 2, 0));
    Nav_current = 0;
    // Starting from a raised compression shows that engaging brings it back to 1 before locking
    // it.
    game_set_time_compression(4.0f, 0.0f);

    autopilot_start();
    ASSERT_TRUE(Autopilot_engaged);
    EXPECT_EQ(player_ai_controlled, 1);
    EXPECT_FLOAT_EQ(compression(), 1.0f);
    EXPECT_EQ(time_compression_locked, 1);
    // Slowest carried forward speed 70: cap 63, scale 1.26.
    EXPECT_FLOAT_EQ(Autopilot_compression_scale, 1.26f);
    EXPECT_EQ(Autopilot_start_distance, 40000u);
    for (int objnum : {player_objnum, alpha2, lone}) {
        SCOPED_TRACE(ship_at(objnum).ship_name);
        EXPECT_TRUE(ship_at(objnum).flags2 & SHIP2_PRIMARIES_LOCKED);
        EXPECT_TRUE(ship_at(objnum).flags2 & SHIP2_SECONDARIES_LOCKED);
        // Alpha 2 could fly faster on its own, but the group shares the slowest ship's cap so that
        // it stays together.
        EXPECT_EQ(ai_at(objnum).waypoint_speed_cap, 63);
        const ai_goal *g = goal_of(ai_at(objnum), GOAL_WAYPOINTS_ONCE);
        ASSERT_NE(g, nullptr);
        EXPECT_STREQ(g->target_name, "Route");
        EXPECT_EQ(g->wp_index, 2);
        // The wing gets a goal of its own as well, so a wing member must not end up with the order
        // twice.
        EXPECT_EQ(goal_count(ai_at(objnum), GOAL_WAYPOINTS_ONCE), 1);
    }
    const ai_goal *wing_goal = nullptr;
    for (const ai_goal &g : Wings[0].ai_goals) {
        if (g.mode == GOAL_WAYPOINTS_ONCE) {
            wing_goal = &g;
        }
    }
    ASSERT_NE(wing_goal, nullptr);
    EXPECT_EQ(wing_goal->wp_index, 2);
    // A ship not carried keeps what it had.
    EXPECT_FALSE(ship_at(idle).flags2 & (SHIP2_PRIMARIES_LOCKED | SHIP2_SECONDARIES_LOCKED));
    EXPECT_EQ(goal_count(ai_at(idle), GOAL_WAYPOINTS_ONCE), 0);
    // A ship without a cap may hold zero or a negative value here; either will do.
    EXPECT_LE(ai_at(idle).waypoint_speed_cap, 0);
}

TEST_F(AutopilotWorld, ShipNavPointGivesFlyToShipAndNoCarriedShipGivesTheWideScale)
{
    const int target = make("Test Fighter", "Beacon", 20000.0f);
    const int lone = make("Test Fast", "Lone", 100.0f);
    ASSERT_TRUE(nav_add_ship("Nav", "Beacon", 0));
    Nav_current = 0;
    autopilot_start();
    ASSERT_TRUE(Autopilot_engaged);
    EXPECT_FLOAT_EQ(Autopilot_compression_scale, 18000.0f);
    EXPECT_EQ(goal_count(ai_at(lone), GOAL_FLY_TO_SHIP), 0);
    // The first trip has to end before the second start, which then works out the scale again with
    // Lone carried.
    autopilot_end();

    ship_at(lone).flags2 |= SHIP2_NAV_CARRY_STATUS;
    autopilot_start();
    ASSERT_TRUE(Autopilot_engaged);
    // Lone's 100 m/s gives a cap of 90 and a scale of 90 / 50 = 1.8. The player's slower ship is
    // not marked as carried and does not lower the figure.
    EXPECT_FLOAT_EQ(Autopilot_compression_scale, 1.8f);
    EXPECT_EQ(ai_at(lone).waypoint_speed_cap, 90);
    const ai_goal *g = goal_of(ai_at(lone), GOAL_FLY_TO_SHIP);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->target_name, "Beacon");
    (void)target;
}

TEST_F(AutopilotWorld, EndTakesBackGoalsLocksAndCaps)
{
    add_path("Route", {40000.0f});
    add_path("Patrol", {100.0f, 200.0f});
    const int alpha2 = make("Test Fighter", "Alpha 2", 50.0f);
    const int lone = make("Test Fighter", "Lone", 100.0f);
    // Far beyond the 5000 m at which a hostile prevents the start, and needed as the target of the
    // attack order.
    const int enemy = make("Test Enemy", "Enemy 1", 90000.0f, hostile);
    wing_of(0, "Alpha", {player_objnum, alpha2});
    Wings[0].flags |= WF_NAV_CARRY;
    ship_at(lone).flags2 |= SHIP2_NAV_CARRY_STATUS;
    ASSERT_TRUE(nav_add_waypoint("Nav", "Route", 1, 0));
    Nav_current = 0;
    autopilot_start();
    ASSERT_TRUE(Autopilot_engaged);
    // Orders given during the trip: one of the autopilot's kinds and another.
    ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, GOAL_FLY_TO_SHIP, -1, "Alpha 2", &ai_at(lone));
    ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, GOAL_ATTACK_SHIP, -1, "Enemy 1", &ai_at(lone));
    // Ending from high compression must drop straight to 1, with no steps in between.
    game_set_time_compression(32.0f, 0.0f);

    autopilot_end();
    EXPECT_FALSE(Autopilot_engaged);
    EXPECT_EQ(player_ai_controlled, 0);
    EXPECT_EQ(time_compression_locked, 0);
    EXPECT_FLOAT_EQ(compression(), 1.0f);
    for (int objnum : {player_objnum, alpha2, lone}) {
        SCOPED_TRACE(ship_at(objnum).ship_name);
        EXPECT_FALSE(ship_at(objnum).flags2 & (SHIP2_PRIMARIES_LOCKED | SHIP2_SECONDARIES_LOCKED));
        EXPECT_EQ(ai_at(objnum).waypoint_speed_cap, -1);
        EXPECT_EQ(goal_count(ai_at(objnum), GOAL_WAYPOINTS_ONCE), 0);
        // Goals are taken back by kind, not by who gave them, so the player's own fly-to order
        // goes as well, while the attack order stays.
        EXPECT_EQ(goal_count(ai_at(objnum), GOAL_FLY_TO_SHIP), 0);
    }
    EXPECT_EQ(goal_count(ai_at(lone), GOAL_ATTACK_SHIP), 1);
    for (const ai_goal &g : Wings[0].ai_goals) {
        EXPECT_NE(g.mode, GOAL_WAYPOINTS_ONCE);
    }
    (void)enemy;
}

// One frame of a trip: the player this far from the nav point, and the
// compression expected after autopilot_frame (0: left as it was).
struct ramp_row {
    float remaining;
    float expect;
};

// The fake clock is never advanced, so the timed bookkeeping stays out of the way and just the
// compression steps, which run on each frame, are seen.
TEST_F(AutopilotWorld, CompressionRampsOverATrip)
{
    testutil::FakeClock clock(10000);
    nav_level_init();
    const int fast = make("Test Fast", "Fast", -20.0f);
    const int slow = make("Test Fighter", "Slow", -10.0f);
    ship_at(fast).flags2 |= SHIP2_NAV_CARRY_STATUS;
    ship_at(slow).flags2 |= SHIP2_NAV_CARRY_STATUS;
    add_path("Route", {40000.0f});
    ASSERT_TRUE(nav_add_waypoint("Nav", "Route", 1, 0));
    Nav_current = 0;
    autopilot_start();
    ASSERT_TRUE(Autopilot_engaged);
    // Every distance in the table below is a multiple of this scale, so the test stops here if it
    // is off.
    ASSERT_FLOAT_EQ(Autopilot_compression_scale, 1.26f);

    // S = 1.26 and a start 40000 m away: steps at 504, 1008, 1512, 2016 and
    // 2520 m covered, 64 from 3780 m while more than 30000 m remain, none
    // from 4410 m covered; slowing from 8820 m remaining down to 2 at 1260 m.
    const ramp_row trip[] = {
        {40000.0f, 1.0f},  {39500.0f, 1.0f},  {39496.0f, 2.0f},  {38992.0f, 4.0f},  {38488.0f, 8.0f},
        {37984.0f, 16.0f}, {37480.0f, 32.0f}, {36221.0f, 32.0f}, {36220.0f, 64.0f}, {35591.0f, 64.0f},
        {35589.0f, 64.0f}, {20000.0f, 64.0f}, {8821.0f, 64.0f},  {8820.0f, 32.0f},  {6300.0f, 32.0f},
        {6299.0f, 16.0f},  {5040.0f, 16.0f},  {5039.0f, 8.0f},   {3780.0f, 8.0f},   {3779.0f, 4.0f},
        {2520.0f, 4.0f},   {2519.0f, 2.0f},   {1260.0f, 2.0f},   {1259.0f, 2.0f},   {1100.0f, 2.0f},
    };
    // The rows must run in order as one trip, because between the limits a frame keeps the value
    // an earlier one set, as at 20000 m.
    for (const ramp_row &row : trip) {
        SCOPED_TRACE(row.remaining);
        move_player(40000.0f - row.remaining);
        autopilot_frame();
        EXPECT_FLOAT_EQ(compression(), row.expect);
    }
    EXPECT_TRUE(Autopilot_engaged);

    // A trip of 30000 m: with no more than 30000 m left, 3780 m covered
    // gives 32, not 64; past 4410 m covered the value stays.
    autopilot_end();
    nav_level_init();
    // The player has to be back at the origin before the start, which records the distance to the
    // nav point at that moment.
    move_player(0.0f);
    add_path("Short", {30000.0f});
    ASSERT_TRUE(nav_add_waypoint("Near", "Short", 1, 0));
    Nav_current = 0;
    autopilot_start();
    ASSERT_EQ(Autopilot_start_distance, 30000u);
    // 3800 m covered is past the 3780 m step, but 26200 m remain, too few for 64.
    move_player(3800.0f);
    autopilot_frame();
    EXPECT_FLOAT_EQ(compression(), 32.0f);
    move_player(4500.0f);
    autopilot_frame();
    EXPECT_FLOAT_EQ(compression(), 32.0f);
}

TEST_F(AutopilotWorld, StartCloseToTheNavPointSlowsDownFromTheFirstFrame)
{
    testutil::FakeClock clock(10000);
    nav_level_init();
    const int slow = make("Test Fighter", "Slow", -10.0f);
    ship_at(slow).flags2 |= SHIP2_NAV_CARRY_STATUS;
    add_path("Route", {6000.0f});
    ASSERT_TRUE(nav_add_waypoint("Nav", "Route", 1, 0));
    Nav_current = 0;
    autopilot_start();
    ASSERT_TRUE(Autopilot_engaged);
    // Nothing has been covered yet, so the speeding-up steps do not apply. The slowing-down range
    // does, 5040 to 6300 m at a scale of 1.26, and the value goes from 1 to 16 in one frame.
    autopilot_frame();
    EXPECT_FLOAT_EQ(compression(), 16.0f);  // 6000 m: at least 4000 S, below 5000 S
}

TEST_F(AutopilotWorld, BookkeepingEndsTheTripOnArrivalAndOnAHostile)
{
    testutil::FakeClock clock(10000);
    nav_level_init();
    add_path("Route", {20000.0f});
    ASSERT_TRUE(nav_add_waypoint("Nav", "Route", 1, 0));
    Nav_current = 0;
    autopilot_start();
    ASSERT_TRUE(Autopilot_engaged);
    // Puts the player 800 m from the nav point, inside the 1000 m that count as arrival.
    move_player(19200.0f);
    autopilot_frame();  // no bookkeeping before 250 ms
    EXPECT_TRUE(Autopilot_engaged);
    clock.advance(300);
    autopilot_frame();
    EXPECT_FALSE(Autopilot_engaged);
    EXPECT_TRUE(nav_is_visited("Nav"));
    EXPECT_FLOAT_EQ(compression(), 1.0f);
    EXPECT_EQ(time_compression_locked, 0);

    // The nav point is still selected and already visited, which does not prevent a second trip to
    // it.
    move_player(0.0f);
    autopilot_start();
    ASSERT_TRUE(Autopilot_engaged);
    // Created after the start and 9000 m away, the hostile does not yet end the trip; moved to
    // 4000 m, it does at the next timed run.
    const int enemy = make("Test Enemy", "Raider", 9000.0f, hostile);
    clock.advance(300);
    autopilot_frame();
    EXPECT_TRUE(Autopilot_engaged);
    obj_array[enemy].pos.z = 4000.0f;
    clock.advance(300);
    autopilot_frame();
    EXPECT_FALSE(Autopilot_engaged);
    EXPECT_EQ(player_ai_controlled, 0);
}

}  // namespace
