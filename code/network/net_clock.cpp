/*
 * Reads elapsed and calendar time through a replaceable clock object, whose default elapsed time
 * uses a steady clock and so ignores changes of the system's date.
 */
#include "network/net_clock_internal.h"

#include <chrono>

int64_t net_clock::milliseconds()
{
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

time_t net_clock::calendar_seconds()
{
    return time(nullptr);
}

static net_clock Net_real_clock;
static net_clock *Net_clock = &Net_real_clock;

net_clock *net_clock_get()
{
    return Net_clock;
}

void net_clock_set(net_clock *clock)
{
    Net_clock = clock ? clock : &Net_real_clock;
}
