// The multiplayer campaign.

#include "network/multi_campaign.h"

#include "globalincs/gamemode.h"
#include "network/multi.h"

#include <cstdio>

void multi_campaign_start(const char *filename)
{
    ENGINE_STUB();
    netgame.campaign_mode = 1;
    std::snprintf(netgame.campaign_name, sizeof(netgame.campaign_name), "%s", filename ? filename : "");
    game_mode |= GM_CAMPAIGN_MODE;
}

void multi_campaign_next_mission()
{
    ENGINE_STUB();
}

void multi_campaign_do_debrief(int choice)
{
    ENGINE_STUB();
    (void)choice;
}

void multi_campaign_send_pool()
{
    ENGINE_STUB();
}

void multi_campaign_send_mission_list(net_player *pl)
{
    ENGINE_STUB();
    (void)pl;
}
