/*
 * The escort list gauge.
 */
#ifndef HUD_HUDESCORT_H
#define HUD_HUDESCORT_H

#include "globalincs/pstypes.h"

// Rebuilds the escort list from every flagged ship by priority.
void hud_escort_rebuild(int show);

#endif
