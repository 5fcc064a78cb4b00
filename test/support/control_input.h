// Shared set-up of the control tests: SDL's dummy video with the keyboard,
// mouse and a fake joystick initialised, input delivered as real SDL events
// through the event pump, a test-controlled clock, and the control table at
// its defaults.
#ifndef TEST_SUPPORT_CONTROL_INPUT_H
#define TEST_SUPPORT_CONTROL_INPUT_H

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

struct object;

#include "support/fake_joystick.h"
#include "support/sdl_input.h"
#include "support/test_util.h"

namespace testutil {

class ControlInput : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Pushes the events and runs the event pump once.
    void key_down(SDLKey symbol);
    void key_up(SDLKey symbol);
    void key_tap(SDLKey symbol);  // down and up in one pump
    void joy_down(int button);
    void joy_up(int button);
    void joy_tap(int button);
    void hat(int value);
    void mouse_down(int sdl_button);
    void mouse_up(int sdl_button);
    void mouse_tap(int sdl_button);
    // Drops every queued key (the press counts stay).
    void drain_key_queue();

    // The player's bare ship: object 0 with ship record 0 of class 0 and AI
    // record 0 (no target), default physics; player_obj, Player_ship and
    // Player_ai point at them.
    void make_player_ship();
    // A ship in object slot 1 (ship record 1) that the player targets.
    object *make_target_ship();
    // Frees both ships and clears the player pointers.
    void clear_ships();

    // Axes the fake joystick has (signed 16-bit readings).
    virtual int stick_axes() const { return 6; }
    FakeJoysticks *sticks() { return sticks_.get(); }

    std::unique_ptr<ScopedHome> home_;
    std::unique_ptr<DummyVideo> video_;
    std::unique_ptr<FakeJoysticks> sticks_;
    std::unique_ptr<FakeClock> clock_;
};

}  // namespace testutil

#endif
