// The players of the team select tests: net-player entries set up as the
// join code leaves them, each flying under a pilot record of the test.
#ifndef TEST_NETWORK_TEAMSELECT_PLAYERS_H
#define TEST_NETWORK_TEAMSELECT_PLAYERS_H

#include "network/multi.h"
#include "playerman/player.h"
#include "support/recording_transport.h"

#include <cstring>

namespace tstest {

// A connected client at entry index (id 100 + index, socket 10 + index,
// address 10 + index) on team, with its callsign in pilot.
inline net_player &add_player(player &pilot, int index, const char *callsign, int team, uint flags)
{
    net_player &np = net_players[index];
    np.flags = NPF_CONNECTED | flags;
    np.player_id = (short)(100 + index);
    np.reliable_socket = 10 + index;
    np.addr = testutil::test_address(10 + index);
    np.pilot = &pilot;
    np.team = team;
    np.state = NETPLAYER_STATE_BRIEFING;
    std::strcpy(pilot.callsign, callsign);
    return np;
}

// This machine's entry 0 (id 100, socket 5, "Hosting") at address host of
// the test addresses; the server is at address 1.
inline void set_up_self(player &pilot, int host)
{
    net_player &self = net_players[0];
    self.player_id = 100;
    self.reliable_socket = 5;
    self.addr = testutil::test_address(host);
    self.pilot = &pilot;
    std::strcpy(pilot.callsign, "Hosting");
    netgame.server_addr = testutil::test_address(1);
}

}  // namespace tstest

#endif
