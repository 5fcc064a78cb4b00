/*
 * A netgame that plays a whole campaign. The server alone holds the real
 * campaign (the loaded file, its branching); a client keeps in Campaign only
 * what it is sent: the mission names, the results of the mission just flown,
 * the next mission and the ship and weapon classes the campaign allows.
 *
 * Invariants callers rely on:
 * - Every campaign packet fits MAX_PACKET_SIZE: the mission list and the
 *   mission results go out in as many packets as they need, each carrying
 *   the index of its first entry, and a receiver stores only entries inside
 *   its own tables (MAX_CAMPAIGN_MISSIONS missions, the goal and event
 *   entries it allocated for the mission).
 * - Only a client applies campaign packets (the walk takes CAMPAIGN_UPDATE
 *   only from its server); the server reads and ignores them.
 */
#ifndef NETWORK_MULTI_CAMPAIGN_H
#define NETWORK_MULTI_CAMPAIGN_H

#include "globalincs/pstypes.h"

struct net_player;
struct packet_header_info;

// CAMPAIGN_UPDATE sub-codes.
#define MULTI_CAMPAIGN_POOL 0
#define MULTI_CAMPAIGN_DONE 1
#define MULTI_CAMPAIGN_MISSION_RESULTS 2
#define MULTI_CAMPAIGN_MISSION_LIST 3

// The netgame plays the campaign of that file (".cc2"): the campaign flag
// and name; on the server also the campaign loaded with its first mission
// current, the netgame's mission and respawns from it, and the mission list
// sent to every eligible player.
void multi_campaign_start(const char *filename);

// Server: resets the players for a new mission, closes the campaign mission
// just flown and makes the next one current (its name becomes the mission
// to load).
void multi_campaign_next_mission();
// Server, in the debriefing while the campaign has a current mission: 1
// continue (after the last mission back to the host setup, or the
// standalone server's main state), 2 replay, 0 nothing. Continue and replay
// go back to the pre-briefing mission sync.
void multi_campaign_do_debrief(int choice);
// Server: the ship and weapon classes the campaign allows to every eligible
// player (or that the game is no campaign).
void multi_campaign_send_pool();
// Server: the campaign's mission list to that player, or to every eligible
// player when null.
void multi_campaign_send_mission_list(net_player *pl);
// Server: the current mission's index, the next one, its file name and the
// states of its stored goals and events to every eligible player.
void multi_campaign_send_mission_results();

// Handlers of CAMPAIGN_UPDATE (0xA7) and CAMPAIGN_UPDATE_MISSION (0xA8).
void multi_campaign_process_packet(const ubyte *packet, packet_header_info *hinfo);
void multi_campaign_process_update_mission(const ubyte *packet, packet_header_info *hinfo);

#endif
