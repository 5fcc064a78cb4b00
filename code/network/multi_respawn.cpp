// Respawning in multiplayer games: which dead players may come back, the
// places ships return to, the AI-flown player slots that come back after a
// delay, and the short invulnerability of a respawned ship. The server
// decides everything; clients only ask.

#include "network/multi_respawn.h"
#include "network/multi_respawn_internal.h"

#include "gamesequence/gamesequence.h"
#include "globalincs/gamemode.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_obj.h"
#include "network/multi_observer.h"
#include "network/multi_packet.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"

#include <cstring>

respawn_point Respawn_points[MAX_RESPAWN_POINTS];
int Respawn_point_count = 0;
int Respawn_point_index = 0;
respawn_point Respawn_priority_ships[MAX_PRIORITY_POINTS];
int Respawn_priority_count = 0;
ai_respawn_slot Ai_respawn_queue[RESPAWN_AI_QUEUE_SIZE];
int Respawn_invul_stamp[MAX_NET_PLAYERS];

#define RESPAWN_NOTICE 0x07
#define RESPAWN_NOTICE_REQUEST 2

static bool multi_respawn_is_dogfight()
{
    return (netgame.type_flags & NG_TYPE_DOGFIGHT) != 0;
}

// Whether the ship of the parse object may come back once more. A ship with
// no parse object has no count to read: it may not.
static bool multi_respawn_left(const parse_object *pobjp)
{
    if (!pobjp) {
        return false;
    }
    return multi_respawn_is_dogfight() || (uint)pobjp->respawn_count < (uint)netgame.respawn;
}

// Puts a parse object into the first free slot of the AI queue; a full
// queue keeps nothing.
static void multi_respawn_queue_ai(parse_object *pobjp)
{
    for (ai_respawn_slot &slot : Ai_respawn_queue) {
        if (!slot.pobjp) {
            slot.pobjp = pobjp;
            slot.stamp = timestamp(RESPAWN_AI_DELAY_MS);
            return;
        }
    }
}

static bool multi_respawn_ai_may_return(const parse_object *pobjp)
{
    return pobjp && (pobjp->flags & P_SF_PLAYER_START_VALID) && !multi_respawn_is_dogfight() &&
           multi_respawn_left(pobjp);
}

void multi_respawn_request()
{
    ENGINE_STUB();
}

// A client's ask of the server: respawn me (0) or make me an observer (1).
static void multi_respawn_send_request(ubyte observer)
{
    ubyte data[8];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(RESPAWN_NOTICE);
    w.put_ubyte(RESPAWN_NOTICE_REQUEST);
    w.put_ubyte(observer);
    multi_send_reliable(local_net_player, data, w.length());
}

void multi_respawn_request_observer()
{
    multi_observer_switch_local();
    if (!multi_is_server()) {
        multi_respawn_send_request(1);
    }
    gameseq_post_event(GS_EVENT_ENTER_GAME);
}

void multi_respawn_ship_died(object *ship_obj)
{
    if (!ship_obj || ship_obj->type != OBJ_SHIP) {
        return;
    }
    parse_object *pobjp = mission_find_arrival_parse_object_by_sig(ship_obj->net_signature);

    net_player *pl = nullptr;
    if (multi_is_server()) {
        const int index = multi_player_index_by_object(ship_obj);
        if (index >= 0) {
            pl = &net_players[index];
        }
    } else if (local_net_player && Player && Player->objnum == OBJ_INDEX(ship_obj)) {
        pl = local_net_player;
    }
    if (pl) {
        multi_oo_restart_period(pl);
        pl->flags &= ~(NPF_RESPAWNING | NPF_DEAD_NO_RESPAWN);
        pl->flags |= multi_respawn_left(pobjp) ? NPF_RESPAWNING : NPF_DEAD_NO_RESPAWN;
        return;
    }
    if (multi_is_server() && multi_respawn_ai_may_return(pobjp)) {
        multi_respawn_queue_ai(pobjp);
    }
}

void multi_respawn_build_points()
{
    Respawn_point_count = 0;
    Respawn_point_index = 0;
    Respawn_priority_count = 0;
    for (object *objp = obj_used_list.next; objp != &obj_used_list; objp = objp->next) {
        if (objp->type != OBJ_SHIP) {
            continue;
        }
        const ship *shipp = ship_of_object(objp);
        if (!shipp) {
            continue;
        }
        if ((objp->flags & (OBJ_FLAG_PLAYER_SHIP | OBJ_FLAG_COULD_BE_PLAYER)) &&
            Respawn_point_count < MAX_RESPAWN_POINTS) {
            respawn_point &pt = Respawn_points[Respawn_point_count++];
            pt.ship_name[0] = '\0';
            pt.pos = objp->pos;
            pt.team = shipp->team;
        }
        if (shipp->respawn_priority > 0 && Respawn_priority_count < MAX_PRIORITY_POINTS) {
            respawn_point &pt = Respawn_priority_ships[Respawn_priority_count++];
            strncpy(pt.ship_name, shipp->ship_name, sizeof(pt.ship_name) - 1);
            pt.ship_name[sizeof(pt.ship_name) - 1] = '\0';
            pt.pos = objp->pos;
            pt.team = shipp->team;
        }
    }
}

void multi_respawn_player_left(net_player *pl)
{
    if (!pl || !multi_is_server() || !game_is_multiplayer() || (pl->flags & NPF_OBSERVER)) {
        return;
    }
    if (multi_respawn_ai_may_return(pl->p_objp)) {
        multi_respawn_queue_ai(pl->p_objp);
    }
}

void multi_respawn_level_init()
{
    for (ai_respawn_slot &slot : Ai_respawn_queue) {
        slot.pobjp = nullptr;
        slot.stamp = 0;
    }
    for (int &stamp : Respawn_invul_stamp) {
        stamp = 0;
    }
}

void multi_respawn_check_invulnerability()
{
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        const net_player &np = net_players[i];
        if (!(np.flags & NPF_CONNECTED) || np.objnum < 0 || np.objnum >= MAX_OBJECTS) {
            continue;
        }
        object *objp = &obj_array[np.objnum];
        if (objp->type != OBJ_SHIP || !(objp->flags & OBJ_FLAG_INVULNERABLE)) {
            continue;
        }
        const bool expired = timestamp_is_set(Respawn_invul_stamp[i]) && timestamp_passed(Respawn_invul_stamp[i]);
        const bool fired = np.pilot && (np.pilot->controls.fire_primary_count || np.pilot->controls.fire_secondary_count);
        if (expired || fired) {
            obj_set_flags(objp, objp->flags & ~OBJ_FLAG_INVULNERABLE);
        }
    }
}

void multi_respawn_frame()
{
    ENGINE_STUB();
}
