/*
 * The red-alert screen.
 */
#ifndef MISSIONUI_REDALERT_H
#define MISSIONUI_REDALERT_H

#include "globalincs/pstypes.h"

// Opens the red-alert screen (enter function of its state).
void red_alert_init();
// Sets the red-alert timer to "never".
void red_alert_reset_timer();
// One frame of the red-alert screen; frametime in seconds.
void red_alert_do_frame(float frametime);
// Closes the red-alert screen (leave function of its state).
void red_alert_close();
// Nonzero when the current mission carries the red-alert flag.
int red_alert_mission();
// Pauses the red-alert voice.
void red_alert_voice_pause();
// Resumes the red-alert voice.
void red_alert_voice_unpause();

// Applies the stored red-alert wingman status to the mission (campaign
// mode only).
void red_alert_restore_wingman_status();

#endif
