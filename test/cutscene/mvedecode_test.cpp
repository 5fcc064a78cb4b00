// The MVE block decoders and DPCM audio: every block opcode and flag variant
// on a small frame whose pixels were worked out by hand, vectors at the
// frame's edges, the 16-bit second stream, short maps and data, and round
// trips through our writer's encoder.

#include "cutscene/mvedecode.h"
#include "cutscene/mvedecode_internal.h"

#include "mvegen/mvewriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A frame pair the decoders work on, installed in mve_frame_state.
template <typename P>
struct Frames {
    int w, h;
    std::vector<P> cur, prev;
    Frames(int w_, int h_, P cur_fill, P prev_fill) : w(w_), h(h_), cur((size_t)w_ * h_, cur_fill), prev((size_t)w_ * h_, prev_fill)
    {
        mve_frame_state.width = w;
        mve_frame_state.height = h;
        mve_frame_state.current = (ubyte *)cur.data();
        mve_frame_state.previous = (ubyte *)prev.data();
    }
    ~Frames()
    {
        mve_frame_state.width = mve_frame_state.height = 0;
        mve_frame_state.current = mve_frame_state.previous = nullptr;
    }
    P at(int x, int y) const { return cur[(size_t)y * w + x]; }
    // Block (bx, by) as 8 rows of hex digits.
    std::vector<std::string> block(int bx, int by) const
    {
        std::vector<std::string> rows;
        for (int y = 0; y < 8; y++) {
            std::string row;
            for (int x = 0; x < 8; x++) {
                row += "0123456789abcdef"[at(bx * 8 + x, by * 8 + y) & 15];
            }
            rows.push_back(row);
        }
        return rows;
    }
};

void decode8(Frames<ubyte> &f, const std::vector<ubyte> &map, const std::vector<ubyte> &data)
{
    mve_decode_frame8(f.cur.data(), map.data(), (int)map.size(), data.data(), (int)data.size());
}

void decode16(Frames<ushort> &f, const std::vector<ubyte> &map, const std::vector<ubyte> &data)
{
    mve_decode_frame16(f.cur.data(), map.data(), (int)map.size(), data.data(), (int)data.size());
}

const std::vector<std::string> UNCHANGED = {"eeeeeeee", "eeeeeeee", "eeeeeeee", "eeeeeeee",
                                            "eeeeeeee", "eeeeeeee", "eeeeeeee", "eeeeeeee"};

struct BlockCase {
    const char *name;
    int opcode;
    std::vector<ubyte> data;
    std::vector<std::string> expected;
};

// 8-bit: the left block of a 16 x 8 frame takes the opcode, the right one
// opcode 1 (unchanged); the frame starts filled with 0xe.
const BlockCase Cases8[] = {
    {"fill", 14, {5}, {"55555555", "55555555", "55555555", "55555555", "55555555", "55555555", "55555555", "55555555"}},
    {"checkerboard", 15, {1, 2}, {"12121212", "21212121", "12121212", "21212121", "12121212", "21212121", "12121212", "21212121"}},
    {"quadrants", 13, {1, 2, 3, 4}, {"11112222", "11112222", "11112222", "11112222", "33334444", "33334444", "33334444", "33334444"}},
    {"cells", 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
     {"00112233", "00112233", "44556677", "44556677", "8899aabb", "8899aabb", "ccddeeff", "ccddeeff"}},
    {"raw", 11, {}, {}},  // filled in below: 64 pixels i & 15
    {"two colours, rows", 7, {1, 2, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
     {"21111111", "12111111", "11211111", "11121111", "11112111", "11111211", "11111121", "11111112"}},
    {"two colours, equal pair uses rows", 7, {3, 3, 0xff, 0, 0xff, 0, 0xff, 0, 0xff, 0},
     {"33333333", "33333333", "33333333", "33333333", "33333333", "33333333", "33333333", "33333333"}},
    {"two colours, cells", 7, {2, 1, 0x21, 0x84},
     // bits 0, 5, 10, 15: cells (0,0), (1,1), (2,2), (3,3) take P1 = 1
     {"11222222", "11222222", "22112222", "22112222", "22221122", "22221122", "22222211", "22222211"}},
    {"quadrant pairs", 8, {1, 2, 0x01, 0x00, 3, 4, 0x00, 0x80, 5, 6, 0x0f, 0x00, 7, 8, 0x00, 0xf0},
     // top-left (1,2): bit 0, its first pixel; bottom-left (3,4): bit 15,
     // its last; top-right (5,6): the top row; bottom-right (7,8): the
     // bottom row
     {"21116666", "11115555", "11115555", "11115555", "33337777", "33337777", "33337777", "33348888"}},
    {"halves top and bottom", 8, {2, 1, 0xff, 0x00, 0x00, 0x01, 4, 3, 0x00, 0x80, 0x00, 0xff},
     {"11111111", "22222222", "22222222", "12222222", "44444444", "44444443", "44444444", "33333333"}},
    {"halves left and right", 8, {2, 1, 0x0f, 0x00, 0x00, 0xf0, 3, 4, 0xf0, 0x00, 0x01, 0x00},
     // left half: rows 0 then 7 take P1; right half (3,4): row 1, then
     // pixel (0, 4)
     {"11113333", "22224444", "22223333", "22223333", "22224333", "22223333", "22223333", "11113333"}},
    {"four colours per pixel", 9, {0, 1, 2, 3, 0xe4, 0x1b, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xc0},
     {"01233210", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000003"}},
    {"four colours per cell", 9, {0, 1, 3, 2, 0xe4, 0x00, 0x00, 0x1b},
     {"00113322", "00113322", "00000000", "00000000", "00000000", "00000000", "22331100", "22331100"}},
    {"four colours per pixel pair", 9, {1, 0, 2, 3, 0xe4, 0, 0, 0, 0, 0, 0, 0x1b},
     {"11002233", "11111111", "11111111", "11111111", "11111111", "11111111", "11111111", "33220011"}},
    {"four colours per pixel column pair", 9, {1, 0, 3, 2, 0xe4, 0x1b, 0, 0, 0, 0, 0, 0},
     {"10322301", "10322301", "11111111", "11111111", "11111111", "11111111", "11111111", "11111111"}},
    {"four colours per quadrant", 10,
     {0, 1, 2, 3, 0xe4, 0, 0, 0, 4, 5, 6, 7, 0, 0, 0, 0x1b, 8, 9, 10, 11, 0xff, 0, 0, 0, 12, 13, 14, 15, 0, 0, 0, 0x55},
     {"0123bbbb", "00008888", "00008888", "00008888", "4444cccc", "4444cccc", "4444cccc", "7654dddd"}},
    {"four colours, top and bottom halves", 10,
     {1, 0, 2, 3, 0xe4, 0x1b, 0, 0, 0, 0, 0, 0, 5, 4, 6, 7, 0, 0, 0, 0, 0, 0, 0xff, 0xff},
     // fields 0 1 2 3 / 3 2 1 0 select P0 = 1, P1 = 0, P2 = 2, P3 = 3
     {"10233201", "11111111", "11111111", "11111111", "55555555", "55555555", "55555555", "77777777"}},
    {"four colours, left and right halves", 10,
     {1, 0, 2, 3, 0xe4, 0, 0, 0, 0, 0, 0, 0x1b, 4, 5, 6, 7, 0xff, 0, 0, 0, 0, 0, 0, 0xe4},
     {"10237777", "11114444", "11114444", "11114444", "11114444", "11114444", "11114444", "32014567"}},
};

TEST(MveDecode8, EveryBlockOpcodeAndFlagVariant)
{
    for (BlockCase c : Cases8) {
        SCOPED_TRACE(c.name);
        if (c.opcode == 11) {
            for (int i = 0; i < 64; i++) {
                c.data.push_back((ubyte)(i & 15));
            }
            c.expected = {"01234567", "89abcdef", "01234567", "89abcdef",
                          "01234567", "89abcdef", "01234567", "89abcdef"};
        }
        Frames<ubyte> f(16, 8, 0xe, 0x0);
        decode8(f, {(ubyte)(c.opcode | (1 << 4))}, c.data);
        EXPECT_EQ(f.block(0, 0), c.expected);
        EXPECT_EQ(f.block(1, 0), UNCHANGED);
        // One byte short: the block is left as it was.
        Frames<ubyte> g(16, 8, 0xe, 0x0);
        std::vector<ubyte> short_data(c.data.begin(), c.data.end() - 1);
        decode8(g, {(ubyte)(c.opcode | (1 << 4))}, short_data);
        EXPECT_EQ(g.block(0, 0), UNCHANGED);
    }
}

// A 4 x 3 block frame whose previous frame has pixel value (x + y) & 15 and
// whose current frame has x & 15 (so copies show where they came from).
Frames<ubyte> copy_frames()
{
    Frames<ubyte> f(32, 24, 0, 0);
    for (int y = 0; y < 24; y++) {
        for (int x = 0; x < 32; x++) {
            f.prev[(size_t)y * 32 + x] = (ubyte)((x + y) & 15);
            f.cur[(size_t)y * 32 + x] = (ubyte)(0x80 | (x + 100 * y) % 128);
        }
    }
    return f;
}

struct CopyCase {
    const char *name;
    int bx, by;  // the block that takes the opcode
    int opcode;
    std::vector<ubyte> data;
    bool from_previous;
    int sx, sy;  // source top-left pixel; sx < -100: unchanged
};

const CopyCase CopyCases[] = {
    {"opcode 0: previous frame, same place", 1, 1, 0, {}, true, 8, 8},
    {"opcode 2, B = 0: 8 to the right", 0, 0, 2, {0}, false, 8, 0},
    {"opcode 2, B = 55: x 8 + 6, y 7", 0, 0, 2, {55}, false, 14, 7},
    {"opcode 2, B = 56: 14 left, 8 down", 2, 0, 2, {56}, false, 2, 8},
    {"opcode 3, B = 0: 8 to the left", 1, 0, 3, {0}, false, 0, 0},
    {"opcode 3, B = 56: 14 right, 8 up", 1, 1, 3, {56}, false, 22, 0},
    {"opcode 4, B = 0x88: previous, same place", 2, 1, 4, {0x88}, true, 16, 8},
    {"opcode 4, B = 0x00: previous, 8 up and left", 1, 1, 4, {0x00}, true, 0, 0},
    {"opcode 4, B = 0xff: previous, 7 down and right", 0, 0, 4, {0xff}, true, 7, 7},
    {"opcode 5: previous, signed vector", 2, 1, 5, {0xf8, 0x08}, true, 8, 16},
    {"opcode 5: vector to the last pixel column", 0, 0, 5, {24, 16}, true, 24, 16},
    {"opcode 5: one pixel past the right edge", 0, 0, 5, {25, 0}, true, -1000, 0},
    {"opcode 5: one pixel above the top", 1, 0, 5, {0, 0xff}, true, -1000, 0},
    {"opcode 2: source below the frame", 0, 2, 2, {0}, false, 8, 16},
    {"opcode 2, B = 56: source left of the frame", 0, 0, 2, {56}, false, -1000, 0},
    {"opcode 3: source left of the frame", 0, 0, 3, {0}, false, -1000, 0},
    {"opcode 6: nothing", 1, 1, 6, {}, false, -1000, 0},
    {"opcode 1: nothing", 1, 1, 1, {}, false, -1000, 0},
};

TEST(MveDecode8, CopiesFollowTheirVectorsAndStayInsideTheFrame)
{
    for (const CopyCase &c : CopyCases) {
        SCOPED_TRACE(c.name);
        Frames<ubyte> f = copy_frames();
        const std::vector<ubyte> before = f.cur;
        // Every other block opcode 1; map bytes of two blocks, 2 per row.
        std::vector<ubyte> map(6, 0x11);
        const int index = c.by * 4 + c.bx;
        map[index / 2] = (ubyte)(index % 2 ? (0x01 | (c.opcode << 4)) : (c.opcode | 0x10));
        mve_decode_frame8(f.cur.data(), map.data(), (int)map.size(), c.data.data(), (int)c.data.size());
        const std::vector<ubyte> &src = c.from_previous ? f.prev : before;
        for (int y = 0; y < 24; y++) {
            for (int x = 0; x < 32; x++) {
                const bool inside = x / 8 == c.bx && y / 8 == c.by;
                ubyte want = before[(size_t)y * 32 + x];
                if (inside && c.sx > -100) {
                    want = src[(size_t)(c.sy + y % 8) * 32 + c.sx + x % 8];
                }
                ASSERT_EQ(f.cur[(size_t)y * 32 + x], want) << "pixel " << x << "," << y;
            }
        }
    }
}

TEST(MveDecode8, MapNibblesAndOddWidths)
{
    // 0x10: left block copied from the previous frame, right unchanged.
    {
        Frames<ubyte> f(16, 8, 0xe, 0x3);
        decode8(f, {0x10}, {});
        EXPECT_EQ(f.block(0, 0)[0], "33333333");
        EXPECT_EQ(f.block(1, 0), UNCHANGED);
    }
    // A frame three blocks wide takes one map byte per row; the third block
    // has no nibble and keeps its pixels.
    {
        Frames<ubyte> f(24, 16, 0xe, 0x0);
        decode8(f, {0xee, 0xee}, {1, 2, 3, 4});
        EXPECT_EQ(f.block(0, 0)[0], "11111111");
        EXPECT_EQ(f.block(1, 0)[0], "22222222");
        EXPECT_EQ(f.block(2, 0), UNCHANGED);
        EXPECT_EQ(f.block(0, 1)[0], "33333333");
        EXPECT_EQ(f.block(1, 1)[7], "44444444");
        EXPECT_EQ(f.block(2, 1), UNCHANGED);
    }
    // A short map leaves the blocks it does not reach; no map or no frame
    // does nothing.
    {
        Frames<ubyte> f(16, 16, 0xe, 0x0);
        decode8(f, {0xee}, {1, 2, 3, 4});
        EXPECT_EQ(f.block(1, 0)[0], "22222222");
        EXPECT_EQ(f.block(0, 1), UNCHANGED);
        mve_decode_frame8(f.cur.data(), nullptr, 4, nullptr, 4);
        mve_decode_frame8(nullptr, (const ubyte *)"\xee", 1, (const ubyte *)"\x01\x02", 2);
        EXPECT_EQ(f.block(0, 1), UNCHANGED);
    }
}

// 16-bit data: colours are words; the second stream feeds opcodes 2 to 4.
TEST(MveDecode16, WordsFlagsAndTheSecondStream)
{
    const ushort A = 0x1234, B = 0x0421, F = 0x8000 | 0x0007;
    struct Case16 {
        const char *name;
        std::vector<ubyte> map;
        std::vector<ubyte> data;
        ushort expect_tl, expect_tr, expect_bl;  // block 0 pixels (0,0), (7,0), (0,7)
    };
    // A word list as little-endian bytes.
    auto words = [](std::initializer_list<int> list) {
        std::vector<ubyte> out;
        for (int w : list) {
            out.push_back((ubyte)(w & 0xff));
            out.push_back((ubyte)(w >> 8));
        }
        return out;
    };
    auto cat = [](std::vector<ubyte> a, const std::vector<ubyte> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case16 cases[] = {
        {"fill", {0x1e}, cat(words({4}), words({A})), A, A, A},
        {"checkerboard: two words", {0x1f}, cat(words({6}), words({A, B})), A, B, B},
        // Opcode 7 with bit 15 of P0 clear: 8 row bytes; set: 2 cell bytes,
        // and the colour keeps its bit 15.
        {"two colours, rows", {0x17}, cat(words({12}), cat(words({A, B}), {0x80, 0, 0, 0, 0, 0, 0, 0x01})), A, B, B},
        {"two colours, cells", {0x17}, cat(words({8}), cat(words({F, B}), {0x08, 0x10})), F, B, B},
    };
    for (const Case16 &c : cases) {
        SCOPED_TRACE(c.name);
        Frames<ushort> f(16, 8, 0x7777, 0);
        decode16(f, c.map, c.data);
        EXPECT_EQ(f.at(0, 0), c.expect_tl);
        EXPECT_EQ(f.at(7, 0), c.expect_tr);
        EXPECT_EQ(f.at(0, 7), c.expect_bl);
        EXPECT_EQ(f.at(8, 0), 0x7777);
    }

    // Opcode 2 takes its byte from the second stream while the fill of the
    // other block comes from the main stream.
    {
        Frames<ushort> f(32, 8, 0, 0);
        for (int x = 0; x < 32; x++) {
            for (int y = 0; y < 8; y++) {
                f.cur[(size_t)y * 32 + x] = (ushort)(x + 1);
            }
        }
        // blocks: 0 opcode 2 (B = 0: copy of block 1), 1 opcode 14, 2 and 3
        // unchanged. Main: the fill word; second stream: B.
        std::vector<ubyte> data = cat(words({4}), words({A}));
        data.push_back(0);  // second stream at offset 4
        decode16(f, {0xe2, 0x11}, data);
        EXPECT_EQ(f.at(8, 0), A);
        EXPECT_EQ(f.at(0, 0), 9);  // copied before block 1 was filled
        EXPECT_EQ(f.at(7, 7), 16);
        // The same with the second stream's offset past the data: the copy
        // has no byte and its block stays.
        Frames<ushort> g(32, 8, 5, 0);
        decode16(g, {0xe2, 0x11}, cat(words({200}), words({A})));
        EXPECT_EQ(g.at(0, 0), 5);
        EXPECT_EQ(g.at(8, 0), A);
    }
    // Opcode 8 in 16-bit data: the flag is bit 15 of the first word; the
    // halves' layout from bit 15 of the second half's first word.
    {
        Frames<ushort> f(16, 8, 0, 0);
        std::vector<ubyte> d = words({0});
        d = cat(d, cat(words({0x8000 | 1, 2}), {0x01, 0, 0, 0}));
        d = cat(d, cat(words({0x8000 | 3, 4}), {0, 0, 0, 0x80}));
        d[0] = (ubyte)d.size();
        decode16(f, {0x18}, d);
        EXPECT_EQ(f.at(0, 0), 2);
        EXPECT_EQ(f.at(1, 0), 0x8001);
        EXPECT_EQ(f.at(0, 4), 0x8003);
        EXPECT_EQ(f.at(7, 7), 4);
    }
}

TEST(MveDpcm, DeltaTableAndDecompression)
{
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(mve_dpcm_deltas[i], mvegen::dpcm_delta(i)) << i;
    }
    for (int i = 0; i < 44; i++) {
        EXPECT_EQ(mve_dpcm_deltas[i], i);
    }
    EXPECT_EQ(mve_dpcm_deltas[128], 1);
    for (int i = 129; i < 256; i++) {
        EXPECT_EQ(mve_dpcm_deltas[i], -mve_dpcm_deltas[256 - i]) << i;
    }

    // L = 4, starts 0 and 0, deltas 1 and 255: 0, 0, 1, -1.
    const ubyte seg[] = {0, 0, 1, 0, 4, 0, 0, 0, 0, 0, 1, 255};
    short out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(mve_audio_decompress(out, seg, sizeof(seg)), 8);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 1);
    EXPECT_EQ(out[3], -1);
    EXPECT_EQ(out[4], 9);

    // Stereo chains: delta 128 adds 1; the chains wrap modulo 65536.
    const ubyte wrap[] = {0, 0, 1, 0, 12, 0, 0xff, 0x7f, 0x00, 0x80, 128, 255, 128, 255, 1, 1};
    short o2[8] = {0};
    EXPECT_EQ(mve_audio_decompress(o2, wrap, 14), 2 * 2 + 4 * 2);  // only 4 deltas in 14 bytes
    EXPECT_EQ(o2[2], -32768);  // 32767 + 1
    EXPECT_EQ(o2[3], 32767);   // -32768 - 1
    EXPECT_EQ(o2[4], -32767);
    EXPECT_EQ(o2[5], 32766);

    // Segments shorter than the fixed fields give nothing.
    EXPECT_EQ(mve_audio_decompress(out, seg, 9), 0);
    EXPECT_EQ(mve_audio_decompress(nullptr, seg, 12), 0);

    // Round trip through our encoder, mono and stereo sines.
    for (int channels = 1; channels <= 2; channels++) {
        std::vector<int16_t> samples;
        for (int i = 0; i < 2000; i++) {
            for (int c = 0; c < channels; c++) {
                samples.push_back((int16_t)(12000 * sin(i * 0.05 + c)));
            }
        }
        std::vector<int16_t> expected;
        const mvegen::bytes d = mvegen::dpcm_encode(1, samples, &expected);
        std::vector<short> got(samples.size() + 2, 0);
        const int bytes = mve_audio_decompress(got.data(), d.data(), (int)d.size());
        ASSERT_EQ(bytes, (int)samples.size() * 2);
        int worst = 0;
        for (size_t i = 0; i < samples.size(); i++) {
            ASSERT_EQ(got[i], expected[i]) << i;
            worst = std::max(worst, std::abs(got[i] - samples[i]));
        }
        EXPECT_LT(worst, 200) << channels;
    }
}

// Frames from our encoder decode back pixel for pixel, in both depths, over
// a run of frames with the player's swap before each.
TEST(MveDecode, RoundTripThroughOurEncoder)
{
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        const int w = 64, h = 48;
        std::vector<ubyte> buffer((size_t)w * h * 2 * 2, 0);
        mve_frame_state.width = w;
        mve_frame_state.height = h;
        mve_frame_state.current = buffer.data();
        mve_frame_state.previous = buffer.data() + (size_t)w * h * (depth / 8);
        std::vector<mvegen::Frame> frames;
        int ops[16] = {0};
        for (int n = 0; n < 6; n++) {
            mvegen::Frame f = mvegen::make_frame(w, h, depth);
            for (int y = 0; y < h; y++) {
                for (int x = 0; x < w; x++) {
                    uint16_t c = (uint16_t)((x / 8 + n) % 3 == 0 ? 5 : 9);  // stripes: fill blocks
                    if (y >= 16 && y < 24 && x >= 8 * n) {
                        c = (uint16_t)(((x + y) & 1) ? 3 : 7);  // two colours
                    }
                    if (y >= 32 && x < 16) {
                        c = (uint16_t)((x * 7 + y * 3 + n) & 0x7f);  // many colours
                    }
                    if (y >= 40 && x >= 32) {
                        c = 11;  // unchanged from frame to frame: copies
                    }
                    f.set(x, y, depth == 16 ? (uint16_t)(c * 0x0421 & 0x7fff) : c);
                }
            }
            frames.push_back(f);
            const mvegen::Encoded e = mvegen::encode_frame(f, n ? &frames[n - 1] : nullptr);
            for (int k = 0; k < 16; k++) {
                ops[k] += e.op_count[k];
            }
            std::swap(mve_frame_state.current, mve_frame_state.previous);
            if (depth == 8) {
                mve_decode_frame8(mve_frame_state.current, e.map.data(), (int)e.map.size(), e.data.data(),
                                  (int)e.data.size());
            } else {
                mve_decode_frame16((ushort *)mve_frame_state.current, e.map.data(), (int)e.map.size(),
                                   e.data.data(), (int)e.data.size());
            }
            for (int y = 0; y < h; y++) {
                for (int x = 0; x < w; x++) {
                    const uint16_t got = depth == 8 ? mve_frame_state.current[y * w + x]
                                                    : ((const ushort *)mve_frame_state.current)[y * w + x];
                    ASSERT_EQ(got, f.at(x, y)) << "frame " << n << " pixel " << x << "," << y;
                }
            }
        }
        EXPECT_GT(ops[0], 0);
        EXPECT_GT(ops[7], 0);
        EXPECT_GT(ops[11], 0);
        EXPECT_GT(ops[14], 0);
        mve_frame_state = {0, 0, nullptr, nullptr};
    }
}

}  // namespace
