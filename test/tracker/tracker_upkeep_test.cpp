// The tracker link's upkeep as the network step runs it (multi_frame), on a
// clock the test moves, against a hand-played tracker over loopback TCP:
// the first ping and heartbeat at once, then their periods; the tracker's
// pings, pongs and wall messages, whole, together and cut across frames;
// a wall message in each netgame state; an unknown id; a new link.

#include "tracker/tracker.h"
#include "tracker/tracker_peer.h"

#include "globalincs/gamemode.h"
#include "hud/hudmessage.h"
#include "network/multi.h"
#include "network/multi_log.h"
#include "network/multi_tracker.h"
#include "network/net_clock.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/recording_transport.h"

#include <gtest/gtest.h>

using namespace trackerpeer;
using testutil::NetRole;
using testutil::RecordingTransport;
using testutil::test_address;

namespace {

// The step works on global state, so the fixture saves it and puts it back. role_ is declared
// after the saved state, clock and transport, and is therefore destroyed before them.
class TrackerUpkeep : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_enabled_ = tracker_enabled;
        tracker_enabled = 1;
        tracker_heartbeat_requested = 0;
        // The step reads the time through this pointer, so TearDown has to take it back before
        // clock_ is destroyed.
        net_clock_set(&clock_);
        // The heartbeat reports this number of players; the first test reads it back from the
        // message.
        recorder_.players = 3;
        hud_message_init();
        ASSERT_TRUE(tracker_socket.OpenConnection("127.0.0.1", (ushort)peer_.port()));
        ASSERT_TRUE(peer_.accept_client());
    }
    void TearDown() override
    {
        peer_.join();
        tracker_socket.Close();
        // The timers are global and hold times of this test's clock. Left as they are, they could
        // keep the next test's first ping from being due.
        multi_tracker_reset_timers();
        tracker_heartbeat_requested = 0;
        tracker_enabled = saved_enabled_;
        net_clock_set(nullptr);
        hud_message_init();
    }
    // This machine as a game server (or client) of a forming game.
    void become(NetRole::Role r)
    {
        // The old role must be gone before the new one is built. With a single reset(new ...), the
        // new role would be set up first and the old destructor would run after it.
        role_.reset();
        role_.reset(new NetRole(r));
        net_players[0].addr = test_address(1, 7810);
        netgame.server_addr = test_address(1, 7810);
        std::strcpy(netgame.name, "Furball");
        std::strcpy(netgame.mission_name, "duel.cv2");
        std::strcpy(netgame.title, "The Duel");
        netgame.type_flags = 2;
        netgame.state = NETGAME_STATE_FORMING;
    }
    // One network step after ms of clock.
    void frame(int64_t ms = 0)
    {
        clock_.advance_ms(ms);
        multi_frame();
    }
    // The ids of the messages the tracker got since the last call (pings,
    // pongs, heartbeats: their sizes are known).
    std::vector<int> received(int wait_ms = 50)
    {
        // The wait is real time, since the bytes cross a real socket that the test clock does not
        // control.
        Bytes all = peer_.read_all(wait_ms);
        pending_.insert(pending_.end(), all.begin(), all.end());
        std::vector<int> ids;
        size_t at = 0;
        while (at + 8 <= pending_.size()) {
            const int id = get32(pending_, at);
            const size_t size = id == 3 ? 212 : 8;
            // A message cut by TCP stays in pending_ for the next call. After 100 bytes of a ping
            // and a heartbeat, the ping is taken and 92 bytes wait for the other 120.
            if (at + size > pending_.size()) {
                break;
            }
            ids.push_back(id);
            // Pong values add up over the whole test, while only the latest heartbeat is kept.
            if (id == 14) {
                pong_values_.push_back(get32(pending_, at + 4));
            }
            if (id == 3) {
                heartbeat_.assign(pending_.begin() + (long)at, pending_.begin() + (long)(at + size));
            }
            at += size;
        }
        pending_.erase(pending_.begin(), pending_.begin() + (long)at);
        return ids;
    }
    // Runs steps (no clock moving) until the log holds text or 2 s pass.
    bool frames_until_logged(const std::string &text)
    {
        // 200 steps with 10 ms of real sleep make the 2 seconds. The test clock stands still
        // meanwhile, so waiting does not bring a periodic ping or heartbeat due.
        for (int i = 0; i < 200; i++) {
            frame();
            if (log_.contents().find(text) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool hud_holds(const std::string &text) const
    {
        // The list is circular and its head holds no line, so the walk ends on returning to the
        // head.
        for (const scrollback_line *p = Scrollback_used.next; p != &Scrollback_used; p = p->next) {
            if (p->text && std::string(p->text).find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    testutil::ScopedNetLog log_;
    testutil::SavedNetState saved_net_;
    testutil::FakeNetClock clock_;
    testutil::NetworkRecorder recorder_;
    RecordingTransport transport_;
    std::unique_ptr<NetRole> role_;
    Peer peer_;
    Bytes pending_;
    Bytes heartbeat_;
    std::vector<int> pong_values_;
    int saved_enabled_ = 0;
};

}  // namespace

TEST_F(TrackerUpkeep, AServerPingsAndBeatsAtOnceThenByTheirPeriods)
{
    become(NetRole::SERVER);
    frame();
    // The ping goes out before the heartbeat when both are due in the same step.
    EXPECT_EQ(received(), (std::vector<int>{13, 3}));
    EXPECT_NE(log_.contents().find("CV2netD sent PING"), std::string::npos);
    EXPECT_NE(log_.contents().find("CV2NetD sent HeartBeat"), std::string::npos);
    ASSERT_EQ(heartbeat_.size(), 212u);
    EXPECT_EQ(get_text(heartbeat_, 4, 65), "Furball");
    EXPECT_EQ(get_text(heartbeat_, 69, 65), "duel.cv2");
    EXPECT_EQ(get_text(heartbeat_, 134, 65), "The Duel");
    EXPECT_EQ(heartbeat_[200] | (heartbeat_[201] << 8), 3);
    EXPECT_EQ(get32(heartbeat_, 204), 2);
    EXPECT_EQ(get32(heartbeat_, 208), 7810);

    // One millisecond short of the 30 second ping period nothing may be sent; the next millisecond
    // brings the ping.
    frame(29999);
    EXPECT_TRUE(received().empty());
    frame(1);
    EXPECT_EQ(received(), (std::vector<int>{13}));
    // Two periods pass in a single step but give one ping: missed ones are not made up. The clock
    // now stands at 90 seconds.
    frame(60000);
    EXPECT_EQ(received(), (std::vector<int>{13}));
    frame(29999);
    EXPECT_TRUE(received().empty());
    frame(1);  // 120 s after the first
    EXPECT_EQ(received(), (std::vector<int>{13, 3}));

    // The create game screen asks for one when the mission changes.
    tracker_heartbeat_requested = 1;
    // Neither period has run out after 10 ms, so this heartbeat comes from the request alone. The
    // step clears the flag, otherwise each later step would send another.
    frame(10);
    EXPECT_EQ(received(), (std::vector<int>{3}));
    EXPECT_EQ(tracker_heartbeat_requested, 0);
}

TEST_F(TrackerUpkeep, AClientOnlyPingsAndNothingRunsWithoutTheTrackerOrTheLink)
{
    become(NetRole::CLIENT);
    frame();
    EXPECT_EQ(received(), (std::vector<int>{13}));
    tracker_heartbeat_requested = 1;
    // 200 seconds is past both periods and a heartbeat is requested as well, yet a client sends
    // just its ping.
    frame(200000);
    EXPECT_EQ(received(), (std::vector<int>{13}));

    tracker_enabled = 0;
    frame(200000);
    EXPECT_TRUE(received().empty());
    tracker_enabled = 1;
    tracker_socket.Close();
    frame(200000);
    EXPECT_TRUE(received().empty());
}

TEST_F(TrackerUpkeep, PingsAreAnsweredAndPongsLogged)
{
    become(NetRole::CLIENT);
    frame();
    // Read directly and not through received(), because the ping's value is needed for the echo
    // below.
    Bytes ping = peer_.read(8);
    ASSERT_EQ(get32(ping, 0), 13);
    // The echo comes back 40 ms after the ping, and the log is expected to show half the round
    // trip, 20 ms.
    clock_.advance_ms(40);
    // The tracker echoes our ping and sends one of its own, in one write,
    // then a wall message: one read holds them all.
    peer_.write(join({msg8(14, get32(ping, 4)), msg8(13, -77), wall("Server going down")}));
    ASSERT_TRUE(frames_until_logged("CV2NetD WALL received MSG: Server going down"));
    EXPECT_NE(log_.contents().find("CV2NetD received PONG: 20 ms"), std::string::npos);
    EXPECT_NE(log_.contents().find("CV2NetD received PING: -77"), std::string::npos);
    // Of the three messages only the ping calls for a reply, and its value is returned unchanged,
    // sign included.
    EXPECT_EQ(received(), (std::vector<int>{14}));
    EXPECT_EQ(pong_values_, (std::vector<int>{-77}));
    EXPECT_EQ(recorder_.chat_lines(), (std::vector<std::string>{"CV2NETD SYSTEM MESSAGE: Server going down"}));
}

TEST_F(TrackerUpkeep, AWallMessageShowsByTheNetgameState)
{
    become(NetRole::SERVER);
    frame();
    received();
    struct Case {
        int state;
        const char *where;  // "chat", "hud" or "" (logged only)
    };
    const Case cases[] = {{1, "chat"}, {2, "chat"}, {3, "hud"}, {4, ""}, {5, ""},
                          {6, "chat"}, {7, "chat"}, {8, ""},    {9, ""}, {10, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        netgame.state = c.state;
        // In a mission the local player flies too.
        local_net_player->state = c.state == NETGAME_STATE_IN_MISSION ? NETPLAYER_STATE_IN_MISSION : 0;
        // Chat and HUD are emptied for each state, so a line shown for an earlier state cannot
        // count for this one.
        recorder_.clear();
        hud_message_init();
        // The format signs must come out as plain text, which fails if the message is ever used as
        // a format string. The state number makes each text new to the log, which is not cleared
        // between rounds.
        const std::string text = "notice %s%n " + std::to_string(c.state);
        peer_.write(wall(text));
        ASSERT_TRUE(frames_until_logged("CV2NetD WALL received MSG: " + text));
        const std::string line = "CV2NETD SYSTEM MESSAGE: " + text;
        const std::vector<std::string> chat = recorder_.chat_lines();
        // Both checks compare two truths, so a line that appears in the wrong place fails just
        // like a missing one.
        EXPECT_EQ(!chat.empty() && chat.back() == line, std::string(c.where) == "chat");
        EXPECT_EQ(hud_holds(line), std::string(c.where) == "hud");
    }
}

TEST_F(TrackerUpkeep, MessagesCutByTcpAreFinishedInLaterFramesWithoutWaiting)
{
    become(NetRole::CLIENT);
    frame();
    received();
    const std::string full(252, 'w');  // fills the message: no terminator
    // The wall message is 4 + 252 = 256 bytes and the ping 8. The cuts fall in the first id, in
    // the text, one byte before its end, and 3 bytes into the ping.
    Bytes stream = join({wall(full), msg8(13, 5)});
    for (size_t cut : {(size_t)3, (size_t)100, (size_t)255, (size_t)259}) {
        SCOPED_TRACE(cut);
        peer_.write(Bytes(stream.begin(), stream.begin() + (long)cut));
        // Gives the first part real time to arrive, so the two steps meet an unfinished message
        // and not an empty socket.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        frame();
        frame();
        EXPECT_EQ(log_.contents().find("CV2NetD received PING: 5"), std::string::npos);
        peer_.write(Bytes(stream.begin() + (long)cut, stream.end()));
        ASSERT_TRUE(frames_until_logged("CV2NetD received PING: 5"));
        // The line end directly after the 252 letters shows that the unterminated text did not run
        // on into the ping behind it.
        EXPECT_NE(log_.contents().find("CV2NetD WALL received MSG: " + full + "\n"), std::string::npos);
        EXPECT_EQ(received(), (std::vector<int>{14}));
        // Start the next cut with a clean log.
        multi_log_open();
    }
}

TEST_F(TrackerUpkeep, AnUnknownIdEndsTheReadAndLaterMessagesAreTaken)
{
    become(NetRole::CLIENT);
    frame();
    received();
    peer_.write(join({msg8(77, 1), msg8(13, 9)}));
    ASSERT_TRUE(frames_until_logged("Unexpected CV2NetD Packet - PID=77"));
    peer_.write(msg8(13, 10));
    ASSERT_TRUE(frames_until_logged("CV2NetD received PING: 10"));
    // Only the last reply is checked. Ping 9 shared a write with the unknown id, and the test
    // leaves open whether it was answered.
    EXPECT_EQ(received().back(), 14);
    EXPECT_EQ(pong_values_.back(), 10);
}

TEST_F(TrackerUpkeep, ANewLinkGetsItsPingAndHeartbeatAtOnce)
{
    become(NetRole::SERVER);
    frame();
    EXPECT_EQ(received(), (std::vector<int>{13, 3}));
    frame(5000);
    EXPECT_TRUE(received().empty());

    // The tracker goes away: the step notices and stops.
    peer_.close_client();
    // The clock does not move and nothing is due, so the step has to find the closed connection
    // without sending.
    frame();
    frame();
    EXPECT_FALSE(tracker_socket.connected);

    ASSERT_TRUE(tracker_socket.OpenConnection("127.0.0.1", (ushort)peer_.port()));
    ASSERT_TRUE(peer_.accept_client());
    // Half a message from the old link would shift the reading of everything that follows on the
    // new one.
    pending_.clear();
    // The clock is only 5010 ms past the first ping, far from either period, so both messages are
    // due to the new link.
    frame(10);
    EXPECT_EQ(received(), (std::vector<int>{13, 3}));
}

TEST_F(TrackerUpkeep, EnteringMultiplayerStartsTheTimersAgain)
{
    become(NetRole::SERVER);
    frame();
    EXPECT_EQ(received(), (std::vector<int>{13, 3}));
    frame(1000);
    EXPECT_TRUE(received().empty());
    multi_level_init();
    become(NetRole::SERVER);
    // Just 1010 ms after the first pair, so a second pair can only mean that multi_level_init
    // cleared the timers.
    frame(10);
    EXPECT_EQ(received(), (std::vector<int>{13, 3}));
}
