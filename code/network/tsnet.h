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

#endif
