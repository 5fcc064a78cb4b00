/*
 * The single-player pause of a mission. Mode 0 keeps the last game frame
 * frozen on screen under "PleaseWait" and "Paused"; mode 1, the viewer
 * pause, lets the game keep drawing its frozen scene while a few view keys
 * work. Both silence the looping beam sounds and pause every audio stream
 * until the pause ends.
 *
 * Invariants callers rely on:
 * - pause_init while the pause is up, and pause_close while it is not, do
 *   nothing.
 * - The mode keeps its value between pauses; it changes only through
 *   pause_set_paused, or to 1 for the rest of a pause whose screen copy could
 *   not be kept.
 * - A viewer pause puts back the view mode and HUD state it found on its
 *   first frame, and forgets them when the pause ends, so the next viewer
 *   pause saves afresh.
 * - Main thread only.
 */
#ifndef MISSIONUI_MISSIONPAUSE_H
#define MISSIONUI_MISSIONPAUSE_H

#include "globalincs/pstypes.h"

#define PAUSE_TYPE_NORMAL 0
#define PAUSE_TYPE_VIEWER 1

// Opens the pause screen; nothing while it is already up.
void pause_init();
// One frame of the pause screen.
void pause_do_frame();
// Closes the pause screen; nothing unless it is up.
void pause_close();
// The pause mode: PAUSE_TYPE_VIEWER while the scene keeps being drawn behind
// the screen, else PAUSE_TYPE_NORMAL.
int pause_get_paused();

// Sets the pause mode the next pause screen opens in (0 or 1).
void pause_set_paused(int mode);

#endif
