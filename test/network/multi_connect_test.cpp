// The netgame's reliable connections over real sockets: a server and two
// clients as endpoints on 127.0.0.1, .2 and .3 with the fake network clock.
// Acceptance binds a connection to the player with its address; strangers
// are refused before they take a record, or closed; dead links and players
// that never connect are removed; a client leaves when its server's link
// dies; the contact watch raises its flag and popup; a link whose send table
// stays full past the reliable time-out is dead.

#include "network/multi.h"

#include "cfile/cfile.h"
#include "globalincs/gamemode.h"
#include "network/multi_packet.h"
#include "network/multimsgs.h"
#include "network/net_clock.h"
#include "network/tsnet_internal.h"
#include "network/tsnet_reliable.h"
#include "playerman/player.h"
#include "popup/popup.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/popup_answers.h"
#include "support/sdl_input.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testutil::NetEndpoint;
using testutil::NetRole;
using testutil::NetWorld;
using testutil::NetworkRecorder;
using testutil::RawUdp;
using testutil::reliable_datagram;
using testutil::ScopedNetLog;
using Bytes = std::vector<ubyte>;

int count_of(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        n++;
    }
    return n;
}

// Reliable records of an endpoint that are in use.
int records_in_use(NetEndpoint &e)
{
    int n = 0;
    for (int i = 1; i < NW_MAX_SOCKETS; i++) {
        n += e.ep()->sockets[i].status != NW_STATUS_FREE;
    }
    return n;
}

class MultiConnect : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_.reset(new testutil::SavedNetState());
        log_.reset(new ScopedNetLog());
        world_.reset(new NetWorld());
        net_clock_set(&world_->clock());
        server_ = &world_->add(1);
        client1_ = &world_->add(2);
        client2_ = &world_->add(3);
        recorder_.reset(new NetworkRecorder());
        std::strcpy(pilots_[0].callsign, "Alpha");
        std::strcpy(pilots_[1].callsign, "Beta");
    }
    void TearDown() override
    {
        recorder_.reset();
        role_.reset();
        {
            NetEndpoint::Use use(*server_);
            nw_set_connection_check(nullptr);
        }
        net_clock_set(nullptr);
        world_.reset();
        log_.reset();
        saved_.reset();
    }

    // This machine is the server at 127.0.0.1 (entry 0).
    void become_server()
    {
        role_.reset();
        role_.reset(new NetRole(NetRole::SERVER));
        net_players[0].player_id = 100;
        net_players[0].addr = server_->address();
        netgame.server = &net_players[0];
        netgame.server_addr = server_->address();
    }
    // This machine is the client at 127.0.0.2 (entry 0); the server is
    // entry 1, last heard now.
    void become_client()
    {
        role_.reset();
        role_.reset(new NetRole(NetRole::CLIENT));
        net_players[0].player_id = 101;
        net_players[0].addr = client1_->address();
        net_player &s = net_players[1];
        s.flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
        s.player_id = 100;
        s.addr = server_->address();
        s.last_heard_ms = world_->clock().milliseconds();
        netgame.server = &s;
        netgame.server_addr = server_->address();
    }
    // An entry accepted by the join evaluation just now, at the endpoint's
    // address, waiting for its connection.
    net_player &add_joined(int index, NetEndpoint &at, player *pilot, uint flags = 0)
    {
        net_player &np = net_players[index];
        np = net_player();
        np.flags = NPF_CONNECTED | flags;
        np.player_id = (short)(100 + index);
        np.addr = at.address();
        np.pilot = pilot;
        np.join_time = world_->clock().calendar_seconds();
        return np;
    }

    // One network step's reliable upkeep on the machine of the endpoint.
    void upkeep(NetEndpoint &machine)
    {
        NetEndpoint::Use use(machine);
        multi_check_reliable_connections();
    }
    // The client opens its connection to the server the way the join screen
    // does; the other endpoints run meanwhile. The client's socket id.
    int connect(NetEndpoint &client)
    {
        world_->set_pump(client);
        int id = -1;
        {
            NetEndpoint::Use use(client);
            const net_addr to = server_->address();
            nw_ConnectToServer(&id, &to);
        }
        client.ep()->pump = nullptr;
        return id;
    }
    // Runs the world for ms (steps of 100 ms), the server's upkeep after each
    // step; skip stays silent.
    void run_server(int ms, NetEndpoint *skip = nullptr)
    {
        for (int t = 0; t < ms; t += 100) {
            world_->step(100, skip);
            upkeep(*server_);
        }
    }
    int64_t now_ms() { return world_->clock().milliseconds(); }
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
    NetEndpoint *client1_ = nullptr;
    NetEndpoint *client2_ = nullptr;
    std::unique_ptr<NetworkRecorder> recorder_;
    std::unique_ptr<NetRole> role_;
    player pilots_[2] = {};

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
};

// ---------------------------------------------------------------------------
// Accepting.

TEST_F(MultiConnect, AcceptanceBindsEachConnectionToThePlayerWithItsAddress)
{
    become_server();
    // Entry 1 is the second client, entry 2 the first: the binding follows
    // the address, not the order of arrival.
    add_joined(1, *client2_, nullptr, NPF_INGAME_JOIN);
    add_joined(2, *client1_, &pilots_[0]);
    // A stale own address is put right by the acceptance.
    net_players[0].addr = net_addr();
    netgame.server_addr = net_addr();
    upkeep(*server_);

    struct Case {
        const char *what;
        NetEndpoint *client;
        int index;
        uint team_flags;
        std::vector<std::string> calls;
        const char *log_line;
        // The game update to everyone reaches it (a player joining a
        // mission in progress is left out).
        bool gets_update;
    } cases[] = {
        {"first client, named, cooperative game", client1_, 2, NG_TYPE_COOP,
         {"new_client_details 2 0", "game_update -1"}, "Accepted TCP connection from Alpha", true},
        {"second client, joining a mission in progress, unnamed, team game", client2_, 1, 0x2,
         {"new_client_details 1 1", "game_update -1", "team_update"}, "Accepted TCP connection from Unknown", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        netgame.type_flags = c.team_flags;
        recorder_->clear();
        const int client_socket = connect(*c.client);
        ASSERT_GT(client_socket, 0);
        EXPECT_EQ(net_players[c.index].reliable_socket, -1);
        upkeep(*server_);

        net_player &np = net_players[c.index];
        EXPECT_TRUE(np.flags & NPF_RELIABLE_CONNECTED);
        ASSERT_GT(np.reliable_socket, 0);
        {
            NetEndpoint::Use use(*server_);
            EXPECT_EQ(nw_SocketStatus(np.reliable_socket), NW_STATUS_CONNECTED);
        }
        EXPECT_EQ(recorder_->calls(), c.calls);
        EXPECT_EQ(count_of(log_->contents(), c.log_line), 1);
        const net_addr own = server_->address();
        EXPECT_TRUE(tsnet_addr_equal(&net_players[0].addr, &own));
        EXPECT_TRUE(tsnet_addr_equal(&netgame.server_addr, &own));

        // The next step ends the connect wait; the stored socket is the one
        // that reaches this client.
        upkeep(*server_);
        EXPECT_EQ(np.join_time, -1);
        {
            NetEndpoint::Use use(*server_);
            const Bytes packet = {0xE3, 1, 2, 3, (ubyte)c.index};
            multi_send_reliable(&np, packet.data(), (int)packet.size());
            multi_flush_send_buffers();
        }
        world_->step(5);
        NetEndpoint::Use use(*c.client);
        ubyte got[NW_MAX_MESSAGE];
        // The details of the other players the acceptance queued (and the
        // game update, for those it reaches), then the packet sent here, in
        // one message.
        const int n = nw_ReceiveReliable(client_socket, got);
        ASSERT_GT(n, 5);
        EXPECT_EQ(got[0], 0xBB);
        EXPECT_EQ(got[n - 5], 0xE3);
        EXPECT_EQ(got[n - 1], c.index);
        // Before the packet sent here: the game update's last byte (the top
        // byte of the netgame state), or else the details' closing marker.
        EXPECT_EQ(got[n - 6], c.gets_update ? 0 : 2);
    }
    // Each client's record is bound to its own entry.
    EXPECT_NE(net_players[1].reliable_socket, net_players[2].reliable_socket);
    EXPECT_EQ(records_in_use(*server_), 2);
}

// The server's periodic updates reach a player accepted a moment ago whose
// reliable connection is still on its way: they wait for the link instead of
// taking it for a dead one.
TEST_F(MultiConnect, ReliablePacketsForAPlayerStillConnectingWaitForItsLink)
{
    become_server();
    net_player &np = add_joined(1, *client1_, &pilots_[0]);
    std::vector<ubyte> waited;
    {
        NetEndpoint::Use use(*server_);
        send_netplayer_update(nullptr);
        const int queued = np.reliable_buffer_size;
        ASSERT_GT(queued, 0);
        waited.assign(np.reliable_buffer, np.reliable_buffer + queued);
        multi_flush_send_buffers();
        EXPECT_TRUE(np.flags & NPF_CONNECTED) << "still connecting, not gone";
        EXPECT_EQ(np.reliable_buffer_size, queued) << "kept for the link";
    }
    const int client_socket = connect(*client1_);
    ASSERT_GT(client_socket, 0);
    upkeep(*server_);
    ASSERT_GT(np.reliable_socket, 0);
    {
        NetEndpoint::Use use(*server_);
        multi_flush_send_buffers();
        EXPECT_EQ(np.reliable_buffer_size, 0);
    }
    world_->step(5);
    NetEndpoint::Use use(*client1_);
    ubyte got[NW_MAX_MESSAGE];
    const int n = nw_ReceiveReliable(client_socket, got);
    ASSERT_GT(n, 0);
    // The newcomer knows the server only from the details: they open the
    // link, and the update that waited follows them.
    EXPECT_EQ(got[0], 0xBB) << "the details come first";
    const std::vector<ubyte> message(got, got + n);
    EXPECT_NE(std::search(message.begin() + 1, message.end(), waited.begin(), waited.end()), message.end())
        << "the update that waited follows";
}

TEST_F(MultiConnect, AConnectionRequestFromAnAddressOfNoPlayerIsRefusedBeforeARecord)
{
    become_server();
    add_joined(1, *client1_, &pilots_[0]);
    upkeep(*server_);

    // The second client never joined: its request takes no record and gets
    // no answer, so its connect fails.
    EXPECT_EQ(connect(*client2_), -1);
    EXPECT_EQ(records_in_use(*server_), 0);
    EXPECT_EQ(count_of(log_->contents(), "Refused connection request from 127.0.0.3"), 1);
    upkeep(*server_);
    EXPECT_EQ(recorder_->calls(), std::vector<std::string>{});

    // The joined one is let in the same way.
    EXPECT_GT(connect(*client1_), 0);
    upkeep(*server_);
    EXPECT_TRUE(net_players[1].flags & NPF_RELIABLE_CONNECTED);
    EXPECT_EQ(records_in_use(*server_), 1);
}

TEST_F(MultiConnect, AJoinedPlayerHoldsOneConnectingRecordWhateverItsPorts)
{
    become_server();
    add_joined(1, *client1_, &pilots_[0]);
    upkeep(*server_);
    std::vector<std::unique_ptr<RawUdp>> ports;
    for (int i = 0; i < 5; i++) {
        ports.emplace_back(new RawUdp(2));
        ports.back()->send_to(server_->address(), reliable_datagram(4, 322, {}, 0.0f));
    }
    world_->step(1);
    upkeep(*server_);
    EXPECT_EQ(records_in_use(*server_), 1);
    EXPECT_EQ(count_of(log_->contents(), "Refused connection request from 127.0.0.2:"), 4);
}

TEST_F(MultiConnect, AConnectionWhosePlayerIsGoneByAcceptanceIsClosed)
{
    become_server();
    add_joined(1, *client1_, &pilots_[0]);
    upkeep(*server_);
    ASSERT_GT(connect(*client1_), 0);
    ASSERT_EQ(records_in_use(*server_), 1);

    // The player left between its request and the server's step.
    net_players[1].flags = 0;
    upkeep(*server_);
    EXPECT_EQ(records_in_use(*server_), 0);
    EXPECT_EQ(net_players[1].reliable_socket, -1);
    EXPECT_FALSE(net_players[1].flags & NPF_RELIABLE_CONNECTED);
    EXPECT_EQ(recorder_->count("new_client_details"), 0);
    EXPECT_EQ(count_of(log_->contents(), "Accepted TCP connection"), 0);
    EXPECT_EQ(count_of(log_->contents(), "Closing reliable connection from 127.0.0.2"), 1);
}

TEST_F(MultiConnect, AClientOnTheServersOwnAddressIsNotBoundToTheServersEntry)
{
    become_server();
    // Only the server's own entry has the address of the connection.
    NetEndpoint &same = world_->add(1);
    {
        NetEndpoint::Use use(*server_);
        nw_set_connection_check(nullptr);
    }
    world_->set_pump(same);
    int id = -1;
    {
        NetEndpoint::Use use(same);
        const net_addr to = server_->address();
        nw_ConnectToServer(&id, &to);
    }
    same.ep()->pump = nullptr;
    ASSERT_GT(id, 0);
    upkeep(*server_);
    EXPECT_EQ(net_players[0].reliable_socket, -1);
    EXPECT_FALSE(net_players[0].flags & NPF_RELIABLE_CONNECTED);
    EXPECT_EQ(records_in_use(*server_), 0);
}

// ---------------------------------------------------------------------------
// Upkeep on the server.

TEST_F(MultiConnect, ADeadSocketRemovesItsPlayerAndOnlyIt)
{
    struct Case {
        const char *what;
        bool closed_here;  // the record freed on this machine (status 0)
    } cases[] = {{"the link timed out", false}, {"the record was freed", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become_server();
        add_joined(1, *client1_, &pilots_[0]);
        add_joined(2, *client2_, &pilots_[1]);
        upkeep(*server_);
        // One connection is accepted per step.
        ASSERT_GT(connect(*client1_), 0);
        upkeep(*server_);
        ASSERT_GT(connect(*client2_), 0);
        upkeep(*server_);
        ASSERT_TRUE(net_players[1].flags & NPF_RELIABLE_CONNECTED);
        ASSERT_TRUE(net_players[2].flags & NPF_RELIABLE_CONNECTED);
        const int before = count_of(log_->contents(), "Shutting down rel socket because of disconnect!");

        if (c.closed_here) {
            {
                NetEndpoint::Use use(*server_);
                nw_CloseSocket(net_players[1].reliable_socket);
            }
            run_server(100);
        } else {
            // The first client falls silent; the second goes on. The
            // server's record times out 30 s after it last heard the first.
            const reliable_socket &record = server_->ep()->sockets[net_players[1].reliable_socket];
            const float deadline = record.last_received + (float)server_->ep()->reliable_timeout_s;
            while (tsnet_now(server_->ep()) + 0.2f < deadline) {
                run_server(100, client1_);
            }
            EXPECT_TRUE(net_players[1].flags & NPF_CONNECTED) << "still inside the time-out";
            run_server(600, client1_);
        }
        EXPECT_FALSE(net_players[1].flags & NPF_CONNECTED);
        EXPECT_EQ(net_players[1].reliable_socket, -1);
        EXPECT_TRUE(net_players[2].flags & NPF_CONNECTED);
        EXPECT_EQ(count_of(log_->contents(), "Shutting down rel socket because of disconnect!"), before + 1);

        // Leave both clients unconnected for the next case.
        for (NetEndpoint *e : {client1_, client2_}) {
            NetEndpoint::Use use(*e);
            for (int i = 1; i < NW_MAX_SOCKETS; i++) {
                if (nw_SocketStatus(i) != NW_STATUS_FREE) {
                    nw_CloseSocket(i);
                }
            }
        }
        NetEndpoint::Use use(*server_);
        for (int i = 1; i < NW_MAX_SOCKETS; i++) {
            if (nw_SocketStatus(i) != NW_STATUS_FREE) {
                nw_CloseSocket(i);
            }
        }
    }
}

TEST_F(MultiConnect, APlayerThatNeverConnectsIsRemovedAfterFifteenSeconds)
{
    become_server();
    add_joined(1, *client1_, &pilots_[0]);
    add_joined(2, *client2_, &pilots_[1]);
    upkeep(*server_);
    // The second connects in time; the first never does.
    ASSERT_GT(connect(*client2_), 0);  // about 2 s of the wait
    upkeep(*server_);
    ASSERT_EQ(net_players[2].join_time, -1);

    const int64_t joined_ms = 1000;  // the fake clock's start, when both joined
    const auto wait_until = [&](int64_t since_join_ms) {
        for (int64_t left; (left = since_join_ms - (now_ms() - joined_ms)) > 0;) {
            world_->step((int)(left < 100 ? left : 100));
            upkeep(*server_);
        }
    };
    wait_until(14900);
    EXPECT_TRUE(net_players[1].flags & NPF_CONNECTED) << "14.9 s after joining";
    EXPECT_EQ(count_of(log_->contents(), "Player timed out while connecting on reliable socket!"), 0);
    wait_until(15100);
    EXPECT_FALSE(net_players[1].flags & NPF_CONNECTED) << "15.1 s after joining";
    EXPECT_EQ(count_of(log_->contents(), "Player timed out while connecting on reliable socket!"), 1);
    wait_until(20000);
    EXPECT_TRUE(net_players[2].flags & NPF_CONNECTED);
    EXPECT_EQ(count_of(log_->contents(), "Player timed out while connecting on reliable socket!"), 1);
}

TEST_F(MultiConnect, AJoinTimeLongGoneIsCountedFromTheJoinNotFromTheFirstLook)
{
    become_server();
    net_player &np = add_joined(1, *client1_, &pilots_[0]);
    // The server was busy for 20 s after it accepted the player.
    world_->step(20000);
    upkeep(*server_);
    EXPECT_FALSE(np.flags & NPF_CONNECTED);
    EXPECT_EQ(count_of(log_->contents(), "Player timed out while connecting on reliable socket!"), 1);
}

// ---------------------------------------------------------------------------
// Upkeep on a client.

TEST_F(MultiConnect, AClientLeavesWhenItsServerLinkDies)
{
    struct Case {
        const char *what;
        int quit_pending;
        int quits;
    } cases[] = {{"no quit pending", 0, 1}, {"a quit already pending", 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NetWorld world;
        net_clock_set(&world.clock());
        NetEndpoint &server = world.add(1);
        NetEndpoint &client = world.add(2);
        become_client();
        net_players[1].addr = server.address();
        int client_socket = -1, server_socket = -1;
        world.connect(client, server, &client_socket, &server_socket);
        ASSERT_GT(client_socket, 0);
        ASSERT_GT(server_socket, 0);
        net_players[0].reliable_socket = client_socket;
        recorder_->clear();
        recorder_->quit_pending = c.quit_pending;

        const auto client_step = [&](int ms, NetEndpoint *skip) {
            world.step(ms, skip);
            NetEndpoint::Use use(client);
            multi_check_reliable_connections();
            // A client lets anyone's requests through the layer's own rule.
            EXPECT_EQ(client.ep()->accepts, nullptr);
        };
        for (int t = 0; t < 40000; t += 500) {
            client_step(500, nullptr);
        }
        EXPECT_EQ(recorder_->count("request_quit"), 0) << "a live link";
        // The server falls silent until the client's link times out; the
        // upkeep of that same step acts on it.
        const auto status = [&]() {
            NetEndpoint::Use use(client);
            return nw_SocketStatus(client_socket);
        };
        for (int t = 0; t < 35000 && status() == NW_STATUS_CONNECTED; t += 500) {
            client_step(500, &server);
        }
        EXPECT_EQ(status(), NW_STATUS_TIMED_OUT);
        EXPECT_EQ(recorded("request_quit 0 -1 1 -1"), c.quits);
        EXPECT_EQ(recorder_->count("request_quit"), c.quits);
        net_clock_set(&world_->clock());
    }
}

// ---------------------------------------------------------------------------
// The contact watch.

class ContactWatch : public MultiConnect {
protected:
    void SetUp() override
    {
        MultiConnect::SetUp();
        // The popup's art and font, where the file layer finds them.
        testutil::copy_popup_art(log_->game_root());
        cfile_exit();
        ASSERT_EQ(cfile_init((log_->game_root() + "/cv2.exe").c_str()), 0);
        become_client();
    }
    // The server sends one keep-alive datagram and the client walks what
    // arrived.
    void server_speaks()
    {
        {
            NetEndpoint::Use use(*server_);
            const Bytes keepalive = {0xB7, 0, 0, 0, 0};
            const net_addr to = client1_->address();
            ASSERT_EQ(tsnet_send(&to, keepalive.data(), (int)keepalive.size()), 1);
        }
        NetEndpoint::Use use(*client1_);
        TSNET_TOP_LAYER_PROCESS();
        multi_receive_packets();
    }
    void watch()
    {
        NetEndpoint::Use use(*client1_);
        multi_check_server_contact();
    }
    int64_t now() { return world_->clock().milliseconds(); }
};

TEST_F(ContactWatch, SilenceInAMissionOnlyRaisesTheFlag)
{
    game_mode |= GM_IN_MISSION;
    struct Case {
        int state;
        int silent_ms;
        bool lost;
    } cases[] = {
        {NETGAME_STATE_IN_MISSION, 3900, false}, {NETGAME_STATE_IN_MISSION, 4100, true},
        {NETGAME_STATE_PAUSED, 4100, true},      {NETGAME_STATE_DEBRIEF, 4100, false},
        {NETGAME_STATE_DEBRIEF, 40100, true},
    };
    testutil::PopupAnswers answers;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << ", " << c.silent_ms << " ms");
        netgame.state = c.state;
        server_speaks();
        ASSERT_EQ(net_players[1].last_heard_ms, now());
        world_->clock().advance_ms(c.silent_ms);
        watch();
        EXPECT_EQ((netgame.flags & NETGAME_FLAG_SERVER_LOST) != 0, c.lost);
        EXPECT_EQ(multi_server_contact_lost(), c.lost ? 1 : 0);
        // Heard again, the flag goes.
        server_speaks();
        watch();
        EXPECT_EQ(netgame.flags & NETGAME_FLAG_SERVER_LOST, 0u);
    }
    EXPECT_EQ(answers.count(), 0);
    EXPECT_EQ(recorder_->count("request_quit"), 0);
}

TEST_F(ContactWatch, OutsideAMissionThePopupWaitsForTheServer)
{
    netgame.state = NETGAME_STATE_FORMING;
    struct Case {
        const char *what;
        SDLKey answer;
        int heard_at_frame;        // the server speaks at this popup frame (0 never)
        int64_t first_frame_ms;    // time passed at the first popup frame
        int quits;
        int64_t closed_after_ms;   // since the popup opened
    } cases[] = {
        {"heard again", SDLK_z, 3, 0, 0, 0},
        {"sixty more seconds", SDLK_z, 0, 59900, 1, 60000},
        {"cancel", SDLK_RETURN, 0, 0, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        recorder_->clear();
        server_speaks();
        world_->clock().advance_ms(39900);
        watch();
        EXPECT_EQ(netgame.flags & NETGAME_FLAG_SERVER_LOST, 0u) << "39.9 s";

        testutil::PopupAnswers answers({c.answer});
        bool flag_while_up = false;
        int64_t opened_ms = -1;
        answers.each_frame([&](int frame) {
            if (frame == 1) {
                opened_ms = now();
                flag_while_up = (netgame.flags & NETGAME_FLAG_SERVER_LOST) != 0;
                world_->clock().advance_ms(c.first_frame_ms);
            } else if (c.first_frame_ms) {
                world_->clock().advance_ms(100);
            }
            if (frame == c.heard_at_frame) {
                server_speaks();
            }
            // The popup's frames run the network step again: nothing new.
            watch();
            if (frame > 20) {
                testutil::push_key(SDLK_ESCAPE, true);
                testutil::push_key(SDLK_ESCAPE, false);
            }
        });
        // 40.1 s of silence: the popup is up until it closes.
        world_->clock().advance_ms(200);
        watch();

        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.seen()[0].text, "Contact lost with server.  Stopping simulation until contact "
                                          "reestablished.  Press Cancel to exit game.");
        EXPECT_EQ(answers.seen()[0].choices, std::vector<std::string>{"Cancel"});
        EXPECT_TRUE(flag_while_up);
        EXPECT_FALSE(popup_active());
        EXPECT_EQ(netgame.flags & NETGAME_FLAG_SERVER_LOST, 0u);
        EXPECT_EQ(recorded("request_quit 0 -1 1 -1"), c.quits);
        EXPECT_EQ(recorder_->count("request_quit"), c.quits);
        if (c.closed_after_ms) {
            EXPECT_EQ(now() - opened_ms, c.closed_after_ms);
        }
    }
}

TEST_F(ContactWatch, AServerThatNeverSpeaksMakesNoClientWatch)
{
    // A server machine watches nobody; a client without a server entry has
    // nobody to watch.
    netgame.state = NETGAME_STATE_FORMING;
    world_->clock().advance_ms(100000);
    testutil::PopupAnswers answers;
    netgame.server = nullptr;
    watch();
    EXPECT_EQ(netgame.flags & NETGAME_FLAG_SERVER_LOST, 0u);
    become_server();
    watch();
    EXPECT_EQ(netgame.flags & NETGAME_FLAG_SERVER_LOST, 0u);
    EXPECT_EQ(answers.count(), 0);
}

// ---------------------------------------------------------------------------
// A link whose send table stays full.

// A raw peer completes the handshake with the server; afterwards it sends
// only what the test sends, and acknowledges nothing.
void raw_join(NetWorld &world, NetEndpoint &server, RawUdp &raw)
{
    raw.send_to(server.address(), reliable_datagram(4, 322, {}, 0.0f));
    world.step(1);
    raw.receive(100);
    raw.send_to(server.address(), reliable_datagram(7, 65213, {}, 0.0f));
    world.step(1);
    raw.receive(100);
}

TEST_F(MultiConnect, ALinkFullPastTheReliableTimeOutIsDead)
{
    become_server();
    RawUdp raw(2);
    net_player &np = add_joined(1, *client1_, &pilots_[0]);
    np.addr = raw.address();
    upkeep(*server_);
    raw_join(*world_, *server_, raw);
    upkeep(*server_);
    ASSERT_TRUE(np.flags & NPF_RELIABLE_CONNECTED);
    const int socket = np.reliable_socket;

    // Fill the send table: nothing is acknowledged. What the acceptance
    // queued (the details of the other players, the game update) leaves
    // first.
    NetEndpoint::Use use(*server_);
    multi_flush_send_buffers();
    ASSERT_EQ(np.reliable_buffer_size, 0);
    const Bytes packet(400, 0xE3);
    int sends = 0;
    while (nw_SendReliable(socket, packet.data(), (int)packet.size()) > 0 && sends < 1000) {
        sends++;
    }
    ASSERT_LT(sends, 1000);
    multi_send_reliable(&np, packet.data(), (int)packet.size());

    const int timeout_ms = server_->ep()->reliable_timeout_s * 1000;
    const auto frame = [&](int ms) {
        world_->clock().advance_ms(ms);
        // The peer's heartbeat keeps the link from timing out.
        raw.send_to(server_->address(), reliable_datagram(6, 0, {}, 0.0f));
        multi_flush_send_buffers();
        multi_check_reliable_connections();
    };
    frame(0);
    // Refusals 40 s apart (the steps held up) are two spells, not one.
    frame(40000);
    ASSERT_TRUE(np.flags & NPF_CONNECTED);
    ASSERT_EQ(np.reliable_buffer_size, 400);
    const int64_t full_from = now_ms();
    while (now_ms() - full_from < timeout_ms - 100) {
        frame(1000);
        ASSERT_TRUE(np.flags & NPF_CONNECTED) << now_ms() - full_from << " ms full";
        ASSERT_EQ(np.reliable_buffer_size, 400) << "kept for the next step";
        ASSERT_EQ(nw_SocketStatus(socket), NW_STATUS_CONNECTED);
    }
    frame(200);
    EXPECT_FALSE(np.flags & NPF_CONNECTED);
    EXPECT_EQ(np.reliable_buffer_size, 0);
    EXPECT_EQ(nw_SocketStatus(socket), NW_STATUS_FREE);
    EXPECT_EQ(count_of(log_->contents(), "Reliable link full for longer than its time-out"), 1);
    EXPECT_EQ(count_of(log_->contents(), "Shutting down rel socket because of disconnect!"), 1);
}

}  // namespace
