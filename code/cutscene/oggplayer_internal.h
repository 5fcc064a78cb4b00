// Module state behind oggplayer.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef CUTSCENE_OGGPLAYER_INTERNAL_H
#define CUTSCENE_OGGPLAYER_INTERNAL_H

#include "cutscene/oggplayer.h"

// 1 while the movie may go on; the skip keys clear it, movie_ogg_close sets
// it back to 1.
extern int movie_playing;

#endif
