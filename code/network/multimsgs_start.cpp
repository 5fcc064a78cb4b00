// The mission start packets: from the host's choice of mission to the jump
// into it. The server drives the road from the mission sync screen; each
// handler moves this machine's own state on and reports it. On a
// standalone server the host is a client: the server forwards the loadout
// requests to it, asks it for what only it settles, and relays its answers.
//
// A client takes the server's packets only from its server (the walk's
// direction rule). A server takes the host's decisions only from the host,
// and a change request's requester from the packet's sender.

#include "network/multimsgs.h"
#include "network/multimsgs_start.h"

#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "globalincs/gamemode.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "missionui/missionweaponchoice.h"
#include "network/multi.h"
#include "network/multi_campaign.h"
#include "network/multi_endgame.h"
#include "network/multi_ingame.h"
#include "network/multi_log.h"
#include "network/multi_packet.h"
#include "network/multiteamselect.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "ship/ets.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cstring>

#define PLAYER_SHIP_ASSIGNMENT 0x01
#define SHIP_FLAGS_SYNC 0x02
#define LOAD_MISSION_NOW 0x08
#define JUMP_INTO_GAME 0x0A
#define START_GAME_INFO 0x11
#define WSS_CHANGE_REQUEST 0x15
#define WSS_UPDATE 0x16
#define POST_SYNC_DATA 0x20
#define WSS_SLOTS_DATA 0x22

// Records of PLAYER_SHIP_ASSIGNMENT: each opened by RECORD_OPEN, the list
// closed by RECORD_END.
#define RECORD_OPEN 0xFF
#define RECORD_END 0x00

// A byte that stands for none (-1) in classes and current banks.
#define BYTE_NONE 0xFF

// WSS_UPDATE: the team byte with this bit set carries one piece of a block
// too long for one packet: the block's whole length, the piece's offset in
// it and the piece's length, then the piece.
#define WSS_PIECE 0x80
#define WSS_WHOLE_HEAD (PACKET_HEADER_LENGTH + 1 + 4)
#define WSS_PIECE_HEAD (PACKET_HEADER_LENGTH + 1 + 4 + 4 + 4)

// POST_SYNC_DATA record flags.
#define PSD_PRIMARIES_LINKED 0x1
#define PSD_DUAL_FIRE 0x2
#define PSD_PLAYER_SHIP 0x4
// Banks a settings record carries.
#define PSD_PRIMARY_BANKS 2
#define PSD_SECONDARY_BANKS 3
// Ships removed at the post-briefing sync: 2 teams of 12 slots.
#define MAX_REMOVED_SHIPS (MULTI_TEAM_COUNT * MAX_WSS_SLOTS)

// Loadout request modes.
#define WSS_REQUEST_WEAPON 1
#define WSS_REQUEST_TEAM_SELECT 2

#define MISSION_EXTENSION ".cv2"
#define CAMPAIGN_EXTENSION ".cc2"

namespace {

// A loadout block being joined from its pieces, per team.
struct block_assembly {
    int sender = -1;  // net-player index, -1 none under way
    int total = 0;
    int received = 0;
    ubyte bytes[LOADOUT_BLOCK_MAX_BYTES];
};
block_assembly Assembly[MULTI_TEAM_COUNT];

// The removed ships the last POST_SYNC_DATA named that existed here, by
// network signature: a standalone server relays them.
ushort Removed_ships[MAX_REMOVED_SHIPS];
int Removed_ship_count = 0;

int index_of(const net_player *np)
{
    return np ? (int)(np - net_players) : -1;
}

bool local_is_host()
{
    return local_net_player && (local_net_player->flags & NPF_HOST);
}

// The host under a standalone server: a client with the host's say.
bool local_is_host_client()
{
    return local_is_host() && !multi_is_server();
}

bool local_is_standalone_server()
{
    return game_is_standalone() && multi_is_server();
}

// The connected sender of a packet, null when unknown.
net_player *sender_of(const packet_header_info *hinfo)
{
    const int index = hinfo->id < 0 ? -1 : multi_player_index_by_id(hinfo->id);
    return index < 0 ? nullptr : &net_players[index];
}

bool is_host(const net_player *np)
{
    return np && (np->flags & NPF_HOST);
}

void set_own_state(int state)
{
    if (local_net_player) {
        local_net_player->state = state;
        send_netplayer_update(nullptr);
    }
}

// To one player, or from the server to every eligible player.
void send_to(net_player *target, const ubyte *data, int length)
{
    if (target) {
        multi_send_reliable(target, data, length);
    } else {
        multi_broadcast_reliable(data, length, nullptr);
    }
}

// The ship object with that signature, null when none (or not a ship).
object *ship_object_by_netsig(ushort netsig)
{
    object *obj = multi_object_by_netsig(netsig);
    return ship_of_object(obj) ? obj : nullptr;
}

// The text cut to a field of room bytes, terminator included.
void copy_name(char *field, int room, const char *text)
{
    size_t length = std::strlen(text);
    if (length > (size_t)room - 1) {
        length = (size_t)room - 1;
    }
    std::memcpy(field, text, length);
    field[length] = '\0';
}

// A name from the packet, or the empty name when it may not become a file
// name (the mission then fails to load).
const char *acceptable_or_empty(const char *name, const char *extension, const char *what)
{
    if (multi_file_name_acceptable(name, extension, MULTI_START_NAME_MAX)) {
        return name;
    }
    multi_log_printf("The %s name \"%s\" is not a bare %s file name", what, name, extension);
    return "";
}

// Points the loadout screens at a team for the scope, then back at the
// local player's team (or at nothing, when no screen had them).
class team_pointers_scope {
public:
    explicit team_pointers_scope(int team) : had_pointers_(Cur_ship_pool != nullptr)
    {
        common_set_team_pointers(team);
    }
    ~team_pointers_scope()
    {
        if (had_pointers_ && local_net_player) {
            common_set_team_pointers(local_net_player->team);
        } else if (!had_pointers_) {
            common_clear_team_pointers();
        }
    }
    team_pointers_scope(const team_pointers_scope &) = delete;
    team_pointers_scope &operator=(const team_pointers_scope &) = delete;

private:
    bool had_pointers_;
};

// A class byte of a loadout slot: 0xFF none, else below limit.
int class_from_byte(packet_reader &r, int limit)
{
    const int value = r.get_ubyte();
    if (value == BYTE_NONE) {
        return -1;
    }
    r.check_index(value, limit);
    return value;
}

ubyte byte_of_class(int value)
{
    return value < 0 ? (ubyte)BYTE_NONE : (ubyte)value;
}

}  // namespace

void multi_start_level_init()
{
    for (block_assembly &a : Assembly) {
        a.sender = -1;
        a.total = 0;
        a.received = 0;
    }
    Removed_ship_count = 0;
}

// ---------------------------------------------------------------------------
// The host's choice.

void multi_send_start_game_info(int sync_mode, int start_campaign)
{
    // A server has no one to tell of its choice, only its clients of the
    // post-briefing sync that its host's commit started.
    const bool server = multi_is_server();
    if (!local_net_player || (server && sync_mode != MULTI_SYNC_POST_BRIEFING)) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(START_GAME_INFO);
    w.put_int(sync_mode);
    if (sync_mode == 0) {
        if (game_is_campaign_mode()) {
            w.put_ubyte(1);
            w.put_ubyte(start_campaign ? 1 : 0);
            w.put_string(netgame.campaign_name);
        } else {
            w.put_ubyte(0);
            w.put_string(Current_mission_filename);
        }
    }
    if (w.failed()) {
        return;
    }
    if (server) {
        multi_broadcast_reliable(data, w.length(), nullptr);
    } else {
        multi_send_reliable(local_net_player, data, w.length());
    }
}

void multi_handle_start_game_info(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int sync_mode = r.get_int();
    r.check_index(sync_mode, MULTI_SYNC_INGAME + 1);
    int is_campaign = 0;
    int start = 0;
    // Room for a name too long to be a file name, so that it is seen.
    char name[2 * MULTI_START_NAME_MAX + 2] = {};
    if (sync_mode == 0) {
        is_campaign = r.get_ubyte();
        r.check_index(is_campaign, 2);
        if (is_campaign) {
            start = r.get_ubyte();
        }
        r.get_string(name, sizeof(name));
    }
    multi_packet_done(r, hinfo);
    if (r.failed() || !local_net_player) {
        return;
    }
    if (!multi_is_server()) {
        // A client follows its server into the post-briefing sync, once.
        const net_player *from = sender_of(hinfo);
        const bool in_it = gameseq_get_state() == GS_STATE_MULTI_MISSION_SYNC &&
                           multi_sync_mode == MULTI_SYNC_POST_BRIEFING;
        if (sync_mode == MULTI_SYNC_POST_BRIEFING && from && (from->flags & NPF_SERVER) && !in_it) {
            multi_sync_mode = sync_mode;
            gameseq_post_event(GS_EVENT_MULTI_MISSION_SYNC);
        }
        return;
    }
    // The choice of mission is the host's alone.
    if (!is_host(sender_of(hinfo))) {
        multi_log_printf("START_GAME_INFO from player %d, who is not the host, ignored", hinfo->id);
        return;
    }
    if (netgame.type_flags & NG_TYPE_TEAM) {
        teamplay_lock_teams();
        teamplay_send_team_update();
    }
    if (sync_mode != 0) {
        multi_sync_mode = sync_mode;
        gameseq_post_event(GS_EVENT_MULTI_MISSION_SYNC);
        // The other clients follow the host's commit through the server.
        if (sync_mode == MULTI_SYNC_POST_BRIEFING) {
            ubyte relay[PACKET_HEADER_LENGTH + 4];
            packet_writer w(relay, sizeof(relay));
            w.put_header(START_GAME_INFO);
            w.put_int(sync_mode);
            if (!w.failed()) {
                multi_broadcast_reliable(relay, w.length(), sender_of(hinfo));
            }
        }
        return;
    }
    if (is_campaign) {
        const char *campaign = acceptable_or_empty(name, CAMPAIGN_EXTENSION, "campaign");
        copy_name(netgame.campaign_name, sizeof(netgame.campaign_name), campaign);
        if (start) {
            multi_campaign_start(campaign);
        } else {
            multi_campaign_next_mission();
        }
    } else {
        const char *mission = acceptable_or_empty(name, MISSION_EXTENSION, "mission");
        game_mode &= ~GM_CAMPAIGN_MODE;
        copy_name(Current_mission_filename, sizeof(Current_mission_filename), mission);
        copy_name(netgame.mission_name, sizeof(netgame.mission_name), mission);
    }
    multi_sync_mode = MULTI_SYNC_PRE_BRIEFING;
    gameseq_post_event(GS_EVENT_MULTI_MISSION_SYNC);
}

// ---------------------------------------------------------------------------
// Loading the mission and the players' ships.

void send_load_mission_now(net_player *pl)
{
    if (!multi_is_server()) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(LOAD_MISSION_NOW);
    w.put_string(netgame.mission_name);
    if (w.failed()) {
        return;
    }
    multi_log_printf("Sending LOAD_MISSION_NOW");
    send_to(pl, data, w.length());
}

void multi_handle_load_mission_now(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    char name[2 * MULTI_START_NAME_MAX + 2];
    r.get_string(name, sizeof(name));
    multi_packet_done(r, hinfo);
    if (r.failed() || !local_net_player || multi_is_server()) {
        return;
    }
    // Loading replaces the world: only the mission sync may do it.
    if (gameseq_get_state() != GS_STATE_MULTI_MISSION_SYNC) {
        multi_log_printf("LOAD_MISSION_NOW outside the mission sync ignored");
        return;
    }
    if (!multi_file_name_acceptable(name, MISSION_EXTENSION, MULTI_START_NAME_MAX)) {
        multi_log_printf("Mission file name \"%s\" from the server is not a mission file name", name);
        multi_request_quit(0, -1, MULTI_QUIT_LOAD_FAILED, -1);
        return;
    }
    copy_name(netgame.mission_name, sizeof(netgame.mission_name), name);
    copy_name(Current_mission_filename, sizeof(Current_mission_filename), name);
    if (multi_sync_mission_loaded()) {
        return;
    }
    set_own_state(NETPLAYER_STATE_MISSION_LOADING);
    // A failed load leaves the game by itself.
    if (!game_start_mission()) {
        return;
    }
    if (local_net_player->flags & NPF_INGAME_JOIN) {
        multi_release_player_ships();
    }
    local_net_player->flags |= NPF_MISSION_OK;
    set_own_state(NETPLAYER_STATE_MISSION_LOADED);
    multi_sync_set_mission_loaded(1);
}

void send_player_ship_assignment()
{
    if (!local_net_player) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(PLAYER_SHIP_ASSIGNMENT);
    for (const net_player &np : net_players) {
        if (!(np.flags & NPF_CONNECTED) || multi_is_standalone_entry(np) || (np.flags & NPF_OBSERVER)) {
            continue;
        }
        // A player without a ship or slot has nothing to be bound to.
        const int shipnum = multi_player_ship_index(index_of(&np));
        if (shipnum < 0 || !loadout_slot_ok(np.loadout_slot_index)) {
            continue;
        }
        w.put_ubyte(RECORD_OPEN);
        w.put_short(np.player_id);
        w.put_ushort(obj_array[Ships[shipnum].objnum].net_signature);
        w.put_int(Ships[shipnum].ship_class);
        w.put_int(np.loadout_slot_index);
    }
    w.put_ubyte(RECORD_END);
    if (w.failed()) {
        return;
    }
    if (multi_is_server()) {
        multi_broadcast_reliable(data, w.length(), nullptr);
    } else {
        multi_send_reliable(local_net_player, data, w.length());
    }
}

void multi_handle_player_ship_assignment(const ubyte *packet, packet_header_info *hinfo)
{
    struct record {
        short id;
        ushort netsig;
        int ship_class, slot;
    };
    record records[MAX_NET_PLAYERS];
    int count = 0;
    packet_reader r(packet, hinfo);
    int marker;
    while ((marker = r.get_ubyte()) == RECORD_OPEN && !r.failed()) {
        record rec;
        rec.id = r.get_short();
        rec.netsig = r.get_ushort();
        rec.ship_class = r.get_int();
        rec.slot = r.get_int();
        r.check_index(rec.ship_class, MAX_SHIP_CLASSES);
        r.check_index(rec.slot, MAX_WSS_SLOTS);
        if (r.check_index(count, MAX_NET_PLAYERS)) {
            records[count++] = rec;
        }
    }
    if (marker != RECORD_END) {
        r.check_index(0, 0);
    }
    multi_packet_done(r, hinfo);
    if (r.failed() || !local_net_player) {
        return;
    }
    const bool standalone = local_is_standalone_server();
    // A server settles the ships itself; a standalone server takes them
    // from its host.
    if (multi_is_server() && (!standalone || !is_host(sender_of(hinfo)))) {
        return;
    }
    multi_release_player_ships();
    for (int i = 0; i < count; i++) {
        const record &rec = records[i];
        const int index = multi_player_index_by_id(rec.id);
        if (index < 0 || (standalone && &net_players[index] == local_net_player)) {
            continue;
        }
        object *obj = ship_object_by_netsig(rec.netsig);
        if (!obj || rec.ship_class >= Num_ship_classes) {
            continue;
        }
        multi_bind_player_to_ship(index, obj, rec.ship_class);
        net_players[index].loadout_slot_index = rec.slot;
        obj_set_flags(obj, (obj->flags & ~OBJ_FLAG_COULD_BE_PLAYER) | OBJ_FLAG_PLAYER_SHIP);
    }
    if (standalone) {
        send_player_ship_assignment();
    }
    set_own_state(NETPLAYER_STATE_SLOT_ACK);
}

// ---------------------------------------------------------------------------
// Loadout changes during the briefing.

void multi_send_wss_change_request(short player_id, int from_bank, int from_list, int to_bank, int to_list, int slot,
                                   int ship_class, int mode, net_player *to)
{
    if (!local_net_player) {
        return;
    }
    net_player *target = to ? to : local_net_player;
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(WSS_CHANGE_REQUEST);
    w.put_short(player_id);
    w.put_int(from_bank);
    w.put_int(from_list);
    w.put_int(to_bank);
    w.put_int(to_list);
    w.put_int(slot);
    w.put_int(ship_class);
    w.put_int(mode);
    if (!w.failed()) {
        multi_send_reliable(target, data, w.length());
    }
}

void multi_handle_wss_change_request(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const short inner_id = r.get_short();
    int operand[6];
    for (int &op : operand) {
        op = r.get_int();
    }
    const int mode = r.get_int();
    multi_packet_done(r, hinfo);
    if (r.failed() || !local_net_player) {
        return;
    }
    int requester = -1;
    if (multi_is_server()) {
        // A request speaks for its sender, whatever player it names.
        requester = index_of(sender_of(hinfo));
    } else if (local_is_host()) {
        // Only the standalone server forwards other players' requests.
        const net_player *from = sender_of(hinfo);
        if (from && (from->flags & NPF_SERVER)) {
            requester = multi_player_index_by_id(inner_id);
        }
    }
    if (requester < 0) {
        return;
    }
    if (local_is_standalone_server()) {
        if (netgame.host && netgame.host != &net_players[requester]) {
            multi_send_wss_change_request(net_players[requester].player_id, operand[0], operand[1], operand[2],
                                          operand[3], operand[4], operand[5], mode, netgame.host);
        }
        return;
    }
    if (!local_is_host() || requester == index_of(local_net_player)) {
        return;
    }
    switch (mode) {
    case WSS_REQUEST_WEAPON:
        wl_handle_move_request(requester, operand[0], operand[1], operand[2], operand[3], operand[4]);
        break;
    case WSS_REQUEST_TEAM_SELECT:
        teamselect_process_change_request(operand[0], operand[1], operand[2], operand[3], operand[5], requester);
        break;
    default:
        break;
    }
}

void multi_send_wss_update(int team, const ubyte *block, int length)
{
    if (!local_net_player || !block || team < 0 || team >= MULTI_TEAM_COUNT || length <= 0 ||
        length > LOADOUT_BLOCK_MAX_BYTES) {
        return;
    }
    const bool server = multi_is_server();
    // The host under a standalone server sends to the server, which relays.
    if (!server && !local_is_host()) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    if (WSS_WHOLE_HEAD + length <= MAX_PACKET_SIZE) {
        packet_writer w(data, sizeof(data));
        w.put_header(WSS_UPDATE);
        w.put_ubyte((ubyte)team);
        w.put_int(length);
        w.put_bytes(block, length);
        if (!w.failed()) {
            send_to(server ? nullptr : local_net_player, data, w.length());
        }
        return;
    }
    for (int offset = 0; offset < length;) {
        int piece = length - offset;
        if (piece > MAX_PACKET_SIZE - WSS_PIECE_HEAD) {
            piece = MAX_PACKET_SIZE - WSS_PIECE_HEAD;
        }
        packet_writer w(data, sizeof(data));
        w.put_header(WSS_UPDATE);
        w.put_ubyte((ubyte)(team | WSS_PIECE));
        w.put_int(length);
        w.put_int(offset);
        w.put_int(piece);
        w.put_bytes(block + offset, piece);
        if (w.failed()) {
            return;
        }
        send_to(server ? nullptr : local_net_player, data, w.length());
        offset += piece;
    }
}

// Reads the team's whole block into the loadout screens' records: 1 when it
// was taken, -1 when it was refused (its sender, or a block that does not
// read).
static int multi_apply_wss_block(int team, const ubyte *block, int length, int sender)
{
    int read;
    {
        team_pointers_scope scope(team);
        read = common_unpack_loadout(block, length, sender);
    }
    if (read < 0) {
        return -1;
    }
    if (local_net_player && team == local_net_player->team) {
        teamselect_refresh_slots();
    }
    return 1;
}

void multi_handle_wss_update(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int team_byte = r.get_ubyte();
    const bool piece = (team_byte & WSS_PIECE) != 0;
    const int team = team_byte & ~WSS_PIECE;
    r.check_index(team, MULTI_TEAM_COUNT);
    int total = 0, offset = 0, length = 0;
    if (piece) {
        total = r.get_int();
        offset = r.get_int();
        length = r.get_int();
        // Each value in its own range first, so that the sums below cannot
        // overflow.
        r.check_index(total, LOADOUT_BLOCK_MAX_BYTES + 1);
        r.check_index(offset, LOADOUT_BLOCK_MAX_BYTES + 1);
        r.check_index(length, MAX_PACKET_SIZE - WSS_PIECE_HEAD + 1);
        if (!r.failed()) {
            // A piece lies inside a block that needs more than one packet.
            r.check_index(total - (MAX_PACKET_SIZE - WSS_WHOLE_HEAD) - 1, LOADOUT_BLOCK_MAX_BYTES);
            r.check_index(offset, total);
            r.check_index(length - 1, MAX_PACKET_SIZE - WSS_PIECE_HEAD);
            r.check_index(offset + length - 1, total);
        }
    } else {
        length = r.get_int();
        r.check_index(length, MAX_PACKET_SIZE - WSS_WHOLE_HEAD + 1);
        if (!r.failed()) {
            r.check_index(length - 1, MAX_PACKET_SIZE - WSS_WHOLE_HEAD);
        }
    }
    const ubyte *bytes = packet + r.offset();
    r.get_bytes(nullptr, length);
    if (r.failed()) {
        multi_packet_done(r, hinfo);
        return;
    }
    net_player *from = sender_of(hinfo);
    // The block is the host's: a client takes it from its server, a
    // standalone server from its host, and passes it on unchanged to the
    // others.
    const bool relay = local_is_standalone_server() && is_host(from);
    const bool from_server = from && (from->flags & NPF_SERVER) && !multi_is_server();
    if (!local_net_player || (!relay && !from_server)) {
        multi_packet_done(r, hinfo);
        return;
    }
    if (!piece) {
        if (multi_apply_wss_block(team, bytes, length, index_of(from)) < 0) {
            // A block from the one who may send it that does not read: the
            // packet is bad.
            r.check_index(0, 0);
        }
        multi_packet_done(r, hinfo);
        if (relay && !r.failed()) {
            multi_broadcast_reliable(packet, hinfo->bytes_processed, from);
        }
        return;
    }
    multi_packet_done(r, hinfo);
    if (relay) {
        multi_broadcast_reliable(packet, hinfo->bytes_processed, from);
    }
    block_assembly &a = Assembly[team];
    if (offset == 0) {
        a.sender = index_of(from);
        a.total = total;
        a.received = 0;
    }
    // A piece out of its place ends the block under way.
    if (a.sender != index_of(from) || a.total != total || a.received != offset) {
        a.sender = -1;
        return;
    }
    std::memcpy(a.bytes + offset, bytes, (size_t)length);
    a.received += length;
    if (a.received == a.total) {
        a.sender = -1;
        if (multi_apply_wss_block(team, a.bytes, a.total, index_of(from)) < 0) {
            multi_log_printf("A loadout block of %d bytes from player %d did not read", a.total, from->player_id);
        }
    }
}

// ---------------------------------------------------------------------------
// After the briefing.

void send_ship_flags_sync()
{
    if (!local_net_player || multi_is_server()) {
        return;
    }
    const int shipnum = multi_player_ship_index(index_of(local_net_player));
    if (shipnum < 0) {
        return;
    }
    const ship &sp = Ships[shipnum];
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(SHIP_FLAGS_SYNC);
    w.put_ubyte((sp.flags & SHIP_PRIMARY_LINKED) ? 1 : 0);
    w.put_ubyte((sp.flags & SHIP_SECONDARY_DUAL_FIRE) ? 1 : 0);
    if (!w.failed()) {
        multi_send_reliable(local_net_player, data, w.length());
    }
}

void multi_handle_ship_flags_sync(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int linked = r.get_ubyte();
    const int dual = r.get_ubyte();
    multi_packet_done(r, hinfo);
    if (r.failed() || !multi_is_server()) {
        return;
    }
    const int shipnum = multi_player_ship_index(index_of(sender_of(hinfo)));
    if (shipnum < 0) {
        return;
    }
    ship &sp = Ships[shipnum];
    sp.flags = linked ? (sp.flags | SHIP_PRIMARY_LINKED) : (sp.flags & ~SHIP_PRIMARY_LINKED);
    sp.flags = dual ? (sp.flags | SHIP_SECONDARY_DUAL_FIRE) : (sp.flags & ~SHIP_SECONDARY_DUAL_FIRE);
}

// The removed ships' signatures this machine sends: the host's own list,
// or on a standalone server the one its host sent.
static int multi_removed_ship_signatures(ushort out[MAX_REMOVED_SHIPS])
{
    if (local_is_standalone_server()) {
        std::memcpy(out, Removed_ships, sizeof(Removed_ships));
        return Removed_ship_count;
    }
    int count = 0;
    for (int i = 0; i < multi_deleted_ship_count() && count < MAX_REMOVED_SHIPS; i++) {
        const int objnum = multi_deleted_ship(i);
        if (objnum >= 0 && objnum < MAX_OBJECTS) {
            out[count++] = obj_array[objnum].net_signature;
        }
    }
    return count;
}

// The ship's wing slot of its team (0 when it has none): four to a wing,
// the starting wings in order; in a team game each team's own wing.
static int ship_wing_slot(const ship &sp)
{
    const int shipnum = (int)(&sp - Ships);
    for (int w = 0; w < MAX_STARTING_WINGS; w++) {
        if (sp.wingnum < 0 || Starting_wings[w] != sp.wingnum) {
            continue;
        }
        const int block = (netgame.type_flags & NG_TYPE_TEAM) ? 0 : w;
        for (int p = 0; p < MAX_WING_SLOTS && p < MAX_SHIPS_PER_WING; p++) {
            if (Wings[sp.wingnum].ships[p] == shipnum) {
                return block * MAX_WING_SLOTS + p;
            }
        }
    }
    return 0;
}

static ubyte current_bank_byte(int bank)
{
    return bank < 0 ? (ubyte)BYTE_NONE : (ubyte)bank;
}

void send_post_sync_data(net_player *pl, int request)
{
    if (!local_net_player) {
        return;
    }
    const bool server = multi_is_server();
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(POST_SYNC_DATA);
    if (local_is_standalone_server() && request) {
        if (netgame.host) {
            w.put_ubyte(1);
            multi_send_reliable(netgame.host, data, w.length());
        }
        return;
    }
    w.put_ubyte(request ? 1 : 0);
    ushort removed[MAX_REMOVED_SHIPS];
    const int removed_count = multi_removed_ship_signatures(removed);
    w.put_ubyte((ubyte)removed_count);
    for (int i = 0; i < removed_count; i++) {
        w.put_ushort(removed[i]);
    }
    int count = 0;
    for (ship_obj *so : ship_objs()) {
        const ship *sp = ship_obj_ship(so);
        count += sp && (sp->flags & SHIP_FROM_PLAYER_WING);
    }
    w.put_ubyte((ubyte)count);
    for (ship_obj *so : ship_objs()) {
        const ship *sp = ship_obj_ship(so);
        if (!sp || !(sp->flags & SHIP_FROM_PLAYER_WING)) {
            continue;
        }
        w.put_ushort(obj_array[sp->objnum].net_signature);
        w.put_ubyte((ubyte)sp->ship_class);
        w.put_ubyte((ubyte)ship_wing_slot(*sp));
    }
    for (ship_obj *so : ship_objs()) {
        ship *sp = ship_obj_ship(so);
        if (!sp || !(sp->flags & SHIP_FROM_PLAYER_WING)) {
            continue;
        }
        const object &obj = obj_array[sp->objnum];
        const ship_weapon &sw = sp->weapons;
        const int flier = multi_player_index_by_object_netsig(obj.net_signature);
        if (server && flier >= 0) {
            // The player's respawn settings follow the ship's final banks
            // and gain its link marks.
            net_player_ship_settings &set = net_players[flier].ship_settings;
            set.cur_primary_bank = current_bank_byte(sw.current_primary_bank);
            set.cur_secondary_bank = current_bank_byte(sw.current_secondary_bank);
            set.fire_flags |= (sp->flags & SHIP_PRIMARY_LINKED) ? PSD_PRIMARIES_LINKED : 0;
            set.fire_flags |= (sp->flags & SHIP_SECONDARY_DUAL_FIRE) ? PSD_DUAL_FIRE : 0;
        }
        w.put_ushort(obj.net_signature);
        w.put_ubyte((ubyte)sw.num_primary_banks);
        w.put_ubyte((ubyte)sw.num_secondary_banks);
        w.put_ubyte(current_bank_byte(sw.current_primary_bank));
        w.put_ubyte(current_bank_byte(sw.current_secondary_bank));
        for (int b = 0; b < PSD_PRIMARY_BANKS; b++) {
            w.put_ubyte(byte_of_class(sw.primary_bank_weapons[b]));
        }
        for (int b = 0; b < PSD_SECONDARY_BANKS; b++) {
            w.put_ubyte(byte_of_class(sw.secondary_bank_weapons[b]));
            w.put_short((short)sw.secondary_bank_ammo[b]);
        }
        ubyte flags = 0;
        flags |= (sp->flags & SHIP_PRIMARY_LINKED) ? PSD_PRIMARIES_LINKED : 0;
        flags |= (sp->flags & SHIP_SECONDARY_DUAL_FIRE) ? PSD_DUAL_FIRE : 0;
        flags |= (obj.flags & OBJ_FLAG_PLAYER_SHIP) ? PSD_PLAYER_SHIP : 0;
        w.put_ubyte(flags);
        w.put_ushort((ushort)(((sp->ets_shield_level & 0xF) << 8) | ((sp->ets_weapon_level & 0xF) << 4) |
                              (sp->ets_engine_level & 0xF)));
    }
    if (w.failed()) {
        multi_log_printf("POST_SYNC_DATA of %d ships does not fit in a packet: not sent", count);
        return;
    }
    multi_log_printf("Sending POST_SYNC_DATA");
    if (!server) {
        multi_send_reliable(local_net_player, data, w.length());
    } else {
        send_to(pl, data, w.length());
    }
}

void multi_handle_post_sync_data(const ubyte *packet, packet_header_info *hinfo)
{
    struct class_record {
        ushort netsig;
        int ship_class, slot;
    };
    struct settings_record {
        ushort netsig;
        int primaries, secondaries, cur_primary, cur_secondary;
        int primary[PSD_PRIMARY_BANKS];
        int secondary[PSD_SECONDARY_BANKS];
        int ammo[PSD_SECONDARY_BANKS];
        int flags;
        int shield, weapon, engine;
    };
    packet_reader r(packet, hinfo);
    const int request = r.get_ubyte();
    if (request && local_is_host_client()) {
        // The standalone server asks its host to settle the ships.
        multi_packet_done(r, hinfo);
        multi_build_slot_ships();
        send_post_sync_data(nullptr, 1);
        return;
    }
    ushort removed[MAX_REMOVED_SHIPS];
    const int removed_count = r.get_ubyte();
    if (r.check_index(removed_count, MAX_REMOVED_SHIPS + 1)) {
        for (int i = 0; i < removed_count; i++) {
            removed[i] = r.get_ushort();
        }
    }
    // At most one record per ship of the table.
    static class_record classes[MAX_SHIPS];
    static settings_record settings[MAX_SHIPS];
    const int count = r.get_ubyte();
    for (int i = 0; i < count && !r.failed(); i++) {
        class_record &c = classes[i];
        c.netsig = r.get_ushort();
        c.ship_class = r.get_ubyte();
        c.slot = r.get_ubyte();
        r.check_index(c.ship_class, MAX_SHIP_CLASSES);
        r.check_index(c.slot, MAX_WSS_SLOTS);
    }
    for (int i = 0; i < count && !r.failed(); i++) {
        settings_record &s = settings[i];
        s.netsig = r.get_ushort();
        s.primaries = r.get_ubyte();
        s.secondaries = r.get_ubyte();
        r.check_index(s.primaries, MAX_SHIP_PRIMARY_BANKS + 1);
        r.check_index(s.secondaries, MAX_SHIP_SECONDARY_BANKS + 1);
        s.cur_primary = r.get_ubyte();
        s.cur_secondary = r.get_ubyte();
        s.cur_primary = s.cur_primary == BYTE_NONE ? 0 : s.cur_primary;
        s.cur_secondary = s.cur_secondary == BYTE_NONE ? 0 : s.cur_secondary;
        r.check_index(s.cur_primary, MAX_SHIP_PRIMARY_BANKS);
        r.check_index(s.cur_secondary, MAX_SHIP_SECONDARY_BANKS);
        for (int &w : s.primary) {
            w = class_from_byte(r, MAX_WEAPON_TYPES);
        }
        for (int b = 0; b < PSD_SECONDARY_BANKS; b++) {
            s.secondary[b] = class_from_byte(r, MAX_WEAPON_TYPES);
            s.ammo[b] = r.get_short();
        }
        s.flags = r.get_ubyte();
        const int energy = r.get_ushort();
        s.shield = (energy >> 8) & 0xF;
        s.weapon = (energy >> 4) & 0xF;
        s.engine = energy & 0xF;
        r.check_index(s.shield, ETS_MAX_LEVEL + 1);
        r.check_index(s.weapon, ETS_MAX_LEVEL + 1);
        r.check_index(s.engine, ETS_MAX_LEVEL + 1);
    }
    multi_packet_done(r, hinfo);
    if (r.failed() || !local_net_player) {
        return;
    }
    const bool standalone = local_is_standalone_server();
    if (multi_is_server() && (!standalone || !is_host(sender_of(hinfo)))) {
        return;
    }

    Removed_ship_count = 0;
    for (int i = 0; i < removed_count; i++) {
        object *obj = ship_object_by_netsig(removed[i]);
        if (!obj) {
            continue;
        }
        Removed_ships[Removed_ship_count++] = removed[i];
        const int shipnum = obj->instance;
        ship_add_exited_ship(&Ships[shipnum], SEF_PLAYER_DELETED);
        if (Ships[shipnum].wingnum >= 0 && Ships[shipnum].wingnum < MAX_WINGS) {
            ship_remove_from_wing(shipnum, &Wings[Ships[shipnum].wingnum]);
        }
        obj_delete(OBJ_INDEX(obj));
    }
    for (int i = 0; i < count; i++) {
        // A ship of the sent class already is left as it is: a change of
        // class starts its banks and marks afresh.
        object *obj = ship_object_by_netsig(classes[i].netsig);
        const int sc = classes[i].ship_class;
        if (obj && sc < Num_ship_classes && Ships[obj->instance].ship_class != sc) {
            ship_change_class(obj->instance, sc, 0);
        }
    }
    for (int i = 0; i < count; i++) {
        const settings_record &s = settings[i];
        object *obj = ship_object_by_netsig(s.netsig);
        if (!obj) {
            continue;
        }
        ship &sp = Ships[obj->instance];
        ship_weapon &sw = sp.weapons;
        sw.num_primary_banks = s.primaries;
        sw.num_secondary_banks = s.secondaries;
        sw.current_primary_bank = s.cur_primary;
        sw.current_secondary_bank = s.cur_secondary;
        // A class this machine has not loaded keeps the bank as it was.
        for (int b = 0; b < PSD_PRIMARY_BANKS; b++) {
            if (s.primary[b] < Num_weapon_types) {
                sw.primary_bank_weapons[b] = s.primary[b];
            }
        }
        for (int b = 0; b < PSD_SECONDARY_BANKS; b++) {
            if (s.secondary[b] < Num_weapon_types) {
                sw.secondary_bank_weapons[b] = s.secondary[b];
            }
            sw.secondary_bank_ammo[b] = s.ammo[b];
        }
        sp.flags |= (s.flags & PSD_PRIMARIES_LINKED) ? SHIP_PRIMARY_LINKED : 0;
        sp.flags |= (s.flags & PSD_DUAL_FIRE) ? SHIP_SECONDARY_DUAL_FIRE : 0;
        const uint marks = obj->flags & ~(OBJ_FLAG_PLAYER_SHIP | OBJ_FLAG_COULD_BE_PLAYER);
        obj_set_flags(obj, marks | ((s.flags & PSD_PLAYER_SHIP) ? OBJ_FLAG_PLAYER_SHIP : OBJ_FLAG_COULD_BE_PLAYER));
        sp.ets_shield_level = s.shield;
        sp.ets_weapon_level = s.weapon;
        sp.ets_engine_level = s.engine;
    }
    set_own_state(NETPLAYER_STATE_POST_DATA_ACK);
    if (!standalone) {
        return;
    }
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        net_player &np = net_players[i];
        if (!(np.flags & NPF_CONNECTED) || multi_is_standalone_entry(np) ||
            ((np.flags & NPF_OBSERVER) && !(np.flags & NPF_OBSERVER_PLAYER))) {
            continue;
        }
        const int shipnum = multi_player_ship_index(i);
        if (shipnum >= 0) {
            multi_apply_player_ship_settings(&np, &Ships[shipnum]);
        }
    }
    send_post_sync_data(nullptr, 0);
}

void send_wss_slots_data(int team, int last, net_player *pl, int request)
{
    if (!local_net_player || team < 0 || team >= MULTI_TEAM_COUNT) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(WSS_SLOTS_DATA);
    w.put_ubyte(request ? 1 : 0);
    w.put_ubyte((ubyte)team);
    w.put_ubyte(last ? 1 : 0);
    if (local_is_standalone_server() && request) {
        if (netgame.host) {
            multi_send_reliable(netgame.host, data, w.length());
        }
        return;
    }
    {
        team_pointers_scope scope(team);
        for (int s = 0; s < MAX_WSS_SLOTS; s++) {
            const loadout_slot &slot = Cur_wing_slots[s];
            w.put_ubyte(byte_of_class(slot.ship_class));
            for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
                w.put_ubyte(byte_of_class(slot.weapon_class[b]));
            }
            for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
                w.put_short((short)slot.weapon_count[b]);
            }
        }
    }
    if (w.failed()) {
        return;
    }
    multi_log_printf("Sending WSS_SLOTS_DATA");
    if (!multi_is_server()) {
        multi_send_reliable(local_net_player, data, w.length());
    } else {
        send_to(pl, data, w.length());
    }
}

void multi_handle_wss_slots_data(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int request = r.get_ubyte();
    const int team = r.get_ubyte();
    r.check_index(team, MULTI_TEAM_COUNT);
    const int last = r.get_ubyte();
    if (request && local_is_host_client()) {
        multi_packet_done(r, hinfo);
        if (!r.failed()) {
            send_wss_slots_data(team, last, nullptr, 1);
        }
        return;
    }
    loadout_slot slots[MAX_WSS_SLOTS];
    for (loadout_slot &slot : slots) {
        slot.ship_class = class_from_byte(r, MAX_SHIP_CLASSES);
        for (int &w : slot.weapon_class) {
            w = class_from_byte(r, MAX_WEAPON_TYPES);
        }
        for (int &n : slot.weapon_count) {
            n = r.get_short();
        }
    }
    multi_packet_done(r, hinfo);
    if (r.failed() || !local_net_player) {
        return;
    }
    const bool standalone = local_is_standalone_server();
    if (multi_is_server() && (!standalone || !is_host(sender_of(hinfo)))) {
        return;
    }
    {
        team_pointers_scope scope(team);
        std::memcpy(Cur_wing_slots, slots, sizeof(slots));
    }
    if (last) {
        set_own_state(NETPLAYER_STATE_WSS_ACK);
    }
    if (standalone) {
        send_wss_slots_data(team, last, nullptr, 0);
    } else {
        multi_common_add_text(XSTR("Weapon slots packet\n", 735), 1);
    }
}

// ---------------------------------------------------------------------------
// Into the mission.

void send_jump_into_game(net_player *pl)
{
    if (!multi_is_server()) {
        return;
    }
    // A player joining in progress reads the netgame state after the type.
    ubyte plain[PACKET_HEADER_LENGTH] = {JUMP_INTO_GAME};
    ubyte joining[MAX_PACKET_SIZE];
    packet_writer w(joining, sizeof(joining));
    w.put_header(JUMP_INTO_GAME);
    w.put_int(netgame.state);
    multi_log_printf("Sending JUMP_INTO_GAME");
    const auto send_one = [&](net_player *np) {
        if (np->flags & NPF_INGAME_JOIN) {
            multi_send_reliable(np, joining, w.length());
        } else {
            multi_send_reliable(np, plain, (int)sizeof(plain));
        }
    };
    if (pl) {
        send_one(pl);
        return;
    }
    for (net_player &np : net_players) {
        const bool eligible = (np.flags & NPF_CONNECTED) && &np != local_net_player &&
                              (!(np.flags & NPF_INGAME_JOIN) || (np.flags & NPF_OBSERVER_PLAYER));
        if (eligible) {
            send_one(&np);
        }
    }
}

void multi_handle_jump_into_game(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const bool joining = local_net_player && (local_net_player->flags & NPF_INGAME_JOIN);
    int state = 0;
    if (joining) {
        state = r.get_int();
        r.check_index(state - 1, NETGAME_STATE_HOST_SETUP);
    }
    multi_packet_done(r, hinfo);
    if (r.failed() || !local_net_player || multi_is_server()) {
        return;
    }
    if (joining) {
        netgame.state = state;
    }
    multi_close_stacked_screens();
    if (joining) {
        if (local_net_player->flags & NPF_OBSERVER) {
            multi_ingame_observer_finish();
        } else {
            gameseq_post_event(GS_EVENT_INGAME_PRE_JOIN);
            set_own_state(NETPLAYER_STATE_INGAME_SHIP_SELECT);
        }
    } else if (!game_is_in_mission() && !game_is_standalone()) {
        netgame.state = NETGAME_STATE_IN_MISSION;
        gameseq_post_event(GS_EVENT_ENTER_GAME);
        set_own_state(NETPLAYER_STATE_IN_MISSION);
    }
    death_popup_wall_time = -1;
    obj_rebuild_all_pairs();
    multi_common_add_text(XSTR("Received mission start\n", 720), 1);
    multi_log_printf("Client received mission start from server - entering mission");
}
