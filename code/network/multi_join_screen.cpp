// The join game screen: the games found on the network and joining one.

#include "network/multiui.h"
#include "network/multi_data.h"
#include "network/multi_join.h"
#include "network/multi_ping.h"
#include "network/multiutil.h"

server_item *Multi_join_server_list = nullptr;

void multi_join_record_pong(const net_addr *sender)
{
    if (!sender) {
        return;
    }
    join_game_entry *game = active_game_list;
    for (int i = 0; i < active_game_count && game; i++, game = game->next) {
        if (tsnet_addr_equal(&game->server_addr, sender)) {
            multi_ping_record_pong(&game->ping);
            return;
        }
    }
}

void multi_join_reset_join_stamp()
{
    ENGINE_STUB();
}

void multi_join_reset_list()
{
    // The screen's selection and scroll position are still to come.
    ENGINE_STUB();
    multi_join_list_clear();
}

void multi_join_game_enter()
{
    ENGINE_STUB();
}

void multi_join_game_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void multi_join_game_leave()
{
    ENGINE_STUB();
}

void multi_join_update_slider()
{
    ENGINE_STUB();
}

int multi_join_game_background()
{
    ENGINE_STUB();
    return -1;
}
