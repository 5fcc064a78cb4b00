// The OpenGL side of the bitmap manager on a real driver: image headers by
// file type, "-img2dds" turning images made by ImageMagick (and animations
// made by anigen) into DXT data under its conditions, the compressed data
// drawn back on screen, and render targets through framebuffer objects with
// the static ones' pixels kept (and exported as DDS files).
#include "bmpman/bm_test_util.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "graphics/gropengl.h"
#include "graphics/gropenglbmpman.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "graphics/gropenglextension.h"
#include "graphics/gropengltexture.h"
#include "graphics/gropengltexture_internal.h"
#include "support/gl_test_util.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// What the console shows.
std::string console_screen()
{
    std::string out;
    for (int r = 0; r <= Console_text_row; r++) {
        out += Console_text[r];
        out += "\n";
    }
    return out;
}

// DXT bytes of a w x h image and its mip levels down to 1 x 1.
int dxt_size(int w, int h, int block_bytes, int levels)
{
    int total = 0;
    for (int i = 0; i < levels; i++) {
        total += ((w + 3) / 4) * ((h + 3) / 4) * block_bytes;
        w = (w > 1) ? w / 2 : 1;
        h = (h > 1) ? h / 2 : 1;
    }
    return total;
}

class BitmapSlots : public ::testing::Test {
protected:
    bmtest::GameTree tree;

    void SetUp() override
    {
        Cmdline_img2dds = 1;
        Cmdline_jpgtga = 1;
        Cmdline_mipmap = 0;
    }
    void TearDown() override
    {
        if (started_) {
            gltest::stop_window();
        }
        Cmdline_img2dds = 0;
        Cmdline_jpgtga = 0;
        Cmdline_mipmap = 0;
        Cmdline_save_render_target = 0;
        Cmdline_disable_fbo = 0;
    }

    // Starts the file layer and the renderer once the files are written.
    void start()
    {
        tree.start();
        gltest::start_window(320, 240);
        bm_init();
        started_ = true;
    }

    // Four quadrants of a w x h image: red, green / blue, white. Pure green
    // is transparent in a PCX: a darker one can be asked for.
    void make_quadrants(const std::string &rel, int w, int h, const std::vector<std::string> &options,
                        const std::string &green = "lime")
    {
        std::filesystem::create_directories(std::filesystem::path(tree.file(rel)).parent_path());
        auto rect = [](int x0, int y0, int x1, int y1) {
            return "rectangle " + std::to_string(x0) + "," + std::to_string(y0) + " " + std::to_string(x1) + "," +
                   std::to_string(y1);
        };
        std::vector<std::string> args = {"-size", std::to_string(w) + "x" + std::to_string(h), "xc:red",
                                         "-fill", green, "-draw", rect(w / 2, 0, w - 1, h / 2 - 1),
                                         "-fill", "blue", "-draw", rect(0, h / 2, w / 2 - 1, h - 1),
                                         "-fill", "white", "-draw", rect(w / 2, h / 2, w - 1, h - 1)};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(tree.file(rel));
        bmtest::run_convert(args);
    }

    struct lock_result {
        int c_type = -1;
        int bpp = 0;
        int size = 0;
        int mipmaps = 0;
        bool locked = false;
    };
    lock_result lock(int handle, ubyte bpp, ubyte flags)
    {
        lock_result r;
        const bitmap *bmp = bm_lock(handle, bpp, flags);
        if (!bmp) {
            return r;
        }
        const bitmap_entry *be = &bm_bitmaps[handle % BM_MAX_BITMAPS];
        r.locked = true;
        r.c_type = be->c_type;
        r.bpp = bmp->bpp;
        r.size = be->mem_taken;
        r.mipmaps = be->num_mipmaps;
        bm_unlock(handle);
        return r;
    }

private:
    bool started_ = false;
};

const std::vector<std::string> TGA24 = {"-alpha", "off", "-type", "TrueColor", "-depth", "8", "-orient", "TopLeft"};
const std::vector<std::string> TGA32 = {"-alpha", "on", "-type", "TrueColorAlpha", "-depth", "8", "-orient",
                                        "TopLeft"};

// Which images become DXT data, at what depth and size.
TEST_F(BitmapSlots, CompressionTable)
{
    make_quadrants("data/maps/rgb256.tga", 256, 256, TGA24);
    make_quadrants("data/maps/rgba256.tga", 256, 256, TGA32);
    make_quadrants("data/maps/odd100.tga", 100, 100, TGA24);
    make_quadrants("data/maps/wide.tga", 256, 64, TGA24);
    make_quadrants("data/maps/tiny.tga", 8, 8, TGA24);
    make_quadrants("data/maps/pal64.pcx", 64, 64, {"-type", "Palette", "-depth", "8"});
    make_quadrants("data/maps/photo.jpg", 128, 64, {"-quality", "95"});
    make_quadrants("data/maps/grey.jpg", 64, 64, {"-colorspace", "Gray", "-type", "Grayscale"});
    start();
    ASSERT_TRUE(opengl_extension_enabled(OGL_ARB_TEXTURE_COMPRESSION));

    struct row {
        const char *name;
        ubyte bpp;
        ubyte flags;
        int c_type;
        int bpp_after;
        int size;
    };
    const std::vector<row> rows = {
        // Asked for 16 bits, locked at the file's 24: DXT1.
        {"rgb256", 16, BMP_TEX_OTHER, BM_TYPE_DXT1, 24, dxt_size(256, 256, 8, 1)},
        {"rgba256", 16, BMP_TEX_OTHER, BM_TYPE_DXT5, 32, dxt_size(256, 256, 16, 1)},
        {"wide", 16, BMP_TEX_OTHER, BM_TYPE_DXT1, 24, dxt_size(256, 64, 8, 1)},
        // Not a power of two, or smaller than 16: the ordinary lock.
        {"odd100", 16, BMP_TEX_OTHER, 0, 24, 100 * 100 * 3},
        {"tiny", 16, BMP_TEX_OTHER, 0, 24, 8 * 8 * 3},
        // A PCX decodes with alpha: DXT5.
        {"pal64", 16, BMP_TEX_OTHER, BM_TYPE_DXT5, 32, dxt_size(64, 64, 16, 1)},
        {"photo", 16, 0, BM_TYPE_DXT1, 24, dxt_size(128, 64, 8, 1)},
        // A grey JPEG stays at 16 bits: the compressor takes 3 or 4-byte
        // pixels only, so it is locked the ordinary way.
        {"grey", 16, BMP_TEX_OTHER, 0, 16, 64 * 64 * 2},
    };
    for (const row &r : rows) {
        const int handle = bm_load(r.name);
        ASSERT_GE(handle, 0) << r.name;
        const lock_result got = lock(handle, r.bpp, r.flags);
        ASSERT_TRUE(got.locked) << r.name;
        EXPECT_EQ(got.c_type, r.c_type) << r.name;
        EXPECT_EQ(got.bpp, r.bpp_after) << r.name;
        EXPECT_EQ(got.size, r.size) << r.name;
        EXPECT_EQ(bm_get_num_mipmaps(handle), 1) << r.name;
    }

    // An alpha-only lock is never compressed (with -jpgtga it keeps the
    // file's depth).
    const int alpha_only = bm_load("rgba256");
    bm_free_data(alpha_only % BM_MAX_BITMAPS);
    bm_bitmaps[alpha_only % BM_MAX_BITMAPS].c_type = 0;
    const lock_result aa = lock(alpha_only, 8, BMP_AABITMAP);
    ASSERT_TRUE(aa.locked);
    EXPECT_EQ(aa.c_type, 0);
    EXPECT_EQ(aa.bpp, 32);
    EXPECT_EQ(aa.size, 256 * 256 * 4);
}

TEST_F(BitmapSlots, WithoutTheOptionNothingIsCompressed)
{
    make_quadrants("data/maps/rgb256.tga", 256, 256, TGA24);
    start();
    Cmdline_img2dds = 0;
    const int handle = bm_load("rgb256");
    const lock_result got = lock(handle, 16, BMP_TEX_OTHER);
    ASSERT_TRUE(got.locked);
    EXPECT_EQ(got.c_type, 0);
    EXPECT_EQ(got.bpp, 24);
    EXPECT_EQ(got.size, 256 * 256 * 3);
}

TEST_F(BitmapSlots, MipmapsMadeByTheDriver)
{
    make_quadrants("data/maps/rgb256.tga", 256, 256, TGA24);
    make_quadrants("data/maps/wide.tga", 256, 64, TGA24);
    start();
    Cmdline_mipmap = 1;
    ASSERT_TRUE(opengl_extension_enabled(OGL_SGIS_GENERATE_MIPMAP));
    const int square = bm_load("rgb256");
    const lock_result got = lock(square, 16, BMP_TEX_OTHER);
    EXPECT_EQ(got.c_type, BM_TYPE_DXT1);
    EXPECT_EQ(got.mipmaps, 9);
    EXPECT_EQ(got.size, dxt_size(256, 256, 8, 9));
    const int wide = bm_load("wide");
    const lock_result w = lock(wide, 16, BMP_TEX_OTHER);
    EXPECT_EQ(w.mipmaps, 9);
    EXPECT_EQ(w.size, dxt_size(256, 64, 8, 9));
}

// The compressed data go through the texture cache and show the image.
TEST_F(BitmapSlots, CompressedImageDrawsItsColours)
{
    make_quadrants("data/maps/rgb64.tga", 64, 64, TGA24, "rgb(0,200,0)");
    make_quadrants("data/maps/pal64.pcx", 64, 64, {"-type", "Palette", "-depth", "8"}, "rgb(0,200,0)");
    start();
    for (const char *name : {"rgb64", "pal64"}) {
        const int handle = bm_load(name);
        ASSERT_GE(handle, 0);
        gr_screen.gf_clear();
        gr_screen.gf_set_bitmap(handle, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(10, 20, false);
        EXPECT_NE(bm_get_compression_kind(handle), 0) << name;
        const std::vector<gltest::rgb> px = gltest::read_back_buffer();
        auto at = [&](int x, int y) { return px[(size_t)(y * 320 + x)]; };
        EXPECT_TRUE(gltest::near(at(10 + 8, 20 + 8), {255, 0, 0}, 8)) << name;
        EXPECT_TRUE(gltest::near(at(10 + 56, 20 + 8), {0, 200, 0}, 8)) << name;
        EXPECT_TRUE(gltest::near(at(10 + 8, 20 + 56), {0, 0, 255}, 8)) << name;
        EXPECT_TRUE(gltest::near(at(10 + 56, 20 + 56), {255, 255, 255}, 8)) << name;
        EXPECT_TRUE(gltest::near(at(5, 5), {0, 0, 0}, 0)) << name;
    }
}

// A DDS file whose header understates its data is refused; and whatever data
// size a reader hands over, the upload reads no further: it keeps the levels
// that fit and fails when not even the top level does.
TEST_F(BitmapSlots, UnderstatedDdsDataIsNeverReadPast)
{
    make_quadrants("data/maps/chain.dds", 64, 64, {"-define", "dds:compression=dxt1"});
    std::string bytes = testutil::read_file(tree.file("data/maps/chain.dds"));
    ASSERT_GT(bytes.size(), 128u + 2048u);
    std::string damaged = bytes.substr(0, 128 + 8);
    damaged[20] = 8;  // linear size 8 for a 64 x 64 top level of 2048 bytes
    damaged[21] = damaged[22] = damaged[23] = 0;
    testutil::write_file(tree.file("data/maps/understated.dds"), damaged);
    start();

    EXPECT_LT(bm_load("understated"), 0);

    const int handle = bm_load("chain");
    ASSERT_GE(handle, 0);
    ASSERT_EQ(bm_get_compression_kind(handle), 1);
    const int levels = bm_get_num_mipmaps(handle);
    ASSERT_EQ(levels, 7);  // 64 down to 1
    const std::string data = bytes.substr(128);
    ASSERT_EQ((int)data.size(), dxt_size(64, 64, 8, 7));

    tcache_slot_opengl *t = &Textures[handle % TCACHE_MAX_SLOTS];
    // Exactly as many bytes as each case hands over, so that a read past
    // them is a read past the buffer.
    const struct {
        int bytes, uploaded_levels;
    } cases[] = {
        {dxt_size(64, 64, 8, 7), 7},
        {dxt_size(64, 64, 8, 2) + 100, 2},
        {dxt_size(64, 64, 8, 1), 1},
        {2047, 0},
        {8, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        opengl_free_texture_slot(handle % TCACHE_MAX_SLOTS);
        const std::vector<ubyte> given(data.begin(), data.begin() + c.bytes);
        t->bpp = 24;
        t->mipmap_levels = (ubyte)levels;
        const int rc = opengl_tcache_upload(handle, TCACHE_TYPE_COMPRESSED, 64, 64, 64, 64, given.data(), c.bytes, t,
                                            0, 0, 0);
        EXPECT_EQ(rc, c.uploaded_levels > 0 ? 1 : 0);
        if (rc) {
            EXPECT_EQ(t->mipmap_levels, c.uploaded_levels);
            EXPECT_EQ(t->size, dxt_size(64, 64, 8, c.uploaded_levels));
        } else {
            EXPECT_EQ(t->bitmap_handle, -1);
        }
        EXPECT_EQ(opengl_check_for_errors(), 0);
    }
    // The texture of the cut chain draws: its levels are complete.
    opengl_free_texture_slot(handle % TCACHE_MAX_SLOTS);
    const std::vector<ubyte> two(data.begin(), data.begin() + dxt_size(64, 64, 8, 2));
    t->bpp = 24;
    t->mipmap_levels = (ubyte)levels;
    ASSERT_EQ(opengl_tcache_upload(handle, TCACHE_TYPE_COMPRESSED, 64, 64, 64, 64, two.data(), (int)two.size(), t, 0,
                                   0, 0),
              1);
    gr_screen.gf_clear();
    gr_screen.gf_set_bitmap(handle, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_draw_bitmap(10, 20, false);
    const std::vector<gltest::rgb> px = gltest::read_back_buffer();
    EXPECT_TRUE(gltest::near(px[(size_t)((20 + 8) * 320 + 10 + 8)], {255, 0, 0}, 8));
    EXPECT_TRUE(gltest::near(px[(size_t)((20 + 56) * 320 + 10 + 8)], {0, 0, 255}, 8));
}

// Every frame of an animation becomes DXT1, unless the lock is transparent.
TEST_F(BitmapSlots, AnimationFrames)
{
    bmtest::make_ani(tree, "data/effects/glow.ani", 32, 32, {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}});
    bmtest::make_ani(tree, "data/effects/clear.ani", 32, 32, {{200, 0, 0}, {0, 200, 0}});
    start();

    int frames = 0, fps = 0;
    const int first = bm_load_animation("glow", &frames, &fps, 0, CF_TYPE_ANY);
    ASSERT_GE(first, 0);
    ASSERT_EQ(frames, 3);
    const lock_result got = lock(first + 1, 16, BMP_TEX_OTHER);
    ASSERT_TRUE(got.locked);
    for (int i = 0; i < frames; i++) {
        const bitmap_entry *be = &bm_bitmaps[(first + i) % BM_MAX_BITMAPS];
        EXPECT_EQ(be->c_type, BM_TYPE_DXT1) << "frame " << i;
        EXPECT_EQ(be->bm.bpp, 24) << "frame " << i;
        EXPECT_EQ(be->mem_taken, dxt_size(32, 32, 8, 1)) << "frame " << i;
        EXPECT_NE(be->bm.data, nullptr) << "frame " << i;
    }
    // Each frame keeps its own colour: the left half of frame 1 is green.
    gr_screen.gf_clear();
    gr_screen.gf_set_bitmap(first + 1, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_draw_bitmap(0, 0, false);
    const std::vector<gltest::rgb> px = gltest::read_back_buffer();
    EXPECT_TRUE(gltest::near(px[(size_t)(8 * 320 + 4)], {0, 200, 0}, 10));
    EXPECT_TRUE(gltest::near(px[(size_t)(8 * 320 + 28)], {255, 255, 255}, 10));

    const int clear = bm_load_animation("clear", &frames, &fps, 0, CF_TYPE_ANY);
    ASSERT_GE(clear, 0);
    const lock_result transparent = lock(clear, 16, BMP_TEX_XPARENT);
    ASSERT_TRUE(transparent.locked);
    EXPECT_EQ(transparent.c_type, 0);
    EXPECT_EQ(transparent.bpp, 16);
}

TEST_F(BitmapSlots, HeadersByFileType)
{
    make_quadrants("data/maps/rgb256.tga", 256, 64, TGA24);
    make_quadrants("data/maps/pal64.pcx", 64, 32, {"-type", "Palette", "-depth", "8"});
    make_quadrants("data/maps/photo.jpg", 48, 16, {});
    make_quadrants("data/maps/dxt.dds", 64, 64, {"-define", "dds:compression=dxt1", "-define", "dds:mipmaps=0"});
    start();
    struct row {
        int type;
        const char *file;
        int w, h, bpp, c_type;
    };
    for (const row &r : std::vector<row>{{BM_TYPE_TGA, "rgb256.tga", 256, 64, 24, -1},
                                         {BM_TYPE_PCX, "pal64.pcx", 64, 32, 8, -1},
                                         {BM_TYPE_JPG, "photo.jpg", 48, 16, 24, -1},
                                         {BM_TYPE_DDS, "dxt.dds", 64, 64, 24, BM_TYPE_DXT1}}) {
        int w = 0, h = 0, bpp = 0, mipmaps = 0, size = 0;
        ubyte c_type = 0xFF;
        EXPECT_EQ(gr_screen.gf_bm_read_header(r.type, 0, r.file, nullptr, &w, &h, &bpp, &c_type, &mipmaps, &size), 0)
            << r.file;
        EXPECT_EQ(w, r.w) << r.file;
        EXPECT_EQ(h, r.h) << r.file;
        EXPECT_EQ(bpp, r.bpp) << r.file;
        if (r.c_type >= 0) {
            EXPECT_EQ(c_type, r.c_type) << r.file;
        }
    }
    int w = 0, h = 0, bpp = 0, mipmaps = 0, size = 0;
    ubyte c_type = 0;
    EXPECT_EQ(gr_screen.gf_bm_read_header(BM_TYPE_ANI, 0, "rgb256.tga", nullptr, &w, &h, &bpp, &c_type, &mipmaps,
                                          &size),
              -1);
    EXPECT_EQ(gr_screen.gf_bm_read_header(BM_TYPE_TGA, 0, "missing.tga", nullptr, &w, &h, &bpp, &c_type, &mipmaps,
                                          &size),
              -1);
}

// A static render target keeps what was drawn into it when drawing returns
// to the screen, and with -save_render_target exports it as a DDS file.
TEST_F(BitmapSlots, StaticRenderTargetKeepsItsPixels)
{
    start();
    Cmdline_save_render_target = 1;
    const int target = bm_make_render_target(64, 32, BMP_FLAG_RENDER_TARGET_STATIC);
    ASSERT_GE(target, 0);
    EXPECT_EQ(bm_bitmaps[target % BM_MAX_BITMAPS].type, BM_TYPE_RENDER_TARGET_STATIC);
    ASSERT_TRUE(bm_set_render_target(target));
    EXPECT_EQ(gr_screen.max_w, 64);
    gr_screen.gf_set_clear_color(10, 200, 30);
    gr_screen.gf_clear();
    ASSERT_TRUE(bm_set_render_target(-1));
    EXPECT_EQ(gr_screen.max_w, 320);

    const bitmap_entry *be = &bm_bitmaps[target % BM_MAX_BITMAPS];
    ASSERT_NE(be->bm.data, nullptr);
    const ubyte *data = static_cast<const ubyte *>(be->bm.data);
    for (int i : {0, 64 * 16 + 20, 64 * 32 - 1}) {
        EXPECT_EQ(data[i * 3], 30) << i;  // blue, green, red
        EXPECT_EQ(data[i * 3 + 1], 200) << i;
        EXPECT_EQ(data[i * 3 + 2], 10) << i;
    }

    // The export: one uncompressed 24-bit DDS of the target.
    std::string exported;
    for (const std::string &root : {tree.game(), std::string(getenv("HOME"))}) {
        for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.path().extension() == ".dds") {
                exported = entry.path().string();
            }
        }
    }
    ASSERT_FALSE(exported.empty());
    EXPECT_EQ(std::filesystem::path(exported).filename(), "image000.dds");
    EXPECT_EQ(std::filesystem::file_size(exported), 128u + 64u * 32u * 3u);
    auto r = testutil::run_program("/usr/bin/convert", {exported, "-crop", "1x1+5+5", "-depth", "8", "rgb:-"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    ASSERT_EQ(r.out.size(), 3u);
    EXPECT_EQ((ubyte)r.out[0], 10);
    EXPECT_EQ((ubyte)r.out[1], 200);
    EXPECT_EQ((ubyte)r.out[2], 30);
}

TEST_F(BitmapSlots, RenderTargetShapesAndSwitches)
{
    start();
    // A cube map takes the larger side for both.
    const int cube = bm_make_render_target(512, 256, BMP_FLAG_RENDER_TARGET_DYNAMIC | BMP_FLAG_CUBEMAP);
    ASSERT_GE(cube, 0);
    int w = 0, h = 0;
    bm_get_info(cube, &w, &h);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 512);
    ASSERT_TRUE(bm_set_render_target(cube, 3));
    EXPECT_EQ(gr_screen.rendering_to_face, 3);
    // Back to the screen always works while framebuffer objects are there.
    EXPECT_TRUE(bm_set_render_target(-1));
    EXPECT_TRUE(bm_set_render_target(-1));

    // A dynamic target keeps no pixels in memory.
    const int dynamic = bm_make_render_target(32, 32, BMP_FLAG_RENDER_TARGET_DYNAMIC);
    ASSERT_GE(dynamic, 0);
    EXPECT_EQ(bm_bitmaps[dynamic % BM_MAX_BITMAPS].bm.data, nullptr);
    ASSERT_TRUE(bm_set_render_target(dynamic));
    EXPECT_TRUE(bm_set_render_target(-1));

    // Switched off, nothing is made or selected.
    Cmdline_disable_fbo = 1;
    EXPECT_EQ(bm_make_render_target(32, 32, BMP_FLAG_RENDER_TARGET_DYNAMIC), -1);
    EXPECT_FALSE(bm_set_render_target(dynamic));
    EXPECT_FALSE(bm_set_render_target(-1));
}

// "bmpman flush" frees the driver's textures and the pixels of every slot;
// a bitmap made from memory keeps its texture.
TEST_F(BitmapSlots, ConsoleFlushFreesTextures)
{
    make_quadrants("data/maps/rgb64.tga", 64, 64, TGA24);
    start();
    std::vector<ubyte> texels(16 * 16 * 4, 255);
    const int made = bm_create(32, 16, 16, texels.data(), 0);
    const int loaded = bm_load("rgb64");
    ASSERT_GE(made, 0);
    ASSERT_GE(loaded, 0);
    for (int handle : {made, loaded}) {
        gr_screen.gf_set_bitmap(handle, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, false);
        ASSERT_NE(Textures[handle % TCACHE_MAX_SLOTS].texture_id, 0u);
    }
    EXPECT_NE(bm_bitmaps[loaded % BM_MAX_BITMAPS].bm.data, nullptr);
    const int signature = bm_bitmaps[loaded % BM_MAX_BITMAPS].signature;

    console_text_clear();
    EXPECT_EQ(console_run_line("bmpman flush"), CONSOLE_RUN_DONE);
    EXPECT_NE(console_screen().find("Total RAM after flush:"), std::string::npos);
    EXPECT_EQ(Textures[loaded % TCACHE_MAX_SLOTS].texture_id, 0u);
    EXPECT_EQ(bm_bitmaps[loaded % BM_MAX_BITMAPS].bm.data, nullptr);
    EXPECT_NE(bm_bitmaps[loaded % BM_MAX_BITMAPS].signature, signature);
    EXPECT_NE(Textures[made % TCACHE_MAX_SLOTS].texture_id, 0u);

    // Drawn again, the image comes back from its file.
    gr_screen.gf_clear();
    gr_screen.gf_set_bitmap(loaded, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_draw_bitmap(0, 0, false);
    const std::vector<gltest::rgb> px = gltest::read_back_buffer();
    EXPECT_TRUE(gltest::near(px[(size_t)(8 * 320 + 8)], {255, 0, 0}, 8));
}

}  // namespace
