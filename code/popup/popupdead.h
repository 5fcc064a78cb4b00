/*
 * The death popup.
 */
#ifndef POPUP_POPUPDEAD_H
#define POPUP_POPUPDEAD_H

#include "globalincs/pstypes.h"

// 1 while the death popup is up, else 0.
int popupdead_is_active();

// Closes the death popup when it is up.
void popupdead_close();

// Per frame while the popup is up: the chosen item, -1 while undecided.
int popupdead_frame(float frametime);

// Opens the death popup.
void popupdead_start();

#endif
