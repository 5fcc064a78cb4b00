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

// ---------------------------------------------------------------------------
// Interface palette and screen music

// Name of the interface palette (at most 32 characters) and its bitmap, -1
// when none is loaded.
extern char Common_interface_palette_name[33];
extern int Common_interface_palette;
// When the screen music starts (timestamp, 0 none pending) and its stream
// (-1 none).
extern int Common_music_start_time;
extern int Brief_music_stream;

// Names the interface palette; null means "palette01". The same name in any
// letter case keeps a loaded palette; another name releases it.
void common_set_interface_palette(const char *name);
// Releases the interface palette and restores the game palette.
void common_free_interface_palette();

// Opens the screen music of slot 0..3 of Mission_music (menu track 0 when the
// mission has none for the slot) and starts it 2500 ms later, when frames
// call common_music_do. Nothing with music off, a slot above 3 or no menu
// tracks.
void common_music_init(int slot);
// Per frame: starts the opened screen music looping at Event_music_volume
// once its start time has passed.
void common_music_do();
// Closes the screen music with a fade-out.
void common_music_close();

#endif
