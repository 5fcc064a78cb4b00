// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multiui.h"

int multi_sync_mode = MULTI_SYNC_NONE;

void multi_join_reset_list()
{
    ENGINE_STUB();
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

void multi_host_setup_init()
{
    ENGINE_STUB();
}

void multi_create_game_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void multi_host_setup_close()
{
    ENGINE_STUB();
}

void multi_join_wait_init()
{
    ENGINE_STUB();
}

void multi_join_wait_do()
{
    ENGINE_STUB();
}

void multi_join_wait_close()
{
    ENGINE_STUB();
}

void multi_start_game_init()
{
    ENGINE_STUB();
}

void multi_start_game_do()
{
    ENGINE_STUB();
}

void multi_start_game_close()
{
    ENGINE_STUB();
}

void multi_host_options_init()
{
    ENGINE_STUB();
}

void multi_host_options_do()
{
    ENGINE_STUB();
}

void multi_host_options_close()
{
    ENGINE_STUB();
}

void multi_sync_init()
{
    ENGINE_STUB();
}

void multi_sync_do()
{
    ENGINE_STUB();
}

void multi_sync_close()
{
    ENGINE_STUB();
}

void multi_common_unload_icons()
{
    ENGINE_STUB();
}

void multi_common_render_voice_icon()
{
    ENGINE_STUB();
}

void multi_stats_debrief_init()
{
    ENGINE_STUB();
}

void multi_stats_debrief_frame()
{
    ENGINE_STUB();
}

void multi_debrief_close()
{
    ENGINE_STUB();
}

void multi_debrief_accept_request()
{
    ENGINE_STUB();
}

void multi_debrief_replay_request()
{
    ENGINE_STUB();
}

void multi_debrief_leave_request()
{
    ENGINE_STUB();
}

int multi_stats_debrief_choice()
{
    ENGINE_STUB();
    return 0;
}

void pilot_info_popup_frame(int net_player_index)
{
    ENGINE_STUB();
    (void)net_player_index;
}
