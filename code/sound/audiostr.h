/*
 * Streamed audio.
 */
#ifndef SOUND_AUDIOSTR_H
#define SOUND_AUDIOSTR_H

#include "globalincs/pstypes.h"

// Pauses every playing stream.
void audio_stream_pause_all();
// Resumes every stream paused by a pause.
void audio_stream_unpause_all();

// Sets up streaming (slots, decode buffers, timer); nothing when already set
// up or when the ADPCM decoder is not ready. Called by snd_init.
void audio_stream_init();

// Closes every stream and releases the streaming set-up (game shutdown).
void audio_stream_shutdown();

#endif
