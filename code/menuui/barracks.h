/*
 * The barracks screen: pilot management.
 */
#ifndef MENUUI_BARRACKS_H
#define MENUUI_BARRACKS_H

#include "globalincs/pstypes.h"

// Opens the barracks (enter function of its state).
void barracks_init();
// One frame of the barracks; frametime in seconds.
void barracks_do_frame(float frametime);
// Closes the barracks (leave function of its state).
void barracks_close();

#endif
