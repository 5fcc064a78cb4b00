/*
 * Real-time voice: the audio end of multiplayer voice chat. Recording takes
 * the microphone through the device layer's capture operations, turns each
 * captured block into 8-bit unsigned mono at 11025 Hz (128 is silence) and
 * compresses it with the voice codec; playback decompresses received blocks
 * and plays them in a single playback slot at the voice volume.
 *
 * Invariants callers rely on:
 * - The device layer offers no capture, so voice_init_recording answers -1
 *   and nothing is recorded. Played voice buffers are heard: the device
 *   layer loads their samples into the slot's OpenAL buffer.
 * - Only slot 0 exists; any other index names no slot.
 * - Main thread only.
 */
#ifndef SOUND_RTVOICE_H
#define SOUND_RTVOICE_H

#include "globalincs/pstypes.h"

#define VOICE_RECORD_SECONDS 8
#define VOICE_PLAYBACK_RATE 11025
// Sound id the device layer is given for voice plays.
#define VOICE_PLAY_SOUND_ID -100

// One capture format: channels, bits per sample, samples per second.
struct voice_record_format {
    int channels;
    int bits;
    int rate;
};

#define VOICE_RECORD_FORMAT_COUNT 5

typedef void (*voice_record_callback)();

// Chooses the first capture format that works, makes the eight-second
// buffers and sets the compressor up for quality (1..10). 0 (also when
// already set up), or -1 with nothing allocated.
int voice_init_recording(int quality);
// Starts capturing. -1 when no capture is offered, recording is not set up
// or already on, a callback is passed (none is offered), or the capture
// does not start; recording then stays as it was.
int voice_start_recording(voice_record_callback callback);
void voice_stop_recording();
// Stops recording and frees its buffers.
void voice_close_recording();
// Reads what was captured since the last call (at most eight seconds),
// converts and compresses it. *data is the compressed block (owned here,
// valid until the next call), *size its bytes, *uncompressed_size the
// converted sample count, *gain the gain to send with it. Empty outputs
// (null, 0, 0) when nothing was captured. raw and raw_size, when given,
// receive the converted samples and their count.
void voice_get_data(ubyte **data, int *size, int *uncompressed_size, double *gain, ubyte **raw = nullptr,
                    int *raw_size = nullptr);
// Sets the compressor up again for a new quality (1..10).
void voice_set_codec_quality(int quality);

// Sets playback up once (0 also when already done).
int voice_init_playback();
// Frees the playback slot and the decoder's buffer.
void voice_close_playback();
// 0 (the slot index), or -1 when the slot is in use or its device buffer
// cannot be made (the slot is then held, with no buffer, until freed).
int voice_create_playback_buffer();
void voice_free_playback_buffer(int index);
// Decodes a received block (size bytes, the sender's gain) into out_size
// samples at out. 0, or -1 with out untouched when the block is refused.
int voice_decompress(const ubyte *data, int size, double gain, ubyte *out, int out_size);
// Loads size bytes of samples into the slot's buffer and plays it at the
// voice volume. The channel signature, or -1.
int voice_play_buffer(int index, const ubyte *samples, int size);
void voice_stop_buffer(int index);
// Stops slot 0.
void voice_stop_playback();

#endif
