// Joining the built game started as a headless standalone server by the
// multiplayer rig: the raw peer tool's join requests and the refusals they
// provoke without a reliable connection, then a raw client on the socket
// layer's endpoint in this process that is accepted as the game's host,
// opens its reliable connection and receives the details of the players
// already there.

#include "network/multi_join.h"

#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/net_clock.h"
#include "network/tsnet_internal.h"
#include "network/tsnet_reliable.h"
#include "support/multi_rig.h"
#include "support/net_test_kit.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The line a standalone server's start writes once its socket layer and
// netgame are up; datagrams that came before it are thrown away.
const char *const STARTED_LINE = "multi_level_init()";
const int START_TIMEOUT_S = 60;

std::string hex(const Bytes &bytes)
{
    std::string out;
    char two[4];
    for (unsigned char b : bytes) {
        std::snprintf(two, sizeof(two), "%02x", b);
        out += two;
    }
    return out;
}

Bytes join_request_packet(const char *callsign, int version, ubyte flags)
{
    join_request jr;
    std::strcpy(jr.callsign, callsign);
    jr.version = (ubyte)version;
    jr.version2 = (ubyte)version;
    jr.flags = flags;
    ubyte record[JOIN_REQUEST_SIZE];
    join_request_write(&jr, record);
    Bytes packet = {0xB1};
    packet.insert(packet.end(), record, record + JOIN_REQUEST_SIZE);
    return packet;
}

Bytes join_rejected(int code)
{
    return {0xB3, (unsigned char)code, 0, 0, 0};
}

int le32(const ubyte *p)
{
    return (int)((uint)p[0] | (uint)p[1] << 8 | (uint)p[2] << 16 | (uint)p[3] << 24);
}

// A NEW_CLIENT_DETAILS entry as the newcomer reads it.
struct DetailsEntry {
    int index = -1;
    int player_id = -1;
    std::string callsign;
    uint flags = 0;
};

// The entries of the NEW_CLIENT_DETAILS packet at the start of data and
// its closing marker (-1 when it does not parse).
int read_details(const ubyte *data, int length, std::vector<DetailsEntry> *entries)
{
    packet_reader r(data, length);
    if (r.get_ubyte() != 0xBB) {
        return -1;
    }
    int marker;
    while ((marker = r.get_ubyte()) == 0 && !r.failed()) {
        DetailsEntry e;
        e.index = r.get_int();
        r.get_bytes(nullptr, 16);
        e.player_id = r.get_ushort();
        char text[64];
        r.get_string(text, (int)sizeof(text));
        e.callsign = text;
        for (int s = 0; s < 3; s++) {
            r.get_string(text, (int)sizeof(text));
        }
        e.flags = r.get_uint();
        entries->push_back(e);
    }
    return r.failed() ? -1 : marker;
}

class JoinRig : public ::testing::Test {
protected:
    multirig::Instance &start_server()
    {
        multirig::Instance &server = rig_.start_standalone();
        EXPECT_TRUE(rig_.wait_for_log(server, STARTED_LINE, START_TIMEOUT_S));
        return server;
    }

    // The raw peer sends one packet from its own address and reads the
    // one datagram that comes back.
    std::vector<multirig::PeerDatagram> ask(multirig::Instance &server, int host, const Bytes &packet)
    {
        const testutil::ChildResult r = multirig::raw_peer(
            host, {"--to", server.endpoint(), "--send", hex(packet), "--count", "1", "--wait-ms", "5000"});
        EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
        return multirig::peer_datagrams(r.out);
    }

    multirig::Rig rig_;
};

// The refusals a machine meets before it has a reliable connection: an old
// program (version byte 45), an observer as the first player of an empty
// standalone server, and, once the first player has taken the server to
// its host setup, anyone else. Each is one JOIN_REJECTED from the server's
// own address and port.
TEST_F(JoinRig, AStandaloneServerRefusesWhatItMustWithoutAConnection)
{
    multirig::Instance &server = start_server();
    struct Case {
        const char *what;
        Bytes request;
        Bytes answer;
    } before_host[] = {
        {"version 45", join_request_packet("Oldtimer", 45, 0), join_rejected(JOIN_DENY_JR_BAD_VERSION)},
        {"an observer first", join_request_packet("Watcher", 46, JOIN_FLAG_AS_OBSERVER),
         join_rejected(JOIN_DENY_JR_NOOBS)},
    };
    const int peer = rig_.take_host();
    for (const Case &c : before_host) {
        SCOPED_TRACE(c.what);
        const std::vector<multirig::PeerDatagram> got = ask(server, peer, c.request);
        ASSERT_EQ(got.size(), 1u) << rig_.report();
        EXPECT_EQ(got[0].from, server.endpoint());
        EXPECT_EQ(got[0].queue, 0);
        EXPECT_EQ(got[0].bytes, c.answer);
    }
    EXPECT_EQ(server.count_in_log("as new client"), 0) << rig_.report();

    // The first player: accepted as the host, its request answered with
    // JOIN_ACCEPTED code 2.
    const int host = rig_.take_host();
    const std::vector<multirig::PeerDatagram> accepted = ask(server, host, join_request_packet("Chief", 46, 0));
    ASSERT_EQ(accepted.size(), 1u) << rig_.report();
    ASSERT_GE(accepted[0].bytes.size(), 5u);
    EXPECT_EQ(accepted[0].bytes[0], 0xB2);
    EXPECT_EQ(le32(accepted[0].bytes.data() + 1), ACCEPT_HOST);
    EXPECT_TRUE(rig_.wait_for_log(server, "Server accepted Chief as new client", 10));

    // The game is now being set up by its host: another machine is refused.
    const std::vector<multirig::PeerDatagram> late = ask(server, peer, join_request_packet("Latecomer", 46, 0));
    ASSERT_EQ(late.size(), 1u) << rig_.report();
    EXPECT_EQ(late[0].bytes, join_rejected(JOIN_DENY_JR_STATE));
    EXPECT_TRUE(server.running()) << rig_.report();
}

// A raw client on the socket layer's endpoint: its request is accepted
// with code 2 (the first player of a standalone server becomes its host),
// it opens the reliable connection the server then accepts, and the first
// reliable message is NEW_CLIENT_DETAILS with the standalone server's entry
// and the closing marker 2.
TEST_F(JoinRig, ARawClientIsAcceptedConnectsAndReceivesTheDetails)
{
    multirig::Instance &server = start_server();
    testutil::ScopedHome home;
    net_clock real_clock;
    testutil::NetEndpoint client(rig_.take_host(), &real_clock);
    testutil::NetEndpoint::Use use(client);
    const net_addr server_addr = testutil::loopback_addr(server.host(), server.port());

    const Bytes request = join_request_packet("Rawclient", 46, 0);
    ASSERT_EQ(tsnet_send(&server_addr, request.data(), (int)request.size()), 1);

    // JOIN_ACCEPTED comes back to the socket layer's game-packet queue.
    Bytes accepted;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (accepted.empty() && std::chrono::steady_clock::now() < until) {
        TSNET_TOP_LAYER_PROCESS();
        ubyte buffer[TSNET_MAX_DATAGRAM];
        net_addr from = {};
        const int length = tsnet_read_unreliable(buffer, &from);
        if (length > 0 && buffer[0] == 0xB2) {
            EXPECT_TRUE(tsnet_addr_equal(&from, &server_addr));
            accepted.assign(buffer, buffer + length);
        } else if (length <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ASSERT_EQ(accepted.size(), 19u) << rig_.report();
    EXPECT_EQ(le32(accepted.data() + 1), ACCEPT_HOST);
    const int index = le32(accepted.data() + 9);
    EXPECT_GE(index, 0);
    EXPECT_LT(index, MAX_NET_PLAYERS);
    const int player_id = accepted[13] | accepted[14] << 8;

    int socket = -1;
    nw_ConnectToServer(&socket, &server_addr);
    ASSERT_GT(socket, 0) << rig_.report();

    // The first reliable message holds the details.
    Bytes message;
    const auto until_details = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (message.empty() && std::chrono::steady_clock::now() < until_details) {
        ubyte buffer[NW_MAX_MESSAGE];
        const int length = nw_ReceiveReliable(socket, buffer);
        if (length > 0) {
            message.assign(buffer, buffer + length);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ASSERT_FALSE(message.empty()) << rig_.report();
    std::vector<DetailsEntry> entries;
    EXPECT_EQ(read_details(message.data(), (int)message.size(), &entries), 2) << hex(message);
    ASSERT_EQ(entries.size(), 1u) << hex(message);
    EXPECT_EQ(entries[0].index, 0);
    EXPECT_NE(entries[0].player_id, player_id);
    EXPECT_TRUE(entries[0].flags & NPF_SERVER);
    EXPECT_TRUE(entries[0].flags & NPF_CONNECTED);
    EXPECT_FALSE(entries[0].flags & NPF_HOST);

    EXPECT_TRUE(rig_.wait_for_log(server, "Server accepted Rawclient as new client", 10));
    EXPECT_TRUE(rig_.wait_for_log(server, "Accepted TCP connection from Rawclient", 10));
    EXPECT_TRUE(server.running()) << rig_.report();
    nw_CloseSocket(socket);
}

}  // namespace
