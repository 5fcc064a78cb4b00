#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "io/joy.h"
#include "io/key.h"
#include "io/mouse.h"
#include "physics/physics.h"
#include "io/timer.h"
#include "object/object.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "ship/ship.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"
#include "cfile/cfile.h"
#include "cfile/cfile_internal.h"
#include "support/control_input.h"
#include "support/pending_events.h"
#include "support/played_sounds.h"
#include "support/mission_runner.h"
#include "osapi/osapi.h"
#include "support/test_util.h"

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testutil::pending_events;

// The sounds, HUD gauge and message numbers the flight step uses.
const int SND_THROTTLE_MAX = 13;
const int SND_THROTTLE_ZERO = 14;
const int SND_THROTTLE_UP = 15;
const int SND_THROTTLE_DOWN = 16;
const int SND_PLAYER_WARP_FAIL = 47;
const int HUD_GAUGE_COUNTERMEASURES = 29;

// The flight step of a bare player ship (object 0, ship 0 of class 0), with
// a sounds table of tones on OpenAL's null output so that the sounds it
// starts are told apart.
class FlightStep : public testutil::ControlInput {
protected:
    void SetUp() override
    {
        ControlInput::SetUp();
        gameseq_init();
        player_init();
        Player->flags = 0;
        Player->control_mode = 0;
        std::memset(Player->buttons, 0, sizeof(Player->buttons));
        game_mode = GM_NORMAL | GM_IN_MISSION;
        Viewer_mode = 0;
        player_ai_controlled = 0;
        warpout_forced = 0;
        warpout_elapsed = 0.0f;
        mouse_flight = 0;
        saved_class_flags_ = Ship_classes[0].flags;
        Ship_classes[0].flags |= SCF_AFTERBURNER;
        if (Num_ship_classes < 1) {
            Num_ship_classes = 1;
            raised_class_count_ = true;
        }
        player_controls_level_reset();
        make_player_ship();
        player_obj->phys_info.max_vel.z = 100.0f;
        // Every held-time measurement starts now.
        for (int code = 0; code < NUM_KEYS; code++) {
            key_down_fraction(code);
        }
        for (int b = 0; b < JOY_TOTAL_BUTTONS; b++) {
            joy_down_fraction(b);
        }
        char cwd[4096];
        if (getcwd(cwd, sizeof(cwd))) {
            old_cwd_ = cwd;
        }
        unsetenv("CV2_DATA_ROOT");
        cfile_set_user_dir(nullptr);
        cfile_set_program_dir(nullptr);
        testutil::write_tone_sounds(tree_.path() + "/game");
        ASSERT_EQ(cfile_init((tree_.path() + "/game/cv2.exe").c_str()), 0);
        sounds_ = std::make_unique<testutil::PlayedSounds>();
        ASSERT_TRUE(sounds_->ok());
        Hud_message_last_line.text[0] = '\0';
    }
    void TearDown() override
    {
        Ship_classes[0].flags = saved_class_flags_;
        if (raised_class_count_) {
            Num_ship_classes = 0;
        }
        clear_ships();
        game_mode = 0;
        Viewer_mode = 0;
        player_controls_level_reset();
        sounds_.reset();
        cfile_exit();
        if (!old_cwd_.empty() && chdir(old_cwd_.c_str()) != 0) {
            ADD_FAILURE() << "cannot return to " << old_cwd_;
        }
        ControlInput::TearDown();
    }

    flight_controls &ci() { return Player->controls; }

    // One flight step of 20 ms: the clock moves, so held keys are credited
    // for the whole frame.
    void step(float t = 0.02f)
    {
        clock_->advance(static_cast<uint32_t>(t * 1000.0f));
        timestamp_advance(t);
        flRealframetime = t;
        player_warp_out_request(player_obj, t);
    }

    // Starts the held-time span of a key pressed in the middle of a test.
    void hold(SDLKey symbol, int code)
    {
        key_down_fraction(code);
        key_down(symbol);
    }

    void press_bit(int action) { Player->buttons[action / 32] |= 1u << (action % 32); }
    void clear_bits() { std::memset(Player->buttons, 0, sizeof(Player->buttons)); }

    object *make_target(float fspeed, float distance)
    {
        object *t = make_target_ship();
        t->pos.z = distance;
        t->phys_info.fspeed = fspeed;
        return t;
    }

    std::vector<std::string> started() { return sounds_->started(); }
    static std::vector<std::string> game_sound(int n) { return {testutil::PlayedSounds::game_file(n)}; }
    // The HUD lines printed since the last look.
    std::vector<std::string> new_lines()
    {
        std::vector<std::string> out;
        if (Hud_message_line_requests != lines_seen_) {
            out.push_back(Hud_message_last_line.text);
        }
        lines_seen_ = Hud_message_line_requests;
        return out;
    }

    testutil::TempDir tree_;
    std::string old_cwd_;
    std::unique_ptr<testutil::PlayedSounds> sounds_;
    int lines_seen_ = 0;
    uint saved_class_flags_ = 0;
    bool raised_class_count_ = false;
};

}  // namespace

TEST_F(FlightStep, TurnRampResetsOnReversalAndRelease)
{
    key_down(SDLK_KP6);  // Turn Right
    float expected[] = {0.125f, 0.25f, 0.375f, 0.5f};
    for (float e : expected) {
        step();
        EXPECT_FLOAT_EQ(ci().heading, e);
    }
    key_up(SDLK_KP6);
    key_down_count(KEY_PAD6);
    hold(SDLK_KP4, KEY_PAD4);  // Turn Left while turning right: from 0
    step();
    EXPECT_FLOAT_EQ(ci().heading, -0.125f);
    key_up(SDLK_KP4);
    key_down_count(KEY_PAD4);
    step();
    EXPECT_FLOAT_EQ(ci().heading, 0.0f);

    // Pitch ramps the same way; bank follows the keys at once.
    hold(SDLK_KP8, KEY_PAD8);
    hold(SDLK_KP7, KEY_PAD7);
    step();
    step();
    EXPECT_FLOAT_EQ(ci().pitch, 0.25f);
    EXPECT_FLOAT_EQ(ci().bank, 1.0f);
    key_up(SDLK_KP8);
    key_up(SDLK_KP7);
}

TEST_F(FlightStep, BankWhenPressedRollsInsteadOfTurning)
{
    Control_config[BANK_WHEN_PRESSED].key_id = KEY_F9;
    key_down(SDLK_F9);
    key_down(SDLK_KP4);
    step();
    EXPECT_FLOAT_EQ(ci().bank, 1.0f);
    EXPECT_FLOAT_EQ(ci().heading, 0.0f);
    key_up(SDLK_KP4);
    key_down_count(KEY_PAD4);

    // A joystick turn reading near the centre does not roll.
    sticks()->set_axis(0, 0, 1500);  // inside the dead zone: reads 0
    step(0.2f);
    EXPECT_FLOAT_EQ(ci().bank, 0.0f);
    sticks()->set_axis(0, 0, 32767);
    step(0.2f);
    EXPECT_LT(ci().bank, -0.9f);
    EXPECT_FLOAT_EQ(ci().heading, 0.0f);
    key_up(SDLK_F9);
    sticks()->set_axis(0, 0, 0);
    Control_config[BANK_WHEN_PRESSED].key_id = -1;
}

TEST_F(FlightStep, ThrottleStepsAndTheirSounds)
{
    struct {
        int action;
        float start;
        float result;
        int sound;  // -1: none
    } cases[] = {
        {ONE_THIRD_THROTTLE, 0.0f, 33.3f, SND_THROTTLE_UP},
        {ONE_THIRD_THROTTLE, 80.0f, 33.3f, SND_THROTTLE_DOWN},
        {TWO_THIRDS_THROTTLE, 10.0f, 66.6f, SND_THROTTLE_UP},
        {PLUS_5_PERCENT_THROTTLE, 97.0f, 100.0f, -1},
        {MINUS_5_PERCENT_THROTTLE, 3.0f, 0.0f, -1},
        {MINUS_5_PERCENT_THROTTLE, 50.0f, 45.0f, -1},
        {MAX_THROTTLE, 20.0f, 100.0f, SND_THROTTLE_MAX},
        {MAX_THROTTLE, 100.0f, 100.0f, -1},
        {ZERO_THROTTLE, 50.0f, 0.0f, -1},  // the ship stands still: no sound
    };
    for (const auto &c : cases) {
        started();
        ci().throttle_percent = c.start;
        Player->flags = PLAYER_FLAG_MATCH_SPEED | PLAYER_FLAG_AUTO_MATCH;
        clear_bits();
        press_bit(c.action);
        step();
        EXPECT_FLOAT_EQ(ci().throttle_percent, c.result) << c.action;
        if (c.sound >= 0) {
            EXPECT_EQ(started(), game_sound(c.sound)) << c.action;
        } else {
            EXPECT_TRUE(started().empty()) << c.action;
        }
        EXPECT_NE(Control_config[c.action].last_used, 0);
        if (c.action != PLUS_5_PERCENT_THROTTLE && c.action != MINUS_5_PERCENT_THROTTLE) {
            EXPECT_EQ(Player->flags, 0) << c.action;
        }
    }
    // Zero throttle of a moving ship sounds.
    started();
    clear_bits();
    ci().throttle_percent = 50.0f;
    player_obj->phys_info.fspeed = 30.0f;
    press_bit(ZERO_THROTTLE);
    step();
    EXPECT_EQ(started(), game_sound(SND_THROTTLE_ZERO));
}

TEST_F(FlightStep, AbsoluteThrottleHysteresis)
{
    Joy_axis_binding[AXIS_ABS_THROTTLE] = 2;
    // Raw mid travel: 50 %; the first reading is always taken.
    sticks()->set_axis(0, 2, 0);
    step(0.2f);
    EXPECT_NEAR(ci().throttle_percent, 50.0f, 0.01f);

    // A key wins until the axis moves more than 1.5 %.
    press_bit(MAX_THROTTLE);
    step(0.2f);
    clear_bits();
    EXPECT_FLOAT_EQ(ci().throttle_percent, 100.0f);
    sticks()->set_axis(0, 2, -300);  // about 0.5 % of travel: ignored
    step(0.2f);
    EXPECT_FLOAT_EQ(ci().throttle_percent, 100.0f);
    sticks()->set_axis(0, 2, -1000);  // about 1.8 %: taken
    step(0.2f);
    EXPECT_NEAR(ci().throttle_percent, 51.83f, 0.01f);

    // The end bands: a twelfth of the travel at each end gives 0 or 100.
    sticks()->set_axis(0, 2, 32767);
    step(0.2f);
    EXPECT_FLOAT_EQ(ci().throttle_percent, 0.0f);
    sticks()->set_axis(0, 2, -32768);
    step(0.2f);
    EXPECT_FLOAT_EQ(ci().throttle_percent, 100.0f);
    Joy_axis_binding[AXIS_ABS_THROTTLE] = -1;
}

TEST_F(FlightStep, AxesAreSampledEvery100Ms)
{
    sticks()->set_axis(0, 1, 32767);  // pitch full
    step(0.02f);
    EXPECT_LT(ci().pitch, -0.99f);
    sticks()->set_axis(0, 1, 0);
    step(0.02f);  // still the cached reading
    EXPECT_LT(ci().pitch, -0.99f);
    step(0.1f);
    EXPECT_FLOAT_EQ(ci().pitch, 0.0f);
}

TEST_F(FlightStep, SpeedMatchingStartsAndStops)
{
    object *t = make_target(50.0f, 1000.0f);
    player_toggle_speed_match(nullptr, nullptr, nullptr);
    ASSERT_TRUE(Player->flags & PLAYER_FLAG_MATCH_SPEED);
    step();
    EXPECT_FLOAT_EQ(ci().throttle_percent, 50.0f);

    // Closer than 100: half the speed at distance 0.
    t->pos.z = 0.0f;
    step();
    EXPECT_FLOAT_EQ(ci().throttle_percent, 25.0f);

    // A throttle key stops the match on its frame.
    press_bit(PLUS_5_PERCENT_THROTTLE);
    step();
    clear_bits();
    EXPECT_FALSE(Player->flags & PLAYER_FLAG_MATCH_SPEED);
    EXPECT_FLOAT_EQ(ci().throttle_percent, 30.0f);

    // No target: the match stops.
    player_toggle_speed_match(nullptr, nullptr, nullptr);
    ASSERT_TRUE(Player->flags & PLAYER_FLAG_MATCH_SPEED);
    Player_ai->target_obj = -1;
    step();
    EXPECT_FALSE(Player->flags & PLAYER_FLAG_MATCH_SPEED);

    // A still target is refused silently; the texts are shown when given.
    Player_ai->target_obj = 1;
    t->phys_info.fspeed = 0.05f;
    new_lines();
    player_toggle_speed_match("no target", "off", "on");
    EXPECT_FALSE(Player->flags & PLAYER_FLAG_MATCH_SPEED);
    EXPECT_TRUE(new_lines().empty());
    t->phys_info.fspeed = 20.0f;
    player_toggle_speed_match("no target", "off", "on");
    EXPECT_EQ(new_lines(), std::vector<std::string>({"on"}));
    player_toggle_speed_match("no target", "off", "on");
    EXPECT_EQ(new_lines(), std::vector<std::string>({"off"}));
    Player_ai->target_obj = -1;
    player_toggle_speed_match("no target", "off", "on");
    EXPECT_EQ(new_lines(), std::vector<std::string>({"no target"}));
    player_toggle_speed_match(nullptr, nullptr, nullptr);
    EXPECT_TRUE(new_lines().empty());
}

TEST_F(FlightStep, AfterburnerEdges)
{
    key_down(SDLK_TAB);
    step();
    EXPECT_EQ(ci().afterburner_start_flag, 1);
    EXPECT_FLOAT_EQ(ci().forward, 1.0f);
    step();
    EXPECT_EQ(ci().afterburner_start_flag, 0);
    EXPECT_EQ(ci().afterburner_stop_flag, 0);
    key_up(SDLK_TAB);
    key_down_count(KEY_TAB);
    step();
    EXPECT_EQ(ci().afterburner_stop_flag, 1);
    step();
    EXPECT_EQ(ci().afterburner_stop_flag, 0);

    // A class without an afterburner: one refusal beep per press.
    Ship_classes[0].flags &= ~SCF_AFTERBURNER;
    started();
    key_down(SDLK_TAB);
    step();
    step();
    EXPECT_EQ(ci().afterburner_start_flag, 0);
    EXPECT_EQ(started(), std::vector<std::string>({testutil::PlayedSounds::interface_file(SND_GENERAL_FAIL)}));
    key_up(SDLK_TAB);
}

TEST_F(FlightStep, FireAndCountermeasures)
{
    // The countermeasure gauge pops up when a launch is asked for.
    const uint popups = Hud_settings.popup_mask_low;
    Hud_settings.popup_mask_low |= 1u << HUD_GAUGE_COUNTERMEASURES;
    hud_popup_timers_reset();
    key_down(SDLK_LCTRL);
    joy_down(1);  // Fire Secondary is on button 1
    press_bit(LAUNCH_COUNTERMEASURE);
    EXPECT_FALSE(hud_gauge_popup_showing(HUD_GAUGE_COUNTERMEASURES));
    step();
    EXPECT_EQ(ci().fire_primary_count, 1);
    EXPECT_EQ(ci().fire_secondary_count, 1);
    EXPECT_EQ(ci().countermeasure_count, 1);
    EXPECT_TRUE(hud_gauge_popup_showing(HUD_GAUGE_COUNTERMEASURES));
    Hud_settings.popup_mask_low = popups;
    key_up(SDLK_LCTRL);
    joy_up(1);
}

TEST_F(FlightStep, ExternalAndSlewedViewsZeroRotation)
{
    key_down(SDLK_KP6);
    Viewer_mode = VM_EXTERNAL;
    external_camera_angles = {0.0f, 0.0f, 0.0f};
    step();
    EXPECT_FLOAT_EQ(ci().heading, 0.0f);
    step();
    EXPECT_FLOAT_EQ(ci().heading, 0.0f);
    // The keys swing the external camera instead.
    EXPECT_NE(external_camera_angles.h, 0.0f);
    Viewer_mode = VM_EXTERNAL | VM_CAMERA_LOCKED;
    step();
    EXPECT_FLOAT_EQ(ci().heading, 0.125f);
    Viewer_mode = 0;

    // Free look: the keys slew the view, the ship does not turn.
    key_down(SDLK_KP0);
    free_look_angles = {0.0f, 0.0f, 0.0f};
    step();
    EXPECT_FLOAT_EQ(ci().heading, 0.0f);
    EXPECT_NE(free_look_angles.h, 0.0f);
    key_up(SDLK_KP0);
    key_up(SDLK_KP6);
}

TEST_F(FlightStep, FreeLookReturnsToTheCentre)
{
    free_look_angles = {0.5f, 0.0f, 0.0f};
    Viewer_mode = VM_SLEWED;
    step(0.1f);
    EXPECT_NEAR(free_look_angles.p, 0.4f, 1e-5f);  // twice its angle per second
    EXPECT_TRUE(Viewer_mode & VM_SLEWED);
    free_look_angles = {0.004f, 0.0f, 0.003f};
    step(0.1f);
    // Slow angles return at 1 radian per second at least, then snap to 0.
    EXPECT_FLOAT_EQ(free_look_angles.p, 0.0f);
    EXPECT_FLOAT_EQ(free_look_angles.h, 0.0f);
    EXPECT_FALSE(Viewer_mode & VM_SLEWED);
}

TEST_F(FlightStep, ChaseDistance)
{
    Viewer_mode = VM_CHASE;
    chase_camera_distance = 0.0f;
    key_down(SDLK_KP_PLUS);
    step();
    EXPECT_FLOAT_EQ(chase_camera_distance, 4.0f);
    key_up(SDLK_KP_PLUS);
    key_down_count(KEY_PADPLUS);
    key_down(SDLK_KP_MINUS);
    step();
    step();
    EXPECT_FLOAT_EQ(chase_camera_distance, 0.0f);
    key_up(SDLK_KP_MINUS);
    chase_camera_distance = 0.0f;
}

namespace {

// The warp-out stages of the player's fighter in a bundled mission (its warp
// speed follows from its model), with the bundled sounds on OpenAL's null
// output.
class WarpOutStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        input_ = std::make_unique<missionrunner::FlightInput>();
        ASSERT_TRUE(input_->ok());
        runner.use_bundled_data();
        ASSERT_TRUE(runner.start("sm-patrol.cv2", 1)) << runner.report_text();
        ASSERT_NE(player_obj, nullptr);
        gameseq_init();
        Player->control_mode = 0;
        warpout_forced = 0;
        warpout_elapsed = 0.0f;
        sounds_ = std::make_unique<testutil::PlayedSounds>();
        ASSERT_TRUE(sounds_->ok());
        lines_seen_ = Hud_message_line_requests;
    }
    void TearDown() override
    {
        sounds_.reset();
        Player->control_mode = 0;
        warpout_forced = 0;
        player_controls_level_reset();
    }
    void step(float t = 0.02f)
    {
        timestamp_advance(t);
        flRealframetime = t;
        player_warp_out_request(player_obj, t);
    }
    flight_controls &ci() { return Player->controls; }

    std::unique_ptr<missionrunner::FlightInput> input_;
    missionrunner::MissionRunner runner;
    std::unique_ptr<testutil::PlayedSounds> sounds_;
    int lines_seen_ = 0;
};

}  // namespace

TEST_F(WarpOutStep, WarpOutStages)
{
    const float w = ship_get_warpout_speed(player_obj);
    ASSERT_GT(w, 5.0f);
    Player->control_mode = 1;

    // A ship whose top speed is below the warp speed gets it plus 5 as its
    // maximum.
    player_obj->phys_info.max_vel.z = w / 2.0f;
    player_obj->phys_info.fspeed = w - 2.0f;
    step();
    EXPECT_FLOAT_EQ(player_obj->phys_info.max_vel.z, w + 5.0f);
    EXPECT_FLOAT_EQ(ci().forward, (2.0f + w) / (w + 5.0f));
    EXPECT_TRUE(pending_events().empty());

    // At speed after more than 3 s: stage 1 is done.
    player_obj->phys_info.fspeed = w - 1.0f;
    warpout_elapsed = 3.0f;
    step();
    EXPECT_EQ(pending_events(), std::vector<int>({GS_EVENT_PLAYER_WARPOUT_DONE_STAGE1}));

    // Forced: twice the warp speed as maximum.
    gameseq_init();
    warpout_forced = 1;
    player_obj->phys_info.fspeed = w / 2.0f;
    step();
    EXPECT_FLOAT_EQ(player_obj->phys_info.max_vel.z, 2.0f * w);
    EXPECT_FLOAT_EQ(ci().forward, (w / 2.0f + w) / (2.0f * w));
    warpout_forced = 0;

    // Refused by a broken drive, with the notice and the failure sound.
    gameseq_init();
    sounds_->clear();
    Player_ship->flags |= SHIP_WARP_BROKEN;
    Player->control_mode = 2;
    step();
    EXPECT_EQ(pending_events(), std::vector<int>({GS_EVENT_PLAYER_WARPOUT_STOP}));
    EXPECT_EQ(Hud_message_line_requests, lines_seen_ + 1);
    EXPECT_STREQ(Hud_message_last_line.text, "Cannot warp out at this time.");
    EXPECT_EQ(sounds_->started(), std::vector<std::string>({testutil::PlayedSounds::game_file(SND_PLAYER_WARP_FAIL)}));

    // No input is read during the stages.
    Player_ship->flags &= ~SHIP_WARP_BROKEN;
    testutil::push_key(SDLK_KP6, true);
    os_poll();
    step();
    step();
    EXPECT_FLOAT_EQ(ci().heading, 0.0f);
    testutil::push_key(SDLK_KP6, false);
    os_poll();
}

TEST_F(FlightStep, NothingAppliedWhileAiControlledOrDying)
{
    // The physics gets the controls as thrust only when the player flies.
    key_down(SDLK_a);
    player_ai_controlled = 1;
    player_obj->phys_info.forward_thrust = 0.0f;
    step();
    EXPECT_EQ(player_obj->phys_info.forward_thrust, 0.0f);
    EXPECT_FLOAT_EQ(ci().forward, 1.0f);  // read, not applied
    player_ai_controlled = 0;
    Ships[0].flags |= SHIP_DYING;
    step();
    EXPECT_EQ(player_obj->phys_info.forward_thrust, 0.0f);
    Ships[0].flags = 0;
    step();
    EXPECT_GT(player_obj->phys_info.forward_thrust, 0.0f);
    key_up(SDLK_a);
}

// The test world: a fighter-like ship flown by keys typed into SDL's queue,
// through the frame's key handling, flight step and physics, frame by frame.
TEST_F(FlightStep, ScriptedKeysTurnAccelerateAndMatchSpeed)
{
    physics_info *pi = &player_obj->phys_info;
    pi->flags |= PF_ACCELERATES;
    pi->max_vel = {30.0f, 30.0f, 80.0f};
    pi->max_rotvel = {2.0f, 2.0f, 2.0f};
    pi->forward_accel_time_const = 0.5f;
    pi->forward_decel_time_const = 0.5f;
    pi->rotdamp = 0.2f;

    auto fly = [&](int frames) {
        for (int f = 0; f < frames; f++) {
            clock_->advance(20);
            timestamp_advance(0.02f);
            key_controls_frame();
            player_warp_out_request(player_obj, 0.02f);
            physics_sim(&player_obj->pos, &player_obj->orient, pi, 0.02f);
        }
    };

    // Full throttle by its key: the ship speeds up.
    key_tap(SDLK_BACKSLASH);
    fly(100);
    EXPECT_FLOAT_EQ(ci().throttle_percent, 100.0f);
    EXPECT_GT(pi->fspeed, 70.0f);

    // Turning right by the keypad: the nose swings toward +x.
    float x_before = player_obj->orient.fvec.x;
    key_down(SDLK_KP6);
    fly(25);
    key_up(SDLK_KP6);
    EXPECT_GT(player_obj->orient.fvec.x, x_before + 0.2f);

    // Target a ship ahead flying at 40 and match its speed with M.
    object *t = make_target(40.0f, 0.0f);
    vec3d_scale_add(&t->pos, &player_obj->pos, &player_obj->orient.fvec, 1000.0f);
    key_tap(SDLK_m);
    fly(150);
    EXPECT_TRUE(Player->flags & PLAYER_FLAG_MATCH_SPEED);
    EXPECT_FLOAT_EQ(ci().throttle_percent, 50.0f);
    EXPECT_NEAR(pi->fspeed, 40.0f, 1.0f);
}
