/*
 * The medals screen.
 */
#ifndef STATS_MEDALS_H
#define STATS_MEDALS_H

#include "globalincs/pstypes.h"
#include "playerman/player.h"

// Opens the medals screen for pl; modal is 1 when a caller runs its own loop.
void medal_screen_init(player *pl, int modal);
// One frame; 0 when a modal caller should end its loop, else 1.
int medal_screen_do_frame();
// Closes the medals screen and frees its bitmaps.
void medal_screen_close();

// Reads "medals.tbl" at start-up.
void medals_parse_table();

#endif
