/*
 * Joystick input: one SDL joystick, chosen by the setting "CurrentJoystick",
 * with 36 logical buttons (0 to 31 its own buttons, 32 to 35 the first hat's
 * down, up, left and right), held state, press counts and a held-time
 * fraction, and its axes raw and scaled through a calibration, a dead zone and
 * a sensitivity curve. Force feedback does nothing on this platform.
 *
 * Invariants callers rely on:
 * - Raw readings run 0 to 65535 with 0x8000 at rest; a missing axis, or any
 *   axis while no joystick is open, reads 0x8000.
 * - Scaled readings run -65536 to 65536, unscaled ones 0 to 65536.
 * - Until joy_init succeeds every button reads 0 and every axis is at rest.
 * - A held button is credited JOY_HOLD_STEP_MS per repeated report.
 */
#ifndef IO_JOY_H
#define IO_JOY_H

#include "globalincs/pstypes.h"

struct vec3d;

#define JOY_TOTAL_BUTTONS 36
#define JOY_NUM_BUTTONS 32   // the joystick's own buttons
#define JOY_HATBACK 32       // hat down
#define JOY_HATFORWARD 33    // hat up
#define JOY_HATLEFT 34
#define JOY_HATRIGHT 35
#define JOY_NUM_AXES 6
#define JOY_AXIS_CENTER 0x8000
#define JOY_HOLD_STEP_MS 55

// Sensitivity 0 to 9 (9 is linear), default 9; kept in the pilot file.
extern int Joy_sensitivity;
// Dead zone in percent of the axis range, default 10; kept in the pilot file.
extern int Joy_dead_zone;
// 1 for each axis the open joystick has.
extern int joy_axis_exists[JOY_NUM_AXES];

// Opens the joystick named by "CurrentJoystick" (default 0). Returns the
// number of joysticks found, or 0 when none could be opened (or already open).
int joy_init();
// Closes the joystick and SDL's joystick subsystem when open.
void joy_close();

// Records a button event for buttons 0 to 31 (pressed 1, released 0).
void joy_record_button(int button, int state);
// Records the first hat's position (SDL_HAT_* value) as buttons 32 to 35.
void joy_record_hat(int value);

// 1 while the button counts as held; 0 without a joystick or out of range.
int joy_button_down(int button);
// Presses since last reset (reset when reset is set); 0 without a joystick or
// out of range.
int joy_button_down_count(int button, int reset);
// Held part of the time since the last call for this button, 0 to 1.
float joy_down_fraction(int button);
// Clears every button's state and counts (when a joystick is open).
void joy_flush();

// Raw readings of axes 0 to n - 1 into axes. Returns 1; 0 (all 0x8000) when no
// joystick is open.
int joy_read_raw_axes(int n, int *axes);
// A raw reading scaled through the axis's calibration, the dead zone and the
// sensitivity curve: -65536 to 65536; 0 for axes outside 0 to 5.
int joy_axis_scaled(int raw, int axis);
// A raw reading mapped linearly from minimum to maximum onto 0 to 65536.
int joy_axis_unscaled(int raw, int axis);
// Writes 0 to each non-null output, then x, y, r scaled from axes 0, 1, 3 and
// z unscaled from axis 2 where the joystick has them. Returns 0 without one.
int joy_poll(int *x, int *y, int *z, int *r);

// Calibration of one axis (minimum, centre, maximum raw readings). Axes start
// at 0, 0x8000, 0x10000. Out-of-range axes are ignored / read as that start.
void joy_set_calibration(int axis, int min, int center, int max);

// Force feedback: accepted and ignored on this platform.
void joy_ff_flyby(int strength);
void joy_ff_view_shake(float x, float y);
void joy_ff_play_collision(const vec3d *direction, float scale);

#endif
