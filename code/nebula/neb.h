/*
 * The full nebula: fog, poofs and the background capture the renderer takes
 * per-vertex fog colours from.
 */
#ifndef NEBULA_NEB_H
#define NEBULA_NEB_H

#include "globalincs/pstypes.h"

// Render mode: 0 none, 1 poofs, 2 model background, 3 lame, 4 HTL.
extern int Neb2_render_mode;

// Selects the nebula's detail record for preset 0 to 3.
void neb2_set_detail_level(int level);

// The fog colour for a vertex at screen position (x, y).
void neb2_get_pixel(int x, int y, int *r, int *g, int *b);

#endif
