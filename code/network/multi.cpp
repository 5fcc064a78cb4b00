// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multi.h"
#include "network/multi_log.h"

#include "globalincs/gamemode.h"
#include "object/object.h"

net_player net_players[MAX_NET_PLAYERS];
net_player *local_net_player = nullptr;
netgame_info netgame;
int teamplay_scores[MULTI_TEAM_COUNT];

bool multi_is_server()
{
    return game_is_multiplayer() && local_net_player && (local_net_player->flags & NPF_SERVER);
}

bool multi_is_client()
{
    return game_is_multiplayer() && !(local_net_player && (local_net_player->flags & NPF_SERVER));
}

bool multi_is_observer()
{
    return game_is_multiplayer() && local_net_player && (local_net_player->flags & NPF_OBSERVER);
}

void multi_frame()
{
    ENGINE_STUB();
}

void multi_frame_paused()
{
    ENGINE_STUB();
}

void multi_clear_state_timers()
{
    ENGINE_STUB();
}

void multi_init()
{
    ENGINE_STUB();
    multi_log_open();
}

void multi_process_arriving_ships(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void multi_send_control_actions()
{
    ENGINE_STUB();
}

int multi_handle_key(int key)
{
    ENGINE_STUB();
    (void)key;
    return 0;
}

void multi_render_netstats()
{
    ENGINE_STUB();
}

int multi_player_index_by_object(const object *obj)
{
    if (!obj || obj < obj_array || obj >= obj_array + MAX_OBJECTS) {
        return -1;
    }
    const int objnum = (int)(obj - obj_array);
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        if ((net_players[i].flags & NPF_CONNECTED) && net_players[i].objnum == objnum) {
            return i;
        }
    }
    return -1;
}

int multi_player_index_by_signature(int signature)
{
    ENGINE_STUB();
    (void)signature;
    return -1;
}

int net_info_visible = 0;
int Multi_connection_speed = -1;

void multi_apply_player_ship_settings(net_player *pl)
{
    ENGINE_STUB();
    (void)pl;
}

void teamplay_add_score(int points, int team)
{
    ENGINE_STUB();
    (void)points;
    (void)team;
}

int multi_count_players()
{
    ENGINE_STUB();
    // No net player connects before the network core is built: only the
    // local one takes part.
    return local_net_player ? 1 : 0;
}
