/*
 * The statistics pages of the debriefing: two columns of text, labels and
 * values, for the mission just flown (page 0) or all time (page 1), drawn
 * for one chosen player record in the caller's font and colour.
 *
 * Invariants callers rely on:
 * - Counts show as "%d", percentages as the truncated whole percent
 *   followed by " %"; a zero numerator or denominator shows 0.
 * - The lines for deaths and score appear only in multiplayer games.
 */
#ifndef STATS_STATS_H
#define STATS_STATS_H

#include "globalincs/pstypes.h"

struct player;

#define STATS_PAGE_MISSION 0
#define STATS_PAGE_ALL_TIME 1


// Shows the local pilot: the local net player's record in multiplayer, else
// Player.
void stats_init();
// Shows the record of that net player (null when the index is outside the
// table or the player has none).
void stats_set_player(int net_player_index);
// Nothing to release.
void stats_close();

// The labels of a page at x, y with line_height pixels per line; any page
// other than 0 and 1 draws nothing.
void stats_draw_labels(int page, int x, int y, int line_height);
// The values of the same page; on the all-time page a nonzero
// include_mission adds the mission's counts (not its score) to the totals.
void stats_draw_values(int page, int x, int y, int line_height, int include_mission);

// Whole percent of part in total, truncated; 0 when either is 0.
int stats_percent(uint part, uint total);

#endif
