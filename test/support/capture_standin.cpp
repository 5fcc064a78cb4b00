/*
 * Implements the capture operations as plain functions that act on the one living ScopedCapture.
 * Tests set that object's public fields to steer the results and read its counters afterwards.
 * Only one may live at a time, since the constructor takes over the shared pointer and the
 * destructor clears it.
 */
#include "support/capture_standin.h"

#include <algorithm>
#include <cstring>

namespace testutil {

namespace {

ScopedCapture *Current = nullptr;
bool Created = false;

int standin_supported()
{
    return Current->supported ? 1 : 0;
}

int standin_create(int freq, int bits, int nchannels, int nseconds)
{
    Current->creates.push_back({freq, bits, nchannels, nseconds});
    // Only mono matches, whatever the rate and bits; the request is recorded even when refused.
    for (const auto &f : Current->accepted) {
        if (f.first == freq && f.second == bits && nchannels == 1) {
            Created = true;
            return 0;
        }
    }
    return -1;
}

int standin_start()
{
    Current->starts++;
    // Start fails until a create has succeeded, and again after a release.
    if (!Created || !Current->start_works) {
        return -1;
    }
    Current->running = true;
    return 0;
}

int standin_stop()
{
    Current->stops++;
    Current->running = false;
    return 0;
}

int standin_available()
{
    // -2 means no override, which leaves -1 free for a test to report as an error.
    if (Current->report_available != -2) {
        return Current->report_available;
    }
    return (int)Current->pending.size();
}

int standin_read(void *data, int max_size)
{
    Current->largest_read = std::max(Current->largest_read, max_size);
    // With 10 bytes pending and a max_size of 4, this hands out the first 4 and keeps 6 for the
    // next read.
    const int n = std::min(max_size, (int)Current->pending.size());
    memcpy(data, Current->pending.data(), (size_t)n);
    Current->pending.erase(0, (size_t)n);
    return n;
}

void standin_release()
{
    Current->releases++;
    Created = false;
}

const ds_capture_ops Standin_ops = {standin_supported, standin_create, standin_start, standin_stop,
                                    standin_available, standin_read,   standin_release};

}  // namespace

ScopedCapture::ScopedCapture()
{
    Current = this;
    Created = false;
    ds_capture_set_ops(&Standin_ops);
}

ScopedCapture::~ScopedCapture()
{
    ds_capture_set_ops(nullptr);
    Current = nullptr;
    Created = false;
}

}  // namespace testutil
