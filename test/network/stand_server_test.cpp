// The standalone server's states driven through the game's state machine:
// posted events and passes of the main loop, the frame clock on a fake
// source, the server's socket layer on a loopback endpoint of the network
// test kit and a client joined to it over a real reliable connection.

#include "network/stand_server.h"

#include "corvessan2/corvessan2.h"
#include "corvessan2/frametime_internal.h"
#include "gamesequence/gamesequence.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/grstub.h"
#include "io/timer.h"
#include "io/timer_internal.h"
#include "network/multi.h"
#include "network/multi_options.h"
#include "network/tsnet.h"
#include "osapi/osregistry.h"
#include "playerman/player.h"
#include "support/net_test_kit.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>

namespace {

uint32_t Fake_ms = 1000;

uint32_t fake_source()
{
    return Fake_ms;
}

void fake_wait(unsigned int ms)
{
    Fake_ms += ms;
}

class StandaloneStates : public ::testing::Test {
protected:
    void SetUp() override
    {
        timer_init();
        timer_set_ms_source(fake_source);
        game_set_frame_wait(fake_wait);
        timestamp_reset();
        last_frame_time = 0;

        testworld::write_fixture_tables(world_);
        ASSERT_TRUE(world_.start());
        player_init();

        server_ = &net_.add(2);
        client_ = &net_.add(3);
        use_ = std::make_unique<testutil::NetEndpoint::Use>(*server_);
        // The two endpoints share the test's settings file: the server's
        // start reads its own address there, as its own machine's would.
        settings_write_string("Network", "CustomIP", "127.0.0.2");

        gr_screen = screen_info();
        gr_stub_init();
        gameseq_init();
    }

    void TearDown() override
    {
        use_.reset();
        for (net_player &np : net_players) {
            np = net_player();
        }
        local_net_player = nullptr;
        netgame = netgame_info();
        game_mode = 0;
        gr_screen = screen_info();
        game_set_frame_wait(nullptr);
        timer_set_ms_source(nullptr);
        // The server's start arms its quit signals; the test program keeps
        // its own.
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
    }

    int pass(std::initializer_list<int> events = {})
    {
        for (int e : events) {
            gameseq_post_event(e);
        }
        const int state = gameseq_process_events();
        // The client's side of the reliable link goes on too.
        client_->work();
        return state;
    }

    // A client accepted into the game as a join does: entry 1 on a reliable
    // connection from 127.0.0.3.
    net_player *join_client(int state)
    {
        // The server takes reliable connections only from the players it
        // accepted: the entry comes first.
        net_player *np = &net_players[1];
        *np = net_player();
        np->pilot = &Players[1];
        std::strcpy(Players[1].callsign, "Ann");
        np->player_id = multi_get_new_player_id();
        np->flags = NPF_CONNECTED;
        np->addr = client_->address();
        np->state = state;
        int client_socket = -1, server_socket = -1;
        use_.reset();
        net_.connect(*client_, *server_, &client_socket, &server_socket);
        use_ = std::make_unique<testutil::NetEndpoint::Use>(*server_);
        EXPECT_GE(server_socket, 0) << "client socket " << client_socket;
        np->flags |= NPF_RELIABLE_CONNECTED;
        np->reliable_socket = server_socket;
        return np;
    }

    testworld::TestWorld world_;
    testutil::NetWorld net_;
    testutil::NetEndpoint *server_ = nullptr;
    testutil::NetEndpoint *client_ = nullptr;
    std::unique_ptr<testutil::NetEndpoint::Use> use_;
};

TEST_F(StandaloneStates, StartMakesTheServerEntryOfAFormingGame)
{
    ASSERT_EQ(pass({GS_EVENT_STANDALONE_MAIN}), GS_STATE_STANDALONE_MAIN);

    EXPECT_EQ(game_mode, GM_MULTIPLAYER | GM_STANDALONE_SERVER);
    ASSERT_EQ(local_net_player, &net_players[0]);
    EXPECT_STREQ(local_net_player->pilot->callsign, "server");
    EXPECT_EQ(local_net_player->flags & ~(uint)NPF_TABLES_INVALID,
              (uint)(NPF_CONNECTED | NPF_SERVER | NPF_MISSION_OK | NPF_NETWORKING));
    EXPECT_EQ(local_net_player->state, NETPLAYER_STATE_WAITING);
    EXPECT_EQ(local_net_player->file_xfer_index, -1);
    const net_addr own = server_->address();
    EXPECT_TRUE(tsnet_addr_equal(&local_net_player->addr, &own));
    EXPECT_EQ(local_net_player->addr.port, server_->port());

    EXPECT_EQ(netgame.server, local_net_player);
    EXPECT_EQ(netgame.host, nullptr);
    EXPECT_EQ(netgame.state, NETGAME_STATE_FORMING);
    // Cleared, not "no mission chosen": the server answers queries while the
    // game forms.
    EXPECT_EQ(netgame.max_players, 0);
    EXPECT_TRUE(tsnet_addr_equal(&netgame.server_addr, &own));
    const multi_server_options defaults;
    EXPECT_EQ(netgame.options.squad_set, defaults.squad_set);
    EXPECT_EQ(netgame.options.respawn, defaults.respawn);
    EXPECT_EQ(local_net_player->local_options.flags, 5u);
    EXPECT_EQ(local_net_player->local_options.obj_update_level, network_settings.obj_update_level);

    // The server is never a player, and an idle frame keeps it so.
    EXPECT_TRUE(multi_is_server());
    EXPECT_EQ(multi_count_players(), 0);
    EXPECT_EQ(pass(), GS_STATE_STANDALONE_MAIN);
    EXPECT_EQ(multi_count_players(), 0);
}

TEST_F(StandaloneStates, AGameRoundKeepsItsPlayersAndDebriefsOnceEveryClientHasArrived)
{
    ASSERT_EQ(pass({GS_EVENT_STANDALONE_MAIN}), GS_STATE_STANDALONE_MAIN);
    net_player *ann = join_client(NETPLAYER_STATE_JOINED);
    EXPECT_EQ(multi_count_players(), 1);

    ASSERT_EQ(pass({GS_EVENT_MULTI_STD_WAIT}), GS_STATE_MULTI_STD_WAIT);
    ann->state = NETPLAYER_STATE_IN_MISSION;
    ASSERT_EQ(pass({GS_EVENT_STANDALONE_POSTGAME}), GS_STATE_STANDALONE_POSTGAME);
    EXPECT_EQ(local_net_player->state, NETPLAYER_STATE_DEBRIEF_ACCEPT);

    // A client still in the mission keeps the server waiting.
    for (int i = 0; i < 5; i++) {
        pass();
    }
    EXPECT_NE(netgame.state, NETGAME_STATE_DEBRIEF);

    ann->state = NETPLAYER_STATE_DEBRIEF;
    pass();
    EXPECT_EQ(netgame.state, NETGAME_STATE_DEBRIEF);
    pass();
    EXPECT_EQ(netgame.state, NETGAME_STATE_DEBRIEF);

    // Back to the main state with no quit pending: no new start, the player
    // stays.
    ASSERT_EQ(pass({GS_EVENT_STANDALONE_MAIN}), GS_STATE_STANDALONE_MAIN);
    EXPECT_TRUE(ann->flags & NPF_CONNECTED);
    EXPECT_STREQ(ann->pilot->callsign, "Ann");
    EXPECT_EQ(local_net_player->state, NETPLAYER_STATE_DEBRIEF_ACCEPT);
    EXPECT_EQ(multi_count_players(), 1);
}

TEST_F(StandaloneStates, ADebriefingWithNoClientLeftStartsAtOnce)
{
    ASSERT_EQ(pass({GS_EVENT_STANDALONE_MAIN}), GS_STATE_STANDALONE_MAIN);
    ASSERT_EQ(pass({GS_EVENT_MULTI_STD_WAIT}), GS_STATE_MULTI_STD_WAIT);
    ASSERT_EQ(pass({GS_EVENT_STANDALONE_POSTGAME}), GS_STATE_STANDALONE_POSTGAME);
    pass();
    EXPECT_EQ(netgame.state, NETGAME_STATE_DEBRIEF);
}

TEST_F(StandaloneStates, ResetRemovesEveryoneButTheServerAndStartsAfresh)
{
    ASSERT_EQ(pass({GS_EVENT_STANDALONE_MAIN}), GS_STATE_STANDALONE_MAIN);
    net_player *ann = join_client(NETPLAYER_STATE_JOINED);
    netgame.state = NETGAME_STATE_BRIEFING;
    std::strcpy(netgame.name, "Evening game");

    standalone_reset();
    EXPECT_EQ(pass(), GS_STATE_STANDALONE_MAIN);

    EXPECT_FALSE(ann->flags & NPF_CONNECTED);
    EXPECT_EQ(multi_count_players(), 0);
    ASSERT_EQ(local_net_player, &net_players[0]);
    EXPECT_TRUE(local_net_player->flags & NPF_SERVER);
    EXPECT_STREQ(local_net_player->pilot->callsign, "server");
    EXPECT_EQ(netgame.state, NETGAME_STATE_FORMING);
    EXPECT_STREQ(netgame.name, "");
    EXPECT_EQ(netgame.server, local_net_player);
}

TEST_F(StandaloneStates, AQuitSignalEndsTheProgramThroughItsQuitEvent)
{
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        gameseq_init();
        ASSERT_EQ(pass({GS_EVENT_STANDALONE_MAIN}), GS_STATE_STANDALONE_MAIN);
        raise(sig);
        // The next network step posts the event, the pass after it acts.
        pass();
        EXPECT_EQ(pass(), GS_STATE_QUIT_GAME);
    }
}

}  // namespace
