/*
 * Observers of a netgame: the net-player entries that watch instead of
 * flying, and their observer objects.
 */
#ifndef NETWORK_MULTI_OBSERVER_H
#define NETWORK_MULTI_OBSERVER_H

#include "network/tsnet.h"

struct player;

// Sets the entry of that slot up for a newcomer who observes: cleared,
// NPF_OBSERVER, bound to the player record (cleared too) and the address,
// no object. Returns 1.
int multi_observer_init_player(int net_player_num, const char *callsign, const net_addr *addr, player *pl);

#endif
