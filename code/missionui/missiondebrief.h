/*
 * The debriefing screen.
 */
#ifndef MISSIONUI_MISSIONDEBRIEF_H
#define MISSIONUI_MISSIONDEBRIEF_H

#include "globalincs/pstypes.h"

// Opens the debriefing screen (enter function of its state).
void debrief_init();
// One frame of the debriefing screen; frametime in seconds.
void debrief_do_frame(float frametime);
// Closes the debriefing screen (leave function of its state).
void debrief_close();
// Pauses the debriefing voice (once).
void debrief_pause_voice();
// Resumes the debriefing voice.
void debrief_unpause_voice();

#endif
