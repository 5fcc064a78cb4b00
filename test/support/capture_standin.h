// A capture device for tests, installed behind the device layer's capture
// operations while a ScopedCapture lives (the program itself offers no
// capture). It accepts the formats it is told to, hands out the bytes queued
// in it and counts what it was asked.
#ifndef TEST_SUPPORT_CAPTURE_STANDIN_H
#define TEST_SUPPORT_CAPTURE_STANDIN_H

#include "sound/ds.h"
#include "sound/ds_internal.h"

#include <string>
#include <vector>

namespace testutil {

struct CaptureFormat {
    int rate;
    int bits;
    int channels;
    int seconds;
    bool operator==(const CaptureFormat &o) const
    {
        return rate == o.rate && bits == o.bits && channels == o.channels && seconds == o.seconds;
    }
};

class ScopedCapture {
public:
    ScopedCapture();
    ~ScopedCapture();
    ScopedCapture(const ScopedCapture &) = delete;
    ScopedCapture &operator=(const ScopedCapture &) = delete;

    // What the device offers: create succeeds for these (rate, bits) pairs.
    std::vector<std::pair<int, int>> accepted = {{11025, 8}};
    bool supported = true;
    bool start_works = true;
    // Bytes captured and not yet read; reported by available().
    std::string pending;
    // When set, available() reports this instead of pending's size.
    int report_available = -2;

    // Every create asked for, in order; releases, starts, stops seen.
    std::vector<CaptureFormat> creates;
    int releases = 0;
    int starts = 0;
    int stops = 0;
    bool running = false;
    // The largest max_size a read was given.
    int largest_read = 0;
};

}  // namespace testutil

#endif
