// Module state behind hudets.h, shared by the HUD's sources and its tests
// only: no other module includes this header.
#ifndef HUD_HUDETS_INTERNAL_H
#define HUD_HUDETS_INTERNAL_H

#include "hud/hudets.h"

// For tests and tools: forgets the gauge's animation and language, so that
// the next init loads them again.
void ets_gauge_reset();

#endif
