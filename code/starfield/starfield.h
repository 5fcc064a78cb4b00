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

#endif
