// Kicking players out of a netgame and the table of addresses banned until
// the next multiplayer level.
//
// A kick marks the player, tells it and everybody, and removes it a few
// seconds later, so that the notice reaches the kicked machine before its
// connection goes.

#include "network/multiutil.h"

#include "network/multi.h"
#include "network/multi_log.h"
#include "network/multi_packet.h"
#include "network/multimsgs.h"

#include "debugconsole/console.h"
#include "globalincs/gamemode.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "playerman/player.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Capacity of Ban_table. BAN_TABLE_LAST_ADD is derived from it, so a change here also moves the
// count at which adding stops.
#define MULTI_BAN_TABLE_SIZE 30
// An address is added only while the table holds at most this many.
const int BAN_TABLE_LAST_ADD = MULTI_BAN_TABLE_SIZE - 2;

net_addr Ban_table[MULTI_BAN_TABLE_SIZE];
// Entries 0 to Ban_count - 1 are in use. Lookups stop at this count, so it has to go back to 0
// together with the table.
int Ban_count = 0;

// The time between a kick and the removal.
const int KICK_DELAY_MS = 4000;

// Header byte of a client's kick request; multi_process_kick_packet reads the fields that follow
// it.
const ubyte KICK_PLAYER = 0x17;

// The kick reasons the texts and the leave notice know.
const int KICK_REASON_LAST = 3;

// Folds a reason outside 0 to 3 into 0, the plain "was kicked" text. A request carrying 9, for
// instance, is stored and announced as 0.
int known_reason(int reason)
{
    return reason >= 0 && reason <= KICK_REASON_LAST ? reason : 0;
}

// Writes the player id, the ban flag and the reason in exactly the order multi_process_kick_packet
// reads them, so both must change together. The request goes through the local entry, whose
// reliable socket is a client's link to its server.
void send_kick_request(short player_id, int ban, int reason)
{
    ubyte data[16];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(KICK_PLAYER);
    w.put_ushort((ushort)player_id);
    w.put_int(ban);
    w.put_int(reason);
    if (!w.failed() && local_net_player) {
        multi_send_reliable(local_net_player, data, w.length());
    }
}

}  // namespace

void multi_ban_table_clear()
{
    for (net_addr &addr : Ban_table) {
        addr = net_addr();
    }
    Ban_count = 0;
}

// Scans the used entries up to the first match. A null address counts as not banned.
int multi_ban_table_contains(const net_addr *addr)
{
    if (!addr) {
        return 0;
    }
    for (int i = 0; i < Ban_count; i++) {
        if (tsnet_addr_equal(&Ban_table[i], addr)) {
            return 1;
        }
    }
    return 0;
}

// Cuts the text to size and terminates it; a null buffer or a size of 0 or less writes nothing.
// The formats come from XSTR, so a translation has to keep the same %s fields in the same order.
// Reason 2 also names the current netgame mission.
void multi_kick_text(const char *callsign, int reason, char *text, int size)
{
    if (!text || size <= 0) {
        return;
    }
    if (!callsign) {
        callsign = "";
    }
    switch (known_reason(reason)) {
    case 1:
        std::snprintf(text, (size_t)size, XSTR("<%s was kicked because of mission file xfer failure>", 1003),
                      callsign);
        break;
    case 2:
        std::snprintf(text, (size_t)size, XSTR("<%s was kicked for not having builtin mission %s>", 1004), callsign,
                      netgame.mission_name);
        break;
    case 3:
        std::snprintf(text, (size_t)size, XSTR("<%s was kicked for ingame joining an ended game>", 1005), callsign);
        break;
    default: std::snprintf(text, (size_t)size, XSTR("<%s was kicked>", 687), callsign); break;
    }
}

void multi_kick_message(const net_player *pl, int reason, char *text, int size)
{
    if (!text || size <= 0) {
        return;
    }
    if (!pl || !pl->pilot) {
        text[0] = '\0';
        return;
    }
    multi_kick_text(pl->pilot->callsign, reason, text, size);
}

// On a client this ends in a request to the server. On the server it marks the entry, sends the
// notices and leaves the removal to multi_kick_frame about four seconds later.
void multi_kick_player_reason(int net_player_index, int ban, int reason)
{
    if (net_player_index < 0 || net_player_index >= MAX_NET_PLAYERS || !local_net_player) {
        return;
    }
    net_player *pl = &net_players[net_player_index];
    // A machine never kicks itself: its own entry is never removed.
    if (!(pl->flags & NPF_CONNECTED) || pl == local_net_player) {
        return;
    }
    // Outside a standalone server the entries of the host and the server cannot be kicked; on a
    // standalone the host can.
    if (!game_is_standalone() && (pl->flags & (NPF_HOST | NPF_SERVER))) {
        return;
    }
    if (!multi_is_server()) {
        send_kick_request(pl->player_id, ban, reason);
        return;
    }
    // The limit is 28: a count of 28 still stores at index 28 and becomes 29. After that a kick
    // with ban set goes ahead without recording the address.
    if (ban && Ban_count <= BAN_TABLE_LAST_ADD) {
        Ban_table[Ban_count++] = pl->addr;
    }
    pl->flags |= NPF_KICKED;
    pl->kick_stamp = timestamp(KICK_DELAY_MS);
    pl->kick_reason = known_reason(reason);

    // The first notice is addressed to the kicked player, the second has a null addressee.
    send_player_left(pl->player_id, pl->kick_reason, pl);
    send_player_left(pl->player_id, pl->kick_reason, nullptr);

    const char *callsign = pl->pilot ? pl->pilot->callsign : "";
    multi_log_printf("Kicking player %s", callsign);
    // The fixed text takes 14 characters and the terminator one more, so 32 extra bytes hold it
    // beside a full callsign.
    char line[CALLSIGN_LEN + 32];
    std::snprintf(line, sizeof(line), "<kicking %s ...>", callsign);
    multi_show_chat_line(line, net_player_index, 0);
}

void multi_process_kick_packet(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const short player_id = r.get_short();
    const int ban = r.get_int();
    const int reason = r.get_int();
    multi_packet_done(r, hinfo);
    if (r.failed() || !multi_is_server() || hinfo->id < 0) {
        return;
    }
    // The sender is taken from the packet header's id, not from the body, and its entry must carry
    // the host or server flag before the request counts.
    const int from = multi_player_index_by_id(hinfo->id);
    if (from < 0 || !(net_players[from].flags & (NPF_HOST | NPF_SERVER))) {
        return;
    }
    const int target = multi_player_index_by_id(player_id);
    if (target >= 0) {
        multi_kick_player_reason(target, ban, reason);
    }
}

void multi_kick_frame()
{
    if (!multi_is_server()) {
        return;
    }
    for (net_player &np : net_players) {
        // Stamps of -1 and 0 mean that no kick is pending, so they are ruled out before the time
        // is tested.
        if ((np.flags & NPF_CONNECTED) && np.kick_stamp != -1 && np.kick_stamp != 0 &&
            timestamp_passed(np.kick_stamp)) {
            multi_remove_player(&np, np.kick_reason);
        }
    }
}

void multi_kick_by_callsign(const char *callsign)
{
    if (!callsign || !callsign[0]) {
        console_printf("Invalid player callsign!\n");
        return;
    }
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        const net_player &np = net_players[i];
        // The name is compared without regard to case, and the first connected match is kicked
        // with ban set and reason 0.
        if ((np.flags & NPF_CONNECTED) && np.pilot && strcasecmp(np.pilot->callsign, callsign) == 0) {
            multi_kick_player_reason(i, 1, 0);
            return;
        }
    }
    console_printf("Could not find player %s to kick!", callsign);
}
