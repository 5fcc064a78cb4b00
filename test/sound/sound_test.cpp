// The sound layer: bindings, slots, plays and their thresholds, positioned
// sounds, time left, and what the device really mixes (wave output).

#include "cmdline/cmdline.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "render/3d.h"
#include "sound/acm.h"
#include "sound/audiostr.h"
#include "sound_fixture.h"
#include "osapi/osutil.h"

#include <chrono>
#include <cmath>
#include <map>
#include <unistd.h>
#include "sound/ds_internal.h"
#include "sound/sound_internal.h"

using namespace sndtest;

namespace {

class SoundLayer : public SoundTree {
protected:
    void SetUp() override
    {
        SoundTree::SetUp();
        r3d_view_position = {0.0f, 0.0f, 0.0f};
        r3d_view_matrix = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    }

    // A 16-bit tone of seconds in data/sounds.
    void tone(const std::string &name, double seconds = 1.0, int channels = 1, int rate = 22050)
    {
        sox_tone(sound_file(name), rate, channels, 16, seconds);
        rescan();
    }

    static int channel_of(int sig) { return ds_find_playing_channel(sig); }
};

TEST_F(SoundLayer, EntriesNamingOneFileShareItsSlot)
{
    tone("shared.wav");
    game_sound_entry a = entry("shared.wav");
    game_sound_entry b = entry("SHARED.WAV");
    ASSERT_EQ(snd_load(&a), 0);
    EXPECT_EQ(a.id_sig, Loaded_sounds[0].sig);
    // The file is not read again: the second entry binds to the loaded slot.
    std::filesystem::remove(sound_file("shared.wav"));
    const int sig = snd_play(&b);
    EXPECT_GT(sig, 0);
    EXPECT_EQ(b.id, 0);
    EXPECT_EQ(b.id_sig, a.id_sig);
    EXPECT_EQ(Loaded_sounds.size(), 1u);
    EXPECT_EQ(snd_get_duration(0), 1000);
    EXPECT_EQ(snd_get_duration(1), 0);
    EXPECT_EQ(snd_get_duration(-1), 0);
}

// A PCM slot hands out its file's sample bytes as stored; compressed files
// and free slots give nothing.
TEST_F(SoundLayer, ALoadedPcmSoundGivesItsSampleData)
{
    sox_tone(sound_file("mark.wav"), 11025, 1, 8, 0.1);
    sox_tone(sound_file("packed.wav"), 22050, 1, 16, 0.1, {"sine", "440"}, "ms-adpcm");
    rescan();
    game_sound_entry mark = entry("mark.wav");
    game_sound_entry packed = entry("packed.wav");
    const int slot = snd_load(&mark);
    const int packed_slot = snd_load(&packed);
    ASSERT_GE(slot, 0);
    ASSERT_GE(packed_slot, 0);

    int size = -7;
    ASSERT_EQ(snd_query_data_size(slot, &size), 0);
    EXPECT_EQ(size, 1103);
    std::vector<ubyte> data((size_t)size + 1, 0xEE);
    ASSERT_EQ(snd_get_data(slot, data.data(), size), 0);
    const std::vector<int16_t> decoded = ffmpeg_decode(sound_file("mark.wav"));
    ASSERT_EQ(decoded.size(), (size_t)size);
    for (int i = 0; i < size; i++) {
        ASSERT_EQ(data[i], (ubyte)((decoded[i] >> 8) + 128)) << i;
    }
    EXPECT_EQ(data[size], 0xEE) << "nothing past the data";
    EXPECT_EQ(snd_get_data(slot, data.data(), size - 1), -1) << "no room";

    for (int refused : {packed_slot, 99, -1}) {
        size = -7;
        EXPECT_EQ(snd_query_data_size(refused, &size), -1) << refused;
        EXPECT_EQ(size, -7);
        EXPECT_EQ(snd_get_data(refused, data.data(), (int)data.size()), -1) << refused;
    }
}

TEST_F(SoundLayer, StaleBindingsAreReloaded)
{
    tone("one.wav");
    tone("two.wav", 0.5);
    game_sound_entry one = entry("one.wav");
    game_sound_entry two = entry("two.wav");
    ASSERT_EQ(snd_load(&one), 0);
    const int old_sig = one.id_sig;
    EXPECT_EQ(snd_unload(0), 1);
    EXPECT_EQ(Loaded_sounds.size(), 0u);
    ASSERT_EQ(snd_load(&two), 0);
    EXPECT_NE(two.id_sig, old_sig);
    // one still names slot 0 with the old signature: its play loads it again.
    EXPECT_GT(snd_play(&one), 0);
    EXPECT_EQ(one.id, 1);
    EXPECT_EQ(std::string(Loaded_sounds[1].filename), "one.wav");
    EXPECT_EQ(std::string(Loaded_sounds[0].filename), "two.wav");
}

TEST_F(SoundLayer, UnloadedSlotsAreReused)
{
    for (const char *name : {"a.wav", "b.wav", "c.wav", "d.wav"}) {
        tone(name, 0.1);
    }
    game_sound_entry a = entry("a.wav"), b = entry("b.wav"), c = entry("c.wav"), d = entry("d.wav");
    ASSERT_EQ(snd_load(&a), 0);
    ASSERT_EQ(snd_load(&b), 1);
    ASSERT_EQ(snd_load(&c), 2);
    // A middle slot leaves a hole that the next load fills.
    EXPECT_EQ(snd_unload(1), 1);
    EXPECT_EQ(Loaded_sounds.size(), 3u);
    EXPECT_EQ(snd_unload(1), 0);
    ASSERT_EQ(snd_load(&d), 1);
    // The walk stops at the first free slot: a file above it is loaded again.
    EXPECT_EQ(snd_unload(0), 1);
    game_sound_entry c2 = entry("c.wav");
    EXPECT_EQ(snd_load(&c2), 0);
    // The last slot: the count shrinks.
    EXPECT_EQ(snd_unload(2), 1);
    EXPECT_EQ(Loaded_sounds.size(), 2u);
    EXPECT_EQ(snd_unload(5), 0);
    EXPECT_EQ(snd_unload(-1), 0);

    // Refused files leave the slot free.
    testutil::write_file(sound_file("bad.wav"), "RIFF....WAVEjunk");
    rescan();
    game_sound_entry bad = entry("bad.wav");
    EXPECT_EQ(snd_load(&bad), -1);
    game_sound_entry missing = entry("missing.wav");
    EXPECT_EQ(snd_load(&missing), -1);
    game_sound_entry none = entry("");
    EXPECT_EQ(snd_load(&none), -1);
    EXPECT_EQ(snd_load(nullptr), -1);
    EXPECT_EQ(snd_play(&none), -1);
    EXPECT_EQ(Loaded_sounds.size(), 3u);
    EXPECT_EQ(Loaded_sounds[2].flags & SND_F_USED, 0);
}

TEST_F(SoundLayer, PlayThresholdsAndVolumes)
{
    tone("t.wav");
    game_sound_entry half = entry("t.wav", 0.5f);
    // 0.2 x 0.5 = 0.1 exactly: refused; 0.11 plays.
    EXPECT_EQ(snd_play(&half, 0.0f, 0.2f), -1);
    const int sig = snd_play(&half, 0.0f, 0.22f);
    ASSERT_GT(sig, 0);
    EXPECT_EQ(Ds_channels[channel_of(sig)].vol, ds_volume_level(0.11f));
    // Above 1 it is full volume.
    int loud = snd_play(&half, 0.0f, 5.0f);
    EXPECT_EQ(Ds_channels[channel_of(loud)].vol, 0);
    // The voice flag takes the voice master volume.
    half.flags = GAME_SND_VOICE;
    int voice = snd_play(&half, 0.0f, 1.0f);
    EXPECT_EQ(Ds_channels[channel_of(voice)].vol, ds_volume_level(0.5f * 0.7f));
    half.flags = 0;

    // Looping: silent plays only when forced, and never looked at the voice flag.
    EXPECT_EQ(snd_play_looping(&half, 0.0f, -1, -1, 0.0f), -1);
    int looping = snd_play_looping(&half, 0.0f, -1, -1, 0.0f, 0, 1);
    ASSERT_GT(looping, 0);
    EXPECT_EQ(Ds_channels[channel_of(looping)].vol, -10000);
    EXPECT_EQ(Ds_channels[channel_of(looping)].looping, 1);

    // Priorities outside 1..3 count as 0.
    int odd = snd_play(&half, 0.0f, 1.0f, 7);
    EXPECT_EQ(Ds_channels[channel_of(odd)].priority, 0);

    // Pan as a device pan.
    int left = snd_play(&half, -0.5f);
    ALfloat x, y, z;
    alGetSource3f(Ds_channels[channel_of(left)].source_id, AL_POSITION, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, -0.5f);

    Master_sound_volume = 0.0f;
    EXPECT_EQ(snd_play(&half), -1);
    Master_sound_volume = 1.0f;
    Sound_enabled = 0;
    EXPECT_EQ(snd_play(&half), -1);
    EXPECT_EQ(snd_play_looping(&half), -1);
    Sound_enabled = 1;
}

TEST_F(SoundLayer, OperationsOnSignatures)
{
    tone("t.wav", 2.0);
    game_sound_entry e = entry("t.wav");
    const int sig = snd_play(&e);
    ASSERT_GT(sig, 0);
    EXPECT_EQ(snd_is_playing(sig), 1);
    EXPECT_EQ(snd_get_pitch(sig), 1000);
    snd_set_pitch(sig, 2000);
    EXPECT_NEAR(snd_get_pitch(sig), 2000, 1);
    snd_set_volume(sig, 0.5f);
    ALfloat gain = 0;
    alGetSourcef(Ds_channels[channel_of(sig)].source_id, AL_GAIN, &gain);
    EXPECT_NEAR(gain, ds_get_gain(-1000), 1e-6);
    snd_set_looping(sig, 1);
    EXPECT_EQ(Ds_channels[channel_of(sig)].looping, 0);  // the record keeps the play's value
    snd_set_position(sig, &e, 0.5f);
    EXPECT_NEAR(snd_time_remaining(sig), 1000, 60);

    // -1 and ended sounds: nothing happens.
    for (int bad : {-1, sig + 1000}) {
        snd_stop(bad);
        snd_set_volume(bad, 1.0f);
        snd_set_pan(bad, 1.0f);
        snd_set_pitch(bad, 500);
        snd_set_looping(bad, 1);
        snd_set_position(bad, &e, 0.5f);
        EXPECT_EQ(snd_is_playing(bad), 0);
        EXPECT_EQ(snd_get_pitch(bad), -1);
        EXPECT_EQ(snd_time_remaining(bad), 0);
    }
    snd_stop(sig);
    EXPECT_EQ(snd_is_playing(sig), 0);

    EXPECT_EQ(snd_update_listener(nullptr, nullptr, nullptr), 0);
    sound_env env = {1, 0.5f, 0.5f, 1.0f};
    EXPECT_EQ(snd_set_environment(&env), -1);
    EXPECT_EQ(snd_clear_environment(), 0);
}

TEST_F(SoundLayer, TimeRemainingForPcmAndAdpcm)
{
    tone("mono.wav", 1.0, 1);
    tone("stereo.wav", 1.0, 2, 44100);
    sox_tone(sound_file("adpcm.wav"), 22050, 1, 16, 1.0, {"sine", "440"}, "ms-adpcm");
    rescan();
    for (const char *name : {"mono.wav", "stereo.wav", "adpcm.wav"}) {
        SCOPED_TRACE(name);
        game_sound_entry e = entry(name);
        const int sig = snd_play(&e);
        ASSERT_GT(sig, 0);
        // The duration counts the stored bytes (for ADPCM with their block
        // headers); the time left counts the decoded 16-bit data.
        const int duration = snd_get_duration(e.id);
        EXPECT_NEAR(duration, 1000, 30);
        const sound &snd = Loaded_sounds[(size_t)e.id];
        const int decoded_ms = (int)(snd.uncompressed_size / (2.0 * snd.info.n_channels) * 1000.0 / snd.info.sample_rate);
        // Right after the start: the whole sound.
        EXPECT_NEAR(snd_time_remaining(sig), decoded_ms, 30);
        snd_stop(sig);
    }
}

// Positioned plays: (source, view right axis, range factor, radius, force,
// priority) -> level of the channel (or refused), priority and pan.
TEST_F(SoundLayer, PositionedPlays)
{
    tone("engine.wav", 2.0);
    struct Case {
        const char *name;
        vec3d source;
        vec3d right;
        float radius;
        float range;
        int force;
        int priority;
        bool plays;
        float volume;  // before the master volume
        int expected_priority;
        float pan;
    } cases[] = {
        {"at the listener", {0, 0, 0}, {1, 0, 0}, 0, 1, 0, 0, true, 1.0f, 0, 0.0f},
        {"inside near, to the right", {50, 0, 0}, {1, 0, 0}, 0, 1, 0, 0, true, 1.0f, 0, 1.0f},
        {"the ramp starts from distance 0", {0, 0, 500}, {1, 0, 0}, 0, 1, 0, 0, true, 0.5f, 0, 0.0f},
        {"quiet must-play sounds take priority 2", {0, -750, 0}, {1, 0, 0}, 0, 1, 0, 0, true, 0.25f, 2, 0.0f},
        {"other priorities are kept", {0, -750, 0}, {1, 0, 0}, 0, 1, 0, 1, true, 0.25f, 1, 0.0f},
        {"too faint", {950, 0, 0}, {1, 0, 0}, 0, 1, 0, 0, false, 0, 0, 0},
        {"beyond far", {1001, 0, 0}, {1, 0, 0}, 0, 1, 0, 0, false, 0, 0, 0},
        // Force passes the distance, but the one-shot play it ends in has no
        // force: the faint sound is still refused there.
        {"beyond far but forced", {1001, 0, 0}, {1, 0, 0}, 0, 1, 1, 0, false, 0, 0, 0},
        {"the radius moves both distances", {0, 0, 900}, {1, 0, 0}, 200, 1, 0, 0, true, 0.25f, 2, 0.0f},
        {"the range factor scales them", {0, 0, 1500}, {1, 0, 0}, 0, 2, 0, 0, true, 0.25f, 2, 0.0f},
        {"the view's right axis gives the pan", {0, 0, -300}, {0, 0, 1}, 0, 1, 0, 0, true, 0.7f, 0, -1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        game_sound_entry e = entry("engine.wav", 1.0f, 100, 1000);
        r3d_view_matrix.rvec = c.right;
        const vec3d listener = {0, 0, 0};
        const int sig = snd_play_3d(&e, &c.source, &listener, c.radius, nullptr, 0, 1.0f, c.priority, nullptr,
                                    c.range, c.force);
        if (!c.plays) {
            EXPECT_EQ(sig, -1);
            continue;
        }
        ASSERT_GT(sig, 0);
        const ds_channel &ch = Ds_channels[channel_of(sig)];
        EXPECT_EQ(ch.vol, ds_volume_level(c.volume));
        EXPECT_EQ(ch.priority, c.expected_priority);
        ALfloat x = 0, y = 0, z = 0;
        alGetSource3f(ch.source_id, AL_POSITION, &x, &y, &z);
        EXPECT_NEAR(x, c.pan, 1e-3);
        snd_stop(sig);
    }

    // Looping positioned plays go through the looping play, which forced
    // plays even beyond far, silent.
    game_sound_entry e = entry("engine.wav", 1.0f, 100, 1000);
    const vec3d source = {0, 0, 50};
    const vec3d far_away = {0, 0, 5000};
    const vec3d listener = {0, 0, 0};
    int sig = snd_play_3d(&e, &source, &listener, 0, nullptr, 1);
    ASSERT_GT(sig, 0);
    EXPECT_EQ(Ds_channels[channel_of(sig)].looping, 1);
    EXPECT_EQ(snd_play_3d(&e, &far_away, &listener, 0, nullptr, 1), -1);
    sig = snd_play_3d(&e, &far_away, &listener, 0, nullptr, 1, 1.0f, 0, nullptr, 1.0f, 1);
    ASSERT_GT(sig, 0);
    EXPECT_EQ(Ds_channels[channel_of(sig)].vol, -10000);
}

// Volume and pan of an entry heard from the view: (position, distances,
// radius) -> volume and pan.
TEST_F(SoundLayer, VolumeAndPanFromTheView)
{
    tone("t.wav");
    r3d_view_position = {10, 0, 0};
    r3d_view_matrix = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
    struct Case {
        vec3d pos;
        int min, max;
        float radius;
        float volume, pan;
    } cases[] = {
        {{10, 0, 0}, 100, 1000, 0, 1.0f, 0.0f},
        {{10, 0, -50}, 100, 1000, 0, 1.0f, 1.0f},
        {{10, 0, 550}, 100, 1000, 0, 0.5f, -1.0f},
        {{10, 0, 600}, 100, 1000, 50, 0.5f, -1.0f},
        // Too faint for a pan; the volume is still given.
        {{10, 950, 0}, 100, 1000, 0, 1.0f - 850.0f / 900.0f, 0.0f},
        {{10, 0, 2000}, 100, 1000, 0, 0.0f, 0.0f},
        // Equal distances: full volume up to them, silence beyond.
        {{10, 0, -100}, 100, 100, 0, 1.0f, 1.0f},
        {{10, 0, -101}, 100, 100, 0, 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        game_sound_entry e = entry("t.wav", 1.0f, c.min, c.max);
        float volume = -5, pan = -5;
        EXPECT_EQ(snd_get_3d_volume_and_pan(&e, &c.pos, &volume, &pan, c.radius), 0);
        EXPECT_NEAR(std::max(volume, 0.0f), c.volume, 1e-4) << c.pos.x << " " << c.pos.y << " " << c.pos.z;
        EXPECT_NEAR(pan, c.pan, 1e-4);
        EXPECT_FALSE(std::isnan(volume));
    }
    game_sound_entry missing = entry("missing.wav");
    float volume = 1, pan = 1;
    const vec3d pos = {0, 0, 0};
    EXPECT_EQ(snd_get_3d_volume_and_pan(&missing, &pos, &volume, &pan), -1);
    EXPECT_EQ(volume, 0.0f);
    EXPECT_EQ(pan, 0.0f);

    // A playing sound follows a new position.
    game_sound_entry e = entry("t.wav", 1.0f, 100, 1000);
    const int sig = snd_play(&e);
    const vec3d moved = {10, 0, 550};
    snd_update_3d_position(sig, &e, &moved);
    EXPECT_NEAR(ds_get_gain(ds_volume_level(0.5f)), [&] {
        ALfloat gain = 0;
        alGetSourcef(Ds_channels[channel_of(sig)].source_id, AL_GAIN, &gain);
        return gain;
    }(), 1e-6);
}

TEST_F(SoundLayer, RawPlaysAreVoiceMessages)
{
    tone("voice.wav");
    game_sound_entry e = entry("voice.wav");
    const int slot = snd_load(&e);
    const int sig = snd_play_raw(slot, 0.0f);
    ASSERT_GT(sig, 0);
    const ds_channel &ch = Ds_channels[channel_of(sig)];
    EXPECT_EQ(ch.is_voice_msg, 1);
    EXPECT_EQ(ch.vol, ds_volume_level(0.7f));
    EXPECT_EQ(snd_play_raw(slot + 1, 0.0f), -1);
    EXPECT_EQ(snd_play_raw(-1, 0.0f), -1);
}

TEST_F(SoundLayer, ShowSoundsFlipsTheDebugSwitch)
{
    const int before = Sound_debug;
    console_text_clear();
    console_run_line("show_sounds");
    EXPECT_EQ(Sound_debug, !before);
    EXPECT_EQ(std::string(Console_text[0]).find(Sound_debug ? "Sound debug info ON" : "Sound debug info OFF"), 0u);
    console_run_line("show_sounds");
    EXPECT_EQ(Sound_debug, before);
}

TEST_F(SoundLayer, CloseUnloadsEverything)
{
    tone("a.wav", 0.1);
    game_sound_entry a = entry("a.wav");
    ASSERT_EQ(snd_load(&a), 0);
    snd_close();
    EXPECT_EQ(snd_is_initialized(), 0);
    EXPECT_EQ(Loaded_sounds.size(), 0u);
    EXPECT_EQ(adpcm_is_initialized(), 0);
    // The streams went with the device they play on.
    EXPECT_EQ(audio_stream_is_initialized(), 0);
    EXPECT_EQ(snd_play(&a), -1);
    EXPECT_EQ(snd_load(&a), -1);
    // Open again: a second init while open answers 1 at once.
    EXPECT_EQ(snd_init(0, 0, 22050, 16), 1);
    EXPECT_EQ(snd_init(0, 0, 22050, 16), 1);
    EXPECT_EQ(audio_stream_is_initialized(), 1);
}

class SoundOff : public SoundTree {
protected:
    SoundOff() { open_sound_ = false; }
};

TEST_F(SoundOff, NoSoundOptionKeepsTheDeviceClosed)
{
    Cmdline_nosound = 1;
    EXPECT_EQ(snd_init(0, 0, 44100, 16), 0);
    Cmdline_nosound = 0;
    EXPECT_EQ(snd_is_initialized(), 0);
    game_sound_entry e = entry("x.wav");
    EXPECT_EQ(snd_play(&e), -1);
    const vec3d pos = {0, 0, 0};
    EXPECT_EQ(snd_play_3d(&e, &pos, &pos), -1);
    EXPECT_EQ(snd_load(&e), -1);
    EXPECT_EQ(snd_unload(0), 0);
}

// Reruns this test program in a fresh process with the filter and the
// environment (OpenAL Soft reads its configuration once per process).
testutil::ChildResult rerun_self(const std::string &filter, const std::map<std::string, std::string> &env)
{
    char exe[4096] = {};
    if (readlink("/proc/self/exe", exe, sizeof(exe) - 1) <= 0) {
        return {};
    }
    return testutil::run_program(exe, {"--gtest_filter=" + filter}, env, "/");
}

TEST(SoundInit, EightAttemptsAndOneMessageWithoutADevice)
{
    if (getenv("SOUND_INIT_CHILD")) {
        return;
    }
    // A driver list naming no usable backend: every attempt fails.
    auto r = rerun_self("SoundInitChild.*", {{"SOUND_INIT_CHILD", "1"}, {"ALSOFT_DRIVERS", "nosuchdriver"}});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    ASSERT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
    const std::string message = "Audio could not be initialized.  If you are running any applications playing sound "
                                "in the background, you should stop them before continuing.";
    const size_t first = r.err.find(message);
    EXPECT_NE(first, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(message, first + 1), std::string::npos);
}

TEST(SoundInitChild, NoDevice)
{
    if (!getenv("SOUND_INIT_CHILD")) {
        GTEST_SKIP() << "run by SoundInit";
    }
    Cmdline_nosound = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(snd_init(0, 0, 44100, 16), 0);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // Eight attempts with a second's wait after each (each wait is measured
    // on the engine's millisecond clock, so this clock may see up to a
    // millisecond less of each).
    EXPECT_GE(elapsed, 8000 - 8);
    EXPECT_LT(elapsed, 12000);
    EXPECT_EQ(snd_is_initialized(), 0);
}

// What the device mixes, written by OpenAL Soft's wave backend: a mono tone
// at full volume, at volume 0.5 (level -1000, gain 2^(-1000/600)) and panned
// hard left. Run in a fresh process, as OpenAL Soft reads its configuration
// once.
struct stereo_segment {
    double left_rms;
    double right_rms;
};

std::vector<stereo_segment> loud_segments(const std::string &wave_path)
{
    const std::string bytes = testutil::read_file(wave_path);
    std::vector<stereo_segment> out;
    const size_t data = bytes.find("data");
    if (data == std::string::npos) {
        return out;
    }
    const int16_t *samples = (const int16_t *)(bytes.data() + data + 8);
    const size_t frames = (bytes.size() - data - 8) / 4;
    // 10 ms windows; a segment is a run of windows above the noise floor.
    const size_t window = 441;
    std::vector<std::pair<double, double>> energy;
    for (size_t f = 0; f + window <= frames; f += window) {
        double l = 0, r = 0;
        for (size_t i = f; i < f + window; i++) {
            l += (double)samples[2 * i] * samples[2 * i];
            r += (double)samples[2 * i + 1] * samples[2 * i + 1];
        }
        energy.push_back({l / window, r / window});
    }
    size_t i = 0;
    while (i < energy.size()) {
        if (energy[i].first + energy[i].second < 1000.0) {
            i++;
            continue;
        }
        size_t j = i;
        while (j < energy.size() && energy[j].first + energy[j].second >= 1000.0) {
            j++;
        }
        // The middle half of the run, away from the edges.
        const size_t len = j - i;
        double l = 0, r = 0;
        for (size_t k = i + len / 4; k < i + len / 4 + len / 2; k++) {
            l += energy[k].first;
            r += energy[k].second;
        }
        if (len >= 8) {
            out.push_back({sqrt(l / (double)(len / 2)), sqrt(r / (double)(len / 2))});
        }
        i = j;
    }
    return out;
}

TEST(SoundHeard, LevelsAndPanOnTheWaveOutput)
{
    if (getenv("SOUND_WAVE_CHILD")) {
        return;
    }
    testutil::TempDir dir;
    const std::string out = dir.file("heard.wav");
    auto r = rerun_on_wave_output("SoundHeardChild.*", "SOUND_WAVE_CHILD", out);
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    ASSERT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;

    const std::vector<stereo_segment> segments = loud_segments(out);
    ASSERT_EQ(segments.size(), 3u);
    const double full = segments[0].left_rms + segments[0].right_rms;
    const double half = segments[1].left_rms + segments[1].right_rms;
    EXPECT_NEAR(half / full, pow(2.0, -1000.0 / 600.0), 0.03);
    // Centred: both sides alike; panned left: the left side carries it.
    EXPECT_NEAR(segments[0].left_rms / segments[0].right_rms, 1.0, 0.05);
    EXPECT_GT(segments[2].left_rms, 2.0 * segments[2].right_rms);
}

class SoundHeardChild : public SoundLayer {};

TEST_F(SoundHeardChild, PlayThreeTones)
{
    if (!getenv("SOUND_WAVE_CHILD")) {
        GTEST_SKIP() << "run by SoundHeard";
    }
    sox_tone(sound_file("tone.wav"), 22050, 1, 16, 0.4, {"sine", "500"});
    rescan();
    game_sound_entry e = entry("tone.wav");
    ASSERT_GT(snd_play(&e), 0);
    busy_wait_ms(700);
    ASSERT_GT(snd_play(&e, 0.0f, 0.5f), 0);
    busy_wait_ms(700);
    ASSERT_GT(snd_play(&e, -1.0f), 0);
    busy_wait_ms(700);
}

}  // namespace
