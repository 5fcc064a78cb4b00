/*
 * The millisecond timer over SDL's tick count, and timestamps on the game
 * clock.
 *
 * Timer reads give 0 until timer_init. The timestamp ticker is the game clock
 * in milliseconds: 2 at level start, advanced once per frame by the compressed
 * frame time, always between 2 and 0x3FFFFFFF. A timestamp of 0 means never,
 * 1 means at once; any other value falls due when the ticker reaches it.
 */
#ifndef IO_TIMER_H
#define IO_TIMER_H

#include "globalincs/pstypes.h"

#define TIMESTAMP_WRAP 0x40000000
#define TIMESTAMP_WRAP_STEP 0x3FFFFFFF

// Once: starts SDL's timer, creates the timer mutex and registers timer_close.
void timer_init();
// At exit: clears the ready flag and destroys the mutex.
void timer_close();

// SDL ticks in milliseconds; 0 before timer_init.
int timer_milliseconds();
// SDL ticks as 16.16 seconds (ticks * 65536 / 1000 in 64 bits); 0 before init.
fix timer_fixed_seconds();
// The frame's time as 16.16 seconds: today the same reading as timer_fixed_seconds.
fix timer_fixed_seconds_frame();
// Frame brackets kept for the frame's callers; they do nothing.
void timer_frame_begin();
void timer_frame_end();

// Sets the ticker to 2, as at level start.
void timestamp_reset();
// Adds the frame time (seconds) in whole milliseconds, wrapping at 2^30 to 2.
void timestamp_advance(float frametime);
// Timestamp due delay_ms from now: negative 0 (never), 0 gives 1 (at once);
// a sum past the wrap is wrapped like the ticker, and never below 2.
int timestamp(int delay_ms);
// The ticker itself (milliseconds of game clock since level start, plus 2).
int timestamp_now();
// Milliseconds until stamp falls due, negative once it has; meaningless for
// 0 (never), which callers test with timestamp_is_set first.
int timestamp_until(int stamp);
// True once the ticker has reached stamp; never for 0, at once for 1.
bool timestamp_passed(int stamp);
// False only for 0 (never).
bool timestamp_is_set(int stamp);
// True once duration_ms have passed on the ticker since start (a ticker
// reading); a duration of 0 or less has always passed.
bool timestamp_elapsed_since(int start, int duration_ms);

// Sets the ticker directly (level and network start-up, tests); the caller
// keeps it between 2 and 0x3FFFFFFF.
void timestamp_set_ticker(int ticker);

#endif
