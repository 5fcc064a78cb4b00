/*
 * Senders and handlers of the game packets.
 */
#ifndef NETWORK_MULTIMSGS_H
#define NETWORK_MULTIMSGS_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct net_player;
#include "network/multi.h"

// Sends the net-player states and flags to target (null: everyone).
void send_netplayer_update(net_player *target = nullptr);

// The host tells a player that a primary weapon hit that player's ship.
void send_primary_hit(net_player *pl, int weapon_class, float damage, const vec3d *impulse, const vec3d *hitpos);

#endif
