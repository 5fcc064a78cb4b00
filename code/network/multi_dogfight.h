/*
 * Dogfight scoring and its debriefing screen.
 */
#ifndef NETWORK_MULTI_DOGFIGHT_H
#define NETWORK_MULTI_DOGFIGHT_H

#include "globalincs/pstypes.h"

// Opens the dogfight debriefing (enter function of its state).
void dogfight_debrief_init();
// One frame of the dogfight debriefing.
void dogfight_debrief_do_frame();
// Closes the dogfight debriefing (leave function of its state).
void dogfight_debrief_close();
// In a dogfight game every player's ship (not a standalone server's, not an
// observer's) takes the traitor IFF, so that all players are enemies.
void dogfight_set_player_iffs();

#endif
