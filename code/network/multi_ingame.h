/*
 * Joining a game in progress: the server's step that brings a newcomer
 * from the mission file to a ship, the packets that carry every ship's
 * state and the choice of a free ship, and the joiner's selection screen.
 *
 * Invariants callers rely on:
 * - Only the server decides who flies what: a request names only its
 *   sender, and grants, denials and announcements are taken only from the
 *   server.
 * - One joiner at a time: NETGAME_FLAG_JOINING stays set from the
 *   acceptance until the joiner has a ship (or, for an observer, until he
 *   is sent in), and other machines are refused meanwhile.
 */
#ifndef NETWORK_MULTI_INGAME_H
#define NETWORK_MULTI_INGAME_H

#include "globalincs/pstypes.h"

struct net_player;
struct packet_header_info;
struct ship;

// Opens the in-game join screen: the free ships of the local team, 15 s to
// choose one. A missing background is fatal.
void multi_ingame_join_init();
// One frame of the in-game join screen.
void multi_ingame_join_do();
// Closes the in-game join screen.
void multi_ingame_join_close();

// The joiner's step of the mission sync screen's init (its in-game join
// mode); the screen's frame and close have no in-game join steps.
void multi_ingame_sync_init();

// Server: the per-frame work for players joining the game in progress.
void multi_ingame_server_frame();

// An observer joining in progress enters the mission as an observer once
// the server has sent it in.
void multi_ingame_observer_finish();

// Clears the module's state (a new multiplayer level).
void multi_ingame_level_init();

// Server: every ship's state to the joiner (packet 0xC6), as many packets
// as it takes. Null does nothing.
void send_ships_ingame_packet(net_player *pl);
// The in-game ship request (packet 0x04) of the sub-type about the ship
// with that signature: 1 the joiner's request to the server, 2 the grant
// to pl, 3 the denial to pl, 4 the announcement to pl that the ship's
// flier took it. Nothing for an unknown sub-type or a null recipient where
// one is needed.
void send_ingame_ship_request(int code, ushort netsig, net_player *pl);
// Server: the ship's flags, hull and shields to the joiner (packet 0x03).
void send_ingame_ship_update(net_player *pl, const ship *shipp);

// Handlers, reached only through the dispatch table (multi_packet.cpp).
void process_ships_ingame_packet(const ubyte *packet, packet_header_info *hinfo);
void process_ingame_ship_request(const ubyte *packet, packet_header_info *hinfo);
void process_ingame_ship_update(const ubyte *packet, packet_header_info *hinfo);
// The reserved type 0xC7: nothing follows it that could be found.
void process_reserved_c7(const ubyte *packet, packet_header_info *hinfo);

#endif
