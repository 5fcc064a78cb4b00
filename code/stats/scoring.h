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

// Subtracts the record's own mission results from its all-time fields, so
// that it holds the statistics as they were before the mission.
void scoring_backout_accept(scoring_record *stats);
// Folds the current player's mission results into the all-time statistics;
// the flag says whether the mission counts as flown.
void scoring_accept_mission_stats(int count_mission);

// Score multiplier per skill level 0-4.
extern float Skill_score_factors[5];

// The score multiplier of the current skill level: 1.0 in a multiplayer
// dogfight game; a level outside 0-4 takes level 0's factor.
float scoring_skill_factor();

// Clears the mission part of a statistics record.
void scoring_level_init(scoring_record *stats);

#endif
