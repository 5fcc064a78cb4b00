/*
 * Microsoft ADPCM decoding into PCM, for whole sounds and for streams decoded
 * chunk by chunk.
 *
 * Invariants callers rely on:
 * - A block is decoded only once all of its bytes have been given; a call that
 *   fills its output keeps its place inside the current block and continues it
 *   on the next call, whatever input that call brings.
 * - Only 4-bit, mono or stereo ADPCM is accepted; a predictor index at or above
 *   the coefficient count stops the decoding at that block.
 * - Nothing here is shared between decoders except the ready mark.
 */
#ifndef SOUND_ACM_H
#define SOUND_ACM_H

#include "globalincs/pstypes.h"

struct wave_format_header;
struct adpcm_stream;

// Decodes a whole ADPCM sound of size bytes. With *dest null an output buffer
// of (out_bits * size / 4) * 2 bytes is allocated (zeroed) and the caller owns
// it; otherwise *dest must hold that much. A trailing partial block counts as
// consumed. Returns 0, or -1 for a header that is not 4-bit mono or stereo
// ADPCM (nothing allocated then).
int adpcm_decode_sound(const wave_format_header *hdr, const ubyte *data, int size, ubyte **dest,
                       int *bytes_produced, int *bytes_consumed, int out_bits);

// A decoder that keeps its state between calls. *stream is null on failure.
// Returns 0, or -1 for a short or unsupported header.
int adpcm_stream_open(const wave_format_header *hdr, adpcm_stream **stream, int out_bits);
// Decodes from input (size bytes) into output (capacity bytes). The input bytes
// not consumed hold a block not started: give them again on the next call.
int adpcm_stream_decode(adpcm_stream *stream, const ubyte *input, int size, ubyte *output, int capacity,
                        int *bytes_produced, int *bytes_consumed);
// Source bytes to read for out_bytes of output (out_bytes * file bits / output bits).
int adpcm_stream_source_bytes(const adpcm_stream *stream, int out_bytes);
// Frees the decoder; null is ignored.
void adpcm_stream_free(adpcm_stream *stream);

// The ready mark: set by adpcm_init and by every decode, cleared by adpcm_close.
void adpcm_init();
void adpcm_close();
int adpcm_is_initialized();

#endif
