/*
 * Joystick input and force feedback.
 *
 * Only the operations other modules reach so far are declared.
 */
#ifndef IO_JOY_H
#define IO_JOY_H

#include "globalincs/pstypes.h"

// Force feedback of another ship flying past the player (strength 0..100).
void joy_ff_flyby(int strength);

#endif
