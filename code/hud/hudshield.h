/*
 * The shield gauges.
 */
#ifndef HUD_HUDSHIELD_H
#define HUD_HUDSHIELD_H

#include "globalincs/pstypes.h"

struct object;

// Shows a hit on one shield quadrant (-1: the hull).
void hud_shield_quadrant_hit(object *obj, int quadrant);

#define MAX_SHIELD_ICONS 80

// Finds the name (case ignored) among the shield-icon names, appending it
// while fewer than 80 are known, and stores its index in the class's
// shield_icon; a full list leaves the class as it was.
void hud_shield_icon_register(int ship_class, const char *name);

// Mission start, per-frame update and page-in of the shield gauges, and the
// player-shield gauge (12) drawn for the player's object.
void hud_shield_init();
void hud_shield_update();
void hud_shield_draw_player();
void hud_shield_page_in();
// Pages in the shield icon of a ship class; nothing for a class without one.
void hud_shield_icon_page_in(int ship_class);

#endif
