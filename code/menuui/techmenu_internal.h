// Module state behind techmenu.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MENUUI_TECHMENU_INTERNAL_H
#define MENUUI_TECHMENU_INTERNAL_H

#include "menuui/techmenu.h"

// The tab the tech room shows (kept for the run).
extern int Techroom_tab;

#endif
