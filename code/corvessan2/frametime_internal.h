// The frame clock's own state, shared by the game module's sources and its
// tests only (and the harnesses that step the clock by a fixed time).
#ifndef CORVESSAN2_FRAMETIME_INTERNAL_H
#define CORVESSAN2_FRAMETIME_INTERNAL_H

#include "globalincs/pstypes.h"

// This frame's step in 16.16 seconds, compressed (flFrametime is f2fl of it).
extern fix frametime_fix;
// Game time in 16.16 seconds (game_get_total_time).
extern fix game_total_time;
// Timer reading at the end of the last frame; 0 none.
extern fix last_frame_time;
extern fix time_compression_target;
extern fix time_compression_rate;  // change per second; 0 = no ramp
// While the clock is stopped: the part of the frame that had run when it
// stopped, and the timestamp it stopped at (-1 while the clock runs).
extern fix paused_elapsed;
extern int paused_ticker;
// A standalone server's own frame rate; 0 leaves it to the frame-rate cap.
extern int standalone_framerate;

// For tests and tools: how the frame cap waits; null restores the busy wait.
// A test puts a wait here that advances its millisecond source.
typedef void (*game_frame_wait_fn)(unsigned int ms);
void game_set_frame_wait(game_frame_wait_fn wait);

#endif
