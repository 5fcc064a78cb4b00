// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "mission/missioncampaign.h"

campaign_info Campaign;

int mission_campaign_load_for_player(player *pl)
{
    ENGINE_STUB();
    (void)pl;
    return -1;
}

void mission_campaign_briefing_cutscene(int stage)
{
    ENGINE_STUB();
    (void)stage;
}

void mission_campaign_end()
{
    ENGINE_STUB();
}

void end_of_campaign_init()
{
}

void end_of_campaign_close()
{
}
