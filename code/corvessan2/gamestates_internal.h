// State of the game-state dispatchers shared by the game module's sources
// and its tests only.
#ifndef CORVESSAN2_GAMESTATES_INTERNAL_H
#define CORVESSAN2_GAMESTATES_INTERNAL_H

// Handle of the player's warp-out engine sound; -1 when not playing.
extern int warpout_engine_sound;

#endif
