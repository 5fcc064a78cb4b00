/*
 * The mission start packets: the host's choice carried to a standalone
 * server, the mission load order, the players' ships, the loadout changes
 * of the briefing screens, the post-briefing data and the jump into the
 * mission. Their senders are declared in multimsgs.h.
 *
 * Invariants callers rely on:
 * - Only the host decides the loadout: a server takes a change request's
 *   requester from the packet's sender, and only a standalone server's
 *   forward to its host is trusted for the player named inside.
 * - A loadout block never travels in a packet of more than MAX_PACKET_SIZE
 *   bytes: a longer one goes in pieces that the receiver joins before it
 *   reads the block.
 * - Mission and campaign names from the network become file names only
 *   when they are bare names of at most 31 characters with their extension.
 */
#ifndef NETWORK_MULTIMSGS_START_H
#define NETWORK_MULTIMSGS_START_H

#include "globalincs/pstypes.h"

struct packet_header_info;

// Longest mission or campaign file name a packet may name.
#define MULTI_START_NAME_MAX 31

// Level reset of the module: no loadout block half received, no removed
// ships.
void multi_start_level_init();

// Handlers, reached only through the dispatch table (multi_packet.cpp).
void multi_handle_start_game_info(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_load_mission_now(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_player_ship_assignment(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_wss_change_request(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_wss_update(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_ship_flags_sync(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_post_sync_data(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_wss_slots_data(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_jump_into_game(const ubyte *packet, packet_header_info *hinfo);

#endif
