// A newcomer's road from its acceptance to its next screen over real
// sockets: the server is an endpoint at 127.0.0.1 that answers the reliable
// handshake and sends the details of the players already there; the
// newcomer at 127.0.0.2 takes JOIN_ACCEPTED, opens its reliable connection,
// receives NEW_CLIENT_DETAILS through its network step and moves on by its
// accept code.

#include "network/multi_join.h"

#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/gamemode.h"
#include "network/multi.h"
#include "network/multi_options.h"
#include "network/multi_packet.h"
#include "network/multiui.h"
#include "network/net_clock.h"
#include "network/tsnet_internal.h"
#include "network/tsnet_reliable.h"
#include "playerman/player.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/pending_events.h"
#include "support/scoped_ship_classes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testutil::NetEndpoint;
using testutil::NetRole;
using testutil::NetWorld;
using testutil::NetworkRecorder;
using testutil::ScopedNetLog;
using Bytes = std::vector<ubyte>;

void no_event(int, int) {}
void no_state(int) {}
const gameseq_dispatch Quiet_dispatch = {no_event, no_event, no_event, no_state};

Bytes written(const packet_writer &w, const ubyte *buffer)
{
    return Bytes(buffer, buffer + w.length());
}

class JoinConnect : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_.reset(new testutil::SavedNetState());
        for (int i = 0; i < MAX_PLAYERS; i++) {
            saved_pilots_[i] = Players[i];
        }
        saved_sync_mode_ = multi_sync_mode;
        log_.reset(new ScopedNetLog());
        world_.reset(new NetWorld());
        net_clock_set(&world_->clock());
        server_ = &world_->add(1);
        client_ = &world_->add(2);
        recorder_.reset(new NetworkRecorder());
        gameseq_init();
        gameseq_set_dispatch(&Quiet_dispatch);
        network_settings.protocol = NET_TCP;
        for (player &p : Players) {
            p = player();
        }
        std::strcpy(Players[0].callsign, "Newcomer");
        Players[0].flags |= PLAYER_FLAG_IN_USE;
        Player = &Players[0];
    }
    void TearDown() override
    {
        recorder_.reset();
        role_.reset();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        net_clock_set(nullptr);
        world_.reset();
        log_.reset();
        multi_sync_mode = saved_sync_mode_;
        for (int i = 0; i < MAX_PLAYERS; i++) {
            Players[i] = saved_pilots_[i];
        }
        saved_.reset();
    }

    // A client that has sent its request to the server and waits.
    void become_joining_client()
    {
        role_.reset(new NetRole(NetRole::CLIENT));
        net_players[0].flags = 0;
        net_players[0].reliable_socket = -1;
        netgame.server_addr = server_->address();
    }

    // JOIN_ACCEPTED from the server's address reaches the newcomer's walk;
    // the server's endpoint answers the connection it opens meanwhile.
    void accept(int code, int index)
    {
        ubyte data[MAX_PACKET_SIZE];
        packet_writer w(data, (int)sizeof(data));
        w.put_header(0xB2);
        w.put_int(code);
        if (code & ACCEPT_INGAME) {
            w.put_string("depot.cv2");
            w.put_ubyte(0);
        }
        w.put_int(1);
        w.put_int(index);
        w.put_ushort(200);
        w.put_int(NG_TYPE_COOP);
        world_->set_pump(*client_);
        {
            NetEndpoint::Use use(*client_);
            const net_addr from = server_->address();
            multi_process_packet_buffer(data, w.length(), &from, 0);
        }
        client_->ep()->pump = nullptr;
    }

    // The server's side of the connection: its socket once the request has
    // arrived.
    int server_socket()
    {
        NetEndpoint::Use use(*server_);
        net_addr from = {};
        return nw_CheckListenSocket(&from);
    }

    // NEW_CLIENT_DETAILS of the server (slot 0) and a host (slot 1), last
    // packet, with ship signatures for a newcomer joining in progress.
    Bytes details(bool ingame)
    {
        ubyte data[MAX_PACKET_SIZE];
        packet_writer w(data, (int)sizeof(data));
        w.put_header(0xBB);
        const struct {
            int index;
            short id;
            const char *callsign;
            uint flags;
            ushort signature;
        } entries[] = {
            {0, 100, "Server", NPF_CONNECTED | NPF_SERVER, 0},
            {1, 101, "Host", NPF_CONNECTED | NPF_HOST, 0x2345},
        };
        for (const auto &e : entries) {
            w.put_ubyte(0);
            w.put_int(e.index);
            const net_addr addr = e.index == 0 ? net_addr() : testutil::loopback_addr(4, 7900);
            w.put_uint(addr.type);
            w.put_bytes(addr.net_id, 4);
            w.put_bytes(addr.addr, 6);
            w.put_ushort(addr.port);
            w.put_ushort((ushort)e.id);
            w.put_string(e.callsign);
            w.put_string("");
            w.put_string("");
            w.put_string("");
            w.put_int((int)e.flags);
            if (ingame) {
                w.put_ushort(e.signature);
            }
        }
        w.put_ubyte(2);
        return written(w, data);
    }

    int recorded(const std::string &call) const
    {
        int n = 0;
        for (const std::string &c : recorder_->calls()) {
            n += c == call;
        }
        return n;
    }

    std::unique_ptr<ScopedNetLog> log_;
    std::unique_ptr<NetWorld> world_;
    NetEndpoint *server_ = nullptr;
    NetEndpoint *client_ = nullptr;
    std::unique_ptr<NetworkRecorder> recorder_;
    std::unique_ptr<NetRole> role_;
    testutil::ScopedShipClasses ship_classes_;

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
    player saved_pilots_[MAX_PLAYERS];
    int saved_sync_mode_ = MULTI_SYNC_NONE;
};

// The accept code decides the newcomer's next screen: a host goes to the
// start-game screen in state 17, a player and an observer to the client
// setup screen, anyone joining a mission in progress (an observer too) to
// the mission sync screen. Everyone but an observer sends its all-time
// statistics to the server.
TEST_F(JoinConnect, TheAcceptCodeTakesTheNewcomerToItsNextScreen)
{
    struct Case {
        const char *what;
        int code;
        uint flags;  // beyond the accept bits
        std::vector<int> events;
        bool stats;
        int sync_mode;
    } cases[] = {
        {"host", ACCEPT_HOST, NPF_HOST, {GS_EVENT_MULTI_START_GAME}, true, MULTI_SYNC_NONE},
        {"player", ACCEPT_PLAYER, 0, {GS_EVENT_MULTI_CLIENT_SETUP}, true, MULTI_SYNC_NONE},
        {"observer", ACCEPT_OBSERVER, NPF_OBSERVER, {GS_EVENT_MULTI_CLIENT_SETUP}, false, MULTI_SYNC_NONE},
        {"player joining in progress", ACCEPT_INGAME, NPF_INGAME_JOIN, {GS_EVENT_MULTI_MISSION_SYNC}, true,
         MULTI_SYNC_INGAME},
        {"observer joining in progress", ACCEPT_INGAME | ACCEPT_OBSERVER, NPF_OBSERVER | NPF_INGAME_JOIN,
         {GS_EVENT_MULTI_MISSION_SYNC}, false, MULTI_SYNC_INGAME},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become_joining_client();
        gameseq_init();
        gameseq_set_dispatch(&Quiet_dispatch);
        multi_sync_mode = MULTI_SYNC_NONE;
        recorder_->clear();

        accept(c.code, 3);
        ASSERT_EQ(local_net_player, &net_players[3]);
        net_player &me = net_players[3];
        ASSERT_GT(me.reliable_socket, 0) << log_->contents();
        EXPECT_EQ(recorded("request_quit 0 2 -1 -1"), 0);
        const int socket = server_socket();
        ASSERT_GT(socket, 0);

        {
            NetEndpoint::Use use(*server_);
            const Bytes d = details((c.code & ACCEPT_INGAME) != 0);
            ASSERT_GT(nw_SendReliable(socket, d.data(), (int)d.size()), 0);
        }
        world_->step(10);
        {
            NetEndpoint::Use use(*client_);
            multi_receive_packets();
        }

        EXPECT_EQ(netgame.server, &net_players[0]);
        EXPECT_EQ(netgame.host, &net_players[1]);
        const net_addr server = server_->address();
        EXPECT_TRUE(tsnet_addr_equal(&net_players[0].addr, &server));
        EXPECT_TRUE(net_players[1].flags & NPF_HOST);
        ASSERT_NE(net_players[1].pilot, nullptr);
        EXPECT_STREQ(net_players[1].pilot->callsign, "Host");
        // A newcomer joining in progress keeps each ship's signature until
        // the ships arrive.
        EXPECT_EQ(net_players[1].pilot->objnum, (c.code & ACCEPT_INGAME) ? 0x2345 : -1);
        const uint accept_bits = NPF_ACCEPT_INGAME | NPF_ACCEPT_HOST | NPF_ACCEPT_OBSERVER | NPF_ACCEPT_PLAYER;
        const uint expect_accept = ((c.code & ACCEPT_INGAME) ? NPF_ACCEPT_INGAME : 0) |
                                   ((c.code & ACCEPT_HOST) ? NPF_ACCEPT_HOST : 0) |
                                   ((c.code & ACCEPT_OBSERVER) ? NPF_ACCEPT_OBSERVER : 0) |
                                   ((c.code & ACCEPT_PLAYER) ? NPF_ACCEPT_PLAYER : 0);
        EXPECT_EQ(me.flags & accept_bits, expect_accept);
        EXPECT_EQ(me.flags & (NPF_HOST | NPF_OBSERVER | NPF_INGAME_JOIN), c.flags);
        if (c.code & ACCEPT_HOST) {
            EXPECT_EQ(me.state, NETPLAYER_STATE_STD_HOST_SETUP);
        }
        EXPECT_EQ(testutil::pending_events(), c.events);
        EXPECT_EQ(multi_sync_mode, c.sync_mode);
        EXPECT_EQ(recorded("player_stats 3 1"), c.stats ? 1 : 0);
        role_.reset();
        {
            NetEndpoint::Use use(*client_);
            nw_CloseSocket(me.reliable_socket);
        }
        {
            NetEndpoint::Use use(*server_);
            nw_CloseSocket(socket);
        }
        world_->step(10);
    }
}

// A server that never answers: the newcomer gives up on its connection and
// leaves the game with reason 2.
TEST_F(JoinConnect, ANewcomerWhoseServerNeverAnswersLeavesTheGame)
{
    become_joining_client();
    netgame.server_addr = testutil::loopback_addr(9, server_->port());
    ubyte data[64];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(0xB2);
    w.put_int(ACCEPT_PLAYER);
    w.put_int(1);
    w.put_int(2);
    w.put_ushort(200);
    w.put_int(NG_TYPE_COOP);
    world_->set_pump(*client_);
    {
        NetEndpoint::Use use(*client_);
        const net_addr from = netgame.server_addr;
        multi_process_packet_buffer(data, w.length(), &from, 0);
    }
    client_->ep()->pump = nullptr;
    ASSERT_EQ(local_net_player, &net_players[2]);
    EXPECT_EQ(net_players[2].reliable_socket, -1);
    EXPECT_EQ(recorded("request_quit 0 2 -1 -1"), 1);
    EXPECT_NE(log_->contents().find("No reliable connection to the server after the join was accepted"),
              std::string::npos);
}

}  // namespace
