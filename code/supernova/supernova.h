/*
 * The supernova countdown of a mission: its state, written only by the
 * supernova itself, and the queries every other module reads it through;
 * the countdown with its warnings, the fire streaming off the player's ship,
 * the shaking outside camera of the last five seconds and the death popup
 * (or the end of the campaign) one second after zero.
 *
 * Invariants callers rely on:
 * - After a level start (supernova_level_init) the state is 0, the time left
 *   -1 and the fraction -1, until a supernova starts.
 * - Once started, the state only moves forward until the next level start
 *   or a new start.
 */
#ifndef SUPERNOVA_SUPERNOVA_H
#define SUPERNOVA_SUPERNOVA_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

// Stages of Supernova_stage.
#define SUPERNOVA_STAGE_COUNTING 0
#define SUPERNOVA_STAGE_TIME_UP 1   // the player's end is one second away
#define SUPERNOVA_STAGE_FINISHED 2  // death popup or end of campaign issued

// States reported by supernova_get_state.
#define SUPERNOVA_NONE 0
#define SUPERNOVA_STARTED 1   // at least 5 s left
#define SUPERNOVA_CLOSE 2     // under 5 s, at least 3 s
#define SUPERNOVA_HIT 3       // under 3 s, more than 0
#define SUPERNOVA_TOAST 4     // stage 1
#define SUPERNOVA_POPUP 5     // stage 2

// The end sequence's view of the countdown: 0 none (reset at every level), 1
// counting with 5 s or more left, 2 from the last five seconds on.
extern int Supernova_status;

// 0 to 5, see the SUPERNOVA_ states.
int supernova_get_state();
// Seconds left (-1 when there is no supernova).
float supernova_time_left();
// The part of the countdown that has passed: -1 without a supernova, else
// (total - left) / total, which passes 1 after zero.
float supernova_fraction();

// Game sounds of the two warnings.
#define SUPERNOVA_SND_WARNING_15 173
#define SUPERNOVA_SND_WARNING_5 174

// Level start: no supernova, both warnings cleared.
void supernova_level_init();

// Starts (or restarts) a countdown of seconds. Silently refused below 5 s, in
// multiplayer, or unless the mission's background has exactly one sun.
void supernova_start(int seconds);

// Every simulation frame: the countdown, warnings, fire bursts and the end.
void supernova_process(float frametime);

// True when the supernova camera takes the view (5 s or less left).
bool supernova_camera_cut();
// The supernova camera's eye while supernova_camera_cut is true.
void supernova_get_eye(vec3d *eye_pos, matrix *eye_orient);

#endif
