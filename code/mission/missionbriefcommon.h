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

// Mission file sections: the optional "#Briefing Info" (read and dropped);
// the reset of both teams' command briefings and one "#Command Briefing" for
// a team; every "#Briefing" (one per team); every "#Debriefing_info".
void mission_parse_briefing_info();
void cmd_brief_reset();
void mission_parse_cmd_brief(int team);
void mission_parse_briefing(int import_flag);
void mission_parse_debriefing();

#endif
