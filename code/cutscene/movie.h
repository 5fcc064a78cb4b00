/*
 * Full-screen movie playback.
 */
#ifndef CUTSCENE_MOVIE_H
#define CUTSCENE_MOVIE_H

#include "globalincs/pstypes.h"

// Plays a movie full screen by name (with or without an extension). True
// when it was shown; false when movies are off, on a standalone server or
// when no file is found.
bool movie_play(const char *name);

#endif
