/*
 * Turns a test's key, button and hat actions into SDL events and pumps them before the helper
 * returns. SetUp builds the surroundings in dependency order, and TearDown takes them apart in
 * reverse, closing the devices while the fakes under them still exist. The ship helpers write
 * fixed slots of the global object, ship and AI arrays: make_player_ship comes before
 * make_target_ship, and clear_ships empties what both filled.
 */
#include "support/control_input.h"

#include "controlconfig/controlsconfig.h"
#include "globalincs/gamemode.h"
#include "io/joy.h"
#include "io/key.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "osapi/osapi.h"
#include "ai/ai.h"
#include "object/object.h"
#include "physics/physics.h"
#include "ship/ship.h"

#include <cstring>

namespace testutil {

void ControlInput::SetUp()
{
    home_ = std::make_unique<ScopedHome>();  // joy_init reads the settings file
    video_ = std::make_unique<DummyVideo>();
    ASSERT_TRUE(video_->ok()) << SDL_GetError();
    FakeStick stick;
    stick.axes = stick_axes();
    stick.buttons = 32;
    stick.hats = 1;
    // The fake backend goes in before joy_init, so that the one stick it finds is this one.
    sticks_ = std::make_unique<FakeJoysticks>(std::vector<FakeStick>{stick});
    ASSERT_EQ(joy_init(), 1);
    // A new game's stick response: a pilot file read by an earlier test
    // leaves its own sensitivity and dead zone.
    Joy_sensitivity = 9;
    Joy_dead_zone = 10;
    key_close();
    key_init();
    mouse_close();
    mouse_init();
    timer_init();
    clock_ = std::make_unique<FakeClock>(10000);
    timestamp_reset();
    game_mode = GM_NORMAL;
    Lcl_language_german = 0;
    Lcl_language_french = 0;
    key_names_init();
    control_bindings_reset_defaults();
    control_config_clear_used();
    control_action_active(0, 0);  // forget the previous test's key
}

void ControlInput::TearDown()
{
    key_close();
    mouse_close();
    joy_close();
    clock_.reset();
    sticks_.reset();
    video_.reset();
    home_.reset();
    game_mode = 0;
    Lcl_language_german = 0;
    Lcl_language_french = 0;
    key_names_init();
}

void ControlInput::key_down(SDLKey symbol)
{
    push_key(symbol, true);
    os_poll();
}

void ControlInput::key_up(SDLKey symbol)
{
    push_key(symbol, false);
    os_poll();
}

void ControlInput::key_tap(SDLKey symbol)
{
    // Both events are queued before the one pump, so the key is already up again when os_poll
    // returns; a key that must be seen held needs key_down.
    push_key(symbol, true);
    push_key(symbol, false);
    os_poll();
}

void ControlInput::joy_down(int button)
{
    push_joy_button(button, true);
    os_poll();
}

void ControlInput::joy_up(int button)
{
    push_joy_button(button, false);
    os_poll();
}

void ControlInput::joy_tap(int button)
{
    push_joy_button(button, true);
    push_joy_button(button, false);
    os_poll();
}

void ControlInput::hat(int value)
{
    push_joy_hat(0, value);
    os_poll();
}

void ControlInput::mouse_down(int sdl_button)
{
    push_mouse_button(sdl_button, true);
    os_poll();
}

void ControlInput::mouse_up(int sdl_button)
{
    push_mouse_button(sdl_button, false);
    os_poll();
}

void ControlInput::mouse_tap(int sdl_button)
{
    push_mouse_button(sdl_button, true);
    push_mouse_button(sdl_button, false);
    os_poll();
}

void ControlInput::drain_key_queue()
{
    while (key_get_next() != 0) {
    }
}

void ControlInput::make_player_ship()
{
    // The slot is filled directly instead of through object creation, so nothing here links it
    // into an object list.
    object *o = &obj_array[0];
    std::memset(o, 0, sizeof(*o));
    o->type = OBJ_SHIP;
    o->instance = 0;
    // The zeroed matrix is no valid rotation, so the identity is set explicitly.
    o->orient = vmd_identity_matrix;
    physics_init(&o->phys_info);
    Ships[0] = ship();
    Ships[0].objnum = 0;
    Ships[0].ai_index = 0;
    Ships[0].ship_class = 0;
    Ai_info[0] = ai_info();
    Ai_info[0].ship_index = 0;
    // Object 0 is the player itself, so "no target" has to be -1.
    Ai_info[0].target_obj = -1;
    player_obj = o;
    Player_ship = &Ships[0];
    Player_ai = &Ai_info[0];
}

object *ControlInput::make_target_ship()
{
    object *t = &obj_array[1];
    std::memset(t, 0, sizeof(*t));
    t->type = OBJ_SHIP;
    t->instance = 1;
    t->orient = vmd_identity_matrix;
    Ships[1] = ship();
    Ships[1].objnum = 1;
    Ships[1].ship_class = 0;
    // Player_ai must already point at a record, which make_player_ship arranges and clear_ships
    // undoes.
    Player_ai->target_obj = 1;
    return t;
}

void ControlInput::clear_ships()
{
    // Both slots are cleared even if no target was made. The links become -1 because 0 is a valid
    // index.
    for (int i = 0; i < 2; i++) {
        std::memset(&obj_array[i], 0, sizeof(object));
        obj_array[i].type = OBJ_NONE;
        Ships[i] = ship();
        Ships[i].objnum = -1;
    }
    Ai_info[0] = ai_info();
    Ai_info[0].ship_index = -1;
    player_obj = nullptr;
    Player_ship = nullptr;
    Player_ai = nullptr;
}

}  // namespace testutil
