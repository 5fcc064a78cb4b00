// The shared game records kept in step: the game update with the screens a
// client follows it to, the net-player states sent by the state machine's
// transitions and re-sent by the server, the team and slot settings, the
// server's client status about a real ship of the test world on its 333-ms
// timer in the network frame, and the mission-file signature request with
// its name checks, and the server's mission-log entries copied into a
// client's log. Packets are caught by the recording transport and fed
// back through the receive walk.

#include "network/multimsgs.h"

#include "../ui/ui_fixture.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/gamemode.h"
#include "globalincs/frameclock.h"
#include "io/timer.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/multi_pause.h"
#include "network/multiui.h"
#include "network/net_clock.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/one_state.h"
#include "support/screen_art.h"
#include "support/packet_builder.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/pending_events.h"
#include "support/recording_transport.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testutil::FakeNetClock;
using testutil::NetRole;
using testutil::NetworkRecorder;
using testutil::RecordingTransport;
using testutil::ScopedNetLog;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

// The state machine's calls go nowhere: events wait in the queue.
void no_event(int, int) {}
void no_state(int) {}
// In this table a posted event changes no state by itself, so a test can set a screen, feed in a
// packet and read which events were queued through testutil::pending_events().
const gameseq_dispatch Quiet_dispatch = {no_event, no_event, no_event, no_state};

using Packet = testutil::PacketBuilder;

// A server's game update to a given state.
Bytes game_update(const char *mission, int state)
{
    // The fields stand in wire order with the state last, as one 32-bit value. Tests rely on that
    // position: cutting the final four bytes turns the server's form into the one a client sends,
    // which carries no state.
    return Packet(0xE3)
        .str("Game")
        .str(mission)
        .str("Title")
        .str("Camp")
        .i32(0)
        .i32(8)
        .i32(1234)
        .i32(3)
        .i32(0)
        .i32(NG_TYPE_COOP)
        .i32(1)
        .u8(7)
        .i32(state)
        .bytes();
}

// One player record of a NETPLAYER_UPDATE as the tests compare it. On the wire the id takes 16
// bits and the other three values 32 bits each, so an id must fit a ushort to survive the trip.
struct Entry {
    int id, state, slot, tracker;
};
Bytes netplayer_update(const std::vector<Entry> &entries)
{
    // A 0 byte announces each entry and 255 ends the list. An entry takes 1 + 2 + 4 + 4 + 4 + 1 =
    // 16 bytes, so a packet of n entries is 1 + 16n + 1 bytes long; the state machine test steps
    // through joined packets by that size.
    Packet p(0xE4);
    for (const Entry &e : entries) {
        p.u8(0).u16(e.id).i32(e.state).i32(e.slot).i32(e.tracker).u8(0);
    }
    return p.u8(255).bytes();
}

// The entries of a NETPLAYER_UPDATE: id -> state, or empty when the bytes
// are not one.
std::vector<Entry> entries_of(const Bytes &b, size_t at = 0)
{
    std::vector<Entry> out;
    if (b.size() <= at || b[at] != 0xE4) {
        return out;
    }
    // The reader is given the rest of the buffer, since other packets may follow the one at this
    // offset. The loop stops at the first marker that is not 0, so those later bytes are never
    // taken for entries.
    packet_reader r(b.data() + at, (int)(b.size() - at));
    r.get_ubyte();
    while (r.get_ubyte() == 0 && !r.failed()) {
        Entry e;
        e.id = r.get_ushort();
        e.state = r.get_int();
        e.slot = r.get_int();
        e.tracker = r.get_int();
        // The entry's closing byte is not reported, but it must be consumed: otherwise it would be
        // read as the marker of the next entry and shift all that follows.
        r.get_ubyte();
        out.push_back(e);
    }
    return out;
}

int count_of(const std::string &text, const std::string &what)
{
    int n = 0;
    // The search resumes one character after each hit, not after its end, so overlapping matches
    // would count separately. The log phrases searched for here cannot overlap themselves.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        n++;
    }
    return n;
}

// Base of the tests in this suite. A test picks a side with become(), calls a send function or
// feeds bytes in with receive(), then reads the traffic back with reliable_on() and
// datagrams_to(). Both sides of an exchange run in one process on the same globals, so a test
// often captures bytes as the server, calls become() again and replays them as the client.
class MultiStateUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The snapshot is taken before anything below touches the globals. The mission file name,
        // sync mode and ticker are kept separately and put back by hand in TearDown().
        saved_.reset(new testutil::SavedNetState());
        std::strcpy(saved_mission_, Current_mission_filename);
        saved_sync_mode_ = multi_sync_mode;
        saved_ticker_ = timestamp_now();
        net_clock_set(&clock_);
        transport_.reset(new RecordingTransport());
        recorder_.reset(new NetworkRecorder());
        gameseq_init();
        gameseq_set_dispatch(&Quiet_dispatch);
        for (int i = 0; i < 3; i++) {
            // The whole pilot record is saved before it is renamed. An objnum of -1 leaves the
            // pilot without a ship; the client status tests set it to a real object later.
            saved_pilots_[i] = Players[i];
            std::snprintf(Players[i].callsign, sizeof(Players[i].callsign), "Pilot%d", i);
            Players[i].objnum = -1;
        }
        multi_paused = 0;
        multi_pauser = nullptr;
    }
    void TearDown() override
    {
        // The helpers are released in the reverse order of their making: the role, made last in
        // become(), goes first, then the recorder and the transport. The snapshot from the start
        // of SetUp() is let go after them.
        role_.reset();
        recorder_.reset();
        transport_.reset();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        // The game holds a bare pointer to clock_, a member of this fixture, so it has to be
        // withdrawn before the fixture is destroyed.
        net_clock_set(nullptr);
        for (int i = 0; i < 3; i++) {
            Players[i] = saved_pilots_[i];
        }
        saved_.reset();
        std::strcpy(Current_mission_filename, saved_mission_);
        multi_sync_mode = saved_sync_mode_;
        multi_paused = 0;
        multi_pauser = nullptr;
        timestamp_set_ticker(saved_ticker_);
        multi_clear_state_timers();
    }

    // This machine as the server (entry 0, id 100) of clients in entries 1
    // (id 101, socket 11) and 2 (id 102, socket 12), or as a client (entry
    // 0, id 100, socket 5) whose server is entry 1 with another client in
    // entry 2. Entry i flies the pilot record Players[i].
    void become(NetRole::Role role, uint local_flags = 0)
    {
        // The old role must end before the new one is built. A lone role_.reset(new NetRole(role))
        // would construct the new object first and run the old destructor last, so whatever that
        // destructor puts back would land on top of the new role.
        role_.reset();
        for (net_player &np : net_players) {
            // Each entry is replaced by a default one, so flags, states and ids from an earlier
            // role or table row cannot leak into the next. This is why tests set such fields after
            // become(), never before it.
            np = net_player();
        }
        netgame = netgame_info();
        netgame.state = NETGAME_STATE_FORMING;
        // The role is made after the tables are wiped, so that nothing it sets in them is lost.
        // For the same reason the flags below are added with |= and not assigned.
        role_.reset(new NetRole(role));
        net_player &self = net_players[0];
        self.flags |= local_flags;
        self.player_id = 100;
        self.reliable_socket = 5;
        self.pilot = &Players[0];
        const bool server = role == NetRole::SERVER;
        self.addr = test_address(server ? 1 : 2);
        // The server is at test address 1 in both roles. As a client, entry 1 gets that same
        // address, so a message fed in with receive(1, ...) comes from the address held in
        // netgame.server_addr.
        netgame.server_addr = test_address(1);
        add(1, server ? test_address(5) : test_address(1), server ? 0 : NPF_SERVER);
        add(2, test_address(6), 0);
        netgame.server = server ? &self : &net_players[1];
        // Anything sent or recorded while the role was being set up is forgotten, so each test,
        // and each row of a table that calls become(), counts from zero.
        transport_->clear();
        recorder_->clear();
    }
    // Fills one remote entry. The id is 100 + index and the socket 10 + index, so index 1 gives id
    // 101 on socket 11; the checks use these numbers directly.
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

    // The bytes arrive as one message from entry `from`.
    void receive(int from, const Bytes &bytes, bool reliable = true)
    {
        // The address is copied first, so it stays fixed even if handling the message changes the
        // entry. The bytes may hold several packets back to back, which several tests use to show
        // that each one was read to its exact end.
        const net_addr addr = net_players[from].addr;
        multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &addr, reliable ? 1 : 0);
    }
    // Each message sent reliably on the socket, and each datagram to the
    // address, once the send buffers were pushed out.
    std::vector<Bytes> reliable_on(int socket)
    {
        // Outgoing packets can still sit in a send buffer, so they are pushed out before the
        // record is read. Reading does not empty the record: a second call returns the same
        // messages again, and a test that wants only new traffic calls transport_->clear() first.
        multi_flush_send_buffers();
        std::vector<Bytes> out;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (s.reliable && s.socket == socket) {
                out.push_back(s.bytes);
            }
        }
        return out;
    }
    std::vector<Bytes> datagrams_to(const net_addr &to)
    {
        multi_flush_send_buffers();
        std::vector<Bytes> out;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            // The reliable flag is tested as well as the address, because a player can be sent
            // both kinds of message and the tests tell them apart.
            if (!s.reliable && tsnet_addr_equal(&s.to, &to)) {
                out.push_back(s.bytes);
            }
        }
        return out;
    }

    // Declared ahead of the helpers, the clock outlives them, since members are destroyed in
    // reverse order.
    FakeNetClock clock_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<NetworkRecorder> recorder_;
    std::unique_ptr<NetRole> role_;

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
    player saved_pilots_[3];
    char saved_mission_[MISSION_FILENAME_LEN];
    int saved_sync_mode_ = MULTI_SYNC_NONE;
    int saved_ticker_ = 2;
};

// ---------------------------------------------------------------------------
// GAME_UPDATE.

TEST_F(MultiStateUpdate, TheServersGameUpdateCarriesTheStateAndIsFollowedByTheDescription)
{
    ScopedNetLog log;
    become(NetRole::SERVER);
    // These settings repeat the constants in game_update(), so the helper's bytes can serve as the
    // expected message for everything but the mission name and state, which are passed in.
    std::strcpy(netgame.name, "Game");
    std::strcpy(netgame.mission_name, "m.cv2");
    std::strcpy(netgame.title, "Title");
    std::strcpy(netgame.campaign_name, "Camp");
    netgame.max_players = 8;
    netgame.security = 1234;
    netgame.respawn = 3;
    netgame.type_flags = NG_TYPE_COOP;
    netgame.setup_word = 1;
    netgame.setup_byte = 7;
    netgame.state = NETGAME_STATE_MISSION_SYNC;

    send_game_update(&net_players[1]);
    const Bytes expected = game_update("m.cv2", NETGAME_STATE_MISSION_SYNC);
    EXPECT_EQ(reliable_on(11), std::vector<Bytes>{expected});
    // Given one player, the update must reach that player alone; the null argument further down is
    // the form that addresses everyone.
    EXPECT_TRUE(reliable_on(12).empty());
    const std::vector<Bytes> to_one = datagrams_to(net_players[1].addr);
    ASSERT_EQ(to_one.size(), 1u);
    EXPECT_EQ(to_one[0][0], 0xE8);
    EXPECT_EQ(to_one[0][1], 1) << "the mission description follows";
    EXPECT_EQ(count_of(log.contents(), "Sending GAME_UPDATE"), 1);

    // To everyone: each connected client gets both.
    transport_->clear();
    send_game_update(nullptr);
    EXPECT_EQ(reliable_on(11), std::vector<Bytes>{expected});
    EXPECT_EQ(reliable_on(12), std::vector<Bytes>{expected});
    EXPECT_EQ(datagrams_to(net_players[1].addr).size(), 1u);
    EXPECT_EQ(datagrams_to(net_players[2].addr).size(), 1u);
    EXPECT_TRUE(datagrams_to(net_players[0].addr).empty()) << "never to the server itself";

    // A client's update goes to the server without the state and with no
    // description.
    const netgame_info set_up = netgame;
    become(NetRole::CLIENT, NPF_HOST);
    netgame = set_up;
    send_game_update(nullptr);
    // The game host follows it with the netgame options.
    const std::vector<Bytes> up = reliable_on(5);
    ASSERT_EQ(up.size(), 1u);
    // The expected bytes lose their last four, which are the state. What the client sends must
    // start with this shorter form, and the options packet must begin at the very next byte,
    // inside the same message.
    const Bytes without_state(expected.begin(), expected.end() - 4);
    ASSERT_GT(up[0].size(), without_state.size() + 2);
    EXPECT_EQ(Bytes(up[0].begin(), up[0].begin() + (long)without_state.size()), without_state);
    EXPECT_EQ(up[0][without_state.size()], 0x28);
    EXPECT_EQ(up[0][without_state.size() + 1], 0) << "the netgame options";
    EXPECT_TRUE(datagrams_to(net_players[1].addr).empty());
}

// Each row gives the client's old netgame state, screen and sync mode, then the event that one
// update must queue. In these rows a move to the sync is followed from the join, setup and
// debriefing screens but not from play or from the sync screen itself. A briefing is not started
// in the post-briefing sync. Forming leads to the host or client setup by the local host flag.
// Players are reset where the old state is the debriefing or the screen is the dogfight
// debriefing.
TEST_F(MultiStateUpdate, AClientFollowsTheNetgameStateToItsScreens)
{
    const int NONE = -1;
    struct Row {
        const char *what;
        int old_state, new_state, screen, sync_mode;
        bool host;
        int event;
        bool reset;  // the players are reset for a new mission
    } rows[] = {
        {"forming to sync", NETGAME_STATE_FORMING, NETGAME_STATE_MISSION_SYNC, GS_STATE_MULTI_JOIN_GAME,
         MULTI_SYNC_NONE, false, GS_EVENT_MULTI_MISSION_SYNC, false},
        {"sync from the client setup", NETGAME_STATE_BRIEFING, NETGAME_STATE_MISSION_SYNC,
         GS_STATE_MULTI_CLIENT_SETUP, MULTI_SYNC_NONE, false, GS_EVENT_MULTI_MISSION_SYNC, false},
        {"sync from the host setup", NETGAME_STATE_HOST_SETUP, NETGAME_STATE_MISSION_SYNC,
         GS_STATE_MULTI_HOST_SETUP, MULTI_SYNC_NONE, true, GS_EVENT_MULTI_MISSION_SYNC, false},
        {"sync after the debriefing", NETGAME_STATE_DEBRIEF, NETGAME_STATE_MISSION_SYNC, GS_STATE_DEBRIEF,
         MULTI_SYNC_POST_BRIEFING, false, GS_EVENT_MULTI_MISSION_SYNC, true},
        {"sync from the dogfight debriefing", NETGAME_STATE_IN_MISSION, NETGAME_STATE_MISSION_SYNC,
         GS_STATE_MULTI_DOGFIGHT_DEBRIEF, MULTI_SYNC_NONE, false, GS_EVENT_MULTI_MISSION_SYNC, true},
        {"sync while already in sync", NETGAME_STATE_MISSION_SYNC, NETGAME_STATE_MISSION_SYNC,
         GS_STATE_MULTI_MISSION_SYNC, MULTI_SYNC_PRE_BRIEFING, false, NONE, false},
        {"sync during the mission", NETGAME_STATE_IN_MISSION, NETGAME_STATE_MISSION_SYNC, GS_STATE_GAME_PLAY,
         MULTI_SYNC_NONE, false, NONE, false},
        {"briefing after the sync", NETGAME_STATE_MISSION_SYNC, NETGAME_STATE_BRIEFING,
         GS_STATE_MULTI_MISSION_SYNC, MULTI_SYNC_PRE_BRIEFING, false, GS_EVENT_START_BRIEFING, false},
        {"briefing in the sync screen", NETGAME_STATE_FORMING, NETGAME_STATE_BRIEFING,
         GS_STATE_MULTI_MISSION_SYNC, MULTI_SYNC_PRE_BRIEFING, false, GS_EVENT_START_BRIEFING, false},
        {"briefing after the sync state, elsewhere", NETGAME_STATE_MISSION_SYNC, NETGAME_STATE_BRIEFING,
         GS_STATE_MULTI_CLIENT_SETUP, MULTI_SYNC_PRE_BRIEFING, false, GS_EVENT_START_BRIEFING, false},
        {"no briefing in the post-briefing sync", NETGAME_STATE_MISSION_SYNC, NETGAME_STATE_BRIEFING,
         GS_STATE_MULTI_MISSION_SYNC, MULTI_SYNC_POST_BRIEFING, false, NONE, false},
        {"briefing from the client setup", NETGAME_STATE_FORMING, NETGAME_STATE_BRIEFING,
         GS_STATE_MULTI_CLIENT_SETUP, MULTI_SYNC_NONE, false, NONE, false},
        {"forming after the debriefing", NETGAME_STATE_DEBRIEF, NETGAME_STATE_FORMING, GS_STATE_DEBRIEF,
         MULTI_SYNC_NONE, false, GS_EVENT_MULTI_CLIENT_SETUP, true},
        {"forming after the debriefing, the host", NETGAME_STATE_DEBRIEF, NETGAME_STATE_FORMING,
         GS_STATE_MULTI_JOIN_GAME, MULTI_SYNC_NONE, true, GS_EVENT_MULTI_HOST_SETUP, true},
        {"forming from the dogfight debriefing", NETGAME_STATE_IN_MISSION, NETGAME_STATE_FORMING,
         GS_STATE_MULTI_DOGFIGHT_DEBRIEF, MULTI_SYNC_NONE, false, GS_EVENT_MULTI_CLIENT_SETUP, true},
        {"forming from the mission", NETGAME_STATE_IN_MISSION, NETGAME_STATE_FORMING, GS_STATE_GAME_PLAY,
         MULTI_SYNC_NONE, false, NONE, false},
        {"into the mission", NETGAME_STATE_BRIEFING, NETGAME_STATE_IN_MISSION, GS_STATE_BRIEFING,
         MULTI_SYNC_POST_BRIEFING, false, NONE, false},
        {"the debriefing", NETGAME_STATE_IN_MISSION, NETGAME_STATE_DEBRIEF, GS_STATE_GAME_PLAY, MULTI_SYNC_NONE,
         false, NONE, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        become(NetRole::CLIENT, row.host ? NPF_HOST : 0);
        netgame.state = row.old_state;
        multi_sync_mode = row.sync_mode;
        // A marker value: it must still be there after a row that queues no event, which shows
        // that an update the client does not follow leaves the loaded mission name alone.
        std::strcpy(Current_mission_filename, "before");
        // The rows read their events without processing them, so the state machine is started
        // afresh for each row. Otherwise one row's event could be counted again in the next.
        gameseq_init();
        gameseq_set_dispatch(&Quiet_dispatch);
        // The screen is set before the message arrives because the same state change leads to
        // different events, or to none, depending on the screen. Forming to briefing, for example,
        // starts the briefing from the sync screen but does nothing from the client setup.
        gameseq_set_state(row.screen, 1);
        receive(1, game_update("next.cv2", row.new_state));

        const std::vector<int> events = testutil::pending_events();
        // Every screen change closes the stacked screens first.
        EXPECT_EQ(recorder_->count("close_stacked_screens"), row.event == NONE ? 0 : 1);
        EXPECT_EQ(recorder_->count("reset_players_for_mission"), row.reset ? 1 : 0);
        if (row.event == NONE) {
            EXPECT_TRUE(events.empty());
            EXPECT_STREQ(Current_mission_filename, "before");
            EXPECT_EQ(multi_sync_mode, row.sync_mode);
        } else {
            EXPECT_EQ(events, std::vector<int>{row.event});
            // Rows that lead back to forming make no claim about the current mission file name; it
            // is checked for the sync and the briefing.
            if (row.new_state != NETGAME_STATE_FORMING) {
                EXPECT_STREQ(Current_mission_filename, "next.cv2");
            }
            // The mode is set by the update and not merely kept: the row after the debriefing
            // starts in MULTI_SYNC_POST_BRIEFING and must end in the pre-briefing mode.
            if (row.new_state == NETGAME_STATE_MISSION_SYNC) {
                EXPECT_EQ(multi_sync_mode, MULTI_SYNC_PRE_BRIEFING);
            }
        }
        // These checks run for rows without an event too. An update that moves no screen still
        // brings the client's netgame record up to date.
        EXPECT_EQ(netgame.state, row.new_state) << "every state is stored";
        EXPECT_STREQ(netgame.mission_name, "next.cv2");
        EXPECT_STREQ(netgame.campaign_name, "Camp");
        EXPECT_EQ(netgame.security, 1234);
        EXPECT_EQ(netgame.setup_byte, 7);
    }
}

// Through the game's own state machine: the client setup screen gives way
// to the mission sync screen, which then only stores a repeated state.
TEST_F(MultiStateUpdate, TheGameMovesFromTheClientSetupIntoTheMissionSync)
{
    become(NetRole::CLIENT);
    // Neither screen is up (their art is not in this test's files): the
    // state is set quietly, the way out of it is the game's.
    gameseq_init();
    gameseq_set_state(GS_STATE_MULTI_CLIENT_SETUP, 1);
    gameseq_set_dispatch(testutil::only_state(GS_STATE_MULTI_CLIENT_SETUP));
    netgame.state = NETGAME_STATE_FORMING;
    receive(1, game_update("sync.cv2", NETGAME_STATE_MISSION_SYNC));
    // Receiving the update only queues the event; the state changes when the queue is processed.
    // The checks below therefore cover both the event and the transition it causes.
    gameseq_process_events();
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_MISSION_SYNC);
    EXPECT_EQ(multi_sync_mode, MULTI_SYNC_PRE_BRIEFING);
    EXPECT_STREQ(Current_mission_filename, "sync.cv2");

    receive(1, game_update("sync.cv2", NETGAME_STATE_MISSION_SYNC));
    // The queue was emptied by the processing above, so an empty queue here means that the
    // repeated update posted nothing and the sync is not entered twice.
    EXPECT_TRUE(testutil::pending_events().empty());
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_MISSION_SYNC);
}

TEST_F(MultiStateUpdate, TheServerTakesTheHostsSettingsAndKeepsItsState)
{
    become(NetRole::SERVER);
    // On a standalone server the host is one of the clients, here entry 1, and not the server's
    // own entry. That is the case in which a server takes settings from the network.
    game_mode |= GM_STANDALONE_SERVER;
    net_players[1].flags |= NPF_HOST;
    netgame.state = NETGAME_STATE_STD_HOST_SETUP;
    // The host's update carries no state: the bytes end before it.
    Bytes update = game_update("hosts.cv2", 0);
    // The state passed to game_update() is a filler that goes away here with the last four bytes.
    update.resize(update.size() - 4);

    // The same bytes are first sent by entry 2, so what differs between the two deliveries is the
    // sender. The mission name is still empty from become(), which makes an accepted update
    // visible.
    receive(2, update);
    EXPECT_STREQ(netgame.mission_name, "") << "another client has no say";

    receive(1, update);
    EXPECT_STREQ(netgame.name, "Game");
    EXPECT_STREQ(netgame.mission_name, "hosts.cv2");
    EXPECT_EQ(netgame.max_players, 8);
    EXPECT_EQ(netgame.respawn, 3);
    EXPECT_EQ(netgame.setup_word, 1);
    // The stored state must be the one set above. With no state in the packet the server keeps its
    // own, and no event is queued for it either.
    EXPECT_EQ(netgame.state, NETGAME_STATE_STD_HOST_SETUP);
    EXPECT_TRUE(testutil::pending_events().empty());
}

// ---------------------------------------------------------------------------
// NETPLAYER_UPDATE.

TEST_F(MultiStateUpdate, TheStateMachinesTransitionsSendTheStateAndTheServerPassesItOn)
{
    ScopedNetLog log;
    // The sync screen's own art, in files of the test's own.
    uitest::UiHarness screen(true);
    testutil::copy_screen_art(screen.game_root(), {"MultiSynch", "MS_", "Count", "Chatbox", "CHB_"});
    screen.rescan();
    bm_init();
    // A client in the post-briefing sync: data load, then waiting, then in
    // the mission as the sync screen is left for the game.
    become(NetRole::CLIENT);
    // The id matches entry 1 of the server role set up later, so the very bytes sent here can be
    // replayed there as that client's own report.
    net_players[0].player_id = 101;  // the id the server below knows it by
    net_players[0].loadout_slot_index = 2;
    net_players[0].tracker_id = 77;
    multi_sync_mode = MULTI_SYNC_POST_BRIEFING;
    // The transition functions are called directly, without going through the event queue.
    // Entering the sync in the post-briefing mode gives the data load and waiting states, and
    // leaving it for the game gives the in-mission state.
    game_enter_state(GS_STATE_BRIEFING, GS_STATE_MULTI_MISSION_SYNC);
    game_leave_state(GS_STATE_MULTI_MISSION_SYNC, GS_STATE_GAME_PLAY);
    EXPECT_TRUE(game_mode & GM_IN_MISSION);
    EXPECT_EQ(count_of(log.contents(), "Sending NETPLAYER_UPDATE"), 3);

    // Each update went reliably (the mission had not begun) to the server,
    // listing the client alone.
    multi_flush_send_buffers();
    // Several packets may share one message, so the messages are joined into one run of bytes and
    // split by packet size instead of by message.
    Bytes sent;
    for (const Bytes &m : reliable_on(5)) {
        sent.insert(sent.end(), m.begin(), m.end());
    }
    std::vector<int> states;
    // Each update holds one entry: a type byte, 16 bytes of entry and the end marker, 18 bytes in
    // all. The three updates start at 0, 18 and 36.
    for (size_t at = 0; at < sent.size(); at += 1 + 16 + 1) {
        const std::vector<Entry> e = entries_of(sent, at);
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0].id, 101);
        EXPECT_EQ(e[0].slot, 2);
        EXPECT_EQ(e[0].tracker, 77);
        states.push_back(e[0].state);
    }
    EXPECT_EQ(states, (std::vector<int>{NETPLAYER_STATE_DATA_LOAD, NETPLAYER_STATE_WAITING,
                                        NETPLAYER_STATE_IN_MISSION}));

    // The server takes them from that client and passes each on to everyone.
    become(NetRole::SERVER);
    // A state of its own for the other client lets the check on the last list show that each entry
    // carries its own player's state.
    net_players[2].state = NETPLAYER_STATE_WAITING;
    // All three updates arrive in one buffer and are handled in order, so the entry ends in the
    // state of the last one.
    receive(1, sent);
    EXPECT_EQ(net_players[1].state, NETPLAYER_STATE_IN_MISSION);
    EXPECT_EQ(net_players[1].loadout_slot_index, 2);
    EXPECT_EQ(net_players[1].tracker_id, 77);
    const std::vector<Bytes> passed = reliable_on(12);
    ASSERT_FALSE(passed.empty());
    Bytes all;
    for (const Bytes &m : passed) {
        all.insert(all.end(), m.begin(), m.end());
    }
    // The final packet with three entries is 1 + 48 + 1 = 50 bytes, so it starts 50 bytes before
    // the end. Earlier packets show intermediate states and are skipped. Were fewer bytes sent,
    // the unsigned subtraction would wrap to a huge offset, entries_of() would return an empty
    // list and the size check below would fail.
    const std::vector<Entry> last = entries_of(all, all.size() - (1 + 3 * 16 + 1));
    ASSERT_EQ(last.size(), 3u) << "the server lists every connected player";
    EXPECT_EQ(last[0].id, 100);
    EXPECT_EQ(last[1].id, 101);
    EXPECT_EQ(last[1].state, NETPLAYER_STATE_IN_MISSION);
    EXPECT_EQ(last[2].state, NETPLAYER_STATE_WAITING);

    // During a mission the server's list goes unreliably.
    transport_->clear();
    // The mission mode is switched on only now, since it decides how the list travels. The relayed
    // updates above went over the reliable sockets.
    game_mode |= GM_IN_MISSION;
    send_netplayer_update(nullptr);
    EXPECT_TRUE(reliable_on(11).empty());
    const std::vector<Bytes> datagrams = datagrams_to(net_players[1].addr);
    ASSERT_EQ(datagrams.size(), 1u);
    EXPECT_EQ(entries_of(datagrams[0]).size(), 3u);
}

TEST_F(MultiStateUpdate, ANetplayerUpdateNeverChangesOwnOrUnknownOrOthersEntries)
{
    become(NetRole::CLIENT);
    net_players[0].state = NETPLAYER_STATE_BRIEFING;
    net_players[2].state = NETPLAYER_STATE_JOINED;
    // One packet mixes the receiver's own id, an id nobody has and another client's id. The last
    // entry must take effect, so the two refused ones are skipped and do not end the reading.
    receive(1, netplayer_update({{100, NETPLAYER_STATE_DEBRIEF, 5, 1},
                                 {555, NETPLAYER_STATE_DEBRIEF, 5, 1},
                                 {102, NETPLAYER_STATE_SHIP_SELECT, 3, 88}}));
    EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_BRIEFING) << "never the receiver's own state";
    // The slot keeps the default of a fresh entry, so none of the fields of the refused entry was
    // taken, not just its state.
    EXPECT_EQ(net_players[0].loadout_slot_index, -1);
    EXPECT_EQ(net_players[2].state, NETPLAYER_STATE_SHIP_SELECT);
    EXPECT_EQ(net_players[2].loadout_slot_index, 3);
    EXPECT_EQ(net_players[2].tracker_id, 88);
    EXPECT_TRUE(reliable_on(5).empty()) << "a client passes nothing on";
    EXPECT_EQ(recorder_->count("team_update"), 0) << "not a team game";

    // A client speaks for itself alone on the server.
    become(NetRole::SERVER);
    net_players[2].state = NETPLAYER_STATE_JOINED;
    // Entry 1 sends a state for player 102 first and for itself second. The first must be ignored
    // and the second stored: the refusal applies to an entry, not to the whole packet.
    receive(1, netplayer_update({{102, NETPLAYER_STATE_DEBRIEF, 1, 1}, {101, NETPLAYER_STATE_JOINED, 0, 0}}));
    EXPECT_EQ(net_players[2].state, NETPLAYER_STATE_JOINED);
    EXPECT_EQ(net_players[1].state, NETPLAYER_STATE_JOINED);

    // A newcomer of a team game that has joined hears the teams, once (the
    // join placed it).
    struct Row {
        uint type_flags;
        int from_state, to_state;
        int announced;
    } rows[] = {
        {0x2, NETPLAYER_STATE_JOINING, NETPLAYER_STATE_JOINED, 1},
        {0x4, NETPLAYER_STATE_JOINING, NETPLAYER_STATE_JOINED, 1},
        {NG_TYPE_COOP, NETPLAYER_STATE_JOINING, NETPLAYER_STATE_JOINED, 0},
        {0x2, NETPLAYER_STATE_JOINED, NETPLAYER_STATE_JOINED, 0},
        {0x2, NETPLAYER_STATE_JOINING, NETPLAYER_STATE_BRIEFING, 0},
    };
    for (const Row &row : rows) {
        become(NetRole::SERVER);
        netgame.type_flags = row.type_flags;
        net_players[1].state = row.from_state;
        receive(1, netplayer_update({{101, row.to_state, -1, 0}}));
        EXPECT_EQ(recorder_->count("team_update"), row.announced) << row.type_flags << " " << row.from_state;
        if (row.announced) {
            EXPECT_EQ(recorder_->calls()[0], "team_update");
        }
        EXPECT_EQ(net_players[1].state, row.to_state);
    }
}

TEST_F(MultiStateUpdate, TheHostOfAStandaloneServerMovesTheNetgameWithItsSetupStates)
{
    // The player's own state is stored in each row; what varies is the netgame. The host's
    // STD_HOST_SETUP moves a forming netgame to that state and its HOST_SETUP moves it back to
    // forming, but a netgame already in the mission sync stays there. The same report from a
    // client that is not the host moves nothing.
    struct Row {
        const char *what;
        int from;  // entry 1 is the host
        int netgame_state, player_state, expected;
    } rows[] = {
        {"host setting up a standalone game", 1, NETGAME_STATE_FORMING, NETPLAYER_STATE_STD_HOST_SETUP,
         NETGAME_STATE_STD_HOST_SETUP},
        {"host back in the setup", 1, NETGAME_STATE_STD_HOST_SETUP, NETPLAYER_STATE_HOST_SETUP,
         NETGAME_STATE_FORMING},
        {"host setup during the sync", 1, NETGAME_STATE_MISSION_SYNC, NETPLAYER_STATE_HOST_SETUP,
         NETGAME_STATE_MISSION_SYNC},
        {"another state of the host", 1, NETGAME_STATE_STD_HOST_SETUP, NETPLAYER_STATE_JOINED,
         NETGAME_STATE_STD_HOST_SETUP},
        {"a client that is not the host", 2, NETGAME_STATE_FORMING, NETPLAYER_STATE_STD_HOST_SETUP,
         NETGAME_STATE_FORMING},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        become(NetRole::SERVER);
        game_mode |= GM_STANDALONE_SERVER;
        net_players[1].flags |= NPF_HOST;
        netgame.host = &net_players[1];
        netgame.state = row.netgame_state;
        // The sender's id follows from its entry, 100 + from, because a server accepts a client's
        // report about that client alone.
        receive(row.from, netplayer_update({{100 + row.from, row.player_state, -1, 0}}));
        EXPECT_EQ(net_players[row.from].state, row.player_state);
        EXPECT_EQ(netgame.state, row.expected);
    }
}

// ---------------------------------------------------------------------------
// PLAYER_SETTINGS.

TEST_F(MultiStateUpdate, PlayerSettingsReachTheKnownPlayersAndAreAcknowledged)
{
    ScopedNetLog log;
    // The server's settings as it sends them.
    become(NetRole::SERVER);
    net_players[0].team = 0;
    net_players[0].loadout_slot_index = 0;
    net_players[1].team = 1;
    net_players[1].loadout_slot_index = 6;  // wing 1, position 2
    net_players[2].team = 0;
    send_player_settings(nullptr);
    const std::vector<Bytes> settings = reliable_on(11);
    ASSERT_EQ(settings.size(), 1u);
    // A type byte, three entries of 15 bytes and an end marker: 47 bytes. The server lists its own
    // entry along with the two clients.
    EXPECT_EQ(settings[0].size(), 1u + 3 * 15 + 1);
    EXPECT_EQ(reliable_on(12), settings);
    EXPECT_EQ(count_of(log.contents(), "Sending PLAYER_SETTINGS"), 1);

    // The client is entry 0 with id 101 there; an entry for a player it does
    // not know is dropped.
    become(NetRole::CLIENT);
    // Ids 100 and 101 now sit in the opposite entries from the server's table, so the settings
    // land correctly only if players are matched by id and not by position. The server's third
    // player, 102, has no match because entry 2 is renumbered to 555.
    net_players[0].player_id = 101;
    net_players[1].player_id = 100;
    net_players[2].player_id = 555;
    net_players[2].team = 1;
    net_players[2].loadout_slot_index = 9;
    net_players[0].state = NETPLAYER_STATE_MISSION_SYNC;
    // A copy of the whole record, compared byte for byte below, so a change to any field of the
    // unmatched player would show and not just one to its team or slot.
    const net_player before = net_players[2];
    receive(1, settings[0]);
    EXPECT_EQ(net_players[0].team, 1);
    EXPECT_EQ(net_players[0].loadout_slot_index, 6);
    EXPECT_EQ(net_players[1].team, 0);
    EXPECT_EQ(net_players[1].loadout_slot_index, 0);
    EXPECT_EQ(std::memcmp(&net_players[2], &before, sizeof(before)), 0) << "an unknown id changes nobody";
    // The client started from MISSION_SYNC, so this state was set by the settings packet. It also
    // goes out to the server as an ordinary NETPLAYER_UPDATE, which the lines below read back.
    EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_SETTINGS_ACK);
    const std::vector<Bytes> ack = reliable_on(5);
    ASSERT_EQ(ack.size(), 1u);
    const std::vector<Entry> e = entries_of(ack[0]);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].state, NETPLAYER_STATE_SETTINGS_ACK);

    // During a mission the settings are stored and nothing is acknowledged.
    become(NetRole::CLIENT);
    net_players[0].player_id = 101;
    net_players[0].state = NETPLAYER_STATE_IN_MISSION;
    game_mode |= GM_IN_MISSION;
    receive(1, settings[0]);
    EXPECT_EQ(net_players[0].loadout_slot_index, 6);
    EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_IN_MISSION);
    // Both channels are checked, because player states go out unreliably once a mission runs; an
    // empty reliable socket alone would not prove silence.
    EXPECT_TRUE(reliable_on(5).empty());
    EXPECT_TRUE(datagrams_to(net_players[1].addr).empty());
}

// ---------------------------------------------------------------------------
// CLIENT_STATUS on a real ship.

class MultiClientStatus : public MultiStateUpdate {
protected:
    // One ship object serves both ends of the exchange. status_from_server() damages it and
    // captures the report, and fly_as_client() repairs it before the report is played back.
    // Without the repair the ship would already hold the expected values and the checks would pass
    // even if nothing was applied.
    void SetUp() override
    {
        MultiStateUpdate::SetUp();
        testworld::write_fixture_tables(world_);
        ASSERT_TRUE(world_.start());
        world_.level_start();
        objnum_ = world_.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        ASSERT_GE(objnum_, 0);
        obj_ = world_.obj(objnum_);
        shipp_ = &Ships[obj_->instance];
        // The tests build on these two counts: the report's count byte is 2, and the test of
        // mismatched counts sends three subsystems and four banks because they differ from 2 and
        // 1. A change to the fixture tables should stop here and not in those tests.
        ASSERT_EQ(Ship_classes[shipp_->ship_class].subsystem_count, 2);
        ASSERT_EQ(shipp_->weapons.num_secondary_banks, 1);
    }
    // The ship as the server sees it: damaged.
    void damage()
    {
        // 75.5 percent is chosen to tell truncation from rounding: the report must say 75, where
        // rounding would give 76.
        obj_->hull_strength = shipp_->ship_max_hull_strength * 0.755f;
        const float quad = obj_get_max_shield_quad(obj_);
        for (int q = 0; q < 4; q++) {
            // The quadrants get 10, 30, 50 and 70 percent, each a different value, so a mixed-up
            // order would show.
            obj_->shield_quadrant[q] = quad * (0.1f + 0.2f * q);
        }
        int i = 0;
        // The subsystem list is a ring whose head is the field in the ship itself, so the walk
        // ends on coming back to the head, not at a null pointer. The first subsystem gets half
        // strength and the other a quarter.
        for (ship_subsys *ss = shipp_->subsys_list.next; ss != &shipp_->subsys_list; ss = ss->next, i++) {
            ss->current_hits = ss->max_hits * (i == 0 ? 0.5f : 0.25f);
        }
        shipp_->weapon_energy = 42.5f;
        shipp_->weapons.secondary_bank_ammo[0] = 7;
        // As the server the ship is flown by entry 1 and its pilot record, while as the client it
        // is flown by entry 0. That is why damage() writes Players[1] and repair() writes
        // Players[0].
        Players[1].threat_flags = 0x3;
    }
    // The ship as a client holds it before the status: unharmed.
    void repair()
    {
        obj_->hull_strength = shipp_->ship_max_hull_strength;
        for (float &q : obj_->shield_quadrant) {
            q = obj_get_max_shield_quad(obj_);
        }
        for (ship_subsys *ss = shipp_->subsys_list.next; ss != &shipp_->subsys_list; ss = ss->next) {
            ss->current_hits = ss->max_hits;
        }
        // The totals per subsystem type are kept apart from the single strengths, so they are
        // brought into line here. The tests can then tell whether a received status changed them.
        ship_recalc_subsys_strengths(shipp_);
        shipp_->weapon_energy = 100.0f;
        shipp_->weapons.secondary_bank_ammo[0] = 20;
        Players[0].threat_flags = 0;
    }
    float subsystem_hits(int index) const
    {
        // The index must be below the ship's subsystem count, 2 here. A larger one would walk
        // round the ring onto its head, which is no subsystem.
        ship_subsys *ss = shipp_->subsys_list.next;
        for (int i = 0; i < index; i++) {
            ss = ss->next;
        }
        return ss->current_hits;
    }
    float type_totals() const
    {
        float total = 0.0f;
        for (const ship_subsys_info &info : shipp_->subsys_info) {
            total += info.current_hits;
        }
        return total;
    }
    // The server's status about entry 1 flying the ship.
    Bytes status_from_server()
    {
        become(NetRole::SERVER);
        game_mode |= GM_IN_MISSION;
        // The pilot's object is what links a player entry to a ship. become() does not touch the
        // pilot records, so it can be set before or after, but it must be in place before the
        // status is sent.
        Players[1].objnum = objnum_;
        net_players[1].loss_percent = 12;
        damage();
        multi_send_client_status(&net_players[1]);
        const std::vector<Bytes> d = datagrams_to(net_players[1].addr);
        // Anything other than exactly one datagram gives an empty result, which the caller turns
        // into a failure before it indexes the bytes.
        return d.size() == 1 ? d[0] : Bytes();
    }
    // This machine as the client flying the ship.
    void fly_as_client()
    {
        become(NetRole::CLIENT);
        game_mode |= GM_IN_MISSION;
        Players[0].objnum = objnum_;
        repair();
    }

    // The world stays alive through TearDown(), since members are destroyed only with the fixture.
    // The object and ship pointers below point into the game's own tables, are set by SetUp() and
    // are not owned here.
    testworld::TestWorld world_;
    int objnum_ = -1;
    object *obj_ = nullptr;
    ship *shipp_ = nullptr;
};

TEST_F(MultiClientStatus, TheServersReportSetsTheClientsShipWhenTheSubsystemsMatch)
{
    const Bytes status = status_from_server();
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status[0], 0x29);
    EXPECT_EQ(status[1], 0x2) << "a ship report, not paused";
    // Byte 1 holds the flags and byte 2 the hull percent, bytes 3 to 6 the four shield quadrants
    // and byte 7 the number of subsystem strengths that follow.
    EXPECT_EQ(status[2], 75) << "percent, truncated";
    EXPECT_EQ(status[7], 2) << "the ship's subsystem count";

    fly_as_client();
    receive(1, status, false);
    const float max_hull = shipp_->ship_max_hull_strength;
    // The client rebuilds each strength from a whole percent of its own maximum, so the hull comes
    // out at 75 percent and not at the server's 75.5. Precision is lost for good on the way.
    EXPECT_FLOAT_EQ(obj_->hull_strength, max_hull * 75 / 100.0f);
    const float quad = obj_get_max_shield_quad(obj_);
    EXPECT_FLOAT_EQ(obj_->shield_quadrant[0], quad * 10 / 100.0f);
    EXPECT_FLOAT_EQ(obj_->shield_quadrant[3], quad * 70 / 100.0f);
    EXPECT_FLOAT_EQ(subsystem_hits(0), shipp_->subsys_list.next->max_hits * 50 / 100.0f);
    EXPECT_FLOAT_EQ(subsystem_hits(1), shipp_->subsys_list.next->next->max_hits * 25 / 100.0f);
    EXPECT_FLOAT_EQ(type_totals(), subsystem_hits(0) + subsystem_hits(1)) << "the per-type totals are recomputed";
    // The weapon energy, unlike the strengths, travels as a float, so 42.5 arrives unchanged.
    EXPECT_FLOAT_EQ(shipp_->weapon_energy, 42.5f);
    EXPECT_EQ(shipp_->weapons.secondary_bank_ammo[0], 7);
    EXPECT_EQ(Players[0].threat_flags, 0x3);
    EXPECT_EQ(net_players[0].loss_status, 12);

    // A player still joining the mission keeps its own ship as it is.
    fly_as_client();
    net_players[0].flags |= NPF_INGAME_JOIN;
    receive(1, status, false);
    EXPECT_FLOAT_EQ(obj_->hull_strength, max_hull);
    EXPECT_EQ(net_players[0].loss_status, 12);
}

TEST_F(MultiClientStatus, OtherSubsystemCountsKeepTheStrengthsAndExtraBanksAreDropped)
{
    fly_as_client();
    const float full0 = subsystem_hits(0);
    const float totals = type_totals();
    // Three subsystem strengths for a class of two, four secondary banks for
    // a ship of one; a loss-only status follows in the same datagram.
    Packet p(0x29);
    // In order: flags, hull at 50 percent, four quadrants at 20, a count of 3 with three strengths
    // of 10, the threat flags and the weapon energy. The next line adds a count of 4 banks, their
    // ammunition 3, 99, 99 and 99, and a loss of 9.
    p.u8(0x2).u8(50).u8(20).u8(20).u8(20).u8(20).u8(3).u8(10).u8(10).u8(10).u8(0).f32(5.0f);
    p.i32(4).i32(3).i32(99).i32(99).i32(99).i32(9);
    Bytes bytes = p.bytes();
    const Bytes second = Packet(0x29).u8(0).i32(33).bytes();
    bytes.insert(bytes.end(), second.begin(), second.end());
    receive(1, bytes, false);

    EXPECT_FLOAT_EQ(obj_->hull_strength, shipp_->ship_max_hull_strength / 2.0f);
    // A count that differs from the ship's own cannot be matched up, so the three strengths are
    // read and discarded. The rest of the report still applies, as the hull above and the energy
    // below show.
    EXPECT_FLOAT_EQ(subsystem_hits(0), full0) << "the local subsystem strengths stay";
    EXPECT_FLOAT_EQ(type_totals(), totals);
    EXPECT_FLOAT_EQ(shipp_->weapon_energy, 5.0f);
    EXPECT_EQ(shipp_->weapons.secondary_bank_ammo[0], 3);
    EXPECT_EQ(shipp_->weapons.secondary_bank_ammo[1], 0) << "banks past the ship's own are dropped";
    // The first packet says 9 and the second 33. Ending on 33 requires that the surplus strengths
    // and banks were consumed exactly, since a wrong length would put the reader in the middle of
    // the first packet.
    EXPECT_EQ(net_players[0].loss_status, 33) << "the packet after it was found";
}

TEST_F(MultiClientStatus, ThePauseStateFollowsTheServer)
{
    // Paused by entry 2: no ship report while paused.
    become(NetRole::SERVER);
    game_mode |= GM_IN_MISSION;
    Players[1].objnum = objnum_;
    multi_paused = 1;
    multi_pauser = &net_players[2];
    multi_send_client_status(&net_players[1]);
    const std::vector<Bytes> d = datagrams_to(net_players[1].addr);
    ASSERT_EQ(d.size(), 1u);
    // The pause flag, the pauser's id 102 in two bytes with the low one first, and a loss of -1,
    // the value of a fresh entry, in four bytes of 0xFF. The ship report is absent though the
    // player has a ship.
    EXPECT_EQ(d[0], (Bytes{0x29, 0x1, 102, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

    fly_as_client();
    // The pause state is one global for both roles and become() does not reset it, so it is
    // cleared by hand. Otherwise the check below would see the server's own value.
    multi_paused = 0;
    receive(1, d[0], false);
    EXPECT_EQ(multi_paused, 1);
    EXPECT_EQ(multi_pauser, &net_players[2]);
    // With no report in the packet the client's ship must stay as repair() left it.
    EXPECT_FLOAT_EQ(obj_->hull_strength, shipp_->ship_max_hull_strength);

    // Neither flag: only the loss, and the game runs again.
    receive(1, Packet(0x29).u8(0).i32(4).bytes(), false);
    EXPECT_EQ(multi_paused, 0);
    EXPECT_EQ(net_players[0].loss_status, 4);

    // A respawning or dead player is left as it is.
    for (uint flag : {NPF_RESPAWNING, NPF_DEAD_NO_RESPAWN}) {
        net_players[0].flags |= flag;
        // The packet says paused and names player 555, whom nobody knows. The game must stay
        // running because of the local player's flag, yet the pauser is still looked up and comes
        // out as none.
        receive(1, Packet(0x29).u8(1).u16(555).i32(4).bytes(), false);
        EXPECT_EQ(multi_paused, 0);
        EXPECT_EQ(multi_pauser, nullptr) << "an unknown pauser is none";
        net_players[0].flags &= ~flag;
    }

    // Observers, players joining in progress or respawning get no report.
    become(NetRole::SERVER);
    game_mode |= GM_IN_MISSION;
    Players[1].objnum = objnum_;
    for (uint flag : {NPF_INGAME_JOIN, NPF_OBSERVER, NPF_RESPAWNING, NPF_DEAD_NO_RESPAWN}) {
        // The transport's record adds up over the loop, so it is emptied for each flag; otherwise
        // the second round would find two datagrams and the size check would fail.
        transport_->clear();
        net_players[1].flags |= flag;
        multi_send_client_status(&net_players[1]);
        const std::vector<Bytes> sent = datagrams_to(net_players[1].addr);
        ASSERT_EQ(sent.size(), 1u);
        // Type, empty flags and the four-byte loss: a player without a ship report still gets a
        // status, because the loss figure does not depend on a ship.
        EXPECT_EQ(sent[0], (Bytes{0x29, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
        net_players[1].flags &= ~flag;
    }
}

TEST_F(MultiClientStatus, TheNetworkFrameSendsItToEachPlayerEveryThirdOfASecond)
{
    become(NetRole::SERVER);
    net_players[0].flags |= NPF_NETWORKING;
    game_mode |= GM_IN_MISSION;
    netgame.state = NETGAME_STATE_IN_MISSION;
    Players[1].objnum = objnum_;
    // Two different small values serve as markers, by which the counting below recognises each
    // player's status inside a datagram.
    net_players[1].loss_percent = 0x11;
    net_players[2].loss_percent = 0x22;
    // Both clients are marked as heard from at the present clock time, so that neither looks long
    // silent to the network frame.
    net_players[1].last_heard_ms = net_players[2].last_heard_ms = clock_.milliseconds();
    // Timers left from earlier use would shift the first send. With them cleared, the first frame
    // sends at once and sets the rhythm for the steps below.
    multi_clear_state_timers();
    // The status packets in what left for an entry: the ship report about
    // entry 1, the loss alone for entry 2.
    const auto statuses = [&](int index) {
        int n = 0;
        // A datagram may hold other packets too, so a pattern is searched for instead of comparing
        // the whole. Entry 2's status is short and fixed and can be matched in full. Entry 1's has
        // a ship report in between, so its loss value, the last four bytes, stands for it.
        const Bytes tail = index == 1 ? Bytes{0x11, 0, 0, 0} : Bytes{0x29, 0, 0x22, 0, 0, 0};
        for (const Bytes &d : datagrams_to(net_players[index].addr)) {
            for (auto at = d.begin(); (at = std::search(at, d.end(), tail.begin(), tail.end())) != d.end(); ++at) {
                n++;
            }
        }
        return n;
    };
    // The send at 5000 makes the next one due at 5333: 5200 and 5332 are too early and 5333 is
    // just in time. From there the next is due at 5666, so 5600 sends nothing. The values on
    // either side of the limit catch a timer that is off by one.
    struct Step {
        int ticker;
        int sent;
    } steps[] = {{5000, 1}, {5200, 0}, {5332, 0}, {5333, 1}, {5600, 0}, {5666, 1}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.ticker);
        timestamp_set_ticker(s.ticker);
        transport_->clear();
        multi_frame();
        EXPECT_EQ(statuses(1), s.sent);
        EXPECT_EQ(statuses(2), s.sent);
    }
}

// ---------------------------------------------------------------------------
// FILE_SIG_REQUEST and FILE_SIG_INFO.

TEST_F(MultiStateUpdate, AMissionFileRequestIsAnsweredWithTheSignature)
{
    ScopedNetLog log;
    become(NetRole::SERVER);
    send_file_sig_request("duel.cv2");
    const Bytes request = Packet(0x09).str("duel.cv2").bytes();
    EXPECT_EQ(reliable_on(11), std::vector<Bytes>{request});
    EXPECT_EQ(reliable_on(12), std::vector<Bytes>{request});

    // The client holds a copy of the mission.
    const std::string text(3000, 'm');
    cfile *f = cf_open("duel.cv2", "wb", CFILE_NORMAL, CF_TYPE_MISSIONS);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(cf_write(text.data(), 1, (int)text.size(), f), (int)text.size());
    cf_close(f);
    // The expected checksum comes from the game's own file routine and not from a fixed number, so
    // what is tested is that the reply carries that value, followed by the file's size of 3000.
    ushort sum = 0;
    ASSERT_EQ(cf_checksum_file_16("duel.cv2", &sum, -1, CF_TYPE_MISSIONS), 1);

    become(NetRole::CLIENT);
    receive(1, request);
    EXPECT_STREQ(netgame.mission_name, "duel.cv2");
    EXPECT_STREQ(Current_mission_filename, "duel.cv2");
    EXPECT_EQ(reliable_on(5), std::vector<Bytes>{Packet(0x06).u16(sum).i32(3000).bytes()});
    EXPECT_EQ(count_of(log.contents(), "Sending FILE_SIG_INFO"), 1);

    // A file this machine lacks: both values -1.
    become(NetRole::CLIENT);
    receive(1, Packet(0x09).str("absent.cv2").bytes());
    // The type byte, a 16-bit -1 and a 32-bit -1 make seven bytes. The size of -1 cannot be that
    // of a real file, so the reply differs from any true signature.
    EXPECT_EQ(reliable_on(5), std::vector<Bytes>{Bytes({0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})});

    // The server hands the sender's report to the mission-file check.
    become(NetRole::SERVER);
    receive(2, Packet(0x06).u16(0xBEEF).i32(4096).bytes());
    // The checksum is handed on as a signed 16-bit number: 0xBEEF is 48879 and becomes 48879 -
    // 65536 = -16657. The id 102 is that of the sending player, entry 2.
    EXPECT_EQ(recorder_->calls(), std::vector<std::string>{"mission_file_check 102 " +
                                                           std::to_string((short)0xBEEF) + " 4096"});
    // A client takes no report.
    become(NetRole::CLIENT);
    receive(1, Packet(0x06).u16(1).i32(2).bytes());
    EXPECT_EQ(recorder_->count("mission_file_check"), 0);

    // A quit on its way: the name is taken, nothing is answered.
    become(NetRole::CLIENT);
    // Set after become(), which clears the recorder. The mixed-case name also shows that the
    // extension is accepted in any case and that the name is kept as sent.
    recorder_->quit_pending = 1;
    receive(1, Packet(0x09).str("Other.CV2").bytes());
    EXPECT_STREQ(Current_mission_filename, "Other.CV2");
    EXPECT_TRUE(reliable_on(5).empty());
}

TEST_F(MultiStateUpdate, AMissionFileNameThatIsNotABareMissionNameLeavesTheGame)
{
    // Three kinds of name are refused: those with path parts, a drive colon or two dots in a row;
    // those without the mission extension or with nothing before it; and those too long. The
    // second to last is 28 + 4 = 32 characters, one more than the longest accepted name below.
    const std::string names[] = {
        "../duel.cv2", "maps/duel.cv2", "maps\\duel.cv2", "c:duel.cv2", "du..el.cv2", "duel.txt", "duel", ".cv2", "",
        std::string(28, 'a') + ".cv2",  // 32 characters
        std::string(200, 'a') + ".cv2",
    };
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        become(NetRole::CLIENT);
        std::strcpy(Current_mission_filename, "before");
        receive(1, Packet(0x09).str(name.c_str()).bytes());
        // A refused name must leave no trace: both places that hold the mission name keep their
        // old value and no signature is sent.
        EXPECT_STREQ(netgame.mission_name, "");
        EXPECT_STREQ(Current_mission_filename, "before");
        EXPECT_TRUE(reliable_on(5).empty());
        // The whole call list is compared, so the name must lead to exactly one quit request and
        // to no other recorded call.
        EXPECT_EQ(recorder_->calls(), std::vector<std::string>{"request_quit 0 -1 3 -1"})
            << "as for a mission that fails to load";
    }
    // The longest name that fits is taken.
    become(NetRole::CLIENT);
    // 27 + 4 = 31 characters, which with the closing null fill 32 bytes.
    const std::string longest = std::string(27, 'a') + ".cv2";
    receive(1, Packet(0x09).str(longest.c_str()).bytes());
    EXPECT_EQ(netgame.mission_name, longest);
    EXPECT_EQ(reliable_on(5).size(), 1u);
}

}  // namespace

// ---------------------------------------------------------------------------
// MISSION_LOG_ENTRY.

TEST_F(MultiStateUpdate, TheServersMissionLogEntriesReachTheClientsLog)
{
    // The fixture does not save the mission time, so this test keeps it and puts it back at its
    // end.
    const fix saved_time = mission_time;
    become(NetRole::SERVER);
    mission_log_init();
    mission_time = 12 * 65536;
    // The index is chosen to be too large for 16 bits: 70000 - 65536 = 4464 is what the packet
    // carries and what the client stores.
    mission_log_add_entry(LOG_SHIP_DESTROYED, "Alpha 1", "Beta 2", 70000);
    const std::vector<Bytes> sent = reliable_on(11);
    ASSERT_EQ(sent.size(), 1u);
    const Bytes expected =
        Packet(0xE7).u8(LOG_SHIP_DESTROYED).i32(0).u16(70000 & 0xFFFF).i32(12 * 65536).str("Alpha 1").str("Beta 2").bytes();
    EXPECT_EQ(sent[0], expected);
    EXPECT_EQ(reliable_on(12), sent) << "every client gets it";

    become(NetRole::CLIENT);
    // Both roles use the same log, which still holds the entry added as the server. It is emptied
    // so that entry 0 below can only have come from the packet.
    mission_log_init();
    receive(1, expected);
    const mission_log_entry *e = mission_log_entry_at(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, LOG_SHIP_DESTROYED);
    EXPECT_STREQ(e->primary_name, "Alpha 1");
    EXPECT_STREQ(e->secondary_name, "Beta 2");
    EXPECT_EQ(e->index, 70000 & 0xFFFF) << "the index travels in 16 bits";
    EXPECT_EQ(e->time, 12 * 65536) << "the server's time, not the client's";
    EXPECT_EQ(e->flags, 0);

    // The flags travel; a name longer than the field is cut and the packets
    // after it in the buffer are still read.
    const std::string long_name(60, 'n');
    Bytes two = Packet(0xE7).u8(LOG_SHIP_DEPARTED).i32(MLF_HIDDEN).u16(3).i32(5).str(long_name.c_str()).str("").bytes();
    // The earlier entry is appended behind the one with the 60-character name. It is found as
    // entry 2 only if the reader passes over the whole name and not just the part that fits the
    // field.
    two.insert(two.end(), expected.begin(), expected.end());
    receive(1, two);
    e = mission_log_entry_at(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, LOG_SHIP_DEPARTED);
    EXPECT_EQ(e->flags, MLF_HIDDEN);
    EXPECT_EQ(std::string(e->primary_name), long_name.substr(0, LOG_NAME_LEN - 1));
    EXPECT_STREQ(e->secondary_name, "");
    ASSERT_NE(mission_log_entry_at(2), nullptr);
    EXPECT_EQ(mission_log_entry_at(2)->type, LOG_SHIP_DESTROYED);

    // What is not an entry from the server adds nothing.
    struct Case {
        const char *what;
        int from;
        Bytes bytes;
    };
    // Three bytes are missing from the end, inside the second name. The type and all the earlier
    // fields are valid, so this case shows that an entry read only in part is not added.
    const Bytes cut(expected.begin(), expected.end() - 3);
    const Case cases[] = {
        {"type below the first", 1, Packet(0xE7).u8(LOG_FIRST_TYPE - 1).i32(0).u16(0).i32(0).str("a").str("b").bytes()},
        {"type past the last", 1, Packet(0xE7).u8(LOG_LAST_TYPE + 1).i32(0).u16(0).i32(0).str("a").str("b").bytes()},
        {"cut short", 1, cut},
        {"negative name length", 1, Packet(0xE7).u8(LOG_SHIP_DESTROYED).i32(0).u16(0).i32(0).i32(-4).bytes()},
        {"from another client", 2, expected},
    };
    // The log holds entries 0 to 2 at this point, so a null at index 3 means that nothing was
    // added. It is not cleared between the cases: one wrongly accepted packet would fail the later
    // ones too.
    for (const Case &c : cases) {
        receive(c.from, c.bytes);
        EXPECT_EQ(mission_log_entry_at(3), nullptr) << c.what;
    }

    // A client writes no entry of its own and sends none.
    transport_->clear();
    // The same call added and sent an entry in the server role above. As a client it does neither,
    // so the client's log is filled from the server's packets and no event appears in it twice.
    mission_log_add_entry(LOG_SHIP_ARRIVED, "Gamma 1", nullptr, -1);
    EXPECT_EQ(mission_log_entry_at(3), nullptr);
    EXPECT_TRUE(reliable_on(5).empty());

    mission_log_init();
    mission_time = saved_time;
}
