// Module state behind missionparse.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MISSION_MISSIONPARSE_INTERNAL_H
#define MISSION_MISSIONPARSE_INTERNAL_H

#include "mission/missionparse.h"

// 16-bit checksum of the header fields of the last "#Mission Info" read.
extern ushort Mission_info_checksum;

// "+NebAwacs:" (-1.0 when absent) and "+Storm:" ("none" at start).
extern char Mission_storm_name[NAME_LENGTH];

// Copy of the player's starting parse object, flag P_SF_PLAYER_START_COPY.
extern parse_object Player_start_pobj;

// The player's starting ship name ("#Players"); empty before it is read.
extern char Starting_ship_name[NAME_LENGTH];

// Set while a support ship is on its way.
extern char Support_waiting_names[MAX_SUPPORT_WAITING][NAME_LENGTH];
extern int Support_waiting_count;

// The parse object of that name among those the mission file listed (case
// ignored); null for none or a null name.
parse_object *parse_object_by_name(const char *name);

#endif
