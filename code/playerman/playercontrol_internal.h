// State behind playercontrol.h that only its own sources and their tests
// share: no other module includes this header.
#ifndef PLAYERMAN_PLAYERCONTROL_INTERNAL_H
#define PLAYERMAN_PLAYERCONTROL_INTERNAL_H

#include "playerman/playercontrol.h"

// The actions a key can trigger while the player is alive, and those that
// never travel to the server, in checking order.
#define ACTIONS_ALIVE_COUNT 91
#define ACTIONS_LOCAL_ONLY_COUNT 66
extern const int ACTIONS_ALIVE[ACTIONS_ALIVE_COUNT];
extern const int ACTIONS_LOCAL_ONLY[ACTIONS_LOCAL_ONLY_COUNT];

// 1 while the player's ship flies the alternative physics.
extern int physics_style_alt;

// The external camera's orbit rate; carries over from one mission to the
// next.
extern angles external_camera_rate;
// Factor on the external camera's zoom speed (console "camera_speed"), 1 at start.
extern float camera_speed;

#endif
