// Placeholders until the mission sync and the multiplayer debriefing are
// built: each keeps the contract in its header with the simplest honest body.

#include "network/multiui.h"

int multi_sync_mode = MULTI_SYNC_NONE;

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

void multi_sync_start_countdown()
{
    ENGINE_STUB();
}

void multi_sync_set_countdown(int count)
{
    ENGINE_STUB();
    (void)count;
}

void multi_sync_set_mission_loaded(int loaded)
{
    ENGINE_STUB();
    (void)loaded;
}

int multi_sync_mission_loaded()
{
    ENGINE_STUB();
    return 0;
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

void multi_debrief_server_frame()
{
    ENGINE_STUB();
}

void multi_debrief_stats_restart()
{
    ENGINE_STUB();
}

void multi_debrief_game_ended()
{
    ENGINE_STUB();
}
