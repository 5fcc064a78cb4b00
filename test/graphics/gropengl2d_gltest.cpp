// The 2-D slots of the OpenGL renderer drawing into a real window; pixels
// are read back from the frame buffer through the region slot.
#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "graphics/gropengl.h"
#include "graphics/gropengl2d.h"
#include "graphics/gropengl2d_internal.h"
#include "graphics/gropenglstate.h"
#include "graphics/gropengltexture.h"
#include "graphics/gropengltexture_internal.h"
#include "support/gl_test_util.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using gltest::rgb;

class OpenGL2D : public ::testing::Test {
protected:
    testutil::ScopedHome home;
    const int W = 320, H = 240;

    void SetUp() override
    {
        gltest::start_window(W, H);
        gr_screen.gf_set_clear_color(0, 0, 0);
        gr_screen.gf_clear();
    }
    void TearDown() override { gltest::stop_window(); }

    void grab() { pixels = gltest::read_back_buffer(); }
    rgb at(int x, int y) const { return pixels[(size_t)(y * gr_screen.max_w + x)]; }
    bool lit(int x, int y) const
    {
        const rgb p = at(x, y);
        return p.r + p.g + p.b > 60;
    }
    int lit_in(int x1, int y1, int x2, int y2) const
    {
        int n = 0;
        for (int y = y1; y <= y2; y++) {
            for (int x = x1; x <= x2; x++) {
                n += lit(x, y) ? 1 : 0;
            }
        }
        return n;
    }
    // The row a horizontal segment drawn at y lands on (y or the row above
    // it: integer coordinates lie on pixel edges), -1 when neither.
    int row_of_segment(int x, int y) const
    {
        if (lit(x, y)) {
            return y;
        }
        return lit(x, y - 1) ? y - 1 : -1;
    }

    std::vector<rgb> pixels;
};

TEST_F(OpenGL2D, ClearUsesTheClearColour)
{
    gr_screen.gf_set_clear_color(12, 34, 56);
    gr_screen.gf_clear();
    grab();
    EXPECT_TRUE(gltest::near(at(0, 0), {12, 34, 56}));
    EXPECT_TRUE(gltest::near(at(W - 1, H - 1), {12, 34, 56}));
}

TEST_F(OpenGL2D, HorizontalLineReachesItsRightEnd)
{
    gr_set_color(255, 255, 255);
    gr_screen.gf_line(10, 50, 20, 50, false);
    grab();
    const int row = row_of_segment(15, 50);
    ASSERT_NE(row, -1);
    // The right end is extended by half a pixel, to the centre of pixel 20.
    for (int x = 10; x <= 19; x++) {
        EXPECT_TRUE(lit(x, row)) << x;
    }
    EXPECT_FALSE(lit(8, row));
    EXPECT_FALSE(lit(22, row));
    EXPECT_EQ(lit_in(0, 0, W - 1, row - 2), 0);
    EXPECT_EQ(lit_in(0, row + 2, W - 1, H - 1), 0);
}

TEST_F(OpenGL2D, VerticalLineAndPoint)
{
    gr_set_color(255, 255, 255);
    gr_screen.gf_line(100, 10, 100, 30, false);
    gr_screen.gf_pixel(200, 200, false);
    grab();
    EXPECT_GE(lit_in(98, 12, 101, 28), 17);
    // A segment from a point to itself lights one pixel.
    EXPECT_EQ(lit_in(195, 195, 205, 205), 1);
}

TEST_F(OpenGL2D, LinesAreClippedToTheClipRectangleAndOffset)
{
    gr_set_color(255, 255, 255);
    gr_screen.gf_set_clip(50, 50, 100, 80, false);
    gr_screen.gf_line(-20, 10, 500, 10, false);
    gr_screen.gf_reset_clip();
    grab();
    const int row = row_of_segment(100, 60);
    ASSERT_NE(row, -1);
    EXPECT_TRUE(lit(51, row));
    EXPECT_TRUE(lit(148, row));
    EXPECT_FALSE(lit(45, row));
    EXPECT_FALSE(lit(155, row));
}

TEST_F(OpenGL2D, FilledCircle)
{
    gr_set_color(255, 0, 0);
    gr_screen.gf_circle(160, 120, 41, false);
    grab();
    EXPECT_TRUE(lit(160, 120));
    EXPECT_TRUE(lit(160 + 17, 120));
    EXPECT_TRUE(lit(160 - 17, 120));
    EXPECT_TRUE(lit(160, 120 - 17));
    EXPECT_TRUE(lit(160, 120 + 17));
    EXPECT_FALSE(lit(160 + 24, 120));
    EXPECT_FALSE(lit(160 + 16, 120 + 16));  // outside the disc near its corner
    EXPECT_TRUE(lit(160 + 12, 120 + 12));
    EXPECT_GT(at(160, 120).r, 200);
    EXPECT_LT(at(160, 120).g, 30);
}

TEST_F(OpenGL2D, CircleOfDiameterOneIsOnePixel)
{
    gr_set_color(255, 255, 255);
    gr_screen.gf_circle(60, 60, 1, false);
    grab();
    EXPECT_EQ(lit_in(50, 50, 70, 70), 1);
}

TEST_F(OpenGL2D, CurveDrawsAQuarterArcAndUnknownDirectionsNothing)
{
    gr_set_color(255, 255, 255);
    gr_screen.gf_curve(100, 100, 20, 4);
    grab();
    EXPECT_EQ(lit_in(0, 0, W - 1, H - 1), 0);

    // Direction 0: the upper-left arc of the circle centred at (120, 120) in
    // base units, which this 320 x 240 screen halves.
    ASSERT_EQ(gr_screen.rendering_base_res, GR_640);
    gr_screen.gf_curve(100, 100, 20, 0);
    grab();
    EXPECT_GT(lit_in(49, 49, 61, 61), 8);
    EXPECT_EQ(lit_in(63, 0, W - 1, H - 1), 0);
    EXPECT_EQ(lit_in(0, 63, W - 1, H - 1), 0);
    EXPECT_EQ(lit_in(55, 55, 59, 59), 0);  // the inside of the arc stays empty
    EXPECT_TRUE(lit(50, 59) || lit(50, 60));  // the arc's left end
}

TEST_F(OpenGL2D, FlashesClampAndSkipBlack)
{
    gr_screen.gf_flash(0, 0, 0);
    grab();
    EXPECT_EQ(lit_in(0, 0, W - 1, H - 1), 0);

    gr_screen.gf_flash(300, -5, 0);
    grab();
    EXPECT_TRUE(gltest::near(at(100, 100), {255, 0, 0}));
    EXPECT_TRUE(gltest::near(at(5, 5), {255, 0, 0}));
}

TEST_F(OpenGL2D, ClipRectangleBoundsTheFlash)
{
    gr_screen.gf_set_clip(50, 40, 100, 80, false);
    EXPECT_EQ(gr_screen.offset_x, 50);
    EXPECT_EQ(gr_screen.clip_width, 100);
    EXPECT_FLOAT_EQ(gr_screen.clip_aspect, 100.0f / 80.0f);
    gr_screen.gf_flash(0, 255, 0);
    gr_screen.gf_reset_clip();
    grab();
    EXPECT_TRUE(gltest::near(at(60, 50), {0, 255, 0}));
    EXPECT_TRUE(gltest::near(at(140, 110), {0, 255, 0}));
    // Every pixel of the clip rectangle, the last row and column included.
    EXPECT_TRUE(gltest::near(at(50, 40), {0, 255, 0}));
    EXPECT_TRUE(gltest::near(at(149, 119), {0, 255, 0}));
    EXPECT_FALSE(lit(150, 119));
    EXPECT_FALSE(lit(149, 120));
    EXPECT_FALSE(lit(45, 50));
    EXPECT_FALSE(lit(60, 35));
    EXPECT_FALSE(lit(155, 110));
    EXPECT_FALSE(lit(60, 125));
}

TEST_F(OpenGL2D, GradientFadesFromTheFirstPoint)
{
    color c;
    gr_init_alphacolor(&c, 255, 255, 255, 255, AC_TYPE_BLEND);
    gr_set_color_record(&c);
    gr_screen.gf_gradient_line(10, 100, 300, 100, false);
    grab();
    const int row = row_of_segment(20, 100);
    ASSERT_NE(row, -1);
    EXPECT_GT(at(12, row).r, 230);
    EXPECT_LT(at(295, row).r, 30);
    EXPECT_GT(at(100, row).r, at(200, row).r);

    // Given the other way round, the fade follows the caller's first point.
    gr_screen.gf_clear();
    gr_screen.gf_gradient_line(300, 150, 10, 150, false);
    grab();
    const int row2 = row_of_segment(290, 150);
    ASSERT_NE(row2, -1);
    EXPECT_GT(at(295, row2).r, 230);
    EXPECT_LT(at(15, row2).r, 30);
}

TEST_F(OpenGL2D, DepthBufferSwitches)
{
    gr_zbuffering = gr_zbuffering_mode = gr_global_zbuffering = 0;
    EXPECT_EQ(gr_screen.gf_zbuffer_set(3), 0);
    EXPECT_EQ(gr_screen.gf_zbuffer_get(), 0);  // not cleared on yet
    EXPECT_EQ(gr_global_zbuffering, 1);
    gr_screen.gf_zbuffer_clear(true);
    EXPECT_EQ(gr_screen.gf_zbuffer_get(), 3);
    EXPECT_EQ(GL_current_depth_mode, OGL_ZBUFF_FULL);
    EXPECT_EQ(gr_screen.gf_zbuffer_set(1), 3);
    EXPECT_EQ(gr_screen.gf_zbuffer_get(), 1);
    EXPECT_EQ(gr_screen.gf_zbuffer_set(0), 1);
    EXPECT_EQ(gr_global_zbuffering, 0);
    gr_screen.gf_zbuffer_clear(false);
    EXPECT_EQ(gr_screen.gf_zbuffer_get(), 0);
    EXPECT_EQ(gr_zbuffering, 0);
    EXPECT_EQ(opengl_check_for_errors(), 0);
}

TEST_F(OpenGL2D, FogModeAndColourAreKept)
{
    gr_screen.gf_set_fog(1, 10, 20, 30, 5.0f, 100.0f);
    EXPECT_EQ(gr_screen.current_fog_mode, 1);
    EXPECT_EQ(gr_screen.current_fog_color.red, 10);
    EXPECT_EQ(gr_screen.current_fog_color.blue, 30);
    gr_screen.gf_set_fog(0, 0, 0, 0, -1.0f, -1.0f);
    EXPECT_EQ(gr_screen.current_fog_mode, 0);
    EXPECT_EQ(opengl_check_for_errors(), 0);
}

// Screen-space vertices of a rectangle.
void make_rect(vertex *v, vertex **list, float x1, float y1, float x2, float y2)
{
    const float xs[4] = {x1, x2, x2, x1};
    const float ys[4] = {y1, y1, y2, y2};
    const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    const float vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; i++) {
        v[i] = vertex();
        v[i].sx = xs[i];
        v[i].sy = ys[i];
        v[i].sw = 1.0f;
        v[i].z = 1.0f;
        v[i].u = us[i];
        v[i].v = vs[i];
        v[i].flags = PF_PROJECTED;
        list[i] = &v[i];
    }
}

TEST_F(OpenGL2D, UntexturedPolygonInTheCurrentColourAndItsOutline)
{
    vertex v[4];
    vertex *list[4];
    make_rect(v, list, 20, 20, 120, 100);
    gr_set_color(0, 0, 255);
    gr_screen.gf_textured_polygon(4, list, 0);
    grab();
    EXPECT_TRUE(gltest::near(at(70, 60), {0, 0, 255}));
    EXPECT_FALSE(lit(130, 60));

    // Fill mode 1 draws the edges only.
    gr_screen.gf_clear();
    gr_screen.gf_set_fill_mode(1);
    gr_screen.gf_textured_polygon(4, list, 0);
    gr_screen.gf_set_fill_mode(2);
    grab();
    EXPECT_FALSE(lit(70, 60));
    EXPECT_GT(lit_in(60, 18, 80, 22), 0);
}

TEST_F(OpenGL2D, GouraudColoursComeFromTheVertices)
{
    vertex v[4];
    vertex *list[4];
    make_rect(v, list, 0, 0, 100, 100);
    for (int i = 0; i < 4; i++) {
        v[i].r = 0;
        v[i].g = 200;
        v[i].b = 0;
    }
    gr_set_color(255, 0, 0);
    gr_screen.gf_textured_polygon(4, list, TMAP_FLAG_RGB | TMAP_FLAG_GOURAUD);
    grab();
    EXPECT_TRUE(gltest::near(at(50, 50), {0, 200, 0}));
}

TEST_F(OpenGL2D, TexturedPolygonShowsTheUploadedTexture)
{
    // A 16 x 16 texture of four coloured quadrants in blue-green-red-alpha
    // bytes, uploaded straight into the slot of a made-up handle.
    const int handle = 2 * TCACHE_MAX_SLOTS + 17;
    std::vector<ubyte> texels(16 * 16 * 4);
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            ubyte *p = &texels[(size_t)(y * 16 + x) * 4];
            const int q = (y >= 8) * 2 + (x >= 8);
            const ubyte colours[4][4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}};
            memcpy(p, colours[q], 4);
        }
    }
    tcache_slot_opengl *t = &Textures[handle % TCACHE_MAX_SLOTS];
    t->bpp = 32;
    t->mipmap_levels = 1;
    ASSERT_EQ(opengl_tcache_upload(handle, TCACHE_TYPE_NORMAL, 16, 16, 16, 16, texels.data(), (int)texels.size(), t, 0,
                                   0, 0),
              1);

    vertex v[4];
    vertex *list[4];
    make_rect(v, list, 0, 0, 200, 200);
    gr_screen.gf_set_bitmap(handle, 0, 0, 1.0f);
    gr_screen.gf_textured_polygon(4, list, TMAP_FLAG_TEXTURED);
    grab();
    EXPECT_TRUE(gltest::near(at(50, 50), {255, 0, 0}, 6));
    EXPECT_TRUE(gltest::near(at(150, 50), {0, 255, 0}, 6));
    EXPECT_TRUE(gltest::near(at(50, 150), {0, 0, 255}, 6));
    EXPECT_TRUE(gltest::near(at(150, 150), {255, 255, 255}, 6));
    EXPECT_FALSE(lit(250, 100));
    EXPECT_EQ(GL_last_bitmap_id, handle);

    // The scaler stretches the same bitmap between two projected corners,
    // clipped to the clip rectangle with its texture.
    gr_screen.gf_clear();
    vertex a = v[0], b = v[2];
    a.sx = -100.0f;
    a.sy = 0.0f;
    b.sx = 100.0f;
    b.sy = 100.0f;
    gr_screen.gf_stretch_bitmap(&a, &b);
    grab();
    EXPECT_TRUE(gltest::near(at(25, 25), {0, 255, 0}, 6));  // only the right half is on screen
    EXPECT_TRUE(gltest::near(at(25, 75), {255, 255, 255}, 6));
    EXPECT_FALSE(lit(150, 50));
}

TEST_F(OpenGL2D, HardwarePathDrawsThroughOpenGLsMatrices)
{
    // Outside a 3-D frame the matrices are the 2-D ones, so 3-D vertices
    // land at their x and y.
    vertex v[3];
    vertex *list[3];
    const float xs[3] = {20, 120, 20}, ys[3] = {20, 20, 120};
    for (int i = 0; i < 3; i++) {
        v[i] = vertex();
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].z = 0.0f;
        list[i] = &v[i];
    }
    gr_set_color(255, 255, 0);
    gr_screen.gf_set_cull(true);
    gr_screen.gf_textured_polygon(3, list, TMAP_HTL_3D_UNLIT);
    EXPECT_EQ(GL_cull_enabled, 1);  // switched off for the polygon and back on
    gr_screen.gf_set_cull(false);
    grab();
    EXPECT_TRUE(gltest::near(at(40, 40), {255, 255, 0}));
    EXPECT_FALSE(lit(110, 110));

    // With -nohtl the same flags take the screen path.
    gr_screen.gf_clear();
    Cmdline_nohtl = 1;
    for (int i = 0; i < 3; i++) {
        v[i].sx = xs[i] + 150.0f;
        v[i].sy = ys[i];
        v[i].sw = 1.0f;
    }
    gr_screen.gf_textured_polygon(3, list, TMAP_HTL_3D_UNLIT);
    Cmdline_nohtl = 0;
    grab();
    EXPECT_TRUE(gltest::near(at(190, 40), {255, 255, 0}));
    EXPECT_FALSE(lit(40, 40));
}

class OpenGL2DScaled : public ::testing::Test {
protected:
    testutil::ScopedHome home;
    void SetUp() override { gltest::start_window(800, 600, GR_640); }
    void TearDown() override { gltest::stop_window(); }
};

TEST_F(OpenGL2DScaled, ResizedClipCoversTheScaledRectangle)
{
    ASSERT_EQ(gr_screen.rendering_base_res, GR_640);
    gr_screen.gf_set_clip(0, 0, 320, 240, true);
    EXPECT_EQ(gr_screen.clip_width, 400);
    EXPECT_EQ(gr_screen.clip_height, 300);
    gr_screen.gf_flash(255, 255, 0);
    gr_screen.gf_reset_clip();

    // A line in base units lands scaled on the screen.
    gr_set_color(0, 0, 255);
    gr_screen.gf_line(400, 400, 600, 400, true);
    const auto px = gltest::read_back_buffer();
    auto at = [&](int x, int y) { return px[(size_t)(y * 800 + x)]; };
    EXPECT_TRUE(gltest::near(at(390, 290), {255, 255, 0}));
    EXPECT_TRUE(gltest::near(at(410, 310), {0, 0, 0}));
    const bool on_row = at(600, 500).b > 200 || at(600, 499).b > 200;
    EXPECT_TRUE(on_row);
    EXPECT_LT(at(490, 500).b + at(490, 499).b, 60);  // 400 base units start at 500 pixels
}

}  // namespace

namespace {

// A window opened after one that drew with the z-buffer on starts with it
// off, as its new context does: a flat polygon is not depth-tested against
// a buffer nothing wrote.
TEST(OpenGL2DRestart, ANewWindowStartsWithTheZBufferOff)
{
    testutil::ScopedHome home;
    gltest::start_window(320, 240);
    gr_screen.gf_zbuffer_clear(true);
    gltest::stop_window();

    gltest::start_window(320, 240);
    EXPECT_EQ(gr_screen.gf_zbuffer_get(), 0);
    gr_screen.gf_set_clear_color(0, 0, 0);
    gr_screen.gf_clear();
    vertex v[3];
    vertex *list[3];
    const float xs[3] = {20, 120, 20}, ys[3] = {20, 20, 120};
    for (int i = 0; i < 3; i++) {
        v[i] = vertex();
        v[i].x = xs[i];
        v[i].y = ys[i];
        list[i] = &v[i];
    }
    gr_set_color(255, 255, 0);
    gr_screen.gf_textured_polygon(3, list, TMAP_HTL_3D_UNLIT);
    const auto px = gltest::read_back_buffer();
    EXPECT_TRUE(gltest::near(px[(size_t)(40 * 320 + 40)], {255, 255, 0}));
    gltest::stop_window();
}

}  // namespace
