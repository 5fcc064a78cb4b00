/*
 * Missile lock: the lock indicator of aspect-seeking secondaries, the lock
 * itself (the target-locked flag of the player's AI record) and its sounds.
 * Works on the local player's record only; screen values are screen pixels.
 */
#ifndef HUD_HUDLOCK_H
#define HUD_HUDLOCK_H

#include "globalincs/pstypes.h"

struct weapon_class_info;

// Game sounds of the lock: the looping locking sound and the locked one.
#define HUD_SND_MISSILE_LOCKING 0
#define HUD_SND_MISSILE_LOCKED 1

// Console switch (defined with the AI's weapon ranges): in a full-nebula
// mission secondaries lock at 80% range.
extern int Nebula_sec_range;

// Level start of the lock state (loads the lock animations once per run).
void missile_lock_level_init();
// Starts the lock over: the lock time becomes scale x the current
// secondary's minimum lock time; the locking sound stops.
void hud_lock_reset(float lock_time_scale);
// Stops the missile-locking sound when it plays.
void missile_lock_stop_locking_sound();
// Level page-in of the lock indicator.
void missile_lock_page_in();
// One frame of the lock against the player's target: lock point, cone and
// range, indicator motion, lock and sounds.
void missile_lock_frame(float frametime);
// Draws the indicator, or the locked animation, in the target's colour.
void missile_lock_draw(float frametime);
// The four turning triangles drawn around (x, y) when the locked animation
// is missing; base-resolution coordinates.
void hud_draw_lock_triangles(int x, int y, float frametime);
// Lock range of a secondary class: "+Lock Range:" for a local subspace
// missile, else min(speed x lifetime, weapon range); x 0.8 in a full nebula
// with Nebula_sec_range on. 0 for null.
float missile_lock_weapon_range(const weapon_class_info *wip);

#endif
