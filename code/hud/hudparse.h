/*
 * HUD gauge layouts per ship class.
 */
#ifndef HUD_HUDPARSE_H
#define HUD_HUDPARSE_H

#include "globalincs/pstypes.h"

// Makes the layout of ship_class current (the default layout when it has none).
void hud_layout_select(int ship_class);

// At program start, after the ship tables: the default gauge layout and
// "hud_gauges.tbl" with its add-on tables.
void hud_gauges_init();

#endif
