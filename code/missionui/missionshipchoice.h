/*
 * The ship selection screen.
 */
#ifndef MISSIONUI_MISSIONSHIPCHOICE_H
#define MISSIONUI_MISSIONSHIPCHOICE_H

#include "globalincs/pstypes.h"

// Opens the ship selection screen (enter function of its state).
void ship_select_init();
// One frame of the ship selection screen; frametime in seconds.
void ship_select_do_frame(float frametime);
// For a quick start: makes the loadout's default ship the player's.
void ss_quick_start_ship(int flag);

#endif
