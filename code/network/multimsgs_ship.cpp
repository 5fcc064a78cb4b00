// Ship life-cycle packets: in a multiplayer mission the server alone decides
// when ships arrive, leave, die and break up and when debris and asteroids
// move, break or blow up. Each handler sets the network signature counter
// the new objects take (when it creates any) and runs the routine the server
// ran, so every machine keeps the same objects under the same signatures.

#include "network/multimsgs.h"

#include "asteroid/asteroid.h"
#include "debris/debris.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "network/multi_flight_internal.h"
#include "network/multi_respawn.h"
#include "playerman/player.h"
#include "ship/shipfx.h"

#include <cmath>
#include <cstring>

// Kill flags of SHIP_KILL.
#define KILL_VAPORIZED 0x01
// A bit of its own beside KILL_VAPORIZED: a ship with both marks travels as 0x03, and the client
// tests each bit separately.
#define KILL_ENGINE_WASH 0x02

// Codes of DEBRIS_STATE: the debris code sends 1 after a hit the piece
// survived and 3 when it blows up.
#define DEBRIS_STATE_MOVE 1
// The handler deletes the piece outright on this code, with neither the hit nor the explosion that
// DEBRIS_STATE_DESTROY runs.
#define DEBRIS_STATE_REMOVE 2
#define DEBRIS_STATE_DESTROY 3

// Sub-codes of ASTEROID_INFO.
#define ASTEROID_FRAGMENT 1
#define ASTEROID_MOVED 2
#define ASTEROID_HIT 3
// The other-object field of a hit by nothing.
#define ASTEROID_NO_OTHER 0xFFFF

// The damage that blows a debris piece up on a client.
#define DEBRIS_DESTROY_DAMAGE 1000000.0f

// ---------------------------------------------------------------------------
// Arrivals and departures.

void send_ship_create(object *objp, int support)
{
    if (!objp || !game_is_multiplayer() || !multi_is_server()) {
        return;
    }
    ubyte data[32];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(SHIP_CREATE);
    w.put_ushort(objp->net_signature);
    w.put_int(support ? 1 : 0);
    // The position follows only when the flag is nonzero, and the reader branches on the same
    // flag. Changing one side alone would shift the fields the other reads.
    if (support) {
        w.put_vector(objp->pos);
    }
    flight_send_to_all(data, w.length(), 1);
}

// Two arrivals share this packet. With the flag at 0 the signature picks a ship the mission file
// already describes. Otherwise the support ship's parse object is filled in from the packet and
// created. A signature with no matching parse object is ignored.
void multi_handle_ship_create(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const ushort sig = r.get_ushort();
    const int support = r.get_int();
    vec3d pos = vmd_zero_vector;
    if (support != 0) {
        pos = r.get_vector();
    }
    // Called once the reads are over and before any refusal, so that hinfo learns the packet's
    // length even when its content is dropped. The handlers below keep the same order.
    multi_packet_done(r, hinfo);
    if (r.failed() || multi_is_server()) {
        return;
    }
    if (support == 0) {
        parse_object *pobj = mission_find_arrival_parse_object_by_sig(sig);
        if (pobj) {
            parse_object_create_arriving(pobj);
        }
        return;
    }
    parse_object *pobj = Support_ship_arriving;
    if (!pobj || !std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z)) {
        return;
    }
    // The waiting parse object must hold the sent place and signature before it is created, since
    // the creation call gets nothing but that object. This keeps the support ship findable under
    // the server's signature in later packets.
    pobj->location = pos;
    pobj->net_signature = sig;
    const int objnum = parse_object_create_arriving(pobj);
    // A negative number means that no object was created, and then no arrival is reported to the
    // mission code.
    if (objnum >= 0) {
        mission_support_ship_arrived(objnum);
    }
}

// Announces a wave that has already been created here: the count, the first new ship's signature
// and the wing's counters from before the wave. It must therefore run after the wave's ships are
// in the wing's list.
void send_wing_wave_create(int wingnum, int count, int arrived_before)
{
    if (!game_is_multiplayer() || !multi_is_server() || wingnum < 0 || wingnum >= Num_wings || wingnum >= MAX_WINGS) {
        return;
    }
    const wing_record *wingp = &Wings[wingnum];
    // The new ships are the last count entries of the list. With 6 present and a wave of 4, first
    // is 2, so ships[2] gives the signature the clients start from. A count above present_count
    // makes first negative and nothing is sent.
    const int first = wingp->present_count - count;
    if (count < 1 || first < 0 || first >= MAX_SHIPS_PER_WING) {
        return;
    }
    const int shipnum = wingp->ships[first];
    if (shipnum < 0 || shipnum >= MAX_SHIPS || Ships[shipnum].objnum < 0) {
        return;
    }
    ubyte data[32];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(WING_WAVE_CREATE);
    w.put_int(wingnum);
    w.put_int(count);
    w.put_ushort(obj_array[Ships[shipnum].objnum].net_signature);
    w.put_int(arrived_before);
    // The wave number is sent one lower than the server's current one, because the client sets it
    // before it runs wing_create_wave itself. If the server's wing now stands at wave 2, the
    // packet carries 1.
    w.put_int(wingp->wave - 1);
    flight_send_to_all(data, w.length(), 1);
}

// Puts the wing back to the state the server had before the wave, then runs the same creation
// routine. The checks come before the first write, so a refused packet leaves the wing untouched.
void multi_handle_wing_wave_create(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int wingnum = r.get_int();
    const int count = r.get_int();
    const ushort first_sig = r.get_ushort();
    const int arrived_before = r.get_int();
    const int wave = r.get_int();
    multi_packet_done(r, hinfo);
    if (r.failed() || multi_is_server() || wingnum < 0 || wingnum >= Num_wings || wingnum >= MAX_WINGS) {
        return;
    }
    wing_record *wingp = &Wings[wingnum];
    // A wing whose waves field is -1 is refused outright, and a count may exceed neither the
    // wing's own wave size nor the fixed ship list.
    if (wingp->waves == -1 || count < 1 || count > wingp->ships_per_wave || count > MAX_SHIPS_PER_WING) {
        return;
    }
    // The sent number is the one before the wave, so it runs from 0 to waves - 1: a wing of 3
    // waves accepts 0, 1 and 2.
    if (arrived_before < 0 || wave < 0 || wave >= wingp->waves) {
        return;
    }
    wingp->present_count = 0;
    wingp->arrived_total = arrived_before;
    wingp->wave = wave;
    // Must come right before the creation: the new ships draw their signatures from this counter,
    // and a value left from earlier would give them numbers that differ from the server's.
    multi_netsig_set(first_sig, MULTI_SIG_SHIP);
    wing_create_wave(wingnum, count, 1, 0);
}

void send_reinforcement_ready(int index)
{
    if (!game_is_multiplayer() || !multi_is_server()) {
        return;
    }
    ubyte data[8];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(REINFORCEMENT_READY);
    w.put_int(index);
    flight_send_to_all(data, w.length(), 1);
}

// The index is range-checked here, before it touches the table. Setting the flag is a plain OR, so
// a repeated packet changes nothing.
void multi_handle_reinforcement_ready(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int index = r.get_int();
    multi_packet_done(r, hinfo);
    if (r.failed() || multi_is_server() || index < 0 || index >= Num_reinforcements || index >= MAX_REINFORCEMENTS) {
        return;
    }
    Reinforcements[index].flags |= REINFORCEMENT_AVAILABLE;
}

void send_ship_departed(object *objp)
{
    if (!objp || !game_is_multiplayer() || !multi_is_server()) {
        return;
    }
    ubyte data[4];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(SHIP_DEPARTED);
    w.put_ushort(objp->net_signature);
    flight_send_to_all(data, w.length(), 1);
}

// Starts the warp-out effect and does not delete the ship here. A signature that no longer names a
// ship is ignored.
void multi_handle_ship_departed(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const ushort sig = r.get_ushort();
    multi_packet_done(r, hinfo);
    if (r.failed() || multi_is_server()) {
        return;
    }
    object *objp = flight_ship_by_netsig(sig);
    if (objp) {
        shipfx_start_warp_out(objp);
    }
}

// ---------------------------------------------------------------------------
// Deaths.

void send_ship_kill(object *ship_obj, object *killer_obj, float overkill, int self_destruct)
{
    // The type and instance are tested before Ships is indexed below. A caller may thus pass any
    // object, and one that is not a ship sends nothing.
    if (!ship_obj || ship_obj->type != OBJ_SHIP || ship_obj->instance < 0 || ship_obj->instance >= MAX_SHIPS ||
        !game_is_multiplayer() || !multi_is_server()) {
        return;
    }
    ship *shipp = &Ships[ship_obj->instance];
    // The pieces the ship breaks into take signatures every machine knows.
    ushort debris_sig = 0;
    const loaded_model *pm = shipp->model_num >= 0 ? model_get_polymodel(shipp->model_num) : nullptr;
    if (!(shipp->flags & SHIP_VAPORIZE) && pm) {
        // Reserves a run of signatures, one for each debris piece of the model. If the counter
        // stands at 500 and the model has 6 pieces, the packet carries 500 and the counter moves
        // on to 506, so later debris cannot take those numbers. A vaporized ship reserves none and
        // sends 0.
        debris_sig = multi_netsig_peek(MULTI_SIG_DEBRIS);
        multi_netsig_set((ushort)(debris_sig + pm->debris_count), MULTI_SIG_DEBRIS);
    }
    shipp->debris_net_sig = debris_sig;

    int kill_flags = 0;
    if (shipp->flags & SHIP_VAPORIZE) {
        kill_flags |= KILL_VAPORIZED;
    }
    if (shipp->wash_killed) {
        kill_flags |= KILL_ENGINE_WASH;
    }
    // The killer's details are added only when a connected player flies the ship. Otherwise the
    // presence byte is 0 and the packet ends with it.
    const net_player *flyer = (ship_obj->flags & OBJ_FLAG_PLAYER_SHIP) ? flight_flyer_of(ship_obj) : nullptr;
    const player *pl = (flyer && (flyer->flags & NPF_CONNECTED)) ? flyer->pilot : nullptr;

    ubyte data[64];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(SHIP_KILL);
    w.put_ushort(ship_obj->net_signature);
    w.put_ushort(killer_obj ? killer_obj->net_signature : 0);
    w.put_ushort(debris_sig);
    w.put_float(overkill);
    w.put_ubyte(self_destruct ? 1 : 0);
    w.put_ubyte((ubyte)kill_flags);
    w.put_ubyte(pl ? 1 : 0);
    if (pl) {
        // The copy cuts the name to NAME_LENGTH - 1 characters, which is what the client's buffer
        // of the same size can hold.
        char name[NAME_LENGTH];
        std::snprintf(name, sizeof(name), "%s", pl->killer_parent_name);
        // These values can be -1 for none. The casts send that as 0xFF, and the client reads it
        // back with get_byte, not get_ubyte, to keep the sign.
        w.put_ubyte((ubyte)(signed char)pl->killer_objtype);
        w.put_ubyte((ubyte)(signed char)pl->killer_species);
        w.put_ubyte((ubyte)(signed char)pl->killer_weapon_index);
        w.put_string(name);
    }
    flight_send_to_all(data, w.length(), 1);
}

// Replays a death the server has decided. Marks, killer details and the debris signature are
// written to the ship and its pilot first, and ship_kill comes last so that it finds them in
// place.
void multi_handle_ship_kill(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const ushort sig = r.get_ushort();
    const ushort killer_sig = r.get_ushort();
    const ushort debris_sig = r.get_ushort();
    const float overkill = r.get_float();
    const int self_destruct = r.get_ubyte();
    const int kill_flags = r.get_ubyte();
    const int has_player = r.get_ubyte();
    int killer_type = -1, killer_species = -1, killer_weapon = -1;
    char killer_name[NAME_LENGTH] = "";
    if (has_player == 1) {
        killer_type = r.get_byte();
        killer_species = r.get_byte();
        killer_weapon = r.get_byte();
        r.get_string(killer_name, NAME_LENGTH);
    }
    multi_packet_done(r, hinfo);
    if (r.failed() || multi_is_server()) {
        return;
    }
    object *objp = flight_ship_by_netsig(sig);
    if (!objp) {
        return;
    }
    ship *shipp = flight_ship_of(objp);
    objp->hull_strength = 0.0f;
    if (kill_flags & KILL_VAPORIZED) {
        shipp->flags |= SHIP_VAPORIZE;
    }
    if (kill_flags & KILL_ENGINE_WASH) {
        shipp->wash_killed = 1;
    }
    // Signature 0 is how the sender writes that there was no killer. A killer this machine does
    // not know also becomes null, and the death still goes ahead.
    object *killer = killer_sig ? multi_object_by_netsig(killer_sig) : nullptr;
    if (has_player == 1) {
        net_player *flyer = flight_flyer_of(objp);
        if (flyer && (flyer->flags & NPF_CONNECTED) && flyer->pilot) {
            player *pl = flyer->pilot;
            pl->killer_objtype = killer_type;
            pl->killer_species = killer_species;
            pl->killer_weapon_index = killer_weapon;
            std::snprintf(pl->killer_parent_name, sizeof(pl->killer_parent_name), "%s", killer_name);
        }
    }
    multi_respawn_ship_died(objp);
    // The client does not draw debris signatures from its own counter here: it stores the start of
    // the run the server reserved, so the pieces match by number.
    shipp->debris_net_sig = debris_sig;
    if (objp == player_obj) {
        game_mode |= GM_DEAD_DIED;
    }
    if (local_net_player && (local_net_player->flags & NPF_INGAME_JOIN)) {
        // Still joining: the ship is gone at once, with no death roll.
        ship_add_exited_ship(shipp, SEF_DESTROYED);
        objp->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
        obj_delete(OBJ_INDEX(objp));
        return;
    }
    ship_kill(objp, killer, overkill, self_destruct);
}

// The one sender in this file that runs on a client. It merely asks: nothing happens to the ship
// here, and the death comes back as a SHIP_KILL. Given local_net_player, the reliable send goes to
// the server.
void send_self_destruct_packet()
{
    if (!game_is_multiplayer() || multi_is_server() || !local_net_player || !player_obj ||
        player_obj->type != OBJ_SHIP) {
        return;
    }
    ubyte data[4];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(SELF_DESTRUCT);
    w.put_ushort(player_obj->net_signature);
    multi_send_reliable(local_net_player, data, w.length());
}

// The server acts only if the packet's sender is flying the named ship, so a client cannot blow up
// someone else's by naming its signature.
void multi_handle_self_destruct(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const ushort sig = r.get_ushort();
    multi_packet_done(r, hinfo);
    if (r.failed() || !multi_is_server()) {
        return;
    }
    object *objp = flight_ship_by_netsig(sig);
    if (objp && flight_sender_flying(hinfo, objp) && objp->net_signature == sig) {
        ship_self_destruct(objp);
    }
}

// Tells one player about a hit on his own ship so that his machine can show and feel it. It goes
// unreliably, as the handler plays the sound, flash and push and does not subtract hull strength.
void send_primary_hit(net_player *pl, int weapon_class, float damage, const vec3d *impulse, const vec3d *hitpos)
{
    if (!pl || !impulse || !hitpos || !game_is_multiplayer() || !multi_is_server() || weapon_class < 0 ||
        weapon_class > 255) {
        return;
    }
    // The damage travels as a whole number.
    const float whole = std::isfinite(damage) ? damage : 0.0f;
    // The fraction is dropped and the range clamped before the cast, since converting an
    // out-of-range float is undefined. So 37.9 becomes 37, 70000 becomes 65535, and a negative,
    // infinite or NaN damage becomes 0.
    const ushort sent = whole <= 0.0f ? 0 : whole >= 65535.0f ? 65535 : (ushort)whole;
    ubyte data[32];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(PRIMARY_HIT);
    w.put_ubyte((ubyte)weapon_class);
    w.put_ushort(sent);
    w.put_vector(*impulse);
    w.put_vector(*hitpos);
    multi_send_unreliable(pl, data, w.length());
}

void multi_handle_primary_hit(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int weapon_class = r.get_ubyte();
    const float damage = (float)r.get_ushort();
    vec3d impulse = r.get_vector();
    vec3d hitpos = r.get_vector();
    multi_packet_done(r, hinfo);
    // The class is compared with the table's size before it is used as an index, so the order of
    // these tests matters.
    if (r.failed() || multi_is_server() || weapon_class >= Num_weapon_types || Weapon_classes[weapon_class].subtype != WEAPON_SUBTYPE_PRIMARY) {
        return;
    }
    if (!player_obj || player_obj->type != OBJ_SHIP) {
        return;
    }
    // One infinite or NaN component makes the whole sum non-finite, so a single test covers three
    // values.
    if (!std::isfinite(impulse.x + impulse.y + impulse.z) || !std::isfinite(hitpos.x + hitpos.y + hitpos.z)) {
        return;
    }
    weapon_hit_sound(player_obj, weapon_class, &hitpos, 1);
    ship_hit_flash_player(damage);
    // The push needs the hit point relative to the ship in the ship's own axes. For a ship at
    // (100, 0, 0) and a hit at (100, 0, 5), rel is (0, 0, 5), which the rotation then turns by the
    // ship's orientation.
    vec3d rel, model_point;
    vec3d_sub(&rel, &hitpos, &player_obj->pos);
    vec3d_rotate(&model_point, &rel, &player_obj->orient);
    ship_apply_whack(&impulse, &model_point, player_obj);
}

// ---------------------------------------------------------------------------
// Debris and asteroids.

void send_debris_state(object *debris_obj, int code)
{
    if (!debris_obj || !game_is_multiplayer() || !multi_is_server()) {
        return;
    }
    ubyte data[64];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(DEBRIS_STATE);
    w.put_ushort(debris_obj->net_signature);
    w.put_ubyte((ubyte)code);
    // Only a move carries a body. The handler reads these fields in the same order: position,
    // packed orientation elements, sign byte, velocity, rotational velocity.
    if (code == DEBRIS_STATE_MOVE) {
        w.put_vector(debris_obj->pos);
        compacted_orient packed;
        multi_orient_compact(&packed, &debris_obj->orient);
        for (float element : packed.elements) {
            w.put_float(element);
        }
        w.put_ubyte(packed.signs);
        w.put_vector(debris_obj->phys_info.vel);
        w.put_vector(debris_obj->phys_info.rotvel);
    }
    flight_send_to_all(data, w.length(), 0);
}

// Reads the whole packet before looking for the piece, so an unknown signature still leaves the
// packet stream in step. The type and instance tests guard the Debris_pieces index used further
// down.
void multi_handle_debris_state(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const ushort sig = r.get_ushort();
    const int code = r.get_ubyte();
    vec3d pos = vmd_zero_vector, vel = vmd_zero_vector, rotvel = vmd_zero_vector;
    compacted_orient packed;
    std::memset(&packed, 0, sizeof(packed));
    if (code == DEBRIS_STATE_MOVE) {
        pos = r.get_vector();
        for (float &element : packed.elements) {
            element = r.get_float();
        }
        packed.signs = r.get_ubyte();
        vel = r.get_vector();
        rotvel = r.get_vector();
    }
    multi_packet_done(r, hinfo);
    if (r.failed() || multi_is_server()) {
        return;
    }
    object *objp = multi_object_by_netsig(sig);
    if (!objp || objp->type != OBJ_DEBRIS || objp->instance < 0 || objp->instance >= MAX_DEBRIS_PIECES) {
        return;
    }
    switch (code) {
    case DEBRIS_STATE_MOVE: {
        // All the floats are tested together before any is stored, so a bad value cannot leave the
        // piece half updated.
        const float sum = pos.x + pos.y + pos.z + vel.x + vel.y + vel.z + rotvel.x + rotvel.y + rotvel.z +
                          packed.elements[0] + packed.elements[1] + packed.elements[2] + packed.elements[3];
        if (!std::isfinite(sum)) {
            return;
        }
        objp->pos = pos;
        multi_orient_expand(&packed, &objp->orient);
        objp->phys_info.vel = vel;
        objp->phys_info.rotvel = rotvel;
        break;
    }
    case DEBRIS_STATE_REMOVE:
        obj_delete(OBJ_INDEX(objp));
        break;
    case DEBRIS_STATE_DESTROY: {
        // The sparks of the hit show everywhere; a client's hit stops there,
        // so the piece blows up as on the server.
        const vec3d at = objp->pos;
        debris_hit(objp, nullptr, &at, DEBRIS_DESTROY_DAMAGE);
        // The hit may already have marked the piece dead. Testing the flag keeps it from exploding
        // a second time.
        if (!(objp->flags & OBJ_FLAG_SHOULD_BE_DEAD)) {
            debris_explode(objp, &Debris_pieces[objp->instance]);
        }
        break;
    }
    default:
        break;
    }
}

// Sent by the server for each piece split from an asteroid. The child's signature travels along so
// that the client's copy gets the same one; a missing direction goes as the zero vector.
void send_asteroid_fragment(object *child_obj, object *parent_obj, int type, const vec3d *direction)
{
    if (!child_obj || !parent_obj || !game_is_multiplayer() || !multi_is_server() || type < 0 || type > 255) {
        return;
    }
    ubyte data[32];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(ASTEROID_INFO);
    w.put_ubyte(ASTEROID_FRAGMENT);
    w.put_ushort(parent_obj->net_signature);
    w.put_ushort(child_obj->net_signature);
    w.put_ubyte((ubyte)type);
    w.put_vector(direction ? *direction : vmd_zero_vector);
    flight_send_to_all(data, w.length(), 0);
}

// Carries position and velocity but no orientation, so the client's asteroid keeps its own
// turning.
void send_asteroid_moved(object *asteroid_obj)
{
    if (!asteroid_obj || !game_is_multiplayer() || !multi_is_server()) {
        return;
    }
    ubyte data[32];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(ASTEROID_INFO);
    w.put_ubyte(ASTEROID_MOVED);
    w.put_ushort(asteroid_obj->net_signature);
    w.put_vector(asteroid_obj->pos);
    w.put_vector(asteroid_obj->phys_info.vel);
    flight_send_to_all(data, w.length(), 0);
}

void send_asteroid_hit(object *asteroid_obj, object *other_obj, const vec3d *hitpos, float damage)
{
    if (!asteroid_obj || !game_is_multiplayer() || !multi_is_server()) {
        return;
    }
    ubyte data[32];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(ASTEROID_INFO);
    w.put_ubyte(ASTEROID_HIT);
    w.put_ushort(asteroid_obj->net_signature);
    w.put_ushort(other_obj ? other_obj->net_signature : (ushort)ASTEROID_NO_OTHER);
    w.put_vector(hitpos ? *hitpos : vmd_zero_vector);
    w.put_float(damage);
    flight_send_to_all(data, w.length(), 0);
}

// Returns null for an unknown signature, for an object of another type and for an instance outside
// the asteroid table, so callers need just one null test.
static object *asteroid_by_netsig(ushort sig)
{
    object *objp = multi_object_by_netsig(sig);
    if (!objp || objp->type != OBJ_ASTEROID || objp->instance < 0 || objp->instance >= MAX_ASTEROIDS) {
        return nullptr;
    }
    return objp;
}

// Tests each component by itself, so large but finite values pass where their sum might overflow.
static bool vector_finite(const vec3d &v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The sub-code decides the layout of the rest, so each case reads its own fields and closes the
// packet itself.
void multi_handle_asteroid_info(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int sub_code = r.get_ubyte();
    switch (sub_code) {
    case ASTEROID_FRAGMENT: {
        const ushort parent_sig = r.get_ushort();
        const ushort child_sig = r.get_ushort();
        const int type = r.get_ubyte();
        const vec3d dir = r.get_vector();
        multi_packet_done(r, hinfo);
        if (r.failed() || multi_is_server()) {
            return;
        }
        // The counter is set before the parent is looked up, and so moves even when no fragment is
        // made. It must precede asteroid_spawn_child, which creates the object that takes the
        // signature.
        multi_netsig_set(child_sig, MULTI_SIG_ASTEROID);
        object *parent = asteroid_by_netsig(parent_sig);
        if (parent && type < (int)Asteroid_info.size() && vector_finite(dir)) {
            asteroid_spawn_child(parent, type, &dir, flFrametime);
        }
        return;
    }
    case ASTEROID_MOVED: {
        const ushort sig = r.get_ushort();
        const vec3d pos = r.get_vector();
        const vec3d vel = r.get_vector();
        multi_packet_done(r, hinfo);
        if (r.failed() || multi_is_server()) {
            return;
        }
        object *objp = asteroid_by_netsig(sig);
        if (objp && vector_finite(pos) && vector_finite(vel)) {
            objp->pos = pos;
            objp->phys_info.vel = vel;
            // The desired velocity is replaced too; left at its old value, it would disagree with
            // the velocity the server sent.
            objp->phys_info.desired_vel = vel;
        }
        return;
    }
    case ASTEROID_HIT: {
        const ushort sig = r.get_ushort();
        // Held as an int so that it can be compared with ASTEROID_NO_OTHER, and narrowed again for
        // the lookup.
        const int other_sig = r.get_ushort();
        const vec3d pos = r.get_vector();
        const float damage = r.get_float();
        multi_packet_done(r, hinfo);
        if (r.failed() || multi_is_server()) {
            return;
        }
        object *objp = asteroid_by_netsig(sig);
        if (!objp || !vector_finite(pos) || !std::isfinite(damage)) {
            return;
        }
        object *other = other_sig != ASTEROID_NO_OTHER ? multi_object_by_netsig((ushort)other_sig) : nullptr;
        // The sender writes a missing hit position as the zero vector, so zero is turned back into
        // null for asteroid_hit. The weapon's impact needs a real point and falls back to the
        // asteroid's own position.
        const bool has_pos = pos.x != 0.0f || pos.y != 0.0f || pos.z != 0.0f;
        asteroid_hit(objp, other, has_pos ? &pos : nullptr, damage);
        if (other && other->type == OBJ_WEAPON && other->instance >= 0 && other->instance < MAX_WEAPONS) {
            weapon_impact(other, objp, has_pos ? &pos : &objp->pos);
        }
        return;
    }
    default:
        // With an unknown sub-code the layout is unknown too, so nothing past that byte is read
        // and no object changes.
        multi_packet_done(r, hinfo);
        return;
    }
}
