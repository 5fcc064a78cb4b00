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

void skip(packet_reader &r, int bytes)
{
    r.get_bytes(nullptr, bytes);
}

void skip_string(packet_reader &r, int room)
{
    char field[RESPAWN_NAME_ROOM];
    r.get_string(field, room);
}

// ---------------------------------------------------------------------------
// Respawns.

void ph_respawn_notice(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    switch (r.get_ubyte()) {
    case 1:  // a player respawned
        r.get_ushort();  // signature
        r.get_vector();
        r.get_ushort();  // player id
        skip(r, 5);      // banks, link flags, energy word
        skip_string(r, RESPAWN_NAME_ROOM);
        break;
    case 2:  // request
        r.get_ubyte();
        break;
    case 3:  // an AI ship respawned
        r.get_ushort();
        break;
    default:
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
    {0x07, ph_respawn_notice},
};

}  // namespace

multi_packet_handler multi_packet_placeholder(ubyte type)
{
    for (const placeholder_row &p : Placeholders) {
        if (p.type == type) {
            return p.handler;
        }
    }
    return nullptr;
}
