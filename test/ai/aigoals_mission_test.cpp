// AI goals in play, through the headless mission runner on the bundled data:
// goals written in the mission file reach the ships and decide what they do
// from the first frame on.
#include "mission/mission_fixture.h"
#include "mission/ship_mission_fixture.h"
#include "support/mission_runner.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "mission/missionlog.h"
#include "network/multi.h"
#include "object/object.h"
#include "ship/ship.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using missionrunner::MissionRunner;
using shipmission::entry;
using shipmission::text;

// Only the arrival block is filled in beyond the four positional fields. The cue is pasted in as
// written, so callers pass a complete formula with its parentheses, such as "( false )".
entry ship_entry(const char *name, const char *cls, const char *team, const char *pos, const std::string &arrival)
{
    entry e{name, cls, team, pos};
    e.arrival = "$Arrival Location: Hyperspace\n$Arrival Cue: " + arrival + "\n";
    return e;
}

// Ship names must come already quoted and separated by spaces, and goals as a whole parenthesised
// list, because both are pasted in unchanged. The wing has a single wave and its own cue is true
// at once.
std::string wing_text(const std::string &name, const std::string &ships, const std::string &goals)
{
    return "$Name: " + name +
           "\n$Waves: 1\n$Wave Threshold: 0\n$Special Ship: 0\n$Arrival Location: Hyperspace\n"
           "$Arrival Cue: ( true )\n$Departure Location: Hyperspace\n$Departure Cue: ( false )\n$Ships: ( " +
           ships + " )\n$AI Goals: " + goals + "\n\n";
}

class GoalMissionTest : public ::testing::Test {
protected:
    // The mode is a global that outlives a test, so it is set on both sides of each one.
    void SetUp() override { game_mode = GM_NORMAL; }
    void TearDown() override { game_mode = GM_NORMAL; }

    // Writes the mission into the runner under a fixed name and starts it. The function must
    // return void, since ASSERT_TRUE leaves it with a bare return.
    void start(const std::string &objects, const std::string &wings)
    {
        runner.use_bundled_data();
        runner.mission("goals.cv2", missiontest::mission_with(objects, wings));
        ASSERT_TRUE(runner.start("goals.cv2"));
    }
    // Follows name to object number to ship to AI slot. An unknown or absent ship gives null
    // instead of an index into the arrays.
    ai_info *ai_of(const char *name)
    {
        const int objnum = runner.ship_objnum(name);
        const ship *shipp = objnum >= 0 ? ship_of_object(&obj_array[objnum]) : nullptr;
        return shipp ? &Ai_info[shipp->ai_index] : nullptr;
    }

    MissionRunner runner;
};

TEST_F(GoalMissionTest, AWingOrderedToChaseAShipChasesItAndMovesOnWhenItDies)
{
    std::string objects = text(ship_entry("Alpha 1", "Kestrel", "Friendly", "0, 0, 0", "( true )"));
    for (const char *n : {"Blue A", "Blue B"}) {
        // The wingmen's own cue is false, yet both are expected in play: the cue of the wing is
        // what brings them in.
        objects += text(ship_entry(n, "Kestrel", "Friendly", "100, 0, 0", "( false )"));
    }
    objects += text(ship_entry("Bandit", "Heron", "Hostile", "0, 0, 3000", "( true )"));
    // The chase at 50 outranks the safe distance at 10, so the second goal should show only once
    // the first is gone.
    start(objects, wing_text("Blue", "\"Blue A\" \"Blue B\"",
                             "( goals ( ai-chase \"Bandit\" 50 ) ( ai-keep-safe-distance 10 ) )"));
    runner.step(2);
    const int bandit = runner.ship_objnum("Bandit");
    ASSERT_GE(bandit, 0);
    int wingmen = 0;
    for (const std::string &name : runner.ships_present()) {
        ai_info *aip = ai_of(name.c_str());
        const ship *shipp = &Ships[aip->ship_index];
        // Alpha 1 and Bandit belong to no wing and carry none of these goals.
        if (shipp->wingnum < 0) {
            continue;
        }
        wingmen++;
        SCOPED_TRACE(name);
        // The active index can be negative when no slot is active; slot 0 is then read in its
        // place, so the array is not indexed below its start.
        EXPECT_EQ(aip->goals[aip->active_goal_index < 0 ? 0 : aip->active_goal_index].mode, GOAL_ATTACK_SHIP);
        EXPECT_EQ(aip->mode, AI_MODE_CHASE);
        EXPECT_EQ(aip->target_obj, bandit);
    }
    // Without this count the loop would pass even if no wing ship had arrived.
    EXPECT_EQ(wingmen, 2);

    ship_self_destruct(&obj_array[bandit]);
    // Destruction is not assumed to finish in the same frame, so the mission runs until the name
    // is gone or the limit of 30 is reached. The assertion after it tells the two endings apart.
    runner.run_until([&] { return runner.ship_objnum("Bandit") < 0; }, 30.0f);
    ASSERT_LT(runner.ship_objnum("Bandit"), 0);
    runner.step(2);
    for (const std::string &name : runner.ships_present()) {
        ai_info *aip = ai_of(name.c_str());
        if (Ships[aip->ship_index].wingnum < 0) {
            continue;
        }
        SCOPED_TRACE(name);
        EXPECT_EQ(aip->goals[0].mode, GOAL_KEEP_SAFE_DIST);
        EXPECT_EQ(aip->active_goal_index, 0);
        EXPECT_EQ(aip->mode, AI_MODE_SAFETY);
        // Empty slots here prove that the chase was removed, not just put on hold behind the new
        // goal.
        for (int i = 1; i < MAX_AI_GOALS; i++) {
            EXPECT_EQ(aip->goals[i].mode, -1);
        }
    }
}

TEST_F(GoalMissionTest, AShipsOwnGoalsTakeEffectBeforeTheFirstFrame)
{
    entry guard = ship_entry("Warden", "Kestrel", "Friendly", "200, 0, 0", "( true )");
    guard.ai = "$AI Goals: ( goals ( ai-guard \"Alpha 1\" 40 ) )\n";
    entry late = ship_entry("Latecomer", "Kestrel", "Friendly", "-200, 0, 0", "( true )");
    late.ai = "$AI Goals: ( goals ( ai-chase \"Nobody Yet\" 40 ) )\n";
    // No frame is stepped after this call, so every check below sees what mission start alone has
    // done.
    start(text(ship_entry("Alpha 1", "Kestrel", "Friendly", "0, 0, 0", "( true )")) + text(guard) + text(late), "");
    ai_info *warden = ai_of("Warden");
    ASSERT_NE(warden, nullptr);
    EXPECT_EQ(warden->mode, AI_MODE_GUARD);
    // The goal names its charge by text; by now that name must have been resolved to the object
    // number.
    EXPECT_EQ(warden->guard_obj, runner.ship_objnum("Alpha 1"));
    // A target that never arrives holds the goal; the ship idles.
    ai_info *latecomer = ai_of("Latecomer");
    ASSERT_NE(latecomer, nullptr);
    EXPECT_TRUE(latecomer->goals[0].flags & GOAL_FLAG_ON_HOLD);
    EXPECT_EQ(latecomer->mode, AI_MODE_NONE);
}

}  // namespace
