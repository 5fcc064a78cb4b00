/*
 * The key help screen.
 */
#ifndef MENUUI_GAMEPLAYHELP_H
#define MENUUI_GAMEPLAYHELP_H

#include "globalincs/pstypes.h"

// Opens the key help screen (enter function of its state).
void gameplay_help_init();
// One frame of the key help screen; frametime in seconds.
void gameplay_help_do_frame(float frametime);

#endif
