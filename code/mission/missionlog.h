/*
 * The mission log of what happened in a mission.
 */
#ifndef MISSION_MISSIONLOG_H
#define MISSION_MISSIONLOG_H

#include "globalincs/pstypes.h"

// Empties the mission log (level start).
void mission_log_init();

#endif
