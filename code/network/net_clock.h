/*
 * The network clock: the one time source of the transport and the
 * multiplayer log.
 *
 * Three readings of the same clock: float seconds since the program started
 * (the reliable layer's times), 64-bit milliseconds for everything kept
 * over long runs (a 32-bit 16.16 value overflows after about nine hours),
 * and calendar seconds for the periodic work and the log's up-time line.
 */
#ifndef NETWORK_NET_CLOCK_H
#define NETWORK_NET_CLOCK_H

#include <cstdint>
#include <ctime>

class net_clock {
public:
    virtual ~net_clock() = default;
    // Milliseconds since the first reading of this clock; never decreases.
    virtual int64_t milliseconds();
    // Calendar seconds (time()).
    virtual time_t calendar_seconds();
    float seconds() { return (float)milliseconds() / 1000.0f; }
};

// The clock the log and new endpoints read; never null (a test may put one
// of its own in place, net_clock_internal.h).
net_clock *net_clock_get();

#endif
