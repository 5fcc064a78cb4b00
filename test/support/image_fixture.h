// Shared set-up for the image reader tests: a game tree under a temporary
// HOME whose "data/maps" folder holds the images, ImageMagick to make
// fixtures and to decode them as the reference, little-endian writers for
// hand-made files, and the 1-5-5-5 texture format for 16-bit output.
#ifndef TEST_SUPPORT_IMAGE_FIXTURE_H
#define TEST_SUPPORT_IMAGE_FIXTURE_H

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cfile/cfile_internal.h"
#include "cmdline/cmdline.h"
#include "support/test_util.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace imgtest {

inline const char *convert_program()
{
    return "/usr/bin/convert";
}

// Little-endian field writers.
inline void put8(std::string &out, int v)
{
    out += (char)(uint8_t)v;
}
inline void put16(std::string &out, int v)
{
    put8(out, v & 0xFF);
    put8(out, (v >> 8) & 0xFF);
}
inline void put32(std::string &out, int64_t v)
{
    const uint32_t u = (uint32_t)v;
    for (int i = 0; i < 4; i++) {
        put8(out, (int)((u >> (8 * i)) & 0xFF));
    }
}

// A w x h image of `channels` bytes a pixel whose neighbours all differ.
inline std::string pattern(int w, int h, int channels)
{
    std::string out;
    out.reserve((size_t)w * h * channels);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const int v[4] = {(x * 7 + y * 3) & 0xFF, (y * 11 + x) & 0xFF, ((x + y) * 5) & 0xFF, (x * 3 + y * 13) & 0xFF};
            for (int c = 0; c < channels; c++) {
                out += (char)v[c];
            }
        }
    }
    return out;
}

// The 1-5-5-5 pixel a packer of that format gives for a colour.
inline uint16_t pack1555(int r, int g, int b, bool opaque)
{
    if (!opaque) {
        return 0;
    }
    return (uint16_t)(0x8000 | ((r / 8) << 10) | ((g / 8) << 5) | (b / 8));
}

inline uint16_t u16_at(const std::vector<uint8_t> &v, size_t pixel)
{
    return (uint16_t)(v[2 * pixel] | (v[2 * pixel + 1] << 8));
}

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        old_cwd_ = cwd;
        unsetenv("CV2_DATA_ROOT");
        Cmdline_mod = nullptr;
        cfile_set_user_dir(nullptr);
        cfile_set_program_dir(nullptr);
        Cmdline_jpgtga = 0;
        Bm_dxt_supported = 0;
        std::filesystem::create_directories(maps_dir());
        std::filesystem::create_directories(home_.path() + "/Library/MRV Zorevoze");
        // The texture format of the OpenGL renderer: 1-5-5-5 with a one-bit
        // alpha.
        saved_format_ = Texture_pixel_format;
        Texture_pixel_format.alpha = {1, 15, 255, 0x8000};
        Texture_pixel_format.red = {5, 10, 8, 0x7C00};
        Texture_pixel_format.green = {5, 5, 8, 0x03E0};
        Texture_pixel_format.blue = {5, 0, 8, 0x001F};
        bm_select_texture_format();
    }

    void TearDown() override
    {
        cfile_exit();
        cfile_set_user_dir(nullptr);
        cfile_set_program_dir(nullptr);
        Cmdline_jpgtga = 0;
        Bm_dxt_supported = 0;
        Texture_pixel_format = saved_format_;
        bm_select_screen_format();
        if (chdir(old_cwd_.c_str()) != 0) {
            ADD_FAILURE() << "cannot return to " << old_cwd_;
        }
    }

    std::string game() const { return prog_.path() + "/game"; }
    std::string maps_dir() const { return game() + "/data/maps"; }
    std::string maps(const std::string &name) const { return maps_dir() + "/" + name; }
    std::string scratch(const std::string &name) const { return scratch_.path() + "/" + name; }

    // Writes an image file into data/maps.
    std::string put(const std::string &name, const std::string &bytes)
    {
        testutil::write_file(maps(name), bytes);
        return maps(name);
    }

    // Runs ImageMagick; the test fails when it does.
    static void magick(const std::vector<std::string> &args)
    {
        auto r = testutil::run_program(convert_program(), args, single_threaded());
        ASSERT_EQ(r.exit_status, 0) << r.err;
    }

    // Writes raw pixels (format "rgb", "rgba" or "gray") to a scratch file
    // and returns the ImageMagick input naming it.
    std::string raw_input(const std::string &format, const std::string &pixels)
    {
        const std::string path = scratch("src_" + std::to_string(raw_count_++) + "." + format);
        testutil::write_file(path, pixels);
        return format + ":" + path;
    }

    // Makes data/maps/<name> from raw pixels with the extra options given
    // (placed between input and output).
    std::string make(const std::string &name, const std::string &format, int w, int h, const std::string &pixels,
                     const std::vector<std::string> &options)
    {
        std::vector<std::string> args = {"-size", std::to_string(w) + "x" + std::to_string(h), "-depth", "8",
                                         raw_input(format, pixels)};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(maps(name));
        magick(args);
        return maps(name);
    }

    // ImageMagick's decoding of a file as raw pixels ("bgra", "bgr", "rgb",
    // "gray"), rows top to bottom.
    static std::string reference(const std::string &path, const std::string &format)
    {
        auto r = testutil::run_program(convert_program(), {path + "[0]", "-auto-orient", "-depth", "8", format + ":-"},
                                       single_threaded());
        EXPECT_EQ(r.exit_status, 0) << r.err;
        return r.out;
    }
    // ImageMagick on one thread: on a busy machine its threads now and then
    // gave a reference with stray transparent pixels.
    static std::map<std::string, std::string> single_threaded() { return {{"MAGICK_THREAD_LIMIT", "1"}}; }

    // Copies the first n bytes of a file to another name in data/maps.
    std::string truncated_copy(const std::string &from, const std::string &name, size_t n)
    {
        std::string bytes = testutil::read_file(from);
        bytes.resize(std::min(n, bytes.size()));
        return put(name, bytes);
    }

    // Starts the file layer on the game tree; call after the files are made.
    void start()
    {
        const std::string exe = game() + "/cv2.exe";
        ASSERT_EQ(cfile_init(exe.c_str()), 0);
    }

    // True when a file can still be opened, i.e. the readers left handles
    // free. Callers run a reader more often than there are handles first.
    static bool handles_free()
    {
        std::vector<cfile *> open;
        for (int i = 0; i < MAX_CFILE_BLOCKS; i++) {
            cfile *f = cf_open("probe.cfg", "wb", CFILE_NORMAL, CF_TYPE_DATA);
            if (!f) {
                break;
            }
            open.push_back(f);
        }
        const bool all = open.size() == (size_t)MAX_CFILE_BLOCKS;
        for (cfile *f : open) {
            cf_close(f);
        }
        return all;
    }

    // Writes count damaged copies of original (a few bytes changed, some
    // also cut short; the same copies every run) one after another as the
    // user folder's data/<name>, where the file layer finds it at once, and
    // calls check after each.
    void for_each_mutation(const std::string &original, const std::string &name, int count,
                           const std::function<void(int)> &check)
    {
        std::mt19937 rng(12345);
        const std::string path = home_.path() + "/Library/MRV Zorevoze/data/" + name;
        for (int i = 0; i < count; i++) {
            std::string bytes = original;
            const int changes = 1 + (int)(rng() % 4);
            for (int c = 0; c < changes && !bytes.empty(); c++) {
                // Mostly the header, where the sizes and offsets are.
                const size_t span = (rng() % 2) ? std::min<size_t>(bytes.size(), 140) : bytes.size();
                bytes[rng() % span] = (char)(rng() % 256);
            }
            if (rng() % 5 == 0) {
                bytes.resize(rng() % (bytes.size() + 1));
            }
            testutil::write_file(path, bytes);
            check(i);
        }
    }

    testutil::ScopedHome home_;
    testutil::TempDir prog_;
    testutil::TempDir scratch_;
    std::string old_cwd_;
    bm_pixel_format saved_format_{};
    int raw_count_ = 0;
};

}  // namespace imgtest

#endif
