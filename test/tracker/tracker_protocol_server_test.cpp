// The tracker's requests and the upkeep against the tracker test server
// (tools/tracker_server) over real loopback TCP: every operation's answer,
// the server's fault modes (refusals, silence, delays, byte-by-byte and
// split replies, unrelated messages first, impossible counts, long server
// lists), the tracker's own messages, and a link broken and made again.

#include "tracker/tracker.h"
#include "tracker/tracker_peer.h"

#include "globalincs/gamemode.h"
#include "network/multi.h"
#include "network/multi_tracker.h"
#include "network/net_clock.h"
#include "playerman/player.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/recording_transport.h"
#include "support/scoped_ship_classes.h"
#include "support/tracker_server.h"

#include <gtest/gtest.h>

using trackerpeer::get32;
using trackerpeer::get_text;

namespace {

// Holds one server and one client socket per test. The requests take the socket as an argument, so
// a test can close it, start another script and go on with the same object.
class TrackerServerProtocol : public ::testing::Test {
protected:
    void TearDown() override { sock_.Close(); }
    // Starts the server with the script and connects to it.
    void start(const std::string &script)
    {
        // Replaces the server of an earlier call, which lets a test loop over scripts. Such loops
        // close sock_ at the end of each pass.
        server_.reset(new trackertest::Server(script, 60));
        ASSERT_NE(server_->port(), 0);
        ASSERT_TRUE(sock_.OpenConnection("127.0.0.1", (ushort)server_->port()));
    }
    bool logged(const std::string &line) const { return log_.contents().find(line) != std::string::npos; }
    // Measures real time on the steady clock, because the request limits under test are real waits
    // too.
    template <typename F> long timed(F f)
    {
        const auto start = std::chrono::steady_clock::now();
        f();
        return (long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    }

    testutil::ScopedNetLog log_;
    std::unique_ptr<trackertest::Server> server_;
    TCP_Socket sock_;
};

}  // namespace

TEST_F(TrackerServerProtocol, EveryRequestIsAnswered)
{
    // After status 0 the pilot line lists the values in the order in which the checks below take
    // them, except that the rank, 3, comes after the secondary hits; the last two numbers are the
    // counts of kill entries and medals.
    start("login accept 4242\n"
          "pilot 0 100 2 3600 1700000000 9 4 1 50 20 2 8 5 1 3 2 3\n"
          "mission duel.cv2 123\nmission patrol.cv2 0xFFFFFFFF\n"
          "table ships.tbl 77\n"
          "ban 10.0.\nban 192.168.\n"
          "server alpha 10.1.2.3 7808 3 4\nserver beta 10.1.2.4 0 1 0\n"
          "check 1\nupdate 0\n");
    EXPECT_EQ(tracker_login("pilot_login", "hunter2", sock_, 5), 4242);

    player p;
    EXPECT_EQ(GetPlayerData(4242, "Maverick", &p, sock_, true, 5), 0);
    const scoring_record &s = p.stats;
    EXPECT_EQ(s.score, 100);
    EXPECT_EQ(s.missions_flown, 2);
    EXPECT_EQ(s.flight_time, 3600);
    EXPECT_EQ(s.last_flown, 1700000000);
    EXPECT_EQ(s.kill_count, 9);
    EXPECT_EQ(s.assists, 4);
    EXPECT_EQ(s.friendly_kills, 1u);
    // This value has no place of its own in the script: 9 kills less 1 friendly kill gives 8.
    EXPECT_EQ(s.kill_count_valid, 8);
    EXPECT_EQ(s.primary_shots_fired, 50u);
    EXPECT_EQ(s.primary_shots_hit, 20u);
    EXPECT_EQ(s.primary_friendly_hits, 2u);
    EXPECT_EQ(s.secondary_shots_fired, 8u);
    EXPECT_EQ(s.secondary_shots_hit, 5u);
    EXPECT_EQ(s.secondary_friendly_hits, 1u);
    EXPECT_EQ(s.rank, 3);
    // The server numbers its kill entries from 1, so entry i holds i + 1. Two entries were sent,
    // and the third class stays at 0. Medals follow the same pattern, with three sent.
    EXPECT_EQ(s.kills[0], 1);
    EXPECT_EQ(s.kills[1], 2);
    EXPECT_EQ(s.kills[2], 0);
    EXPECT_EQ(s.medal_counts[2], 3);
    EXPECT_EQ(s.medal_counts[3], 0);

    int count = 0;
    tracker_file_entry *missions = tracker_get_mission_list(&count, sock_, 5);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(missions[1].name, "patrol.cv2");
    // The largest checksum shows that the 32-bit field comes back unsigned, without turning
    // negative.
    EXPECT_EQ(missions[1].checksum, 0xFFFFFFFFu);
    // The returned arrays belong to the caller, here and for the table, ban and server lists.
    delete[] missions;
    tracker_file_entry *tables = tracker_get_table_list(&count, sock_, 5);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(tables[0].name, "ships.tbl");
    EXPECT_EQ(tables[0].checksum, 77u);
    delete[] tables;
    tracker_ban_mask *bans = tracker_get_banlist(&count, sock_, 5);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(bans[1].mask, "192.168.");
    delete[] bans;
    tracker_server_record *servers = tracker_get_server_list(&count, sock_, 5);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(servers[0].name, "alpha");
    EXPECT_STREQ(servers[0].address, "10.1.2.3");
    EXPECT_EQ(servers[0].port, 7808);
    EXPECT_EQ(servers[0].players, 3);
    EXPECT_EQ(servers[0].type_flags, 4);
    delete[] servers;
    EXPECT_EQ(tracker_check_mission("duel.cv2", 123, sock_, 5), 1);
    // The update takes its class names from the ship table, so the table must hold exactly these
    // two while the request is built.
    testutil::ScopedShipClasses classes({"Lancer", "Warden"});
    EXPECT_EQ(tracker_send_pilot_update(4242, "Maverick", "pilot_login", &p, sock_, 5), 0);

    // What the tracker got, field by field.
    const std::vector<int> ids = {4, 21, 5, 7, 17, 1, 15, 20};
    // Sizes pair with ids by index. The last is the pilot update: 140 bytes, a block of 64, 130
    // kill entries of 72 and 18 medals of 4 make 9636.
    const std::vector<int> sizes = {136, 76, 4, 4, 8, 12, 68, 9636};
    for (size_t i = 0; i < ids.size(); i++) {
        const std::vector<trackertest::Event> got = server_->received(ids[i]);
        // Exactly one message per id also shows that no request was sent twice.
        ASSERT_EQ(got.size(), 1u) << ids[i];
        EXPECT_EQ(got[0].size, sizes[i]);
    }
    const std::vector<uint8_t> update = server_->received(20)[0].bytes;
    EXPECT_EQ(get32(update, 4), 4242);
    EXPECT_EQ(get_text(update, 8, 65), "Maverick");
    EXPECT_EQ(get_text(update, 73, 65), "pilot_login");
    // The block at 140 has the layout of the pilot data's fields, with the kill entry count at 52
    // and the medal count at 60. The update always carries full tables here, 130 and 18, not the 2
    // and 3 that were received.
    EXPECT_EQ(get32(update, 140 + 52), 130);
    EXPECT_EQ(get32(update, 140 + 60), 18);
    EXPECT_EQ(get_text(update, 140 + 64 + 72, 68), "Warden");
    EXPECT_EQ(get32(update, 140 + 64 + 72 + 68), 2);  // class 1's kills as read
    // Entry 2 lies past the two ship classes, so its name is empty although its place is still
    // sent.
    EXPECT_EQ(get_text(update, 140 + 64 + 72 * 2, 68), "");
    EXPECT_EQ(get_text(server_->received(4)[0].bytes, 69, 65), "hunter2");
    EXPECT_TRUE(server_->record_text().find("fail") == std::string::npos) << server_->record_text();
    // The password travels in the login request, as checked above, but must not reach the log.
    EXPECT_FALSE(logged("hunter2"));
}

TEST_F(TrackerServerProtocol, RefusalsSilenceAndDelaysFail)
{
    start("login refuse\nno-reply 15\nno-reply 20\nno-reply 17\nno-reply 21\ndelay 1500\nmission late.cv2 1\n");
    // A refusal is an answer, so the login fails at once instead of using up its 5 s.
    EXPECT_LT(timed([&] { EXPECT_EQ(tracker_login("a", "b", sock_, 5), -1); }), 1000);
    player p;
    p.stats.score = 5;
    for (int op = 0; op < 4; op++) {
        SCOPED_TRACE(op);
        // Starts at -1 so that the 0 expected after the ban list request proves the function wrote
        // it.
        int count = -1;
        const long ms = timed([&] {
            if (op == 0) {
                EXPECT_EQ(tracker_check_mission("m.cv2", 1, sock_, 1), -1);
            } else if (op == 1) {
                EXPECT_EQ(tracker_send_pilot_update(1, "c", "l", &p, sock_, 1), -1);
            } else if (op == 2) {
                EXPECT_EQ(tracker_get_banlist(&count, sock_, 1), nullptr);
                EXPECT_EQ(count, 0);
            } else {
                EXPECT_EQ(GetPlayerData(1, "c", &p, sock_, true, 1), -1);
            }
        });
        // Each call has a limit of 1 s. The lower bound shows it really waited for the answer, the
        // upper one that it gave up soon after.
        EXPECT_GE(ms, 1000);
        EXPECT_LT(ms, 3000);
    }
    // The unanswered pilot request must leave the player's score as it was.
    EXPECT_EQ(p.stats.score, 5);
    int count = -1;
    // The list exists but is held back for 1500 ms, beyond the limit of 1 s, so a late answer
    // counts as a failure like silence.
    EXPECT_EQ(tracker_get_mission_list(&count, sock_, 1), nullptr);
    // The texts match the log lines letter for letter, spelling included.
    EXPECT_TRUE(logged("Banlist Transfer completetion timed out"));
    EXPECT_TRUE(logged("Pilot Update completetion timed out"));
    EXPECT_TRUE(logged("Missions Transfer completetion timed out"));
}

TEST_F(TrackerServerProtocol, RepliesCutIntoPiecesAreReassembled)
{
    struct Case {
        const char *mode;
        int k;  // kill entries of the pilot data (a long reply byte by byte takes seconds)
    };
    // In the layout of pilot_data, 140 kill entries and 20 medals take 72 + 10080 + 80 = 10232
    // bytes, or 1462 pieces of 7. Pieces of 229 are one byte longer than a server record of 228,
    // so cuts don't line up with records.
    for (const Case c : {Case{"bytewise on", 2}, Case{"split 7", 140}, Case{"split 229", 140}}) {
        const char *mode = c.mode;
        SCOPED_TRACE(mode);
        start(std::string(mode) + "\nlogin accept 9\npilot 0 1 2 3 4 5 6 7 8 9 10 11 12 13 4 " + std::to_string(c.k) +
              " 20\n" +
              "ban 172.16.\nserver one 10.0.0.1 1 1 0\nserver two 10.0.0.2 2 1 0\ncheck 1\nupdate 2\n" +
              "mission a.cv2 1\n");
        EXPECT_EQ(tracker_login("a", "b", sock_, 10), 9);
        player p;
        EXPECT_EQ(GetPlayerData(9, "c", &p, sock_, true, 20), 0);
        EXPECT_EQ(p.stats.kills[1], 2);
        // Entry 129 holds 130 when 140 entries were sent, and 0 when there were just 2. The long
        // replies also carry more entries than the 130 an update sends.
        EXPECT_EQ(p.stats.kills[129], c.k > 129 ? 130 : 0);
        EXPECT_EQ(p.stats.medal_counts[17], 18);
        EXPECT_EQ(p.stats.rank, 4);
        int count = 0;
        tracker_ban_mask *bans = tracker_get_banlist(&count, sock_, 10);
        ASSERT_EQ(count, 1);
        EXPECT_STREQ(bans[0].mask, "172.16.");
        delete[] bans;
        tracker_server_record *servers = tracker_get_server_list(&count, sock_, 10);
        ASSERT_EQ(count, 2);
        EXPECT_STREQ(servers[1].name, "two");
        delete[] servers;
        EXPECT_EQ(tracker_check_mission("a.cv2", 1, sock_, 10), 1);
        // The number the tracker answers with is handed back as the result, here 2 rather than the
        // 0 of a plain success.
        EXPECT_EQ(tracker_send_pilot_update(9, "c", "a", &p, sock_, 10), 2);
        tracker_file_entry *missions = tracker_get_mission_list(&count, sock_, 10);
        ASSERT_EQ(count, 1);
        delete[] missions;
        sock_.Close();
    }
}

TEST_F(TrackerServerProtocol, MessagesOfOtherIdsBeforeTheReplyAreDropped)
{
    // Each of the five requests below has its own wrong-first line, so skipping is checked for the
    // login, the mission check, the mission list, the ban list and the pilot data.
    start("wrong-first 4\nwrong-first 15 99\nwrong-first 5\nwrong-first 17\nwrong-first 21 77\n"
          "login accept 3\ncheck 0\nmission m.cv2 5\npilot 2\n");
    EXPECT_EQ(tracker_login("a", "b", sock_, 5), 3);
    EXPECT_EQ(tracker_check_mission("m.cv2", 5, sock_, 5), 0);
    int count = 0;
    tracker_file_entry *missions = tracker_get_mission_list(&count, sock_, 5);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(missions[0].name, "m.cv2");
    delete[] missions;
    tracker_ban_mask *bans = tracker_get_banlist(&count, sock_, 5);
    // An empty list is a non-null array with a count of 0, still to be deleted. A failure also
    // gives 0 but returns nullptr, so the pointer tells the two apart.
    EXPECT_NE(bans, nullptr);
    EXPECT_EQ(count, 0);
    delete[] bans;
    player p;
    p.stats.score = 7;
    EXPECT_EQ(GetPlayerData(1, "c", &p, sock_, true, 5), 2);
    // Status 2 is passed on as the result and the stats stay as they were.
    EXPECT_EQ(p.stats.score, 7);
}

TEST_F(TrackerServerProtocol, ImpossibleCountsFailAtOnce)
{
    for (const char *script : {"oversize on\nban 1.\n", "negative-count on\nban 1.\n", "oversize on\nmission a 1\n",
                               "negative-count on\ntable a 1\n", "oversize on\npilot 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"}) {
        SCOPED_TRACE(script);
        start(script);
        int count = -1;
        player p;
        p.stats.score = 8;
        const long ms = timed([&] {
            // The script's own text selects the request that matches the reply it spoils.
            if (std::strstr(script, "ban")) {
                EXPECT_EQ(tracker_get_banlist(&count, sock_, 5), nullptr);
            } else if (std::strstr(script, "mission")) {
                EXPECT_EQ(tracker_get_mission_list(&count, sock_, 5), nullptr);
            } else if (std::strstr(script, "table")) {
                EXPECT_EQ(tracker_get_table_list(&count, sock_, 5), nullptr);
            } else {
                EXPECT_EQ(GetPlayerData(1, "c", &p, sock_, true, 5), -1);
                // GetPlayerData reports no count, so it is set here to meet the check shared with
                // the lists.
                count = 0;
            }
        });
        EXPECT_EQ(count, 0);
        EXPECT_EQ(p.stats.score, 8);
        // The limit is 5 s, so finishing within 2 s shows that the count itself is rejected,
        // without waiting for entries that will not come.
        EXPECT_LT(ms, 2000);
        sock_.Close();
    }
}

TEST_F(TrackerServerProtocol, LongServerListsAndTermRecords)
{
    start("servers 513\n");
    int count = 0;
    tracker_server_record *list = tracker_get_server_list(&count, sock_, 10);
    // One record more than the 512 that are kept was sent. Names count from 0, so the last one
    // kept is game511.
    ASSERT_EQ(count, 512);
    EXPECT_STREQ(list[511].name, "game511");
    delete[] list;
    sock_.Close();

    // A TERM record with a player is a server; the list then runs out at
    // the deadline and keeps what came.
    start("term-nonzero on\nserver alpha 1.2.3.4 0 0 0\n");
    // A server list that reaches its deadline returns the records it has, unlike the mission list,
    // which returns nullptr. Here that is alpha and the TERM record.
    list = tracker_get_server_list(&count, sock_, 1);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(list[1].name, "TERM");
    EXPECT_EQ(list[1].players, 1);
    delete[] list;
}

TEST_F(TrackerServerProtocol, PilotDataByStatus)
{
    struct Case {
        const char *line;
        int result;
        int score;  // afterwards (9 untouched)
        int kills_99;
        int kills_100;
        int medal_4;
        int medal_5;
    };
    // Status 0 replaces the stats and zeroes what the reply doesn't cover: 100 entries set
    // kills[99] to 100 and turn kills[100] from 3 to 0. Status 1 zeroes the stats; 2 and 3 leave
    // them alone.
    const Case cases[] = {
        {"pilot 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 100 5", 0, 1, 100, 0, 5, 0},
        {"pilot 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", 0, 1, 0, 0, 0, 0},
        {"pilot 1", 1, 0, 0, 0, 0, 0},
        {"pilot 2", 2, 9, 3, 3, 3, 3},
        {"pilot 3", 3, 9, 3, 3, 3, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        start(std::string(c.line) + "\n");
        player p;
        // Non-zero starting values make a cleared field and an untouched one distinguishable.
        p.stats.score = 9;
        for (int &k : p.stats.kills) {
            k = 3;
        }
        for (int &m : p.stats.medal_counts) {
            m = 3;
        }
        EXPECT_EQ(GetPlayerData(1, "c", &p, sock_, true, 5), c.result);
        EXPECT_EQ(p.stats.score, c.score);
        EXPECT_EQ(p.stats.kills[99], c.kills_99);
        EXPECT_EQ(p.stats.kills[100], c.kills_100);
        EXPECT_EQ(p.stats.medal_counts[4], c.medal_4);
        EXPECT_EQ(p.stats.medal_counts[5], c.medal_5);
        sock_.Close();
    }
}

TEST_F(TrackerServerProtocol, ATrackerThatClosesIsReachedAgainOnANewLink)
{
    start("login accept 1\nlogin accept 2\nafter-recv 4 close\n");
    EXPECT_EQ(tracker_login("a", "b", sock_, 5), 1);
    // Waits until the server has really shut the link; otherwise the next login could still be
    // sent over it and the result would depend on timing.
    ASSERT_TRUE(server_->wait_for_kind("shut", 1, 5));
    // The next request finds the link gone and fails at once.
    EXPECT_LT(timed([&] { EXPECT_EQ(tracker_login("a", "b", sock_, 5), -1); }), 2000);
    EXPECT_FALSE(sock_.connected);
    ASSERT_TRUE(sock_.OpenConnection("127.0.0.1", (ushort)server_->port()));
    // The second login line is still unused, since the failed request never got an answer from the
    // script.
    EXPECT_EQ(tracker_login("a", "b", sock_, 5), 2);

    // A tracker that restarts where it was.
    const int port = server_->port();
    // The old server must let go of the port before another can listen on it. In between, the ban
    // list request fails and closes the socket, and a new open is refused.
    server_->stop();
    int count = 0;
    EXPECT_EQ(tracker_get_banlist(&count, sock_, 5), nullptr);
    EXPECT_FALSE(sock_.connected);
    EXPECT_FALSE(sock_.OpenConnection("127.0.0.1", (ushort)port));
    trackertest::Server again("check 1\n", 30, port);
    // The restart is only a fair test if the new server got the very port of the old one.
    ASSERT_EQ(again.port(), port);
    ASSERT_TRUE(sock_.OpenConnection("127.0.0.1", (ushort)port));
    EXPECT_EQ(tracker_check_mission("m.cv2", 1, sock_, 5), 1);
}

namespace {

// The upkeep on the game's own tracker link, as the network step runs it.
class TrackerServerUpkeep : public TrackerServerProtocol {
protected:
    void SetUp() override
    {
        // The previous setting is kept for TearDown, because tracker_enabled is a global shared
        // with other tests.
        saved_enabled_ = tracker_enabled;
        tracker_enabled = 1;
        // From here the game's timers follow clock_, which moves just when a test advances it.
        net_clock_set(&clock_);
        recorder_.players = 2;
        role_.reset(new testutil::NetRole(testutil::NetRole::SERVER));
        std::strcpy(netgame.name, "Furball");
        netgame.state = NETGAME_STATE_FORMING;
    }
    void TearDown() override
    {
        tracker_socket.Close();
        // The upkeep's timers are global, so they are reset for the next test to start with its
        // first ping and heartbeat due again.
        multi_tracker_reset_timers();
        tracker_heartbeat_requested = 0;
        tracker_enabled = saved_enabled_;
        // The game must let go of clock_ before the fixture, and the clock with it, is destroyed.
        net_clock_set(nullptr);
        role_.reset();
    }
    void connect(const std::string &script)
    {
        server_.reset(new trackertest::Server(script, 60));
        ASSERT_NE(server_->port(), 0);
        // Opens the game's own tracker_socket, which multi_frame serves, and not the fixture's
        // sock_.
        ASSERT_TRUE(tracker_socket.OpenConnection("127.0.0.1", (ushort)server_->port()));
    }
    // Steps until the log holds text, for up to 3 s of real time.
    bool frames_until_logged(const std::string &text)
    {
        // The loop doesn't advance clock_, so repeated frames bring no timed ping or heartbeat
        // closer; the sleeps just give the loopback traffic time to arrive.
        for (int i = 0; i < 300; i++) {
            multi_frame();
            if (logged(text)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    testutil::SavedNetState saved_net_;
    testutil::FakeNetClock clock_;
    testutil::NetworkRecorder recorder_;
    testutil::RecordingTransport transport_;
    std::unique_ptr<testutil::NetRole> role_;
    int saved_enabled_ = 0;
};

}  // namespace

TEST_F(TrackerServerUpkeep, FirstPingAndHeartbeatAtOnceThenTheTrackersMessages)
{
    // Message 3 is the heartbeat, so the server's ping and wall text follow the first one it
    // receives.
    connect("after-recv 3 ping 55\nafter-recv 3 wall Maintenance at noon\n");
    multi_frame();
    ASSERT_TRUE(server_->wait_for(13, 1, 5));
    ASSERT_TRUE(server_->wait_for(3, 1, 5));
    EXPECT_EQ(get_text(server_->received(3)[0].bytes, 4, 65), "Furball");
    ASSERT_TRUE(frames_until_logged("CV2NetD WALL received MSG: Maintenance at noon"));
    EXPECT_TRUE(logged("CV2NetD received PING: 55"));
    EXPECT_TRUE(logged("CV2NetD received PONG:"));
    ASSERT_TRUE(server_->wait_for(14, 1, 5));
    // The answer to a ping returns the ping's own number at offset 4.
    EXPECT_EQ(get32(server_->received(14)[0].bytes, 4), 55);
    // The wall text also reaches the players as one chat line, with a prefix of its own.
    EXPECT_EQ(recorder_.chat_lines(), (std::vector<std::string>{"CV2NETD SYSTEM MESSAGE: Maintenance at noon"}));

    // After 30 s the ping is due again but the heartbeat is not, so its count stays at 1. The next
    // step brings the total to 120 s, and the second heartbeat goes out.
    clock_.advance_ms(30000);
    multi_frame();
    ASSERT_TRUE(server_->wait_for(13, 2, 5));
    EXPECT_EQ(server_->received(3).size(), 1u);
    clock_.advance_ms(90000);
    multi_frame();
    ASSERT_TRUE(server_->wait_for(3, 2, 5));
}

TEST_F(TrackerServerUpkeep, GarbageEndsTheReadAndAClosedLinkIsMadeAgain)
{
    connect("after-recv 3 garbage 77\nafter-ms 400 ping 8\nafter-ms 800 close\n");
    ASSERT_TRUE(frames_until_logged("Unexpected CV2NetD Packet - PID=77"));
    // The ping sent after the garbage is still understood, so the unknown id cost the data of that
    // read but not the link.
    ASSERT_TRUE(frames_until_logged("CV2NetD received PING: 8"));
    // The game notices the close through its own frames. The loop gives it up to 300 of them,
    // about 3 s, and stops as soon as the socket is closed.
    for (int i = 0; i < 300 && tracker_socket.connected; i++) {
        multi_frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(tracker_socket.connected);

    ASSERT_TRUE(tracker_socket.OpenConnection("127.0.0.1", (ushort)server_->port()));
    // One frame is enough and clock_ has not moved, so it is the new link, not an elapsed
    // interval, that brings the second ping and heartbeat.
    multi_frame();
    // The new link gets its ping and heartbeat at once.
    ASSERT_TRUE(server_->wait_for(13, 2, 5));
    ASSERT_TRUE(server_->wait_for(3, 2, 5));
}
