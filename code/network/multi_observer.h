/*
 * Observers of a netgame: the players who watch a game without flying in it.
 */
#ifndef NETWORK_MULTI_OBSERVER_H
#define NETWORK_MULTI_OBSERVER_H

#include "network/tsnet.h"

struct player;

// Sets the net-player slot up for a newcomer who observes, with the player
// record pl, the callsign and the address. Returns 1; a bad slot or null
// record does nothing and returns 0.
int multi_observer_init_player(int net_player_num, const char *callsign, const net_addr *addr, player *pl);

#endif
