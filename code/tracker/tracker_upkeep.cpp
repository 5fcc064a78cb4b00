// The tracker link's per-frame upkeep: a ping every 30 s, a game server's
// heartbeat every 120 s (and when asked for), and the tracker's own pings,
// pongs and wall messages. It never waits: a message cut by TCP is kept in
// the socket and finished in a later frame.

#include "network/multi.h"
#include "network/multi_log.h"
#include "network/multi_tracker.h"
#include "network/multiutil.h"
#include "hud/hudmessage.h"
#include "tracker/tracker.h"
#include "tracker/tracker_stream.h"

#include <cstdio>

namespace {

const int64_t TRACKER_PING_PERIOD_MS = 30000;
const int64_t TRACKER_HEARTBEAT_PERIOD_MS = 120000;
// At most this many new bytes per read, as the tracker's own messages fit.
const int TRACKER_UPKEEP_READ = 256;

// When the next ping and heartbeat fall due; -1 unset (at once).
int64_t Ping_due_ms = -1;
int64_t Heartbeat_due_ms = -1;
// The link the timers were set on: a new link starts them again.
uint Timers_link = 0;

void show_wall(const ubyte *msg)
{
    char text[TRACKER_WALL_SIZE - 4 + 1];
    tracker_get_text(msg, 4, TRACKER_WALL_SIZE - 4, text);
    multi_log_printf("CV2NetD WALL received MSG: %s", text);
    char line[sizeof(text) + 32];
    snprintf(line, sizeof(line), "CV2NETD SYSTEM MESSAGE: %s", text);
    switch (netgame.state) {
    case NETGAME_STATE_FORMING:
    case NETGAME_STATE_BRIEFING:
    case NETGAME_STATE_DEBRIEF:
    case NETGAME_STATE_MISSION_SYNC:
        multi_show_chat_line(line, 0, 0);
        break;
    case NETGAME_STATE_IN_MISSION:
        // The tracker's text is never a format.
        hud_message_printf("%s", line);
        break;
    default:
        break;
    }
}

// Handles the tracker's messages kept in the socket and what one read
// brings; stops at a message not yet whole (kept for the next frame) and
// drops the rest of the read at an id it does not know.
void read_tracker_messages(TCP_Socket &sock)
{
    if (sock.DataWaiting()) {
        if (tracker_stream::fill_to(sock, tracker_stream::kept(sock) + TRACKER_UPKEEP_READ) < 0) {
            return;
        }
    }
    while (sock.connected && tracker_stream::kept(sock) >= 4) {
        const int id = tracker_get_int32(tracker_stream::data(sock), 0);
        int size;
        if (id == TRACKER_MSG_PING || id == TRACKER_MSG_PONG) {
            size = TRACKER_PING_SIZE;
        } else if (id == TRACKER_MSG_WALL) {
            size = TRACKER_WALL_SIZE;
        } else {
            multi_log_printf("Unexpected CV2NetD Packet - PID=%d", id);
            tracker_stream::drop(sock);
            return;
        }
        // Only what is already waiting: the rest may come next frame.
        while (tracker_stream::kept(sock) < size && tracker_stream::fill_to(sock, size) > 0) {
        }
        if (tracker_stream::kept(sock) < size) {
            return;
        }
        const ubyte *msg = tracker_stream::data(sock);
        const int value = tracker_get_int32(msg, 4);
        if (id == TRACKER_MSG_PONG) {
            const uint elapsed = (uint)(uint32_t)tracker_now_ms() - (uint)value;
            multi_log_printf("CV2NetD received PONG: %d ms", (int)(elapsed / 2));
            tracker_stream::consume(sock, size);
        } else if (id == TRACKER_MSG_PING) {
            multi_log_printf("CV2NetD received PING: %d", value);
            tracker_stream::consume(sock, size);
            tracker_send_pong(sock, value);
        } else {
            show_wall(msg);
            tracker_stream::consume(sock, size);
        }
    }
}

}  // namespace

void multi_tracker_reset_timers()
{
    Ping_due_ms = -1;
    Heartbeat_due_ms = -1;
    Timers_link = 0;
}

void multi_tracker_frame()
{
    TCP_Socket &sock = tracker_socket;
    if (!tracker_enabled || !sock.connected) {
        return;
    }
    if (tracker_stream::link(sock) != Timers_link) {
        // A tracker that has just been reached knows nothing of us yet.
        multi_tracker_reset_timers();
        Timers_link = tracker_stream::link(sock);
    }
    const int64_t now = tracker_now_ms();
    if (Ping_due_ms < 0 || now >= Ping_due_ms) {
        Ping_due_ms = now + TRACKER_PING_PERIOD_MS;
        tracker_send_ping(sock);
        multi_log_printf("CV2netD sent PING");
    }
    if (local_net_player && (local_net_player->flags & NPF_SERVER) &&
        (tracker_heartbeat_requested || Heartbeat_due_ms < 0 || now >= Heartbeat_due_ms)) {
        tracker_heartbeat_requested = 0;
        Heartbeat_due_ms = now + TRACKER_HEARTBEAT_PERIOD_MS;
        tracker_send_heartbeat(sock, netgame.name, netgame.mission_name, netgame.title, (int)netgame.type_flags,
                               (int)(short)netgame.server_addr.port, multi_count_players());
        multi_log_printf("CV2NetD sent HeartBeat");
    }
    if (sock.connected) {
        read_tracker_messages(sock);
    }
}
