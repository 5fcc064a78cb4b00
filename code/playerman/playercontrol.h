/*
 * The player's flight controls and developer keys.
 */
#ifndef PLAYERMAN_PLAYERCONTROL_H
#define PLAYERMAN_PLAYERCONTROL_H

// Set by the cheat code in a single-player game; cleared at every level start.
extern int cheats_enabled;

#endif
