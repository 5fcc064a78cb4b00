/*
 * The mission load dialog: the screen of the load-mission state. It lists the
 * mission files on disk (at most 256, sorted by name), the recently played
 * missions and a campaign filter, and starts the chosen mission outside any
 * campaign by setting Current_mission_filename and posting
 * GS_EVENT_START_GAME. Only one of the two mission lists has a current item
 * at a time. A name too long for Current_mission_filename is refused.
 */
#ifndef MISSION_MISSIONLOADDIALOG_H
#define MISSION_MISSIONLOADDIALOG_H

#include "globalincs/pstypes.h"

// Opens the mission load dialog (enter function of its state): lists the
// files, builds the campaign list (kept after the dialog closes).
void mission_load_dialog_init();
// One frame: input, filter, choice, drawing.
void mission_load_dialog_do_frame();
// Frees the listed names and destroys the window (leave function).
void mission_load_dialog_close();
// Moves the keyboard focus between the mission list and the recently played
// list; nothing when either is empty or neither has a current item.
void mission_load_dialog_swap_focus();

#endif
