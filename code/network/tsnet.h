/*
 * The socket layer: the one UDP socket of the game traffic.
 */
#ifndef NETWORK_TSNET_H
#define NETWORK_TSNET_H

#include "globalincs/pstypes.h"

// Starts the socket layer on the port (the protocol is not used); nothing
// while it already runs.
void tsnet_init(int protocol, int port);

// Closes the socket layer (program exit).
void tsnet_shutdown();

// Readiness of networking: 0 ready (or never started), -2 while the layer
// starts, -3 when its start-up failed.
int tsnet_network_status_code();

// 1 when the socket layer started TCP/IP; IPX is never started.
extern int Tsnet_tcp_available;
extern int Tsnet_ipx_available;

// Makes the socket layer use the protocol (1 TCP/IP); 0 when it cannot.
int tsnet_use_protocol(int protocol);

#endif
