/*
 * The escort list gauge.
 */
#ifndef HUD_HUDESCORT_H
#define HUD_HUDESCORT_H

#include "globalincs/pstypes.h"

// Rebuilds the escort list from every flagged ship by priority.
void hud_escort_rebuild(int show);

// Empties the escort list.
void hud_escort_clear();
// Adds the object to the list, or removes it when it is on it.
void hud_escort_add_or_remove(int objnum, int quiet);
// Targets the next ship of the list.
void hud_escort_target_next_entry();

#endif
