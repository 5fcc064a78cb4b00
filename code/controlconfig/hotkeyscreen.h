/*
 * The hotkey assignment screen.
 */
#ifndef CONTROLCONFIG_HOTKEYSCREEN_H
#define CONTROLCONFIG_HOTKEYSCREEN_H

#include "globalincs/pstypes.h"

// Opens the hotkey assignment screen (enter function of its state).
void hotkey_screen_init();
// One frame of the hotkey assignment screen; frametime in seconds.
void hotkey_screen_do_frame(float frametime);
// Closes the hotkey assignment screen (leave function of its state).
void hotkey_screen_close();

// Level start of the eight hotkey sets.
void hotkey_level_init();

// Origin of a hotkey set entry given by the mission file.
#define HOTKEY_MISSION_FILE_ADDED 2
// Puts a ship that arrives during the mission into hotkey set (0-7), unless
// the player's own saved sets are still being restored.
void hotkey_mission_add(int set, int objnum, int origin);

// Drops the saved hotkey assignments (a different mission was loaded).
void hotkey_saved_clear();

#endif
