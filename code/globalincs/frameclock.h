/*
 * The frame clock: the time step of the frame being run, the game and
 * mission clocks and the frame counter. The game's frame-time step sets them
 * once per pass of the main loop, before anything simulates; the simulation
 * is handed the step as an argument, and reads these only at its top (the
 * game frame) or for the clocks that have no argument form.
 *
 * Invariants callers rely on:
 * - flFrametime is the frame's step in float seconds, compressed (the game
 *   module keeps its 16.16 form).
 * - flRealframetime is the float step before time compression.
 * - mission_time is 16.16 seconds; game_frame_count grows by one each game
 *   frame.
 * - Everything starts at 0 (static initialisation) until the first step.
 */
#ifndef GLOBALINCS_FRAMECLOCK_H
#define GLOBALINCS_FRAMECLOCK_H

#include "globalincs/pstypes.h"

extern float flFrametime;
extern float flRealframetime;
extern fix mission_time;
extern int game_frame_count;

#endif
