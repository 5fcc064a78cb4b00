/*
 * The credits screen.
 */
#ifndef MENUUI_CREDITS_H
#define MENUUI_CREDITS_H

#include "globalincs/pstypes.h"

// Opens the credits screen (enter function of its state).
void credits_init();
// One frame of the credits screen; frametime in seconds.
void credits_do_frame(float frametime);
// Closes the credits screen (leave function of its state).
void credits_close();

#endif
