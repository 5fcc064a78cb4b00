// The reliable connections of a netgame: accepting them, keeping them alive,
// closing dead ones, and a client's watch over its server's silence.
//
// Connections are bound to net players by address without the port, as the
// receive walk matches senders: two instances on one machine need two
// addresses. Forged source addresses defeat either rule; the connection
// check below only keeps strangers from taking connection records.
#include "network/multi.h"

#include "globalincs/gamemode.h"
#include "globalincs/pstypes.h"
#include "localization/localize.h"
#include "network/multi_endgame.h"
#include "network/multi_log.h"
#include "network/multi_team.h"
#include "network/multimsgs.h"
#include "network/net_clock.h"
#include "network/tsnet_reliable.h"
#include "playerman/player.h"
#include "popup/popup.h"

#include <cstring>

// A player accepted by the join evaluation has this long to open its
// reliable connection.
static const int64_t MULTI_CONNECT_WAIT_MS = 15000;
// The contact-lost popup gives up after this much more silence.
static const int64_t MULTI_CONTACT_POPUP_MS = 60000;

// When each joining player's wait for its connection began, on the network
// clock. The join time is whole calendar seconds, up to a second off for a
// 15-s limit; the wait is anchored on the first step that sees it (less the
// whole seconds already gone) and belongs to that join time only.
struct multi_connect_wait {
    time_t join_time = -1;
    int64_t since_ms = 0;
};
static multi_connect_wait Multi_connect_waits[MAX_NET_PLAYERS];

static int Multi_contact_guard = 0;
static int64_t Multi_contact_popup_start_ms = 0;

// The reliable layer's test of a connection request: only the address of a
// connected net player (other than this machine) may take a record.
static int multi_connection_allowed(const net_addr *sender)
{
    if (!sender) {
        return 0;
    }
    for (const net_player &np : net_players) {
        if ((np.flags & NPF_CONNECTED) && &np != local_net_player && tsnet_addr_equal(&np.addr, sender)) {
            return 1;
        }
    }
    return 0;
}

// Milliseconds the player has waited for its connection since it was
// accepted.
static int64_t multi_connect_waited_ms(int index, const net_player &np)
{
    net_clock *clock = net_clock_get();
    const int64_t now_ms = clock->milliseconds();
    const int64_t whole_ms = (int64_t)(clock->calendar_seconds() - np.join_time) * 1000;
    multi_connect_wait &wait = Multi_connect_waits[index];
    // A record of another join, or one that disagrees with the calendar by
    // more than a second (left from an earlier game), starts afresh.
    const int64_t waited = now_ms - wait.since_ms;
    if (wait.join_time != np.join_time || waited < 0 || waited > whole_ms + 1000 || waited < whole_ms - 1000) {
        wait.join_time = np.join_time;
        wait.since_ms = now_ms - (whole_ms > 0 ? whole_ms : 0);
    }
    return now_ms - wait.since_ms;
}

static void multi_connect_wait_clear(int index)
{
    Multi_connect_waits[index] = multi_connect_wait();
}

void multi_check_reliable_connections()
{
    // Requests are taken inside nw_WorkReliable: the check goes in first.
    nw_set_connection_check(multi_is_server() ? multi_connection_allowed : nullptr);
    nw_WorkReliable();

    if (multi_is_server()) {
        multi_accept_reliable_connection();
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            net_player &np = net_players[i];
            if (!(np.flags & NPF_CONNECTED) || &np == local_net_player) {
                continue;
            }
            const int status = nw_SocketStatus(np.reliable_socket);
            if (status == NW_STATUS_FREE || status == NW_STATUS_TIMED_OUT) {
                multi_log_printf("Shutting down rel socket because of disconnect!");
                multi_connect_wait_clear(i);
                multi_remove_player(&np, -1);
                continue;
            }
            if (np.join_time == -1) {
                continue;
            }
            if (np.reliable_socket != -1) {
                np.join_time = -1;
                multi_connect_wait_clear(i);
            } else if (multi_connect_waited_ms(i, np) > MULTI_CONNECT_WAIT_MS) {
                multi_log_printf("Player timed out while connecting on reliable socket!");
                multi_connect_wait_clear(i);
                multi_remove_player(&np, -1);
            }
        }
        return;
    }

    if (local_net_player && nw_SocketStatus(local_net_player->reliable_socket) == NW_STATUS_TIMED_OUT &&
        !multi_quit_pending()) {
        multi_request_quit(0, -1, 1, -1);
    }
}

void multi_accept_reliable_connection()
{
    net_addr from = {};
    const int socket = nw_CheckListenSocket(&from);
    if (socket < 0) {
        return;
    }
    const net_addr *own = tsnet_own_address();
    if (local_net_player) {
        local_net_player->addr = *own;
    }
    netgame.server_addr = *own;

    // The local entry is never bound: a connection from this machine's own
    // address would take over the server's own socket.
    net_player *pl = nullptr;
    for (net_player &np : net_players) {
        if ((np.flags & NPF_CONNECTED) && &np != local_net_player && tsnet_addr_equal(&np.addr, &from)) {
            pl = &np;
            break;
        }
    }
    if (!pl) {
        char text[32];
        multi_log_printf("Closing reliable connection from %s: no player has that address",
                         tsnet_addr_to_text(text, &from));
        nw_CloseSocket(socket);
        return;
    }

    pl->flags |= NPF_RELIABLE_CONNECTED;
    pl->reliable_socket = socket;
    // The newcomer knows the server only from the details: what was queued
    // for it before its link came up (a team list of its placement) follows
    // them, or the newcomer would drop it all as from a stranger.
    ubyte queued[NET_PLAYER_BUFFER_SIZE];
    const int queued_size = pl->reliable_buffer_size;
    std::memcpy(queued, pl->reliable_buffer, (size_t)queued_size);
    pl->reliable_buffer_size = 0;
    send_new_client_details(pl, (pl->flags & NPF_INGAME_JOIN) ? 1 : 0);
    if (queued_size > 0) {
        multi_send_reliable(pl, queued, queued_size);
    }
    send_game_update(nullptr);
    if (netgame.type_flags & NG_TYPE_TEAM) {
        teamplay_send_team_update();
    }
    multi_log_printf("Accepted TCP connection from %s", pl->pilot ? pl->pilot->callsign : "Unknown");
}

// The contact-lost popup's poll: 2 once the server is heard again, 1 when
// the popup has waited its time, else 0 (stays up).
static int multi_contact_lost_poll()
{
    if (!netgame.server) {
        return 1;
    }
    if (!multi_server_contact_lost()) {
        return 2;
    }
    if (net_clock_get()->milliseconds() - Multi_contact_popup_start_ms >= MULTI_CONTACT_POPUP_MS) {
        return 1;
    }
    return 0;
}

void multi_check_server_contact()
{
    // The popup runs frames of its own, which run this step again.
    if (!multi_is_client() || !netgame.server || Multi_contact_guard) {
        return;
    }
    Multi_contact_guard = 1;
    if (multi_server_contact_lost()) {
        netgame.flags |= NETGAME_FLAG_SERVER_LOST;
    } else {
        netgame.flags &= ~NETGAME_FLAG_SERVER_LOST;
    }
    if ((netgame.flags & NETGAME_FLAG_SERVER_LOST) && !game_is_in_mission() && !popup_active()) {
        Multi_contact_popup_start_ms = net_clock_get()->milliseconds();
        const int result = popup_till_condition(
            multi_contact_lost_poll, XSTR("&Cancel", 504), "%s",
            "Contact lost with server.  Stopping simulation until contact reestablished.  Press Cancel to exit "
            "game.");
        if (result < 2) {
            multi_request_quit(0, -1, 1, -1);
        }
        netgame.flags &= ~NETGAME_FLAG_SERVER_LOST;
    }
    Multi_contact_guard = 0;
}
