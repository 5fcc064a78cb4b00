// Module state behind hudescort.h, shared by the HUD's sources and its tests
// only: no other module includes this header.
#ifndef HUD_HUDESCORT_INTERNAL_H
#define HUD_HUDESCORT_INTERNAL_H

#include "hud/hudescort.h"

extern escort_info Escort_ships[MAX_COMPLETE_ESCORT_LIST];
extern int Num_escort_ships;
// The list's maximum (layout's "$Max Escort Ships:", default 3, at most 20).
extern int Max_escort_ships;

#endif
