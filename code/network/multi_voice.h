/*
 * Real-time voice chat of multiplayer games.
 */
#ifndef NETWORK_MULTI_VOICE_H
#define NETWORK_MULTI_VOICE_H

#include "globalincs/pstypes.h"

// Closes voice chat (program shutdown).
void multi_voice_close();

#endif
