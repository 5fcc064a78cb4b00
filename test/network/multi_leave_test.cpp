// Leaving a netgame and ending it: the leave, kick, host-change, heartbeat
// and pause packets as the receive walk hands them to their handlers on a
// server and on a client, and multi_request_quit through its prompts,
// reasons and the server's wait for its clients, with the popups answered
// and the packets caught by the recording transport.

#include "network/multi_endgame.h"

#include "cfile/cfile.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "hud/hudmessage.h"
#include "io/timer.h"
#include "io/timer_internal.h"
#include "corvessan2/corvessan2.h"
#include "corvessan2/frametime_internal.h"
#include "io/key.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/multi_pause.h"
#include "network/multimsgs.h"
#include "network/net_clock.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "popup/popup.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/pending_events.h"
#include "support/popup_answers.h"
#include "support/recording_transport.h"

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
using testutil::PopupAnswers;
using testutil::RecordingTransport;
using testutil::ScopedNetLog;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

// The state machine's calls go nowhere: states change without their screens.
void no_event(int, int) {}
void no_state(int) {}
const gameseq_dispatch Quiet_dispatch = {no_event, no_event, no_event, no_state};

// The popups' clock: time moves only when a test or the frame cap moves it.
uint32_t Fake_ms = 1000;
// Given to the timer as its source of milliseconds, so the game's time is whatever Fake_ms holds.
uint32_t fake_source()
{
    return Fake_ms;
}
// Stands in for the sleep of the frame cap: it moves the clock on and returns at once, so a wait
// of five seconds costs no real time.
void fake_wait(unsigned int ms)
{
    Fake_ms += ms;
}

// Fixture for leaving a game through packets or multi_request_quit. A quit often takes two steps,
// which the tests follow: a reason is first stored as pending, and a later
// multi_wait_clients_disconnect() shows it and takes the machine out of the game. Unlike a fixture
// that is rebuilt for every case, this one lets become() be called repeatedly within one test.
class MultiLeave : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_.reset(new testutil::SavedNetState());
        // Kept by hand, because several tests put a name of their own into this global to see it
        // quoted in a message.
        std::strcpy(saved_mission_, Current_mission_filename);
        Player = nullptr;
        net_clock_set(&clock_);
        log_.reset(new ScopedNetLog());
        // The popups need their art, so it is copied into the log's temporary game folder before
        // the file system is started on that folder.
        testutil::copy_popup_art(log_->game_root());
        // Closes whatever root was open before, so that the start on the next line takes effect
        // with the new one.
        cfile_exit();
        ASSERT_EQ(cfile_init((log_->game_root() + "/cv2.exe").c_str()), 0);
        transport_.reset(new RecordingTransport());
        recorder_.reset(new NetworkRecorder());
        gameseq_init();
        gameseq_set_dispatch(&Quiet_dispatch);
        Fake_ms = 1000;
        timer_init();
        // Set after timer_init(), so the timer's own start-up cannot replace it.
        timer_set_ms_source(fake_source);
        game_set_frame_wait(fake_wait);
        // Zeroed along with the frame times below, so that the first frame is not measured against
        // a moment on another test's clock.
        last_frame_time = 0;
        saved_frametime_ = flFrametime;
        saved_real_frametime_ = flRealframetime;
        flFrametime = flRealframetime = 0.0f;
        std::strcpy(pilots_[0].callsign, "Alpha");
        std::strcpy(pilots_[1].callsign, "Beta");
    }
    void TearDown() override
    {
        role_.reset();
        recorder_.reset();
        transport_.reset();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        // Back to the real wait and the real clock, before any later test runs a frame.
        game_set_frame_wait(nullptr);
        timer_set_ms_source(nullptr);
        last_frame_time = 0;
        flFrametime = saved_frametime_;
        flRealframetime = saved_real_frametime_;
        // The file system is shut down before the log object that supplies its folder is released.
        cfile_exit();
        log_.reset();
        net_clock_set(nullptr);
        saved_.reset();
        // Put back last, after every part that might still use the name has been taken down.
        std::strcpy(Current_mission_filename, saved_mission_);
    }

    // This machine as the server (entry 0, id 100) of clients Alpha (entry
    // 1, id 101, socket 11) and Beta (entry 2, id 102, socket 12), or as a
    // client (entry 0, id 100, socket 5) whose server is entry 1 (id 101)
    // with Beta (entry 2) another client.
    void become(NetRole::Role role, uint local_flags = 0)
    {
        role_.reset();
        // Everything is emptied first, since one test may play several cases in different roles.
        // Removed players, moved host flags and cleared pointers from the case before would
        // otherwise leak into the next.
        for (net_player &np : net_players) {
            np = net_player();
        }
        netgame = netgame_info();
        // The default for every case; a test that needs a mission, a pause or a debriefing sets
        // the state after this call.
        netgame.state = NETGAME_STATE_FORMING;
        role_.reset(new NetRole(role));
        net_player &self = net_players[0];
        self.flags |= local_flags;
        self.player_id = 100;
        self.reliable_socket = 5;
        const bool server = role == NetRole::SERVER;
        self.addr = test_address(server ? 1 : 2);
        netgame.server_addr = test_address(1);
        // Entry 1 plays a different part in each role: the client Alpha at host 5, or the server
        // at host 1. Its pilot is named Alpha in both.
        add(1, server ? test_address(5) : test_address(1), server ? 0 : NPF_SERVER, &pilots_[0]);
        add(2, test_address(6), 0, &pilots_[1]);
        netgame.server = server ? &self : &net_players[1];
        // The screen to which leaving returns. Tests of the debriefing and the pause screen change
        // it afterwards.
        gameseq_set_state(GS_STATE_MULTI_JOIN_GAME, 1);
    }
    net_player &add(int index, const net_addr &addr, uint flags, player *pilot)
    {
        net_player &np = net_players[index];
        // Assigned, not added to, so the entry starts with exactly these flags.
        np.flags = NPF_CONNECTED | flags;
        np.player_id = (short)(100 + index);
        np.reliable_socket = 10 + index;
        np.addr = addr;
        np.pilot = pilot;
        return np;
    }

    // The bytes arrive as one reliable message from entry `from`.
    void receive(int from, const Bytes &bytes)
    {
        // Copied out of the table, because the packet may well remove the entry it came from.
        const net_addr addr = net_players[from].addr;
        multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &addr, 1);
    }

    // What went out reliably on a socket, and unreliably to an address,
    // after the send buffers were pushed out.
    Bytes reliable_on(int socket)
    {
        multi_flush_send_buffers();
        Bytes all;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (s.reliable && s.socket == socket) {
                all.insert(all.end(), s.bytes.begin(), s.bytes.end());
            }
        }
        return all;
    }
    Bytes datagrams_to(const net_addr &to)
    {
        multi_flush_send_buffers();
        Bytes all;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            // Datagrams belong to no socket of a player, so they are picked out by the address
            // they were sent to.
            if (!s.reliable && tsnet_addr_equal(&s.to, &to)) {
                all.insert(all.end(), s.bytes.begin(), s.bytes.end());
            }
        }
        return all;
    }
    // Frames take their time from Fake_ms, which their frame cap moves
    // (the popup helper installs a clock of its own).
    void use_frame_clock()
    {
        // Has to be called after a PopupAnswers object is constructed; before that, the helper's
        // clock would replace this one again.
        timer_set_ms_source(fake_source);
        game_set_frame_wait(fake_wait);
    }
    int recorded(const std::string &call) const
    {
        int n = 0;
        for (const std::string &c : recorder_->calls()) {
            // Adds 1 for each line that is equal as a whole, name and arguments, and 0 for the
            // others.
            n += c == call;
        }
        return n;
    }
    bool connected(int index) const { return (net_players[index].flags & NPF_CONNECTED) != 0; }
    // Leaving posts an event for the join screen instead of switching to it, so the queue is
    // searched and not the current state.
    bool join_game_posted() const
    {
        for (int e : testutil::pending_events()) {
            if (e == GS_EVENT_MULTI_JOIN_GAME) {
                return true;
            }
        }
        return false;
    }

    FakeNetClock clock_;
    std::unique_ptr<ScopedNetLog> log_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<NetworkRecorder> recorder_;
    std::unique_ptr<NetRole> role_;
    // Pilots of the fixture's own, so the global Players table is left alone here. become() keeps
    // their callsigns.
    player pilots_[2] = {};

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
    char saved_mission_[MISSION_FILENAME_LEN] = {};
    float saved_frametime_ = 0.0f;
    float saved_real_frametime_ = 0.0f;
};

// The id goes low byte first: 101 becomes 101, 0. A reason of 255 means that the player left by
// himself; other values are kick reasons.
Bytes player_left(int reason, int id)
{
    return {0xC2, (ubyte)reason, (ubyte)(id & 0xFF), (ubyte)(id >> 8)};
}

// The length fills four bytes, low byte first, and the text follows without a terminator. "Alpha
// has left the game" has 23 characters, so the packet starts 0xC1, 23, 0, 0, 0. The upper two
// bytes stay 0, which is enough for texts below 65536 characters.
Bytes leave_notice(const std::string &text)
{
    const int n = (int)text.size();
    Bytes b = {0xC1, (ubyte)(n & 0xFF), (ubyte)((n >> 8) & 0xFF), 0, 0};
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// The first argument is taken by value and extended, so the caller's own bytes are unchanged.
Bytes cat(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---------------------------------------------------------------------------
// Leaving and kicks.

TEST_F(MultiLeave, TheServerAnnouncesAndRelaysAClientsDepartureAndRemovesIt)
{
    become(NetRole::SERVER);
    // Alpha gives its own id with reason 255, the form of a voluntary departure.
    receive(1, player_left(255, 101));

    EXPECT_FALSE(connected(1));
    EXPECT_TRUE(connected(2));
    // Beta hears the notice unreliably, then the relayed packet and the
    // removal's own notice reliably; Alpha gets nothing more.
    EXPECT_EQ(datagrams_to(test_address(6)), leave_notice("Alpha has left the game"));
    // The same four bytes are expected twice: once passed on by the server as they came, once sent
    // by the removal.
    EXPECT_EQ(reliable_on(12), cat(player_left(255, 101), player_left(255, 101)));
    EXPECT_TRUE(reliable_on(11).empty());
    EXPECT_EQ(recorder_->chat_lines(), std::vector<std::string>{"<Alpha has left>"});
    EXPECT_NE(log_->contents().find("Deleting player Alpha"), std::string::npos);
    EXPECT_EQ(multi_quit_pending(), 0);
}

// The HUD's lines of the message ring, oldest first.
std::vector<std::string> hud_lines()
{
    std::vector<std::string> out;
    // The lines form a ring closed by its head, so the walk stops on coming back to that head. The
    // null test covers a list that was never set up, and a line without text counts as empty.
    for (scrollback_line *l = Scrollback_used.next; l && l != &Scrollback_used; l = l->next) {
        out.push_back(l->text ? l->text : "");
    }
    return out;
}

// Where everybody reads the line: the chat box in the screens, the HUD in
// flight (also on the clients, which hear of the departure from the server),
// as the game's own line without a sender's name.
TEST_F(MultiLeave, TheDepartureLineGoesToTheHudInFlight)
{
    // The popup helper's screen and font lay the HUD lines out.
    PopupAnswers screen;
    // Restored at the end of each pass, as the mission flag is added with "or" and would otherwise
    // carry over to the next one.
    const int saved = game_mode;
    for (NetRole::Role r : {NetRole::SERVER, NetRole::CLIENT}) {
        SCOPED_TRACE(NetRole::name(r));
        become(r);
        // Starts the message ring empty, so that the last line found was written in this pass.
        hud_message_init();
        game_mode |= GM_IN_MISSION;
        // The local player has to be in the mission too, not just the game.
        net_players[0].state = NETPLAYER_STATE_IN_MISSION;
        recorder_->clear();
        // As a server this machine hears of Alpha from Alpha; as a client it hears of Beta from
        // entry 1, which is then the server.
        receive(1, player_left(255, r == NetRole::SERVER ? 101 : 102));
        const std::vector<std::string> lines = hud_lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), r == NetRole::SERVER ? "<Alpha has left>" : "<Beta has left>");
        // The line goes to one place or the other, not to both.
        EXPECT_TRUE(recorder_->chat_lines().empty());
        game_mode = saved;
    }
    // Leaves an empty ring behind for the tests that follow.
    hud_message_init();
}

// A client may announce its own departure and nobody else's. Alpha names Beta and then the server
// itself, as a departure and as a kick, and nobody is removed, told or shown anything.
TEST_F(MultiLeave, TheServerTakesAPlayerLeftOnlyForItsSendersOwnPlayer)
{
    become(NetRole::SERVER);
    for (int reason : {255, 0}) {
        SCOPED_TRACE(reason);
        transport_->clear();
        recorder_->clear();
        receive(1, player_left(reason, 102));
        receive(1, player_left(reason, 100));
        EXPECT_TRUE(connected(1));
        EXPECT_TRUE(connected(2));
        EXPECT_TRUE(connected(0));
        EXPECT_TRUE(reliable_on(12).empty());
        EXPECT_TRUE(datagrams_to(test_address(6)).empty());
        EXPECT_TRUE(recorder_->chat_lines().empty());
        EXPECT_EQ(multi_quit_pending(), 0);
    }
    // The refusal leaves a trace in the log with both ids: the one named and the one that sent it.
    EXPECT_NE(log_->contents().find("Ignored PLAYER_LEFT for player 102 from player 101"), std::string::npos);
}

// A kick notice with the client's own id becomes a quit request whose reason follows from the
// kick: 0 gives 1, 1 gives 6, 2 gives 7, 3 gives 8, and an unknown value such as 77 gives 1 like a
// plain kick. The popup's text is then chosen by that second number.
TEST_F(MultiLeave, AKickedClientLeavesWithTheReasonsText)
{
    std::strcpy(Current_mission_filename, "depot.cv2");
    struct Case {
        int kick;
        const char *call;
        const char *text;
    } cases[] = {
        {0, "request_quit 0 1 -1 -1", "You have been kicked"},
        {1, "request_quit 0 6 -1 -1", "You were kicked because mission file xfer failed"},
        {2, "request_quit 0 7 -1 -1", "You were kicked because you do not have the builtin mission depot.cv2"},
        {3, "request_quit 0 8 -1 -1", "You were kicked because you were ingame joining a game that has ended"},
        {77, "request_quit 0 1 -1 -1", "You have been kicked"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kick);
        become(NetRole::CLIENT);
        recorder_->clear();
        transport_->clear();
        receive(1, player_left(c.kick, 100));
        // Compares the full list of calls, so a second request or a call of another kind would
        // show up as well.
        EXPECT_EQ(recorder_->calls(), std::vector<std::string>{c.call});
        EXPECT_EQ(multi_quit_pending(), 1);
        EXPECT_TRUE(connected(0)) << "it leaves at its next network step";
        EXPECT_TRUE(recorder_->chat_lines().empty());

        PopupAnswers answers({SDLK_RETURN});
        // Plays the next network step: here the pending reason is shown, and once it has been
        // answered the client really leaves.
        multi_wait_clients_disconnect();
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.seen()[0].text, c.text);
        EXPECT_EQ(answers.seen()[0].choices, std::vector<std::string>{"Ok"});
        EXPECT_FALSE(connected(0));
        EXPECT_TRUE(join_game_posted());
        // Its own departure went to the server before the socket closed.
        EXPECT_EQ(reliable_on(5), player_left(255, 100));
    }
}

// The notice that makes one client leave is a piece of news to another: a line with the kick's
// text, then the usual line for the removal. With 255 there was no kick, so the second line stands
// alone.
TEST_F(MultiLeave, AClientShowsTheKickLineOfAnotherPlayerAndRemovesHim)
{
    // Deliberately not the name in netgame.mission_name. The line about another player quotes
    // m.cv2, the netgame's mission, whereas the popup for one's own kick quotes this one.
    std::strcpy(Current_mission_filename, "depot.cv2");
    struct Case {
        int kick;
        std::vector<std::string> lines;
    } cases[] = {
        {0, {"<Beta was kicked>", "<Beta has left>"}},
        {1, {"<Beta was kicked because of mission file xfer failure>", "<Beta has left>"}},
        {2, {"<Beta was kicked for not having builtin mission m.cv2>", "<Beta has left>"}},
        {3, {"<Beta was kicked for ingame joining an ended game>", "<Beta has left>"}},
        {255, {"<Beta has left>"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kick);
        become(NetRole::CLIENT);
        // Must come after become(), which empties the netgame.
        std::strcpy(netgame.mission_name, "m.cv2");
        recorder_->clear();
        receive(1, player_left(c.kick, 102));
        EXPECT_FALSE(connected(2));
        EXPECT_TRUE(connected(1));
        EXPECT_EQ(recorder_->chat_lines(), c.lines);
        EXPECT_EQ(multi_quit_pending(), 0);
    }
}

// A client takes such a notice from its server's address alone, so neither its own kick nor Beta's
// departure counts when Beta sends it. An id that no entry has is passed over.
TEST_F(MultiLeave, APlayerLeftFromAnotherClientOrForNobodyChangesNothing)
{
    become(NetRole::CLIENT);
    // From Beta's address, not the server's: the walk drops it.
    receive(2, player_left(0, 100));
    receive(2, player_left(255, 102));
    // From the server, for an id nobody has.
    receive(1, player_left(0, 107));
    EXPECT_TRUE(connected(0));
    EXPECT_TRUE(connected(2));
    EXPECT_EQ(recorder_->count("request_quit"), 0);
    EXPECT_TRUE(recorder_->chat_lines().empty());
}

// To a client the server is entry 1, and its departure ends the game: the entry is removed and
// quit reason 2 is stored until the next network step explains it.
TEST_F(MultiLeave, WhenTheServerLeavesAClientLeavesWithItsReason)
{
    become(NetRole::CLIENT);
    receive(1, player_left(255, 101));
    EXPECT_FALSE(connected(1));
    EXPECT_EQ(recorded("request_quit 0 2 -1 -1"), 1);
    EXPECT_EQ(multi_quit_pending(), 1);

    PopupAnswers answers({SDLK_RETURN});
    multi_wait_clients_disconnect();
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.seen()[0].text, "The server has left the game");
}

// Follows a departure on a server and then on a client, each once on the ground and once in
// flight. The notice and the line reach the HUD in flight and are kept off it outside a mission.
TEST_F(MultiLeave, DeparturesShowOnTheHudOnlyDuringAMission)
{
    // The popup helper's screen and font lay the HUD lines out.
    PopupAnswers screen;
    const int saved = game_mode;
    for (bool in_mission : {false, true}) {
        SCOPED_TRACE(in_mission ? "in a mission" : "outside a mission");
        become(NetRole::SERVER, 0);
        hud_message_init();
        if (in_mission) {
            game_mode |= GM_IN_MISSION;
            netgame.state = NETGAME_STATE_IN_MISSION;
            net_players[0].state = NETPLAYER_STATE_IN_MISSION;
        }
        // On a server the notice is shown locally and also sent to the others, so both lines
        // appear here.
        receive(1, player_left(255, 101));
        // The notice, then the chat line in flight.
        const std::vector<std::string> in_flight = {"Alpha has left the game", "<Alpha has left>"};
        // In flight the order matters too: the notice is written before the removal adds its own
        // line. On the ground the ring must stay empty.
        EXPECT_EQ(hud_lines(), in_mission ? in_flight : std::vector<std::string>{});

        become(NetRole::CLIENT, 0);
        hud_message_init();
        if (in_mission) {
            game_mode |= GM_IN_MISSION;
            // Set again for the second role, as become() has just replaced the netgame and the
            // player entries.
            netgame.state = NETGAME_STATE_IN_MISSION;
            net_players[0].state = NETPLAYER_STATE_IN_MISSION;
        }
        // Longer than its field: cut, and the walk goes on behind it.
        receive(1, cat(leave_notice("Beta has left the game" + std::string(300, '.')), player_left(255, 102)));
        EXPECT_FALSE(connected(2)) << "the packet after the notice was read";
        const std::vector<std::string> lines = hud_lines();
        if (in_mission) {
            ASSERT_FALSE(lines.empty());
            // Finding the text at position 0 makes this a test of the beginning, which holds
            // wherever the rest was cut.
            EXPECT_EQ(lines[0].rfind("Beta has left the game", 0), 0u) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty());
        }
        game_mode = saved;
    }
    hud_message_init();
}

// ---------------------------------------------------------------------------
// Quit orders and reasons.

TEST_F(MultiLeave, AQuitOrderWithCodeTwoRejectsTheMissionFile)
{
    struct Case {
        const char *what;
        NetRole::Role role;
        int from;
        int code;
        int quits;
    } cases[] = {
        {"client, code 2 from the server", NetRole::CLIENT, 1, 2, 1},
        {"client, code 1", NetRole::CLIENT, 1, 1, 0},
        {"client, code 2 from another client", NetRole::CLIENT, 2, 2, 0},
        {"server, code 2 from a client", NetRole::SERVER, 1, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(c.role);
        recorder_->clear();
        // The order code fills four bytes, low byte first. A client acts on code 2 from its
        // server; code 1, another sender or a server as the receiver changes nothing.
        receive(c.from, {0xC9, (ubyte)c.code, 0, 0, 0});
        EXPECT_EQ(recorded("request_quit 0 3 -1 -1"), c.quits);
        // The line above counts this exact request and this one counts requests of every kind, so
        // an additional quit with other arguments would fail here.
        EXPECT_EQ(recorder_->count("request_quit"), c.quits);
        EXPECT_EQ(multi_quit_pending(), c.quits);
    }
    // A fresh client follows the order to its end, as the table above stops at the pending
    // request.
    become(NetRole::CLIENT);
    receive(1, {0xC9, 2, 0, 0, 0});
    PopupAnswers answers({SDLK_RETURN});
    multi_wait_clients_disconnect();
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.seen()[0].text, "Your mission file has been rejected by the server");
}

// The order goes to the one player it is meant for, on that player's reliable socket; Alpha's
// stays empty.
TEST_F(MultiLeave, SendQuitOrderGoesReliablyToThatPlayer)
{
    become(NetRole::SERVER);
    send_quit_order(2, &net_players[2]);
    EXPECT_EQ(reliable_on(12), (Bytes{0xC9, 2, 0, 0, 0}));
    EXPECT_TRUE(reliable_on(11).empty());
}

// The packet has one byte for the notify code and one for the error code, and 0xFF in either
// stands for -1, none. So 0xD9, 1, 0xFF asks for reason 1, and 0xD9, 0xFF, 13 for error kind 13. A
// server ignores it, as does a client that gets it from another client.
TEST_F(MultiLeave, AQuitWithReasonIsTakenByAClientFromItsServerOnly)
{
    struct Case {
        const char *what;
        NetRole::Role role;
        int from;
        Bytes packet;
        const char *call;
    } cases[] = {
        {"notify code", NetRole::CLIENT, 1, {0xD9, 1, 0xFF}, "request_quit 0 1 -1 -1"},
        {"error code", NetRole::CLIENT, 1, {0xD9, 0xFF, 13}, "request_quit 0 -1 13 -1"},
        {"from another client", NetRole::CLIENT, 2, {0xD9, 2, 0xFF}, nullptr},
        {"to the server", NetRole::SERVER, 1, {0xD9, 2, 0xFF}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(c.role);
        recorder_->clear();
        transport_->clear();
        receive(c.from, c.packet);
        if (c.call) {
            EXPECT_EQ(recorder_->calls(), std::vector<std::string>{c.call});
        } else {
            EXPECT_EQ(recorder_->count("request_quit"), 0);
        }
        EXPECT_EQ(multi_quit_pending(), c.call ? 1 : 0);
        // Nothing is passed on in any of the cases.
        EXPECT_TRUE(reliable_on(11).empty());
        EXPECT_TRUE(reliable_on(12).empty());
    }
}

// ---------------------------------------------------------------------------
// Host change.

TEST_F(MultiLeave, AHostChangeNamesTheNewHostOrEndsTheGame)
{
    become(NetRole::CLIENT);
    // The server's entry begins as host, so that there is a flag for the change to take away.
    net_players[1].flags |= NPF_HOST;
    // After the id come four bytes that tell a host, 0, from a team captain, 1.
    receive(1, {0xB9, 102, 0, 0, 0, 0, 0});
    EXPECT_EQ(net_players[1].flags & NPF_HOST, 0u);
    EXPECT_NE(net_players[2].flags & NPF_HOST, 0u);
    EXPECT_EQ(netgame.host, &net_players[2]);
    EXPECT_EQ(multi_quit_pending(), 0);

    // A captain changes no host.
    receive(1, {0xB9, 101, 0, 1, 0, 0, 0});
    EXPECT_NE(net_players[2].flags & NPF_HOST, 0u);
    EXPECT_EQ(net_players[1].flags & NPF_HOST, 0u);

    // Naming nobody ends the game.
    receive(1, {0xB9, 109, 0, 0, 0, 0, 0});
    // The old host loses the flag even though no entry has id 109 and nobody can take it over;
    // this is what leaves the game without a host and ends it.
    EXPECT_EQ(net_players[2].flags & NPF_HOST, 0u);
    EXPECT_EQ(recorded("request_quit 0 -1 8 -1"), 1);
    PopupAnswers answers({SDLK_RETURN});
    multi_wait_clients_disconnect();
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.seen()[0].text, "Host has left the game, aborting...");
}

// Hosts are named by the server. A client does not take the change from another client, and a
// server takes it from nobody, whether the packet names an unknown id or a real one such as 101.
TEST_F(MultiLeave, AHostChangeFromAnotherClientOrToTheServerIsIgnored)
{
    become(NetRole::CLIENT);
    net_players[1].flags |= NPF_HOST;
    receive(2, {0xB9, 109, 0, 0, 0, 0, 0});
    become(NetRole::SERVER, NPF_HOST);
    receive(1, {0xB9, 109, 0, 0, 0, 0, 0});
    receive(1, {0xB9, 101, 0, 0, 0, 0, 0});
    EXPECT_NE(net_players[0].flags & NPF_HOST, 0u);
    EXPECT_EQ(net_players[1].flags & NPF_HOST, 0u);
    // The recorder is not cleared between the two roles, so this covers all three packets.
    EXPECT_EQ(recorder_->count("request_quit"), 0);
}

// The host's own departure packet reaches a standalone server, which either names Beta in his
// place or, with the game still forming, asks to quit with error kind 8.
TEST_F(MultiLeave, AStandaloneServerNamesANewHostWhenItsHostLeavesAMission)
{
    const int saved = game_mode;
    struct Case {
        const char *what;
        int state;
        bool standalone;
        bool new_host;
    } cases[] = {
        {"standalone in a mission", NETGAME_STATE_IN_MISSION, true, true},
        {"standalone paused", NETGAME_STATE_PAUSED, true, true},
        {"standalone forming", NETGAME_STATE_FORMING, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(NetRole::SERVER);
        game_mode |= GM_STANDALONE_SERVER;
        // Set before the packet arrives, since the state alone decides between a new host and the
        // end of the game.
        netgame.state = c.state;
        net_players[1].flags |= NPF_HOST;
        netgame.host = &net_players[1];
        recorder_->clear();
        transport_->clear();
        receive(1, player_left(255, 101));
        EXPECT_FALSE(connected(1));
        if (c.new_host) {
            EXPECT_NE(net_players[2].flags & NPF_HOST, 0u);
            EXPECT_EQ(netgame.host, &net_players[2]);
            // The order on the wire is part of the check: the departure as passed on, the new
            // host, then the notice of the removal. Beta therefore learns of the new host before
            // the old one is removed by the server.
            EXPECT_EQ(reliable_on(12), cat(cat(player_left(255, 101), Bytes{0xB9, 102, 0, 0, 0, 0, 0}),
                                           player_left(255, 101)));
            EXPECT_EQ(multi_quit_pending(), 0);
        } else {
            EXPECT_EQ(recorded("request_quit 0 -1 8 -1"), 1);
            EXPECT_EQ(multi_quit_pending(), 1);
        }
        // Clears the standalone flag again for the next case.
        game_mode = saved;
    }
}

// ---------------------------------------------------------------------------
// Heartbeat and pause.

TEST_F(MultiLeave, TheHeartbeatCarriesMissionTimeAndThePausedByteAtMostEveryFourSeconds)
{
    const fix saved_time = mission_time;
    become(NetRole::SERVER, NPF_NETWORKING);
    game_mode |= GM_IN_MISSION;
    netgame.state = NETGAME_STATE_IN_MISSION;
    // A fix keeps its fraction in the low 16 bits, so 0x50000 is 5.0 seconds. Low byte first that
    // gives 0, 0, 5, 0, the middle of the expected packet.
    mission_time = 0x50000;
    // Forgets when the last periodic packets went out, so the first step sends a heartbeat
    // straight away.
    multi_clear_state_timers();
    // Brings the clock to 250 ms into a second, whatever it showed before, so the steps fall on
    // the same fractions in each run.
    clock_.advance_ms(250 - clock_.milliseconds() % 1000);
    const time_t start = clock_.calendar_seconds();
    std::vector<int> seconds;
    // Eight steps of 125 ms make a second, so this runs 13 seconds: long enough for beats at 0, 4,
    // 8 and 12, too short for one at 16.
    for (int step = 0; step < 13 * 8; step++) {
        transport_->clear();
        // Both clients count as just heard from, so that their silence over 13 seconds of clock
        // has no part in the result.
        net_players[1].last_heard_ms = net_players[2].last_heard_ms = clock_.milliseconds();
        multi_frame();
        multi_flush_send_buffers();
        int beats = 0;
        // The heartbeat shares its datagram with the step's other unreliable
        // packets (the client status, the net-player update).
        const Bytes beat{0xB7, 0, 0, 5, 0, 0};
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (s.reliable || !tsnet_addr_equal(&s.to, &net_players[1].addr)) {
                continue;
            }
            // A datagram may hold several packets, so the six bytes are looked for anywhere in it.
            // Going on one byte behind each match lets a second beat in the same datagram be
            // counted too.
            for (auto at = s.bytes.begin(); (at = std::search(at, s.bytes.end(), beat.begin(), beat.end())) != s.bytes.end();
                 ++at) {
                beats++;
            }
        }
        // A single step must not send two heartbeats to one client.
        EXPECT_LE(beats, 1);
        if (beats) {
            seconds.push_back((int)(clock_.calendar_seconds() - start));
        }
        clock_.advance_ms(125);
    }
    EXPECT_EQ(seconds, (std::vector<int>{0, 4, 8, 12}));

    netgame.state = NETGAME_STATE_PAUSED;
    transport_->clear();
    // Called directly and not through a network step, so no other packet shares the datagram and
    // it can be compared whole. The last byte is now 1 for the paused game.
    send_server_heartbeat();
    EXPECT_EQ(datagrams_to(net_players[2].addr), (Bytes{0xB7, 0, 0, 5, 0, 1}));
    mission_time = saved_time;
    multi_clear_state_timers();
}

// Pausing is the server's decision. The key on a client sends a request for the opposite of the
// present state, and the server's handler is what sets multi_paused.
TEST_F(MultiLeave, AClientsPauseKeyAsksTheServer)
{
    become(NetRole::CLIENT);
    for (int pause : {1, 0}) {
        SCOPED_TRACE(pause);
        transport_->clear();
        // The state before the key is pressed: running when a pause is to be asked for, paused
        // when its end is.
        multi_paused = !pause;
        game_request_pause();
        EXPECT_EQ(reliable_on(5), (Bytes{0xB8, (ubyte)pause}));
    }
    multi_paused = 0;
    // The server takes a request from a known player and pauses for it.
    become(NetRole::SERVER);
    // The pause request is two bytes long, and the departure directly behind it is understood only
    // if exactly those two were read.
    receive(1, cat(Bytes{0xB8, 1}, player_left(255, 101)));
    EXPECT_EQ(multi_paused, 1);
    // Alpha was known when the request was read and is gone after the second packet, so the two
    // were handled in order.
    EXPECT_FALSE(connected(1)) << "the request was consumed whole";
}

// ---------------------------------------------------------------------------
// multi_request_quit.

TEST_F(MultiLeave, AClientsOwnDecisionAsksAsItsPromptSaysAndLeavesAtOnce)
{
    struct Case {
        const char *what;
        int prompt;
        uint flags;
        SDLKey answer;
        const char *question;  // null: no popup
        int result;
    } cases[] = {
        {"no prompt", 0, 0, SDLK_RETURN, nullptr, 1},
        {"the host warning is for the host only", 1, 0, SDLK_RETURN, nullptr, 1},
        {"the question, yes", 2, 0, SDLK_y, "Are you sure you want to quit?", 1},
        {"the question, no", 2, 0, SDLK_n, "Are you sure you want to quit?", 0},
        {"the question, escaped", 2, 0, SDLK_ESCAPE, "Are you sure you want to quit?", 0},
        {"prompt 3 asks a player", 3, 0, SDLK_y, "Are you sure you want to quit?", 1},
        {"prompt 3 warns the host", 3, NPF_HOST, SDLK_o, "Warning - quitting will end the game for all players!", 1},
        {"the host cancels", 1, NPF_HOST, SDLK_c, "Warning - quitting will end the game for all players!", 0},
        {"prompt 2 asks the host too", 2, NPF_HOST, SDLK_y, "Are you sure you want to quit?", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(NetRole::CLIENT, c.flags);
        transport_->clear();
        PopupAnswers answers({c.answer});
        // With no reason given, the quit is the player's own decision, and the first argument
        // chooses the question: 0 asks nothing, 1 warns a host and asks others nothing, 2 asks
        // everyone plainly, 3 warns a host and asks others plainly. The result is 1 for leaving
        // and 0 for staying.
        EXPECT_EQ(multi_request_quit(c.prompt, -1, -1, -1), c.result);
        ASSERT_EQ(answers.count(), c.question ? 1 : 0);
        if (c.question) {
            EXPECT_EQ(answers.seen()[0].text, c.question);
            // A host gets the warning with prompts 1 and 3; prompt 2 puts the plain question to
            // him as well. The two popups differ in their buttons, and the refusing one comes
            // first in both.
            const bool warning = (c.flags & NPF_HOST) && c.prompt != 2;
            EXPECT_EQ(answers.seen()[0].choices,
                      warning ? (std::vector<std::string>{"Cancel", "Ok"}) : (std::vector<std::string>{"No", "Yes"}));
        }
        EXPECT_EQ(connected(0), !c.result);
        EXPECT_EQ(join_game_posted(), c.result == 1);
        // Leaving tells the server with the client's own id and reason 255; after a refusal
        // nothing may have been sent.
        EXPECT_EQ(reliable_on(5), c.result ? player_left(255, 100) : Bytes{});
        // -1 marks the socket as closed, while a player who stays keeps his 5.
        EXPECT_EQ(net_players[0].reliable_socket, c.result ? -1 : 5);
    }
}

// Only one decision can be under way. A second call from inside the first one's popup is refused
// with 0 and opens no popup of its own, and after a reason has been stored the player's own wish
// to leave is refused too.
TEST_F(MultiLeave, ABusyOrPendingQuitRefusesAnotherDecision)
{
    become(NetRole::CLIENT);
    {
        PopupAnswers answers({SDLK_y, SDLK_y});
        // Neither of the results a quit can return here, so a callback that never ran would not
        // pass for a refusal.
        int nested = -2;
        answers.on_popup([&](int n) {
            if (n == 0) {
                nested = multi_request_quit(2, -1, -1, -1);
            }
        });
        EXPECT_EQ(multi_request_quit(2, -1, -1, -1), 1);
        EXPECT_EQ(nested, 0) << "a call from inside the first one's popup";
        EXPECT_EQ(answers.count(), 1);
    }

    // Told to leave, a client answers a later reason with 1 and keeps the
    // first; its own decision is refused.
    become(NetRole::CLIENT);
    // Reason 1 with socket error 54, which the popup puts in front of the reason's text.
    EXPECT_EQ(multi_request_quit(0, 1, -1, 54), 1);
    // Accepted with 1, since the client is leaving anyway, but the popup below still shows the
    // first reason.
    EXPECT_EQ(multi_request_quit(0, -1, 9, -1), 1);
    EXPECT_EQ(multi_request_quit(0, -1, -1, -1), 0);
    EXPECT_TRUE(connected(0));
    PopupAnswers reason({SDLK_RETURN});
    multi_wait_clients_disconnect();
    ASSERT_EQ(reason.count(), 1);
    EXPECT_EQ(reason.seen()[0].text, "WSAERROR : 54\n\nYou have been kicked");

    // Without a connected local player there is nothing to leave.
    become(NetRole::CLIENT);
    net_players[0].flags &= ~NPF_CONNECTED;
    // The answer is 1 without a popup and without anything left pending.
    EXPECT_EQ(multi_request_quit(2, -1, -1, -1), 1);
    EXPECT_EQ(multi_quit_pending(), 0);
}

// Each number is sent through the request and read back from the popup. The first column is the
// notify reason and the second the error kind; with both given, as in 2 and 5, the reason's text
// is shown. Numbers without a text, such as 9 and 14, still give a popup, with an empty message or
// just the socket error line.
TEST_F(MultiLeave, TheReasonPopupShowsTheTextOfEveryReasonAndKind)
{
    std::strcpy(Current_mission_filename, "depot.cv2");
    struct Case {
        int reason;
        int kind;
        int error;
        const char *text;
    } cases[] = {
        {1, -1, -1, "You have been kicked"},
        {1, -1, 54, "WSAERROR : 54\n\nYou have been kicked"},
        {2, 5, -1, "The server has left the game"},
        {3, -1, -1, "Your mission file has been rejected by the server"},
        {4, -1, -1, "The game has ended while you were ingame joining"},
        {5, -1, -1, "You have waited too long to select a ship"},
        {6, -1, -1, "You were kicked because mission file xfer failed"},
        {7, -1, -1, "You were kicked because you do not have the builtin mission depot.cv2"},
        {8, -1, -1, "You were kicked because you were ingame joining a game that has ended"},
        {9, -1, -1, ""},
        {-1, 1, -1, "Contact with server has been lost"},
        {-1, 2, -1, "Failed to connect to server on reliable socket"},
        {-1, 3, -1, "Failed to load mission file properly"},
        {-1, 4, -1, "Unable to create ingame join player ship"},
        {-1, 5, -1, "Recevied bogus packet data while ingame joining"},
        {-1, 6, -1, "Server transfer failed (obsolete)"},
        {-1, 7, -1, "Server encountered errors trying to assign players to ships"},
        {-1, 8, -1, "Host has left the game, aborting..."},
        {-1, 9, -1, "There was an error receiving the mission file!"},
        {-1, 10, -1,
         "The player wings Alpha, Beta, Gamma, and Zeta must have only 1 wave.  One of these wings currently has more "
         "than 1 wave."},
        {-1, 11, -1, "All players from team 1 have left the game"},
        {-1, 12, -1, "All players from team 2 have left the game"},
        {-1, 13, -1, "Team captain(s) have left the game, aborting..."},
        {-1, 14, -1, ""},
        {-1, 14, 7, "WSAERROR : 7\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.reason << " " << c.kind << " " << c.error);
        become(NetRole::CLIENT);
        EXPECT_EQ(multi_request_quit(0, c.reason, c.kind, c.error), 1);
        // The request stores the reason and returns; the popup belongs to the wait that follows,
        // which also ends the connection.
        EXPECT_EQ(multi_quit_pending(), 1);
        PopupAnswers answers({SDLK_RETURN});
        multi_wait_clients_disconnect();
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.seen()[0].text, c.text);
        EXPECT_EQ(answers.seen()[0].choices, std::vector<std::string>{"Ok"});
        EXPECT_FALSE(connected(0));
    }
}

// The file name becomes part of the message and must be treated as plain characters. Used as a
// format, its %s would read arguments that were never passed and its %n would write through one.
TEST_F(MultiLeave, TheReasonPopupNeverTakesTheMissionNameAsAFormat)
{
    std::strcpy(Current_mission_filename, "%s%n%s.cv2");
    become(NetRole::CLIENT);
    multi_request_quit(0, 7, -1, -1);
    PopupAnswers answers({SDLK_RETURN});
    multi_wait_clients_disconnect();
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.seen()[0].text, "You were kicked because you do not have the builtin mission %s%n%s.cv2");
}

// In the debriefing a stored reason does not send the player away: the call returns 0, nothing is
// pending and a chat line takes the place of the popup.
TEST_F(MultiLeave, AReasonInTheDebriefingKeepsThePlayerThere)
{
    // A client: its connection closes and its network step ends.
    become(NetRole::CLIENT, NPF_NETWORKING);
    // After become(), which sets the join screen.
    gameseq_set_state(GS_STATE_DEBRIEF);
    EXPECT_EQ(multi_request_quit(0, 2, -1, -1), 0);
    EXPECT_EQ(multi_quit_pending(), 0);
    EXPECT_EQ(net_players[0].reliable_socket, -1);
    // Without this flag the network step no longer runs for the client, while its entry stays
    // connected so the debriefing can go on.
    EXPECT_EQ(net_players[0].flags & NPF_NETWORKING, 0u);
    EXPECT_TRUE(connected(0));
    EXPECT_EQ(recorder_->chat_lines(), std::vector<std::string>{"<The server has ended the game>"});

    // A server tells its clients and stays.
    become(NetRole::SERVER, NPF_NETWORKING);
    gameseq_set_state(GS_STATE_MULTI_DOGFIGHT_DEBRIEF);
    recorder_->clear();
    EXPECT_EQ(multi_request_quit(0, -1, 13, -1), 0);
    EXPECT_EQ(multi_quit_pending(), 0);
    EXPECT_EQ(recorder_->chat_lines(), std::vector<std::string>{"<Team captains have left>"});
    // The clients get the same error kind 13 from the server and decide for themselves whether to
    // stay.
    EXPECT_EQ(reliable_on(11), (Bytes{0xD9, 0xFF, 13}));
    EXPECT_EQ(reliable_on(12), (Bytes{0xD9, 0xFF, 13}));
    // A server keeps its network step running, unlike the client above.
    EXPECT_NE(net_players[0].flags & NPF_NETWORKING, 0u);
}

// Ending a game on a server takes two stages. The request tells the clients and leaves the end
// pending; the wait then holds a popup open until the clients have gone, five seconds have passed
// or the operator cancels. All three ways lead to the same teardown.
TEST_F(MultiLeave, AServerEndsTheGameForEveryoneAndWaitsForItsClients)
{
    struct Case {
        const char *what;
        int leave_at_frame;  // both clients send their departure then (0 never)
        SDLKey answer;       // z: no choice taken
        float min_seconds;
        float max_seconds;
    } cases[] = {
        {"the last client leaves after a second", 5, SDLK_z, 0.9f, 1.3f},
        {"clients that never leave hold it 5 s", 0, SDLK_z, 4.9f, 5.3f},
        {"the operator cancels", 0, SDLK_RETURN, 0.0f, 0.3f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(NetRole::SERVER, NPF_NETWORKING | NPF_HOST);
        transport_->clear();
        EXPECT_EQ(multi_request_quit(0, -1, -1, -1), 1);
        EXPECT_EQ(multi_quit_pending(), 1);
        EXPECT_TRUE(connected(0));
        // The server gave no reason of its own, so the clients are sent notify code 2, the one
        // whose text says that the server has left.
        EXPECT_EQ(reliable_on(11), (Bytes{0xD9, 2, 0xFF}));
        EXPECT_EQ(reliable_on(12), (Bytes{0xD9, 2, 0xFF}));
        // A second decision while the end is pending is refused.
        EXPECT_EQ(multi_request_quit(0, -1, -1, -1), 0);

        PopupAnswers answers({c.answer});
        // Follows the construction of the popup helper, whose clock it replaces.
        use_frame_clock();
        uint32_t opened_ms = 0;
        answers.each_frame([&](int frame) {
            if (frame == 1) {
                // Taken at the popup's first frame, before that frame adds its time, so the set-up
                // before it is not measured.
                opened_ms = Fake_ms;
            }
            // Each frame of the popup lasts 200 ms on top of what the frame cap adds. Departures
            // at frame 5 therefore arrive after about one second, and without them the five second
            // limit is met after some 25 frames.
            Fake_ms += 200;
            // The departures arrive over each client's link and the
            // popup's own frames run the network step that takes them in.
            if (frame == c.leave_at_frame) {
                // Each notice comes in on the link of the player it names, because the server
                // accepts a departure from its own player alone.
                transport_->inject_reliable(11, player_left(255, 101));
                transport_->inject_reliable(12, player_left(255, 102));
            }
        });
        // Frame time left over from the case before must not count towards this wait.
        flRealframetime = 0.0f;
        multi_wait_clients_disconnect();
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.seen()[0].text, "Waiting for clients to disconnect");
        EXPECT_EQ(answers.seen()[0].choices, std::vector<std::string>{"Cancel"});
        const float waited = (float)(Fake_ms - opened_ms) / 1000.0f;
        EXPECT_GE(waited, c.min_seconds);
        EXPECT_LE(waited, c.max_seconds);
        // Torn down: everyone removed, back to the join screen, no reason
        // to explain.
        EXPECT_FALSE(connected(0));
        EXPECT_FALSE(connected(1));
        EXPECT_FALSE(connected(2));
        EXPECT_TRUE(join_game_posted());
        // The operator ended the game himself, so no second popup with a reason follows the wait.
        EXPECT_EQ(answers.count(), 1);
    }
}

// An end that starts with a reason is announced once. Here kind 11 goes to the clients, 12
// replaces it in the server's own store, 13 comes too late, and the popup at the end shows the
// text for 12, team 2.
TEST_F(MultiLeave, AServerGivesItsReasonToEveryoneAndTheFirstLaterOneIsShown)
{
    become(NetRole::SERVER, NPF_NETWORKING);
    EXPECT_EQ(multi_request_quit(0, -1, 11, -1), 1);
    EXPECT_EQ(reliable_on(11), (Bytes{0xD9, 0xFF, 11}));
    EXPECT_EQ(multi_quit_pending(), 1);
    // While the end is pending, the first further reason replaces the
    // stored one; later ones change nothing.
    EXPECT_EQ(multi_request_quit(0, -1, 12, -1), 1);
    EXPECT_EQ(multi_request_quit(0, -1, 13, -1), 1);
    // Drops the first announcement, so the line below sees whatever the two later calls might have
    // sent.
    transport_->clear();
    EXPECT_TRUE(reliable_on(11).empty()) << "no second packet";

    // Both clients are gone by the next step: no waiting popup, the reason.
    multi_remove_player(&net_players[1], -1);
    multi_remove_player(&net_players[2], -1);
    PopupAnswers answers({SDLK_RETURN});
    multi_wait_clients_disconnect();
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.seen()[0].text, "All players from team 2 have left the game");
    EXPECT_FALSE(connected(0));
}

// A standalone server has nobody to answer a popup, so it runs frames by itself until the clients
// have left or the time is up. Either way the clients are removed, and the server stays connected
// for the next game.
TEST_F(MultiLeave, AStandaloneServerWaitsInWholeFramesWithoutAPopup)
{
    const int saved = game_mode;
    for (bool leave : {true, false}) {
        SCOPED_TRACE(leave ? "the clients leave" : "the clients stay");
        become(NetRole::SERVER, NPF_NETWORKING);
        game_mode |= GM_STANDALONE_SERVER;
        EXPECT_EQ(multi_request_quit(0, -1, -1, -1), 1);
        if (leave) {
            // Their departures wait on their links for the frames' network
            // steps to take them in.
            transport_->inject_reliable(11, player_left(255, 101));
            transport_->inject_reliable(12, player_left(255, 102));
        }
        // No answers are prepared, as the count of popups has to stay at 0.
        PopupAnswers answers;
        use_frame_clock();
        // Read after the clock has been switched to Fake_ms, just before the wait begins.
        const uint32_t start_ms = Fake_ms;
        flRealframetime = 0.0f;
        multi_wait_clients_disconnect();
        const float waited = (float)(Fake_ms - start_ms) / 1000.0f;
        EXPECT_EQ(answers.count(), 0);
        EXPECT_FALSE(connected(1));
        EXPECT_FALSE(connected(2));
        if (leave) {
            EXPECT_LT(waited, 0.1f);
        } else {
            // Each capped frame counts as 1/120 s while its wait rounds down
            // to whole milliseconds: a little under 5 s of the clock.
            EXPECT_GE(waited, 4.7f);
            EXPECT_LE(waited, 5.1f);
        }
        // A standalone server keeps its own entry and resets itself.
        EXPECT_TRUE(connected(0));
        EXPECT_FALSE(join_game_posted());
        game_mode = saved;
    }
}

// With no quit pending, the wait has another duty: a player who is warping out and is by now an
// observer or respawning is sent to the debriefing once the netgame is in its debriefing or end
// state. Without one of these conditions nothing is posted, as a ship still in flight has to
// finish its way out.
TEST_F(MultiLeave, APlayerWhoseMissionEndedGoesToTheDebriefingUnlessStillFlying)
{
    const int saved = game_mode;
    struct Case {
        const char *what;
        uint flags;
        int state;
        bool debrief;
    } cases[] = {
        {"an observer, debriefing", NPF_WARPING_OUT | NPF_OBSERVER, NETGAME_STATE_DEBRIEF, true},
        {"respawning, end of game", NPF_WARPING_OUT | NPF_RESPAWNING, NETGAME_STATE_ENDGAME, true},
        {"still flying out", NPF_WARPING_OUT, NETGAME_STATE_DEBRIEF, false},
        {"not ended", NPF_OBSERVER, NETGAME_STATE_DEBRIEF, false},
        {"mission still on", NPF_WARPING_OUT | NPF_OBSERVER, NETGAME_STATE_IN_MISSION, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(NetRole::CLIENT, c.flags);
        game_mode |= GM_IN_MISSION;
        netgame.state = c.state;
        multi_wait_clients_disconnect();
        const std::vector<int> events = testutil::pending_events();
        // Compares the whole queue, so the debriefing event must be the sole one, and there must
        // be none at all in the other cases.
        EXPECT_EQ(events, c.debrief ? std::vector<int>{GS_EVENT_DEBRIEF} : std::vector<int>{});
        EXPECT_TRUE(connected(0));
        game_mode = saved;
    }
}

// The pause screen lies on top of another state. Leaving has to take it off first, so that the
// join screen set by become() is current again when the event for it is handled.
TEST_F(MultiLeave, LeavingFromThePauseScreenPopsIt)
{
    become(NetRole::CLIENT);
    gameseq_push_state(GS_STATE_MULTI_PAUSED);
    ASSERT_EQ(gameseq_get_state(), GS_STATE_MULTI_PAUSED);
    EXPECT_EQ(multi_request_quit(0, -1, -1, -1), 1);
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_JOIN_GAME);
    EXPECT_TRUE(join_game_posted());
}

// Escape on the loadout screens asks as prompt 3 does: the host is warned,
// anyone else asked; only a confirmation leaves.
TEST_F(MultiLeave, EscapeOnTheLoadoutScreensAsksBeforeLeaving)
{
    const int saved_screen = Common_current_screen;
    // Selects one of the loadout screens, as the key handler works on whichever is current.
    Common_current_screen = COMMON_SS_SCREEN;
    struct Case {
        uint flags;
        SDLKey answer;
        const char *question;
        bool leaves;
    } cases[] = {
        {0, SDLK_n, "Are you sure you want to quit?", false},
        {0, SDLK_y, "Are you sure you want to quit?", true},
        {NPF_HOST, SDLK_c, "Warning - quitting will end the game for all players!", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.question);
        become(NetRole::CLIENT, c.flags);
        PopupAnswers answers({c.answer});
        // Passes the key in directly, so the check needs no keyboard input; the popup that follows
        // takes its own key from the helper.
        common_check_keys(KEY_ESC);
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.seen()[0].text, c.question);
        // Fixes the prompt number as well as the question, since prompt 2 would ask the same thing
        // of a player who is not the host.
        EXPECT_EQ(recorded("request_quit 3 -1 -1 -1"), 1);
        EXPECT_EQ(connected(0), !c.leaves);
        EXPECT_EQ(join_game_posted(), c.leaves);
        recorder_->clear();
    }
    // A global that the fixture does not save, so the test puts it back itself.
    Common_current_screen = saved_screen;
}

}  // namespace
