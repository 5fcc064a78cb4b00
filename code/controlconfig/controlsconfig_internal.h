// Module state behind controlsconfig.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef CONTROLCONFIG_CONTROLSCONFIG_INTERNAL_H
#define CONTROLCONFIG_CONTROLSCONFIG_INTERNAL_H

#include "controlconfig/controlsconfig.h"

// The joystick axis (0-5, -1 none) each control axis reads, and its inversion.
extern const int Joy_axis_binding_defaults[CONTROL_AXIS_COUNT];

#endif
