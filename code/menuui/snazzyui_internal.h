// Module state behind snazzyui.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MENUUI_SNAZZYUI_INTERNAL_H
#define MENUUI_SNAZZYUI_INTERNAL_H

#include "menuui/snazzyui.h"

// Whether the left button was held in the previous snazzy_menu_do.
extern int Snazzy_left_was_down;

#endif
