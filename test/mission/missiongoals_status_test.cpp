// A mission whose goals and events are written with the mission-log status
// operators, run on a controlled clock through the real goal and event pass:
// the goals resolve with their log entries at the right times, the directive
// counts follow the destroyed ships, and an event waits on another.
#include "io/timer.h"
#include "mission/mission_fixture.h"
#include "mission/missiongoals.h"
#include "mission/missionlog.h"
#include "playerman/player.h"

#include <string>

namespace {

using missiontest::edit;
using missiontest::fixture;
using missiontest::ship_entry;

class GoalsStatusTest : public missiontest::MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        player_init();
        Player->stats.mission_score = 0;
        reset_clock();
        mission_goals_level_init();
        mission_log_init();
    }
    void TearDown() override
    {
        mission_goals_level_close();
        mission_goals_level_init();
        mission_log_init();
        mission_time = 0;
        MissionTest::TearDown();
    }

    static inline int Clock_ms = 0;
    static void reset_clock()
    {
        Clock_ms = 0;
        mission_time = 0;
        timestamp_reset();
    }
    static fix fix_of_ms(int ms) { return (fix)((int64_t)ms * 65536 / 1000); }
    // Game-play frames of 100 ms until the clock reaches seconds.
    static void run_until(double seconds)
    {
        while (Clock_ms < (int)(seconds * 1000.0 + 0.5)) {
            Clock_ms += 100;
            mission_time = fix_of_ms(Clock_ms);
            timestamp_advance(0.1f);
            mission_goals_frame();
        }
    }
    // A fact logged between frames, at the current clock.
    static void happens(int type, const char *name)
    {
        mission_log_add_entry(type, name, nullptr, -1);
    }
    // The time of the goal's satisfied or failed entry, in milliseconds; -1
    // when the log has none.
    static int goal_logged_ms(int type, const char *goal)
    {
        fix time = 0;
        if (!mission_log_get_time(type, goal, nullptr, &time)) {
            return -1;
        }
        return (int)(((int64_t)time * 1000 + 32768) / 65536);
    }
};

TEST_F(GoalsStatusTest, GoalsResolveFromTheLog)
{
    // Ships that may still come (a cue that is not false for good); once
    // loaded they stop waiting, and their fates come from the log entries
    // below.
    auto later = [](const std::string &entry) {
        return edit(entry, "$Arrival Cue: ( false )", "$Arrival Cue: ( has-time-elapsed 1000 )");
    };
    const std::string objects = later(ship_entry("Enemy 1", "", "Nothing", "Hostile")) +
                                later(ship_entry("Enemy 2", "", "Nothing", "Hostile")) + later(ship_entry("Freighter"));
    const std::string events =
        "$Formula: ( when ( is-destroyed \"Enemy 1\" \"Enemy 2\" ) ( do-nothing ) )\n+Name: Raiders\n"
        "+Objective: Destroy the raiders\n\n"
        "$Formula: ( when ( is-event-true \"Raiders\" ) ( do-nothing ) )\n+Name: Aftermath\n\n";
    const std::string goals =
        "$Type: Primary\n+Name: Destroy raiders\n$Message: Destroy them\n"
        "$Formula: ( is-destroyed-delay 2 \"Enemy 1\" \"Enemy 2\" )\n\n"
        "$Type: Secondary\n+Name: Freighter escapes\n$Message: Cover it\n$Formula: ( has-departed \"Freighter\" )\n\n"
        "$Type: Bonus\n+Name: Quick kill\n$Message: Be quick\n"
        "$Formula: ( < ( time-ship-destroyed \"Enemy 1\" ) 10 )\n\n";
    std::string text = fixture("minimal.cv2");
    text = edit(text, "#Wings\n", objects + "#Wings\n");
    text = edit(text, "#Events\n\n#Goals\n\n#Waypoints", "#Events\n\n" + events + "#Goals\n\n" + goals + "#Waypoints");
    mission_goals_level_init();
    ASSERT_EQ(load(text), 0);
    for (int i = 0; i < Num_parse_objects; i++) {
        mission_arrival_list_remove(&Parse_objects[i]);
    }
    mission_log_init();
    reset_clock();
    ASSERT_EQ(Num_goals, 3);
    ASSERT_EQ(Num_mission_events, 2);

    run_until(5.0);
    EXPECT_EQ(Mission_goals[0].status, GOAL_INCOMPLETE);
    EXPECT_EQ(Mission_goals[1].status, GOAL_INCOMPLETE);
    EXPECT_EQ(Mission_goals[2].status, GOAL_INCOMPLETE);
    EXPECT_EQ(Mission_events[0].count, 2);  // two raiders outstanding

    happens(LOG_SHIP_DESTROYED, "Enemy 1");  // at 5.0 s
    run_until(6.0);
    EXPECT_EQ(Mission_goals[2].status, GOAL_COMPLETE);
    EXPECT_EQ(goal_logged_ms(LOG_GOAL_SATISFIED, "Quick kill"), 5100);
    EXPECT_EQ(Mission_events[0].count, 1);
    EXPECT_EQ(Mission_goals[0].status, GOAL_INCOMPLETE);

    run_until(12.0);
    happens(LOG_SHIP_DESTROYED, "Freighter");
    run_until(13.0);
    EXPECT_EQ(Mission_goals[1].status, GOAL_FAILED);
    EXPECT_EQ(goal_logged_ms(LOG_GOAL_FAILED, "Freighter escapes"), 12100);

    run_until(15.0);
    happens(LOG_SHIP_DESTROYED, "Enemy 2");
    run_until(15.5);
    // The event is done at once, and the one waiting on it in the same pass.
    EXPECT_EQ(Mission_events[0].formula, -1);
    EXPECT_NE(Mission_events[0].result, 0);
    EXPECT_EQ(Mission_events[1].formula, -1);
    EXPECT_NE(Mission_events[1].result, 0);
    EXPECT_EQ(Mission_goals[0].status, GOAL_INCOMPLETE);

    // Two seconds after the last raider died, not a frame before.
    run_until(16.9);
    EXPECT_EQ(Mission_goals[0].status, GOAL_INCOMPLETE);
    run_until(17.0);
    EXPECT_EQ(Mission_goals[0].status, GOAL_COMPLETE);
    EXPECT_EQ(goal_logged_ms(LOG_GOAL_SATISFIED, "Destroy raiders"), 17000);
}

}  // namespace
