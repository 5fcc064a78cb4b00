/*
 * Scoring of missions.
 */
#ifndef STATS_SCORING_H
#define STATS_SCORING_H

#include "globalincs/pstypes.h"

struct scoring_record;

// Clears the per-mission statistics of all 12 player records.
void scoring_level_init_all_players();

// Reads "rank.tbl" at start-up.
void rank_parse_table();

// Clears the mission part of a statistics record.
void scoring_level_init(scoring_record *stats);

#endif
