/*
 * A netgame that plays a whole campaign.
 */
#ifndef NETWORK_MULTI_CAMPAIGN_H
#define NETWORK_MULTI_CAMPAIGN_H

// The netgame plays the campaign of that file (".cc2"): the campaign flag
// and name, and on the server the campaign's first mission.
void multi_campaign_start(const char *filename);

struct net_player;
// Closes the campaign mission just flown and makes the next one current.
void multi_campaign_next_mission();
// Server, in the debriefing: 1 continue, 2 replay, 0 nothing.
void multi_campaign_do_debrief(int choice);
// The campaign's ship and weapon pool to every eligible player.
void multi_campaign_send_pool();
// The campaign's mission list to that player, or to every eligible player.
void multi_campaign_send_mission_list(net_player *pl);

#endif
