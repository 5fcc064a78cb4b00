// Kicking players and the ban table, and the removal of players from a
// netgame: on a server with two clients (or a client of such a server), the
// packets caught by the recording transport, the chat lines and the
// requests to leave the game caught by the network recorder, and the kicked
// players removed by the network step when their time comes.

#include "network/multiutil.h"

#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/gamemode.h"
#include "io/timer.h"
#include "network/multi.h"
#include "network/multi_pause.h"
#include "network/multi_join.h"
#include "network/multi_options.h"
#include "network/multi_packet.h"
#include "network/net_clock.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/recording_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The state machine's calls go nowhere: states change without their screens.
void no_event(int, int) {}
void no_state(int) {}
const gameseq_dispatch Quiet_dispatch = {no_event, no_event, no_event, no_state};

using testutil::FakeNetClock;
using testutil::NetRole;
using testutil::NetworkRecorder;
using testutil::RecordingTransport;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

// Fixture that swaps the game's globals for known ones in SetUp and puts them back in TearDown. A
// test then calls become() once to fill the player table, acts through receive() or step(), and
// reads the results from the transport, the recorder and the console. Tests that loop over cases
// call TearDown() and SetUp() themselves at the head of each pass, so the two must stay an exact,
// repeatable pair.
class KickAndRemove : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before anything else is changed and released last in TearDown, so it brackets
        // every other change the fixture makes.
        saved_.reset(new testutil::SavedNetState());
        saved_ticker_ = timestamp_now();
        // A fixed start for the game clock: a player kicked right after this is due for removal at
        // 1000 + 4000 = 5000.
        timestamp_set_ticker(1000);
        net_clock_set(&clock_);
        network_settings.max_players = -1;
        transport_.reset(new RecordingTransport());
        recorder_.reset(new NetworkRecorder());
        // The whole table is copied because tests rewrite callsigns, flags and object numbers in
        // it. The vector has to be empty here: TearDown reads back its first MAX_PLAYERS elements,
        // so without the clear there, a second SetUp would append its copies behind stale ones.
        for (int i = 0; i < MAX_PLAYERS; i++) {
            saved_players_.push_back(Players[i]);
        }
        std::strcpy(Players[1].callsign, "Alpha");
        std::strcpy(Players[2].callsign, "Beta");
        std::strcpy(Players[3].callsign, "Gamma");
        // The kick text for reason 2 quotes this name.
        std::strcpy(netgame.mission_name, "m.cv2");
        obj_init();
        gameseq_init();
        gameseq_set_dispatch(&Quiet_dispatch);
        multi_ban_table_clear();
        console_text_clear();
    }
    void TearDown() override
    {
        role_.reset();
        recorder_.reset();
        transport_.reset();
        obj_init();
        for (int i = 0; i < MAX_PLAYERS; i++) {
            Players[i] = saved_players_[i];
        }
        saved_players_.clear();
        // Slot 40 is the ship that the test of the abandoned ship names and puts in a wing by
        // hand; both fields are emptied so that later tests do not find it.
        Ships[40].ship_name[0] = '\0';
        Ships[40].wingnum = -1;
        multi_ban_table_clear();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        console_text_clear();
        net_clock_set(nullptr);
        timestamp_set_ticker(saved_ticker_);
        saved_.reset();
    }

    // This machine as the server (entry 0, id 100) of clients Alpha (entry
    // 1, id 101, socket 11), Beta (entry 2, id 102, socket 12) and Gamma
    // (entry 3, id 103, socket 13); or as a client (entry 0, id 100, socket
    // 5) whose server is entry 1 (id 101), with Beta and Gamma the others.
    void become(NetRole::Role role, uint local_flags = 0)
    {
        // The old role is destroyed before the new one is built. With the next line alone, the new
        // object would be constructed first and the destructor of the old one would run after it.
        role_.reset();
        role_.reset(new NetRole(role));
        const bool server = role == NetRole::SERVER;
        net_player &self = net_players[0];
        self.flags |= NPF_NETWORKING | local_flags;
        self.player_id = 100;
        self.reliable_socket = 5;
        // Host 1 is the server's address in both roles: here when this machine serves, and on
        // entry 1 below when it is a client, which then takes host 2 itself.
        self.addr = test_address(server ? 1 : 2);
        self.pilot = &Players[0];
        Player = &Players[0];
        add(1, server ? 5 : 1, server ? 0 : NPF_SERVER);
        add(2, 6);
        add(3, 7);
        // Set after the entries are filled in, as it points into the same table that the kick and
        // removal code searches.
        netgame.server = server ? &self : &net_players[1];
        netgame.state = NETGAME_STATE_FORMING;
    }
    net_player &add(int index, int host, uint flags = 0)
    {
        net_player &np = net_players[index];
        // Plain assignment drops the flags an earlier occupant had, so the same entry can be added
        // again with another address, as the ban table test does thirty times with entry 3. A flag
        // a test wants on top must be set after this call.
        np.flags = NPF_CONNECTED | flags;
        np.player_id = (short)(100 + index);
        np.reliable_socket = 10 + index;
        np.addr = test_address(host);
        np.pilot = &Players[index];
        // Marks the player slot as taken, which is what a removal has to undo.
        Players[index].flags |= PLAYER_FLAG_IN_USE;
        return np;
    }
    // What went out reliably on a socket once the send buffers were pushed.
    Bytes reliable_on(int socket)
    {
        // Reliable data may still wait in the send buffers, so they are pushed first. The result
        // joins everything sent on the socket since the last transport_->clear(): two notices to
        // one player come out as eight bytes in a row.
        multi_flush_send_buffers();
        Bytes all;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (s.reliable && s.socket == socket) {
                all.insert(all.end(), s.bytes.begin(), s.bytes.end());
            }
        }
        return all;
    }
    void receive(int from, const Bytes &bytes)
    {
        // A copy, since handling the packet may change or remove the very entry the address comes
        // from. The address is what tells the receiving code who sent the bytes.
        const net_addr addr = net_players[from].addr;
        multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &addr, 1);
    }
    // The network step after ms more of the game clock.
    void step(int ms)
    {
        // The clock jumps in one go and a single network step follows, so a stamp that ran out on
        // the way is noticed once, at the new time.
        timestamp_set_ticker(timestamp_now() + ms);
        multi_frame();
    }
    bool connected(int index) const { return (net_players[index].flags & NPF_CONNECTED) != 0; }
    std::vector<std::string> chat() const { return recorder_->chat_lines(); }
    bool chat_has(const std::string &line) const
    {
        for (const std::string &l : chat()) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }
    std::string console_text() const
    {
        std::string text;
        for (int row = 0; row < CONSOLE_ROWS; row++) {
            // Rows are joined with line breaks, so a search finds a message as long as it stands
            // within one row.
            text += Console_text[row];
            text += "\n";
        }
        return text;
    }
    int called(const std::string &call) const
    {
        // Compares the whole recorded line with its arguments, so a request to quit with another
        // reason is not counted; recorder_->count() goes by the name of the call alone.
        return (int)std::count(recorder_->calls().begin(), recorder_->calls().end(), call);
    }
    // The packet is type, reason, then the player id with its low byte first. The high byte is
    // fixed at 0, which holds for the ids 100 to 103 used here.
    static Bytes player_left(int reason, int id) { return Bytes{0xC2, (ubyte)reason, (ubyte)id, 0}; }

    FakeNetClock clock_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<NetworkRecorder> recorder_;
    std::unique_ptr<NetRole> role_;

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
    std::vector<player> saved_players_;
    int saved_ticker_ = 2;
};

// ---------------------------------------------------------------------------
// Kicks.

TEST_F(KickAndRemove, AKickTellsEveryoneAndTheNetworkStepRemovesThePlayerFourSecondsLater)
{
    become(NetRole::SERVER, NPF_HOST);
    // The arguments are the entry, whether to ban, and the reason.
    multi_kick_player_reason(2, 1, 0);

    const net_player &beta = net_players[2];
    EXPECT_TRUE(beta.flags & NPF_KICKED);
    // The kick itself only marks the player and starts this countdown, which leaves time for the
    // notice to arrive before the connection goes.
    EXPECT_EQ(timestamp_until(beta.kick_stamp), 4000);
    EXPECT_EQ(beta.kick_reason, 0);
    // The notice to the kicked player itself, then the same to everyone.
    EXPECT_EQ(reliable_on(12), (Bytes{0xC2, 0, 102, 0, 0xC2, 0, 102, 0}));
    // Alpha gets the broadcast alone, hence one notice where Beta has two.
    EXPECT_EQ(reliable_on(11), player_left(0, 102));
    EXPECT_EQ(chat(), std::vector<std::string>{"<kicking Beta ...>"});
    // Banned by address, whatever the port.
    net_addr other_port = beta.addr;
    // The address is the same and the port is not, so a kicked player who comes back through a new
    // socket is still recognised.
    other_port.port = 9999;
    EXPECT_EQ(multi_ban_table_contains(&other_port), 1);
    const join_request jr;
    EXPECT_EQ(multi_evaluate_join_request(&jr, &other_port), JOIN_DENY_JR_BANNED);

    // Forgets what the kick sent and said, so that whatever is found below comes from the removal.
    transport_->clear();
    recorder_->clear();
    // 3990 is 10 ms short of the 4000 ms stamp; the 20 ms after it bring the total to 4010 and
    // past it.
    step(3990);
    EXPECT_TRUE(connected(2));
    step(20);
    EXPECT_FALSE(connected(2));
    EXPECT_EQ(chat(), (std::vector<std::string>{"<Beta was kicked>", "<Beta has left>"}));
    // The kick sent the notice: the removal sends none of its own.
    // (The network step's periodic updates still go out.)
    const Bytes after = reliable_on(11);
    const Bytes notice = player_left(0, 102);
    // An end iterator from the search means the four bytes occur nowhere in the stream. Comparing
    // the stream with an empty one would fail on the periodic updates.
    EXPECT_EQ(std::search(after.begin(), after.end(), notice.begin(), notice.end()), after.end());
    EXPECT_TRUE(connected(1));
    EXPECT_TRUE(connected(3));
}

// Each reason is checked twice, as text built directly by multi_kick_message and as the chat line
// shown when the kicked player is removed. An unknown reason such as 77 gets the same text as 0.
TEST_F(KickAndRemove, TheRemovalShowsTheTextOfTheKickReason)
{
    const struct {
        int reason;
        const char *text;
    } cases[] = {
        {0, "<Beta was kicked>"},
        {1, "<Beta was kicked because of mission file xfer failure>"},
        {2, "<Beta was kicked for not having builtin mission m.cv2>"},
        {3, "<Beta was kicked for ingame joining an ended game>"},
        {77, "<Beta was kicked>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        // The framework has already run SetUp once, so each pass first undoes the set-up before
        // it. The last pass leaves one SetUp open for the framework's own TearDown.
        TearDown();
        SetUp();
        become(NetRole::SERVER, NPF_HOST);
        char text[256];
        multi_kick_message(&net_players[2], c.reason, text, (int)sizeof(text));
        EXPECT_STREQ(text, c.text);
        // Kicked without a ban this time, so the address must be missing from the ban table at the
        // end of the pass.
        multi_kick_player_reason(2, 0, c.reason);
        step(4001);
        EXPECT_FALSE(connected(2));
        EXPECT_TRUE(chat_has(c.text));
        EXPECT_EQ(multi_ban_table_contains(&net_players[2].addr), 0);
    }
    net_player no_pilot;
    // Starts out non-empty, so the empty result proves that the call wrote the terminator for a
    // player without a pilot.
    char text[16] = "x";
    multi_kick_message(&no_pilot, 1, text, (int)sizeof(text));
    EXPECT_STREQ(text, "");
}

// The same kick of the client in entry 1, which carries the host flag, is refused by a player's
// server and carried out by a standalone one. The local entry is refused in both.
TEST_F(KickAndRemove, TheHostAndTheServerAreKickedOnlyOnAStandaloneServer)
{
    for (bool standalone : {false, true}) {
        SCOPED_TRACE(standalone ? "standalone server" : "server of a player");
        TearDown();
        SetUp();
        become(NetRole::SERVER, standalone ? 0 : NPF_HOST);
        net_players[1].flags |= NPF_HOST;
        if (standalone) {
            game_mode |= GM_STANDALONE_SERVER;
        }
        multi_kick_player_reason(1, 1, 0);
        EXPECT_EQ((net_players[1].flags & NPF_KICKED) != 0, standalone);
        // A refused kick must also stay silent: Beta on socket 12 hears of nothing.
        EXPECT_EQ(reliable_on(12).empty(), !standalone);
        // Its own entry is never kicked.
        multi_kick_player_reason(0, 1, 0);
        EXPECT_FALSE(net_players[0].flags & NPF_KICKED);
    }
}

// Thirty players are kicked in turn through one entry, with hosts 100 to 129. The first 29, up to
// host 128, land in the table; for host 129 the table is full, so that player is still kicked but
// not banned.
TEST_F(KickAndRemove, TheBanTableStoresTwentyNineAddressesAndTheKickStillHappens)
{
    become(NetRole::SERVER, NPF_HOST);
    for (int i = 0; i < 30; i++) {
        net_player &np = add(3, 100 + i);
        multi_kick_player_reason(3, 1, 0);
        EXPECT_TRUE(np.flags & NPF_KICKED) << i;
        // The reference points into net_players, so this empties the entry itself and the next
        // pass kicks a fresh player instead of one already marked.
        np = net_player();
    }
    for (int i = 0; i < 29; i++) {
        const net_addr addr = test_address(100 + i);
        EXPECT_EQ(multi_ban_table_contains(&addr), 1) << i;
    }
    const net_addr thirtieth = test_address(129);
    EXPECT_EQ(multi_ban_table_contains(&thirtieth), 0);

    // A new multiplayer level forgets them.
    multi_level_init();
    const net_addr first = test_address(100);
    EXPECT_EQ(multi_ban_table_contains(&first), 0);
}

TEST_F(KickAndRemove, AHostThatIsAClientAsksTheServer)
{
    become(NetRole::CLIENT, NPF_HOST);
    multi_kick_player_reason(2, 1, 3);
    // Type, id 102 in two bytes, ban 1 in four and reason 3 in four, low byte first: eleven bytes
    // in all on the client's own reliable socket.
    EXPECT_EQ(reliable_on(5), (Bytes{0x17, 102, 0, 1, 0, 0, 0, 3, 0, 0, 0}));
    // The client marks nothing itself and shows no line; it leaves the decision and the
    // announcement to the server.
    EXPECT_FALSE(net_players[2].flags & NPF_KICKED);
    EXPECT_TRUE(chat().empty());
}

TEST_F(KickAndRemove, TheServerKicksForTheHostOnlyAndReadsEveryRequestWhole)
{
    become(NetRole::SERVER, NPF_HOST);
    game_mode |= GM_STANDALONE_SERVER;
    // Moves the host flag from the server's own entry to Alpha, so that Alpha's request counts and
    // Beta's does not.
    net_players[0].flags &= ~NPF_HOST;
    net_players[1].flags |= NPF_HOST;
    // From a client that is not the host: read and ignored; the packet after
    // it in the buffer is still found.
    Bytes from_beta = {0x17, 103, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    const Bytes pause = {0xB8, 1};
    from_beta.insert(from_beta.end(), pause.begin(), pause.end());
    // Both packets travel in one buffer. If the handler returned before reading all eleven bytes
    // of the refused request, its remaining bytes would be taken for the next packet and the pause
    // would be lost.
    receive(2, from_beta);
    EXPECT_FALSE(net_players[3].flags & NPF_KICKED);
    EXPECT_EQ(multi_pauser, &net_players[2]) << "the pause request after it was taken";
    // From the host: kicked with the packet's ban and reason.
    receive(1, Bytes{0x17, 103, 0, 1, 0, 0, 0, 2, 0, 0, 0});
    EXPECT_TRUE(net_players[3].flags & NPF_KICKED);
    EXPECT_EQ(net_players[3].kick_reason, 2);
    EXPECT_EQ(multi_ban_table_contains(&net_players[3].addr), 1);
    // Naming no player in the game: nothing.
    receive(1, Bytes{0x17, 0x50, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(net_players[2].flags & NPF_KICKED);
}

// The console path looks a player up by callsign, without regard to case, and then kicks with a
// ban and reason 0. An empty or unknown name leaves just a message in the console.
TEST_F(KickAndRemove, TheConsoleKicksAndBansByCallsign)
{
    become(NetRole::SERVER, NPF_HOST);
    multi_kick_by_callsign("");
    EXPECT_NE(console_text().find("Invalid player callsign!"), std::string::npos);
    // Without this the next search would run over the first message as well.
    console_text_clear();
    multi_kick_by_callsign("Nobody");
    EXPECT_NE(console_text().find("Could not find player Nobody to kick!"), std::string::npos);
    multi_kick_by_callsign("gAMMA");
    EXPECT_TRUE(net_players[3].flags & NPF_KICKED);
    EXPECT_EQ(net_players[3].kick_reason, 0);
    EXPECT_EQ(multi_ban_table_contains(&net_players[3].addr), 1);

    // The console's own command line reaches the same kick.
    EXPECT_EQ(console_run_line("multi kick beta"), CONSOLE_RUN_DONE);
    EXPECT_TRUE(net_players[2].flags & NPF_KICKED);
    EXPECT_EQ(multi_ban_table_contains(&net_players[2].addr), 1);
    EXPECT_TRUE(chat_has("<kicking Beta ...>"));
}

// ---------------------------------------------------------------------------
// Removals.

TEST_F(KickAndRemove, ALeavingPlayerIsAnnouncedAndItsShipIsLeftToTheAi)
{
    become(NetRole::SERVER, NPF_HOST);
    netgame.state = NETGAME_STATE_IN_MISSION;
    // Builds by hand the ship that Beta flies: slot 40 with a name, a wing and no AI, tied to its
    // object below by the same number 40.
    std::strcpy(Ships[40].ship_name, "Alpha 2");
    Ships[40].ai_index = -1;
    Ships[40].wingnum = 0;
    const int objnum =
        obj_create(OBJ_SHIP, -1, 40, nullptr, &vmd_zero_vector, 10.0f, OBJ_FLAG_PLAYER_SHIP | OBJ_FLAG_COLLIDES);
    // New objects wait on a separate list; merging it puts the ship among the live ones before the
    // removal deals with it.
    obj_merge_created_list();
    Players[2].objnum = objnum;
    // Kept aside because the removal clears the pointer in the network entry, and the slot it led
    // to is checked afterwards.
    player *pilot = net_players[2].pilot;

    multi_remove_player(&net_players[2], 3);

    EXPECT_FALSE(connected(2));
    EXPECT_EQ(net_players[2].pilot, nullptr);
    EXPECT_EQ(net_players[2].reliable_socket, -1);
    EXPECT_FALSE(pilot->flags & PLAYER_FLAG_IN_USE);
    // The ship stays in the mission and changes from flown by a player to open for one.
    EXPECT_FALSE(obj_array[objnum].flags & OBJ_FLAG_PLAYER_SHIP);
    EXPECT_TRUE(obj_array[objnum].flags & OBJ_FLAG_COULD_BE_PLAYER);
    EXPECT_EQ(reliable_on(11), player_left(3, 102));
    EXPECT_EQ(reliable_on(13), player_left(3, 102));
    EXPECT_EQ(chat(), std::vector<std::string>{"<Beta has left>"});
    // Beta was neither host nor server, so the game goes on.
    EXPECT_EQ(recorder_->count("request_quit"), 0);
}

// An observer has no ship that the AI could take over, so its object is deleted together with the
// player.
TEST_F(KickAndRemove, AnObserversObjectGoesWithIt)
{
    become(NetRole::SERVER, NPF_HOST);
    net_players[2].flags |= NPF_OBSERVER;
    const int objnum = obj_create(OBJ_OBSERVER, -1, 0, nullptr, &vmd_zero_vector, 1.0f, 0);
    obj_merge_created_list();
    Players[2].objnum = objnum;
    multi_remove_player(&net_players[2], -1);
    EXPECT_NE(obj_array[objnum].type, OBJ_OBSERVER);
}

TEST_F(KickAndRemove, AnInGameJoinerOpensTheGameToJoinersAgain)
{
    become(NetRole::SERVER, NPF_HOST);
    net_players[2].flags |= NPF_INGAME_JOIN;
    netgame.flags |= NETGAME_FLAG_JOINING | NETGAME_FLAG_INGAME_JOINING | NETGAME_FLAG_TEMP_CLOSED;
    multi_remove_player(&net_players[2], -1);
    // Compares the whole flag word: both joining flags are gone, and the closed flag, which has
    // nothing to do with the joiner, is untouched.
    EXPECT_EQ(netgame.flags, (uint)NETGAME_FLAG_TEMP_CLOSED);
}

// When the host leaves a standalone server in a running or paused mission, another player takes
// over. Before the mission there is no replacement and the game ends.
TEST_F(KickAndRemove, TheHostOfAStandaloneServerIsReplacedDuringAMissionOnly)
{
    const struct {
        int state;
        bool replaced;
    } cases[] = {
        {NETGAME_STATE_IN_MISSION, true},
        {NETGAME_STATE_PAUSED, true},
        {NETGAME_STATE_FORMING, false},
        {NETGAME_STATE_BRIEFING, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        TearDown();
        SetUp();
        become(NetRole::SERVER);
        game_mode |= GM_STANDALONE_SERVER;
        netgame.state = c.state;
        // Entry 1 is wiped and added again, this time as the host that is about to leave.
        net_players[1] = net_player();
        add(1, 5, NPF_HOST);
        netgame.host = &net_players[1];
        multi_remove_player(&net_players[1], -1);
        if (c.replaced) {
            // The lowest other connected entry, named to everyone.
            EXPECT_TRUE(net_players[2].flags & NPF_HOST);
            EXPECT_EQ(netgame.host, &net_players[2]);
            const Bytes named = {0xB9, 102, 0, 0, 0, 0, 0};
            const Bytes to_beta = reliable_on(12);
            // Searched for instead of compared, because the notice of the removal itself goes out
            // on the same socket.
            EXPECT_NE(std::search(to_beta.begin(), to_beta.end(), named.begin(), named.end()), to_beta.end());
            EXPECT_EQ(recorder_->count("request_quit"), 0);
        } else {
            EXPECT_FALSE(net_players[2].flags & NPF_HOST);
            EXPECT_EQ(netgame.host, nullptr);
            // The 8 in third place is the reason code for a host who has left; -1 stands for an
            // argument not given.
            EXPECT_EQ(called("request_quit 0 -1 8 -1"), 1);
        }
    }
}

// With a player's own machine as the server no host is named in place of the old one, not even
// during a mission, so Gamma gets no flag.
TEST_F(KickAndRemove, TheHostOfAServerOfAPlayerEndsTheGame)
{
    become(NetRole::SERVER);
    netgame.state = NETGAME_STATE_IN_MISSION;
    net_players[2].flags |= NPF_HOST;
    multi_remove_player(&net_players[2], -1);
    EXPECT_EQ(called("request_quit 0 -1 8 -1"), 1);
    EXPECT_FALSE(net_players[3].flags & NPF_HOST);
}

// A client whose server disappears asks to quit, except in the debriefing, where it may stay and
// read. The server's entry is removed and netgame.server cleared in both states.
TEST_F(KickAndRemove, TheServerLeavingEndsTheGameOfAClientOutsideTheDebriefing)
{
    for (int state : {GS_STATE_MULTI_CLIENT_SETUP, GS_STATE_DEBRIEF}) {
        SCOPED_TRACE(state);
        TearDown();
        SetUp();
        become(NetRole::CLIENT);
        gameseq_set_state(state, 1);
        multi_remove_player(&net_players[1], -1);
        EXPECT_FALSE(connected(1));
        EXPECT_EQ(netgame.server, nullptr);
        EXPECT_EQ(called("request_quit 0 2 -1 -1"), state == GS_STATE_DEBRIEF ? 0 : 1);
        // A client announces no one.
        EXPECT_TRUE(reliable_on(5).empty());
    }
}

}  // namespace
