/*
 * The tech room.
 */
#ifndef MENUUI_TECHMENU_H
#define MENUUI_TECHMENU_H

#include "globalincs/pstypes.h"

// Opens the tech room (enter function of its state).
void techroom_init();
// One frame of the tech room; frametime in seconds.
void techroom_do_frame(float frametime);
// Closes the tech room (leave function of its state).
void techroom_close();

// Once at game start: the intelligence entries of "species.tbl".
void techroom_intel_init();

#endif
