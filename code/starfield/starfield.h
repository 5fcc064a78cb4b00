/*
 * The mission background: stars, background bitmaps and suns.
 */
#ifndef STARFIELD_STARFIELD_H
#define STARFIELD_STARFIELD_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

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

// The camera jumped: the star tails start anew.
void starfield_camera_cut();
// is_sun 1: suns, else background bitmaps; of_tables 1: the table's size,
// else the number placed in the mission.
int starfield_count(int is_sun, int of_tables);
// Marks the background bitmap or sun of the table entry of that name for
// loading at page-in; nothing when there is none.
void starfield_preload_bitmap(const char *name);
void starfield_preload_sun(const char *name);
// The direction of placed sun index; out unchanged for a bad index.
void starfield_get_sun_direction(int index, vec3d *out);
// 1 when placed sun index exists and makes glare.
int starfield_sun_has_glare(int index);

#endif
