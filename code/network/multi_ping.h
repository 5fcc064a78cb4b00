/*
 * Pings of the net players.
 */
#ifndef NETWORK_MULTI_PING_H
#define NETWORK_MULTI_PING_H

#include "globalincs/pstypes.h"

#define MAX_PING_SAMPLES 10

// The round trips to one peer: the last ten samples and their average.
struct ping_struct {
    float ping_start = -1.0f;  // seconds; -1 when no ping was sent yet
    float ping_times[MAX_PING_SAMPLES] = {};  // seconds
    int num_pings = 0;
    int ping_add = 0;          // index of the next sample
    int ping_avg = -1;         // milliseconds; -1 until the first pong
};

// Resets the ping records of all 12 net players.
void multi_ping_reset_all();

// Sends a ping to the server and every other connected player.
void multi_ping_all();

#endif
