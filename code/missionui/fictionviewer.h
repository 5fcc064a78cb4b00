/*
 * The fiction viewer.
 */
#ifndef MISSIONUI_FICTIONVIEWER_H
#define MISSIONUI_FICTIONVIEWER_H

#include "globalincs/pstypes.h"

// Opens the fiction viewer (enter function of its state).
void fiction_viewer_init();
// One frame of the fiction viewer; frametime in seconds.
void fiction_viewer_do_frame(float frametime);
// Closes the fiction viewer (leave function of its state).
void fiction_viewer_close();

#endif
