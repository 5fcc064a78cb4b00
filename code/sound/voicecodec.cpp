// The voice codec: tables, the decoder and the encoder (see voicecodec.h).

#include "sound/voicecodec.h"
#include "sound/voicecodec_internal.h"

#include <cmath>

static const int Voice_level_table[8][8] = {
    {-12, -6, -3, -1, 1, 3, 6, 12},      {-24, -12, -6, -3, 3, 6, 12, 24},
    {-36, -18, -9, -5, 5, 9, 18, 36},    {-48, -24, -12, -6, 6, 12, 24, 48},
    {-60, -30, -15, -7, 7, 15, 30, 60},  {-72, -36, -18, -9, 9, 18, 36, 72},
    {-84, -42, -21, -10, 10, 21, 42, 84}, {-96, -48, -24, -12, 12, 24, 48, 96},
};

static const int Voice_step_table[6][2] = {{0, 1}, {-1, 0}, {1, 3}, {-3, -1}, {-1, 1}, {-2, 2}};

ubyte Voice_index_table[8][256];
int Voice_row = 1;

namespace {

// Code types of the header nibble's bits 0-2.
const int VOICE_CODE_RUN_OR_TABLE = 0;
const int VOICE_CODE_RAMP = 7;
const int VOICE_HEADER_FLAG = 8;

// Samples a code needs free in the half-rate block before it is read.
const int VOICE_ROOM_STEP = 10;
const int VOICE_ROOM_RAMP = 5;
const int VOICE_ROOM_TABLE_HEAD = 4;
const int VOICE_ROOM_TABLE_GROUP = 6;

const int VOICE_STEP_SAMPLES = 9;
const int VOICE_RAMP_SAMPLES = 4;
const int VOICE_MAX_RUN_ALIGNED = 4095;
const int VOICE_MAX_RUN_HALF = 255;

// Encoder state.
int Voice_encoder_ready = 0;
int Voice_codec_switched_off = 0;
int Voice_quality = 8;
int Voice_k1 = 29;
int Voice_k2 = 12;
ubyte *Voice_work_a = nullptr;
ubyte *Voice_work_b = nullptr;
voice_filter Voice_encode_filter;

// Decoder state.
ubyte *Voice_decode_work = nullptr;
voice_filter Voice_decode_filter;

inline int sample_value(ubyte s)
{
    return (int)s - 128;
}

inline ubyte clamp_sample(int v)
{
    if (v < -128) {
        v = -128;
    } else if (v > 127) {
        v = 127;
    }
    return (ubyte)(v + 128);
}

// A 6-bit two's-complement field.
inline int signed6(int bits)
{
    bits &= 0x3F;
    return bits >= 32 ? bits - 64 : bits;
}

// floor(a / b) for b > 0.
inline int floor_div(int a, int b)
{
    int q = a / b;
    if ((a % b) != 0 && a < 0) {
        q--;
    }
    return q;
}

// The four cumulative steps of a ramp by v; the last reaches v.
void ramp_steps(int v, int steps[VOICE_RAMP_SAMPLES])
{
    const int a = floor_div(v, 4);
    const int r = v - a;
    const int b = floor_div(r, 3);
    const int m = floor_div(r - b, 2);
    const int d = r - b - m;
    steps[0] = a;
    steps[1] = b;
    steps[2] = m;
    steps[3] = d;
}

// Sets the last 12 samples of a block of count (>= 12) to halvings of the
// value at count - 11.
void tail_fade(ubyte *x, int count)
{
    const int w = sample_value(x[count - 11]);
    for (int i = 0; i < 12; i++) {
        x[count - 12 + i] = (ubyte)(128 + (w >> (i + 1)));
    }
}

// ---- decoding --------------------------------------------------------------

// The half-rate block being rebuilt: samples are appended at count and every
// addition wraps modulo 256.
struct half_block {
    ubyte *work;
    int count;
    int size;  // n; the work buffer holds size + VOICE_RAMP_OVERSHOOT

    int room() const { return size - count; }
    ubyte last() const { return work[count - 1]; }
    void add(int delta) { work[count] = (ubyte)(work[count - 1] + delta), count++; }
    void put(ubyte s) { work[count++] = s; }
    void put_level(int index) { put((ubyte)(128 + Voice_level_table[Voice_row][index & 7])); }
};

// The stream as it is read: pos is the byte holding the next code's header;
// half means the header is that byte's high nibble.
struct code_reader {
    const ubyte *data;
    int size;
    int pos;
    bool half;

    bool has(int bytes) const { return pos + bytes <= size; }
};

void decode_ramp(half_block &blk, int v)
{
    int steps[VOICE_RAMP_SAMPLES];
    ramp_steps(v, steps);
    for (int i = 0; i < VOICE_RAMP_SAMPLES; i++) {
        blk.add(steps[i]);
    }
}

// Table groups after a head, up to and past the 0 terminator. False when the
// stream or the block ends inside them.
bool decode_table_groups(code_reader &rd, half_block &blk)
{
    for (;;) {
        if (!rd.has(1)) {
            return false;
        }
        if (rd.data[rd.pos] == 0) {
            rd.pos++;
            return true;
        }
        if (!rd.has(2) || blk.room() < VOICE_ROOM_TABLE_GROUP) {
            return false;
        }
        const int g0 = rd.data[rd.pos];
        const int g1 = rd.data[rd.pos + 1];
        rd.pos += 2;
        const bool row_change = (g0 & 1) != 0;
        if (row_change) {
            Voice_row = (g1 >> 5) & 7;
        }
        blk.put_level((g0 >> 1) & 7);
        blk.put_level((g0 >> 4) & 7);
        blk.put_level((g0 >> 7) | ((g1 & 3) << 1));
        blk.put_level((g1 >> 2) & 7);
        if (!row_change) {
            blk.put_level((g1 >> 5) & 7);
        }
    }
}

// Reads one code; false when it does not fit the stream or the block, or
// when it filled the block past its end.
bool decode_code(code_reader &rd, half_block &blk)
{
    const bool half = rd.half;
    // b0 holds the header (aligned B0, half-aligned X); the byte after it is
    // B1 or Y.
    const int b0 = rd.data[rd.pos];
    const int header = half ? (b0 >> 4) : (b0 & 0x0F);
    const int type = header & 7;
    const bool flag = (header & VOICE_HEADER_FLAG) != 0;

    // Every code holds at least its header byte and one more.
    if (!rd.has(2)) {
        return false;
    }
    if (type >= 1 && type <= 6) {
        if (blk.room() < VOICE_ROOM_STEP) {
            return false;
        }
        const int b1 = rd.data[rd.pos + 1];
        int bits;
        if (!half) {
            bits = (b0 >> 3) | ((b1 & 0x0F) << 5);
            rd.pos += 1;
            rd.half = true;
        } else {
            bits = (b0 >> 7) | (b1 << 1);
            rd.pos += 2;
            rd.half = false;
        }
        const int *steps = Voice_step_table[type - 1];
        for (int k = 0; k < VOICE_STEP_SAMPLES; k++) {
            blk.add((bits >> (8 - k)) & 1 ? steps[1] : steps[0]);
        }
        return true;
    }

    if (type == VOICE_CODE_RAMP) {
        if (blk.room() < VOICE_ROOM_RAMP) {
            return false;
        }
        const int b1 = rd.data[rd.pos + 1];
        rd.pos += 2;
        rd.half = false;
        if (!half) {
            decode_ramp(blk, signed6((b0 >> 4) | ((b1 & 3) << 4)));
            decode_ramp(blk, signed6(b1 >> 2));
        } else {
            decode_ramp(blk, signed6(b1 >> 2));
        }
        // An aligned ramp may run past the block's end: those samples are not
        // part of it, and the block is then full.
        return blk.count < blk.size;
    }

    if (!flag) {
        // Run of silence, or a literal.
        const int b1 = rd.data[rd.pos + 1];
        const int count = half ? b1 : (b0 >> 4) | (b1 << 4);
        const int next = rd.pos + 2;
        if (count > 0) {
            if (blk.room() < count) {
                return false;
            }
            for (int i = 0; i < count; i++) {
                blk.put(128);
            }
            rd.pos = next;
            rd.half = false;
            return true;
        }
        if (next >= rd.size) {
            return false;
        }
        const int length = rd.data[next];
        const int first = next + 1;
        if (first + length > rd.size) {
            return false;
        }
        int copied = 0;
        while (copied < length && blk.room() > 0) {
            blk.put(rd.data[first + copied]);
            copied++;
        }
        rd.pos = first + length;
        rd.half = false;
        return true;
    }

    // Table code: the head, then its groups.
    if (blk.room() < VOICE_ROOM_TABLE_HEAD) {
        return false;
    }
    const int b1 = rd.data[rd.pos + 1];
    rd.pos += 2;
    rd.half = false;
    if (!half) {
        Voice_row = (b0 >> 4) & 7;
        blk.put_level((b0 >> 7) | ((b1 & 3) << 1));
        blk.put_level((b1 >> 2) & 7);
        blk.put_level((b1 >> 5) & 7);
    } else if (b1 & 1) {
        Voice_row = (b1 >> 4) & 7;
        blk.put_level((b1 >> 1) & 7);
    } else {
        blk.put_level((b1 >> 1) & 7);
        blk.put_level((b1 >> 4) & 7);
    }
    return decode_table_groups(rd, blk);
}

// ---- encoding --------------------------------------------------------------

// The stream as it is written, a nibble at a time. A code is written whole
// or not at all: begin() marks where it starts and rollback() undoes it.
struct code_writer {
    ubyte *data;
    int size;
    int pos;     // bytes begun
    bool half;   // the last byte has only its low nibble used
    bool full;   // a write did not fit

    int mark_pos;
    bool mark_half;
    ubyte mark_byte;

    void begin()
    {
        mark_pos = pos;
        mark_half = half;
        mark_byte = pos > 0 ? data[pos - 1] : 0;
    }

    // False (and the code undone) when the code did not fit.
    bool commit()
    {
        if (!full) {
            return true;
        }
        pos = mark_pos;
        half = mark_half;
        if (pos > 0) {
            data[pos - 1] = mark_byte;
        }
        return false;
    }

    void nibble(int v)
    {
        if (full) {
            return;
        }
        if (half) {
            data[pos - 1] = (ubyte)(data[pos - 1] | ((v & 0x0F) << 4));
            half = false;
        } else if (pos < size) {
            data[pos++] = (ubyte)(v & 0x0F);
            half = true;
        } else {
            full = true;
        }
    }

    // Only between codes that end aligned.
    void byte(int v)
    {
        if (full) {
            return;
        }
        if (pos < size) {
            data[pos++] = (ubyte)v;
        } else {
            full = true;
        }
    }
};

struct encoder_pass {
    const ubyte *b;  // the half-rate block
    int n;
    int p;           // next sample to code
    int prev;        // the value the decoder holds at p - 1
    int row;         // the encoder's table row
    bool first_table;
    code_writer out;
};

// Level of an index in a row, as the decoder rebuilds it.
inline int table_level(int row, int index)
{
    return 128 + Voice_level_table[row][index];
}

bool write_literal(encoder_pass &e)
{
    const int length = e.n - e.p;
    e.out.begin();
    const int header_nibbles = e.out.half ? 3 : 4;
    for (int i = 0; i < header_nibbles; i++) {
        e.out.nibble(0);
    }
    e.out.byte(length);
    for (int i = 0; i < length; i++) {
        e.out.byte(e.b[e.p + i]);
    }
    if (!e.out.commit()) {
        return false;
    }
    e.p = e.n;
    return true;
}

bool write_step(encoder_pass &e, int type)
{
    // Every bit 0: each sample takes the type's first step.
    e.out.begin();
    e.out.nibble(type);
    e.out.nibble(0);
    e.out.nibble(0);
    if (!e.out.commit()) {
        return false;
    }
    e.prev = (e.prev + VOICE_STEP_SAMPLES * Voice_step_table[type - 1][0]) & 0xFF;
    e.p += VOICE_STEP_SAMPLES;
    return true;
}

bool write_run(encoder_pass &e, int length)
{
    const bool half = e.out.half;
    e.out.begin();
    e.out.nibble(VOICE_CODE_RUN_OR_TABLE);
    e.out.nibble(length);
    e.out.nibble(length >> 4);
    if (!half) {
        e.out.nibble(length >> 8);
    }
    if (!e.out.commit()) {
        return false;
    }
    e.prev = 128;
    e.p += length;
    return true;
}

bool write_ramp(encoder_pass &e, int d)
{
    const bool half = e.out.half;
    e.out.begin();
    e.out.nibble(VOICE_CODE_RAMP);
    if (!half) {
        int u2 = e.b[e.p + 7] - (e.prev + d);
        if (u2 < -32) {
            u2 = -32;
        } else if (u2 > 31) {
            u2 = 31;
        }
        e.out.nibble(d);
        e.out.nibble(((d >> 4) & 3) | ((u2 & 3) << 2));
        e.out.nibble(u2 >> 2);
        if (!e.out.commit()) {
            return false;
        }
        e.prev += d + u2;
        e.p += 2 * VOICE_RAMP_SAMPLES;
    } else {
        e.out.nibble((d & 3) << 2);
        e.out.nibble(d >> 2);
        if (!e.out.commit()) {
            return false;
        }
        e.prev += d;
        e.p += VOICE_RAMP_SAMPLES;
    }
    return true;
}

// A row change is needed when the wanted row is above the current one or
// more than one below it.
inline bool needs_row_change(int wanted, int current)
{
    return wanted > current || wanted < current - 1;
}

bool write_table(encoder_pass &e, int lo, int hi)
{
    int row = (hi - 128) / 16;
    const int low_row = (127 - lo) / 16;
    if (low_row > row) {
        row = low_row;
    }
    if (row < 0) {
        row = 0;
    } else if (row > 7) {
        row = 7;
    }
    const ubyte *b = e.b;
    const int p = e.p;
    int last_index;
    const bool half = e.out.half;
    e.out.begin();
    e.out.nibble(VOICE_CODE_RUN_OR_TABLE | VOICE_HEADER_FLAG);
    int taken;
    int new_row = e.row;
    if (!half) {
        // The aligned head always carries its row.
        new_row = row;
        const int i0 = Voice_index_table[row][b[p]];
        const int i1 = Voice_index_table[row][b[p + 1]];
        const int i2 = Voice_index_table[row][b[p + 2]];
        e.out.nibble(row | ((i0 & 1) << 3));
        e.out.nibble((i0 >> 1) | ((i1 & 3) << 2));
        e.out.nibble((i1 >> 2) | (i2 << 1));
        last_index = i2;
        taken = 3;
    } else if (e.first_table || needs_row_change(row, e.row)) {
        // The decoder's row is left over from an earlier block until the
        // first row change of this one.
        new_row = row;
        const int i0 = Voice_index_table[row][b[p]];
        const int y = 1 | (i0 << 1) | (row << 4);
        e.out.nibble(y);
        e.out.nibble(y >> 4);
        last_index = i0;
        taken = 1;
    } else {
        const int i0 = Voice_index_table[e.row][b[p]];
        const int i1 = Voice_index_table[e.row][b[p + 1]];
        const int y = (i0 << 1) | (i1 << 4);
        e.out.nibble(y);
        e.out.nibble(y >> 4);
        last_index = i1;
        taken = 2;
    }
    if (!e.out.commit()) {
        return false;
    }
    e.row = new_row;
    e.first_table = false;
    e.p += taken;
    e.prev = table_level(e.row, last_index);

    // Groups while the signal keeps moving and the block has room for one.
    for (;;) {
        const int q = e.p;
        if (e.n - q < VOICE_ROOM_TABLE_GROUP) {
            break;
        }
        int motion = 0;
        int peak = 0;
        for (int i = 0; i < 4; i++) {
            motion += std::abs((int)b[q + i] - (int)b[q + i - 1]);
        }
        for (int i = 0; i < 5; i++) {
            const int v = std::abs(sample_value(b[q + i]));
            if (v > peak) {
                peak = v;
            }
        }
        if (motion < 13) {
            break;
        }
        int candidate = (peak - 1) / 16;
        if (candidate > 7) {
            candidate = 7;
        }
        const bool change = needs_row_change(candidate, e.row);
        const int group_row = change ? candidate : e.row;
        int idx[5];
        for (int i = 0; i < 5; i++) {
            idx[i] = Voice_index_table[group_row][b[q + i]];
        }
        if (idx[0] == 0 && idx[1] == 0) {
            break;
        }
        const int g0 = (change ? 1 : 0) | (idx[0] << 1) | (idx[1] << 4) | ((idx[2] & 1) << 7);
        const int g1 = (idx[2] >> 1) | (idx[3] << 2) | ((change ? group_row : idx[4]) << 5);
        e.out.begin();
        e.out.byte(g0);
        e.out.byte(g1);
        if (!e.out.commit()) {
            return false;
        }
        e.row = group_row;
        const int used = change ? 4 : 5;
        e.p += used;
        e.prev = table_level(e.row, idx[used - 1]);
    }
    e.out.begin();
    e.out.byte(0);
    return e.out.commit();
}

// Codes the half-rate block; stops at the first code that does not fit.
void encode_block(encoder_pass &e)
{
    while (e.p < e.n) {
        const int p = e.p;
        if (p + 9 >= e.n) {
            write_literal(e);
            return;
        }
        int lo = 255;
        int hi = 0;
        int rises = 0;
        int falls = 0;
        int extreme = 0;  // differences of 4 or more either way
        bool all_flat = true;
        int before = e.prev;
        for (int k = 0; k < 9; k++) {
            const int s = e.b[p + k];
            const int d = s - before;
            before = s;
            lo = s < lo ? s : lo;
            hi = s > hi ? s : hi;
            if (d > 0) {
                rises += d;
            } else {
                falls -= d;
            }
            if (d >= 4 || d <= -4) {
                extreme++;
            }
            if (d != 0) {
                all_flat = false;
            }
        }
        bool ok;
        if (rises > 2 || falls > 2) {
            if (extreme > 2 || rises >= Voice_k1 || falls >= Voice_k1) {
                const int d = (int)e.b[p + 3] - e.prev;
                if ((rises >= Voice_k2 && falls >= Voice_k2) || d < -32 || d > 31) {
                    ok = write_table(e, lo, hi);
                } else {
                    ok = write_ramp(e, d);
                }
            } else {
                int type;
                if (rises > 7) {
                    type = falls > 2 ? 6 : 3;
                } else if (falls <= 7) {
                    type = rises < 2 ? 2 : (falls < 2 ? 1 : 5);
                } else {
                    type = rises > 2 ? 6 : 4;
                }
                ok = write_step(e, type);
            }
        } else {
            int run = 0;
            if (all_flat && e.b[p + 8] == 128) {
                const int longest = e.out.half ? VOICE_MAX_RUN_HALF : VOICE_MAX_RUN_ALIGNED;
                while (run < longest && p + run < e.n && e.b[p + run] == 128) {
                    run++;
                }
            }
            if (run > (e.out.half ? 9 : 12)) {
                ok = write_run(e, run);
            } else {
                ok = write_step(e, rises == 0 ? 2 : (falls > 0 ? 5 : 1));
            }
        }
        if (!ok) {
            return;
        }
    }
}

void build_index_table()
{
    for (int row = 0; row < 8; row++) {
        const int u = row + 1;
        for (int s = 0; s < 256; s++) {
            int index;
            if (s >= 128) {
                const int above = s - 128;
                index = above < 2 * u ? 4 : above < 4 * u ? 5 : above < 8 * u ? 6 : 7;
            } else {
                const int below = 127 - s;
                index = below < 2 * u ? 3 : below < 4 * u ? 2 : below < 8 * u ? 1 : 0;
            }
            Voice_index_table[row][s] = (ubyte)index;
        }
    }
}

}  // namespace

void voice_filter_build(voice_filter *filter, int m)
{
    for (int k = 0; k < VOICE_FILTER_TAPS; k++) {
        double c;
        if (k == 5) {
            c = m / 19.0;
        } else {
            const float x = (float)(k - 5) * 3.1415927f;
            c = sin(m * x / 19.0) / (19.0 * sin(x / 19.0));
        }
        for (int a = 0; a < 256; a++) {
            filter->product[k][a] = (int)(a * c + 0.5);
        }
    }
}

ubyte voice_filter_apply(const voice_filter *filter, const ubyte *x)
{
    int y = 0;
    for (int k = 0; k < VOICE_FILTER_TAPS; k++) {
        const int v = sample_value(x[k]);
        y += v >= 0 ? filter->product[k][v] : -filter->product[k][-v];
    }
    return clamp_sample(y);
}

void voice_codec_init(int codec_off, int quality, ubyte *work_a, ubyte *work_b)
{
    Voice_work_a = work_a;
    Voice_work_b = work_b;
    Voice_codec_switched_off = codec_off ? 1 : 0;
    if (codec_off) {
        return;
    }
    // The quality may come from a host's settings: keep the filter sane.
    if (quality < 1) {
        quality = 1;
    } else if (quality > 10) {
        quality = 10;
    }
    Voice_quality = quality;
    Voice_k1 = (12 - quality) / 2 + 27;
    Voice_k2 = 28 - 2 * quality;
    build_index_table();
    voice_filter_build(&Voice_encode_filter, 2 * quality - 1);
    Voice_encoder_ready = 1;
}

void voice_decoder_init(ubyte *work)
{
    Voice_decode_work = work;
    if (work) {
        memset(work, 128, VOICE_DECODE_WORK_SIZE);
    }
    voice_filter_build(&Voice_decode_filter, VOICE_DECODE_CUTOFF);
}

void voice_encoder_release()
{
    Voice_work_a = nullptr;
    Voice_work_b = nullptr;
}

int voice_compress(const ubyte *samples, ubyte *stream, int count, int stream_size, voice_codec_state *state)
{
    state->codec_off = Voice_codec_switched_off;
    if (Voice_codec_switched_off || !Voice_encoder_ready || !Voice_work_a || !Voice_work_b || !samples ||
        !stream || stream_size < 1 || count < 2) {
        return 0;
    }
    ubyte *a = Voice_work_a;
    ubyte *b = Voice_work_b;

    // Prefilter; what the filter does not reach keeps its unfiltered sample
    // (the whole of a block of 10 or fewer).
    memcpy(a, samples, (size_t)count);
    for (int j = 0; j + VOICE_FILTER_TAPS <= count; j++) {
        a[j] = voice_filter_apply(&Voice_encode_filter, samples + j);
    }
    if (count >= 12) {
        tail_fade(a, count);
    }

    // Half rate.
    const int n = count / 2;
    for (int i = 0; 2 * i < count; i++) {
        a[i] = a[2 * i];
    }

    // Smoothing: lone one- and two-step bumps are flattened, and near-silent
    // samples before near-silent ones become silence.
    b[0] = a[0];
    b[n - 1] = a[n - 1];
    for (int i = 1; i <= n - 2; i++) {
        const int before = a[i - 1];
        const int here = a[i];
        b[i] = (before == a[i + 1] && std::abs(here - before) <= 2) ? a[i + 1] : a[i];
        if (before >= 127 && before <= 129 && here >= 126 && here <= 130) {
            b[i - 1] = 128;
        }
    }

    // Level: the peak bin holding the loudest sixteenth of the non-silent
    // samples.
    int bins[17] = {0};
    int quiet = 0;
    for (int i = 0; i < n; i++) {
        const int v = std::abs(sample_value(b[i]));
        bins[v / 8]++;
        if (v <= 1) {
            quiet++;
        }
    }
    const int wanted = (n - quiet) / 16;
    int peak = -1;
    int sum = 0;
    for (int bin = 16; bin >= 1; bin--) {
        sum += bins[bin];
        if (sum >= wanted) {
            peak = bin - 1;
            break;
        }
    }
    double gain;
    if (8 * peak > 32) {
        for (int i = 0; i < n; i++) {
            const int v = sample_value(b[i]);
            const int scaled = (int)floor(std::abs(v) * 32.0 / (8 * peak) + 0.5);
            b[i] = (ubyte)(v < 0 ? 128 - scaled : 128 + scaled);
        }
        gain = 8 * peak / 32.0;
    } else if (peak < 1) {
        gain = 4.0;
    } else {
        gain = 32.0 / (8 * peak);
    }
    if (Voice_quality <= 3) {
        gain = gain * 6 / (Voice_quality + 2);
        if (Voice_quality == 1) {
            gain *= 1.5;
        }
    }
    state->gain = gain;

    encoder_pass e;
    e.b = b;
    e.n = n;
    e.p = 1;
    e.prev = b[0];
    e.row = 0;
    e.first_table = true;
    e.out.data = stream;
    e.out.size = stream_size;
    e.out.pos = 0;
    e.out.half = false;
    e.out.full = false;
    e.out.byte(b[0]);
    encode_block(e);
    return e.out.pos;
}

int voice_decode(voice_codec_state *state, const ubyte *stream, int stream_size, ubyte *out, int out_count)
{
    if (!state || state->codec_off || Voice_codec_switched_off || !Voice_decode_work || !stream || !out ||
        stream_size < 1 || out_count < 1 || out_count > VOICE_MAX_BLOCK_SAMPLES) {
        return -1;
    }
    double gain = state->gain;
    if (!std::isfinite(gain)) {
        return -1;
    }
    if (gain < 0.0) {
        gain = 0.0;
    } else if (gain > VOICE_MAX_GAIN) {
        gain = VOICE_MAX_GAIN;
    }

    half_block blk;
    blk.work = Voice_decode_work;
    blk.size = out_count / 2;
    blk.count = 0;
    blk.put(stream[0]);
    code_reader rd;
    rd.data = stream;
    rd.size = stream_size;
    rd.pos = 1;
    rd.half = false;
    while (rd.has(1) && blk.count < blk.size) {
        if (!decode_code(rd, blk)) {
            break;
        }
    }

    const int n = blk.size;
    ubyte *work = Voice_decode_work;
    if (gain != 0.0) {
        for (int i = 0; i < n; i++) {
            const int v = sample_value(work[i]);
            int scaled = (int)floor(std::abs(v) * gain + 0.5);
            if (scaled > 127) {
                scaled = 127;
            }
            work[i] = (ubyte)(v < 0 ? 128 - scaled : 128 + scaled);
        }
    }

    // Doubling: the last odd sample interpolates toward the last half-rate
    // sample itself, and an odd count's last sample repeats it.
    for (int i = 0; i < n; i++) {
        const int next = i + 1 < n ? work[i + 1] : work[i];
        out[2 * i] = work[i];
        out[2 * i + 1] = (ubyte)((work[i] + next) / 2);
    }
    if (out_count & 1) {
        out[out_count - 1] = work[n > 0 ? n - 1 : 0];
    }

    for (int j = 0; j + VOICE_FILTER_TAPS <= out_count; j++) {
        out[j] = voice_filter_apply(&Voice_decode_filter, out + j);
    }
    if (out_count >= 12) {
        tail_fade(out, out_count);
    }
    return 0;
}
