/*
 * Joystick input.
 */
#ifndef IO_JOY_H
#define IO_JOY_H

#include "globalincs/pstypes.h"

// Opens the joystick; the number of joysticks found, 0 when none opened.
int joy_init();

// When open: closes the joystick and SDL's joystick subsystem.
void joy_close();

#endif
