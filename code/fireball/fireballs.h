/*
 * Fireballs and warp effects.
 */
#ifndef FIREBALL_FIREBALLS_H
#define FIREBALL_FIREBALLS_H

#include "globalincs/pstypes.h"

// At program end: deletes the object of every fireball when the tables were
// read.
void fireball_close();

#endif
