// The autopilot in a running mission: a mission of our own whose event adds
// a nav point on a waypoint path read from the mission file, the player's
// wing marked for nav carry in the file, the autopilot engaged from the
// player's keys' code path, and the game frame's bookkeeping ending the trip
// at the nav point.
#include "mission/mission_fixture.h"
#include "mission/ship_mission_fixture.h"
#include "support/mission_runner.h"
#include "support/sdl_input.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "autopilot/autopilot.h"
#include "corvessan2/corvessan2.h"
#include "math/vecmat.h"
#include "network/multi.h"
#include "object/object.h"
#include "ship/ship.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using missionrunner::MissionRunner;
using shipmission::entry;

std::string nav_mission()
{
    entry alpha1("Alpha 1", "Kestrel", "Friendly", "0, 0, 0");
    alpha1.arrival = "$Arrival Location: Hyperspace\n$Arrival Cue: ( true )\n";
    entry alpha2("Alpha 2", "Kestrel", "Friendly", "60, 0, 0");
    alpha2.arrival = alpha1.arrival;
    shipmission::wing alpha("Alpha", "\"Alpha 1\" \"Alpha 2\"");
    alpha.arrival = "$Arrival Location: Hyperspace\n$Arrival Cue: ( true )\n";
    alpha.tail = "+Flags: ( \"nav-carry-status\" )\n";
    std::string text = missiontest::mission_with(shipmission::text(alpha1) + shipmission::text(alpha2),
                                                 shipmission::text(alpha));
    text = missiontest::edit(text, "#Events\n",
                             "#Events\n\n$Formula: ( when ( true ) ( add-nav-waypoint \"Home\" \"Route\" 2 ) )\n"
                             "+Name: Place Nav\n\n");
    text = missiontest::edit(text, "#Waypoints\n",
                             "#Waypoints\n\n$Name: Route\n$List: ( ( 0 0 5000 ) ( 0 0 12000 ) )\n\n");
    return text;
}

TEST(AutopilotMission, ThePlayersWingIsCarriedToTheNavPointUnderCompression)
{
    game_mode = GM_NORMAL;
    testutil::FakeClock clock(5000);
    MissionRunner runner;
    runner.use_bundled_data();
    runner.mission("navtrip.cv2", nav_mission());
    ASSERT_TRUE(runner.start("navtrip.cv2"));
    runner.step(3);
    ASSERT_TRUE(Nav_points[0].flags & NAV_ON_WAYPOINT) << "the event placed no nav point";
    EXPECT_STREQ(Nav_points[0].name, "Home");
    const vec3d *home = nav_get_position(&Nav_points[0]);
    ASSERT_NE(home, nullptr);
    EXPECT_FLOAT_EQ(home->z, 12000.0f);

    ASSERT_TRUE(nav_select_next());
    ASSERT_TRUE(autopilot_can_start());
    autopilot_start();
    ASSERT_TRUE(Autopilot_engaged);
    EXPECT_EQ(player_ai_controlled, 1);
    const int alpha2 = runner.ship_objnum("Alpha 2");
    ASSERT_GE(alpha2, 0);
    for (int objnum : {OBJ_INDEX(player_obj), alpha2}) {
        const ship *shipp = ship_of_object(&obj_array[objnum]);
        ASSERT_NE(shipp, nullptr);
        SCOPED_TRACE(shipp->ship_name);
        EXPECT_TRUE(shipp->flags2 & SHIP2_PRIMARIES_LOCKED);
        const ai_info &aip = Ai_info[shipp->ai_index];
        bool has_goal = false;
        for (const ai_goal &g : aip.goals) {
            has_goal |= g.mode == GOAL_WAYPOINTS_ONCE && g.target_name && !strcmp(g.target_name, "Route");
        }
        EXPECT_TRUE(has_goal);
        EXPECT_GT(aip.waypoint_speed_cap, 0);
    }

    // The flying is the AI's; the test carries the player along the route at
    // the capped speed, each frame lasting the compressed frame time, and
    // lets the game frame's bookkeeping and compression steps do the rest.
    const float speed = (float)Ai_info[Player_ship->ai_index].waypoint_speed_cap;
    const float frame_s = 1.0f / 30.0f;
    float peak = 1.0f;
    runner.run_until(
        [&] {
            clock.advance(34);
            const float c = f2fl(time_compression);
            peak = std::max(peak, c);
            vec3d to_nav;
            vec3d_sub(&to_nav, home, &player_obj->pos);
            const float left = vec3d_mag(&to_nav);
            const float step = std::min(left, speed * frame_s * c);
            if (left > 0.0f) {
                const vec3d from = player_obj->pos;
                vec3d_scale_add(&player_obj->pos, &from, &to_nav, step / left);
            }
            return !Autopilot_engaged;
        },
        600.0f, frame_s);
    EXPECT_FALSE(Autopilot_engaged);
    EXPECT_GE(peak, 32.0f);
    EXPECT_FLOAT_EQ(f2fl(time_compression), 1.0f);
    EXPECT_EQ(player_ai_controlled, 0);
    EXPECT_LT(vec3d_dist(&player_obj->pos, home), 1000.0f);
    runner.step(10);
    clock.advance(300);
    runner.step(1);
    EXPECT_TRUE(nav_is_visited("Home"));
    for (const ai_goal &g : Ai_info[Player_ship->ai_index].goals) {
        EXPECT_NE(g.mode, GOAL_WAYPOINTS_ONCE);
    }
}

}  // namespace
