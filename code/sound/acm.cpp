// Microsoft ADPCM decoder.

#include "sound/acm.h"

#include "sound/soundfile.h"

namespace {

const int ADPCM_MAX_CHANNELS = 2;
const int ADPCM_FILE_BITS = 4;
const int ADPCM_OUT_BITS = 16;

// Step factors of the published decoder, indexed by the unsigned nibble.
const int Adpcm_adaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

struct adpcm_channel_state {
    ubyte predictor;
    ushort delta;
    short sample1;  // newest
    short sample2;
};

struct adpcm_stream_state {
    ushort format_tag;
    ushort channels;
    uint samples_per_sec;
    uint avg_bytes_per_sec;
    ushort block_align;
    ushort bits_per_sample;
    ushort extra_size;
    ushort samples_per_block;
    ushort num_coef;
    short (*coef)[2];
    adpcm_channel_state chan[ADPCM_MAX_CHANNELS];
    int bytes_available;
    int bytes_consumed;
    int out_limit;
    int frame_size;
    int samples_left;
    int nibble_phase;
    ubyte held_byte;
    // The block being decoded, copied whole when it starts so that a call that
    // fills its output can continue it later from any input.
    ubyte *block;
    int block_pos;
    // Set by a malformed block: the data after it is never decoded, whether
    // it arrives in the same call or a later one (the whole decoding and a
    // stream fed in pieces give the same samples).
    bool broken;
};

int Adpcm_ready = 0;

ushort read_u16(const ubyte *p)
{
    return (ushort)(p[0] | (p[1] << 8));
}

// Fills the state from the header; 0, or -1 (nothing left allocated).
int adpcm_state_init(adpcm_stream_state *st, const wave_format_header *hdr, int out_bits)
{
    memset(st, 0, sizeof(*st));
    if (!hdr) {
        return -1;
    }
    st->format_tag = hdr->format_tag;
    st->channels = hdr->channels;
    st->samples_per_sec = hdr->samples_per_sec;
    st->avg_bytes_per_sec = hdr->avg_bytes_per_sec;
    st->block_align = hdr->block_align;
    st->bits_per_sample = hdr->bits_per_sample;
    st->extra_size = hdr->extra_size;

    if (st->extra_size < 4 || !hdr->extra) {
        return -1;
    }
    st->samples_per_block = read_u16(hdr->extra);
    st->num_coef = read_u16(hdr->extra + 2);
    if (4 + 4 * (int)st->num_coef > (int)st->extra_size) {
        return -1;
    }
    if (st->bits_per_sample != ADPCM_FILE_BITS) {
        return -1;
    }
    // The output is written 16 bits per sample, so only a 16-bit frame fits.
    if (out_bits != ADPCM_OUT_BITS) {
        return -1;
    }
    // Zero channels would never advance; more than two have no state.
    if (st->channels < 1 || st->channels > ADPCM_MAX_CHANNELS) {
        return -1;
    }
    if (st->block_align == 0 || st->samples_per_block == 0) {
        return -1;
    }
    // A block holds a 7-byte head per channel (two samples) and then two
    // samples per byte across the channels. A header promising more samples
    // than its blocks hold describes no file an encoder writes; taking it
    // would make the output depend on how the data is fed in.
    const int head_bytes = 7 * st->channels;
    if (st->block_align < head_bytes ||
        st->samples_per_block > 2 + (st->block_align - head_bytes) * 2 / st->channels) {
        return -1;
    }

    st->coef = (short (*)[2])mem_alloc(sizeof(short[2]) * (st->num_coef ? st->num_coef : 1));
    for (int i = 0; i < st->num_coef; i++) {
        st->coef[i][0] = (short)read_u16(hdr->extra + 4 + 4 * i);
        st->coef[i][1] = (short)read_u16(hdr->extra + 6 + 4 * i);
    }
    st->block = (ubyte *)mem_alloc(st->block_align);
    st->frame_size = out_bits / 8 * st->channels;
    return 0;
}

void adpcm_state_free(adpcm_stream_state *st)
{
    st->coef = (short (*)[2])mem_free(st->coef);
    st->block = (ubyte *)mem_free(st->block);
}

void put_sample(ubyte *out, int *produced, short value)
{
    out[*produced] = (ubyte)(value & 0xff);
    out[*produced + 1] = (ubyte)((value >> 8) & 0xff);
    *produced += 2;
}

// Reads a byte of the current block; false at the end of the block.
bool block_byte(adpcm_stream_state *st, ubyte *value)
{
    if (st->block_pos >= st->block_align) {
        return false;
    }
    *value = st->block[st->block_pos++];
    return true;
}

bool block_short(adpcm_stream_state *st, short *value)
{
    ubyte lo, hi;
    if (!block_byte(st, &lo) || !block_byte(st, &hi)) {
        return false;
    }
    *value = (short)(lo | (hi << 8));
    return true;
}

// Decodes from input into output; returns the output bytes produced. Stops at
// the output limit (whole frames only), when no whole block is left, or at a
// malformed block (short header, predictor index out of range).
int adpcm_decode_blocks(ubyte *out, const ubyte *in, adpcm_stream_state *st)
{
    int produced = 0;
    if (st->broken) {
        // Later input is taken and dropped, so a reader feeding a broken
        // stream reaches its end instead of offering the same bytes again.
        st->bytes_consumed = st->bytes_available;
        st->bytes_available = 0;
        return 0;
    }
    int in_pos = 0;
    const int channels = st->channels;

    while (produced + st->frame_size <= st->out_limit) {
        if (st->samples_left == 0) {
            if (st->bytes_available < st->block_align) {
                break;
            }
            memcpy(st->block, in + in_pos, st->block_align);
            in_pos += st->block_align;
            st->bytes_available -= st->block_align;
            st->bytes_consumed += st->block_align;
            st->block_pos = 0;

            bool ok = true;
            for (int c = 0; c < channels && ok; c++) {
                ok = block_byte(st, &st->chan[c].predictor);
                if (ok && st->chan[c].predictor >= st->num_coef) {
                    ok = false;
                }
            }
            for (int c = 0; c < channels && ok; c++) {
                short delta;
                ok = block_short(st, &delta);
                st->chan[c].delta = (ushort)delta;
            }
            for (int c = 0; c < channels && ok; c++) {
                ok = block_short(st, &st->chan[c].sample1);
            }
            for (int c = 0; c < channels && ok; c++) {
                ok = block_short(st, &st->chan[c].sample2);
            }
            if (!ok) {
                // The block is spent; what is left of it is never decoded.
                st->block_pos = st->block_align;
                st->broken = true;
                break;
            }
            st->samples_left = st->samples_per_block;
            st->nibble_phase = 0;
            for (int c = 0; c < channels; c++) {
                put_sample(out, &produced, st->chan[c].sample2);
            }
            st->samples_left--;
        } else if (st->samples_left == 1) {
            for (int c = 0; c < channels; c++) {
                put_sample(out, &produced, st->chan[c].sample1);
            }
            st->samples_left = 0;
        } else {
            st->samples_left--;
            for (int c = 0; c < channels; c++) {
                put_sample(out, &produced, st->chan[c].sample1);
            }
            bool ok = true;
            for (int c = 0; c < channels; c++) {
                adpcm_channel_state *ch = &st->chan[c];
                const int predictor =
                    ((int)ch->sample1 * st->coef[ch->predictor][0] + (int)ch->sample2 * st->coef[ch->predictor][1]) /
                    256;
                int nibble;
                if (st->nibble_phase == 0) {
                    if (!block_byte(st, &st->held_byte)) {
                        ok = false;
                        break;
                    }
                    nibble = st->held_byte >> 4;
                    st->nibble_phase = 1;
                } else {
                    nibble = st->held_byte & 0x0f;
                    st->nibble_phase = 0;
                }
                const int signed_nibble = nibble >= 8 ? nibble - 16 : nibble;
                int sample = predictor + signed_nibble * (int)ch->delta;
                if (sample > 32767) {
                    sample = 32767;
                } else if (sample < -32768) {
                    sample = -32768;
                }
                int delta = (int)(((long long)ch->delta * Adpcm_adaptation[nibble]) / 256) & 0xffff;
                if (delta < 16) {
                    delta = 16;
                }
                ch->delta = (ushort)delta;
                ch->sample2 = ch->sample1;
                ch->sample1 = (short)sample;
            }
            if (!ok) {
                // A block shorter than its sample count: nothing more to decode.
                st->samples_left = 0;
                break;
            }
        }
    }
    return produced;
}

}  // namespace

struct adpcm_stream {
    adpcm_stream_state state;
    int out_bits;
    int file_bits;
};

void adpcm_init()
{
    Adpcm_ready = 1;
}

void adpcm_close()
{
    Adpcm_ready = 0;
}

int adpcm_is_initialized()
{
    return Adpcm_ready;
}

int adpcm_decode_sound(const wave_format_header *hdr, const ubyte *data, int size, ubyte **dest,
                       int *bytes_produced, int *bytes_consumed, int out_bits)
{
    Adpcm_ready = 1;
    if (bytes_produced) {
        *bytes_produced = 0;
    }
    if (bytes_consumed) {
        *bytes_consumed = 0;
    }
    if (!dest || size < 0 || (size > 0 && !data)) {
        return -1;
    }

    adpcm_stream_state st;
    if (adpcm_state_init(&st, hdr, out_bits) != 0) {
        return -1;
    }

    const int64_t capacity = ((int64_t)out_bits * size / ADPCM_FILE_BITS) * 2;
    if (capacity > INT32_MAX) {
        adpcm_state_free(&st);
        return -1;
    }
    if (!*dest) {
        *dest = (ubyte *)mem_alloc(capacity > 0 ? (size_t)capacity : 1);
        memset(*dest, 0, capacity > 0 ? (size_t)capacity : 1);
    }

    st.bytes_available = size;
    st.bytes_consumed = 0;
    st.out_limit = (int)capacity;
    const int produced = adpcm_decode_blocks(*dest, data, &st);
    if (size - st.bytes_consumed > 0 && size - st.bytes_consumed < st.block_align) {
        st.bytes_consumed = size;
    }

    if (bytes_produced) {
        *bytes_produced = produced;
    }
    if (bytes_consumed) {
        *bytes_consumed = st.bytes_consumed;
    }
    adpcm_state_free(&st);
    return 0;
}

int adpcm_stream_open(const wave_format_header *hdr, adpcm_stream **stream, int out_bits)
{
    Adpcm_ready = 1;
    if (!stream) {
        return -1;
    }
    *stream = nullptr;
    adpcm_stream *s = (adpcm_stream *)mem_alloc(sizeof(adpcm_stream));
    if (adpcm_state_init(&s->state, hdr, out_bits) != 0) {
        mem_free(s);
        return -1;
    }
    s->out_bits = out_bits;
    s->file_bits = s->state.bits_per_sample;
    *stream = s;
    return 0;
}

int adpcm_stream_decode(adpcm_stream *stream, const ubyte *input, int size, ubyte *output, int capacity,
                        int *bytes_produced, int *bytes_consumed)
{
    int produced = 0;
    int consumed = 0;
    if (stream && size >= 0 && capacity >= 0 && (input || size == 0) && (output || capacity == 0)) {
        adpcm_stream_state *st = &stream->state;
        st->bytes_available = size;
        st->bytes_consumed = 0;
        st->out_limit = capacity;
        produced = adpcm_decode_blocks(output, input, st);
        consumed = st->bytes_consumed;
    }
    if (bytes_produced) {
        *bytes_produced = produced;
    }
    if (bytes_consumed) {
        *bytes_consumed = consumed;
    }
    return 0;
}

int adpcm_stream_source_bytes(const adpcm_stream *stream, int out_bytes)
{
    if (!stream || stream->out_bits <= 0) {
        return 0;
    }
    return (int)((int64_t)out_bytes * stream->file_bits / stream->out_bits);
}

void adpcm_stream_free(adpcm_stream *stream)
{
    if (!stream) {
        return;
    }
    adpcm_state_free(&stream->state);
    mem_free(stream);
}
