// The multiplayer roles of this machine, from the game mode and the local
// net player's flags.

#include "network/multi.h"

#include "globalincs/gamemode.h"

#include <gtest/gtest.h>

// Runs a table of cases through the globals game_mode and local_net_player, then compares the four
// role queries with the expected answers.
TEST(MultiRoles, ServerClientAndObserverFollowModeAndFlags)
{
    struct Case {
        const char *what;
        int mode;
        bool has_player;
        uint flags;
        // Observer does not exclude client: the observing client expects both to be true.
        bool server, client, observer;
    } cases[] = {
        {"single player", 0, true, NPF_SERVER | NPF_OBSERVER, false, false, false},
        {"server", GM_MULTIPLAYER, true, NPF_SERVER, true, false, false},
        {"client", GM_MULTIPLAYER, true, NPF_CONNECTED, false, true, false},
        {"observing client", GM_MULTIPLAYER, true, NPF_OBSERVER, false, true, true},
        {"no net player yet", GM_MULTIPLAYER, false, 0, false, true, false},
    };
    net_player player;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        game_mode = c.mode;
        player.flags = c.flags;
        // With a null pointer in multiplayer, the machine must still count as a client and not as
        // a server.
        local_net_player = c.has_player ? &player : nullptr;
        EXPECT_EQ(game_is_multiplayer(), c.mode != 0);
        EXPECT_EQ(multi_is_server(), c.server);
        EXPECT_EQ(multi_is_client(), c.client);
        EXPECT_EQ(multi_is_observer(), c.observer);
    }
    game_mode = 0;
    // The global points at this function's local player, which is gone once the test returns.
    local_net_player = nullptr;
}
