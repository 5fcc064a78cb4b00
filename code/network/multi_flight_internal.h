// What the senders and handlers of the in-flight packets (weapon fire, ship
// life cycle, subsystems, cargo, AI and orders) share: their type bytes and
// the look-ups every one of them makes before it touches an object named by
// the network. No module outside these packet families includes it.
//
// Invariants:
// - An object named by a signature is used only when it is of the kind the
//   packet names: a ship in a ship slot below MAX_SHIPS that points back at
//   its object, a weapon in a weapon slot below MAX_WEAPONS.
// - A notice a client may originate (its own shots, its own self-destruct)
//   is taken by the server only from the connected, non-observer player who
//   flies the named ship. The notices only a server sends are consumed and
//   dropped by a server that receives one.
#ifndef NETWORK_MULTI_FLIGHT_INTERNAL_H
#define NETWORK_MULTI_FLIGHT_INTERNAL_H

#include "ai/ai.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

// Weapon fire.
#define PRIMARY_FIRED 0x2B
#define COUNTERMEASURE_FIRED 0x2C
#define SECONDARY_FIRED 0xA0
#define SECONDARY_FIRED_OWN 0xA1
#define COUNTERMEASURE_LAUNCH 0xA2
#define TURRET_FIRED 0xA3
#define HOMING_TARGET 0xA9
#define TURRET_FLAK_FIRED 0xAA
#define BEAM_FIRED 0xBC
#define WEAPON_DETONATE 0xD1
#define COUNTERMEASURE_RESULT 0xDA
#define EMP_EFFECT 0xEB

// Ship life cycle.
#define SHIP_CREATE 0xD4
#define WING_WAVE_CREATE 0xD3
#define REINFORCEMENT_READY 0xDB
#define SHIP_DEPARTED 0xC5
#define SHIP_KILL 0xD2
#define SELF_DESTRUCT 0xAB
#define PRIMARY_HIT 0x1A
#define DEBRIS_STATE 0x13
#define ASTEROID_INFO 0x19

// Subsystems, cargo, AI and orders.
#define SUPPORT_SHIP_UPDATE 0x0C
#define CARGO_REVEALED 0x0E
#define SUBSYSTEM_DESTROYED 0x10
#define SUBSYS_CARGO_REVEALED 0x1C
#define SQUAD_ORDER 0xA5
#define AI_STATE_UPDATE 0xA6
#define CARGO_HIDDEN 0xED
#define SUBSYS_CARGO_HIDDEN 0xEE
#define AI_CLASS_SET 0xEF

// The ship object that carries the signature; null for none or anything but
// a ship whose record is in use.
inline object *flight_ship_by_netsig(ushort netsig)
{
    object *objp = multi_object_by_netsig(netsig);
    if (!objp || objp->type != OBJ_SHIP || objp->instance < 0 || objp->instance >= MAX_SHIPS) {
        return nullptr;
    }
    if (Ships[objp->instance].objnum != OBJ_INDEX(objp)) {
        return nullptr;
    }
    return objp;
}

// The weapon object that carries the signature; null for anything else.
inline object *flight_weapon_by_netsig(ushort netsig)
{
    object *objp = multi_object_by_netsig(netsig);
    if (!objp || objp->type != OBJ_WEAPON || objp->instance < 0 || objp->instance >= MAX_WEAPONS) {
        return nullptr;
    }
    return objp;
}

// The ship record of an object flight_ship_by_netsig accepted.
inline ship *flight_ship_of(object *objp)
{
    return &Ships[objp->instance];
}

// The AI record of a ship; null when it has none.
inline ai_info *flight_ai_of(const ship *shipp)
{
    return (shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO) ? &Ai_info[shipp->ai_index] : nullptr;
}

// The object a connected net player flies; null when none is in range.
inline object *flight_player_object(const net_player *np)
{
    if (!np || np->objnum < 0 || np->objnum >= MAX_OBJECTS) {
        return nullptr;
    }
    return &obj_array[np->objnum];
}

// The connected, non-observer player who sent the packet, when the object is
// the one that player flies; else null.
inline net_player *flight_sender_flying(const packet_header_info *hinfo, const object *objp)
{
    const int index = multi_player_index_by_id(hinfo->id);
    if (index < 0 || index >= MAX_NET_PLAYERS) {
        return nullptr;
    }
    net_player *np = &net_players[index];
    if (!(np->flags & NPF_CONNECTED) || (np->flags & NPF_OBSERVER)) {
        return nullptr;
    }
    return (objp && flight_player_object(np) == objp) ? np : nullptr;
}

// The net player who flies the object, null when none does.
inline net_player *flight_flyer_of(const object *objp)
{
    const int index = objp ? multi_player_index_by_object(objp) : -1;
    return (index >= 0 && index < MAX_NET_PLAYERS) ? &net_players[index] : nullptr;
}

// A notice about a ship the sender flies or owns: the server to every
// eligible player but the one who flies it, a client to its server.
inline void flight_send_about_ship(const object *objp, const ubyte *data, int length, int reliable)
{
    if (multi_is_server()) {
        net_player *except = flight_flyer_of(objp);
        if (reliable) {
            multi_broadcast_reliable(data, length, except);
        } else {
            multi_broadcast_unreliable(data, length, except);
        }
    } else if (reliable) {
        multi_send_reliable(local_net_player, data, length);
    } else {
        multi_send_unreliable(local_net_player, data, length);
    }
}

// The server's notice to every eligible player.
inline void flight_send_to_all(const ubyte *data, int length, int reliable)
{
    if (!multi_is_server()) {
        return;
    }
    if (reliable) {
        multi_broadcast_reliable(data, length, nullptr);
    } else {
        multi_broadcast_unreliable(data, length, nullptr);
    }
}

// The subsystem at a position of the ship's list that came from the
// network; null past the end and for a negative position (which the ship
// code reads as a subsystem type).
inline ship_subsys *flight_subsys_at(ship *shipp, int index)
{
    return index >= 0 ? ship_get_subsys_by_index(shipp, index) : nullptr;
}

// The position of the subsystem in its ship's list as the byte the packets
// carry; -1 when it is not in the list or does not fit.
inline int flight_subsys_byte(ship_subsys *ss, int objnum, int limit = 256)
{
    if (!ss) {
        return -1;
    }
    const int index = ship_get_subsys_index(ss, objnum);
    return (index >= 0 && index < limit) ? index : -1;
}

#endif
