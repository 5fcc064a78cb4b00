/*
 * Collision pairs of objects.
 */
#ifndef OBJECT_OBJCOLLIDE_H
#define OBJECT_OBJCOLLIDE_H

#include "globalincs/pstypes.h"

// Frees the collision-pair pool and sets its size to 0 (program shutdown).
void obj_pairs_free();

#endif
