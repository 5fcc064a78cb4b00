/*
 * The reliable transport: ordered, acknowledged, resent messages between
 * two machines over the socket layer's queue 1.
 *
 * A server listens (connections arrive through nw_CheckListenSocket); a
 * client opens one connection with nw_ConnectToServer. Socket ids are 1 to
 * 39; -1 is none. Every operation first runs nw_WorkReliable, which the
 * multiplayer core also runs once per frame.
 *
 * Invariants callers rely on:
 * - Messages (0 to 600 bytes) come out of nw_ReceiveReliable once each, in
 *   the order they were sent, whole.
 * - The peer is matched by address and port; nothing from another sender
 *   reaches a socket.
 */
#ifndef NETWORK_TSNET_RELIABLE_H
#define NETWORK_TSNET_RELIABLE_H

#include "network/tsnet.h"

#define NW_MAX_SOCKETS 40
#define NW_MAX_MESSAGE 600

#define NW_STATUS_FREE 0
#define NW_STATUS_CONNECTED 1
#define NW_STATUS_TIMED_OUT 2
#define NW_STATUS_WAITING 4
#define NW_STATUS_LIMBO 5

// The upkeep: pulls datagrams, answers the handshake, acknowledges and
// stores data, resends, heartbeats and time-outs.
void nw_WorkReliable();

// Opens this machine's connection to a server; blocks for up to 7 s
// waiting for the answer, then 2 s for the handshake. *socket_out is the
// new id (status 5 or 1), or -1 on failure.
void nw_ConnectToServer(int *socket_out, const net_addr *server);

// The id of one newly arrived connection, now connected, with its peer in
// address (may be null); -1 when none waits.
int nw_CheckListenSocket(net_addr *address);

// Sends a message of 0 to 600 bytes. The bytes handed to the operating
// system (11 + length), 0 when the send table is full, -1 for a bad id,
// length, an unconnected socket or a failed first transmission (the message
// stays queued for resending unless refused).
int nw_SendReliable(int socket, const void *data, int length);

// Copies the next message in sequence into buffer (room for 600 bytes).
// Its length, 0 when it has not arrived (or the socket is not connected),
// -1 for a bad id.
int nw_ReceiveReliable(int socket, ubyte *buffer);

// Releases a socket (a close notice goes to the peer).
void nw_CloseSocket(int socket);

// The status (NW_STATUS_), -1 for a bad id.
int nw_SocketStatus(int socket);

// Counts now as a reception on the socket (a pong keeps it alive).
void nw_RefreshReceiveTime(int socket);

// Seconds of silence after which a connection is timed out (the
// "-timeout" option, else 30).
int nw_ReliableTimeout();

// Installs the multiplayer core's test of who may connect: a connection
// request takes a record only when it returns 1 for the sender. Null
// removes it. Either way at most one connecting record per address exists.
void nw_set_connection_check(int (*accepts)(const net_addr *sender));

#endif
