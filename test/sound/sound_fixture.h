// Helpers shared by the sound tests: fixtures made by sox, ffmpeg and oggenc,
// hand-built WAVE files, and a game tree with the sound layer open on
// OpenAL's null output.
#ifndef TEST_SOUND_SOUND_FIXTURE_H
#define TEST_SOUND_SOUND_FIXTURE_H

#include "cfile/cfile.h"
#include "cfile/cfile_internal.h"
#include "cmdline/cmdline.h"
#include "sound/ds.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "sound/soundfile.h"
#include "support/test_util.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace sndtest {

// Runs a fixture tool; the test fails when it does.
inline void run_tool(const std::string &tool, const std::vector<std::string> &args)
{
    auto r = testutil::run_program("/usr/bin/" + tool, args);
    ASSERT_EQ(r.exit_status, 0) << tool << ": " << r.err;
}

// A sox tone: rate, channels, bits (8 unsigned, 16 signed), seconds, synth
// effect arguments (default: a 440 Hz sine).
inline void sox_tone(const std::string &out, int rate, int channels, int bits, double seconds,
                     const std::vector<std::string> &synth = {"sine", "440"}, const std::string &encoding = "")
{
    std::vector<std::string> args = {"-n", "-r", std::to_string(rate), "-c", std::to_string(channels)};
    if (encoding.empty()) {
        args.insert(args.end(), {"-b", std::to_string(bits), "-e", bits == 8 ? "unsigned-integer" : "signed-integer"});
    } else {
        args.insert(args.end(), {"-e", encoding});
    }
    args.push_back(out);
    args.push_back("synth");
    args.push_back(std::to_string(seconds));
    args.insert(args.end(), synth.begin(), synth.end());
    run_tool("sox", args);
}

// Reruns this test program on the tests matching filter, with child_flag set
// to "1" and OpenAL Soft writing what it plays to wave_path (stereo 16-bit
// at 44100 Hz); its configuration file goes beside the wave file. OpenAL
// Soft reads its configuration once a process, hence the child.
inline testutil::ChildResult rerun_on_wave_output(const std::string &filter, const std::string &child_flag,
                                                  const std::string &wave_path, int timeout_s = 60)
{
    const std::string conf = wave_path + ".conf";
    testutil::write_file(conf, "[general]\ndrivers=wave\nfrequency=44100\nchannels=stereo\nsample-type=int16\n"
                               "[wave]\nfile=" + wave_path + "\n");
    char exe[4096] = {};
    if (readlink("/proc/self/exe", exe, sizeof(exe) - 1) <= 0) {
        return {};
    }
    return testutil::run_program(exe, {"--gtest_filter=" + filter},
                                 {{child_flag, "1"}, {"ALSOFT_CONF", conf}, {"ALSOFT_DRIVERS", "wave"}}, "/", timeout_s);
}

// Decodes any sound file to signed 16-bit little-endian samples with ffmpeg.
inline std::vector<int16_t> ffmpeg_decode(const std::string &path)
{
    auto r = testutil::run_program("/usr/bin/ffmpeg", {"-v", "error", "-i", path, "-f", "s16le", "-"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    std::vector<int16_t> out(r.out.size() / 2);
    memcpy(out.data(), r.out.data(), out.size() * 2);
    return out;
}

inline void put_u16(std::string &out, uint32_t v)
{
    out += (char)(v & 0xff);
    out += (char)((v >> 8) & 0xff);
}

inline void put_u32(std::string &out, uint32_t v)
{
    put_u16(out, v & 0xffff);
    put_u16(out, v >> 16);
}

inline std::string chunk(const std::string &id, const std::string &body, int64_t declared = -1)
{
    std::string out = id;
    put_u32(out, (uint32_t)(declared >= 0 ? declared : (int64_t)body.size()));
    return out + body;
}

// A PCM "fmt " body.
inline std::string pcm_format(int channels, int rate, int bits)
{
    std::string f;
    put_u16(f, 1);
    put_u16(f, (uint32_t)channels);
    put_u32(f, (uint32_t)rate);
    put_u32(f, (uint32_t)(rate * channels * bits / 8));
    put_u16(f, (uint32_t)(channels * bits / 8));
    put_u16(f, (uint32_t)bits);
    return f;
}

// A Microsoft ADPCM "fmt " body with the seven standard coefficient pairs
// (or the count given).
inline std::string adpcm_format(int channels, int rate, int block_align, int samples_per_block, int coef_count = 7)
{
    static const int coefs[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    std::string f;
    put_u16(f, 2);
    put_u16(f, (uint32_t)channels);
    put_u32(f, (uint32_t)rate);
    put_u32(f, (uint32_t)(rate * block_align / (samples_per_block ? samples_per_block : 1)));
    put_u16(f, (uint32_t)block_align);
    put_u16(f, 4);
    put_u16(f, (uint32_t)(4 + 4 * coef_count));
    put_u16(f, (uint32_t)samples_per_block);
    put_u16(f, (uint32_t)coef_count);
    for (int i = 0; i < coef_count; i++) {
        put_u16(f, (uint32_t)(coefs[i % 7][0] & 0xffff));
        put_u16(f, (uint32_t)(coefs[i % 7][1] & 0xffff));
    }
    return f;
}

// "RIFF" size "WAVE" and the chunks as given.
inline std::string riff(const std::string &chunks)
{
    std::string out = "RIFF";
    put_u32(out, (uint32_t)(chunks.size() + 4));
    return out + "WAVE" + chunks;
}

// The result of ds_read_sound_file on a file, with everything it made.
struct read_result {
    int rc = -1;
    std::vector<ubyte> data;
    int size = 0;
    wave_format_header header = {};
    std::vector<ubyte> extra;
};

inline read_result read_sound(const std::string &path)
{
    read_result out;
    cfile *file = cf_open_raw_path(path.c_str(), "rb");
    EXPECT_NE(file, nullptr) << path;
    if (!file) {
        return out;
    }
    ubyte *data = nullptr;
    wave_format_header *hdr = nullptr;
    OggVorbis_File vorbis;
    out.rc = ds_read_sound_file(file, &data, &out.size, &hdr, &vorbis);
    if (out.rc == 0) {
        out.header = *hdr;
        out.extra.assign(hdr->extra, hdr->extra + hdr->extra_size);
        out.header.extra = nullptr;
        if (hdr->format_tag == WAVE_FORMAT_VORBIS) {
            ov_clear(&vorbis);
        } else {
            out.data.assign(data, data + out.size);
        }
    } else {
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(hdr, nullptr);
        EXPECT_EQ(out.size, 0);
    }
    mem_free(data);
    mem_free(hdr);
    cf_close(file);
    return out;
}

// A game tree in a temporary folder ("data/sounds" and "data/tables"), the
// file layer rooted there and, when open_sound is set, the sound layer open
// on OpenAL's null output.
class SoundTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        Cmdline_nosound = 0;
        old_cwd_ = std::filesystem::current_path().string();
        std::filesystem::create_directories(game() + "/data/sounds");
        std::filesystem::create_directories(game() + "/data/tables");
        std::filesystem::create_directories(home_.path() + "/Library/MRV Zorevoze");
        cfile_set_program_dir(nullptr);
        cfile_set_user_dir(nullptr);
        rescan();
        if (open_sound_) {
            ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
        }
    }

    void TearDown() override
    {
        snd_close();
        Loaded_sounds.clear();
        Master_sound_volume = 1.0f;
        Master_voice_volume = 0.7f;
        cfile_exit();
        std::filesystem::current_path(old_cwd_);
    }

    // The file layer indexes the tree when it starts: files written since
    // are found after a new start.
    void rescan()
    {
        cfile_exit();
        const std::string exe = game() + "/zorevoze";
        ASSERT_EQ(cfile_init(exe.c_str()), 0);
    }

    std::string game() const { return dir_.path() + "/game"; }
    std::string sounds() const { return game() + "/data/sounds"; }
    std::string sound_file(const std::string &name) const { return sounds() + "/" + name; }

    // An entry naming file, full default volume, no 3-D distances.
    static game_sound_entry entry(const char *file, float volume = 1.0f, int min = 0, int max = 0)
    {
        game_sound_entry e;
        memset(&e, 0, sizeof(e));
        SAFE_STRCPY(e.filename, file);
        e.default_volume = volume;
        e.min = min;
        e.max = max;
        e.id = -1;
        e.id_sig = -1;
        return e;
    }

    bool open_sound_ = true;
    std::string old_cwd_;
    testutil::TempDir dir_;
    testutil::ScopedHome home_;
};

}  // namespace sndtest

#endif
