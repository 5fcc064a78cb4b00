// The multiplayer side of the debriefing on the server and on a client:
// the end of the game resent to stragglers, the host's choice, one request
// per press, the decision reaching the debriefing's close. The frame time
// is set by the test.

#include "network/multiui.h"

#include "gamesequence/gamesequence.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/multimsgs.h"
#include "playerman/player.h"
#include "mission/missionparse.h"
#include "support/net_pair.h"
#include "support/net_state.h"
#include "support/network_recorder.h"
#include "support/pending_events.h"
#include "support/recording_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testutil::RecordingTransport;
using Bytes = std::vector<ubyte>;

class MultiDebrief : public ::testing::Test {
protected:
    void SetUp() override
    {
        gameseq_init();
        saved_frametime_ = flFrametime;
        for (int i = 0; i < 2; i++) {
            saved_pilots_[i] = Players[i];
        }
    }
    void TearDown() override
    {
        multi_debrief_level_reset();
        flFrametime = saved_frametime_;
        for (int i = 0; i < 2; i++) {
            Players[i] = saved_pilots_[i];
        }
        gameseq_init();
    }
    // This machine the hosting server, entry 1 a client.
    void become_server()
    {
        testutil::net_pair_become(true);
        net_players[0].flags |= NPF_HOST;
        netgame.host = &net_players[0];
        for (int i = 0; i < 2; i++) {
            net_players[i].pilot = &Players[i];
        }
        multi_stats_debrief_init();
        transport_.clear();
    }
    // The packet types the server sent, in order.
    std::vector<int> sent_types()
    {
        multi_flush_send_buffers();
        std::vector<int> out;
        for (const RecordingTransport::Sent &s : transport_.sent()) {
            if (!s.bytes.empty()) {
                out.push_back(s.bytes[0]);
            }
        }
        transport_.clear();
        return out;
    }
    int end_games_in(float seconds)
    {
        int n = 0;
        flFrametime = 0.5f;
        for (float t = 0; t < seconds; t += flFrametime) {
            multi_stats_debrief_frame();
            for (int type : sent_types()) {
                n += type == 0xC8;
            }
        }
        return n;
    }

    testutil::SavedNetState saved_;
    RecordingTransport transport_;

private:
    float saved_frametime_ = 0.0f;
    player saved_pilots_[2];
};

TEST_F(MultiDebrief, AStragglerGetsTheEndOfTheGameAtTenSecondsAndThenEverySeven)
{
    become_server();
    net_players[1].state = NETPLAYER_STATE_IN_MISSION;
    EXPECT_EQ(end_games_in(9.5f), 0);
    EXPECT_EQ(end_games_in(1.0f), 1);   // at 10 s
    EXPECT_EQ(end_games_in(6.0f), 0);   // to 16.5 s
    EXPECT_EQ(end_games_in(1.0f), 1);   // at 17 s
    // Once it arrives nothing more is sent and the netgame is in the
    // debriefing.
    net_players[1].state = NETPLAYER_STATE_DEBRIEF;
    EXPECT_EQ(end_games_in(20.0f), 0);
    EXPECT_EQ(netgame.state, NETGAME_STATE_DEBRIEF);
}

// The server's netgame enters the debriefing, and tells the clients so,
// once every other player is in one of the debriefing's three states.
TEST_F(MultiDebrief, TheNetgameEntersTheDebriefingOnceEveryClientIsInOneOfItsStates)
{
    struct Case {
        int client_state;
        bool debriefing;
    } cases[] = {
        {NETPLAYER_STATE_IN_MISSION, false},
        {NETPLAYER_STATE_DEBRIEF, true},
        {NETPLAYER_STATE_DEBRIEF_ACCEPT, true},
        {NETPLAYER_STATE_DEBRIEF_REPLAY, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.client_state);
        become_server();
        netgame.state = NETGAME_STATE_ENDGAME;
        net_players[0].state = NETPLAYER_STATE_DEBRIEF;
        net_players[1].state = c.client_state;
        flFrametime = 0.1f;
        multi_stats_debrief_frame();
        const std::vector<int> types = sent_types();
        EXPECT_EQ(netgame.state == NETGAME_STATE_DEBRIEF, c.debriefing);
        // GAME_UPDATE.
        EXPECT_EQ(std::count(types.begin(), types.end(), 0xE3) == 1, c.debriefing);
        multi_debrief_level_reset();
    }
}

TEST_F(MultiDebrief, TheHostsChoiceSendsEverybodyOnOnceEveryClientAccepted)
{
    struct Case {
        int host_state;
        int event;
        int netgame_state;
    };
    const Case cases[] = {
        {NETPLAYER_STATE_DEBRIEF_ACCEPT, GS_EVENT_MULTI_HOST_SETUP, NETGAME_STATE_FORMING},
        {NETPLAYER_STATE_DEBRIEF_REPLAY, GS_EVENT_MULTI_MISSION_SYNC, NETGAME_STATE_MISSION_SYNC},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host_state);
        gameseq_init();
        become_server();
        net_players[0].state = c.host_state;
        net_players[1].state = NETPLAYER_STATE_DEBRIEF;
        flFrametime = 0.1f;
        multi_stats_debrief_frame();
        EXPECT_TRUE(testutil::pending_events().empty()) << "went on before the client accepted";
        net_players[1].state = NETPLAYER_STATE_DEBRIEF_ACCEPT;
        multi_stats_debrief_frame();
        ASSERT_EQ(testutil::pending_events().size(), 1u);
        EXPECT_EQ(testutil::pending_events()[0], c.event);
        EXPECT_EQ(netgame.state, c.netgame_state);
    }
}

TEST_F(MultiDebrief, AClientsSecondPressChangesNothingAndItsStateReachesTheServer)
{
    testutil::net_pair_become(false);
    net_players[0].pilot = &Players[0];
    multi_stats_debrief_init();
    EXPECT_EQ(local_net_player->state, NETPLAYER_STATE_DEBRIEF);
    sent_types();
    multi_debrief_accept_request();
    multi_debrief_replay_request();
    multi_debrief_accept_request();
    EXPECT_EQ(local_net_player->state, NETPLAYER_STATE_DEBRIEF_ACCEPT);
    const std::vector<int> types = sent_types();
    ASSERT_EQ(types.size(), 1u);
    // The client's state update.
    EXPECT_EQ(types[0], 0xE4);
    // Without a decision the debriefing backs the statistics out at its close.
    EXPECT_EQ(multi_stats_debrief_choice(), -1);
}

// A team game's match result is announced once everybody is in the
// debriefing, and not before the fifth server frame there.
TEST_F(MultiDebrief, TheMatchResultOfATeamGameIsAnnouncedOnceAfterTheFourthFrame)
{
    const int saved_teams = Num_teams;
    Num_teams = 2;
    for (uint type : {(uint)NG_TYPE_TEAM, (uint)NG_TYPE_COOP}) {
        SCOPED_TRACE(type);
        become_server();
        // The debriefing is no flight: the lines go to the chat box.
        game_mode = GM_MULTIPLAYER;
        netgame.type_flags = type;
        net_players[1].state = NETPLAYER_STATE_DEBRIEF;
        testutil::NetworkRecorder recorder;
        flFrametime = 0.1f;
        std::vector<int> announced_at;
        for (int frame = 1; frame <= 12; frame++) {
            recorder.clear();
            multi_stats_debrief_frame();
            const std::vector<std::string> lines = recorder.chat_lines();
            if (std::find(lines.begin(), lines.end(), "----****") != lines.end()) {
                announced_at.push_back(frame);
            }
        }
        EXPECT_EQ(announced_at, type == (uint)NG_TYPE_TEAM ? std::vector<int>{5} : std::vector<int>{});
        multi_debrief_level_reset();
    }
    Num_teams = saved_teams;
}

// A straggler holds the announcement back until he arrives.
TEST_F(MultiDebrief, TheMatchResultWaitsForEveryPlayerToReachTheDebriefing)
{
    const int saved_teams = Num_teams;
    Num_teams = 2;
    become_server();
    game_mode = GM_MULTIPLAYER;
    netgame.type_flags = NG_TYPE_TEAM;
    net_players[1].state = NETPLAYER_STATE_IN_MISSION;
    testutil::NetworkRecorder recorder;
    flFrametime = 0.1f;
    for (int frame = 0; frame < 8; frame++) {
        multi_stats_debrief_frame();
    }
    EXPECT_EQ(recorder.count("chat"), 0);
    net_players[1].state = NETPLAYER_STATE_DEBRIEF_REPLAY;
    multi_stats_debrief_frame();
    const size_t announced = recorder.chat_lines().size();
    EXPECT_GT(announced, 0u);
    for (int frame = 0; frame < 5; frame++) {
        multi_stats_debrief_frame();
    }
    EXPECT_EQ(recorder.chat_lines().size(), announced) << "announced once";
    Num_teams = saved_teams;
}

}  // namespace
