/*
 * Pings of the net players: the round-trip record kept per peer and the
 * one-byte ping and pong packets, sent straight through the socket layer.
 *
 * Invariants callers rely on:
 * - Times are milliseconds of the network clock (64-bit), so a record
 *   stays right however long the program runs.
 * - ping_avg is whole milliseconds, -1 until the first pong.
 */
#ifndef NETWORK_MULTI_PING_H
#define NETWORK_MULTI_PING_H

#include "globalincs/pstypes.h"
#include "network/tsnet.h"

#include <cstdint>

#define MAX_PING_SAMPLES 10

// The round trips to one peer: the last ten samples and their average.
struct ping_struct {
    int64_t ping_start_ms = -1;               // network clock; -1 when no ping was sent yet
    int ping_times_ms[MAX_PING_SAMPLES] = {};  // round trips
    int num_pings = 0;                         // samples stored, at most 10
    // The slot of the next sample while fewer than 10 are stored, 10 right
    // after the tenth, then the slot of the last sample written.
    int ping_add = 0;
    int ping_avg = -1;                         // milliseconds; -1 until the first pong
};

// A fresh record: no ping outstanding, no samples, no average. Null does
// nothing.
void multi_ping_record_init(ping_struct *ps);

// Resets the ping records of all 12 net players.
void multi_ping_reset_all();

// Records one pong: the time since the record's ping start becomes a sample
// (the oldest is overwritten once ten are stored). The new average in
// milliseconds; with no ping outstanding (or null) nothing changes and the
// old average (-1 none) comes back.
int multi_ping_record_pong(ping_struct *ps);

// Sends the ping packet to the address (null: nothing).
void multi_send_ping(const net_addr *addr);

// Pings every connected net player other than the local one, marking each
// record's start time. Nothing without a local net player.
void multi_ping_all();

#endif
