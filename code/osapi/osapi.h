/*
 * The OS layer: home folder, window caption, application-active flag, the OS
 * mutex and the event pump that feeds SDL's events to the input modules.
 *
 * Invariants callers rely on:
 * - The pump needs nothing of os_init: os_poll works before it (and on a
 *   standalone server, which never calls os_init).
 * - The application-active flag starts at 1 and changes only through focus
 *   events; the pause or resume call of a focus change sees the old value.
 * - Closing the window does not end the program.
 * - The OS mutex is taken only by the OpenGL back end, never while the pump
 *   runs.
 */
#ifndef OSAPI_OSAPI_H
#define OSAPI_OSAPI_H

#include "globalincs/pstypes.h"

#define OS_TITLE_MAX 128

// Creates the OS mutex, runs the event pump once and registers
// os_exit_handler. The names, the third argument and the version have no
// effect on this platform. A second call does nothing.
void os_init(const char *window_class, const char *app_name, const char *unused = nullptr,
             const char *version = nullptr);
// At process exit: destroys the OS mutex and shuts SDL down.
void os_exit_handler();
// Called by the shutdown sequence; the real clean-up is os_exit_handler.
void os_cleanup();

// The value of $HOME, or null when it is unset.
const char *os_home_dir();

// Keeps at most 127 characters of the text and makes it the window caption
// (no icon title). A null text is ignored.
void os_set_title(const char *title);
// Tells the window manager that the game's window keeps its size: no resize
// handles, no maximise, the current size its only size (the picture is
// drawn for the video mode's size). Nothing without an X11 window.
void os_window_keep_size();

// Non-zero while the program has the input focus.
int os_app_active();

// Waits ms milliseconds through busy_wait_ms (sleeping, then polling the
// tick count for the last millisecond); 0 or less returns at once.
void os_sleep(int ms);

// The OS mutex; lock and unlock do nothing before os_init.
void os_mutex_lock();
void os_mutex_unlock();

// Drains SDL's event queue into the keyboard, mouse and joystick modules and
// the focus handlers.
void os_event_pump();
// Processes pending operating-system events (runs the pump).
void os_poll();

// Who hears about focus changes: the game installs its pause on loss and
// resume on gain at start-up. Null: nobody, for that direction.
typedef void (*os_focus_handler)();
void os_set_focus_handlers(os_focus_handler on_loss, os_focus_handler on_gain);

#endif
