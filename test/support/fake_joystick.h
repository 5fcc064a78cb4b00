// A stand-in for SDL's joystick devices (none exist on a test machine):
// installs a joystick backend whose sticks the test describes and moves.
#ifndef TEST_SUPPORT_FAKE_JOYSTICK_H
#define TEST_SUPPORT_FAKE_JOYSTICK_H

#include <vector>

namespace testutil {

struct FakeStick {
    int axes = 2;
    int buttons = 8;
    int hats = 1;
    std::vector<int> axis_values;  // signed 16-bit readings; missing ones read 0
};

class FakeJoysticks {
public:
    // Installs the backend; joy_close and the SDL backend are restored on
    // destruction.
    explicit FakeJoysticks(const std::vector<FakeStick> &sticks);
    ~FakeJoysticks();
    FakeJoysticks(const FakeJoysticks &) = delete;
    FakeJoysticks &operator=(const FakeJoysticks &) = delete;

    void set_axis(int stick, int axis, int value);
    // Index of the stick opened last and still open, or -1.
    int open_index() const;
    // Sticks currently open (opened and not closed).
    int open_count() const;
    bool subsystem_up() const;
    bool fail_init = false;
    bool refuse_events = false;
};

}  // namespace testutil

#endif
