/*
 * The mission record filled from the mission file.
 *
 * Only the fields the game loop touches are laid out so far.
 */
#ifndef MISSION_MISSIONPARSE_H
#define MISSION_MISSIONPARSE_H

#include "globalincs/pstypes.h"

#define MISSION_FLAG_SUBSPACE 0x1

struct mission_info {
    int flags;  // MISSION_FLAG_ bits
};

extern mission_info Mission_info;


#endif
