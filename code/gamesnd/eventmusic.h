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

// Reads "music.tbl" and its add-on tables once at program start.
void event_music_init();

// Marks the music tables as not read (shutdown).
void event_music_close();

// Closes the pattern streams and resets the event-music state.
void event_music_level_close();

// Opens the streams of a soundtrack (-1: the mission's own).
void event_music_level_init(int soundtrack = -1);

// Back to the normal pattern after a respawn.
void event_music_player_respawn();

// Ends the pattern when the player becomes an observer.
void event_music_player_respawn_as_observer();

#endif
