/*
 * Fireballs and warp effects.
 */
#ifndef FIREBALL_FIREBALLS_H
#define FIREBALL_FIREBALLS_H

#include "globalincs/pstypes.h"

// At program end: deletes the object of every fireball when the tables were
// read.
void fireball_close();

// Level end: deletes the object of every fireball.
void fireball_level_close();

// Level start: every fireball slot free (the first call reads the tables).
void fireball_level_init();

// Level page-in of the fireball animations.
void fireball_page_in();

#endif
