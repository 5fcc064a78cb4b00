/*
 * What the mission-log status operator families share: the not-yet-arrived
 * test and the age tests of logged facts.
 *
 * Invariants:
 * - Times are mission times in 16.16 fixed point; a delay is whole seconds
 *   from a formula, clamped to the 16-bit second range so that its 16.16
 *   form fits 32 bits. Every comparison is made in 64 bits.
 * - The not-yet-arrived test is defined once, with the previous-mission and
 *   docking operators; the other status families call it.
 */
#ifndef PARSE_SEXP_STATUS_H
#define PARSE_SEXP_STATUS_H

#include "globalincs/pstypes.h"

#include <cstdint>

// 1 when the named ship still waits on the arrival list, or when a wing of
// that name has waves and either none of its ships has arrived yet or its
// arrival was written off; else 0 (also for a null name or one that matches
// nothing).
int sexp_name_not_arrived(const char *name);

// Seconds read from a formula, limited to what fits 16.16 in 32 bits.
inline int sexp_clamp_delay_seconds(int seconds)
{
    return seconds < -32768 ? -32768 : seconds > 32767 ? 32767 : seconds;
}

// 1 when mission_time minus since is at least the delay in seconds (16.16
// comparison, the delay clamped).
int sexp_delay_elapsed(fix since, int seconds);

// Whole seconds from since to mission_time, rounded toward minus infinity.
int64_t sexp_whole_seconds_since(fix since);

#endif
