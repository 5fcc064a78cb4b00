/*
 * Modal popups.
 */
#ifndef POPUP_POPUP_H
#define POPUP_POPUP_H

#include "globalincs/pstypes.h"

// 1 while a modal popup is up, else 0.
int popup_active();

// 1 while a popup runs its own loop.
int popup_running();

#endif
