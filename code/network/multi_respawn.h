/*
 * Respawning in multiplayer games: a dead player comes back in a fresh ship
 * made again from its parse object, up to the netgame's respawn limit (no
 * limit in a dogfight), or watches as an observer; AI-flown player slots
 * come back 7 s after they died.
 *
 * Invariants callers rely on:
 * - The server decides and places every respawned ship and tells the
 *   clients; a client only asks, for itself, and takes the answers from
 *   its server only.
 * - A respawned player's ship is invulnerable for 5 s or until it fires.
 */
#ifndef NETWORK_MULTI_RESPAWN_H
#define NETWORK_MULTI_RESPAWN_H

#include "globalincs/pstypes.h"

// The death popup's "Respawn": respawn (server) or ask to (client).
void multi_respawn_request();

// The death popup's "Observer Mode".
void multi_respawn_request_observer();

struct object;
// Server: the respawn bookkeeping of a ship that died.
void multi_respawn_ship_died(object *ship_obj);

// Builds the respawn points from the player ships and the ships with a
// respawn priority (mission start).
void multi_respawn_build_points();

struct net_player;
// Server: a player left; its ship may be queued for an AI respawn.
void multi_respawn_player_left(net_player *pl);

// Frees every queued AI respawn (a new multiplayer level).
void multi_respawn_level_init();
// Server, every frame of a mission: ends respawned ships' invulnerability,
// then respawns queued AI ships that are due.
void multi_respawn_check_invulnerability();
void multi_respawn_frame();

struct packet_header_info;
// Handler of RESPAWN_NOTICE (0x07): the server's announcements of a respawned
// player (1) or AI ship (3), taken by a client from its server only, and a
// client's request (2) to respawn or to watch, which the server grants only
// to the sender itself. Dropped as malformed: a bank past the most a ship
// has, a signature of 0, a position that is no number, an energy level past
// the transfer system's; a name longer than a ship name's room is cut. A
// bank the new ship lacks leaves the one its creation chose.
void multi_respawn_process_packet(const ubyte *data, packet_header_info *hinfo);

#endif
