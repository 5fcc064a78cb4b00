/*
 * What the briefing, ship selection and weapon loadout screens share.
 */
#ifndef MISSIONUI_MISSIONSCREENCOMMON_H
#define MISSIONUI_MISSIONSCREENCOMMON_H

#include "globalincs/pstypes.h"

// Common leave clean-up of the briefing, ship and weapon screens.
void common_select_close();
// Applies the kept loadout to the starting wings when the kept mission name
// equals the current mission file name (any case); otherwise nothing.
void common_apply_stored_loadout();

// Releases the interface palette and restores the game palette.
void common_free_interface_palette();

#endif
