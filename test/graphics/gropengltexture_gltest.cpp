// The texture cache on a real driver: sizes with and without
// non-power-of-two textures, uploads read back from the driver, use
// counting, freeing, cube maps, driver compression, filtering settings and
// render targets sharing framebuffers.
#include "cmdline/cmdline.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "graphics/gropengl.h"
#include "graphics/gropenglbmpman.h"
#include "graphics/gropenglextension.h"
#include "graphics/gropengltexture.h"
#include "graphics/gropengltexture_internal.h"
#include "support/gl_test_util.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A w x h image of 4-byte blue-green-red-alpha pixels whose colour encodes
// its position: red = x, green = y, blue = 200.
std::vector<ubyte> position_image(int w, int h)
{
    std::vector<ubyte> px((size_t)w * (size_t)h * 4);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            ubyte *p = &px[(size_t)(y * w + x) * 4];
            p[0] = 200;
            p[1] = (ubyte)y;
            p[2] = (ubyte)x;
            p[3] = 255;
        }
    }
    return px;
}

tcache_slot_opengl *slot_of(int handle)
{
    return &Textures[handle % TCACHE_MAX_SLOTS];
}

int upload(int handle, int type, int bpp, int bw, int bh, const std::vector<ubyte> &data)
{
    int tw = 0, th = 0;
    opengl_tcache_get_adjusted_size(bw, bh, &tw, &th);
    tcache_slot_opengl *t = slot_of(handle);
    t->bpp = (ubyte)bpp;
    t->mipmap_levels = 1;
    return opengl_tcache_upload(handle, type, bw, bh, tw, th, data.data(), (int)data.size(), t, 0, tw != bw || th != bh,
                                0);
}

// The renderer in a new process with extensions removed by the driver (which
// reads the removals once per process), body run there.
testutil::ChildResult in_child_without(const std::string &removed, const std::function<void()> &body)
{
    return testutil::run_in_new_process([&] {
        setenv("MESA_EXTENSION_OVERRIDE", removed.c_str(), 1);
        gltest::start_window(320, 240);
        body();
        gltest::stop_window();
    });
}

class TextureCache : public ::testing::Test {
protected:
    testutil::ScopedHome home;
    void SetUp() override { gltest::start_window(320, 240); }
    void TearDown() override { gltest::stop_window(); }
};

TEST_F(TextureCache, StartUpValues)
{
    EXPECT_GE(GL_max_texture_width, TCACHE_REQUIRED_TEXTURE_SIZE);
    EXPECT_EQ(GL_min_texture_width, 16);
    EXPECT_EQ(GL_square_textures, 0);
    EXPECT_EQ(GL_mipmap_filter, 1);
    EXPECT_EQ(GL_last_bitmap_id, -1);
    for (int n : {0, 1, 4749}) {
        EXPECT_EQ(Textures[n].bitmap_handle, -1);
        EXPECT_EQ(Textures[n].texture_id, 0u);
    }
    // Alpha-only intensities 0..15 spread over the full range; the top
    // intensity is full coverage.
    EXPECT_EQ(GL_xlat[0], 0);
    EXPECT_EQ(GL_xlat[1], 17);
    EXPECT_EQ(GL_xlat[14], 238);
    EXPECT_EQ(GL_xlat[15], 255);
    EXPECT_EQ(GL_xlat[16], 0);
    EXPECT_EQ(GL_xlat[255], 0);
}

TEST_F(TextureCache, NonPowerOfTwoSizesStayAsTheyAre)
{
    ASSERT_EQ(opengl_extension_enabled(OGL_ARB_TEXTURE_NON_POWER_OF_TWO), 1);
    int tw = 0, th = 0;
    opengl_tcache_get_adjusted_size(100, 50, &tw, &th);
    EXPECT_EQ(tw, 100);
    EXPECT_EQ(th, 50);
    opengl_tcache_get_adjusted_size(100, 50, nullptr, &th);  // nothing without both outputs

    const int handle = 33;
    const auto image = position_image(100, 50);
    ASSERT_EQ(upload(handle, TCACHE_TYPE_NORMAL, 32, 100, 50, image), 1);
    const tcache_slot_opengl *t = slot_of(handle);
    EXPECT_EQ(t->w, 100);
    EXPECT_EQ(t->h, 50);
    EXPECT_EQ(t->bitmap_handle, handle);
    EXPECT_EQ(t->size, 100 * 50 * 4);
    EXPECT_EQ(GL_textures_in, 100 * 50 * 4);

    std::vector<ubyte> back((size_t)100 * 50 * 4);
    ASSERT_EQ(opengl_read_texture(handle, 100, 50, 1, 1, back.data()), 100 * 50 * 4);
    EXPECT_EQ(back, image);
}

TEST(TextureCachePowerOfTwo, SizesScalingAndPadding)
{
    testutil::ScopedHome home;
    auto r = in_child_without("-GL_ARB_texture_non_power_of_two -GL_ARB_texture_rectangle -GL_EXT_texture_rectangle "
                              "-GL_NV_texture_rectangle",
                              [] {
        int failures = 0;
        auto check = [&](bool ok, const char *what) {
            if (!ok) {
                fprintf(stderr, "failed: %s\n", what);
                failures++;
            }
        };
        check(!opengl_extension_enabled(OGL_ARB_TEXTURE_NON_POWER_OF_TWO), "extension removed");
        int tw = 0, th = 0;
        opengl_tcache_get_adjusted_size(100, 50, &tw, &th);
        check(tw == 128 && th == 64, "100 x 50 gives 128 x 64");
        opengl_tcache_get_adjusted_size(1, 1, &tw, &th);
        check(tw == 16 && th == 16, "1 x 1 gives 16 x 16");
        opengl_tcache_get_adjusted_size(GL_max_texture_width + 1, 20, &tw, &th);
        check(tw == GL_max_texture_width && th == 32, "larger than the maximum is cut to it");

        // Type 1: scaled to the texture, scales 1.
        const auto image = position_image(100, 50);
        check(upload(40, TCACHE_TYPE_NORMAL, 32, 100, 50, image) == 1, "normal upload");
        const tcache_slot_opengl *t = slot_of(40);
        check(t->w == 128 && t->h == 64 && t->u_scale == 1.0f && t->v_scale == 1.0f, "normal size and scales");
        std::vector<ubyte> back((size_t)128 * 64 * 4);
        check(opengl_read_texture(40, 128, 64, 1, 1, back.data()) == 128 * 64 * 4, "normal read-back");
        auto texel = [&](int x, int y) { return &back[(size_t)(y * 128 + x) * 4]; };
        check(texel(0, 0)[2] == 0 && texel(0, 0)[1] == 0, "first texel from the first pixel");
        // Nearest sampling with 16.16 steps of (99 / 128): texel 127 takes
        // source column 98, row 63 source row 48.
        check(texel(127, 63)[2] == 98 && texel(127, 63)[1] == 48, "last texel from near the last pixel");
        check(texel(64, 32)[2] == (ubyte)((64 * ((99 * 65536) / 128)) >> 16), "middle column");

        // Type 0: padded, not scaled, through the alpha table.
        std::vector<ubyte> alpha((size_t)100 * 50);
        for (size_t i = 0; i < alpha.size(); i++) {
            alpha[i] = (ubyte)(i % 16);
        }
        check(upload(41, TCACHE_TYPE_ALPHA_ONLY, 8, 100, 50, alpha) == 1, "alpha upload");
        t = slot_of(41);
        check(t->u_scale == 100.0f / 128.0f && t->v_scale == 50.0f / 64.0f, "alpha scales");
        check(t->size == 128 * 64, "alpha size");
        check(opengl_read_texture(41, 128, 64, 1, 1, back.data()) > 0, "alpha read-back");
        check(texel(15, 0)[3] == 255 && texel(1, 0)[3] == 17, "alpha table");
        check(texel(110, 10)[3] == 0 && texel(10, 60)[3] == 0, "alpha padding");

        // Type 4 without rectangle textures: padded like type 0.
        check(upload(42, TCACHE_TYPE_INTERFACE, 32, 100, 50, image) == 1, "interface upload");
        t = slot_of(42);
        check(t->u_scale == 100.0f / 128.0f && t->texture_target == GL_TEXTURE_2D, "interface scales");
        check(opengl_read_texture(42, 128, 64, 1, 1, back.data()) > 0, "interface read-back");
        check(texel(99, 49)[2] == 99 && texel(99, 49)[1] == 49, "interface keeps its pixels");
        check(texel(100, 10)[3] == 0 && texel(100, 10)[0] == 0, "interface padding");
        exit(failures);
    });
    EXPECT_EQ(r.exit_status, 0) << r.err;
}

TEST(TextureCachePowerOfTwo, InterfaceBitmapsUseRectangleTextures)
{
    testutil::ScopedHome home;
    auto r = in_child_without("-GL_ARB_texture_non_power_of_two", [] {
        if (!opengl_extension_enabled(OGL_ARB_TEXTURE_RECTANGLE)) {
            exit(10);
        }
        // The cache picks the rectangle target for interface bitmaps.
        opengl_set_texture_target(GL_TEXTURE_RECTANGLE_ARB);
        int tw = 0, th = 0;
        opengl_tcache_get_adjusted_size(100, 50, &tw, &th);
        if (tw != 100 || th != 50) {
            exit(11);
        }
        const auto image = position_image(100, 50);
        if (upload(43, TCACHE_TYPE_INTERFACE, 32, 100, 50, image) != 1) {
            exit(12);
        }
        opengl_set_texture_target(GL_TEXTURE_2D);
        const tcache_slot_opengl *t = slot_of(43);
        if (t->texture_target != GL_TEXTURE_RECTANGLE_ARB || t->u_scale != 100.0f || t->v_scale != 50.0f) {
            exit(13);
        }
        if (opengl_check_for_errors() != 0) {
            exit(14);
        }
        // Drawn as an interface polygon, the rectangle texture shows.
        vertex v[4];
        vertex *list[4];
        const float xs[4] = {0, 100, 100, 0}, ys[4] = {0, 0, 50, 50};
        const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; i++) {
            v[i] = vertex();
            v[i].sx = xs[i];
            v[i].sy = ys[i];
            v[i].sw = 1.0f;
            v[i].u = us[i];
            v[i].v = vs[i];
            list[i] = &v[i];
        }
        gr_screen.gf_set_clear_color(0, 0, 0);
        gr_screen.gf_clear();
        gr_screen.gf_set_bitmap(43, 0, 0, 1.0f);
        gr_screen.gf_textured_polygon(4, list, TMAP_FLAG_TEXTURED | TMAP_FLAG_INTERFACE);
        const auto px = gltest::read_back_buffer();
        // Pixel (x, y) of the image holds red x, green y, blue 200.
        if (!gltest::near(px[(size_t)(10 * 320 + 70)], {70, 10, 200}, 3)) {
            exit(15);
        }
        if (!gltest::near(px[(size_t)(45 * 320 + 5)], {5, 45, 200}, 3)) {
            exit(16);
        }
    });
    EXPECT_EQ(r.exit_status, 0) << r.err;
}

TEST_F(TextureCache, SettingTheSameTextureTwiceCountsTwoUsesAndRebindsNothing)
{
    const int handle = 3 * TCACHE_MAX_SLOTS + 50;
    ASSERT_EQ(upload(handle, TCACHE_TYPE_NORMAL, 32, 16, 16, position_image(16, 16)), 1);
    float u = 0.0f, v = 0.0f;
    ASSERT_TRUE(gr_opengl_tcache_set(handle, TCACHE_TYPE_NORMAL, &u, &v, 0, 0, 0));
    EXPECT_EQ(GL_last_bitmap_id, handle);
    EXPECT_EQ(opengl_tcache_slot_use_count(50), 1);

    // A page-in start between the two sets frees nothing in use.
    opengl_tcache_free_idle();
    const GLuint name = slot_of(handle)->texture_id;
    EXPECT_NE(name, 0u);
    GL_last_bitmap_id = handle;  // the page-in forgot it; the second set finds it again
    ASSERT_TRUE(gr_opengl_tcache_set(handle, TCACHE_TYPE_NORMAL, &u, &v, 0, 0, 0));
    EXPECT_EQ(opengl_tcache_slot_use_count(50), 2);
    EXPECT_EQ(slot_of(handle)->texture_id, name);
    EXPECT_FLOAT_EQ(u, 1.0f);

    // Next frame: no longer in use, so a page-in frees it.
    opengl_tcache_frame();
    EXPECT_EQ(opengl_tcache_slot_use_count(50), 0);
    EXPECT_EQ(GL_last_bitmap_id, -1);
    opengl_tcache_free_idle();
    EXPECT_EQ(slot_of(handle)->texture_id, 0u);
    EXPECT_EQ(slot_of(handle)->bitmap_handle, -1);
    EXPECT_EQ(GL_textures_in, 0);

    // A negative handle only forgets the last bound texture.
    GL_last_bitmap_id = 5;
    EXPECT_FALSE(gr_opengl_tcache_set(-1, TCACHE_TYPE_NORMAL, &u, &v, 0, 0, 0));
    EXPECT_EQ(GL_last_bitmap_id, -1);
}

// A preload leaves no texture bound: the next use of the bitmap it preloaded
// last must bind it again (sampling no texture draws a solid block).
TEST_F(TextureCache, TheBitmapPreloadedLastIsBoundAgainWhenUsed)
{
    const int handle = 2 * TCACHE_MAX_SLOTS + 60;
    std::vector<ubyte> alpha(16 * 16, 0);
    alpha[0] = 15;
    ASSERT_EQ(upload(handle, TCACHE_TYPE_ALPHA_ONLY, 8, 16, 16, alpha), 1);
    const GLuint name = slot_of(handle)->texture_id;
    ASSERT_NE(name, 0u);
    ASSERT_TRUE(gr_opengl_preload(handle, true));
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);

    float u = 0.0f, v = 0.0f;
    ASSERT_TRUE(gr_opengl_tcache_set(handle, TCACHE_TYPE_ALPHA_ONLY, &u, &v, 0, 0, 0));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ((GLuint)bound, name);
    EXPECT_EQ(slot_of(handle)->texture_id, name) << "bound again, not uploaded again";
}

TEST_F(TextureCache, UploadIntoASlotInUseFailsAndFreeingASlotAlwaysFrees)
{
    const int handle = 60;
    ASSERT_EQ(upload(handle, TCACHE_TYPE_NORMAL, 32, 16, 16, position_image(16, 16)), 1);
    float u, v;
    ASSERT_TRUE(gr_opengl_tcache_set(handle, TCACHE_TYPE_NORMAL, &u, &v, 0, 0, 0));
    // Another bitmap of the same slot cannot take it this frame.
    EXPECT_EQ(upload(handle + TCACHE_MAX_SLOTS, TCACHE_TYPE_NORMAL, 32, 16, 16, position_image(16, 16)), 0);
    EXPECT_EQ(slot_of(handle)->bitmap_handle, handle);
    // Explicit freeing ignores the use.
    opengl_free_texture_slot(handle);
    EXPECT_EQ(slot_of(handle)->texture_id, 0u);
    EXPECT_EQ(opengl_tcache_slot_use_count(handle), 0);
    EXPECT_EQ(upload(handle, TCACHE_TYPE_NORMAL, 32, 16, 16, std::vector<ubyte>()), 0);  // no data
}

TEST_F(TextureCache, TextureDetailChangeFlushesIdleTextures)
{
    ASSERT_EQ(upload(70, TCACHE_TYPE_NORMAL, 32, 16, 16, position_image(16, 16)), 1);
    ASSERT_EQ(upload(71, TCACHE_TYPE_NORMAL, 32, 16, 16, position_image(16, 16)), 1);
    float u, v;
    ASSERT_TRUE(gr_opengl_tcache_set(71, TCACHE_TYPE_NORMAL, &u, &v, 0, 0, 0));
    const int old_detail = Detail.effects_detail;
    Detail.effects_detail = (old_detail == 4) ? 2 : 4;
    gr_opengl_tcache_set(71, TCACHE_TYPE_NORMAL, &u, &v, 0, 0, 0);
    EXPECT_EQ(GL_texture_detail, Detail.effects_detail);
    EXPECT_EQ(slot_of(70)->texture_id, 0u);  // idle: gone
    EXPECT_NE(slot_of(71)->texture_id, 0u);  // in use this frame: kept
    Detail.effects_detail = old_detail;
}

TEST_F(TextureCache, CubeMapUploadsSixFaces)
{
    const int w = 8;
    std::vector<ubyte> faces((size_t)6 * w * w * 4);
    for (int f = 0; f < 6; f++) {
        for (int i = 0; i < w * w; i++) {
            ubyte *p = &faces[(size_t)(f * w * w + i) * 4];
            p[0] = (ubyte)(f * 40);
            p[1] = (ubyte)(255 - f * 40);
            p[2] = 7;
            p[3] = 255;
        }
    }
    opengl_set_texture_target(GL_TEXTURE_CUBE_MAP);
    tcache_slot_opengl *t = slot_of(80);
    t->bpp = 32;
    t->mipmap_levels = 1;
    ASSERT_EQ(opengl_tcache_upload(80, TCACHE_TYPE_CUBEMAP, w, w, w, w, faces.data(), (int)faces.size(), t, 0, 0, 0), 1);
    opengl_set_texture_target(GL_TEXTURE_2D);
    EXPECT_EQ(t->texture_target, (GLenum)GL_TEXTURE_CUBE_MAP);
    EXPECT_EQ(t->size, 6 * w * w * 4);

    std::vector<ubyte> back(faces.size());
    ASSERT_EQ(opengl_read_texture(80, w, w, 1, 1, back.data()), (int)faces.size());
    EXPECT_EQ(back, faces);
    // A read-back with the wrong level count or size is refused.
    EXPECT_EQ(opengl_read_texture(80, w, w, 1, 2, back.data()), 0);
    EXPECT_EQ(opengl_read_texture(80, w * 2, w, 1, 1, back.data()), 0);
    EXPECT_EQ(opengl_check_for_errors(), 0);
}

// Data shorter than its sides imply is never read past: an image missing its
// last bytes, and a cube map missing most of its last face, upload nothing;
// a chain cut after the top level keeps that level.
TEST_F(TextureCache, UploadStopsAtTheDataItIsGiven)
{
    const std::vector<ubyte> full = position_image(16, 16);
    const std::vector<ubyte> short_image(full.begin(), full.end() - 1);
    EXPECT_EQ(upload(70, TCACHE_TYPE_NORMAL, 32, 16, 16, short_image), 0);
    EXPECT_EQ(slot_of(70)->bitmap_handle, -1);

    // Two levels asked for, one given.
    tcache_slot_opengl *t = slot_of(71);
    t->bpp = 32;
    t->mipmap_levels = 2;
    ASSERT_EQ(opengl_tcache_upload(71, TCACHE_TYPE_NORMAL, 16, 16, 16, 16, full.data(), (int)full.size(), t, 0, 0, 0),
              1);
    EXPECT_EQ(t->mipmap_levels, 1);
    EXPECT_EQ(t->size, 16 * 16 * 4);

    const int w = 8;
    const std::vector<ubyte> faces((size_t)5 * w * w * 4 + 16, 9);
    opengl_set_texture_target(GL_TEXTURE_CUBE_MAP);
    t = slot_of(72);
    t->bpp = 32;
    t->mipmap_levels = 1;
    EXPECT_EQ(opengl_tcache_upload(72, TCACHE_TYPE_CUBEMAP, w, w, w, w, faces.data(), (int)faces.size(), t, 0, 0, 0),
              0);
    opengl_set_texture_target(GL_TEXTURE_2D);
    EXPECT_EQ(opengl_check_for_errors(), 0);
}

TEST_F(TextureCache, DriverCompressionToDxt)
{
    ASSERT_EQ(opengl_extension_enabled(OGL_ARB_TEXTURE_COMPRESSION), 1);
    std::vector<ubyte> bgr((size_t)16 * 16 * 3, 90);
    ubyte *out = nullptr;
    EXPECT_EQ(opengl_compress_image(&out, bgr.data(), 16, 16, 0, 1), 16 * 16 / 2);  // DXT1: 8 bytes per 4 x 4
    mem_free(out);
    out = nullptr;
    const auto bgra = position_image(16, 16);
    EXPECT_EQ(opengl_compress_image(&out, bgra.data(), 16, 16, 1, 1), 16 * 16);  // DXT5: 16 bytes per 4 x 4
    mem_free(out);
    out = nullptr;
    if (opengl_extension_enabled(OGL_SGIS_GENERATE_MIPMAP)) {
        // 16, 8, 4, 2 and 1 pixels a side: 16 + 4 + 1 + 1 + 1 blocks.
        EXPECT_EQ(opengl_compress_image(&out, bgra.data(), 16, 16, 1, 5), (16 + 4 + 1 + 1 + 1) * 16);
        mem_free(out);
    }
    EXPECT_EQ(opengl_compress_image(nullptr, bgra.data(), 16, 16, 1, 1), 0);
    EXPECT_EQ(opengl_check_for_errors(), 0);
}

TEST(TextureCacheSettings, AnisotropyAndFilterFromTheSettingsFile)
{
    const struct {
        const char *text;
        float want;  // < 0: the driver's maximum
    } cases[] = {{"0.5", 1.0f}, {"4", 4.0f}, {"1000", -1.0f}};
    for (const auto &c : cases) {
        testutil::ScopedHome home;
        testutil::write_file(home.file("Library/MRV Zorevoze/cv2_core.ini"),
                             std::string("[Default]\nOGL_AnisotropicFilter=") + c.text + "\nTextureFilter=0\n");
        GL_max_anisotropy = -1.0f;
        gltest::start_window(160, 120);
        EXPECT_FLOAT_EQ(GL_anisotropy, c.want < 0.0f ? opengl_get_max_anisotropy() : c.want) << c.text;
        EXPECT_EQ(GL_mipmap_filter, 0);
        gltest::stop_window();
    }
}

TEST_F(TextureCache, PreloadOnlyInOpenGLMode)
{
    gr_screen.mode = GR_STUB;
    EXPECT_FALSE(gr_opengl_preload(5, false));
    gr_screen.mode = GR_OPENGL;
}

TEST_F(TextureCache, RenderTargetsOfOneSizeShareAFramebuffer)
{
    ASSERT_EQ(opengl_fbo_count(), 0);
    int w = 64, h = 64, levels = 0;
    ubyte bpp = 0;
    ASSERT_EQ(opengl_make_render_target(10, 10, &w, &h, &bpp, &levels, BMP_FLAG_RENDER_TARGET_DYNAMIC), 1);
    EXPECT_EQ(bpp, 24);
    EXPECT_EQ(levels, 1);
    w = h = 64;
    ASSERT_EQ(opengl_make_render_target(11, 11, &w, &h, &bpp, &levels, BMP_FLAG_RENDER_TARGET_DYNAMIC), 1);
    EXPECT_EQ(opengl_fbo_count(), 1);
    EXPECT_EQ(opengl_fbo_get(0)->ref_count, 2);
    w = h = 32;
    ASSERT_EQ(opengl_make_render_target(12, 12, &w, &h, &bpp, &levels, BMP_FLAG_RENDER_TARGET_STATIC), 1);
    EXPECT_EQ(opengl_fbo_count(), 2);

    // Draw into target 10, then back to the screen; its texture holds it.
    ASSERT_EQ(opengl_set_render_target(10, 0, 0), 1);
    EXPECT_EQ(GL_rendering_to_texture, 1);
    EXPECT_EQ(opengl_fbo_current()->working_slot, 10);
    EXPECT_EQ(opengl_check_framebuffer(), 0);
    gr_screen.gf_set_clear_color(255, 0, 0);
    gr_screen.gf_clear();
    ASSERT_EQ(opengl_set_render_target(-1, 0, 0), 1);
    EXPECT_EQ(GL_rendering_to_texture, 0);
    EXPECT_EQ(opengl_fbo_current(), nullptr);
    // The screen was not touched by the target's clear.
    gr_screen.gf_set_clear_color(0, 0, 255);
    gr_screen.gf_clear();
    const auto screen = gltest::read_back_buffer();
    EXPECT_TRUE(gltest::near(screen[0], {0, 0, 255}));

    std::vector<ubyte> back((size_t)64 * 64 * 3);
    ASSERT_EQ(opengl_read_texture(10, 64, 64, 0, 1, back.data()), 64 * 64 * 3);
    EXPECT_EQ(back[0], 0);    // blue
    EXPECT_EQ(back[2], 255);  // red
    EXPECT_EQ(back[(64 * 64 - 1) * 3 + 2], 255);

    // Releasing one of two keeps the framebuffer; the second deletes it.
    opengl_kill_render_target(10);
    EXPECT_EQ(opengl_fbo_count(), 2);
    EXPECT_EQ(opengl_fbo_get(0)->ref_count, 1);
    opengl_kill_render_target(11);
    EXPECT_EQ(opengl_fbo_count(), 1);
    EXPECT_EQ(opengl_fbo_get(0)->width, 32);
    opengl_kill_render_target(12);
    EXPECT_EQ(opengl_fbo_count(), 0);
    EXPECT_EQ(opengl_check_for_errors(), 0);
}

TEST_F(TextureCache, RenderTargetSlotsOfTheBitmapManagerSide)
{
    bm_bitmaps[20].handle = 20;
    bm_bitmaps[20].type = BM_TYPE_RENDER_TARGET_DYNAMIC;
    int w = 512, h = 256, levels = 0;
    ubyte bpp = 0;
    // A cube map takes the larger side for both.
    ASSERT_TRUE(gr_screen.gf_bm_make_render_target(20, &w, &h, &bpp, &levels, BMP_FLAG_CUBEMAP));
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 512);
    EXPECT_EQ(slot_of(20)->texture_target, (GLenum)GL_TEXTURE_CUBE_MAP);
    ASSERT_TRUE(gr_screen.gf_bm_set_render_target(20, 3));
    EXPECT_TRUE(gr_screen.gf_bm_set_render_target(-1, 0));
    // Freeing the slot's data releases its texture and its framebuffer.
    gr_screen.gf_bm_free_data(20);
    EXPECT_EQ(slot_of(20)->texture_id, 0u);
    EXPECT_EQ(opengl_fbo_count(), 0);
    bm_bitmaps[20] = bitmap_entry();

    // With framebuffer objects switched off nothing is made.
    Cmdline_disable_fbo = 1;
    w = h = 64;
    EXPECT_FALSE(gr_screen.gf_bm_make_render_target(21, &w, &h, &bpp, &levels, 0));
    EXPECT_FALSE(gr_screen.gf_bm_set_render_target(-1, 0));
    Cmdline_disable_fbo = 0;
}

TEST_F(TextureCache, StaticRenderTargetKeepsItsPixelsWhenLeft)
{
    const int slot = 30;
    const int w = 32, h = 16;
    std::vector<ubyte> data((size_t)w * h * 3, 0xEE);
    bitmap_entry *be = &bm_bitmaps[slot];
    *be = bitmap_entry();
    be->handle = slot;
    be->type = BM_TYPE_RENDER_TARGET_STATIC;
    be->num_mipmaps = 1;
    be->mem_taken = (int)data.size();
    be->bm.w = (short)w;
    be->bm.h = (short)h;
    be->bm.bpp = be->bm.true_bpp = 24;
    be->bm.data = data.data();

    int rw = w, rh = h, levels = 0;
    ubyte bpp = 0;
    ASSERT_TRUE(gr_screen.gf_bm_make_render_target(slot, &rw, &rh, &bpp, &levels, BMP_FLAG_RENDER_TARGET_STATIC));
    ASSERT_TRUE(gr_screen.gf_bm_set_render_target(slot, 0));
    gr_screen.gf_set_clear_color(0, 255, 0);
    gr_screen.gf_clear();
    ASSERT_TRUE(gr_screen.gf_bm_set_render_target(-1, 0));
    // Blue-green-red bytes of the target, read back into the bitmap's data.
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(data[1], 255);
    EXPECT_EQ(data[2], 0);
    EXPECT_EQ(data[data.size() - 2], 255);

    // A data buffer smaller than the target is left alone.
    be->mem_taken = 10;
    data.assign(data.size(), 0xEE);
    ASSERT_TRUE(gr_screen.gf_bm_set_render_target(slot, 0));
    ASSERT_TRUE(gr_screen.gf_bm_set_render_target(-1, 0));
    EXPECT_EQ(data[0], 0xEE);

    gr_screen.gf_bm_free_data(slot);
    EXPECT_EQ(opengl_fbo_count(), 0);
    *be = bitmap_entry();
}

}  // namespace
