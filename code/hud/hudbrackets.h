/*
 * Brackets around objects on the HUD: corner brackets with the distance,
 * attacker ticks and target information beside them, and square or diamond
 * brackets around the targeted subsystem. Everything draws in the current
 * colour; the callers choose it.
 */
#ifndef HUD_HUDBRACKETS_H
#define HUD_HUDBRACKETS_H

#include "globalincs/pstypes.h"

// Four corner brackets, each a quarter of the rectangle's width and height
// long; with resize (or while a render target is active) the corners are
// base-resolution coordinates. A pair that cannot reach the screen is not
// drawn.
void hud_draw_corner_brackets(int x1, int y1, int x2, int y2, int resize);
// The distance right-aligned at (x, y); nothing for a point off the clip
// rectangle.
void hud_draw_bracket_distance(int x, int y, float distance);
// Brackets of one object from its screen rectangle (screen pixels), widened
// by the corrections on each side; distance <= 0 shows none; objnum -1
// shows neither attacker ticks nor target information.
void hud_draw_target_brackets(int x1, int y1, int x2, int y2, int w_correction, int h_correction, float distance,
                              int objnum);
// Square corner brackets of lines, one or two (thick) pixels wide.
void hud_draw_square_brackets(int x1, int y1, int x2, int y2, int thick);
// Diamond brackets with a centre cross; flag is not used.
void hud_draw_diamond_brackets(int x1, int y1, int x2, int y2, int flag);
// Brackets of the player's targeted subsystem: square when it is in line of
// sight, a diamond when hidden.
void hud_draw_subsys_brackets();

struct object;
struct vertex;
// Target brackets around an object on screen, from its projected vertex.
void hud_show_object_brackets(object *objp, vertex *projected);

#endif
