// Long loads keep the pings going: the mission reader pings every other
// player of a multiplayer game while it reads the ship entries.

#include "mission/mission_fixture.h"

#include "globalincs/gamemode.h"
#include "network/multi.h"
#include "network/net_clock.h"
#include "support/net_test_kit.h"
#include "support/recording_transport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using missiontest::MissionTest;
using missiontest::mission_with;
using missiontest::ship_entry;
using testutil::RecordingTransport;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

class PingWhileLoading : public MissionTest {};

// Runs the same load twice, first in single player as the control, then in multiplayer, and
// compares how many pings went out.
TEST_F(PingWhileLoading, MissionReaderPingsTheOtherPlayersOfAMultiplayerGame)
{
    for (bool multiplayer : {false, true}) {
        SCOPED_TRACE(multiplayer ? "multiplayer" : "single player");
        net_player saved[3] = {net_players[0], net_players[1], net_players[2]};
        // The clock is not advanced during a pass, so the ping's start time can be checked for
        // exact equality after the load.
        testutil::FakeNetClock clock;
        net_clock_set(&clock);
        RecordingTransport transport;
        net_players[0] = net_player();
        net_players[0].flags = NPF_CONNECTED | NPF_SERVER;
        net_players[0].player_id = 100;
        net_players[1] = net_player();
        net_players[1].flags = NPF_CONNECTED;
        net_players[1].player_id = 101;
        net_players[1].addr = test_address(5, 4005);
        // Both entries are connected in either pass; only the game mode and the local player
        // pointer differ, so they alone decide whether pings are expected.
        if (multiplayer) {
            game_mode = GM_MULTIPLAYER;
            local_net_player = &net_players[0];
        }
        // Two ship entries but one expected ping: the count is not one per entry.
        ASSERT_EQ(load(mission_with(ship_entry("Alpha 1") + ship_entry("Alpha 2"))), 0);
        int pings = 0;
        for (const RecordingTransport::Sent &s : transport.sent()) {
            // Only a datagram that is exactly the one ping byte counts; other traffic is passed
            // over.
            if (s.bytes == Bytes{0xD5}) {
                pings++;
                EXPECT_TRUE(tsnet_addr_equal(&s.to, &net_players[1].addr));
            }
        }
        EXPECT_EQ(pings, multiplayer ? 1 : 0) << "once for a short load";
        // A start time of -1 means no ping was sent to this player.
        EXPECT_EQ(net_players[1].ping.ping_start_ms, multiplayer ? clock.milliseconds() : -1);
        game_mode = GM_NORMAL;
        local_net_player = nullptr;
        mission_parse_release();
        // The clock is local to the loop body, so the global pointer must be cleared before the
        // pass ends.
        net_clock_set(nullptr);
        for (int i = 0; i < 3; i++) {
            net_players[i] = saved[i];
        }
    }
}

}  // namespace
