/*
 * What the briefing, ship selection and weapon loadout screens share.
 */
#ifndef MISSIONUI_MISSIONSCREENCOMMON_H
#define MISSIONUI_MISSIONSCREENCOMMON_H

#include "globalincs/pstypes.h"

#define MAX_WING_BLOCKS 3
#define MAX_WING_SLOTS 4
#define MAX_WSS_SLOTS (MAX_WING_BLOCKS * MAX_WING_SLOTS)  // 12 wing slots per team
#define MAX_SHIP_WEAPONS 7  // banks 0-2 primary, 3-6 secondary

// One wing slot of a loadout.
struct loadout_slot {
    int ship_class;                      // -1 empty slot
    int weapon_class[MAX_SHIP_WEAPONS];  // -1 no weapon in the bank
    int weapon_count[MAX_SHIP_WEAPONS];  // -1 a bank the class does not have
};

#define LOADOUT_SHIP_POOL_SIZE 130
#define LOADOUT_WEAPON_POOL_SIZE 200

// The stored copy of a loadout, kept for the mission it belongs to.
struct stored_loadout {
    char mission_filename[32];
    char mission_modified[48];  // the mission's "$Modified:" text
    loadout_slot slots[MAX_WSS_SLOTS];
    int weapon_pool[LOADOUT_WEAPON_POOL_SIZE];
    int ship_pool[LOADOUT_SHIP_POOL_SIZE];
};
extern stored_loadout Stored_loadout;

// Common leave clean-up of the briefing, ship and weapon screens.
void common_select_close();
// Applies the kept loadout to the starting wings when the kept mission name
// equals the current mission file name (any case); otherwise nothing.
void common_apply_stored_loadout();

// Names the interface palette; null means "palette01". The same name in any
// letter case keeps a loaded palette; another name releases it.
void common_set_interface_palette(const char *name);
// Releases the interface palette and restores the game palette.
void common_free_interface_palette();

#endif
