/*
 * Dogfight scoring and its debriefing screen.
 */
#ifndef NETWORK_MULTI_DOGFIGHT_H
#define NETWORK_MULTI_DOGFIGHT_H

#include "globalincs/pstypes.h"

struct net_player;
struct object;

// In a dogfight game: one more kill by the killer of the player whose ship
// the victim is. A self kill, and a victim that is no connected player's
// ship, count nothing.
void dogfight_record_kill(net_player *killer, object *victim);

// Opens the dogfight debriefing (enter function of its state).
void dogfight_debrief_init();
// One frame of the dogfight debriefing.
void dogfight_debrief_do_frame();
// Closes the dogfight debriefing (leave function of its state).
void dogfight_debrief_close();
// Draws the kill matrix of the players listed when the screen opened.
void dogfight_debrief_render_matrix();
// In a dogfight game every player's ship (not a standalone server's, not an
// observer's) takes the traitor IFF, so that all players are enemies.
void dogfight_set_player_iffs();

#endif
