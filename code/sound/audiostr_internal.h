// Module state behind audiostr.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef SOUND_AUDIOSTR_INTERNAL_H
#define SOUND_AUDIOSTR_INTERNAL_H

#include "sound/audiostr.h"

extern audio_stream_slot Audio_streams[MAX_AUDIO_STREAMS];

// One mutex per slot, alive for the whole run. Readers of a slot's fields
// outside this module (tests) take it too.
extern std::mutex Audio_stream_slot_mutex[MAX_AUDIO_STREAMS];

// Guards the timer thread's decode buffers; exists while streaming is set up.
extern SDL_mutex *Audio_stream_decode_mutex;

#endif
