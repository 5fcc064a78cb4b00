/*
 * Stands in for the audio stream layer with functions that log calls and make no sound. They are
 * static and take no object, so they reach the live recorder through current_, which the
 * constructor sets and the destructor clears. A handle doubles as an index into playing_, whose
 * flags play, stop and close write and playing() reads.
 */
#include "support/stream_recorder.h"

#include "gamesnd/eventmusic.h"
#include "gamesnd/eventmusic_internal.h"

namespace testutil {

StreamRecorder *StreamRecorder::current_ = nullptr;

StreamRecorder::StreamRecorder()
{
    current_ = this;
    // Entries go by position, and some share a signature (is_playing, is_paused, past_fade_mark),
    // so swapping those would still compile.
    Event_music_streams = {open,          play,          stop,           close,           close_all,
                           is_playing,    is_paused,     set_fade_mark,  samples_read,    past_fade_mark,
                           set_type_volume, is_initialized};
}

StreamRecorder::~StreamRecorder()
{
    // The table is restored before current_ is cleared, because the functions here use current_
    // without a null check.
    event_music_use_audio_streams();
    current_ = nullptr;
}

std::vector<StreamRecorder::Call> StreamRecorder::of(const std::string &op) const
{
    std::vector<Call> out;
    for (const Call &c : calls_) {
        if (c.op == op) {
            out.push_back(c);
        }
    }
    return out;
}

bool StreamRecorder::playing(int handle) const
{
    // The range check comes before the indexing, so the -1 of a failed open simply counts as not
    // playing.
    return handle >= 0 && handle < (int)playing_.size() && playing_[(size_t)handle];
}

int StreamRecorder::open(const char *filename, int type)
{
    (void)type;
    // A failed open is logged but uses up no handle: success, failure, success gives 0, -1, 1.
    if (current_->fail_opens_) {
        current_->calls_.push_back({"open", -1, filename ? filename : "", 0.0f, 0});
        return -1;
    }
    const int h = current_->next_++;
    // One flag is added per handle given out, which keeps the size of playing_ equal to next_.
    current_->playing_.push_back(0);
    current_->calls_.push_back({"open", h, filename ? filename : "", 0.0f, 0});
    return h;
}

void StreamRecorder::play(int handle, float volume, int looping)
{
    current_->calls_.push_back({"play", handle, "", volume, looping});
    if (handle >= 0 && handle < (int)current_->playing_.size()) {
        current_->playing_[(size_t)handle] = 1;
    }
}

void StreamRecorder::stop(int handle, int rewind, int paused)
{
    (void)rewind;
    // A pause clears the playing flag just as a full stop does; only the logged flag tells them
    // apart.
    current_->calls_.push_back({"stop", handle, "", 0.0f, paused});
    if (handle >= 0 && handle < (int)current_->playing_.size()) {
        current_->playing_[(size_t)handle] = 0;
    }
}

void StreamRecorder::close(int handle, int fade)
{
    current_->calls_.push_back({"close", handle, "", 0.0f, fade});
    if (handle >= 0 && handle < (int)current_->playing_.size()) {
        current_->playing_[(size_t)handle] = 0;
    }
}

void StreamRecorder::close_all(int fade)
{
    current_->calls_.push_back({"close_all", -1, "", 0.0f, fade});
}

int StreamRecorder::is_playing(int handle)
{
    return current_->playing(handle) ? 1 : 0;
}

int StreamRecorder::is_paused(int handle)
{
    (void)handle;
    return 0;
}

void StreamRecorder::set_fade_mark(int handle, int sample_count)
{
    (void)handle;
    (void)sample_count;
}

unsigned int StreamRecorder::samples_read(int handle)
{
    (void)handle;
    return 0;
}

int StreamRecorder::past_fade_mark(int handle)
{
    (void)handle;
    return 0;
}

void StreamRecorder::set_type_volume(float volume, int type)
{
    (void)volume;
    (void)type;
}

int StreamRecorder::is_initialized()
{
    return 1;
}

}  // namespace testutil
