/*
 * The command briefing screen.
 */
#ifndef MISSIONUI_MISSIONCMDBRIEF_H
#define MISSIONUI_MISSIONCMDBRIEF_H

#include "globalincs/pstypes.h"

// Opens the command briefing (enter function of its state).
void cmd_brief_init(int team);
// One frame of the command briefing; frametime in seconds.
void cmd_brief_do_frame(float frametime);
// Closes the command briefing (leave function of its state).
void cmd_brief_close();
// Starts the current stage (animation and voice).
void cmd_brief_enter_stage();
// Stops the current stage (animation and voice).
void cmd_brief_stop_stage();
// Pauses the voice and animation.
void cmd_brief_pause();
// Resumes the voice and animation.
void cmd_brief_unpause();

#endif
