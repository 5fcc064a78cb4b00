/*
 * Real-time voice chat of multiplayer games.
 */
#ifndef NETWORK_MULTI_VOICE_H
#define NETWORK_MULTI_VOICE_H

#include "globalincs/pstypes.h"

// Closes voice chat (program shutdown).
void multi_voice_close();

// The voice state shown by the HUD: 0 none, 1 denied, 2 recording, 3 playing.
int multi_voice_status();
// Draws the voice-chat status mark of the mission screens at (0, 0).
void multi_voice_status_draw();

// Resets voice chat (a new multiplayer level).
void multi_voice_init();
// Voice chat's work of one network step.
void multi_voice_frame();
// The console's "multi voice ...": reads the rest of the command line.
void multi_voice_quality_command();
// The netgame's voice quality (1..10) and longest message (1..5000 ms);
// other values leave the current ones.
void multi_voice_set_quality(int quality, int record_time_ms);

#endif
