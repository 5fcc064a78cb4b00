/*
 * The player's controls and developer keys.
 */
#ifndef PLAYERMAN_PLAYER_H
#define PLAYERMAN_PLAYER_H

// Set by the cheat code in a single-player game; cleared at every level start.
extern int cheats_enabled;

#endif
