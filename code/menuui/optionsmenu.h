/*
 * The options screen: three tabs on one window (Options: volumes, briefing
 * voice, mouse and joystick, skill level and brightness; Multi: the
 * multiplayer tab of the network screens; Detail: the graphics detail
 * sliders, on/off pairs and presets) with the buttons common to all tabs.
 *
 * Invariants callers rely on:
 * - Every change is in force at once. Accept keeps the changes; Escape
 *   (options_accept) puts back the volumes, the skill level (outside
 *   multiplayer), the briefing voice, mouse flight and, when the Detail tab
 *   was shown, the twelve detail settings as they were when the screen
 *   opened (the detail settings: when the tab was first shown). Either way
 *   the pilot file is saved at close.
 * - The brightness is written to the settings file ("GammaD3D") at each
 *   change, with a decimal point whatever the locale.
 * - A tab whose mask did not load cannot be chosen.
 * - Main thread only.
 */
#ifndef MENUUI_OPTIONSMENU_H
#define MENUUI_OPTIONSMENU_H

#include "globalincs/pstypes.h"

#define OPTIONS_TAB_MAIN 0
#define OPTIONS_TAB_MULTI 1
#define OPTIONS_TAB_DETAIL 2

// Brightness limits and step, in hundredths.
#define OPTIONS_GAMMA_MIN_HUNDREDTHS 10
#define OPTIONS_GAMMA_MAX_HUNDREDTHS 500
#define OPTIONS_GAMMA_STEP_HUNDREDTHS 5

// Opens the options screen (enter function of its state).
void options_menu_init();
// One frame of the options screen; frametime in seconds (ignored).
void options_menu_do_frame(float frametime);
// Closes the options screen (leave function of its state): releases its
// art, saves the pilot file.
void options_menu_close();
// Leaves the screen with the values saved at entry put back (Escape, the
// Multi tab's cancel, a multiplayer state change); posts
// GS_EVENT_PREVIOUS_STATE.
void options_accept();

#endif
