// The mission start packets between the machines of one process: each
// sender's packet is caught by the recording transport and handed to the
// receiving machine's walk, the test switching this process between the
// server, a standalone server, the host and a client. Ships are real ships
// of the headless test world; the loadout moves run through the weapon
// loadout screen's own request and move code.

#include "network/multimsgs.h"
#include "network/multimsgs_start.h"

#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/gamemode.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "missionui/missionweaponchoice.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_packet.h"
#include "network/multiui.h"
#include "network/net_clock.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/mission_runner.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/packet_builder.h"
#include "support/pending_events.h"
#include "support/recording_transport.h"
#include "support/test_world.h"

#include "../missionui/loadout_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testutil::FakeNetClock;
using testutil::NetRole;
using testutil::RecordingTransport;
using testutil::ScopedNetLog;
using testutil::pending_events;
using testutil::test_address;
using Bytes = std::vector<ubyte>;
using Packet = testutil::PacketBuilder;

void no_event(int, int) {}
void no_state(int) {}
// With these empty handlers a test can set a state and post events without a screen opening. The
// events stay in the queue, where pending_events() reads them.
const gameseq_dispatch Quiet_dispatch = {no_event, no_event, no_event, no_state};

// The search goes on one character after each hit, so overlapping hits count as well: "aa" is
// found twice in "aaa".
int count_of(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        n++;
    }
    return n;
}

// One process plays every machine in turn: become() turns it into the sender, sent() fetches the
// packet's bytes, a second become() turns it into the receiver, and receive() hands the bytes
// over. What both sides must not share has to be reset in between, since the globals are the same.
class MultiStartBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_.reset(new testutil::SavedNetState());
        // Copied by hand next to the saved network state, since the packets write the mission's
        // file name, and put back in TearDown.
        std::strcpy(saved_mission_, Current_mission_filename);
        saved_sync_mode_ = multi_sync_mode;
        net_clock_set(&clock_);
        transport_.reset(new RecordingTransport());
        log_.reset(new ScopedNetLog());
        gameseq_init();
        gameseq_set_dispatch(&Quiet_dispatch);
        for (int i = 0; i < 4; i++) {
            saved_pilots_[i] = Players[i];
            // -1 stands for a pilot without a ship. Tests rely on it to show that an assignment
            // was not taken.
            Players[i].objnum = -1;
        }
        // Run before and after the test, so that nothing the start packets keep between two calls
        // passes from one test to the next.
        multi_start_level_init();
    }
    void TearDown() override
    {
        role_.reset();
        log_.reset();
        transport_.reset();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        net_clock_set(nullptr);
        for (int i = 0; i < 4; i++) {
            Players[i] = saved_pilots_[i];
        }
        saved_.reset();
        std::strcpy(Current_mission_filename, saved_mission_);
        multi_sync_mode = saved_sync_mode_;
        multi_start_level_init();
        multi_clear_state_timers();
    }

    // Roles of this machine (entry 0, id 100, socket 5): the server with
    // clients in entries 1 to 3, a standalone server whose host is entry 1,
    // the host under a standalone server (entry 1) or a plain client of a
    // server in entry 1. Entries 2 and 3 are further clients (ids 102, 103,
    // sockets 12, 13); entry i flies Players[i].
    enum Machine { SERVER, STANDALONE, HOST_CLIENT, CLIENT };
    void become(Machine m)
    {
        // The old role is given up before the records are wiped, and the new one is made after it,
        // so what it sets stays. Later flags of the own entry are added with |= for the same
        // reason.
        role_.reset();
        for (net_player &np : net_players) {
            np = net_player();
        }
        netgame = netgame_info();
        // The start packets belong to the mission sync, so each role begins there. A test that
        // needs another state sets it after this call.
        netgame.state = NETGAME_STATE_MISSION_SYNC;
        const bool server = m == SERVER || m == STANDALONE;
        role_.reset(new NetRole(server ? NetRole::SERVER : NetRole::CLIENT));
        if (m == STANDALONE) {
            game_mode |= GM_STANDALONE_SERVER;
        }
        net_player &self = net_players[0];
        self.flags |= (m == SERVER || m == HOST_CLIENT) ? NPF_HOST : 0;
        self.player_id = 100;
        self.reliable_socket = 5;
        self.pilot = &Players[0];
        // The server is at address 1 in whichever role this process plays. Entry 1 is at 5 as a
        // server's client and at 1 when it is the server itself.
        self.addr = test_address(server ? 1 : 2);
        netgame.server_addr = test_address(1);
        // Entry 1 is a plain client under SERVER, the host under STANDALONE, the server alone
        // under HOST_CLIENT, and server and host in one under CLIENT.
        uint one = 0;
        if (m == STANDALONE) {
            one = NPF_HOST;
        } else if (!server) {
            one = NPF_SERVER | (m == CLIENT ? NPF_HOST : 0);
        }
        add(1, server ? test_address(5) : test_address(1), one);
        add(2, test_address(6), 0);
        add(3, test_address(7), 0);
        // These two pointers have to agree with the flags given above, as the code under test may
        // go by either.
        netgame.server = server ? &self : &net_players[1];
        netgame.host = (m == SERVER || m == HOST_CLIENT) ? &self : &net_players[1];
        // The record of sent packets starts empty with each role. A packet wanted later must be
        // fetched with sent() before the next become(). The event queue is not emptied here; tests
        // call gameseq_init() for that.
        transport_->clear();
    }
    // The id and the socket follow from the index: entry 2 has id 102 and socket 12. The flags are
    // assigned, so nothing from before remains.
    net_player &add(int index, const net_addr &addr, uint flags)
    {
        net_player &np = net_players[index];
        np.flags = NPF_CONNECTED | flags;
        np.player_id = (short)(100 + index);
        np.reliable_socket = 10 + index;
        np.addr = addr;
        np.pilot = &Players[index];
        return np;
    }

    // The bytes arrive as one reliable message from entry `from`.
    void receive(int from, const Bytes &bytes)
    {
        // The address says who is speaking. The same bytes count as the host's or as another
        // client's depending on `from`, whatever id they hold inside.
        const net_addr addr = net_players[from].addr;
        multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &addr, 1);
    }
    // The packets of one type sent reliably on the socket (a server's
    // client's socket, or 5 for a client's own to its server), once the send
    // buffers were pushed out, each cut from its message.
    std::vector<Bytes> sent(int socket, ubyte type)
    {
        // Packets are collected in buffers and would not be in the record without this.
        multi_flush_send_buffers();
        std::vector<Bytes> out;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (!s.reliable || s.socket != socket) {
                continue;
            }
            // The messages hold whole packets one after another; this
            // test's packets are the first of each message or follow a
            // NETPLAYER_UPDATE, which is found by its end byte.
            size_t at = 0;
            while (at < s.bytes.size()) {
                const size_t len = packet_length(s.bytes, at);
                // A length of 0 means the packet does not read; stopping there also keeps the loop
                // from standing still.
                if (len == 0) {
                    break;
                }
                if (s.bytes[at] == type) {
                    out.emplace_back(s.bytes.begin() + (long)at, s.bytes.begin() + (long)(at + len));
                }
                at += len;
            }
        }
        return out;
    }
    // The length of the packet at `at` as its handler on this machine reads
    // it; 0 when it does not read.
    static size_t packet_length(const Bytes &bytes, size_t at)
    {
        // Only the types these tests look for, and the state update that
        // may come before them, are cut here.
        switch (bytes[at]) {
        case 0x01: {  // PLAYER_SHIP_ASSIGNMENT
            // A record has 13 bytes: the mark 0xFF, the id (2), the ship's signature (2), the
            // class (4) and the slot (4). A byte other than 0xFF ends the list, so two records
            // make 1 + 26 + 1 = 28 bytes. Without the end byte the result is 0.
            size_t p = at + 1;
            while (p < bytes.size() && bytes[p] == 0xFF) {
                p += 13;
            }
            return p < bytes.size() ? p + 1 - at : 0;
        }
        case 0xE4: {  // NETPLAYER_UPDATE
            // Here the mark in front of a record is 0 and a record has 16 bytes, so an update with
            // one player is 1 + 16 + 1 = 18 bytes long.
            size_t p = at + 1;
            while (p < bytes.size() && bytes[p] == 0) {
                p += 16;
            }
            return p < bytes.size() ? p + 1 - at : 0;
        }
        case 0x16: {  // WSS_UPDATE
            // The size stands in the packet itself. The top bit of the team byte marks a piece of
            // a larger block, which has two more numbers before the length: the header is 6 bytes
            // for a whole block and 14 for a piece.
            packet_reader r(bytes.data() + at, (int)(bytes.size() - at));
            r.get_ubyte();
            const int team = r.get_ubyte();
            if (team & 0x80) {
                r.get_int();
                r.get_int();
            }
            const int length = r.get_int();
            return r.failed() ? 0 : (size_t)(r.offset() + length);
        }
        default:
            // The rest of the message: one packet of this test's.
            return bytes.size() - at;
        }
    }
    // A machine acknowledges a start packet by changing the state of its own entry, so this is
    // where the tests look for it.
    int own_state() const { return net_players[0].state; }

    FakeNetClock clock_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<ScopedNetLog> log_;
    std::unique_ptr<NetRole> role_;

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
    player saved_pilots_[4];
    char saved_mission_[MISSION_FILENAME_LEN];
    int saved_sync_mode_ = MULTI_SYNC_NONE;
};

using MultiStartPackets = MultiStartBase;

// ---------------------------------------------------------------------------
// START_GAME_INFO

TEST_F(MultiStartPackets, TheHostsChoiceStartsTheSyncOnItsStandaloneServer)
{
    // A name is taken when it is a plain file name with the ending that fits its kind. Otherwise
    // the receiver ends up with an empty name, and the sync starts all the same. The post-briefing
    // sync carries no name, so "before" stays.
    struct Case {
        const char *what;
        int sync_mode;
        bool campaign;
        const char *name;
        const char *mission;   // the mission file the server takes (null: the campaign's)
        const char *campaign_name;
        int expect_mode;
    } cases[] = {
        {"a mission", 0, false, "mp-convoy.cv2", "mp-convoy.cv2", "", MULTI_SYNC_PRE_BRIEFING},
        {"a campaign", 0, true, "mp-convoy.cc2", nullptr, "mp-convoy.cc2", MULTI_SYNC_PRE_BRIEFING},
        {"the post-briefing sync", 1, false, "", "before", "", MULTI_SYNC_POST_BRIEFING},
        {"a mission in another folder", 0, false, "../mp-convoy.cv2", "", "", MULTI_SYNC_PRE_BRIEFING},
        {"a mission with a folder", 0, false, "missions/mp-convoy.cv2", "", "", MULTI_SYNC_PRE_BRIEFING},
        {"a mission behind a drive mark", 0, false, "c:mp-convoy.cv2", "", "", MULTI_SYNC_PRE_BRIEFING},
        {"a mission with a back slash", 0, false, "a\\mp-convoy.cv2", "", "", MULTI_SYNC_PRE_BRIEFING},
        {"a campaign named as a mission", 0, false, "mp-convoy.cc2", "", "", MULTI_SYNC_PRE_BRIEFING},
        {"a mission named as a campaign", 0, true, "mp-convoy.cv2", nullptr, "", MULTI_SYNC_PRE_BRIEFING},
        {"a name of 32 characters", 0, true, "abcdefghijklmnopqrstuvwxyzab.cc2", nullptr, "", MULTI_SYNC_PRE_BRIEFING},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The host under the standalone server sends its choice.
        become(HOST_CLIENT);
        // This bit decides on the sending side whether the mission or the campaign name goes out,
        // so both are filled with the same text below.
        game_mode = c.campaign ? (game_mode | GM_CAMPAIGN_MODE) : (game_mode & ~GM_CAMPAIGN_MODE);
        // The mission file name has room for 31 characters; the campaign
        // name for one more, which the receiver must refuse.
        std::snprintf(Current_mission_filename, sizeof(Current_mission_filename), "%s", c.name);
        std::snprintf(netgame.campaign_name, sizeof(netgame.campaign_name), "%s", c.name);
        multi_send_start_game_info(c.sync_mode, 1);
        const std::vector<Bytes> out = sent(5, 0x11);
        ASSERT_EQ(out.size(), 1u);

        become(STANDALONE);
        std::strcpy(Current_mission_filename, "before");
        // Set on purpose before a single mission arrives, so that the check further down shows the
        // bit being cleared.
        game_mode |= GM_CAMPAIGN_MODE;
        // Empties the event queue, so that the one event expected is the one this packet posted.
        gameseq_init();
        multi_sync_mode = MULTI_SYNC_NONE;
        receive(1, out[0]);
        EXPECT_EQ(pending_events(), std::vector<int>{GS_EVENT_MULTI_MISSION_SYNC});
        EXPECT_EQ(multi_sync_mode, c.expect_mode);
        // The campaign cases have null here and name no mission file, so there is nothing to
        // compare.
        if (c.mission) {
            EXPECT_STREQ(Current_mission_filename, c.mission);
        }
        if (c.sync_mode == 0 && !c.campaign) {
            EXPECT_STREQ(netgame.mission_name, c.mission);
            EXPECT_FALSE(game_is_campaign_mode()) << "a single mission";
        }
        if (c.campaign) {
            EXPECT_STREQ(netgame.campaign_name, c.campaign_name);
        }
    }
}

TEST_F(MultiStartPackets, OnlyTheHostChoosesTheMission)
{
    // Built by hand, with sync mode 0, one byte and the name. In the post-briefing mode the packet
    // ends after the mode.
    const Bytes choice = Packet(0x11).i32(0).u8(0).str("mp-border.cv2").bytes();
    become(STANDALONE);
    std::strcpy(Current_mission_filename, "mp-convoy.cv2");
    // Entry 2 is a plain client of the standalone server, so its choice is logged and dropped,
    // with neither an event nor a new mission name.
    receive(2, choice);
    EXPECT_TRUE(pending_events().empty());
    EXPECT_STREQ(Current_mission_filename, "mp-convoy.cv2");
    EXPECT_EQ(count_of(log_->contents(), "START_GAME_INFO from player 102, who is not the host, ignored"), 1);

    // A team game's teams are locked as the sync starts.
    netgame.type_flags = NG_TYPE_TEAM;
    receive(1, choice);
    EXPECT_EQ(pending_events(), std::vector<int>{GS_EVENT_MULTI_MISSION_SYNC});
    EXPECT_STREQ(Current_mission_filename, "mp-border.cv2");
    // A player who is neither the server nor the sender is looked at, to show that the lock
    // reaches the others.
    EXPECT_TRUE(net_players[2].flags & NPF_TEAM_LOCKED);

    // A client is never told.
    become(CLIENT);
    receive(1, choice);
    // become() left the queue alone, so the one event is still that of the host's choice above. A
    // second one would mean that the client had acted on the packet.
    EXPECT_TRUE(pending_events().size() == 1u) << "nothing more was posted";
}

// ---------------------------------------------------------------------------
// LOAD_MISSION_NOW

TEST_F(MultiStartPackets, TheLoadOrderNamesTheNetgamesMission)
{
    become(SERVER);
    std::strcpy(netgame.mission_name, "mp-convoy.cv2");
    // A null receiver means every client, here sockets 11 to 13; a player given by pointer gets it
    // alone, as below.
    send_load_mission_now(nullptr);
    const Bytes order = Packet(0x08).str("mp-convoy.cv2").bytes();
    for (int socket : {11, 12, 13}) {
        EXPECT_EQ(sent(socket, 0x08), std::vector<Bytes>{order}) << socket;
    }
    transport_->clear();
    send_load_mission_now(&net_players[2]);
    EXPECT_EQ(sent(12, 0x08).size(), 1u);
    EXPECT_TRUE(sent(11, 0x08).empty());
    // One line per order, not one per receiver: the first went to three clients and the second to
    // one.
    EXPECT_EQ(count_of(log_->contents(), "Sending LOAD_MISSION_NOW"), 2);
}

TEST_F(MultiStartPackets, ALoadOrderThatIsNotAMissionFileLeavesTheGame)
{
    // Catches the request to quit as a text, so the test sees that the client wants to leave
    // without its game being ended.
    testutil::NetworkRecorder recorder;
    // A folder in front, the campaign ending, no ending and no name at all are refused alike.
    for (const char *name : {"../mp-convoy.cv2", "mp-convoy.cc2", "x/mp-convoy.cv2", "mp-convoy", ""}) {
        SCOPED_TRACE(name);
        become(CLIENT);
        // Set again for each name, because the order counts in this state alone; the last part of
        // the test shows it ignored during play.
        gameseq_set_state(GS_STATE_MULTI_MISSION_SYNC, 1);
        std::strcpy(Current_mission_filename, "before.cv2");
        recorder.clear();
        receive(1, Packet(0x08).str(name).bytes());
        EXPECT_STREQ(Current_mission_filename, "before.cv2");
        // The comparison of the whole list also shows that the client asks to leave once and makes
        // no other recorded call.
        EXPECT_EQ(recorder.calls(), std::vector<std::string>{"request_quit 0 -1 3 -1"})
            << "as for a mission that fails to load";
    }
    // Outside the mission sync nothing loads and nobody leaves.
    become(CLIENT);
    gameseq_set_state(GS_STATE_GAME_PLAY, 1);
    recorder.clear();
    receive(1, Packet(0x08).str("mp-convoy.cv2").bytes());
    EXPECT_STREQ(Current_mission_filename, "before.cv2");
    EXPECT_TRUE(recorder.calls().empty());
}

// ---------------------------------------------------------------------------
// The load order on a client loads our cooperative mission through the
// game's own mission start.

// The states this client reported to its server, in order (reliably or,
// once a mission runs here, in datagrams).
std::vector<int> reported_states(const RecordingTransport &transport)
{
    // Reads the messages as they are, so the caller has to flush first. Both reliable messages and
    // datagrams are taken, in sending order.
    std::vector<int> out;
    for (const RecordingTransport::Sent &s : transport.sent()) {
        // An update with one player is 18 bytes: the type, a 0, the id (2), the state (4), the
        // rest of the record and the end byte. The state is therefore at offset 4, and the
        // condition keeps the reads inside the message. Anything else ends this message.
        for (size_t at = 0; at + 16 < s.bytes.size();) {
            if (s.bytes[at] != 0xE4 || s.bytes[at + 1] != 0) {
                break;
            }
            packet_reader r(s.bytes.data() + at + 4, 4);
            out.push_back(r.get_int());
            at += 1 + 16 + 1;
        }
    }
    return out;
}

TEST(MultiStartLoad, TheLoadOrderLoadsTheMissionAndIsReported)
{
    // Declared first so that it is destroyed last, after the role and the mission runner have
    // finished with the globals it puts back.
    testutil::SavedNetState saved;
    testutil::NetRole role(testutil::NetRole::CLIENT);
    FakeNetClock clock;
    net_clock_set(&clock);
    netgame.type_flags = NG_TYPE_COOP;
    missionrunner::MissionRunner runner;
    runner.use_bundled_data();
    runner.set_multiplayer(true);
    // The mission is loaded once by the runner, so that there is a world to lose a ship from. The
    // client's network entries are filled in after it.
    ASSERT_TRUE(runner.start("mp-convoy.cv2")) << runner.report_text();
    net_player &self = net_players[0];
    self.flags |= NPF_CONNECTED;
    self.player_id = 100;
    self.reliable_socket = 5;
    net_player &server = net_players[1];
    server.flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
    server.player_id = 101;
    server.reliable_socket = 11;
    server.addr = test_address(1);
    netgame.server_addr = server.addr;
    netgame.server = &server;
    // The first load of this sync; a ship gone since shows the reload.
    multi_sync_set_mission_loaded(0);
    const int alpha2 = runner.ship_objnum("Alpha 2");
    ASSERT_GE(alpha2, 0);
    obj_delete(alpha2);
    ASSERT_LT(runner.ship_objnum("Alpha 2"), 0);
    gameseq_init();
    // From here on the state is set by hand and no screen runs; the order itself has to do the
    // loading.
    gameseq_set_dispatch(&Quiet_dispatch);
    gameseq_set_state(GS_STATE_MULTI_MISSION_SYNC, 1);

    // Created after the runner's own start, so that it holds just what this order makes the client
    // send.
    RecordingTransport transport;
    const Bytes order = Packet(0x08).str("mp-convoy.cv2").bytes();
    multi_process_packet_buffer(order.data(), (int)order.size(), &server.addr, 1);
    multi_flush_send_buffers();
    EXPECT_GE(runner.ship_objnum("Alpha 2"), 0) << "the mission was loaded again";
    EXPECT_STREQ(Current_mission_filename, "mp-convoy.cv2");
    EXPECT_STREQ(netgame.mission_name, "mp-convoy.cv2");
    EXPECT_TRUE(self.flags & NPF_MISSION_OK);
    EXPECT_EQ(self.state, NETPLAYER_STATE_MISSION_LOADED);
    // The loading state has to go out before the loaded one, which tells the server that the
    // client is busy and not silent.
    EXPECT_EQ(reported_states(transport),
              (std::vector<int>{NETPLAYER_STATE_MISSION_LOADING, NETPLAYER_STATE_MISSION_LOADED}));

    // A second order in the same sync keeps the name but loads nothing
    // (once the sync screen keeps the loaded mark).
    if (multi_sync_mission_loaded()) {
        // The ship is removed again and must stay away this time, while the other file name set
        // below shows that the order's name is still taken over.
        obj_delete(runner.ship_objnum("Alpha 2"));
        transport.clear();
        std::strcpy(Current_mission_filename, "other.cv2");
        multi_process_packet_buffer(order.data(), (int)order.size(), &server.addr, 1);
        multi_flush_send_buffers();
        EXPECT_LT(runner.ship_objnum("Alpha 2"), 0);
        EXPECT_STREQ(Current_mission_filename, "mp-convoy.cv2");
        EXPECT_TRUE(reported_states(transport).empty());
    }
    // The mark is global; cleared here so that a later test starts with its mission not loaded.
    multi_sync_set_mission_loaded(0);
    gameseq_set_dispatch(nullptr);
    gameseq_init();
    net_clock_set(nullptr);
}

// ---------------------------------------------------------------------------
// The post-briefing packets on ships of the test world.

class MultiStartShips : public MultiStartBase {
protected:
    void SetUp() override
    {
        // The base comes first, as the reset of its log below needs one to be there.
        MultiStartBase::SetUp();
        // The world's file layer reads the tables and models: no log here.
        log_.reset();
        testworld::write_fixture_tables(world_);
        ASSERT_TRUE(world_.start());
        world_.level_start();
        const char *names[] = {"Alpha 1", "Alpha 2", "Alpha 3", "Alpha 4"};
        for (int i = 0; i < 4; i++) {
            objnum_[i] = world_.create_ship("Test Fighter", {i * 100.0f, 0.0f, 0.0f}, nullptr, 0, names[i]);
            ASSERT_GE(objnum_[i], 0);
            // Packets name a ship by this number and not by its object number. Alpha 1 to 4 get
            // 0x1001 to 0x1004, so the last digit in a test's packet tells which ship is meant.
            world_.obj(objnum_[i])->net_signature = (ushort)(0x1001 + i);
            world_.ship_of(objnum_[i])->flags |= SHIP_FROM_PLAYER_WING;
        }
        enemy_ = class_index("Test Enemy");
        fighter_ = class_index("Test Fighter");
    }
    void TearDown() override
    {
        // Undoes the binding to ships of this world before the base puts the saved pilots back.
        for (int i = 0; i < 4; i++) {
            Players[i].objnum = -1;
        }
        MultiStartBase::TearDown();
    }
    // The index is what the packets carry as a ship's class. The name must match exactly; -1 means
    // that there is no such class.
    static int class_index(const char *name)
    {
        for (int c = 0; c < Num_ship_classes; c++) {
            if (!std::strcmp(Ship_classes[c].name, name)) {
                return c;
            }
        }
        return -1;
    }
    object *obj(int i) { return world_.obj(objnum_[i]); }
    ship *shp(int i) { return world_.ship_of(objnum_[i]); }
    // Entries 0..3 fly Alpha 1..4 in slots 0..3.
    void bind_all()
    {
        for (int i = 0; i < 4; i++) {
            // Has to follow become(), which clears the entries. An entry without a connection is
            // left without a ship.
            if (net_players[i].flags & NPF_CONNECTED) {
                multi_bind_player_to_ship(i, obj(i), fighter_);
                net_players[i].loadout_slot_index = i;
            }
        }
    }

    testworld::TestWorld world_;
    int objnum_[4] = {-1, -1, -1, -1};
    int enemy_ = -1;
    int fighter_ = -1;
};

TEST_F(MultiStartShips, TheShipAssignmentBindsEveryPlayerAndIsAcknowledged)
{
    become(SERVER);
    bind_all();
    send_player_ship_assignment();
    const std::vector<Bytes> out = sent(11, 0x01);
    ASSERT_EQ(out.size(), 1u);
    Packet expected(0x01);
    for (int i = 0; i < 4; i++) {
        // The first record reads 0xFF, 100, 0x1001, the fighter's class, slot 0. With the type and
        // the end byte the four records make 54 bytes.
        expected.u8(0xFF).u16(100 + i).u16(0x1001 + i).i32(fighter_).i32(i);
    }
    EXPECT_EQ(out[0], expected.u8(0).bytes());

    // The client drops the marks of the last assignment and takes these;
    // a record of an unknown player is skipped alone.
    become(CLIENT);
    // Alpha 4 is marked as flown although the packet below does not name it, so the mark has to
    // go.
    obj(3)->flags |= OBJ_FLAG_PLAYER_SHIP;
    Packet mixed(0x01);
    // Deliberately not what bind_all() would give: the own pilot gets Alpha 2, the enemy class and
    // slot 5. Player 177 does not exist; its record stands in the middle to show that reading goes
    // on behind it.
    mixed.u8(0xFF).u16(100).u16(0x1002).i32(enemy_).i32(5);
    mixed.u8(0xFF).u16(177).u16(0x1001).i32(fighter_).i32(0);
    mixed.u8(0xFF).u16(102).u16(0x1003).i32(fighter_).i32(7);
    receive(1, mixed.u8(0).bytes());
    EXPECT_EQ(Players[0].objnum, objnum_[1]);
    EXPECT_EQ(net_players[0].ship_class, enemy_);
    EXPECT_EQ(net_players[0].loadout_slot_index, 5);
    EXPECT_EQ(net_players[2].loadout_slot_index, 7);
    EXPECT_EQ(Players[2].objnum, objnum_[2]);
    EXPECT_TRUE(obj(1)->flags & OBJ_FLAG_PLAYER_SHIP);
    EXPECT_FALSE(obj(1)->flags & OBJ_FLAG_COULD_BE_PLAYER);
    EXPECT_FALSE(obj(3)->flags & OBJ_FLAG_PLAYER_SHIP) << "the old mark went";
    EXPECT_TRUE(obj(3)->flags & OBJ_FLAG_COULD_BE_PLAYER);
    EXPECT_FALSE(obj(0)->flags & OBJ_FLAG_PLAYER_SHIP) << "the unknown player's record";
    // One bad record does not prevent the acknowledgement.
    EXPECT_EQ(own_state(), NETPLAYER_STATE_SLOT_ACK);

    // Two bytes and no record still acknowledge.
    become(CLIENT);
    receive(1, Bytes{0x01, 0x00});
    EXPECT_EQ(own_state(), NETPLAYER_STATE_SLOT_ACK);
}

TEST_F(MultiStartShips, AStandaloneServerTakesTheHostsAssignmentAndRelaysIt)
{
    become(STANDALONE);
    Packet from_host(0x01);
    from_host.u8(0xFF).u16(100).u16(0x1004).i32(fighter_).i32(3);  // the server's own entry
    from_host.u8(0xFF).u16(101).u16(0x1001).i32(fighter_).i32(0);
    from_host.u8(0xFF).u16(102).u16(0x1002).i32(fighter_).i32(1);
    from_host.u8(0xFF).u16(103).u16(0x1003).i32(fighter_).i32(2);
    const Bytes packet = from_host.u8(0).bytes();
    // Another client's assignment counts for nothing.
    receive(2, packet);
    // Entry 2 is no host, so its packet leaves the pilots without ships, and the checks after the
    // host's packet start from -1.
    EXPECT_EQ(Players[1].objnum, -1);
    receive(1, packet);
    EXPECT_EQ(Players[0].objnum, -1) << "a standalone server flies no ship";
    EXPECT_EQ(Players[1].objnum, objnum_[0]);
    EXPECT_EQ(net_players[3].loadout_slot_index, 2);
    EXPECT_EQ(own_state(), NETPLAYER_STATE_SLOT_ACK);
    Packet relay(0x01);
    // Built anew without the server's own record: i = 1 gives player 101 with 0x1001 in slot 0. It
    // goes to all three clients, the host included.
    for (int i = 1; i < 4; i++) {
        relay.u8(0xFF).u16(100 + i).u16(0x1000 + i).i32(fighter_).i32(i - 1);
    }
    const Bytes relayed = relay.u8(0).bytes();
    for (int socket : {11, 12, 13}) {
        EXPECT_EQ(sent(socket, 0x01), std::vector<Bytes>{relayed}) << socket;
    }
}

TEST_F(MultiStartShips, ShipFlagsFromAClientSetAndClearItsShipsMarks)
{
    become(CLIENT);
    bind_all();
    // One flag set and one cleared, so that the packet has both a 1 and a 0 to carry.
    shp(0)->flags |= SHIP_PRIMARY_LINKED;
    shp(0)->flags &= ~SHIP_SECONDARY_DUAL_FIRE;
    send_ship_flags_sync();
    const std::vector<Bytes> out = sent(5, 0x02);
    ASSERT_EQ(out.size(), 1u);
    // The link mark comes first, then dual fire. No ship is named in the packet; the receiver
    // takes the one its sender flies.
    EXPECT_EQ(out[0], (Bytes{0x02, 1, 0}));

    become(SERVER);
    bind_all();
    // Set beforehand so that the 0 byte has something to clear. Entry 2 flies Alpha 3 here,
    // although the packet was made while Alpha 1 was the client's.
    shp(2)->flags |= SHIP_SECONDARY_DUAL_FIRE;
    receive(2, out[0]);
    EXPECT_TRUE(shp(2)->flags & SHIP_PRIMARY_LINKED);
    EXPECT_FALSE(shp(2)->flags & SHIP_SECONDARY_DUAL_FIRE) << "a 0 byte clears";
    EXPECT_FALSE(shp(1)->flags & SHIP_PRIMARY_LINKED) << "only the sender's ship";
}

TEST_F(MultiStartShips, PostSyncDataCarriesTheShipsToTheClients)
{
    become(SERVER);
    bind_all();
    obj(1)->flags |= OBJ_FLAG_PLAYER_SHIP;
    ship_weapon &sw = shp(1)->weapons;
    sw.current_primary_bank = 1;
    // No bank chosen. It travels as the byte 0xFF, and the client reads that as bank 0.
    sw.current_secondary_bank = -1;
    sw.secondary_bank_ammo[0] = 17;
    shp(1)->flags |= SHIP_PRIMARY_LINKED;
    shp(1)->ets_shield_level = 6;
    shp(1)->ets_weapon_level = 2;
    shp(1)->ets_engine_level = 4;
    shp(2)->flags &= ~SHIP_PRIMARY_LINKED;
    // The server's stored settings say dual fire while the ship's link flag is off: sending may
    // add the link bit to them but must leave the rest.
    net_players[2].ship_settings.fire_flags = 0x2;  // dual fire
    send_post_sync_data(nullptr, 0);
    const std::vector<Bytes> out = sent(12, 0x20);
    ASSERT_EQ(out.size(), 1u);
    // Four single bytes: the type, the request mark, the number of removed ships and the number of
    // ships. Then come 4 bytes per ship and 20 per weapon record, 100 in all.
    EXPECT_EQ(out[0].size(), (size_t)(1 + 1 + 1 + 1 + 4 * 4 + 4 * 20)) << "no removed ship, four ships";
    EXPECT_EQ(net_players[1].ship_settings.cur_primary_bank, 1);
    EXPECT_EQ(net_players[1].ship_settings.cur_secondary_bank, 0xFF);
    EXPECT_EQ(net_players[1].ship_settings.fire_flags & 0x1, 0x1) << "the link mark is added";
    EXPECT_EQ(net_players[2].ship_settings.fire_flags, 0x2) << "and never removed";
    // Both machines share the same ship objects in this process. The copy keeps what was sent
    // before the lines below change the ship in its new role.
    const ship_weapon sent_banks = sw;

    // The client's ships had other classes, banks and marks.
    become(CLIENT);
    bind_all();
    // The class, the ammunition and the link marks are made different, so that finding the
    // server's values again shows that the packet was applied.
    ship_change_class(obj(1)->instance, enemy_, 0);
    shp(1)->weapons.secondary_bank_ammo[0] = 3;
    shp(1)->flags &= ~SHIP_PRIMARY_LINKED;
    shp(2)->flags |= SHIP_PRIMARY_LINKED;
    obj(3)->flags |= OBJ_FLAG_PLAYER_SHIP;
    receive(1, out[0]);
    EXPECT_EQ(shp(1)->ship_class, fighter_);
    EXPECT_EQ(shp(1)->weapons.current_primary_bank, 1);
    EXPECT_EQ(shp(1)->weapons.current_secondary_bank, 0) << "0xFF is bank 0";
    EXPECT_EQ(shp(1)->weapons.secondary_bank_ammo[0], 17);
    EXPECT_EQ(shp(1)->weapons.primary_bank_weapons[0], sent_banks.primary_bank_weapons[0]);
    EXPECT_TRUE(shp(1)->flags & SHIP_PRIMARY_LINKED);
    // Unlike the flags sync, where a 0 clears, this packet can switch the link mark on but not
    // off.
    EXPECT_TRUE(shp(2)->flags & SHIP_PRIMARY_LINKED) << "a clear link bit leaves the flag";
    EXPECT_EQ(shp(1)->ets_shield_level, 6);
    EXPECT_EQ(shp(1)->ets_weapon_level, 2);
    EXPECT_EQ(shp(1)->ets_engine_level, 4);
    EXPECT_TRUE(obj(1)->flags & OBJ_FLAG_PLAYER_SHIP) << "flown on the server";
    EXPECT_EQ(own_state(), NETPLAYER_STATE_POST_DATA_ACK);
}

TEST_F(MultiStartShips, RemovedShipsGoAndTheRestStillApplies)
{
    become(CLIENT);
    // The mark for no request, then two removed ships by signature. 0x1FFF belongs to no ship, as
    // when it was destroyed in the meantime, and must not stop the rest from being read.
    Packet p(0x20);
    p.u8(0).u8(2).u16(0x1004).u16(0x1FFF);  // Alpha 4, then a ship gone already
    p.u8(1).u16(0x1001).u8((ubyte)enemy_).u8(0);
    p.u16(0x1001).u8(2).u8(2).u8(0).u8(1).u8(0).u8(0xFF);
    // Three secondary banks of three bytes each. With the 8 bytes in front and the 3 behind, the
    // weapon record has its 20 bytes.
    for (int b = 0; b < 3; b++) {
        p.u8(0xFF).u16(0);
    }
    p.u8(0x4).u16(0x444);
    // Looked up before the packet arrives, so that the entry found later is known to come from it.
    const int exited_before = ship_find_exited_ship_by_name("Alpha 4");
    receive(1, p.bytes());
    EXPECT_EQ(world_.obj(objnum_[3]), nullptr) << "Alpha 4 is gone";
    EXPECT_EQ(exited_before, -1);
    const int exited = ship_find_exited_ship_by_name("Alpha 4");
    ASSERT_GE(exited, 0);
    // The entry tells why the ship is gone: it was removed for want of a player and not lost in
    // battle.
    EXPECT_TRUE(Exited_ships[exited].flags & SEF_PLAYER_DELETED);
    EXPECT_EQ(shp(0)->ship_class, enemy_);
    EXPECT_TRUE(obj(0)->flags & OBJ_FLAG_PLAYER_SHIP);
    EXPECT_EQ(own_state(), NETPLAYER_STATE_POST_DATA_ACK);
}

TEST_F(MultiStartShips, AStandaloneServerAsksItsHostAndRelaysTheAnswer)
{
    become(STANDALONE);
    send_post_sync_data(nullptr, 1);
    // The request is just the type and a 1; the last argument of the call asks for the data
    // instead of sending it. The host's entry alone gets it.
    EXPECT_EQ(sent(11, 0x20), std::vector<Bytes>{(Bytes{0x20, 1})}) << "the request goes to the host";
    EXPECT_TRUE(sent(12, 0x20).empty());
    transport_->clear();
    send_wss_slots_data(0, 1, nullptr, 1);
    // After the type come the request mark, the team and the mark of the last team.
    EXPECT_EQ(sent(11, 0x22), std::vector<Bytes>{(Bytes{0x22, 1, 0, 1})});

    // The host answers with its data, request byte 1.
    become(HOST_CLIENT);
    bind_all();
    // Request and answer both start with 0x20, 1; what differs is that the request ends there. The
    // host must reply with its data and not take the two bytes for data itself.
    receive(1, Bytes{0x20, 1});
    const std::vector<Bytes> answer = sent(5, 0x20);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0][1], 1);
    EXPECT_GT(answer[0].size(), 2u);
    EXPECT_NE(own_state(), NETPLAYER_STATE_POST_DATA_ACK) << "the host only answered";
    receive(1, Bytes{0x22, 1, 0, 1});
    const std::vector<Bytes> slots = sent(5, 0x22);
    ASSERT_EQ(slots.size(), 1u);
    // Four bytes in front and 12 slots of 22 bytes.
    EXPECT_EQ(slots[0].size(), 4u + 264u);

    // The standalone server applies both and passes them on.
    become(STANDALONE);
    // Puts the ships back under the players after the change of role, as the data refers to them.
    bind_all();
    // The same bytes from entry 2 first: the right to supply this data depends on the sender.
    receive(2, answer[0]);
    EXPECT_TRUE(sent(13, 0x20).empty()) << "from a client that is not the host: nothing";
    receive(1, answer[0]);
    EXPECT_EQ(own_state(), NETPLAYER_STATE_POST_DATA_ACK);
    const std::vector<Bytes> relayed = sent(12, 0x20);
    ASSERT_EQ(relayed.size(), 1u);
    EXPECT_EQ(relayed[0][1], 0) << "a relay is no answer";
    // From the third byte on the relay is the host's packet unchanged. The mark must be 0, so that
    // the clients read it as data and not as a request.
    EXPECT_EQ(Bytes(relayed[0].begin() + 2, relayed[0].end()), Bytes(answer[0].begin() + 2, answer[0].end()));
    receive(1, slots[0]);
    EXPECT_EQ(own_state(), NETPLAYER_STATE_WSS_ACK);
    const std::vector<Bytes> slots_relayed = sent(13, 0x22);
    ASSERT_EQ(slots_relayed.size(), 1u);
    EXPECT_EQ(slots_relayed[0][1], 0);
}

TEST_F(MultiStartShips, TheJumpIntoTheMission)
{
    become(SERVER);
    // A player who is still joining is skipped when everybody is addressed, but gets the packet
    // when named, as further down. The joining observer in entry 3 is not skipped.
    net_players[2].flags |= NPF_INGAME_JOIN;  // still joining: left out
    net_players[3].flags |= NPF_INGAME_JOIN | NPF_OBSERVER | NPF_OBSERVER_PLAYER;
    netgame.state = NETGAME_STATE_IN_MISSION;
    send_jump_into_game(nullptr);
    EXPECT_EQ(sent(11, 0x0A), std::vector<Bytes>{(Bytes{0x0A})});
    EXPECT_TRUE(sent(12, 0x0A).empty());
    // The number behind the type is the netgame's state as set above. Those not joining get the
    // single byte, which means to start.
    EXPECT_EQ(sent(13, 0x0A), std::vector<Bytes>{Packet(0x0A).i32(3).bytes()}) << "a joiner reads the state";
    transport_->clear();
    send_jump_into_game(&net_players[2]);
    EXPECT_EQ(sent(12, 0x0A), std::vector<Bytes>{Packet(0x0A).i32(3).bytes()});

    // A client in the sync goes in.
    become(CLIENT);
    receive(1, Bytes{0x0A});
    // The event and both states follow from one byte; the client is not told the state, it is
    // understood.
    EXPECT_EQ(pending_events(), std::vector<int>{GS_EVENT_ENTER_GAME});
    EXPECT_EQ(netgame.state, NETGAME_STATE_IN_MISSION);
    EXPECT_EQ(own_state(), NETPLAYER_STATE_IN_MISSION);

    // One already in the mission changes nothing but still logs.
    gameseq_init();
    become(CLIENT);
    // Added after become(), whose new role comes first. The waiting state below is a value that
    // would show any change.
    game_mode |= GM_IN_MISSION;
    net_players[0].state = NETPLAYER_STATE_WAITING;
    receive(1, Bytes{0x0A});
    EXPECT_TRUE(pending_events().empty());
    EXPECT_EQ(own_state(), NETPLAYER_STATE_WAITING);

    // A player joining in progress takes the netgame state and picks a ship.
    gameseq_init();
    become(CLIENT);
    // With this flag the packet's number is read. The game is paused here, to show that the state
    // comes from the packet and is not taken to be in mission.
    net_players[0].flags |= NPF_INGAME_JOIN;
    receive(1, Packet(0x0A).i32(NETGAME_STATE_PAUSED).bytes());
    EXPECT_EQ(netgame.state, NETGAME_STATE_PAUSED);
    EXPECT_EQ(pending_events(), std::vector<int>{GS_EVENT_INGAME_PRE_JOIN});
    EXPECT_EQ(own_state(), NETPLAYER_STATE_INGAME_SHIP_SELECT);
}

// ---------------------------------------------------------------------------
// The loadout during the briefing, through the weapon loadout screen's own
// request and move code.

using namespace loadouttest;

class MultiStartLoadout : public LoadoutTestOn<MultiStartBase> {
protected:
    // This machine in a role, the loadout screens pointed at team 0.
    void enter(Machine m)
    {
        // The role first, since it clears the records; then the team's pointers, because the Cur_
        // names used by the next lines go through them. Calling this again also puts slot 0 and
        // the 20 Hornets back, so a changed number later is the packet's doing.
        become(m);
        common_set_team_pointers(0);
        fill_slot(0, KESTREL);
        Cur_weapon_pool[HORNET] = 20;
    }
    // A block of every ship and weapon class the tables may hold.
    void every_class()
    {
        // No class is left at zero and each has a number of its own, so the block reaches its full
        // size and a value in the wrong place is noticed.
        for (int c = 0; c < LOADOUT_SHIP_POOL_SIZE; c++) {
            Cur_ship_pool[c] = c + 1;
        }
        for (int w = 0; w < LOADOUT_WEAPON_POOL_SIZE; w++) {
            Cur_weapon_pool[w] = 1000 + w;
        }
    }
};

TEST_F(MultiStartLoadout, AClientsDropBecomesARequestTheHostCarriesOut)
{
    enter(CLIENT);
    // Puts Hornets from the pool into bank 3 of slot 0. A result of 0 means that nothing changed
    // here: a client asks and waits for the host's block.
    EXPECT_EQ(wl_request_move(-1, HORNET, 3, -1, 0, -1, false), 0);
    const std::vector<Bytes> request = sent(5, 0x15);
    ASSERT_EQ(request.size(), 1u);
    // The id in two bytes and seven numbers of four, 31 bytes with the type.
    EXPECT_EQ(request[0], Packet(0x15).u16(100).i32(-1).i32(HORNET).i32(3).i32(-1).i32(0).i32(-1).i32(1).bytes());
    EXPECT_EQ(Cur_weapon_pool[HORNET], 20) << "nothing moves on the client";

    // The host takes it for its sender, whatever player it names.
    enter(SERVER);
    place_player(2, 0, 0);
    Bytes forged = request[0];
    // The id's low byte. The host goes by the address the bytes came from, here entry 2.
    forged[1] = 100;  // the host's own id
    receive(2, forged);
    EXPECT_EQ(Cur_wing_slots[0].weapon_class[3], HORNET);
    // The bank holds 8, so 20 - 8 = 12 are left.
    EXPECT_EQ(Cur_weapon_pool[HORNET], 12);
    // The resulting block goes to everybody.
    const std::vector<Bytes> update = sent(13, 0x16);
    ASSERT_EQ(update.size(), 1u);
    EXPECT_EQ(update[0][1], 0) << "team 0";

    // A client takes the block from its server.
    enter(CLIENT);
    receive(1, update[0]);
    // enter() had emptied the bank and refilled the pool, so these numbers can have come from the
    // block alone.
    EXPECT_EQ(Cur_wing_slots[0].weapon_class[3], HORNET);
    EXPECT_EQ(Cur_wing_slots[0].weapon_count[3], 8);
    EXPECT_EQ(Cur_weapon_pool[HORNET], 12);
}

TEST_F(MultiStartLoadout, AStandaloneServerForwardsRequestsToItsHostForTheirSender)
{
    enter(STANDALONE);
    // The packet names 101 but comes from 102. The server puts the real sender's id in before it
    // forwards, so that the host, who sees the server as the sender, can rely on the name.
    receive(2, Packet(0x15).u16(101).i32(-1).i32(HORNET).i32(3).i32(-1).i32(0).i32(-1).i32(1).bytes());
    EXPECT_EQ(Cur_weapon_pool[HORNET], 20) << "the server decides nothing";
    const std::vector<Bytes> forwarded = sent(11, 0x15);
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0], Packet(0x15).u16(102).i32(-1).i32(HORNET).i32(3).i32(-1).i32(0).i32(-1).i32(1).bytes());

    // The host trusts the name inside only from the server.
    enter(HOST_CLIENT);
    place_player(2, 0, 0);
    // From another client the host goes by that sender, and here nothing may move; the same bytes
    // from the server are carried out.
    receive(2, forwarded[0]);
    EXPECT_EQ(Cur_weapon_pool[HORNET], 20) << "from another client";
    receive(1, forwarded[0]);
    EXPECT_EQ(Cur_weapon_pool[HORNET], 12);
    // Its block goes to the server, which passes it on.
    const std::vector<Bytes> block = sent(5, 0x16);
    ASSERT_EQ(block.size(), 1u);

    enter(STANDALONE);
    receive(1, block[0]);
    EXPECT_EQ(Cur_weapon_pool[HORNET], 12) << "the host's block is applied";
    // Passed on byte for byte. The host is left out, as it made the block.
    EXPECT_EQ(sent(12, 0x16), block);
    EXPECT_EQ(sent(13, 0x16), block);
    EXPECT_TRUE(sent(11, 0x16).empty()) << "not back to the host";

    // Another client's block is neither applied nor passed on.
    enter(STANDALONE);
    receive(2, block[0]);
    EXPECT_EQ(Cur_weapon_pool[HORNET], 20);
    EXPECT_TRUE(sent(13, 0x16).empty());
}

TEST_F(MultiStartLoadout, ABlockOfEveryClassTravelsInPiecesAndIsJoined)
{
    enter(SERVER);
    every_class();
    for (int i = 0; i < MAX_WSS_SLOTS; i++) {
        Cur_wing_slots[i].ship_class = 129 - i;
        // Values that differ from bank to bank and slot to slot: slot 2, bank 1 gets weapon 199 -
        // 14 - 1 = 184. A slot or bank joined in the wrong place would show.
        for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
            Cur_wing_slots[i].weapon_class[b] = 199 - i * 7 - b;
            Cur_wing_slots[i].weapon_count[b] = b;
        }
    }
    int ships[LOADOUT_SHIP_POOL_SIZE];
    int weapons[LOADOUT_WEAPON_POOL_SIZE];
    loadout_slot slots[MAX_WSS_SLOTS];
    // Copied aside because the client's side uses the same globals and enter() overwrites them.
    std::memcpy(ships, Cur_ship_pool, sizeof(ships));
    std::memcpy(weapons, Cur_weapon_pool, sizeof(weapons));
    std::memcpy(slots, Cur_wing_slots, sizeof(slots));
    ubyte block[LOADOUT_BLOCK_MAX_BYTES];
    const int length = common_pack_loadout(block, (int)sizeof(block), -1, -1);
    // The largest block there can be, so the three pieces expected below are the worst case.
    ASSERT_EQ(length, LOADOUT_BLOCK_MAX_BYTES);
    multi_send_wss_update(0, block, length);
    const std::vector<Bytes> pieces = sent(12, 0x16);
    ASSERT_EQ(pieces.size(), 3u);
    for (const Bytes &p : pieces) {
        EXPECT_LE(p.size(), (size_t)MAX_PACKET_SIZE);
        // The top bit marks the piece and the remaining bits hold the team, so team 1 would give
        // 0x81.
        EXPECT_EQ(p[1], 0x80) << "team 0, a piece";
    }

    enter(CLIENT);
    // Each piece alone changes nothing; the last one brings the block.
    receive(1, pieces[0]);
    receive(1, pieces[1]);
    // 20 is the number enter() set; the joined block would bring 1000 or more.
    EXPECT_EQ(Cur_weapon_pool[HORNET], 20);
    receive(1, pieces[2]);
    EXPECT_EQ(std::memcmp(ships, Cur_ship_pool, sizeof(ships)), 0);
    EXPECT_EQ(std::memcmp(weapons, Cur_weapon_pool, sizeof(weapons)), 0);
    EXPECT_EQ(std::memcmp(slots, Cur_wing_slots, sizeof(slots)), 0);

    // A piece missing in between spoils the block: nothing is applied.
    enter(CLIENT);
    receive(1, pieces[0]);
    // The last piece arrives without the middle one. The client must notice the gap and leave its
    // loadout alone rather than apply half a block.
    receive(1, pieces[2]);
    EXPECT_EQ(Cur_weapon_pool[HORNET], 20);
    EXPECT_EQ(Cur_wing_slots[0].ship_class, KESTREL);

    // A standalone server joins its host's pieces and passes each on.
    enter(STANDALONE);
    for (const Bytes &p : pieces) {
        receive(1, p);
    }
    // After the spoiled attempt a new first piece starts the joining afresh.
    EXPECT_EQ(std::memcmp(weapons, Cur_weapon_pool, sizeof(weapons)), 0);
    // The pieces go on as they came, not packed anew.
    EXPECT_EQ(sent(12, 0x16), pieces);
    EXPECT_TRUE(sent(11, 0x16).empty());
}

TEST_F(MultiStartLoadout, TheCommitOfTheHostUnderAStandaloneServerStartsTheSyncThere)
{
    enter(HOST_CLIENT);
    multi_sync_mode = MULTI_SYNC_NONE;
    loadout_commit();
    EXPECT_EQ(multi_sync_mode, MULTI_SYNC_POST_BRIEFING);
    // The mode is the whole packet: after the briefing the mission is known on both sides.
    EXPECT_EQ(sent(5, 0x11), std::vector<Bytes>{Packet(0x11).i32(MULTI_SYNC_POST_BRIEFING).bytes()});

    // The standalone server follows.
    enter(STANDALONE);
    // Drops what the commit above may have queued, so that the event found belongs to the packet.
    gameseq_init();
    receive(1, Packet(0x11).i32(MULTI_SYNC_POST_BRIEFING).bytes());
    EXPECT_EQ(multi_sync_mode, MULTI_SYNC_POST_BRIEFING);
    EXPECT_EQ(pending_events(), std::vector<int>{GS_EVENT_MULTI_MISSION_SYNC});
}

TEST_F(MultiStartLoadout, WeaponSlotsAfterTheBriefing)
{
    enter(SERVER);
    // Slot 2 gets four of a weapon in bank 3, a place away from the start of the block, so a wrong
    // step between slots would be noticed.
    fill_slot(2, MALLARD, {{3, {LANCE, 4}}});
    send_wss_slots_data(0, 1, nullptr, 0);
    const std::vector<Bytes> out = sent(11, 0x22);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].size(), 4u + 264u);
    EXPECT_EQ(Bytes(out[0].begin(), out[0].begin() + 4), (Bytes{0x22, 0, 0, 1}));
    // A slot takes 22 bytes and starts with its ship class, so slot 2 begins at 4 + 44 = 48.
    EXPECT_EQ(out[0][4 + 2 * 22], MALLARD);
    EXPECT_EQ(count_of(log_->contents(), "Sending WSS_SLOTS_DATA"), 1);

    enter(CLIENT);
    // A state that differs from the acknowledgement, so that the checks below can tell whether it
    // was given.
    net_players[0].state = NETPLAYER_STATE_WAITING;
    Bytes not_last = out[0];
    // Byte 3 says whether this is the last team. With a 0 the slots are still applied, but the
    // acknowledgement waits until the last team's data has come.
    not_last[3] = 0;
    receive(1, not_last);
    EXPECT_EQ(Cur_wing_slots[2].ship_class, MALLARD);
    EXPECT_EQ(Cur_wing_slots[2].weapon_class[3], LANCE);
    EXPECT_EQ(Cur_wing_slots[2].weapon_count[3], 4);
    EXPECT_EQ(Cur_wing_slots[0].weapon_count[3], 0);
    EXPECT_EQ(own_state(), NETPLAYER_STATE_WAITING) << "not the last team";
    receive(1, out[0]);
    EXPECT_EQ(own_state(), NETPLAYER_STATE_WSS_ACK);
}

}  // namespace
