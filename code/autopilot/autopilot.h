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

// Index of the selected nav point, -1 none.
extern int Nav_current;
// True while the autopilot flies the player.
extern bool Autopilot_engaged;
// Selects the next usable nav point; false when none can be selected.
bool nav_select_next();
// True when the autopilot may engage now.
bool autopilot_can_start();
// Engages / disengages the autopilot.
void autopilot_start();
void autopilot_end();

#endif
