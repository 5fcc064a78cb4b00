// Module state behind eventmusic.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef GAMESND_EVENTMUSIC_INTERNAL_H
#define GAMESND_EVENTMUSIC_INTERNAL_H

#include "gamesnd/eventmusic.h"

// Puts the stream layer's operations back after a test installed a stand-in
// in Event_music_streams.
void event_music_use_audio_streams();

extern const pattern_info Pattern_info[MAX_PATTERNS];

// Position of the "$Name:" line that fills each pattern.
extern const int Pattern_line_order[MAX_PATTERNS];
extern float Pattern_num_measures[MAX_SOUNDTRACKS][MAX_PATTERNS];
extern int Pattern_samples_per_measure[MAX_SOUNDTRACKS][MAX_PATTERNS];
extern event_pattern Patterns[MAX_PATTERNS];
extern int Event_music_inited;
extern int Event_music_level_inited;
extern int Event_music_begun;
extern int Current_pattern;
extern int Event_music_start_time;
extern int Victory_played;
extern int Num_enemy_arrivals;
extern int Num_friendly_arrivals;

#endif
