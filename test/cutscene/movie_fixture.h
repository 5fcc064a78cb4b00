// A game tree for the movie tests: a temporary HOME and program folder with
// "data/movies", the file layer rooted there, a recording renderer (or the
// real one in GL tests), sound on OpenAL's null output when asked, MVE files
// from our writer and Theora files from ffmpeg.
#ifndef TEST_CUTSCENE_MOVIE_FIXTURE_H
#define TEST_CUTSCENE_MOVIE_FIXTURE_H

#include "cfile/cfile.h"
#include "cfile/cfile_internal.h"
#include "cmdline/cmdline.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "mvegen/mvewriter.h"
#include "sound/sound.h"
#include "support/recording_renderer.h"
#include "support/test_util.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace movietest {

inline std::string as_string(const mvegen::bytes &b)
{
    return std::string(b.begin(), b.end());
}

// Runs ffmpeg quietly; the test fails when it does.
inline void ffmpeg(const std::vector<std::string> &args)
{
    std::vector<std::string> all = {"-v", "error", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    auto r = testutil::run_program("/usr/bin/ffmpeg", all, {}, "", 120);
    ASSERT_EQ(r.exit_status, 0) << r.err;
}

// An Ogg Theora movie of one flat colour (ffmpeg's colour source, given as
// "0xRRGGBB"), w x h at fps for seconds, with a sine of the given channels
// (0: no audio), in the pixel format given.
inline void theora_movie(const std::string &out, int w, int h, double seconds, const std::string &color = "0x3060c0",
                         int fps = 15, int channels = 1, const std::string &pix_fmt = "yuv420p",
                         int rate = 22050)
{
    std::vector<std::string> args = {"-f", "lavfi", "-i",
                                     "color=c=" + color + ":s=" + std::to_string(w) + "x" + std::to_string(h) +
                                         ":r=" + std::to_string(fps) + ":d=" + std::to_string(seconds)};
    if (channels > 0) {
        args.insert(args.end(), {"-f", "lavfi", "-i",
                                 "sine=frequency=440:sample_rate=" + std::to_string(rate) +
                                     ":duration=" + std::to_string(seconds)});
        args.insert(args.end(), {"-ac", std::to_string(channels), "-c:a", "libvorbis"});
    }
    args.insert(args.end(), {"-c:v", "libtheora", "-q:v", "7", "-pix_fmt", pix_fmt, "-shortest", "-f", "ogg", out});
    ffmpeg(args);
}

class MovieTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        old_cwd_ = std::filesystem::current_path().string();
        std::filesystem::create_directories(movies());
        std::filesystem::create_directories(home_.path() + "/Library/MRV Zorevoze");
        cfile_set_program_dir(nullptr);
        cfile_set_user_dir(nullptr);
        Cmdline_nomovies = 0;
        Cmdline_standalone = 0;
        Cmdline_noscalevid = 0;
        Cmdline_nosound = 0;
        game_mode = 0;
        rescan();
        if (use_recording_renderer_) {
            gr_screen = screen_info();
            gr_init_screen(GR_640, GR_STUB, 640, 480);
            gr_screen.rendering_to_texture = -1;
            recording_renderer::install();
        }
    }

    void TearDown() override
    {
        if (sound_open_) {
            snd_close();
        }
        if (use_recording_renderer_) {
            gr_screen = screen_info();
        }
        Cmdline_nomovies = 0;
        Cmdline_standalone = 0;
        Cmdline_noscalevid = 0;
        game_mode = 0;
        cfile_exit();
        std::filesystem::current_path(old_cwd_);
    }

    void open_sound()
    {
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
        sound_open_ = true;
    }

    // The file layer indexes the tree when it starts.
    void rescan()
    {
        cfile_exit();
        const std::string exe = game() + "/zorevoze";
        ASSERT_EQ(cfile_init(exe.c_str()), 0);
    }

    std::string game() const { return dir_.path() + "/game"; }
    std::string movies() const { return game() + "/data/movies"; }
    std::string movie_path(const std::string &name) const { return movies() + "/" + name; }
    std::string scratch(const std::string &name) const { return scratch_.file(name); }

    void write_movie(const std::string &name, const mvegen::bytes &data)
    {
        testutil::write_file(movie_path(name), as_string(data));
    }

    testutil::ScopedHome home_;
    testutil::TempDir dir_;
    testutil::TempDir scratch_;
    std::string old_cwd_;
    bool use_recording_renderer_ = true;
    bool sound_open_ = false;
};

// A small playable MVE movie: a mode and frame of wb x hb blocks, frames of
// one colour each at fps, 8-bit (palette) or 16-bit.
inline mvegen::bytes flat_mve(int depth, int wb, int hb, const std::vector<int> &colors, int fps = 50,
                              bool end = true)
{
    mvegen::MveWriter w;
    w.begin_chunk(0);
    w.timer((uint32_t)(1000000 / fps), 1);
    w.video_mode((int16_t)(wb * 8), (int16_t)(hb * 8));
    w.video_create(2, (int16_t)wb, (int16_t)hb, depth == 16 ? 1 : 0);
    if (depth == 8) {
        mvegen::bytes pal;
        for (int c : colors) {
            pal.push_back((uint8_t)((c >> 16 & 0xff) >> 2));
            pal.push_back((uint8_t)((c >> 8 & 0xff) >> 2));
            pal.push_back((uint8_t)((c & 0xff) >> 2));
        }
        w.palette(0, (int16_t)colors.size(), pal);
    }
    w.end_chunk_opcode();
    w.end_chunk();
    for (size_t i = 0; i < colors.size(); i++) {
        const int c = colors[i];
        const uint16_t px = depth == 8 ? (uint16_t)i : mvegen::rgb555(c >> 16 & 0xff, c >> 8 & 0xff, c & 0xff);
        const mvegen::Frame f = mvegen::make_frame(wb * 8, hb * 8, depth, px);
        const mvegen::Encoded e = mvegen::encode_frame(f, nullptr);
        w.begin_chunk(1);
        w.codemap(e.map);
        w.video_data(1, e.data);
        w.show_frame();
        w.end_chunk_opcode();
        w.end_chunk();
    }
    if (end) {
        w.begin_chunk(2);
        w.end_movie();
        w.end_chunk();
    }
    return w.data();
}

}  // namespace movietest

#endif
