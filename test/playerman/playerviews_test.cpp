#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ai/ai.h"
#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"
#include "io/joy.h"
#include "io/key.h"
#include "io/timer.h"
#include "math/vecmat.h"
#include "object/object.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "playerman/playercontrol_internal.h"
#include "ship/ship.h"
#include "support/control_input.h"

namespace {

const float FREE_LOOK_LIMIT = 1.0471976f;  // 60 degrees

// The player's bare ship with the views at rest, a 20 ms frame at normal
// time compression, and keys whose held time runs from now.
class Views : public testutil::ControlInput {
protected:
    void SetUp() override
    {
        ControlInput::SetUp();
        player_init();
        game_mode = GM_NORMAL | GM_IN_MISSION;
        player_controls_level_reset();
        make_player_ship();
        free_look_rate = {0.0f, 0.0f, 0.0f};
        external_camera_rate = {0.0f, 0.0f, 0.0f};
        chase_camera_distance = 0.0f;
        camera_speed = 1.0f;
        time_compression = F1_0;
        flFrametime = 0.02f;
        flRealframetime = 0.02f;
        Hud_timed_text[0] = '\0';
        for (int code = 0; code < NUM_KEYS; code++) {
            key_down_fraction(code);
        }
        for (int b = 0; b < JOY_TOTAL_BUTTONS; b++) {
            joy_down_fraction(b);
        }
    }
    void TearDown() override
    {
        clear_ships();
        Viewer_mode = 0;
        player_controls_level_reset();
        free_look_rate = {0.0f, 0.0f, 0.0f};
        external_camera_rate = {0.0f, 0.0f, 0.0f};
        camera_speed = 1.0f;
        time_compression = F1_0;
        ControlInput::TearDown();
    }

    // Moves the clock by one frame so that held keys count for all of it.
    void tick(float t = 0.02f)
    {
        clock_->advance(static_cast<uint32_t>(t * 1000.0f + 0.5f));
        timestamp_advance(t);
    }
    void free_look_frame(float t = 0.02f)
    {
        tick(t);
        view_slew_update(&free_look_angles, &free_look_rate, -FREE_LOOK_LIMIT, FREE_LOOK_LIMIT, 1, t);
    }
    void bind_key(int action, int key) { Control_config[action].key_id = key; }
    // Presses a key whose held time is measured from now.
    void hold(SDLKey symbol, int code)
    {
        key_down_fraction(code);
        key_down(symbol);
    }
    // Releases a key and forgets its presses, as a frame's reading would.
    void release(SDLKey symbol, int code)
    {
        key_up(symbol);
        key_down_count(code);
    }
    // Moves the hat, with the presses of its previous position forgotten.
    void hat_to(int value)
    {
        hat(SDL_HAT_CENTERED);
        for (int b = 32; b < 36; b++) {
            joy_button_down_count(b, 1);
        }
        hat(value);
    }
};

}  // namespace

TEST_F(Views, FreeLookReachesFullRateInSixteenFramesAndStopsAtSixtyDegrees)
{
    key_down(SDLK_KP6);  // Turn Right
    for (int i = 1; i <= 16; i++) {
        free_look_frame();
        EXPECT_NEAR(free_look_rate.h, i / 16.0f, 1e-5f) << i;
    }
    for (int i = 0; i < 200; i++) {
        free_look_frame();
    }
    EXPECT_FLOAT_EQ(free_look_rate.h, 1.0f);
    EXPECT_FLOAT_EQ(free_look_angles.h, FREE_LOOK_LIMIT);
    release(SDLK_KP6, KEY_PAD6);

    // Releasing the key stops the rate at once; the view stays put.
    free_look_frame();
    EXPECT_FLOAT_EQ(free_look_rate.h, 0.0f);
    EXPECT_FLOAT_EQ(free_look_angles.h, FREE_LOOK_LIMIT);

    // Pitch forward slews the other limit-bound axis the same way; the bank
    // rate is always cleared.
    free_look_rate.b = 0.5f;
    hold(SDLK_KP8, KEY_PAD8);  // Pitch Forward
    free_look_frame();
    EXPECT_NEAR(free_look_rate.p, 1.0f / 16.0f, 1e-5f);
    EXPECT_FLOAT_EQ(free_look_rate.b, 0.0f);
    for (int i = 0; i < 300; i++) {
        free_look_frame();
    }
    EXPECT_FLOAT_EQ(free_look_angles.p, FREE_LOOK_LIMIT);
    key_up(SDLK_KP8);
}

TEST_F(Views, SlewStepDirectionAndFrameTimeByModeAndCompression)
{
    // One frame with Turn Right held from rest: the rate becomes +-1/16 and
    // the view moves by rate x the chosen frame time.
    struct {
        int view_mode;
        int free_look;
        float compression;
        float frametime;  // the compressed time handed in
        float real_time;  // flRealframetime
        float rate;       // expected heading rate
        float heading;    // expected heading
    } cases[] = {
        {0, 1, 1.0f, 0.02f, 0.5f, 1.0f / 16, 0.02f / 16},         // normal time: the compressed step
        {0, 1, 4.0f, 0.08f, 0.02f, 1.0f / 16, 0.08f / 16},        // fast time: compressed too
        {0, 1, 0.5f, 0.01f, 0.02f, 1.0f / 16, 0.02f / 16},        // slowed time: the real step
        {VM_EXTERNAL, 1, 4.0f, 0.08f, 0.02f, -1.0f / 16, -0.02f / 16},  // external: swapped, real step
        {VM_EXTERNAL, 0, 1.0f, 0.02f, 0.04f, -1.0f / 16, -0.04f / 16},  // the camera orbit the same way
        {VM_EXTERNAL | VM_CAMERA_LOCKED, 0, 1.0f, 0.02f, 0.02f, 0.0f, 0.0f},  // locked: nothing moves
        {VM_EXTERNAL | VM_CAMERA_LOCKED, 1, 1.0f, 0.02f, 0.02f, -1.0f / 16, -0.02f / 16},  // free look still does
    };
    key_down(SDLK_KP6);
    for (const auto &c : cases) {
        Viewer_mode = c.view_mode;
        time_compression = (fix)(c.compression * 65536.0f);
        flRealframetime = c.real_time;
        angles view = {0.0f, 0.0f, 0.0f};
        angles rate = {0.0f, 0.0f, 0.0f};
        tick();
        view_slew_update(&view, &rate, -10.0f, 10.0f, c.free_look, c.frametime);
        SCOPED_TRACE(testing::Message() << "mode " << c.view_mode << " free " << c.free_look << " comp "
                                        << c.compression);
        EXPECT_NEAR(rate.h, c.rate, 1e-6f);
        EXPECT_NEAR(view.h, c.heading, 1e-6f);
    }
    key_up(SDLK_KP6);
}

TEST_F(Views, StickTurnsTheSlewAndTheRateIsClamped)
{
    // Full right stick adds a whole radian per second on top of the key: the
    // sum is held at 1. Pitching the stick back raises the view.
    key_down(SDLK_KP6);
    sticks()->set_axis(0, 0, 32767);
    sticks()->set_axis(0, 1, -32767);
    free_look_frame(0.2f);
    EXPECT_FLOAT_EQ(free_look_rate.h, 1.0f);
    EXPECT_NEAR(free_look_rate.p, 1.0f, 1e-4f);
    EXPECT_NEAR(free_look_angles.h, 0.2f, 1e-5f);

    // In external view the stick turns the camera the other way.
    Viewer_mode = VM_EXTERNAL;
    release(SDLK_KP6, KEY_PAD6);
    angles view = {0.0f, 0.0f, 0.0f};
    angles rate = {0.0f, 0.0f, 0.0f};
    tick(0.2f);
    view_slew_update(&view, &rate, -VM_TWO_PI, VM_TWO_PI, 0, 0.2f);
    EXPECT_LT(rate.h, -0.9f);
    sticks()->set_axis(0, 0, 0);
    sticks()->set_axis(0, 1, 0);
}

TEST_F(Views, ExternalCameraWrapsCentresAndZooms)
{
    Viewer_mode = VM_EXTERNAL;
    bind_key(VIEW_DIST_INCREASE, KEY_F9);
    bind_key(VIEW_DIST_DECREASE, KEY_F10);
    bind_key(VIEW_CENTER, KEY_F11);

    // Heading past pi comes back from -pi: Turn Left in external view turns
    // the camera's heading up. A one-second real frame moves it by 1/16.
    external_camera_angles.h = 3.1f;
    external_camera_angles.p = -3.1f;
    flRealframetime = 1.0f;
    key_down(SDLK_KP4);  // Turn Left
    key_down(SDLK_KP2);  // Pitch Backward
    tick();
    external_camera_controls(0.02f);
    EXPECT_NEAR(external_camera_angles.h, 3.1f + 0.0625f - VM_TWO_PI, 1e-5f);
    EXPECT_NEAR(external_camera_angles.p, -3.1f - 0.0625f + VM_TWO_PI, 1e-5f);
    key_up(SDLK_KP4);
    key_up(SDLK_KP2);
    flRealframetime = 0.02f;

    // Distance: 4 units per held second times camera_speed, set from the console.
    ASSERT_EQ(console_run_line("camera_speed 2.5"), CONSOLE_RUN_DONE);
    EXPECT_FLOAT_EQ(camera_speed, 2.5f);
    hold(SDLK_F9, KEY_F9);
    tick();
    external_camera_controls(0.02f);
    EXPECT_NEAR(external_camera_distance, 10.0f, 1e-4f);
    release(SDLK_F9, KEY_F9);

    // Never below 0.
    hold(SDLK_F10, KEY_F10);
    for (int i = 0; i < 3; i++) {
        tick();
        external_camera_controls(0.02f);
    }
    EXPECT_FLOAT_EQ(external_camera_distance, 0.0f);
    release(SDLK_F10, KEY_F10);

    // Centre View puts the camera back behind the ship at its first distance.
    external_camera_angles = {1.0f, 0.0f, 2.0f};
    external_camera_distance = 30.0f;
    key_down(SDLK_F11);
    tick();
    external_camera_controls(0.02f);
    EXPECT_FLOAT_EQ(external_camera_angles.p, 0.0f);
    EXPECT_FLOAT_EQ(external_camera_angles.h, 0.0f);
    EXPECT_FLOAT_EQ(external_camera_distance, 0.0f);
    key_up(SDLK_F11);
    bind_key(VIEW_DIST_INCREASE, -1);
    bind_key(VIEW_DIST_DECREASE, -1);
    bind_key(VIEW_CENTER, -1);
    ASSERT_EQ(console_run_line("camera_speed 1"), CONSOLE_RUN_DONE);
    EXPECT_FLOAT_EQ(camera_speed, 1.0f);
}

TEST_F(Views, ExternalCameraKeysMoveTheCameraOnlyWhileUnlocked)
{
    Viewer_mode = VM_EXTERNAL | VM_CAMERA_LOCKED;
    key_down(SDLK_KP6);
    for (int i = 0; i < 5; i++) {
        tick();
        external_camera_controls(0.02f);
    }
    EXPECT_FLOAT_EQ(external_camera_angles.h, 0.0f);
    Viewer_mode = VM_EXTERNAL;
    tick();
    external_camera_controls(0.02f);
    EXPECT_LT(external_camera_angles.h, 0.0f);
    key_up(SDLK_KP6);
}

TEST_F(Views, HatDirectionsSetOneLookBit)
{
    struct {
        int hat_value;
        int bit;
        const char *name;
    } cases[] = {
        {SDL_HAT_UP, VM_LOOK_UP, "top view"},
        {SDL_HAT_DOWN, VM_LOOK_REAR, "rear view"},
        {SDL_HAT_LEFT, VM_LOOK_LEFT, "left view"},
        {SDL_HAT_RIGHT, VM_LOOK_RIGHT, "right view"},
        {SDL_HAT_CENTERED, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Viewer_mode = VM_TOPDOWN | VM_LOOK_LEFT | VM_LOOK_RIGHT;  // old look bits go
        hat_to(c.hat_value);
        view_direction_keys();
        EXPECT_EQ(Viewer_mode, VM_TOPDOWN | c.bit);
        Hud_timed_text[0] = '\0';
        view_direction_name_show();
        EXPECT_STREQ(Hud_timed_text, c.name);
    }

    // Several directions at once: up, then rear, then right, then left.
    bind_key(PADLOCK_LEFT, KEY_F9);
    bind_key(PADLOCK_RIGHT, KEY_F10);
    struct {
        int hat_value;
        bool left_key, right_key;
        int bit;
    } together[] = {
        {SDL_HAT_UP, true, true, VM_LOOK_UP},
        {SDL_HAT_DOWN, false, true, VM_LOOK_REAR},
        {SDL_HAT_CENTERED, true, true, VM_LOOK_RIGHT},
        {SDL_HAT_CENTERED, true, false, VM_LOOK_LEFT},
    };
    for (const auto &c : together) {
        hat_to(c.hat_value);
        c.left_key ? key_down(SDLK_F9) : release(SDLK_F9, KEY_F9);
        c.right_key ? key_down(SDLK_F10) : release(SDLK_F10, KEY_F10);
        Viewer_mode = 0;
        view_direction_keys();
        EXPECT_EQ(Viewer_mode, c.bit) << c.hat_value << c.left_key << c.right_key;
    }
    release(SDLK_F9, KEY_F9);
    release(SDLK_F10, KEY_F10);
    bind_key(PADLOCK_LEFT, -1);
    bind_key(PADLOCK_RIGHT, -1);
}

TEST_F(Views, LookDirectionNameOnlyFromTheCockpit)
{
    struct {
        int mode;
        const char *shown;
    } cases[] = {
        {VM_LOOK_UP, "top view"},
        {VM_LOOK_UP | VM_TOPDOWN, "top view"},
        {VM_LOOK_UP | VM_CHASE, ""},
        {VM_LOOK_REAR | VM_EXTERNAL, ""},
        {VM_LOOK_LEFT | VM_SLEWED, ""},
        {VM_LOOK_RIGHT, "right view"},
        {0, ""},
    };
    for (const auto &c : cases) {
        Viewer_mode = c.mode;
        Hud_timed_text[0] = '\0';
        view_direction_name_show();
        EXPECT_STREQ(Hud_timed_text, c.shown) << c.mode;
    }
    // The name lasts only a moment unless shown again.
    Viewer_mode = VM_LOOK_LEFT;
    view_direction_name_show();
    EXPECT_FALSE(timestamp_passed(Hud_timed_text_end));
    tick(0.02f);
    EXPECT_TRUE(timestamp_passed(Hud_timed_text_end));
}

TEST_F(Views, LookTurnsAgainstHandComputedRows)
{
    // A ship pitched and turned: rows r, u, f that are not the axes.
    const angles a = {0.3f, 0.2f, 1.1f};
    matrix m;
    matrix_from_angles(&m, &a);
    const vec3d r = m.rvec, u = m.uvec, f = m.fvec;
    auto neg = [](vec3d v) { return vec3d{-v.x, -v.y, -v.z}; };
    struct {
        int bit;
        vec3d fwd, up, right;
    } cases[] = {
        {VM_LOOK_UP, u, neg(f), r},
        {VM_LOOK_REAR, neg(f), u, neg(r)},
        {VM_LOOK_LEFT, neg(r), u, f},
        {VM_LOOK_RIGHT, r, u, neg(f)},
        {VM_LOOK_UP | VM_LOOK_RIGHT, u, neg(f), r},  // the first bit only
        {0, f, u, r},
    };
    auto expect_vec = [](const vec3d &got, const vec3d &want) {
        EXPECT_FLOAT_EQ(got.x, want.x);
        EXPECT_FLOAT_EQ(got.y, want.y);
        EXPECT_FLOAT_EQ(got.z, want.z);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bit);
        Viewer_mode = c.bit;
        matrix turned = m;
        viewer_mode_adjust_orientation(&turned);
        expect_vec(turned.fvec, c.fwd);
        expect_vec(turned.uvec, c.up);
        expect_vec(turned.rvec, c.right);
    }
    viewer_mode_adjust_orientation(nullptr);
}

TEST_F(Views, FlightStepRunsFreeLookAndTheLookKeys)
{
    // Holding the free-look action with Turn Right slews the view instead of
    // turning the ship, and marks the view slewed.
    bind_key(VIEW_SLEW, KEY_F9);
    key_down(SDLK_F9);
    key_down(SDLK_KP6);
    for (int i = 0; i < 3; i++) {
        tick();
        player_warp_out_request(player_obj, 0.02f);
    }
    EXPECT_GT(free_look_angles.h, 0.0f);
    EXPECT_TRUE(Viewer_mode & VM_SLEWED);
    EXPECT_FLOAT_EQ(Player->controls.heading, 0.0f);
    key_up(SDLK_KP6);
    key_up(SDLK_F9);
    bind_key(VIEW_SLEW, -1);

    // The hat held forward in the cockpit sets the top view.
    hat(SDL_HAT_UP);
    tick();
    player_warp_out_request(player_obj, 0.02f);
    EXPECT_TRUE(Viewer_mode & VM_LOOK_UP);
    hat_to(SDL_HAT_CENTERED);
    tick();
    player_warp_out_request(player_obj, 0.02f);
    EXPECT_FALSE(Viewer_mode & VM_LOOK_DIRECTIONS);
}

TEST_F(Views, MultiplayerEyeByViewMode)
{
    object *ship_obj = player_obj;
    ship_obj->pos = {10.0f, 20.0f, 30.0f};
    ship_obj->radius = 5.0f;
    ship_obj->orient = vmd_identity_matrix;
    vec3d pos;
    matrix orient;

    // External: behind nothing, in front of the ship at twice its radius
    // plus the extra distance, looking back at it.
    Viewer_mode = VM_EXTERNAL;
    external_camera_distance = 7.0f;
    player_view_eye(&pos, &orient);
    EXPECT_NEAR(pos.x, 10.0f, 1e-4f);
    EXPECT_NEAR(pos.y, 20.0f, 1e-4f);
    EXPECT_NEAR(pos.z, 30.0f + 17.0f, 1e-4f);
    EXPECT_NEAR(orient.fvec.z, -1.0f, 1e-4f);
    EXPECT_NEAR(orient.uvec.y, 1.0f, 1e-4f);

    // External with the camera turned half round: behind the ship.
    external_camera_angles = {0.0f, 0.0f, VM_PI};
    player_view_eye(&pos, &orient);
    EXPECT_NEAR(pos.z, 30.0f - 17.0f, 1e-3f);
    EXPECT_NEAR(orient.fvec.z, 1.0f, 1e-4f);
    external_camera_angles = {0.0f, 0.0f, 0.0f};

    // Chase at rest: behind along the forward vector, raised by 0.75 r.
    Viewer_mode = VM_CHASE;
    chase_camera_distance = 4.0f;
    player_view_eye(&pos, &orient);
    EXPECT_NEAR(pos.z, 30.0f - 19.0f, 1e-4f);
    EXPECT_NEAR(pos.y, 20.0f + 3.75f, 1e-4f);
    EXPECT_GT(orient.fvec.z, 0.9f);

    // Chase while moving sideways: behind along the velocity.
    ship_obj->phys_info.vel = {50.0f, 0.0f, 0.0f};
    ship_obj->phys_info.speed = 50.0f;
    player_view_eye(&pos, &orient);
    EXPECT_NEAR(pos.x, 10.0f - 19.0f, 1e-4f);
    EXPECT_NEAR(pos.z, 30.0f, 1e-4f);
    EXPECT_GT(orient.fvec.x, 0.9f);
    ship_obj->phys_info.vel = {0.0f, 0.0f, 0.0f};
    ship_obj->phys_info.speed = 0.0f;

    // The target view looks from the target.
    object *t = make_target_ship();
    t->pos = {100.0f, 0.0f, 0.0f};
    t->radius = 10.0f;
    Viewer_mode = VM_OTHER_SHIP | VM_CHASE;
    chase_camera_distance = 0.0f;
    player_view_eye(&pos, &orient);
    EXPECT_NEAR(pos.x, 100.0f, 1e-4f);
    EXPECT_NEAR(pos.z, -30.0f, 1e-4f);

    // Cockpit: the ship's own eye (a model-less ship: its position).
    Viewer_mode = 0;
    player_view_eye(&pos, &orient);
    EXPECT_NEAR(pos.x, 10.0f, 1e-4f);
    EXPECT_NEAR(pos.z, 30.0f, 1e-4f);

    // Dead with a target: from the wreck toward the target.
    game_mode |= GM_DEAD_DIED;
    player_view_eye(&pos, &orient);
    EXPECT_NEAR(pos.x, 10.0f, 1e-4f);
    vec3d to_target;
    vec3d_normalized_dir(&to_target, &t->pos, &ship_obj->pos);
    EXPECT_NEAR(vec3d_dot(&orient.fvec, &to_target), 1.0f, 1e-4f);

    // Dead without a target: the dead camera backs away 16 per second until
    // it is 50 away, looking at the wreck.
    Player_ai->target_obj = -1;
    Death_camera.pos = ship_obj->pos;
    Death_camera.pos.z -= 40.0f;
    flFrametime = 0.5f;
    player_view_eye(&pos, &orient);
    EXPECT_NEAR(pos.z, 30.0f - 48.0f, 1e-3f);
    EXPECT_NEAR(orient.fvec.z, 1.0f, 1e-4f);
    player_view_eye(&pos, &orient);
    EXPECT_NEAR(pos.z, 30.0f - 56.0f, 1e-3f);
    player_view_eye(&pos, &orient);
    EXPECT_NEAR(pos.z, 30.0f - 56.0f, 1e-3f);  // beyond 50: stays

    // Blown up: the wreck drifts on with its last velocity.
    game_mode = GM_NORMAL | GM_IN_MISSION | GM_DEAD_BLEW_UP;
    Dead_player_velocity = {2.0f, 0.0f, 0.0f};
    player_view_eye(&pos, &orient);
    EXPECT_NEAR(ship_obj->pos.x, 11.0f, 1e-4f);
}

TEST_F(Views, MultiplayerEyeLeftAloneWithoutAMissionOrPlayer)
{
    const vec3d marker = {1.0f, 2.0f, 3.0f};
    struct {
        int mode;
        bool has_player;
    } cases[] = {
        {GM_MULTIPLAYER, true},                                           // not in a mission
        {GM_MULTIPLAYER | GM_IN_MISSION | GM_STANDALONE_SERVER, true},   // standalone server
        {GM_MULTIPLAYER | GM_IN_MISSION, false},                          // no player object
    };
    object *saved = player_obj;
    for (const auto &c : cases) {
        game_mode = c.mode;
        player_obj = c.has_player ? saved : nullptr;
        vec3d pos = marker;
        matrix orient = vmd_identity_matrix;
        orient.fvec.x = 9.0f;
        player_view_eye(&pos, &orient);
        EXPECT_FLOAT_EQ(pos.x, 1.0f) << c.mode;
        EXPECT_FLOAT_EQ(orient.fvec.x, 9.0f) << c.mode;
    }
    player_obj = saved;
}

TEST_F(Views, LevelResetClearsTheViewButKeepsRatesAndChaseDistance)
{
    Viewer_mode = VM_CHASE | VM_LOOK_UP;
    free_look_angles = {0.1f, 0.0f, 0.2f};
    external_camera_angles = {0.3f, 0.0f, 0.4f};
    external_camera_distance = 12.0f;
    free_look_rate = {0.5f, 0.0f, 0.5f};
    external_camera_rate = {0.25f, 0.0f, 0.25f};
    chase_camera_distance = 8.0f;
    player_controls_level_reset();
    EXPECT_EQ(Viewer_mode, 0);
    EXPECT_FLOAT_EQ(free_look_angles.h, 0.0f);
    EXPECT_FLOAT_EQ(external_camera_angles.h, 0.0f);
    EXPECT_FLOAT_EQ(external_camera_distance, 0.0f);
    EXPECT_FLOAT_EQ(free_look_rate.h, 0.5f);
    EXPECT_FLOAT_EQ(external_camera_rate.h, 0.25f);
    EXPECT_FLOAT_EQ(chase_camera_distance, 8.0f);
}
