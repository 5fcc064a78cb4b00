// Our training mission, "tr-basics", played headless by the mission runner
// on the bundled data with a scripted player: the directives appear one after
// another, the instructor's messages start with their keys expanded and
// their markup removed, and pressing the target key, holding a speed, flying
// the circuit, locking onto the drone and waiting on the shield checks
// completes the mission. A failed run lists only the "Training failed"
// directive.
#include "support/mission_runner.h"

#include "ai/ai.h"
#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "mission/missiongoals.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "mission/missiontraining.h"
#include "object/object.h"
#include "parse/sexp.h"
#include "playerman/player.h"
#include "ship/ship.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using missionrunner::MissionRunner;

class TrainingMissionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runner.use_bundled_data();
        control_bindings_reset_defaults();
        control_config_clear_used();
        ASSERT_TRUE(runner.start("tr-basics.cv2", 1));
    }
    void TearDown() override
    {
        training_messages_kill();
        // The mission's events and goals go with it: the fixtures of later
        // tests read their own mission into empty tables.
        mission_goals_level_close();
        Num_mission_events = 0;
        Num_goals = 0;
    }

    // The directive texts listed now, key lines marked "key: ".
    static std::vector<std::string> directives()
    {
        std::vector<std::string> out;
        for (int i = 0; i < Training_obj_num_lines; i++) {
            const int word = Training_obj_lines[i];
            const mission_event &e = Mission_events[word & TRAINING_LINE_EVENT_MASK];
            if (word & TRAINING_LINE_KEY) {
                out.push_back(std::string("key: ") + e.objective_key_text);
            } else {
                out.push_back(e.objective_text);
            }
        }
        return out;
    }
    static bool listed(const std::string &text)
    {
        for (const std::string &d : directives()) {
            if (d == text) {
                return true;
            }
        }
        return false;
    }
    static int status_of(const char *objective)
    {
        for (int i = 0; i < Num_mission_events; i++) {
            if (Mission_events[i].objective_text && !strcmp(Mission_events[i].objective_text, objective)) {
                return mission_event_status(i);
            }
        }
        return -1;
    }
    // One game frame as the full game frame ends it (the player's status
    // tracked for the training operators, the HUD's training pass); the
    // script sets the player's state before the step and again before the
    // tracking, so that the flight step does not undo it.
    void frame(const std::function<void()> &script)
    {
        if (script) {
            script();
        }
        runner.step(1);
        if (script) {
            script();
        }
        game_track_player_status();
        mission_training_render();
    }
    // Frames until the condition holds (false when seconds of play pass).
    bool until(const std::function<bool()> &done, float seconds, const std::function<void()> &script = nullptr)
    {
        const int frames = (int)(seconds * 30.0f);
        for (int i = 0; i < frames; i++) {
            frame(script);
            if (done()) {
                return true;
            }
        }
        return false;
    }
    static void fly_at(float speed)
    {
        player_obj->phys_info.vel = {0.0f, 0.0f, speed};
        player_obj->phys_info.desired_vel = player_obj->phys_info.vel;
        player_obj->phys_info.fspeed = speed;
    }

    MissionRunner runner;
};

TEST_F(TrainingMissionTest, AScriptedPilotCompletesTheLessons)
{
    ASSERT_TRUE(Mission_info.game_type & MISSION_TYPE_TRAINING);

    // The first directive and its key line, three seconds after it became
    // current; the welcome message with its key and without its markup.
    ASSERT_TRUE(until([] { return listed("Cycle the targets"); }, 10.0f)) << runner.report_text();
    EXPECT_TRUE(listed("key: Press $Target Next Ship$"));
    EXPECT_STREQ(Training_buf, "Welcome to the range, pilot.  Press T to cycle through the targets.");
    EXPECT_EQ(Training_markup[0].position, strstr(Training_buf, "T to"));
    EXPECT_EQ(Training_markup[0].state, 1);

    // The target key.
    control_action_mark_used(control_action_by_key_name("T"));
    ASSERT_TRUE(until([] { return listed("Hold speed 30 to 50"); }, 10.0f)) << runner.report_text();
    EXPECT_EQ(status_of("Cycle the targets"), EVENT_STATUS_SATISFIED);
    EXPECT_FALSE(listed("key: Press $Target Next Ship$"));
    EXPECT_NE(strstr(Training_buf, "between 30 and 50"), nullptr);

    // Held speed: too slow does nothing, inside the range for 2 s completes it.
    EXPECT_FALSE(until([] { return status_of("Hold speed 30 to 50") == EVENT_STATUS_SATISFIED; }, 3.0f,
                       [] { fly_at(10.0f); }));
    ASSERT_TRUE(until([] { return status_of("Hold speed 30 to 50") == EVENT_STATUS_SATISFIED; }, 6.0f,
                      [] { fly_at(40.0f); }));
    fly_at(0.0f);

    // The circuit, point by point in order.
    ASSERT_TRUE(until([] { return listed("Fly the circuit in order"); }, 10.0f)) << runner.report_text();
    EXPECT_NE(strstr(Training_buf, "waypoint 1 first"), nullptr);
    const int circuit = 0;
    for (int point = 0; point < Waypoint_lists[circuit].count; point++) {
        const vec3d where = Waypoint_lists[circuit].waypoints[point];
        until([] { return false; }, 0.5f, [&] {
            player_obj->pos = where;
            fly_at(0.0f);
        });
        EXPECT_EQ(Training_context.goal_waypoint, point + 1);
    }
    ASSERT_TRUE(until([] { return status_of("Fly the circuit in order") == EVENT_STATUS_SATISFIED; }, 3.0f));

    // The drone targeted and locked for a second.
    ASSERT_TRUE(until([] { return listed("Lock onto the drone"); }, 10.0f)) << runner.report_text();
    const int drone = runner.ship_objnum("Drone");
    ASSERT_GE(drone, 0);
    ASSERT_TRUE(until([] { return status_of("Lock onto the drone") == EVENT_STATUS_SATISFIED; }, 6.0f, [&] {
        Player_ai->target_obj = drone;
        Player_ai->target_locked = 1;
    })) << runner.report_text();

    // The shield checks drain the front quadrant and then recharge it.
    float lowest_front = player_obj->shield_quadrant[1];
    const auto note_front = [&] {
        lowest_front = std::min(lowest_front, player_obj->shield_quadrant[1]);
    };
    ASSERT_TRUE(until([] { return status_of("Watch the front shield") == EVENT_STATUS_SATISFIED; }, 20.0f,
                      note_front));
    EXPECT_LT(lowest_front, 2.0f);
    ASSERT_TRUE(until([] { return status_of("Let the shield recharge") == EVENT_STATUS_SATISFIED; }, 30.0f));
    EXPECT_GT(player_obj->shield_quadrant[1], player_obj->shield_quadrant[2] - 2.0f);

    ASSERT_TRUE(until([] { return Mission_goals[0].status == GOAL_COMPLETE; }, 10.0f)) << runner.report_text();
    ASSERT_TRUE(until([] { return !strcmp(Training_buf, "Well done."); }, 10.0f));
    EXPECT_FALSE(listed("Training failed"));
    // The five most recent lines are shown; all lessons were listed in order.
    EXPECT_LE(Training_obj_num_lines, 8);
}

TEST_F(TrainingMissionTest, AFailedRunListsOnlyTrainingFailed)
{
    ASSERT_TRUE(until([] { return listed("Cycle the targets"); }, 10.0f));
    training_fail();
    ASSERT_TRUE(until([] { return listed("Training failed"); }, 10.0f)) << runner.report_text();
    EXPECT_EQ(directives(), (std::vector<std::string>{"Training failed"}));
    // No further instructor message starts.
    control_action_mark_used(control_action_by_key_name("T"));
    EXPECT_FALSE(until([] { return strstr(Training_buf, "between 30") != nullptr; }, 5.0f));
    EXPECT_EQ(Training_message_visible, 0);
}

}  // namespace
