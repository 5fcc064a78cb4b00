/*
 * Senders and handlers of the game packets.
 */
#ifndef NETWORK_MULTIMSGS_H
#define NETWORK_MULTIMSGS_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct net_player;
#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/multi_team.h"

// A client asks the server (to null) or a standalone server asks the host
// (to) to carry out a loadout move; mode 1 the weapon screen, 2 team select.
void multi_send_wss_change_request(short player_id, int from_bank, int from_list, int to_bank, int to_list, int slot,
                                   int ship_class, int mode, net_player *to);
// The host's loadout block of a team (0 or 1; at most
// LOADOUT_BLOCK_MAX_BYTES): the server sends it to every eligible player,
// the host under a standalone server to the server. A block longer than one
// packet goes in pieces. Nothing from any other machine or for a bad team
// or length.
void multi_send_wss_update(int team, const ubyte *block, int length);
// The host under a standalone server tells the server to enter the mission
// sync in sync_mode; mode 0 carries the chosen campaign (start_campaign 1:
// start it, 0: go on with its current mission) or mission. Nothing on the
// server.
void multi_send_start_game_info(int sync_mode, int start_campaign);
// The mission start road; a null player sends to every eligible player.
// Server: the netgame's mission file is to be loaded.
void send_load_mission_now(net_player *pl);
// Every player's ship, class and slot: the server to every eligible player,
// the host under a standalone server to the server.
void send_player_ship_assignment();
// Client: its ship's link and dual-fire marks to the server (nothing
// without a ship).
void send_ship_flags_sync();
// The player-wing ships after the briefing: the removed ships, each ship's
// class and banks. A standalone server with request set asks its host; the
// host under one answers to the server (request 1).
void send_post_sync_data(net_player *pl, int request);
// The team's 12 wing slots; request as for send_post_sync_data, last set on
// the team after which the receivers acknowledge.
void send_wss_slots_data(int team, int last, net_player *pl, int request);
// Server: into the mission; a player joining in progress also gets the
// netgame state.
void send_jump_into_game(net_player *pl);

// The net-player states (packet 0xE4): the server lists every connected
// player, to target (null: every eligible player); a client lists itself,
// to the server. Unreliable during a mission, else reliable.
void send_netplayer_update(net_player *target = nullptr);
// Server: sends a newly connected client the details of every other
// player (packet 0xBB); ingame is 1 when it joins a mission in progress.
void send_new_client_details(net_player *pl, int ingame);
// The game update (packet 0xE3): the server's, with the netgame state, to
// target (null: every eligible player), each followed by the mission
// description; a client's, without the state, to the server. The game host
// sends the netgame options after it.
void send_game_update(net_player *target);
// The host tells a player that a primary weapon hit that player's ship.
void send_primary_hit(net_player *pl, int weapon_class, float damage, const vec3d *impulse, const vec3d *hitpos);

// Audience modes of text (and voice, 0 to 3).
#define MULTI_MSG_ALL 0
#define MULTI_MSG_FRIENDLY 1  // the sender's team
#define MULTI_MSG_HOSTILE 2   // the other team
#define MULTI_MSG_TARGET 3    // one player: the one flying the sender's target
#define MULTI_MSG_EXPR 4      // every player whose callsign begins with a name
// Message types of CHAT_TEXT.
#define MULTI_MSG_TYPE_CHAT 0       // a chat line shown with its sender
#define MULTI_MSG_TYPE_NO_SENDER 1  // a chat line shown without the sender's name
#define MULTI_MSG_TYPE_HUD 2        // a plain HUD message

// A message key (group 0 all .. 3 target) reported held this frame: a tap
// opens the HUD entry, holding it 325 ms or more talks instead. Ignored
// during the guard after a close and while the squad-message menu is open.
void multi_msg_key_down(int group);
// True while a message key held past 325 ms is still down and nothing is
// typed: push-to-talk in flight.
bool multi_msg_voice_key_held();
// The message keys' mode (-1 none, else the group) and whether the entry is
// open.
int multi_msg_mode();
int multi_msg_typing();
// Shows a received chat line in flight with the chat sound: "callsign: text"
// for a player (the host included), "<SERVER> text" for a server that is not
// the host, the text alone for an index that is not a connected player
// (a line of the game's own). Null shows nothing.
void multi_msg_show_incoming(const char *text, int from_player);
// A client asks the server to self-destruct its own ship (nothing on the
// server or without a ship).
void send_self_destruct_packet();

// Sends CHAT_TEXT from the originating player in an audience mode (to: the
// addressee of mode 3, name: the callsign prefix of mode 4) and message
// type: a client to its server, the server to every connected player of the
// audience other than the originator. Texts and names longer than 255
// characters are cut. Null from or text, mode 3 without an addressee or an
// unknown mode send nothing.
void multi_send_chat_text(net_player *from, const char *text, int mode, net_player *to = nullptr,
                          const char *name = nullptr, int msg_type = MULTI_MSG_TYPE_CHAT);
// Sends a player's statistics (sub-code 2 after a kill, 3 after a dogfight
// kill).
void multi_send_player_stats(net_player *pl, int sub_code, int unused);

// The server sends entry entry_index of the mission log to every client.
void send_mission_log_entry(int entry_index);

// Server: sends the new value text of mission variable index to every
// client. Nothing without a local net player or on a client.
void send_mission_variable_set(int index, const char *value);

struct object;
// Server: tells the clients that a ship of no wing arrived (support: it is
// the arriving support ship).
void send_ship_create(object *objp, int support);
// The server sends a goal's status (-1: only the validity changed) and
// validity (-1: only the status changed) to every client.
void send_mission_goal_status(int goal_index, int status, int valid);
// The server sends an event's flags, formula, result and count to every client.
void send_mission_event_status(int event_index);

// The server sends a mission message (number, sender name, priority, timing,
// HUD source, built-in type) to the net player of index target (-1: every
// eligible player), heard only by the team (-1: everybody).
void send_mission_message(int msgnum, const char *who_from, int priority, int timing, int source, int builtin_type,
                          int target, int team);

// The server sends a lightning bolt (type, start, strike point) to every
// client.
void send_nebula_bolt(int type, const vec3d *start, const vec3d *strike);

struct object;
// The server's debris update (code 1 after a hit the piece survived, 3 when
// it is destroyed) to every client.
void send_debris_state(object *debris_obj, int code);
// The server's asteroid notices to every client: a fragment made (direction
// null = zero), an asteroid moved (wrapped or thrown), a hit (other object
// and hit point may be null).
void send_asteroid_fragment(object *child_obj, object *parent_obj, int type, const vec3d *direction);
void send_asteroid_moved(object *asteroid_obj);
void send_asteroid_hit(object *asteroid_obj, object *other_obj, const vec3d *hitpos, float damage);

struct ship;
// A ship's cargo was revealed or hidden again on this machine: the others
// are told (the server tells every eligible player).
void send_cargo_revealed(ship *shipp);
void send_cargo_hidden(ship *shipp);
// The same for one subsystem, named by its position in the ship's list.
void send_subsys_cargo_revealed(ship *shipp, int subsys_index);
void send_subsys_cargo_hidden(ship *shipp, int subsys_index);

// Non-zero with the text-message prompt copied into buffer (at least 256
// bytes) while the local player types a message.
int multi_text_msg_draw_prompt(char *buffer);

// The server tells every player that the ship with this network signature
// changed to team.
void send_ship_iff_change(ushort net_signature, int team);
// The server tells every player a bank's new ammunition: ship index, kind (0
// primary, 1 secondary), bank, ammunition, rearm limit (-1 none) and weapon
// class (-1 unchanged).
void send_bank_ammo(int shipnum, int kind, int bank, int ammo, int rearm_limit, int weapon_class);
// The server tells every player that the ship with this network signature,
// or its subsystem of that name (null: the ship itself), has a new AI class.
void send_ai_class_set(ushort net_signature, const char *subsys_name, int ai_class);

struct ship;
struct object;

// The ship fired the primary banks of bank_mask (nothing for 0).
void send_primary_fired(ship *shipp, int bank_mask);
// The ship (server only) launched count secondaries, the first with
// first_signature; signature 0 and count 1 mark a remote detonation.
void send_secondary_fired(ship *shipp, ushort first_signature, int count, int allow_swarm);
// The ship's countermeasure launch or refused attempt with its random value.
void send_countermeasure_fired(object *ship_obj, int rand_val);
// The server tells the clients a homing weapon's new homing object (weapon
// slot; nothing for a class that does not home).
void send_homing_target(int weapon_index);
// The server tells the clients that the weapon explodes where it is
// (nothing on a client or for a null object).
void send_weapon_detonate(object *weapon_obj);
struct ship_subsys;
struct beam_shot_plan;
// The server tells the clients that a turret fired a beam with this shot
// plan (nothing for a null shooter, turret or plan, or a turret that is not
// in the shooter's subsystem list).
void send_beam_fired(object *shooter, ship_subsys *turret, object *target, int beam_class,
                     const beam_shot_plan *plan, bool fighter_beam);
// The server tells the player flying the ship object that one of its
// countermeasures drew off a missile.
void send_countermeasure_result(int ship_objnum);

struct object;
struct ship;
struct ship_subsys;
// Server: tells the clients that the ship died (killer may be null).
void send_ship_kill(object *ship_obj, object *killer_obj, float overkill, int self_destruct);
// Server: tells the clients that the subsystem at list position index of the
// ship was destroyed at pos.
void send_subsystem_destroyed(ship *shipp, int index, const vec3d *pos);

struct wing_record;
// Server: a wave of the wing was created (count ships; arrived_before the
// wing's arrived total before the wave).
void send_wing_wave_create(int wingnum, int count, int arrived_before);
// Server: a reinforcement became available.
void send_reinforcement_ready(int index);
// Server: the support queue changed for a requester (code 7 added, 8 left).
void send_support_ship_update(object *requester, object *support, int code);
// Server: tells the clients that a ship (not a player's) starts its
// warp-out.
void send_ship_departed(object *objp);

// Codes of send_ai_state_update.
#define AI_STATE_UPDATE_DOCKED 1
#define AI_STATE_UPDATE_UNDOCKED 2
#define AI_STATE_UPDATE_ACTIVE_GOAL 3
// Server: tells the clients that the ship docked, undocked or took a new
// active goal (code above). Nothing for a ship that is leaving or dying.
void send_ai_state_update(object *objp, int code);
// Server: a turret (index in its ship's subsystem list) of the ship on
// ship_objnum fired the weapon object; the flak variant carries the shell's
// detonation range.
void send_turret_fired(int ship_objnum, int turret_index, int weapon_objnum);
void send_turret_flak_fired(int ship_objnum, int turret_index, int weapon_objnum, float flak_range);
// Server: the ship with network signature net_sig was put under EMP with
// this intensity and duration (seconds).
void send_emp_effect(ushort net_sig, float intensity, float time);

// Server: sends each team's debriefing stage count and stage indices.
void send_debrief_stage(const int stage_counts[], const int stage_lists[][20]);
struct ai_info;
// A client sends a squad order to the server (packet 0xA5): kind 1 ship, 2
// wing, 3 all fighters (no index), 4 reinforcement, with the network
// signature of its target and the index of its targeted subsystem.
void send_squad_order(int kind, int index, int order);
// Server: passes an order given by net player index net_player (-1 the
// local player) with its AI record's target to every human who flies the
// ship (a ship of the wing); 1 when one does, else 0.
int multi_squad_msg_send_ship(int shipnum, int order, const ai_info *ordering_aip, int net_player);
int multi_squad_msg_send_wing(int wingnum, int order, const ai_info *ordering_aip, int net_player);
// SQUAD_MESSAGE_TEXT to the player: the orderer's net-player index, the
// order code, the target's network signature (0 none) and the targeted
// subsystem's type (-1 none).
void multi_send_squad_message_text(net_player *to, int orderer, int order, ushort target_sig, int subsys_type);
// Shows "ORDER FROM <callsign> : " and the order's text on the HUD; an
// order that needs a ship (and subsystem) it does not have, or an unknown
// code, shows nothing.
void multi_squad_msg_show(int orderer, int order, ushort target_sig, int subsys_type);

// On the server, tells every other player that the mission has ended; a
// client does nothing.
void send_force_end_mission();

// Asks the server at the address for its game (null: nothing).
void send_game_query(const net_addr *addr);
// Asks every server of the join screen's server list and, when the local
// player's options allow local broadcasts, every machine of the local
// network on the game port.
void broadcast_game_query();
// The game info flags of this machine's netgame: type, state, password,
// standalone, campaign and connection speed.
ushort multi_game_info_flags();
// Tells the address (null: nothing) about this machine's game.
void send_game_info_reply(const net_addr *addr);
// Sub-code 0 asks the server at the address for its mission description;
// 1 sends the loaded mission's description (at most 502 characters). Null
// sends nothing.
void send_game_info(const net_addr *addr, int sub_code);
// The host of a standalone server asks it for its mission and campaign
// lists.
void send_game_list_request();
// Server: sends the player (null: nothing) the mission list and then the
// campaign list, in as many packets as they need, each at most
// MAX_PACKET_SIZE bytes; an empty list still sends its packet.
void send_game_list_reply(net_player *pl);

// Server: the heartbeat (0xB7, mission time and whether the netgame is
// paused) unreliably to every eligible player.
void send_server_heartbeat();
// PLAYER_LEFT (0xC2) for player_id with a kick reason (0..3, 255 an
// ordinary departure) to `to` (null: every eligible player). A negative id
// names this machine's own player with reason 255: from a client to the
// server, from the server to everyone.
void send_player_left(int player_id, int kick_reason, net_player *to);
// END_GAME (0xC8): to the player; with null, from a client to the server
// (its request to end the game), from the server every player's mission
// statistics (and dogfight kills) and then END_GAME to every eligible
// player.
void multi_send_endgame(net_player *pl);
// Server: QUIT_ORDER (0xC9) with the code reliably to the player.
void send_quit_order(int code, net_player *pl);
// Server: QUIT_WITH_REASON (0xD9) reliably to every eligible player; both
// codes signed bytes, -1 none.
void send_quit_with_reason(int notify_code, int error_code);
// Server: HOST_CHANGED (0xB9) naming the player (value 0: the new game
// host; else a new team captain) to every eligible player.
void send_host_changed(short player_id, int value);
// MULTI_PAUSE_REQUEST (0xB8), 1 pause and 0 resume, to the server.
void send_pause_request(int pause);
// Shows everybody's line about a kicked player (kick reason 0..3 of
// multi_kick_player_reason; any other value as 0).
void multi_show_kick_line(const char *callsign, int kick_reason);
// Client: its received-byte count (0xDD) to the server; pl is its own entry.
void send_loss_report(net_player *pl);
// Server: the client-status packet (0x29) about and to pl, unreliably: the
// pause state, the player's own ship while it flies one, and its loss
// percentage. Null, or a client, sends nothing.
void multi_send_client_status(net_player *pl);
// Every team, wing and slot of the connected players (packet 0x21)
// reliably to target (null: every eligible player).
void send_player_settings(net_player *target);
// Server: asks every eligible player for its signature of the mission file
// (packet 0x09).
void send_file_sig_request(const char *file_name);
// Client: its signature of the mission file (packet 0x06) to the server.
void send_file_sig_info(short checksum, int length);
// Observer client: its eye position (0xCA) to the server.
void send_observer_position();
// The message keys' step, once per network step: a key released before
// 325 ms opens the entry, one held longer is let go.
void multi_msg_frame();
// A key for the open entry: Escape closes it, Enter sends and closes,
// Backspace removes a character, others type (75 characters at most). 1
// when the key was used (every key during the 350 ms after a close), 0 when
// no entry is open.
int multi_msg_handle_key(int key);
// Closes the entry at once and starts the 350 ms guard.
void multi_text_msg_reset();
// Entering multiplayer: no mode, no entry, no guard.
void multi_msg_level_init();


// ---------------------------------------------------------------------------
// Handlers of the game packets, reached only through the dispatch table
// (multi_packet.cpp). Each reads its packet through the bounded reader and
// reports the bytes it consumed in hinfo.

// Finding games and ping.
void process_game_query(const ubyte *packet, packet_header_info *hinfo);
void process_game_info_reply(const ubyte *packet, packet_header_info *hinfo);
void process_game_info(const ubyte *packet, packet_header_info *hinfo);
void process_game_list_request(const ubyte *packet, packet_header_info *hinfo);
void process_game_list_reply(const ubyte *packet, packet_header_info *hinfo);
void process_ping(const ubyte *packet, packet_header_info *hinfo);
void process_pong(const ubyte *packet, packet_header_info *hinfo);

// Leaving, quitting, host change, heartbeat and pause.
void process_player_left(const ubyte *packet, packet_header_info *hinfo);
void process_leave_notice(const ubyte *packet, packet_header_info *hinfo);
void process_quit_order(const ubyte *packet, packet_header_info *hinfo);
void process_quit_with_reason(const ubyte *packet, packet_header_info *hinfo);
void process_host_changed(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_server_heartbeat(const ubyte *packet, packet_header_info *hinfo);
void process_pause_request(const ubyte *packet, packet_header_info *hinfo);

// Joining.
void process_join_request(const ubyte *packet, packet_header_info *hinfo);
void process_join_accepted(const ubyte *packet, packet_header_info *hinfo);
void process_join_rejected(const ubyte *packet, packet_header_info *hinfo);
void process_new_player(const ubyte *packet, packet_header_info *hinfo);
void process_new_client_details(const ubyte *packet, packet_header_info *hinfo);
void process_restricted_join_query(const ubyte *packet, packet_header_info *hinfo);

// Game and player state.
void process_game_update(const ubyte *packet, packet_header_info *hinfo);
void process_netplayer_update(const ubyte *packet, packet_header_info *hinfo);
void process_player_settings(const ubyte *packet, packet_header_info *hinfo);
void process_client_status(const ubyte *packet, packet_header_info *hinfo);
void process_file_sig_request(const ubyte *packet, packet_header_info *hinfo);
void process_file_sig_info(const ubyte *packet, packet_header_info *hinfo);

// Mission state: a client appends the log entry its server sent.
void multi_handle_mission_log_entry(const ubyte *packet, packet_header_info *hinfo);
// The launch countdown's seconds (LAUNCH_COUNTDOWN): the server's count to
// every eligible player, or a client's 255 to its server asking it to
// start the countdown.
void send_launch_countdown(int seconds);
// Taken only while the mission sync screen is up: a standalone server starts
// the countdown on its host's request; a client keeps the count.
void multi_handle_launch_countdown(const ubyte *packet, packet_header_info *hinfo);
// No machine sends a shield impact; one that arrives is shown on the ship.
void multi_handle_shield_hit(const ubyte *packet, packet_header_info *hinfo);
// The statistics, the end of the game and the mission state the server
// sends; each stores its packet's length and drops a packet whose goal,
// event, stage or bank index falls outside the loaded mission's tables.
void multi_handle_player_stats(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_endgame(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_force_end_mission(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_stats_decision(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_debrief_stage(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_mission_goal_status(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_mission_event_status(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_mission_message(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_weapon_link_sync(const ubyte *packet, packet_header_info *hinfo);
// STATS_DECISION (1 accept, 0 toss): the server to every eligible player,
// a client (the host) to its server.
void send_stats_decision(int decision);

// File transfer: the server hands the body to the transfer with the
// sender's reliable socket, a client with its own socket to the server.
void process_file_transfer(const ubyte *packet, packet_header_info *hinfo);

// Netgame options.
// NETGAME_OPTIONS (0x28): sub-code 0 the netgame options (34 bytes), 1 the
// sender's local options (10), 2 name and access mode, 3 game type and
// mission choice (the fields read), any other 2. Options, name, mode and
// mission change the netgame only from the host (on the server) or the
// server (on a client); a name of more than 32 characters or a password of
// more than 19 drops the packet.
void multi_options_process_packet(const ubyte *packet, packet_header_info *hinfo);

// Control relay.
void process_control_action(const ubyte *packet, packet_header_info *hinfo);

// Weapon fire: a client's own primary fire and countermeasures reach the
// server only for the ship that client flies; SECONDARY_FIRED and
// SECONDARY_FIRED_OWN share one handler, told apart by the type byte.
void multi_handle_primary_fired(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_countermeasure_fired(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_countermeasure_launch(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_secondary_fired(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_turret_fired(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_turret_flak_fired(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_homing_target(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_beam_fired(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_weapon_detonate(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_countermeasure_result(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_emp_effect(const ubyte *packet, packet_header_info *hinfo);

// Ship life cycle: arrivals, waves, reinforcements, departures, deaths, a
// client's self-destruct request (its own ship only), primary hits on the
// local player, debris and asteroids.
void multi_handle_ship_create(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_wing_wave_create(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_reinforcement_ready(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_ship_departed(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_ship_kill(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_self_destruct(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_primary_hit(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_debris_state(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_asteroid_info(const ubyte *packet, packet_header_info *hinfo);

// Subsystems, cargo, AI and orders: a client's cargo reveal reaches the
// server only for its own ship's target, and its squad orders go through
// the squad code's checks.
void multi_handle_subsystem_destroyed(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_cargo_revealed(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_cargo_hidden(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_subsys_cargo_revealed(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_subsys_cargo_hidden(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_ai_class_set(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_support_ship_update(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_ai_state_update(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_squad_order(const ubyte *packet, packet_header_info *hinfo);

// Text messages: the server takes the originator from the header's sender
// and relays; a client takes lines only from its server.
void multi_process_chat_text(const ubyte *packet, packet_header_info *hinfo);
// Shows a squad order text from a known orderer.
void multi_process_squad_message_text(const ubyte *packet, packet_header_info *hinfo);

#endif
