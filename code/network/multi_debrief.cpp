// The multiplayer side of the debriefing screen: the statistics decision
// the host makes for everybody. Each machine takes the first decision it
// meets; later ones change nothing until the next debriefing.

#include "network/multiui.h"

#include "localization/localize.h"
#include "network/multi.h"
#include "network/multi_log.h"
#include "network/multimsgs.h"
#include "network/multiutil.h"

namespace {

// -1 undecided, 0 tossed, 1 accepted.
int Multi_debrief_stats_decision = -1;

void decide(int decision)
{
    if (Multi_debrief_stats_decision != -1) {
        return;
    }
    Multi_debrief_stats_decision = decision;
    if (local_net_player && (multi_is_server() || (local_net_player->flags & NPF_HOST))) {
        send_stats_decision(decision);
    }
    if (decision == 1) {
        multi_show_chat_line(XSTR("<stats have been accepted>", 850), 0, 0);
        multi_log_printf("Stats stored");
    } else {
        multi_log_printf("Stats tossed");
    }
}

}  // namespace

void multi_debrief_stats_accept()
{
    decide(1);
}

void multi_debrief_stats_toss()
{
    decide(0);
}

int multi_stats_debrief_choice()
{
    return Multi_debrief_stats_decision;
}

void multi_debrief_level_reset()
{
    Multi_debrief_stats_decision = -1;
}

void multi_stats_debrief_init()
{
    ENGINE_STUB();
    Multi_debrief_stats_decision = -1;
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
