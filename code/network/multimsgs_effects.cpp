// Effect, mission-language and status packets: the server's lightning
// bolts, team changes, network variables and bank ammunition; an observer's
// view position; a client's count of received bytes and the loss the
// server works out from it.

#include "network/multimsgs_effects.h"

#include "ai/ai.h"
#include "iff_defs/iff_defs.h"
#include "nebula/neblightning.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/multimsgs.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "playerman/player.h"
#include "sexp/sexp.h"
#include "sexp/sexp_support.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cstring>

// Both ends must agree on these type bytes, since put_header puts one at the front of a packet and
// the receiver picks the handler by it.
#define NEBULA_BOLT 0xDC
#define SHIP_IFF_CHANGE 0xEC
#define MISSION_VARIABLE_SET 0xF0
#define BANK_AMMO 0xF1
#define OBSERVER_POSITION 0xCA
#define LOSS_REPORT 0xDD

// A variable's value travels in a field of this many characters.
#define VARIABLE_VALUE_CHARS (TOKEN_LENGTH - 1)

namespace {

// The server's own results travel only from a server with a net player.
bool server_sends()
{
    return local_net_player && multi_is_server();
}

// Turns the header's player id into a net player slot. The result is null when the lookup gives no
// usable slot, so callers must test it before reading any flag or pilot.
net_player *sender_of(const packet_header_info *hinfo)
{
    const int index = multi_player_index_by_id(hinfo->id);
    return index >= 0 && index < MAX_NET_PLAYERS ? &net_players[index] : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Senders.

void send_nebula_bolt(int type, const vec3d *start, const vec3d *strike)
{
    if (!server_sends() || !start || !strike) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(NEBULA_BOLT);
    // One byte carries the type, so a value wider than eight bits loses its upper part: 256 would
    // leave as 0.
    w.put_ubyte((ubyte)(signed char)type);
    w.put_vector(*start);
    w.put_vector(*strike);
    // Nothing here sends a bolt twice, so one lost on the way is simply not seen by that client.
    multi_broadcast_unreliable(data, w.length(), nullptr);
}

// The ship is named by its net signature, which the receiver looks up among its own objects. The
// packet goes out reliably because no later one repeats the team.
void send_ship_iff_change(ushort net_signature, int team)
{
    if (!server_sends()) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(SHIP_IFF_CHANGE);
    w.put_ushort(net_signature);
    w.put_int(team);
    multi_broadcast_reliable(data, w.length(), nullptr);
}

void send_mission_variable_set(int index, const char *value)
{
    if (!server_sends()) {
        return;
    }
    // The array starts zeroed and strncpy fills at most VARIABLE_VALUE_CHARS of it, so the last
    // byte stays a terminator even for an overlong value. A null value travels as an empty string.
    char text[VARIABLE_VALUE_CHARS + 1] = {};
    if (value) {
        std::strncpy(text, value, VARIABLE_VALUE_CHARS);
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(MISSION_VARIABLE_SET);
    w.put_int(index);
    w.put_string(text);
    multi_broadcast_reliable(data, w.length(), nullptr);
}

// The ship travels as its index in Ships, which the handler uses directly, unlike the net
// signature of the team packet. Kind 0 is a primary bank and 1 a secondary one; a negative
// weapon_class leaves the bank's weapon as it is.
void send_bank_ammo(int shipnum, int kind, int bank, int ammo, int rearm_limit, int weapon_class)
{
    if (!server_sends()) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(BANK_AMMO);
    w.put_int(shipnum);
    w.put_int(kind);
    w.put_int(bank);
    w.put_int(ammo);
    w.put_int(rearm_limit);
    w.put_int(weapon_class);
    multi_broadcast_reliable(data, w.length(), nullptr);
}

void send_observer_position()
{
    if (!local_net_player || multi_is_server() || !player_obj || player_obj->type != OBJ_OBSERVER) {
        return;
    }
    // Room for the longest form. The orientation may pack shorter, so n, not the size of the
    // array, says how many bytes are sent.
    ubyte field[OO_POSITION_SIZE + OO_ORIENT_FULL_SIZE];
    vec3d pos = player_obj->pos;
    matrix orient = player_obj->orient;
    int n = oo_pack_position(1, field, &pos);
    n += oo_pack_orientation(1, field + n, &orient);
    const int target = Player_ai ? Player_ai->target_obj : -1;
    // Signature 0 stands for "no target", and the handler reads it so without looking anything up.
    const ushort target_sig = target >= 0 && target < MAX_OBJECTS ? obj_array[target].net_signature : 0;
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(OBSERVER_POSITION);
    w.put_bytes(field, n);
    w.put_ushort(target_sig);
    // A client reaches its server by sending through its own net player.
    multi_send_unreliable(local_net_player, data, w.length());
}

// Only a client reports, and only for itself. On the client loss_bytes_reported is its running
// count; on the server the same field keeps the figure last received from that player.
void send_loss_report(net_player *pl)
{
    if (!pl || !local_net_player || pl != local_net_player || multi_is_server()) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(LOSS_REPORT);
    w.put_int(pl->loss_bytes_reported);
    multi_send_reliable(local_net_player, data, w.length());
}

// ---------------------------------------------------------------------------
// Handlers.

void multi_handle_nebula_bolt(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int type = r.get_byte();
    const vec3d start = r.get_vector();
    const vec3d strike = r.get_vector();
    if (!r.failed() && type >= 0) {
        lightning_bolt_create(type, &start, &strike);
    }
    multi_packet_done(r, hinfo);
}

void multi_handle_ship_iff_change(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const ushort sig = r.get_ushort();
    const int team = r.get_int();
    // -1 is the server's word for an unknown IFF: nothing to store.
    if (team != -1) {
        r.check_index(team, MAX_IFFS);
    }
    // Two limits apply: MAX_IFFS bounds what a packet may say, Num_iffs what is defined now. With
    // 5 IFFs defined, team 4 is stored while team 5 changes nothing; -1 stops at the lower bound.
    if (!r.failed() && team >= 0 && team < Num_iffs) {
        ship *shipp = ship_of_object(multi_object_by_netsig(sig));
        if (shipp) {
            shipp->team = team;
        }
    }
    multi_packet_done(r, hinfo);
}

void multi_handle_mission_variable_set(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int index = r.get_int();
    char text[VARIABLE_VALUE_CHARS + 1];
    r.get_string(text, sizeof(text));
    if (!r.failed() && index >= 0 && index < MAX_SEXP_VARIABLES && index < sexp_variable_count()) {
        std::memcpy(Sexp_variables[index].text, text, sizeof(text));
        // The stored value must end inside its field whatever the copy brought, so the last
        // character is forced to zero.
        Sexp_variables[index].text[VARIABLE_VALUE_CHARS] = '\0';
    }
    multi_packet_done(r, hinfo);
}

void multi_handle_bank_ammo(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int shipnum = r.get_int();
    const int kind = r.get_int();
    const int bank = r.get_int();
    const int ammo = r.get_int();
    const int rearm_limit = r.get_int();
    const int weapon_class = r.get_int();
    // The packet is closed before any value is judged, so the early returns below still leave its
    // length recorded for whoever reads the next one.
    multi_packet_done(r, hinfo);
    // The range test must come before Ships[shipnum] is read. A negative objnum marks a slot with
    // no ship in the world.
    if (r.failed() || shipnum < 0 || shipnum >= MAX_SHIPS || Ships[shipnum].objnum < 0 || (kind != 0 && kind != 1)) {
        return;
    }
    ship_weapon *sw = &Ships[shipnum].weapons;
    const int banks = kind == 0 ? sw->num_primary_banks : sw->num_secondary_banks;
    const int max_banks = kind == 0 ? MAX_SHIP_PRIMARY_BANKS : MAX_SHIP_SECONDARY_BANKS;
    if (bank < 0 || bank >= banks || bank >= max_banks) {
        return;
    }
    // The weapon is set before the ammunition, so the setters below find the new class in the
    // bank. A class beyond the table drops the whole change, ammunition included.
    if (weapon_class >= 0) {
        if (weapon_class >= Num_weapon_types) {
            return;
        }
        (kind == 0 ? sw->primary_bank_weapons : sw->secondary_bank_weapons)[bank] = weapon_class;
    }
    if (kind == 0) {
        sexp_set_primary_ammo(shipnum, bank, ammo, rearm_limit, 1);
    } else {
        sexp_set_secondary_ammo(shipnum, bank, ammo, rearm_limit, 1);
    }
}

void multi_handle_observer_position(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    ubyte field[OO_POSITION_SIZE + OO_ORIENT_FULL_SIZE] = {};
    r.get_bytes(field, OO_POSITION_SIZE);
    // The first orientation byte tells the form, nonzero for full and zero for compact, and so how
    // many bytes follow. It belongs to the packed orientation itself: it is put back into the
    // field, and the remaining length is one less.
    const int form = r.get_ubyte();
    field[OO_POSITION_SIZE] = (ubyte)form;
    r.get_bytes(field + OO_POSITION_SIZE + 1, (form ? OO_ORIENT_FULL_SIZE : OO_ORIENT_COMPACT_SIZE) - 1);
    const ushort target_sig = r.get_ushort();
    multi_packet_done(r, hinfo);
    net_player *pl = r.failed() || !multi_is_server() ? nullptr : sender_of(hinfo);
    // The tests run from the net player to its pilot to the pilot's object, each one making the
    // next read possible. The object must still be an observer, or a late packet could move
    // something else.
    if (!pl || !(pl->flags & NPF_OBSERVER) || !pl->pilot || pl->pilot->objnum < 0 ||
        pl->pilot->objnum >= MAX_OBJECTS || obj_array[pl->pilot->objnum].type != OBJ_OBSERVER) {
        return;
    }
    vec3d pos;
    matrix orient;
    oo_pack_position(0, field, &pos);
    oo_pack_orientation(0, field + OO_POSITION_SIZE, &orient);
    object *target = target_sig ? multi_object_by_netsig(target_sig) : nullptr;
    pl->oo_target_objnum = target ? OBJ_INDEX(target) : -1;
    object *objp = &obj_array[pl->pilot->objnum];
    // The view is written both to the object and to the net player's own copy, so the two agree
    // after each packet.
    objp->pos = pos;
    objp->orient = orient;
    pl->oo_player_pos = pos;
    pl->oo_player_orient = orient;
}

void multi_handle_loss_report(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int received = r.get_int();
    multi_packet_done(r, hinfo);
    net_player *pl = r.failed() || !multi_is_server() ? nullptr : sender_of(hinfo);
    if (!pl) {
        return;
    }
    // The figure is kept even when negative, but a negative one leaves the loss and the count of
    // sent bytes untouched.
    pl->loss_bytes_reported = received;
    if (received < 0) {
        return;
    }
    // Nothing sent since the last report: nothing can have been lost.
    pl->loss_percent =
        pl->loss_bytes_sent > 0 ? (int)((1.0f - (float)received / (float)pl->loss_bytes_sent) * 100.0f) : 0;
    // Cleared only after the division, so the next report is measured against the bytes sent since
    // this one. With 1000 sent and 750 received the loss is 25; with 995 received, half a percent
    // is cut to 0.
    pl->loss_bytes_sent = 0;
}

void multi_handle_reserved_bd(const ubyte *packet, packet_header_info *hinfo)
{
    // The type has no layout: the rest of the datagram cannot be found.
    const int rest = (int)(hinfo->buffer_end - packet);
    // The length is set directly, without a reader: with 40 bytes left it becomes 40, and nothing
    // after this packet is looked at. When nothing is left, PACKET_NO_HANDLER_LENGTH stands in for
    // a zero or negative length.
    hinfo->bytes_processed = rest > 0 ? rest : PACKET_NO_HANDLER_LENGTH;
}
