/*
 * Multiplayer core: the net players, the netgame and the per-frame network
 * step.
 *
 * Invariants callers rely on:
 * - A net-player index is 0 to 11; lookups return it or -1 and consider
 *   connected entries only (NPF_CONNECTED), lowest index first.
 * - A standalone server is an entry with NPF_SERVER and without NPF_HOST;
 *   player counts leave it out, and leave out observers unless they carry
 *   NPF_OBSERVER_PLAYER.
 * - None of these records goes to the wire as a struct: packets write their
 *   fields one by one.
 */
#ifndef NETWORK_MULTI_H
#define NETWORK_MULTI_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "network/multi_ping.h"
#include "network/tsnet.h"

#include <cstddef>
#include <cstdint>
#include <ctime>

struct object;
struct player;
struct parse_object;

#define MAX_NET_PLAYERS 12

// net_player flag bits
#define NPF_CONNECTED 0x1        // the slot is in use
#define NPF_SERVER 0x2           // the machine that runs the game
#define NPF_HOST 0x20            // configures and starts the game
#define NPF_INGAME_JOIN 0x40     // accepted while the mission runs, not in it yet
#define NPF_OBSERVER 0x80
#define NPF_OBSERVER_PLAYER 0x100  // an observer who still counts as a player
#define NPF_DEAD_NO_RESPAWN 0x200
#define NPF_MISSION_OK 0x400     // holds the netgame's mission file
#define NPF_RESPAWNING 0x800
#define NPF_NETWORKING 0x1000    // the local machine runs the network step every frame
#define NPF_TEAM_LOCKED 0x2000   // the team is set; other players' requests cannot change it
#define NPF_TEAM_CAPTAIN 0x4000
#define NPF_KICKED 0x8000        // removal pending
#define NPF_ACCEPT_INGAME 0x10000
#define NPF_ACCEPT_HOST 0x20000
#define NPF_ACCEPT_OBSERVER 0x40000
#define NPF_ACCEPT_PLAYER 0x80000
#define NPF_WARPING_OUT 0x100000  // left the mission for the debriefing
#define NPF_RELIABLE_CONNECTED 0x400000  // the server accepted the reliable connection
#define NPF_TABLES_INVALID 0x4000000     // the player's tables failed validation
// A player whose ship gets no AI help from this machine.
#define NPF_SKIP_PLAYER_AI (NPF_DEAD_NO_RESPAWN | NPF_RESPAWNING)

// net_player states
#define NETPLAYER_STATE_JOINING 0
#define NETPLAYER_STATE_JOINED 1
#define NETPLAYER_STATE_MISSION_LOADING 2
#define NETPLAYER_STATE_MISSION_LOADED 3
#define NETPLAYER_STATE_BRIEFING 4
#define NETPLAYER_STATE_SHIP_SELECT 5
#define NETPLAYER_STATE_WEAPON_SELECT 6
#define NETPLAYER_STATE_DATA_LOAD 7
#define NETPLAYER_STATE_WAITING 8
#define NETPLAYER_STATE_SLOT_ACK 9
#define NETPLAYER_STATE_IN_MISSION 10
#define NETPLAYER_STATE_INGAME_SHIPS 11
#define NETPLAYER_STATE_INGAME_WINGS 12
#define NETPLAYER_STATE_INGAME_RPTS 13
#define NETPLAYER_STATE_INGAME_SHIP_SELECT 14
#define NETPLAYER_STATE_DEBRIEF 15
#define NETPLAYER_STATE_MISSION_SYNC 16
#define NETPLAYER_STATE_STD_HOST_SETUP 17
#define NETPLAYER_STATE_HOST_SETUP 18
#define NETPLAYER_STATE_SETTINGS_ACK 19
#define NETPLAYER_STATE_INGAME_WSS 20
#define NETPLAYER_STATE_POST_DATA_ACK 21
#define NETPLAYER_STATE_WSS_ACK 22
#define NETPLAYER_STATE_FLAGS_ACK 23
#define NETPLAYER_STATE_STATS_UPDATE 24
#define NETPLAYER_STATE_MISSION_XFER 25
#define NETPLAYER_STATE_DEBRIEF_ACCEPT 27  // pressed Accept on the debriefing
#define NETPLAYER_STATE_DEBRIEF_REPLAY 28  // asked to fly the mission again
#define NETPLAYER_STATE_CPOOL_ACK 29
#define NETPLAYER_STATE_CAMPAIGN_INFO_ACK 30  // no player list shows it
// The states the player lists have a text for (0..29).
#define NETPLAYER_STATE_COUNT 30

// What the player lists show for a state; null for a value without a text
// (17, 26, and anything outside 0..29).
const char *multi_net_player_state_text(int state);

// netgame type flags
#define NG_TYPE_COOP 0x1
#define NG_TYPE_TEAM 0x6      // either of the two team-versus-team kinds
#define NG_TYPE_DOGFIGHT 0x8

// netgame join modes; a cleared record (0) behaves as open
#define NETGAME_MODE_OPEN 1
#define NETGAME_MODE_CLOSED 2
#define NETGAME_MODE_PASSWORD 3
#define NETGAME_MODE_RESTRICTED 4
#define NETGAME_MODE_RANK_ABOVE 5
#define NETGAME_MODE_RANK_BELOW 6

// netgame flags
#define NETGAME_FLAG_TEMP_CLOSED 0x1    // the host closed the forming game for now
#define NETGAME_FLAG_SERVER_LOST 0x2    // contact with the server is lost
#define NETGAME_FLAG_JOINING 0x4        // an in-game join or a join question is under way
#define NETGAME_FLAG_INGAME_JOINING 0x8 // cleared together with NETGAME_FLAG_JOINING

// netgame states
#define NETGAME_STATE_FORMING 1
#define NETGAME_STATE_BRIEFING 2
#define NETGAME_STATE_IN_MISSION 3
// No netgame state has this value (the owner's states skip 4), so the
// simulation never stands still on it.
#define NETGAME_STATE_FROZEN 4
#define NETGAME_STATE_PAUSED 5
#define NETGAME_STATE_DEBRIEF 6
#define NETGAME_STATE_MISSION_SYNC 7
#define NETGAME_STATE_ENDGAME 8
#define NETGAME_STATE_STD_HOST_SETUP 9
#define NETGAME_STATE_HOST_SETUP 10

#define NETGAME_NAME_LEN 32
#define NETGAME_PASSWD_LEN 19   // passwords use at most 16 characters
#define NET_PLAYER_SQUAD_LEN 19

#define NET_PLAYER_BUFFER_SIZE 512
#define NET_PLAYER_CONTROL_HISTORY 30

// One entry of the control-action history of a player.
struct net_control_record {
    int action_bits[4];
    int sequence;
    int time;
};

// The settings a player's ship returns with when it respawns.
struct net_player_ship_settings {
    ubyte cur_primary_bank = 0;
    ubyte cur_secondary_bank = 0;
    ubyte fire_flags = 0;  // 0x1 primaries linked, 0x2 dual fire
};

// A player's own options.
struct net_player_options {
    uint flags = 0;
    int obj_update_level = 0;
};

struct net_player {
    player *pilot = nullptr;  // the participant's player record, null none
    short player_id = -1;     // given by the server at join time; packets name players by it
    int tracker_id = 0;
    uint flags = 0;           // NPF_ bits
    int state = 0;            // NETPLAYER_STATE_ value
    int reliable_socket = -1; // reliable socket of the transport, -1 none
    // When the last packet from this participant arrived, in milliseconds of
    // the network clock (a 16.16 value would overflow after nine hours).
    int64_t last_heard_ms = 0;
    ping_struct ping;
    int mission_counters[2] = {0, 0};  // cleared for each mission
    uint ingame_join_flags = 0;        // 0x200 while the mission file is sent to it
    net_control_record control_history[NET_PLAYER_CONTROL_HISTORY] = {};
    int control_history_count = 0;
    int wait_stamp = 0;        // timestamp
    int file_xfer_index = -1;  // transfer slot of the mission file, -1 none
    int kick_stamp = -1;       // timestamp of a pending removal, -1 none
    int kick_reason = 0;
    int voice_state = -1;
    time_t join_time = -1;     // calendar seconds of acceptance, -1 after removal
    net_player_ship_settings ship_settings;
    // Its ship's position and orientation as last reported by that machine
    // (set at binding on the server and the local entry): the view the
    // object updates to it are chosen from.
    vec3d oo_player_pos = {0.0f, 0.0f, 0.0f};
    matrix oo_player_orient = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    ushort ets_levels = 0;     // shields << 8 | weapons << 4 | engines
    // Object updates: the player's target as last reported (-1 none), the
    // current update period (timestamp, -1 unset) and the bytes sent to it
    // in that period; the local entry's pending info bits.
    int oo_target_objnum = -1;
    int oo_period_stamp = -1;
    int oo_period_bytes = 0;
    ubyte oo_client_info_pending = 0;
    ubyte unreliable_buffer[NET_PLAYER_BUFFER_SIZE] = {};
    int unreliable_buffer_size = 0;
    ubyte reliable_buffer[NET_PLAYER_BUFFER_SIZE] = {};
    int reliable_buffer_size = 0;
    parse_object *p_objp = nullptr;  // parse object of the bound ship
    int team = 0;                 // 0 or 1 in a team game
    int loadout_slot_index = -1;  // the player's wing slot in the loadout, -1 none
    int ship_class = 0;
    net_player_options local_options;
    net_addr addr = {};
    char squad_name[NET_PLAYER_SQUAD_LEN + 1] = {};
    // Loss counters: unreliable bytes sent since the last loss report; the
    // loss percentage reported (-1 none yet); the byte count reported (on a
    // client, in its own entry: bytes received in the mission since its
    // report); the status reported (-1 none yet).
    int loss_bytes_sent = 0;
    int loss_percent = -1;
    int loss_bytes_reported = 0;
    int loss_status = -1;
    // The object the player flies, -1 none: the player record's object,
    // kept here for the entries of other machines.
    int objnum = -1;
    vec3d eye_pos = {0.0f, 0.0f, 0.0f};  // the player's eye of the last frame
    matrix eye_orient = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
};

// A standalone server: the server entry of a game whose host is another
// machine. It hears and counts nothing as a player.
inline bool multi_is_standalone_entry(const net_player &np)
{
    return (np.flags & NPF_SERVER) && !(np.flags & NPF_HOST);
}

// The options of a netgame (also the defaults a pilot keeps for the games it
// hosts): 32 bytes in the order and at the offsets they travel (bytes 2, 3
// and 15 carry nothing).
// Option flags (multi_server_options.flags).
#define MSO_FLAG_SS_LEADERS 0x8  // team games: ship and team selection by the team leaders

struct multi_server_options {
    ubyte squad_set = 2;      // who may give squad orders: 0 highest rank, 1 leaders, 2 anyone, 3 host
    ubyte endgame_set = 3;    // who may end the mission, same values
    int flags = 3;            // 0x1 missions to in-game joiners, 0x2 images exchanged, 0x4 voice off
    uint respawn = 2;
    ubyte max_observers = 2;
    ubyte skill_level = 0;
    ubyte voice_qos = 10;     // 1..10
    int voice_token_wait = 2000;   // ms
    int voice_record_time = 5000;  // ms
    fix mission_time_limit = -F1_0;  // 16.16 seconds; negative: none
    int kill_limit = 9999;    // dogfight; 0 or less: none
};
static_assert(sizeof(multi_server_options) == 32, "the options record is 32 bytes");
static_assert(offsetof(multi_server_options, flags) == 4 && offsetof(multi_server_options, max_observers) == 12 &&
                  offsetof(multi_server_options, voice_token_wait) == 16 &&
                  offsetof(multi_server_options, kill_limit) == 28,
              "the options record keeps its offsets");

struct netgame_info {
    char name[NETGAME_NAME_LEN + 1] = {};
    char mission_name[NETGAME_NAME_LEN + 1] = {};
    char title[NETGAME_NAME_LEN + 1] = {};
    char campaign_name[NETGAME_NAME_LEN + 1] = {};
    char passwd[NETGAME_PASSWD_LEN + 1] = {};
    uint type_flags = 0;  // NG_TYPE_ bits
    int mode = 0;         // NETGAME_MODE_ value
    uint flags = 0;       // NETGAME_FLAG_ bits
    int rank_base = 0;    // the rank limit of modes 5 and 6
    int max_players = -1; // of the chosen mission or campaign; -1 none chosen
    int state = 0;        // NETGAME_STATE_ value
    int security = 0;     // sent and stored with the mode
    net_addr server_addr = {};
    net_player *host = nullptr;
    net_player *server = nullptr;
    int respawn = 0;       // respawns left
    int campaign_mode = 0; // 1 campaign, 0 single mission
    multi_server_options options;
    uint flags2 = 0;      // second flag word
    // A word the start game screen sets to 1 and a byte, both carried by the
    // game update unchanged; no rule reads them.
    int setup_word = 0;
    ubyte setup_byte = 0;
    // The random seed of a level; no machine sets or sends one, so it stays
    // 0 everywhere and the machines agree.
    int rand_seed = 0;
};

extern net_player net_players[MAX_NET_PLAYERS];
// This machine's entry; null outside multiplayer.
extern net_player *local_net_player;
extern netgame_info netgame;

// Teams of a team-versus-team game.
#define MULTI_TEAM_COUNT 2
// The points of team 0 and team 1 in the running mission (kept on the server).
extern int teamplay_scores[MULTI_TEAM_COUNT];

// In a multiplayer game (game_mode has GM_MULTIPLAYER): whether this machine
// is the server (its net player has NPF_SERVER), a client (it is not the
// server, or has no net player yet) or an observer (NPF_OBSERVER). All false
// outside multiplayer.
bool multi_is_server();
bool multi_is_client();
bool multi_is_observer();

// Connected players, not counting a standalone server or observers without
// NPF_OBSERVER_PLAYER.
int multi_count_players();
// Connected entries other than a standalone server (observers included).
int multi_count_connections();
// Connected observers without NPF_OBSERVER_PLAYER.
int multi_count_observers();

// 1 when every other connected entry (not the local one, recognised by its
// player id; with skip_server set not a standalone server) is in the state,
// in one of the three states, or has at least one of the bits.
int multi_all_players_in_state(int state, int skip_server);
int multi_all_players_in_states(int state1, int state2, int state3, int skip_server);
int multi_all_players_have_flags(uint flags, int skip_server);

// Sends the statistics block of each connected player (not a standalone
// server, not an observer without NPF_OBSERVER_PLAYER) to everybody.
void multi_send_stats_to_all(int stats_code);

// A new player id: the counter's value, then it advances; above 20000 it
// first restarts at 0.
short multi_get_new_player_id();

// The lag indicator of the HUD: -1 on the server (or with no server entry
// or netgame); 1 when the server has been silent too long; 0 when its
// average ping is 400 ms or more; else -1.
int multi_server_lag_status();
// 1 when the server's last packet came more than 4 s ago during a mission
// or a pause (40 s in any other netgame state).
int multi_server_contact_lost();

// The net player flies the ship object of the class from now on (the
// player record's object, for the local entry also the player's ship and
// AI record; the parse object; the last position; the ship's object-update
// records reset). A bad index or non-ship object does nothing.
void multi_bind_player_to_ship(int net_player_index, object *ship_obj, int ship_class);

// The client's set-up of an entry the server announced: address, connected,
// state 0, ship class, player record, update level 2; the local entry also
// gets NPF_NETWORKING.
void multi_net_player_init_from_join(net_player *np, const net_addr *addr, int ship_class, player *pl);

// A net_addr of the network settings' protocol with the address bytes (4
// of them) and the network word and port given.
void multi_fill_net_address(net_addr *addr, const ubyte *address, const ubyte *net_id, ushort port);

// Server: takes the player out of the game (reason -1: its connection was
// lost). A null or foreign pointer does nothing.
void multi_remove_player(net_player *pl, int reason);

// Reliable upkeep of both network steps: the reliable layer's work, on a
// server new connections accepted and dead or never-completed ones removed,
// on a client a dead server connection ends the game.
void multi_check_reliable_connections();
// Server: binds a new reliable connection to the connected net player with
// its address; one from any other address is closed.
void multi_accept_reliable_connection();
// Client: the server-contact watch with its contact-lost popup.
void multi_check_server_contact();

// The network step of one frame in a multiplayer game: sends what the last
// frame queued, takes in what arrived, keeps the reliable links and runs the
// periodic senders on their wall-clock timers (the network clock's calendar
// seconds).
void multi_frame();
// The network step while the multiplayer pause screen is up.
void multi_frame_paused();
// Resets the step timers and the client-status stamps (everything due at
// once) on entering a multiplayer state.
void multi_clear_state_timers();
// The net player's client-status packet is due at once (an entry taken or
// freed); a bad index does nothing.
void multi_client_status_stamp_reset(int net_player_index);

// Once at start-up, before the socket layer: the network options, the 12
// entries cleared with no socket, entry 0 the local player's with a fresh
// id, the connection speed, "multi.log" and the interface icons.
void multi_init();
// Entering multiplayer: closes every entry's socket and clears the entries,
// the other player records, the network signatures and the per-game state
// of the multiplayer modules, then throws away every waiting datagram.
void multi_level_init();

// Every simulation frame: advances the arrival effect of arriving ships.
void multi_process_arriving_ships(float frametime);

// Once per frame on a client in a mission (not an observer): gathers the
// control actions triggered this frame and sends them to the server at most
// every 350 ms, each set again until its echo arrives (multi_control.h).
void multi_send_control_actions();

// 1 when the key (-1: this frame's keyboard) belongs to a pending join
// question or to text messaging.
int multi_handle_key(int key);

// Draws the network statistics (multiplayer only).
void multi_render_netstats();

// Lookups: the index of the first connected entry that matches, or -1.
int multi_player_index_by_id(short player_id);
int multi_player_index_by_address(const net_addr *addr);
int multi_player_index_by_socket(int reliable_socket);
// The entry flying the object (null: -1).
int multi_player_index_by_object(const object *obj);
// The entry flying the object with that object signature.
int multi_player_index_by_object_signature(int signature);
// The entry flying the object with that network signature.
int multi_player_index_by_object_netsig(ushort netsig);
// Callsigns are compared case-sensitively; null gives -1.
int multi_player_index_by_callsign(const char *callsign);

// The ship index the entry flies, or -1 (bad index, not connected, an
// observer, a standalone server, no player record, no valid ship).
int multi_player_ship_index(int net_player_index);
// The first of the 12 player records not in use, or -1.
int multi_first_free_player_record();

// 1 while the network statistics are shown.
extern int net_info_visible;

// The connection speed of the settings (0 to 4), -1 when none is set.
extern int Multi_connection_speed;
struct ship;
// Server: records the ship's banks, link and dual-fire state and energy
// levels in the net player's respawn settings after a weapon or energy
// action. Nothing for a null argument, a dying ship or a player who is
// respawning or out of respawns.
void multi_apply_player_ship_settings(net_player *pl, ship *shipp);

#endif
