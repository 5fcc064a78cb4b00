// The multiplayer core's start-up and reset, the per-frame network step and
// its paused form with their step timers and client-status stamps, the
// network statistics text and the core's console commands.
//
// The periodic senders and the end-of-game request belong to protocol
// modules still to come: the linker's --wrap (test/CMakeLists.txt) brings
// their calls here, where a frame log records them while a test holds one
// (the game update goes through the network recorder).

#include "network/multi.h"

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "gamesequence/gamesequence.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/grstub.h"
#include "io/timer.h"
#include "network/multi_internal.h"
#include "network/multi_packet.h"
#include "network/multi_packet_internal.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "network/net_clock.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "support/net_role.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/recording_renderer.h"
#include "support/recording_transport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The calls of the wrapped services while a test records them.
bool Frame_log_on = false;
// Tests compare entries as whole strings, so the exact wording written by the wrappers below is
// what the expectations depend on. SetUp empties the log, and several tests empty it again just
// before a step so that it holds that step alone.
std::vector<std::string> Frame_log;

// The wrappers stand in for the services throughout the linked program, not only for the tests
// here. While the flag is off their calls pass through without leaving an entry.
void frame_log(const std::string &what)
{
    if (Frame_log_on) {
        Frame_log.push_back(what);
    }
}

// Turns a player pointer into its entry number by pointer subtraction, so &net_players[2] gives
// "2". The pointer must be null or lie inside net_players; null gives "all", as in "player_update
// all".
std::string who(const net_player *pl)
{
    return pl ? std::to_string(pl - net_players) : std::string("all");
}

}  // namespace

extern "C" {
// With --wrap, a reference to a symbol goes to __wrap_ plus its name, and __real_ plus its name
// reaches the real function. The names here are mangled C++ names spelled out by hand, hence the
// extern "C". The linker compares names only, so a change to a service's parameters changes its
// mangled name and needs the matching change here, in the wrapper and in the --wrap list.
void __real__Z21send_netplayer_updateP10net_player(net_player *target);
void __real__Z14multi_ping_allv();
void __real__Z21send_server_heartbeatv();
void __real__Z16send_loss_reportP10net_player(net_player *pl);
void __real__Z24multi_send_client_statusP10net_player(net_player *pl);
void __real__Z28multi_handle_endgame_requestv();
void __real__Z18hud_escort_rebuildi(int show);
void __real__Z17multi_oo_send_allv();
void __real__Z17multi_voice_framev();
void __real__Z13xfer_do_framev();

// Like the wrappers after it, this one writes its entry first and then calls the real service. The
// log therefore shows the order in which calls began, and their real effects, such as packets
// reaching the transport, still happen.
void __wrap__Z21send_netplayer_updateP10net_player(net_player *target)
{
    frame_log("player_update " + who(target));
    __real__Z21send_netplayer_updateP10net_player(target);
}
void __wrap__Z14multi_ping_allv()
{
    frame_log("ping_all");
    __real__Z14multi_ping_allv();
}
void __wrap__Z21send_server_heartbeatv()
{
    frame_log("keepalive");
    __real__Z21send_server_heartbeatv();
}
// The count is read before the real call, so the entry holds the value the report starts from. The
// -1 for a null pointer affects the log text only; the pointer is passed on as it came.
void __wrap__Z16send_loss_reportP10net_player(net_player *pl)
{
    frame_log("bytes_report " + std::to_string(pl ? pl->loss_bytes_reported : -1));
    __real__Z16send_loss_reportP10net_player(pl);
}
void __wrap__Z24multi_send_client_statusP10net_player(net_player *pl)
{
    frame_log("client_status " + who(pl));
    __real__Z24multi_send_client_statusP10net_player(pl);
}
void __wrap__Z28multi_handle_endgame_requestv()
{
    frame_log("endgame_request");
    __real__Z28multi_handle_endgame_requestv();
}
void __wrap__Z18hud_escort_rebuildi(int show)
{
    frame_log("escort_rebuild");
    __real__Z18hud_escort_rebuildi(show);
}
void __wrap__Z17multi_oo_send_allv()
{
    frame_log("oo_send_all");
    __real__Z17multi_oo_send_allv();
}
void __wrap__Z17multi_voice_framev()
{
    frame_log("voice_frame");
    __real__Z17multi_voice_framev();
}
void __wrap__Z13xfer_do_framev()
{
    frame_log("xfer_frame");
    __real__Z13xfer_do_framev();
}
}

namespace {

using testutil::FakeNetClock;
using testutil::NetRole;
using testutil::RecordingTransport;
using testutil::ScopedNetLog;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

// Counts whole-string matches by adding each comparison as 0 or 1. "bytes_report 3" does not count
// "bytes_report 345".
int count_of(const std::vector<std::string> &log, const std::string &what)
{
    int n = 0;
    for (const std::string &s : log) {
        n += s == what;
    }
    return n;
}

// Gives the position of the first match, or -1 when there is none. Since -1 is smaller than a real
// position, a test that compares positions must also establish that the earlier call is there.
int index_of(const std::vector<std::string> &log, const std::string &what)
{
    for (size_t i = 0; i < log.size(); i++) {
        if (log[i] == what) {
            return (int)i;
        }
    }
    return -1;
}

// Puts a handler on a type's row for a scope.
class ScopedHandler {
public:
    // The whole row is copied before it is changed, so the destructor can put back every field and
    // not just the two set here. PACKET_ANY lets the same row serve tests that run as server and
    // tests that run as client.
    ScopedHandler(ubyte type, multi_packet_handler handler) : row_(multi_packet_type_row(type)), saved_(*row_)
    {
        row_->handler = handler;
        row_->direction = PACKET_ANY;
    }
    ~ScopedHandler() { *row_ = saved_; }

private:
    // row_ must stay declared ahead of saved_: members are initialised in declaration order, and
    // saved_ is copied through row_.
    multi_packet_type *row_;
    multi_packet_type saved_;
};

// A three-byte packet (type and two body bytes) whose handler logs "receive <type>" and, when the
// answer is set, queues it for the sender.
Bytes Answer;
// SetUp puts this on type 0xD5, which is 213 in decimal, hence the "receive 213" that tests look
// for. An answer is queued for the sender and not sent here, which lets a test see in which step
// it leaves.
void logging_handler(const ubyte *packet, packet_header_info *hinfo)
{
    frame_log("receive " + std::to_string(packet[0]));
    packet_reader r(packet, hinfo);
    // Both body bytes are read so that the reader stands at the end of the three-byte packet when
    // multi_packet_done gets it.
    r.get_ubyte();
    r.get_ubyte();
    multi_packet_done(r, hinfo);
    if (!Answer.empty()) {
        // The sender is looked up by the id in the header info. A negative index means no entry
        // has that id, and then no answer is queued.
        const int index = multi_player_index_by_id(hinfo->id);
        if (index >= 0) {
            multi_send_unreliable(&net_players[index], Answer.data(), (int)Answer.size());
        }
    }
}

// Fixture for tests that drive the network step with a fake clock, a recording transport and a
// clean player table. The code under test works on globals, so SetUp saves the ones the tests
// change and TearDown writes them back. A test normally calls become first, then add_player for
// remote machines, then runs a step and looks at Frame_log and the transport.
class NetFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pilot records are saved with the same index as the network entries but are not cleared,
        // so a test that needs a callsign sets it itself.
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            saved_players_[i] = net_players[i];
            net_players[i] = net_player();
            saved_pilots_[i] = Players[i];
        }
        saved_player_ = Player;
        saved_netgame_ = netgame;
        netgame = netgame_info();
        saved_mode_ = game_mode;
        saved_local_ = local_net_player;
        saved_mission_time_ = mission_time;
        saved_ticker_ = timestamp_now();
        // Two kinds of time are replaced: clock_ supplies the network clock, and the ticker set
        // further down supplies the timestamps. Tests move them separately.
        net_clock_set(&clock_);
        log_.reset(new ScopedNetLog());
        transport_.reset(new RecordingTransport());
        recorder_.reset(new testutil::NetworkRecorder());
        handler_.reset(new ScopedHandler(0xD5, logging_handler));
        Answer.clear();
        Frame_log.clear();
        Frame_log_on = true;
        timestamp_set_ticker(1000);
        // Clearing the timers makes the periodic work due in the first step, whatever an earlier
        // test left behind.
        multi_clear_state_timers();
    }
    void TearDown() override
    {
        // Recording stops first, so calls made while the helpers are being taken down leave no
        // entries.
        Frame_log_on = false;
        Frame_log.clear();
        Answer.clear();
        // The helpers go before the saved globals are written back, so the saved values have the
        // last word over anything the helpers' destructors restore.
        handler_.reset();
        role_.reset();
        recorder_.reset();
        transport_.reset();
        log_.reset();
        // The global clock pointer must be dropped here because clock_ dies with the fixture.
        net_clock_set(nullptr);
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            net_players[i] = saved_players_[i];
            Players[i] = saved_pilots_[i];
        }
        Player = saved_player_;
        netgame = saved_netgame_;
        game_mode = saved_mode_;
        local_net_player = saved_local_;
        mission_time = saved_mission_time_;
        timestamp_set_ticker(saved_ticker_);
        multi_clear_state_timers();
    }

    // What was sent but the step's own pings, which go straight out.
    std::vector<RecordingTransport::Sent> sent_but_pings() const
    {
        std::vector<RecordingTransport::Sent> out;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            // A ping is recognised as an unreliable datagram of the single byte 0xD5. A longer
            // packet of that type, or a reliable one, is kept in the result.
            if (s.reliable || s.bytes != Bytes{0xD5}) {
                out.push_back(s);
            }
        }
        return out;
    }

    // This machine as role with entry 0 local (id 100, 10.0.0.1 for a
    // server, 10.0.0.2 for a client whose server is entry 1 at 10.0.0.1).
    void become(NetRole::Role role, bool in_mission = false)
    {
        // The old role is destroyed before the new one is built. With the later reset(new
        // NetRole(role)) alone, the new role would be constructed first and the old one's
        // destructor would then run over its settings.
        role_.reset();
        for (net_player &np : net_players) {
            np = net_player();
        }
        netgame = netgame_info();
        role_.reset(new NetRole(role));
        // Added with |= so that flags already set on the entry by the role helper stay.
        net_players[0].flags |= NPF_NETWORKING;
        net_players[0].player_id = 100;
        net_players[0].reliable_socket = 5;
        // The server is at host 1 in both cases: entry 0 itself when this machine serves, entry 1
        // when it is a client.
        net_players[0].addr = test_address(role == NetRole::CLIENT ? 2 : 1);
        netgame.server_addr = test_address(1);
        netgame.state = in_mission ? NETGAME_STATE_IN_MISSION : NETGAME_STATE_FORMING;
        if (in_mission) {
            game_mode |= GM_IN_MISSION;
        }
        if (role == NetRole::CLIENT) {
            // Entry 1 is taken by the server in a client's table, so a test running as a client
            // should add further players from entry 2 on.
            add_player(1, 1, NPF_SERVER);
            netgame.server = &net_players[1];
        }
        // Each become starts the periodic work afresh, which is why loops over cases may expect
        // calls in their first step without moving the clock.
        multi_clear_state_timers();
    }
    // Derives distinct values from the index: entry 3 gets id 103, socket 13 and port 4003. The
    // flags are replaced, not added to, while fields not named here, such as the send buffer and
    // the pilot, keep their values. Calling it again on the same entry is therefore a refresh and
    // not a reset.
    net_player &add_player(int index, int host, uint flags = 0)
    {
        net_player &np = net_players[index];
        np.flags = NPF_CONNECTED | flags;
        np.player_id = (short)(100 + index);
        np.reliable_socket = 10 + index;
        np.addr = test_address(host, 4000 + index);
        // The player counts as heard from at the present fake time; a test that moves the clock a
        // long way has to renew this.
        np.last_heard_ms = clock_.milliseconds();
        return np;
    }
    FakeNetClock clock_;
    std::unique_ptr<ScopedNetLog> log_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<testutil::NetworkRecorder> recorder_;
    std::unique_ptr<NetRole> role_;

private:
    std::unique_ptr<ScopedHandler> handler_;
    net_player saved_players_[MAX_NET_PLAYERS];
    player saved_pilots_[MAX_PLAYERS];
    player *saved_player_ = nullptr;
    netgame_info saved_netgame_;
    int saved_mode_ = 0;
    net_player *saved_local_ = nullptr;
    fix saved_mission_time_ = 0;
    int saved_ticker_ = 2;
};

// ---------------------------------------------------------------------------
// Start-up and reset.

class MultiStart : public NetFrame {};

// Fills the entries with values start-up must replace, then checks the local entry apart from the
// rest: it alone gets a pilot and takes an id from the restarted counter.
TEST_F(MultiStart, InitClearsTheEntriesAndGivesTheLocalOneAFreshId)
{
    Player = &Players[3];
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        net_players[i].flags = NPF_CONNECTED | NPF_SERVER;
        net_players[i].reliable_socket = 7 + i;
        net_players[i].player_id = (short)(50 + i);
    }
    // Ids handed out before start-up do not carry over.
    multi_get_new_player_id();
    multi_get_new_player_id();
    // Set to null so that the assertion after start-up can only pass if multi_init itself points
    // it at entry 0.
    local_net_player = nullptr;

    multi_init();

    ASSERT_EQ(local_net_player, &net_players[0]);
    EXPECT_EQ(net_players[0].pilot, &Players[3]);
    EXPECT_EQ(net_players[0].flags, 0u);
    EXPECT_EQ(net_players[0].player_id, 0) << "the counter restarts at 0 and the local entry takes the first id";
    EXPECT_EQ(multi_get_new_player_id(), 1);
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(net_players[i].reliable_socket, -1);
        if (i > 0) {
            EXPECT_EQ(net_players[i].flags, 0u);
            EXPECT_EQ(net_players[i].pilot, nullptr);
        }
    }
    EXPECT_EQ(Multi_connection_speed, 4) << "without the setting the speed is \"Fast\"";
    // The log was opened again by the start-up.
    EXPECT_NE(log_->contents().find("Corvessan Multi Log - Opened"), std::string::npos);
}

// Tells loading from not loading without needing the icon files: any handle that still holds the
// mark was not touched. A standalone server must leave all of them, a player's machine none.
TEST_F(MultiStart, InitLoadsTheInterfaceIconsUnlessStandalone)
{
    const int saved_standalone = Cmdline_standalone;
    for (int standalone : {1, 0}) {
        SCOPED_TRACE(standalone ? "standalone server" : "player's machine");
        Cmdline_standalone = standalone;
        // A mark the load replaces (with a handle, or -1 for an icon that
        // is not there).
        for (int &handle : Multi_common_icons) {
            handle = 77777;
        }
        multi_init();
        int untouched = 0;
        for (int handle : Multi_common_icons) {
            untouched += handle == 77777;
        }
        EXPECT_EQ(untouched, standalone ? MULTI_NUM_COMMON_ICONS : 0);
    }
    Cmdline_standalone = saved_standalone;
    // The fixture does not save the icon handles, so they are set to -1 here and neither the mark
    // nor a loaded handle reaches a later test.
    for (int &handle : Multi_common_icons) {
        handle = -1;
    }
}

// Reaches the reset by way of the game's state machine instead of calling it: the posted event
// takes effect in gameseq_process_events, and entering the state must clear the added player.
TEST_F(MultiStart, EnteringTheStandaloneServerStateResetsMultiplayer)
{
    become(NetRole::SERVER);
    add_player(3, 7);
    // become leaves the netgame forming, the very state the reset sets. It is moved off that value
    // so that the later check shows a change.
    netgame.state = NETGAME_STATE_IN_MISSION;
    // The program's start has read the ship tables, which the server's start
    // would otherwise read from a data tree this test does not have.
    const int saved_tables_loaded = Ship_tables_loaded;
    Ship_tables_loaded = 1;
    gameseq_init();
    gameseq_post_event(GS_EVENT_STANDALONE_MAIN);
    gameseq_process_events();
    EXPECT_EQ(gameseq_get_state(), GS_STATE_STANDALONE_MAIN);
    EXPECT_EQ(net_players[3].flags, 0u);
    EXPECT_EQ(net_players[3].reliable_socket, -1);
    EXPECT_EQ(netgame.state, NETGAME_STATE_FORMING);
    EXPECT_NE(log_->contents().find("multi_level_init()"), std::string::npos);
    gameseq_init();
    Ship_tables_loaded = saved_tables_loaded;
    // SIGTERM and SIGINT go back to their default action, so that no handler installed on the way
    // into the state outlasts the test.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
}

// Gives entries, pilot records, signature counters and timers values that differ from their reset
// ones, then checks each group after multi_level_init. The local pilot record is the exception
// that must survive, so its callsign is set and checked beside one that must be wiped.
TEST_F(MultiStart, LevelInitResetsEntriesRecordsSignaturesAndTimers)
{
    become(NetRole::SERVER);
    Player = &Players[0];
    net_players[0].pilot = Player;
    SAFE_STRCPY(Players[0].callsign, "Local");
    SAFE_STRCPY(Players[4].callsign, "Other");
    Players[4].flags = PLAYER_FLAG_IN_USE;
    // Every third entry is used: 1, 4, 7, 10 and so on, with sockets 11, 14, 17 and 20. The gaps
    // show that closing passes over unused entries and still keeps entry order.
    for (int i = 1; i < MAX_NET_PLAYERS; i += 3) {
        net_player &np = add_player(i, 20 + i);
        np.file_xfer_index = 3;
        np.team = 1;
        np.unreliable_buffer_size = 12;
    }
    // Two signatures are taken from each range to move its counter off its starting value; the
    // peeks after the reset then expect the first value of each range.
    for (int kind : {MULTI_SIG_SHIP, MULTI_SIG_ASTEROID, MULTI_SIG_NON_PERMANENT, MULTI_SIG_DEBRIS}) {
        multi_netsig_next(kind);
        multi_netsig_next(kind);
    }
    netgame.state = NETGAME_STATE_IN_MISSION;
    // A frame runs the timers, so after it nothing is due at once.
    multi_frame();
    Frame_log.clear();

    multi_level_init();

    const std::string log = log_->contents();
    const size_t reset_at = log.find("multi_level_init()");
    ASSERT_NE(reset_at, std::string::npos);
    // The sockets close after the reset's first line, in entry order.
    EXPECT_LT(reset_at, log.find("Closing socket 5"));
    EXPECT_LT(log.find("Closing socket 5"), log.find("Closing socket 11"));
    EXPECT_LT(log.find("Closing socket 11"), log.find("Closing socket 20"));
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(net_players[i].flags, 0u);
        EXPECT_EQ(net_players[i].reliable_socket, -1);
        EXPECT_EQ(net_players[i].file_xfer_index, -1);
        EXPECT_EQ(net_players[i].team, 0);
        EXPECT_EQ(net_players[i].unreliable_buffer_size, 0);
    }
    EXPECT_STREQ(Players[0].callsign, "Local") << "the local player's record stays";
    EXPECT_STREQ(Players[4].callsign, "");
    EXPECT_EQ(Players[4].flags, 0);
    EXPECT_EQ(multi_netsig_peek(MULTI_SIG_SHIP), 1);
    EXPECT_EQ(multi_netsig_peek(MULTI_SIG_DEBRIS), 0x4000);
    EXPECT_EQ(multi_netsig_peek(MULTI_SIG_ASTEROID), 0x6000);
    EXPECT_EQ(multi_netsig_peek(MULTI_SIG_NON_PERMANENT), 0x8000);
    EXPECT_EQ(netgame.state, NETGAME_STATE_FORMING);
    EXPECT_EQ(multi_get_new_player_id(), 0) << "the id counter starts again";

    // The step timers restarted: the next step pings at once.
    local_net_player = &net_players[0];
    // The reset left the local entry with no flags, so its part as a networking server has to be
    // set up again before the step.
    net_players[0].flags = NPF_CONNECTED | NPF_SERVER | NPF_NETWORKING;
    multi_frame();
    // The fake clock has not moved since the earlier multi_frame, which already used up the ping
    // that was due. A ping now can only come from restarted timers.
    EXPECT_EQ(count_of(Frame_log, "ping_all"), 1);
}

// Checks that the reset empties the receive queue, using real UDP sockets because the queue
// belongs to the real socket layer. One datagram is read first as proof that the path works, and
// the second is left waiting for the reset.
TEST_F(MultiStart, LevelInitThrowsAwayWaitingDatagrams)
{
    // The real socket layer on 127.0.0.2, a peer on 127.0.0.3; marker byte
    // 0 puts a datagram in queue 0.
    transport_.reset();
    testutil::NetWorld world;
    testutil::NetEndpoint &endpoint = world.add(2);
    testutil::NetEndpoint::Use use(endpoint);
    testutil::RawUdp peer(3);
    ubyte buffer[TSNET_MAX_DATAGRAM];
    net_addr from;
    auto pull_until = [&](int max_pulls) {
        // Each call of the top layer process moves arrived datagrams into the queues; reading them
        // out is a separate step.
        for (int i = 0; i < max_pulls; i++) {
            TSNET_TOP_LAYER_PROCESS();
        }
    };

    // Without a reset, what was pulled in is read.
    peer.send_to(endpoint.address(), Bytes{0, 0xD5, 1, 2});
    peer.send_to(endpoint.address(), Bytes{0, 0xD5, 3, 4});
    int read = 0;
    // UDP delivery takes an unknown time, so the loop polls until something is read, and gives up
    // after 500 tries so that a lost datagram fails the test instead of hanging it.
    for (int tries = 0; tries < 500 && read <= 0; tries++) {
        pull_until(1);
        read = tsnet_read_unreliable(buffer, &from);
    }
    // Four bytes were sent and three are read, because the marker byte that chose the queue is not
    // part of the packet.
    ASSERT_EQ(read, 3) << "the first datagram reached queue 0";
    // Pulls a few more times so that the second datagram is in the queue too; otherwise the reset
    // would have nothing to throw away.
    pull_until(5);

    become(NetRole::SERVER);
    // become gave entry 0 socket number 5, which stands for nothing in the real socket layer. With
    // -1 the reset has no socket to close for it.
    net_players[0].reliable_socket = -1;
    multi_level_init();
    EXPECT_LE(tsnet_read_unreliable(buffer, &from), 0) << "the second datagram was thrown away";
}

// ---------------------------------------------------------------------------
// The network step.

class MultiFrame : public NetFrame {};

// Follows two packets through two steps. The one queued beforehand leaves in the first step; the
// answer queued during that step's receive stays in the player's buffer and leaves in the second.
TEST_F(MultiFrame, PacketsQueuedInAFrameLeaveAtTheNextBeforeItsReceive)
{
    become(NetRole::SERVER);
    net_player &p1 = add_player(1, 5);
    // Queued before the step (the last frame's work).
    const Bytes early{0xE3, 9, 9, 9};
    multi_send_unreliable(&p1, early.data(), (int)early.size());
    // What arrives in this step is answered; the answer waits for the next.
    Answer = Bytes{0xD6, 1};
    transport_->inject_datagram(p1.addr, Bytes{0xD5, 1, 2});

    multi_frame();

    ASSERT_EQ(count_of(Frame_log, "receive 213"), 1);
    const auto sent = sent_but_pings();
    ASSERT_EQ(sent.size(), 1u) << "only what was queued before the step left";
    EXPECT_EQ(sent[0].bytes, early);
    EXPECT_TRUE(tsnet_addr_equal(&sent[0].to, &p1.addr));
    EXPECT_EQ(p1.unreliable_buffer_size, 2) << "the answer is queued for the next step";

    // The next step: the answer leaves before that step's receive.
    transport_->inject_datagram(p1.addr, Bytes{0xD5, 3, 4});
    // With the answer emptied, the handler queues nothing in the second step. The copy queued
    // earlier is already in the player's buffer, so it still goes out and leaves that buffer at 0.
    Answer.clear();
    transport_->clear();
    multi_frame();
    ASSERT_GE(transport_->sent().size(), 1u);
    // Compared with the unfiltered list, so the answer has to be the very first thing sent in this
    // step.
    EXPECT_EQ(transport_->sent()[0].bytes, (Bytes{0xD6, 1}));
    EXPECT_EQ(p1.unreliable_buffer_size, 0);
}

// The flush comes before the receive: a handler sees the earlier packet sent.
size_t Sent_seen_by_handler = 0;
// A packet handler is a plain function and cannot carry state, so the count goes into a global. It
// marks three bytes as processed by hand, so it suits only packets of exactly three bytes.
void counting_handler(const ubyte *packet, packet_header_info *hinfo)
{
    (void)packet;
    Sent_seen_by_handler = RecordingTransport::current()->sent().size();
    hinfo->bytes_processed = 3;
}

// The counterpart for a client and the reliable channel: the handler must already find one packet
// sent while the step is still receiving. Socket 5 is the one become gives the local entry.
TEST_F(MultiFrame, TheFlushPrecedesTheReceiveOnAClient)
{
    become(NetRole::CLIENT);
    ScopedHandler h(0xE8, counting_handler);
    const Bytes queued{0xE4, 1, 2, 3, 4};
    multi_send_reliable(local_net_player, queued.data(), (int)queued.size());
    transport_->inject_datagram(test_address(1), Bytes{0xE8, 0, 0});
    Sent_seen_by_handler = 0;
    multi_frame();
    EXPECT_EQ(Sent_seen_by_handler, 1u);
    const auto sent = sent_but_pings();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].reliable);
    EXPECT_EQ(sent[0].socket, 5);
    EXPECT_EQ(sent[0].bytes, queued);
}

// Each case runs 52 steps, a quarter of a second apart, and notes the whole seconds at which one
// call appears. The lists show both the spacing and the conditions: pings come at 0, 3 and 6, the
// keep-alive at 0, 4 and 8, and an empty list means the call must not come at all.
TEST_F(MultiFrame, StepTimersFireOnlyWhenMoreThanTheirSecondsHavePassed)
{
    struct Case {
        const char *what;
        NetRole::Role role;
        bool in_mission;
        uint extra_flags;
        const char *call;
        std::vector<int> seconds;  // of 0..12 at which the call is made
    } cases[] = {
        {"server pings every third second", NetRole::SERVER, true, 0, "ping_all", {0, 3, 6, 9, 12}},
        {"server sends the player update with the pings", NetRole::SERVER, true, 0, "player_update all",
         {0, 3, 6, 9, 12}},
        {"server keep-alive every fourth second", NetRole::SERVER, true, 0, "keepalive", {0, 4, 8, 12}},
        {"no keep-alive outside a mission", NetRole::SERVER, false, 0, "keepalive", {}},
        {"server game update outside a mission", NetRole::SERVER, false, 0, "game_update -1", {0, 3, 6, 9, 12}},
        {"no game update in a mission", NetRole::SERVER, true, 0, "game_update -1", {}},
        {"client pings every third second", NetRole::CLIENT, false, 0, "ping_all", {0, 3, 6, 9, 12}},
        {"client player update outside a mission", NetRole::CLIENT, false, 0, "player_update all",
         {0, 3, 6, 9, 12}},
        {"an observer sends no player update", NetRole::CLIENT, false, NPF_OBSERVER, "player_update all", {}},
        {"client in a mission sends no player update", NetRole::CLIENT, true, 0, "player_update all", {}},
        {"client byte report every sixth second", NetRole::CLIENT, true, 0, "bytes_report", {0, 6, 12}},
        {"no byte report outside a mission", NetRole::CLIENT, false, 0, "bytes_report", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(c.role, c.in_mission);
        // Set after become, which would otherwise wipe them along with the rest of the entry.
        net_players[0].flags |= c.extra_flags;
        if (c.role == NetRole::SERVER) {
            add_player(1, 5);
        }
        std::vector<int> seconds;
        // Four steps a second; the clock starts a quarter into a second so
        // that no step falls on a whole second.
        clock_.advance_ms(250 - clock_.milliseconds() % 1000);
        const time_t start = clock_.calendar_seconds();
        for (int step = 0; step < 13 * 4; step++) {
            Frame_log.clear();
            recorder_->clear();
            if (c.role == NetRole::SERVER) {
                // The remote side is marked as just heard from before every step, so that thirteen
                // seconds of silence play no part in the result.
                add_player(1, 5).last_heard_ms = clock_.milliseconds();
            } else {
                net_players[1].last_heard_ms = clock_.milliseconds();
            }
            multi_frame();
            int n = 0;
            for (const std::string &call : Frame_log) {
                // Matches the start of the entry, so "bytes_report" finds the call whatever count
                // follows it.
                n += call.rfind(c.call, 0) == 0;
            }
            // The game update is one of the network recorder's services.
            n += recorder_->count(c.call);
            // The steps run four to a second, so a timer that stayed due after firing would show
            // up as repeated seconds in the list; this check covers a repeat within one step.
            EXPECT_LE(n, 1);
            if (n > 0) {
                seconds.push_back((int)(clock_.calendar_seconds() - start));
            }
            clock_.advance_ms(250);
        }
        EXPECT_EQ(seconds, c.seconds);
    }
}

// The first report is due at once because become cleared the timers, and it carries the 345 put in
// by hand. The second part lets a real datagram do the counting: three bytes received give 3,
// which is held until six seconds have passed.
TEST_F(MultiFrame, TheByteReportSendsTheCountAndClearsIt)
{
    become(NetRole::CLIENT, true);
    net_players[0].loss_bytes_reported = 345;
    multi_frame();
    EXPECT_EQ(count_of(Frame_log, "bytes_report 345"), 1);
    EXPECT_EQ(net_players[0].loss_bytes_reported, 0);

    // Datagrams received in the mission count again until the next report.
    ScopedHandler h(0xE8, counting_handler);
    transport_->inject_datagram(test_address(1), Bytes{0xE8, 0, 0});
    Frame_log.clear();
    multi_frame();
    EXPECT_EQ(net_players[0].loss_bytes_reported, 3);
    EXPECT_EQ(count_of(Frame_log, "bytes_report 3"), 0) << "not before six seconds";
    clock_.advance_ms(6000);
    multi_frame();
    EXPECT_EQ(count_of(Frame_log, "bytes_report 3"), 1);
    EXPECT_EQ(net_players[0].loss_bytes_reported, 0);
}

// Status stamps follow the ticker and not the fake network clock, so only the ticker is moved
// here. Two players are used to show that each has its own stamp, and their entry numbers leave
// gaps.
TEST_F(MultiFrame, ClientStatusEveryThirdOfASecondAndAtOnceWhenFarAhead)
{
    become(NetRole::SERVER, true);
    add_player(2, 6);
    add_player(5, 7);
    timestamp_set_ticker(5000);
    multi_frame();
    EXPECT_EQ(count_of(Frame_log, "client_status 2"), 1) << "cleared stamps are due at once";
    EXPECT_EQ(count_of(Frame_log, "client_status 5"), 1);
    EXPECT_EQ(count_of(Frame_log, "client_status 0"), 0) << "never about itself";

    struct Step {
        int ticker;
        int sent;  // to each of the two players
    } steps[] = {
        {5000 + 332, 0},
        {5000 + 333, 1},  // due 333 ms after it was sent; next due at 5666
        {5666 - 1100, 0}, // the ticker went back: 1100 ms ahead waits
        {5666 - 1101, 1}, // 1101 ms ahead is sent at once; next due at 4898
        {4898 - 1, 0},
        {4898, 1},
    };
    // The steps depend on each other, because a step that sends also sets the next due time. 5333
    // leads to 5666; sending early at 4565 leads to 4898, which the last two steps test from both
    // sides. Without the early sending, a ticker that went back would silence the status until it
    // caught up.
    for (const Step &s : steps) {
        SCOPED_TRACE(s.ticker);
        timestamp_set_ticker(s.ticker);
        Frame_log.clear();
        multi_frame();
        EXPECT_EQ(count_of(Frame_log, "client_status 2"), s.sent);
        EXPECT_EQ(count_of(Frame_log, "client_status 5"), s.sent);
    }

    // A client sends no client status.
    become(NetRole::CLIENT, true);
    Frame_log.clear();
    multi_frame();
    // In a client's table entry 1 is the server, the only other machine there, so it is the one a
    // status could have been about.
    EXPECT_EQ(index_of(Frame_log, "client_status 1"), -1);
}

// A request needs a limit above zero, a mission in progress and a mission time strictly past the
// limit. The second case is over by 1, the smallest step a fix can take.
TEST_F(MultiFrame, TheTimeLimitAsksToEndTheGameInTheFirstFrameAfterIt)
{
    struct Case {
        const char *what;
        fix limit;
        int state;
        fix mission_time_value;
        int requests;
    } cases[] = {
        {"at the limit", 600 * F1_0, NETGAME_STATE_IN_MISSION, 600 * F1_0, 0},
        {"just after the limit", 600 * F1_0, NETGAME_STATE_IN_MISSION, 600 * F1_0 + 1, 1},
        {"no limit", -F1_0, NETGAME_STATE_IN_MISSION, 30000 * F1_0, 0},
        {"a limit of 0 is none", 0, NETGAME_STATE_IN_MISSION, 30000 * F1_0, 0},
        {"paused netgame", 600 * F1_0, NETGAME_STATE_PAUSED, 700 * F1_0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(NetRole::SERVER, true);
        // Overrides the in-mission state from become while the game mode stays in a mission, which
        // is what the paused case needs.
        netgame.state = c.state;
        netgame.options.mission_time_limit = c.limit;
        mission_time = c.mission_time_value;
        Frame_log.clear();
        multi_frame();
        EXPECT_EQ(count_of(Frame_log, "endgame_request"), c.requests);
    }
    // A client never asks from its own clock.
    become(NetRole::CLIENT, true);
    netgame.options.mission_time_limit = 600 * F1_0;
    mission_time = 700 * F1_0;
    Frame_log.clear();
    multi_frame();
    EXPECT_EQ(count_of(Frame_log, "endgame_request"), 0);
}

// Runs the same dogfight once hosted and once standalone. The client status appears in both, so a
// missing rebuild on the standalone server cannot be blamed on the step not running.
TEST_F(MultiFrame, AStandaloneServerEndsItsStepBeforeTheEscortRebuild)
{
    for (bool standalone : {false, true}) {
        SCOPED_TRACE(standalone ? "standalone server" : "hosting server");
        become(NetRole::SERVER, true);
        add_player(3, 5);
        if (standalone) {
            game_mode |= GM_STANDALONE_SERVER;
        } else {
            net_players[0].flags |= NPF_HOST;
        }
        netgame.type_flags = NG_TYPE_DOGFIGHT;
        Frame_log.clear();
        multi_frame();
        EXPECT_EQ(count_of(Frame_log, "client_status 3"), 1) << "the step ran";
        EXPECT_EQ(count_of(Frame_log, "escort_rebuild"), standalone ? 0 : 1);
    }
    // Not in a dogfight, or not flying: no rebuild.
    become(NetRole::SERVER, true);
    netgame.type_flags = NG_TYPE_COOP;
    Frame_log.clear();
    multi_frame();
    EXPECT_EQ(count_of(Frame_log, "escort_rebuild"), 0);
    become(NetRole::SERVER, false);
    netgame.type_flags = NG_TYPE_DOGFIGHT;
    netgame.state = NETGAME_STATE_BRIEFING;
    Frame_log.clear();
    multi_frame();
    EXPECT_EQ(count_of(Frame_log, "escort_rebuild"), 0);
}

// Reads the order of the paused step from the log: keep-alive, ping, client status, file transfer,
// receive, voice, object updates. The flush makes no entry, so it is checked through the
// transport.
TEST_F(MultiFrame, ThePausedStepRunsInItsOwnOrder)
{
    become(NetRole::SERVER, true);
    net_player &p1 = add_player(1, 5);
    const Bytes queued{0xE3, 1, 1};
    multi_send_unreliable(&p1, queued.data(), (int)queued.size());
    transport_->inject_datagram(p1.addr, Bytes{0xD5, 1, 2});
    multi_frame_paused();

    const std::vector<std::string> &log = Frame_log;
    const int keepalive = index_of(log, "keepalive");
    const int ping = index_of(log, "ping_all");
    const int status = index_of(log, "client_status 1");
    const int xfer = index_of(log, "xfer_frame");
    const int receive = index_of(log, "receive 213");
    const int voice = index_of(log, "voice_frame");
    const int oo = index_of(log, "oo_send_all");
    // Asserting the first position is enough for the whole chain. Every later position must be
    // greater than the one before it, so none of them can be the -1 of a missing call.
    ASSERT_GE(keepalive, 0);
    EXPECT_LT(keepalive, ping);
    EXPECT_LT(ping, status);
    EXPECT_LT(status, xfer);
    EXPECT_LT(xfer, receive);
    EXPECT_LT(receive, voice);
    EXPECT_LT(voice, oo);
    EXPECT_EQ(count_of(log, "player_update all"), 0) << "pings only while paused";
    EXPECT_EQ(count_of(log, "escort_rebuild"), 0);
    const auto sent = sent_but_pings();
    ASSERT_EQ(sent.size(), 1u) << "the flush comes first";
    EXPECT_EQ(sent[0].bytes, queued);

    // A paused client: pings, the receive, no keep-alive, no client status.
    become(NetRole::CLIENT, true);
    Frame_log.clear();
    transport_->inject_datagram(test_address(1), Bytes{0xD5, 1, 2});
    multi_frame_paused();
    EXPECT_EQ(index_of(Frame_log, "keepalive"), -1);
    EXPECT_EQ(index_of(Frame_log, "oo_send_all"), -1);
    EXPECT_GE(index_of(Frame_log, "ping_all"), 0);
    EXPECT_GE(index_of(Frame_log, "receive 213"), 0);
}

// Three different eye heights tell the cases apart: 2 is stored, 5 is ignored while the switch is
// off, and 5 is stored once it is on again. The second toggle also leaves the switch as the test
// found it.
TEST_F(MultiFrame, TheEyeIsStoredWhileItsSwitchIsOn)
{
    become(NetRole::CLIENT);
    const vec3d saved_pos = r3d_eye_position;
    r3d_eye_position = vec3d{1.0f, 2.0f, 3.0f};
    multi_frame();
    EXPECT_EQ(net_players[0].eye_pos.y, 2.0f);

    console_text_clear();
    EXPECT_EQ(console_run_line("eye_tog"), CONSOLE_RUN_DONE);
    EXPECT_STREQ(Console_text[0], "proper eye stuff off");
    r3d_eye_position = vec3d{4.0f, 5.0f, 6.0f};
    multi_frame();
    EXPECT_EQ(net_players[0].eye_pos.y, 2.0f) << "the switch is off";

    console_text_clear();
    console_run_line("eye_tog");
    EXPECT_STREQ(Console_text[0], "proper eye stuff on");
    multi_frame();
    EXPECT_EQ(net_players[0].eye_pos.y, 5.0f);
    r3d_eye_position = saved_pos;
}

// Enters through game_do_state to show that the flag on the local entry decides whether the step
// runs. The queued packet is the probe: it is sent and the buffer drops to 0, or all 3 bytes are
// still waiting.
TEST_F(MultiFrame, TheGameRunsTheStepWhileTheLocalEntryIsNetworking)
{
    gr_screen = screen_info();
    gr_stub_init();
    Game_mouse_pointer = {-1, 0, -1, 0.0f, 0.0f};
    for (bool networking : {false, true}) {
        SCOPED_TRACE(networking ? "networking" : "not networking");
        become(NetRole::SERVER);
        if (!networking) {
            net_players[0].flags &= ~NPF_NETWORKING;
        }
        net_player &p1 = add_player(1, 5);
        const Bytes queued{0xE3, 7, 7};
        multi_send_unreliable(&p1, queued.data(), (int)queued.size());
        // Empties what the previous round sent, so the count belongs to this round alone.
        transport_->clear();
        game_do_state(GS_STATE_MULTI_STD_WAIT);
        EXPECT_EQ(sent_but_pings().size(), networking ? 1u : 0u);
        EXPECT_EQ(p1.unreliable_buffer_size, networking ? 0 : 3);
    }
    gr_screen = screen_info();
}

// ---------------------------------------------------------------------------
// Statistics text and console commands.

TEST_F(MultiFrame, NetstatsTextForServerAndClient)
{
    recording_renderer::install();
    gr_screen.max_w = 1024;
    gr_screen.max_h = 768;

    become(NetRole::SERVER);
    SAFE_STRCPY(Players[1].callsign, "Hawk");
    SAFE_STRCPY(Players[2].callsign, "Kite");
    net_player &p1 = add_player(1, 5);
    p1.pilot = &Players[1];
    p1.loss_bytes_sent = 120;
    p1.loss_percent = -1;
    add_player(2, 6);  // no player record: no line
    net_player &p3 = add_player(3, 7);
    p3.pilot = &Players[2];
    p3.loss_bytes_sent = 5;
    p3.loss_percent = 12;

    struct Line {
        int x, y;
        std::string text;
    };
    // Collects the drawn strings in order and, while doing so, checks that each was drawn in the
    // same grey.
    auto lines = []() {
        std::vector<Line> out;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_string") {
                EXPECT_EQ(c.colour.red, 105);
                EXPECT_EQ(c.colour.green, 105);
                EXPECT_EQ(c.colour.blue, 105);
                out.push_back({(int)c.args[0], (int)c.args[1], c.text});
            }
        }
        return out;
    };

    recording_renderer::clear();
    multi_render_netstats();
    std::vector<Line> got = lines();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].text, "SERVER");
    EXPECT_EQ(got[0].x, 824);
    EXPECT_EQ(got[0].y, 20);
    EXPECT_EQ(got[1].text, "Hawk: 120, 0 pl");
    EXPECT_EQ(got[1].y, 30);
    EXPECT_EQ(got[2].text, "Kite: 5, 12 pl");
    EXPECT_EQ(got[2].y, 40);

    // Clears the whole player table, so p1 and p3 now refer to entries set up for the client and
    // not to Hawk and Kite.
    become(NetRole::CLIENT);
    net_players[0].loss_bytes_reported = 77;
    net_players[0].loss_status = -1;
    recording_renderer::clear();
    multi_render_netstats();
    got = lines();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, "CLIENT");
    EXPECT_EQ(got[1].text, "PL: 77 0 pl\n");
    EXPECT_EQ(got[1].x, 824);
    EXPECT_EQ(got[1].y, 30);

    become(NetRole::SINGLE_PLAYER);
    recording_renderer::clear();
    multi_render_netstats();
    EXPECT_TRUE(lines().empty());
    gr_screen = screen_info();
}

// "netd n" flips bit n, and the cases build on each other: 3 gives 0x08, 0 adds 0x01 for 0x09, and
// 3 again takes 0x08 away, leaving 0x01. Numbers of 8 and above have no bit in the byte and change
// nothing, and neither does the command on a machine that is not the server. The "BITS" heading
// comes out in every case.
TEST_F(MultiFrame, ConsoleCommandsKeepTheirTexts)
{
    const console_command *eye = console_command_find("eye_tog");
    const console_command *netd = console_command_find("netd");
    ASSERT_NE(eye, nullptr);
    ASSERT_NE(netd, nullptr);
    EXPECT_STREQ(eye->help, "");
    EXPECT_STREQ(netd->help, "change/list netgame debug flags");

    const ubyte saved_bits = Multi_netgame_debug_bits;
    Multi_netgame_debug_bits = 0;
    struct Case {
        NetRole::Role role;
        const char *line;
        ubyte bits;  // after the line
    } cases[] = {
        {NetRole::SERVER, "netd 3", 0x08},
        {NetRole::SERVER, "netd 0", 0x09},
        {NetRole::SERVER, "netd 3", 0x01},
        {NetRole::SERVER, "netd 8", 0x01},
        {NetRole::SERVER, "netd 100", 0x01},
        {NetRole::CLIENT, "netd 2", 0x01},
        {NetRole::SINGLE_PLAYER, "netd 2", 0x01},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(NetRole::name(c.role)) + ": " + c.line);
        become(c.role);
        console_text_clear();
        EXPECT_EQ(console_run_line(c.line), CONSOLE_RUN_DONE);
        EXPECT_STREQ(Console_text[0], "BITS");
        EXPECT_EQ(Multi_netgame_debug_bits, c.bits);
    }
    Multi_netgame_debug_bits = saved_bits;
}

}  // namespace
