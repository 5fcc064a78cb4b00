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

int mission_campaign_load(const char *filename, player *pl, int load_save)
{
    ENGINE_STUB();
    (void)filename;
    (void)pl;
    (void)load_save;
    return -1;
}

void mission_campaign_delete_save(const char *filename)
{
    ENGINE_STUB();
    (void)filename;
}

void mission_campaign_delete_all_saves(const char *callsign, int multi)
{
    ENGINE_STUB();
    (void)callsign;
    (void)multi;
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

void mission_campaign_init()
{
    ENGINE_STUB();
}

int mission_campaign_save()
{
    ENGINE_STUB();
    return 0;
}

void mission_campaign_clear()
{
    ENGINE_STUB();
}

void mission_campaign_store_player_persistent()
{
    ENGINE_STUB();
}

int mission_campaign_previous_mission()
{
    ENGINE_STUB();
    return 0;
}
