/*
 * Senders and handlers of the game packets.
 */
#ifndef NETWORK_MULTIMSGS_H
#define NETWORK_MULTIMSGS_H

#include "globalincs/pstypes.h"
#include "network/multi.h"

// Sends the net-player states and flags to target (null: everyone).
void send_netplayer_update(net_player *target = nullptr);

#endif
