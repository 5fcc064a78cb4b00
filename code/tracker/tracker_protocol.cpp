// The tracker's messages and the requests that wait for their replies.
//
// Every message is built field by field, little-endian, in a zeroed buffer.
// A request drains stale input, sends once and reads until its own reply is
// whole or its deadline passes; messages of other ids are skipped by their
// known sizes, and one that cannot be framed is dropped with what was kept
// of it. A counted reply whose head announces a count no reply can hold
// fails at once: nothing is ever sized from it.

#include "tracker/tracker.h"
#include "tracker/tracker_stream.h"

#include "network/multi_log.h"
#include "network/net_clock.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "stats/scoring.h"

#include <climits>
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <vector>

TCP_Socket tracker_socket;
int tracker_heartbeat_requested = 0;

int64_t tracker_now_ms()
{
    return net_clock_get()->milliseconds();
}

namespace {

// Message sizes, client to tracker.
const int GET_SERVER_LIST_SIZE = 12;
const int HEARTBEAT_SIZE = 212;
const int LOGIN_SIZE = 136;
const int GET_LIST_SIZE = 4;
const int MISSION_CHECK_SIZE = 68;
const int GET_BANLIST_SIZE = 8;
const int PILOT_UPDATE_SIZE = 9636;
const int GET_PILOT_SIZE = 76;
// Tracker to client.
const int LOGIN_REPLY_SIZE = 16;
const int SHORT_REPLY_SIZE = 8;
const int SERVER_RECORD_SIZE = 228;
const int FILE_ENTRY_SIZE = 64;
const int BAN_ENTRY_SIZE = 16;
const int PILOT_HEAD_SIZE = 72;
const int KILL_ENTRY_SIZE = 72;

// The statistics block of the pilot data (at 8) and of the update (at 140).
const int STATS_SCORE = 0;
const int STATS_MISSIONS = 4;
const int STATS_FLIGHT_TIME = 8;
const int STATS_LAST_FLOWN = 12;
const int STATS_KILLS = 16;
const int STATS_ASSISTS = 20;
const int STATS_FRIENDLY_KILLS = 24;
const int STATS_P_FIRED = 28;
const int STATS_P_HITS = 32;
const int STATS_P_FRIENDLY_HITS = 36;
const int STATS_S_FIRED = 40;
const int STATS_S_HITS = 44;
const int STATS_S_FRIENDLY_HITS = 48;
const int STATS_KILL_ENTRIES = 52;
const int STATS_RANK = 56;
const int STATS_MEDALS = 60;
const int STATS_ENTRIES = 64;
const int KILL_NAME_LEN = 68;
const int UPDATE_NAME_CHARS = 32;

// Results of framing the message at the start of the kept bytes.
const int64_t FRAME_NEED_MORE = 0;
const int64_t FRAME_UNKNOWN = -1;
const int64_t FRAME_BAD_COUNT = -2;

// The whole size of the message the kept bytes start with; FRAME_NEED_MORE
// with *need set when its head is not all there, FRAME_UNKNOWN for an id no
// tracker message has, FRAME_BAD_COUNT for a negative count.
int64_t frame_size(const ubyte *buf, int have, int *need)
{
    *need = SHORT_REPLY_SIZE;
    if (have < SHORT_REPLY_SIZE) {
        return FRAME_NEED_MORE;
    }
    const int id = tracker_get_int32(buf, 0);
    switch (id) {
    case TRACKER_MSG_LOGIN_REPLY:
        return LOGIN_REPLY_SIZE;
    case TRACKER_MSG_PILOT_UPDATE_REPLY:
    case TRACKER_MSG_PING:
    case TRACKER_MSG_PONG:
    case TRACKER_MSG_MISSION_CHECK_REPLY:
        return SHORT_REPLY_SIZE;
    case TRACKER_MSG_WALL:
        return TRACKER_WALL_SIZE;
    case TRACKER_MSG_MISSION_LIST:
    case TRACKER_MSG_TABLE_LIST:
    case TRACKER_MSG_BANLIST: {
        const int64_t n = tracker_get_int32(buf, 4);
        if (n < 0) {
            return FRAME_BAD_COUNT;
        }
        return 8 + n * (id == TRACKER_MSG_BANLIST ? BAN_ENTRY_SIZE : FILE_ENTRY_SIZE);
    }
    case TRACKER_MSG_PILOT_DATA: {
        if (tracker_get_int32(buf, 4) != 0) {
            return SHORT_REPLY_SIZE;
        }
        *need = PILOT_HEAD_SIZE;
        if (have < PILOT_HEAD_SIZE) {
            return FRAME_NEED_MORE;
        }
        const int64_t k = tracker_get_int32(buf, 8 + STATS_KILL_ENTRIES);
        const int64_t m = tracker_get_int32(buf, 8 + STATS_MEDALS);
        if (k < 0 || m < 0) {
            return FRAME_BAD_COUNT;
        }
        return PILOT_HEAD_SIZE + KILL_ENTRY_SIZE * k + 4 * m;
    }
    default:
        return FRAME_UNKNOWN;
    }
}

// Waits up to 1 ms for data, so that a request does not spin a core.
void wait_a_little(TCP_Socket &sock)
{
    if (!sock.DataWaiting()) {
        poll(nullptr, 0, 1);
    }
}

int64_t deadline_after(int timeout_s)
{
    return tracker_now_ms() + (int64_t)timeout_s * 1000;
}

bool past(int64_t deadline)
{
    return tracker_now_ms() > deadline;
}

// Reads until the kept bytes start with the head of a message of the
// awaited id, skipping whole messages of other ids and dropping what cannot
// be framed. The size the head announces (at least 8), 0 when the deadline
// passed or the link went first, FRAME_BAD_COUNT for a negative count.
int64_t wait_for_head(TCP_Socket &sock, int awaited, int64_t deadline)
{
    while (sock.connected && !past(deadline)) {
        int need = 0;
        const int64_t size = frame_size(tracker_stream::data(sock), tracker_stream::kept(sock), &need);
        if (size == FRAME_NEED_MORE) {
            if (tracker_stream::fill_to(sock, need) == 0) {
                wait_a_little(sock);
            }
            continue;
        }
        const int id = tracker_get_int32(tracker_stream::data(sock), 0);
        if (id == awaited) {
            return size;
        }
        if (size < SHORT_REPLY_SIZE || size > TRACKER_REPLY_MAX) {
            // Without a size there is no telling where the next message
            // starts: what was kept of this one goes.
            tracker_stream::drop(sock);
            continue;
        }
        if (tracker_stream::kept(sock) >= size) {
            tracker_stream::consume(sock, (int)size);
        } else if (tracker_stream::fill_to(sock, (int)size) == 0) {
            wait_a_little(sock);
        }
    }
    return 0;
}

// Reads the rest of a reply of size bytes whose head is kept; true when it
// is whole before the deadline. more, when set, logs each read.
bool complete_reply(TCP_Socket &sock, int size, int64_t deadline, const char *more)
{
    while (tracker_stream::kept(sock) < size && sock.connected && !past(deadline)) {
        const int got = tracker_stream::fill_to(sock, size);
        if (got > 0 && more) {
            multi_log_printf(more, (uint)got);
        } else if (got == 0) {
            wait_a_little(sock);
        }
    }
    return tracker_stream::kept(sock) >= size;
}

// A fixed-size reply of the awaited id, whole at the start of the kept
// bytes; false at the deadline or when the link went.
bool wait_fixed_reply(TCP_Socket &sock, int awaited, int64_t deadline)
{
    const int64_t size = wait_for_head(sock, awaited, deadline);
    return size > 0 && complete_reply(sock, (int)size, deadline, nullptr);
}

// The log texts and limits of one counted reply.
struct counted_kind {
    int id;
    int max_entries;      // of a list; 0 for the pilot data
    const char *pre;      // "%d %d": announced size, bytes so far
    const char *more;     // "%u": bytes of a further read
    const char *post;     // "%u %u"
    const char *timeout;
};

const counted_kind BANLIST_KIND = {TRACKER_MSG_BANLIST, TRACKER_MAX_BAN_MASKS,
                                   "Precompletion Table Get: CheckSize = %d, recvsize = %d",
                                   "Banlist Completetion: Got Additional %u bytes",
                                   "PostCompletion Banlist Get: CheckSize = %u, recvsize = %u",
                                   "Banlist Transfer completetion timed out"};
const counted_kind TABLES_KIND = {TRACKER_MSG_TABLE_LIST, TRACKER_MAX_LIST_ENTRIES,
                                  "Precompletion Table Get: CheckSize = %d, recvsize = %d",
                                  "Tables Completetion: Got Additional %u bytes",
                                  "PostCompletion Tables Get: CheckSize = %u, recvsize = %u",
                                  "Tables Transfer completetion timed out"};
const counted_kind MISSIONS_KIND = {TRACKER_MSG_MISSION_LIST, TRACKER_MAX_LIST_ENTRIES,
                                    "Precompletion Missions Get: CheckSize = %d, recvsize = %d",
                                    "Missions Completetion: Got Additional %u bytes",
                                    "PostCompletion Missions Get: CheckSize = %u, recvsize = %u",
                                    "Missions Transfer completetion timed out"};
const counted_kind PILOT_KIND = {TRACKER_MSG_PILOT_DATA, 0,
                                 "Precompletion Pilot Update: CheckSize = %d, recvsize = %d",
                                 "Tables Completetion: Got Additional %u bytes",
                                 "PostCompletion Tables Get: CheckSize = %u, recvsize = %u",
                                 "Pilot Update completetion timed out"};

// The size a counted head announces, negative counts included (for the
// log only).
int64_t announced_size(const ubyte *head)
{
    const int id = tracker_get_int32(head, 0);
    if (id == TRACKER_MSG_PILOT_DATA) {
        return PILOT_HEAD_SIZE + KILL_ENTRY_SIZE * (int64_t)tracker_get_int32(head, 8 + STATS_KILL_ENTRIES) +
               4 * (int64_t)tracker_get_int32(head, 8 + STATS_MEDALS);
    }
    return 8 + (int64_t)tracker_get_int32(head, 4) * (id == TRACKER_MSG_BANLIST ? BAN_ENTRY_SIZE : FILE_ENTRY_SIZE);
}

int clamp_to_int(int64_t v)
{
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : (int)v);
}

// Waits for a counted reply; its size when it is whole at the start of the
// kept bytes, else 0 (time-out, link gone, or a count beyond the limits,
// which is decided as soon as the head is there).
int wait_counted_reply(TCP_Socket &sock, const counted_kind &kind, int64_t deadline)
{
    int64_t size = wait_for_head(sock, kind.id, deadline);
    bool possible = true;
    if (size == 0) {
        // No head came: the size of an empty reply, as a zeroed head gives.
        size = kind.id == TRACKER_MSG_PILOT_DATA ? PILOT_HEAD_SIZE : 8;
    } else if (size == FRAME_BAD_COUNT) {
        size = announced_size(tracker_stream::data(sock));
        possible = false;
    } else if (size > TRACKER_REPLY_MAX) {
        possible = false;
    } else if (kind.max_entries > 0 && tracker_get_int32(tracker_stream::data(sock), 4) > kind.max_entries) {
        possible = false;
    }
    multi_log_printf(kind.pre, clamp_to_int(size), tracker_stream::kept(sock));
    bool whole = false;
    if (possible && tracker_stream::kept(sock) > 0) {
        whole = complete_reply(sock, (int)size, deadline, kind.more);
    }
    multi_log_printf(kind.post, (uint)clamp_to_int(size), (uint)tracker_stream::kept(sock));
    if (!whole) {
        multi_log_printf("%s", kind.timeout);
        tracker_stream::drop(sock);
        return 0;
    }
    return (int)size;
}

// Drains stale input and sends the message once; false when the send failed.
bool send_request(TCP_Socket &sock, const ubyte *msg, int size)
{
    sock.DiscardPending();
    return sock.Send(msg, size, 0) != -1;
}

// A list reply whole at the start of the kept bytes, copied into a new
// array of exactly its entries.
tracker_file_entry *take_file_list(TCP_Socket &sock, int *count, bool log_entries)
{
    const ubyte *buf = tracker_stream::data(sock);
    const int n = tracker_get_int32(buf, 4);
    tracker_file_entry *list = new tracker_file_entry[n];
    for (int i = 0; i < n; i++) {
        const int at = 8 + i * FILE_ENTRY_SIZE;
        tracker_get_text(buf, at, 60, list[i].name);
        list[i].checksum = (uint)tracker_get_int32(buf, at + 60);
        if (log_entries) {
            multi_log_printf("Tables[%u] = { \"%s\", %u}", (uint)i, list[i].name, list[i].checksum);
        }
    }
    *count = n;
    return list;
}

tracker_file_entry *get_file_list(int *count, TCP_Socket &sock, int timeout_s, int request_id,
                                  const counted_kind &kind)
{
    *count = 0;
    ubyte msg[GET_LIST_SIZE] = {};
    tracker_put_int32(msg, 0, request_id);
    if (!send_request(sock, msg, sizeof(msg))) {
        return nullptr;
    }
    const int size = wait_counted_reply(sock, kind, deadline_after(timeout_s));
    if (size == 0) {
        return nullptr;
    }
    tracker_file_entry *list = take_file_list(sock, count, kind.id == TRACKER_MSG_MISSION_LIST);
    tracker_stream::consume(sock, size);
    return list;
}

int rank_in_range(int rank)
{
    return rank >= 0 && rank < NUM_RANKS ? rank : 0;
}

// The statistics of a pilot data reply into the scoring record: kill
// entries and medals beyond the reply's counts are 0. block is null for a
// reply without one (every field 0).
void copy_pilot_stats(scoring_record *s, const ubyte *block)
{
    static const ubyte none[STATS_ENTRIES] = {};
    const ubyte *b = block ? block : none;
    s->score = tracker_get_int32(b, STATS_SCORE);
    s->missions_flown = tracker_get_int32(b, STATS_MISSIONS);
    s->flight_time = tracker_get_int32(b, STATS_FLIGHT_TIME);
    s->last_flown = tracker_get_int32(b, STATS_LAST_FLOWN);
    s->kill_count = tracker_get_int32(b, STATS_KILLS);
    s->assists = tracker_get_int32(b, STATS_ASSISTS);
    s->friendly_kills = (uint)tracker_get_int32(b, STATS_FRIENDLY_KILLS);
    s->kill_count_valid = s->kill_count - (int)s->friendly_kills;
    s->primary_shots_fired = (uint)tracker_get_int32(b, STATS_P_FIRED);
    s->primary_shots_hit = (uint)tracker_get_int32(b, STATS_P_HITS);
    s->primary_friendly_hits = (uint)tracker_get_int32(b, STATS_P_FRIENDLY_HITS);
    s->secondary_shots_fired = (uint)tracker_get_int32(b, STATS_S_FIRED);
    s->secondary_shots_hit = (uint)tracker_get_int32(b, STATS_S_HITS);
    s->secondary_friendly_hits = (uint)tracker_get_int32(b, STATS_S_FRIENDLY_HITS);
    s->rank = rank_in_range(tracker_get_int32(b, STATS_RANK));
    // The counts were checked against the reply's size when it came.
    const int k = block ? tracker_get_int32(b, STATS_KILL_ENTRIES) : 0;
    const int m = block ? tracker_get_int32(b, STATS_MEDALS) : 0;
    for (int i = 0; i < SCORING_MAX_SHIP_CLASSES; i++) {
        s->kills[i] = i < k ? tracker_get_int32(b, STATS_ENTRIES + i * KILL_ENTRY_SIZE + KILL_NAME_LEN) : 0;
    }
    const int medals_at = STATS_ENTRIES + k * KILL_ENTRY_SIZE;
    for (int j = 0; j < SCORING_MAX_MEDALS; j++) {
        s->medal_counts[j] = j < m ? tracker_get_int32(b, medals_at + j * 4) : 0;
    }
}

// The tracker keeps 32-bit seconds; the record's time is widened to time_t
// and cut back explicitly, so no width is left to chance.
int32_t time_to_wire(time_t t)
{
    return (int32_t)(int64_t)t;
}

}  // namespace

int tracker_login(const char *login, const char *password, TCP_Socket &sock, int timeout_s)
{
    ubyte msg[LOGIN_SIZE] = {};
    tracker_put_int32(msg, 0, TRACKER_MSG_LOGIN);
    tracker_put_text(msg, 4, 65, 64, login);
    tracker_put_text(msg, 69, 65, 64, password);
    if (!send_request(sock, msg, sizeof(msg))) {
        printf("Error Sending Packet\n");
        return -1;
    }
    if (!wait_fixed_reply(sock, TRACKER_MSG_LOGIN_REPLY, deadline_after(timeout_s))) {
        return -1;
    }
    const ubyte *reply = tracker_stream::data(sock);
    const int accepted = reply[4];
    const int session = tracker_get_int32(reply, 8);
    tracker_stream::consume(sock, LOGIN_REPLY_SIZE);
    return accepted ? session : -1;
}

int GetPlayerData(int session_id, const char *callsign, player *pl, TCP_Socket &sock, bool create, int timeout_s)
{
    ubyte msg[GET_PILOT_SIZE] = {};
    tracker_put_int32(msg, 0, TRACKER_MSG_GET_PILOT);
    tracker_put_int32(msg, 4, session_id);
    tracker_put_text(msg, 8, 65, 64, callsign);
    msg[73] = create ? 1 : 0;
    if (!send_request(sock, msg, sizeof(msg))) {
        return -1;
    }
    const int size = wait_counted_reply(sock, PILOT_KIND, deadline_after(timeout_s));
    if (size == 0) {
        return -1;
    }
    const ubyte *reply = tracker_stream::data(sock);
    const int status = tracker_get_int32(reply, 4);
    if ((status == TRACKER_PILOT_DATA_FOUND || status == TRACKER_PILOT_DATA_CREATED) && pl) {
        copy_pilot_stats(&pl->stats, size > SHORT_REPLY_SIZE ? reply + 8 : nullptr);
    }
    tracker_stream::consume(sock, size);
    return status;
}

int tracker_send_pilot_update(int session_id, const char *callsign, const char *login, const player *pl,
                              TCP_Socket &sock, int timeout_s)
{
    if (!pl) {
        return -1;
    }
    std::vector<ubyte> msg(PILOT_UPDATE_SIZE, 0);
    ubyte *m = msg.data();
    tracker_put_int32(m, 0, TRACKER_MSG_PILOT_UPDATE);
    tracker_put_int32(m, 4, session_id);
    tracker_put_text(m, 8, 65, 65, callsign);
    tracker_put_text(m, 73, 65, 65, login);

    const scoring_record &s = pl->stats;
    ubyte *b = m + 140;
    tracker_put_int32(b, STATS_SCORE, s.score);
    tracker_put_int32(b, STATS_MISSIONS, s.missions_flown);
    tracker_put_int32(b, STATS_FLIGHT_TIME, s.flight_time);
    tracker_put_int32(b, STATS_LAST_FLOWN, time_to_wire((time_t)s.last_flown));
    tracker_put_int32(b, STATS_KILLS, s.kill_count);
    tracker_put_int32(b, STATS_ASSISTS, s.assists);
    tracker_put_int32(b, STATS_FRIENDLY_KILLS, s.kill_count - s.kill_count_valid);
    tracker_put_int32(b, STATS_P_FIRED, (int32_t)s.primary_shots_fired);
    tracker_put_int32(b, STATS_P_HITS, (int32_t)s.primary_shots_hit);
    tracker_put_int32(b, STATS_P_FRIENDLY_HITS, (int32_t)s.primary_friendly_hits);
    tracker_put_int32(b, STATS_S_FIRED, (int32_t)s.secondary_shots_fired);
    tracker_put_int32(b, STATS_S_HITS, (int32_t)s.secondary_shots_hit);
    tracker_put_int32(b, STATS_S_FRIENDLY_HITS, (int32_t)s.secondary_friendly_hits);
    tracker_put_int32(b, STATS_KILL_ENTRIES, SCORING_MAX_SHIP_CLASSES);
    tracker_put_int32(b, STATS_RANK, s.rank);
    tracker_put_int32(b, STATS_MEDALS, SCORING_MAX_MEDALS);
    for (int i = 0; i < SCORING_MAX_SHIP_CLASSES; i++) {
        const int at = STATS_ENTRIES + i * KILL_ENTRY_SIZE;
        if (i < Num_ship_classes) {
            tracker_put_text(b, at, KILL_NAME_LEN, UPDATE_NAME_CHARS, Ship_classes[i].name);
            tracker_put_int32(b, at + KILL_NAME_LEN, s.kills[i]);
        }
    }
    const int medals_at = STATS_ENTRIES + SCORING_MAX_SHIP_CLASSES * KILL_ENTRY_SIZE;
    for (int j = 0; j < SCORING_MAX_MEDALS; j++) {
        tracker_put_int32(b, medals_at + j * 4, s.medal_counts[j]);
    }

    if (!send_request(sock, m, PILOT_UPDATE_SIZE)) {
        return -1;
    }
    if (!wait_fixed_reply(sock, TRACKER_MSG_PILOT_UPDATE_REPLY, deadline_after(timeout_s))) {
        return -1;
    }
    const int result = tracker_get_int32(tracker_stream::data(sock), 4);
    tracker_stream::consume(sock, SHORT_REPLY_SIZE);
    return result;
}

int tracker_check_mission(const char *filename, uint checksum, TCP_Socket &sock, int timeout_s)
{
    ubyte msg[MISSION_CHECK_SIZE] = {};
    tracker_put_int32(msg, 0, TRACKER_MSG_MISSION_CHECK);
    tracker_put_text(msg, 4, 60, 60, filename);
    tracker_put_int32(msg, 64, (int32_t)checksum);
    if (!send_request(sock, msg, sizeof(msg))) {
        return -1;
    }
    if (!wait_fixed_reply(sock, TRACKER_MSG_MISSION_CHECK_REPLY, deadline_after(timeout_s))) {
        return -1;
    }
    const int verdict = tracker_get_int32(tracker_stream::data(sock), 4);
    tracker_stream::consume(sock, SHORT_REPLY_SIZE);
    return verdict;
}

tracker_server_record *tracker_get_server_list(int *count, TCP_Socket &sock, int timeout_s)
{
    *count = 0;
    ubyte msg[GET_SERVER_LIST_SIZE] = {};
    tracker_put_int32(msg, 0, TRACKER_MSG_GET_SERVER_LIST);
    tracker_put_int32(msg, 4, -1);
    tracker_put_int32(msg, 8, -1);
    send_request(sock, msg, sizeof(msg));

    const int64_t deadline = deadline_after(timeout_s);
    std::vector<tracker_server_record> records;
    while ((int)records.size() < TRACKER_MAX_SERVERS && sock.connected && !past(deadline)) {
        if (tracker_stream::kept(sock) < SERVER_RECORD_SIZE) {
            if (tracker_stream::fill_to(sock, SERVER_RECORD_SIZE) == 0) {
                wait_a_little(sock);
            }
            continue;
        }
        const ubyte *buf = tracker_stream::data(sock);
        tracker_server_record r;
        tracker_get_text(buf, 4, 65, r.name);
        r.players = tracker_get_int16(buf, 200);
        r.type_flags = tracker_get_int32(buf, 204);
        tracker_get_text(buf, 208, 16, r.address);
        r.port = tracker_get_int32(buf, 224);
        const bool term = buf[4] == 'T' && buf[5] == 'E' && buf[6] == 'R' && buf[7] == 'M' && buf[8] == 0;
        tracker_stream::consume(sock, SERVER_RECORD_SIZE);
        if (term && r.players == 0 && r.type_flags == 0) {
            break;
        }
        records.push_back(r);
    }
    if (records.empty()) {
        return nullptr;
    }
    tracker_server_record *list = new tracker_server_record[records.size()];
    for (size_t i = 0; i < records.size(); i++) {
        list[i] = records[i];
    }
    *count = (int)records.size();
    return list;
}

tracker_file_entry *tracker_get_mission_list(int *count, TCP_Socket &sock, int timeout_s)
{
    return get_file_list(count, sock, timeout_s, TRACKER_MSG_GET_MISSIONS, MISSIONS_KIND);
}

tracker_file_entry *tracker_get_table_list(int *count, TCP_Socket &sock, int timeout_s)
{
    return get_file_list(count, sock, timeout_s, TRACKER_MSG_GET_TABLES, TABLES_KIND);
}

tracker_ban_mask *tracker_get_banlist(int *count, TCP_Socket &sock, int timeout_s)
{
    *count = 0;
    ubyte msg[GET_BANLIST_SIZE] = {};
    tracker_put_int32(msg, 0, TRACKER_MSG_GET_BANLIST);
    if (!send_request(sock, msg, sizeof(msg))) {
        return nullptr;
    }
    const int size = wait_counted_reply(sock, BANLIST_KIND, deadline_after(timeout_s));
    if (size == 0) {
        return nullptr;
    }
    const ubyte *buf = tracker_stream::data(sock);
    const int n = tracker_get_int32(buf, 4);
    tracker_ban_mask *list = new tracker_ban_mask[n];
    for (int i = 0; i < n; i++) {
        tracker_get_text(buf, 8 + i * BAN_ENTRY_SIZE, BAN_ENTRY_SIZE, list[i].mask);
    }
    *count = n;
    tracker_stream::consume(sock, size);
    return list;
}

int tracker_send_heartbeat(TCP_Socket &sock, const char *game_name, const char *mission_file,
                           const char *mission_title, int type_flags, int game_port, int player_count)
{
    sock.DiscardPending();
    ubyte msg[HEARTBEAT_SIZE] = {};
    tracker_put_int32(msg, 0, TRACKER_MSG_HEARTBEAT);
    tracker_put_text(msg, 4, 65, 64, game_name);
    tracker_put_text(msg, 69, 65, 64, mission_file);
    tracker_put_text(msg, 134, 65, 64, mission_title);
    tracker_put_int16(msg, 200, (int16_t)player_count);
    tracker_put_int32(msg, 204, type_flags);
    tracker_put_int32(msg, 208, game_port);
    return sock.Send(msg, sizeof(msg), 0);
}

void tracker_send_ping(TCP_Socket &sock)
{
    sock.DiscardPending();
    ubyte msg[TRACKER_PING_SIZE] = {};
    tracker_put_int32(msg, 0, TRACKER_MSG_PING);
    // The tracker only echoes it: a monotonic count, cut to 32 bits.
    tracker_put_int32(msg, 4, (int32_t)(uint32_t)tracker_now_ms());
    sock.Send(msg, sizeof(msg), 0);
}

int tracker_send_pong(TCP_Socket &sock, int value)
{
    ubyte msg[TRACKER_PING_SIZE] = {};
    tracker_put_int32(msg, 0, TRACKER_MSG_PONG);
    tracker_put_int32(msg, 4, value);
    return sock.Send(msg, sizeof(msg), 0);
}
