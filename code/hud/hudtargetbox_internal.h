// Module state behind hudtargetbox.h, shared by the HUD's sources and its
// tests only: no other module includes this header.
#ifndef HUD_HUDTARGETBOX_INTERNAL_H
#define HUD_HUDTARGETBOX_INTERNAL_H

#include "hud/hudtargetbox.h"

// 1 while the monitor shows its models as wireframes.
// For tests and tools: a read-out of module state.
int hud_targetbox_wireframe();

#endif
