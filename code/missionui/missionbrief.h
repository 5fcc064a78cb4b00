/*
 * The briefing screen.
 */
#ifndef MISSIONUI_MISSIONBRIEF_H
#define MISSIONUI_MISSIONBRIEF_H

#include "globalincs/pstypes.h"

// 1 while briefing and command-briefing voices play (a pilot setting).
extern int Briefing_voices_enabled;

// Opens the briefing screen (enter function of its state).
void brief_init();
// One frame of the briefing screen; frametime in seconds.
void brief_do_frame(float frametime);
// Pauses the briefing voice (once).
void brief_pause_voice();
// Resumes the briefing voice.
void brief_unpause_voice();
// Stops the stage voice when the state is left.
void brief_stop_voice();

#endif
