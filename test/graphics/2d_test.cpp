/*
 * Checks the graphics front end by setting the global screen record, calling one function and
 * reading back either the record's fields or the calls logged by a recording renderer.
 * setup_screen builds a record for a given size and puts the recorder behind it, and the
 * GraphicsScreen fixture saves the globals, gives them known values and restores them afterwards.
 * Scaling, clipping and screen set-up are driven by tables whose rows hold input and expected
 * output. Tests that compare the log clear it once their own preparation has drawn something. The
 * vertex list tests need no screen and manage their own memory.
 */
#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "graphics/2d_internal.h"
#include "palman/palman.h"
#include "support/recording_renderer.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// A screen record for a w x h screen with base res, drawn by the recording
// renderer, as gr_init leaves it before the bitmap work.
void setup_screen(int res, int w, int h)
{
    // Starts from a fresh record so that no clip, colour or signature of an earlier case shows
    // through. This also drops the renderer's function slots, which live in the record, so the
    // recorder is installed last.
    gr_screen = screen_info();
    gr_init_screen(res, GR_STUB, w, h);
    // -1 means that no render target is active, so scaling works from the screen's own base
    // resolution.
    gr_screen.rendering_to_texture = -1;
    recording_renderer::install();
}

class GraphicsScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Everything is saved before the first change below; a global changed first would be
        // restored to the test's value.
        saved_inited_ = gr_inited;
        saved_cursor_ = gr_cursor;
        saved_cursor_locked_ = gr_cursor_locked;
        saved_web_cursor_ = gr_web_cursor;
        saved_last_activate_ = gr_last_activate;
        SAFE_STRCPY(saved_palette_name_, gr_palette_name);
        saved_env_ = Cmdline_env;
        saved_nohtl_ = Cmdline_nohtl;
        saved_screen_ = gr_screen;
        gr_inited = 0;
        gr_cursor = -1;
        gr_cursor_locked = 0;
        gr_web_cursor = -1;
        gr_last_activate = 0;
        // The name and the two command-line switches get fixed values too, so the outcome does not
        // depend on how the test program was started or on earlier tests.
        SAFE_STRCPY(gr_palette_name, "none");
        Cmdline_env = 0;
        Cmdline_nohtl = 0;
        setup_screen(GR_640, 640, 480);
    }
    // The screen as the test found it: the cursor lock left by a test
    // would hold the next one's pointer.
    void TearDown() override
    {
        gr_inited = saved_inited_;
        gr_cursor = saved_cursor_;
        gr_cursor_locked = saved_cursor_locked_;
        gr_web_cursor = saved_web_cursor_;
        gr_last_activate = saved_last_activate_;
        SAFE_STRCPY(gr_palette_name, saved_palette_name_);
        Cmdline_env = saved_env_;
        Cmdline_nohtl = saved_nohtl_;
        // Restoring the record whole also brings back the function slots it held before the
        // recorder was installed.
        gr_screen = saved_screen_;
    }

private:
    int saved_inited_ = 0, saved_cursor_ = -1, saved_cursor_locked_ = 0, saved_web_cursor_ = -1;
    int saved_last_activate_ = 0, saved_env_ = 0, saved_nohtl_ = 0;
    // Sized from the global itself, so a name that fits there also fits here.
    char saved_palette_name_[sizeof(gr_palette_name)] = {};
    screen_info saved_screen_;
};

}  // namespace

// ---------------------------------------------------------------------------
// The table

TEST(GraphicsTable, SlotNamesFollowTheFixedOrder)
{
    EXPECT_STREQ(gr_slot_names[0], "gf_start_display_list");
    EXPECT_STREQ(gr_slot_names[3], "gf_flip");
    EXPECT_STREQ(gr_slot_names[10], "gf_set_clip");
    EXPECT_STREQ(gr_slot_names[27], "gf_screenshot");
    EXPECT_STREQ(gr_slot_names[50], "gf_set_clear_color");
    EXPECT_STREQ(gr_slot_names[56], "gf_bm_lock");
    EXPECT_STREQ(gr_slot_names[63], "gf_make_vertex_buffer");
    EXPECT_STREQ(gr_slot_names[69], "gf_set_projection");
    EXPECT_STREQ(gr_slot_names[81], "gf_add_light");
    EXPECT_STREQ(gr_slot_names[94], "gf_sphere");
    // These positions exist in the table but have no name. They must still be counted, or every
    // later slot would shift.
    for (int slot : {4, 6, 7, 25, 28, 29, 44, 67, 68, 79, 80, 89, 92}) {
        EXPECT_STREQ(gr_slot_names[slot], "") << slot;
    }
}

TEST(GraphicsTable, SlotPositionsInTheRecord)
{
    // Distances are measured from the first slot, so fields placed ahead of the table do not
    // matter. A slot's distance in pointer sizes is its index in gr_slot_names; adding or removing
    // one in the middle moves all that follow.
    const size_t base = offsetof(gr_operations, gf_start_display_list);
    const size_t step = sizeof(void (*)());
    EXPECT_EQ(offsetof(gr_operations, gf_set_palette) - base, 5 * step);
    EXPECT_EQ(offsetof(gr_operations, gf_zbuffer_get) - base, 30 * step);
    EXPECT_EQ(offsetof(gr_operations, gf_set_fog) - base, 43 * step);
    EXPECT_EQ(offsetof(gr_operations, gf_bm_read_header) - base, 53 * step);
    EXPECT_EQ(offsetof(gr_operations, gf_render_vertex_buffer) - base, 66 * step);
    EXPECT_EQ(offsetof(gr_operations, gf_start_instance) - base, 75 * step);
    EXPECT_EQ(offsetof(gr_operations, gf_set_texture_panning) - base, 91 * step);
    EXPECT_EQ(offsetof(gr_operations, gf_sphere) - base, 94 * step);
}

// ---------------------------------------------------------------------------
// gr_init_screen

struct screen_case {
    int res, w, h;
    // base_res is -1 when the screen already has its base size and nothing is scaled. final_res
    // can differ from the res asked for.
    int base_res, final_res;
    int max_w_unscaled, max_h_unscaled;
    int clip_right_unscaled, clip_bottom_unscaled;
};

TEST_F(GraphicsScreen, InitScreenScalingTable)
{
    // The first three rows need no scaling. In the second, GR_1024 is asked for on a 640 x 480
    // screen and drops to GR_640.
    const screen_case cases[] = {
        {GR_640, 640, 480, -1, GR_640, 640, 480, 639, 479},
        {GR_1024, 640, 480, -1, GR_640, 640, 480, 639, 479},
        {GR_1024, 1024, 768, -1, GR_1024, 1024, 768, 1023, 767},
        // 1023 x 640 / 1024 = 639.375, 767 x 480 / 768 = 479.375
        {GR_640, 1024, 768, GR_640, GR_640, 640, 480, 639, 479},
        // 1279 x 1024 / 1280 = 1023.2, 1023 x 768 / 1024 = 767.25
        {GR_1024, 1280, 1024, GR_1024, GR_1024, 1024, 768, 1023, 767},
        {GR_640, 800, 600, GR_640, GR_640, 640, 480, 639, 479},
        // 1919 x 1024 / 1920 = 1023.47, 1079 x 768 / 1080 = 767.29
        {GR_1024, 1920, 1080, GR_1024, GR_1024, 1024, 768, 1023, 767},
        // 2 x 1024 / 3 = 682.67, 1 x 768 / 2 = 384
        {GR_1024, 3, 2, GR_1024, GR_1024, 1024, 768, 682, 384},
        // 3999999 x 1024 overflows 32 bits: the product must be 64-bit.
        {GR_1024, 4000000, 3000000, GR_1024, GR_1024, 1024, 768, 1023, 767},
    };
    for (const screen_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.res) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        gr_screen = screen_info();
        gr_init_screen(c.res, GR_OPENGL, c.w, c.h);
        EXPECT_EQ(gr_screen.rendering_base_res, c.base_res);
        EXPECT_EQ(gr_screen.res, c.final_res);
        EXPECT_EQ(gr_screen.mode, GR_OPENGL);
        EXPECT_EQ(gr_screen.max_w, c.w);
        EXPECT_EQ(gr_screen.max_h, c.h);
        EXPECT_EQ(gr_screen.save_max_w, c.w);
        EXPECT_EQ(gr_screen.save_max_h, c.h);
        EXPECT_EQ(gr_screen.max_w_unscaled, c.max_w_unscaled);
        EXPECT_EQ(gr_screen.max_h_unscaled, c.max_h_unscaled);
        EXPECT_EQ(gr_screen.clip_right, c.w - 1);
        EXPECT_EQ(gr_screen.clip_bottom, c.h - 1);
        EXPECT_EQ(gr_screen.clip_width, c.w);
        EXPECT_EQ(gr_screen.clip_height, c.h);
        // The unscaled right edge is the last real pixel scaled back and truncated, not the
        // unscaled width less one. On the 3 x 2 screen the width is 1024 but the edge is 682.
        EXPECT_EQ(gr_screen.clip_right_unscaled, c.clip_right_unscaled);
        EXPECT_EQ(gr_screen.clip_bottom_unscaled, c.clip_bottom_unscaled);
        EXPECT_EQ(gr_screen.clip_width_unscaled, c.max_w_unscaled);
        EXPECT_EQ(gr_screen.clip_height_unscaled, c.max_h_unscaled);
        EXPECT_EQ(gr_screen.offset_x, 0);
        EXPECT_EQ(gr_screen.clip_left_unscaled, 0);
        // The pixel aspect stays 1 at every size, while clip_aspect is the shape of the area: 1280
        // x 1024 gives 1.25.
        EXPECT_FLOAT_EQ(gr_screen.aspect, 1.0f);
        EXPECT_FLOAT_EQ(gr_screen.clip_aspect, (float)c.w / (float)c.h);
    }
}

TEST_F(GraphicsScreen, EverySetUpTakesANewPaletteSignature)
{
    // A set-up takes the counter's value and then raises it: 40 and 41 are handed out and 42 is
    // left for the next. Colours and tints compare against this number to find out whether they
    // are stale.
    gr_palette_signature_counter = 40;
    gr_init_screen(GR_640, GR_STUB, 640, 480);
    EXPECT_EQ(gr_screen.signature, 40);
    gr_init_screen(GR_640, GR_STUB, 640, 480);
    EXPECT_EQ(gr_screen.signature, 41);
    EXPECT_EQ(gr_palette_signature_counter, 42);
}

// ---------------------------------------------------------------------------
// Scaling

struct scale_case {
    int res, w, h;
    int in_x, in_y;
    int out_x, out_y;  // after gr_resize_screen_pos
    // The return value expected. False means that the screen has no base to scale from, and the
    // coordinates must come back untouched.
    bool scaled;
};

TEST_F(GraphicsScreen, ResizeTable)
{
    // Each result is value x screen size / base size, cut toward zero: 639 x 1024 / 640 = 1022.4
    // gives 1022, and -1023 x 1280 / 1024 = -1278.75 gives -1278, not -1279.
    const scale_case cases[] = {
        // 1023 x 1280 / 1024 = 1278.75, 767 x 1024 / 768 = 1022.67
        {GR_1024, 1280, 1024, 1023, 767, 1278, 1022, true},
        // -1 x 1280 / 1024 = -1.25 truncates toward zero
        {GR_1024, 1280, 1024, -1, -1, -1, -1, true},
        {GR_1024, 1280, 1024, -1023, 0, -1278, 0, true},
        {GR_640, 1024, 768, 320, 240, 512, 384, true},
        {GR_640, 1024, 768, 639, 479, 1022, 766, true},
        {GR_640, 640, 480, 320, 240, 320, 240, false},
        {GR_1024, 1024, 768, 1000, 700, 1000, 700, false},
        // 7 x 1920 / 1024 = 13.125, 5 x 1080 / 768 = 7.03
        {GR_1024, 1920, 1080, 7, 5, 13, 7, true},
    };
    for (const scale_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " in " + std::to_string(c.in_x));
        setup_screen(c.res, c.w, c.h);
        // The function writes its results through the pointers, so it gets copies and the table
        // row stays as it is.
        int x = c.in_x, y = c.in_y;
        EXPECT_EQ(gr_resize_screen_pos(&x, &y), c.scaled);
        EXPECT_EQ(x, c.out_x);
        EXPECT_EQ(y, c.out_y);
    }
}

TEST_F(GraphicsScreen, UnsizeTable)
{
    setup_screen(GR_1024, 1280, 1024);
    // These are the scaled results for 1023 and 767 in the table above. Going back gives 1022 and
    // 766: both directions truncate, so a round trip in integers can lose a pixel.
    int x = 1278, y = 1022;
    EXPECT_TRUE(gr_unsize_screen_pos(&x, &y));
    EXPECT_EQ(x, 1022);  // 1278 x 1024 / 1280 = 1022.4
    EXPECT_EQ(y, 766);   // 1022 x 768 / 1024 = 766.5

    setup_screen(GR_640, 1024, 768);
    x = 512;
    y = 384;
    EXPECT_TRUE(gr_unsize_screen_pos(&x, &y));
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);

    // With no base resolution the call reports false and leaves both values alone.
    setup_screen(GR_640, 640, 480);
    x = 512;
    y = 384;
    EXPECT_FALSE(gr_unsize_screen_pos(&x, &y));
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 384);
}

TEST_F(GraphicsScreen, NullPointersAreSkipped)
{
    setup_screen(GR_640, 1024, 768);
    int x = 320;
    // Each axis is scaled on its own, so a caller may pass just one. The result is still true,
    // because it tells whether the screen scales, not how many values were changed.
    EXPECT_TRUE(gr_resize_screen_pos(&x, nullptr));
    EXPECT_EQ(x, 512);
    int y = 240;
    EXPECT_TRUE(gr_resize_screen_pos(nullptr, &y));
    EXPECT_EQ(y, 384);
    float fy = 240.0f;
    EXPECT_TRUE(gr_unsize_screen_posf(nullptr, &fy));
    // 240 x 480 / 768 = 150: unsizing goes from the 768 lines of the screen to the 480 of the
    // base.
    EXPECT_FLOAT_EQ(fy, 150.0f);
}

TEST_F(GraphicsScreen, RenderTargetScalesFromTheSmallBase)
{
    // A 640 x 480 screen has no base, but a 256 x 128 render target does.
    setup_screen(GR_640, 640, 480);
    // Any value but -1 here turns scaling on even though rendering_base_res is still -1. The
    // target's size is read from max_w and max_h, set by hand below.
    gr_screen.rendering_to_texture = 3;
    gr_screen.max_w = 256;
    gr_screen.max_h = 128;
    int x = 320, y = 240;
    EXPECT_TRUE(gr_resize_screen_pos(&x, &y));
    // The axes have different factors: 320 x 256 / 640 = 128 and 240 x 128 / 480 = 64. Both divide
    // evenly, so the way back is exact.
    EXPECT_EQ(x, 128);
    EXPECT_EQ(y, 64);
    EXPECT_TRUE(gr_unsize_screen_pos(&x, &y));
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
}

TEST_F(GraphicsScreen, FloatScalingDoesNotTruncate)
{
    setup_screen(GR_1024, 1280, 1024);
    float x = 1023.0f, y = 767.0f;
    EXPECT_TRUE(gr_resize_screen_posf(&x, &y));
    EXPECT_FLOAT_EQ(x, 1278.75f);
    EXPECT_FLOAT_EQ(y, 767.0f * 1024.0f / 768.0f);
    EXPECT_TRUE(gr_unsize_screen_posf(&x, &y));
    EXPECT_FLOAT_EQ(x, 1023.0f);
    // 767 x 1024 / 768 is 1022.666..., which a float can only approximate, so the way back is
    // compared with a tolerance. The x value 1278.75 is exact and needs none.
    EXPECT_NEAR(y, 767.0f, 1e-3f);

    setup_screen(GR_640, 640, 480);
    x = 10.5f;
    EXPECT_FALSE(gr_resize_screen_posf(&x, nullptr));
    EXPECT_FLOAT_EQ(x, 10.5f);
}

// ---------------------------------------------------------------------------
// Clipping

struct clip_case {
    int res, w, h;
    int x, y, cw, ch;
    // True means that x, y, cw and ch are in base coordinates and get scaled up; false means that
    // they are already screen pixels.
    bool resize;
    // scaled fields
    int off_x, off_y, clip_w, clip_h;
    // unscaled fields
    int off_x_u, off_y_u, clip_w_u, clip_h_u;
};

TEST_F(GraphicsScreen, SetClipTable)
{
    // With resizing the cut comes before the scaling. In the row at 600, 400 the base leaves 640 -
    // 600 = 40 by 480 - 400 = 80, which scales by 1.6 to 64 x 128. An origin past the edge, such
    // as 700, becomes 639 and leaves one pixel, so the size never reaches zero.
    const clip_case cases[] = {
        // Negative origin to 0, width cut to the screen.
        {GR_640, 640, 480, -5, 10, 10000, 20, false, 0, 10, 640, 20, 0, 10, 640, 20},
        // Origin beyond the screen moves to its last pixel.
        {GR_640, 640, 480, 700, 500, 50, 50, false, 639, 479, 1, 1, 639, 479, 1, 1},
        {GR_640, 640, 480, 100, 50, 200, 100, false, 100, 50, 200, 100, 100, 50, 200, 100},
        // Base coordinates scaled to a 1024 x 768 screen.
        {GR_640, 1024, 768, 320, 240, 320, 240, true, 512, 384, 512, 384, 320, 240, 320, 240},
        // Bounds are the base size when resizing.
        {GR_640, 1024, 768, 600, 400, 200, 200, true, 960, 640, 64, 128, 600, 400, 40, 80},
        // Screen coordinates on a scaled screen: the unscaled twins go back to base.
        {GR_640, 1024, 768, 512, 384, 512, 384, false, 512, 384, 512, 384, 320, 240, 320, 240},
        {GR_1024, 1280, 1024, 0, 0, 1280, 1024, false, 0, 0, 1280, 1024, 0, 0, 1024, 768},
    };
    for (const clip_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.cw) + "x" +
                     std::to_string(c.ch) + (c.resize ? " resize" : ""));
        setup_screen(c.res, c.w, c.h);
        gr_apply_clip(c.x, c.y, c.cw, c.ch, c.resize);
        EXPECT_EQ(gr_screen.offset_x, c.off_x);
        EXPECT_EQ(gr_screen.offset_y, c.off_y);
        EXPECT_EQ(gr_screen.clip_width, c.clip_w);
        EXPECT_EQ(gr_screen.clip_height, c.clip_h);
        // The clip edges are relative to the offset, so left and top stay 0 wherever the area
        // lies, and right and bottom are the size less one.
        EXPECT_EQ(gr_screen.clip_left, 0);
        EXPECT_EQ(gr_screen.clip_top, 0);
        EXPECT_EQ(gr_screen.clip_right, c.clip_w - 1);
        EXPECT_EQ(gr_screen.clip_bottom, c.clip_h - 1);
        EXPECT_EQ(gr_screen.offset_x_unscaled, c.off_x_u);
        EXPECT_EQ(gr_screen.offset_y_unscaled, c.off_y_u);
        EXPECT_EQ(gr_screen.clip_width_unscaled, c.clip_w_u);
        EXPECT_EQ(gr_screen.clip_height_unscaled, c.clip_h_u);
        EXPECT_FLOAT_EQ(gr_screen.clip_aspect, (float)c.clip_w / (float)c.clip_h);
    }
}

TEST_F(GraphicsScreen, ResetClipCoversTheWholeSurface)
{
    setup_screen(GR_640, 1024, 768);
    // Sets both the scaled fields and their unscaled twins to something small first, so that a
    // field missed by the reset shows up below.
    gr_apply_clip(10, 20, 100, 50, true);
    gr_apply_reset_clip();
    EXPECT_EQ(gr_screen.offset_x, 0);
    EXPECT_EQ(gr_screen.offset_y, 0);
    EXPECT_EQ(gr_screen.clip_width, 1024);
    EXPECT_EQ(gr_screen.clip_height, 768);
    EXPECT_EQ(gr_screen.clip_right, 1023);
    EXPECT_EQ(gr_screen.clip_bottom, 767);
    EXPECT_EQ(gr_screen.clip_width_unscaled, 640);
    EXPECT_EQ(gr_screen.clip_height_unscaled, 480);
    EXPECT_EQ(gr_screen.clip_right_unscaled, 639);
    EXPECT_EQ(gr_screen.clip_bottom_unscaled, 479);
    EXPECT_FLOAT_EQ(gr_screen.clip_aspect, 1024.0f / 768.0f);

    // Without a base the unscaled twins must come back as the screen size itself.
    setup_screen(GR_640, 640, 480);
    gr_apply_clip(10, 20, 100, 50, false);
    gr_apply_reset_clip();
    EXPECT_EQ(gr_screen.clip_width_unscaled, 640);
    EXPECT_EQ(gr_screen.clip_right_unscaled, 639);
}

// ---------------------------------------------------------------------------
// Colours and tints

TEST_F(GraphicsScreen, InitColorClampsAndStamps)
{
    color c;
    // Fills the record with a known byte so that a field the function leaves alone can be told
    // from one it sets; raw8 is checked for this at the end.
    memset(&c, 0x5A, sizeof(c));
    gr_screen.signature = 77;
    // Channels are clamped to 0 to 255, not wrapped: 300 becomes 255 and -5 becomes 0.
    gr_init_color(&c, 300, -5, 128);
    EXPECT_EQ(c.red, 255);
    EXPECT_EQ(c.green, 0);
    EXPECT_EQ(c.blue, 128);
    EXPECT_EQ(c.alpha, 255);
    EXPECT_EQ(c.ac_type, AC_TYPE_NONE);
    EXPECT_EQ(c.is_alphacolor, 0);
    EXPECT_EQ(c.raw_index, -1);
    EXPECT_EQ(c.magic, 0xAC01);
    EXPECT_EQ(c.screen_sig, 77);
    EXPECT_EQ(c.raw8, 0x5A);  // not written by the fills
}

TEST_F(GraphicsScreen, InitAlphaColorKeepsAlphaAndType)
{
    color c;
    // Alpha is clamped like the channels. is_alphacolor is what separates this record from the
    // plain one above and decides how a stale record is filled again.
    gr_init_alphacolor(&c, 10, 20, 30, 400, AC_TYPE_BLEND);
    EXPECT_EQ(c.red, 10);
    EXPECT_EQ(c.alpha, 255);
    EXPECT_EQ(c.ac_type, AC_TYPE_BLEND);
    EXPECT_EQ(c.is_alphacolor, 1);
    EXPECT_EQ(c.magic, 0xAC01);
    gr_init_alphacolor(&c, 10, 20, 30, -3, AC_TYPE_HALF);
    EXPECT_EQ(c.alpha, 0);
    EXPECT_EQ(c.ac_type, AC_TYPE_HALF);
}

TEST_F(GraphicsScreen, StaleColorRecordIsRefilledWhenMadeCurrent)
{
    color opaque, alpha;
    // A signature the screen had before (every new one is the counter's next).
    const int stale = gr_palette_signature_counter - 1;
    gr_screen.signature = stale;
    gr_init_color(&opaque, 1, 2, 3);
    gr_init_alphacolor(&alpha, 4, 5, 6, 90, AC_TYPE_HALF);
    // A palette change makes both stale; damage the stamps to see the refill.
    gr_set_palette("other.pcx", nullptr, 0);
    // If the palette change left the signature alone, the records would count as fresh and nothing
    // below would be refilled, so the test stops here.
    ASSERT_NE(gr_screen.signature, stale);
    opaque.magic = 0;
    opaque.raw_index = 9;
    alpha.magic = 0;

    // The refill is done in the caller's own record, from its red, green and blue, and the result
    // is then copied to the screen. That is why opaque itself is repaired and not just the current
    // colour.
    gr_set_color_record(&opaque);
    EXPECT_EQ(opaque.screen_sig, gr_screen.signature);
    EXPECT_EQ(opaque.magic, 0xAC01);
    EXPECT_EQ(opaque.raw_index, -1);
    EXPECT_EQ(opaque.alpha, 255);
    EXPECT_EQ(gr_screen.current_color.red, 1);
    EXPECT_EQ(gr_screen.current_color.blue, 3);
    EXPECT_EQ(gr_screen.current_color.screen_sig, gr_screen.signature);

    gr_set_color_record(&alpha);
    EXPECT_EQ(alpha.magic, 0xAC01);
    // The refill must take the alpha path: done as a plain colour, it would lose the alpha of 90
    // and the blend type.
    EXPECT_EQ(gr_screen.current_color.alpha, 90);
    EXPECT_EQ(gr_screen.current_color.ac_type, AC_TYPE_HALF);
    EXPECT_EQ(gr_screen.current_color.is_alphacolor, 1);
}

TEST_F(GraphicsScreen, CurrentColorRecordIsCopiedAsIs)
{
    color c;
    gr_init_color(&c, 7, 8, 9);
    c.raw8 = 42;
    c.magic = 0x1234;  // fresh signature: no refill, the whole record is copied
    gr_set_color_record(&c);
    EXPECT_EQ(gr_screen.current_color.raw8, 42);
    EXPECT_EQ(gr_screen.current_color.magic, 0x1234);

    // Setting a colour by its channels fills in a proper record, so the odd magic copied from c
    // just before must be gone.
    gr_set_color(-1, 256, 100);
    EXPECT_EQ(gr_screen.current_color.red, 0);
    EXPECT_EQ(gr_screen.current_color.green, 255);
    EXPECT_EQ(gr_screen.current_color.magic, 0xAC01);
}

TEST_F(GraphicsScreen, TintsTakeTheCurrentSignature)
{
    tint t;
    memset(&t, 0, sizeof(t));
    // gr_create_tint does not write this entry, so finding 99 in the current tint later proves
    // that the whole tint was copied.
    t.lookup[3] = 99;
    gr_screen.signature = 11;
    gr_create_tint(&t, 300.7f, -2.0f, 12.9f, 128.0f);
    EXPECT_EQ(t.screen_sig, 11);
    // Unlike colour channels, tint values are floats and are not clamped.
    EXPECT_FLOAT_EQ(t.red, 300.7f);

    gr_screen.signature = 12;
    gr_set_tint(&t);
    // Making a tint current stamps the caller's tint as well as the copy on the screen.
    EXPECT_EQ(t.screen_sig, 12);
    EXPECT_EQ(gr_screen.current_tint.screen_sig, 12);
    EXPECT_FLOAT_EQ(gr_screen.current_tint.blue, 12.9f);
    EXPECT_EQ(gr_screen.current_tint.lookup[3], 99);

    gr_screen.signature = 13;
    // A null tint means no tint: all zero, but still stamped with the current signature.
    gr_set_tint(nullptr);
    EXPECT_EQ(gr_screen.current_tint.screen_sig, 13);
    EXPECT_FLOAT_EQ(gr_screen.current_tint.red, 0.0f);
    EXPECT_FLOAT_EQ(gr_screen.current_tint.alpha, 0.0f);
}

// ---------------------------------------------------------------------------
// Palette

TEST_F(GraphicsScreen, BuiltInPaletteIsAColourCubeAndGreys)
{
    gr_set_palette("none", nullptr, 0);
    // The palette is a flat run of bytes, three per colour, so entry i starts at 3 * i.
    auto entry = [](int i) { return std::vector<int>{gr_palette[3 * i], gr_palette[3 * i + 1], gr_palette[3 * i + 2]}; };
    EXPECT_EQ(entry(0), (std::vector<int>{0, 0, 0}));
    // Entries 0 to 215 are a 6 x 6 x 6 cube with steps of 51. Index 36 + 12 + 3 = 51 has levels 1,
    // 2 and 3, which gives 51, 102 and 153.
    EXPECT_EQ(entry(36 * 1 + 6 * 2 + 3), (std::vector<int>{51, 102, 153}));
    EXPECT_EQ(entry(215), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(entry(216), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(entry(217), (std::vector<int>{6, 6, 6}));
    // From 216 on the greys rise by 6 per entry: (255 - 216) x 6 = 234. The ramp stops short of
    // white, which the cube already has at 215.
    EXPECT_EQ(entry(255), (std::vector<int>{234, 234, 234}));
    EXPECT_EQ(memcmp(gr_palette, gr_palette_copy, 768), 0);
}

TEST_F(GraphicsScreen, PaletteBeforeInitOnlyRecordsIt)
{
    ubyte pal[768];
    for (int i = 0; i < 768; i++) {
        // The product is cut to a byte, which gives a varied pattern where a shifted or partial
        // copy would not compare equal.
        pal[i] = (ubyte)(i * 7);
    }
    const int sig = gr_screen.signature;
    EXPECT_EQ(gr_set_palette("ships.pcx", pal, 1), 0);
    EXPECT_STREQ(gr_palette_name, "ships");
    EXPECT_EQ(memcmp(gr_palette, pal, 768), 0);
    EXPECT_EQ(memcmp(gr_palette_copy, pal, 768), 0);
    EXPECT_NE(gr_screen.signature, sig);
    // The fixture left gr_inited at 0, so the palette is stored and a new signature taken, but the
    // renderer must not be called yet.
    EXPECT_EQ(recording_renderer::count("gf_set_palette"), 0);
}

TEST_F(GraphicsScreen, PaletteAfterInitReachesRendererAndPaletteManager)
{
    gr_inited = 1;
    ubyte pal[768];
    for (int i = 0; i < 768; i++) {
        pal[i] = (ubyte)(255 - i % 256);
    }
    // Cleared first, so that the match at the end can only come from this call.
    memset(Palette_current, 0, sizeof(Palette_current));
    gr_set_palette("a.b.c", pal, 1);
    // The name is cut at the first dot, not the last: "a.b.c" becomes "a", not "a.b".
    EXPECT_STREQ(gr_palette_name, "a");
    const recorded_call *call = recording_renderer::last("gf_set_palette");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->args, (std::vector<double>{1}));
    EXPECT_EQ(memcmp(Palette_current, pal, 768), 0);
}

// ---------------------------------------------------------------------------
// gr_init, flip, activate, cursor

TEST_F(GraphicsScreen, InitWithTheEmptyRenderer)
{
    // With -1 here start-up ends in a fatal error, as the next test shows, so a handle is put in
    // place beforehand.
    gr_web_cursor = 4750;  // loaded by an earlier start-up
    // Counting from zero makes the signature check below exact: the screen set-up takes 0 and the
    // palette takes 1.
    gr_palette_signature_counter = 0;
    EXPECT_EQ(gr_init(GR_1024, GR_STUB, 16, 1024, 768), 1);
    EXPECT_EQ(gr_inited, 1);
    EXPECT_EQ(gr_screen.mode, GR_STUB);
    // The empty renderer always works at 640 x 480.
    EXPECT_EQ(gr_screen.res, GR_640);
    EXPECT_EQ(gr_screen.max_w, 640);
    EXPECT_EQ(gr_screen.max_h, 480);
    EXPECT_EQ(gr_screen.bits_per_pixel, 16);
    EXPECT_EQ(gr_screen.bytes_per_pixel, 2);
    EXPECT_EQ(gr_screen.rendering_to_texture, -1);
    EXPECT_FALSE(gr_screen.recording_display_list);
    EXPECT_EQ(gr_screen.envmap_static, -1);
    EXPECT_EQ(gr_screen.envmap_dynamic, -1);
    EXPECT_FLOAT_EQ(gr_screen.fog_near, 0.0f);
    EXPECT_EQ(gr_screen.current_color.red, 0);
    EXPECT_EQ(gr_screen.current_color.alpha, 255);
    EXPECT_EQ(gr_screen.current_color.magic, 0xAC01);
    EXPECT_EQ(gr_screen.current_tint.screen_sig, gr_screen.signature);
    // The screen set-up and the palette each took a signature.
    EXPECT_EQ(gr_screen.signature, 1);
    EXPECT_STREQ(gr_palette_name, "none");
    EXPECT_EQ(gr_palette[3 * 215], 255);
    for (int slot = 0; slot < GR_NUM_SLOTS; slot++) {
        // These slots have no name in gr_slot_names. Other unnamed slots, such as 4 and 44, are
        // filled by the empty renderer, so a missing name does not mean an empty slot.
        const bool never_filled = slot == 25 || slot == 28 || slot == 29 || slot == 67 || slot == 68;
        EXPECT_EQ(gr_slot_is_filled(&gr_screen, slot), never_filled ? 0 : 1) << slot;
    }
    // Indexes on either side of the table must report not filled instead of reading outside it.
    EXPECT_EQ(gr_slot_is_filled(&gr_screen, -1), 0);
    EXPECT_EQ(gr_slot_is_filled(&gr_screen, GR_NUM_SLOTS), 0);

    gr_close();
    EXPECT_EQ(gr_inited, 0);
}

TEST_F(GraphicsScreen, InitWithoutTheWebCursorIsFatal)
{
    // The fatal error ends the process, so it runs in a child whose exit status and error output
    // can be examined. Changes to globals inside the lambda do not reach this process.
    auto r = testutil::run_in_child([] {
        gr_web_cursor = -1;
        gr_init(GR_640, GR_STUB, 16, 640, 480);
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Web cursor bitmap not found.  This is most likely due to one of three reasons:\n"
                         "\t1) You're running Corvessan Open from somewhere other than your Corvessan 2 folder;"),
              std::string::npos)
        << r.err;
}

TEST_F(GraphicsScreen, FlipRunsTheFrameEndCallbackBeforeTheRendererFlip)
{
    gr_set_frame_end_callback(nullptr);
    gr_flip();
    EXPECT_EQ(recording_renderer::names(), (std::vector<std::string>{"gf_flip"}));

    // The callback sees the frame before it is shown: it can still draw.
    static int calls;
    // The callback has no captures and can only count through a static, which is reset because it
    // keeps its value if the test is repeated.
    calls = 0;
    recording_renderer::clear();
    gr_set_frame_end_callback([] {
        calls++;
        gr_screen.gf_clear();
    });
    gr_flip();
    // The fixture does not restore the callback, so it is removed here; left in place, it would
    // add a gf_clear to every later flip.
    gr_set_frame_end_callback(nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(recording_renderer::names(), (std::vector<std::string>{"gf_clear", "gf_flip"}));
}

TEST_F(GraphicsScreen, ActivateIgnoresRepeatsAndTheEmptyRenderer)
{
    gr_inited = 1;
    gr_activate(1);
    EXPECT_EQ(gr_last_activate, 1);
    gr_activate(1);
    EXPECT_EQ(gr_last_activate, 1);
    gr_activate(0);
    EXPECT_EQ(gr_last_activate, 0);
    // The recorder is installed, but the mode is still GR_STUB, so even the real changes between
    // active and inactive make no renderer call.
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(GraphicsScreen, CursorLockSequence)
{
    const int h1 = 4750 * 3 + 10, h2 = 4750 * 3 + 11, h3 = 4750 * 3 + 12;
    // The lock takes effect after the change: this call sets the cursor and then guards it against
    // the next one.
    gr_set_cursor_bitmap(h1, GR_CURSOR_LOCK);
    EXPECT_EQ(gr_get_cursor_bitmap(), h1);
    EXPECT_EQ(gr_cursor_locked, 1);

    // Locked: the cursor stays and the lock is cleared.
    gr_set_cursor_bitmap(h2, GR_CURSOR_PLAIN);
    EXPECT_EQ(gr_get_cursor_bitmap(), h1);
    EXPECT_EQ(gr_cursor_locked, 0);
    gr_set_cursor_bitmap(h2, GR_CURSOR_PLAIN);
    EXPECT_EQ(gr_get_cursor_bitmap(), h2);

    // A locking request while locked keeps the lock and the cursor.
    gr_set_cursor_bitmap(h3, GR_CURSOR_LOCK);
    gr_set_cursor_bitmap(h1, GR_CURSOR_LOCK);
    EXPECT_EQ(gr_get_cursor_bitmap(), h3);
    EXPECT_EQ(gr_cursor_locked, 1);

    // Unlock mode changes the cursor and leaves the lock as it was.
    gr_set_cursor_bitmap(h2, GR_CURSOR_UNLOCK);
    EXPECT_EQ(gr_get_cursor_bitmap(), h2);
    EXPECT_EQ(gr_cursor_locked, 1);

    // Unsetting works only for the handle that is current. h1 is not, so nothing changes, and only
    // h2 takes the cursor back to -1.
    gr_unset_cursor_bitmap(h1);
    EXPECT_EQ(gr_get_cursor_bitmap(), h2);
    gr_unset_cursor_bitmap(h2);
    EXPECT_EQ(gr_get_cursor_bitmap(), -1);
}

// ---------------------------------------------------------------------------
// Drawing

TEST_F(GraphicsScreen, ThickPolylineOpensItsOwnFrameAndRestoresState)
{
    const vec3d a = {10, 10, 0}, b = {100, 10, 0}, c = {100, 80, 0};
    const vec3d *points[] = {&a, &b, &c};
    gr_draw_thick_polyline(points, 3, 4.0f, false);
    // Two segment quads and the joint between them.
    EXPECT_EQ(recording_renderer::names(),
              (std::vector<std::string>{"gf_end_clip_plane", "gf_zbuffer_clear", "gf_zbuffer_get", "gf_zbuffer_set",
                                        "gf_set_cull", "gf_textured_polygon", "gf_textured_polygon",
                                        "gf_textured_polygon", "gf_zbuffer_set", "gf_set_cull"}));
    const auto &calls = recording_renderer::calls();
    EXPECT_EQ(calls[1].args, (std::vector<double>{1}));  // depth buffer requested
    EXPECT_EQ(calls[3].args, (std::vector<double>{0}));
    EXPECT_EQ(calls[4].args, (std::vector<double>{0}));
    EXPECT_EQ(calls[9].args, (std::vector<double>{1}));
    for (int i = 5; i <= 7; i++) {
        EXPECT_EQ(calls[i].args[1], TMAP_FLAG_RGB | TMAP_FLAG_GOURAUD);
        for (const vertex &v : calls[i].verts) {
            EXPECT_FLOAT_EQ(v.sw, 0.1f);  // the constant depth of screen drawing
        }
    }
    ASSERT_EQ(calls[5].verts.size(), 4u);
    // The first segment is level, so its thickness spreads only in y and the corners keep the x of
    // the end points, 10 and 100.
    EXPECT_EQ(calls[5].verts[0].sx, 10.0f);
    EXPECT_EQ(calls[5].verts[3].sx, 100.0f);
    // The joint that fills the corner at b is a triangle, drawn after both quads.
    EXPECT_EQ(calls[7].verts.size(), 3u);
    // The frame opened by the function must be closed again, or the next r3d_start_frame would
    // nest inside it.
    EXPECT_EQ(r3d_frame_depth(), 0);
}

TEST_F(GraphicsScreen, ThickPolylineInsideAFrameAndTooShort)
{
    const vec3d a = {10, 10, 0}, b = {10, 10, 0};
    const vec3d *points[] = {&a, &b};
    r3d_start_frame(1, __FILE__, __LINE__);
    // Starting the frame makes renderer calls of its own. They are dropped here, so the list below
    // holds just what the polyline adds.
    recording_renderer::clear();
    // Two equal points: a polygon of zero area, still drawn.
    gr_draw_thick_polyline(points, 2, 2.0f, true);
    EXPECT_EQ(recording_renderer::names(),
              (std::vector<std::string>{"gf_zbuffer_get", "gf_zbuffer_set", "gf_set_cull", "gf_textured_polygon",
                                        "gf_zbuffer_set", "gf_set_cull"}));
    // A frame opened by the caller stays open: the function neither starts nor ends one, and the
    // first two calls of the previous test are absent.
    EXPECT_EQ(r3d_frame_depth(), 1);
    r3d_end_frame(__FILE__, __LINE__);

    recording_renderer::clear();
    // A single point makes no segment and a null list has none, whatever the count. Both return
    // before any frame is opened, so the log stays empty.
    gr_draw_thick_polyline(points, 1, 2.0f, false);
    gr_draw_thick_polyline(nullptr, 5, 2.0f, false);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(GraphicsScreen, BitmapListFillsMissingSizesAndScales)
{
    setup_screen(GR_640, 1024, 768);
    bitmap_rect_list list[2] = {{320, 240, 64, 32, 0, 0, 1, 1}, {10, 10, 0, 5, 0, 0, 1, 1}};
    // Positions and sizes are written back into the list, so a caller that draws it again would
    // scale it twice.
    gr_draw_bitmap_list(list, 2, true);
    EXPECT_EQ(list[0].x, 512);
    EXPECT_EQ(list[0].y, 384);
    EXPECT_EQ(list[0].w, 102);  // 64 x 1024 / 640 = 102.4
    EXPECT_EQ(list[0].h, 51);   // 32 x 768 / 480 = 51.2
    // No current bitmap: its size reads 0 x 0, and zero sizes stay zero.
    EXPECT_EQ(list[1].x, 16);
    // The width of 0 asks for the bitmap's own size, and this replaces the given height too: 5
    // would have scaled to 8, but the result is 0.
    EXPECT_EQ(list[1].w, 0);
    EXPECT_EQ(list[1].h, 0);
}

// ---------------------------------------------------------------------------
// Vertex lists

TEST(MeshList, AllocateOnlyGrowsAndDropsContents)
{
    // The list must start zeroed, because the allocated count and the pointers tell
    // mesh_list_allocate what it already holds.
    mesh_list list = {};
    mesh_list_allocate(&list, 10);
    ASSERT_NE(list.vert, nullptr);
    ASSERT_NE(list.norm, nullptr);
    EXPECT_EQ(list.currently_allocated, 10);
    list.n_verts = 10;
    vertex *old_vert = list.vert;

    mesh_list_allocate(&list, 10);
    // A request that fits the present room, equal or smaller, must change neither the arrays nor
    // the vertex count.
    mesh_list_allocate(&list, 5);
    EXPECT_EQ(list.vert, old_vert);
    EXPECT_EQ(list.n_verts, 10);

    mesh_list_allocate(&list, 20);
    EXPECT_EQ(list.currently_allocated, 20);
    // Growing resets the count and does not carry the vertices over, so room must be reserved
    // before a list is filled. Pointers taken earlier, such as old_vert, are no longer valid.
    EXPECT_EQ(list.n_verts, 0);

    mesh_list_free(&list);
    EXPECT_EQ(list.vert, nullptr);
    EXPECT_EQ(list.norm, nullptr);
    // A freed list has no room left: the next allocate must give arrays.
    mesh_list_allocate(&list, 3);
    EXPECT_NE(list.vert, nullptr);
    EXPECT_EQ(list.currently_allocated, 3);
    mesh_list_free(&list);
}

TEST(MeshList, FindVertexMatchesPositionTextureAndNormal)
{
    mesh_list a = {}, b = {};
    mesh_list_allocate(&a, 1);
    mesh_list_allocate(&b, 4);
    a.n_verts = 1;
    a.vert[0].world = {1, 2, 3};
    a.vert[0].u = 0.5f;
    a.vert[0].v = 0.25f;
    a.norm[0] = {0, 1, 0};
    a.vert[0].r = 200;  // colour is not compared

    // b has room for four vertices but n_verts is 0; the search must go by the count in use, not
    // by the room allocated.
    EXPECT_EQ(mesh_list_find_vertex(&a, 0, &b), -1);  // empty list

    b.n_verts = 4;
    for (int i = 0; i < 4; i++) {
        b.vert[i] = a.vert[0];
        b.norm[i] = a.norm[0];
    }
    // Vertices 0 to 2 each differ from the wanted one in a single value by a tiny amount. The
    // comparison is exact, so they must not match, and 3, which differs only in colour, does.
    b.vert[0].u = 0.5001f;
    b.norm[1].z = 0.001f;
    b.vert[2].world.x = 1.0001f;
    b.vert[3].r = 0;
    EXPECT_EQ(mesh_list_find_vertex(&a, 0, &b), 3);
    b.vert[3].v = 0.0f;
    EXPECT_EQ(mesh_list_find_vertex(&a, 0, &b), -1);
    mesh_list_free(&a);
    mesh_list_free(&b);
}

TEST(MeshList, FindVertexBeyondSixteenBitPositions)
{
    mesh_list a = {}, big = {};
    mesh_list_allocate(&a, 1);
    a.n_verts = 1;
    a.vert[0].world = {5, 5, 5};
    a.norm[0] = {0, 0, 1};
    // More than 16 bits can count: cut to 16 bits, the expected index 69999 would come back as
    // 69999 - 65536 = 4463.
    const int n = 70000;
    mesh_list_allocate(&big, n);
    big.n_verts = n;
    for (int i = 0; i < n; i++) {
        // Only the last vertex can match. These have y and z of 0 against the wanted 5, so their
        // normals, which are never set, cannot affect the result.
        big.vert[i].world = {(float)i, 0, 0};
    }
    big.vert[n - 1].world = a.vert[0].world;
    big.norm[n - 1] = a.norm[0];
    EXPECT_EQ(mesh_list_find_vertex(&a, 0, &big), n - 1);
    mesh_list_free(&a);
    mesh_list_free(&big);
}

// The images the HUD tests read back: each alpha image with the bitmap set
// before it and the colour current then; a bitmap set before the log was
// cleared is not known to the images after it.
TEST_F(GraphicsScreen, RecordedImagesKeepTheirBitmapColourAndSection)
{
    gr_screen.gf_set_bitmap(7, 0, 0, 1.0f);
    // Clearing also makes the recorder forget the bitmap set above, so the first image reports -1
    // and not 7.
    recording_renderer::clear();
    gr_set_color(10, 20, 30);
    gr_screen.gf_alpha_bitmap(1, 2, true, false);
    gr_screen.gf_set_bitmap(40, 0, 0, 1.0f);
    color half;
    gr_init_alphacolor(&half, 200, 100, 50, 128, AC_TYPE_HALF);
    gr_set_color_record(&half);
    // The arguments are position, size, then the corner inside the bitmap: 16 x 8 taken from 5, 6.
    // The expected rows list the corner before the size.
    gr_screen.gf_alpha_bitmap_section(3, 4, 16, 8, 5, 6, true, false);
    gr_screen.gf_string(0, 0, "between", true);
    // No bitmap or colour is set again, so this image must still report bitmap 40 and the
    // half-transparent colour; neither the section nor the text in between resets them.
    gr_screen.gf_alpha_bitmap(9, 10, false, false);

    const std::vector<drawn_bitmap> images = recording_renderer::bitmaps();
    // The loop below indexes expected by the number of images, so a different count has to stop
    // the test here.
    ASSERT_EQ(images.size(), 3u);
    struct image_case {
        int bitmap, x, y;
        bool section;
        int sx, sy, w, h;
        int r, g, b, alpha;
        // The image's position in the whole log. Setting a bitmap and drawing text count as calls,
        // setting a colour does not, which gives 0, 2 and 4.
        size_t call;
    };
    const image_case expected[] = {
        {-1, 1, 2, false, 0, 0, 0, 0, 10, 20, 30, 255, 0},
        {40, 3, 4, true, 5, 6, 16, 8, 200, 100, 50, 128, 2},
        {40, 9, 10, false, 0, 0, 0, 0, 200, 100, 50, 128, 4},
    };
    for (size_t i = 0; i < images.size(); i++) {
        SCOPED_TRACE(i);
        const drawn_bitmap &got = images[i];
        const image_case &want = expected[i];
        EXPECT_EQ((std::vector<int>{got.bitmap, got.x, got.y, got.section, got.sx, got.sy, got.w, got.h}),
                  (std::vector<int>{want.bitmap, want.x, want.y, want.section, want.sx, want.sy, want.w, want.h}));
        EXPECT_EQ((std::vector<int>{got.r, got.g, got.b, got.alpha}),
                  (std::vector<int>{want.r, want.g, want.b, want.alpha}));
        EXPECT_EQ(got.call, want.call);
    }
    recording_renderer::clear();
    EXPECT_TRUE(recording_renderer::bitmaps().empty());
}
