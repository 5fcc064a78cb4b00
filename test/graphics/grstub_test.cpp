/*
 * Checks the renderer that draws nothing: its functions are called through the pointers in
 * gr_screen and must give fixed results without changing that record. gr_screen and the pixel
 * formats are globals shared by the tests, so a test blanks the screen record before it starts and
 * again when it ends. Where a screen size matters, gr_init_screen comes first with the base and
 * size asked for, and gr_stub_init then has the last word on them.
 */
#include "bmpman/bmpman.h"
#include "graphics/2d.h"
#include "graphics/grstub.h"
#include "lighting/lighting.h"

#include <gtest/gtest.h>

namespace {

class EmptyRenderer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Values left by an earlier test would otherwise still be in the global when the screen is
        // set up.
        gr_screen = screen_info();
        gr_init_screen(GR_640, GR_STUB, 640, 480);
        gr_stub_init();
    }
    void TearDown() override { gr_screen = screen_info(); }
};

}  // namespace

// Code that reads gr_screen after the start must not assume it got the size it asked for: a
// request for 1024 by 768 ends up as 640 by 480.
TEST(EmptyRendererInit, ForcesTheSmallBaseAndItsSize)
{
    gr_screen = screen_info();
    gr_init_screen(GR_1024, GR_STUB, 1024, 768);
    gr_stub_init();
    EXPECT_EQ(gr_screen.res, GR_640);
    EXPECT_EQ(gr_screen.max_w, 640);
    EXPECT_EQ(gr_screen.max_h, 480);

    // A small base already: the size given stays.
    gr_screen = screen_info();
    // The base and the pixel size are separate values. With the small base, 800 by 600 is kept and
    // not cut to 640 by 480.
    gr_init_screen(GR_640, GR_STUB, 800, 600);
    gr_stub_init();
    EXPECT_EQ(gr_screen.max_w, 800);
    gr_screen = screen_info();
}

TEST(EmptyRendererInit, FillsEightBitChannelsAndLeavesAlpha)
{
    Screen_pixel_format = bm_pixel_format();
    Texture_pixel_format = bm_pixel_format();
    // These two entries are markers: the screen's alpha and the alpha format's red must come
    // through the start unchanged.
    Screen_pixel_format.alpha = {1, 15, 255, 0x8000};
    Alpha_pixel_format.red = {4, 8, 17, 0x0F00};
    gr_screen = screen_info();
    gr_stub_init();
    // Mask and shift agree in each channel: red is 0xFF shifted by 16, which is 0xFF0000.
    for (const bm_pixel_format *f : {&Screen_pixel_format, &Texture_pixel_format}) {
        EXPECT_EQ(f->red.bits, 8);
        EXPECT_EQ(f->red.shift, 16);
        EXPECT_EQ(f->red.scale, 1);
        EXPECT_EQ(f->red.mask, 0xFF0000);
        EXPECT_EQ(f->green.shift, 8);
        EXPECT_EQ(f->green.mask, 0xFF00);
        EXPECT_EQ(f->blue.shift, 0);
        EXPECT_EQ(f->blue.mask, 0xFF);
    }
    EXPECT_EQ(Screen_pixel_format.alpha.mask, 0x8000);
    EXPECT_EQ(Texture_pixel_format.alpha.mask, 0);
    EXPECT_EQ(Alpha_pixel_format.red.mask, 0x0F00);
    gr_screen = screen_info();
}

TEST_F(EmptyRenderer, FixedResults)
{
    // Set beforehand, so the check shows that the call clears the flag.
    gr_screen.recording_display_list = true;
    gr_screen.gf_start_display_list();
    EXPECT_FALSE(gr_screen.recording_display_list);
    EXPECT_EQ(gr_screen.gf_end_display_list(), -1);
    EXPECT_EQ(gr_screen.gf_zbuffer_get(), 0);
    // The mode 3 is not kept: the next read still gives 0.
    EXPECT_EQ(gr_screen.gf_zbuffer_set(3), 0);
    EXPECT_EQ(gr_screen.gf_zbuffer_get(), 0);
    EXPECT_EQ(gr_screen.gf_save_screen(), 1);
    EXPECT_EQ(gr_screen.gf_lock(), 1);
    // A failed texture call leaves u at its marker value, so a caller can't count on it being
    // written.
    float u = 7.0f, v = 7.0f;
    EXPECT_FALSE(gr_screen.gf_set_texture(4750, 0, &u, &v, 0, 0, 0));
    EXPECT_FLOAT_EQ(u, 7.0f);
    EXPECT_FALSE(gr_screen.gf_preload_texture(4750, false));
    int w = 256, h = 256, mm = 1;
    ubyte bpp = 32;
    EXPECT_FALSE(gr_screen.gf_bm_make_render_target(1, &w, &h, &bpp, &mm, 1));
    EXPECT_FALSE(gr_screen.gf_bm_set_render_target(1, 0));
    mesh_list list = {};
    EXPECT_EQ(gr_screen.gf_make_vertex_buffer(&list, 0x21), 0);
    light l = {};
    EXPECT_EQ(gr_screen.gf_make_light(&l, 5, 1), 0);
}

TEST_F(EmptyRenderer, DrawingChangesNothingInTheRecord)
{
    // A copy by value, so later changes to the global would show as differences.
    const screen_info before = gr_screen;
    gr_screen.gf_set_clip(10, 10, 20, 20, false);
    gr_screen.gf_reset_clip();
    gr_screen.gf_set_bitmap(4750, 1, 0, 0.5f);
    gr_screen.gf_set_clear_color(10, 20, 30);
    gr_screen.gf_set_fog(1, 1, 2, 3, 10.0f, 100.0f);
    gr_screen.gf_clear();
    gr_screen.gf_string(0, 0, "text", true);
    gr_screen.gf_restore_screen(1);
    gr_screen.gf_free_screen(1);
    gr_screen.gf_flip();
    EXPECT_EQ(gr_screen.offset_x, before.offset_x);
    EXPECT_EQ(gr_screen.clip_width, before.clip_width);
    EXPECT_EQ(gr_screen.clip_height, before.clip_height);
    EXPECT_EQ(gr_screen.current_bitmap, before.current_bitmap);
    EXPECT_FLOAT_EQ(gr_screen.current_alpha, before.current_alpha);
    EXPECT_EQ(gr_screen.current_clear_color.red, before.current_clear_color.red);
    EXPECT_EQ(gr_screen.current_fog_mode, before.current_fog_mode);
    EXPECT_EQ(gr_screen.signature, before.signature);
}

TEST_F(EmptyRenderer, HeaderOfAnUnknownKindOrMissingFileFails)
{
    // The -7 values are markers for outputs that hold nothing useful after a failure.
    int w = -7, h = -7, bpp = -7, mm = -7, size = -7;
    ubyte c_type = 0;
    EXPECT_EQ(gr_screen.gf_bm_read_header(BM_TYPE_ANI, 0, "x.ani", nullptr, &w, &h, &bpp, &c_type, &mm, &size), -1);
    EXPECT_EQ(gr_screen.gf_bm_read_header(0, 0, "x", nullptr, &w, &h, &bpp, &c_type, &mm, &size), -1);
    EXPECT_EQ(gr_screen.gf_bm_read_header(BM_TYPE_PCX, 0, "no_such_image_here", nullptr, &w, &h, &bpp, &c_type,
                                          &mm, &size),
              -1);
    EXPECT_EQ(gr_screen.gf_bm_read_header(BM_TYPE_DDS, 0, "no_such_image_here", nullptr, &w, &h, &bpp, &c_type,
                                          &mm, &size),
              -1);
    EXPECT_EQ(c_type, 0);
}

TEST_F(EmptyRenderer, LockKeepsExistingDataAndRefusesUnknownTypes)
{
    bitmap_entry entry = {};
    ubyte pixels[4] = {1, 2, 3, 4};
    entry.type = BM_TYPE_PCX;
    entry.bm.data = pixels;
    // An entry that already has pixels locks with 0 and keeps the caller's array.
    EXPECT_EQ(gr_screen.gf_bm_lock(&entry, 4750, 0, 16, 0), 0);
    EXPECT_EQ(entry.bm.data, pixels);

    // Starting afresh clears the data pointer, so the case above can't decide these results.
    entry = bitmap_entry();
    entry.type = BM_TYPE_RENDER_TARGET_STATIC;
    EXPECT_EQ(gr_screen.gf_bm_lock(&entry, 4751, 1, 8, 0), -1);
    entry.type = BM_TYPE_NONE;
    EXPECT_EQ(gr_screen.gf_bm_lock(&entry, 4751, 1, 8, 0), -1);
    // An ".eff" frame is locked by the type of its frame files.
    entry.type = BM_TYPE_EFF;
    // The outer type is the same as for an ordinary frame list; the refusal comes from this inner
    // type.
    entry.info.ani.eff_type = BM_TYPE_RENDER_TARGET_DYNAMIC;
    EXPECT_EQ(gr_screen.gf_bm_lock(&entry, 4751, 1, 8, 0), -1);
    EXPECT_EQ(entry.bm.data, nullptr);
}
