/*
 * The voice codec: a lossy coder of its own for 8-bit unsigned mono speech at
 * 11025 samples per second (128 is silence). The sender low-pass filters a
 * block, halves its rate, normalises its level and codes the half-rate
 * samples as nibble-aligned codes; the receiver rebuilds the half-rate block,
 * applies the sender's gain, doubles the rate by interpolation, filters and
 * fades out the block's tail.
 *
 * The stream: one raw half-rate sample, then codes starting on nibble
 * boundaries; a code's header nibble holds its type in bits 0-2 and a flag
 * in bit 3:
 * - type 1..6, step code: nine samples, each the last one plus one of the two
 *   steps of Voice_step_table[type - 1], chosen by nine bits;
 * - type 7, ramp code: two ramps of four samples (aligned) or one (half
 *   aligned), each by a 6-bit signed amount;
 * - type 0, flag 0: a run of silence, or (count 0) a literal: a length byte
 *   and that many raw samples;
 * - type 0, flag 1: table code: a head of one to three levels, then 2-byte
 *   groups of four or five levels of Voice_level_table ending at a 0 byte.
 *
 * Invariants callers rely on:
 * - The decoder reads only stream bytes inside the given size and writes only
 *   the given number of output samples; a code that does not fit the stream
 *   or the block ends decoding, leaving the rest of the half-rate block as
 *   it was.
 * - Voice_row (the row of table codes) carries over from block to block, as
 *   the sender's stream expects.
 * - Main thread only: the tables and the rows are shared globals.
 */
#ifndef SOUND_VOICECODEC_H
#define SOUND_VOICECODEC_H

#include "globalincs/pstypes.h"

// The decoder's work buffer: eight seconds of 8-bit samples at 11025 Hz.
#define VOICE_DECODE_WORK_SIZE 88200
// Output samples of the longest block a peer may send (counts travel as
// 16-bit values).
#define VOICE_MAX_BLOCK_SAMPLES 65535
// Samples an aligned ramp code may place past the end of the half-rate
// block: the work buffer keeps room for them.
#define VOICE_RAMP_OVERSHOOT 3
// Received gains are clamped to 0..VOICE_MAX_GAIN (0 means "not scaled").
#define VOICE_MAX_GAIN 8.0

#define VOICE_FILTER_TAPS 11
// Cutoff number of the decoder's filter.
#define VOICE_DECODE_CUTOFF 15

// The result record shared by the codec and its caller.
struct voice_codec_state {
    int codec_off;  // set: the codec was switched off; it neither codes nor decodes
    double gain;    // the level factor the decoder applies (0: none)
};

// A low-pass filter of 11 taps as products: product[k][a] = a * c_k rounded.
struct voice_filter {
    int product[VOICE_FILTER_TAPS][256];
};

// The filter tables of cutoff number m (1..19).
void voice_filter_build(voice_filter *filter, int m);
// One filtered sample: the filter applied to x[0..10].
ubyte voice_filter_apply(const voice_filter *filter, const ubyte *x);

// Records the encoder's work buffers (each at least as large as any block
// given to voice_compress) and the off flag. With the flag 0 the encoder is
// set up for quality 1..10 (clamped); with it set, both coding and decoding
// are refused until a call with the flag 0.
void voice_codec_init(int codec_off, int quality, ubyte *work_a, ubyte *work_b);
// Records the decoder's work buffer of VOICE_DECODE_WORK_SIZE bytes (set to
// silence here) and builds its filter. Decoding needs only this; null
// forgets the buffer and decoding is refused.
void voice_decoder_init(ubyte *work);
// Forgets the encoder's work buffers (their owner is freeing them): the
// encoder refuses work until voice_codec_init gives it buffers again.
void voice_encoder_release();

// Codes count samples into a stream of at most stream_size bytes. Returns the
// bytes written (0 when the codec is off or not set up, or the block has
// fewer than 2 samples); sets state's flag and gain. Coding stops at the
// last whole code that fits the stream buffer.
int voice_compress(const ubyte *samples, ubyte *stream, int count, int stream_size, voice_codec_state *state);

// Decodes a stream of stream_size bytes into out_count samples at out with
// the gain held in state. Returns 0, or -1 with out untouched when refused:
// the codec is off or the decoder not set up, the stream is empty, the gain
// is not finite, or out_count is not 1..VOICE_MAX_BLOCK_SAMPLES.
int voice_decode(voice_codec_state *state, const ubyte *stream, int stream_size, ubyte *out, int out_count);

#endif
