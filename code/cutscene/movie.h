/*
 * Full-screen movie playback: the one entry point for the start-up movie,
 * campaign movies and the cutscene viewer. It finds the file by base name,
 * picks the player by the extension found (Ogg Theora or MVE), prepares the
 * screen and the menu music, plays and restores what it changed.
 */
#ifndef CUTSCENE_MOVIE_H
#define CUTSCENE_MOVIE_H

#include "globalincs/pstypes.h"

// Extensions movie_find_file tries, in order; its result indexes them.
#define MOVIE_EXT_OGG 0
#define MOVIE_EXT_MVE 1
#define MOVIE_EXT_AVI 2
#define MOVIE_EXT_MPG 3

// Finds a movie by name (cut at its first "."): the index of the extension
// found, with the path written to path (at most 254 characters and a zero),
// or -1 when nothing is found, the path buffer is null, or the file found is
// an ".avi" or ".mpg" inside a pack file.
int movie_find_file(const char *name, char *path);

// Plays a movie full screen by name (with or without an extension). True
// when it was shown (to its end or skipped), and for a loose ".avi" or
// ".mpg" file, which is accepted without being shown; false when movies are
// off, on a standalone server, when no file is found or it cannot be
// opened. In campaign mode the movie is marked viewable first, whatever
// follows.
bool movie_play(const char *name);
// Plays name1, then name2 (always tried); true only when both were.
bool movie_play_two(const char *name1, const char *name2);

#endif
