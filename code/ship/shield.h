/*
 * Shield hit effects: impact points turned into shield flashes.
 */
#ifndef SHIP_SHIELD_H
#define SHIP_SHIELD_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

// Level start: frees every shield hit and loads the hit animations.
void shield_hit_level_init();

// Pages in the shield hit animations.
void shield_hit_page_in();

// After drawing: this frame's impact points become shield hits.
void shield_hit_process_points();

// Draws every live shield hit (after all objects).
void shield_hits_render_all();

// The shield quadrant 0..3 of a point in the object's frame (negative none).
int shield_point_quadrant(const vec3d *local_point);

// Queues one impact point for drawing this frame.
void shield_hit_add_point(int objnum, int shield_tri, const vec3d *model_point);

// Start of each game-play frame: this frame's impact points are forgotten.
void shield_hit_frame_start();

#endif
