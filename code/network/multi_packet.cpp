/*
 * Turns game values into packet bytes and back, and walks received buffers packet by packet.
 * Incoming data flows from multi_receive_packets, which drains datagrams and then reliable
 * sockets, into multi_process_packet_buffer, which asks multi_packet_refusal about the sender and
 * then dispatches through a 256-row table indexed by the type byte. A handler reads its fields
 * with packet_reader and reports the consumed length through multi_packet_done; the walk needs
 * that length to find the next packet. Reader and writer both keep a sticky failure flag, so a run
 * of fields can be handled first and tested once at the end. The table, the receive buffers and
 * the nesting depth are shared by all calls.
 */
#include "network/multi_packet.h"
#include "network/multi.h"
#include "network/multi_campaign.h"
#include "network/multi_ingame.h"
#include "network/multi_log.h"
#include "network/multi_obj.h"
#include "network/multimsgs_effects.h"
#include "network/multi_packet_internal.h"
#include "network/multi_respawn.h"
#include "network/multi_team.h"
#include "network/multi_voice.h"
#include "network/multimsgs.h"
#include "network/multimsgs_start.h"
#include "network/multiteamselect.h"
#include "network/multiutil.h"
#include "network/net_clock.h"
#include "network/tsnet_reliable.h"

#include "globalincs/gamemode.h"

#include <cstring>

// ---------------------------------------------------------------------------
// Writer.

bool packet_writer::room_for(int bytes)
{
    // Comparing with the room left, instead of adding bytes to length_, keeps a huge count from
    // overflowing the sum. Once failed_ is set even a small field is refused, so a packet can't
    // continue with a gap in the middle.
    if (failed_ || bytes < 0 || bytes > room_ - length_) {
        failed_ = true;
        return false;
    }
    return true;
}

void packet_writer::put_bytes(const void *data, int length)
{
    // room_for has already set the flag when space is short; setting it again covers null data
    // with a positive length. Null with length 0 is accepted, which put_string relies on for a
    // null text.
    if (!room_for(length) || (length > 0 && !data)) {
        failed_ = true;
        return;
    }
    if (length > 0) {
        std::memcpy(buffer_ + length_, data, (size_t)length);
    }
    length_ += length;
}

void packet_writer::put_ubyte(ubyte value)
{
    put_bytes(&value, 1);
}

void packet_writer::put_ushort(ushort value)
{
    // Low byte first whatever the machine's own byte order: 0x1234 goes out as 0x34, 0x12.
    const ubyte b[2] = {(ubyte)(value & 0xFF), (ubyte)(value >> 8)};
    put_bytes(b, 2);
}

void packet_writer::put_short(short value)
{
    put_ushort((ushort)value);
}

void packet_writer::put_uint(uint value)
{
    const ubyte b[4] = {(ubyte)(value & 0xFF), (ubyte)((value >> 8) & 0xFF), (ubyte)((value >> 16) & 0xFF),
                        (ubyte)(value >> 24)};
    put_bytes(b, 4);
}

void packet_writer::put_int(int value)
{
    put_uint((uint)value);
}

void packet_writer::put_float(float value)
{
    uint bits;
    // The float's bit pattern is copied, not its value converted, so get_float restores exactly
    // the same number.
    std::memcpy(&bits, &value, sizeof(bits));
    put_uint(bits);
}

void packet_writer::put_vector(const vec3d &value)
{
    put_float(value.x);
    put_float(value.y);
    put_float(value.z);
}

void packet_writer::put_string(const char *text)
{
    // The 4 is the int length in front of the characters: "abc" needs 7 bytes, and with 6 left
    // nothing is written and the writer fails.
    const int n = text ? (int)std::strlen(text) : 0;
    // Length and characters go together or not at all.
    if (!room_for(4 + n)) {
        return;
    }
    put_int(n);
    put_bytes(text, n);
}

// ---------------------------------------------------------------------------
// Reader.

packet_reader::packet_reader(const ubyte *packet, const packet_header_info *hinfo)
    : start_(packet), pos_(packet), end_(packet)
{
    // On this early return pos_ and end_ still equal the packet start, so remaining() and offset()
    // are both 0. The buffer end is tested before the subtraction that uses it.
    if (!packet || !hinfo || !hinfo->buffer_end || hinfo->buffer_end - packet < PACKET_HEADER_LENGTH) {
        failed_ = true;
        return;
    }
    end_ = hinfo->buffer_end;
    pos_ = packet + PACKET_HEADER_LENGTH;
}

packet_reader::packet_reader(const ubyte *data, int length) : start_(data), pos_(data), end_(data)
{
    if (!data || length < 0) {
        failed_ = true;
        return;
    }
    end_ = data + length;
}

// Common step of the fixed-size reads. A failure leaves pos_ where it was and zeroes the output,
// which is why callers may pass uninitialised bytes and use them without testing the result.
// Comparing count with end_ - pos_ avoids forming a pointer beyond the buffer.
bool packet_reader::take(void *out, int count)
{
    if (failed_ || count < 0 || count > end_ - pos_) {
        failed_ = true;
        if (out && count > 0) {
            std::memset(out, 0, (size_t)count);
        }
        return false;
    }
    if (out && count > 0) {
        std::memcpy(out, pos_, (size_t)count);
    }
    pos_ += count;
    return true;
}

ubyte packet_reader::get_ubyte()
{
    ubyte b = 0;
    take(&b, 1);
    return b;
}

ushort packet_reader::get_ushort()
{
    ubyte b[2];
    take(b, 2);
    return (ushort)(b[0] | (b[1] << 8));
}

short packet_reader::get_short()
{
    return (short)get_ushort();
}

uint packet_reader::get_uint()
{
    ubyte b[4];
    take(b, 4);
    // Each byte is widened to uint before its shift; a plain ubyte would be promoted to int, and a
    // top byte of 0x80 or more shifted by 24 would reach the sign bit.
    return (uint)b[0] | ((uint)b[1] << 8) | ((uint)b[2] << 16) | ((uint)b[3] << 24);
}

int packet_reader::get_int()
{
    return (int)get_uint();
}

float packet_reader::get_float()
{
    const uint bits = get_uint();
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

vec3d packet_reader::get_vector()
{
    // Separate statements fix the reading order x, y, z, matching put_vector; as arguments of one
    // function call the three reads could run in any order.
    vec3d v;
    v.x = get_float();
    v.y = get_float();
    v.z = get_float();
    return v;
}

bool packet_reader::get_string(char *field, int room)
{
    // Terminated before anything can fail, so the caller finds an empty string even when the
    // length itself is missing.
    if (field && room > 0) {
        field[0] = '\0';
    }
    const int n = get_int();
    // failed_ has to be tested as well as n, because a missing length reads as 0 and would
    // otherwise pass for a valid empty string.
    if (failed_ || n < 0 || n > end_ - pos_) {
        failed_ = true;
        return false;
    }
    if (field && room > 0) {
        // One byte is kept for the terminator. With room 32 and a 40-character string, 31
        // characters are copied but the position moves on by 40, so the next field is still read
        // from the right place. With room 1 only the terminator is stored.
        const int copied = n < room - 1 ? n : room - 1;
        std::memcpy(field, pos_, (size_t)copied);
        field[copied] = '\0';
    }
    // The whole string is stepped over, whatever its field keeps.
    pos_ += n;
    return true;
}

bool packet_reader::get_bytes(void *out, int count)
{
    return take(out, count);
}

bool packet_reader::check_index(int value, int limit)
{
    if (value < 0 || value >= limit) {
        failed_ = true;
    }
    // The result also reflects earlier failures. A value that could not be read arrives as 0,
    // which lies inside any non-empty table, so the range test alone would accept it.
    return !failed_;
}

void multi_packet_done(const packet_reader &reader, packet_header_info *hinfo)
{
    if (!hinfo) {
        return;
    }
    // The offset counts from the start given to the constructor, so it includes the type byte only
    // for a reader built from the packet and its header info. After a failure it is the position
    // before the field that failed.
    hinfo->bytes_processed = reader.offset();
    hinfo->malformed = reader.failed() ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The table of types.

struct packet_type_table {
    // One row for each value a ubyte can hold, so indexing by the type byte needs no range test.
    multi_packet_type rows[256];
};

static packet_type_table multi_packet_build_table()
{
    struct entry {
        ubyte type;
        packet_direction direction;
        multi_packet_handler handler = nullptr;
    };
    // The order of the rows doesn't matter, since each is stored at its own type value, but of two
    // rows with the same type the later would win. Several types may share a handler, as 0xA0 and
    // 0xA1 do; that handler can tell them apart by the first packet byte.
    static const entry entries[] = {
        {0x01, PACKET_FROM_SERVER, multi_handle_player_ship_assignment},
        {0x02, PACKET_TO_SERVER, multi_handle_ship_flags_sync},
        {0x03, PACKET_FROM_SERVER, process_ingame_ship_update},
        {0x04, PACKET_EITHER, process_ingame_ship_request},
        {0x06, PACKET_TO_SERVER, process_file_sig_info},
        {0x07, PACKET_EITHER, multi_respawn_process_packet},
        {0x08, PACKET_FROM_SERVER, multi_handle_load_mission_now},
        {0x09, PACKET_FROM_SERVER, process_file_sig_request},
        {0x0A, PACKET_FROM_SERVER, multi_handle_jump_into_game},
        {0x0C, PACKET_FROM_SERVER, multi_handle_support_ship_update},
        {0x0E, PACKET_EITHER, multi_handle_cargo_revealed},
        {0x0F, PACKET_NOT_SENT, multi_handle_shield_hit},
        {0x10, PACKET_FROM_SERVER, multi_handle_subsystem_destroyed},
        {0x11, PACKET_EITHER, multi_handle_start_game_info},
        {0x12, PACKET_EITHER, multi_handle_stats_decision},
        {0x13, PACKET_FROM_SERVER, multi_handle_debris_state},
        {0x14, PACKET_NOT_SENT, multi_handle_weapon_link_sync},
        {0x15, PACKET_EITHER, multi_handle_wss_change_request},
        {0x16, PACKET_EITHER, multi_handle_wss_update},
        {0x17, PACKET_TO_SERVER, multi_process_kick_packet},
        {0x18, PACKET_FROM_SERVER, multi_handle_mission_goal_status},
        {0x19, PACKET_FROM_SERVER, multi_handle_asteroid_info},
        {0x1A, PACKET_FROM_SERVER, multi_handle_primary_hit},
        {0x1B, PACKET_NOT_SENT, multi_oo_process_update},
        {0x1C, PACKET_EITHER, multi_handle_subsys_cargo_revealed},
        {0x20, PACKET_EITHER, multi_handle_post_sync_data},
        {0x21, PACKET_FROM_SERVER, process_player_settings},
        {0x22, PACKET_EITHER, multi_handle_wss_slots_data},
        {0x23, PACKET_EITHER, multi_handle_player_stats},
        {0x24, PACKET_EITHER, multi_handle_team_select_update},
        {0x25, PACKET_EITHER, multi_handle_team_update},
        {0x27, PACKET_EITHER, process_restricted_join_query},
        {0x28, PACKET_EITHER, multi_options_process_packet},
        {0x29, PACKET_FROM_SERVER, process_client_status},
        {0x2B, PACKET_EITHER, multi_handle_primary_fired},
        {0x2C, PACKET_EITHER, multi_handle_countermeasure_fired},
        {0x2D, PACKET_FROM_SERVER, multi_handle_mission_event_status},
        {0xA0, PACKET_FROM_SERVER, multi_handle_secondary_fired},
        {0xA1, PACKET_FROM_SERVER, multi_handle_secondary_fired},
        {0xA2, PACKET_NOT_SENT, multi_handle_countermeasure_launch},
        {0xA3, PACKET_FROM_SERVER, multi_handle_turret_fired},
        {0xA4, PACKET_EITHER, process_control_action},
        {0xA5, PACKET_TO_SERVER, multi_handle_squad_order},
        {0xA6, PACKET_FROM_SERVER, multi_handle_ai_state_update},
        {0xA7, PACKET_FROM_SERVER, multi_campaign_process_packet},
        {0xA8, PACKET_NOT_SENT, multi_campaign_process_update_mission},
        {0xA9, PACKET_FROM_SERVER, multi_handle_homing_target},
        {0xAA, PACKET_FROM_SERVER, multi_handle_turret_flak_fired},
        {0xAB, PACKET_NOT_SENT, multi_handle_self_destruct},
        {0xB1, PACKET_ANY, process_join_request},
        {0xB2, PACKET_ANY, process_join_accepted},
        {0xB3, PACKET_ANY, process_join_rejected},
        {0xB4, PACKET_FROM_SERVER, process_new_player},
        {0xB5, PACKET_TO_SERVER, process_game_list_request},
        {0xB6, PACKET_FROM_SERVER, process_game_list_reply},
        {0xB7, PACKET_FROM_SERVER, multi_handle_server_heartbeat},
        {0xB8, PACKET_TO_SERVER, process_pause_request},
        {0xB9, PACKET_FROM_SERVER, process_host_changed},
        {0xBB, PACKET_FROM_SERVER, process_new_client_details},
        {0xBC, PACKET_FROM_SERVER, multi_handle_beam_fired},
        {0xBD, PACKET_NOT_SENT, multi_handle_reserved_bd},
        {0xC1, PACKET_FROM_SERVER, process_leave_notice},
        {0xC2, PACKET_FROM_SERVER, process_player_left},
        {0xC3, PACKET_EITHER, multi_process_chat_text},
        {0xC4, PACKET_FROM_SERVER, multi_handle_mission_message},
        {0xC5, PACKET_FROM_SERVER, multi_handle_ship_departed},
        {0xC6, PACKET_FROM_SERVER, process_ships_ingame_packet},
        {0xC7, PACKET_NOT_SENT, process_reserved_c7},
        {0xC8, PACKET_EITHER, multi_handle_endgame},
        {0xC9, PACKET_FROM_SERVER, process_quit_order},
        {0xCA, PACKET_TO_SERVER, multi_handle_observer_position},
        {0xCB, PACKET_EITHER, multi_process_squad_message_text},
        {0xCD, PACKET_FROM_SERVER, multi_handle_force_end_mission},
        {0xD1, PACKET_FROM_SERVER, multi_handle_weapon_detonate},
        {0xD2, PACKET_FROM_SERVER, multi_handle_ship_kill},
        {0xD3, PACKET_FROM_SERVER, multi_handle_wing_wave_create},
        {0xD4, PACKET_FROM_SERVER, multi_handle_ship_create},
        {0xD5, PACKET_ANY, process_ping},
        {0xD6, PACKET_ANY, process_pong},
        {0xD7, PACKET_EITHER, process_file_transfer},
        {0xD8, PACKET_EITHER, multi_voice_process_packet},
        {0xD9, PACKET_FROM_SERVER, process_quit_with_reason},
        {0xDA, PACKET_FROM_SERVER, multi_handle_countermeasure_result},
        {0xDB, PACKET_FROM_SERVER, multi_handle_reinforcement_ready},
        {0xDC, PACKET_FROM_SERVER, multi_handle_nebula_bolt},
        {0xDD, PACKET_TO_SERVER, multi_handle_loss_report},
        {0xE1, PACKET_ANY, process_game_info_reply},
        {0xE2, PACKET_ANY, process_game_query},
        {0xE3, PACKET_EITHER, process_game_update},
        {0xE4, PACKET_EITHER, process_netplayer_update},
        {0xE6, PACKET_EITHER, multi_oo_process_update},
        {0xE7, PACKET_FROM_SERVER, multi_handle_mission_log_entry},
        {0xE8, PACKET_ANY, process_game_info},
        {0xE9, PACKET_EITHER, multi_handle_launch_countdown},
        {0xEA, PACKET_FROM_SERVER, multi_handle_debrief_stage},
        {0xEB, PACKET_FROM_SERVER, multi_handle_emp_effect},
        {0xEC, PACKET_FROM_SERVER, multi_handle_ship_iff_change},
        {0xED, PACKET_EITHER, multi_handle_cargo_hidden},
        {0xEE, PACKET_EITHER, multi_handle_subsys_cargo_hidden},
        {0xEF, PACKET_FROM_SERVER, multi_handle_ai_class_set},
        {0xF0, PACKET_FROM_SERVER, multi_handle_mission_variable_set},
        {0xF1, PACKET_FROM_SERVER, multi_handle_bank_ammo},
    };
    // Adding or removing a row stops the build until this count is changed with it.
    static_assert(sizeof(entries) / sizeof(entries[0]) == 102, "every handled type has its row");
    packet_type_table table;
    // Types without an entry must end up with a null handler, because multi_dispatch_packet
    // recognises them by it.
    for (multi_packet_type &row : table.rows) {
        row.handler = nullptr;
        row.direction = PACKET_NOT_SENT;
    }
    for (const entry &e : entries) {
        table.rows[e.type].handler = e.handler;
        table.rows[e.type].direction = e.direction;
    }
    return table;
}

static packet_type_table Packet_types = multi_packet_build_table();

// The pointer leads into the live table, not to a copy: a change made through it affects both
// dispatch and the sender test. It is never null.
multi_packet_type *multi_packet_type_row(ubyte type)
{
    return &Packet_types.rows[type];
}

void multi_dispatch_packet(const ubyte *packet, packet_header_info *hinfo)
{
    if (!packet || !hinfo) {
        return;
    }
    const multi_packet_type *row = multi_packet_type_row(packet[0]);
    // Cleared before the handler runs, so a handler that returns without reporting shows up in the
    // walk as having consumed nothing.
    hinfo->bytes_processed = 0;
    hinfo->malformed = 0;
    if (!row->handler) {
        hinfo->bytes_processed = PACKET_NO_HANDLER_LENGTH;
        return;
    }
    row->handler(packet, hinfo);
}

// ---------------------------------------------------------------------------
// The walk.

int multi_packet_allowed_from_stranger(int type)
{
    // Being listed here only passes the first test of multi_packet_refusal. On a client, 0xB7 or
    // 0xC9 from a stranger must still come from the server's address.
    switch (type) {
    case 0xB1: case 0xB2: case 0xB3: case 0xB7: case 0xBB: case 0xC9:
    case 0xD5: case 0xD6: case 0xE1: case 0xE2: case 0xE8:
        return 1;
    default:
        return 0;
    }
}

static bool multi_addr_is_zero(const net_addr &a)
{
    static const ubyte zero[4] = {};
    // Only the first four address bytes count; a port on its own doesn't make an address nonzero.
    return std::memcmp(a.addr, zero, 4) == 0;
}

// Whether the address is the server this client has joined or is joining.
static bool multi_from_joined_server(const net_addr *from)
{
    // A zero server address means no server has been joined or is being joined. Without the first
    // test, a sender whose address is also zero could match it.
    return !multi_addr_is_zero(netgame.server_addr) && tsnet_addr_equal(from, &netgame.server_addr);
}

// Null when the sender may send the type, else why it may not.
static const char *multi_packet_refusal(ubyte type, int player_index, const net_addr *from)
{
    // The tests run from general to specific: strangers first, then join requests, then the rules
    // that concern clients only. The returned texts are literals, so the caller may keep the
    // pointer and log it.
    if (player_index < 0 && !multi_packet_allowed_from_stranger(type)) {
        return "not allowed from an unknown sender";
    }
    if (type == 0xB1) {
        return multi_is_server() ? nullptr : "a join request to a machine that is not a server";
    }
    if (multi_is_server()) {
        return nullptr;
    }
    // Join answers, the new-client details, the mission-file verdict and the
    // heartbeat steer a client out of or into a game: only its server's count.
    const bool server_only = type == 0xB2 || type == 0xB3 || type == 0xBB || type == 0xC9 || type == 0xB7 ||
                             multi_packet_type_row(type)->direction == PACKET_FROM_SERVER;
    // 0xB2 and 0xB3 have direction PACKET_ANY in the table, so the direction alone would not tie
    // them to the server; naming them above does.
    if (server_only && !multi_from_joined_server(from)) {
        return "a server's packet from a machine that is not the server";
    }
    return nullptr;
}

void multi_process_packet_buffer(const ubyte *data, int length, const net_addr *from, int reliable)
{
    if (!data || length <= 0 || !from) {
        return;
    }
    // What all packets of the buffer have in common: sender address, buffer end and player id. The
    // id stays -1 when the lookup finds no player.
    packet_header_info base;
    std::memcpy(base.net_id, from->net_id, sizeof(base.net_id));
    std::memcpy(base.addr, from->addr, sizeof(base.addr));
    base.port = from->port;
    base.buffer_end = data + length;
    // Looked up once per buffer, so every packet in it is judged by the same index, even if an
    // earlier handler has changed the player list.
    const int player_index = multi_player_index_by_address(from);
    if (player_index >= 0) {
        // Refreshed before any packet is examined, so a buffer that is dropped later still counts
        // as a sign of life.
        net_players[player_index].last_heard_ms = net_clock_get()->milliseconds();
        base.id = net_players[player_index].player_id;
    }

    int offset = 0;
    // Packets lie back to back with no length prefix, so the next one can be found only through
    // what the handler consumed. In a 30-byte buffer whose first packet takes 12, the second
    // starts at offset 12 with 18 bytes left.
    while (offset >= 0 && offset < length) {
        const ubyte type = data[offset];
        const char *refusal = multi_packet_refusal(type, player_index, from);
        const char *drop = refusal;
        // A fresh copy for each packet, so nothing one handler writes into the header info reaches
        // the next.
        packet_header_info hinfo = base;
        if (!refusal) {
            multi_dispatch_packet(data + offset, &hinfo);
            // Malformed is tested first because a failed reader may still report a positive
            // length, and continuing from there would take the middle of a packet for a type byte.
            if (hinfo.malformed) {
                drop = "the packet runs past the buffer or holds a value outside its table";
            } else if (hinfo.bytes_processed < 1) {
                drop = "its handler consumed nothing";
            }
        }
        // The rest of the buffer goes too, since without a trustworthy length there is no next
        // packet boundary. A type without a handler sets no drop reason and so writes no log line.
        if (drop) {
            char text[32];
            multi_log_printf("Dropped %d of %d bytes from %s at packet 0x%02X: %s", length - offset, length,
                             tsnet_addr_to_text(text, from), type, drop);
            break;
        }
        if (hinfo.bytes_processed >= length - offset) {
            break;
        }
        offset += hinfo.bytes_processed;
    }

    // Counts the full length of the datagram even when some or all of its packets were dropped.
    // local_net_player is tested here, after the handlers have run, because one of them may have
    // cleared it.
    if (local_net_player && !reliable && game_is_in_mission() && !multi_is_server()) {
        local_net_player->loss_bytes_reported += length;
    }
}

// ---------------------------------------------------------------------------
// Gathering.

#define MULTI_RECEIVE_LEVELS 3
// Neither read call is passed this size, so it must stay at least as large as the longest message
// either can deliver.
#define MULTI_RECEIVE_BUFFER_SIZE 16384

// One buffer per nesting level: a handler still reading its packet may run a frame that receives
// again, and a single buffer would be overwritten under it.
static ubyte Receive_buffers[MULTI_RECEIVE_LEVELS][MULTI_RECEIVE_BUFFER_SIZE];
static int Receive_depth = 0;

int multi_receive_depth()
{
    return Receive_depth;
}

// Walks every in-sequence message of one reliable socket.
static void multi_receive_reliable_socket(ubyte *buffer, const net_player &np, const net_addr &from)
{
    // Ids 1..39 are sockets; 0 and -1 are none.
    if (np.reliable_socket <= 0) {
        return;
    }
    // np refers to the live entry, so the loop condition sees changes made by handlers. The
    // remembered number also ends the loop when the entry has been given another socket in the
    // meantime.
    const int socket = np.reliable_socket;
    // A handler may remove the player; stop reading its socket then.
    while ((np.flags & NPF_CONNECTED) && np.reliable_socket == socket) {
        const int len = nw_ReceiveReliable(socket, buffer);
        if (len <= 0) {
            break;
        }
        multi_process_packet_buffer(buffer, len, &from, 1);
    }
}

void multi_receive_packets()
{
    // Popups run frames from inside handlers; deeper than the buffers go
    // nobody reaches, so such a call takes nothing.
    if (Receive_depth >= MULTI_RECEIVE_LEVELS) {
        return;
    }
    // Chosen before the depth is raised: depths 0, 1 and 2 use rows 0, 1 and 2.
    ubyte *buffer = Receive_buffers[Receive_depth];
    Receive_depth++;

    net_addr from;
    int len;
    while ((len = tsnet_read_unreliable(buffer, &from)) > 0) {
        // While the local player is joining a running mission, datagrams are read and thrown away
        // until the ship-select state, so they don't pile up in the socket. Reliable messages
        // below are still walked, whatever the join state.
        if (local_net_player && (local_net_player->flags & NPF_INGAME_JOIN) &&
            local_net_player->state != NETPLAYER_STATE_INGAME_SHIP_SELECT) {
            continue;
        }
        multi_process_packet_buffer(buffer, len, &from, 0);
    }

    if (multi_is_server()) {
        for (net_player &np : net_players) {
            if ((np.flags & NPF_CONNECTED) && np.player_id != local_net_player->player_id) {
                // Copied because np refers to the live entry: a handler that removes the player
                // could change the address while the walk is still using it.
                const net_addr sender = np.addr;
                multi_receive_reliable_socket(buffer, np, sender);
            }
        }
    } else if (local_net_player) {
        // A client has one reliable link, to its server, so its messages are attributed to the
        // server's address. The copy keeps that address steady if a handler changes netgame.
        const net_addr sender = netgame.server_addr;
        multi_receive_reliable_socket(buffer, *local_net_player, sender);
    }

    // Every path that raised the depth must come through here; a return added in between would use
    // up one level for good, and after three of them nothing would be received.
    Receive_depth--;
}
