/*
 * Sound files: RIFF WAVE (PCM or Microsoft ADPCM) and Ogg Vorbis with one
 * logical bitstream, read whole for the device layer; and the two sets of file
 * callbacks through which the Ogg Vorbis decoder reads game files and windows
 * of SDL streams (a file inside a pack file).
 *
 * Invariants callers rely on:
 * - Every size read from a file is checked before it is used: a chunk larger
 *   than what is left of the file, a walk that would not advance or a file that
 *   ends before "fmt " and "data" were both read is refused.
 * - Formats are read field by field, little-endian.
 */
#ifndef SOUND_SOUNDFILE_H
#define SOUND_SOUNDFILE_H

#include "globalincs/pstypes.h"

#include <vorbis/vorbisfile.h>

struct cfile;
struct SDL_RWops;

#define WAVE_FORMAT_PCM 1
#define WAVE_FORMAT_ADPCM 2
#define WAVE_FORMAT_VORBIS 0x3000

// Bytes of the fixed part of a "fmt " chunk (tag to extra size).
#define WAVE_FORMAT_HEADER_SIZE 18

// Longest Ogg Vorbis sound read whole, in seconds: longer ones are refused.
#define SOUND_MAX_VORBIS_SECONDS 600

// A "fmt " chunk. extra points at extra_size bytes held in the same block (for
// Microsoft ADPCM: samples per block, coefficient count, coefficient pairs).
// Allocated by wave_format_header_alloc, released by one mem_free.
struct wave_format_header {
    ushort format_tag;
    ushort channels;
    uint samples_per_sec;
    uint avg_bytes_per_sec;
    ushort block_align;
    ushort bits_per_sample;
    ushort extra_size;
    ubyte *extra;
};

// A new header with room for extra_size extra bytes (zeroed); never null.
wave_format_header *wave_format_header_alloc(int extra_size);

// Reads a whole sound. Ogg Vorbis: *hdr is made (tag 0x3000, 16 bits), *size is
// the decoded size, no data is read and *vorbis is left open for the device
// layer (which clears it). WAVE: *data (owner: the caller, mem_free) holds the
// "data" chunk. Returns 0, or -1 with every output empty (nothing to free).
int ds_read_sound_file(cfile *file, ubyte **data, int *size, wave_format_header **hdr, OggVorbis_File *vorbis);

// Decodes an open Ogg Vorbis sound into out: at most size bytes of signed
// little-endian words of word bytes. The bytes decoded, or -1 when the file
// changes logical bitstream or a link is bad. Holes in the data are skipped.
int sound_vorbis_decode(OggVorbis_File *vorbis, ubyte *out, int size, int word);

// A window of an SDL stream: the bytes start .. start + length - 1.
struct sound_file_window {
    SDL_RWops *rw;
    int start;
    int length;
};

// Game-file callbacks (datasource: an open cfile) and window callbacks
// (datasource: a sound_file_window). Close does nothing: the owner closes.
size_t sound_file_read_cb(void *ptr, size_t size, size_t count, void *source);
int sound_file_seek_cb(void *source, ogg_int64_t offset, int whence);
int sound_file_close_cb(void *source);
long sound_file_tell_cb(void *source);
size_t stream_window_read_cb(void *ptr, size_t size, size_t count, void *source);
int stream_window_seek_cb(void *source, ogg_int64_t offset, int whence);
int stream_window_close_cb(void *source);
long stream_window_tell_cb(void *source);

extern ov_callbacks Sound_window_callbacks;

// Installs both callback sets.
void sound_callbacks_init();

#endif
