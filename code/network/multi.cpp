/*
 * Keeps the table of net players, from the reset before a game through joining and ship binding to
 * removal. An entry counts as present while NPF_CONNECTED is set, and the lookups, counts and
 * state tests skip entries without it. multi_init runs once at start-up and multi_level_init
 * clears the table for a new game; after that entries are filled on a join and tied to a ship by
 * multi_bind_player_to_ship. Removal clears the connected flag first, tells the other modules
 * while the entry still holds its data, and blanks it last. Server and client behaviour split on
 * the flags of local_net_player.
 */
#include "network/multi.h"
#include "network/chatbox.h"
#include "network/multi_control.h"
#include "network/multi_data.h"
#include "network/multi_endgame.h"
#include "network/multi_ingame.h"
#include "network/multi_log.h"
#include "network/multi_options.h"
#include "network/multi_pause.h"
#include "network/multi_respawn.h"
#include "network/multi_team.h"
#include "network/multi_tracker.h"
#include "network/multiteamselect.h"
#include "network/multi_voice.h"
#include "network/multi_missioncheck.h"
#include "network/multi_xfer.h"
#include "network/multimsgs.h"
#include "network/multimsgs_start.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "network/net_clock.h"
#include "network/stand_server.h"
#include "network/tsnet_reliable.h"

#include "ai/ai.h"
#include "gamesequence/gamesequence.h"
#include "globalincs/gamemode.h"
#include "hud/hudescort.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "missionui/missiondebrief.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "stats/scoring.h"

#include <cstdio>
#include <cstring>

// An entry's index identifies the player to other modules, so entries are blanked in place and
// never moved. A reliable_socket of -1 means no socket; each reset here stores it explicitly after
// assigning a fresh net_player.
net_player net_players[MAX_NET_PLAYERS];
net_player *local_net_player = nullptr;
netgame_info netgame;

// The next player id multi_get_new_player_id gives.
static short Multi_id_num = 0;

bool multi_is_server()
{
    return game_is_multiplayer() && local_net_player && (local_net_player->flags & NPF_SERVER);
}

bool multi_is_client()
{
    // Not the plain opposite of multi_is_server: in a multiplayer game with no local entry yet,
    // this gives true and the server test gives false.
    return game_is_multiplayer() && !(local_net_player && (local_net_player->flags & NPF_SERVER));
}

bool multi_is_observer()
{
    return game_is_multiplayer() && local_net_player && (local_net_player->flags & NPF_OBSERVER);
}

// Overwrites the entries without closing any sockets, unlike multi_level_init, so it belongs at
// start-up, before connections exist.
void multi_init()
{
    multi_options_read_config();

    // Must come before the local entry asks for its id, which makes that id 0 and the next one
    // handed out 1.
    Multi_id_num = 0;
    for (net_player &np : net_players) {
        np = net_player();
        np.reliable_socket = -1;
    }

    // The local machine is entry 0 until a join or a game of its own says
    // otherwise.
    local_net_player = &net_players[0];
    // The entry shares the Player record instead of copying it. multi_remove_player compares
    // against Player for this reason and leaves that record marked in use.
    local_net_player->pilot = Player;
    local_net_player->flags = 0;
    local_net_player->player_id = multi_get_new_player_id();

    Multi_connection_speed = multi_get_connection_speed();

    multi_log_open();

    // The icons do nothing on a standalone server, which draws no screens.
    multi_common_load_icons();
}

// Blanks every entry, the local one included, while local_net_player keeps pointing where it did.
// Ids start again from 0, so an id remembered from the previous game must not be used in the new
// one.
void multi_level_init()
{
    multi_log_printf("multi_level_init()");

    for (net_player &np : net_players) {
        // The socket has to be closed before the assignment below overwrites the only handle the
        // entry holds.
        if (np.reliable_socket != -1) {
            nw_CloseSocket(np.reliable_socket);
        }
        np = net_player();
        np.reliable_socket = -1;
        np.file_xfer_index = -1;
        np.team = 0;
    }

    for (int i = 0; i < MAX_PLAYERS; i++) {
        // The record Player points to survives, because it belongs to the local pilot and outlives
        // a single game.
        if (&Players[i] != Player) {
            Players[i] = player();
        }
    }

    // Each kind of object starts its signatures at its own point, for example debris at 0x4000 and
    // asteroids 0x2000 higher. multi_player_index_by_object_netsig compares the signature alone,
    // so values of different kinds have to stay apart.
    multi_netsig_set(1, MULTI_SIG_SHIP);
    multi_netsig_set(0x4000, MULTI_SIG_DEBRIS);
    multi_netsig_set(0x6000, MULTI_SIG_ASTEROID);
    multi_netsig_set(0x8000, MULTI_SIG_NON_PERMANENT);

    // The receive walk's nesting depth is back at 0 whenever no handler is
    // running, which is the only place this is called from.
    Multi_id_num = 0;
    netgame.state = NETGAME_STATE_FORMING;

    multi_ban_table_clear();
    xfer_init(multi_incoming_file);
    chatbox_destroy();
    player_data_clear_all();
    multi_voice_init();
    multi_pause_reset();
    multi_quit_state_reset();
    multi_respawn_level_init();
    multi_clear_state_timers();
    multi_control_level_init();
    multi_msg_level_init();
    multi_start_level_init();
    multi_ingame_level_init();
    multi_tracker_reset_timers();

    // Datagrams from the last game must not reach the new one.
    tsnet_drain_unreliable();
}

// A removed host: a standalone server in a running mission names the first
// other connected player; otherwise the game ends.
static void multi_remove_replace_host(net_player *pl)
{
    // Runs after the leaving entry has lost NPF_CONNECTED but before it is blanked. A client goes
    // no further than dropping the flag and the pointer; choosing a new host or ending the game is
    // the server's part.
    pl->flags &= ~NPF_HOST;
    if (netgame.host == pl) {
        netgame.host = nullptr;
    }
    if (!multi_is_server()) {
        return;
    }
    const bool under_way = netgame.state == NETGAME_STATE_IN_MISSION || netgame.state == NETGAME_STATE_PAUSED;
    if (game_is_standalone() && under_way) {
        for (net_player &np : net_players) {
            // The first match in table order wins. With the standalone server in entry 0, the
            // leaving host in entry 1 and players in 3 and 5, entry 3 becomes host. If nobody
            // qualifies, the loop falls through to the quit request below.
            if ((np.flags & NPF_CONNECTED) && &np != local_net_player && &np != pl) {
                np.flags |= NPF_HOST;
                netgame.host = &np;
                send_host_changed(np.player_id, 0);
                return;
            }
        }
    }
    multi_request_quit(0, -1, 8, -1);
}

// The leaving player's object: an observer's goes, a ship is left to the AI
// as a ship a player could take; with neither the respawn code may queue
// the player's ship for an AI respawn.
static void multi_remove_release_object(net_player *pl)
{
    // The pilot record's object number takes precedence; the entry's own is used only without a
    // pilot. An index outside the object array gives null and so ends in the respawn branch, as
    // does an object of a type other than observer or ship.
    const int objnum = pl->pilot ? pl->pilot->objnum : pl->objnum;
    object *obj = objnum >= 0 && objnum < MAX_OBJECTS ? &obj_array[objnum] : nullptr;
    if (obj && obj->type == OBJ_OBSERVER) {
        obj_delete(objnum);
    } else if (obj && obj->type == OBJ_SHIP) {
        // Neither bit touches the collision pairs, and the ship was a
        // player's: no gate of the flag setter applies.
        obj->flags = (obj->flags & ~OBJ_FLAG_PLAYER_SHIP) | OBJ_FLAG_COULD_BE_PLAYER;
        if (obj->instance >= 0 && obj->instance < MAX_SHIPS) {
            const int ai_index = Ships[obj->instance].ai_index;
            if (ai_index >= 0 && ai_index < MAX_AI_INFO) {
                // The AI takes over without the target left in its record; number and signature
                // are cleared together so that they cannot disagree.
                Ai_info[ai_index].target_obj = -1;
                Ai_info[ai_index].target_sig = 0;
            }
        }
    } else {
        multi_respawn_player_left(pl);
    }
}

void multi_remove_player(net_player *pl, int reason)
{
    // Refuses null, a pointer outside the table, the local entry and one that is not connected.
    // The last test also makes a second removal of the same entry do nothing.
    if (!pl || pl < net_players || pl >= net_players + MAX_NET_PLAYERS || pl == local_net_player ||
        !(pl->flags & NPF_CONNECTED)) {
        return;
    }
    const int index = (int)(pl - net_players);
    // Copied now because the pilot record is given up further down, while the name is still needed
    // for the chat line near the end. An entry without a pilot is reported as "Unknown".
    char callsign[CALLSIGN_LEN + 1] = "Unknown";
    if (pl->pilot) {
        std::snprintf(callsign, sizeof(callsign), "%s", pl->pilot->callsign);
    }
    multi_log_printf("Deleting player %s", callsign);
    if (pl->reliable_socket > 0) {
        nw_CloseSocket(pl->reliable_socket);
    }
    pl->reliable_socket = -1;

    // The tests below use this copy, since the entry's own flags change on the way: the connected
    // bit goes next, and the host step clears NPF_HOST.
    const uint flags = pl->flags;
    if (flags & NPF_INGAME_JOIN) {
        // A player who leaves halfway through an in-game join would otherwise leave the game
        // marked as having a join under way.
        netgame.flags &= ~(NETGAME_FLAG_JOINING | NETGAME_FLAG_INGAME_JOINING);
    }
    // Cleared before other modules are called, so lookups and counts made from them no longer find
    // this player, and a nested removal returns at once.
    pl->flags &= ~NPF_CONNECTED;
    if (pl->pilot && pl->pilot != Player) {
        // Makes the record available to multi_first_free_player_record again.
        pl->pilot->flags &= ~PLAYER_FLAG_IN_USE;
    }
    pl->join_time = -1;
    hud_escort_remove_net_player(pl->player_id);

    if (flags & NPF_SERVER) {
        if (netgame.server == pl) {
            // With the pointer null, multi_server_contact_lost reports 0 instead of timing an
            // entry that is about to be blanked.
            netgame.server = nullptr;
        }
        const int state = gameseq_get_state();
        // Losing the server ends the game except in the two debriefing states, where the player
        // can stay on the screen.
        if (state != GS_STATE_DEBRIEF && state != GS_STATE_MULTI_DOGFIGHT_DEBRIEF) {
            multi_request_quit(0, 2, -1, -1);
        }
    }
    if (flags & NPF_HOST) {
        multi_remove_replace_host(pl);
    }
    const bool server = multi_is_server();
    if (server) {
        // A kicked player's notice went out with the kick.
        if (flags & NPF_KICKED) {
            char text[256];
            multi_kick_message(pl, pl->kick_reason, text, (int)sizeof(text));
            // An empty text means there is nothing to show, so no blank chat line is added.
            if (text[0]) {
                multi_show_chat_line(text, 0, 0);
            }
        } else {
            send_player_left(pl->player_id, reason, nullptr);
        }
    }

    // Has to precede the blanking of the entry, because it finds the object through the pilot or
    // the object number stored there.
    multi_remove_release_object(pl);

    if (netgame.state == NETGAME_STATE_BRIEFING && !game_is_standalone()) {
        teamselect_player_left();
    }
    if (gameseq_get_state() == GS_STATE_DEBRIEF) {
        debrief_multi_list_rebuild();
    }
    if (server && (netgame.type_flags & NG_TYPE_TEAM)) {
        teamplay_player_left();
    }
    player_data_remove_owner(index);
    pilot_info_popup_player_removed(pl);

    // The fixed text around the name is 11 characters and the terminator one more, 12 in all, so
    // the 16 extra bytes hold even the longest callsign.
    char line[CALLSIGN_LEN + 16];
    std::snprintf(line, sizeof(line), "<%s has left>", callsign);
    multi_show_chat_line(line, 0, 0);
    if (game_is_standalone()) {
        standalone_remove_player(pl);
    }

    *pl = net_player();
    pl->reliable_socket = -1;
    multi_client_status_stamp_reset(index);
}

// ---------------------------------------------------------------------------
// Lookups.

template <typename Match>
static int multi_find_connected(Match match)
{
    // The lowest matching index wins, and -1 means none. Entries that are not connected are never
    // offered to the match, so stale fields in them cannot produce a hit.
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        if ((net_players[i].flags & NPF_CONNECTED) && match(net_players[i])) {
            return i;
        }
    }
    return -1;
}

// The object the entry flies, null when none or out of range.
static const object *multi_flown_object(const net_player &np)
{
    return np.objnum >= 0 && np.objnum < MAX_OBJECTS ? &obj_array[np.objnum] : nullptr;
}

int multi_player_index_by_id(short player_id)
{
    return multi_find_connected([player_id](const net_player &np) { return np.player_id == player_id; });
}

int multi_player_index_by_address(const net_addr *addr)
{
    if (!addr) {
        return -1;
    }
    return multi_find_connected([addr](const net_player &np) { return tsnet_addr_equal(&np.addr, addr) != 0; });
}

int multi_player_index_by_socket(int reliable_socket)
{
    // Expects a real socket: -1 is also what an entry without one holds, so asking for it would
    // match the first connected entry of that kind.
    return multi_find_connected(
        [reliable_socket](const net_player &np) { return np.reliable_socket == reliable_socket; });
}

int multi_player_index_by_object(const object *obj)
{
    // The range test comes before the subtraction, which is only meaningful for a pointer into
    // obj_array.
    if (!obj || obj < obj_array || obj >= obj_array + MAX_OBJECTS) {
        return -1;
    }
    const int objnum = (int)(obj - obj_array);
    return multi_find_connected([objnum](const net_player &np) { return np.objnum == objnum; });
}

int multi_player_index_by_object_signature(int signature)
{
    // Compares with the object now in the entry's slot, so a slot reused by an object with another
    // signature does not match.
    return multi_find_connected([signature](const net_player &np) {
        const object *o = multi_flown_object(np);
        return o && o->signature == signature;
    });
}

int multi_player_index_by_object_netsig(ushort netsig)
{
    return multi_find_connected([netsig](const net_player &np) {
        const object *o = multi_flown_object(np);
        return o && o->net_signature == netsig;
    });
}

int multi_player_index_by_callsign(const char *callsign)
{
    if (!callsign) {
        return -1;
    }
    // The comparison is case-sensitive, and entries without a pilot are passed over.
    return multi_find_connected(
        [callsign](const net_player &np) { return np.pilot && std::strcmp(np.pilot->callsign, callsign) == 0; });
}

static bool multi_is_temp_observer_entry(const net_player &np)
{
    // An observer that also carries NPF_OBSERVER_PLAYER is not temporary and still counts as a
    // player in multi_count_players.
    return (np.flags & NPF_OBSERVER) && !(np.flags & NPF_OBSERVER_PLAYER);
}

// Goes through the pilot's object number, while the object lookups above use the entry's own;
// multi_bind_player_to_ship sets both. Observers of either kind give -1, as does any link in the
// chain from pilot to object to ship that is out of range.
int multi_player_ship_index(int net_player_index)
{
    if (net_player_index < 0 || net_player_index >= MAX_NET_PLAYERS) {
        return -1;
    }
    const net_player &np = net_players[net_player_index];
    if (!(np.flags & NPF_CONNECTED) || (np.flags & NPF_OBSERVER) || multi_is_standalone_entry(np) || !np.pilot) {
        return -1;
    }
    const int objnum = np.pilot->objnum;
    if (objnum < 0 || objnum >= MAX_OBJECTS || obj_array[objnum].type != OBJ_SHIP) {
        return -1;
    }
    const int shipnum = obj_array[objnum].instance;
    return shipnum >= 0 && shipnum < MAX_SHIPS ? shipnum : -1;
}

int multi_first_free_player_record()
{
    for (int i = 0; i < MAX_PLAYERS; i++) {
        if (!(Players[i].flags & PLAYER_FLAG_IN_USE)) {
            return i;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Counts and state tests.

int multi_count_connections()
{
    int n = 0;
    for (const net_player &np : net_players) {
        n += (np.flags & NPF_CONNECTED) && !multi_is_standalone_entry(np);
    }
    return n;
}

int multi_count_observers()
{
    int n = 0;
    for (const net_player &np : net_players) {
        n += (np.flags & NPF_CONNECTED) && multi_is_temp_observer_entry(np);
    }
    return n;
}

// Whether the entry takes part in a test over "all other players".
static bool multi_state_test_skips(const net_player &np, int skip_server)
{
    if (!(np.flags & NPF_CONNECTED)) {
        return true;
    }
    // The local entry is recognised by player id, not by address, so ids must be unique among
    // connected entries.
    if (local_net_player && np.player_id == local_net_player->player_id) {
        return true;
    }
    return skip_server && multi_is_standalone_entry(np);
}

// Gives 1 when no entry is left to test, for instance when the local player is alone, so a caller
// waiting for others is not held up by an empty table.
int multi_all_players_in_state(int state, int skip_server)
{
    for (const net_player &np : net_players) {
        if (!multi_state_test_skips(np, skip_server) && np.state != state) {
            return 0;
        }
    }
    return 1;
}

int multi_all_players_in_states(int state1, int state2, int state3, int skip_server)
{
    for (const net_player &np : net_players) {
        if (!multi_state_test_skips(np, skip_server) && np.state != state1 && np.state != state2 &&
            np.state != state3) {
            return 0;
        }
    }
    return 1;
}

int multi_all_players_have_flags(uint flags, int skip_server)
{
    for (const net_player &np : net_players) {
        // One shared bit is enough: for flags 0x3 an entry holding only 0x1 passes. A mask of 0
        // fails as soon as one entry is tested.
        if (!multi_state_test_skips(np, skip_server) && !(np.flags & flags)) {
            return 0;
        }
    }
    return 1;
}

void multi_send_stats_to_all(int stats_code)
{
    for (net_player &np : net_players) {
        if ((np.flags & NPF_CONNECTED) && !multi_is_standalone_entry(np) && !multi_is_temp_observer_entry(np)) {
            multi_send_player_stats(&np, stats_code, 0);
        }
    }
}

short multi_get_new_player_id()
{
    // The test comes before the id is handed out, so 20000 is still given; the counter then stands
    // at 20001 and the next call starts over at 0. Ids thus stay within 0 to 20000, well inside a
    // short.
    if (Multi_id_num > 20000) {
        Multi_id_num = 0;
    }
    return Multi_id_num++;
}

// ---------------------------------------------------------------------------
// The server's connection as a client sees it.

int multi_server_contact_lost()
{
    if (!netgame.server) {
        return 0;
    }
    const bool playing = netgame.state == NETGAME_STATE_IN_MISSION || netgame.state == NETGAME_STATE_PAUSED;
    // A running or paused mission allows 4 seconds of silence, every other state 40. The
    // comparison is strict: exactly 4000 ms still counts as in contact.
    const int64_t limit_ms = playing ? 4000 : 40000;
    return net_clock_get()->milliseconds() - netgame.server->last_heard_ms > limit_ms ? 1 : 0;
}

// Returns 1 for lost contact, 0 for a slow connection and -1 when there is nothing to report,
// which includes the server itself. Lost contact is tested first, so it wins over a high average
// ping; an average of 400 already counts as slow.
int multi_server_lag_status()
{
    if (multi_is_server() || !netgame.server) {
        return -1;
    }
    if (multi_server_contact_lost()) {
        return 1;
    }
    return netgame.server->ping.ping_avg >= 400 ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Setting entries up.

void multi_bind_player_to_ship(int net_player_index, object *ship_obj, int ship_class)
{
    // Any unusable argument makes the call do nothing, so the indexing and pointer arithmetic
    // below need no further tests.
    if (net_player_index < 0 || net_player_index >= MAX_NET_PLAYERS || !ship_obj || ship_obj < obj_array ||
        ship_obj >= obj_array + MAX_OBJECTS || ship_obj->type != OBJ_SHIP || ship_obj->instance < 0 ||
        ship_obj->instance >= MAX_SHIPS) {
        return;
    }
    net_player *np = &net_players[net_player_index];
    const int objnum = (int)(ship_obj - obj_array);
    ship *shipp = &Ships[ship_obj->instance];
    np->objnum = objnum;
    if (np->pilot) {
        np->pilot->objnum = objnum;
    }
    np->ship_class = ship_class;
    const bool local = np == local_net_player;
    if (local) {
        player_obj = ship_obj;
        Player_ship = shipp;
        // Null when the ship has no valid AI index, so Player_ai never points outside Ai_info.
        Player_ai = shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO ? &Ai_info[shipp->ai_index] : nullptr;
    }
    // Found by ship name and possibly null. When there is one, its class is kept in step with the
    // class the player now flies.
    np->p_objp = mission_find_arrival_parse_object(shipp->ship_name);
    if (np->p_objp) {
        np->p_objp->ship_class = ship_class;
    }
    // The server seeds the position and orientation for every player it binds, a client only for
    // its own entry.
    if (local || multi_is_server()) {
        np->oo_player_pos = ship_obj->pos;
        np->oo_player_orient = ship_obj->orient;
    }
}

// Adds to the entry instead of resetting it: flags already set stay, and a null addr keeps the
// stored address. The player id and the reliable socket are not touched here.
void multi_net_player_init_from_join(net_player *np, const net_addr *addr, int ship_class, player *pl)
{
    if (!np) {
        return;
    }
    if (addr) {
        np->addr = *addr;
    }
    np->flags |= NPF_CONNECTED;
    np->state = NETPLAYER_STATE_JOINING;
    np->ship_class = ship_class;
    np->pilot = pl;
    np->local_options.obj_update_level = 2;
    if (np == local_net_player) {
        np->flags |= NPF_NETWORKING;
    }
}

void multi_fill_net_address(net_addr *addr, const ubyte *address, const ubyte *net_id, ushort port)
{
    if (!addr) {
        return;
    }
    addr->type = (uint)network_settings.protocol;
    // The whole field is cleared although only four bytes are copied, so no bytes of an earlier
    // address remain behind them. A null net_id, by contrast, leaves the old one in place.
    std::memset(addr->addr, 0, sizeof(addr->addr));
    if (address) {
        std::memcpy(addr->addr, address, 4);
    }
    if (net_id) {
        std::memcpy(addr->net_id, net_id, sizeof(addr->net_id));
    }
    addr->port = port;
}

// Indexed directly by the NETPLAYER_STATE values, so the order must follow them. Positions 17 and
// 26 have no text and hold null to keep the later entries in place.
static const char *const Net_player_state_texts[NETPLAYER_STATE_COUNT] = {
    "Joining", "Joined", "Mission Loading", "Mission Loaded", "Briefing", "Ship Select", "Weapon Select",
    "Data loading", "Waiting", "Slot Ack", "In Mission", "Ingame Ships Packet Ack", "Ingame Wings Packet Ack",
    "Ingame Respawn Points Ack", "Ingame Ship Select", "Debriefing", "Mission Sync", nullptr, "Host setup",
    "Ready To Enter Mission", "Ingame Weapon Slots Ack", "Post Briefing Data Block Ack", "Weapon Slots Ack",
    "Flags Ack", "Tessarun Online Stats Updating", "Mission file xfer", nullptr, "Debrief accept",
    "Debrief replay", "Campaign ship/weapon ack",
};

const char *multi_net_player_state_text(int state)
{
    // Null comes back for a state out of range and also for the two without a text, so callers
    // must test the result before printing it.
    return state >= 0 && state < NETPLAYER_STATE_COUNT ? Net_player_state_texts[state] : nullptr;
}

int net_info_visible = 0;
// Stays -1 until multi_init stores the measured or configured speed.
int Multi_connection_speed = -1;

int multi_count_players()
{
    int n = 0;
    for (const net_player &np : net_players) {
        // Unlike multi_count_connections, this leaves temporary observers out. With three pilots
        // and one such observer connected besides a standalone server's entry, that function gives
        // 4 and this one 3.
        n += (np.flags & NPF_CONNECTED) && !multi_is_standalone_entry(np) && !multi_is_temp_observer_entry(np);
    }
    return n;
}
