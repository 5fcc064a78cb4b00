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
// Unsets the upkeep's ping and heartbeat timers, so that the next frame
// sends both at once (entering multiplayer; a new tracker link does the same).
void multi_tracker_reset_timers();

// After a multiplayer mission: stores the local pilot's statistics with the
// tracker when the game counts for it and tells the player in chat lines
// what became of them (Tracker_stats_stored follows); the pilot's record is
// fetched again after any store.
void multi_tracker_store_stats();

// The validity mark of a multiplayer mission on the create game screen: 0
// when "mvalid.cfg" lists the file (".cv2" added when missing) as valid, 1
// otherwise (also with the tracker off or without the file).
int multi_mission_validity(const char *filename);

#endif
