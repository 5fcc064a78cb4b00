// Module state behind contexthelp.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef POPUP_CONTEXTHELP_INTERNAL_H
#define POPUP_CONTEXTHELP_INTERNAL_H

#include "popup/contexthelp.h"

extern help_overlay_def Help_overlay_defs[MAX_HELP_OVERLAYS];

// Section names of "help.tbl", by overlay id.
extern const char *const Help_overlay_section_names[MAX_HELP_OVERLAYS];

// Bit n set while overlay n is on.
extern uint Help_overlay_mask;

// The overlay switched on last, -1 none; the nudge commands act on it.
extern int Help_overlay_last_on;
extern tint Help_overlay_tint;
extern int Help_bracket_left_bm;
extern int Help_bracket_right_bm;

#endif
