// Module state behind shipfx.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef SHIP_SHIPFX_INTERNAL_H
#define SHIP_SHIPFX_INTERNAL_H

#include "ship/shipfx.h"

// The game-clock stamp of the ship's next wash measurement.
int shipfx_wash_check_stamp(const ship *shipp);

#endif
