/*
 * Mission messages, personas and their voices.
 */
#ifndef MISSION_MISSIONMESSAGE_H
#define MISSION_MISSIONMESSAGE_H

#include "globalincs/pstypes.h"

// Frees the personas (shutdown).
void message_personas_free();

#endif
