// Module state behind hudscrollback.h, shared by the HUD's sources and its
// tests only: no other module includes this header.
#ifndef HUD_HUDSCROLLBACK_INTERNAL_H
#define HUD_HUDSCROLLBACK_INTERNAL_H

#include "hud/hudscrollback.h"

// The current tab (SCROLLBACK_MODE_).
extern int Scrollback_mode;
// Index of the first list line shown.
extern int Scrollback_offset;
// Pixels of the whole list of the current tab.
extern int Scrollback_total_height;

#endif
