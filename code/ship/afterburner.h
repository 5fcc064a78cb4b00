/*
 * The afterburner of ships: engaging and releasing it, burning and
 * recharging its fuel, and the local player's engage, failure and burn-loop
 * sounds with the re-engage delay.
 *
 * Invariants callers rely on:
 * - PF_AFTERBURNER_ON is set only while the class has an afterburner; the
 *   fuel stays between 0 and the class's "+Aburn Fuel:".
 * - A player's ship engages again only after the control was released
 *   (PF_AFTERBURNER_LATCH) and, for the local player, 1300 ms of real time
 *   after the last engage.
 */
#ifndef SHIP_AFTERBURNER_H
#define SHIP_AFTERBURNER_H

#include "globalincs/pstypes.h"
#include "object/object.h"

// Physics flag bit: the afterburner engaged since the control was last
// released (a player's ship engages again only once it is clear).
#define PF_AFTERBURNER_LATCH 0x100

// The local player's afterburner sound state.
struct afterburner_player_sound {
    int last_engage_ms;    // real-time ms of the last engage, 0 none
    int loop_handle;       // burn loop, -1 none
    float loop_volume;     // 0.5 full
    int fade_stamp;        // end of the loop's fade-out; 1 no fade
    int loop_start_stamp;  // when the loop starts, 0 none
};

// Engages the ship's afterburner when it may and has at least 10 fuel (a
// multiplayer client always engages). Nothing for observers.
void afterburner_start(object *obj);
// Disengages it; key_released tells that the player let go of the control
// (it clears the latch).
void afterburner_stop(object *obj, int key_released);
// The afterburner's per-frame step of a ship object: fuel burn and
// recharge, the player's loop sound.
void afterburner_process(object *obj, float frametime);
// Level start: the player's sound state back to rest.
void afterburner_reset_level();
// Pause or mission end: the player's burn loop stopped and forgotten.
void afterburner_silence();

#endif
