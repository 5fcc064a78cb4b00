// Reading whole sound files, and the Ogg Vorbis file callbacks.

#include "sound/soundfile.h"
#include "sound/soundfile_internal.h"

#include "cfile/cfile.h"
#include "osapi/osutil.h"

#include <SDL/SDL.h>

namespace {

// Asks for a single element of count bytes, so a short read fails as a whole. Callers with a
// variable count skip the call when it is 0.
bool read_bytes(cfile *file, void *out, int count)
{
    return cf_read(out, count, 1, file) == 1;
}

// Builds the value from little-endian bytes, whatever the machine's own order: 0x22 0x56 gives
// 0x5622, which is 22050.
bool read_u16(cfile *file, ushort *value)
{
    ubyte b[2];
    if (!read_bytes(file, b, 2)) {
        return false;
    }
    *value = (ushort)(b[0] | (b[1] << 8));
    return true;
}

bool read_u32(cfile *file, uint *value)
{
    ubyte b[4];
    if (!read_bytes(file, b, 4)) {
        // On a short read the caller's value is left as it was.
        return false;
    }
    *value = (uint)b[0] | ((uint)b[1] << 8) | ((uint)b[2] << 16) | ((uint)b[3] << 24);
    return true;
}

// Reads a "fmt " chunk's fields at the file position; null on a short read.
wave_format_header *read_format(cfile *file, int64_t chunk_end)
{
    // Starts zeroed, so a PCM chunk, whose extra size is not read, ends up with extra_size 0.
    wave_format_header fixed = {};
    if (!read_u16(file, &fixed.format_tag) || !read_u16(file, &fixed.channels) ||
        !read_u32(file, &fixed.samples_per_sec) || !read_u32(file, &fixed.avg_bytes_per_sec) ||
        !read_u16(file, &fixed.block_align) || !read_u16(file, &fixed.bits_per_sample)) {
        return nullptr;
    }
    if (fixed.format_tag != WAVE_FORMAT_PCM && !read_u16(file, &fixed.extra_size)) {
        return nullptr;
    }
    // The extra bytes belong to the chunk: never read past its declared end.
    if (fixed.extra_size > 0 && cf_tell(file) + (int64_t)fixed.extra_size > chunk_end) {
        return nullptr;
    }
    wave_format_header *hdr = wave_format_header_alloc(fixed.extra_size);
    // The copy of fixed below would overwrite the pointer to the extra bytes with null, so it is
    // saved here and put back afterwards.
    ubyte *extra = hdr->extra;
    *hdr = fixed;
    hdr->extra = extra;
    if (fixed.extra_size > 0 && !read_bytes(file, hdr->extra, fixed.extra_size)) {
        mem_free(hdr);
        return nullptr;
    }
    return hdr;
}

// Fills a header that describes the decoded 16-bit sound, not the compressed file. The outputs are
// written just on success, and the decoder is left open for the caller.
int read_vorbis(OggVorbis_File *vorbis, int *size, wave_format_header **hdr)
{
    // One header can describe one format, so files with several chained streams are refused.
    if (ov_streams(vorbis) != 1) {
        return -1;
    }
    const vorbis_info *info = ov_info(vorbis, -1);
    const ogg_int64_t samples = ov_pcm_total(vorbis, -1);
    if (!info || info->channels < 1 || info->rate < 1 || samples < 0) {
        return -1;
    }
    // The size comes from the file's last granule position: keep it sane.
    if (samples > (ogg_int64_t)info->rate * SOUND_MAX_VORBIS_SECONDS) {
        return -1;
    }
    // Two bytes per sample and channel: 44100 samples in stereo are 176400 bytes. The product is
    // taken in 64 bits so that the check below sees the true size.
    const int64_t bytes = (int64_t)samples * info->channels * 2;
    // Keeps the size within int, the channel count within ushort and the byte rate below within
    // int; for stereo the rate may be at most 536870911.
    if (bytes > INT32_MAX || info->channels > 0xffff || info->rate > INT32_MAX / (info->channels * 2)) {
        return -1;
    }
    wave_format_header *h = wave_format_header_alloc(0);
    h->format_tag = WAVE_FORMAT_VORBIS;
    h->channels = (ushort)info->channels;
    h->samples_per_sec = (uint)info->rate;
    h->avg_bytes_per_sec = (uint)(info->rate * info->channels * 2);
    h->block_align = (ushort)(info->channels * 2);
    h->bits_per_sample = 16;
    *hdr = h;
    *size = (int)bytes;
    return 0;
}

}  // namespace

// Header and extra bytes share one allocation, with extra pointing just behind the struct, so a
// single mem_free releases both. Copying the struct elsewhere would leave extra pointing into the
// old block.
wave_format_header *wave_format_header_alloc(int extra_size)
{
    if (extra_size < 0) {
        extra_size = 0;
    }
    wave_format_header *hdr = (wave_format_header *)mem_alloc(sizeof(wave_format_header) + (size_t)extra_size);
    memset(hdr, 0, sizeof(wave_format_header) + (size_t)extra_size);
    hdr->extra_size = (ushort)extra_size;
    hdr->extra = (ubyte *)(hdr + 1);
    return hdr;
}

// Tries Vorbis first and falls back to walking WAVE chunks. For Vorbis, *data stays null and the
// caller must ov_clear the decoder before closing the file; for WAVE the caller frees *data. In
// both cases the caller frees *hdr.
int ds_read_sound_file(cfile *file, ubyte **data, int *size, wave_format_header **hdr, OggVorbis_File *vorbis)
{
    if (data) {
        *data = nullptr;
    }
    if (size) {
        *size = 0;
    }
    if (hdr) {
        *hdr = nullptr;
    }
    if (!file || !data || !size || !hdr || !vorbis) {
        return -1;
    }

    cf_seek(file, 0, CF_SEEK_SET);
    if (ov_open_callbacks(file, vorbis, nullptr, 0, Sound_file_callbacks) == 0) {
        if (read_vorbis(vorbis, size, hdr) != 0) {
            // Releases the decoder but not the file, which still belongs to the caller.
            ov_clear(vorbis);
            *size = 0;
            return -1;
        }
        return 0;
    }

    // RIFF WAVE: the RIFF and WAVE identifiers are not checked.
    const int64_t length = cf_length(file);
    // Skips the 12 bytes of RIFF identifier, size and WAVE identifier. Positions are 64-bit, so a
    // chunk size near 4 GB cannot wrap them back to an earlier place.
    int64_t pos = 12;
    wave_format_header *format = nullptr;
    ubyte *samples = nullptr;
    int64_t sample_size = 0;
    bool have_data = false;

    // Chunks may come in either order, and others are stepped over. With a 16-byte format chunk at
    // 12, the next chunk starts at 36 and its body at 44.
    while (!format || !have_data) {
        if (pos > length || cf_seek(file, (int)pos, CF_SEEK_SET) != 0) {
            break;
        }
        char id[4];
        uint chunk_size;
        if (!read_bytes(file, id, 4) || !read_u32(file, &chunk_size)) {
            break;
        }
        const int64_t body = pos + 8;
        const int64_t next = body + chunk_size;  // no pad byte is skipped
        if (!memcmp(id, "fmt ", 4)) {
            // A repeated format chunk replaces the earlier one, which would otherwise leak.
            mem_free(format);
            format = read_format(file, next);
            if (!format) {
                break;
            }
        } else if (!memcmp(id, "data", 4)) {
            // Checked before allocating, so a damaged size cannot ask for more memory than the
            // file has bytes left.
            if ((int64_t)chunk_size > length - body) {
                break;
            }
            mem_free(samples);
            sample_size = chunk_size;
            // An empty data chunk still gets one byte, so success yields a non-null pointer with
            // size 0.
            samples = (ubyte *)mem_alloc(sample_size > 0 ? (size_t)sample_size : 1);
            if (sample_size > 0 && !read_bytes(file, samples, (int)sample_size)) {
                break;
            }
            have_data = true;
        }
        pos = next;
    }

    // The loop runs only while one part is missing, so leaving it by break means failure, and
    // whichever part was read is freed here.
    if (!format || !have_data) {
        mem_free(format);
        mem_free(samples);
        return -1;
    }
    *data = samples;
    *size = (int)sample_size;
    *hdr = format;
    return 0;
}

// Repeats ov_read, which may return less than asked, until size bytes are filled or the data ends.
// The result can therefore be below size; -1 means a bad link or a change of stream, with out
// possibly partly written.
int sound_vorbis_decode(OggVorbis_File *vorbis, ubyte *out, int size, int word)
{
    int total = 0;
    int last_stream = -1;
    while (total < size) {
        int stream = 0;
        const long got = ov_read(vorbis, (char *)out + total, size - total, 0, word, 1, &stream);
        if (got == 0) {
            break;
        }
        if (got == OV_EBADLINK) {
            return -1;
        }
        if (got < 0) {
            // A hole in the data is skipped; a decoder that is not ready
            // never will be.
            if (got == OV_HOLE) {
                // total is unchanged, so the next read continues at the same place in out.
                continue;
            }
            break;
        }
        // A new stream may have another rate or channel count, which the header made at opening
        // would not describe.
        if (last_stream != -1 && stream != last_stream) {
            return -1;
        }
        last_stream = stream;
        total += (int)got;
    }
    return total;
}

size_t sound_file_read_cb(void *ptr, size_t size, size_t count, void *source)
{
    // The limits come before the casts to int below, which larger values would not survive.
    if (!source || size == 0 || count == 0 || size > INT32_MAX || count > INT32_MAX) {
        return 0;
    }
    const int read = cf_read(ptr, (int)size, (int)count, (cfile *)source);
    return read > 0 ? (size_t)read : 0;
}

int sound_file_seek_cb(void *source, ogg_int64_t offset, int whence)
{
    if (!source) {
        return -1;
    }
    // Keeping the low 32 bits preserves small negative offsets: -10 becomes 4294967286 and turns
    // back into -10 as an int.
    return cf_seek((cfile *)source, (int)(uint)(offset & 0xffffffff), whence) == 0 ? 0 : -1;
}

// Does nothing so that ov_clear leaves the file open; whoever opened it closes it.
int sound_file_close_cb(void *source)
{
    (void)source;
    return 0;
}

long sound_file_tell_cb(void *source)
{
    if (!source) {
        return -1;
    }
    return cf_tell((cfile *)source);
}

size_t stream_window_read_cb(void *ptr, size_t size, size_t count, void *source)
{
    const sound_file_window *win = (const sound_file_window *)source;
    if (!win || !win->rw || size == 0 || count == 0) {
        return 0;
    }
    // Multiplied in 64 bits, so the limit is tested on the real product.
    const uint64_t bytes = (uint64_t)size * count;
    if (bytes > INT32_MAX) {
        return 0;
    }
    const int read = rwops_read(win->rw, ptr, (int)bytes);
    return read > 0 ? (size_t)read : 0;
}

// Makes part of a larger file look like a whole one. With start 1000 and length 500, SEEK_SET 200
// goes to 1200 and returns 200, and SEEK_END -100 goes to 1400 and returns 400. Targets outside
// the window are refused before the file position moves; the end itself is allowed.
int stream_window_seek_cb(void *source, ogg_int64_t offset, int whence)
{
    const sound_file_window *win = (const sound_file_window *)source;
    if (!win || !win->rw) {
        return -1;
    }
    const int64_t start = win->start;
    const int64_t end = start + win->length;
    int64_t target;
    switch (whence) {
    case SEEK_SET:
        if (offset < 0 || offset > win->length) {
            return -1;
        }
        target = start + offset;
        break;
    case SEEK_CUR: {
        const int current = rwops_seek(win->rw, 0, SEEK_CUR);
        if (current < 0) {
            return -1;
        }
        // current is a position in the whole file, so start is not added again.
        target = current + offset;
        if (target < start || target > end) {
            return -1;
        }
        break;
    }
    case SEEK_END:
        target = end + offset;
        if (target < start || target > end) {
            return -1;
        }
        break;
    default:
        return -1;
    }
    if (target > INT32_MAX || rwops_seek(win->rw, (int)target, SEEK_SET) < 0) {
        return -1;
    }
    return (int)(target - start);
}

int stream_window_close_cb(void *source)
{
    (void)source;
    return 0;
}

long stream_window_tell_cb(void *source)
{
    const sound_file_window *win = (const sound_file_window *)source;
    if (!win || !win->rw) {
        return -1;
    }
    const int current = rwops_seek(win->rw, 0, SEEK_CUR);
    if (current < 0) {
        return -1;
    }
    // Reports the position relative to the window, matching what the seek callback accepts: 1200
    // with start 1000 is 200.
    return current - win->start;
}

// Set from the start, so that a file can be read before sound_callbacks_init.
ov_callbacks Sound_file_callbacks = {sound_file_read_cb, sound_file_seek_cb, sound_file_close_cb, sound_file_tell_cb};
ov_callbacks Sound_window_callbacks = {stream_window_read_cb, stream_window_seek_cb, stream_window_close_cb,
                                       stream_window_tell_cb};

// Stores the same functions the tables start with, so calling it on every snd_init changes nothing
// unless an entry was replaced.
void sound_callbacks_init()
{
    Sound_file_callbacks.read_func = sound_file_read_cb;
    Sound_file_callbacks.seek_func = sound_file_seek_cb;
    Sound_file_callbacks.close_func = sound_file_close_cb;
    Sound_file_callbacks.tell_func = sound_file_tell_cb;

    Sound_window_callbacks.read_func = stream_window_read_cb;
    Sound_window_callbacks.seek_func = stream_window_seek_cb;
    Sound_window_callbacks.close_func = stream_window_close_cb;
    Sound_window_callbacks.tell_func = stream_window_tell_cb;
}
