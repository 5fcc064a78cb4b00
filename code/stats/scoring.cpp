// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "stats/scoring.h"

#include "playerman/player.h"

#include <cstring>

rank_info Ranks[NUM_RANKS];

void scoring_level_init_all_players()
{
    ENGINE_STUB();
}

void rank_parse_table()
{
    ENGINE_STUB();
}

void scoring_clear(scoring_record *stats)
{
    if (stats) {
        std::memset(stats, 0, sizeof(*stats));
    }
}

void scoring_level_init(scoring_record *stats)
{
    ENGINE_STUB();
    (void)stats;
}
