/*
 * Answers the game's joystick calls from a list of sticks the test describes. The constructor
 * fills one shared record, Fake, and only then installs the functions that read it. Tests move the
 * sticks with set_axis and learn from the open counts what the game opened and closed.
 */
#include "support/fake_joystick.h"

#include <SDL.h>

#include "io/joy.h"
#include "io/joy_internal.h"

namespace testutil {

namespace {

struct FakeState {
    std::vector<FakeStick> sticks;
    std::vector<int> open_refs;
    int last_open = -1;
    bool subsystem = false;
    FakeJoysticks *owner = nullptr;
};
// The backend functions get no context argument, so they share this record, and only one
// FakeJoysticks can be alive at a time.
FakeState Fake;

// Handles point into Fake.sticks; index recovered from the pointer.
int stick_index(void *stick)
{
    // This holds only while Fake.sticks keeps its size; growing it could move the sticks and leave
    // the handles dangling.
    return (int)((FakeStick *)stick - Fake.sticks.data());
}

int fake_init()
{
    if (Fake.owner->fail_init) {
        return -1;
    }
    Fake.subsystem = true;
    return 0;
}
void fake_quit()
{
    Fake.subsystem = false;
}
int fake_event_state(int state)
{
    return Fake.owner->refuse_events ? SDL_IGNORE : state;
}
int fake_num()
{
    return (int)Fake.sticks.size();
}
void *fake_open(int index)
{
    if (index < 0 || index >= (int)Fake.sticks.size()) {
        return nullptr;
    }
    Fake.open_refs[index]++;
    Fake.last_open = index;
    return &Fake.sticks[index];
}
void fake_close(void *stick)
{
    Fake.open_refs[stick_index(stick)]--;
}
int fake_num_axes(void *stick)
{
    return ((FakeStick *)stick)->axes;
}
int fake_num_buttons(void *stick)
{
    return ((FakeStick *)stick)->buttons;
}
int fake_num_hats(void *stick)
{
    return ((FakeStick *)stick)->hats;
}
int fake_get_axis(void *stick, int axis)
{
    const FakeStick *s = (FakeStick *)stick;
    if (axis < 0 || axis >= (int)s->axis_values.size()) {
        return 0;
    }
    return s->axis_values[axis];
}

const joy_backend Fake_backend = {
    fake_init, fake_quit, fake_event_state, fake_num, fake_open,
    fake_close, fake_num_axes, fake_num_buttons, fake_num_hats, fake_get_axis,
};

}  // namespace

FakeJoysticks::FakeJoysticks(const std::vector<FakeStick> &sticks)
{
    Fake = FakeState();
    Fake.sticks = sticks;
    Fake.open_refs.assign(sticks.size(), 0);
    Fake.owner = this;
    joy_set_backend(&Fake_backend);
}

FakeJoysticks::~FakeJoysticks()
{
    // Closing comes first, while Fake still holds the sticks, so a handle closed here still points
    // at one.
    joy_close();
    joy_set_backend(nullptr);
    Fake = FakeState();
}

void FakeJoysticks::set_axis(int stick, int axis, int value)
{
    FakeStick &s = Fake.sticks[stick];
    // Setting axis 3 on an empty list grows it to four readings, with axes 0 to 2 at 0.
    if ((int)s.axis_values.size() <= axis) {
        s.axis_values.resize(axis + 1, 0);
    }
    s.axis_values[axis] = value;
}

int FakeJoysticks::open_index() const
{
    // With sticks 0 and 1 opened in turn and 1 then closed, last_open is still 1 but its count is
    // 0, so the result is -1 although stick 0 is open.
    return (Fake.last_open >= 0 && Fake.open_refs[Fake.last_open] > 0) ? Fake.last_open : -1;
}

int FakeJoysticks::open_count() const
{
    int n = 0;
    for (int r : Fake.open_refs) {
        n += r;
    }
    return n;
}

bool FakeJoysticks::subsystem_up() const
{
    return Fake.subsystem;
}

}  // namespace testutil
