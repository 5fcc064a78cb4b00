// Joining a game in progress. The server walks each joiner through the
// mission file, the mission load, the ships as they are now and the
// post-briefing data, then sends him in; the joiner rebuilds the world from
// the server's ships and picks one of his team's free ships on the
// selection screen, which the server grants or denies.

#include "network/multi_ingame.h"
#include "network/multi_ingame_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "controlconfig/hotkeyscreen.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "iff_defs/iff_defs.h"
#include "io/key.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "missionui/missionweaponchoice.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_log.h"
#include "network/multi_missioncheck.h"
#include "network/multi_obj.h"
#include "network/multi_observer.h"
#include "network/multi_packet.h"
#include "network/multi_pause.h"
#include "network/multi_xfer.h"
#include "network/multimsgs.h"
#include "network/multiteamselect.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "playerman/player.h"
#include "popup/popup.h"
#include "ship/ets.h"
#include "ship/ship.h"
#include "stats/scoring.h"
#include "ui/ui.h"
#include "weapon/weapon.h"

#include <cstring>

// Holds both ends of the exchange. On the server a frame function advances each joiner by one or
// more steps, with bits in his join flags recording what was sent and his reported state showing
// what he has finished. On the joiner, packet handlers rebuild the ships and report those states,
// and the selection screen works from this shared record of rows, selection, pending request and
// deadline. A request travels from the screen to the server and comes back as a grant, which ends
// the joining, or a denial, which lets him choose again. Packet writers and readers here must keep
// the same field order.
ingame_join_screen Ingame_join = {};
// False until the first ships packet has deleted the ships this machine loaded. It keeps later
// packets of the same series from deleting the ships just received.
bool Ingame_ships_started = false;

namespace {

const ubyte INGAME_SHIP_UPDATE = 0x03;
const ubyte INGAME_SHIP_REQUEST = 0x04;
const ubyte SHIPS_INGAME_PACKET = 0xC6;

// Error and notify codes of multi_request_quit.
const int QUIT_ERROR_BOGUS_JOIN_DATA = 5;
const int QUIT_NOTIFY_SELECT_TIMEOUT = 5;
const int KICK_REASON_XFER_FAILED = 1;

// Interface sounds.
const int SOUND_SELECT = 18;
const int SOUND_REFUSED = 10;

// Ships that are leaving or dying cannot be taken.
const uint SHIP_FLAGS_NOT_TAKEN = 0x58000000;

// Grant packet: link flag bits.
const ubyte GRANT_PRIMARIES_LINKED = 0x1;
const ubyte GRANT_DUAL_FIRE = 0x2;
// The class flag the grant carries, copied onto the ship unchanged.
const uint GRANT_CLASS_FLAG = 0x40;
// Equal in value to the class flag above but meant for another word: that one is tested in the
// class's flags, this one is set in the ship's.
const uint GRANT_SHIP_FLAG = 0x40;
// Stands for no current bank, since a byte cannot carry -1.
const ubyte BYTE_NONE = 0xFF;

// ---------------------------------------------------------------- helpers

net_player *sender_of(const packet_header_info *hinfo)
{
    // A negative id is not looked up. Null means the sender is not among the players, which
    // callers have to test.
    const int index = hinfo->id < 0 ? -1 : multi_player_index_by_id(hinfo->id);
    return index < 0 ? nullptr : &net_players[index];
}

// The pointer must be an element of net_players, as the index comes from the distance to its
// start; null gives -1.
int index_of(const net_player *np)
{
    return np ? (int)(np - net_players) : -1;
}

// Reports the joiner's progress. The server's next step waits for these states, so a state may be
// set only when the work it stands for is finished.
void set_own_state(int state)
{
    if (local_net_player) {
        local_net_player->state = state;
        send_netplayer_update(nullptr);
    }
}

// True from the start of the join until a ship or an observer place is taken, and never on the
// server. Handlers use it to drop packets that come too early or too late.
bool local_joining()
{
    return local_net_player && (local_net_player->flags & NPF_INGAME_JOIN) && !multi_is_server();
}

// Null for signature 0, for an unknown one, and for an object that is not a ship. The instance is
// checked as well, so callers can index Ships with it directly.
object *ship_object_by_netsig(ushort netsig)
{
    object *obj = netsig ? multi_object_by_netsig(netsig) : nullptr;
    if (!obj || obj->type != OBJ_SHIP || obj->instance < 0 || obj->instance >= MAX_SHIPS) {
        return nullptr;
    }
    return obj;
}

// The team's wing slot as the loadout holds it; false when the team or slot
// is outside the tables.
bool team_slot(int team, int slot, loadout_slot *out)
{
    if (team < 0 || team >= MAX_LOADOUT_TEAMS || slot < 0 || slot >= MAX_WSS_SLOTS) {
        return false;
    }
    // The slots are reached through shared pointers that serve one team at a time, so the current
    // setting is remembered and put back. Without that, a lookup here would switch the team under
    // other users of those pointers.
    const bool had_pointers = Cur_wing_slots != nullptr;
    const int had_team = Common_team;
    common_set_team_pointers(team);
    *out = Cur_wing_slots[slot];
    if (had_pointers) {
        // The slot was copied out before this, because the pointer it was read through changes
        // here.
        common_set_team_pointers(had_team);
    } else {
        common_clear_team_pointers();
    }
    return true;
}

// The ship gets the class and weapons of its loadout slot, when its name
// names one. True for a slot ship.
bool apply_loadout_slot(int shipnum)
{
    ship &sp = Ships[shipnum];
    int team = -1;
    int slot = -1;
    // A name that is not a slot's name is expected to leave the slot at -1, which ends the
    // function below.
    teamselect_parse_slot_name(sp.ship_name, &team, &slot);
    loadout_slot ls;
    if (slot < 0 || !team_slot(team, slot, &ls)) {
        return false;
    }
    // The class changes before the weapons are set, so that the slot's weapons go onto the ship's
    // final class.
    if (ls.ship_class >= 0 && ls.ship_class < Num_ship_classes && ls.ship_class != sp.ship_class) {
        ship_change_class(shipnum, ls.ship_class, 0);
    }
    wl_set_ship_weapons_from_slot(&sp.weapons, &ls);
    return true;
}

// Sets one of the two flags and clears the other, so a ship is either taken by a player or free to
// be asked for, not both. Request checks and the selection list depend on this.
void mark_player_ship(object *obj, bool player)
{
    uint flags = obj->flags & ~(OBJ_FLAG_PLAYER_SHIP | OBJ_FLAG_COULD_BE_PLAYER);
    flags |= player ? OBJ_FLAG_PLAYER_SHIP : OBJ_FLAG_COULD_BE_PLAYER;
    obj_set_flags(obj, flags);
}

// Any parse object of the mission with that signature.
parse_object *parse_object_by_sig(ushort netsig)
{
    // Bounded by the count and the array size. The first match wins; null when there is none.
    for (int i = 0; i < Num_parse_objects && i < MAX_PARSE_OBJECTS; i++) {
        if (Parse_objects[i].net_signature == netsig) {
            return &Parse_objects[i];
        }
    }
    return nullptr;
}

int team_count()
{
    return (netgame.type_flags & NG_TYPE_TEAM) ? MULTI_TEAM_COUNT : 1;
}

// ------------------------------------------------------------ server step

// The mission file being sent to the joiner: released when it ended; a
// failed transfer kicks him.
void watch_transfer(net_player &np)
{
    if (np.file_xfer_index < 0) {
        return;
    }
    const int status = xfer_slot_status(np.file_xfer_index);
    if (status == XFER_STATUS_SUCCESS) {
        xfer_slot_release(np.file_xfer_index);
        np.file_xfer_index = -1;
        np.ingame_join_flags &= ~INGAME_JOIN_FLAG_FILE_XFER;
        // This opens the load step, which server_step can then take in the same call.
        np.flags |= NPF_MISSION_OK;
    } else if (status == XFER_STATUS_FAILED || status == XFER_STATUS_TIMED_OUT) {
        xfer_slot_release(np.file_xfer_index);
        np.file_xfer_index = -1;
        np.ingame_join_flags &= ~INGAME_JOIN_FLAG_FILE_XFER;
        // The slot is released before the kick, and the caller checks afterwards whether the
        // player is still there.
        multi_kick_player_reason(index_of(&np), 0, KICK_REASON_XFER_FAILED);
    }
}

void send_ship_updates(net_player &np)
{
    multi_log_printf("Sending ship update -> %s", np.pilot ? np.pilot->callsign : "");
    for (ship_obj *so : ship_objs()) {
        const ship *sp = ship_obj_ship(so);
        // Limited to free ships of the joiner's own team, the ones whose condition matters for his
        // choice.
        if (sp && (obj_array[sp->objnum].flags & OBJ_FLAG_COULD_BE_PLAYER) && sp->team == np.team) {
            send_ingame_ship_update(&np, sp);
        }
    }
}

// Walks one joiner forward. Each step needs the bit of the step before it or a reported state, and
// sets its own bit so it is not sent twice; the tests stand in order, so several steps can pass in
// one call when their conditions are already met.
void server_step(net_player &np)
{
    uint &bits = np.ingame_join_flags;
    if (!(bits & INGAME_JOIN_SENT_SETTINGS)) {
        send_player_settings(nullptr);
        send_player_settings(&np);
        bits |= INGAME_JOIN_SENT_SETTINGS;
    }
    // Independent of the steps: the updates repeat for as long as he is joining. One that arrives
    // before he has the ship is dropped by his handler.
    if (timestamp_passed(np.wait_stamp)) {
        send_ship_updates(np);
        np.wait_stamp = timestamp(INGAME_SHIP_UPDATE_MS);
    }

    if (bits & INGAME_JOIN_FLAG_FILE_XFER) {
        watch_transfer(np);
        // The kick in watch_transfer may have ended this player, and nothing more should be sent
        // to him.
        if (!(np.flags & NPF_CONNECTED) || (np.flags & NPF_KICKED)) {
            return;
        }
    }
    if ((np.flags & NPF_MISSION_OK) && !(bits & INGAME_JOIN_SENT_LOAD)) {
        send_game_update(&np);
        send_netplayer_update(&np);
        send_load_mission_now(&np);
        bits |= INGAME_JOIN_SENT_LOAD;
    }
    // The joiner's state alone is not enough; the load bit shows that this server asked him to
    // load.
    if (np.state == NETPLAYER_STATE_MISSION_LOADED && (bits & INGAME_JOIN_SENT_LOAD) &&
        !(bits & INGAME_JOIN_SENT_SHIPS)) {
        const int teams = team_count();
        for (int t = 0; t < teams; t++) {
            // The second argument marks the last team. With two teams it is false for team 0 and
            // true for team 1.
            send_wss_slots_data(t, t == teams - 1, &np, game_is_standalone() ? 1 : 0);
        }
        // Stays set from the sending of the ships until the joiner reports that he has built them.
        netgame.flags |= NETGAME_FLAG_INGAME_JOINING;
        send_ships_ingame_packet(&np);
        bits |= INGAME_JOIN_SENT_SHIPS;
    }
    if (np.state == NETPLAYER_STATE_INGAME_SHIPS && (bits & INGAME_JOIN_SENT_SHIPS) &&
        !(bits & INGAME_JOIN_SENT_POST_DATA)) {
        netgame.flags &= ~NETGAME_FLAG_INGAME_JOINING;
        send_post_sync_data(&np, 0);
        bits |= INGAME_JOIN_SENT_POST_DATA;
    }
    if (np.state == NETPLAYER_STATE_POST_DATA_ACK && (bits & INGAME_JOIN_SENT_POST_DATA) &&
        !(bits & INGAME_JOIN_DONE)) {
        const bool observer = (np.flags & NPF_OBSERVER) != 0;
        // An observer has no ship to ask for, so his place is made here and his joining ends
        // below. A player with a ship stays marked as joining until server_take_request grants him
        // one.
        if (observer) {
            multi_observer_create_for_player(&np);
        }
        // Still marked as joining, so that the packet carries the netgame
        // state the joiner reads.
        send_jump_into_game(&np);
        if (observer) {
            np.flags &= ~NPF_INGAME_JOIN;
            netgame.flags &= ~(NETGAME_FLAG_JOINING | NETGAME_FLAG_INGAME_JOINING);
        }
        bits |= INGAME_JOIN_DONE;
    }
}

// ---------------------------------------------------------- ships packet

struct ship_entry {
    char name[NAME_LENGTH];
    ushort netsig;
    uint ship_flags, ship_flags2, obj_flags;
    int team;
    int wing;
    int wave;
};

// A wing's ships are numbered from the wing's signature in the order they
// arrive, and their parse objects take the number only when the wave is
// made: a wave that came after this machine's load is found as the member
// at that place of the wave.
parse_object *waiting_wing_member(const ship_entry &e)
{
    const wing_record &wing = Wings[e.wing];
    // How many ships of the wing came before this one. With wing signature 100, four ships per
    // wave and ship signature 106 this is 6, and 6 % 4 = 2 picks the wing's third parse object.
    const int arrived = (int)e.netsig - (int)wing.net_signature;
    // A signature below the wing's own cannot be one of its ships, and a wave size of zero would
    // make the remainder below a division by zero.
    if (arrived < 0 || wing.ships_per_wave <= 0) {
        return nullptr;
    }
    int place = arrived % wing.ships_per_wave;
    for (int i = 0; i < Num_parse_objects && i < MAX_PARSE_OBJECTS; i++) {
        // The place counts down only on members of this wing, because the second test is not
        // evaluated for the others.
        if (Parse_objects[i].wing == e.wing && place-- == 0) {
            return &Parse_objects[i];
        }
    }
    return nullptr;
}

// The ship's parse object, or null: the same signature, else for a later
// wave the waiting one the mission numbered first, else the wing's member
// at the ship's place in its wave.
parse_object *entry_parse_object(const ship_entry &e)
{
    parse_object *p = parse_object_by_sig(e.netsig);
    if (!p && e.wing >= 0) {
        // Steps back one signature per earlier wave: signature 110 in wave 3 looks for 108. In
        // wave 1 it is the same signature again.
        p = mission_find_arrival_parse_object_by_sig((ushort)(e.netsig - (e.wave - 1)));
    }
    if (!p && e.wing >= 0) {
        p = waiting_wing_member(e);
    }
    return p;
}

// Creates the entry's ship; false when the entry cannot be placed in this
// mission.
bool create_entry_ship(const ship_entry &e)
{
    // The reader has checked the wing against the table size only; this checks it against the
    // wings the loaded mission really has.
    if (e.wing >= Num_wings) {
        multi_log_printf("Ship %s of the ships packet names wing %d of %d", e.name, e.wing, Num_wings);
        return false;
    }
    if (e.wing >= 0) {
        // The wing takes the server's wave number even if the ship itself cannot be made.
        Wings[e.wing].wave = e.wave;
    }
    parse_object *pobj = entry_parse_object(e);
    if (!pobj) {
        multi_log_printf("No parse object for ship %s (signature %d) of the ships packet", e.name, e.netsig);
        return false;
    }
    // As the server's wave did, the member takes its ship's number.
    if (e.wing >= 0 && pobj->wing == e.wing) {
        // A later search by signature then finds this parse object directly.
        pobj->net_signature = e.netsig;
    }
    multi_netsig_set(e.netsig, MULTI_SIG_SHIP);
    const int objnum = parse_object_create(pobj);
    // Counts as success: the entry fitted the mission, so the join goes on without this ship.
    // False is kept for entries that show the two missions do not match.
    if (objnum < 0) {
        multi_log_printf("Ship %s of the ships packet could not be made", e.name);
        return true;
    }
    object &obj = obj_array[objnum];
    ship &sp = Ships[obj.instance];
    // The collision pairs are the merge's to add.
    obj.flags = (e.obj_flags & ~(OBJ_FLAG_NOT_IN_COLL | OBJ_FLAG_SHOULD_BE_DEAD)) | (obj.flags & OBJ_FLAG_NOT_IN_COLL);
    // From here the server's values replace what the parse object gave the new ship, so that
    // signature, name, flags, team and wing agree on both machines.
    obj.net_signature = e.netsig;
    std::memcpy(sp.ship_name, e.name, sizeof(sp.ship_name));
    sp.flags = e.ship_flags;
    sp.flags2 = e.ship_flags2;
    sp.team = e.team;
    sp.wingnum = e.wing;
    return true;
}

// The first packet of the ships: nothing that this machine's load made stays.
void clear_loaded_ships()
{
    // The player's pointers are cleared before the deletion, so they do not point at a ship that
    // is gone.
    player_obj = nullptr;
    Player_ship = nullptr;
    Player_ai = nullptr;
    if (Player) {
        Player->objnum = -1;
    }
    for (int i = 0; i < MAX_SHIPS; i++) {
        const int objnum = Ships[i].objnum;
        // The slot's object number is checked for range and type first, so unused slots are
        // skipped and objects of other types are left alone.
        if (objnum >= 0 && objnum < MAX_OBJECTS && obj_array[objnum].type == OBJ_SHIP) {
            obj_delete(objnum);
        }
    }
}

// After the last packet: the ships join the world, the slot ships take
// their loadout and the players already flying take their ships.
void finish_ships()
{
    // create_entry_ship kept the new ships marked as outside the collision pairs; they enter the
    // world here, before the loop below binds players to them.
    obj_merge_created_list();
    // The ship signatures the server announced with the players: binding
    // overwrites them with object numbers.
    int wanted[MAX_NET_PLAYERS];
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        const net_player &np = net_players[i];
        // The local player is left out because he has not chosen a ship yet.
        const bool other = (np.flags & NPF_CONNECTED) && &np != local_net_player && np.pilot;
        wanted[i] = other ? np.pilot->objnum : 0;
    }
    for (ship_obj *so : ship_objs()) {
        ship *sp = ship_obj_ship(so);
        if (!sp) {
            continue;
        }
        object *obj = &obj_array[sp->objnum];
        const int shipnum = (int)(sp - Ships);
        // Slot ships are first marked free, and those with a player are marked as taken right
        // after. The other way round, a ship in use would be offered for choice.
        if (apply_loadout_slot(shipnum)) {
            mark_player_ship(obj, false);
        }
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            if (wanted[i] > 0 && wanted[i] == obj->net_signature) {
                multi_bind_player_to_ship(i, obj, sp->ship_class);
                mark_player_ship(obj, true);
            }
        }
    }
    // The server waits for this state before it sends the post-briefing data, so it is set after
    // the last ship is in place.
    set_own_state(NETPLAYER_STATE_INGAME_SHIPS);
    multi_common_add_text(XSTR("Ships packet ack (ingame)\n", 683), 1);
}

// --------------------------------------------------------- ship requests

// Server: the sender asks for the ship.
void server_take_request(net_player *np, ushort netsig)
{
    object *obj = ship_object_by_netsig(netsig);
    // Denied when the sender already has an object, when the ship is unknown or gone, or when it
    // is not free. Nothing has been changed at this point, so a denial needs no undoing.
    if (np->objnum >= 0 || !obj || !(obj->flags & OBJ_FLAG_COULD_BE_PLAYER)) {
        multi_log_printf("Denied ship %d to %s", netsig, np->pilot ? np->pilot->callsign : "");
        send_ingame_ship_request(INGAME_SHIP_REQUEST_DENY, netsig, np);
        return;
    }
    ship *sp = &Ships[obj->instance];
    np->state = NETPLAYER_STATE_IN_MISSION;
    // Ends the joining on the server, so the frame function stops stepping this player and his
    // ship updates cease.
    np->flags &= ~NPF_INGAME_JOIN;
    multi_bind_player_to_ship(index_of(np), obj, sp->ship_class);
    multi_apply_player_ship_settings(np, sp);
    // Clears the free flag, which decides a race: when two joiners ask for the same ship, the
    // request handled first gets it and the second is denied.
    mark_player_ship(obj, true);
    send_player_settings(nullptr);
    multi_oo_reset_player(np);
    // Sent after the binding and the settings, because the packet is filled from the ship as it
    // stands at that moment.
    send_ingame_ship_request(INGAME_SHIP_REQUEST_GRANT, netsig, np);
    for (net_player &other : net_players) {
        // The requester has his grant and the server has done the work itself, so both are
        // skipped, as is the standalone server's own entry. The others need to take the ship off
        // their lists.
        if ((other.flags & NPF_CONNECTED) && &other != np && &other != local_net_player &&
            !multi_is_standalone_entry(other)) {
            send_ingame_ship_request(INGAME_SHIP_REQUEST_TAKEN, netsig, &other);
        }
    }
    netgame.flags &= ~NETGAME_FLAG_JOINING;
    if (np->pilot) {
        // His score starts from zero with the ship he was given.
        scoring_level_init(&np->pilot->stats);
    }
    multi_log_printf("Granted ship %s to %s", sp->ship_name, np->pilot ? np->pilot->callsign : "");
}

// The grant as read, held until sender and state have been checked. The ship's signature is not
// part of it.
struct grant_record {
    vec3d pos;
    compacted_orient orient;
    fix time;
    int respawn_count;
    int ets[3];  // weapons, shields, engines
    int class_flag;
    int cur_primary, cur_secondary;
    int secondaries, primaries;
    int secondary_ammo[MAX_SHIP_SECONDARY_BANKS];
    int primary_ammo[MAX_SHIP_PRIMARY_BANKS];
    int link;
};

// A current bank byte: none, or a bank below the limit.
int bank_byte(packet_reader &r, int limit)
{
    const int value = r.get_ubyte();
    if (value == BYTE_NONE) {
        return -1;
    }
    r.check_index(value, limit);
    return value;
}

// The order of the reads is the packet's layout and must match the grant case of
// send_ingame_ship_request field by field.
void read_grant(packet_reader &r, grant_record *g)
{
    g->pos = r.get_vector();
    for (float &element : g->orient.elements) {
        element = r.get_float();
    }
    g->orient.signs = r.get_ubyte();
    g->time = r.get_int();
    g->respawn_count = r.get_int();
    for (int &e : g->ets) {
        e = r.get_ubyte();
        // The limit is exclusive, so the + 1 lets the highest level through.
        r.check_index(e, ETS_MAX_LEVEL + 1);
    }
    g->class_flag = r.get_ubyte();
    g->cur_primary = bank_byte(r, MAX_SHIP_PRIMARY_BANKS);
    g->cur_secondary = bank_byte(r, MAX_SHIP_SECONDARY_BANKS);
    g->secondaries = r.get_ubyte();
    // A count equal to the number of banks is valid, hence the + 1. The loop runs only when the
    // count passed, which keeps it inside the ammo array.
    if (r.check_index(g->secondaries, MAX_SHIP_SECONDARY_BANKS + 1)) {
        for (int i = 0; i < g->secondaries; i++) {
            g->secondary_ammo[i] = r.get_ubyte();
        }
    }
    g->primaries = r.get_ubyte();
    if (r.check_index(g->primaries, MAX_SHIP_PRIMARY_BANKS + 1)) {
        for (int i = 0; i < g->primaries; i++) {
            g->primary_ammo[i] = r.get_ubyte();
        }
    }
    g->link = r.get_ubyte();
}

// The joiner takes the ship the server granted.
void take_granted_ship(const grant_record &g)
{
    // The grant does not name its ship, so it is taken to be the one last asked for. That is why
    // accept_pressed records the signature and refuses a second request while one is open.
    object *obj = ship_object_by_netsig(Ingame_join.requested);
    if (!obj) {
        multi_log_printf("Granted ship %d is not here", Ingame_join.requested);
        return;
    }
    ship &sp = Ships[obj->instance];
    obj->pos = g.pos;
    multi_orient_expand(&g.orient, &obj->orient);
    // The joiner's mission clock is set to the server's.
    mission_time = g.time;
    parse_object *pobj = mission_find_arrival_parse_object(sp.ship_name);
    // Not every ship still has a waiting parse object; without one there is no count to store.
    if (pobj) {
        pobj->respawn_count = g.respawn_count;
    }
    set_own_state(NETPLAYER_STATE_IN_MISSION);
    mark_player_ship(obj, true);
    if (Player) {
        Player->objnum = OBJ_INDEX(obj);
    }
    // Must come before the binding, which is given the ship's class, and before the banks and ammo
    // below, which would otherwise be overwritten by the loadout's weapons.
    apply_loadout_slot(obj->instance);
    multi_bind_player_to_ship(index_of(local_net_player), obj, sp.ship_class);
    sp.ets_weapon_level = g.ets[0];
    sp.ets_shield_level = g.ets[1];
    sp.ets_engine_level = g.ets[2];
    if (g.class_flag) {
        sp.flags |= GRANT_SHIP_FLAG;
    }
    ship_weapon &sw = sp.weapons;
    sw.current_primary_bank = g.cur_primary;
    sw.current_secondary_bank = g.cur_secondary;
    // Bounded by both the sent count and the banks this ship has here, in case the two differ.
    for (int i = 0; i < g.secondaries && i < sw.num_secondary_banks; i++) {
        sw.secondary_bank_ammo[i] = g.secondary_ammo[i];
    }
    for (int i = 0; i < g.primaries && i < sw.num_primary_banks; i++) {
        sw.primary_bank_ammo[i] = g.primary_ammo[i];
    }
    // Both link bits are cleared first, so a bit missing from the packet turns linking off and
    // does not leave the old setting.
    sp.flags &= ~(SHIP_PRIMARY_LINKED | SHIP_SECONDARY_DUAL_FIRE);
    sp.flags |= (g.link & GRANT_PRIMARIES_LINKED) ? SHIP_PRIMARY_LINKED : 0;
    sp.flags |= (g.link & GRANT_DUAL_FIRE) ? SHIP_SECONDARY_DUAL_FIRE : 0;
    // From here local_joining is false, so a repeated grant or a late denial has no effect.
    local_net_player->flags &= ~NPF_INGAME_JOIN;
    multi_log_printf("Took ship %s", sp.ship_name);
    // The ship has been moved and changed class or flags, so the collision pairs are made anew
    // from the present objects.
    obj_rebuild_all_pairs();
    hotkey_level_init();
    // A player already on his way out must not be sent into the game.
    if (!multi_quit_pending()) {
        gameseq_post_event(GS_EVENT_ENTER_GAME);
    }
}

// ------------------------------------------------------ selection screen

// Area of the ship list, row height and columns (x offsets in the row).
const int LIST_AREA[2][4] = {{42, 62, 556, 300}, {67, 99, 890, 480}};
// Ten rows fit in either layout: 300 / 30 and 480 / 48.
const int ROW_HEIGHT[2] = {30, 48};
const int COLUMN_NAME[2] = {36, 58};
const int COLUMN_PRIMARY[2] = {200, 320};
const int COLUMN_SECONDARY[2] = {380, 608};
const int TIME_POS[2][2] = {{42, 380}, {67, 608}};

const char *const BACKGROUNDS[2] = {"MultiIngame", "2_MultiIngame"};
const char *const MASKS[2] = {"MultiIngame-M", "2_MultiIngame-M"};

enum { BUTTON_CANCEL = 0, BUTTON_ACCEPT, NUM_BUTTONS };

// Indexed by the button enum, so the order must match it. The second pair of numbers places the
// caption.
ui_button_info Buttons[2][NUM_BUTTONS] = {
    {
        ui_button_info("MIB_00", 532, 434, 510, 413, 0),
        ui_button_info("MIB_01", 572, 428, 585, 413, 1),
    },
    {
        ui_button_info("2_MIB_00", 851, 695, 916, 685, 0),
        ui_button_info("2_MIB_01", 916, 685, 950, 665, 1),
    },
};

struct caption {
    const char *text;
    int id;
    int button;
};
const caption CAPTIONS[NUM_BUTTONS] = {
    {"Cancel", 387, BUTTON_CANCEL},
    {"Accept", 1035, BUTTON_ACCEPT},
};

// The icon frames held for one ship class. The first frame is the handle used both to draw and to
// release.
struct class_icon {
    int ship_class;
    int first_frame;
    int frames;
};
class_icon Class_icons[INGAME_JOIN_MAX_CLASSES];
int Class_icon_count = 0;

UI_WINDOW Window;
UI_BUTTON List_button;
int Background = -1;

int screen_res()
{
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

// Holds an entry only for classes whose icon is named and loads, so the table may have gaps in
// class numbers and is searched, not indexed. Classes beyond the table's size go without an icon.
void load_class_icons()
{
    Class_icon_count = 0;
    for (int c = 0; c < Num_ship_classes && Class_icon_count < INGAME_JOIN_MAX_CLASSES; c++) {
        if (!Ship_classes[c].ship_icon[0]) {
            continue;
        }
        int frames = 0;
        int fps = 0;
        const int first = bm_load_animation(Ship_classes[c].ship_icon, &frames, &fps, 0, CF_TYPE_ANY);
        if (first < 0) {
            continue;
        }
        Class_icons[Class_icon_count++] = {c, first, frames};
    }
}

void release_class_icons()
{
    for (int i = 0; i < Class_icon_count; i++) {
        bm_release(Class_icons[i].first_frame);
    }
    // With the count at zero the frames are not released a second time.
    Class_icon_count = 0;
}

int class_icon_frame(int ship_class)
{
    for (int i = 0; i < Class_icon_count; i++) {
        if (Class_icons[i].ship_class == ship_class) {
            return Class_icons[i].first_frame;
        }
    }
    // No icon for this class; the row is then drawn with text alone.
    return -1;
}

// Moves by one row without wrapping. On row 0 a step up gives -1 and is refused, as is any move
// while the list is empty.
void move_selection(int step)
{
    const int to = Ingame_join.selected + step;
    if (Ingame_join.selected < 0 || to < 0 || to >= Ingame_join.row_count) {
        gamesnd_play_interface_sound(SOUND_REFUSED);
        return;
    }
    Ingame_join.selected = to;
    gamesnd_play_interface_sound(SOUND_SELECT);
}

void accept_pressed()
{
    // While the game is paused the press is ignored without a sound.
    if (multi_paused) {
        return;
    }
    // A pending request blocks another until the server answers; a denial sets it back to 0.
    if (Ingame_join.requested != 0 || Ingame_join.selected < 0 || Ingame_join.selected >= Ingame_join.row_count) {
        gamesnd_play_interface_sound(SOUND_REFUSED);
        return;
    }
    gamesnd_play_interface_sound(SOUND_SELECT);
    // Stored before sending, since the grant will be matched to this signature. The row number
    // would not do, because the list is rebuilt every frame.
    Ingame_join.requested = Ingame_join.rows[Ingame_join.selected];
    send_ingame_ship_request(INGAME_SHIP_REQUEST_ASK, Ingame_join.requested, nullptr);
}

void check_list_click()
{
    if (!List_button.pressed()) {
        return;
    }
    int y = 0;
    List_button.get_mouse_pos(nullptr, &y);
    // The position counts from the top of the list, so with rows of 30 a click at 65 falls in row
    // 2.
    const int row = y / ROW_HEIGHT[screen_res()];
    // The test of y itself is needed because division rounds toward zero: -5 / 30 would pass as
    // row 0.
    if (y >= 0 && row < Ingame_join.row_count && row != Ingame_join.selected) {
        Ingame_join.selected = row;
        gamesnd_play_interface_sound(SOUND_SELECT);
    }
}

void check_buttons()
{
    const int res = screen_res();
    for (int i = 0; i < NUM_BUTTONS; i++) {
        if (!Buttons[res][i].button.pressed()) {
            continue;
        }
        if (i == BUTTON_CANCEL) {
            // Escape comes here too, as it is this button's hotkey.
            multi_request_quit(2, -1, -1, -1);
        } else {
            accept_pressed();
        }
        break;
    }
}

const char *weapon_name(int w)
{
    // An empty name for a bank that holds no valid weapon.
    return w >= 0 && w < Num_weapon_types ? Weapon_classes[w].name : "";
}

void draw_rows()
{
    const int res = screen_res();
    const int *area = LIST_AREA[res];
    const int height = ROW_HEIGHT[res];
    // Stops at the last row that fits completely in the list area.
    for (int r = 0; r < Ingame_join.row_count && (r + 1) * height <= area[3]; r++) {
        const object *obj = ship_object_by_netsig(Ingame_join.rows[r]);
        // The ship may be gone; its row is left blank so the rows below keep their places and
        // still match a click.
        if (!obj) {
            continue;
        }
        const ship &sp = Ships[obj->instance];
        const int y = area[1] + r * height;
        const int icon = class_icon_frame(sp.ship_class);
        if (icon >= 0 && gr_screen.gf_set_bitmap) {
            gr_screen.gf_set_bitmap(icon, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
            gr_draw_bitmap(area[0], y, true);
        }
        gr_set_color(r == Ingame_join.selected ? 185 : 105, r == Ingame_join.selected ? 185 : 105,
                     r == Ingame_join.selected ? 255 : 105);
        gr_printf(area[0] + COLUMN_NAME[res], y + 2, "%s", sp.ship_name);
        const ship_weapon &sw = sp.weapons;
        for (int b = 0; b < sw.num_primary_banks && b < MAX_SHIP_PRIMARY_BANKS; b++) {
            gr_printf(area[0] + COLUMN_PRIMARY[res], y + 2 + b * 9, "%s", weapon_name(sw.primary_bank_weapons[b]));
        }
        for (int b = 0; b < sw.num_secondary_banks && b < MAX_SHIP_SECONDARY_BANKS; b++) {
            gr_printf(area[0] + COLUMN_SECONDARY[res], y + 2 + b * 7, "%s",
                      weapon_name(sw.secondary_bank_weapons[b]));
        }
        if (r == Ingame_join.selected && gr_screen.gf_line) {
            // The frame ends two pixels above the next row's start, leaving one free line between
            // them: in the small layout row 0 spans 62 to 90 and row 1 begins at 92.
            const int x0 = area[0], x1 = area[0] + area[2] - 1, y0 = y, y1 = y + height - 2;
            gr_screen.gf_line(x0, y0, x1, y0, true);
            gr_screen.gf_line(x0, y1, x1, y1, true);
            gr_screen.gf_line(x0, y0, x0, y1, true);
            gr_screen.gf_line(x1, y0, x1, y1, true);
        }
    }
}

void draw_time_left()
{
    const int res = screen_res();
    // Whole seconds are shown, rounded down: 1999 ms is 1. Past the deadline it shows 0.
    const int left_ms = timestamp_until(Ingame_join.deadline);
    gr_set_color(185, 185, 255);
    gr_printf(TIME_POS[res][0], TIME_POS[res][1], XSTR("Time remaining : %d s\n", 682),
              left_ms > 0 ? left_ms / 1000 : 0);
}

}  // namespace

// ------------------------------------------------------------------ public

void multi_ingame_level_init()
{
    Ingame_join.row_count = 0;
    Ingame_join.selected = -1;
    Ingame_join.requested = 0;
    Ingame_join.deadline = 0;
    Ingame_ships_started = false;
}

// Run by the joiner to tell the server which mission file he has. The checksum and length sent
// below are the ones computed here, so the computation has to come first.
void multi_ingame_sync_init()
{
    multi_compute_mission_checksum(Current_mission_filename);
    for (player &p : Players) {
        scoring_level_init(&p.stats);
    }
    engine_strlcpy(netgame.mission_name, Current_mission_filename, sizeof(netgame.mission_name));
    send_file_sig_info(Multi_current_file_checksum, Multi_current_file_length);
    Ingame_ships_started = false;
}

void multi_ingame_server_frame()
{
    if (!multi_is_server()) {
        return;
    }
    for (net_player &np : net_players) {
        // A player is served only while his reliable connection stands and he is marked as
        // joining. The server's own entry is never stepped.
        if ((np.flags & NPF_CONNECTED) && (np.flags & NPF_RELIABLE_CONNECTED) && (np.flags & NPF_INGAME_JOIN) &&
            &np != local_net_player) {
            server_step(np);
        }
    }
}

// The joiner's end of the observer path: he gets an observer object where others get a ship, and
// enters the game without the selection screen.
void multi_ingame_observer_finish()
{
    if (!local_net_player) {
        return;
    }
    multi_observer_create_object();
    local_net_player->flags &= ~NPF_INGAME_JOIN;
    set_own_state(NETPLAYER_STATE_IN_MISSION);
    gameseq_post_event(GS_EVENT_ENTER_GAME);
}

void send_ships_ingame_packet(net_player *pl)
{
    if (!pl || !multi_is_server()) {
        return;
    }
    multi_log_printf("Sending SHIPS_INGAME_PACKET");
    // One buffer serves the whole series and is filled anew after each packet has been sent.
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(SHIPS_INGAME_PACKET);
    for (ship_obj *so : ship_objs()) {
        const ship *sp = ship_obj_ship(so);
        if (!sp) {
            continue;
        }
        const object &obj = obj_array[sp->objnum];
        // The standalone server's own ship is not part of the mission and is not sent.
        if (obj.net_signature == STANDALONE_SHIP_SIG) {
            continue;
        }
        // Zero says that an entry follows; in the same place the closing markers end the packet.
        w.put_ubyte(0);
        w.put_string(sp->ship_name);
        w.put_ushort(obj.net_signature);
        w.put_uint(sp->flags);
        w.put_uint(sp->flags2);
        w.put_uint(obj.flags);
        w.put_int(sp->team);
        w.put_short((short)sp->wingnum);
        // The wave is written only for a ship in a wing, and the reader decides by the wing number
        // whether to expect it. Both sides have to make the same choice or the rest of the packet
        // is misread.
        if (sp->wingnum >= 0 && sp->wingnum < MAX_WINGS) {
            w.put_int(Wings[sp->wingnum].wave);
        }
        // Tested after an entry is written, so a packet can pass this mark by up to one entry and
        // the marker. The mark must stay that far below the buffer's size.
        if (w.length() >= SHIPS_INGAME_PACKET_FULL) {
            w.put_ubyte(SHIPS_INGAME_MORE);
            multi_send_reliable(pl, data, w.length());
            w = packet_writer(data, (int)sizeof(data));
            w.put_header(SHIPS_INGAME_PACKET);
        }
    }
    // Sent even when no ship is left over or none exists, because the joiner finishes only on this
    // marker.
    w.put_ubyte(SHIPS_INGAME_LAST);
    multi_send_reliable(pl, data, w.length());
}

void process_ships_ingame_packet(const ubyte *packet, packet_header_info *hinfo)
{
    // At most one entry per ship of the table in a packet.
    static ship_entry entries[MAX_SHIPS];
    packet_reader r(packet, hinfo);
    int count = 0;
    int marker = -1;
    // The order of the tests matters: the marker is read only from a reader that has not failed,
    // and the room in the table is checked only when another entry follows.
    while (!r.failed() && (marker = r.get_ubyte()) == 0 && r.check_index(count, MAX_SHIPS)) {
        ship_entry &e = entries[count++];
        r.get_string(e.name, (int)sizeof(e.name));
        e.netsig = r.get_ushort();
        e.ship_flags = r.get_uint();
        e.ship_flags2 = r.get_uint();
        e.obj_flags = r.get_uint();
        e.team = r.get_int();
        // An out-of-range team fails the reader, which ends the loop and drops the whole packet.
        r.check_index(e.team, MAX_IFFS);
        e.wing = r.get_short();
        e.wave = 0;
        if (e.wing >= 0) {
            r.check_index(e.wing, MAX_WINGS);
            e.wave = r.get_int();
        }
    }
    if (!r.failed() && marker != SHIPS_INGAME_MORE && marker != SHIPS_INGAME_LAST) {
        // Zero is not below a limit of zero, so this check always fails and marks the packet as
        // bad because of its unknown marker.
        r.check_index(0, 0);
    }
    // Done before the packet may be ignored, so the reader's progress is reported whether or not
    // its contents are used.
    multi_packet_done(r, hinfo);
    if (r.failed() || !local_joining() || multi_quit_pending()) {
        return;
    }
    // Only the first packet of the series deletes the loaded ships; the following ones add to what
    // has arrived.
    if (!Ingame_ships_started) {
        clear_loaded_ships();
        Ingame_ships_started = true;
    }
    for (int i = 0; i < count; i++) {
        // One entry that does not fit the mission ends the join, since the two worlds could not be
        // made to agree.
        if (!create_entry_ship(entries[i])) {
            multi_request_quit(0, -1, QUIT_ERROR_BOGUS_JOIN_DATA, -1);
            return;
        }
    }
    if (marker == SHIPS_INGAME_LAST) {
        finish_ships();
    }
}

// Writes the code and then the fields that belong to it. For a request pl is unused and may be
// null, as the packet goes out through the local player; the answers need a receiver.
void send_ingame_ship_request(int code, ushort netsig, net_player *pl)
{
    if (!local_net_player) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(INGAME_SHIP_REQUEST);
    w.put_int(code);
    switch (code) {
    case INGAME_SHIP_REQUEST_ASK:
        w.put_ushort(netsig);
        multi_send_reliable(local_net_player, data, w.length());
        return;
    case INGAME_SHIP_REQUEST_GRANT: {
        const object *obj = ship_object_by_netsig(netsig);
        // The ship is looked up again by signature; if it is gone, no grant is sent.
        if (!obj || !pl) {
            return;
        }
        const ship &sp = Ships[obj->instance];
        const ship_weapon &sw = sp.weapons;
        w.put_vector(obj->pos);
        compacted_orient packed;
        multi_orient_compact(&packed, &obj->orient);
        for (float element : packed.elements) {
            w.put_float(element);
        }
        w.put_ubyte(packed.signs);
        w.put_int(mission_time);
        const parse_object *pobj = mission_find_arrival_parse_object(sp.ship_name);
        // Zero when the ship has no waiting parse object.
        w.put_int(pobj ? pobj->respawn_count : 0);
        w.put_ubyte((ubyte)sp.ets_weapon_level);
        w.put_ubyte((ubyte)sp.ets_shield_level);
        w.put_ubyte((ubyte)sp.ets_engine_level);
        const bool class_flag = sp.ship_class >= 0 && (Ship_classes[sp.ship_class].flags & GRANT_CLASS_FLAG);
        w.put_ubyte(class_flag ? 1 : 0);
        w.put_ubyte(sw.current_primary_bank < 0 ? BYTE_NONE : (ubyte)sw.current_primary_bank);
        w.put_ubyte(sw.current_secondary_bank < 0 ? BYTE_NONE : (ubyte)sw.current_secondary_bank);
        // Each ammo list is preceded by its length, so the reader knows how many bytes to take
        // before the next field.
        w.put_ubyte((ubyte)sw.num_secondary_banks);
        for (int i = 0; i < sw.num_secondary_banks; i++) {
            w.put_ubyte((ubyte)sw.secondary_bank_ammo[i]);
        }
        w.put_ubyte((ubyte)sw.num_primary_banks);
        for (int i = 0; i < sw.num_primary_banks; i++) {
            w.put_ubyte((ubyte)sw.primary_bank_ammo[i]);
        }
        ubyte link = 0;
        link |= (sp.flags & SHIP_PRIMARY_LINKED) ? GRANT_PRIMARIES_LINKED : 0;
        link |= (sp.flags & SHIP_SECONDARY_DUAL_FIRE) ? GRANT_DUAL_FIRE : 0;
        w.put_ubyte(link);
        break;
    }
    case INGAME_SHIP_REQUEST_DENY:
        if (!pl) {
            return;
        }
        break;
    case INGAME_SHIP_REQUEST_TAKEN:
        if (!pl) {
            return;
        }
        // The player is found through the ship, so he must be bound to it before this is sent, as
        // server_take_request does.
        w.put_int(multi_player_index_by_object_netsig(netsig));
        w.put_ushort(netsig);
        break;
    default: return;
    }
    if (!w.failed()) {
        multi_send_reliable(pl, data, w.length());
    }
}

// Reads the fields for the code first and acts only afterwards, so that a packet from the wrong
// side or at the wrong time is still consumed in full.
void process_ingame_ship_request(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int code = r.get_int();
    ushort netsig = 0;
    int taker = -1;
    grant_record grant = {};
    switch (code) {
    case INGAME_SHIP_REQUEST_ASK: netsig = r.get_ushort(); break;
    case INGAME_SHIP_REQUEST_GRANT: read_grant(r, &grant); break;
    case INGAME_SHIP_REQUEST_DENY: break;
    case INGAME_SHIP_REQUEST_TAKEN:
        taker = r.get_int();
        // The number indexes net_players further down, so it has to be in range here.
        r.check_index(taker, MAX_NET_PLAYERS);
        netsig = r.get_ushort();
        break;
    // An unknown code has no known length, so the packet is failed on purpose.
    default: r.check_index(0, 0); break;
    }
    multi_packet_done(r, hinfo);
    if (r.failed() || !local_net_player) {
        return;
    }
    net_player *sender = sender_of(hinfo);
    if (code == INGAME_SHIP_REQUEST_ASK) {
        // Only the sender's own request, on the server.
        if (multi_is_server() && sender && sender != local_net_player) {
            server_take_request(sender, netsig);
        }
        return;
    }
    // The rest is the server's word.
    if (multi_is_server() || !sender || !(sender->flags & NPF_SERVER)) {
        return;
    }
    switch (code) {
    case INGAME_SHIP_REQUEST_GRANT:
        if (local_joining()) {
            take_granted_ship(grant);
        }
        break;
    case INGAME_SHIP_REQUEST_DENY:
        if (!local_joining()) {
            break;
        }
        // Frees the accept button for another try; the deadline keeps running.
        Ingame_join.requested = 0;
        popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s",
              XSTR("You have been denied the requested ship", 686));
        break;
    case INGAME_SHIP_REQUEST_TAKEN: {
        object *obj = ship_object_by_netsig(netsig);
        if (obj) {
            // Has no test for joining, since players already flying need it as well. For a joiner
            // the cleared free flag removes the ship from his list at the next rebuild.
            mark_player_ship(obj, true);
            multi_bind_player_to_ship(taker, obj, Ships[obj->instance].ship_class);
            const player *pilot = net_players[taker].pilot;
            multi_log_printf("%s took ship %s", pilot ? pilot->callsign : "", Ships[obj->instance].ship_name);
        }
        break;
    }
    default: break;
    }
}

// Carries what can change on a free ship while the joiner is choosing: flags, hull and shields.
// Nothing is sent for a missing ship or by a machine that is not the server.
void send_ingame_ship_update(net_player *pl, const ship *shipp)
{
    if (!pl || !shipp || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS || !multi_is_server()) {
        return;
    }
    const object &obj = obj_array[shipp->objnum];
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(INGAME_SHIP_UPDATE);
    w.put_ushort(obj.net_signature);
    w.put_uint(obj.flags);
    w.put_float(obj.hull_strength);
    for (float q : obj.shield_quadrant) {
        w.put_float(q);
    }
    multi_log_printf("Sending INGAME_SHIP_UPDATE");
    multi_send_reliable(pl, data, w.length());
}

void process_ingame_ship_update(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const ushort netsig = r.get_ushort();
    const uint flags = r.get_uint();
    const float hull = r.get_float();
    float shields[4];
    for (float &q : shields) {
        q = r.get_float();
    }
    multi_packet_done(r, hinfo);
    // The server's own values are the source and are not overwritten.
    if (r.failed() || multi_is_server()) {
        return;
    }
    // The updates start before the ships are here, so an unknown signature is normal and ignored.
    object *obj = multi_object_by_netsig(netsig);
    if (!obj) {
        return;
    }
    // The whole flag word is replaced, including the bits that say whether the ship is free, so
    // the list follows the server's view.
    obj_set_flags(obj, flags);
    obj->hull_strength = hull;
    for (int i = 0; i < 4; i++) {
        obj->shield_quadrant[i] = shields[i];
    }
}

void process_reserved_c7(const ubyte *packet, packet_header_info *hinfo)
{
    // Takes everything up to the end of the buffer as one packet, without reading it. When nothing
    // is left a fixed length is reported, so the count stays usable by the caller.
    const int rest = (int)(hinfo->buffer_end - packet);
    hinfo->bytes_processed = rest > 0 ? rest : PACKET_NO_HANDLER_LENGTH;
}

// ------------------------------------------------------ selection screen

void multi_ingame_rebuild_rows()
{
    Ingame_join.row_count = 0;
    for (ship_obj *so : ship_objs()) {
        const ship *sp = ship_obj_ship(so);
        if (!sp || Ingame_join.row_count >= MAX_SHIPS) {
            continue;
        }
        const object &obj = obj_array[sp->objnum];
        if ((obj.flags & OBJ_FLAG_COULD_BE_PLAYER) && !(sp->flags & SHIP_FLAGS_NOT_TAKEN)) {
            Ingame_join.rows[Ingame_join.row_count++] = obj.net_signature;
        }
    }
    // The selection is a row number, so it is pulled back when the list gets shorter: row 3 of a
    // list now three long becomes 2, and an emptied list gives -1.
    if (Ingame_join.selected >= Ingame_join.row_count) {
        Ingame_join.selected = Ingame_join.row_count - 1;
        gamesnd_play_interface_sound(SOUND_SELECT);
    }
    // As soon as there is a ship to choose, the first row is selected.
    if (Ingame_join.row_count > 0 && Ingame_join.selected < 0) {
        Ingame_join.selected = 0;
    }
}

void multi_ingame_join_init()
{
    if (Player) {
        Player->objnum = -1;
    }
    load_class_icons();
    Ingame_join.selected = -1;
    Ingame_join.requested = 0;
    Ingame_join.row_count = 0;
    // The time for choosing starts when the screen opens and is not extended by a denial.
    Ingame_join.deadline = timestamp(INGAME_JOIN_DEADLINE_MS);

    const int res = screen_res();
    Window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Window.set_mask_bmap(MASKS[res]);
    Background = bm_load(BACKGROUNDS[res]);
    if (Background < 0) {
        Error("Couldn't load background bitmap for ingame join");
    }
    for (ui_button_info &b : Buttons[res]) {
        ui_create_screen_button(&Window, &b);
    }
    for (const caption &c : CAPTIONS) {
        const ui_button_info &b = Buttons[res][c.button];
        Window.add_xstr(XSTR(c.text, c.id), c.id, b.text_x, b.text_y, &Buttons[res][c.button].button,
                        UI_XSTR_COLOR_GREEN, -1);
    }
    Buttons[res][BUTTON_CANCEL].button.set_hotkey(KEY_ESC);
    const int *area = LIST_AREA[res];
    // One hidden button covers the list area. It is not drawn, but it catches the clicks that
    // check_list_click turns into rows.
    List_button.create(&Window, "", area[0], area[1], area[2], area[3], 0, 1);
    List_button.hide();
    // Set last, so the frame and close functions act only on a finished screen.
    Ingame_join.up = true;
}

void multi_ingame_join_do()
{
    if (!Ingame_join.up) {
        return;
    }
    // First in the frame, so that keys, clicks and drawing all work with the same list.
    multi_ingame_rebuild_rows();
    const int key = Window.process() & ~KEY_DEBUGGED_BIT;
    if (key == KEY_UP) {
        move_selection(-1);
    } else if (key == KEY_DOWN) {
        move_selection(1);
    }
    check_list_click();
    check_buttons();
    // Cancel may have started the quit; a closed or closing screen is neither timed nor drawn.
    if (multi_quit_pending() || !Ingame_join.up) {
        return;
    }
    // Counts even while a request is waiting for its answer.
    if (timestamp_passed(Ingame_join.deadline)) {
        multi_request_quit(0, QUIT_NOTIFY_SELECT_TIMEOUT, -1, -1);
        return;
    }

    if (gr_screen.gf_clear) {
        gr_screen.gf_clear();
    }
    if (Background >= 0 && gr_screen.gf_set_bitmap) {
        gr_screen.gf_set_bitmap(Background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }
    Window.draw();
    // The rows go over the window, so they are not covered by its drawing.
    draw_rows();
    draw_time_left();
    gr_flip();
}

// Releases the icons, the background and the window that init made. A second call returns at once
// because the screen is no longer up.
void multi_ingame_join_close()
{
    if (!Ingame_join.up) {
        return;
    }
    release_class_icons();
    if (Background >= 0) {
        bm_release(Background);
        Background = -1;
    }
    Window.destroy();
    Ingame_join.up = false;
}
