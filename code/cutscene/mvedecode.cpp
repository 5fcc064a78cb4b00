// MVE block decoding and DPCM audio. One template serves both depths: a
// colour is a byte (flag of a pair: P0 > P1) or a little-endian word (flag:
// bit 15 of the pair's first colour).

#include "cutscene/mvedecode.h"
#include "cutscene/mvedecode_internal.h"

mve_frames mve_frame_state = {0, 0, nullptr, nullptr};

const short mve_dpcm_deltas[256] = {
    0,      1,      2,      3,      4,      5,      6,      7,      8,      9,      10,     11,     12,
    13,     14,     15,     16,     17,     18,     19,     20,     21,     22,     23,     24,     25,
    26,     27,     28,     29,     30,     31,     32,     33,     34,     35,     36,     37,     38,
    39,     40,     41,     42,     43,     47,     51,     56,     61,     66,     72,     79,     86,
    94,     102,    112,    122,    133,    145,    158,    173,    189,    206,    225,    245,    267,
    292,    318,    348,    379,    414,    452,    493,    538,    587,    640,    699,    763,    832,
    908,    991,    1081,   1180,   1288,   1405,   1534,   1673,   1826,   1993,   2175,   2373,   2590,
    2826,   3084,   3365,   3672,   4008,   4373,   4772,   5208,   5683,   6202,   6767,   7385,   8059,
    8794,   9597,   10472,  11428,  12471,  13609,  14851,  16206,  17685,  19298,  21060,  22981,  25078,
    27367,  29864,  32589,  -29973, -26728, -23186, -19322, -15105, -10503, -5481,  -1,     1,      1,
    5481,   10503,  15105,  19322,  23186,  26728,  29973,  -32589, -29864, -27367, -25078, -22981, -21060,
    -19298, -17685, -16206, -14851, -13609, -12471, -11428, -10472, -9597,  -8794,  -8059,  -7385,  -6767,
    -6202,  -5683,  -5208,  -4772,  -4373,  -4008,  -3672,  -3365,  -3084,  -2826,  -2590,  -2373,  -2175,
    -1993,  -1826,  -1673,  -1534,  -1405,  -1288,  -1180,  -1081,  -991,   -908,   -832,   -763,   -699,
    -640,   -587,   -538,   -493,   -452,   -414,   -379,   -348,   -318,   -292,   -267,   -245,   -225,
    -206,   -189,   -173,   -158,   -145,   -133,   -122,   -112,   -102,   -94,    -86,    -79,    -72,
    -66,    -61,    -56,    -51,    -47,    -43,    -42,    -41,    -40,    -39,    -38,    -37,    -36,
    -35,    -34,    -33,    -32,    -31,    -30,    -29,    -28,    -27,    -26,    -25,    -24,    -23,
    -22,    -21,    -20,    -19,    -18,    -17,    -16,    -15,    -14,    -13,    -12,    -11,    -10,
    -9,     -8,     -7,     -6,     -5,     -4,     -3,     -2,     -1};

namespace {

// A bounded byte stream: a read that does not fit returns false and reads
// nothing.
struct mve_stream {
    const ubyte *data;
    int length;
    int pos;

    bool has(int n) const { return data && n >= 0 && length - pos >= n; }
    const ubyte *take(int n)
    {
        if (!has(n)) {
            return nullptr;
        }
        const ubyte *p = data + pos;
        pos += n;
        return p;
    }
};

// Motion vectors of the byte-coded copy opcodes, built once.
struct mve_vector {
    signed char x, y;
};
mve_vector Mve_vec_op2[256];
mve_vector Mve_vec_op4[256];
bool Mve_vectors_built = false;

void mve_build_vectors()
{
    if (Mve_vectors_built) {
        return;
    }
    for (int b = 0; b < 256; b++) {
        if (b < 56) {
            Mve_vec_op2[b].x = (signed char)(8 + b % 7);
            Mve_vec_op2[b].y = (signed char)(b / 7);
        } else {
            Mve_vec_op2[b].x = (signed char)(-14 + (b - 56) % 29);
            Mve_vec_op2[b].y = (signed char)(8 + (b - 56) / 29);
        }
        Mve_vec_op4[b].x = (signed char)((b & 15) - 8);
        Mve_vec_op4[b].y = (signed char)((b >> 4) - 8);
    }
    Mve_vectors_built = true;
}

template <typename P>
struct pixel_traits;

template <>
struct pixel_traits<ubyte> {
    static const int size = 1;
    static ubyte get(const ubyte *p) { return p[0]; }
    static bool flag(ubyte first, ubyte second) { return first > second; }
};

template <>
struct pixel_traits<ushort> {
    static const int size = 2;
    static ushort get(const ubyte *p) { return (ushort)(p[0] | (p[1] << 8)); }
    static bool flag(ushort first, ushort) { return (first & 0x8000) != 0; }
};

template <typename P>
struct block_decoder {
    typedef pixel_traits<P> T;

    P *frame;           // current frame
    const P *previous;  // previous frame
    int width, height;
    mve_stream main;
    mve_stream second;  // 16-bit only: opcodes 2 to 4
    bool two_streams;

    // Copies the 8 x 8 block at (bx + dx, by + dy) of src over the block at
    // (bx, by); a source not wholly inside the frame leaves it unchanged.
    void copy(int bx, int by, int dx, int dy, const P *src)
    {
        const int sx = bx + dx;
        const int sy = by + dy;
        if (!src || sx < 0 || sy < 0 || sx > width - 8 || sy > height - 8) {
            return;
        }
        for (int y = 0; y < 8; y++) {
            memmove(frame + (size_t)(by + y) * width + bx, src + (size_t)(sy + y) * width + sx, 8 * sizeof(P));
        }
    }

    P color(const ubyte *p, int index) const { return T::get(p + index * T::size); }

    void put(int bx, int by, int x, int y, P c) { frame[(size_t)(by + y) * width + bx + x] = c; }

    // Fills a w x h rectangle at (x, y) inside the block.
    void fill(int bx, int by, int x, int y, int w, int h, P c)
    {
        for (int j = 0; j < h; j++) {
            for (int i = 0; i < w; i++) {
                put(bx, by, x + i, y + j, c);
            }
        }
    }

    const ubyte *vector_byte()
    {
        return two_streams ? second.take(1) : main.take(1);
    }

    // Opcodes 2 and 3: a block of this frame, by a vector from one byte
    // (3 negates it).
    void copy_from_frame(int bx, int by, int op)
    {
        const ubyte *b = vector_byte();
        if (b) {
            const mve_vector v = Mve_vec_op2[*b];
            const int sign = op == 2 ? 1 : -1;
            copy(bx, by, sign * v.x, sign * v.y, frame);
        }
    }

    // Opcode 4: a block of the previous frame, by a vector from one byte.
    void copy_from_previous_near(int bx, int by)
    {
        const ubyte *b = vector_byte();
        if (b) {
            copy(bx, by, Mve_vec_op4[*b].x, Mve_vec_op4[*b].y, previous);
        }
    }

    // Opcode 5: a block of the previous frame, by two signed offset bytes.
    void copy_from_previous_far(int bx, int by)
    {
        const ubyte *b = main.take(2);
        if (b) {
            copy(bx, by, (signed char)b[0], (signed char)b[1], previous);
        }
    }

    // Whether the stream's next two colours carry the depth's flag; false
    // (and the opcode does nothing) when they are not there.
    bool peek_pair_flag(bool *flag) const
    {
        if (!main.has(2 * T::size)) {
            return false;
        }
        const ubyte *c = main.data + main.pos;
        *flag = T::flag(color(c, 0), color(c, 1));
        return true;
    }

    // Two colours over the 16 pixels of a 4 x 4 area at (x, y) of the block:
    // bit i of bits picks the colour of pixel i (rows of four).
    void two_colour_quad(int bx, int by, int x, int y, P p0, P p1, int bits)
    {
        for (int i = 0; i < 16; i++) {
            put(bx, by, x + i % 4, y + i / 4, (bits >> i) & 1 ? p1 : p0);
        }
    }

    // Opcode 7: two colours over the whole block, a bit a pixel, or with the
    // flag a bit for each 2 x 2 cell.
    void two_colour_block(int bx, int by)
    {
        const int cs = T::size;
        bool cells;
        if (!peek_pair_flag(&cells)) {
            return;
        }
        if (!cells) {
            const ubyte *d = main.take(2 * cs + 8);
            if (!d) {
                return;
            }
            const P p0 = color(d, 0), p1 = color(d, 1);
            for (int y = 0; y < 8; y++) {
                const ubyte bits = d[2 * cs + y];
                for (int x = 0; x < 8; x++) {
                    put(bx, by, x, y, (bits >> x) & 1 ? p1 : p0);
                }
            }
            return;
        }
        const ubyte *d = main.take(2 * cs + 2);
        if (!d) {
            return;
        }
        const P p0 = color(d, 0), p1 = color(d, 1);
        const int bits = d[2 * cs] | (d[2 * cs + 1] << 8);
        for (int i = 0; i < 16; i++) {
            fill(bx, by, (i % 4) * 2, (i / 4) * 2, 2, 2, (bits >> i) & 1 ? p1 : p0);
        }
    }

    // Opcode 8: two colours in each quadrant, or with the flag in each half
    // (top and bottom when the second half's colours carry the flag too, else
    // left and right).
    void two_colour_parts(int bx, int by)
    {
        const int cs = T::size;
        bool halves;
        if (!peek_pair_flag(&halves)) {
            return;
        }
        if (!halves) {
            // Quadrants: top-left, bottom-left, top-right, bottom-right.
            const int per = 2 * cs + 2;
            const ubyte *d = main.take(4 * per);
            if (!d) {
                return;
            }
            static const int qx[4] = {0, 0, 4, 4};
            static const int qy[4] = {0, 4, 0, 4};
            for (int q = 0; q < 4; q++) {
                const ubyte *qd = d + q * per;
                two_colour_quad(bx, by, qx[q], qy[q], color(qd, 0), color(qd, 1), qd[2 * cs] | (qd[2 * cs + 1] << 8));
            }
            return;
        }
        const int per = 2 * cs + 4;
        const ubyte *d = main.take(2 * per);
        if (!d) {
            return;
        }
        const bool top_bottom = T::flag(color(d + per, 0), color(d + per, 1));
        for (int h = 0; h < 2; h++) {
            const ubyte *hd = d + h * per;
            two_colour_half(bx, by, h, top_bottom, color(hd, 0), color(hd, 1), hd + 2 * cs);
        }
    }

    // Half h of the block (top or bottom, else left or right) in two colours
    // by the 32 bits of pat.
    void two_colour_half(int bx, int by, int h, bool top_bottom, P p0, P p1, const ubyte *pat)
    {
        for (int i = 0; i < 32; i++) {
            const P c = (pat[i / 8] >> (i % 8)) & 1 ? p1 : p0;
            if (top_bottom) {
                put(bx, by, i % 8, h * 4 + i / 8, c);
            } else {
                put(bx, by, h * 4 + i % 4, i / 4, c);
            }
        }
    }

    // Opcode 9: four colours over the whole block; the flags of the two
    // colour pairs choose a pixel, a 2 x 2 cell, a 2 x 1 or a 1 x 2 cell per
    // two-bit index.
    void four_colour_block(int bx, int by)
    {
        const int cs = T::size;
        if (!main.has(4 * cs)) {
            return;
        }
        const ubyte *c = main.data + main.pos;
        const P p[4] = {color(c, 0), color(c, 1), color(c, 2), color(c, 3)};
        const bool f1 = T::flag(p[0], p[1]);
        const bool f2 = T::flag(p[2], p[3]);
        const int pattern_size = (!f1 && !f2) ? 16 : (!f1 && f2) ? 4 : 8;
        const ubyte *d = main.take(4 * cs + pattern_size);
        if (!d) {
            return;
        }
        const ubyte *pat = d + 4 * cs;
        if (!f1 && !f2) {
            four_colour_cells(bx, by, p, pat, 8, 1, 1, 2);
        } else if (!f1 && f2) {
            four_colour_cells(bx, by, p, pat, 4, 2, 2, 1);
        } else if (f1 && !f2) {
            four_colour_cells(bx, by, p, pat, 8, 2, 1, 1);
        } else {
            four_colour_cells(bx, by, p, pat, 4, 1, 2, 2);
        }
    }

    // rows rows of 8 / cell_w cells of cell_w x cell_h pixels, each picked
    // by two bits of pat; a row's bits take row_bytes little-endian bytes.
    void four_colour_cells(int bx, int by, const P p[4], const ubyte *pat, int rows, int cell_w, int cell_h,
                           int row_bytes)
    {
        const int cols = 8 / cell_w;
        for (int r = 0; r < rows; r++) {
            const int bits = row_bytes == 2 ? pat[2 * r] | (pat[2 * r + 1] << 8) : pat[r];
            for (int k = 0; k < cols; k++) {
                fill(bx, by, k * cell_w, r * cell_h, cell_w, cell_h, p[(bits >> (2 * k)) & 3]);
            }
        }
    }

    // Opcode 10: four colours in each quadrant, or with the flag in each half
    // (chosen as for opcode 8).
    void four_colour_parts(int bx, int by)
    {
        const int cs = T::size;
        bool halves;
        if (!peek_pair_flag(&halves)) {
            return;
        }
        if (!halves) {
            const int per = 4 * cs + 4;
            const ubyte *d = main.take(4 * per);
            if (!d) {
                return;
            }
            static const int qx[4] = {0, 0, 4, 4};
            static const int qy[4] = {0, 4, 0, 4};
            for (int q = 0; q < 4; q++) {
                const ubyte *qd = d + q * per;
                const P p[4] = {color(qd, 0), color(qd, 1), color(qd, 2), color(qd, 3)};
                four_colour_area(bx, by, qx[q], qy[q], 4, 4, p, qd + 4 * cs);
            }
            return;
        }
        const int per = 4 * cs + 8;
        const ubyte *d = main.take(2 * per);
        if (!d) {
            return;
        }
        const bool top_bottom = T::flag(color(d + per, 0), color(d + per, 1));
        for (int h = 0; h < 2; h++) {
            const ubyte *hd = d + h * per;
            const P p[4] = {color(hd, 0), color(hd, 1), color(hd, 2), color(hd, 3)};
            if (top_bottom) {
                four_colour_area(bx, by, 0, h * 4, 8, 4, p, hd + 4 * cs);
            } else {
                four_colour_area(bx, by, h * 4, 0, 4, 8, p, hd + 4 * cs);
            }
        }
    }

    // A w x h area at (x, y) of the block, a pixel per two-bit index of pat:
    // a row of 8 takes two little-endian bytes, a row of 4 one byte.
    void four_colour_area(int bx, int by, int x, int y, int w, int h, const P p[4], const ubyte *pat)
    {
        for (int j = 0; j < h; j++) {
            const int bits = w == 8 ? pat[2 * j] | (pat[2 * j + 1] << 8) : pat[j];
            for (int i = 0; i < w; i++) {
                put(bx, by, x + i, y + j, p[(bits >> (2 * i)) & 3]);
            }
        }
    }

    // Opcode 11: every pixel's colour.
    void raw_block(int bx, int by)
    {
        const ubyte *d = main.take(64 * T::size);
        if (d) {
            for (int i = 0; i < 64; i++) {
                put(bx, by, i % 8, i / 8, color(d, i));
            }
        }
    }

    // Opcode 12: a colour for each 2 x 2 cell.
    void cell_block(int bx, int by)
    {
        const ubyte *d = main.take(16 * T::size);
        if (d) {
            for (int i = 0; i < 16; i++) {
                fill(bx, by, (i % 4) * 2, (i / 4) * 2, 2, 2, color(d, i));
            }
        }
    }

    // Opcode 13: a colour for each quadrant.
    void quadrant_block(int bx, int by)
    {
        const ubyte *d = main.take(4 * T::size);
        if (d) {
            fill(bx, by, 0, 0, 4, 4, color(d, 0));
            fill(bx, by, 4, 0, 4, 4, color(d, 1));
            fill(bx, by, 0, 4, 4, 4, color(d, 2));
            fill(bx, by, 4, 4, 4, 4, color(d, 3));
        }
    }

    // Opcode 14: one colour.
    void solid_block(int bx, int by)
    {
        const ubyte *d = main.take(T::size);
        if (d) {
            fill(bx, by, 0, 0, 8, 8, color(d, 0));
        }
    }

    // Opcode 15: two colours in a checkerboard.
    void checker_block(int bx, int by)
    {
        const ubyte *d = main.take(2 * T::size);
        if (d) {
            const P p0 = color(d, 0), p1 = color(d, 1);
            for (int y = 0; y < 8; y++) {
                for (int x = 0; x < 8; x++) {
                    put(bx, by, x, y, (x + y) % 2 ? p1 : p0);
                }
            }
        }
    }

    void decode_block(int bx, int by, int op)
    {
        switch (op) {
        case 0:
            copy(bx, by, 0, 0, previous);
            break;
        case 1:
        case 6:  // no defined effect: left as it is
            break;
        case 2:
        case 3:
            copy_from_frame(bx, by, op);
            break;
        case 4:
            copy_from_previous_near(bx, by);
            break;
        case 5:
            copy_from_previous_far(bx, by);
            break;
        case 7:
            two_colour_block(bx, by);
            break;
        case 8:
            two_colour_parts(bx, by);
            break;
        case 9:
            four_colour_block(bx, by);
            break;
        case 10:
            four_colour_parts(bx, by);
            break;
        case 11:
            raw_block(bx, by);
            break;
        case 12:
            cell_block(bx, by);
            break;
        case 13:
            quadrant_block(bx, by);
            break;
        case 14:
            solid_block(bx, by);
            break;
        case 15:
            checker_block(bx, by);
            break;
        default:
            break;
        }
    }

    void decode(const ubyte *map, int map_length)
    {
        if (!frame || width < 8 || height < 8 || !map || map_length <= 0) {
            return;
        }
        mve_build_vectors();
        const int pairs = (width / 8) / 2;
        int map_pos = 0;
        for (int row = 0; row < height / 8; row++) {
            for (int pair = 0; pair < pairs; pair++) {
                if (map_pos >= map_length) {
                    return;
                }
                const ubyte ops = map[map_pos++];
                decode_block(pair * 16, row * 8, ops & 15);
                decode_block(pair * 16 + 8, row * 8, ops >> 4);
            }
        }
    }
};

}  // namespace

void mve_decode_frame8(ubyte *frame, const ubyte *map, int map_length, const ubyte *data, int data_length)
{
    block_decoder<ubyte> d;
    d.frame = frame;
    d.previous = mve_frame_state.previous;
    d.width = mve_frame_state.width;
    d.height = mve_frame_state.height;
    d.main = {data, data ? data_length : 0, 0};
    d.second = {nullptr, 0, 0};
    d.two_streams = false;
    d.decode(map, map_length);
}

void mve_decode_frame16(ushort *frame, const ubyte *map, int map_length, const ubyte *data, int data_length)
{
    block_decoder<ushort> d;
    d.frame = frame;
    d.previous = (const ushort *)mve_frame_state.previous;
    d.width = mve_frame_state.width;
    d.height = mve_frame_state.height;
    d.two_streams = true;
    d.main = {nullptr, 0, 0};
    d.second = {nullptr, 0, 0};
    if (data && data_length >= 2) {
        const int second_offset = data[0] | (data[1] << 8);
        d.main = {data, data_length, 2};
        if (second_offset >= 2 && second_offset <= data_length) {
            d.second = {data, data_length, second_offset};
        }
    }
    d.decode(map, map_length);
}

int mve_audio_decompress(short *out, const ubyte *segment, int length)
{
    if (!out || !segment || length < 10) {
        return 0;
    }
    const int total = segment[4] | (segment[5] << 8);
    int value[2] = {(short)(segment[6] | (segment[7] << 8)), (short)(segment[8] | (segment[9] << 8))};
    out[0] = (short)value[0];
    out[1] = (short)value[1];
    int deltas = total / 2;
    if (deltas > length - 10) {
        deltas = length - 10;
    }
    for (int i = 0; i < deltas; i++) {
        const int c = i % 2;
        value[c] = (short)(ushort)(value[c] + mve_dpcm_deltas[segment[10 + i]]);
        out[2 + i] = (short)value[c];
    }
    return (deltas + 2) * 2;
}
