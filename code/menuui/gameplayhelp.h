/*
 * The key help screen of F1 in flight: page by page, the keys of the most
 * important control actions as the player has bound them, and a few fixed
 * keys.
 *
 * Invariants callers rely on:
 * - Set up on the first visit of a run and never closed: the window, its
 *   buttons and art stay for the rest of the run, and a later visit shows
 *   the page shown last.
 * - The page count (9 in single player, 10 with the multiplayer page) is
 *   decided at that first visit and never changes.
 * - Main thread only.
 */
#ifndef MENUUI_GAMEPLAYHELP_H
#define MENUUI_GAMEPLAYHELP_H

#include "globalincs/pstypes.h"

// Opens the key help screen (enter function of its state); nothing after
// the first call of the run.
void gameplay_help_init();
// One frame of the key help screen; frametime in seconds (ignored). Nothing
// before gameplay_help_init.
void gameplay_help_do_frame(float frametime);

// The binding text of a control action as a page shows it: key text, the
// joystick button's name after ", ", or "no binding". The text lives until
// the next call.
const char *gameplay_help_binding_text(int action);

#endif
