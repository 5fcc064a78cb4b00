/*
 * Event-driven mission music.
 */
#ifndef GAMESND_EVENTMUSIC_H
#define GAMESND_EVENTMUSIC_H

#include "globalincs/pstypes.h"

// Per-frame step of the pattern machine.
void event_music_do_frame();
// Arms the level's first pattern when the game-play state is entered.
void event_music_level_start();
// Switches to the death pattern.
void event_music_player_death();

#endif
