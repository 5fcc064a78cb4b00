// Module state behind missionscreencommon.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MISSIONUI_MISSIONSCREENCOMMON_INTERNAL_H
#define MISSIONUI_MISSIONSCREENCOMMON_INTERNAL_H

#include "missionui/missionscreencommon.h"

// Per team: ships per class still available (-1 a class not offered),
// weapons per class still available, and the twelve wing slots.
extern int Loadout_ship_pools[MAX_LOADOUT_TEAMS][LOADOUT_SHIP_POOL_SIZE];
extern int Loadout_weapon_pools[MAX_LOADOUT_TEAMS][LOADOUT_WEAPON_POOL_SIZE];
extern loadout_slot Loadout_wing_slots[MAX_LOADOUT_TEAMS][MAX_WSS_SLOTS];
extern int Common_select_inited;

// Name of the interface palette (at most 32 characters) and its bitmap, -1
// when none is loaded.
extern char Common_interface_palette_name[33];
extern int Common_interface_palette;

// When the screen music starts (timestamp, 0 none pending) and its stream
// (-1 none).
extern int Common_music_start_time;

#endif
