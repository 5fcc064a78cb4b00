// The standalone server's three game states, its start and reset, and the
// (empty) hooks of its operator window.

#include "network/stand_server.h"

#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "globalincs/gamemode.h"
#include "io/timer.h"
#include "mission/missioncampaign.h"
#include "mission/missiongoals.h"
#include "missionui/missiondebrief.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_internal.h"
#include "network/multi_log.h"
#include "network/multi_options.h"
#include "network/multi_validate.h"
#include "network/multi_xfer.h"
#include "network/multimsgs.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "network/tsnet.h"
#include "osapi/osapi.h"
#include "playerman/pilotfile.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "tracker/tracker.h"

#include <csignal>
#include <cstring>

// The netgame flag that the post-game state clears (set by the end of a
// mission for the debriefing).
#define STANDALONE_NETGAME_FLAG_POSTGAME 0x10

// How long the main state gives the processor back each frame.
#define STANDALONE_MAIN_SLEEP_MS 10

namespace {

// Set from the signal handler only; read by the state frames.
volatile sig_atomic_t Standalone_quit_signalled = 0;

extern "C" void standalone_on_quit_signal(int)
{
    Standalone_quit_signalled = 1;
}

// A dedicated server is stopped by its operator's signal: it must shut down
// as from a menu (level closed, sockets and the log closed, status 0). The
// handler is reset on delivery, so a second signal ends it outright should
// the shutdown itself hang; every start arms it again.
void standalone_install_quit_signals()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = standalone_on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// The local entry of a standalone server (step 6 of its start).
void standalone_setup_local_player()
{
    net_player *np = &net_players[0];
    *np = net_player();
    np->reliable_socket = -1;
    np->pilot = Player;
    np->addr = *tsnet_own_address();
    np->flags = NPF_CONNECTED | NPF_SERVER | NPF_MISSION_OK | NPF_NETWORKING;
    np->state = NETPLAYER_STATE_WAITING;
    np->file_xfer_index = -1;
    np->player_id = multi_get_new_player_id();
    if (game_tables_invalid()) {
        np->flags |= NPF_TABLES_INVALID;
    }
    local_net_player = np;
    netgame.server = np;
}

}  // namespace

void standalone_check_quit_signal()
{
    if (!Standalone_quit_signalled) {
        return;
    }
    Standalone_quit_signalled = 0;
    multi_log_printf("Standalone server stopping on a quit signal");
    gameseq_post_event(GS_EVENT_QUIT_GAME);
}

void standalone_main_init()
{
    standalone_install_quit_signals();

    standalone_set_state_text(STANDALONE_TEXT_MAIN_INIT);
    game_mode = GM_MULTIPLAYER | GM_STANDALONE_SERVER;
    multi_log_printf("Standalone server initializing");

    network_settings.protocol = NET_TCP;
    tsnet_use_protocol(network_settings.protocol);

    // A fresh netgame: its player limit is 0, not the -1 of "no mission",
    // so that the server answers queries while the game forms and hosts
    // can find it.
    netgame = netgame_info();
    netgame.max_players = 0;
    netgame.state = NETGAME_STATE_FORMING;
    netgame.server_addr = *tsnet_own_address();

    multi_level_init();
    multi_quit_state_reset();
    xfer_reset_all();
    xfer_set_incoming_path_type(CF_TYPE_MULTI_CACHE);
    timestamp_reset();

    // On a standalone server the pilot reader makes the fixed record (the
    // program's start has set up the local player record it fills).
    if (Player) {
        pilot_file_read("", 0, Player);
        std::strcpy(Player->callsign, "server");
    }

    standalone_setup_local_player();

    Multi_netgame_debug_bits = 0;
    standalone_netgame_options_changed();
    multi_options_set_netgame_defaults(&netgame.options);
    int local_options[2] = {0, 0};
    multi_options_set_local_defaults(local_options);
    local_net_player->local_options.flags = (uint)local_options[0];
    local_net_player->local_options.obj_update_level = network_settings.obj_update_level;

    tsnet_drain_unreliable();
    game_flush_input();
    if (!Ship_tables_loaded) {
        ship_init_tables();
    }

    standalone_set_state_text(STANDALONE_TEXT_MAIN_DO);
    standalone_reset_timestamps();

    multi_create_load_missions();
    multi_create_load_campaigns();
    if (tracker_enabled) {
        multi_tracker_validate_missions();
    }
}

void standalone_main_do()
{
    // A sleep, not a poll of the tick counter: an idle dedicated server must
    // leave the processor to the rest of the machine.
    os_sleep(STANDALONE_MAIN_SLEEP_MS);
}

void standalone_main_close()
{
    standalone_set_state_text(STANDALONE_TEXT_MAIN_CLOSE);
}

void standalone_wait_init()
{
    standalone_set_state_text(STANDALONE_TEXT_WAIT_DO);
    multi_clear_state_timers();
    multi_create_standalone_ship();
}

void standalone_wait_do()
{
}

void standalone_wait_close()
{
    standalone_set_state_text(STANDALONE_TEXT_WAIT_CLOSE);
}

void standalone_postgame_init()
{
    standalone_set_state_text(STANDALONE_TEXT_POSTGAME);
    multi_log_printf("Standlone entering postgame");
    mission_goals_fail_unresolved();
    if (game_is_campaign_mode()) {
        mission_campaign_store_goals_events();
        mission_campaign_eval_next();
    }
    if (local_net_player) {
        local_net_player->state = NETPLAYER_STATE_DEBRIEF_ACCEPT;
    }
    netgame.flags &= ~(uint)STANDALONE_NETGAME_FLAG_POSTGAME;
    multi_debrief_stats_restart();
    multi_clear_state_timers();
}

void standalone_postgame_do()
{
    if (netgame.state != NETGAME_STATE_DEBRIEF) {
        if (multi_all_players_in_state(NETPLAYER_STATE_DEBRIEF, 1)) {
            netgame.state = NETGAME_STATE_DEBRIEF;
            send_game_update(nullptr);
            debrief_multi_server_stages();
        }
        return;
    }
    multi_debrief_server_frame();
}

void standalone_postgame_close()
{
}

void standalone_reset()
{
    multi_log_printf("Standalone resetting");
    game_level_close();
    standalone_reset_window();
    for (net_player &np : net_players) {
        if ((np.flags & NPF_CONNECTED) && &np != local_net_player) {
            multi_remove_player(&np, -1);
        }
    }
    if (gameseq_get_state() == GS_STATE_STANDALONE_MAIN) {
        standalone_main_init();
    }
    gameseq_post_event(GS_EVENT_STANDALONE_MAIN);
}

// ---------------------------------------------------------------- operator-window hooks

void standalone_create_window() {}

void standalone_set_state_text(const char *text)
{
    (void)text;
}

void standalone_add_chat_text(const char *text, int player_index)
{
    (void)text;
    (void)player_index;
}

void standalone_add_player(const net_player *pl)
{
    (void)pl;
}

void standalone_remove_player(const net_player *pl)
{
    (void)pl;
}

void standalone_netgame_options_changed() {}

void standalone_set_game_name(const char *name)
{
    (void)name;
}

void standalone_set_mission_name(const char *name)
{
    (void)name;
}

void standalone_tracker_query_start() {}

void standalone_tracker_query_end() {}

void standalone_update_player_ping(const net_player *pl)
{
    (void)pl;
}

void standalone_do_window_frame() {}

void standalone_reset_timestamps() {}

void standalone_reset_player_list() {}

void standalone_update_goals() {}

void standalone_campaign_update(const char *mission_name, const char *campaign_name)
{
    (void)mission_name;
    (void)campaign_name;
}

void standalone_add_ban(const char *callsign)
{
    (void)callsign;
}

int standalone_requires_password()
{
    return 0;
}

int standalone_is_banned(const char *callsign)
{
    (void)callsign;
    return 0;
}

void standalone_reset_window() {}

void standalone_show_mission_time(float seconds)
{
    (void)seconds;
}

void standalone_show_framerate(float fps)
{
    (void)fps;
}
