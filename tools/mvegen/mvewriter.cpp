// The MVE writer and its simple block encoder.

#include "mvewriter.h"

#include <cstdlib>
#include <cstring>

namespace mvegen {

void put_u8(bytes &out, uint32_t v)
{
    out.push_back((uint8_t)(v & 0xff));
}

// Each byte is masked in put_u8, so v may carry higher bits here: 0x1133 goes out as 33 11, and
// anything above bit 15 is dropped.
void put_u16(bytes &out, uint32_t v)
{
    put_u8(out, v);
    put_u8(out, v >> 8);
}

void put_u32(bytes &out, uint32_t v)
{
    put_u16(out, v & 0xffff);
    put_u16(out, v >> 16);
}

// 18 signature bytes, the two bytes 1a 00 and three little-endian words make up the 26 bytes.
bytes file_header()
{
    bytes h;
    const char *sig = "Quenterax MVE File";
    for (size_t i = 0; i < strlen(sig); i++) {
        put_u8(h, (uint8_t)sig[i]);
    }
    put_u8(h, 0x1a);
    put_u8(h, 0);
    put_u16(h, 0x001a);
    put_u16(h, 0x0100);
    put_u16(h, 0x1133);
    return h;
}

MveWriter::MveWriter() : out_(file_header()), chunk_type_(0), open_(false) {}

void MveWriter::begin_chunk(uint16_t type)
{
    // The open chunk is flushed first, as the clear() below would otherwise discard its segments.
    if (open_) {
        end_chunk();
    }
    chunk_.clear();
    chunk_type_ = type;
    open_ = true;
}

// The override changes only the two length bytes; data is appended whole either way. An override
// of 0 counts as a real length, and only negative values select data.size(). The field holds 16
// bits, so a payload meant to be read back must stay below 65536 bytes.
void MveWriter::segment(uint8_t opcode, uint8_t version, const bytes &data, int length_override)
{
    if (!open_) {
        begin_chunk();
    }
    put_u16(chunk_, length_override >= 0 ? (uint32_t)length_override : (uint32_t)data.size());
    put_u8(chunk_, opcode);
    put_u8(chunk_, version);
    chunk_.insert(chunk_.end(), data.begin(), data.end());
}

void MveWriter::raw(const bytes &data)
{
    if (!open_) {
        begin_chunk();
    }
    chunk_.insert(chunk_.end(), data.begin(), data.end());
}

// Segments reach out_, and so data(), only here: the body is buffered because its size goes in
// front of it. Call this after the last segment, since end_movie() merely appends one. With no
// chunk open it does nothing, but an open chunk without segments still yields a 4-byte header of
// length 0.
void MveWriter::end_chunk()
{
    if (!open_) {
        return;
    }
    put_u16(out_, (uint32_t)chunk_.size());
    put_u16(out_, chunk_type_);
    out_.insert(out_.end(), chunk_.begin(), chunk_.end());
    chunk_.clear();
    open_ = false;
}

void MveWriter::end_movie()
{
    segment(0, 0, {});
}

void MveWriter::end_chunk_opcode()
{
    segment(1, 0, {});
}

void MveWriter::timer(uint32_t rate, int16_t subdivision)
{
    bytes d;
    put_u32(d, rate);
    put_u16(d, (uint16_t)subdivision);
    segment(2, 0, d);
}

void MveWriter::audio_create(uint8_t version, uint16_t flags, uint16_t rate, uint32_t min_buffer)
{
    bytes d;
    put_u16(d, 0);
    put_u16(d, flags);
    put_u16(d, rate);
    // The version sets the width of the last field: the payload is 8 bytes for version 0 and 10
    // for the others.
    if (version == 0) {
        put_u16(d, (uint16_t)min_buffer);
    } else {
        put_u32(d, min_buffer);
    }
    segment(3, version, d);
}

void MveWriter::audio_start()
{
    segment(4, 0, {});
}

void MveWriter::video_create(uint8_t version, int16_t w_blocks, int16_t h_blocks, int16_t truecolor)
{
    bytes d;
    put_u16(d, (uint16_t)w_blocks);
    put_u16(d, (uint16_t)h_blocks);
    // Fields accumulate with the version: 4 bytes for version 0, 6 for version 1, 8 from version 2
    // on.
    if (version >= 1) {
        put_u16(d, 1);
    }
    if (version >= 2) {
        put_u16(d, (uint16_t)truecolor);
    }
    segment(5, version, d);
}

void MveWriter::show_frame()
{
    bytes d;
    put_u16(d, 0);
    put_u16(d, 0);
    segment(7, 0, d);
}

void MveWriter::audio_frame(uint16_t mask, const bytes &samples)
{
    // Samples are read from offset 8 up to the length field.
    bytes d;
    put_u16(d, 0);
    put_u16(d, mask);
    // The field counts the four header words too, so 100 sample bytes give 108.
    put_u16(d, (uint32_t)samples.size() + 8);
    put_u16(d, 0);
    d.insert(d.end(), samples.begin(), samples.end());
    segment(8, 0, d);
}

// dpcm_encode has already put a mask in bytes 2 and 3. Overwriting it in a copy lets one encoded
// block be written under several masks. Data shorter than 4 bytes has no mask field and passes
// unchanged.
void MveWriter::audio_frame_dpcm(uint16_t mask, const bytes &segment_data)
{
    bytes d = segment_data;
    if (d.size() >= 4) {
        d[2] = (uint8_t)(mask & 0xff);
        d[3] = (uint8_t)(mask >> 8);
    }
    segment(8, 0, d);
}

void MveWriter::audio_silence(uint16_t mask, uint16_t length)
{
    bytes d;
    put_u16(d, 0);
    put_u16(d, mask);
    put_u16(d, length);
    segment(9, 0, d);
}

void MveWriter::video_mode(int16_t w, int16_t h)
{
    bytes d;
    put_u16(d, (uint16_t)w);
    put_u16(d, (uint16_t)h);
    put_u16(d, 0);
    segment(10, 0, d);
}

void MveWriter::palette(int16_t first, int16_t count, const bytes &rgb)
{
    bytes d;
    put_u16(d, (uint16_t)first);
    put_u16(d, (uint16_t)count);
    d.insert(d.end(), rgb.begin(), rgb.end());
    segment(12, 0, d);
}

void MveWriter::codemap(const bytes &map)
{
    segment(15, 0, map);
}

void MveWriter::video_data(uint16_t flags, const bytes &frame)
{
    bytes d;
    // Six zero words put flags at offset 12 and the frame data at offset 14.
    for (int i = 0; i < 6; i++) {
        put_u16(d, 0);
    }
    put_u16(d, flags);
    d.insert(d.end(), frame.begin(), frame.end());
    segment(17, 0, d);
}

Frame make_frame(int w, int h, int depth, uint16_t fill)
{
    Frame f;
    f.w = w;
    f.h = h;
    f.depth = depth;
    f.px.assign((size_t)w * h, fill);
    return f;
}

// Keeps the top five bits of each component: (255, 128, 0) gives 31, 16, 0, or 0x7E00. Components
// must be 0..255, or their bits spill into the neighbouring field; within that range bit 15 stays
// clear.
uint16_t rgb555(int r, int g, int b)
{
    return (uint16_t)(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

namespace {

void put_color(bytes &out, int depth, uint16_t c)
{
    if (depth == 8) {
        put_u8(out, c);
    } else {
        put_u16(out, c);
    }
}

// Codes one block into data; returns its opcode.
int encode_block(const Frame &cur, const Frame *prev, int bx, int by, bytes &data)
{
    bool same_as_prev = prev != nullptr;
    uint16_t colors[64];
    // Counts distinct colours but stops at 3, which stands for "more than two"; colors is complete
    // only when n is 1 or 2.
    int n = 0;
    for (int y = 0; y < 8 && n <= 2; y++) {
        for (int x = 0; x < 8; x++) {
            const uint16_t c = cur.at(bx + x, by + y);
            bool known = false;
            for (int i = 0; i < n; i++) {
                known = known || colors[i] == c;
            }
            if (!known && n <= 2) {
                colors[n++] = c;
            }
        }
    }
    if (prev) {
        for (int y = 0; y < 8 && same_as_prev; y++) {
            for (int x = 0; x < 8; x++) {
                if (cur.at(bx + x, by + y) != prev->at(bx + x, by + y)) {
                    same_as_prev = false;
                    break;
                }
            }
        }
    }
    // The forms are tried from the shortest up. In 8-bit they take 0, 1, 10 and 64 bytes, in
    // 16-bit 0, 2, 12 and 128.
    if (same_as_prev) {
        return 0;
    }
    if (n == 1) {
        put_color(data, cur.depth, colors[0]);
        return 14;
    }
    // Two colours in the form whose flag is clear: 8-bit P0 < P1; 16-bit
    // bit 15 of P0 clear (1-5-5-5 colours never set it).
    if (n == 2 && !(cur.depth == 16 && (colors[0] & 0x8000))) {
        uint16_t p0 = colors[0], p1 = colors[1];
        // The swap must come before the bits are built, as a set bit means p1. If 9 is met first
        // and then 4, p0 becomes 4 and the pixels of 9 get the set bits.
        if (cur.depth == 8 && p0 > p1) {
            const uint16_t t = p0;
            p0 = p1;
            p1 = t;
        }
        put_color(data, cur.depth, p0);
        put_color(data, cur.depth, p1);
        for (int y = 0; y < 8; y++) {
            uint8_t bits = 0;
            for (int x = 0; x < 8; x++) {
                if (cur.at(bx + x, by + y) == p1) {
                    // The lowest bit is the leftmost pixel of the row.
                    bits |= (uint8_t)(1 << x);
                }
            }
            put_u8(data, bits);
        }
        return 7;
    }
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++) {
            put_color(data, cur.depth, cur.at(bx + x, by + y));
        }
    }
    return 11;
}

// ---- blocks that may differ a little (16-bit 1-5-5-5 colours)

int channel(uint16_t c, int shift)
{
    return (c >> shift) & 31;
}

bool near_colour(uint16_t a, uint16_t b, int tolerance)
{
    // Channels are compared one by one, so a large error in one is not hidden by the others. Bit
    // 15 is not compared.
    for (int shift = 0; shift <= 10; shift += 5) {
        if (abs(channel(a, shift) - channel(b, shift)) > tolerance) {
            return false;
        }
    }
    return true;
}

// The mean colour of the pixels picked (count > 0).
uint16_t mean_colour(const uint16_t *px, const bool *picked, bool want, int count)
{
    int sum[3] = {0, 0, 0};
    for (int i = 0; i < 64; i++) {
        if (picked[i] == want) {
            sum[0] += channel(px[i], 10);
            sum[1] += channel(px[i], 5);
            sum[2] += channel(px[i], 0);
        }
    }
    // Adding half the count rounds to nearest: a sum of 7 over 4 pixels gives (7 + 2) / 4 = 2. A
    // mean of 5-bit values stays within 31, so the fields cannot overlap and bit 15 is clear, as
    // the two-colour form needs for P0.
    const int half = count / 2;
    return (uint16_t)((((sum[0] + half) / count) << 10) | (((sum[1] + half) / count) << 5) |
                      ((sum[2] + half) / count));
}

// Codes one 16-bit block within the tolerance into data and writes what the
// decoder will show into shown; returns its opcode.
int encode_block_near(const Frame &cur, const Frame *prev, int bx, int by, int tolerance, bytes &data,
                      Frame &shown)
{
    uint16_t px[64];
    for (int i = 0; i < 64; i++) {
        px[i] = cur.at(bx + i % 8, by + i / 8);
    }
    auto show = [&](const uint16_t *out) {
        for (int i = 0; i < 64; i++) {
            shown.set(bx + i % 8, by + i / 8, out[i]);
        }
    };
    // The comparison is with the pixels in prev, which should be the frame the decoder really
    // shows. Small differences then cannot pile up over a run of copies.
    if (prev) {
        bool close = true;
        uint16_t old[64];
        for (int i = 0; i < 64 && close; i++) {
            old[i] = prev->at(bx + i % 8, by + i / 8);
            close = near_colour(px[i], old[i], tolerance);
        }
        // old is filled completely only if no pixel broke the loop off, so it may be used only in
        // this branch.
        if (close) {
            show(old);
            return 0;
        }
    }
    bool all[64];
    for (bool &b : all) {
        b = true;
    }
    // The test uses the rounded mean that is actually written. With a tolerance of 1, a channel
    // split evenly between 10 and 12 has mean 11 and still passes as a fill.
    const uint16_t mean = mean_colour(px, all, true, 64);
    bool flat = true;
    for (int i = 0; i < 64 && flat; i++) {
        flat = near_colour(px[i], mean, tolerance);
    }
    if (flat) {
        put_u16(data, mean);
        uint16_t out[64];
        for (uint16_t &c : out) {
            c = mean;
        }
        show(out);
        return 14;
    }
    // Two colours: the pixels brighter than the block's mean brightness
    // against the rest, each group drawn in its own mean colour.
    int light[64];
    int total = 0;
    for (int i = 0; i < 64; i++) {
        light[i] = 2 * channel(px[i], 10) + 4 * channel(px[i], 5) + channel(px[i], 0);
        total += light[i];
    }
    bool bright[64];
    int bright_count = 0;
    for (int i = 0; i < 64; i++) {
        // Multiplying by 64 compares with the mean without dividing, so no fraction is lost. A
        // pixel exactly at the mean counts as dark.
        bright[i] = light[i] * 64 > total;
        bright_count += bright[i] ? 1 : 0;
    }
    // Different colours can share one brightness (red 2 and green 1 both weigh 4), leaving no
    // bright pixels. mean_colour would then divide by zero.
    if (bright_count > 0 && bright_count < 64) {
        const uint16_t p0 = mean_colour(px, bright, false, 64 - bright_count);
        const uint16_t p1 = mean_colour(px, bright, true, bright_count);
        bool close = true;
        uint16_t out[64];
        for (int i = 0; i < 64 && close; i++) {
            out[i] = bright[i] ? p1 : p0;
            close = near_colour(px[i], out[i], tolerance);
        }
        if (close) {
            put_u16(data, p0);
            put_u16(data, p1);
            for (int y = 0; y < 8; y++) {
                uint8_t bits = 0;
                for (int x = 0; x < 8; x++) {
                    if (bright[y * 8 + x]) {
                        bits |= (uint8_t)(1 << x);
                    }
                }
                put_u8(data, bits);
            }
            show(out);
            return 7;
        }
    }
    // Nothing fitted the tolerance, so the block is stored exactly and shown matches cur here.
    for (int i = 0; i < 64; i++) {
        put_u16(data, px[i]);
    }
    show(px);
    return 11;
}

}  // namespace

Encoded encode_frame(const Frame &cur, const Frame *prev)
{
    Encoded e;
    bytes main;
    const int wb = cur.w / 8;
    const int hb = cur.h / 8;
    for (int row = 0; row < hb; row++) {
        // Blocks go in pairs because a map byte holds two opcodes, the left in the low four bits:
        // left 7 and right 11 give 0xB7. Both append to main, so left must be coded first.
        for (int pair = 0; pair < wb / 2; pair++) {
            const int left = encode_block(cur, prev, pair * 16, row * 8, main);
            const int right = encode_block(cur, prev, pair * 16 + 8, row * 8, main);
            e.op_count[left]++;
            e.op_count[right]++;
            put_u8(e.map, (uint32_t)(left | (right << 4)));
        }
    }
    // The offset counts its own two bytes: a main stream of 300 bytes gives 302. 8-bit data has no
    // such word.
    if (cur.depth == 16) {
        // No block of ours takes a byte from the second stream: it is empty
        // and starts where the main stream ends.
        put_u16(e.data, (uint32_t)(main.size() + 2));
    }
    e.data.insert(e.data.end(), main.begin(), main.end());
    return e;
}

// Bytes 129 to 255 mirror the lower half with the sign turned: 200 gives -dpcm_delta(56) = -133.
// Byte 128 needs its own case, as 256 - 128 is 128 again and the recursion would never end.
int dpcm_delta(int byte)
{
    static const int middle[84] = {
        47,    51,    56,     61,      66,     72,     79,     86,     94,     102,    112,    122,
        133,   145,   158,    173,     189,    206,    225,    245,    267,    292,    318,    348,
        379,   414,   452,    493,     538,    587,    640,    699,    763,    832,    908,    991,
        1081,  1180,  1288,   1405,    1534,   1673,   1826,   1993,   2175,   2373,   2590,   2826,
        3084,  3365,  3672,   4008,    4373,   4772,   5208,   5683,   6202,   6767,   7385,   8059,
        8794,  9597,  10472,  11428,   12471,  13609,  14851,  16206,  17685,  19298,  21060,  22981,
        25078, 27367, 29864,  32589,   -29973, -26728, -23186, -19322, -15105, -10503, -5481,  -1};
    byte &= 0xff;
    if (byte < 44) {
        return byte;
    }
    if (byte < 128) {
        return middle[byte - 44];
    }
    if (byte == 128) {
        return 1;
    }
    return -dpcm_delta(256 - byte);
}

// The first two samples are stored whole, one per chain, and each later one as a single delta
// byte. The length field counts the delta samples at two bytes each: 10 samples give 8 deltas, a
// field of 16 and 18 bytes in all. Missing start samples are written as 0, so decoded holds at
// least two entries.
bytes dpcm_encode(uint16_t mask, const std::vector<int16_t> &samples, std::vector<int16_t> *decoded)
{
    bytes d;
    const size_t n = samples.size();
    const int16_t start0 = n > 0 ? samples[0] : 0;
    const int16_t start1 = n > 1 ? samples[1] : 0;
    const size_t deltas = n > 2 ? n - 2 : 0;
    put_u16(d, 0);
    put_u16(d, mask);
    put_u16(d, (uint32_t)(deltas * 2));
    put_u16(d, (uint16_t)start0);
    put_u16(d, (uint16_t)start1);
    // Tracks the values the decoder reaches, not the input, so each step also corrects the error
    // left by the one before.
    int value[2] = {start0, start1};
    if (decoded) {
        decoded->clear();
        decoded->push_back(start0);
        decoded->push_back(start1);
    }
    for (size_t i = 0; i < deltas; i++) {
        const int c = (int)(i % 2);
        const int want = samples[i + 2];
        int best = 0;
        long best_err = -1;
        for (int b = 0; b < 256; b++) {
            const int next = value[c] + dpcm_delta(b);
            if (next < -32768 || next > 32767) {
                continue;  // no wrap-around steps
            }
            const long err = labs((long)next - want);
            // The strict comparison keeps the lowest byte on a tie: from 100 to 145, deltas 43 and
            // 47 both miss by 2, and byte 43 wins. Byte 0 adds nothing and stays in range, so a
            // candidate is always found.
            if (best_err < 0 || err < best_err) {
                best_err = err;
                best = b;
            }
        }
        value[c] += dpcm_delta(best);
        put_u8(d, (uint32_t)best);
        if (decoded) {
            decoded->push_back((int16_t)value[c]);
        }
    }
    return d;
}

Encoded encode_frame_near(const Frame &cur, const Frame *prev, int tolerance, Frame *shown)
{
    if (tolerance <= 0 || cur.depth != 16) {
        // shown is overwritten before prev is read, so the two must be different frames.
        if (shown) {
            *shown = cur;
        }
        return encode_frame(cur, prev);
    }
    Frame out = make_frame(cur.w, cur.h, cur.depth);
    Encoded e;
    bytes main;
    const int wb = cur.w / 8;
    const int hb = cur.h / 8;
    for (int row = 0; row < hb; row++) {
        for (int pair = 0; pair < wb / 2; pair++) {
            const int left = encode_block_near(cur, prev, pair * 16, row * 8, tolerance, main, out);
            const int right = encode_block_near(cur, prev, pair * 16 + 8, row * 8, tolerance, main, out);
            e.op_count[left]++;
            e.op_count[right]++;
            put_u8(e.map, (uint32_t)(left | (right << 4)));
        }
    }
    // As in encode_frame: the second stream is empty.
    put_u16(e.data, (uint32_t)(main.size() + 2));
    e.data.insert(e.data.end(), main.begin(), main.end());
    if (shown) {
        *shown = out;
    }
    return e;
}


}  // namespace mvegen
