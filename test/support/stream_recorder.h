// A recording stream layer for the code that plays music through
// Event_music_streams: opens hand out handles from 0 and every call is
// logged; a stream "plays" from its play call until it is stopped or closed.
// Installs itself on construction and puts the stream layer's operations back
// on destruction. One at a time.
#ifndef TEST_SUPPORT_STREAM_RECORDER_H
#define TEST_SUPPORT_STREAM_RECORDER_H

#include <string>
#include <vector>

namespace testutil {

class StreamRecorder {
public:
    struct Call {
        std::string op;  // "open", "play", "stop", "close"
        int handle;
        std::string file;  // open only
        float volume;      // play only
        int flag;          // play: looping; stop: paused; close: fade
    };

    StreamRecorder();
    ~StreamRecorder();
    StreamRecorder(const StreamRecorder &) = delete;
    StreamRecorder &operator=(const StreamRecorder &) = delete;

    const std::vector<Call> &calls() const { return calls_; }
    // The calls of one kind, in order.
    std::vector<Call> of(const std::string &op) const;
    void clear() { calls_.clear(); }
    // Whether handle is playing now.
    bool playing(int handle) const;
    // Makes opens fail (return -1) while set.
    void fail_opens(bool fail) { fail_opens_ = fail; }

private:
    static StreamRecorder *current_;
    static int open(const char *filename, int type);
    static void play(int handle, float volume, int looping);
    static void stop(int handle, int rewind, int paused);
    static void close(int handle, int fade);
    static void close_all(int fade);
    static int is_playing(int handle);
    static int is_paused(int handle);
    static void set_fade_mark(int handle, int sample_count);
    static unsigned int samples_read(int handle);
    static int past_fade_mark(int handle);
    static void set_type_volume(float volume, int type);
    static int is_initialized();

    std::vector<Call> calls_;
    std::vector<int> playing_;  // by handle
    int next_ = 0;
    bool fail_opens_ = false;
};

}  // namespace testutil

#endif
