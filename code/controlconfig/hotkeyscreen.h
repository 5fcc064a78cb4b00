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

#endif
