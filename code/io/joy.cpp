/*
 * Tracks the buttons of one open joystick and turns its raw axis readings into values the game can
 * use. Device calls go through a table of function pointers, with SDL as the default. joy_init has
 * to succeed first: it sets Joy_ready and Joy_num_sticks, which gate event recording, button
 * queries and axis polling. Button and hat events are pushed in and collect in Joy_buttons until a
 * query reads them. Axes are read from the device on demand and then shaped by the calibration,
 * the dead zone and the sensitivity.
 */
#include "io/joy.h"
#include "io/joy_internal.h"

#include <SDL.h>

#include "io/timer.h"
#include "osapi/osregistry.h"

int Joy_sensitivity = 9;
int Joy_dead_zone = 10;
int joy_axis_exists[JOY_NUM_AXES];

namespace {

// Indexed by logical button: 0 to 31 are written by joy_record_button, 32 to 35 by joy_record_hat.
struct joy_button_info {
    int state;       // last reported raw state
    int down;        // counts as held
    int down_count;  // presses since last read and reset
    int up_count;    // releases since the last flush
    int down_time;   // held milliseconds for joy_down_fraction
    int last_check;  // when joy_down_fraction last ran
};

struct joy_axis_calibration {
    int min;
    int center;
    int max;
};

joy_button_info Joy_buttons[JOY_TOTAL_BUTTONS];
// Filled from the start because the scaling functions do not ask whether a joystick is open.
// joy_init writes these values again, so a calibration set before it is lost.
joy_axis_calibration Joy_axes[JOY_NUM_AXES] = {
    {0, JOY_AXIS_CENTER, 0x10000}, {0, JOY_AXIS_CENTER, 0x10000}, {0, JOY_AXIS_CENTER, 0x10000},
    {0, JOY_AXIS_CENTER, 0x10000}, {0, JOY_AXIS_CENTER, 0x10000}, {0, JOY_AXIS_CENTER, 0x10000},
};

int Joy_ready = 0;
// The number of joysticks found, not opened. It is nonzero only while one is open, which is why
// the button queries can test it.
int Joy_num_sticks = 0;
int Joy_num_buttons = 0;
int Joy_num_axes = 0;
int Joy_num_hats = 0;
int Joy_current = 0;
void *Joy_stick = nullptr;

// SDL's joystick calls behind the backend table.
int sdl_init_subsystem()
{
    return SDL_InitSubSystem(SDL_INIT_JOYSTICK);
}
void sdl_quit_subsystem()
{
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}
int sdl_event_state(int state)
{
    return SDL_JoystickEventState(state);
}
int sdl_num_joysticks()
{
    return SDL_NumJoysticks();
}
void *sdl_open(int index)
{
    return SDL_JoystickOpen(index);
}
void sdl_close(void *stick)
{
    SDL_JoystickClose((SDL_Joystick *)stick);
}
int sdl_num_axes(void *stick)
{
    return SDL_JoystickNumAxes((SDL_Joystick *)stick);
}
int sdl_num_buttons(void *stick)
{
    return SDL_JoystickNumButtons((SDL_Joystick *)stick);
}
int sdl_num_hats(void *stick)
{
    return SDL_JoystickNumHats((SDL_Joystick *)stick);
}
int sdl_get_axis(void *stick, int axis)
{
    return SDL_JoystickGetAxis((SDL_Joystick *)stick, axis);
}

// The entries are matched by position, so their order must follow the fields of joy_backend.
const joy_backend Joy_sdl_backend = {
    sdl_init_subsystem, sdl_quit_subsystem, sdl_event_state, sdl_num_joysticks, sdl_open,
    sdl_close, sdl_num_axes, sdl_num_buttons, sdl_num_hats, sdl_get_axis,
};
const joy_backend *Joy_backend = &Joy_sdl_backend;

int joy_raw_axis(int axis)
{
    if (!Joy_ready || !Joy_stick || axis < 0 || axis >= Joy_num_axes) {
        return JOY_AXIS_CENTER;
    }
    // SDL reports -32768 to 32767, and adding 0x8000 moves that to 0 to 65535 with rest at 32768.
    return Joy_backend->get_axis(Joy_stick, axis) + JOY_AXIS_CENTER;
}

// A repeated report of a held direction adds hold time but no second press. After joy_flush the
// state is 0 again, so a direction still held counts as a new press at its next report.
void joy_hat_press(int button)
{
    joy_button_info &b = Joy_buttons[button];
    if (b.state == 1) {
        if (b.down) {
            b.down_time += JOY_HOLD_STEP_MS;
        }
        return;
    }
    b.state = 1;
    b.down_count++;
    b.down_time = 0;
    b.down = 1;
}

// Called for each direction that is not the pressed one, so it often meets a button that is
// already up. Such a button is left unchanged and no release is counted.
void joy_hat_release(int button)
{
    joy_button_info &b = Joy_buttons[button];
    if (b.state == 1) {
        b.state = 0;
        if (b.down) {
            b.up_count++;
        }
        b.down = 0;
        return;
    }
    if (b.down) {
        b.down_time += JOY_HOLD_STEP_MS;
    }
}

int joy_button_valid(int button)
{
    return Joy_num_sticks > 0 && button >= 0 && button < JOY_TOTAL_BUTTONS;
}

}  // namespace

void joy_set_backend(const joy_backend *backend)
{
    // Joy_stick is a handle of the backend that opened it, so the backend should be changed only
    // while no joystick is open. Null selects SDL again.
    Joy_backend = backend ? backend : &Joy_sdl_backend;
}

// Each failure after the subsystem has started shuts it down again before returning 0. Joy_ready
// and the counts are set only once the joystick is open, so after a failure the queries still
// answer as if at rest.
int joy_init()
{
    if (Joy_ready) {
        return 0;
    }
    if (Joy_backend->init_subsystem() < 0) {
        return 0;
    }
    if (Joy_backend->event_state(SDL_ENABLE) != SDL_ENABLE) {
        Joy_backend->quit_subsystem();
        return 0;
    }
    int count = Joy_backend->num_joysticks();
    if (count < 1) {
        Joy_backend->quit_subsystem();
        return 0;
    }

    Joy_current = (int)settings_read_uint(nullptr, "CurrentJoystick", 0);

    memset(joy_axis_exists, 0, sizeof(joy_axis_exists));
    for (int i = 0; i < count; i++) {
        void *stick = Joy_backend->open(i);
        if (!stick) {
            continue;
        }
        // Only the chosen joystick fills joy_axis_exists. The others are opened and closed without
        // leaving anything behind.
        if (i == Joy_current) {
            int axes = Joy_backend->num_axes(stick);
            for (int a = 0; a < axes && a < JOY_NUM_AXES; a++) {
                joy_axis_exists[a] = 1;
            }
        }
        Joy_backend->close(stick);
    }

    // An index from the settings that the backend cannot open ends here with 0. No other joystick
    // is tried in its place.
    Joy_stick = Joy_backend->open(Joy_current);
    if (!Joy_stick) {
        Joy_backend->quit_subsystem();
        return 0;
    }

    Joy_num_sticks = count;
    Joy_num_buttons = Joy_backend->num_buttons(Joy_stick);
    Joy_num_axes = Joy_backend->num_axes(Joy_stick);
    Joy_num_hats = Joy_backend->num_hats(Joy_stick);
    for (int a = 0; a < JOY_NUM_AXES; a++) {
        joy_set_calibration(a, 0, JOY_AXIS_CENTER, 0x10000);
    }
    memset(Joy_buttons, 0, sizeof(Joy_buttons));

    // Axes are polled; only button and hat changes come as events.
    SDL_EventState(SDL_JOYAXISMOTION, SDL_IGNORE);
    SDL_EventState(SDL_JOYBALLMOTION, SDL_IGNORE);
    SDL_EventState(SDL_JOYBUTTONDOWN, SDL_ENABLE);
    SDL_EventState(SDL_JOYBUTTONUP, SDL_ENABLE);
    SDL_EventState(SDL_JOYHATMOTION, SDL_ENABLE);

    Joy_ready = 1;
    return count;
}

// Button records are left as they are. The queries return 0 once Joy_num_sticks is 0, and the next
// joy_init clears the records. The joystick is closed before its subsystem is shut down.
void joy_close()
{
    if (!Joy_ready) {
        return;
    }
    Joy_ready = 0;
    Joy_num_sticks = 0;
    if (Joy_stick) {
        Joy_backend->close(Joy_stick);
        Joy_stick = nullptr;
    }
    Joy_backend->quit_subsystem();
}

void joy_record_button(int button, int state)
{
    if (!Joy_ready || button < 0 || button >= JOY_NUM_BUTTONS) {
        return;
    }
    joy_button_info &b = Joy_buttons[button];
    // A repeat counts as holding only while the button is down. A repeated release falls through
    // to the code below, where the test of b.down keeps it from being counted twice.
    if (state == b.state && b.down) {
        b.down_time += JOY_HOLD_STEP_MS;
        return;
    }
    b.state = state;
    if (!state) {
        if (b.down) {
            b.up_count++;
        }
        b.down = 0;
    } else {
        b.down_count++;
        b.down_time = 0;
        b.down = 1;
    }
}

void joy_record_hat(int value)
{
    if (!Joy_ready) {
        return;
    }
    int pressed;
    switch (value) {
    case SDL_HAT_DOWN:
        pressed = JOY_HATBACK;
        break;
    case SDL_HAT_UP:
        pressed = JOY_HATFORWARD;
        break;
    case SDL_HAT_LEFT:
        pressed = JOY_HATLEFT;
        break;
    case SDL_HAT_RIGHT:
        pressed = JOY_HATRIGHT;
        break;
    default:
        pressed = -1;  // centre or a diagonal
        break;
    }
    // Relies on the four hat buttons having consecutive numbers. At most one is held afterwards:
    // going from up to right releases 33 and presses 35, and a diagonal releases all four.
    for (int button = JOY_HATBACK; button <= JOY_HATRIGHT; button++) {
        if (button == pressed) {
            joy_hat_press(button);
        } else {
            joy_hat_release(button);
        }
    }
}

int joy_button_down(int button)
{
    if (!joy_button_valid(button)) {
        return 0;
    }
    return Joy_buttons[button].down;
}

int joy_button_down_count(int button, int reset)
{
    if (!joy_button_valid(button)) {
        return 0;
    }
    int count = Joy_buttons[button].down_count;
    // Only the press count is cleared. A button that is still held stays held.
    if (reset) {
        Joy_buttons[button].down_count = 0;
    }
    return count;
}

// Divides the hold time collected since the last call by the time passed. Two repeats credit 110
// ms, which over 220 ms gives 0.5. Each call uses up the collected time, so two callers asking for
// the same button would take it from each other.
float joy_down_fraction(int button)
{
    if (!joy_button_valid(button)) {
        return 0.0f;
    }
    joy_button_info &b = Joy_buttons[button];
    int now = timer_milliseconds();
    // A button that is down without any repeat yet would read as 0, so it is credited with one
    // step.
    if (b.down_time == 0 && b.down) {
        b.down_time = JOY_HOLD_STEP_MS;
    }
    float result = 0.0f;
    // Two calls within the same millisecond would divide by zero. The second one returns 0.
    if (now != b.last_check) {
        result = (float)b.down_time / (float)(now - b.last_check);
    }
    b.down_time = 0;
    b.last_check = now;
    // The credit comes in steps of 55 ms, so a short interval can exceed 1: 55 ms over 20 ms is
    // 2.75 and is cut to 1.
    if (result < 0.0f) {
        result = 0.0f;
    } else if (result > 1.0f) {
        result = 1.0f;
    }
    return result;
}

void joy_flush()
{
    if (Joy_num_sticks < 1) {
        return;
    }
    int now = timer_milliseconds();
    for (int i = 0; i < JOY_TOTAL_BUTTONS; i++) {
        joy_button_info &b = Joy_buttons[i];
        b.state = 0;
        b.down = 0;
        b.down_count = 0;
        b.up_count = 0;
        b.down_time = 0;
        // The next joy_down_fraction then measures from the flush and not from a call before it.
        b.last_check = now;
    }
}

int joy_read_raw_axes(int n, int *axes)
{
    if (!axes || n <= 0) {
        return Joy_ready ? 1 : 0;
    }
    // n may be larger than the number of axes. The surplus entries receive the centre value.
    for (int i = 0; i < n; i++) {
        axes[i] = joy_raw_axis(i);
    }
    return Joy_ready ? 1 : 0;
}

int joy_axis_scaled(int raw, int axis)
{
    if (axis < 0 || axis >= JOY_NUM_AXES) {
        return 0;
    }
    const joy_axis_calibration &c = Joy_axes[axis];
    // A side of 4 units or fewer is taken as no usable calibration and reads 0.
    if (c.center - c.min <= 4 || c.max - c.center <= 4) {
        return 0;
    }
    int d = raw - c.center;
    // The percentage is of the whole span, not of one side. With the defaults it is 65536 * 10 /
    // 100 = 6553, about a fifth of the 32768 on each side.
    int dead = (c.max - c.min) * Joy_dead_zone / 100;
    int range, value;
    if (d < -dead) {
        // The dead zone is taken off both the range and the reading, so the output starts from 0
        // at its edge instead of jumping. Raw 0 with the defaults gives 26215 of 26215, which is
        // full deflection.
        range = c.center - c.min - dead;
        value = -d - dead;
    } else if (d > dead) {
        range = c.max - c.center - dead;
        value = d - dead;
    } else {
        return 0;
    }

    // A dead zone of half the range or more leaves nothing to scale: any
    // reading past it is full deflection.
    float x = 1.0f;
    if (range > 0) {
        x = (float)(value < range ? value : range) / (float)range;
    }
    int s = Joy_sensitivity;
    float x5 = x * x * x * x * x;
    // Blends a straight line with a fifth-power curve. At x = 0.5, sensitivity 9 gives 32768 and
    // sensitivity 0 gives 0.03125 * 65536 = 2048. Both ends stay fixed at 0 and 65536 for settings
    // from 0 to 9.
    int result = (int)(((float)s / 9.0f * x + (float)(9 - s) / 9.0f * x5) * 65536.0f);
    return d < 0 ? -result : result;
}

int joy_axis_unscaled(int raw, int axis)
{
    if (axis < 0 || axis >= JOY_NUM_AXES) {
        return 0;
    }
    const joy_axis_calibration &c = Joy_axes[axis];
    // The centre matters only for this test, which also keeps the span below from being zero.
    if (c.center - c.min <= 4 || c.max - c.center <= 4) {
        return 0;
    }
    int span = c.max - c.min;
    int value = raw - c.min;
    // Readings outside the calibrated range are held at its ends. With 10000 to 50000, raw 20000
    // gives 10000 * 65536 / 40000 = 16384.
    if (value < 0) {
        value = 0;
    }
    if (value > span) {
        value = span;
    }
    // 64-bit product: a full-span reading of a wide calibration must not wrap.
    return (int)(((uint64_t)(uint)value * 65536u) / (uint)span);
}

int joy_poll(int *x, int *y, int *z, int *r)
{
    if (x) {
        *x = 0;
    }
    if (y) {
        *y = 0;
    }
    if (z) {
        *z = 0;
    }
    if (r) {
        *r = 0;
    }
    if (Joy_num_sticks < 1) {
        return 0;
    }
    int raw[JOY_NUM_AXES];
    joy_read_raw_axes(JOY_NUM_AXES, raw);
    if (x && joy_axis_exists[0]) {
        *x = joy_axis_scaled(raw[0], 0);
    }
    if (y && joy_axis_exists[1]) {
        *y = joy_axis_scaled(raw[1], 1);
    }
    // The test for the axis matters most here: a missing axis reads 0x8000, which unscaled would
    // be 32768, half way, and not 0.
    if (z && joy_axis_exists[2]) {
        *z = joy_axis_unscaled(raw[2], 2);
    }
    if (r && joy_axis_exists[3]) {
        *r = joy_axis_scaled(raw[3], 3);
    }
    return 1;
}

void joy_set_calibration(int axis, int min, int center, int max)
{
    if (axis < 0 || axis >= JOY_NUM_AXES) {
        return;
    }
    // The values are stored unchecked. joy_axis_scaled and joy_axis_unscaled do the checking each
    // time they use them.
    Joy_axes[axis].min = min;
    Joy_axes[axis].center = center;
    Joy_axes[axis].max = max;
}

void joy_ff_flyby(int strength)
{
    (void)strength;
}
void joy_ff_view_shake(float x, float y)
{
    (void)x;
    (void)y;
}
void joy_ff_play_collision(const vec3d *direction, float scale)
{
    (void)direction;
    (void)scale;
}
