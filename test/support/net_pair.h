// This machine in a netgame of two in a mission, for tests that play both
// ends in turn: entry 0 is the local machine (id 100, 10.0.0.1, socket 10),
// entry 1 the other (id 101, 10.0.0.2, socket 11), and the server is entry
// 0 or 1 as asked. Keep the records with a SavedNetState.
#ifndef TEST_SUPPORT_NET_PAIR_H
#define TEST_SUPPORT_NET_PAIR_H

#include "globalincs/gamemode.h"
#include "network/multi.h"
#include "support/recording_transport.h"

namespace testutil {

inline void net_pair_become(bool server)
{
    game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
    for (int i = 0; i < 2; i++) {
        net_players[i] = net_player();
        net_players[i].flags = NPF_CONNECTED | ((i == 0) == server ? NPF_SERVER : 0);
        net_players[i].player_id = (short)(100 + i);
        net_players[i].reliable_socket = 10 + i;
        net_players[i].addr = test_address(1 + i);
    }
    local_net_player = &net_players[0];
    netgame.server = server ? &net_players[0] : &net_players[1];
    netgame.server_addr = net_players[1].addr;
}

}  // namespace testutil

#endif
