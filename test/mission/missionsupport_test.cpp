// The support ship: brought in near the first requester 3 to 6 s later,
// named with the smallest free number, of the requester's species; later
// requesters wait on the list and are handed over when it arrives.
#include "mission/mission_fixture.h"
#include "mission/ship_mission_fixture.h"
#include "support/mission_runner.h"

#include "ai/ai.h"
#include "mission/missionparse.h"
#include "mission/missionparse_internal.h"
#include "object/object.h"
#include "ship/ship.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using missionrunner::MissionRunner;
using shipmission::entry;
using shipmission::text;

// The cue is constantly true because the tests look these ships up right after the mission starts.
// Only name, class and position vary; the side is fixed to Friendly.
entry fighter(const char *name, const char *cls, const char *pos)
{
    entry e{name, cls, "Friendly", pos};
    e.arrival = "$Arrival Location: Hyperspace\n$Arrival Cue: ( true )\n";
    return e;
}

class SupportShipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These are globals outside the fixture, so they are set before the mission starts instead
        // of relying on what an earlier test left.
        game_mode = GM_NORMAL;
        netgame.type_flags = 0;
        runner.use_bundled_data();
        const std::string objects = text(fighter("Alpha 1", "Kestrel", "0, 0, 0")) +
                                    text(fighter("Alpha 2", "Kestrel", "100, 0, 0")) +
                                    text(fighter("Alpha 3", "Kestrel", "-100, 0, 0")) +
                                    text(fighter("Visitor", "Heron", "0, 100, 0"));
        runner.mission("support.cv2", missiontest::mission_with(objects));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can count on a
        // started mission.
        ASSERT_TRUE(runner.start("support.cv2"));
    }
    void TearDown() override { game_mode = GM_NORMAL; }

    // Looks the name up afresh on each call, so it also finds ships that arrive mid-test. A
    // negative object number gives null, not an index into obj_array.
    object *obj(const char *name)
    {
        const int objnum = runner.ship_objnum(name);
        return objnum >= 0 ? &obj_array[objnum] : nullptr;
    }

    // Goes from name to object to ship to its Ai_info entry. No ship also reads as false, so a
    // false result alone does not show that the ship is present.
    bool awaiting_rearm(const char *name)
    {
        const ship *s = ship_of_object(obj(name));
        return s && (Ai_info[s->ai_index].flags & AI_FLAG_AWAITING_REARM);
    }

    MissionRunner runner;
};

TEST_F(SupportShipTest, ARequestBringsOneSupportShipThatServesEveryWaitingShip)
{
    ASSERT_NE(obj("Alpha 2"), nullptr);
    // Read before the request, since the check below is for growth by exactly one.
    const int used_before = Mission_info.support.ships_used;
    mission_warp_in_support_ship(obj("Alpha 2"));
    ASSERT_NE(Support_ship_arriving, nullptr);
    EXPECT_STREQ(Support_ship_arriving->name, "Support 1");
    EXPECT_EQ(Support_ship_arriving->ship_class, ship_class_lookup_by_name("Ferry"));
    EXPECT_EQ(Mission_info.support.ships_used, used_before + 1);
    // 800 m off the requester along one of the trial directions, give or
    // take a tenth.
    const float d = vec3d_dist(&Support_ship_arriving->location, &obj("Alpha 2")->pos);
    // The bounds work out to 720 and 1320; the extra factor of 1.5 widens only the upper one.
    EXPECT_GT(d, 800.0f * 0.9f);
    EXPECT_LT(d, 800.0f * 1.1f * 1.5f);

    // A second requester waits; asking twice lists it once.
    mission_warp_in_support_ship(obj("Alpha 3"));
    mission_warp_in_support_ship(obj("Alpha 3"));
    // Three requests leave two names: Alpha 2, which called the ship, is listed too, and Alpha 3
    // counts once.
    EXPECT_EQ(Support_waiting_count, 2);
    EXPECT_EQ(mission_is_ship_awaiting_support(obj("Alpha 2")), 1);
    EXPECT_EQ(mission_is_ship_awaiting_support(obj("Alpha 3")), 1);
    EXPECT_EQ(mission_is_ship_awaiting_support(obj("Alpha 1")), 0);

    // Nothing before 3 s; there by 6 s.
    runner.step(30 * 3 - 2);
    // 88 steps at 30 a second stop just short of 3 s.
    EXPECT_EQ(runner.ship_objnum("Support 1"), -1);
    runner.run_until([&] { return runner.ship_objnum("Support 1") >= 0; }, 6.2f);
    // Fatal, because obj("Support 1") is dereferenced further down.
    ASSERT_GE(runner.ship_objnum("Support 1"), 0);
    EXPECT_LE(runner.time(), 6.1f);
    // Arrival empties both the pointer and the list; from then on a requester's wait shows in its
    // AI flag.
    EXPECT_EQ(Support_ship_arriving, nullptr);
    EXPECT_EQ(Support_waiting_count, 0);
    EXPECT_TRUE(ship_of_object(obj("Support 1"))->flags & SHIP_WARPED_SUPPORT);
    EXPECT_TRUE(awaiting_rearm("Alpha 2"));
    EXPECT_TRUE(awaiting_rearm("Alpha 3"));
    EXPECT_FALSE(awaiting_rearm("Alpha 1"));
}

TEST_F(SupportShipTest, AShipCanLeaveTheWaitingList)
{
    mission_warp_in_support_ship(obj("Alpha 1"));
    mission_warp_in_support_ship(obj("Alpha 2"));
    mission_warp_in_support_ship(obj("Alpha 3"));
    EXPECT_EQ(mission_remove_from_support_queue(obj("Alpha 2")), 1);
    EXPECT_EQ(mission_remove_from_support_queue(obj("Alpha 2")), 0);
    ASSERT_EQ(Support_waiting_count, 2);
    // Removal closes the gap and keeps the order: Alpha 3 moves from index 2 to 1.
    EXPECT_STREQ(Support_waiting_names[0], "Alpha 1");
    EXPECT_STREQ(Support_waiting_names[1], "Alpha 3");
    runner.run_until([&] { return runner.ship_objnum("Support 1") >= 0; }, 7.0f);
    EXPECT_FALSE(awaiting_rearm("Alpha 2"));
    EXPECT_TRUE(awaiting_rearm("Alpha 3"));
}

TEST_F(SupportShipTest, TheNextSupportShipTakesTheNextFreeNumber)
{
    mission_warp_in_support_ship(obj("Alpha 1"));
    // The first ship must have arrived before the next request, or Alpha 2 would merely join the
    // waiting list.
    runner.run_until([&] { return runner.ship_objnum("Support 1") >= 0; }, 7.0f);
    ASSERT_NE(obj("Support 1"), nullptr);
    mission_warp_in_support_ship(obj("Alpha 2"));
    ASSERT_NE(Support_ship_arriving, nullptr);
    // Support 1 is still in the mission, so its number is taken.
    EXPECT_STREQ(Support_ship_arriving->name, "Support 2");
}

TEST_F(SupportShipTest, ASpeciesWithoutASupportClassGetsNone)
{
    // Our second species flies no support ship: the request ends.
    testutil::WarningRecorder &warnings = runner.world().warnings();
    mission_warp_in_support_ship(obj("Visitor"));
    EXPECT_EQ(Support_ship_arriving, nullptr);
    EXPECT_EQ(Support_waiting_count, 0);
    EXPECT_FALSE(awaiting_rearm("Visitor"));
    EXPECT_TRUE(warnings.contains("No support ship class")) << warnings.joined();
    runner.step(30 * 7);
    // 210 steps are 7 s, past the latest arrival time of 6 s.
    EXPECT_EQ(runner.ship_objnum("Support 1"), -1);
}

}  // namespace
