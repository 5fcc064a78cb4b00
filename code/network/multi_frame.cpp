// The network step of every multiplayer frame, its paused form, the step
// timers of the periodic senders, the network statistics text and the
// core's debug-console commands.
//
// Packets queued during a frame leave at the start of the next step, before
// that step's receive: the flush comes first so that answers to what arrives
// now go out together with everything else one frame later.

#include "network/chatbox.h"
#include "network/multi.h"
#include "network/multi_data.h"
#include "network/multi_endgame.h"
#include "network/multi_ingame.h"
#include "network/multi_join.h"
#include "network/multi_internal.h"
#include "network/multi_obj.h"
#include "network/multi_packet.h"
#include "network/multi_ping.h"
#include "network/multi_respawn.h"
#include "network/multi_tracker.h"
#include "network/multi_voice.h"
#include "network/multi_xfer.h"
#include "network/multimsgs.h"
#include "network/multiutil.h"
#include "network/net_clock.h"
#include "network/stand_server.h"
#include "network/tsnet.h"

#include "debugconsole/console.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "hud/hudescort.h"
#include "io/timer.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "tracker/tracker.h"

#include <cstdio>

namespace {

// Step timers: calendar seconds of their last run, -1 not run since the last
// multiplayer state change. A timer fires only when more than its period in
// whole seconds has passed, so a 2-second timer runs every third second.
struct step_timer {
    time_t last = -1;
    int period_s;
};

step_timer Ping_timer = {-1, 2};
step_timer Keepalive_timer = {-1, 3};
step_timer Game_update_timer = {-1, 2};
step_timer Player_update_timer = {-1, 2};
step_timer Bytes_report_timer = {-1, 5};

// Server: when each player's next client-status packet is due (timestamps,
// -1 at once).
#define CLIENT_STATUS_INTERVAL_MS 333
// A stamp further ahead than this was set before the ticker went back (a
// level restart): it is not waited for.
#define CLIENT_STATUS_MAX_AHEAD_MS 1100
int Client_status_stamps[MAX_NET_PLAYERS];

// Debug switch: the eye position copied into the local net player.
int Multi_eye_switch = 1;

bool step_timer_due(step_timer *timer)
{
    const time_t now = net_clock_get()->calendar_seconds();
    if (timer->last != -1 && now - timer->last <= (time_t)timer->period_s) {
        return false;
    }
    timer->last = now;
    return true;
}

// Pings everyone, a server first sending the net-player update to all (not
// while paused).
void multi_ping_step(bool with_player_update)
{
    if (!step_timer_due(&Ping_timer)) {
        return;
    }
    if (with_player_update && multi_is_server()) {
        send_netplayer_update(nullptr);
    }
    multi_ping_all();
}

void multi_keepalive_step()
{
    if (step_timer_due(&Keepalive_timer)) {
        send_server_heartbeat();
    }
}

// Server: the client-status packet to every connected player but itself,
// every CLIENT_STATUS_INTERVAL_MS.
void multi_client_status_step()
{
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        net_player *np = &net_players[i];
        if (!(np->flags & NPF_CONNECTED) || np == local_net_player) {
            continue;
        }
        int &stamp = Client_status_stamps[i];
        if (stamp <= 0 || timestamp_passed(stamp) || timestamp_until(stamp) > CLIENT_STATUS_MAX_AHEAD_MS) {
            multi_send_client_status(np);
            stamp = timestamp(CLIENT_STATUS_INTERVAL_MS);
        }
    }
}

// The mission has run past the netgame's time limit, or a player reached
// the kill limit.
bool multi_mission_limit_reached()
{
    const fix limit = netgame.options.mission_time_limit;
    return (limit > 0 && mission_time > limit) || multi_kill_limit_reached();
}

// Client in a mission: its own ship's or, as an observer, its eye's update
// when armed, then the received-byte report.
void multi_client_mission_step()
{
    if (local_net_player->flags & NPF_OBSERVER) {
        if (multi_oo_client_send_due()) {
            send_observer_position();
        }
    } else if (Player_ship && !(Player_ship->flags & (SHIP_DEPART_DOCKBAY | SHIP_DEPART_WARP))) {
        if (multi_oo_client_send_due()) {
            multi_oo_send_own_ship();
        }
    }
    if (step_timer_due(&Bytes_report_timer)) {
        send_loss_report(local_net_player);
        local_net_player->loss_bytes_reported = 0;
    }
}

}  // namespace

ubyte Multi_netgame_debug_bits = 0;

void multi_frame()
{
    if (tracker_enabled) {
        multi_tracker_frame();
    }
    TSNET_TOP_LAYER_PROCESS();
    if (Multi_eye_switch && local_net_player) {
        local_net_player->eye_pos = r3d_eye_position;
        local_net_player->eye_orient = r3d_eye_matrix;
    }

    multi_flush_send_buffers();
    multi_wait_clients_disconnect();
    multi_check_reliable_connections();
    multi_receive_packets();

    // What arrived may have ended the netgame.
    if (!game_is_multiplayer() || !local_net_player) {
        return;
    }
    const bool server = multi_is_server();
    const bool in_mission = game_is_in_mission();
    const bool connected = (local_net_player->flags & NPF_CONNECTED) != 0;

    if (in_mission) {
        multi_oo_frame();
    }
    if (!server && connected) {
        multi_check_server_contact();
    }
    multi_ping_step(true);

    if (connected) {
        if (!in_mission) {
            if (server) {
                if (step_timer_due(&Game_update_timer)) {
                    send_game_update(nullptr);
                }
            } else if (!(local_net_player->flags & NPF_OBSERVER) && step_timer_due(&Player_update_timer)) {
                send_netplayer_update(nullptr);
            }
        } else if (server) {
            multi_keepalive_step();
            multi_respawn_check_invulnerability();
            multi_respawn_frame();
            if (netgame.flags & NETGAME_FLAG_JOINING) {
                multi_ingame_server_frame();
            }
        }
    }

    if (in_mission) {
        if (server) {
            multi_oo_send_all();
            if (netgame.state == NETGAME_STATE_IN_MISSION && multi_mission_limit_reached()) {
                multi_handle_endgame_request();
            }
        } else {
            multi_client_mission_step();
        }
    }

    if (server) {
        multi_client_status_step();
        multi_kick_frame();
    }
    // The server's question to itself, or the question a host was asked.
    multi_join_restricted_frame();
    xfer_do_frame();
    player_data_frame();
    multi_voice_frame();
    multi_msg_frame();

    // A standalone server keeps no escort list.
    if (game_is_standalone()) {
        standalone_do_window_frame();
        standalone_check_quit_signal();
        return;
    }
    if ((netgame.type_flags & NG_TYPE_DOGFIGHT) &&
        (netgame.state == NETGAME_STATE_IN_MISSION || netgame.state == NETGAME_STATE_PAUSED)) {
        hud_escort_rebuild(0);
    }
}

void multi_frame_paused()
{
    TSNET_TOP_LAYER_PROCESS();
    multi_flush_send_buffers();
    multi_wait_clients_disconnect();
    multi_check_reliable_connections();
    if (!game_is_multiplayer() || !local_net_player) {
        return;
    }

    const bool server = multi_is_server();
    if (server) {
        multi_keepalive_step();
    }
    multi_ping_step(false);
    if (server) {
        multi_client_status_step();
        if (netgame.flags & NETGAME_FLAG_JOINING) {
            multi_ingame_server_frame();
        }
    }
    xfer_do_frame();
    player_data_frame();
    multi_receive_packets();
    if (!game_is_multiplayer() || !local_net_player) {
        return;
    }
    multi_voice_frame();
    multi_msg_frame();
    if (multi_is_server()) {
        multi_kick_frame();
    }
    multi_join_restricted_frame();
    multi_wait_clients_disconnect();
    if (multi_is_server()) {
        multi_oo_send_all();
    }
    if (game_is_standalone()) {
        standalone_do_window_frame();
        standalone_check_quit_signal();
    }
}

void multi_client_status_stamp_reset(int net_player_index)
{
    if (net_player_index >= 0 && net_player_index < MAX_NET_PLAYERS) {
        Client_status_stamps[net_player_index] = -1;
    }
}

void multi_clear_state_timers()
{
    for (step_timer *timer :
         {&Ping_timer, &Keepalive_timer, &Game_update_timer, &Player_update_timer, &Bytes_report_timer}) {
        timer->last = -1;
    }
    for (int &stamp : Client_status_stamps) {
        stamp = -1;
    }
    for (net_player &np : net_players) {
        np.voice_state = -1;
    }
    multi_oo_reset_timers();
    chatbox_reset_buttons();
}

void multi_render_netstats()
{
    if (!game_is_multiplayer() || !local_net_player || !gr_screen.gf_string) {
        return;
    }
    gr_set_color(105, 105, 105);
    const int x = gr_screen.max_w - 200;
    char line[128];
    if (multi_is_server()) {
        gr_screen.gf_string(x, 20, "SERVER", false);
        int y = 30;
        for (const net_player &np : net_players) {
            if (!(np.flags & NPF_CONNECTED) || &np == local_net_player || !np.pilot) {
                continue;
            }
            snprintf(line, sizeof(line), "%s: %d, %d pl", np.pilot->callsign, np.loss_bytes_sent,
                     np.loss_percent < 0 ? 0 : np.loss_percent);
            gr_screen.gf_string(x, y, line, false);
            y += 10;
        }
        return;
    }
    gr_screen.gf_string(x, 20, "CLIENT", false);
    snprintf(line, sizeof(line), "PL: %d %d pl\n", local_net_player->loss_bytes_reported,
             local_net_player->loss_status < 0 ? 0 : local_net_player->loss_status);
    gr_screen.gf_string(x, 30, line, false);
}

CONSOLE_COMMAND(eye_tog, "")
{
    if (!console_process) {
        return;
    }
    Multi_eye_switch = !Multi_eye_switch;
    console_printf(Multi_eye_switch ? "proper eye stuff on\n" : "proper eye stuff off\n");
}

CONSOLE_COMMAND(netd, "change/list netgame debug flags")
{
    if (!console_process) {
        return;
    }
    console_get_arg(CONSOLE_ARG_INT);
    const int bit = console_arg_int;
    if (bit >= 0 && bit <= 7 && multi_is_server()) {
        Multi_netgame_debug_bits ^= (ubyte)(1 << bit);
    }
    console_printf("BITS\n");
}
