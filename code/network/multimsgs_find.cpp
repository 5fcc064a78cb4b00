// Finding games and ping: the query and its reply, the mission description
// on request, the standalone server's mission and campaign lists for its
// host, and the ping and pong handlers.
//
// Queries, replies, descriptions, pings and pongs pass between machines that
// are not connected to each other, so they go straight to the socket layer;
// the lists use the reliable buffers of a connected host and server.
#include "network/multimsgs.h"

#include "gamesequence/gamesequence.h"
#include "globalincs/gamemode.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_options.h"
#include "network/multi_ping.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "network/stand_server.h"
#include "network/tsnet.h"
#include "network/tsnet_reliable.h"
#include "playerman/player.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#define GAME_INFO_REPLY 0xE1
#define GAME_QUERY 0xE2
#define GAME_INFO 0xE8
#define GAME_LIST_REQUEST 0xB5
#define GAME_LIST_REPLY 0xB6
#define PONG 0xD6

// The two version bytes of a game info reply; other versions never list.
#define GAME_INFO_VERSION 46
// The longest mission description a GAME_INFO reply carries.
#define GAME_INFO_DESCRIPTION_MAX 502
// Room of the received description, terminator included.
#define GAME_INFO_DESCRIPTION_ROOM 514

#define GAME_INFO_REQUEST 0
#define GAME_INFO_ANSWER 1

#define GAME_LIST_MISSIONS 1
#define GAME_LIST_CAMPAIGNS 2
#define GAME_LIST_ENTRY 0
#define GAME_LIST_END 1

// The sender of the packet in front of a handler, as a sendable address.
static net_addr multi_find_sender(const packet_header_info *hinfo)
{
    net_addr addr;
    multi_fill_net_address(&addr, hinfo->addr, hinfo->net_id, hinfo->port);
    return addr;
}

static bool multi_find_addr_is_zero(const net_addr *addr)
{
    static const ubyte zero[4] = {};
    return std::memcmp(addr->addr, zero, 4) == 0;
}

// Whether the address is this machine's own (a broadcast comes back to it).
static bool multi_find_is_own_address(const net_addr *addr)
{
    const net_addr *own = tsnet_own_address();
    if (own && !multi_find_addr_is_zero(own) && tsnet_addr_equal(own, addr)) {
        return true;
    }
    return local_net_player && !multi_find_addr_is_zero(&local_net_player->addr) &&
           tsnet_addr_equal(&local_net_player->addr, addr);
}

// ---------------------------------------------------------------------------
// Queries and replies.

void send_game_query(const net_addr *addr)
{
    if (!addr) {
        return;
    }
    ubyte data[PACKET_HEADER_LENGTH];
    packet_writer w(data, sizeof(data));
    w.put_header(GAME_QUERY);
    tsnet_send(addr, data, w.length());
}

void broadcast_game_query()
{
    if (Multi_join_server_list) {
        const server_item *item = Multi_join_server_list;
        do {
            send_game_query(&item->server_addr);
            item = item->next;
        } while (item && item != Multi_join_server_list);
    }
    if (Player && (Player->multi_local_options[0] & LOCAL_OPTION_BROADCAST)) {
        ubyte data[PACKET_HEADER_LENGTH];
        packet_writer w(data, sizeof(data));
        w.put_header(GAME_QUERY);
        // Machines of one local network share the game port.
        net_addr to = {};
        to.type = NET_TCP;
        const net_addr *own = tsnet_own_address();
        to.port = own && own->port ? own->port : (ushort)TSNET_DEFAULT_PORT;
        tsnet_broadcast(&to, data, w.length());
    }
}

void process_game_query(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    multi_packet_done(r, hinfo);
    const net_addr from = multi_find_sender(hinfo);
    if (multi_find_is_own_address(&from) || !multi_is_server()) {
        return;
    }
    // A game being set up, or without a mission chosen, stays silent. A
    // fresh standalone server has cleared its netgame (mission player count
    // 0), so it answers in the forming state and hosts can find it.
    if (netgame.state == 0 || netgame.state == NETGAME_STATE_STD_HOST_SETUP ||
        netgame.state == NETGAME_STATE_HOST_SETUP || netgame.max_players == -1) {
        return;
    }
    send_game_info_reply(&from);
}

ushort multi_game_info_flags()
{
    ushort flags;
    if (netgame.type_flags & NG_TYPE_TEAM) {
        flags = 0x2;
    } else if (netgame.type_flags & NG_TYPE_DOGFIGHT) {
        flags = 0x4;
    } else {
        flags = 0x1;
    }
    switch (netgame.state) {
    case NETGAME_STATE_FORMING:
        flags |= 0x8;
        break;
    case NETGAME_STATE_BRIEFING:
    case NETGAME_STATE_MISSION_SYNC:
    case NETGAME_STATE_HOST_SETUP:
        flags |= 0x10;
        break;
    case NETGAME_STATE_DEBRIEF:
    case NETGAME_STATE_ENDGAME:
        flags |= 0x20;
        break;
    case NETGAME_STATE_PAUSED:
        flags |= 0x40;
        break;
    case NETGAME_STATE_IN_MISSION:
        flags |= 0x80;
        break;
    default:
        break;
    }
    const bool standalone = game_is_standalone();
    if (netgame.mode == NETGAME_MODE_PASSWORD ||
        (standalone && multi_count_players() == 0 && network_settings.server_password[0])) {
        flags |= 0x100;
    }
    if (standalone) {
        flags |= 0x200;
    }
    if (netgame.campaign_mode == 1) {
        flags |= 0x400;
    }
    const int speed = Multi_connection_speed >= 0 && Multi_connection_speed <= 4 ? Multi_connection_speed : 0;
    flags |= (ushort)(speed << 12);
    return flags;
}

void send_game_info_reply(const net_addr *addr)
{
    if (!addr) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(GAME_INFO_REPLY);
    w.put_ubyte(GAME_INFO_VERSION);
    w.put_ubyte(GAME_INFO_VERSION);
    w.put_string(netgame.name);
    w.put_string(netgame.mission_name);
    w.put_string(netgame.title);
    w.put_ubyte((ubyte)multi_count_players());
    w.put_ushort(multi_game_info_flags());
    if (!w.failed()) {
        tsnet_send(addr, data, w.length());
    }
}

void process_game_info_reply(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    join_game_entry game;
    const int version = r.get_ubyte();
    r.get_ubyte();
    r.get_string(game.name, sizeof(game.name));
    r.get_string(game.mission_name, sizeof(game.mission_name));
    r.get_string(game.title, sizeof(game.title));
    game.num_players = r.get_ubyte();
    game.flags = r.get_ushort();
    multi_packet_done(r, hinfo);
    if (r.failed() || version != GAME_INFO_VERSION) {
        return;
    }
    game.server_addr = multi_find_sender(hinfo);
    multi_join_list_update_game(&game);
}

// ---------------------------------------------------------------------------
// Mission descriptions.

void send_game_info(const net_addr *addr, int sub_code)
{
    if (!addr) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(GAME_INFO);
    w.put_ubyte((ubyte)sub_code);
    if (sub_code == GAME_INFO_ANSWER) {
        // The mission info holds the last header read (a list built for the
        // host reads them all): until a mission is chosen there is none to
        // describe.
        char text[GAME_INFO_DESCRIPTION_MAX + 1] = {};
        if (netgame.mission_name[0]) {
            std::memcpy(text, Mission_info.description,
                        std::min(std::strlen(Mission_info.description), (size_t)GAME_INFO_DESCRIPTION_MAX));
        }
        text[GAME_INFO_DESCRIPTION_MAX] = '\0';
        w.put_string(text);
    }
    if (!w.failed()) {
        tsnet_send(addr, data, w.length());
    }
}

void process_game_info(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int sub_code = r.get_ubyte();
    char text[GAME_INFO_DESCRIPTION_ROOM] = {};
    if (sub_code == GAME_INFO_ANSWER) {
        r.get_string(text, sizeof(text));
    }
    multi_packet_done(r, hinfo);
    if (r.failed()) {
        return;
    }
    if (sub_code == GAME_INFO_ANSWER) {
        const int state = gameseq_get_state();
        if (state == GS_STATE_MULTI_JOIN_GAME || state == GS_STATE_MULTI_HOST_SETUP ||
            state == GS_STATE_MULTI_CLIENT_SETUP) {
            multi_common_set_text(text, 0);
        }
    } else if (sub_code == GAME_INFO_REQUEST && multi_is_server()) {
        const net_addr from = multi_find_sender(hinfo);
        send_game_info(&from, GAME_INFO_ANSWER);
    }
}

// ---------------------------------------------------------------------------
// The standalone server's lists for its host.

void send_game_list_request()
{
    if (!local_net_player) {
        return;
    }
    ubyte data[PACKET_HEADER_LENGTH];
    packet_writer w(data, sizeof(data));
    w.put_header(GAME_LIST_REQUEST);
    multi_send_reliable(local_net_player, data, w.length());
}

void process_game_list_request(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    multi_packet_done(r, hinfo);
    const int index = hinfo->id < 0 ? -1 : multi_player_index_by_id(hinfo->id);
    if (index >= 0 && multi_is_server()) {
        send_game_list_reply(&net_players[index]);
    }
}

// Writes one list entry behind its marker.
static void multi_game_list_put_entry(packet_writer *w, const multi_create_info &entry, int kind)
{
    w->put_ubyte(GAME_LIST_ENTRY);
    w->put_string(entry.filename);
    w->put_string(entry.name);
    w->put_int(entry.flags);
    w->put_ubyte(entry.max_players);
    if (kind == GAME_LIST_MISSIONS) {
        w->put_int(entry.respawn);
        w->put_ubyte(entry.valid_status);
    }
}

// Sends one list as packets of its kind, each closed by its end marker. An
// entry goes in only with room left for the end marker behind it; otherwise
// the packet is closed and sent and the entry starts the next one.
static void multi_game_list_send(net_player *pl, const multi_create_info *list, int count, int kind)
{
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(GAME_LIST_REPLY);
    w.put_ubyte((ubyte)kind);
    int entries = 0;
    for (int i = 0; i < count; i++) {
        ubyte entry[MAX_PACKET_SIZE];
        packet_writer e(entry, sizeof(entry));
        multi_game_list_put_entry(&e, list[i], kind);
        if (e.failed()) {
            continue;
        }
        if (entries > 0 && w.length() + e.length() + 1 > MAX_PACKET_SIZE) {
            w.put_ubyte(GAME_LIST_END);
            multi_send_reliable(pl, data, w.length());
            w = packet_writer(data, sizeof(data));
            w.put_header(GAME_LIST_REPLY);
            w.put_ubyte((ubyte)kind);
            entries = 0;
        }
        w.put_bytes(entry, e.length());
        entries++;
    }
    w.put_ubyte(GAME_LIST_END);
    if (!w.failed()) {
        multi_send_reliable(pl, data, w.length());
    }
}

void send_game_list_reply(net_player *pl)
{
    if (!pl) {
        return;
    }
    multi_game_list_send(pl, Multi_create_mission_list, Multi_create_mission_count, GAME_LIST_MISSIONS);
    multi_game_list_send(pl, Multi_create_campaign_list, Multi_create_campaign_count, GAME_LIST_CAMPAIGNS);
}

// A file name of at most 31 characters with that extension and no folder.
static bool multi_game_list_name_ok(const char *name, const char *ext)
{
    const size_t len = std::strlen(name);
    const size_t ext_len = std::strlen(ext);
    if (len <= ext_len || len > MULTI_CREATE_NAME_LEN || strcasecmp(name + len - ext_len, ext) != 0) {
        return false;
    }
    return name[0] != '.' && std::strpbrk(name, "/\\:") == nullptr;
}

void process_game_list_reply(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int kind = r.get_ubyte();
    if (kind != GAME_LIST_MISSIONS && kind != GAME_LIST_CAMPAIGNS) {
        r.check_index(0, 0);
    }
    multi_create_info *list = kind == GAME_LIST_MISSIONS ? Multi_create_mission_list : Multi_create_campaign_list;
    int *count = kind == GAME_LIST_MISSIONS ? &Multi_create_mission_count : &Multi_create_campaign_count;
    std::vector<multi_create_info> entries;
    while (!r.failed()) {
        const int marker = r.get_ubyte();
        if (marker != GAME_LIST_ENTRY) {
            break;
        }
        multi_create_info entry;
        char filename[MAX_PACKET_SIZE];
        r.get_string(filename, sizeof(filename));
        r.get_string(entry.name, sizeof(entry.name));
        entry.flags = r.get_int();
        entry.max_players = r.get_ubyte();
        if (kind == GAME_LIST_MISSIONS) {
            entry.respawn = r.get_int();
            entry.valid_status = r.get_ubyte();
        }
        // The name comes back to the server as the file to play: only a bare
        // name of the list's kind that fits the entry is taken.
        const bool name_ok = multi_game_list_name_ok(filename, kind == GAME_LIST_MISSIONS ? ".cv2" : ".cc2");
        if (name_ok) {
            std::snprintf(entry.filename, sizeof(entry.filename), "%s", filename);
        }
        if (!r.failed() && name_ok) {
            entries.push_back(entry);
        }
    }
    multi_packet_done(r, hinfo);
    // The lists are the host's, sent by its standalone server: a server
    // (whose own lists they would replace) or another sender is not heard.
    const net_addr from = multi_find_sender(hinfo);
    if (r.failed() || multi_is_server() || !tsnet_addr_equal(&from, &netgame.server_addr)) {
        return;
    }
    // Entries past the list's room are dropped.
    for (const multi_create_info &entry : entries) {
        if (*count < MULTI_CREATE_MAX_LIST_ITEMS) {
            list[(*count)++] = entry;
        }
    }
    multi_create_set_mode(-1);
}

// ---------------------------------------------------------------------------
// Ping and pong.

void process_ping(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    multi_packet_done(r, hinfo);
    const net_addr from = multi_find_sender(hinfo);
    ubyte data[PACKET_HEADER_LENGTH];
    packet_writer w(data, sizeof(data));
    w.put_header(PONG);
    tsnet_send(&from, data, w.length());
}

void process_pong(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    multi_packet_done(r, hinfo);
    if (local_net_player && (local_net_player->flags & NPF_CONNECTED)) {
        const int index = hinfo->id < 0 ? -1 : multi_player_index_by_id(hinfo->id);
        if (index < 0) {
            return;
        }
        net_player &np = net_players[index];
        multi_ping_record_pong(&np.ping);
        if (game_is_standalone()) {
            standalone_update_player_ping(&np);
        }
        // The pong shows the peer is there: its reliable link is alive too.
        // A client holds one reliable link, the one to its server.
        int socket = np.reliable_socket;
        if (!multi_is_server()) {
            socket = (np.flags & NPF_SERVER) ? local_net_player->reliable_socket : -1;
        }
        if (socket > 0) {
            nw_RefreshReceiveTime(socket);
        }
    } else if (gameseq_get_state() == GS_STATE_MULTI_JOIN_GAME) {
        const net_addr from = multi_find_sender(hinfo);
        multi_join_record_pong(&from);
    }
}
