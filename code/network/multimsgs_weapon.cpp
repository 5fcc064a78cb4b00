// Weapon fire between the machines of a multiplayer mission. The server is
// the authority over every shot: the weapon, ship and turret code call the
// senders where a shot happens, and each handler runs the same routine on
// the receiving machine, after copying the server's weapon signature where
// a weapon must be named later. A client fires its own primaries and
// countermeasures at once and tells the server, which relays them.

#include "network/multimsgs.h"

#include "ai/ai.h"
#include "ai/aiturret.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "hud/hud.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "network/multi_flight_internal.h"
#include "render/3d.h"
#include "sound/sound.h"
#include "weapon/beam.h"
#include "weapon/emp.h"
#include "weapon/flak.h"

#include <cmath>
#include <cstring>

// Fire flags of SECONDARY_FIRED.
#define SFF_BANK_MASK 0x03
// The three flags share one byte with the bank number, which takes the low two bits. Bank 1 fired
// with a locked target and swarming allowed gives 0x01 | 0x20 | 0x80 = 0xA1.
#define SFF_TARGET_LOCKED 0x20
#define SFF_DUAL_FIRE 0x40
#define SFF_ALLOW_SWARM 0x80

// The game sound and flash time of a countermeasure that drew a missile off.
#define EVADED_SOUND 74
#define EVADED_FLASH_MS 800

// The beam info record on the wire: the shot plan with three bytes of
// padding after its shot count.
#define BEAM_INFO_SIZE 52
// The padding follows the first 29 plan bytes, so the rest of the plan starts at offset 32. The
// sender writes BEAM_SHOT_PLAN_WIRE_SIZE + 3 bytes and the handler reads BEAM_INFO_SIZE, so the
// two agree only while the plan's wire size is 49. Change these sizes together.
#define BEAM_PLAN_HEAD_SIZE 29

// Plays nothing when the sound table is not loaded or the index lies outside it, so callers may
// pass a class's launch sound without testing it first.
static void play_sound_at(int sound, const vec3d *pos)
{
    if (Snds && sound >= 0 && sound < Num_game_sounds) {
        snd_play_3d(&Snds[sound], pos, &r3d_eye_position);
    }
}

// ---------------------------------------------------------------------------
// Primary fire and countermeasures.

void send_primary_fired(ship *shipp, int bank_mask)
{
    // The mask only decides whether there is anything to tell. It is not put in the packet, and
    // the handler fires without one.
    if (!shipp || bank_mask == 0 || !game_is_multiplayer() || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return;
    }
    const object *objp = &obj_array[shipp->objnum];
    // A client tells of its own ship only.
    if (!multi_is_server() && objp != player_obj) {
        return;
    }
    ubyte data[8];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(PRIMARY_FIRED);
    w.put_ushort(objp->net_signature);
    flight_send_about_ship(objp, data, w.length(), 0);
}

// The random value travels with the notice because the receiver passes it to the same launch
// routine, so both machines launch from the same number. As with primaries, a client speaks only
// for the ship it flies.
void send_countermeasure_fired(object *ship_obj, int rand_val)
{
    if (!ship_obj || ship_obj->type != OBJ_SHIP || !game_is_multiplayer()) {
        return;
    }
    if (!multi_is_server() && ship_obj != player_obj) {
        return;
    }
    ubyte data[8];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(COUNTERMEASURE_FIRED);
    w.put_ushort(ship_obj->net_signature);
    w.put_int(rand_val);
    flight_send_about_ship(ship_obj, data, w.length(), 0);
}

// The ship a client's or the server's fire notice names, when the receiver
// may act on it: a ship, not the one this machine flies (unless own_ok), and
// on the server only the ship its sender flies.
static object *fire_notice_ship(ushort sig, const packet_header_info *hinfo, bool own_ok)
{
    // A null result covers an unknown signature as well as a ship the receiver must leave alone,
    // and both callers then drop the notice. The test against player_obj keeps a machine from
    // repeating a shot it has already fired itself.
    object *objp = flight_ship_by_netsig(sig);
    if (!objp || (!own_ok && objp == player_obj)) {
        return nullptr;
    }
    if (multi_is_server() && !flight_sender_flying(hinfo, objp)) {
        return nullptr;
    }
    return objp;
}

void multi_handle_primary_fired(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const ushort sig = r.get_ushort();
    // Every handler here reads its fields first, then calls multi_packet_done, and only then
    // returns early. Keep that order, so that no path leaves without the call. The values read
    // count only once the failure test has passed.
    multi_packet_done(r, hinfo);
    if (r.failed()) {
        return;
    }
    object *objp = fire_notice_ship(sig, hinfo, false);
    if (!objp) {
        return;
    }
    // A player's ship gets this call alone. An AI ship gets a second one below, with the second
    // argument set to 1 for its continuous-fire weapons.
    ship_fire_primary_weapons(objp, 0, 1, flFrametime);
    if (!(objp->flags & OBJ_FLAG_PLAYER_SHIP)) {
        // An AI ship's continuous-fire weapons fire only with the trigger
        // down; the ship's own trigger state is kept.
        ship *shipp = flight_ship_of(objp);
        const uint trigger = shipp->flags & SHIP_TRIGGER_DOWN;
        shipp->flags |= SHIP_TRIGGER_DOWN;
        ship_fire_primary_weapons(objp, 1, 1, flFrametime);
        // Only the trigger bit is put back. If it was clear before, trigger is 0 and the bit ends
        // clear; if it was set, it is ORed in again. Other flags that the fire call changed keep
        // their new values, which restoring a copy of the whole flags word would undo.
        shipp->flags = (shipp->flags & ~(uint)SHIP_TRIGGER_DOWN) | trigger;
    }
}

// Common body of the two countermeasure messages, which differ only in whether the notice may name
// the ship this machine flies.
static void handle_countermeasure(const ubyte *packet, packet_header_info *hinfo, bool own_ok)
{
    packet_reader r(packet, hinfo);
    const ushort sig = r.get_ushort();
    const int rand_val = r.get_int();
    multi_packet_done(r, hinfo);
    if (r.failed()) {
        return;
    }
    object *objp = fire_notice_ship(sig, hinfo, own_ok);
    if (!objp) {
        return;
    }
    // The stamp is reset with no delay before the launch, so a wait still running on this
    // machine's copy of the ship does not hold back a launch that has already been made elsewhere.
    flight_ship_of(objp)->cmeasure_fire_stamp = timestamp(0);
    ship_launch_countermeasure(objp, rand_val);
}

// Skips the local player's own ship, whose countermeasure was launched here when it was fired.
void multi_handle_countermeasure_fired(const ubyte *packet, packet_header_info *hinfo)
{
    handle_countermeasure(packet, hinfo, false);
}

// Accepts the local player's own ship too. On the server the sender must still be the one flying
// the ship, since own_ok lifts only the first test.
void multi_handle_countermeasure_launch(const ubyte *packet, packet_header_info *hinfo)
{
    handle_countermeasure(packet, hinfo, true);
}

// ---------------------------------------------------------------------------
// Secondary fire.

void send_secondary_fired(ship *shipp, ushort first_signature, int count, int allow_swarm)
{
    if (!shipp || !game_is_multiplayer() || !multi_is_server() || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return;
    }
    object *objp = &obj_array[shipp->objnum];
    const bool player_ship = (objp->flags & OBJ_FLAG_PLAYER_SHIP) != 0;
    // For an AI ship a count of zero means there is nothing to announce. For a player's ship the
    // function goes on, because the flyer is told even then.
    if (!player_ship && count == 0) {
        return;
    }
    const ai_info *aip = flight_ai_of(shipp);
    // A bank of 0 or below goes out as 0, so an unset bank of -1 does not spill into the flag
    // bits.
    int flags = shipp->weapons.current_secondary_bank > 0 ? (shipp->weapons.current_secondary_bank & SFF_BANK_MASK) : 0;
    if (allow_swarm) {
        flags |= SFF_ALLOW_SWARM;
    }
    if (shipp->flags & SHIP_SECONDARY_DUAL_FIRE) {
        flags |= SFF_DUAL_FIRE;
    }
    // Zero stands for no target and -1 for no subsystem. The subsystem is looked up only on a
    // target that is a ship, since the number has a meaning only within that ship's list.
    ushort target_sig = 0;
    int subsys = -1;
    if (aip) {
        if (aip->target_locked) {
            flags |= SFF_TARGET_LOCKED;
        }
        if (aip->target_obj >= 0 && aip->target_obj < MAX_OBJECTS) {
            const object *target = &obj_array[aip->target_obj];
            target_sig = target->net_signature;
            if (target->type == OBJ_SHIP && aip->target_subsys) {
                subsys = flight_subsys_byte(aip->target_subsys, aip->target_obj, 128);
            }
        }
    }

    ubyte data[16];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(SECONDARY_FIRED);
    w.put_ushort(objp->net_signature);
    w.put_ushort(first_signature);
    w.put_ubyte((ubyte)flags);
    w.put_ushort(target_sig);
    // The cast through signed char sends -1 as the byte 0xFF, which the handler's get_byte turns
    // back into -1.
    w.put_ubyte((ubyte)(signed char)subsys);

    // AI shots go to everyone unreliably in a single packet. A player's shot goes out reliably, in
    // one form for the other machines and another for the flyer.
    if (!player_ship) {
        multi_broadcast_unreliable(data, w.length(), nullptr);
        return;
    }
    net_player *flyer = flight_flyer_of(objp);
    // With a count of zero the other machines hear nothing and only the flyer's packet below is
    // sent. The flyer is left out of this broadcast, or its ship would fire twice.
    if (count >= 1) {
        multi_broadcast_reliable(data, w.length(), flyer);
    }
    // When the flyer is the server's own player there is nobody to send to, as the shot was
    // already made on this machine.
    if (flyer && !(flyer->flags & NPF_SERVER)) {
        // The shooter learns of its own shot, with the signatures to use,
        // only from this: the body without the ship's signature.
        ubyte own[16];
        packet_writer o(own, (int)sizeof(own));
        o.put_header(SECONDARY_FIRED_OWN);
        // Relies on the ship's signature being the first field after the header. The full body is
        // 2 + 2 + 1 + 2 + 1 = 8 bytes, and skipping the first two leaves 6. A field added in front
        // of the signature would break this copy.
        o.put_bytes(data + PACKET_HEADER_LENGTH + 2, w.length() - PACKET_HEADER_LENGTH - 2);
        multi_send_reliable(flyer, own, o.length());
    }
}

void multi_handle_secondary_fired(const ubyte *packet, packet_header_info *hinfo)
{
    // Both secondary messages arrive here and the type byte tells them apart. The shooter's own
    // form has no ship signature, so reading one would shift every later field by two bytes.
    const bool own = packet[0] == SECONDARY_FIRED_OWN;
    packet_reader r(packet, hinfo);
    const ushort ship_sig = own ? 0 : r.get_ushort();
    const ushort first_sig = r.get_ushort();
    const int flags = r.get_ubyte();
    const ushort target_sig = r.get_ushort();
    const int subsys = r.get_byte();
    multi_packet_done(r, hinfo);
    if (r.failed() || multi_is_server()) {
        return;
    }
    object *objp = nullptr;
    if (own) {
        // The player's object is looked up again by its signature, so it passes through the same
        // lookup as any other ship and gives null when the player is not in one.
        objp = (player_obj && player_obj->type == OBJ_SHIP) ? flight_ship_by_netsig(player_obj->net_signature) : nullptr;
    } else {
        objp = flight_ship_by_netsig(ship_sig);
    }
    if (!objp) {
        return;
    }
    ship *shipp = flight_ship_of(objp);
    ai_info *aip = flight_ai_of(shipp);
    const int bank = flags & SFF_BANK_MASK;
    // The mask allows banks 0 to 3, but the ship may have fewer. The bank is used as an array
    // index a few lines below, so it must be checked before anything on the ship is changed.
    if (!aip || bank >= shipp->weapons.num_secondary_banks || bank >= MAX_SHIP_SECONDARY_BANKS) {
        return;
    }
    if (flags & SFF_DUAL_FIRE) {
        shipp->flags |= SHIP_SECONDARY_DUAL_FIRE;
    } else {
        shipp->flags &= ~(uint)SHIP_SECONDARY_DUAL_FIRE;
    }
    // The lock, the dual-fire flag and the chosen bank are overwritten with the server's values
    // and stay that way after the shot. Only the target fields are saved and put back.
    aip->target_locked = (flags & SFF_TARGET_LOCKED) ? 1 : 0;
    shipp->weapons.current_secondary_bank = bank;
    // Clears the reload wait on this copy of the ship, because the server has already decided that
    // the bank may fire.
    shipp->weapons.next_secondary_fire_stamp[bank] = timestamp(0);
    shipp->weapons.detonate_weapon_time = timestamp(5000);

    // The shot aims at the server's target; the ship's own comes back after.
    const int saved_target = aip->target_obj;
    const int saved_target_sig = aip->target_sig;
    ship_subsys *saved_subsys = aip->target_subsys;
    // The target is cleared before the lookup, so a signature unknown on this machine gives a shot
    // with no target instead of one aimed at whatever the ship had targeted before.
    aip->target_obj = -1;
    aip->target_sig = -1;
    aip->target_subsys = nullptr;
    object *target = target_sig ? multi_object_by_netsig(target_sig) : nullptr;
    if (target) {
        aip->target_obj = OBJ_INDEX(target);
        // The packet names objects by network signature, while target_sig holds this machine's own
        // object signature, so it is taken from the object found here.
        aip->target_sig = target->signature;
        if (subsys != -1 && target->type == OBJ_SHIP && target->instance >= 0 && target->instance < MAX_SHIPS) {
            aip->target_subsys = flight_subsys_at(&Ships[target->instance], subsys);
        }
    }

    // The signature must be set just before the fire call, so that the weapon made there gets the
    // number the server uses in later homing and detonation messages. Nothing that creates objects
    // may come between the two. A zero signature sets none and ends the five-second detonation
    // stamp at once.
    if (first_sig != 0) {
        multi_netsig_set(first_sig, MULTI_SIG_NON_PERMANENT);
    } else {
        shipp->weapons.detonate_weapon_time = timestamp(0);
    }
    ship_fire_secondary_weapon(objp, (flags & SFF_ALLOW_SWARM) ? 1 : 0);

    // A ship the fire call killed keeps no AI record to restore.
    if (objp->type == OBJ_SHIP) {
        aip->target_obj = saved_target;
        aip->target_sig = saved_target_sig;
        aip->target_subsys = saved_subsys;
    }
}

// ---------------------------------------------------------------------------
// Turrets.

// The weapon object of a turret's shot, when the shot may be announced.
static const object *turret_shot(int ship_objnum, int turret_index, int weapon_objnum, ship_subsys **turret)
{
    // Each index is range-checked before it is used to reach the next table: object, weapon,
    // class, then ship. The senders rely on this and index the same tables again without testing.
    if (!game_is_multiplayer() || !multi_is_server()) {
        return nullptr;
    }
    if (weapon_objnum < 0 || weapon_objnum >= MAX_OBJECTS || ship_objnum < 0 || ship_objnum >= MAX_OBJECTS) {
        return nullptr;
    }
    const object *wobj = &obj_array[weapon_objnum];
    if (wobj->type != OBJ_WEAPON || wobj->instance < 0 || wobj->instance >= MAX_WEAPONS) {
        return nullptr;
    }
    const int wc = Weapons[wobj->instance].weapon_info_index;
    if (wc < 0 || wc >= Num_weapon_types) {
        return nullptr;
    }
    object *sobj = &obj_array[ship_objnum];
    // The turret index travels in one unsigned byte, hence the limit of 255.
    if (sobj->type != OBJ_SHIP || sobj->instance < 0 || sobj->instance >= MAX_SHIPS || turret_index < 0 ||
        turret_index > 255) {
        return nullptr;
    }
    *turret = ship_get_subsys_by_index(&Ships[sobj->instance], turret_index);
    // The turret pointer is valid for the caller only when the returned weapon is not null.
    return *turret ? wobj : nullptr;
}

// The angles travel as whole radians, truncated toward zero.
static void put_turret_angles(packet_writer &w, const ship_subsys *turret)
{
    w.put_short((short)turret->base_instance.angles.h);
    w.put_short((short)turret->barrel_instance.angles.p);
}

void send_turret_fired(int ship_objnum, int turret_index, int weapon_objnum)
{
    ship_subsys *turret = nullptr;
    const object *wobj = turret_shot(ship_objnum, turret_index, weapon_objnum, &turret);
    if (!wobj) {
        return;
    }
    const int wc = Weapons[wobj->instance].weapon_info_index;
    // Only secondary weapons carry a signature, because homing and detonation messages may name
    // them later. Other shots save the two bytes.
    const int has_signature = Weapon_classes[wc].subtype == WEAPON_SUBTYPE_SECONDARY ? 1 : 0;
    ubyte dir[OO_POSITION_SIZE];
    vec3d fvec = wobj->orient.fvec;
    // A first argument of 1 packs the vector into bytes and 0 unpacks it. The direction comes from
    // the weapon the server created, not from the turret, so clients repeat the path actually
    // flown.
    oo_pack_position(1, dir, &fvec);

    ubyte data[32];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(TURRET_FIRED);
    w.put_bytes(dir, OO_POSITION_SIZE);
    w.put_ubyte((ubyte)has_signature);
    w.put_ushort(obj_array[ship_objnum].net_signature);
    // This optional field shifts everything after it, so the handler must test the same byte
    // before it reads on.
    if (has_signature) {
        w.put_ushort(wobj->net_signature);
    }
    w.put_ubyte((ubyte)turret_index);
    put_turret_angles(w, turret);
    multi_broadcast_unreliable(data, w.length(), nullptr);
}

// Like the turret message but with no signature field, and with the detonation range at the end,
// which the receiver needs to burst the shell at the server's distance.
void send_turret_flak_fired(int ship_objnum, int turret_index, int weapon_objnum, float flak_range)
{
    ship_subsys *turret = nullptr;
    const object *wobj = turret_shot(ship_objnum, turret_index, weapon_objnum, &turret);
    if (!wobj) {
        return;
    }
    ubyte dir[OO_POSITION_SIZE];
    vec3d fvec = wobj->orient.fvec;
    oo_pack_position(1, dir, &fvec);

    ubyte data[32];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(TURRET_FLAK_FIRED);
    w.put_bytes(dir, OO_POSITION_SIZE);
    w.put_ushort(obj_array[ship_objnum].net_signature);
    w.put_ubyte((ubyte)turret_index);
    put_turret_angles(w, turret);
    w.put_float(flak_range);
    multi_broadcast_unreliable(data, w.length(), nullptr);
}

// A turret shot the server announced, made again here: the weapon, or -1
// when the packet named nothing this machine can fire. flak: the class must
// be a flak gun's.
static int turret_fire_again(const ubyte *dir_bytes, ushort ship_sig, int weapon_sig, int turret_index, int heading,
                             int pitch, bool flak, vec3d *gun_pos, vec3d *gun_dir)
{
    object *objp = flight_ship_by_netsig(ship_sig);
    if (!objp) {
        return -1;
    }
    ubyte packed[OO_POSITION_SIZE];
    std::memcpy(packed, dir_bytes, OO_POSITION_SIZE);
    vec3d dir;
    oo_pack_position(0, packed, &dir);
    // Normalizing divides by the length, so a direction that unpacks to almost nothing is refused
    // first.
    if (vec3d_mag(&dir) < 0.001f) {
        return -1;
    }
    // Packing can cost precision, so the vector is brought back to unit length before the
    // orientation is built from it.
    vec3d_normalize_quiet(&dir);
    matrix orient;
    matrix_from_vectors(&orient, &dir, nullptr, nullptr);

    ship_subsys *turret = flight_subsys_at(flight_ship_of(objp), turret_index);
    if (!turret) {
        return -1;
    }
    // The packet carries no weapon class. It is taken from the turret's first primary bank, or
    // from its first secondary bank when it has no primaries, and stays -1 when it has neither.
    int wc = -1;
    if (turret->weapons.num_primary_banks > 0) {
        wc = turret->weapons.primary_bank_weapons[0];
    } else if (turret->weapons.num_secondary_banks > 0) {
        wc = turret->weapons.secondary_bank_weapons[0];
    }
    if (wc < 0 || wc >= Num_weapon_types) {
        return -1;
    }
    if (flak && !(Weapon_classes[wc].flags & WCF_FLAK)) {
        return -1;
    }
    // The server's angles are set before the gun position is asked for, so the muzzle is worked
    // out from the pose the turret had there. The direction that call returns is dropped in favour
    // of the one in the packet.
    turret->base_instance.angles.h = (float)heading;
    turret->barrel_instance.angles.p = (float)pitch;
    vec3d unused_dir;
    turret_get_gun_position(objp, turret, gun_pos, &unused_dir, 1, nullptr);
    *gun_dir = dir;
    // As with secondaries, the signature is set directly before the weapon is created. Zero means
    // the shot has none.
    if (weapon_sig > 0) {
        multi_netsig_set((ushort)weapon_sig, MULTI_SIG_NON_PERMANENT);
    }
    const int wobj = weapon_create(gun_pos, &orient, wc, OBJ_INDEX(objp), -1, 1, 0);
    if (wobj >= 0) {
        play_sound_at(Weapon_classes[wc].launch_snd, gun_pos);
    }
    return wobj;
}

void multi_handle_turret_fired(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    ubyte dir[OO_POSITION_SIZE];
    r.get_bytes(dir, OO_POSITION_SIZE);
    const int has_signature = r.get_ubyte();
    const ushort ship_sig = r.get_ushort();
    // A value other than 1 means no signature field follows, and 0 is passed on to say so.
    const int weapon_sig = has_signature == 1 ? r.get_ushort() : 0;
    const int turret_index = r.get_ubyte();
    const int heading = r.get_short();
    const int pitch = r.get_short();
    multi_packet_done(r, hinfo);
    if (r.failed() || multi_is_server()) {
        return;
    }
    vec3d pos, gun_dir;
    turret_fire_again(dir, ship_sig, weapon_sig, turret_index, heading, pitch, false, &pos, &gun_dir);
}

void multi_handle_turret_flak_fired(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    ubyte dir[OO_POSITION_SIZE];
    r.get_bytes(dir, OO_POSITION_SIZE);
    const ushort ship_sig = r.get_ushort();
    const int turret_index = r.get_ubyte();
    const int heading = r.get_short();
    const int pitch = r.get_short();
    const float range = r.get_float();
    multi_packet_done(r, hinfo);
    if (r.failed() || multi_is_server()) {
        return;
    }
    vec3d pos, gun_dir;
    // The position and direction are filled in only on the way to creating the weapon, so they may
    // be read only when the result is not negative.
    const int wobj = turret_fire_again(dir, ship_sig, 0, turret_index, heading, pitch, true, &pos, &gun_dir);
    if (wobj < 0) {
        return;
    }
    object *shooter = flight_ship_by_netsig(ship_sig);
    const int wc = Weapons[obj_array[wobj].instance].weapon_info_index;
    if (shooter) {
        flak_create_muzzle_flash(&pos, &gun_dir, &shooter->phys_info, wc);
    }
    // A range that is infinite or not a number becomes 0, so it never reaches the distance checks
    // of the shell.
    flak_set_detonation_range(&obj_array[wobj], &pos, std::isfinite(range) ? range : 0.0f);
}

// ---------------------------------------------------------------------------
// Homing, beams, detonations, countermeasure results, EMP.

void send_homing_target(int weapon_index)
{
    if (!game_is_multiplayer() || !multi_is_server() || weapon_index < 0 || weapon_index >= MAX_WEAPONS) {
        return;
    }
    const weapon_instance *wp = &Weapons[weapon_index];
    if (wp->weapon_info_index < 0 || wp->weapon_info_index >= Num_weapon_types || wp->objnum < 0 ||
        wp->objnum >= MAX_OBJECTS) {
        return;
    }
    // Weapons that home on neither heat nor aspect have no target to report.
    if (!(Weapon_classes[wp->weapon_info_index].flags & (WCF_HOMING_HEAT | WCF_HOMING_ASPECT))) {
        return;
    }
    // A weapon without a target may hold either null or the address of the object list head. The
    // head is not a real object, so both are treated as no target.
    const object *homing = (wp->homing_object && wp->homing_object != &obj_used_list) ? wp->homing_object : nullptr;
    int subsys = -1;
    if (homing && homing->type == OBJ_SHIP && wp->homing_subsys) {
        subsys = flight_subsys_byte(wp->homing_subsys, OBJ_INDEX(homing), 128);
    }
    ubyte data[8];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(HOMING_TARGET);
    w.put_ushort(obj_array[wp->objnum].net_signature);
    w.put_ushort(homing ? homing->net_signature : 0);
    w.put_ubyte((ubyte)(signed char)subsys);
    multi_broadcast_unreliable(data, w.length(), nullptr);
}

void multi_handle_homing_target(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const ushort weapon_sig = r.get_ushort();
    const ushort target_sig = r.get_ushort();
    const int subsys = r.get_byte();
    multi_packet_done(r, hinfo);
    if (r.failed() || multi_is_server()) {
        return;
    }
    object *wobj = flight_weapon_by_netsig(weapon_sig);
    object *target = target_sig ? multi_object_by_netsig(target_sig) : nullptr;
    // With the weapon or the target unknown here, the weapon keeps the homing it already has.
    if (!wobj || !target) {
        return;
    }
    weapon_instance *wp = &Weapons[wobj->instance];
    wp->homing_object = target;
    // The old subsystem is dropped before the new one is looked up, so a subsystem of the former
    // target is never paired with the new one. The object pointer, index and signature are set
    // together and must always describe the same object.
    wp->homing_subsys = nullptr;
    wp->target_num = OBJ_INDEX(target);
    wp->target_sig = target->signature;
    if (subsys != -1 && target->type == OBJ_SHIP && target->instance >= 0 && target->instance < MAX_SHIPS) {
        wp->homing_subsys = flight_subsys_at(&Ships[target->instance], subsys);
    }
}

void send_beam_fired(object *shooter, ship_subsys *turret, object *target, int beam_class,
                     const beam_shot_plan *plan, bool fighter_beam)
{
    if (!game_is_multiplayer() || !multi_is_server() || !shooter || !turret || !plan) {
        return;
    }
    if (!target && !fighter_beam) {
        return;
    }
    const int index = ship_get_subsys_index(turret, OBJ_INDEX(shooter));
    // The handler reads the turret index as a signed byte, so 127 is the highest that survives;
    // 200 would arrive as -56. The class is read unsigned and may go up to 255.
    if (index < 0 || index > 127 || beam_class < 0 || beam_class > 255) {
        return;
    }
    ubyte plan_bytes[BEAM_SHOT_PLAN_WIRE_SIZE];
    beam_shot_plan_write(plan_bytes, plan);
    const ubyte pad[3] = {0, 0, 0};

    ubyte data[64];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(BEAM_FIRED);
    w.put_ushort(shooter->net_signature);
    w.put_ubyte((ubyte)index);
    w.put_ushort(target ? target->net_signature : 0);
    w.put_ubyte((ubyte)beam_class);
    // Must mirror the handler, which takes the padding out again: 29 bytes of plan, three zeros,
    // then the remainder.
    w.put_bytes(plan_bytes, BEAM_PLAN_HEAD_SIZE);
    w.put_bytes(pad, 3);
    w.put_bytes(plan_bytes + BEAM_PLAN_HEAD_SIZE, BEAM_SHOT_PLAN_WIRE_SIZE - BEAM_PLAN_HEAD_SIZE);
    multi_broadcast_reliable(data, w.length(), nullptr);
}

void multi_handle_beam_fired(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const ushort shooter_sig = r.get_ushort();
    const int turret_index = r.get_byte();
    const ushort target_sig = r.get_ushort();
    const int beam_class = r.get_ubyte();
    ubyte info[BEAM_INFO_SIZE];
    r.get_bytes(info, BEAM_INFO_SIZE);
    multi_packet_done(r, hinfo);
    if (r.failed() || multi_is_server()) {
        return;
    }
    // The plan without the padding after its shot count.
    ubyte plan_bytes[BEAM_SHOT_PLAN_WIRE_SIZE];
    std::memcpy(plan_bytes, info, BEAM_PLAN_HEAD_SIZE);
    std::memcpy(plan_bytes + BEAM_PLAN_HEAD_SIZE, info + BEAM_PLAN_HEAD_SIZE + 3,
                BEAM_SHOT_PLAN_WIRE_SIZE - BEAM_PLAN_HEAD_SIZE);
    beam_shot_plan plan;
    std::memset(&plan, 0, sizeof(plan));
    // A negative result means the bytes could not be read as a plan, and nothing has been changed
    // in the mission by then.
    if (beam_shot_plan_read(plan_bytes, BEAM_SHOT_PLAN_WIRE_SIZE, &plan) < 0) {
        return;
    }
    object *shooter = flight_ship_by_netsig(shooter_sig);
    // The class came from an unsigned byte and cannot be negative, so only the upper bound needs a
    // test before the class table is indexed.
    if (!shooter || beam_class >= Num_weapon_types || !(Weapon_classes[beam_class].flags & WCF_BEAM)) {
        return;
    }
    // The plan is checked against the class's own beam type, since a plan is only meaningful for
    // the kind of beam that will follow it.
    if (!beam_shot_plan_valid(&plan, Weapon_classes[beam_class].beam.type)) {
        return;
    }
    ship *shipp = flight_ship_of(shooter);
    // The packet does not say whether this is a fighter beam. It is worked out from the shooter: a
    // fighter or bomber class with this beam in one of its primary banks.
    bool fighter_beam = false;
    if (Ship_classes[shipp->ship_class].flags & (SCF_FIGHTER | SCF_BOMBER)) {
        for (int b = 0; b < shipp->weapons.num_primary_banks && b < MAX_SHIP_PRIMARY_BANKS; b++) {
            fighter_beam = fighter_beam || shipp->weapons.primary_bank_weapons[b] == beam_class;
        }
    }
    object *target = target_sig ? multi_object_by_netsig(target_sig) : nullptr;
    ship_subsys *turret = flight_subsys_at(shipp, turret_index);
    if ((fighter_beam && !target) || (!fighter_beam && !turret)) {
        return;
    }
    beam_fire_info fire;
    std::memset(&fire, 0, sizeof(fire));
    fire.weapon_class = beam_class;
    fire.shooter = shooter;
    fire.turret = turret;
    fire.accuracy = 1.0f;
    fire.target = target;
    fire.target_subsys = nullptr;
    // Hands over the server's shot plan, so the beam here follows the same course. The plan is a
    // local variable and lives only until this handler returns.
    fire.plan_override = &plan;
    fire.from_fighter = fighter_beam;
    beam_fire(&fire);
}

void send_weapon_detonate(object *weapon_obj)
{
    if (!weapon_obj || !game_is_multiplayer() || !multi_is_server()) {
        return;
    }
    ubyte data[4];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(WEAPON_DETONATE);
    w.put_ushort(weapon_obj->net_signature);
    multi_broadcast_unreliable(data, w.length(), nullptr);
}

void multi_handle_weapon_detonate(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const ushort sig = r.get_ushort();
    multi_packet_done(r, hinfo);
    if (r.failed() || multi_is_server()) {
        return;
    }
    object *wobj = flight_weapon_by_netsig(sig);
    // A weapon that is already gone on this machine is simply ignored.
    if (wobj) {
        weapon_detonate(wobj);
    }
}

void send_countermeasure_result(int ship_objnum)
{
    if (!game_is_multiplayer() || !multi_is_server() || ship_objnum < 0 || ship_objnum >= MAX_OBJECTS) {
        return;
    }
    // Only the player flying the ship is told. A ship without one, such as an AI ship, ends here.
    net_player *flyer = flight_flyer_of(&obj_array[ship_objnum]);
    if (!flyer) {
        return;
    }
    // The type byte is the whole message, which is why the handler has no fields to read and no
    // read failure to test for.
    const ubyte data[1] = {COUNTERMEASURE_RESULT};
    multi_send_unreliable(flyer, data, 1);
}

void multi_handle_countermeasure_result(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    multi_packet_done(r, hinfo);
    if (multi_is_server()) {
        return;
    }
    hud_start_text_flash(XSTR("Evaded", 1430), EVADED_FLASH_MS);
    if (Snds && EVADED_SOUND < Num_game_sounds) {
        snd_play(&Snds[EVADED_SOUND]);
    }
}

void send_emp_effect(ushort net_sig, float intensity, float time)
{
    if (!game_is_multiplayer() || !multi_is_server()) {
        return;
    }
    ubyte data[16];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(EMP_EFFECT);
    w.put_ushort(net_sig);
    w.put_float(intensity);
    w.put_float(time);
    multi_broadcast_unreliable(data, w.length(), nullptr);
}

void multi_handle_emp_effect(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const ushort sig = r.get_ushort();
    const float intensity = r.get_float();
    const float time = r.get_float();
    multi_packet_done(r, hinfo);
    // Values that are infinite or not numbers are dropped before they reach the effect timers.
    if (r.failed() || multi_is_server() || !std::isfinite(intensity) || !std::isfinite(time)) {
        return;
    }
    object *objp = flight_ship_by_netsig(sig);
    if (!objp) {
        return;
    }
    // The local effect is for the player whose own ship was hit, and not for an observer. The ship
    // effect below runs for every ship named, the player's own included.
    if (objp == player_obj && local_net_player && !(local_net_player->flags & NPF_OBSERVER)) {
        emp_start_local(intensity, time);
    }
    emp_start_ship(objp, intensity, time);
}
