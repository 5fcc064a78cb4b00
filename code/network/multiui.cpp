// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body. The shared icons are real.

#include "network/multiui.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "network/multi_data.h"
#include "network/multi_ping.h"
#include "network/multiutil.h"

int multi_sync_mode = MULTI_SYNC_NONE;

int Multi_common_icons[MULTI_NUM_COMMON_ICONS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

static const char *const COMMON_ICON_NAMES[MULTI_NUM_COMMON_ICONS] = {
    "DotRed",  "DotGreen", "OvalGreen",  "OvalGreen01",   "OvalRed",   "OvalRed01",
    "mp_coop", "mp_teams", "mp_furball", "icon-brontell", "icon-valid"};

server_item *Multi_join_server_list = nullptr;

multi_create_info Multi_create_mission_list[MULTI_CREATE_MAX_LIST_ITEMS];
int Multi_create_mission_count = 0;
multi_create_info Multi_create_campaign_list[MULTI_CREATE_MAX_LIST_ITEMS];
int Multi_create_campaign_count = 0;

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

void multi_common_set_text(const char *text, int scroll)
{
    ENGINE_STUB();
    (void)text;
    (void)scroll;
}

void multi_common_add_text(const char *text)
{
    ENGINE_STUB();
    (void)text;
}

void multi_create_set_mode(int mode)
{
    ENGINE_STUB();
    (void)mode;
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

void multi_join_wait_init()
{
    ENGINE_STUB();
    // Joined: the server takes our images and passes them on.
    player_data_offer_own_images();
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

void multi_common_load_icons()
{
    if (Cmdline_standalone) {
        return;
    }
    for (int i = 0; i < MULTI_NUM_COMMON_ICONS; i++) {
        Multi_common_icons[i] = -1;
        Multi_common_icons[i] = bm_load(COMMON_ICON_NAMES[i]);
    }
}

int multi_screen_background()
{
    ENGINE_STUB();
    return -1;
}

void multi_common_unload_icons()
{
    if (Cmdline_standalone) {
        return;
    }
    for (int &handle : Multi_common_icons) {
        if (handle >= 0) {
            bm_release(handle);
        }
        handle = -1;
    }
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

void multi_build_mission_list()
{
    ENGINE_STUB();
}

void multi_build_campaign_list()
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

void pilot_info_popup_frame(int net_player_index)
{
    ENGINE_STUB();
    (void)net_player_index;
}

int pilot_info_popup_is_active()
{
    ENGINE_STUB();
    return 0;
}

void pilot_info_popup_close()
{
    ENGINE_STUB();
}

void pilot_info_popup_player_removed(const net_player *pl)
{
    ENGINE_STUB();
    (void)pl;
}

void multi_join_update_slider()
{
    ENGINE_STUB();
}

void multi_debrief_game_ended()
{
    ENGINE_STUB();
}

void multi_common_unload_palette()
{
    ENGINE_STUB();
}
