/*
 * The mission-loop briefing screen.
 */
#ifndef MISSIONUI_MISSIONLOOPBRIEF_H
#define MISSIONUI_MISSIONLOOPBRIEF_H

#include "globalincs/pstypes.h"

// Opens the loop briefing (enter function of its state).
void loop_brief_init();
// One frame of the loop briefing.
void loop_brief_do_frame();
// Closes the loop briefing (leave function of its state).
void loop_brief_close();

#endif
