/*
 * Senders and handlers of the game packets.
 */
#ifndef NETWORK_MULTIMSGS_H
#define NETWORK_MULTIMSGS_H

#include "globalincs/pstypes.h"
#include "network/multi.h"
#include "math/vecmat.h"

// Sends the net-player states and flags to target (null: everyone).
void send_netplayer_update(net_player *target = nullptr);
// Server: tells the player whose ship a primary weapon hit how much damage
// and which impulse it received at hitpos.
void send_primary_hit(net_player *target, int weapon_class, float damage, const vec3d *impulse,
                      const vec3d *hitpos);

#endif
