// The laser switch, shared by its source and its tests only: the "lasers"
// console command is how everyone else turns it.
#ifndef RENDER_3DLASER_INTERNAL_H
#define RENDER_3DLASER_INTERNAL_H

#include "render/3dlaser.h"

// The "lasers" switch: 1 (on) at start.
extern int laser_enabled;

#endif
