// Respawning in multiplayer games: which dead players may come back, the
// places ships return to, the AI-flown player slots that come back after a
// delay, and the short invulnerability of a respawned ship. The server
// decides everything; clients only ask.

#include "network/multi_respawn.h"
#include "network/multi_respawn_internal.h"

#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "globalincs/gamemode.h"
#include "hud/hudmessage.h"
#include "hud/hudwingmanstatus.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "math/floating.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "missionui/missionweaponchoice.h"
#include "model/model.h"
#include "network/multi.h"
#include "network/multi_control.h"
#include "network/multi_obj.h"
#include "network/multi_observer.h"
#include "network/multi_packet.h"
#include "network/multi_ping.h"
#include "network/multiteamselect.h"
#include "network/net_clock.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ets.h"
#include "ship/ship.h"

#include <cmath>
#include <cstring>

// Filled by multi_respawn_build_points. Only the first Respawn_point_count entries are valid, and
// Respawn_point_index keeps its place in them from one respawn to the next.
respawn_point Respawn_points[MAX_RESPAWN_POINTS];
int Respawn_point_count = 0;
int Respawn_point_index = 0;
respawn_point Respawn_priority_ships[MAX_PRIORITY_POINTS];
int Respawn_priority_count = 0;
// A slot is free when its pobjp is null. Slots are filled only behind multi_is_server() checks, so
// the queue stays empty on clients.
ai_respawn_slot Ai_respawn_queue[RESPAWN_AI_QUEUE_SIZE];
// Indexed like net_players: the time at which that player's respawn protection runs out.
int Respawn_invul_stamp[MAX_NET_PLAYERS];

// One packet type for three messages, told apart by the byte after the header. PLAYER and AI go
// from the server to the clients, REQUEST from a client to the server, and receivers drop a
// message that comes the wrong way.
#define RESPAWN_NOTICE 0x07
#define RESPAWN_NOTICE_PLAYER 1
#define RESPAWN_NOTICE_REQUEST 2
#define RESPAWN_NOTICE_AI 3

static void multi_respawn_send_request(ubyte observer);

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
    // With netgame.respawn at 2, counts 0 and 1 pass and 2 fails, which gives two returns. A
    // dogfight ignores the count.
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
    // Dogfights are ruled out here because multi_respawn_left would let every ship back without
    // limit in one.
    return pobjp && (pobjp->flags & P_SF_PLAYER_START_VALID) && !multi_respawn_is_dogfight() &&
           multi_respawn_left(pobjp);
}

// ---------------------------------------------------------------------------
// Making and placing the ship.

int multi_respawn_create_ship(parse_object *pobjp)
{
    if (!pobjp) {
        return -1;
    }
    const int objnum = parse_object_create_arriving(pobjp);
    if (objnum < 0) {
        return -1;
    }
    object *objp = &obj_array[objnum];
    const int shipnum = objp->instance;
    ship *shipp = &Ships[shipnum];

    // Every player hears of the new ship from scratch.
    for (oo_ship_player_state &st : shipp->np_updates) {
        st.seq = 0;
        st.pos_chksum = st.orient_chksum = 0;
        st.update_stamp = st.hull_stamp = st.subsys_stamp = -1;
    }

    // The ship comes back as its team's loadout left its slot.
    int team = -1;
    int slot = -1;
    teamselect_parse_slot_name(shipp->ship_name, &team, &slot);
    const loadout_slot *ls = common_team_wing_slot(team, slot);
    if (ls && loadout_ship_class_ok(ls->ship_class)) {
        // The class is changed before the slot is applied, so that the loadout lands on the final
        // class.
        if (ls->ship_class < Num_ship_classes && shipp->ship_class != ls->ship_class) {
            ship_change_class(shipnum, ls->ship_class, 0);
        }
        wl_apply_slot_to_object(objnum, ls);
    }

    const int wingnum = shipp->wingnum;
    if (wingnum >= 0 && wingnum < MAX_WINGS) {
        wing_record &wing = Wings[wingnum];
        // The ship may already be in the wing's list, and a second entry would count it twice.
        // With two ships 4 and 7 present, a returning ship 9 goes to index 2 and the count becomes
        // 3; a full wing is left as it is.
        bool listed = false;
        for (int i = 0; i < wing.present_count && i < MAX_SHIPS_PER_WING; i++) {
            listed |= wing.ships[i] == shipnum;
        }
        if (!listed && wing.present_count >= 0 && wing.present_count < MAX_SHIPS_PER_WING) {
            wing.ships[wing.present_count++] = shipnum;
        }
        if (shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO) {
            Ai_info[shipp->ai_index].wing_index = wingnum;
        }
    }
    hud_wingman_status_set_alive(shipp->wing_status_wing, shipp->wing_status_pos);
    // Counted only once the ship exists. Clients pass through here too when a notice arrives, so
    // their own count moves along and multi_respawn_left can be asked on either side.
    pobjp->respawn_count++;
    return objnum;
}

// The model's extent along one of its axes (0 x, 1 y, 2 z); 0 without a model.
static float respawn_model_extent(int model_num, int axis)
{
    const loaded_model *pm = model_num >= 0 ? model_get_polymodel(model_num) : nullptr;
    if (!pm) {
        return 0.0f;
    }
    // Reads x, y and z as an array of three, so it relies on vec3d holding them in that order.
    const float *lo = &pm->box_min.x;
    const float *hi = &pm->box_max.x;
    return hi[axis] - lo[axis];
}

// The living ship of a priority entry the ship of that team may go to, with
// the highest respawn priority (the first found on a tie); null for none.
static object *respawn_priority_ship(int team)
{
    const bool team_game = (netgame.type_flags & NG_TYPE_TEAM) != 0;
    object *best = nullptr;
    int best_priority = 0;
    for (int i = 0; i < Respawn_priority_count && i < MAX_PRIORITY_POINTS; i++) {
        const respawn_point &pt = Respawn_priority_ships[i];
        // Teams matter only in team games; otherwise an entry of any team will do.
        if (team_game && pt.team != team) {
            continue;
        }
        // The ship is looked up by name each time instead of using the stored position: it may
        // have moved since the points were built, and one that is gone is passed over.
        const int shipnum = ship_find_by_name(pt.ship_name, 0);
        if (shipnum < 0) {
            continue;
        }
        const int objnum = Ships[shipnum].objnum;
        if (objnum < 0 || objnum >= MAX_OBJECTS) {
            continue;
        }
        // The strict comparison keeps the earlier entry on a tie: priorities 5, 8, 8 pick the
        // second.
        if (!best || Ships[shipnum].respawn_priority > best_priority) {
            best = &obj_array[objnum];
            best_priority = Ships[shipnum].respawn_priority;
        }
    }
    return best;
}

// Beside the priority ship: one of its six sides, as far out as its model
// reaches along that axis.
static vec3d respawn_beside(const object *prio)
{
    const ship *pship = ship_of_object(prio);
    const int model_num = pship ? pship->model_num : -1;
    vec3d offset;
    if (model_num < 0 || !model_get_polymodel(model_num)) {
        // Without a model there is no extent to go by, so a fixed 2000 units along the right
        // vector is used.
        offset = prio->orient.rvec;
        vec3d_scale(&offset, 2000.0f);
    } else {
        // The cast gives 0 to 5. Half of it picks the axis and an odd number the negative
        // direction: side 3 is axis 1, the up vector, taken downwards. The offset is the full box
        // length on that axis, so a box from -50 to 50 puts the ship 100 from the centre.
        const int side = (int)rand_float_range(0.0f, 5.9f);
        const vec3d *axes[3] = {&prio->orient.rvec, &prio->orient.uvec, &prio->orient.fvec};
        const int axis = side / 2;
        offset = *axes[axis];
        vec3d_scale(&offset, respawn_model_extent(model_num, axis) * ((side & 1) ? -1.0f : 1.0f));
    }
    vec3d pos;
    vec3d_add(&pos, &prio->pos, &offset);
    return pos;
}

// The team's respawn point from the search index on; the index stays on it.
static vec3d respawn_team_point(int team, const vec3d &fallback)
{
    if (Respawn_point_count <= 0) {
        return fallback;
    }
    // The index can be left over from an earlier, longer list, so it is brought back into range
    // before use.
    if (Respawn_point_index < 0 || Respawn_point_index >= Respawn_point_count) {
        Respawn_point_index = 0;
    }
    if (team != Iff_traitor) {
        // The try limit ends the search when no point belongs to the team; whichever point the
        // index has then reached is used. The traitor team skips the search and takes the current
        // point.
        for (int tries = 0; tries < MAX_RESPAWN_POINTS && Respawn_points[Respawn_point_index].team != team; tries++) {
            Respawn_point_index = (Respawn_point_index + 1) % Respawn_point_count;
        }
    }
    return Respawn_points[Respawn_point_index].pos;
}

// Whether pos lies inside the other ship's bounding box grown twice over.
static bool respawn_inside_box(const vec3d &pos, const object *other)
{
    const ship *oship = ship_of_object(other);
    const loaded_model *pm = oship && oship->model_num >= 0 ? model_get_polymodel(oship->model_num) : nullptr;
    if (!pm) {
        return false;
    }
    vec3d rel;
    vec3d_sub(&rel, &pos, &other->pos);
    vec3d local;
    // The offset is turned into the other ship's own axes, because the model's box is given in
    // those.
    vec3d_rotate(&local, &rel, &other->orient);
    const float *p = &local.x;
    const float *lo = &pm->box_min.x;
    const float *hi = &pm->box_max.x;
    for (int axis = 0; axis < 3; axis++) {
        // The limits are doubled about the model's origin: a box from -10 to 10 blocks -20 to 20.
        // A position exactly on the border counts as outside, and being outside on one axis is
        // enough.
        if (p[axis] <= lo[axis] * 2.0f || p[axis] >= hi[axis] * 2.0f) {
            return false;
        }
    }
    return true;
}

// Moves pos off every other ship: a ship at exactly that place pushes it a
// metre along x, one whose grown box holds it 200 m along a random axis.
static void respawn_clear_position(vec3d *pos, const object *objp)
{
    // Repeats until a whole pass over the object list moves nothing, because each push may bring
    // the position into a ship that was already checked.
    bool moved = true;
    while (moved) {
        moved = false;
        for (object *other = obj_used_list.next; other != &obj_used_list; other = other->next) {
            // The ship being placed is itself in the list and must not push itself away; an object
            // with the same net signature is skipped as well.
            if (other->type != OBJ_SHIP || other == objp || other->net_signature == objp->net_signature) {
                continue;
            }
            // Needed beside the box test, which is always false for a ship without a model and so
            // would leave two ships on one spot.
            if (other->pos.x == pos->x && other->pos.y == pos->y && other->pos.z == pos->z) {
                pos->x += 1.0f;
                moved = true;
            }
            if (respawn_inside_box(*pos, other)) {
                // The cast gives 0 to 3: +x, -x, +y, -y in world axes, never z. A draw of 1 takes
                // x from 500 to 300.
                const int dir = (int)rand_float_range(0.0f, 3.9f);
                float *axis = dir < 2 ? &pos->x : &pos->y;
                *axis += (dir & 1) ? -200.0f : 200.0f;
                moved = true;
                // The scan starts over from the head of the list with the new position.
                break;
            }
        }
    }
}

// A living priority ship wins over the team's respawn points. With neither, the ship stays where
// its creation put it, apart from being moved clear of others.
void multi_respawn_place_ship(object *objp, int team)
{
    if (!objp) {
        return;
    }
    vec3d pos;
    object *prio = respawn_priority_ship(team);
    if (prio) {
        pos = respawn_beside(prio);
    } else {
        pos = respawn_team_point(team, objp->pos);
    }
    respawn_clear_position(&pos, objp);
    objp->pos = pos;
    // last_pos follows, so that it does not keep the place where the ship was created.
    objp->last_pos = pos;
}

// ---------------------------------------------------------------------------
// Respawning a player.

// The ship's current bank from a remembered or received one: kept as the
// creation left it when the ship has no such bank.
static void respawn_set_bank(int *current, int value, int banks)
{
    // A value of -1, meaning no bank, falls through here as well.
    if (value >= 0 && value < banks) {
        *current = value;
    }
}

// Describes the ship as it is now, so it has to be bound to the player and fully set up
// beforehand. Nothing is sent if the player has no parse object or no live ship.
void multi_respawn_send_notice(net_player *pl)
{
    if (!pl || !pl->p_objp || pl->objnum < 0 || pl->objnum >= MAX_OBJECTS) {
        return;
    }
    const object *objp = &obj_array[pl->objnum];
    const ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return;
    }
    ubyte link = 0;
    link |= (shipp->flags & SHIP_PRIMARY_LINKED) ? 0x01 : 0;
    link |= (shipp->flags & SHIP_SECONDARY_DUAL_FIRE) ? 0x02 : 0;
    // Four bits per system, shields highest: levels 4, 4 and 4 pack to 0x444. multi_respawn_player
    // unpacks them in the same order.
    const ushort ets = (ushort)(((shipp->ets_shield_level & 0xF) << 8) | ((shipp->ets_weapon_level & 0xF) << 4) |
                                (shipp->ets_engine_level & 0xF));
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(RESPAWN_NOTICE);
    w.put_ubyte(RESPAWN_NOTICE_PLAYER);
    w.put_ushort(objp->net_signature);
    w.put_vector(objp->pos);
    w.put_short(pl->player_id);
    w.put_ubyte((ubyte)shipp->weapons.current_primary_bank);
    w.put_ubyte((ubyte)shipp->weapons.current_secondary_bank);
    w.put_ubyte(link);
    w.put_ushort(ets);
    w.put_string(pl->p_objp->name);
    multi_broadcast_reliable(data, w.length(), nullptr);
}

// The one path for every player respawn. On the server it picks the place, starts the protection
// and tells the clients; on a client it copies what the notice says. A failure before the ship
// exists leaves the player's flags alone, so a waiting player may ask again.
void multi_respawn_player(net_player *pl, int primary_bank, int secondary_bank, ubyte link_flags, ushort ets,
                          ushort net_signature, const char *ship_name, const vec3d *pos)
{
    // The pointer must lie inside net_players, because its offset is used as the player index
    // below.
    if (!pl || pl < net_players || pl >= net_players + MAX_NET_PLAYERS) {
        return;
    }
    parse_object *pobjp = mission_find_arrival_parse_object(ship_name);
    if (!pobjp) {
        return;
    }
    const int objnum = multi_respawn_create_ship(pobjp);
    if (objnum < 0) {
        return;
    }
    object *objp = &obj_array[objnum];
    ship *shipp = &Ships[objp->instance];
    // A ship is either flown by a player or open to one, so one flag is set as the other is
    // cleared. AI respawns do the reverse.
    obj_set_flags(objp, (objp->flags | OBJ_FLAG_PLAYER_SHIP) & ~OBJ_FLAG_COULD_BE_PLAYER);

    const int index = (int)(pl - net_players);
    if (multi_is_server()) {
        obj_set_flags(objp, objp->flags | OBJ_FLAG_INVULNERABLE);
        Respawn_invul_stamp[index] = timestamp(RESPAWN_INVUL_MS);
        // Placement involves random choices, so only the server makes them. Clients get the result
        // through pos.
        multi_respawn_place_ship(objp, shipp->team);
    } else {
        // Taken from the server so that both sides know the ship by the same signature.
        objp->net_signature = net_signature;
    }
    if (pos) {
        objp->pos = *pos;
        objp->last_pos = *pos;
    }

    const bool local = pl == local_net_player;
    // Read before the new ship is bound, so that the old object can still be found for deletion
    // afterwards.
    object *old = local ? player_obj : nullptr;
    multi_oo_restart_period(pl);
    multi_bind_player_to_ship(index, objp, shipp->ship_class);
    if (local) {
        // The dead ship (a ghost by now, or still breaking up) goes at once:
        // the view and the controls belong to the new one.
        if (old && old != objp && (old->type == OBJ_GHOST || old->type == OBJ_SHIP)) {
            old->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
            obj_delete(OBJ_INDEX(old));
        }
        hud_timed_text_clear();
    }

    ship_weapon &sw = shipp->weapons;
    respawn_set_bank(&sw.current_primary_bank, primary_bank, sw.num_primary_banks);
    respawn_set_bank(&sw.current_secondary_bank, secondary_bank, sw.num_secondary_banks);
    // Both bits are cleared first, so that link_flags alone decides and nothing remains from the
    // creation.
    shipp->flags &= ~(SHIP_PRIMARY_LINKED | SHIP_SECONDARY_DUAL_FIRE);
    shipp->flags |= (link_flags & 0x01) ? SHIP_PRIMARY_LINKED : 0;
    shipp->flags |= (link_flags & 0x02) ? SHIP_SECONDARY_DUAL_FIRE : 0;
    shipp->ets_shield_level = (ets >> 8) & 0xF;
    shipp->ets_weapon_level = (ets >> 4) & 0xF;
    shipp->ets_engine_level = ets & 0xF;

    if (multi_respawn_is_dogfight()) {
        // In a dogfight everyone is on the traitor team. This comes after placement, which still
        // went by the team the ship was created with.
        shipp->team = Iff_traitor;
    }

    pl->flags &= ~(NPF_RESPAWNING | NPF_DEAD_NO_RESPAWN);
    if (pl->pilot) {
        // Input held at the moment of death must not carry over into the new ship.
        std::memset(pl->pilot->buttons, 0, sizeof(pl->pilot->buttons));
        pl->pilot->controls = flight_controls();
    }
    if (local) {
        multi_control_clear_pending();
    }
    if (multi_is_server()) {
        // Sent last, because the notice reads banks, links and energy levels back from the
        // finished ship.
        multi_respawn_send_notice(pl);
    }
}

// The player's remembered settings, for a respawn decided on the server.
static void multi_respawn_player_from_settings(net_player *pl)
{
    const net_player_ship_settings &s = pl->ship_settings;
    // The signed char casts turn a stored 255 back into -1, no bank. The signature of 0 is not
    // used on the server, and the null position leaves the choice to multi_respawn_place_ship.
    multi_respawn_player(pl, (signed char)s.cur_primary_bank, (signed char)s.cur_secondary_bank, s.fire_flags,
                         pl->ets_levels, 0, pl->p_objp ? pl->p_objp->name : nullptr, nullptr);
}

void multi_respawn_request()
{
    if (!local_net_player) {
        return;
    }
    // The server respawns its own player at once. A client only asks: its ship and its ENTER_GAME
    // event come when the server's notice arrives.
    if (multi_is_server()) {
        multi_respawn_player_from_settings(local_net_player);
        gameseq_post_event(GS_EVENT_ENTER_GAME);
        return;
    }
    multi_respawn_send_request(0);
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
    // The local switch does not wait for an answer; a client then tells the server so that it can
    // follow.
    multi_observer_switch_local();
    if (!multi_is_server()) {
        multi_respawn_send_request(1);
    }
    gameseq_post_event(GS_EVENT_ENTER_GAME);
}

// Decides what follows a death. A player is marked as respawning or as out of respawns and then
// has to ask; an AI-flown ship goes into the timed queue, on the server only.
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
        // Exactly one of the two flags is set, and the server later checks them: RESPAWNING for a
        // respawn request, DEAD_NO_RESPAWN for an observer request.
        pl->flags |= multi_respawn_left(pobjp) ? NPF_RESPAWNING : NPF_DEAD_NO_RESPAWN;
        return;
    }
    if (multi_is_server() && multi_respawn_ai_may_return(pobjp)) {
        multi_respawn_queue_ai(pobjp);
    }
}

// Rebuilds both lists from the ships that exist at the time of the call. One ship can enter both,
// and entries beyond either array's size are dropped.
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
            // Team points are used by position alone, so they carry no name.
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
    // The departed player's ship may go on under AI control, after the same delay and within the
    // same respawn count. Observers are excluded above.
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
        // A stamp that was never set does not count as expired; in that case only firing ends the
        // protection.
        const bool expired = timestamp_is_set(Respawn_invul_stamp[i]) && timestamp_passed(Respawn_invul_stamp[i]);
        // Protection lasts only until the first shot, so nobody can attack while invulnerable.
        const bool fired = np.pilot && (np.pilot->controls.fire_primary_count || np.pilot->controls.fire_secondary_count);
        if (expired || fired) {
            obj_set_flags(objp, objp->flags & ~OBJ_FLAG_INVULNERABLE);
        }
    }
}

void multi_respawn_frame()
{
    for (ai_respawn_slot &slot : Ai_respawn_queue) {
        if (!slot.pobjp || !timestamp_is_set(slot.stamp) || !timestamp_passed(slot.stamp)) {
            continue;
        }
        // The wreck of the last one still flies apart: not yet.
        if (ship_find_by_name(slot.pobjp->name, 0) >= 0) {
            slot.stamp = timestamp(RESPAWN_AI_RETRY_MS);
            continue;
        }
        parse_object *pobjp = slot.pobjp;
        // The slot is freed before the creation, so a ship that cannot be created is dropped and
        // not tried again each frame.
        slot.pobjp = nullptr;
        slot.stamp = 0;
        const int objnum = multi_respawn_create_ship(pobjp);
        if (objnum < 0) {
            continue;
        }
        object *objp = &obj_array[objnum];
        obj_set_flags(objp, (objp->flags | OBJ_FLAG_COULD_BE_PLAYER) & ~OBJ_FLAG_PLAYER_SHIP);
        ubyte data[8];
        packet_writer w(data, (int)sizeof(data));
        w.put_header(RESPAWN_NOTICE);
        w.put_ubyte(RESPAWN_NOTICE_AI);
        // The signature is enough: clients create the ship from the same parse object, and no
        // place is chosen for AI ships.
        w.put_ushort(pobjp->net_signature);
        multi_broadcast_reliable(data, w.length(), nullptr);
    }
}

// ---------------------------------------------------------------------------
// RESPAWN_NOTICE.

// The connected net player who sent the packet; null for a stranger.
static net_player *respawn_sender(const packet_header_info *hinfo)
{
    const int index = multi_player_index_by_id(hinfo->id);
    if (index < 0 || index >= MAX_NET_PLAYERS || !(net_players[index].flags & NPF_CONNECTED)) {
        return nullptr;
    }
    return &net_players[index];
}

static bool respawn_from_server(const packet_header_info *hinfo)
{
    const net_player *sender = respawn_sender(hinfo);
    return sender && (sender->flags & NPF_SERVER);
}

// Server: the sender's own respawn or observer request.
static void respawn_handle_request(net_player *pl, ubyte observer)
{
    if (!pl || !multi_is_server()) {
        return;
    }
    if (!observer) {
        // The flag must have been set by the ship's death. A successful respawn clears it, so a
        // repeated request does not make a second ship.
        if ((pl->flags & NPF_RESPAWNING) && pl->p_objp) {
            multi_respawn_player_from_settings(pl);
        }
        return;
    }
    // Only a player who has died with no respawns left may become an observer this way.
    if (!(pl->flags & NPF_DEAD_NO_RESPAWN)) {
        return;
    }
    pl->flags |= NPF_OBSERVER | NPF_OBSERVER_PLAYER;
    pl->flags &= ~(NPF_RESPAWNING | NPF_DEAD_NO_RESPAWN);
    // The observer starts with a fresh last-heard time and an empty ping record, so nothing from
    // before the switch counts against it.
    pl->last_heard_ms = net_clock_get()->milliseconds();
    multi_ping_record_init(&pl->ping);
    multi_client_status_stamp_reset((int)(pl - net_players));
    multi_observer_create_for_player(pl);
}

// A received bank: -1 (none) or below the most banks a ship has.
static int respawn_read_bank(packet_reader &r, int banks)
{
    const int value = r.get_byte();
    if (value != -1) {
        r.check_index(value, banks);
    }
    return value;
}

// Each message is read completely and closed with multi_packet_done before its sender or content
// is judged, so an ignored packet is still consumed.
void multi_respawn_process_packet(const ubyte *data, packet_header_info *hinfo)
{
    packet_reader r(data, hinfo);
    const int code = r.get_ubyte();
    switch (code) {
    case RESPAWN_NOTICE_PLAYER: {
        const ushort netsig = r.get_ushort();
        const vec3d pos = r.get_vector();
        const short id = r.get_short();
        const int primary = respawn_read_bank(r, MAX_SHIP_PRIMARY_BANKS);
        const int secondary = respawn_read_bank(r, MAX_SHIP_SECONDARY_BANKS);
        const ubyte link = r.get_ubyte();
        const ushort ets = r.get_ushort();
        char name[NAME_LENGTH];
        r.get_string(name, (int)sizeof(name));
        // A ship needs a signature to be found by, a place in the world and
        // energy levels the transfer system knows.
        if (netsig == 0) {
            // No index fits a range of zero, so this call marks the packet as failed.
            r.check_index(0, 0);
        }
        if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z)) {
            r.check_index(0, 0);
        }
        // Four bits can hold up to 15, so each level is checked against the highest one allowed.
        r.check_index((ets >> 8) & 0xF, ETS_MAX_LEVEL + 1);
        r.check_index((ets >> 4) & 0xF, ETS_MAX_LEVEL + 1);
        r.check_index(ets & 0xF, ETS_MAX_LEVEL + 1);
        multi_packet_done(r, hinfo);
        if (r.failed() || multi_is_server() || !respawn_from_server(hinfo)) {
            return;
        }
        const int index = multi_player_index_by_id(id);
        if (index < 0 || index >= MAX_NET_PLAYERS) {
            return;
        }
        net_player *pl = &net_players[index];
        // The server's position is passed on, and it overrides the one from the creation.
        multi_respawn_player(pl, primary, secondary, link, ets, netsig, name, &pos);
        if (pl == local_net_player) {
            // The new ship ends the death popup's wait for the local player.
            death_popup_timestamp = -1;
            gameseq_post_event(GS_EVENT_ENTER_GAME);
        }
        return;
    }
    case RESPAWN_NOTICE_REQUEST: {
        const ubyte observer = r.get_ubyte();
        multi_packet_done(r, hinfo);
        if (!r.failed()) {
            respawn_handle_request(respawn_sender(hinfo), observer);
        }
        return;
    }
    case RESPAWN_NOTICE_AI: {
        const ushort netsig = r.get_ushort();
        if (netsig == 0) {
            r.check_index(0, 0);
        }
        multi_packet_done(r, hinfo);
        if (r.failed() || multi_is_server() || !respawn_from_server(hinfo)) {
            return;
        }
        // An unknown signature gives a null parse object, for which the creation returns -1 and
        // nothing happens.
        const int objnum = multi_respawn_create_ship(mission_find_arrival_parse_object_by_sig(netsig));
        if (objnum >= 0) {
            object *objp = &obj_array[objnum];
            obj_set_flags(objp, (objp->flags | OBJ_FLAG_COULD_BE_PLAYER) & ~OBJ_FLAG_PLAYER_SHIP);
        }
        return;
    }
    default:
        multi_packet_done(r, hinfo);
        return;
    }
}
