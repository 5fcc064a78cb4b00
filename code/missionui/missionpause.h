/*
 * The pause screen over a running flight.
 */
#ifndef MISSIONUI_MISSIONPAUSE_H
#define MISSIONUI_MISSIONPAUSE_H

#include "globalincs/pstypes.h"

// Opens the pause screen; nothing while it is already up.
void pause_init();
// One frame of the pause screen.
void pause_do_frame();
// Closes the pause screen; nothing unless it is up.
void pause_close();
// The pause mode: 1 while the scene keeps being drawn behind the screen, else 0.
int pause_get_paused();

// Sets the pause mode the next pause screen opens in (0 or 1).
void pause_set_paused(int mode);

#endif
