// Module state behind missioncampaign.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MISSION_MISSIONCAMPAIGN_INTERNAL_H
#define MISSION_MISSIONCAMPAIGN_INTERNAL_H

#include "mission/missioncampaign.h"

// The campaign list (campaign_list_build): file names, campaign names and
// descriptions (only when asked for), all owned.
extern int Campaign_list_built;

// Classes granted by "allow-ship" and "allow-weapon" during the running
// mission; applied when the mission is closed.
extern int Mission_granted_ships[130];
extern int Num_mission_granted_ships;
extern int Mission_granted_weapons[200];
extern int Num_mission_granted_weapons;

// The one campaign mission file name (compared without regard to case) for
// which neither the death popup nor the debriefing offers a skip; empty by
// default, so that no mission is exempt.
extern char Campaign_skip_exempt_mission[MAX_FILENAME_LEN];

#endif
