/*
 * Physics of moving objects, and the roll of the watched viewer.
 */
#ifndef PHYSICS_PHYSICS_H
#define PHYSICS_PHYSICS_H

#include "globalincs/pstypes.h"

// Roll angle of the viewer, radians in [0, 2 pi); screen-facing rotated
// bitmaps add it so they turn with the view.
extern float physics_viewer_roll;

#endif
