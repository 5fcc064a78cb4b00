// Movie frame pacing on the POSIX clock.

#include "cutscene/moviepace.h"

#include <cerrno>
#include <sys/time.h>
#include <time.h>

// Keeps a movie deadline as seconds plus microseconds and measures it against gettimeofday. A
// player starts a deadline from the current time, then sleeps until it and advances it by a step.
// Advancing counts from the old deadline, not from now, so one late frame does not push back the
// later ones.
static void movie_deadline_normalise(movie_deadline *d)
{
    d->sec += d->usec / 1000000;
    d->usec %= 1000000;
    // % keeps the sign in C++: -300000 becomes 700000 with one second borrowed.
    if (d->usec < 0) {
        d->usec += 1000000;
        d->sec -= 1;
    }
}

int64_t movie_wall_ms()
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    return (int64_t)now.tv_sec * 1000 + now.tv_usec / 1000;
}

void movie_deadline_start(movie_deadline *d, int64_t usec)
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    d->sec = now.tv_sec;
    d->usec = now.tv_usec + usec;
    movie_deadline_normalise(d);
    d->set = true;
}

void movie_deadline_advance(movie_deadline *d, int64_t usec)
{
    d->usec += usec;
    movie_deadline_normalise(d);
}

// Microseconds from now to the deadline (negative when past).
static int64_t movie_deadline_remaining(const movie_deadline *d)
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    // Deadline 10 s 100000 against 9 s 900000 gives 1000000 - 800000 = 200000.
    return (d->sec - now.tv_sec) * 1000000 + (d->usec - now.tv_usec);
}

bool movie_deadline_in_future(const movie_deadline *d)
{
    return movie_deadline_remaining(d) > 0;
}

bool movie_deadline_sleep(const movie_deadline *d)
{
    const int64_t left = movie_deadline_remaining(d);
    if (left <= 0) {
        return true;
    }
    struct timespec want, rest;
    // 2500000 splits into 2 s and 500000000 ns, within the range nanosleep accepts.
    want.tv_sec = (time_t)(left / 1000000);
    want.tv_nsec = (long)(left % 1000000) * 1000;
    if (nanosleep(&want, &rest) == 0) {
        return true;
    }
    if (errno != EINTR) {
        return true;
    }
    want = rest;
    return nanosleep(&want, &rest) == 0;
}

void movie_deadline_clear(movie_deadline *d)
{
    d->sec = 0;
    d->usec = 0;
    d->set = false;
}
