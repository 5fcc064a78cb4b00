#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_log.h"
#include "network/multi_packet.h"
#include "network/net_clock.h"
#include "network/tsnet_reliable.h"

#include "globalincs/gamemode.h"

#include <cstring>

// Whether a packet for pl may be queued on this machine: the server queues
// for the other players, a client only for its own entry, which stands for
// its server.
static bool multi_send_allowed(const net_player *pl, int length)
{
    if (!pl || pl < net_players || pl >= net_players + MAX_NET_PLAYERS || !game_is_multiplayer()) {
        return false;
    }
    if (length <= 0 || length > NET_PLAYER_BUFFER_SIZE) {
        return false;
    }
    if (multi_is_server()) {
        return pl != local_net_player;
    }
    return pl == local_net_player;
}

// Sends pl's unreliable buffer as one datagram and empties it.
static void multi_send_unreliable_buffer(net_player *pl)
{
    if (pl->unreliable_buffer_size <= 0) {
        return;
    }
    if (multi_is_server()) {
        tsnet_send(&pl->addr, pl->unreliable_buffer, pl->unreliable_buffer_size);
        pl->loss_bytes_sent += pl->unreliable_buffer_size;
    } else {
        tsnet_send(&netgame.server_addr, pl->unreliable_buffer, pl->unreliable_buffer_size);
    }
    pl->unreliable_buffer_size = 0;
}

// Since when each player's reliable link has refused sends because its send
// table is full (network clock), and on which socket; socket -1: not full.
// Refusals further apart than the gap belong to different spells (a record
// left from an earlier game, or steps held up by loading).
struct multi_send_full_link {
    int socket = -1;
    int64_t since_ms = 0;
    int64_t last_ms = 0;
};
static const int64_t MULTI_FULL_LINK_GAP_MS = 5000;
static multi_send_full_link Multi_full_links[MAX_NET_PLAYERS];

static void multi_send_full_clear(const net_player *pl)
{
    Multi_full_links[pl - net_players] = multi_send_full_link();
}

// Notes a full send table on pl's socket; true once it has stayed full for
// longer than the reliable time-out, when nothing it holds is being
// acknowledged and the link is as dead as a timed-out one.
static bool multi_send_full_too_long(const net_player *pl, int socket)
{
    multi_send_full_link &full = Multi_full_links[pl - net_players];
    const int64_t now_ms = net_clock_get()->milliseconds();
    if (full.socket != socket || full.last_ms > now_ms || now_ms - full.last_ms > MULTI_FULL_LINK_GAP_MS) {
        full.socket = socket;
        full.since_ms = now_ms;
    }
    full.last_ms = now_ms;
    return now_ms - full.since_ms > (int64_t)nw_ReliableTimeout() * 1000;
}

// The reliable link to pl is gone: the server drops the player, a client
// leaves the game as when the server's socket times out.
static void multi_send_link_dead(net_player *pl)
{
    multi_send_full_clear(pl);
    pl->reliable_buffer_size = 0;
    if (multi_is_server()) {
        multi_log_printf("Shutting down rel socket because of disconnect!");
        multi_remove_player(pl, -1);
    } else if (!multi_quit_pending()) {
        multi_log_printf("Reliable link to the server is not connected; leaving the game");
        multi_request_quit(0, -1, 1, -1);
    }
}

// Hands pl's reliable buffer to the reliable layer. Returns false when the
// buffer could not go and is still held (the send table is full).
static bool multi_send_reliable_buffer(net_player *pl)
{
    if (pl->reliable_buffer_size <= 0) {
        return true;
    }
    const int socket = multi_is_server() ? pl->reliable_socket : local_net_player->reliable_socket;
    // A player accepted a moment ago opens its reliable connection after the
    // acceptance: what is queued for it waits for the link (the connect wait
    // removes a player whose connection never comes).
    if (multi_is_server() && socket == -1 && !(pl->flags & NPF_RELIABLE_CONNECTED)) {
        return false;
    }
    const int result = nw_SendReliable(socket, pl->reliable_buffer, pl->reliable_buffer_size);
    if (result == 0) {
        if (multi_send_full_too_long(pl, socket)) {
            multi_log_printf("Reliable link full for longer than its time-out; closing it");
            multi_send_link_dead(pl);
            return true;
        }
        // Every slot of the link waits for an acknowledgement: keep the
        // packets for the next step rather than lose them on a live link.
        return false;
    }
    multi_send_full_clear(pl);
    if (result < 0 && nw_SocketStatus(socket) != NW_STATUS_CONNECTED) {
        multi_send_link_dead(pl);
        return true;
    }
    // Sent, or taken for resending after a failed first transmission.
    pl->reliable_buffer_size = 0;
    return true;
}

void multi_send_unreliable(net_player *pl, const ubyte *data, int length)
{
    if (!data || !multi_send_allowed(pl, length)) {
        return;
    }
    if (pl->unreliable_buffer_size + length > NET_PLAYER_BUFFER_SIZE) {
        multi_send_unreliable_buffer(pl);
    }
    std::memcpy(pl->unreliable_buffer + pl->unreliable_buffer_size, data, (size_t)length);
    pl->unreliable_buffer_size += length;
}

void multi_send_reliable(net_player *pl, const ubyte *data, int length)
{
    if (!data || !multi_send_allowed(pl, length)) {
        return;
    }
    if (pl->reliable_buffer_size + length > NET_PLAYER_BUFFER_SIZE) {
        multi_send_reliable_buffer(pl);
        if (!(pl->flags & NPF_CONNECTED)) {
            // The link was dead and the player is gone.
            return;
        }
        if (pl->reliable_buffer_size + length > NET_PLAYER_BUFFER_SIZE) {
            multi_log_printf("Reliable buffer full; packet 0x%02X of %d bytes dropped", data[0], length);
            return;
        }
    }
    std::memcpy(pl->reliable_buffer + pl->reliable_buffer_size, data, (size_t)length);
    pl->reliable_buffer_size += length;
}

// Whether a server's broadcast reaches the player: connected, not itself,
// not except, and not still joining a mission in progress unless an
// observer who was a player.
static bool multi_broadcast_reaches(const net_player &np, const net_player *except)
{
    if (!(np.flags & NPF_CONNECTED) || &np == local_net_player || &np == except) {
        return false;
    }
    return !((np.flags & NPF_INGAME_JOIN) && !(np.flags & NPF_OBSERVER_PLAYER));
}

void multi_broadcast_reliable(const ubyte *data, int length, net_player *except)
{
    if (!multi_is_server()) {
        return;
    }
    for (net_player &np : net_players) {
        if (multi_broadcast_reaches(np, except)) {
            multi_send_reliable(&np, data, length);
        }
    }
}

void multi_broadcast_unreliable(const ubyte *data, int length, net_player *except)
{
    if (!multi_is_server()) {
        return;
    }
    for (net_player &np : net_players) {
        if (multi_broadcast_reaches(np, except)) {
            multi_send_unreliable(&np, data, length);
        }
    }
}

void multi_flush_send_buffers()
{
    if (!game_is_multiplayer() || !local_net_player) {
        return;
    }
    if (!multi_is_server()) {
        multi_send_unreliable_buffer(local_net_player);
        multi_send_reliable_buffer(local_net_player);
        return;
    }
    for (net_player &np : net_players) {
        if (!(np.flags & NPF_CONNECTED) || &np == local_net_player) {
            continue;
        }
        multi_send_unreliable_buffer(&np);
        multi_send_reliable_buffer(&np);
    }
}
