// Our training mission, "tr-basics", played headless by the mission runner
// on the bundled data with a scripted player whose keys go into the input
// layer as SDL events on the dummy video driver and run through the whole
// flight frame: the directives appear one after another, the instructor's
// messages start with their keys expanded and their markup removed and
// their voices play (the long ones streamed, the short ones as sounds, on
// OpenAL's null output), and cycling the targets, setting the throttle,
// holding a speed, flying the circuit, stopping, targeting the drone and
// holding the lock (found by the HUD's own lock code) and waiting on the
// shield checks completes the mission. A failed run lists only the
// "Training failed" directive.
#include "support/mission_runner.h"
#include "support/sdl_input.h"

#include "ai/ai.h"
#include "controlconfig/controlsconfig.h"
#include "io/key.h"
#include "io/mouse.h"
#include "mission/missiongoals.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "mission/missiontraining.h"
#include "mission/missiontraining_internal.h"
#include "object/object.h"
#include "osapi/osapi.h"
#include "parse/sexp.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "sound/audiostr.h"
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using missionrunner::MissionRunner;

class TrainingMissionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        input_ = std::make_unique<missionrunner::FlightInput>();
        ASSERT_TRUE(input_->ok()) << SDL_GetError();
        runner.use_bundled_data();
        control_bindings_reset_defaults();
        control_config_clear_used();
        ASSERT_TRUE(runner.start("tr-basics.cv2", 1));
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
        audio_stream_init();
        runner.set_full_frames(true);
    }
    void TearDown() override
    {
        training_messages_kill();
        audio_stream_shutdown();
        snd_close();
        // The mission's events and goals go with it: the fixtures of later
        // tests read their own mission into empty tables.
        mission_goals_level_close();
        Num_mission_events = 0;
        Num_goals = 0;
        input_.reset();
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
        const std::vector<std::string> d = directives();
        return std::find(d.begin(), d.end(), text) != d.end();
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
    static bool satisfied(const char *objective) { return status_of(objective) == EVENT_STATUS_SATISFIED; }

    // A key pressed and released in the input layer; the next flight frame
    // reads it.
    static void tap(SDLKey key)
    {
        testutil::push_key(key, true);
        testutil::push_key(key, false);
        os_poll();
    }
    // One flight frame; the script sets the player's position and heading
    // before it.
    void frame(const std::function<void()> &script)
    {
        if (script) {
            script();
        }
        runner.step(1);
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
    // Frames until the instructor's message of that text has started.
    bool until_message(const char *text, float seconds)
    {
        return until([text] { return !strcmp(Training_buf, text); }, seconds);
    }
    // The player's ship put at a point, looking down +z.
    static void place(const vec3d &where)
    {
        player_obj->pos = where;
        player_obj->orient = vmd_identity_matrix;
        player_obj->phys_info.rotvel = vmd_zero_vector;
    }
    // Whether the instructor's voice now plays: streamed or as a sound.
    static bool voice_playing(bool stream)
    {
        if (Training_voice < 0 || Training_voice_handle < 0 || Training_voice_is_stream != (stream ? 1 : 0)) {
            return false;
        }
        return stream ? audio_stream_is_playing(Training_voice_handle) != 0
                      : snd_is_playing(Training_voice_handle) != 0;
    }
    static const char *voice_name() { return Training_voice >= 0 ? Message_waves[Training_voice].name : ""; }

    std::unique_ptr<missionrunner::FlightInput> input_;
    MissionRunner runner;
};

TEST_F(TrainingMissionTest, AScriptedPilotCompletesTheLessons)
{
    ASSERT_TRUE(Mission_info.game_type & MISSION_TYPE_TRAINING);

    // The welcome message with its key and without its markup, its long
    // voice streamed. A voice plays on the sound output's clock, which a
    // loaded machine does not slow down with the game's frames: it is
    // looked at in the frame its message starts.
    const char *const welcome = "Welcome to the range, pilot.  Press T to cycle through the targets.";
    ASSERT_TRUE(until_message(welcome, 10.0f)) << runner.report_text();
    EXPECT_EQ(Training_markup[0].position, strstr(Training_buf, "T to"));
    EXPECT_EQ(Training_markup[0].state, 1);
    EXPECT_STREQ(voice_name(), "tr_welcome.wav");
    EXPECT_TRUE(voice_playing(true));
    // While the voice plays the text has no end time.
    EXPECT_EQ(Training_message_end, 0);
    // The first directive and its key line, three seconds after it became
    // current, under the same message.
    ASSERT_TRUE(until([] { return listed("Cycle the targets"); }, 10.0f)) << runner.report_text();
    EXPECT_TRUE(listed("key: Press $Target Next Ship$"));
    EXPECT_STREQ(Training_buf, welcome);

    // The target key, through the flight frame's key handling.
    tap(SDLK_t);
    const char *const speed = "Good.  Press ] and hold your speed between 40 and 60.";
    ASSERT_TRUE(until_message(speed, 10.0f)) << runner.report_text();
    EXPECT_STREQ(voice_name(), "tr_speed.wav");
    EXPECT_TRUE(voice_playing(true));
    ASSERT_TRUE(until([] { return listed("Set two-thirds throttle"); }, 10.0f)) << runner.report_text();
    EXPECT_TRUE(satisfied("Cycle the targets"));
    EXPECT_FALSE(listed("key: Press $Target Next Ship$"));
    EXPECT_GE(Player_ai->target_obj, 0);
    EXPECT_STREQ(Training_buf, speed);

    // Without the throttle key the ship keeps still and nothing advances.
    EXPECT_FALSE(until([] { return satisfied("Set two-thirds throttle"); }, 3.0f));
    EXPECT_TRUE(listed("key: $Set Throttle to Two-Thirds$"));
    EXPECT_LT(player_obj->phys_info.fspeed, 1.0f);

    // Two-thirds throttle: the ship speeds up to 50 and holds it for 2 s.
    tap(SDLK_RIGHTBRACKET);
    ASSERT_TRUE(until([] { return satisfied("Set two-thirds throttle"); }, 3.0f)) << runner.report_text();
    ASSERT_TRUE(until([] { return satisfied("Hold speed 40 to 60"); }, 20.0f)) << runner.report_text();
    EXPECT_GT(player_obj->phys_info.fspeed, 40.0f);
    EXPECT_LT(player_obj->phys_info.fspeed, 60.0f);

    // The circuit, point by point in order.
    ASSERT_TRUE(until([] { return listed("Fly the circuit in order"); }, 10.0f)) << runner.report_text();
    EXPECT_NE(strstr(Training_buf, "waypoint 1 first"), nullptr);
    const int circuit = 0;
    for (int point = 0; point < Waypoint_lists[circuit].count; point++) {
        const vec3d where = Waypoint_lists[circuit].waypoints[point];
        until([] { return false; }, 0.5f, [&] { place(where); });
        EXPECT_EQ(Training_context.goal_waypoint, point + 1);
    }
    ASSERT_TRUE(until([] { return satisfied("Fly the circuit in order"); }, 3.0f));

    // Zero throttle: a short voice, played as a sound.
    const char *const stop = "Now stop with Backspace.";
    ASSERT_TRUE(until_message(stop, 10.0f)) << runner.report_text();
    EXPECT_STREQ(voice_name(), "tr_stop.wav");
    EXPECT_TRUE(voice_playing(false));
    ASSERT_TRUE(until([] { return listed("Come to a full stop"); }, 10.0f)) << runner.report_text();
    EXPECT_STREQ(Training_buf, stop);
    tap(SDLK_BACKSPACE);
    ASSERT_TRUE(until([] { return satisfied("Come to a full stop"); }, 3.0f)) << runner.report_text();
    EXPECT_TRUE(until([] { return player_obj->phys_info.fspeed < 1.0f; }, 20.0f));

    // Facing the drone within missile range, the pilot targets it in the
    // reticle by its key; the lock comes from the HUD's lock code.
    ASSERT_TRUE(until([] { return listed("Target the drone ahead"); }, 10.0f)) << runner.report_text();
    EXPECT_TRUE(listed("key: Press $Target Ship in Reticle$"));
    EXPECT_STREQ(Training_buf, "Face the drone, target it with Y and hold a missile lock.");
    const int drone = runner.ship_objnum("Drone");
    ASSERT_GE(drone, 0);
    const auto face_drone = [] { place({0.0f, 0.0f, 500.0f}); };
    until([] { return false; }, 0.2f, face_drone);
    tap(SDLK_y);
    ASSERT_TRUE(until([] { return satisfied("Target the drone ahead"); }, 3.0f, face_drone))
        << runner.report_text();
    EXPECT_EQ(Player_ai->target_obj, drone);
    EXPECT_EQ(Player_ai->target_locked, 0);
    ASSERT_TRUE(until([] { return satisfied("Lock onto the drone"); }, 10.0f, face_drone)) << runner.report_text();
    EXPECT_EQ(Player_ai->target_locked, 1);

    // The shield checks drain the front quadrant and then recharge it.
    float lowest_front = player_obj->shield_quadrant[1];
    const auto note_front = [&] {
        lowest_front = std::min(lowest_front, player_obj->shield_quadrant[1]);
    };
    ASSERT_TRUE(until(
        [&] {
            note_front();
            return satisfied("Watch the front shield");
        },
        20.0f));
    EXPECT_LT(lowest_front, 2.0f);
    ASSERT_TRUE(until([] { return satisfied("Let the shield recharge"); }, 30.0f));
    EXPECT_GT(player_obj->shield_quadrant[1], player_obj->shield_quadrant[2] - 2.0f);

    ASSERT_TRUE(until([] { return Mission_goals[0].status == GOAL_COMPLETE; }, 10.0f)) << runner.report_text();
    ASSERT_TRUE(until_message("Well done.", 10.0f));
    EXPECT_STREQ(voice_name(), "tr_done.wav");
    EXPECT_TRUE(voice_playing(false));
    EXPECT_FALSE(listed("Training failed"));
}

TEST_F(TrainingMissionTest, AFailedRunListsOnlyTrainingFailed)
{
    ASSERT_TRUE(until([] { return listed("Cycle the targets"); }, 10.0f));
    training_fail();
    ASSERT_TRUE(until([] { return listed("Training failed"); }, 10.0f)) << runner.report_text();
    EXPECT_EQ(directives(), (std::vector<std::string>{"Training failed"}));
    // The key still completes its lesson, but no further instructor message
    // starts.
    tap(SDLK_t);
    EXPECT_TRUE(until([] { return satisfied("Cycle the targets"); }, 3.0f));
    EXPECT_FALSE(until([] { return strstr(Training_buf, "between 40") != nullptr; }, 5.0f));
    EXPECT_EQ(directives(), (std::vector<std::string>{"Training failed"}));
    EXPECT_EQ(Training_message_visible, 0);
}

}  // namespace
