/*
 * The briefing screen.
 */
#ifndef MISSIONUI_MISSIONBRIEF_H
#define MISSIONUI_MISSIONBRIEF_H

#include "globalincs/pstypes.h"

struct brief_icon;

// Set while the briefing's voice is paused: the stages do not move on by
// themselves meanwhile.
extern int Brief_voice_paused;
// The icon whose close-up window is open, null when none.
extern brief_icon *Brief_closeup_icon;

// The briefing's background bitmap, -1 when not loaded.
extern int Brief_background_bitmap;

// 1 when only the briefing may be seen: a training mission, or a mission
// with "+Red Alert:" or "+Scramble:" set.
int brief_only_allow_briefing();
// Closes the icon close-up when one is open.
void brief_turn_off_closeup();
// Releases the briefing screen (called by the loadout group's release).
void brief_close();

// The icon shown in the close-up window, or null.
brief_icon *brief_get_closeup_icon();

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
