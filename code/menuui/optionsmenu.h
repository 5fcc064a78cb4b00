/*
 * The options screen.
 */
#ifndef MENUUI_OPTIONSMENU_H
#define MENUUI_OPTIONSMENU_H

#include "globalincs/pstypes.h"

// Opens the options screen (enter function of its state).
void options_menu_init();
// One frame of the options screen; frametime in seconds.
void options_menu_do_frame(float frametime);
// Closes the options screen (leave function of its state).
void options_menu_close();

#endif
