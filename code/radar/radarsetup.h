/*
 * Radar style selection: the standard flat radar or the orb.
 */
#ifndef RADAR_RADARSETUP_H
#define RADAR_RADARSETUP_H

#include "globalincs/pstypes.h"

// Once at start-up: installs radar style 0 (standard) or 1 (orb).
void radar_setup(int style);

#endif
