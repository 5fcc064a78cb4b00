/*
 * Scoring of missions.
 */
#ifndef STATS_SCORING_H
#define STATS_SCORING_H

#include "globalincs/pstypes.h"

struct scoring_record;

#define NUM_RANKS 10

// One rank of "rank.tbl"; only the fields read so far are laid out.
struct rank_info {
    char name[32];
};

// The ranks in file order; a pilot's rank indexes it (0 lowest).
extern rank_info Ranks[NUM_RANKS];

// Clears the per-mission statistics of all 12 player records.
void scoring_level_init_all_players();

// Reads "rank.tbl" at start-up.
void rank_parse_table();

// Sets the whole record to zero; null does nothing.
void scoring_clear(scoring_record *stats);

// Clears the mission part of a statistics record.
void scoring_level_init(scoring_record *stats);

#endif
