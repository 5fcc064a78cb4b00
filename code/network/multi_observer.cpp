// Observers: their net-player slots, their camera objects on every machine,
// the local observer's placeholder ship, the switch from flying to
// observing and the jump to the observer's target.

#include "network/multi_observer.h"

#include "ai/ai.h"
#include "globalincs/gamemode.h"
#include "hud/hudconfig.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "math/vecmat.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_ping.h"
#include "network/net_clock.h"
#include "object/object.h"
#include "observer/observer.h"
#include "playerman/player.h"
#include "ship/ship.h"

#include <cstring>

namespace {

// The short callsign's room on the HUD and the screens.
const int SHORT_CALLSIGN_PIXELS = 80;

// An observer object as every machine makes it; -1 when none could be made.
int create_observer_object()
{
    const int objnum = observer_create(&vmd_identity_matrix, &vmd_zero_vector);
    if (objnum < 0) {
        return -1;
    }
    object *objp = &obj_array[objnum];
    obj_set_flags(objp, objp->flags | OBJ_FLAG_PLAYER_SHIP);
    objp->net_signature = 0;
    objp->pos = {1.0f, 1.0f, 1.0f};
    return objnum;
}

}  // namespace

// Both records are reset to defaults first, so nothing of the slot's previous user survives, and
// the fields that need a non-zero start are then filled in. A bad slot or a null pl is turned away
// before either record is touched.
int multi_observer_init_player(int net_player_num, const char *callsign, const net_addr *addr, player *pl)
{
    if (net_player_num < 0 || net_player_num >= MAX_NET_PLAYERS || !pl) {
        return 0;
    }
    net_player *np = &net_players[net_player_num];
    *np = net_player();
    *pl = player();
    np->flags = NPF_OBSERVER | NPF_NETWORKING;
    multi_net_player_init_from_join(np, addr, 0, pl);
    np->last_heard_ms = net_clock_get()->milliseconds();
    multi_ping_record_init(&np->ping);
    np->wait_stamp = timestamp(0);
    // No object yet.
    pl->objnum = -1;
    // Object numbers index obj_array, where 0 is a valid index, so "no object" has to be -1 in the
    // net-player record as well as in the player record.
    np->objnum = -1;
    np->oo_target_objnum = -1;
    np->oo_period_stamp = -1;
    np->oo_period_bytes = 0;
    np->oo_client_info_pending = 0;
    np->unreliable_buffer_size = 0;
    np->reliable_buffer_size = 0;
    SAFE_STRCPY(pl->callsign, callsign ? callsign : "");
    // Derived from the callsign, so it must follow the copy above.
    player_set_short_callsign(pl, SHORT_CALLSIGN_PIXELS);
    pl->flags |= PLAYER_FLAG_IN_USE;
    pl->squad_bitmap = -1;
    return 1;
}

// Sets only the player record's and the net player's object numbers. player_obj is left alone, so
// a caller acting for the local player must set it itself, as multi_observer_switch_local does.
void multi_observer_create_for_player(net_player *pl)
{
    if (!pl || !pl->pilot) {
        return;
    }
    const int objnum = create_observer_object();
    if (objnum < 0) {
        return;
    }
    pl->pilot->objnum = objnum;
    pl->objnum = objnum;
}

void multi_observer_create_object()
{
    if (!local_net_player || !Player) {
        return;
    }
    const int objnum = create_observer_object();
    if (objnum < 0) {
        return;
    }
    Player->objnum = objnum;
    local_net_player->objnum = objnum;
    player_obj = &obj_array[objnum];

    // The HUD and targeting read the player's ship and AI records: a ship
    // of the mission's first parse object stands in, hidden from sensors.
    const int ship_objnum = Num_parse_objects > 0 ? parse_object_create(&Parse_objects[0]) : -1;
    // With no parse objects, or when the creation fails, shipp is null: the observer object still
    // exists, but Player_ship and Player_ai keep their former values.
    ship *shipp = ship_objnum >= 0 ? ship_of_object(&obj_array[ship_objnum]) : nullptr;
    if (shipp) {
        obj_set_flags(&obj_array[ship_objnum], OBJ_FLAG_PLAYER_SHIP);
        shipp->flags |= SHIP_HIDDEN_FROM_SENSORS;
        SAFE_STRCPY(shipp->ship_name, XSTR("Observer Ship", 688));
        Player_ship = shipp;
        Player_ai = shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO ? &Ai_info[shipp->ai_index] : nullptr;
        if (Player_ai) {
            hud_config_as_observer(Player_ship, Player_ai);
        }
    }
    local_net_player->flags |= NPF_OBSERVER;
    // Clears control input left from before, so it is not carried over to the camera.
    Player->controls = flight_controls();
}

void multi_observer_mission_init()
{
    for (net_player &np : net_players) {
        np.flags &= ~NPF_OBSERVER_PLAYER;
    }
    // An observing client stops here and makes no camera objects for the other observers. A server
    // that observes goes on to the loop and gets its object there if its own slot is connected.
    if (!multi_is_server() && local_net_player && (local_net_player->flags & NPF_OBSERVER)) {
        multi_observer_create_object();
        return;
    }
    for (net_player &np : net_players) {
        if ((np.flags & NPF_CONNECTED) && (np.flags & NPF_OBSERVER)) {
            multi_observer_create_for_player(&np);
        }
    }
}

void multi_observer_switch_local()
{
    if (!local_net_player || !Player) {
        return;
    }
    // Must run while Player_ship and Player_ai still point at the flown ship's records: the object
    // is deleted next, and both pointers are moved to the observer copies further down.
    if (Player_ship && Player_ai) {
        hud_config_as_observer(Player_ship, Player_ai);
    }
    if (player_obj) {
        const int old = OBJ_INDEX(player_obj);
        obj_set_flags(player_obj, player_obj->flags | OBJ_FLAG_SHOULD_BE_DEAD);
        obj_delete(old);
        player_obj = nullptr;
    }
    multi_observer_create_for_player(local_net_player);
    // If no observer object could be made, Player->objnum still holds its old number. The range
    // and type tests catch that, and player_obj then stays null instead of pointing at a deleted
    // or reused slot.
    if (Player->objnum >= 0 && Player->objnum < MAX_OBJECTS && obj_array[Player->objnum].type == OBJ_OBSERVER) {
        player_obj = &obj_array[Player->objnum];
    }
    Player_ship = observer_ship_copy();
    Player_ai = observer_ai_copy();
    local_net_player->flags |= NPF_OBSERVER | NPF_OBSERVER_PLAYER;
    local_net_player->flags &= ~NPF_DEAD_NO_RESPAWN;
    Player->flags &= ~(PLAYER_FLAG_MATCH_SPEED | PLAYER_FLAG_AUTO_MATCH);
    Player->controls = flight_controls();
}

void multi_observer_zoom_to_target()
{
    if (!game_is_multiplayer() || !local_net_player || !(local_net_player->flags & NPF_OBSERVER) || !player_obj ||
        player_obj->type != OBJ_OBSERVER || !Player_ai || Player_ai->target_obj < 0 ||
        Player_ai->target_obj >= MAX_OBJECTS || obj_array[Player_ai->target_obj].type == OBJ_NONE) {
        return;
    }
    const object *target = &obj_array[Player_ai->target_obj];
    vec3d d;
    vec3d_sub(&d, &target->pos, &player_obj->pos);
    const float length = vec3d_mag(&d);
    // At zero distance there is no direction to face, and the division below would be by zero.
    if (length <= 0.0f) {
        return;
    }
    vec3d_scale(&d, 1.0f / length);
    matrix_from_vectors(&player_obj->orient, &d, nullptr, nullptr);
    // The camera moves along the line to the target by the distance less three radii. With the
    // target 500 away and a radius of 20 it moves 440 forward and ends 60 away; from 40 away the
    // step is -20, so it backs off to the same 60.
    vec3d_scale_add(&player_obj->pos, &player_obj->pos, &d, length - 3.0f * target->radius);
}
