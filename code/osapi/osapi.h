/*
 * The OS layer: home folder, window caption, application-active flag, the OS
 * mutex and the event pump.
 *
 * Invariants callers rely on:
 * - The pump needs nothing of os_init: os_poll works before it (and on a
 *   standalone server, which never calls os_init).
 */
#ifndef OSAPI_OSAPI_H
#define OSAPI_OSAPI_H

#include "globalincs/pstypes.h"

// Creates the OS mutex, runs the event pump once and registers the exit
// clean-up. The names, the third argument and the version have no effect on
// this platform. A second call does nothing.
void os_init(const char *window_class, const char *app_name, const char *unused = nullptr,
             const char *version = nullptr);
// Called by the shutdown sequence; the real clean-up runs at exit.
void os_cleanup();

// The value of $HOME, or null when it is unset.
const char *os_home_dir();

// Keeps at most 127 characters of the text and makes it the window caption.
// A null text is ignored.
void os_set_title(const char *title);

// Processes pending operating-system events (runs the pump).
void os_poll();

#endif
