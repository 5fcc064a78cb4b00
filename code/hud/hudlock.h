/*
 * Missile lock: the lock indicator and its sounds.
 */
#ifndef HUD_HUDLOCK_H
#define HUD_HUDLOCK_H

#include "globalincs/pstypes.h"

// Starts the lock over: the lock time becomes scale x the current
// secondary's minimum lock time; the locking sound stops.
void hud_lock_reset(float lock_time_scale);
// Stops the missile-locking sound when it plays.
void missile_lock_stop_locking_sound();
// Level page-in of the lock indicator.
void missile_lock_page_in();

#endif
