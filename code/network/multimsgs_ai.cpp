// Subsystem, cargo, AI and order packets: destroyed subsystems, cargo made
// known or unknown, AI classes the mission changed, support requests,
// docking and active goals keep the ships of every machine in step; a
// client's cargo scans and squad orders reach the server, which acts on them
// for that client alone.

#include "network/multimsgs.h"

#include "ai/aigoals.h"
#include "ai/aisquadorders.h"
#include "globalincs/gamemode.h"
#include "hud/hud.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "network/multi_flight_internal.h"
#include "object/objectdock.h"

#include <cmath>
#include <cstring>

// The text a ship's own AI class change carries instead of a subsystem name.
#define AI_CLASS_NO_SUBSYS "NO-SUBSYS"
// The room of the received subsystem name, terminator included.
#define AI_CLASS_NAME_ROOM 255

// Codes of SUPPORT_SHIP_UPDATE that a server sends.
#define SUPPORT_REQUESTED 7
#define SUPPORT_LEFT_QUEUE 8

#define DAMAGE_GAUGE_POPUP_MS 5000

// ---------------------------------------------------------------------------
// Subsystems.

void send_subsystem_destroyed(ship *shipp, int index, const vec3d *pos)
{
    // The index must fit in one byte because it is written as one, so positions above 255 send
    // nothing. The object number is checked here because it indexes obj_array just below.
    if (!shipp || !pos || !game_is_multiplayer() || !multi_is_server() || index < 0 || index > 255 ||
        shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return;
    }
    const object *objp = &obj_array[shipp->objnum];
    // The hit point travels in the ship's own frame, because the ship may stand or face slightly
    // differently on a client. With an unrotated ship at (100,0,0) and pos (110,0,0), local is
    // (10,0,0); a client that has the ship at (103,0,0) turns it back into (113,0,0), the same
    // spot on the hull.
    vec3d rel, local;
    vec3d_sub(&rel, pos, &objp->pos);
    vec3d_rotate(&local, &rel, &objp->orient);
    ubyte data[32];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(SUBSYSTEM_DESTROYED);
    w.put_ushort(objp->net_signature);
    w.put_ubyte((ubyte)index);
    w.put_vector(local);
    flight_send_to_all(data, w.length(), 1);
}

void multi_handle_subsystem_destroyed(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const ushort sig = r.get_ushort();
    const int index = r.get_ubyte();
    const vec3d local = r.get_vector();
    // The consumed length is stored before any test that can drop the packet, so hinfo is filled
    // in for a rejected packet too. The other handlers here keep this order.
    multi_packet_done(r, hinfo);
    // A NaN or infinite component would spread through the rotation into the world position, so
    // such a packet is dropped. The server drops it as well, since it is the sender of this
    // notice.
    if (r.failed() || multi_is_server() || !std::isfinite(local.x) || !std::isfinite(local.y) || !std::isfinite(local.z)) {
        return;
    }
    object *objp = flight_ship_by_netsig(sig);
    if (!objp) {
        return;
    }
    ship *shipp = flight_ship_of(objp);
    // The index is a position in the ship's subsystem list, so it names the right part as long as
    // both machines hold that list in the same order. A position without a subsystem drops the
    // packet.
    ship_subsys *ss = flight_subsys_at(shipp, index);
    if (!ss) {
        return;
    }
    vec3d world;
    // Undoes the sender's steps in reverse order: first rotate out of the ship's frame, then add
    // the position this machine has for the ship.
    vec3d_unrotate(&world, &local, &objp->orient);
    vec3d_add(&world, &world, &objp->pos);
    ship_handle_subsys_destroyed(shipp, ss, &world);
    // The damage gauge pops up just for the local player's own ship; losses on other ships leave
    // the HUD alone.
    if (objp == player_obj) {
        hud_gauge_popup_start(HUD_GAUGE_DAMAGE, DAMAGE_GAUGE_POPUP_MS);
    }
}

// ---------------------------------------------------------------------------
// Cargo.

// A cargo notice about the ship, and its subsystem when index is 0 or more:
// the server to every eligible player, a client to its server.
static void send_cargo_notice(ubyte type, ship *shipp, int index)
{
    if (!shipp || !game_is_multiplayer() || !local_net_player || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return;
    }
    // The whole-ship types come with index -1 and skip this test. For the subsystem types the
    // index has to fit in the single byte that carries it.
    if (type == SUBSYS_CARGO_REVEALED || type == SUBSYS_CARGO_HIDDEN) {
        if (index < 0 || index > 255) {
            return;
        }
    }
    ubyte data[8];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(type);
    w.put_ushort(obj_array[shipp->objnum].net_signature);
    // The presence of this byte must match what handle_cargo reads: it expects an index for the
    // two subsystem types and none for the whole-ship types. A mismatch would make the reader run
    // short or leave a byte behind.
    if (index >= 0) {
        w.put_ubyte((ubyte)index);
    }
    if (multi_is_server()) {
        multi_broadcast_reliable(data, w.length(), nullptr);
    } else {
        multi_send_reliable(local_net_player, data, w.length());
    }
}

void send_cargo_revealed(ship *shipp)
{
    send_cargo_notice(CARGO_REVEALED, shipp, -1);
}

void send_cargo_hidden(ship *shipp)
{
    send_cargo_notice(CARGO_HIDDEN, shipp, -1);
}

void send_subsys_cargo_revealed(ship *shipp, int subsys_index)
{
    send_cargo_notice(SUBSYS_CARGO_REVEALED, shipp, subsys_index);
}

void send_subsys_cargo_hidden(ship *shipp, int subsys_index)
{
    send_cargo_notice(SUBSYS_CARGO_HIDDEN, shipp, subsys_index);
}

// Whether the machine may take the cargo notice about the ship: a client
// from its server only; the server from a client only when it reveals
// the cargo of the ship that client's own ship has targeted (a client hides
// nothing: only the mission does).
static bool cargo_notice_allowed(const packet_header_info *hinfo, const object *objp, bool reveal)
{
    if (!multi_is_server()) {
        // The header's id is turned into a player index, and that player must carry the server
        // flag. An id that matches no player is refused.
        const int from = multi_player_index_by_id(hinfo->id);
        return from >= 0 && from < MAX_NET_PLAYERS && (net_players[from].flags & NPF_SERVER);
    }
    if (!reveal) {
        return false;
    }
    // On the server the sender must be a known player who is not an observer.
    const int index = multi_player_index_by_id(hinfo->id);
    if (index < 0 || index >= MAX_NET_PLAYERS || (net_players[index].flags & NPF_OBSERVER)) {
        return false;
    }
    object *own = flight_player_object(&net_players[index]);
    if (!own || own->type != OBJ_SHIP || own->instance < 0 || own->instance >= MAX_SHIPS) {
        return false;
    }
    // The comparison uses the target the server holds for the client's ship when the packet is
    // handled, not one named in the packet. A reveal that arrives after that target has changed is
    // refused.
    const ai_info *aip = flight_ai_of(&Ships[own->instance]);
    return aip && aip->target_obj == OBJ_INDEX(objp);
}

// Shared body of the four cargo handlers. The caller says whether an index byte follows the
// signature, while reveal or hide is taken from the packet's type byte, so the dispatch table must
// pair each type with the handler of the matching layout.
static void handle_cargo(const ubyte *packet, packet_header_info *hinfo, bool subsystem)
{
    const ubyte type = packet[0];
    const bool reveal = type == CARGO_REVEALED || type == SUBSYS_CARGO_REVEALED;
    packet_reader r(packet, hinfo);
    const ushort sig = r.get_ushort();
    // -1 stands for the ship as a whole. It is passed on unchanged to send_cargo_notice, which
    // then leaves the index byte out again.
    const int index = subsystem ? r.get_ubyte() : -1;
    multi_packet_done(r, hinfo);
    if (r.failed()) {
        return;
    }
    object *objp = flight_ship_by_netsig(sig);
    // The ship is looked up before the permission test because that test compares the sender's
    // target with this very object.
    if (!objp || !cargo_notice_allowed(hinfo, objp, reveal)) {
        return;
    }
    ship *shipp = flight_ship_of(objp);
    ship_subsys *ss = nullptr;
    if (subsystem) {
        ss = flight_subsys_at(shipp, index);
        if (!ss) {
            return;
        }
    }
    if (subsystem && reveal) {
        ship_subsys_reveal_cargo(shipp, ss, 1);
    } else if (subsystem) {
        ship_subsys_hide_cargo(shipp, ss, 1);
    } else if (reveal) {
        ship_reveal_cargo(shipp, 1);
    } else {
        ship_hide_cargo(shipp, 1);
    }
    // The server passes it on to every player, the scanner included, also
    // when the cargo was in that state already.
    if (multi_is_server()) {
        // The relay ends at the clients: they run the same handler but do not enter this branch,
        // so a notice cannot circle between machines.
        send_cargo_notice(type, shipp, index);
    }
}

void multi_handle_cargo_revealed(const ubyte *packet, packet_header_info *hinfo)
{
    handle_cargo(packet, hinfo, false);
}

void multi_handle_cargo_hidden(const ubyte *packet, packet_header_info *hinfo)
{
    handle_cargo(packet, hinfo, false);
}

void multi_handle_subsys_cargo_revealed(const ubyte *packet, packet_header_info *hinfo)
{
    handle_cargo(packet, hinfo, true);
}

void multi_handle_subsys_cargo_hidden(const ubyte *packet, packet_header_info *hinfo)
{
    handle_cargo(packet, hinfo, true);
}

// ---------------------------------------------------------------------------
// AI classes, support and AI state.

void send_ai_class_set(ushort net_signature, const char *subsys_name, int ai_class)
{
    if (!local_net_player || !game_is_multiplayer() || !multi_is_server()) {
        return;
    }
    // Sender and receiver use the same room, so a name cut here to 254 characters plus the
    // terminator still fits the receiver's buffer.
    char name[AI_CLASS_NAME_ROOM];
    // A null name cannot be written as a string, so the marker text takes its place and the
    // receiver compares against it to choose between ship and subsystem.
    std::snprintf(name, sizeof(name), "%s", subsys_name ? subsys_name : AI_CLASS_NO_SUBSYS);
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(AI_CLASS_SET);
    w.put_ushort(net_signature);
    w.put_string(name);
    w.put_int(ai_class);
    // A writer that ran out of room sends nothing, rather than a packet with its end missing.
    if (!w.failed()) {
        multi_broadcast_reliable(data, w.length(), nullptr);
    }
}

void multi_handle_ai_class_set(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const ushort sig = r.get_ushort();
    char name[AI_CLASS_NAME_ROOM];
    r.get_string(name, (int)sizeof(name));
    const int ai_class = r.get_int();
    multi_packet_done(r, hinfo);
    // -1 is let through as a value of its own; otherwise the class must exist in this machine's
    // table. With 10 classes, -1 to 9 pass and 10 is dropped.
    if (r.failed() || multi_is_server() || ai_class < -1 || ai_class >= Num_ai_classes) {
        return;
    }
    object *objp = flight_ship_by_netsig(sig);
    if (!objp) {
        return;
    }
    if (std::strcmp(name, AI_CLASS_NO_SUBSYS) == 0) {
        ship_set_ai_class(objp->instance, ai_class);
    } else {
        ship_subsys_set_ai_class(objp->instance, name, ai_class);
    }
}

void send_support_ship_update(object *requester, object *support, int code)
{
    if (!requester || !game_is_multiplayer() || !multi_is_server()) {
        return;
    }
    // Other codes are stopped here, since the handler acts on these two alone.
    if (code != SUPPORT_REQUESTED && code != SUPPORT_LEFT_QUEUE) {
        return;
    }
    ubyte data[8];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(SUPPORT_SHIP_UPDATE);
    w.put_ubyte((ubyte)code);
    w.put_ushort(requester->net_signature);
    // 0 marks the absence of a support ship. The field is written in either case, so the packet
    // keeps one fixed layout.
    w.put_ushort(support ? support->net_signature : 0);
    flight_send_to_all(data, w.length(), 1);
}

void multi_handle_support_ship_update(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int code = r.get_ubyte();
    const ushort sig = r.get_ushort();
    // It still has to be read, or the length reported in hinfo would be two bytes short.
    r.get_ushort();  // the support ship: no code a server sends names one
    multi_packet_done(r, hinfo);
    // A client whose own player is already warping out leaves its support queue as it is.
    if (r.failed() || multi_is_server() || (local_net_player && (local_net_player->flags & NPF_WARPING_OUT))) {
        return;
    }
    object *objp = flight_ship_by_netsig(sig);
    if (!objp) {
        return;
    }
    // The support ship itself is not created from packet data: the client runs the mission code
    // for the requester, and code 8 takes that requester off the queue again.
    if (code == SUPPORT_REQUESTED) {
        mission_warp_in_support_ship(objp);
    } else if (code == SUPPORT_LEFT_QUEUE) {
        mission_remove_from_support_queue(objp);
    }
}

// A dock point of the ship's model given by the network, or -1.
static int dock_point_of(const object *objp, int point)
{
    const ship *shipp = &Ships[objp->instance];
    const loaded_model *pm = shipp->model_num >= 0 ? model_get_polymodel(shipp->model_num) : nullptr;
    return (pm && point >= 0 && point < pm->dock_count) ? point : -1;
}

void send_ai_state_update(object *objp, int code)
{
    if (!objp || objp->type != OBJ_SHIP || objp->instance < 0 || objp->instance >= MAX_SHIPS ||
        !game_is_multiplayer() || !multi_is_server()) {
        return;
    }
    const ship *shipp = &Ships[objp->instance];
    if (shipp->flags & (SHIP_DEPART_DOCKBAY | SHIP_DEPART_WARP | SHIP_DYING)) {
        return;
    }
    ubyte data[32];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(AI_STATE_UPDATE);
    w.put_ushort(objp->net_signature);
    w.put_ubyte((ubyte)code);
    if (code == AI_STATE_UPDATE_DOCKED || code == AI_STATE_UPDATE_UNDOCKED) {
        // The partner is read from the live dock list, so an undocking must be announced while the
        // two ships are still joined; afterwards there is no partner to name and nothing is sent.
        // With several docked ships, the first one is named.
        const object *other = dock_get_first_docked_object(objp);
        if (!other) {
            return;
        }
        w.put_ushort(other->net_signature);
        if (code == AI_STATE_UPDATE_DOCKED) {
            // This ship's point goes first and the partner's second; the handler reads them in
            // that order.
            w.put_ubyte((ubyte)dock_find_dockpoint_used_by(objp, other));
            w.put_ubyte((ubyte)dock_find_dockpoint_used_by(other, objp));
        }
    } else if (code == AI_STATE_UPDATE_ACTIVE_GOAL) {
        const ai_info *aip = flight_ai_of(shipp);
        if (!aip || aip->active_goal_index < 0 || aip->active_goal_index >= MAX_AI_GOALS) {
            return;
        }
        const ai_goal *goal = &aip->goals[aip->active_goal_index];
        // A goal without a target name, or one whose ship is not found, is sent with signature 0.
        // The rest of the goal still goes out.
        const int target = goal->target_name ? ship_find_by_name(goal->target_name, 0) : -1;
        const int target_objnum = target >= 0 ? Ships[target].objnum : -1;
        w.put_int(goal->mode);
        w.put_int(goal->submode);
        w.put_ushort(target_objnum >= 0 && target_objnum < MAX_OBJECTS ? obj_array[target_objnum].net_signature
                                                                       : 0);
        // The two points follow just for docking and rearming goals. The receiver tests the same
        // bits of the mode it has already read, so the mode must come before them and both
        // conditions must change together.
        if (goal->mode & (GOAL_DOCK | GOAL_REARM_SHIP)) {
            w.put_ubyte((ubyte)goal->docker_point);
            w.put_ubyte((ubyte)goal->dockee_point);
        }
    } else {
        return;
    }
    flight_send_to_all(data, w.length(), 1);
}

void multi_handle_ai_state_update(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const ushort sig = r.get_ushort();
    const int code = r.get_ubyte();
    ushort other_sig = 0;
    int own_point = -1, other_point = -1, mode = 0, submode = 0;
    // The layout depends on the code, so the fields are read in full here before anything is acted
    // on. An unknown code reads nothing more and matches none of the branches below.
    switch (code) {
    case AI_STATE_UPDATE_DOCKED:
        other_sig = r.get_ushort();
        own_point = r.get_ubyte();
        other_point = r.get_ubyte();
        break;
    case AI_STATE_UPDATE_UNDOCKED:
        other_sig = r.get_ushort();
        break;
    case AI_STATE_UPDATE_ACTIVE_GOAL:
        mode = r.get_int();
        submode = r.get_int();
        other_sig = r.get_ushort();
        if (mode & (GOAL_DOCK | GOAL_REARM_SHIP)) {
            own_point = r.get_ubyte();
            other_point = r.get_ubyte();
        }
        break;
    default:
        break;
    }
    multi_packet_done(r, hinfo);
    if (r.failed() || multi_is_server()) {
        return;
    }
    object *objp = flight_ship_by_netsig(sig);
    if (!objp) {
        return;
    }
    if (code == AI_STATE_UPDATE_DOCKED) {
        object *other = flight_ship_by_netsig(other_sig);
        // The points arrive as bytes from 0 to 255, so both are checked against the models on this
        // machine before the docking code uses them. If either ship or point is missing, nothing
        // is docked.
        if (other && dock_point_of(objp, own_point) >= 0 && dock_point_of(other, other_point) >= 0) {
            ai_do_objects_docked_stuff(objp, own_point, other, other_point);
        }
    } else if (code == AI_STATE_UPDATE_UNDOCKED) {
        object *other = other_sig ? multi_object_by_netsig(other_sig) : nullptr;
        // An undock notice for two ships that are not joined here, such as a repeated one, does
        // nothing.
        if (other && dock_check_docked_with(objp, other)) {
            ai_do_objects_undocked_stuff(objp, other);
        }
    } else if (code == AI_STATE_UPDATE_ACTIVE_GOAL) {
        ai_info *aip = flight_ai_of(flight_ship_of(objp));
        if (!aip) {
            return;
        }
        // The goal is written to slot 0 whichever slot the server uses: if goal 3 is active there,
        // it becomes goal 0 here and replaces what that slot held. The server's slot number is not
        // sent.
        ai_goal *goal = &aip->goals[0];
        aip->active_goal_index = 0;
        goal->mode = mode;
        goal->submode = submode;
        if (mode & (GOAL_DOCK | GOAL_REARM_SHIP)) {
            goal->docker_point = own_point;
            goal->dockee_point = other_point;
            // The points were settled on the server, so both are marked as set along with their
            // values.
            goal->flags |= GOAL_FLAG_DOCKER_POINT_SET | GOAL_FLAG_DOCKEE_POINT_SET;
        }
        object *target = flight_ship_by_netsig(other_sig);
        if (target) {
            ship *tshipp = flight_ship_of(target);
            // The goal points at the ship's own name text; it does not hold a copy.
            goal->target_name = tshipp->ship_name;
            goal->target_name_index = -1;
            // For this mode the submode is a position in the target's subsystem list. The mode is
            // compared as a whole here, unlike the bit tests for docking, and a negative submode
            // leaves the targeted subsystem unchanged.
            if (mode == GOAL_ATTACK_SUBSYS && submode >= 0) {
                aip->target_subsys = flight_subsys_at(tshipp, submode);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Squad orders.

void send_squad_order(int kind, int index, int order)
{
    if (!game_is_multiplayer() || multi_is_server() || !local_net_player) {
        return;
    }
    // These values mean no target and no subsystem. They are sent as they stand when the player
    // has nothing targeted, so an order that needs no target can still go out.
    ushort target_sig = 0;
    int subsys = -1;
    const ai_info *aip = Player_ai;
    if (aip && aip->target_obj >= 0 && aip->target_obj < MAX_OBJECTS) {
        const object *target = &obj_array[aip->target_obj];
        target_sig = target->net_signature;
        // A subsystem is looked up just for a target that is a ship; for other objects it stays -1
        // even if the AI record still holds one.
        if (target->type == OBJ_SHIP && aip->target_subsys) {
            subsys = flight_subsys_byte(aip->target_subsys, aip->target_obj, 128);
        }
    }
    ubyte data[16];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(SQUAD_ORDER);
    w.put_ubyte((ubyte)kind);
    // An order to all fighters has no index, and its field is left out of the packet altogether.
    // The handler tests the same kind before reading and puts 0 in its place.
    if (kind != SQUAD_ORDER_KIND_ALL) {
        w.put_int(index);
    }
    w.put_int(order);
    w.put_ushort(target_sig);
    // The sign is kept through the cast: -1 travels as the byte 255 and is read back as -1 with
    // get_byte, not get_ubyte.
    w.put_ubyte((ubyte)(signed char)subsys);
    multi_send_reliable(local_net_player, data, w.length());
}

void multi_handle_squad_order(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int kind = r.get_ubyte();
    const int index = kind == SQUAD_ORDER_KIND_ALL ? 0 : r.get_int();
    const int order = r.get_int();
    const ushort target_sig = r.get_ushort();
    const int subsys = r.get_byte();
    multi_packet_done(r, hinfo);
    if (r.failed() || !multi_is_server()) {
        return;
    }
    // The ordering player comes from the packet header's id, not from a field of the order, so the
    // order is judged as that player's own. Unknown senders and observers give no orders.
    const int sender = multi_player_index_by_id(hinfo->id);
    if (sender < 0 || sender >= MAX_NET_PLAYERS || (net_players[sender].flags & NPF_OBSERVER)) {
        return;
    }
    // The order's own checks (ship, wing and reinforcement indices, the
    // permission rule, the target) are the squad code's.
    squadmsg_process_client_order(sender, kind, index, order, target_sig, subsys);
}
