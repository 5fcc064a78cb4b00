// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "mission/missionparse.h"

mission_info Mission_info;
char Current_mission_filename[MISSION_FILENAME_LEN];

void mission_parse_release()
{
    ENGINE_STUB();
}
