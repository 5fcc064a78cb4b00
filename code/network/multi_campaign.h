/*
 * A netgame that plays a whole campaign.
 */
#ifndef NETWORK_MULTI_CAMPAIGN_H
#define NETWORK_MULTI_CAMPAIGN_H

// The netgame plays the campaign of that file (".cc2"): the campaign flag
// and name, and on the server the campaign's first mission.
void multi_campaign_start(const char *filename);

#endif
