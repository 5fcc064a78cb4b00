/*
 * The target monitor.
 */
#ifndef HUD_HUDTARGETBOX_H
#define HUD_HUDTARGETBOX_H

#include "globalincs/pstypes.h"

// Flips the target monitor between its model view and its wireframe view.
void hud_targetbox_toggle_wireframe();

#endif
