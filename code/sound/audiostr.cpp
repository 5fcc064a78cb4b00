// Streamed audio on SDL's timer thread.

#include "sound/audiostr.h"
#include "sound/audiostr_internal.h"

#include "cfile/cfile.h"
#include "io/timer.h"
#include "sound/acm.h"
#include "sound/ds.h"
#include "sound/sound.h"
#include "sound/soundfile.h"
#include "osapi/osutil.h"

#include <vorbis/vorbisfile.h>

#include <climits>

// The file of an open stream and where its samples stand.
struct audio_stream_reader {
    // Output format: always PCM.
    int format_tag;
    int channels;
    int samples_per_sec;
    int bytes_per_sec;  // output bytes per second
    // 4 for 16-bit stereo. PCM reads are cut to a multiple of it.
    int frame_size;     // channels * bits / 8
    int bits;           // output bits per sample
    // Owned by the reader. The ADPCM decoder is opened from it on the first read.
    wave_format_header *header;  // WAVE only
    uint bytes_read;    // output bytes delivered since the last rewind
    uint fade_mark;     // output byte count arming the fade; AUDIO_STREAM_NO_FADE_MARK none
    int adpcm_bits;     // 16
    ALenum al_format;
    int data_start;     // file position of the samples; the raw position 0 for Ogg Vorbis
    int bytes_left;     // source bytes not yet read (decoded bytes for Ogg Vorbis)
    int source_format;  // WAVE_FORMAT_PCM, WAVE_FORMAT_ADPCM or WAVE_FORMAT_VORBIS
    int total_bytes;    // put back into bytes_left at every rewind
    int at_end;         // the last read asked for all that was left
    // The vorbisfile callbacks are given the address of this member, so the reader must stay where
    // it was allocated while the file is open.
    sound_file_window window;
    OggVorbis_File vorbis;
    // Set only after ov_open_callbacks succeeded; it tells reader_release that ov_clear is due.
    int vorbis_open;
    adpcm_stream *adpcm;  // made on the first read
    char filename[32];
};

// A stream handle is an index into this table; status 1 marks a slot in use, 0 a free one. Samples
// go from the reader through a decode buffer into the slot's ring of OpenAL buffers, first from
// slot_prime and then from a repeating timer.
audio_stream_slot Audio_streams[MAX_AUDIO_STREAMS];
// Each guards the slot of the same index against the timer thread. A std::mutex is not recursive,
// so the slot_ functions expect it to be held and do not take it. Where the decode mutex is needed
// too, that one is taken second.
std::mutex Audio_stream_slot_mutex[MAX_AUDIO_STREAMS];
SDL_mutex *Audio_stream_decode_mutex = nullptr;

namespace {

// The values index Decode_output and Decode_input. Public calls pass MAIN_THREAD and services
// TIMER_THREAD, so opening one stream does not overwrite the data being decoded for another.
enum stream_thread { MAIN_THREAD = 0, TIMER_THREAD = 1 };

int Audio_stream_inited = 0;
// Output and ADPCM input buffers, one of each per thread, made once.
ubyte *Decode_output[2] = {nullptr, nullptr};
ubyte *Decode_input[2] = {nullptr, nullptr};

bool al_failed()
{
    return ds_check_error(0) != nullptr;
}

// Has to pass before a handle indexes the slot and mutex arrays. No handle passes before init or
// after shutdown.
bool handle_valid(int handle)
{
    return Audio_stream_inited && handle >= 0 && handle < MAX_AUDIO_STREAMS;
}

// ---------------------------------------------------------------------------
// Reader

void reader_release(audio_stream_reader *r)
{
    if (!r) {
        return;
    }
    // vorbisfile works through the window, so it is cleared while the window's file is still open.
    if (r->vorbis_open) {
        ov_clear(&r->vorbis);
        r->vorbis_open = 0;
    }
    adpcm_stream_free(r->adpcm);
    r->adpcm = nullptr;
    mem_free(r->header);
    r->header = nullptr;
    if (r->window.rw) {
        rwops_close(r->window.rw);
        r->window.rw = nullptr;
    }
    delete r;
}

// Put together from single bytes, low byte first, so the result does not depend on the host's byte
// order. A short read leaves value unchanged.
bool rw_read_u16(SDL_RWops *rw, ushort *value)
{
    ubyte b[2];
    if (rwops_read(rw, b, 2) != 2) {
        return false;
    }
    *value = (ushort)(b[0] | (b[1] << 8));
    return true;
}

bool rw_read_u32(SDL_RWops *rw, uint *value)
{
    ubyte b[4];
    if (rwops_read(rw, b, 4) != 4) {
        return false;
    }
    *value = (uint)b[0] | ((uint)b[1] << 8) | ((uint)b[2] << 16) | ((uint)b[3] << 24);
    return true;
}

// Callers have limited channels to 1 or 2 and bits to 8 or 16; anything else would pass as mono or
// as 16-bit.
ALenum al_format_of(int channels, int bits)
{
    if (bits == 8) {
        return channels == 2 ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    }
    return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// Output bits of an Ogg Vorbis stream for the sample-bits setting.
int vorbis_output_bits()
{
    if (Sound_sample_bits == 8 || Sound_sample_bits == 16) {
        return Sound_sample_bits;
    }
    // Other settings go to one of the two sizes: 12 gives 8, 24 gives 16.
    return Sound_sample_bits < 17 ? 8 : 16;
}

bool reader_open_vorbis(audio_stream_reader *r)
{
    // A chained file could change its rate or channels midway, while the reader keeps one format
    // for the whole stream.
    if (ov_streams(&r->vorbis) != 1) {
        return false;
    }
    const vorbis_info *info = ov_info(&r->vorbis, -1);
    const ogg_int64_t samples = ov_pcm_total(&r->vorbis, -1);
    if (!info || (info->channels != 1 && info->channels != 2) || info->rate < 1 || samples < 0) {
        return false;
    }
    r->bits = vorbis_output_bits();
    r->channels = info->channels;
    r->frame_size = r->channels * r->bits / 8;
    // Keeps the product for bytes_per_sec within an int: with a frame size of 4 the highest rate
    // is 536870911.
    if (info->rate > INT_MAX / r->frame_size) {
        return false;
    }
    r->samples_per_sec = (int)info->rate;
    r->bytes_per_sec = r->frame_size * r->samples_per_sec;
    r->al_format = al_format_of(r->channels, r->bits);
    r->data_start = 0;
    // The length is counted in decoded bytes: 100000 samples per channel of 16-bit stereo make
    // 400000.
    const ogg_int64_t total = samples * r->frame_size;
    if (total > INT_MAX) {
        return false;
    }
    r->total_bytes = (int)total;
    r->source_format = WAVE_FORMAT_VORBIS;
    return true;
}

// Reads a "fmt " chunk whose body ends at chunk_end; null when short or bad.
wave_format_header *read_wave_format(SDL_RWops *rw, int64_t chunk_end)
{
    wave_format_header fixed = {};
    if (!rw_read_u16(rw, &fixed.format_tag) || !rw_read_u16(rw, &fixed.channels) ||
        !rw_read_u32(rw, &fixed.samples_per_sec) || !rw_read_u32(rw, &fixed.avg_bytes_per_sec) ||
        !rw_read_u16(rw, &fixed.block_align) || !rw_read_u16(rw, &fixed.bits_per_sample)) {
        return nullptr;
    }
    // For PCM the extra size is not read and stays 0 from the initialiser.
    if (fixed.format_tag != WAVE_FORMAT_PCM && !rw_read_u16(rw, &fixed.extra_size)) {
        return nullptr;
    }
    // The extra bytes belong to the chunk: never read past its declared end.
    const int here = rwops_seek(rw, 0, SEEK_CUR);
    if (fixed.extra_size > 0 && (here < 0 || here + (int64_t)fixed.extra_size > chunk_end)) {
        return nullptr;
    }
    wave_format_header *hdr = wave_format_header_alloc(fixed.extra_size);
    // The struct copy replaces this pointer with the null one in fixed, so it is kept here and put
    // back afterwards.
    ubyte *extra = hdr->extra;
    *hdr = fixed;
    hdr->extra = extra;
    if (fixed.extra_size > 0 && rwops_read(rw, hdr->extra, fixed.extra_size) != fixed.extra_size) {
        mem_free(hdr);
        return nullptr;
    }
    return hdr;
}

// Walks the chunks up to the data chunk, where the walk ends, so the format chunk has to come
// before it. With a format but no data the file opens as an empty stream, whose first read reports
// the end.
bool reader_open_wave(audio_stream_reader *r)
{
    SDL_RWops *rw = r->window.rw;
    const int64_t window_end = (int64_t)r->window.start + r->window.length;
    // The first chunk follows the 12 bytes of the RIFF header.
    int64_t pos = (int64_t)r->window.start + 12;
    bool have_data = false;
    r->total_bytes = 0;
    r->data_start = 0;

    while (!have_data) {
        // The 8-byte chunk head must fit in the window, so body cannot lie past window_end and the
        // clamp below cannot turn negative. The 64-bit position keeps a huge chunk size from
        // wrapping.
        if (pos + 8 > window_end || pos > INT_MAX || rwops_seek(rw, (int)pos, SEEK_SET) < 0) {
            break;
        }
        char id[4];
        uint size;
        if (rwops_read(rw, id, 4) != 4 || !rw_read_u32(rw, &size)) {
            break;
        }
        const int64_t body = pos + 8;
        const int64_t next = body + size;
        if (!memcmp(id, "fmt ", 4)) {
            // A second format chunk replaces the first, which would leak otherwise.
            mem_free(r->header);
            r->header = read_wave_format(rw, next);
            if (!r->header) {
                break;
            }
        } else if (!memcmp(id, "data", 4)) {
            // A file inside a pack file must not read into the entries that
            // follow it: the data ends with the file's window.
            int64_t bytes = size;
            // With a window ending at 1500 and a body at 1044, a chunk claiming 600 bytes is cut
            // to 456.
            if (bytes > window_end - body) {
                bytes = window_end - body;
            }
            r->total_bytes = (int)bytes;
            r->data_start = (int)body;
            have_data = true;
        }
        pos = next;
    }
    if (!r->header) {
        return false;
    }

    const wave_format_header *h = r->header;
    // Only mono and stereo can be given to OpenAL as they are.
    if ((h->channels != 1 && h->channels != 2) || h->samples_per_sec < 1 || h->samples_per_sec > 1000000) {
        return false;
    }
    if (h->format_tag == WAVE_FORMAT_PCM) {
        r->bits = h->bits_per_sample;
    } else if (h->format_tag == WAVE_FORMAT_ADPCM) {
        // The header's bits describe the compressed codes; the output size is the decoder's.
        r->bits = r->adpcm_bits;
    } else {
        return false;
    }
    if (r->bits != 8 && r->bits != 16) {
        return false;
    }
    r->source_format = h->format_tag;
    r->channels = h->channels;
    r->samples_per_sec = (int)h->samples_per_sec;
    r->frame_size = r->channels * r->bits / 8;
    r->bytes_per_sec = r->frame_size * r->samples_per_sec;
    r->al_format = al_format_of(r->channels, r->bits);
    return true;
}

// Also disarms the fade mark, so a mark has to be set again after a rewind. One set between open
// and the first play survives, because open has already rewound and primed the stream.
void reader_rewind(audio_stream_reader *r)
{
    r->bytes_read = 0;
    r->fade_mark = AUDIO_STREAM_NO_FADE_MARK;
    if (r->source_format == WAVE_FORMAT_VORBIS) {
        ov_raw_seek(&r->vorbis, r->data_start);
    } else {
        rwops_seek(r->window.rw, r->data_start, SEEK_SET);
    }
    r->bytes_left = r->total_bytes;
    r->at_end = 0;
}

// Opens the file by name; null when it is missing or not a stream we play.
audio_stream_reader *reader_open(const char *filename)
{
    char path[CF_MAX_PATH_LENGTH];
    int size = 0;
    int offset = 0;
    if (!cf_find_file(filename, CF_TYPE_ANY, (int)sizeof(path), path, &size, &offset)) {
        return nullptr;
    }
    // The parentheses zero the members, so reader_release can take a reader from any of the
    // failures below.
    audio_stream_reader *r = new audio_stream_reader();
    r->format_tag = WAVE_FORMAT_PCM;
    r->fade_mark = AUDIO_STREAM_NO_FADE_MARK;
    r->adpcm_bits = 16;
    r->window.rw = rwops_open(path, nullptr, RWOPS_READ);
    r->window.start = offset;
    r->window.length = size;
    if (!r->window.rw) {
        reader_release(r);
        return nullptr;
    }
    if (offset > 0 && rwops_seek(r->window.rw, offset, SEEK_SET) < 0) {
        reader_release(r);
        return nullptr;
    }

    // Vorbis is tried first, and only OV_ENOTVORBIS leads on to the WAVE parser. That one seeks to
    // absolute positions, so it does not matter where this attempt left the file.
    const int rc = ov_open_callbacks(&r->window, &r->vorbis, nullptr, 0, Sound_window_callbacks);
    bool ok;
    if (rc == 0) {
        r->vorbis_open = 1;
        ok = reader_open_vorbis(r);
    } else if (rc == OV_ENOTVORBIS) {
        ok = reader_open_wave(r);
    } else {
        ok = false;
    }
    if (!ok) {
        reader_release(r);
        return nullptr;
    }
    // Needed before the first read: it copies total_bytes into bytes_left, which is still 0.
    reader_rewind(r);
    SAFE_STRCPY(r->filename, filename);
    return r;
}

// Decodes Ogg Vorbis into out until n bytes or the end; -2 when the read
// must yield nothing.
int reader_read_vorbis(audio_stream_reader *r, ubyte *out, int n)
{
    int count = 0;
    int first_stream = -1;
    // ov_read may return far less than asked for, so it is called until n bytes are there.
    while (!r->at_end && count < n) {
        int stream = 0;
        const long got = ov_read(&r->vorbis, (char *)out + count, n - count, 0, r->bits / 8, 1, &stream);
        if (got > 0) {
            if (first_stream == -1) {
                first_stream = stream;
            } else if (stream != first_stream) {
                // The samples of two logical streams may differ in format, so the whole read is
                // given up.
                return -2;
            }
            count += (int)got;
        } else if (got == 0) {
            break;
        } else if (got == OV_HOLE || got == OV_EINVAL || got == OV_EBADPACKET || got == OV_FALSE) {
            break;
        } else {
            return -2;
        }
    }
    return count;
}

// Reads about wanted output bytes into the thread's output buffer: the
// bytes produced, 0 for a failed decode (tried again later), -1 at the end.
int reader_read(audio_stream_reader *r, int wanted, int thread)
{
    ubyte *out = Decode_output[thread];
    if (r->source_format == WAVE_FORMAT_ADPCM) {
        if (!r->adpcm && adpcm_stream_open(r->header, &r->adpcm, r->adpcm_bits) != 0) {
            return -1;
        }
        // From here on wanted counts source bytes. With 4-bit codes and 16-bit output it is a
        // quarter: 88200 becomes 22050.
        wanted = adpcm_stream_source_bytes(r->adpcm, wanted);
        if (wanted > AUDIO_STREAM_COMPRESSED_BUFFER_SIZE) {
            wanted = AUDIO_STREAM_COMPRESSED_BUFFER_SIZE;
        }
    } else if (r->source_format != WAVE_FORMAT_PCM && r->source_format != WAVE_FORMAT_VORBIS) {
        wanted = 0;
    }
    if (wanted > AUDIO_STREAM_DECODE_BUFFER_SIZE) {
        wanted = AUDIO_STREAM_DECODE_BUFFER_SIZE;
    }
    // Covers the empty stream as well, before anything is read.
    if (r->bytes_left < 1) {
        return -1;
    }
    int n = wanted < r->bytes_left ? wanted : r->bytes_left;

    int got;
    if (r->source_format == WAVE_FORMAT_VORBIS) {
        got = reader_read_vorbis(r, out, n);
        if (got == -2) {
            return 0;
        }
    } else {
        ubyte *dest = r->source_format == WAVE_FORMAT_ADPCM ? Decode_input[thread] : out;
        if (r->source_format == WAVE_FORMAT_PCM) {
            // OpenAL takes whole frames only.
            n -= n % r->frame_size;
        }
        got = n > 0 && !r->at_end ? rwops_read(r->window.rw, dest, n) : 0;
        if (got < 0) {
            got = 0;
        }
    }
    // With at_end set by the previous read, the end is reported even if bytes_left is not 0, as
    // with a partial ADPCM block that was left over.
    if (got == 0 || r->at_end) {
        return -1;
    }
    // Set only after the check above, so this last piece is still delivered and the following read
    // returns -1. With 1000 wanted and 600 left, the 600 are returned now.
    if (wanted >= r->bytes_left) {
        r->at_end = 1;
    }

    int result;
    if (r->source_format == WAVE_FORMAT_ADPCM) {
        int produced = 0;
        int consumed = 0;
        if (adpcm_stream_decode(r->adpcm, Decode_input[thread], got, out, AUDIO_STREAM_DECODE_BUFFER_SIZE, &produced,
                                &consumed) != 0) {
            return 0;
        }
        // Bytes of a block not started go back to the file for the next read: 5000 read and 4096
        // consumed means a seek by -904. bytes_left drops by the consumed bytes only.
        if (consumed < got) {
            rwops_seek(r->window.rw, consumed - got, SEEK_CUR);
        }
        r->bytes_left -= consumed;
        result = produced;
    } else {
        r->bytes_left -= got;
        result = got;
    }
    // Counts output bytes, the unit of fade_mark, whatever the source format is.
    r->bytes_read += (uint)result;
    return result;
}

// ---------------------------------------------------------------------------
// Slots (every function below runs with the slot's mutex held)

Uint32 stream_timer_callback(Uint32 interval, void *param);

// No fade running or pending, full level.
void slot_clear_fade(audio_stream_slot *s)
{
    s->fading = 0;
    s->close_after_fade = 0;
    s->fade_start_time = 0;
    s->past_mark_time = 0;
    s->past_mark = 0;
    s->volume_level = 0;
    s->fade_floor = AUDIO_STREAM_FLOOR_UNSET;
}

// Leaves the timer, its generation, the reader, type and status alone. The generation has to keep
// counting: if it started over, a late timer call from an earlier stream could match the slot's
// next one.
void slot_reset(audio_stream_slot *s)
{
    s->looping = 0;
    slot_clear_fade(s);
    s->paused = 0;
    s->done = 0;
    s->primed = 0;
    s->playing = 0;
    // In 4000ths of a second of output, so half a second per buffer.
    s->buffer_factor = 2000;
    s->period = AUDIO_STREAM_PERIOD_MS;
    s->bytes_per_buffer = 0;
    s->source = 0;
    for (ALuint &b : s->buffers) {
        b = 0;
    }
    s->next_buffer = 0;
    s->default_volume_level = 0;
}

void slot_cancel_timer(audio_stream_slot *s)
{
    if (s->timer_id) {
        // Does not wait for a service in progress: that one finds the
        // generation changed and leaves.
        SDL_RemoveTimer(s->timer_id);
        s->timer_id = nullptr;
    }
    // Raised even when no timer is set, so a callback already waiting for the slot's mutex is
    // recognised as out of date.
    s->timer_generation++;
}

void slot_start_timer(int slot)
{
    audio_stream_slot *s = &Audio_streams[slot];
    slot_cancel_timer(s);
    // The slot takes the low 5 bits, so there can be at most 32 slots. Slot 3 with generation 7
    // gives 227; the callback gets 227 & 31 = 3 and 227 >> 5 = 7 back.
    const uintptr_t param = ((uintptr_t)s->timer_generation << 5) | (uintptr_t)slot;
    s->timer_id = SDL_AddTimer((Uint32)s->period, stream_timer_callback, (void *)param);
}

void slot_set_level(audio_stream_slot *s, int level)
{
    if (level < DS_VOLUME_SILENT) {
        level = DS_VOLUME_SILENT;
    } else if (level > DS_VOLUME_FULL) {
        level = DS_VOLUME_FULL;
    }
    s->volume_level = level;
    // Without a source the level is only stored.
    if (s->source) {
        alSourcef(s->source, AL_GAIN, ds_get_gain(level));
        ds_check_error(0);
    }
}

void slot_unqueue_processed(audio_stream_slot *s)
{
    ALint processed = 0;
    alGetSourcei(s->source, AL_BUFFERS_PROCESSED, &processed);
    if (al_failed()) {
        return;
    }
    // ids has room for no more than this.
    if (processed > AUDIO_STREAM_BUFFERS) {
        processed = AUDIO_STREAM_BUFFERS;
    }
    if (processed > 0) {
        ALuint ids[AUDIO_STREAM_BUFFERS];
        alSourceUnqueueBuffers(s->source, processed, ids);
        ds_check_error(0);
    }
}

// One buffer's worth; false when OpenAL refused the upload or the queueing.
bool slot_refill(audio_stream_slot *s, int bytes, int thread)
{
    // Having nothing to do counts as success; false is kept for OpenAL errors.
    if (bytes == 0 || s->done || !s->source || !s->reader) {
        return true;
    }
    // All slots share the timer thread's buffers, and their own mutexes do not exclude each other.
    // The lock is held until alBufferData has copied the samples.
    if (thread == TIMER_THREAD) {
        SDL_mutexP(Audio_stream_decode_mutex);
    }
    bool ok = true;
    const int got = reader_read(s->reader, bytes, thread);
    // At the end only done is set, and what is queued plays on. A result of 0 changes nothing
    // here, so the next service tries again.
    if (got < 0) {
        s->done = 1;
    } else if (got > 0) {
        // OpenAL takes no new data for a buffer that is still queued, so played ones come off
        // first. Buffers are queued in ring order, which makes next_buffer the one queued longest
        // ago.
        slot_unqueue_processed(s);
        const ALuint buffer = s->buffers[s->next_buffer];
        alBufferData(buffer, s->reader->al_format, Decode_output[thread], got, s->reader->samples_per_sec);
        if (al_failed()) {
            ok = false;
        } else {
            alSourceQueueBuffers(s->source, 1, &buffer);
            if (al_failed()) {
                ok = false;
            } else {
                // Moves on only after both calls worked; after a failure the same buffer is used
                // again.
                s->next_buffer = (s->next_buffer + 1) % AUDIO_STREAM_BUFFERS;
            }
        }
    }
    if (thread == TIMER_THREAD) {
        SDL_mutexV(Audio_stream_decode_mutex);
    }
    return ok;
}

void slot_prime(audio_stream_slot *s, int thread)
{
    // primed means rewound with the first buffer filled. The flag keeps slot_start from throwing
    // that work away after an open or a pause.
    if (s->primed || !s->reader) {
        return;
    }
    slot_clear_fade(s);
    reader_rewind(s->reader);
    slot_unqueue_processed(s);
    // Fills one buffer, enough to start playing; the timer service adds the others.
    slot_refill(s, s->bytes_per_buffer, thread);
    s->primed = 1;
}

void slot_stop_rewind(audio_stream_slot *s)
{
    if (s->playing) {
        slot_cancel_timer(s);
        s->playing = 0;
    }
    // Stopped whatever its state: a paused source would otherwise keep its
    // old queue ahead of the rewound data.
    if (s->source) {
        // A stopped source counts all its queued buffers as processed, which lets the call below
        // take every one of them off.
        alSourceStop(s->source);
        ds_check_error(0);
        slot_unqueue_processed(s);
    }
    s->paused = 0;
    // The file is not moved here. Clearing primed makes slot_prime rewind it at the next start.
    s->primed = 0;
    s->done = 0;
}

// A stream already playing starts over, a paused one still has primed set and continues, and a
// rewound one is primed first. thread must name the calling thread, because priming decodes into
// that thread's buffers.
void slot_start(int slot, int level, int looping, int thread)
{
    audio_stream_slot *s = &Audio_streams[slot];
    if (!s->source) {
        return;
    }
    if (s->playing && !s->paused) {
        slot_stop_rewind(s);
    }
    if (!s->primed) {
        slot_prime(s, thread);
    }
    s->looping = (ubyte)(looping ? 1 : 0);
    alSourcePlay(s->source);
    ds_check_error(0);
    slot_set_level(s, level);
    slot_start_timer(slot);
    s->playing = 1;
    s->paused = 0;
}

// Does nothing unless the stream is playing. primed stays set, so a later slot_start does not
// rewind.
void slot_halt(audio_stream_slot *s, int pause)
{
    if (!s->playing) {
        return;
    }
    if (pause) {
        alSourcePause(s->source);
    } else {
        alSourceStop(s->source);
    }
    ds_check_error(0);
    s->playing = 0;
    s->paused = (ubyte)(pause ? 1 : 0);
    slot_cancel_timer(s);
}

void slot_close(audio_stream_slot *s)
{
    slot_halt(s, 0);
    // slot_halt returns early for a stream that is not playing, so the generation is raised here
    // in any case.
    slot_cancel_timer(s);
    if (s->source) {
        alSourceStop(s->source);
        // OpenAL does not delete a buffer still attached to a source, so the queue is dropped and
        // the source deleted before the buffers.
        alSourcei(s->source, AL_BUFFER, 0);
        alDeleteSources(1, &s->source);
        ds_check_error(0);
    }
    for (ALuint &b : s->buffers) {
        if (b) {
            alDeleteBuffers(1, &b);
            ds_check_error(0);
        }
    }
    reader_release(s->reader);
    s->reader = nullptr;
    slot_reset(s);
    s->type = ASF_NONE;
    s->status = 0;
}

// Output bytes per refill: half a second, a little more for the rates whose
// half second is one of the three special sizes, at most one decode buffer.
int bytes_per_buffer_of(const audio_stream_reader *r, int buffer_factor)
{
    // 16-bit stereo at 44100 Hz gives 176400 * 2000 / 4000 = 88200 bytes. 16-bit mono at 22050 Hz
    // gives 22050, one of the special sizes, and is raised by about three tenths.
    uint bytes = (uint)r->bytes_per_sec * (uint)buffer_factor / 4000u;
    if (bytes == (uint)r->samples_per_sec || bytes == 11025u || bytes == 22050u) {
        bytes = (uint)((float)bytes * 1.3f);
    }
    if (bytes > AUDIO_STREAM_DECODE_BUFFER_SIZE) {
        bytes = AUDIO_STREAM_DECODE_BUFFER_SIZE;
    }
    return (int)bytes;
}

// The timer-thread service of one slot.
void stream_service(int slot, uint generation)
{
    std::lock_guard<std::mutex> lock(Audio_stream_slot_mutex[slot]);
    audio_stream_slot *s = &Audio_streams[slot];
    // The main thread may have stopped, closed or restarted the stream while this call waited for
    // the mutex. A restarted stream looks alive, and only the generation tells that this timer is
    // an old one.
    if (s->status != 1 || !s->playing || s->timer_generation != generation) {
        return;
    }

    if (s->fading) {
        if (s->fade_floor == AUDIO_STREAM_FLOOR_UNSET) {
            // Fixed on the first step of a fade, relative to the level at that moment, and kept
            // until the fade ends.
            s->fade_floor = s->volume_level - AUDIO_STREAM_FADE_SPAN;
            if (s->fade_floor < DS_VOLUME_SILENT) {
                s->fade_floor = DS_VOLUME_SILENT;
            }
        }
        // The level before clamping is compared with the floor. With the floor at DS_VOLUME_SILENT
        // the stored level stops there and could not fall below it, so the fade would not end.
        const int level = s->volume_level - AUDIO_STREAM_FADE_STEP;
        slot_set_level(s, level);
        if (level < s->fade_floor) {
            s->fading = 0;
            s->fade_floor = AUDIO_STREAM_FLOOR_UNSET;
            if (s->close_after_fade) {
                slot_close(s);
            } else {
                slot_stop_rewind(s);
            }
            // The slot may be closed by now, so its source and reader must not be touched any
            // more.
            return;
        }
    }

    ALint processed = 0;
    ALint queued = 0;
    alGetSourcei(s->source, AL_BUFFERS_PROCESSED, &processed);
    alGetSourcei(s->source, AL_BUFFERS_QUEUED, &queued);
    if (al_failed()) {
        return;
    }
    // Four or more buffers waiting and none played out is enough for now.
    if ((processed == 0 && queued > 3) || s->bytes_per_buffer == 0) {
        return;
    }
    if (!slot_refill(s, s->bytes_per_buffer, TIMER_THREAD)) {
        return;
    }

    const int now = timer_milliseconds();
    // Reaching the mark sets both deadlines and disarms it, so it acts once. A time of 0 means
    // that none is pending.
    if (s->reader->bytes_read >= s->reader->fade_mark) {
        s->fade_start_time = now + AUDIO_STREAM_FADE_DELAY_MS;
        s->past_mark_time = now + AUDIO_STREAM_PAST_MARK_DELAY_MS;
        s->reader->fade_mark = AUDIO_STREAM_NO_FADE_MARK;
    }
    if (s->fade_start_time && now > s->fade_start_time) {
        s->fade_start_time = 0;
        s->fading = 1;
        // A fade begun by the mark ends in a stop and rewind, and the handle stays open.
        s->close_after_fade = 0;
    }
    if (s->past_mark_time && now > s->past_mark_time) {
        s->past_mark_time = 0;
        s->past_mark = 1;
    }

    // The refill has changed the queue, so the counts are read again.
    alGetSourcei(s->source, AL_BUFFERS_PROCESSED, &processed);
    alGetSourcei(s->source, AL_BUFFERS_QUEUED, &queued);
    if (al_failed()) {
        s->done = 1;
    }
    // done only says that the file has no more to give; the stream ends when the queued buffers
    // have played as well.
    if (s->done && processed >= queued) {
        if (s->close_after_fade) {
            slot_close(s);
        } else if (s->looping && !s->fading) {
            // The level is passed by value. Restarting primes the slot, which sets volume_level
            // back to full, and the copy carries the old level over into the next round.
            slot_start(slot, s->volume_level, s->looping, TIMER_THREAD);
        } else {
            slot_stop_rewind(s);
        }
    }
}

Uint32 stream_timer_callback(Uint32 interval, void *param)
{
    const uintptr_t value = (uintptr_t)param;
    // Takes apart what slot_start_timer packed.
    stream_service((int)(value & 31), (uint)(value >> 5));
    // Always the next period: a timer ends only by cancellation.
    return interval;
}

}  // namespace

void audio_stream_init()
{
    // The ADPCM decoder has to be initialised first; otherwise this returns with streaming still
    // off, and audio_stream_open gives -1.
    if (Audio_stream_inited || !adpcm_is_initialized()) {
        return;
    }
    for (int i = 0; i < 2; i++) {
        if (!Decode_output[i]) {
            Decode_output[i] = (ubyte *)mem_alloc(AUDIO_STREAM_DECODE_BUFFER_SIZE);
        }
        if (!Decode_input[i]) {
            Decode_input[i] = (ubyte *)mem_alloc(AUDIO_STREAM_COMPRESSED_BUFFER_SIZE);
        }
    }
    for (int i = 0; i < MAX_AUDIO_STREAMS; i++) {
        std::lock_guard<std::mutex> lock(Audio_stream_slot_mutex[i]);
        audio_stream_slot *s = &Audio_streams[i];
        slot_reset(s);
        s->status = 0;
        s->type = ASF_NONE;
        s->reader = nullptr;
        s->timer_id = nullptr;
    }
    // SDL's timer runs its callbacks on a thread of its own; no window needed.
    timer_init();
    SDL_InitSubSystem(SDL_INIT_TIMER);
    Audio_stream_decode_mutex = SDL_CreateMutex();
    Audio_stream_inited = 1;
}

void audio_stream_shutdown()
{
    if (!Audio_stream_inited) {
        return;
    }
    for (int i = 0; i < MAX_AUDIO_STREAMS; i++) {
        // Waits for a service already running on this slot. Later ones find the status and
        // generation changed.
        std::lock_guard<std::mutex> lock(Audio_stream_slot_mutex[i]);
        if (Audio_streams[i].status == 1) {
            slot_close(&Audio_streams[i]);
        }
    }
    // No service can reach a refill now: every slot is closed.
    for (int i = 0; i < 2; i++) {
        Decode_output[i] = (ubyte *)mem_free(Decode_output[i]);
        Decode_input[i] = (ubyte *)mem_free(Decode_input[i]);
    }
    if (Audio_stream_decode_mutex) {
        SDL_DestroyMutex(Audio_stream_decode_mutex);
        Audio_stream_decode_mutex = nullptr;
    }
    Audio_stream_inited = 0;
}

int audio_stream_is_initialized()
{
    return Audio_stream_inited;
}

// Returns the slot's index as the handle, or -1. The slot stays locked while the file is opened
// and its first buffer is decoded.
int audio_stream_open(const char *filename, int type)
{
    if (!Audio_stream_inited || !snd_is_initialized()) {
        return -1;
    }
    if (type != ASF_SOUNDFX && type != ASF_EVENTMUSIC && type != ASF_VOICE) {
        return -1;
    }
    for (int i = 0; i < MAX_AUDIO_STREAMS; i++) {
        std::lock_guard<std::mutex> lock(Audio_stream_slot_mutex[i]);
        audio_stream_slot *s = &Audio_streams[i];
        if (s->status != 0) {
            continue;
        }
        // The first free slot is the one taken: a failure leaves it free.
        slot_reset(s);
        if (!filename || !filename[0]) {
            return -1;
        }
        audio_stream_reader *r = reader_open(filename);
        if (!r) {
            return -1;
        }
        // Set before slot_prime, which passes it on to the refill; a size of 0 would queue
        // nothing.
        s->bytes_per_buffer = bytes_per_buffer_of(r, s->buffer_factor);

        // Drops an older error, so the check below sees only that of alGenSources.
        alGetError();
        alGenSources(1, &s->source);
        if (al_failed()) {
            s->source = 0;
            reader_release(r);
            return -1;
        }
        alGenBuffers(AUDIO_STREAM_BUFFERS, s->buffers);
        if (al_failed()) {
            alDeleteSources(1, &s->source);
            ds_check_error(0);
            // Puts the source and buffer names back to 0, so a later close cannot delete names
            // that are not valid.
            slot_reset(s);
            reader_release(r);
            return -1;
        }
        // Always centred and never attenuated by distance.
        alSourcef(s->source, AL_ROLLOFF_FACTOR, 0.0f);
        alSourcei(s->source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(s->source, AL_GAIN, 1.0f);
        ds_check_error(0);

        // The slot takes over the reader and becomes used only after the last step that can fail.
        // slot_prime needs the reader in place.
        s->reader = r;
        s->type = type;
        s->status = 1;
        slot_prime(s, MAIN_THREAD);
        return i;
    }
    return -1;
}

void audio_stream_close(int handle, int fade)
{
    if (!handle_valid(handle)) {
        return;
    }
    std::lock_guard<std::mutex> lock(Audio_stream_slot_mutex[handle]);
    audio_stream_slot *s = &Audio_streams[handle];
    if (s->status != 1) {
        return;
    }
    // Only flags are set. The timer service lowers the level step by step and then closes the
    // slot, so the handle stays in use until then.
    if (fade) {
        s->fading = 1;
        s->close_after_fade = 1;
    } else {
        slot_close(s);
    }
}

void audio_stream_close_all(int fade)
{
    if (!Audio_stream_inited) {
        return;
    }
    for (int i = 0; i < MAX_AUDIO_STREAMS; i++) {
        // Each call locks its own slot, so no lock may be held here.
        audio_stream_close(i, fade);
    }
}

void audio_stream_play(int handle, float volume, int looping)
{
    if (!handle_valid(handle)) {
        return;
    }
    std::lock_guard<std::mutex> lock(Audio_stream_slot_mutex[handle]);
    audio_stream_slot *s = &Audio_streams[handle];
    if (s->status != 1) {
        return;
    }
    // -1 repeats the level of the last play, which is full for a newly opened stream.
    const int level = volume == -1.0f ? s->default_volume_level : ds_volume_level(volume);
    s->default_volume_level = level;
    slot_start(handle, level, looping, MAIN_THREAD);
}

void audio_stream_stop(int handle, int rewind, int paused)
{
    if (!handle_valid(handle)) {
        return;
    }
    std::lock_guard<std::mutex> lock(Audio_stream_slot_mutex[handle]);
    audio_stream_slot *s = &Audio_streams[handle];
    if (s->status != 1) {
        return;
    }
    // Rewinding takes precedence: paused is ignored and the stream ends up stopped.
    if (rewind) {
        slot_stop_rewind(s);
    } else {
        slot_halt(s, paused);
    }
}

void audio_stream_pause(int handle)
{
    if (!handle_valid(handle)) {
        return;
    }
    std::lock_guard<std::mutex> lock(Audio_stream_slot_mutex[handle]);
    audio_stream_slot *s = &Audio_streams[handle];
    if (s->status == 1 && s->playing) {
        slot_halt(s, 1);
    }
}

void audio_stream_unpause(int handle)
{
    if (!handle_valid(handle)) {
        return;
    }
    std::lock_guard<std::mutex> lock(Audio_stream_slot_mutex[handle]);
    audio_stream_slot *s = &Audio_streams[handle];
    if (s->status == 1 && s->paused) {
        // primed is still set, so play goes on from the paused place, at the level last given to
        // audio_stream_play.
        slot_start(handle, s->default_volume_level, s->looping, MAIN_THREAD);
    }
}

void audio_stream_pause_all()
{
    if (!Audio_stream_inited) {
        return;
    }
    for (int i = 0; i < MAX_AUDIO_STREAMS; i++) {
        audio_stream_pause(i);
    }
}

void audio_stream_unpause_all()
{
    if (!Audio_stream_inited) {
        return;
    }
    for (int i = 0; i < MAX_AUDIO_STREAMS; i++) {
        audio_stream_unpause(i);
    }
}

int audio_stream_is_playing(int handle)
{
    if (!handle_valid(handle)) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(Audio_stream_slot_mutex[handle]);
    const audio_stream_slot *s = &Audio_streams[handle];
    return s->status == 1 && s->playing ? 1 : 0;
}

// Gives -1 for a slot that is not open, but 0 for a handle out of range.
int audio_stream_is_paused(int handle)
{
    if (!handle_valid(handle)) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(Audio_stream_slot_mutex[handle]);
    const audio_stream_slot *s = &Audio_streams[handle];
    if (s->status != 1) {
        return -1;
    }
    return s->paused ? 1 : 0;
}

void audio_stream_set_type_volume(float volume, int type)
{
    if (!Audio_stream_inited) {
        return;
    }
    const int level = ds_volume_level(volume);
    for (int i = 0; i < MAX_AUDIO_STREAMS; i++) {
        std::lock_guard<std::mutex> lock(Audio_stream_slot_mutex[i]);
        audio_stream_slot *s = &Audio_streams[i];
        if (s->status == 1 && s->type == type) {
            // Changes the present level only. default_volume_level keeps its value, and playing
            // with -1 or unpausing goes back to it.
            slot_set_level(s, level);
        }
    }
}

void audio_stream_set_fade_mark(int handle, int sample_count)
{
    if (!handle_valid(handle)) {
        return;
    }
    std::lock_guard<std::mutex> lock(Audio_stream_slot_mutex[handle]);
    audio_stream_slot *s = &Audio_streams[handle];
    if (s->status != 1 || !s->reader) {
        return;
    }
    // Samples of both channels are counted singly: one second of 44100 Hz stereo is 88200 samples,
    // or 176400 bytes at 16 bits.
    const int64_t bytes = (int64_t)sample_count * s->reader->bits / 8;
    // A negative count gives a mark of 0, which the next refill has already reached. A count too
    // large for the field means no mark.
    s->reader->fade_mark = bytes < 0 ? 0u : bytes >= AUDIO_STREAM_NO_FADE_MARK ? AUDIO_STREAM_NO_FADE_MARK : (uint)bytes;
}

uint audio_stream_samples_read(int handle)
{
    if (!handle_valid(handle)) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(Audio_stream_slot_mutex[handle]);
    const audio_stream_slot *s = &Audio_streams[handle];
    if (s->status != 1 || !s->reader || s->reader->bits <= 0) {
        return 0;
    }
    // The reverse of the sum in audio_stream_set_fade_mark, so both use the same count. It covers
    // samples decoded so far, including those queued but not yet heard.
    return (uint)((uint64_t)s->reader->bytes_read * 8 / (uint)s->reader->bits);
}

// Turns 1 some time after the mark was reached, not at once, and goes back to 0 when the stream is
// primed again or closed.
int audio_stream_past_fade_mark(int handle)
{
    if (!handle_valid(handle)) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(Audio_stream_slot_mutex[handle]);
    const audio_stream_slot *s = &Audio_streams[handle];
    if (s->status != 1) {
        return 0;
    }
    return s->past_mark;
}
