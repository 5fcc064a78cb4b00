/*
 * The reticle and its threat warnings.
 */
#ifndef HUD_HUDRETICLE_H
#define HUD_HUDRETICLE_H

#include "globalincs/pstypes.h"

struct player;
// Mission start of the reticle.
void hud_reticle_init();
// Per-frame update of the reticle for a player record.
void hud_reticle_update(player *pl);
// Draws the reticle (HUD 2-D pass).
void hud_reticle_draw();
// The reticle's step in the off-screen pass of the late 3-D pass.
void hud_reticle_3d_step();
// Level page-in of the reticle's animations.
void hud_reticle_page_in();

#endif
