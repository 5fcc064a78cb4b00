// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multimsgs.h"

void multi_send_player_stats(net_player *pl, int sub_code, int unused)
{
    ENGINE_STUB();
    (void)pl;
    (void)sub_code;
    (void)unused;
}

void multi_send_endgame(net_player *pl)
{
    // Still to come: the statistics the server sends before END_GAME.
    ENGINE_STUB();
    if (!local_net_player) {
        return;
    }
    const ubyte data[1] = {0xC8};
    if (pl) {
        multi_send_reliable(pl, data, 1);
    } else if (multi_is_server()) {
        multi_broadcast_reliable(data, 1, nullptr);
    } else {
        multi_send_reliable(local_net_player, data, 1);
    }
}

void send_mission_goal_status(int goal_index, int status, int valid)
{
    ENGINE_STUB();
    (void)goal_index;
    (void)status;
    (void)valid;
}

void send_mission_event_status(int event_index)
{
    ENGINE_STUB();
    (void)event_index;
}

void send_mission_message(int msgnum, const char *who_from, int priority, int timing, int source, int builtin_type,
                          int target, int team)
{
    ENGINE_STUB();
    (void)msgnum;
    (void)who_from;
    (void)priority;
    (void)timing;
    (void)source;
    (void)builtin_type;
    (void)target;
    (void)team;
}

void send_debrief_info(const int stage_counts[], const int stage_lists[][20])
{
    ENGINE_STUB();
    (void)stage_counts;
    (void)stage_lists;
}

void send_force_end_mission()
{
    ENGINE_STUB();
}
