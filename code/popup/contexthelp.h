/*
 * Context-help overlays of the screens.
 */
#ifndef POPUP_CONTEXTHELP_H
#define POPUP_CONTEXTHELP_H

#include "globalincs/pstypes.h"

// Once at game start: the overlay tint and brackets, and "help.tbl".
void help_overlay_init();

// The help request of the current game state (F1 and the help buttons).
void launch_context_help();

#endif
