// Round trips: the ping record's ring and average, the pings of every
// connected player, the answer to a ping and the recording of a pong,
// through the receive walk and through the network step over real loopback
// sockets.

#include "network/multi_ping.h"

#include "globalincs/gamemode.h"
#include "network/multi.h"
#include "network/multi_options.h"
#include "network/multi_packet.h"
#include "network/net_clock.h"
#include "network/tsnet_internal.h"
#include "network/tsnet_reliable.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/recording_transport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using testutil::FakeNetClock;
using testutil::NetRole;
using testutil::RecordingTransport;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

// The next ping datagram the peer receives within timeout_ms (empty: none);
// the step's other datagrams (the client status, the mission description of
// the game update) are passed over.
Bytes next_ping(testutil::RawUdp &peer, int timeout_ms)
{
    for (;;) {
        const Bytes got = peer.receive(timeout_ms);
        if (got.empty() || got == Bytes{0, 0xD5}) {
            return got;
        }
    }
}

// Net players, netgame and the clock of one test, put back afterwards.
class PingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_.reset(new testutil::SavedNetState());
        // The protocol of the network settings, as the multiplayer start-up
        // sets it: answers go to addresses of that protocol.
        network_settings.protocol = NET_TCP;
        net_clock_set(&clock_);
    }
    void TearDown() override
    {
        role_.reset();
        net_clock_set(nullptr);
        saved_.reset();
    }
    void become(NetRole::Role role)
    {
        role_.reset(new NetRole(role));
        net_players[0].player_id = 100;
        net_players[0].addr = test_address(role == NetRole::SERVER ? 1 : 2);
        netgame.server_addr = test_address(1);
    }
    net_player &add_player(int index, int host, uint flags = 0)
    {
        net_player &np = net_players[index];
        np.flags = NPF_CONNECTED | flags;
        np.player_id = (short)(100 + index);
        np.addr = test_address(host, 4000 + host);
        return np;
    }

    FakeNetClock clock_;
    std::unique_ptr<NetRole> role_;

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
};

TEST_F(PingTest, RingKeepsTheLastTenSamplesAndTheirTruncatedAverage)
{
    // Pong k arrives 10 * k ms after its ping.
    struct Step {
        int pongs;
        int ping_add;
        int num_pings;
        std::vector<int> samples;
        int average;
    };
    const Step steps[] = {
        {1, 1, 1, {10, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 10},
        {2, 2, 2, {10, 20, 0, 0, 0, 0, 0, 0, 0, 0}, 15},
        {10, 10, 10, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 55},
        // The position moves from 10 to 0 before the eleventh is stored.
        {11, 0, 10, {110, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 65},
        {12, 1, 10, {110, 120, 30, 40, 50, 60, 70, 80, 90, 100}, 75},
        {19, 8, 10, {110, 120, 130, 140, 150, 160, 170, 180, 190, 100}, 145},
        {20, 9, 10, {110, 120, 130, 140, 150, 160, 170, 180, 190, 200}, 155},
        // From the last slot back to the first.
        {21, 0, 10, {210, 120, 130, 140, 150, 160, 170, 180, 190, 200}, 165},
    };
    ping_struct ps;
    int pongs = 0;
    for (const Step &s : steps) {
        while (pongs < s.pongs) {
            pongs++;
            ps.ping_start_ms = clock_.milliseconds();
            clock_.advance_ms(10 * pongs);
            EXPECT_EQ(multi_ping_record_pong(&ps), ps.ping_avg);
        }
        SCOPED_TRACE(s.pongs);
        EXPECT_EQ(ps.ping_add, s.ping_add);
        EXPECT_EQ(ps.num_pings, s.num_pings);
        EXPECT_EQ(std::vector<int>(ps.ping_times_ms, ps.ping_times_ms + MAX_PING_SAMPLES), s.samples);
        EXPECT_EQ(ps.ping_avg, s.average);
    }
}

TEST_F(PingTest, AverageIsCutToWholeMillisecondsAndAPongWithoutAPingChangesNothing)
{
    ping_struct ps;
    EXPECT_EQ(multi_ping_record_pong(&ps), -1) << "no ping sent yet";
    EXPECT_EQ(ps.num_pings, 0);

    ps.ping_start_ms = clock_.milliseconds();
    clock_.advance_ms(250);
    multi_ping_record_pong(&ps);
    ps.ping_start_ms = clock_.milliseconds();
    clock_.advance_ms(750);
    EXPECT_EQ(multi_ping_record_pong(&ps), 500);

    // A second pong for the same ping adds a second, longer sample.
    clock_.advance_ms(1);
    EXPECT_EQ(multi_ping_record_pong(&ps), (250 + 750 + 751) / 3);
    EXPECT_EQ(ps.num_pings, 3);

    multi_ping_record_init(&ps);
    EXPECT_EQ(ps.ping_start_ms, -1);
    EXPECT_EQ(ps.ping_avg, -1);
    EXPECT_EQ(ps.num_pings, 0);
    EXPECT_EQ(ps.ping_add, 0);
}

TEST_F(PingTest, StartTimesStayExactAfterDaysOfRunning)
{
    // Ten days in: a 16.16 count of seconds would have wrapped long ago.
    clock_.advance_ms(10LL * 24 * 3600 * 1000);
    ping_struct ps;
    ps.ping_start_ms = clock_.milliseconds();
    clock_.advance_ms(37);
    EXPECT_EQ(multi_ping_record_pong(&ps), 37);
}

TEST_F(PingTest, PingAllReachesEveryConnectedPlayerButTheLocalOne)
{
    RecordingTransport transport;
    become(NetRole::SERVER);
    add_player(1, 5);
    add_player(2, 6, NPF_OBSERVER);
    add_player(4, 7, NPF_SERVER);  // a standalone server's own entry counts too
    net_players[3].addr = test_address(8);  // not connected
    net_players[3].player_id = 103;

    multi_ping_all();

    ASSERT_EQ(transport.sent().size(), 3u);
    const int hosts[] = {5, 6, 7};
    for (int i = 0; i < 3; i++) {
        EXPECT_FALSE(transport.sent()[i].reliable);
        EXPECT_EQ(transport.sent()[i].bytes, (Bytes{0xD5}));
        const net_addr to = test_address(hosts[i], 4000 + hosts[i]);
        EXPECT_TRUE(tsnet_addr_equal(&transport.sent()[i].to, &to)) << i;
    }
    for (int index : {1, 2, 4}) {
        EXPECT_EQ(net_players[index].ping.ping_start_ms, clock_.milliseconds()) << index;
    }
    EXPECT_EQ(net_players[0].ping.ping_start_ms, -1);
    EXPECT_EQ(net_players[3].ping.ping_start_ms, -1);

    multi_ping_reset_all();
    for (const net_player &np : net_players) {
        EXPECT_EQ(np.ping.ping_start_ms, -1);
    }
}

TEST_F(PingTest, AnyoneIsAnsweredAtOnceWithAPongToItsAddress)
{
    for (NetRole::Role role : {NetRole::CLIENT, NetRole::SERVER}) {
        SCOPED_TRACE(NetRole::name(role));
        RecordingTransport transport;
        become(role);
        add_player(1, 1, role == NetRole::CLIENT ? NPF_SERVER : 0);
        // A stranger, a port the game does not use.
        const net_addr stranger = test_address(9, 5123);
        transport.inject_datagram(stranger, Bytes{0xD5, 0xD5});
        multi_receive_packets();
        ASSERT_EQ(transport.sent().size(), 2u) << "both pings answered";
        for (const RecordingTransport::Sent &s : transport.sent()) {
            EXPECT_EQ(s.bytes, (Bytes{0xD6}));
            EXPECT_TRUE(tsnet_addr_equal(&s.to, &stranger));
            EXPECT_EQ(s.to.port, 5123);
        }
    }
}

TEST_F(PingTest, PongIsRecordedForItsSenderOnly)
{
    RecordingTransport transport;
    become(NetRole::SERVER);
    net_player &a = add_player(1, 5);
    net_player &b = add_player(2, 6);
    multi_ping_all();
    clock_.advance_ms(80);

    transport.inject_datagram(a.addr, Bytes{0xD6});
    // A stranger's pong is nobody's.
    transport.inject_datagram(test_address(9), Bytes{0xD6});
    multi_receive_packets();

    EXPECT_EQ(a.ping.ping_avg, 80);
    EXPECT_EQ(a.ping.num_pings, 1);
    EXPECT_EQ(b.ping.ping_avg, -1);
    EXPECT_EQ(b.ping.num_pings, 0);
}

TEST_F(PingTest, PongOutsideANetgameChangesNoRecord)
{
    // The join screen: the local entry is not connected to any game.
    RecordingTransport transport;
    become(NetRole::CLIENT);
    net_players[0].flags &= ~NPF_CONNECTED;
    net_player &listed = add_player(1, 1, NPF_SERVER);
    listed.ping.ping_start_ms = clock_.milliseconds();
    clock_.advance_ms(30);
    transport.inject_datagram(test_address(1), Bytes{0xD6});
    multi_receive_packets();
    EXPECT_EQ(listed.ping.num_pings, 0);
}

// The network step of a server over the real socket layer, with a peer on
// another loopback address playing the client by hand.
TEST_F(PingTest, NetworkStepPingsAndRecordsPongsOverLoopback)
{
    testutil::NetWorld world;
    testutil::NetEndpoint &server = world.add(2);
    testutil::NetEndpoint::Use use(server);
    net_clock_set(&world.clock());
    testutil::RawUdp peer(3);

    become(NetRole::SERVER);
    net_players[0].addr = server.address();
    net_players[0].flags |= NPF_NETWORKING;
    net_player &client = add_player(1, 3);
    client.addr = peer.address();
    // In a mission the step's own updates go unreliably: the peer holds no
    // reliable link, and a reliable send would find it dead.
    game_mode |= GM_IN_MISSION;
    netgame.state = NETGAME_STATE_IN_MISSION;
    multi_clear_state_timers();

    multi_frame();
    const Bytes ping = next_ping(peer, 1000);
    ASSERT_EQ(ping, (Bytes{0, 0xD5})) << "the first step pings at once";

    world.clock().advance_ms(45);
    peer.send_to(server.address(), Bytes{0, 0xD6});
    bool recorded = false;
    for (int i = 0; i < 500 && !recorded; i++) {
        multi_frame();
        recorded = client.ping.num_pings == 1;
    }
    ASSERT_TRUE(recorded);
    EXPECT_EQ(client.ping.ping_avg, 45);

    // No new ping until more than 2 whole seconds have passed.
    world.clock().advance_ms(2000);
    multi_frame();
    EXPECT_TRUE(next_ping(peer, 100).empty());
    world.clock().advance_ms(1000);
    multi_frame();
    EXPECT_EQ(next_ping(peer, 1000), (Bytes{0, 0xD5}));

    // A stranger's ping is answered by the step straight away.
    testutil::RawUdp stranger(4);
    stranger.send_to(server.address(), Bytes{0, 0xD5});
    Bytes pong;
    for (int i = 0; i < 200 && pong.empty(); i++) {
        multi_frame();
        pong = stranger.receive(5);
    }
    EXPECT_EQ(pong, (Bytes{0, 0xD6}));
    net_clock_set(&clock_);
}

// A pong shows the peer is alive: its reliable link's last-heard time moves
// to now.
TEST_F(PingTest, PongRefreshesTheSendersReliableLink)
{
    testutil::NetWorld world;
    testutil::NetEndpoint &server = world.add(2);
    testutil::NetEndpoint &client_end = world.add(3);
    net_clock_set(&world.clock());
    int client_socket = -1;
    int server_socket = -1;
    world.connect(client_end, server, &client_socket, &server_socket);
    ASSERT_GT(server_socket, 0);

    testutil::NetEndpoint::Use use(server);
    become(NetRole::SERVER);
    net_player &client = add_player(1, 3);
    client.addr = client_end.address();
    client.reliable_socket = server_socket;
    client.ping.ping_start_ms = world.clock().milliseconds();

    world.clock().advance_ms(3000);
    const float before = server.ep()->sockets[server_socket].last_received;
    const ubyte pong[] = {0xD6};
    multi_process_packet_buffer(pong, 1, &client.addr, 0);
    EXPECT_EQ(client.ping.ping_avg, 3000);
    EXPECT_GT(server.ep()->sockets[server_socket].last_received, before + 2.5f);
    net_clock_set(&clock_);
}

}  // namespace
