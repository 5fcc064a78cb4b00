/*
 * Region menus driven by a mask bitmap.
 */
#ifndef MENUUI_SNAZZYUI_H
#define MENUUI_SNAZZYUI_H

#include "globalincs/pstypes.h"

// Forgets the region menu's pending mouse press.
void snazzy_flush();

#endif
