/*
 * The mission load dialog.
 */
#ifndef MISSION_MISSIONLOADDIALOG_H
#define MISSION_MISSIONLOADDIALOG_H

#include "globalincs/pstypes.h"

// Opens the mission load dialog (enter function of its state).
void mission_load_dialog_init();
// One frame of the mission load dialog.
void mission_load_dialog_do_frame();
// Closes the mission load dialog (leave function of its state).
void mission_load_dialog_close();

#endif
