/*
 * Multiplayer core: the net players, the netgame and the per-frame network
 * step.
 *
 * Only the fields the game loop touches are laid out so far.
 */
#ifndef NETWORK_MULTI_H
#define NETWORK_MULTI_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct object;
struct player;

#define MAX_NET_PLAYERS 12

// net_player flag bits
#define NPF_CONNECTED 0x1
#define NPF_SERVER 0x2
#define NPF_HOST 0x20
#define NPF_INGAME_JOIN 0x40  // the local player is joining a game in progress
#define NPF_OBSERVER 0x80
#define NPF_DEAD_NO_RESPAWN 0x200
#define NPF_RESPAWNING 0x800
#define NPF_NETWORKING 0x1000  // the local machine runs the network step every frame
#define NPF_TEAM_CAPTAIN 0x4000
#define NPF_DEBRIEFING 0x100000  // left the mission for the debriefing

// net_player states
#define NETPLAYER_STATE_DATA_LOAD 7
#define NETPLAYER_STATE_WAITING 8
#define NETPLAYER_STATE_IN_MISSION 10
#define NETPLAYER_STATE_DEBRIEF_ACCEPT 27  // pressed Accept on the debriefing
#define NETPLAYER_STATE_DEBRIEF_REPLAY 28  // asked to fly the mission again

// netgame type flags
#define NG_TYPE_TEAM 0x6
#define NG_TYPE_DOGFIGHT 0x8

struct net_player {
    uint flags = 0;    // NPF_ bits
    int state = 0;     // NETPLAYER_STATE_ value
    int objnum = -1;   // the object the player flies, -1 none
    player *pilot = nullptr;  // the participant's player record, null none
    int team = 0;             // 0 or 1 in a team game
    short player_id = -1;     // given by the server at join time; packets name players by it
    int loadout_slot_index = -1;  // the player's wing slot in the loadout, -1 none
    vec3d eye_pos = {0.0f, 0.0f, 0.0f};  // the player's eye of the last frame
    matrix eye_orient = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
};

// The options of a netgame (also the defaults a pilot keeps for the games it
// hosts), in the order they travel.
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

struct netgame_info {
    uint type_flags = 0;  // NG_TYPE_ bits
    int state = 0;
    uint flags2 = 0;      // second flag word
    int rand_seed = 0;    // the random seed every machine shares for a level
    multi_server_options options;
    // The server's connection as the client sees it (read by the lag and
    // ping gauges): its ping in ms (0 or less: unknown) and whether packets
    // stopped coming.
    int server_ping_ms = 0;
    int server_connection_lost = 0;
};

extern net_player net_players[MAX_NET_PLAYERS];
// This machine's entry; null outside multiplayer.
extern net_player *local_net_player;
extern netgame_info netgame;

// Teams of a team-versus-team game.
#define MULTI_TEAM_COUNT 2
// The points of team 0 and team 1 in the running mission (kept on the server).
extern int teamplay_scores[MULTI_TEAM_COUNT];

// On the server of a team game, adds points (may be negative) to the team's
// score; otherwise nothing.
void teamplay_add_score(int points, int team);

// In a multiplayer game (game_mode has GM_MULTIPLAYER): whether this machine
// is the server (its net player has NPF_SERVER), a client (it is not the
// server, or has no net player yet) or an observer (NPF_OBSERVER). All false
// outside multiplayer.
bool multi_is_server();
bool multi_is_client();
bool multi_is_observer();

// Connected players, not counting a standalone server or observers that are
// not permanent ones.
int multi_count_players();

// The network step of one frame in a multiplayer game.
void multi_frame();
// The network step while the multiplayer pause screen is up.
void multi_frame_paused();
// Resets the multiplayer state timers on entering a multiplayer state.
void multi_clear_state_timers();

// Once at start-up, before the socket layer: the local net player record and
// the network options.
void multi_init();

// Every simulation frame: advances the arrival effect of arriving ships.
void multi_process_arriving_ships(float frametime);

// Once per frame on a client in a mission: sends the control state.
void multi_send_control_actions();

// 1 when the key (-1: this frame's keyboard) belongs to a pending join
// question or to text messaging.
int multi_handle_key(int key);

// Draws the network statistics (multiplayer only).
void multi_render_netstats();

// The net player index flying the object, -1 none.
int multi_player_index_by_object(const object *obj);
// The net player index flying the object with that signature, -1 none.
int multi_player_index_by_signature(int signature);

// 1 while the network statistics are shown.
extern int net_info_visible;

// The connection speed of the settings (0 to 4), -1 when none is set.
extern int Multi_connection_speed;
// Server: records the net player's ship's banks, link and dual-fire state and
// energy levels in its record after a weapon or energy action.
void multi_apply_player_ship_settings(net_player *pl);

#endif
