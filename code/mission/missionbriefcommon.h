/*
 * Briefing data common to the briefing screens: icons, colours and the
 * briefing and debriefing records.
 */
#ifndef MISSION_MISSIONBRIEFCOMMON_H
#define MISSION_MISSIONBRIEFCOMMON_H

#include "globalincs/pstypes.h"

// Reads "icons.tbl", the briefing map icons of every species.
void brief_icons_parse();

// At game and level start: the briefing map colours, and frees every
// briefing and debriefing.
void brief_common_init();

// Frees the briefings (also at level close).
void briefs_free();

#endif
