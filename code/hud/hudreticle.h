/*
 * The reticle gauges: the top, left and right arcs and the centre, the
 * throttle and speed inside the left arc, the two threat pieces of the top
 * arc (an unguided weapon about to hit, a missile lock with its warning
 * sound and "Launch"), and the marker of the selected nav point. Also keeps
 * the player record's threat flags.
 *
 * Positions are base coordinates of the current resolution (640 x 480 or
 * 1024 x 768); an animation that failed to load is skipped, never drawn.
 */
#ifndef HUD_HUDRETICLE_H
#define HUD_HUDRETICLE_H

#include "globalincs/pstypes.h"

struct player;

// player.threat_flags bits.
#define THREAT_DUMBFIRE 0x1     // an unguided weapon is about to hit the ship
#define THREAT_ATTEMPT_LOCK 0x2 // a ship is acquiring a missile lock on it
#define THREAT_LOCK 0x4         // a homing weapon is homing on it

// Game sound of a lock being acquired on the player.
#define RETICLE_SND_THREAT_FLASH 54

// Mission start: threat flash state and the local player's threat flags;
// the six animations load once per run.
void hud_reticle_init();
// Per frame (and on the server per player): the dumbfire threat held
// 1000 ms after last seen, the lock threat asked every 500 ms.
void hud_reticle_update_threats(player *pl);
// Level page-in of the reticle's animations.
void hud_reticle_page_in();
// Draws the arcs, threat pieces, throttle and centre (HUD 2-D pass).
void hud_reticle_draw();
// Draws the selected nav point's brackets, name and distance, or its
// off-screen indicator.
void hud_draw_nav_marker();

// Throttle geometry of the current resolution. The y of the throttle-setting
// line for a wanted speed out of max (at the top of the afterburner range
// while the afterburner is on); false when max is 0 or less.
bool hud_throttle_line_y(float desired, float max, int afterburner_on, int *y);
// The y of the speed bar's top for a current speed out of max, rising into
// the afterburner range up to ab_max (no range when ab_max <= max); false
// when max is 0 or less.
bool hud_throttle_bar_y(float current, float max, float ab_max, int *y);
// Where the speed number of a bar at y goes, for a text of w x h pixels:
// left of the arc at that height.
void hud_throttle_speed_text_pos(int y, int w, int h, int *x, int *text_y);
// The nav marker's half-size at a distance.
int hud_nav_marker_half_size(float dist);

#endif
