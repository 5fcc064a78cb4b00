/*
 * The death popup.
 */
#ifndef POPUP_POPUPDEAD_H
#define POPUP_POPUPDEAD_H

#include "globalincs/pstypes.h"

// 1 while the death popup is up, else 0.
int popupdead_is_active();

#endif
