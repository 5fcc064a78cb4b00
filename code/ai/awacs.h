/*
 * AWACS visibility: which ships each team sees, and how well one ship sees
 * one object. The per-frame questions of the AI, HUD and radar read a table
 * rebuilt once a second (awacs_process); awacs_get_level answers one pair
 * directly. The four entry points are declared with the ship services in
 * ship/ship.h; this header adds the rebuild (the table is the module's own).
 *
 * Invariants callers rely on:
 * - The table is indexed by IFF team (0..MAX_IFFS-1) and ship index
 *   (0..MAX_SHIPS-1); anything outside reads as "not seen".
 * - At most AWACS_MAX_SOURCES AWACS subsystems count in one rebuild; later
 *   ones are ignored.
 */
#ifndef AI_AWACS_H
#define AI_AWACS_H

#include "iff_defs/iff_defs.h"
#include "ship/ship.h"

#define AWACS_MAX_SOURCES 30
#define AWACS_REFRESH_MS 1000

// Visibility levels of awacs_get_level.
#define AWACS_LEVEL_FULL 1.5f
#define AWACS_LEVEL_PARTIAL 0.5f
#define AWACS_LEVEL_NONE (-1.0f)

// Rebuilds the team-by-ship table from the current world (the source list
// as last gathered).
void awacs_update_all();

#endif
