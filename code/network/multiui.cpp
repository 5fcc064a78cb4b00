// Placeholders until the multiplayer debriefing is built: each keeps the
// contract in its header with the simplest honest body.

#include "network/multiui.h"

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
