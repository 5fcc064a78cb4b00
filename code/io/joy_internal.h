// Shared by the joystick module's source and its tests only: no other module
// includes this header.
#ifndef IO_JOY_INTERNAL_H
#define IO_JOY_INTERNAL_H

#include "io/joy.h"

// Where joysticks come from: SDL, unless a test installs a stand-in device
// set. Each slot behaves as the SDL call it names.
struct joy_backend {
    int (*init_subsystem)();
    void (*quit_subsystem)();
    int (*event_state)(int state);
    int (*num_joysticks)();
    void *(*open)(int index);
    void (*close)(void *stick);
    int (*num_axes)(void *stick);
    int (*num_buttons)(void *stick);
    int (*num_hats)(void *stick);
    int (*get_axis)(void *stick, int axis);  // signed 16-bit
};
// Installs the backend; null restores SDL.
void joy_set_backend(const joy_backend *backend);

#endif
