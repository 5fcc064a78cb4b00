// Stand-ins for the handlers of the packet families that are not built yet.
// Each reads its packet through the bounded reader exactly as the packet's
// layout says and applies nothing: it consumes the packet's whole length, so
// the packets after it in the buffer are found, and it fails the reader when
// the packet runs past the buffer or a count or index from the network falls
// outside the table it selects (the walk then drops the rest with its log
// line). A field the family's own handler checks against game state (a ship
// with that signature, a subsystem of that ship) is only stepped over here.
//
// Layouts whose form depends on the receiving machine read it from the
// local net player: OBJECT_UPDATE records have the client form on the server and the server
// form on a client, and DEBRIEF_STAGE one list per team of the loaded mission.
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
#include "weapon/beam.h"
#include "weapon/weapon.h"

namespace {

// Rooms of the fields strings land in, terminator included.
const int NAME_ROOM = NETGAME_NAME_LEN + 1;    // netgame, mission, title and campaign names
const int CALLSIGN_ROOM = CALLSIGN_LEN + 1;
const int FILE_ROOM = MAX_FILENAME_LEN + 1;     // pilot images, squad logos, transferred files
const int SQUAD_ROOM = NAME_LENGTH_SQUAD + 1;
const int RESPAWN_NAME_ROOM = 1024;
const int AI_SUBSYS_ROOM = 255;
const int VARIABLE_ROOM = 32;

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
    {0x0C, 5},    // SUPPORT_SHIP_UPDATE: code, ship signature, support ship signature
    {0x0E, 2},    // CARGO_REVEALED: ship signature
    {0x10, 15},   // SUBSYSTEM_DESTROYED: ship signature, subsystem index, position
    {0x12, 1},    // STATS_DECISION: decision
    {0x1A, 27},   // PRIMARY_HIT: weapon class (byte), damage (ushort), impulse, position
    {0x1C, 3},    // SUBSYS_CARGO_REVEALED: ship signature, subsystem index
    {0x2B, 2},    // PRIMARY_FIRED: ship signature
    {0x2C, 6},    // COUNTERMEASURE_FIRED: ship signature, random seed
    {0xA2, 6},    // COUNTERMEASURE_LAUNCH: as COUNTERMEASURE_FIRED
    {0xA9, 5},    // HOMING_TARGET: weapon signature, target signature, subsystem (signed byte)
    {0xAA, 20},   // TURRET_FLAK_FIRED: direction (9), ship signature, turret, 2 angles, range
    {0xAB, 2},    // SELF_DESTRUCT: ship signature
    {0xC5, 2},    // SHIP_DEPARTED: ship signature
    {0xC8, 0},    // END_GAME
    {0xCD, 0},    // FORCE_END_MISSION
    {0xD1, 2},    // WEAPON_DETONATE: weapon signature
    {0xD3, 18},   // WING_WAVE_CREATE: wing, count, first signature, arrived, wave (checked by the family)
    {0xDA, 0},    // COUNTERMEASURE_RESULT
    {0xDB, 4},    // REINFORCEMENT_READY: reinforcement index (checked by the family)
    {0xDC, 25},   // NEBULA_BOLT: bolt type, start, strike point
    {0xDD, 4},    // LOSS_REPORT: bytes received
    {0xEB, 10},   // EMP_EFFECT: ship signature, intensity, duration
    {0xED, 2},    // CARGO_HIDDEN: ship signature
    {0xEE, 3},    // SUBSYS_CARGO_HIDDEN: ship signature, subsystem index
    {0xF1, 24},   // BANK_AMMO: ship index, kind, bank, ammunition, start ammunition, class (checked by the family)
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
// Mission state, statistics, campaign, teams.

void ph_player_stats(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    r.get_short();  // player id
    static const int block_bytes[] = {312, 396, 12, 36};
    const int sub = r.get_ubyte();
    if (sub < 4) {
        skip(r, block_bytes[sub]);
    }
    multi_packet_done(r, hinfo);
}

void ph_debrief_stage(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    // One list per team of the mission loaded here.
    const int teams = Num_teams >= 2 ? 2 : 1;
    for (int t = 0; t < teams && !r.failed(); t++) {
        const int count = r.get_int();
        r.check_index(count, MAX_DEBRIEF_STAGES + 1);
        for (int i = 0; i < count && !r.failed(); i++) {
            r.check_index(r.get_int(), MAX_DEBRIEF_STAGES);
        }
    }
    multi_packet_done(r, hinfo);
}

void ph_mission_goal_status(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    r.check_index(r.get_int(), MAX_GOALS);
    r.get_int();  // status
    r.get_int();  // valid
    multi_packet_done(r, hinfo);
}

void ph_mission_event_status(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    r.check_index(r.get_ushort(), MAX_MISSION_EVENTS);
    skip(r, 16);  // flags, formula, result, directive count
    multi_packet_done(r, hinfo);
}

void ph_mission_message(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    // The message index is filtered by the family against its table.
    r.get_int();
    skip_string(r, NAME_ROOM);
    skip(r, 3 + 4 + 4);  // priority, timing, source, built-in type, team
    multi_packet_done(r, hinfo);
}

void ph_weapon_link_sync(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    r.get_ushort();  // ship signature
    const int kind = r.get_ubyte();
    r.check_index(r.get_ubyte(), kind == 1 ? MAX_SHIP_PRIMARY_BANKS : MAX_SHIP_SECONDARY_BANKS);
    r.get_ubyte();  // linked
    multi_packet_done(r, hinfo);
}

// ---------------------------------------------------------------------------
// Weapons fire.

void ph_secondary_fired(const ubyte *packet, packet_header_info *hinfo, int own)
{
    packet_reader r(packet, hinfo);
    if (!own) {
        r.get_ushort();  // firing ship
    }
    r.get_ushort();  // first weapon signature
    r.get_ubyte();   // fire flags
    r.get_ushort();  // target signature
    r.get_byte();    // targeted subsystem
    multi_packet_done(r, hinfo);
}

void ph_secondary_fired_other(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    ph_secondary_fired(packet, hinfo, 0);
}

void ph_secondary_fired_own(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    ph_secondary_fired(packet, hinfo, 1);
}

void ph_turret_fired(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    skip(r, 9);  // packed direction
    const int has_signature = r.get_ubyte();
    r.get_ushort();  // ship signature
    if (has_signature == 1) {
        r.get_ushort();
    }
    r.get_ubyte();  // turret index
    skip(r, 4);     // heading, pitch
    multi_packet_done(r, hinfo);
}

void ph_beam_fired(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    r.get_ushort();  // shooter
    r.get_byte();    // turret index
    r.get_ushort();  // target
    r.check_index(r.get_ubyte(), MAX_WEAPON_TYPES);
    skip(r, 12 + 12 + 4);  // two aim directions, angle
    r.check_index(r.get_ubyte(), MAX_BEAM_SHOTS + 1);
    skip(r, 3 + 4 * MAX_BEAM_SHOTS);
    multi_packet_done(r, hinfo);
}

// ---------------------------------------------------------------------------
// Ship life cycle, AI, orders, effects.

void ph_debris_state(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    r.get_ushort();
    if (r.get_ubyte() == 1) {
        skip(r, 12 + 17 + 12 + 12);  // position, packed orientation, velocity, rotation
    }
    multi_packet_done(r, hinfo);
}

void ph_asteroid_info(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    switch (r.get_ubyte()) {
    case 1:  // fragment: parent, new, type, direction
        skip(r, 2 + 2 + 1 + 12);
        break;
    case 2:  // moved: signature, position, velocity
        skip(r, 2 + 12 + 12);
        break;
    case 3:  // hit: signature, other, position, damage
        skip(r, 2 + 2 + 12 + 4);
        break;
    default:
        break;
    }
    multi_packet_done(r, hinfo);
}

void ph_ship_kill(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    skip(r, 2 + 2 + 2 + 4 + 1 + 1);  // ship, killer, debris, damage, self-destruct, kill flags
    if (r.get_ubyte() == 1) {
        skip(r, 3);  // killer's type, species, weapon class
        skip_string(r, NAME_LENGTH);
    }
    multi_packet_done(r, hinfo);
}

void ph_ship_create(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    r.get_ushort();
    if (r.get_int() != 0) {
        r.get_vector();  // the support ship's position
    }
    multi_packet_done(r, hinfo);
}

void ph_ai_state_update(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    r.get_ushort();
    switch (r.get_ubyte()) {
    case 1:  // docked: other, both dock points
        skip(r, 4);
        break;
    case 2:  // undocked: other
        skip(r, 2);
        break;
    case 3: {  // goal: mode, submode, target, dock points for docking modes
        const int mode = r.get_int();
        skip(r, 4 + 2);
        if (mode & (0x4 | 0x80000)) {
            skip(r, 2);
        }
        break;
    }
    default:
        break;
    }
    multi_packet_done(r, hinfo);
}

void ph_squad_order(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    switch (r.get_ubyte()) {
    case 1:
        r.check_index(r.get_int(), MAX_SHIPS);
        break;
    case 2:
        r.check_index(r.get_int(), MAX_WINGS);
        break;
    case 3:  // all fighters: no index
        break;
    case 4:
        r.check_index(r.get_int(), MAX_REINFORCEMENTS);
        break;
    default:
        fail(r);
        break;
    }
    r.get_int();     // order
    r.get_ushort();  // target
    r.get_byte();    // targeted subsystem
    multi_packet_done(r, hinfo);
}

void ph_ai_class_set(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    r.get_ushort();
    skip_string(r, AI_SUBSYS_ROOM);
    // The class goes through the ship's own setter, which checks it against
    // the classes loaded.
    r.get_int();
    multi_packet_done(r, hinfo);
}

void ph_ship_iff_change(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    r.get_ushort();
    index_or_minus_one(r, r.get_int(), MAX_IFFS);
    multi_packet_done(r, hinfo);
}

void ph_mission_variable_set(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    // The family drops an index past the variables in use.
    r.get_int();
    skip_string(r, VARIABLE_ROOM);
    multi_packet_done(r, hinfo);
}

void ph_observer_position(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    skip(r, 9);  // packed position
    // Packed orientation: 7 bytes, or 19 when its first byte is 255.
    skip(r, r.get_ubyte() == 255 ? 18 : 6);
    r.get_ushort();  // target
    multi_packet_done(r, hinfo);
}

// ---------------------------------------------------------------------------
// Object updates, file transfer.

void ph_object_update(const ubyte *packet, packet_header_info *hinfo)
{
    ENGINE_STUB();
    packet_reader r(packet, hinfo);
    // The server reads its clients' own-ship records, a client the server's.
    const bool client_form = multi_is_server();
    while (!r.failed() && r.get_ubyte() == 0xFF) {
        if (!client_form) {
            r.get_ushort();  // signature
            r.get_ubyte();   // flags
        }
        const int length = r.get_ubyte();
        if (!client_form) {
            r.check_index(length, 255);
        }
        r.get_ubyte();  // sequence
        skip(r, length);
    }
    multi_packet_done(r, hinfo);
}

struct placeholder_row {
    ubyte type;
    multi_packet_handler handler;
};

const placeholder_row Placeholders[] = {
    {0x04, ph_ingame_ship_request},
    {0x07, ph_respawn_notice},
    {0x13, ph_debris_state},
    {0x14, ph_weapon_link_sync},
    {0x18, ph_mission_goal_status},
    {0x19, ph_asteroid_info},
    {0x1B, ph_object_update},
    {0x23, ph_player_stats},
    {0x2D, ph_mission_event_status},
    {0xA0, ph_secondary_fired_other},
    {0xA1, ph_secondary_fired_own},
    {0xA3, ph_turret_fired},
    {0xA5, ph_squad_order},
    {0xA6, ph_ai_state_update},
    {0xBC, ph_beam_fired},
    {0xBD, ph_reserved},
    {0xC4, ph_mission_message},
    {0xC6, ph_ships_ingame},
    {0xC7, ph_reserved},
    {0xCA, ph_observer_position},
    {0xD2, ph_ship_kill},
    {0xD4, ph_ship_create},
    {0xE6, ph_object_update},
    {0xEA, ph_debrief_stage},
    {0xEC, ph_ship_iff_change},
    {0xEF, ph_ai_class_set},
    {0xF0, ph_mission_variable_set},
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
