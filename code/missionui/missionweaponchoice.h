/*
 * The weapon loadout screen.
 */
#ifndef MISSIONUI_MISSIONWEAPONCHOICE_H
#define MISSIONUI_MISSIONWEAPONCHOICE_H

#include "globalincs/pstypes.h"

// Opens the weapon loadout screen (enter function of its state).
void weapon_select_init();
// One frame of the weapon loadout screen; frametime in seconds.
void weapon_select_do_frame(float frametime);

#endif
