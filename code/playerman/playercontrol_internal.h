// Key handling state behind playercontrol.h, shared by the module's sources
// and its tests only: no other module includes this header.
#ifndef PLAYERMAN_PLAYERCONTROL_INTERNAL_H
#define PLAYERMAN_PLAYERCONTROL_INTERNAL_H

#include "playerman/playercontrol.h"

// The actions a key can trigger while the player is alive, and those that
// never travel to the server, in checking order.
#define ACTIONS_ALIVE_COUNT 91
#define ACTIONS_LOCAL_ONLY_COUNT 66
extern const int ACTIONS_ALIVE[ACTIONS_ALIVE_COUNT];
extern const int ACTIONS_LOCAL_ONLY[ACTIONS_LOCAL_ONLY_COUNT];

// Set while the server executes a client's action bits.
extern int executing_remote_actions;

#endif
