/*
 * Pings of the net players.
 */
#ifndef NETWORK_MULTI_PING_H
#define NETWORK_MULTI_PING_H

#include "globalincs/pstypes.h"

// Resets the ping records of all 12 net players.
void multi_ping_reset_all();

// Sends a ping to the server and every other connected player.
void multi_ping_all();

#endif
