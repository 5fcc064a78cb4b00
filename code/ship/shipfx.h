/*
 * Ship effects: warp-in and warp-out.
 */
#ifndef SHIP_SHIPFX_H
#define SHIP_SHIPFX_H

#include "globalincs/pstypes.h"
#include "object/object.h"

// Starts the warp-out of a ship object.
void shipfx_start_warp_out(object *objp);

#endif
