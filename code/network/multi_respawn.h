/*
 * Respawning in multiplayer games.
 */
#ifndef NETWORK_MULTI_RESPAWN_H
#define NETWORK_MULTI_RESPAWN_H

#include "globalincs/pstypes.h"

// The death popup's "Respawn": respawn (server) or ask to (client).
void multi_respawn_request();

// The death popup's "Observer Mode".
void multi_respawn_request_observer();

struct object;
// Server: the respawn bookkeeping of a ship that died.
void multi_respawn_ship_died(object *ship_obj);

// Builds the respawn points from the player ships and the ships with a
// respawn priority (mission start).
void multi_respawn_build_points();

#endif
