// Shared set-up of the bitmap, animation and font tests: a game tree in
// temporary folders read through the real file layer, the fixture writers
// (anigen, bfgen), and a renderer table that records every slot, reads image
// headers from small text files and locks the way the OpenGL renderer does
// (converting at the asked depth with the bitmap manager's converters).
#ifndef TEST_BMPMAN_BM_TEST_UTIL_H
#define TEST_BMPMAN_BM_TEST_UTIL_H

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cfile/cfile_internal.h"
#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "support/recording_renderer.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

namespace bmtest {

// A program folder with its data tree under a temporary HOME. Files are
// written first, then start() builds the file index.
class GameTree {
public:
    GameTree()
    {
        char cwd[4096];
        if (getcwd(cwd, sizeof(cwd))) {
            old_cwd_ = cwd;
        }
        unsetenv("CV2_DATA_ROOT");
        Cmdline_mod = nullptr;
        cfile_set_user_dir(nullptr);
        cfile_set_program_dir(nullptr);
        std::filesystem::create_directories(game());
    }
    ~GameTree()
    {
        cfile_exit();
        if (!old_cwd_.empty() && chdir(old_cwd_.c_str()) != 0) {
            ADD_FAILURE() << "cannot return to " << old_cwd_;
        }
    }
    GameTree(const GameTree &) = delete;
    GameTree &operator=(const GameTree &) = delete;

    std::string game() const { return prog_.path() + "/game"; }
    // A path inside the program folder, for instance "data/effects/x.ani".
    std::string file(const std::string &rel) const { return game() + "/" + rel; }
    // A scratch path outside the data tree.
    std::string scratch(const std::string &rel) const { return scratch_.file(rel); }

    void write(const std::string &rel, const std::string &contents) { testutil::write_file(file(rel), contents); }

    void start()
    {
        std::string exe = game() + "/cv2.exe";
        ASSERT_EQ(cfile_init(exe.c_str()), 0);
    }

    // Copies folders of the built data set (the build's "data/<folder>",
    // such as "hud" or "fonts") into the tree's data folder, over what is
    // there; one the build has not made is passed over. Before start().
    void copy_built(std::initializer_list<const char *> folders)
    {
        namespace fs = std::filesystem;
        const fs::path built = fs::path(TEST_BINARY_DIR) / "data";
        for (const char *folder : folders) {
            const fs::path to = fs::path(file("data")) / folder;
            fs::create_directories(to);
            if (fs::exists(built / folder)) {
                fs::copy(built / folder, to, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
            }
        }
    }

private:
    testutil::ScopedHome home_;
    testutil::TempDir prog_;
    testutil::TempDir scratch_;
    std::string old_cwd_;
};

inline std::string tool_path(const std::string &name)
{
    return std::string(TEST_BINARY_DIR) + "/tools/" + name;
}

// Runs a fixture writer; a failure fails the calling test.
inline void run_tool(const std::string &name, const std::vector<std::string> &args)
{
    auto r = testutil::run_program(tool_path(name), args, {}, "", 120);
    ASSERT_EQ(r.exit_status, 0) << name << ": " << r.err;
}

// ImageMagick's convert (the packaged one when present).
inline void run_convert(const std::vector<std::string> &args)
{
    const std::string program = (access("/usr/bin/convert", X_OK) == 0) ? "/usr/bin/convert" : "/usr/local/bin/convert";
    auto r = testutil::run_program(program, args, {}, "", 120);
    ASSERT_EQ(r.exit_status, 0) << r.err;
}

// A w x h PPM frame made by ImageMagick: the left half in one colour, the
// right half in another (the same colour twice gives a solid frame).
struct rgb {
    int r, g, b;
};

inline std::string rgb_text(const rgb &c)
{
    return "rgb(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

inline std::string make_frame(const GameTree &tree, const std::string &name, int w, int h, const rgb &left,
                              const rgb &right)
{
    std::string path = tree.scratch(name + ".ppm");
    run_convert({"-size", std::to_string(w) + "x" + std::to_string(h), "xc:" + rgb_text(left), "-fill",
                 rgb_text(right), "-draw",
                 "rectangle " + std::to_string(w / 2) + ",0 " + std::to_string(w - 1) + "," + std::to_string(h - 1),
                 "-depth", "8", path});
    return path;
}

// An ".ani" at path from frames of the given colours (left halves; right
// halves white), with extra anigen options.
inline void make_ani_file(const GameTree &tree, const std::string &path, int w, int h,
                          const std::vector<rgb> &colours, const std::vector<std::string> &options = {})
{
    std::vector<std::string> args = {"-o", path};
    args.insert(args.end(), options.begin(), options.end());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    for (size_t i = 0; i < colours.size(); i++) {
        args.push_back(make_frame(tree, "frame" + std::to_string(i), w, h, colours[i], {255, 255, 255}));
    }
    run_tool("anigen", args);
}

// The same at rel in the tree.
inline void make_ani(const GameTree &tree, const std::string &rel, int w, int h, const std::vector<rgb> &colours,
                     const std::vector<std::string> &options = {})
{
    make_ani_file(tree, tree.file(rel), w, h, colours, options);
}

// --- Image headers -------------------------------------------------------
// The image readers come in their own module; these tests read a header of
// their own from the image file: "W H BPP [C_TYPE MIPMAPS SIZE]" as text.

inline std::string header_text(int w, int h, int bpp, int c_type = 0, int mipmaps = 0, int size = 0)
{
    return std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(bpp) + " " + std::to_string(c_type) +
           " " + std::to_string(mipmaps) + " " + std::to_string(size) + "\n";
}

struct header_call {
    int kind;
    int slot;
    std::string name;
    bool had_file;
};

inline std::vector<header_call> &header_calls()
{
    static std::vector<header_call> calls;
    return calls;
}

inline const char *kind_extension(int kind)
{
    switch (kind) {
    case BM_TYPE_PCX:
        return ".pcx";
    case BM_TYPE_TGA:
        return ".tga";
    case BM_TYPE_DDS:
        return ".dds";
    case BM_TYPE_JPG:
        return ".jpg";
    default:
        return nullptr;
    }
}

inline int fake_read_header(int kind, int slot, const char *filename, cfile *file, int *w, int *h, int *bpp,
                            ubyte *c_type, int *mipmaps, int *size)
{
    header_calls().push_back({kind, slot, filename ? filename : "", file != nullptr});
    const char *ext = kind_extension(kind);
    if (!ext || !filename) {
        return -1;
    }
    cfile *fp = file;
    if (!fp) {
        std::string name = filename;
        size_t dot = name.find('.');
        if (dot != std::string::npos) {
            name.resize(dot);
        }
        name += ext;
        fp = cf_open(name.c_str(), "rb");
        if (!fp) {
            return -1;
        }
    }
    char text[128] = {0};
    cf_read(text, 1, (int)sizeof(text) - 1, fp);
    if (!file) {
        cf_close(fp);
    }
    int vw = 0, vh = 0, vbpp = 0, vc = 0, vm = 0, vs = 0;
    if (sscanf(text, "%d %d %d %d %d %d", &vw, &vh, &vbpp, &vc, &vm, &vs) < 3) {
        return -1;
    }
    *w = vw;
    *h = vh;
    *bpp = vbpp;
    if (c_type) {
        *c_type = (ubyte)vc;
    }
    if (mipmaps) {
        *mipmaps = vm;
    }
    if (size) {
        *size = vs;
    }
    return 0;
}

// --- Lock ------------------------------------------------------------------

// When set, the lock slot reports failure without converting.
inline bool &lock_fails()
{
    static bool fails = false;
    return fails;
}

// The lock of the OpenGL renderer, without driver compression.
inline int emulated_lock(bitmap_entry *be, int handle, int slot, ubyte bpp, ubyte flags)
{
    if (lock_fails()) {
        return -1;
    }
    const bitmap *bmp = &be->bm;
    if (Cmdline_standalone) {
        bpp = 8;
    } else if (Cmdline_jpgtga && bmp->true_bpp > bpp) {
        bpp = bmp->true_bpp;
    }
    const bm_lock_plan plan = {bpp, bpp, bpp, bpp, bpp, bpp, nullptr};
    return bm_lock_by_plan(be, handle, slot, flags, plan);
}

// The OpenGL pixel formats of a 16-bit screen.
inline void set_opengl_formats()
{
    Screen_pixel_format = {};
    Screen_pixel_format.red = {5, 11, 8, 0xF800};
    Screen_pixel_format.green = {6, 5, 4, 0x07E0};
    Screen_pixel_format.blue = {5, 0, 8, 0x001F};
    Texture_pixel_format.red = {5, 10, 8, 0x7C00};
    Texture_pixel_format.green = {5, 5, 8, 0x03E0};
    Texture_pixel_format.blue = {5, 0, 8, 0x001F};
    Texture_pixel_format.alpha = {1, 15, 255, 0x8000};
    Alpha_pixel_format.red = {4, 8, 17, 0x0F00};
    Alpha_pixel_format.green = {4, 4, 17, 0x00F0};
    Alpha_pixel_format.blue = {4, 0, 17, 0x000F};
    Alpha_pixel_format.alpha = {4, 12, 17, 0xF000};
}

// A 640 x 480 screen record drawn by the recording renderer, with the test
// header reader and lock; the bitmap table and the fonts reset; the options
// the manager reads cleared.
inline void install_renderer()
{
    gr_screen = screen_info();
    gr_init_screen(GR_640, GR_STUB, 640, 480);
    gr_screen.rendering_to_texture = -1;
    gr_screen.bits_per_pixel = 16;
    gr_screen.bytes_per_pixel = 2;
    recording_renderer::install();
    gr_screen.gf_bm_read_header = fake_read_header;
    gr_screen.gf_bm_lock = emulated_lock;
    set_opengl_formats();
    bm_select_screen_format();
    header_calls().clear();
    lock_fails() = false;
    Cmdline_jpgtga = 0;
    Cmdline_pcx32 = 0;
    Cmdline_standalone = 0;
    Cmdline_cache_bitmaps = 0;
    bm_set_low_mem(BM_LOW_MEM_NORMAL);
    // As the game's graphics start: no fonts from an earlier screen, whose
    // glyph pages the bitmap reset below frees.
    font_close();
    bm_init();
    recording_renderer::clear();
}

// The 1-5-5-5 texture pixel of an opaque colour, computed here.
inline uint16_t texture_pixel(int r, int g, int b)
{
    return (uint16_t)(0x8000 | ((r / 8) << 10) | ((g / 8) << 5) | (b / 8));
}

inline uint16_t pixel16(const void *data, int index)
{
    uint16_t v;
    memcpy(&v, (const uint8_t *)data + index * 2, 2);
    return v;
}

}  // namespace bmtest

#endif
