/*
 * The online tracker steps of the multiplayer screens.
 */
#ifndef NETWORK_MULTI_TRACKER_H
#define NETWORK_MULTI_TRACKER_H

#include "globalincs/pstypes.h"

// The tracker steps of the join screen's enter; only with the tracker on.
void multi_tracker_login_sequence();

// Every network step: the tracker link's upkeep (pings, the server's
// heartbeat, the tracker's messages); only with the tracker on.
void multi_tracker_frame();

#endif
