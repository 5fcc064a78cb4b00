/*
 * The fiction viewer: a story shown on one screen of the skinned GUI kit
 * ("Storybook") before the command briefing. The screen exists from init to
 * close; Fiction_viewer_screen is null otherwise.
 */
#ifndef MISSIONUI_FICTIONVIEWER_H
#define MISSIONUI_FICTIONVIEWER_H

#include "globalincs/pstypes.h"

class GUIScreen;
class Button;

// Opens the fiction viewer (enter function of its state): builds a new
// screen on the kit's root each time.
void fiction_viewer_init();
// One frame of the fiction viewer; frametime in seconds. Reads input,
// clears, draws and flips through the kit.
void fiction_viewer_do_frame(float frametime);
// Closes the fiction viewer (leave function of its state): deletes the
// screen and its widgets; nothing without one.
void fiction_viewer_close();

// Button actions: Continue posts GS_EVENT_CMD_BRIEF, Help does nothing,
// Options posts GS_EVENT_OPTIONS_MENU.
void fiction_viewer_continue(Button *button);
void fiction_viewer_help(Button *button);
void fiction_viewer_options(Button *button);

#endif
