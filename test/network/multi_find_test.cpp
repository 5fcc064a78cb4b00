// Finding games: which queries a machine answers, what its reply says, the
// mission description on request, the standalone server's lists for its
// host across packets, and the queries of a refresh.

#include "network/multimsgs.h"

#include "globalincs/gamemode.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_options.h"
#include "network/multi_packet.h"
#include "network/multi_create_internal.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "network/net_clock.h"
#include "playerman/player.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/recording_transport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testutil::FakeNetClock;
using testutil::NetRole;
using testutil::RecordingTransport;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

// The fixture swaps the process-wide network state for a controlled one around each test. Tests
// pick a role with become(), fill slots with add_player(), feed bytes in with receive() and read
// the answers with sent_of(). The tests over real sockets set role_ themselves and create no
// recording transport.
class FindGames : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The snapshot is taken before anything below changes the state, and TearDown gives it up
        // last, after its own resets.
        saved_.reset(new testutil::SavedNetState());
        // The option word is read through Player on the next lines and written by tests, so the
        // pointer must be valid even if no earlier code has set it.
        if (!Player) {
            Player = &Players[0];
        }
        saved_options_ = Player->multi_local_options[0];
        std::memcpy(saved_description_, Mission_info.description, sizeof(saved_description_));
        net_clock_set(&clock_);
        multi_create_reset();
    }
    void TearDown() override
    {
        // The role and the transport go before the clock is unset and the options are put back, so
        // neither outlives the state the test ran them with.
        role_.reset();
        transport_.reset();
        net_clock_set(nullptr);
        Player->multi_local_options[0] = saved_options_;
        std::memcpy(Mission_info.description, saved_description_, sizeof(saved_description_));
        // The refresh test points this at an array on its own stack, and a failed ASSERT there
        // returns without resetting it. Dropping the pointer here keeps a dead array from being
        // walked later.
        Multi_join_server_list = nullptr;
        // The replies the tests took in were listed as found games.
        multi_join_list_clear();
        multi_create_reset();
        saved_.reset();
    }
    // Makes this machine a server or a client, with itself in slot 0 as player 100 at
    // test_address(1). Slot 0 and the server address are overwritten each time, so tests set flags
    // and netgame fields after the call. The recording transport is made once and kept, which
    // means datagrams recorded under an earlier role stay until clear() is called.
    void become(NetRole::Role role)
    {
        // reset(new ...) on its own would build the new role while the old one is still alive, and
        // the old destructor would then run after the new constructor. Emptying the pointer first
        // keeps the two from overlapping.
        role_.reset();
        role_.reset(new NetRole(role));
        net_players[0].player_id = 100;
        net_players[0].addr = test_address(1);
        netgame.server_addr = test_address(1);
        if (!transport_) {
            transport_.reset(new RecordingTransport());
        }
    }
    // Fills one slot and returns a reference into net_players, so later changes through it reach
    // the game. Everything follows from the two numbers: add_player(1, 5) gives player 101 at port
    // 4005 of host 5 on reliable socket 11. The flags are replaced, not added to, and fields not
    // named here keep their old values.
    net_player &add_player(int index, int host, uint flags = 0)
    {
        net_player &np = net_players[index];
        np.flags = NPF_CONNECTED | flags;
        np.player_id = (short)(100 + index);
        np.addr = test_address(host, 4000 + host);
        np.reliable_socket = 10 + index;
        return np;
    }
    // A datagram from the address through the receive walk.
    void receive(const net_addr &from, const Bytes &bytes)
    {
        // Injecting only queues the datagram; the walk on the next line handles it. Query and
        // description answers are recorded by the time this returns, while list replies go out as
        // reliable messages and need multi_flush_send_buffers() first.
        transport_->inject_datagram(from, bytes);
        multi_receive_packets();
    }
    // The datagrams sent so far of one type.
    std::vector<RecordingTransport::Sent> sent_of(ubyte type) const
    {
        std::vector<RecordingTransport::Sent> out;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            // The first byte of a datagram is taken as its type, so a packet sitting behind
            // another one in the same datagram is not found by this. The size test keeps an empty
            // datagram from being indexed.
            if (!s.bytes.empty() && s.bytes[0] == type) {
                out.push_back(s);
            }
        }
        return out;
    }

    FakeNetClock clock_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<NetRole> role_;

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
    int saved_options_ = 0;
    char saved_description_[MISSION_DESC_LENGTH];
};

// ---------------------------------------------------------------------------
// Queries.

TEST_F(FindGames, QueryIsAnsweredOnlyByAServerWithAChosenMissionInAnOpenState)
{
    const net_addr stranger = test_address(9, 6001);
    // The machine's own address on another port: its own broadcast.
    const net_addr own = test_address(1, 6002);
    // Walks every combination of role, state, player limit and sender, so that each condition is
    // seen to block the answer alone as well as together with others.
    for (NetRole::Role role : {NetRole::CLIENT, NetRole::SERVER}) {
        for (int state = 0; state <= NETGAME_STATE_HOST_SETUP; state++) {
            // -1 stands for no mission chosen and is the one value that silences the server. 0
            // must still be answered, because a standalone server with a cleared netgame has
            // exactly that.
            for (int max_players : {-1, 0, 8}) {
                for (const net_addr *from : {&stranger, &own}) {
                    // The role is rebuilt for each combination, and the state and limit are
                    // written after it, so nothing left by the previous combination decides the
                    // result.
                    become(role);
                    if (role == NetRole::CLIENT) {
                        add_player(1, 2, NPF_SERVER);
                    }
                    netgame.state = state;
                    netgame.max_players = max_players;
                    transport_->clear();
                    receive(*from, Bytes{0xE2});
                    // The expected rule in one place: a server, asked from another machine's
                    // address, in a state other than 0 and the two setup states, with a limit
                    // other than -1. For example, a server in state 1 with limit 0 answers the
                    // stranger but not its own address.
                    const bool answers = role == NetRole::SERVER && from == &stranger && state != 0 &&
                                         state != NETGAME_STATE_STD_HOST_SETUP &&
                                         state != NETGAME_STATE_HOST_SETUP && max_players != -1;
                    const auto replies = sent_of(0xE1);
                    SCOPED_TRACE(std::string(NetRole::name(role)) + " state " + std::to_string(state) + " players " +
                                 std::to_string(max_players) + (from == &own ? " own" : " stranger"));
                    ASSERT_EQ(replies.size(), answers ? 1u : 0u);
                    if (answers) {
                        EXPECT_TRUE(tsnet_addr_equal(&replies[0].to, &stranger));
                        // The answer has to go back to the port the query came from, 6001, and not
                        // to a fixed game port.
                        EXPECT_EQ(replies[0].to.port, 6001);
                    }
                }
            }
        }
    }
}

TEST_F(FindGames, ReplyCarriesVersionNamesPlayerCountAndFlags)
{
    become(NetRole::SERVER);
    net_players[0].flags |= NPF_HOST;
    std::strcpy(netgame.name, "Friday game");
    std::strcpy(netgame.mission_name, "m01.cv2");
    std::strcpy(netgame.title, "First Light");
    netgame.state = NETGAME_STATE_FORMING;
    netgame.max_players = 8;
    Multi_connection_speed = 3;
    // 12 connected: 2 observers that were never players and a standalone
    // server's entry do not count.
    for (int i = 1; i < MAX_NET_PLAYERS; i++) {
        // Slots 1 and up are filled on top of the server's own slot 0, giving 12 entries. Taking
        // away the two observers and the server entry below leaves the 9 that the reply must
        // carry.
        add_player(i, 10 + i);
    }
    net_players[3].flags |= NPF_OBSERVER;
    net_players[4].flags |= NPF_OBSERVER;
    net_players[5].flags |= NPF_SERVER;
    receive(test_address(9), Bytes{0xE2});

    const auto replies = sent_of(0xE1);
    ASSERT_EQ(replies.size(), 1u);
    // Built from a pointer and a length, the reader starts at the type byte, so that byte is read
    // first. The fields must be read in the order they were written, since nothing in the packet
    // names them.
    packet_reader r(replies[0].bytes.data(), (int)replies[0].bytes.size());
    EXPECT_EQ(r.get_ubyte(), 0xE1);
    EXPECT_EQ(r.get_ubyte(), 46);
    EXPECT_EQ(r.get_ubyte(), 46);
    char text[64];
    r.get_string(text, sizeof(text));
    EXPECT_STREQ(text, "Friday game");
    r.get_string(text, sizeof(text));
    EXPECT_STREQ(text, "m01.cv2");
    r.get_string(text, sizeof(text));
    EXPECT_STREQ(text, "First Light");
    EXPECT_EQ(r.get_ubyte(), 9);
    // The top four bits hold the connection speed: 3 << 12 is 0x3000. 0x8 is the forming state and
    // 0x1 the coop type.
    EXPECT_EQ(r.get_ushort(), 0x3000 | 0x8 | 0x1);
    EXPECT_FALSE(r.failed());
    // Nothing may be left over: a field added to the reply without a matching change in this test
    // fails here.
    EXPECT_EQ(r.remaining(), 0);
}

TEST_F(FindGames, ReplyFlagsFollowTypeStatePasswordStandaloneAndCampaign)
{
    // One row sets the netgame, the server password and the speed, and gives the exact 16-bit word
    // expected. Whole words are compared, so a stray extra bit fails as surely as a missing one.
    struct Case {
        const char *what;
        uint type_flags;
        int state;
        int mode;
        bool standalone;
        bool players;
        const char *std_password;
        int campaign_mode;
        int speed;
        ushort flags;
    };
    // The low three bits give the type: 0x1 coop, 0x2 team, 0x4 dogfight, with team winning over
    // dogfight. State 1 adds 0x8, states 2, 7 and 10 add 0x10, 6 and 8 add 0x20, 5 adds 0x40 and 3
    // adds 0x80. Above them are 0x100 for a password, 0x200 for standalone and 0x400 for a
    // campaign. An empty standalone server with a password in state 1 gives 0x1 + 0x8 + 0x100 +
    // 0x200 = 0x309.
    const Case cases[] = {
        {"coop forming", NG_TYPE_COOP, 1, NETGAME_MODE_OPEN, false, true, "", 0, 0, 0x0009},
        {"no type flags is coop", 0, 2, NETGAME_MODE_OPEN, false, true, "", 0, 0, 0x0011},
        {"team game 0x2 in mission", 0x2, 3, NETGAME_MODE_OPEN, false, true, "", 0, 0, 0x0082},
        {"team game 0x4 paused", 0x4, 5, NETGAME_MODE_OPEN, false, true, "", 0, 0, 0x0042},
        {"team dogfight is team", 0x4 | NG_TYPE_DOGFIGHT, 6, NETGAME_MODE_OPEN, false, true, "", 0, 0, 0x0022},
        {"dogfight end of game", NG_TYPE_DOGFIGHT, 8, NETGAME_MODE_OPEN, false, true, "", 0, 0, 0x0024},
        {"mission sync", NG_TYPE_COOP, 7, NETGAME_MODE_OPEN, false, true, "", 0, 0, 0x0011},
        {"host setup", NG_TYPE_COOP, 10, NETGAME_MODE_OPEN, false, true, "", 0, 0, 0x0011},
        {"no state bit for 0, 4 and 9 (0)", NG_TYPE_COOP, 0, NETGAME_MODE_OPEN, false, true, "", 0, 0, 0x0001},
        {"no state bit for 0, 4 and 9 (4)", NG_TYPE_COOP, 4, NETGAME_MODE_OPEN, false, true, "", 0, 0, 0x0001},
        {"no state bit for 0, 4 and 9 (9)", NG_TYPE_COOP, 9, NETGAME_MODE_OPEN, false, true, "", 0, 0, 0x0001},
        {"password mode", NG_TYPE_COOP, 1, NETGAME_MODE_PASSWORD, false, true, "", 0, 0, 0x0109},
        {"standalone with players", NG_TYPE_COOP, 1, NETGAME_MODE_OPEN, true, true, "secret", 0, 0, 0x0209},
        {"empty standalone with password", NG_TYPE_COOP, 1, NETGAME_MODE_OPEN, true, false, "secret", 0, 0, 0x0309},
        {"empty standalone without password", NG_TYPE_COOP, 1, NETGAME_MODE_OPEN, true, false, "", 0, 0, 0x0209},
        {"server password on a hosted game", NG_TYPE_COOP, 1, NETGAME_MODE_OPEN, false, false, "secret", 0, 0, 0x0009},
        {"campaign", NG_TYPE_COOP, 2, NETGAME_MODE_OPEN, false, true, "", 1, 0, 0x0411},
        {"fast connection", NG_TYPE_COOP, 1, NETGAME_MODE_OPEN, false, true, "", 0, 4, 0x4009},
        {"unknown connection speed", NG_TYPE_COOP, 1, NETGAME_MODE_OPEN, false, true, "", 0, -1, 0x0009},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // All slots are wiped before become(), which writes the id and address of slot 0. The
        // other way round would erase them, and without the wipe a player added for one row would
        // make the next row's empty server look occupied.
        for (net_player &np : net_players) {
            np = net_player();
        }
        become(NetRole::SERVER);
        if (c.standalone) {
            // The rows after a standalone one expect the bit to be gone again, and nothing in this
            // loop clears it; that is left to become().
            game_mode |= GM_STANDALONE_SERVER;
        } else {
            net_players[0].flags |= NPF_HOST;
        }
        // The row decides whether a second player is connected. That matters for the server
        // password, which sets 0x100 only while a standalone server is empty: the same password
        // gives 0x309 without players and 0x209 with one.
        if (c.players) {
            add_player(1, 5);
        }
        netgame.type_flags = c.type_flags;
        netgame.state = c.state;
        netgame.mode = c.mode;
        netgame.campaign_mode = c.campaign_mode;
        std::strcpy(network_settings.server_password, c.std_password);
        // A speed of n from 0 up lands in the top four bits, so 4 becomes 0x4000. The row with -1
        // expects those bits to be clear, where shifting the value as it stands would set all of
        // them.
        Multi_connection_speed = c.speed;
        EXPECT_EQ(multi_game_info_flags(), c.flags);
    }
}

TEST_F(FindGames, FreshStandaloneServerAnswersInTheFormingState)
{
    // A standalone server clears its netgame: the mission player count is 0.
    become(NetRole::SERVER);
    game_mode |= GM_STANDALONE_SERVER;
    netgame.max_players = 0;
    netgame.state = NETGAME_STATE_FORMING;
    Multi_connection_speed = 0;
    receive(test_address(9), Bytes{0xE2});
    const auto replies = sent_of(0xE1);
    ASSERT_EQ(replies.size(), 1u);
    const Bytes &b = replies[0].bytes;
    // The reply ends in three bytes of fixed size, the player count and then the flags with the
    // low byte first, so they can be read from the back without stepping over the three strings.
    // 0x209 is standalone 0x200, forming 0x8 and coop 0x1.
    EXPECT_EQ(b[b.size() - 3], 0) << "no players";
    EXPECT_EQ(b[b.size() - 2] | b[b.size() - 1] << 8, 0x209);
}

TEST_F(FindGames, RefreshQueriesEveryKnownServerAndBroadcastsOnlyWhenAllowed)
{
    server_item ring[3];
    for (int i = 0; i < 3; i++) {
        // Links the three items into a closed ring: item 0 has next 1 and prev 2, and item 2 leads
        // back to 0. A walk has to stop when it meets its starting item, as there is no null at
        // the end.
        ring[i].next = &ring[(i + 1) % 3];
        ring[i].prev = &ring[(i + 2) % 3];
        ring[i].server_addr = test_address(20 + i, 7000 + i);
    }
    become(NetRole::CLIENT);
    for (int option : {0, 0x4}) {
        SCOPED_TRACE(option);
        transport_->clear();
        // Bit 0x4 of the local options allows the broadcast. The recorded queries must be the same
        // three with and without it, in ring order starting from the list head.
        Player->multi_local_options[0] = option;
        Multi_join_server_list = &ring[0];
        broadcast_game_query();
        const auto queries = sent_of(0xE2);
        ASSERT_EQ(queries.size(), 3u) << "the ring is queried either way";
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(queries[i].bytes, (Bytes{0xE2}));
            EXPECT_TRUE(tsnet_addr_equal(&queries[i].to, &ring[i].server_addr));
            EXPECT_EQ(queries[i].to.port, 7000 + i);
        }
    }
    Multi_join_server_list = nullptr;
    transport_->clear();
    // A null address and an empty list must both send nothing. The option is still 0x4 from the
    // last pass, so the empty record also shows that a broadcast does not appear among the
    // transport's sent datagrams.
    send_game_query(nullptr);
    broadcast_game_query();
    EXPECT_TRUE(transport_->sent().empty());
}

// The broadcast over the real socket layer goes to the game port: the
// broadcasting machine hears it itself, from its own address, and does not
// answer it; without the local option nothing goes out.
TEST_F(FindGames, BroadcastQueryGoesToTheGamePortAndItsOwnEchoIsNotAnswered)
{
    testutil::NetWorld world;
    testutil::NetEndpoint &self = world.add(2);
    testutil::NetEndpoint::Use use(self);
    // The role is set directly and not through become(), which would create a RecordingTransport;
    // this test needs the real socket layer.
    role_.reset(new NetRole(NetRole::SERVER));
    net_players[0].player_id = 100;
    net_players[0].addr = self.address();
    // The state and the limit are ones in which a server does answer, so the silence checked at
    // the end can only come from the sender being this machine.
    netgame.state = NETGAME_STATE_FORMING;
    netgame.max_players = 4;
    // Pumps the socket layer up to 50 times until a datagram arrives, and reports whether it is
    // the bare one-byte query. The length is tested first, so the buffer is not looked at when
    // nothing came. On success the sender is left in from, which the checks below use.
    auto echo = [&](net_addr *from) {
        ubyte buffer[TSNET_MAX_DATAGRAM];
        int got = 0;
        for (int i = 0; i < 50 && got <= 0; i++) {
            TSNET_TOP_LAYER_PROCESS();
            got = tsnet_read_unreliable(buffer, from);
        }
        return got == 1 && buffer[0] == 0xE2;
    };
    net_addr from;
    Player->multi_local_options[0] = 0;
    // The run without the option comes first, while nothing has been broadcast yet, so no earlier
    // echo can be mistaken for its own.
    broadcast_game_query();
    EXPECT_FALSE(echo(&from));

    Player->multi_local_options[0] = 0x4;
    broadcast_game_query();
    ASSERT_TRUE(echo(&from));
    const net_addr own = self.address();
    EXPECT_TRUE(tsnet_addr_equal(&from, &own));
    EXPECT_EQ(from.port, self.port());

    // Through the walk: no answer comes back to this machine.
    const ubyte query[] = {0xE2};
    multi_process_packet_buffer(query, 1, &from, 0);
    EXPECT_FALSE(echo(&from));
}

// A server's network step over the real socket layer answers a stranger's
// query and description request straight away.
TEST_F(FindGames, NetworkStepAnswersAStrangersQueryOverLoopback)
{
    testutil::NetWorld world;
    testutil::NetEndpoint &self = world.add(2);
    testutil::NetEndpoint::Use use(self);
    // The network step has to run on the clock of the simulated world, which is a local of this
    // test. The fixture's clock is put back on the last line, before the world is destroyed.
    net_clock_set(&world.clock());
    testutil::RawUdp stranger(3);
    // The protocol of the network settings, as the multiplayer start-up sets it.
    network_settings.protocol = NET_TCP;
    role_.reset(new NetRole(NetRole::SERVER));
    net_players[0].player_id = 100;
    net_players[0].addr = self.address();
    net_players[0].flags |= NPF_NETWORKING;
    std::strcpy(netgame.name, "Loopback game");
    netgame.state = NETGAME_STATE_BRIEFING;
    netgame.max_players = 4;
    std::strcpy(netgame.mission_name, "hold.cv2");
    std::strcpy(Mission_info.description, "Hold the line.");

    // On the wire a byte comes before the packets, here 0. Two packets follow in the one datagram:
    // the query, then the description request with its kind byte 0. The server must step over the
    // first by its exact length to find the second.
    stranger.send_to(self.address(), Bytes{0, 0xE2, 0xE8, 0});
    Bytes reply;
    Bytes description;
    // The two answers come as separate datagrams in either order, so frames are run until both
    // have been seen, with 200 as the bound. The type is at index 1, behind the leading byte.
    for (int i = 0; i < 200 && (reply.empty() || description.empty()); i++) {
        multi_frame();
        Bytes got = stranger.receive(5);
        if (got.size() > 1 && got[1] == 0xE1) {
            reply = got;
        } else if (got.size() > 1 && got[1] == 0xE8) {
            description = got;
        }
    }
    ASSERT_FALSE(reply.empty());
    // Skips the leading byte, which is not part of the packet; the three reads that follow step
    // over the type and the two version bytes.
    packet_reader r(reply.data() + 1, (int)reply.size() - 1);
    r.get_ubyte();
    r.get_ubyte();
    r.get_ubyte();
    char text[64];
    r.get_string(text, sizeof(text));
    EXPECT_STREQ(text, "Loopback game");
    ASSERT_FALSE(description.empty());
    // The description is the last thing in the packet and has no terminator after it, so its 14
    // characters are the final 14 bytes.
    const std::string tail(description.end() - 14, description.end());
    EXPECT_EQ(tail, "Hold the line.");
    net_clock_set(&clock_);
}

TEST_F(FindGames, ReplyOfAnotherVersionOrMalformedIsConsumedWhole)
{
    become(NetRole::CLIENT);
    net_players[0].flags &= ~NPF_CONNECTED;
    // 46 is the version the server's own replies carry in this test file, and 45 is a different
    // one. Both must be consumed to the last byte, because the receive walk finds the next packet
    // by adding bytes_processed.
    for (int version : {46, 45}) {
        ubyte data[MAX_PACKET_SIZE];
        packet_writer w(data, sizeof(data));
        w.put_header(0xE1);
        w.put_ubyte((ubyte)version);
        w.put_ubyte(46);
        w.put_string("game");
        w.put_string("m.cv2");
        w.put_string("title");
        w.put_ubyte(2);
        w.put_ushort(0x9);
        packet_header_info hinfo;
        hinfo.buffer_end = data + w.length();
        // The handler is called directly, without the receive walk, so only buffer_end is filled
        // in. It must be set, as it is the limit up to which the handler may read.
        process_game_info_reply(data, &hinfo);
        EXPECT_EQ(hinfo.bytes_processed, w.length());
        EXPECT_EQ(hinfo.malformed, 0);
    }
}

// ---------------------------------------------------------------------------
// Mission descriptions.

TEST_F(FindGames, DescriptionRequestIsAnsweredByTheServerCutTo502Characters)
{
    // As long as the description field holds, longer than the packet takes.
    std::memset(Mission_info.description, 'd', MISSION_DESC_LENGTH - 1);
    Mission_info.description[MISSION_DESC_LENGTH - 1] = '\0';
    for (NetRole::Role role : {NetRole::CLIENT, NetRole::SERVER}) {
        SCOPED_TRACE(NetRole::name(role));
        become(role);
        if (role == NetRole::CLIENT) {
            add_player(1, 2, NPF_SERVER);
        }
        transport_->clear();
        const net_addr asker = test_address(9, 6100);
        // A mission is named before the client is asked too, so its silence comes from its role
        // and not from having no mission.
        std::strcpy(netgame.mission_name, "dust.cv2");
        receive(asker, Bytes{0xE8, 0});
        if (role == NetRole::CLIENT) {
            EXPECT_TRUE(sent_of(0xE8).empty());
            continue;
        }
        // Before a mission is chosen the last header read describes
        // nothing: the answer is empty.
        for (const char *mission : {"", "dust.cv2"}) {
            SCOPED_TRACE(mission);
            std::strcpy(netgame.mission_name, mission);
            transport_->clear();
            receive(asker, Bytes{0xE8, 0});
            const auto answers = sent_of(0xE8);
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_TRUE(tsnet_addr_equal(&answers[0].to, &asker));
            packet_reader r(answers[0].bytes.data(), (int)answers[0].bytes.size());
            r.get_ubyte();
            // The second byte tells the two directions apart: 0 is the request and 1 the answer.
            EXPECT_EQ(r.get_ubyte(), 1);
            char text[600];
            r.get_string(text, sizeof(text));
            // The local buffer of 600 is larger than the text, so the cut to 502 characters seen
            // here was made by the sender and not by this read.
            EXPECT_EQ(std::string(text), mission[0] ? std::string(502, 'd') : std::string());
            EXPECT_EQ(r.remaining(), 0);
        }
    }
    // Null sends nothing.
    transport_->clear();
    send_game_info(nullptr, 1);
    EXPECT_TRUE(transport_->sent().empty());
}

// ---------------------------------------------------------------------------
// The standalone server's lists.

// Every packet of the reliable messages the server sent to the socket, split
// by their handlers' lengths on the host.
std::vector<Bytes> list_packets(const std::vector<RecordingTransport::Sent> &sent, int socket)
{
    std::vector<Bytes> packets;
    for (const RecordingTransport::Sent &s : sent) {
        if (!s.reliable || s.socket != socket) {
            continue;
        }
        size_t at = 0;
        while (at < s.bytes.size()) {
            packet_header_info hinfo;
            hinfo.buffer_end = s.bytes.data() + s.bytes.size();
            // Given the header info, this reader starts behind the type byte, so the first read is
            // the list kind. Its offset still counts from the type byte, which is why it can serve
            // as the whole packet's length below.
            packet_reader r(s.bytes.data() + at, &hinfo);
            // Measure the packet: kind, entries up to the end marker.
            const int kind = r.get_ubyte();
            // A 0 byte announces another entry and any other value ends the list. A mission entry,
            // kind 1, is five bytes longer than a campaign entry, so the kind must be known to
            // find the next marker.
            while (r.get_ubyte() == 0) {
                char name[64];
                r.get_string(name, sizeof(name));
                r.get_string(name, sizeof(name));
                r.get_int();
                r.get_ubyte();
                if (kind == 1) {
                    r.get_int();
                    r.get_ubyte();
                }
            }
            // An offset that does not advance would keep the outer loop on the same packet
            // forever, so the walk stops and returns the packets split so far.
            if (r.failed() || r.offset() <= 0) {
                ADD_FAILURE() << "unreadable list packet";
                return packets;
            }
            packets.emplace_back(s.bytes.begin() + (long)at, s.bytes.begin() + (long)at + r.offset());
            at += (size_t)r.offset();
        }
    }
    return packets;
}

// Writes the first n entries and the count, and leaves entries beyond n as they were, so n of 0
// empties the list only through its count. The list must have room for n entries.
void fill_list(multi_create_info *list, int *count, int n, const std::string &prefix)
{
    *count = n;
    for (int i = 0; i < n; i++) {
        multi_create_info &e = list[i];
        e = multi_create_info();
        // Names of the full 31 characters, file names with their list's
        // extension.
        const std::string number = prefix + std::to_string(1000 + i);
        const std::string ext = prefix == "c" ? ".cc2" : ".cv2";
        // Cut to 27 characters and then given the 4 of the extension, which makes exactly 31:
        // m1000_long_mission_file_nam and .cv2. The number is at the front, so the cut cannot make
        // two names equal.
        const std::string file = (number + "_long_mission_file_name").substr(0, MULTI_CREATE_NAME_LEN - 4) + ext;
        const std::string name = (number + " A mission name of full length").substr(0, MULTI_CREATE_NAME_LEN);
        std::memcpy(e.filename, file.c_str(), file.size() + 1);
        std::memcpy(e.name, name.c_str(), name.size() + 1);
        e.flags = 0x2 | 0x8;
        e.respawn = i;
        // Runs through 1 to 12 and starts again, while the status below alternates between 0 and
        // 1, so entries that arrive shifted or swapped show up in the comparison.
        e.max_players = (ubyte)(i % 12 + 1);
        e.valid_status = (ubyte)(i % 2);
    }
}

TEST_F(FindGames, ListsCrossPacketsWithinTheLimitAndAllEntriesArrive)
{
    struct Case {
        int missions;
        int campaigns;
    };
    // 200 and 200 fill both lists, {0, 0} tests empty ones, 6 is the most full-length missions one
    // packet holds, and 7 needs a second packet.
    for (const Case &c : {Case{200, 200}, Case{0, 0}, Case{6, 0}, Case{0, 1}, Case{7, 3}}) {
        SCOPED_TRACE(std::to_string(c.missions) + " missions, " + std::to_string(c.campaigns) + " campaigns");
        for (net_player &np : net_players) {
            np = net_player();
        }
        become(NetRole::SERVER);
        game_mode |= GM_STANDALONE_SERVER;
        net_player &host = add_player(1, 5, NPF_HOST);
        fill_list(Multi_create_mission_list, &Multi_create_mission_count, c.missions, "m");
        fill_list(Multi_create_campaign_list, &Multi_create_campaign_count, c.campaigns, "c");
        // The same global arrays serve as the server's lists and, after the role change, as the
        // host's. The originals have to be copied now, as multi_create_reset() and the incoming
        // entries replace them.
        std::vector<multi_create_info> missions(Multi_create_mission_list, Multi_create_mission_list + c.missions);
        std::vector<multi_create_info> campaigns(Multi_create_campaign_list,
                                                 Multi_create_campaign_list + c.campaigns);
        // With no missions fill_list() writes no entry, and this reads the one left in slot 0 by
        // the case before. A case with missions therefore has to come ahead of such a case.
        ASSERT_EQ(std::strlen(Multi_create_mission_list[0].filename), 31u);

        transport_->clear();
        receive(host.addr, Bytes{0xB5});
        multi_flush_send_buffers();
        const std::vector<Bytes> packets = list_packets(transport_->sent(), host.reliable_socket);
        ASSERT_FALSE(packets.empty());
        int mission_packets = 0;
        bool campaigns_started = false;
        for (const Bytes &p : packets) {
            EXPECT_LE(p.size(), (size_t)MAX_PACKET_SIZE);
            EXPECT_EQ(p[0], 0xB6);
            EXPECT_EQ(p.back(), 1) << "closed by its end marker";
            if (p[1] == 1) {
                EXPECT_FALSE(campaigns_started) << "missions come first";
                mission_packets++;
            } else {
                EXPECT_EQ(p[1], 2);
                campaigns_started = true;
            }
        }
        EXPECT_TRUE(campaigns_started) << "an empty campaign list still sends its packet";
        if (c.missions == 0) {
            EXPECT_EQ(packets[0], (Bytes{0xB6, 1, 1}));
        }
        if (c.missions == 200) {
            // At 81 bytes an entry, 6 fit into a packet, so 200 missions take 34 packets.
            EXPECT_GT(mission_packets, 1);
        }

        // The host receives the same reliable messages into its empty lists.
        std::vector<Bytes> messages;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (s.reliable && s.socket == host.reliable_socket) {
                messages.push_back(s.bytes);
            }
        }
        become(NetRole::CLIENT);
        game_mode &= ~GM_STANDALONE_SERVER;
        net_player &server = add_player(1, 1, NPF_SERVER);
        // add_player() gave this slot port 4001. It must have the address in netgame.server_addr,
        // since lists are taken only from the client's server.
        server.addr = test_address(1);
        multi_create_reset();
        // A client hears its server on the reliable socket of its own slot, so this number must
        // match the one the messages are injected on.
        net_players[0].reliable_socket = 3;
        for (const Bytes &m : messages) {
            transport_->inject_reliable(3, m);
        }
        multi_receive_packets();
        ASSERT_EQ(Multi_create_mission_count, c.missions);
        ASSERT_EQ(Multi_create_campaign_count, c.campaigns);
        for (int i = 0; i < c.missions; i++) {
            const multi_create_info &got = Multi_create_mission_list[i];
            EXPECT_STREQ(got.filename, missions[i].filename);
            EXPECT_STREQ(got.name, missions[i].name);
            EXPECT_EQ(got.flags, missions[i].flags);
            EXPECT_EQ(got.respawn, missions[i].respawn);
            EXPECT_EQ(got.max_players, missions[i].max_players);
            EXPECT_EQ(got.valid_status, missions[i].valid_status);
        }
        for (int i = 0; i < c.campaigns; i++) {
            EXPECT_STREQ(Multi_create_campaign_list[i].filename, campaigns[i].filename);
            // The lists were filled with respawn equal to the index, but campaign entries do not
            // carry it, so it arrives as 0 for all of them.
            EXPECT_EQ(Multi_create_campaign_list[i].respawn, 0);
        }
        // A second copy finds the lists full at 200; the rest is read and
        // dropped, and what follows is still read.
        if (c.missions == 200) {
            // A one-byte ping is put right behind the last list packet. It is answered only if the
            // dropped entries were consumed to their exact length; one byte too many or too few
            // and the walk would miss it.
            messages.back().push_back(0xD5);
            transport_->clear();
            for (const Bytes &m : messages) {
                transport_->inject_reliable(3, m);
            }
            multi_receive_packets();
            EXPECT_EQ(Multi_create_mission_count, 200);
            EXPECT_EQ(Multi_create_campaign_count, 200);
            EXPECT_EQ(sent_of(0xD6).size(), 1u) << "the ping behind the lists was answered";
        }
    }
}

// The lists are the host's, from its own server: a server, whose lists they
// would replace, and a client hearing them from another sender leave their
// lists alone.
TEST_F(FindGames, ListRepliesAreTakenOnlyByAClientFromItsServer)
{
    become(NetRole::SERVER);
    net_player &host = add_player(1, 5, NPF_HOST);
    fill_list(Multi_create_mission_list, &Multi_create_mission_count, 3, "m");
    Multi_create_campaign_count = 0;
    transport_->clear();
    send_game_list_reply(&host);
    multi_flush_send_buffers();
    const std::vector<Bytes> packets = list_packets(transport_->sent(), host.reliable_socket);
    ASSERT_FALSE(packets.empty());

    // A server with two missions of its own hears a reply from a player.
    Multi_create_mission_count = 2;
    // The sender is a player the server knows, even its host, so the refusal rests on this machine
    // being a server and not on an unknown address.
    for (const Bytes &p : packets) {
        receive(host.addr, p);
    }
    EXPECT_EQ(Multi_create_mission_count, 2);

    // A client hears one from a stranger, then from its server.
    become(NetRole::CLIENT);
    net_player &server = add_player(1, 1, NPF_SERVER);
    server.addr = netgame.server_addr;
    multi_create_reset();
    // The stranger goes first, while the lists are empty, so an accepted packet would show as a
    // count other than 0. The same bytes are then accepted from the server, which shows that only
    // the sender made the difference.
    for (const Bytes &p : packets) {
        receive(test_address(9, 6100), p);
    }
    EXPECT_EQ(Multi_create_mission_count, 0);
    for (const Bytes &p : packets) {
        receive(netgame.server_addr, p);
    }
    EXPECT_EQ(Multi_create_mission_count, 3);
}

TEST_F(FindGames, ListPacketIsFilledToExactly512BytesAndNoFurther)
{
    // Six entries of 81 bytes (names of 31 characters) and one more: with a
    // last entry of 23 bytes the packet, kind and end marker included, is
    // exactly 512 bytes; one byte more and that entry starts a second packet.
    struct Case {
        const char *last_file;
        size_t first_packet;
        size_t packets;
    };
    // An entry is 19 bytes plus its two names: 81 with 31 + 31 characters, 23 with 2 + 2. So 2 + 6
    // * 81 + 23 + 1 = 512 fits. With "abc" it would be 513, so the first packet closes at 489
    // bytes and the seventh entry travels alone ahead of the campaign packet.
    for (const Case &c : {Case{"ab", 512, 2}, Case{"abc", 2 + 6 * 81 + 1, 3}}) {
        SCOPED_TRACE(c.last_file);
        for (net_player &np : net_players) {
            np = net_player();
        }
        become(NetRole::SERVER);
        net_player &host = add_player(1, 5, NPF_HOST);
        fill_list(Multi_create_mission_list, &Multi_create_mission_count, 7, "m");
        std::strcpy(Multi_create_mission_list[6].filename, c.last_file);
        std::strcpy(Multi_create_mission_list[6].name, "cd");
        Multi_create_campaign_count = 0;
        transport_->clear();
        send_game_list_reply(&host);
        multi_flush_send_buffers();
        const std::vector<Bytes> packets = list_packets(transport_->sent(), host.reliable_socket);
        ASSERT_EQ(packets.size(), c.packets) << "missions, then the empty campaign list";
        EXPECT_EQ(packets[0].size(), c.first_packet);
        EXPECT_EQ(packets.back(), (Bytes{0xB6, 2, 1}));
    }
}

TEST_F(FindGames, ListRequestFromAnUnknownSenderIsIgnored)
{
    become(NetRole::SERVER);
    fill_list(Multi_create_mission_list, &Multi_create_mission_count, 3, "m");
    packet_header_info hinfo;
    const ubyte request[] = {0xB5};
    hinfo.buffer_end = request + 1;
    // No slot has this id: become() gives slot 0 the id 100, and no other player is added. The
    // request must still count its one byte as read, or the walk could not move on to the next
    // packet.
    hinfo.id = 555;
    process_game_list_request(request, &hinfo);
    EXPECT_EQ(hinfo.bytes_processed, 1);
    multi_flush_send_buffers();
    EXPECT_TRUE(transport_->sent().empty());
}

}  // namespace
