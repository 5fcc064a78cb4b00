// Stand-ins for the handlers of the packet families that are not built yet.
// Each reads its packet through the bounded reader exactly as the packet's
// layout says and applies nothing: it consumes the packet's whole length, so
// the packets after it in the buffer are found, and it fails the reader when
// the packet runs past the buffer or a count or index from the network falls
// outside the table it selects (the walk then drops the rest with its log
// line). A field the family's own handler checks against game state (a ship
// with that signature, a subsystem of that ship) is only stepped over here.
#include "network/multi_packet_internal.h"

#include "iff_defs/iff_defs.h"
#include "mission/missionbriefcommon.h"
#include "mission/missioncampaign.h"
#include "mission/missiongoals.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "network/multi.h"
#include "object/object.h"
#include "playerman/player.h"
#include "sexp/sexp.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

namespace {

// Rooms of the fields strings land in, terminator included.
const int NAME_ROOM = NETGAME_NAME_LEN + 1;    // netgame, mission, title and campaign names
const int CALLSIGN_ROOM = CALLSIGN_LEN + 1;
const int FILE_ROOM = MAX_FILENAME_LEN + 1;     // pilot images, squad logos, transferred files
const int SQUAD_ROOM = NAME_LENGTH_SQUAD + 1;
const int RESPAWN_NAME_ROOM = 1024;

void fail(packet_reader &r)
{
    r.check_index(0, 0);
}

void skip(packet_reader &r, int bytes)
{
    r.get_bytes(nullptr, bytes);
}

void skip_string(packet_reader &r, int room)
{
    char field[RESPAWN_NAME_ROOM];
    r.get_string(field, room);
}

// A byte that is 0xFF for none or an index below limit.
void byte_index_or_none(packet_reader &r, int limit)
{
    const int value = r.get_ubyte();
    if (value != 0xFF) {
        r.check_index(value, limit);
    }
}

// An index below limit, or -1 for none.
void index_or_minus_one(packet_reader &r, int value, int limit)
{
    if (value != -1) {
        r.check_index(value, limit);
    }
}

// A list's entry count so far against its table: one more fails.
bool room_for_entry(packet_reader &r, int *count, int limit)
{
    return r.check_index((*count)++, limit);
}

// ---------------------------------------------------------------------------
// Bodies of fixed length whose fields select nothing the receiver cannot
// look up itself; the comment names the fields in order.

struct fixed_body {
    ubyte type;
    int length;
};

const fixed_body Fixed_bodies[] = {
    {0x03, 26},   // INGAME_SHIP_UPDATE: signature, object flags, hull, 4 shield quadrants
};

void ph_fixed(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    int length = -1;
    for (const fixed_body &f : Fixed_bodies) {
        if (f.type == packet[0]) {
            length = f.length;
        }
    }
    if (length < 0) {
        fail(r);
    } else {
        skip(r, length);
    }
    multi_packet_done(r, hinfo);
}

// The handler does nothing and the datagram ends here, as after a type
// without a handler.
void ph_reserved(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    const int rest = (int)(hinfo->buffer_end - packet);
    hinfo->bytes_processed = rest > 0 ? rest : PACKET_NO_HANDLER_LENGTH;
}

// ---------------------------------------------------------------------------
// Joining in progress, respawns.

void ph_ships_ingame(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    int entries = 0;
    int marker = -1;
    while (!r.failed() && (marker = r.get_ubyte()) == 0 && room_for_entry(r, &entries, MAX_SHIPS)) {
        skip_string(r, NAME_LENGTH + 1);
        r.get_ushort();  // signature
        skip(r, 12);     // ship flags, second ship flags, object flags
        r.check_index(r.get_int(), MAX_IFFS);
        const int wing = r.get_short();
        index_or_minus_one(r, wing, MAX_WINGS);
        if (wing >= 0) {
            r.get_int();  // wave
        }
    }
    // 2: more in another packet; 3: the last one.
    if (!r.failed() && marker != 2 && marker != 3) {
        fail(r);
    }
    multi_packet_done(r, hinfo);
}

// A current bank byte: 0xFF none, else below the bank count.
void current_bank(packet_reader &r, int banks)
{
    byte_index_or_none(r, banks);
}

void ph_ingame_ship_request(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    switch (r.get_int()) {
    case 1:  // request: the wanted ship
        r.get_ushort();
        break;
    case 2:  // grant
        r.get_vector();
        skip(r, 17);  // packed orientation
        r.get_int();  // mission time
        r.get_int();  // respawn count
        skip(r, 4);   // energy-transfer indices, class flag byte
        current_bank(r, MAX_SHIP_PRIMARY_BANKS);
        current_bank(r, MAX_SHIP_SECONDARY_BANKS);
        // Ammunition counts are read as sent; the family keeps what its
        // ship's banks hold.
        skip(r, r.get_ubyte());
        skip(r, r.get_ubyte());
        r.get_ubyte();  // link flags
        break;
    case 3:  // denial
        break;
    case 4:  // the ship was taken
        r.check_index(r.get_int(), MAX_NET_PLAYERS);
        r.get_ushort();
        break;
    default:
        fail(r);
        break;
    }
    multi_packet_done(r, hinfo);
}

// ---------------------------------------------------------------------------
// Effects and the mission's scripts.

struct placeholder_row {
    ubyte type;
    multi_packet_handler handler;
};

const placeholder_row Placeholders[] = {
    {0x04, ph_ingame_ship_request},
    {0xC6, ph_ships_ingame},
    {0xC7, ph_reserved},
};

}  // namespace

multi_packet_handler multi_packet_placeholder(ubyte type)
{
    for (const placeholder_row &p : Placeholders) {
        if (p.type == type) {
            return p.handler;
        }
    }
    for (const fixed_body &f : Fixed_bodies) {
        if (f.type == type) {
            return ph_fixed;
        }
    }
    return nullptr;
}
