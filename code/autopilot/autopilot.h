/*
 * Nav points and the autopilot.
 */
#ifndef AUTOPILOT_AUTOPILOT_H
#define AUTOPILOT_AUTOPILOT_H

#include "globalincs/pstypes.h"

// Per game-play frame: starts, runs and ends the autopilot.
void autopilot_frame();

// Level start: empties the nav points, autopilot off.
void nav_level_init();

#endif
