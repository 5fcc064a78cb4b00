// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "stats/scoring.h"

#include "corvessan2/corvessan2.h"
#include "network/multi.h"
#include "playerman/player.h"

#include <cstring>

float Skill_score_factors[5] = {0.2f, 0.4f, 0.7f, 1.0f, 1.25f};

float scoring_skill_factor()
{
    if ((game_mode & GM_MULTIPLAYER) && (netgame.type_flags & NG_TYPE_DOGFIGHT)) {
        return 1.0f;
    }
    if (game_skill_level < 0 || game_skill_level > 4) {
        return Skill_score_factors[0];
    }
    return Skill_score_factors[game_skill_level];
}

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

void scoring_backout_accept(scoring_record *stats)
{
    ENGINE_STUB();
    (void)stats;
}

void scoring_accept_mission_stats(int count_mission)
{
    ENGINE_STUB();
    (void)count_mission;
}

void scoring_level_init(scoring_record *stats)
{
    ENGINE_STUB();
    (void)stats;
}
