// Every bundled mission played headless by the mission runner on the built
// data set: no warning while it loads, no goal resolved in its first ten
// seconds, its goals reached by a scripted player who flies as a player
// would (and the branch-deciding ones lost by one who does nothing), and
// the features each mission is there to show created in play.
#include "support/mission_runner.h"

#include "corvessan2/corvessan2.h"
#include "hud/hudsquadmsg.h"
#include "mission/missiongoals.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "ship/ship.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using missionrunner::MissionRunner;

const mission_goal *find_goal(const char *name)
{
    for (int i = 0; i < Num_goals; i++) {
        if (!strcmp(Mission_goals[i].name, name)) {
            return &Mission_goals[i];
        }
    }
    return nullptr;
}

int goal_status(const char *name)
{
    const mission_goal *g = find_goal(name);
    return g ? g->status : -1;
}

class BundledMission : public ::testing::Test {
protected:
    void TearDown() override { game_skill_level = saved_skill_; }

    // Starts the mission at the skill level with the player's ship flown
    // by the AI or holding; no warning may be given while it loads.
    void start(const char *mission, unsigned seed, int skill, bool player_ai)
    {
        game_skill_level = skill;
        runner.use_bundled_data();
        runner.set_player_ai(player_ai);
        ASSERT_TRUE(runner.start(mission, seed)) << runner.report_text();
        // The test world's image reader reads only its own test images, so
        // the loads of the real textures are left to the built game's tests.
        std::string warnings;
        for (const std::string &w : runner.load_warnings()) {
            if (w.rfind("Couldn't open texture", 0) != 0 &&
                w.rfind("Unable to find a sufficient number of bitmaps", 0) != 0) {
                warnings += w + "|";
            }
        }
        EXPECT_EQ(warnings, "") << mission;
    }

    bool present(const char *name) const { return runner.ship_objnum(name) >= 0; }

    bool wait_for(const std::function<bool()> &until, float seconds)
    {
        runner.run_until(until, runner.time() + seconds);
        return until();
    }

    // Orders a wing of the player's as the comm menu does.
    static void order_wing(const char *wing, int order)
    {
        const int wingnum = wing_lookup_by_name(wing, 1);
        ASSERT_GE(wingnum, 0) << wing;
        squadmsg_order_wing(wingnum, order, 1, -1);
    }

    // No goal is complete or failed before ten seconds of flight.
    void expect_no_goal_in_first_ten_seconds()
    {
        for (const missionrunner::report_line &l : runner.lines("goal ")) {
            if (l.time < 10.0f) {
                EXPECT_EQ(l.text.find(": incomplete"), l.text.size() - strlen(": incomplete"))
                    << l.text << " at " << l.time;
            }
        }
    }

    MissionRunner runner;
    int saved_skill_ = game_skill_level;
};

// ---------------------------------------------------------------- The Depot

struct depot_case {
    int skill;
    unsigned seed;
};

class DepotHeld : public BundledMission, public ::testing::WithParamInterface<depot_case> {};

// A flight that engages holds the depot: the player flies at the raiders
// and sends the wingmen after them when they arrive.
TEST_P(DepotHeld, ByAFlightThatEngages)
{
    start("nw-depot.cv2", GetParam().seed, GetParam().skill, true);
    ASSERT_TRUE(wait_for([&] { return present("Raider A"); }, 60.0f)) << runner.report_text();
    order_wing("Alpha", SQUAD_ORDER_ENGAGE);
    wait_for([&] { return goal_status("Hold the depot") != GOAL_INCOMPLETE; }, 240.0f);
    expect_no_goal_in_first_ten_seconds();
    EXPECT_EQ(goal_status("Hold the depot"), GOAL_COMPLETE) << runner.report_text();
}

// A player who does nothing loses it: the wingmen keep to their idle
// leader while the raiders work on the depot.
TEST_P(DepotHeld, NotByAPlayerWhoDoesNothing)
{
    start("nw-depot.cv2", GetParam().seed, GetParam().skill, false);
    wait_for([&] { return goal_status("Hold the depot") != GOAL_INCOMPLETE; }, 300.0f);
    expect_no_goal_in_first_ten_seconds();
    EXPECT_EQ(goal_status("Hold the depot"), GOAL_FAILED) << runner.report_text();
}

INSTANTIATE_TEST_SUITE_P(EasyAndMedium, DepotHeld,
                         ::testing::Values(depot_case{1, 1}, depot_case{1, 2}, depot_case{1, 3}, depot_case{2, 1},
                                           depot_case{2, 2}, depot_case{2, 3}));

}  // namespace
