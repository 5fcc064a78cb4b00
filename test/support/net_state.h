// The multiplayer state a network test changes, kept for as long as a
// SavedNetState lives: the net players and the netgame (both cleared at the
// start), the game mode, the local net player, the player record and the
// network settings, all put back when it goes.
#ifndef TEST_SUPPORT_NET_STATE_H
#define TEST_SUPPORT_NET_STATE_H

#include "globalincs/gamemode.h"
#include "network/multi.h"
#include "network/multi_options.h"
#include "playerman/player.h"

namespace testutil {

class SavedNetState {
public:
    SavedNetState()
        : netgame_(netgame), mode_(game_mode), local_(local_net_player), player_(Player),
          settings_(network_settings), speed_(Multi_connection_speed)
    {
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            players_[i] = net_players[i];
            net_players[i] = net_player();
        }
        netgame = netgame_info();
    }
    ~SavedNetState()
    {
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            net_players[i] = players_[i];
        }
        netgame = netgame_;
        game_mode = mode_;
        local_net_player = local_;
        Player = player_;
        network_settings = settings_;
        Multi_connection_speed = speed_;
    }
    SavedNetState(const SavedNetState &) = delete;
    SavedNetState &operator=(const SavedNetState &) = delete;

private:
    net_player players_[MAX_NET_PLAYERS];
    netgame_info netgame_;
    int mode_;
    net_player *local_;
    player *player_;
    network_options settings_;
    int speed_;
};

}  // namespace testutil

#endif
