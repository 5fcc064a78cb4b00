// Module state behind oggplayer.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef CUTSCENE_OGGPLAYER_INTERNAL_H
#define CUTSCENE_OGGPLAYER_INTERNAL_H

#include "cutscene/oggplayer.h"

// 1 while the movie may go on; the skip keys clear it, movie_ogg_close sets
// it back to 1.
extern int movie_playing;

// Playback figures that tests read.
struct movie_ogg_info {
    int width, height;
    int left, top, right, bottom;
    float u, v;
    int scaled;
    int rectangle;
    int frames_shown;
    int frames_dropped;
    int audio_blocks_queued;
};
// The figures of the movie playing now, or of the last one.
movie_ogg_info movie_ogg_get_info();

#endif
