/*
 * Scoring of missions.
 */
#ifndef STATS_SCORING_H
#define STATS_SCORING_H

#include "globalincs/pstypes.h"

// Clears the per-mission statistics of all 12 player records.
void scoring_level_init_all_players();

#endif
