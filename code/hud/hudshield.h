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
// Clears the hit flashes of the player's shield gauge (nonzero) or the
// target's (0).
void hud_shield_hit_state_reset(int player);
// Draws an object's shield icon: the player's (gauge 12) or the target's.
void hud_shield_icon_draw(object *objp);
// Draws the target's mini shield icon with its hull number; x and y -1 for
// the layout's position, offsets moving the hull number.
void hud_shield_mini_draw(object *objp, int x, int y, int x_hull_offset, int y_hull_offset);

#endif
