// The OpenAL device layer on OpenAL Soft's null output.

#include "sound/ds.h"
#include "sound/ds_internal.h"
#include "sound/soundfile.h"
#include "sound_fixture.h"

#include <AL/al.h>
#include <cmath>
#include <unistd.h>

using namespace sndtest;

namespace {

// Every test gets a fresh game tree and a newly opened sound layer from SoundTree, so row and
// channel numbers start from an empty table and can be named outright.
class DsDevice : public SoundTree {
protected:
    // A row holding seconds of 16-bit mono silence at 22050 Hz.
    int load_row(double seconds = 2.0)
    {
        // The cast cuts to whole samples before doubling, so the size stays even: 0.01 seconds is
        // 220.5 samples, cut to 220, hence 440 bytes.
        const int size = (int)(22050 * seconds) * 2;
        std::vector<ubyte> samples((size_t)size, 0);
        sound_info si;
        memset(&si, 0, sizeof(si));
        si.format = WAVE_FORMAT_PCM;
        si.size = size;
        si.sample_rate = 22050;
        si.avg_bytes_per_sec = 44100;
        si.n_block_align = 2;
        si.bits = 16;
        si.n_channels = 1;
        si.data = samples.data();
        int sid = -1;
        int final_size = 0;
        // EXPECT rather than ASSERT, because gtest's fatal checks only compile in functions
        // returning void. After a failed load the caller gets whatever row number the load left.
        EXPECT_EQ(ds_load_buffer(&sid, &final_size, nullptr, &si), 0);
        EXPECT_EQ(final_size, size);
        return sid;
    }

    // Looks the signature up afresh on each call, so it gives 0, the id of an unused channel, once
    // the play has ended or been stolen.
    static ALuint source_of(int sig)
    {
        const int ch = ds_find_playing_channel(sig);
        return ch >= 0 ? Ds_channels[ch].source_id : 0;
    }
};

TEST_F(DsDevice, InitBuildsTheTablesAndAFixedListener)
{
    EXPECT_EQ(Ds_channel_count, MAX_DS_CHANNELS);
    // An unused channel is marked by signature -1 and source id 0. The other tests rely on both
    // marks to tell that a channel was closed.
    for (int i = 0; i < Ds_channel_count; i++) {
        EXPECT_EQ(Ds_channels[i].sig, -1);
        EXPECT_EQ(Ds_channels[i].source_id, 0u);
    }
    for (const ds_buffer_entry &row : Ds_buffers) {
        EXPECT_EQ(row.buf_id, 0u);
    }
    // OpenAL returns the "at" vector in elements 0 to 2 and the "up" vector in 3 to 5, so these
    // checks mean facing down -z with +y up.
    ALfloat orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    EXPECT_FLOAT_EQ(orientation[2], -1.0f);
    EXPECT_FLOAT_EQ(orientation[4], 1.0f);
    // With no distance model OpenAL leaves gain alone whatever a source's position, so moving a
    // source to pan it does not attenuate it by distance.
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_NONE);
    // OpenAL Soft has no play-position extension: byte offsets are used.
    EXPECT_EQ(Ds_use_play_position_ext, 0);
    EXPECT_EQ(ds_device_3d_active(), 0);
}

TEST_F(DsDevice, VolumeLevelsAndGains)
{
    // The rows fit 1000 * log2(row / 100) cut toward zero: row 50 gives -1000, and row 10 gives
    // -3321.9, kept as -3321. Row 0 has no logarithm and takes the floor, -10000.
    const struct {
        int row, level;
    } rows[] = {{0, -10000}, {1, -6643}, {10, -3321}, {25, -2000}, {50, -1000}, {75, -415}, {99, -14}, {100, 0}};
    for (const auto &r : rows) {
        EXPECT_EQ(Ds_volume_table[r.row], r.level) << "row " << r.row;
    }
    // Volumes outside 0 to 1 are clamped, NaN counts as silence, and 0.009 falls below the first
    // hundredth, so it gets the floor too. The huge value checks that clamping does not depend on
    // the number fitting an int.
    const struct {
        float volume;
        int level;
    } volumes[] = {{1.5f, 0}, {-0.2f, -10000}, {0.5f, -1000}, {0.009f, -10000}, {1.0f, 0}, {NAN, -10000}, {1e30f, 0}};
    for (const auto &v : volumes) {
        EXPECT_EQ(ds_volume_level(v.volume), v.level) << v.volume;
    }
    // The floor must give exactly zero, not just a tiny gain. Above it the values fit 2^(level /
    // 600), so -1200 is two halvings. This scale differs from the volume table's, where one
    // halving costs 1000.
    EXPECT_EQ(ds_get_gain(-10000), 0.0f);
    EXPECT_FLOAT_EQ(ds_get_gain(0), 1.0f);
    EXPECT_FLOAT_EQ(ds_get_gain(-600), 0.5f);
    EXPECT_FLOAT_EQ(ds_get_gain(-1200), 0.25f);
}

TEST_F(DsDevice, BufferRowsRunOutAfter256)
{
    // Each load must return the lowest free row, which also proves that no row was in use
    // beforehand.
    for (int i = 0; i < MAX_DS_BUFFERS; i++) {
        ASSERT_EQ(load_row(0.01), i);
    }
    std::vector<ubyte> samples(100, 0);
    sound_info si;
    memset(&si, 0, sizeof(si));
    si.format = WAVE_FORMAT_PCM;
    si.size = 100;
    si.sample_rate = 22050;
    si.bits = 16;
    si.n_channels = 1;
    si.data = samples.data();
    // Starts at a value that is neither a failure mark nor untouched zero, so the -1 below shows
    // that the failed load wrote it.
    int sid = 7;
    int size = 0;
    EXPECT_EQ(ds_load_buffer(&sid, &size, nullptr, &si), -1);
    EXPECT_EQ(sid, -1);
    EXPECT_EQ(ds_create_buffer(22050, 16, 1, 1), -1);
    // A freed row is taken again.
    ds_unload_buffer(100);
    // Row 100 is the only free one, so the number is certain. One second of 16-bit mono at 22050
    // Hz makes the 44100 bytes checked next.
    EXPECT_EQ(ds_create_buffer(22050, 16, 1, 1), 100);
    EXPECT_EQ(Ds_buffers[100].nbytes, 44100);
}

// A made row takes samples in its own format, also after it has played
// (OpenAL keeps a played buffer attached to its source).
TEST_F(DsDevice, AFilledRowHoldsItsSamplesAndCanBeFilledAgainAfterAPlay)
{
    // The row is made for 8 seconds but filled with one. Both the OpenAL size and nbytes must then
    // follow the data given, not the length asked for at creation.
    const int row = ds_create_buffer(11025, 8, 1, 8);
    ASSERT_GE(row, 0);
    std::vector<ubyte> samples(11025, 200);
    ASSERT_EQ(ds_fill_buffer(row, samples.data(), (int)samples.size()), 0);
    ALint size = 0;
    alGetBufferi(Ds_buffers[row].buf_id, AL_SIZE, &size);
    EXPECT_EQ(size, 11025);
    EXPECT_EQ(Ds_buffers[row].nbytes, 11025);
    const int sig = ds_play(row, -100, 0, 0, 0, 0);
    ASSERT_GT(sig, 0);
    // OpenAL refuses new data for a buffer still attached to a source, so a refill has to end the
    // play and detach the buffer first. That is why the earlier signature is gone afterwards.
    ASSERT_EQ(ds_fill_buffer(row, samples.data(), 500), 0);
    alGetBufferi(Ds_buffers[row].buf_id, AL_SIZE, &size);
    EXPECT_EQ(size, 500);
    EXPECT_EQ(ds_find_playing_channel(sig), -1) << "the play that held it is over";
    EXPECT_GT(ds_play(row, -100, 0, 0, 0, 0), 0);

    // Whole frames only: a 16-bit stereo row drops a partial frame.
    const int wide = ds_create_buffer(22050, 16, 2, 1);
    // A frame here is 2 channels * 2 bytes = 4 bytes, so 10 bytes hold two whole frames and 8 are
    // kept. The 3 bytes tried below hold none and are refused.
    ASSERT_EQ(ds_fill_buffer(wide, samples.data(), 10), 0);
    EXPECT_EQ(Ds_buffers[wide].nbytes, 8);

    // Row 200 lies inside the table but was never made, which is a different check from the two
    // numbers outside it.
    const struct {
        const char *what;
        int row;
        const void *data;
        int size;
    } refused[] = {
        {"a free row", 200, samples.data(), 100},
        {"a row outside the table", MAX_DS_BUFFERS, samples.data(), 100},
        {"no row", -1, samples.data(), 100},
        {"no data", row, nullptr, 100},
        {"nothing", row, samples.data(), 0},
        {"less than a frame", wide, samples.data(), 3},
    };
    for (const auto &c : refused) {
        EXPECT_EQ(ds_fill_buffer(c.row, c.data, c.size), -1) << c.what;
    }
    // Comes last because every row is lost with the device. The row number is still in range, so
    // only the closed device can explain the refusal.
    snd_close();
    EXPECT_EQ(ds_fill_buffer(row, samples.data(), 100), -1) << "a closed device";
}

TEST_F(DsDevice, LoadRefusesBadFormats)
{
    std::vector<ubyte> samples(400, 0);
    const struct {
        int format, bits, channels;
    } cases[] = {{WAVE_FORMAT_PCM, 24, 1}, {WAVE_FORMAT_PCM, 16, 3}, {WAVE_FORMAT_PCM, 8, 0}, {7, 16, 1}};
    for (const auto &c : cases) {
        sound_info si;
        memset(&si, 0, sizeof(si));
        si.format = c.format;
        // 384 bytes divide evenly into the 3-byte and 6-byte frames of the bad cases, so a partial
        // frame cannot be the reason for refusing them.
        si.size = 384;
        si.sample_rate = 22050;
        si.avg_bytes_per_sec = 0;
        si.bits = c.bits;
        si.n_channels = c.channels;
        si.data = samples.data();
        int sid = 0;
        int size = 0;
        EXPECT_EQ(ds_load_buffer(&sid, &size, nullptr, &si), -1) << c.format << " " << c.bits << " " << c.channels;
        // A refused load must not keep the row it would have used.
        EXPECT_EQ(Ds_buffers[0].buf_id, 0u);
    }
    // A file stating no byte rate still loads (its length in seconds unknown).
    sound_info si;
    memset(&si, 0, sizeof(si));
    si.format = WAVE_FORMAT_PCM;
    si.size = 400;
    si.sample_rate = 22050;
    si.bits = 16;
    si.n_channels = 2;
    si.data = samples.data();
    int sid = -1;
    int size = 0;
    EXPECT_EQ(ds_load_buffer(&sid, &size, nullptr, &si), 0);
    // The length comes out as 0 rather than from a division by the zero byte rate.
    EXPECT_EQ(Ds_buffers[sid].nseconds, 0);
}

// Each case fills every channel with plays (sound id, level, looping), then
// makes one more play and names the channel it must take (-1: refused).
struct steal_case {
    const char *name;
    int fill_level;       // level of the ordinary channels
    int special_channel;  // a channel set apart (-1 none)
    int special_level;
    int special_looping;
    // When this equals new_id, the special channel counts as an instance of the new sound, which
    // brings the instance rules into play.
    int special_id;
    int new_id;
    int new_level;
    // 0 sets no instance limit and may steal by level; 1 to 3 are the number of instances allowed
    // at once.
    int new_priority;
    int expected;         // channel taken, or -1
};

TEST_F(DsDevice, StealingAndInstanceRules)
{
    // Three seconds outlast the filling of the table, so no channel falls free by itself in the
    // middle of a case.
    const int row = load_row(3.0);
    // Ordinary channels play sound ids 1000 + channel (one instance each).
    const steal_case cases[] = {
        {"full-volume channels are never stolen", 0, -1, 0, 0, 0, 1, 0, 0, -1},
        {"the quietest non-looping channel is stolen", -500, 5, -2000, 0, 5000, 1, -1500, 0, 5},
        {"not by a quieter play", -500, 5, -2000, 0, 5000, 1, -2500, 0, -1},
        {"looping channels are kept", -500, 5, -2000, 1, 5000, 1, -100, 0, 0},
        {"only priority 0 steals", -500, 5, -2000, 0, 5000, 1, -100, 2, -1},
        {"priority 1 replaces its own instance", 0, 9, -700, 0, 42, 42, -700, 1, 9},
        {"but not a louder one", 0, 9, -700, 0, 42, 42, -800, 1, -1},
        {"nor a looping one", 0, 9, -700, 1, 42, 42, -100, 1, -1},
        {"priority 2 allows a second instance only when a channel is free", 0, 9, -700, 0, 42, 42, -100, 2, -1},
    };
    // The looping case shows the tie rule: channel 5 at -2000 is passed over, the rest all stand
    // at -500, and the lowest numbered, channel 0, is taken.
    for (const steal_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> sigs((size_t)Ds_channel_count, -1);
        for (int ch = 0; ch < Ds_channel_count; ch++) {
            const bool special = ch == c.special_channel;
            sigs[(size_t)ch] = ds_play(row, special ? c.special_id : 1000 + ch, 0,
                                       special ? c.special_level : c.fill_level, 0,
                                       special ? c.special_looping : 0);
            ASSERT_GT(sigs[(size_t)ch], 0);
            // Free channels are handed out from the lowest up. The cases need this, since they
            // name the special channel by its number.
            ASSERT_EQ(ds_find_playing_channel(sigs[(size_t)ch]), ch);
        }
        const int sig = ds_play(row, c.new_id, c.new_priority, c.new_level, 0, 0);
        if (c.expected < 0) {
            EXPECT_EQ(sig, -1);
        } else {
            ASSERT_GT(sig, 0);
            EXPECT_EQ(ds_find_playing_channel(sig), c.expected);
            // The stolen play's old signature must no longer find the channel, or its owner could
            // go on controlling somebody else's sound.
            EXPECT_EQ(ds_find_playing_channel(sigs[(size_t)c.expected]), -1);
        }
        for (int ch = 0; ch < Ds_channel_count; ch++) {
            ds_close_channel(ch);
        }
    }

    // With channels free, the instance limits hold by priority: at the limit
    // a play replaces an instance no louder than itself, else it is refused.
    for (int priority = 1; priority <= 3; priority++) {
        // With priority 2, for example, two plays at -200 reach the limit. A third at -300 is
        // quieter and refused, while one at -200 is equal, which is enough to replace the first.
        std::vector<int> sigs;
        for (int i = 0; i < priority; i++) {
            sigs.push_back(ds_play(row, 77, priority, -200, 0, 0));
            ASSERT_GT(sigs.back(), 0);
        }
        EXPECT_EQ(ds_play(row, 77, priority, -300, 0, 0), -1) << "priority " << priority;
        const int sig = ds_play(row, 77, priority, -200, 0, 0);
        EXPECT_GT(sig, 0) << "priority " << priority;
        EXPECT_EQ(ds_find_playing_channel(sigs[0]), -1);
        ds_stop_all_channels();
    }
    // Full-level channels cannot be stolen, so each of these plays needs a free channel; all
    // succeed because priority 0 has no instance limit.
    for (int i = 0; i < 20; i++) {
        ASSERT_GT(ds_play(row, 77, 0, 0, 0, 0), 0);
    }
}

TEST_F(DsDevice, PanPitchAndPosition)
{
    const int row = load_row(2.0);
    // The odd starting values show that the position was really read back.
    ALfloat x = 9, y = 9, z = 9;

    int sig = ds_play(row, 1, 0, 0, 0, 0);
    alGetSource3f(source_of(sig), AL_POSITION, &x, &y, &z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(z, 0.0f);
    int ch = ds_find_playing_channel(sig);
    // A play started with pan 0 sits on the listener at z = 0, but setting pan 0 later moves the
    // source to z = 1. The two ways to centre a sound therefore leave different positions.
    ds_set_pan(ch, 0);
    alGetSource3f(source_of(sig), AL_POSITION, &x, &y, &z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(z, 1.0f);
    // The pans tested fit x = pan / 1500: -750 gives -0.5, and 1500 below gives 1.
    ds_set_pan(ch, -750);
    alGetSource3f(source_of(sig), AL_POSITION, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, -0.5f);

    sig = ds_play(row, 2, 0, -600, 1500, 1);
    alGetSource3f(source_of(sig), AL_POSITION, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(z, 1.0f);
    ALfloat gain = 0;
    alGetSourcef(source_of(sig), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.5f);
    ALint looping = 0;
    alGetSourcei(source_of(sig), AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_TRUE);

    ch = ds_find_playing_channel(sig);
    EXPECT_EQ(ds_get_pitch(ch), 1000);
    // The values fit log10(value) - 2 with the value held between 100 and 100000. So 10000 gives
    // 2, 50 is raised to 100 and gives 0, and 1000000 is lowered and gives 3.
    const struct {
        int value;
        float pitch;
    } pitches[] = {{50, 0.0f}, {100, 0.0f}, {1000, 1.0f}, {1000000, 3.0f}, {100000, 3.0f}, {10000, 2.0f}};
    for (const auto &p : pitches) {
        ds_set_pitch(ch, p.value);
        ALfloat pitch = -1;
        alGetSourcef(source_of(sig), AL_PITCH, &pitch);
        EXPECT_NEAR(pitch, p.pitch, 1e-6) << p.value;
    }
    ds_set_pitch(ch, 10000);
    EXPECT_EQ(ds_get_pitch(ch), 10000);

    // Positions are in bytes and playback runs on between the calls. At pitch 2 this row uses
    // 88200 bytes a second, so the 20000 bytes of slack allow about 0.2 seconds.
    ds_set_position(ch, 40000);
    const uint position = ds_get_play_position(ch);
    EXPECT_GE(position, 40000u);
    EXPECT_LT(position, 60000u);
    EXPECT_EQ(ds_channel_data_size(ch), 88200);
    EXPECT_EQ(ds_channel_sound_id(ch), 2);

    // Outside the table: nothing, 0.
    EXPECT_EQ(ds_get_play_position(-1), 0u);
    EXPECT_EQ(ds_is_channel_playing(99), 0);
    ds_set_volume(-1, 0);
    ds_stop_channel(-1);

    ds_stop_channel(ch);
    EXPECT_EQ(ds_find_playing_channel(sig), -1);
    // With no play on the channel the answer is 100, the bottom of the pitch range, not the 10000
    // set before.
    EXPECT_EQ(ds_get_pitch(ch), 100);
}

TEST_F(DsDevice, VoiceChannelsWhosePositionGoesBackAreClosed)
{
    const int row = load_row(2.0);
    // Only the last argument sets the two plays apart, and both get the same jumps, so any
    // difference in outcome comes from the voice flag.
    const int voice = ds_play(row, 1, 0, 0, 0, 0, true);
    const int other = ds_play(row, 2, 0, 0, 0, 0, false);
    const int vch = ds_find_playing_channel(voice);
    const int och = ds_find_playing_channel(other);
    ds_set_position(vch, 40000);
    ds_set_position(och, 40000);
    // This frame records the position reached. The next one compares against it, so without this
    // call the jump back to 12000 would have nothing to be measured against.
    ds_do_frame();
    EXPECT_GE(Ds_channels[vch].last_position, 40000u);
    ds_set_position(vch, 12000);
    ds_set_position(och, 12000);
    ds_do_frame();
    EXPECT_EQ(Ds_channels[vch].source_id, 0u);
    EXPECT_EQ(Ds_channels[vch].sig, -1);
    EXPECT_EQ(ds_find_playing_channel(other), och);

    // Unloading a row closes the channel that last played it.
    ds_unload_buffer(row);
    EXPECT_EQ(ds_find_playing_channel(other), -1);
    EXPECT_EQ(Ds_buffers[row].buf_id, 0u);
}

TEST_F(DsDevice, CaptureIsNotSupported)
{
    char buf[16];
    EXPECT_EQ(ds_capture_supported(), 0);
    EXPECT_EQ(ds_capture_create(11025, 8, 1, 1), -1);
    EXPECT_EQ(ds_capture_start(), -1);
    EXPECT_EQ(ds_capture_stop(), -1);
    EXPECT_EQ(ds_capture_available(), -1);
    EXPECT_EQ(ds_capture_read(buf, 16), -1);
    ds_capture_release();
    EXPECT_EQ(ds_check_error(0), nullptr);
    EXPECT_EQ(ds_check_error(1), nullptr);
}

// The device grants fewer sources: the channel table follows, and the 21st
// must-play sound steals. Run in a fresh process, as OpenAL Soft reads its
// configuration once.
TEST(DsDeviceSources, TableFollowsTheSourcesGranted)
{
    // Keeps a child process from starting children of its own.
    if (getenv("DS_TEST_CHILD")) {
        return;
    }
    testutil::TempDir dir;
    const std::string conf = dir.file("alsoft.conf");
    testutil::write_file(conf, "[general]\ndrivers=null\nsources=20\n");
    char exe[4096] = {};
    // readlink writes no terminator; the zeroed array and the byte held back supply it.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    auto r = testutil::run_program(exe, {"--gtest_filter=DsDeviceChild.*"},
                                   {{"DS_TEST_CHILD", "1"}, {"ALSOFT_CONF", conf}, {"ALSOFT_DRIVERS", "null"}}, "/");
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    // The exit status is also 0 when the child's test is skipped or the filter matches nothing, so
    // the count of passed tests is what proves that it ran.
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}

// A suite name of its own lets the child's filter select this test alone.
class DsDeviceChild : public DsDevice {};

TEST_F(DsDeviceChild, TwentySources)
{
    if (!getenv("DS_TEST_CHILD")) {
        GTEST_SKIP() << "run by DsDeviceSources";
    }
    ASSERT_EQ(Ds_channel_count, 20);
    const int row = load_row(3.0);
    // Every play has its own sound id, so the instance rules stay out of it. Only channel 13 is as
    // quiet as the new play at -900, and an equal level is enough to steal.
    for (int i = 0; i < 20; i++) {
        ASSERT_GT(ds_play(row, 100 + i, 0, i == 13 ? -900 : -300, 0, 0), 0);
    }
    const int sig = ds_play(row, 500, 0, -900, 0, 0);
    ASSERT_GT(sig, 0);
    EXPECT_EQ(ds_find_playing_channel(sig), 13);
}

}  // namespace
