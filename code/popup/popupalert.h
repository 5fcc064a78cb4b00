/*
 * The platform alert in the game's window: the box the OS layer's alerts and
 * questions are drawn as once the window is open (the game installs
 * popup_alert_draw with os_alert_set_window). It looks like the game's
 * popups (panel, frame, inset message area, the popup text colour) but is
 * drawn from rectangles and text alone, so that it shows whatever data is
 * missing: the game's standard font when it was read, else the font built
 * into the program.
 *
 * Invariants callers rely on:
 * - Positions are window pixels, never scaled from the interface's base
 *   resolution.
 * - The title and every line lie inside the box, the box inside the window;
 *   text that does not fit the window even at its full width is cut at a
 *   line, the last shown line ending in "...".
 * - Drawing a frame leaves the current font, colour, clear colour, pointer
 *   state and clip as the game had them (the clip reset to the whole screen).
 */
#ifndef POPUP_POPUPALERT_H
#define POPUP_POPUPALERT_H

#include "osapi/osalert.h"

// The window drawer of the OS layer's alerts: draws one frame of the alert
// with the real renderer and flips. Returns 0 (nothing drawn) when no
// window's renderer is running.
int popup_alert_draw(const os_alert_view *view, os_alert_rect *button_rects);

#endif
