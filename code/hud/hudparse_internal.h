// Module state behind hudparse.h, shared by the HUD's sources and its tests
// only: no other module includes this header.
#ifndef HUD_HUDPARSE_INTERNAL_H
#define HUD_HUDPARSE_INTERNAL_H

#include "hud/hudparse.h"

// The gauge definition rows: the built-in ones first, then those the tables
// added.
extern hud_gauge_def Hud_gauge_defs[HUD_MAX_GAUGE_DEFS];
extern int Hud_gauge_def_count;

extern hud_gauge_layout Default_hud_layout;
extern hud_gauge_layout Ship_hud_layouts[];  // one per ship class

#endif
