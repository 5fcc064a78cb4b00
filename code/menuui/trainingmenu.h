/*
 * The training menu: one background picture whose regions come from the
 * "TRAINING MENU" section of "menu.tbl". Only the return region (mask value
 * 3) and Escape act: both send the player back to the main hall.
 *
 * Invariants callers rely on:
 * - The screen starts itself on its first frame; training_menu_close does
 *   nothing when it is not started, so the state machine's leave and the
 *   program's shutdown may both call it.
 * - Main thread only.
 */
#ifndef MENUUI_TRAININGMENU_H
#define MENUUI_TRAININGMENU_H

#include "globalincs/pstypes.h"

// Regions the screen keeps from its section of "menu.tbl".
#define TRAINING_MENU_MAX_REGIONS 3
// Mask value of the region that returns to the main hall.
#define TRAINING_MENU_RETURN_REGION 3

// Starts the screen (first frame only): reads its section, loads the
// background and the mask; either picture missing is fatal.
void training_menu_init();
// One frame of the training menu; frametime in seconds.
void training_menu_do_frame(float frametime);
// Closes the training menu; nothing when it is not started.
void training_menu_close();

#endif
