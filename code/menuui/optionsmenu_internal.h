// Module state behind optionsmenu.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MENUUI_OPTIONSMENU_INTERNAL_H
#define MENUUI_OPTIONSMENU_INTERNAL_H

#include "menuui/optionsmenu.h"

// The tab shown.
extern int Options_tab;

#endif
