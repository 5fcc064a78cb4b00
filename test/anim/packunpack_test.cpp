// Decoding of packed ".ani" frames: the four packing methods on hand-made
// codes (the cases a writer would not produce on purpose), runs cut at the
// frame's end, data that runs out, and the pixel conversion at every depth.
#include "bmpman/bm_test_util.h"

#include "anim/animplay.h"
#include "anim/packunpack.h"

namespace {

// An animation held in memory over the given packed bytes.
struct memory_anim {
    anim a;
    std::vector<ubyte> bytes;

    memory_anim(int w, int h, int frames, const std::vector<ubyte> &packed) : bytes(packed)
    {
        memset(&a, 0, sizeof(a));
        a.width = w;
        a.height = h;
        a.total_frames = frames;
        a.fps = 30;
        a.data = bytes.data();
        a.data_size = (int)bytes.size();
        a.file_offset = -1;
        a.xparent_r = 0;
        a.xparent_g = 255;
        a.xparent_b = 0;
        for (int i = 0; i < 256; i++) {
            a.palette[i * 3] = (ubyte)i;
            a.palette[i * 3 + 1] = (ubyte)(255 - i);
            a.palette[i * 3 + 2] = (ubyte)(i / 2);
        }
        // Index 0 is the transparent colour, index 5 a known one.
        a.palette[0] = 0;
        a.palette[1] = 255;
        a.palette[2] = 0;
        a.palette[15] = 40;
        a.palette[16] = 80;
        a.palette[17] = 120;
        anim_reset_palette_xlate(&a);
        a.screen_sig = gr_screen.signature;
    }
};

class PackUnpack : public ::testing::Test {
protected:
    void SetUp() override { bmtest::install_renderer(); }
    void TearDown() override
    {
        bm_close();
        gr_screen = screen_info();
    }

    // Unpacks the packed bytes (one frame) over pixels prefilled with 0x55
    // as palette indices; returns the pixels, or an empty list on failure.
    static std::vector<int> unpack(const std::vector<ubyte> &packed, int pixels, size_t *consumed = nullptr)
    {
        memory_anim m(pixels, 1, 1, packed);
        anim_instance *dec = anim_start_frame_decoding(&m.a, 8);
        if (!dec) {
            return {};
        }
        memset(dec->frame, 0x55, (size_t)pixels);
        ubyte *next = anim_unpack_frame(dec, m.a.data, dec->frame, pixels, nullptr, 1, 8);
        std::vector<int> out;
        if (next) {
            out.assign(dec->frame, dec->frame + pixels);
            if (consumed) {
                *consumed = (size_t)(next - m.a.data);
            }
        }
        anim_stop_frame_decoding(dec);
        return out;
    }
};

}  // namespace

TEST_F(PackUnpack, EscapeRunsOfMethodZero)
{
    size_t used = 0;
    // 238 0 and 238 1: one and two pixels of 238; 238 5 7: six of 7; a lone
    // 254 keeps the pixel.
    EXPECT_EQ(unpack({0, 238, 0, 238, 1, 238, 5, 7, 254}, 10, &used),
              (std::vector<int>{238, 238, 238, 7, 7, 7, 7, 7, 7, 0x55}));
    EXPECT_EQ(used, 9u);
    // A run of 254 keeps its pixels too.
    EXPECT_EQ(unpack({0, 238, 2, 254, 3}, 4), (std::vector<int>{0x55, 0x55, 0x55, 3}));
}

TEST_F(PackUnpack, MethodOneDrawsIndex254)
{
    EXPECT_EQ(unpack({1, 254, 238, 2, 254, 9}, 5), (std::vector<int>{254, 254, 254, 254, 9}));
}

TEST_F(PackUnpack, HighBitRunsOfMethodsTwoAndThree)
{
    EXPECT_EQ(unpack({2, 0x85, 254, 0x85, 9}, 10), (std::vector<int>{0x55, 0x55, 0x55, 0x55, 0x55, 9, 9, 9, 9, 9}));
    EXPECT_EQ(unpack({3, 0x85, 254, 3}, 6), (std::vector<int>{254, 254, 254, 254, 254, 3}));
    // A run count of 0 writes nothing.
    EXPECT_EQ(unpack({3, 0x80, 7, 1, 2}, 2), (std::vector<int>{1, 2}));
}

TEST_F(PackUnpack, RunsAreCutAtTheFramesEnd)
{
    size_t used = 0;
    EXPECT_EQ(unpack({3, 0xFF, 4}, 10, &used), std::vector<int>(10, 4));
    EXPECT_EQ(used, 3u);
    EXPECT_EQ(unpack({1, 238, 200, 6}, 3), std::vector<int>(3, 6));
}

TEST_F(PackUnpack, ShortDataAndUnknownMethodsFail)
{
    EXPECT_TRUE(unpack({3, 1, 2}, 10).empty());
    EXPECT_TRUE(unpack({0, 238}, 4).empty());
    EXPECT_TRUE(unpack({2, 0x85}, 4).empty());
    EXPECT_TRUE(unpack({4, 1, 2, 3, 4}, 4).empty());
    EXPECT_TRUE(unpack({255, 1}, 1).empty());
    EXPECT_TRUE(unpack({}, 1).empty());

    // A position outside the animation's data is refused.
    memory_anim m(4, 1, 1, {3, 0x84, 1});
    anim_instance *dec = anim_start_frame_decoding(&m.a, 8);
    ubyte outside[4] = {3, 0x84, 1, 0};
    EXPECT_EQ(anim_unpack_frame(dec, outside, dec->frame, 4, nullptr, 1, 8), nullptr);
    EXPECT_EQ(anim_unpack_frame(dec, m.a.data + 3, dec->frame, 4, nullptr, 1, 8), nullptr);
    // More pixels than the decoder's buffer holds.
    EXPECT_EQ(anim_unpack_frame(dec, m.a.data, dec->frame, 5, nullptr, 1, 8), nullptr);
    anim_stop_frame_decoding(dec);
}

TEST_F(PackUnpack, PixelConversionAtEveryDepth)
{
    memory_anim m(1, 1, 1, {1, 5});
    anim_instance *dec = anim_start_frame_decoding(&m.a, 32);
    ASSERT_NE(dec, nullptr);
    ubyte out[8];

    bm_select_texture_format();
    EXPECT_EQ(anim_write_run(dec, out, 5, 1, 0, 16), 2);
    EXPECT_EQ(bmtest::pixel16(out, 0), bmtest::texture_pixel(40, 80, 120));
    anim_write_run(dec, out, 0, 1, 0, 16);
    EXPECT_EQ(bmtest::pixel16(out, 0), 0);  // transparent in the texture format
    bm_select_screen_format();
    anim_write_run(dec, out, 0, 1, 0, 16);
    EXPECT_EQ(bmtest::pixel16(out, 0), 0x07E0);  // pure green in the screen format

    memset(out, 0xAA, sizeof(out));
    EXPECT_EQ(anim_write_run(dec, out, 5, 1, 0, 24), 3);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{120, 80, 40, 0xAA}));
    anim_write_run(dec, out, 0, 1, 0, 24);
    EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{0, 0, 0}));

    EXPECT_EQ(anim_write_run(dec, out, 5, 1, 0, 32), 4);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{120, 80, 40, 255}));
    anim_write_run(dec, out, 0, 1, 0, 32);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{0, 0, 0, 0}));

    // Indices kept as they are; 8 bits without them store 0.
    EXPECT_EQ(anim_write_run(dec, out, 200, 1, 1, 16), 2);
    EXPECT_EQ(bmtest::pixel16(out, 0), 200);
    anim_write_run(dec, out, 200, 1, 1, 8);
    EXPECT_EQ(out[0], 200);
    anim_write_run(dec, out, 200, 1, 0, 8);
    EXPECT_EQ(out[0], 0);

    memset(out, 0xAA, sizeof(out));
    EXPECT_EQ(anim_write_run(dec, out, 9, 3, 1, 16), 6);
    EXPECT_EQ(bmtest::pixel16(out, 2), 9);
    EXPECT_EQ(out[6], 0xAA);
    anim_stop_frame_decoding(dec);
}

TEST_F(PackUnpack, FramesInSequenceThenNoneAtTheEnd)
{
    // Two frames of two pixels: a key frame, then a delta keeping pixel 0.
    memory_anim m(2, 1, 2, {1, 5, 6, 0, 254, 7});
    anim_instance *dec = anim_start_frame_decoding(&m.a, 16);
    ASSERT_NE(dec, nullptr);
    EXPECT_EQ(m.a.instance_count, 1);
    EXPECT_EQ(dec->frame_num, -1);

    bm_select_texture_format();
    ubyte *frame = anim_get_next_frame(dec, 1, 0, 16);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(bmtest::pixel16(frame, 0), bmtest::texture_pixel(40, 80, 120));
    frame = anim_get_next_frame(dec, 1, 0, 16);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(bmtest::pixel16(frame, 0), bmtest::texture_pixel(40, 80, 120));
    EXPECT_EQ(bmtest::pixel16(frame, 1), bmtest::texture_pixel(7, 248, 3));
    EXPECT_EQ(anim_get_next_frame(dec, 1, 0, 16), nullptr);
    EXPECT_EQ(anim_get_next_frame(dec, 1, 0, 16), nullptr);
    EXPECT_EQ(dec->frame_num, 2);  // no position left: nothing counts any more
    // A wider pixel than the buffer was made for is refused.
    anim_stop_frame_decoding(dec);
    EXPECT_EQ(m.a.instance_count, 0);

    dec = anim_start_frame_decoding(&m.a, 8);
    EXPECT_EQ(anim_get_next_frame(dec, 1, 0, 16), nullptr);
    anim_stop_frame_decoding(dec);

    EXPECT_EQ(anim_start_frame_decoding(&m.a, 12), nullptr);
    m.a.data = nullptr;
    EXPECT_EQ(anim_start_frame_decoding(&m.a, 16), nullptr);
    bm_select_screen_format();
}

TEST_F(PackUnpack, TranslationTableFollowsThePaletteSignature)
{
    memory_anim m(1, 1, 2, {1, 5, 1, 5});
    m.a.palette_translation[5] = 6;
    m.a.flags |= ANF_XLATE_SET;
    anim_instance *dec = anim_start_frame_decoding(&m.a, 24);

    ubyte *frame = anim_get_next_frame(dec, 1, 0, 24);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(std::vector<int>(frame, frame + 3), (std::vector<int>{3, 249, 6}));  // colour of index 6
    frame = anim_get_next_frame(dec, 0, 0, 24);
    EXPECT_EQ(std::vector<int>(frame, frame + 3), (std::vector<int>{120, 80, 40}));  // untranslated

    // A new palette signature resets the table to the identity.
    gr_screen.signature++;
    anim_check_palette(dec);
    EXPECT_EQ(m.a.screen_sig, gr_screen.signature);
    EXPECT_EQ(m.a.palette_translation[5], 5);
    EXPECT_FALSE(m.a.flags & ANF_XLATE_SET);
    anim_stop_frame_decoding(dec);
}

TEST_F(PackUnpack, NextFrameBitmapsAreCreatedAndUnloaded)
{
    memory_anim m(2, 1, 2, {3, 0x82, 5, 3, 0x82, 0});
    anim_instance *dec = anim_start_frame_decoding(&m.a, 16);
    const int first = anim_get_next_frame_bitmap(dec);
    ASSERT_GE(first, 0);
    const bitmap_entry &be = bm_bitmaps[first % BM_MAX_BITMAPS];
    EXPECT_EQ(be.type, BM_TYPE_USER);
    EXPECT_EQ(be.bm.w, 2);
    EXPECT_EQ(be.info.user.bpp, 16);
    EXPECT_EQ(be.load_count, 0);
    EXPECT_EQ(be.info.user.data, dec->frame);
    EXPECT_EQ(bmtest::pixel16(dec->frame, 1), bmtest::texture_pixel(40, 80, 120));

    const int second = anim_get_next_frame_bitmap(dec);
    ASSERT_GE(second, 0);
    EXPECT_EQ(bmtest::pixel16(dec->frame, 0), 0);  // transparent in the texture format
    EXPECT_EQ(anim_get_next_frame_bitmap(dec), -1);
    anim_stop_frame_decoding(dec);
}
