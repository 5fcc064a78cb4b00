// Real-time voice: capture, conversion and compression; decompression and
// the playback slot (see rtvoice.h).

#include "sound/rtvoice.h"

#include "sound/ds.h"
#include "sound/sound.h"
#include "sound/voicecodec.h"

// Each row is channels, bits, rate. The row index is kept in Voice_record_format and selects the
// conversion in voice_get_data, so a row added or moved here needs the matching case there. Every
// row converts to 8-bit mono at 11025 samples a second.
static const voice_record_format Voice_record_formats[VOICE_RECORD_FORMAT_COUNT] = {
    {1, 8, 11025}, {1, 16, 11025}, {1, 8, 22050}, {1, 16, 22050}, {1, 8, 44100},
};

namespace {

// Recording.
int Voice_record_format = -1;
// Bytes in each of the four recording buffers: VOICE_RECORD_SECONDS of sound in the chosen capture
// format.
int Voice_buffer_size = 0;
ubyte *Voice_record_buffer = nullptr;
ubyte *Voice_compressed_buffer = nullptr;
ubyte *Voice_work_buffer_a = nullptr;
ubyte *Voice_work_buffer_b = nullptr;
int Voice_recording_set_up = 0;
int Voice_recording_on = 0;
voice_codec_state Voice_codec_result = {0, 0.0};

// Playback.
struct voice_slot {
    // Can be -1 while the slot is in use, when the device layer gave no buffer.
    int handle;  // device-layer buffer, -1 none
    int flags;   // VOICE_SLOT_IN_USE
};
const int VOICE_SLOT_IN_USE = 1;
voice_slot Voice_buffer_slot = {-1, 0};
ubyte *Voice_decode_buffer = nullptr;
int Voice_playback_set_up = 0;

// The encoder is released first because voice_codec_init was given the two work buffers freed
// below.
void free_record_buffers()
{
    voice_encoder_release();
    Voice_record_buffer = (ubyte *)mem_free(Voice_record_buffer);
    Voice_compressed_buffer = (ubyte *)mem_free(Voice_compressed_buffer);
    Voice_work_buffer_a = (ubyte *)mem_free(Voice_work_buffer_a);
    Voice_work_buffer_b = (ubyte *)mem_free(Voice_work_buffer_b);
}

// Keeps every step-th sample of count, in place, starting with the first.
int keep_every(ubyte *samples, int count, int step)
{
    int kept = 0;
    // The write index never passes the read index, so no sample is overwritten before it is read.
    // The count rounds up: 5 samples at step 2 keep 0, 2 and 4 and return 3.
    for (int i = 0; i < count; i += step) {
        samples[kept++] = samples[i];
    }
    return kept;
}

// Little-endian signed 16-bit samples to unsigned 8-bit, in place.
int sixteen_to_eight(ubyte *samples, int bytes)
{
    const int count = bytes / 2;
    for (int i = 0; i < count; i++) {
        // Takes the high byte and flips its sign bit, which moves signed silence to the unsigned
        // midpoint: 0x0000 becomes 0x80, 0x8000 becomes 0x00 and 0x7FFF becomes 0xFF. An odd last
        // byte is dropped by the halving above.
        samples[i] = (ubyte)(samples[2 * i + 1] ^ 0x80);
    }
    return count;
}

// The flag alone is not enough, since a slot can be claimed without a device buffer; playing and
// stopping both go through this test.
bool slot_has_buffer(int index)
{
    return index == 0 && (Voice_buffer_slot.flags & VOICE_SLOT_IN_USE) && Voice_buffer_slot.handle >= 0;
}

}  // namespace

int voice_init_recording(int quality)
{
    // A repeated call succeeds without applying the new quality; voice_set_codec_quality changes
    // it.
    if (Voice_recording_set_up) {
        return 0;
    }
    int chosen = -1;
    // Probes the formats in table order and takes the first that opens. The probe is released at
    // once, so the capture is opened again below.
    for (int i = 0; i < VOICE_RECORD_FORMAT_COUNT; i++) {
        const voice_record_format &f = Voice_record_formats[i];
        if (ds_capture_create(f.rate, f.bits, f.channels, VOICE_RECORD_SECONDS) == 0) {
            chosen = i;
            ds_capture_release();
            break;
        }
    }
    if (chosen < 0) {
        return -1;
    }
    const voice_record_format &f = Voice_record_formats[chosen];
    if (ds_capture_create(f.rate, f.bits, f.channels, VOICE_RECORD_SECONDS) != 0) {
        return -1;
    }
    Voice_record_format = chosen;
    // For 16-bit at 22050 this is 2 * 22050 = 44100 bytes for each second.
    Voice_buffer_size = f.bits / 8 * f.rate * VOICE_RECORD_SECONDS;

    free_record_buffers();
    Voice_record_buffer = (ubyte *)mem_alloc((size_t)Voice_buffer_size);
    Voice_compressed_buffer = (ubyte *)mem_alloc((size_t)Voice_buffer_size);
    Voice_work_buffer_a = (ubyte *)mem_alloc((size_t)Voice_buffer_size);
    Voice_work_buffer_b = (ubyte *)mem_alloc((size_t)Voice_buffer_size);
    voice_codec_init(0, quality, Voice_work_buffer_a, Voice_work_buffer_b);
    Voice_recording_set_up = 1;
    return 0;
}

int voice_start_recording(voice_record_callback callback)
{
    // A callback is refused before the capture starts, so that a refused
    // start leaves nothing running.
    if (callback || !Voice_recording_set_up || !ds_capture_supported() || Voice_recording_on) {
        return -1;
    }
    if (ds_capture_start() != 0) {
        return -1;
    }
    // Set only once the capture has started, so voice_stop_recording never stops one that did not
    // start.
    Voice_recording_on = 1;
    return 0;
}

void voice_stop_recording()
{
    if (Voice_recording_on) {
        ds_capture_stop();
        Voice_recording_on = 0;
    }
}

void voice_close_recording()
{
    voice_stop_recording();
    if (Voice_recording_set_up) {
        ds_capture_release();
    }
    free_record_buffers();
    Voice_buffer_size = 0;
    Voice_record_format = -1;
    Voice_recording_set_up = 0;
}

// The returned pointers refer to module buffers: the next call overwrites them and
// voice_close_recording frees them. The raw output is the converted 8-bit sound, not the bytes as
// captured.
void voice_get_data(ubyte **data, int *size, int *uncompressed_size, double *gain, ubyte **raw, int *raw_size)
{
    *data = nullptr;
    *size = 0;
    *uncompressed_size = 0;
    if (raw) {
        *raw = nullptr;
    }
    if (raw_size) {
        *raw_size = 0;
    }
    if (!Voice_recording_set_up) {
        return;
    }
    const int available = ds_capture_available();
    if (available < 0) {
        return;
    }
    // At most the record buffer's size.
    const int wanted = available < Voice_buffer_size ? available : Voice_buffer_size;
    // The result is forced into 0..wanted, so the conversions below stay inside the record buffer
    // even if the read fails.
    int got = wanted > 0 ? ds_capture_read(Voice_record_buffer, wanted) : 0;
    if (got < 0) {
        got = 0;
    } else if (got > wanted) {
        got = wanted;
    }

    int count = 0;
    switch (Voice_record_format) {
    case 0:
        count = got;
        break;
    case 1:
        count = sixteen_to_eight(Voice_record_buffer, got);
        break;
    case 2:
        count = keep_every(Voice_record_buffer, got, 2);
        break;
    case 3:
        // Narrowing must come before thinning, because keep_every counts single bytes. 1000
        // captured bytes become 500 samples, then 250.
        count = keep_every(Voice_record_buffer, sixteen_to_eight(Voice_record_buffer, got), 2);
        break;
    case 4:
        count = keep_every(Voice_record_buffer, got, 4);
        break;
    default:
        break;
    }

    // Cleared first so that a call with no samples reports a gain of 0 instead of the previous
    // one.
    Voice_codec_result.codec_off = 0;
    Voice_codec_result.gain = 0.0;
    int compressed = 0;
    if (count > 0) {
        compressed = voice_compress(Voice_record_buffer, Voice_compressed_buffer, count, Voice_buffer_size,
                                    &Voice_codec_result);
    }
    *data = Voice_compressed_buffer;
    *size = compressed;
    *uncompressed_size = count;
    *gain = Voice_codec_result.gain;
    if (raw) {
        *raw = Voice_record_buffer;
    }
    if (raw_size) {
        *raw_size = count;
    }
}

void voice_set_codec_quality(int quality)
{
    voice_codec_init(0, quality, Voice_work_buffer_a, Voice_work_buffer_b);
}

int voice_init_playback()
{
    if (Voice_playback_set_up) {
        return 0;
    }
    Voice_buffer_slot.handle = -1;
    Voice_buffer_slot.flags = 0;
    Voice_decode_buffer = (ubyte *)mem_alloc(VOICE_DECODE_WORK_SIZE);
    voice_decoder_init(Voice_decode_buffer);
    Voice_playback_set_up = 1;
    return 0;
}

void voice_close_playback()
{
    if (!Voice_playback_set_up) {
        return;
    }
    voice_free_playback_buffer(0);
    // Detaches the decoder from the work buffer before that memory is freed.
    voice_decoder_init(nullptr);
    Voice_decode_buffer = (ubyte *)mem_free(Voice_decode_buffer);
    Voice_playback_set_up = 0;
}

int voice_create_playback_buffer()
{
    if (Voice_buffer_slot.flags & VOICE_SLOT_IN_USE) {
        return -1;
    }
    // The slot is claimed even if ds_create_buffer fails; voice_free_playback_buffer must then
    // release it before another attempt.
    Voice_buffer_slot.flags |= VOICE_SLOT_IN_USE;
    Voice_buffer_slot.handle = ds_create_buffer(VOICE_PLAYBACK_RATE, 8, 1, VOICE_RECORD_SECONDS);
    return Voice_buffer_slot.handle >= 0 ? 0 : -1;
}

void voice_free_playback_buffer(int index)
{
    if (index != 0 || !(Voice_buffer_slot.flags & VOICE_SLOT_IN_USE)) {
        return;
    }
    Voice_buffer_slot.flags &= ~VOICE_SLOT_IN_USE;
    if (Voice_buffer_slot.handle >= 0) {
        ds_stop_buffer(Voice_buffer_slot.handle);
        ds_unload_buffer(Voice_buffer_slot.handle);
    }
    Voice_buffer_slot.handle = -1;
}

int voice_decompress(const ubyte *data, int size, double gain, ubyte *out, int out_size)
{
    // The gain must be the one voice_get_data reported for this data; it reaches the decoder
    // through the state that compression also uses.
    Voice_codec_result.gain = gain;
    return voice_decode(&Voice_codec_result, data, size, out, out_size);
}

int voice_play_buffer(int index, const ubyte *samples, int size)
{
    if (!slot_has_buffer(index)) {
        return -1;
    }
    const int handle = Voice_buffer_slot.handle;
    ds_stop_buffer(handle);
    // Filling closes the channels that held the buffer, so a new message replaces one still
    // playing.
    if (ds_fill_buffer(handle, samples, size) != 0) {
        return -1;
    }
    // Plays once, centred, at priority 0, and returns the channel signature or -1. The volume is
    // read at the start of each play.
    return ds_play(handle, VOICE_PLAY_SOUND_ID, 0, ds_volume_level(Master_voice_volume), 0, 0, false);
}

void voice_stop_buffer(int index)
{
    if (slot_has_buffer(index)) {
        ds_stop_buffer(Voice_buffer_slot.handle);
    }
}

void voice_stop_playback()
{
    voice_stop_buffer(0);
}
