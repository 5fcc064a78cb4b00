/*
 * Wall-clock pacing shared by the movie players: a deadline in seconds and
 * microseconds of gettimeofday, moved on by whole microseconds, and a sleep
 * until it with nanosleep.
 */
#ifndef CUTSCENE_MOVIEPACE_H
#define CUTSCENE_MOVIEPACE_H

#include <cstdint>

struct movie_deadline {
    int64_t sec;
    int64_t usec;  // 0 .. 999999 once normalised
    bool set;
};

// The wall clock in milliseconds (seconds x 1000 + microseconds / 1000).
int64_t movie_wall_ms();
// deadline = now + usec microseconds; marks it set.
void movie_deadline_start(movie_deadline *d, int64_t usec);
// Moves the deadline on by usec microseconds, whole seconds carried.
void movie_deadline_advance(movie_deadline *d, int64_t usec);
// True when the deadline lies after the wall clock now.
bool movie_deadline_in_future(const movie_deadline *d);
// Sleeps until the deadline. A sleep cut short by a signal sleeps the time
// left once more; false when that is cut short too.
bool movie_deadline_sleep(const movie_deadline *d);
// Forgets the deadline (zeroed, not set).
void movie_deadline_clear(movie_deadline *d);

#endif
