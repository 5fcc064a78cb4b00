/*
 * The training menu.
 */
#ifndef MENUUI_TRAININGMENU_H
#define MENUUI_TRAININGMENU_H

#include "globalincs/pstypes.h"

// One frame of the training menu; frametime in seconds.
void training_menu_do_frame(float frametime);
// Closes the training menu (leave function of its state).
void training_menu_close();

#endif
