/*
 * The orb radar: contacts drawn in a small 3-D scene inside the radar
 * gauge's rectangle, around a wire sphere of three rings. It shares the blip
 * pool, lists, kinds, colours, visibility, distortion, static and range rules
 * of the flat radar (radar.h); only the placement and drawing differ.
 *
 * Invariants callers rely on:
 * - A blip's orb position lies 0.75 to 1.25 from the orb centre in the
 *   contact's direction from the player.
 * - The orb draws inside a 3-D frame of its own and leaves the HUD's 3-D view
 *   state and clip as it found them.
 */
#ifndef RADAR_RADARORB_H
#define RADAR_RADARORB_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct radar_mode_functions;

#define ORB_RING_POINTS 25

// Fills Orb_rings.
void radar_orb_build_rings();
// The sphere radius of a contact drawn at point with the blip size of
// resolution res: max(size, sqrt(8 x distance from the eye)), over 100 for
// the target's size and over 300 otherwise.
float radar_orb_contact_radius(const vec3d *point, int size, int res);
// The static cone of a blip: its angle in degrees and the scale of its
// drawn position, for a blip at length len, under EMP of intensity
// emp_intensity when emp is non-zero (random draws as the orb makes them).
void radar_orb_static_cone(float len, int emp, float emp_intensity, float *angle_deg, float *scale);
// The flicker cone: 10 degrees at the blip's length, or on odd draws a random
// wider cone and rescaled length.
void radar_orb_flicker_cone(float len, float *angle_deg, float *scale);

// The orb's operations, installed by radar_setup.
void radar_fill_orb_functions(radar_mode_functions *funcs);

#endif
