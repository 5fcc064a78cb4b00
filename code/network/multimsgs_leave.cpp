// Packets by which players leave or are sent away, the server ends the game
// for everybody, a new host or team captain is named, the server keeps its
// clients aware of a running mission, and a player asks for a pause.
//
// A client takes these only from its server (the walk's direction rule);
// the server acts on a PLAYER_LEFT only for the sender's own player, and
// ignores the packets only a server may send.

#include "network/multimsgs.h"

#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_log.h"
#include "network/multi_packet.h"
#include "network/multi_pause.h"
#include "network/multiutil.h"

#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "hud/hudmessage.h"
#include "localization/localize.h"
#include "playerman/player.h"

#include <cstdio>

namespace {

// PLAYER_LEFT's reason byte of an ordinary departure; 0..127 are kicks.
const int LEAVE_REASON_DEPARTURE = 255;
const int LEAVE_REASON_LAST_KICK = 127;

// Room of a LEAVE_NOTICE text, terminator included.
const int LEAVE_NOTICE_ROOM = 256;

// Never returns null: a missing player or one without a pilot gives an empty string, so the result
// can go straight to a %s format.
const char *callsign_of(const net_player *pl)
{
    return pl && pl->pilot ? pl->pilot->callsign : "";
}

// The notify code of multi_request_quit for a kick reason, on the kicked
// machine.
int kick_notify_code(int kick_reason)
{
    // Reasons 1, 2 and 3 have notify codes of their own, 6, 7 and 8. Any other kick reason, 0
    // included, falls back to the general code 1.
    switch (kick_reason) {
    case 1: return 6;
    case 2: return 7;
    case 3: return 8;
    default: return 1;
    }
}

// Consumes a packet of a fixed layout that this machine does not act on.
void consume_only(const ubyte *packet, packet_header_info *hinfo, int body_bytes)
{
    packet_reader r(packet, hinfo);
    r.get_bytes(nullptr, body_bytes);
    multi_packet_done(r, hinfo);
}

// Sent unreliably, since the text is only for display. The removal itself doesn't depend on it:
// that travels in the reliable PLAYER_LEFT packet. A text that doesn't fit the packet is dropped
// rather than sent cut short.
void send_leave_notice_text(const char *text, net_player *except)
{
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(0xC1);
    w.put_string(text);
    if (!w.failed()) {
        multi_broadcast_unreliable(data, w.length(), except);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Leaving.

void multi_show_kick_line(const char *callsign, int kick_reason)
{
    char line[256];
    multi_kick_text(callsign, kick_reason, line, (int)sizeof(line));
    multi_show_chat_line(line, 0, 0);
}

// A negative player_id means the local player is leaving; kick_reason and to are then ignored, and
// the reason becomes 255. Otherwise the packet names another player and goes to one receiver, or
// to everybody when to is null.
void send_player_left(int player_id, int kick_reason, net_player *to)
{
    if (!local_net_player) {
        return;
    }
    const bool self = player_id < 0;
    if (self) {
        player_id = local_net_player->player_id;
        kick_reason = LEAVE_REASON_DEPARTURE;
    }
    ubyte data[8];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(0xC2);
    w.put_ubyte((ubyte)kick_reason);
    w.put_ushort((ushort)player_id);
    if (w.failed()) {
        return;
    }
    // A departing client tells only its server, which relays the packet in process_player_left. A
    // departing server has nobody to relay for it, so its own departure takes the broadcast branch
    // below.
    if (self && !multi_is_server()) {
        multi_send_reliable(local_net_player, data, w.length());
    } else if (!self && to) {
        multi_send_reliable(to, data, w.length());
    } else {
        multi_broadcast_reliable(data, w.length(), nullptr);
    }
}

// Runs on both sides. A client just drops the named player, or quits if it was itself kicked. The
// server also announces the departure and passes the packet on to the remaining players.
void process_player_left(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    // Has to be read unsigned: as a signed byte the departure value 255 would become -1, pass the
    // test for reasons up to 127 and be shown as a kick.
    const int kick_reason = r.get_ubyte();
    const short player_id = r.get_short();
    multi_packet_done(r, hinfo);
    if (r.failed()) {
        return;
    }
    const int index = multi_player_index_by_id(player_id);
    if (index < 0) {
        return;
    }
    net_player *pl = &net_players[index];
    const bool server = multi_is_server();
    // Otherwise any client could take any other player out of the game.
    if (server && player_id != hinfo->id) {
        multi_log_printf("Ignored PLAYER_LEFT for player %d from player %d", player_id, hinfo->id);
        return;
    }

    if (kick_reason <= LEAVE_REASON_LAST_KICK) {
        if (pl == local_net_player) {
            // The kicked machine leaves the whole game, so it returns before the code that removes
            // a single player from the list.
            multi_request_quit(0, kick_notify_code(kick_reason), -1, -1);
            return;
        }
        multi_show_kick_line(callsign_of(pl), kick_reason);
    }

    // For an ordinary departure a client prints nothing here; the line its player sees comes from
    // the server's separate leave notice.
    if (!server) {
        multi_remove_player(pl, -1);
        return;
    }
    // The text is built while pl is still in the game, because the callsign is read through pl.
    // The removal stays last for the same reason: both broadcasts below use pl as the player to
    // skip.
    char text[LEAVE_NOTICE_ROOM];
    std::snprintf(text, sizeof(text), XSTR("%s has left the game", 719), callsign_of(pl));
    if (!game_is_standalone()) {
        hud_message_printf("%s", text);
    }
    send_leave_notice_text(text, pl);
    // Relays the received bytes unchanged, so the other clients see the same reason and player id
    // as the server did.
    multi_broadcast_reliable(packet, hinfo->bytes_processed, pl);
    multi_remove_player(pl, -1);
}

void process_leave_notice(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    char text[LEAVE_NOTICE_ROOM];
    r.get_string(text, (int)sizeof(text));
    multi_packet_done(r, hinfo);
    if (r.failed()) {
        return;
    }
    // Outside a mission the text is dropped, but only after the packet has been read to its end.
    if (game_is_in_mission()) {
        hud_message_printf("%s", text);
    }
}

// ---------------------------------------------------------------------------
// Quitting.

void send_quit_order(int code, net_player *pl)
{
    if (!multi_is_server() || !pl) {
        return;
    }
    ubyte data[8];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(0xC9);
    w.put_int(code);
    if (!w.failed()) {
        multi_send_reliable(pl, data, w.length());
    }
}

// Only code 2 has an effect, ending the game here with notify code 3. Other codes are read and
// ignored, as is a packet whose sender id is negative.
void process_quit_order(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int code = r.get_int();
    multi_packet_done(r, hinfo);
    if (r.failed() || multi_is_server() || hinfo->id < 0) {
        return;
    }
    if (code == 2) {
        multi_request_quit(0, 3, -1, -1);
    }
}

void send_quit_with_reason(int notify_code, int error_code)
{
    ubyte data[4];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(0xD9);
    // Both codes travel as one signed byte, so they must lie within -128..127. For example, -1 is
    // sent as 255 and comes back as -1 through get_byte; get_ubyte would yield 255.
    w.put_ubyte((ubyte)(signed char)notify_code);
    w.put_ubyte((ubyte)(signed char)error_code);
    if (!w.failed()) {
        multi_broadcast_reliable(data, w.length(), nullptr);
    }
}

void process_quit_with_reason(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int notify_code = r.get_byte();
    const int error_code = r.get_byte();
    multi_packet_done(r, hinfo);
    if (r.failed() || multi_is_server()) {
        return;
    }
    multi_request_quit(0, notify_code, error_code, -1);
}

// ---------------------------------------------------------------------------
// Host change.

void send_host_changed(short player_id, int value)
{
    ubyte data[8];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(0xB9);
    w.put_ushort((ushort)player_id);
    w.put_int(value);
    if (!w.failed()) {
        multi_broadcast_reliable(data, w.length(), nullptr);
    }
}

void process_host_changed(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const short player_id = r.get_short();
    const int value = r.get_int();
    multi_packet_done(r, hinfo);
    if (r.failed() || multi_is_server()) {
        return;
    }
    const int index = multi_player_index_by_id(player_id);
    net_player *pl = index >= 0 ? &net_players[index] : nullptr;
    // A captain change only produces a message and leaves the host flags alone. Teams count from 0
    // internally, so team 0 is shown as team 1.
    if (value != 0) {
        if (pl) {
            hud_message_printf("%s is the new captain of team %d", callsign_of(pl), pl->team + 1);
        }
        return;
    }
    // The flag is cleared on every entry before it is set on one, so that two players never hold
    // it together.
    for (net_player &np : net_players) {
        np.flags &= ~NPF_HOST;
    }
    // An id that matches no player leaves the game without a host, so this client quits with error
    // code 8 and no notify code.
    if (!pl) {
        multi_request_quit(0, -1, 8, -1);
        return;
    }
    pl->flags |= NPF_HOST;
    netgame.host = pl;
    if (pl->pilot) {
        hud_message_printf("%s is the new game host", pl->pilot->callsign);
    }
}

// ---------------------------------------------------------------------------
// Heartbeat.

void send_server_heartbeat()
{
    if (!multi_is_server()) {
        return;
    }
    ubyte data[8];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(0xB7);
    // The body is four bytes of time and one pause byte. multi_handle_server_heartbeat skips
    // exactly these 5, so a change of layout must change that count too.
    w.put_int(mission_time);
    w.put_ubyte(netgame.state == NETGAME_STATE_PAUSED ? 1 : 0);
    if (!w.failed()) {
        multi_broadcast_unreliable(data, w.length(), nullptr);
    }
}

void multi_handle_server_heartbeat(const ubyte *packet, packet_header_info *hinfo)
{
    // Its arrival refreshed the server's last-heard time; nothing else.
    consume_only(packet, hinfo, 5);
}

// ---------------------------------------------------------------------------
// Pause.

void send_pause_request(int pause)
{
    // The request only asks: nothing is paused on this machine here. The server decides in
    // process_pause_request.
    if (!local_net_player || multi_is_server()) {
        return;
    }
    ubyte data[4];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(0xB8);
    w.put_ubyte(pause ? 1 : 0);
    if (!w.failed()) {
        multi_send_reliable(local_net_player, data, w.length());
    }
}

void process_pause_request(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int pause = r.get_ubyte();
    multi_packet_done(r, hinfo);
    if (r.failed() || !multi_is_server()) {
        return;
    }
    // The requesting player is taken from the packet header, not from the body, so a client can
    // ask only in its own name. An unknown sender is ignored.
    const int index = multi_player_index_by_id(hinfo->id);
    if (index < 0) {
        return;
    }
    multi_pause_apply(&net_players[index], pause);
}
