/*
 * The dogfight debriefing's list: the players it shows, each with a copy of
 * his statistics taken when the screen opened (for the module and its
 * tests).
 */
#ifndef NETWORK_MULTI_DOGFIGHT_INTERNAL_H
#define NETWORK_MULTI_DOGFIGHT_INTERNAL_H

#include "network/multi.h"
#include "playerman/player.h"

struct dogfight_debrief_entry {
    char callsign[32];
    scoring_record stats;
    int net_player_index;
};

extern dogfight_debrief_entry Dogfight_debrief_list[MAX_NET_PLAYERS];
extern int Dogfight_debrief_count;

// Empties the list: at the screen's init before it is filled, at its close,
// and as a test's reset.
void dogfight_level_reset();

#endif
