// Module state behind 3dclipper.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef RENDER_3DCLIPPER_INTERNAL_H
#define RENDER_3DCLIPPER_INTERNAL_H

#include "render/3dclipper.h"

// Points the pool holds (in use or free).
int clip_pool_size();

#endif
