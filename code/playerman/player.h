/*
 * The player records: one per possible participant, and the local player.
 *
 * Only the fields the game loop touches are laid out so far; the rest of the
 * record arrives with the pilot code.
 */
#ifndef PLAYERMAN_PLAYER_H
#define PLAYERMAN_PLAYER_H

#include "globalincs/pstypes.h"

#define MAX_PLAYERS 12

#define PLAYER_FLAG_AUTO_TARGET 0x4

struct player {
    ubyte main_hall;      // main hall the pilot is in
    int flags;            // PLAYER_FLAG_ bits
    uint buttons[4];      // control action n triggered this frame: bit n
    int control_mode;     // warp-out stage: 0 none, 1 started, 2 effect started, 3 through it
    int saved_view_mode;  // view mode kept across a warp-out
};

extern player Players[MAX_PLAYERS];
// The local player; null until player_init.
extern player *Player;

// Makes record 0 the current player (Player is never null afterwards).
void player_init();

#endif
