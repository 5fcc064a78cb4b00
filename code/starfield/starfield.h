/*
 * The mission background: stars, background bitmaps and suns.
 */
#ifndef STARFIELD_STARFIELD_H
#define STARFIELD_STARFIELD_H

#include "globalincs/pstypes.h"

// At program start: "stars.tbl" and every "*-str.tbm".
void starfield_init();

// At program end: clears the placed bitmaps and suns.
void starfield_shutdown();

// Draws the mission background in order.
void starfield_draw(int show_stars, int show_suns, int show_nebulas, int show_subspace, int env);

// Level start, before the mission is read (clear_backgrounds 1).
void starfield_level_clear(int clear_backgrounds);

// Level page-in of the background.
void starfield_page_in();

// After the mission is read: background set-up.
void starfield_post_level_init();

#endif
