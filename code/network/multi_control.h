/*
 * The control-action relay: a client's one-shot control actions travel to
 * the server as bits (CONTROL_ACTION, 0xA4), the server carries them out
 * for the client's ship and echoes them, and the client carries them out
 * for itself when the echo arrives, so both machines fly the same ship.
 *
 * Invariants callers rely on:
 * - A client sends at most one new set every 350 ms. Each set it sent stays
 *   in its own entry's history until the server's echo of its sequence
 *   number arrives, and is sent again with that number at every later send
 *   step meanwhile; the client runs a set only on its first echo.
 * - The server records every sequence number it ran in the sender's history
 *   (the last NET_PLAYER_CONTROL_HISTORY) and neither runs nor echoes a
 *   number it already holds.
 */
#ifndef NETWORK_MULTI_CONTROL_H
#define NETWORK_MULTI_CONTROL_H

#include "globalincs/pstypes.h"

struct net_player;

// Bytes of CONTROL_ACTION: type, sequence number, four action words.
#define CONTROL_ACTION_PACKET_SIZE 21
// The least wait between two sends, and how far ahead a send stamp may lie
// before it counts as left over from an earlier clock and stops blocking.
#define CONTROL_SEND_INTERVAL_MS 350
#define CONTROL_STALE_STAMP_MS 800

// Runs every action whose bit is set, for the local player (local non-zero)
// or for pl's ship, with the from-the-network mark raised; clears the bits
// of the actions that ran, so those left are the ones that failed.
void multi_apply_control_actions(net_player *pl, uint bits[4], int local);
// 1 when the sequence number is in pl's history (null or empty: 0); with
// remove, the entry found is taken out and those behind it move down.
int multi_control_history_find(net_player *pl, int sequence, int remove);
// Builds CONTROL_ACTION and queues it on pl's buffers: reliably on the
// server of a multiplayer game, otherwise unreliably.
void multi_send_control_packet(net_player *pl, const uint bits[4], int sequence);
// The relay's per-level reset: sequence counter, pending bits, send stamp.
void multi_control_level_init();
// Drops the actions gathered but not yet sent (the local ship they were
// meant for is gone).
void multi_control_clear_pending();

#endif
