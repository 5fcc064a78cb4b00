// The create game screen: the host's mission and campaign lists, the
// players who joined, and the start.

#include "network/multiui.h"
#include "network/multi_data.h"

multi_create_info Multi_create_mission_list[MULTI_CREATE_MAX_LIST_ITEMS];

int Multi_create_mission_count = 0;

multi_create_info Multi_create_campaign_list[MULTI_CREATE_MAX_LIST_ITEMS];

int Multi_create_campaign_count = 0;

void multi_create_set_mode(int mode)
{
    ENGINE_STUB();
    (void)mode;
}

void multi_host_setup_init()
{
    ENGINE_STUB();
    // The lists start empty on every entry: the server fills them from its
    // missions folder, a standalone server's host from its replies.
    Multi_create_mission_count = 0;
    Multi_create_campaign_count = 0;
    // The images go out as soon as the game is ours.
    player_data_offer_own_images();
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

void multi_create_load_missions()
{
    ENGINE_STUB();
}

void multi_create_load_campaigns()
{
    ENGINE_STUB();
}

int multi_create_game_background()
{
    ENGINE_STUB();
    return -1;
}

int multi_create_selected_respawns()
{
    ENGINE_STUB();
    return -1;
}
