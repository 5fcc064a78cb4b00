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

// Closes every stream and releases the streaming set-up (game shutdown).
void audio_stream_shutdown();

#endif
