// Shared by the timer's source, its tests and the test tools only: no other
// module includes this header.
#ifndef IO_TIMER_INTERNAL_H
#define IO_TIMER_INTERNAL_H

#include "io/timer.h"

// A fake clock: a source returning milliseconds, or null for SDL's tick
// count again.
typedef uint32_t (*timer_ms_source)();
void timer_set_ms_source(timer_ms_source source);

#endif
