/*
 * Mouse input: the three buttons (held flags, press and release counts), the
 * pointer position read from SDL and clamped to the screen, the movement per
 * frame, warping and the count that hides the pointer.
 *
 * Invariants callers rely on:
 * - Button flags: MOUSE_LEFT_BUTTON 1, MOUSE_RIGHT_BUTTON 2,
 *   MOUSE_MIDDLE_BUTTON 4. There is no wheel (dz is always 0).
 * - Pointer motion is never taken from events; it is read from SDL on demand.
 * - Before mouse_init every reading returns 0 and recording does nothing.
 * - Positions are screen pixels unless the name says base resolution.
 */
#ifndef IO_MOUSE_H
#define IO_MOUSE_H

#include "globalincs/pstypes.h"

#define MOUSE_LEFT_BUTTON 1
#define MOUSE_RIGHT_BUTTON 2
#define MOUSE_MIDDLE_BUTTON 4
#define MOUSE_NUM_BUTTONS 3

// 0 when the pointer may be drawn. The game sets it per frame; movies, the
// command briefing and the renderer's start-up raise and lower it.
extern int mouse_hidden;
// 1 when the player flies with the mouse (default 0; kept in the pilot file).
extern int mouse_flight;
// Flying sensitivity (default 4; kept in the pilot file).
extern int mouse_sensitivity;
// 1 from mouse_init until mouse_close.
extern int Mouse_ready;
// Set by the game during each game-play frame while mouse flight is on: the
// hidden pointer is then held at the screen centre.
extern int mouse_capture;

// Once: creates the mutex, puts the position at the screen centre, drops SDL's
// motion events, registers mouse_close at exit.
void mouse_init();
// At exit: clears the ready flag and destroys the mutex.
void mouse_close();

// Records a button event for the buttons in flags (pressed 1, released 0).
// A press of a held button or a release of a free one is not counted.
void mouse_record_button(int flags, int pressed);

// True when any of the buttons in flag (1 to 4) is held; false otherwise.
int mouse_down(int flag);
// Presses of one button (flag 1, 2 or 4) since last reset; resets when reset
// is set. Other values give 0.
int mouse_down_count(int flag, int reset = 1);
// Releases of one button (flag 1, 2 or 4) since the last call, and resets.
int mouse_up_count(int flag);

// Reads the pointer, clamps it to the screen, stores and writes it (either
// pointer may be null) and returns the held flags. Before init: 0, 0 and 0.
int mouse_get_pos(int *x, int *y);
// As mouse_get_pos, the written position converted to the base resolution.
int mouse_get_pos_base_res(int *x, int *y);
// The pointer as SDL has it, unclamped; the stored position is not changed.
void mouse_get_raw_pos(int *x, int *y);

// Per frame: movement since the last evaluation; holds a captured, hidden
// pointer at the screen centre.
void mouse_eval_deltas();
// The movement of the last evaluation (any pointer may be null).
void mouse_get_delta(int *dx, int *dy, int *dz = nullptr);
// Evaluates once, zeroes the movement, clears the press counts and held flags;
// release counts stay.
void mouse_flush();

// Warps the pointer to (x, y) unless it is at the stored position already or
// the application is not active.
void mouse_set_pos(int x, int y);
// True when mouse_hidden is 0.
int mouse_is_visible();

#endif
