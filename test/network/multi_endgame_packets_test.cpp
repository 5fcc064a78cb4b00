// The statistics, end-of-game and decision packets between two ends in one
// process: the sender's bytes are caught by the recording transport and fed
// to the other end through the receive walk.

#include "network/multimsgs.h"

#include "gamesequence/gamesequence.h"
#include "globalincs/gamemode.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/multiui.h"
#include "playerman/player.h"
#include "support/net_pair.h"
#include "support/net_state.h"
#include "support/pending_events.h"
#include "support/recording_transport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using testutil::RecordingTransport;
using Bytes = std::vector<ubyte>;

// Each test acts as one end, catches the bytes its senders produce, then calls become() for the
// other role and feeds them back with receive(). Unlike a list of buffers, sent() returns one
// joined run of bytes, so the receive walk has to find each packet's end itself. Both ends share
// Players, so a test clears or overwrites the statistics between sending and receiving. The event
// queue and the debriefing decision are reset before and after every test.
class EndgamePackets : public ::testing::Test {
protected:
    void SetUp() override
    {
        gameseq_init();
        for (int i = 0; i < 2; i++) {
            saved_pilots_[i] = Players[i];
        }
        saved_player_ = Player;
        saved_game_type_ = Mission_info.game_type;
        // Puts the decision back to -1, undecided. The first decision sticks, so one left from an
        // earlier test would block those made here.
        multi_debrief_level_reset();
    }
    void TearDown() override
    {
        multi_debrief_level_reset();
        for (int i = 0; i < 2; i++) {
            Players[i] = saved_pilots_[i];
        }
        Player = saved_player_;
        Mission_info.game_type = saved_game_type_;
        gameseq_init();
    }
    void become(bool server)
    {
        testutil::net_pair_become(server);
        // The pilots are attached after net_pair_become() has set the entries up, and again at
        // every change of role.
        for (int i = 0; i < 2; i++) {
            net_players[i].pilot = &Players[i];
        }
        Player = &Players[0];
    }
    Bytes sent()
    {
        multi_flush_send_buffers();
        Bytes out;
        for (const RecordingTransport::Sent &s : transport_.sent()) {
            out.insert(out.end(), s.bytes.begin(), s.bytes.end());
        }
        transport_.clear();
        return out;
    }
    // Bytes from the other machine (entry 1).
    void receive(const Bytes &b)
    {
        // A copy, so the sender's address stays the same even if handling a packet changes the
        // entry.
        const net_addr from = net_players[1].addr;
        multi_process_packet_buffer(b.data(), (int)b.size(), &from, 1);
    }

    // Declared before the transport, so the state is saved before the transport exists and
    // released only after it is gone.
    testutil::SavedNetState saved_;
    RecordingTransport transport_;

private:
    player saved_pilots_[2];
    player *saved_player_ = nullptr;
    int saved_game_type_ = 0;
};

TEST_F(EndgamePackets, EachStatisticsBlockReachesTheOtherMachineWhole)
{
    become(true);
    scoring_record &s = Players[1].stats;
    std::memset(&s, 0, sizeof(s));
    s.kills[0] = 7;
    // Sent as 65535. Plain truncation to 16 bits would give 4464 instead.
    s.kills[129] = 70000;  // more than 16 bits hold: sent as the largest
    s.medal_counts[17] = 2;
    s.score = 12345;
    s.rank = 4;
    s.friendly_kills = 3;
    s.last_flown = 1700000000;
    s.last_backup = 1600000000;
    s.mission_kills[5] = 2;
    s.mission_score = 300;
    s.mission_deaths = 1;
    s.mission_medal = -1;
    s.mission_player_kills[11] = 4;
    s.mission_kill_count = 6;
    s.mission_kill_count_valid = 5;
    s.mission_assists = 2;
    // The receiving half writes to this very record, so the expected values are copied before it
    // is cleared.
    const scoring_record sent_record = s;
    struct Case {
        int sub_code;
        size_t length;
    };
    // The lengths include the four leading bytes: the type 0x23, the player's id in two bytes and
    // the sub-code.
    const Case cases[] = {{0, 316}, {1, 400}, {2, 16}, {3, 40}};
    Bytes all;
    for (const Case &c : cases) {
        multi_send_player_stats(&net_players[1], c.sub_code, 0);
        const Bytes b = sent();
        EXPECT_EQ(b.size(), c.length) << c.sub_code;
        // All four blocks are later received as one run, so a block read at the wrong length would
        // spoil those behind it.
        all.insert(all.end(), b.begin(), b.end());
    }

    become(false);
    // The record on this machine starts empty but for what no block holds.
    std::memset(&Players[1].stats, 0, sizeof(scoring_record));
    // No block carries this field, so the 9 must still be there after all four have been stored.
    Players[1].stats.mission_promotion = 9;
    receive(all);
    const scoring_record &got = Players[1].stats;
    EXPECT_EQ(got.kills[0], 7);
    EXPECT_EQ(got.kills[129], 0xFFFF);
    EXPECT_EQ(got.medal_counts[17], 2);
    EXPECT_EQ(got.score, sent_record.score);
    EXPECT_EQ(got.rank, 4);
    EXPECT_EQ(got.friendly_kills, 3u);
    EXPECT_EQ(got.last_flown, sent_record.last_flown);
    EXPECT_EQ(got.last_backup, sent_record.last_backup);
    EXPECT_EQ(got.mission_kills[5], 2);
    EXPECT_EQ(got.mission_score, 300);
    EXPECT_EQ(got.mission_deaths, 1);
    EXPECT_EQ(got.mission_medal, -1);
    EXPECT_EQ(got.mission_player_kills[11], 4);
    EXPECT_EQ(got.mission_kill_count, 6);
    EXPECT_EQ(got.mission_kill_count_valid, 5);
    EXPECT_EQ(got.mission_assists, 2);
    EXPECT_EQ(got.mission_promotion, 9);
}

TEST_F(EndgamePackets, StatisticsOfAnUnknownPlayerAreDiscardedAndTheNextPacketFound)
{
    become(true);
    Players[1].stats.score = 55;
    multi_send_player_stats(&net_players[1], 1, 0);
    Bytes b = sent();
    // The id follows the type byte, low byte first: 101 becomes 119, and the rest of the packet
    // stays valid.
    b[1] = 0x77;  // an id nobody has
    b[2] = 0x00;
    multi_send_player_stats(&net_players[1], 2, 0);
    const Bytes kills = sent();
    b.insert(b.end(), kills.begin(), kills.end());

    become(false);
    // The packet with the changed id carries a score of 55. Distinct scores for the two pilots
    // show whether it was stored under either of them.
    Players[1].stats.score = 1;
    Players[1].stats.mission_kill_count = 0;
    Players[1].stats.mission_kill_count_valid = 0;
    Players[1].stats.mission_assists = 0;
    Players[0].stats.score = 2;
    receive(b);
    EXPECT_EQ(Players[1].stats.score, 1);
    EXPECT_EQ(Players[0].stats.score, 2);
    EXPECT_EQ(Players[1].stats.mission_kill_count, net_players[1].pilot->stats.mission_kill_count);
}

TEST_F(EndgamePackets, TheServerAnswersAPlayersStatisticsWithEverybodysAllTimeBlock)
{
    become(true);
    // The four leading bytes alone are enough to bring the answer, as the server replies to the
    // player's id even when no block follows.
    const Bytes block = {0x23, 101 & 0xFF, 0, 7};  // a sub-code with no block
    receive(block);
    // The all-time block of the client: a server that is not the host flies
    // no pilot of its own.
    Bytes b = sent();
    ASSERT_EQ(b.size(), 400u);
    EXPECT_EQ(b[0], 0x23);
    EXPECT_EQ(b[1], 101);
    EXPECT_EQ(b[3], 1);
    // A hosting server's own pilot too.
    net_players[0].flags |= NPF_HOST;
    receive(block);
    b = sent();
    // One block for each entry, in entry order. The second starts at byte 400, so its id is at
    // 401.
    ASSERT_EQ(b.size(), 2u * 400u);
    EXPECT_EQ(b[1], 100);
    EXPECT_EQ(b[401], 101);
    // An unknown player's statistics are not answered.
    receive({0x23, 0x77, 0, 7});
    EXPECT_TRUE(sent().empty());
}

TEST_F(EndgamePackets, TheFirstDecisionWinsAndOnlyTheHostsCounts)
{
    // A client takes the server's toss and ignores a later accept.
    become(false);
    // The byte after the type is the decision: 0 tosses the statistics, 1 accepts them.
    receive({0x12, 0});
    EXPECT_EQ(multi_stats_debrief_choice(), 0);
    receive({0x12, 1});
    EXPECT_EQ(multi_stats_debrief_choice(), 0);
    EXPECT_TRUE(sent().empty());

    // A server ignores a client that is not the host, then relays the host's.
    multi_debrief_level_reset();
    become(true);
    receive({0x12, 1});
    EXPECT_EQ(multi_stats_debrief_choice(), -1);
    EXPECT_TRUE(sent().empty());
    // The same packet as before now counts, because its sender, entry 1, has become the host.
    net_players[1].flags |= NPF_HOST;
    receive({0x12, 1});
    EXPECT_EQ(multi_stats_debrief_choice(), 1);
    EXPECT_EQ(sent(), (Bytes{0x12, 1}));
    // A second decision is neither taken nor relayed, so the clients cannot end up with a
    // different one from the server.
    receive({0x12, 0});
    EXPECT_EQ(multi_stats_debrief_choice(), 1);
    EXPECT_TRUE(sent().empty());
}

TEST_F(EndgamePackets, AStandaloneServerPassesTheHostsDecisionOnWithoutTakingIt)
{
    become(true);
    // Added after become(), which sets up the role. The server here still relays the decision, but
    // its own stays at -1.
    game_mode |= GM_STANDALONE_SERVER;
    net_players[1].flags |= NPF_HOST;
    receive({0x12, 0});
    EXPECT_EQ(multi_stats_debrief_choice(), -1);
    EXPECT_EQ(sent(), (Bytes{0x12, 0}));
}

TEST_F(EndgamePackets, AnEndRequestFromAClientWhoMayNotEndTheMissionIsIgnored)
{
    // Entry 1 is a plain client without the host flag, so the option below shuts it out.
    become(true);
    netgame.options.endgame_set = 3;  // the host alone
    receive({0xC8});
    EXPECT_TRUE(sent().empty());
    // The state still equals that of a fresh netgame, so no ending has begun.
    EXPECT_EQ(netgame.state, netgame_info().state);
}

TEST_F(EndgamePackets, TheForcedEndLeadsToTheDebriefingOfTheMissionsKind)
{
    struct Case {
        int game_type;
        int event;
    };
    const Case cases[] = {{MISSION_TYPE_MULTI_COOP, GS_EVENT_DEBRIEF},
                          {MISSION_TYPE_MULTI_DOGFIGHT, GS_EVENT_MULTI_DOGFIGHT_DEBRIEF}};
    for (const Case &c : cases) {
        become(true);
        send_force_end_mission();
        const Bytes b = sent();
        // Every player's mission statistics, then the forced end.
        ASSERT_GT(b.size(), 1u);
        EXPECT_EQ(b.front(), 0x23);
        // The forced end has to come last, so that a client has the statistics before it leaves
        // for the debriefing.
        EXPECT_EQ(b.back(), 0xCD);
        become(false);
        // The same call made as a client must send nothing; only the server can force the end.
        send_force_end_mission();
        EXPECT_TRUE(sent().empty());
        // The packet does not name the debriefing. The client picks the event from its own
        // mission's type, so the type is set before the bytes arrive.
        Mission_info.game_type = c.game_type;
        receive(b);
        const std::vector<int> events = testutil::pending_events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], c.event);
        // Empties the queue so that the next case counts only its own event.
        gameseq_init();
    }
}

}  // namespace
