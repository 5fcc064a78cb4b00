#include "support/net_role.h"

#include "globalincs/gamemode.h"
#include "network/chatbox.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_pause.h"
#include "network/multimsgs.h"

namespace testutil {

constexpr NetRole::Role NetRole::ALL[3];

NetRole::NetRole(Role role)
    : saved_mode_(game_mode), saved_local_(local_net_player), saved_flags_(net_players[0].flags)
{
    local_net_player = &net_players[0];
    switch (role) {
    case SINGLE_PLAYER:
        game_mode = GM_NORMAL;
        net_players[0].flags = NPF_SERVER;  // ignored outside a multiplayer game
        break;
    case CLIENT:
        game_mode = GM_MULTIPLAYER;
        net_players[0].flags = NPF_CONNECTED;
        break;
    case SERVER:
        game_mode = GM_MULTIPLAYER;
        net_players[0].flags = NPF_CONNECTED | NPF_SERVER;
        break;
    }
}

NetRole::~NetRole()
{
    // A quit, a pause, a text entry (and the key guard after it) or a chat
    // box the role's packets or calls started ends with the role.
    multi_quit_state_reset();
    multi_pause_reset();
    multi_msg_level_init();
    chatbox_destroy();
    game_mode = saved_mode_;
    local_net_player = saved_local_;
    net_players[0].flags = saved_flags_;
}

const char *NetRole::name(Role role)
{
    switch (role) {
    case SINGLE_PLAYER:
        return "single player";
    case CLIENT:
        return "multiplayer client";
    case SERVER:
        return "multiplayer server";
    }
    return "?";
}

}  // namespace testutil
