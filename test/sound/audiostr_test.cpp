// Streamed audio on OpenAL's null output with SDL's real timer thread:
// buffer sizes, formats and refusals, the end of the data, looping, fades,
// the fade and past marks, pack-file windows, and open/close races against
// the timer thread.

#include "sound/audiostr.h"
#include "sound/audiostr_internal.h"

#include "sound/acm.h"
#include "sound/sound_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <thread>

namespace {

using namespace sndtest;
using clock_type = std::chrono::steady_clock;

void sleep_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Polls pred every 5 ms; the milliseconds it took, or -1 after timeout_ms.
int wait_for(const std::function<bool()> &pred, int timeout_ms)
{
    const auto start = clock_type::now();
    for (;;) {
        const int elapsed =
            (int)std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - start).count();
        if (pred()) {
            return elapsed;
        }
        if (elapsed > timeout_ms) {
            return -1;
        }
        sleep_ms(5);
    }
}

// Reads a slot's field under its mutex, as the timer thread writes them.
template <typename F>
auto with_slot(int handle, F f)
{
    std::lock_guard<std::mutex> lock(Audio_stream_slot_mutex[handle]);
    return f(Audio_streams[handle]);
}

int level_of(int handle)
{
    return with_slot(handle, [](const audio_stream_slot &s) { return s.volume_level; });
}

int status_of(int handle)
{
    return with_slot(handle, [](const audio_stream_slot &s) { return s.status; });
}

class AudioStream : public SoundTree {
protected:
    void SetUp() override
    {
        SoundTree::SetUp();
        std::filesystem::create_directories(music());
    }

    void TearDown() override
    {
        audio_stream_shutdown();
        Sound_sample_bits = 16;
        SoundTree::TearDown();
    }

    std::string music() const { return game() + "/data/music"; }
    std::string music_file(const std::string &name) const { return music() + "/" + name; }

    void wav(const std::string &name, int rate, int channels, int bits, double seconds,
             const std::vector<std::string> &synth = {"sine", "440"})
    {
        sox_tone(music_file(name), rate, channels, bits, seconds, synth);
    }

    void adpcm(const std::string &name, int rate, int channels, double seconds)
    {
        sox_tone(music_file(name), rate, channels, 16, seconds, {"sine", "440"}, "ms-adpcm");
    }

    void ogg(const std::string &name, int rate, int channels, double seconds,
             const std::vector<std::string> &synth = {"sine", "440"})
    {
        const std::string source = dir_.file("source.wav");
        sox_tone(source, rate, channels, 16, seconds, synth);
        run_tool("oggenc", {"-Q", "-q", "2", "-o", music_file(name), source});
    }

    int open(const std::string &name, int type = ASF_EVENTMUSIC) { return audio_stream_open(name.c_str(), type); }

    // Milliseconds until the stream stops by itself, -1 when it does not.
    int wait_stopped(int handle, int timeout_ms)
    {
        return wait_for([&] { return audio_stream_is_playing(handle) == 0; }, timeout_ms);
    }
};

TEST_F(AudioStream, SetUpWithTheSoundLayerAndTornDownAtShutdown)
{
    EXPECT_EQ(audio_stream_is_initialized(), 1);
    EXPECT_NE(Audio_stream_decode_mutex, nullptr);
    audio_stream_shutdown();
    EXPECT_EQ(audio_stream_is_initialized(), 0);
    EXPECT_EQ(Audio_stream_decode_mutex, nullptr);
    // Every handle operation is quiet without the set-up.
    EXPECT_EQ(audio_stream_open("none.wav", ASF_EVENTMUSIC), -1);
    EXPECT_EQ(audio_stream_is_playing(0), 0);
    EXPECT_EQ(audio_stream_is_paused(0), 0);
    EXPECT_EQ(audio_stream_samples_read(0), 0u);
    audio_stream_play(0, 1.0f, 0);
    audio_stream_close_all(0);
    audio_stream_init();
    EXPECT_EQ(audio_stream_is_initialized(), 1);
}

TEST_F(AudioStream, NotSetUpWithoutTheAdpcmMark)
{
    audio_stream_shutdown();
    adpcm_close();
    audio_stream_init();
    EXPECT_EQ(audio_stream_is_initialized(), 0);
    adpcm_init();
    audio_stream_init();
    EXPECT_EQ(audio_stream_is_initialized(), 1);
}

// The bytes read per refill, and the size of the first queued buffer.
struct buffer_case {
    const char *kind;  // "wav", "adpcm", "ogg"
    int rate;
    int channels;
    int bits;         // file bits (wav)
    int sample_bits;  // the SoundSampleBits setting
    int expected;
};

TEST_F(AudioStream, BytesPerBufferFollowTheHalfSecondRule)
{
    const buffer_case cases[] = {
        {"ogg", 44100, 2, 16, 16, 88200},
        {"wav", 22050, 1, 16, 16, 28664},  // 22050 * 1.3 in single precision, truncated
        {"wav", 44100, 1, 8, 16, 28664},   // half a second is 22050 bytes
        {"wav", 11025, 1, 16, 16, 14332},
        {"wav", 8000, 1, 16, 16, 10400},   // half a second equals the rate
        {"wav", 22050, 2, 16, 16, 44100},
        {"wav", 48000, 2, 16, 16, 96000},
        {"wav", 96000, 2, 16, 16, 180000},  // capped at one decode buffer
        {"adpcm", 22050, 1, 4, 16, 28664},  // decoded to 16 bits
        {"adpcm", 44100, 2, 4, 16, 88200},
        {"ogg", 22050, 1, 16, 12, 14332},   // 12 bits decode to 8
        {"ogg", 22050, 1, 16, 24, 28664},   // 24 bits decode to 16
    };
    int n = 0;
    for (const buffer_case &c : cases) {
        const std::string name = "case" + std::to_string(n++) + (strcmp(c.kind, "ogg") ? ".wav" : ".ogg");
        if (!strcmp(c.kind, "wav")) {
            wav(name, c.rate, c.channels, c.bits, 1.2);
        } else if (!strcmp(c.kind, "adpcm")) {
            adpcm(name, c.rate, c.channels, 1.2);
        } else {
            ogg(name, c.rate, c.channels, 1.2);
        }
    }
    rescan();
    n = 0;
    for (const buffer_case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) +
                     " channels, " + std::to_string(c.bits) + " bits, setting " + std::to_string(c.sample_bits));
        const std::string name = "case" + std::to_string(n++) + (strcmp(c.kind, "ogg") ? ".wav" : ".ogg");
        Sound_sample_bits = c.sample_bits;
        const int h = open(name);
        ASSERT_GE(h, 0);
        EXPECT_EQ(with_slot(h, [](const audio_stream_slot &s) { return s.bytes_per_buffer; }), c.expected);
        // Primed on open: one buffer queued, filled with that many bytes.
        ALint size = 0;
        ALint queued = 0;
        with_slot(h, [&](const audio_stream_slot &s) {
            alGetBufferi(s.buffers[0], AL_SIZE, &size);
            alGetSourcei(s.source, AL_BUFFERS_QUEUED, &queued);
            return 0;
        });
        if (!strcmp(c.kind, "adpcm")) {
            // The source bytes asked for are a quarter of the output bytes;
            // only whole blocks decode, and their headers carry no samples.
            EXPECT_LE(size, c.expected);
            EXPECT_GT(size, c.expected * 8 / 10);
        } else {
            EXPECT_EQ(size, c.expected);
        }
        EXPECT_EQ(queued, 1);
        EXPECT_EQ(audio_stream_is_playing(h), 0);
        EXPECT_EQ(audio_stream_is_paused(h), 0);
        audio_stream_close(h, 0);
        EXPECT_EQ(status_of(h), 0);
    }
}

TEST_F(AudioStream, SourceIsCentredAndNeverAttenuated)
{
    wav("a.wav", 22050, 1, 16, 0.5);
    rescan();
    const int h = open("a.wav");
    ASSERT_GE(h, 0);
    with_slot(h, [](const audio_stream_slot &s) {
        ALfloat rolloff = -1.0f;
        ALint relative = 0;
        ALfloat pos[3] = {1, 1, 1};
        alGetSourcef(s.source, AL_ROLLOFF_FACTOR, &rolloff);
        alGetSourcei(s.source, AL_SOURCE_RELATIVE, &relative);
        alGetSourcefv(s.source, AL_POSITION, pos);
        EXPECT_EQ(rolloff, 0.0f);
        EXPECT_EQ(relative, AL_TRUE);
        EXPECT_EQ(pos[0], 0.0f);
        EXPECT_EQ(pos[1], 0.0f);
        EXPECT_EQ(pos[2], 0.0f);
        return 0;
    });
}

TEST_F(AudioStream, RefusedOpensLeaveEverySlotFree)
{
    wav("ok.wav", 22050, 1, 16, 0.3);
    wav("three.wav", 22050, 3, 16, 0.3);
    wav("wide.wav", 22050, 1, 32, 0.3);
    sox_tone(music_file("ima.wav"), 22050, 1, 16, 0.3, {"sine", "440"}, "ima-adpcm");
    testutil::write_file(music_file("junk.wav"), "RIFF\x10\0\0\0WAVEjunk\x04\0\0\0abcd");
    testutil::write_file(music_file("short.ogg"), "OggS\0\x02 and then nothing that decodes");
    rescan();

    const struct {
        const char *name;
        int type;
    } cases[] = {
        {"ok.wav", ASF_NONE},  // only types 0 to 2
        {"ok.wav", -1},
        {"", ASF_EVENTMUSIC},
        {"missing.wav", ASF_EVENTMUSIC},
        {"three.wav", ASF_EVENTMUSIC},  // would play as garbled mono
        {"wide.wav", ASF_EVENTMUSIC},
        {"ima.wav", ASF_EVENTMUSIC},
        {"junk.wav", ASF_EVENTMUSIC},  // no "fmt " chunk
        {"short.ogg", ASF_EVENTMUSIC},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(c.type));
        EXPECT_EQ(audio_stream_open(c.name, c.type), -1);
        for (int i = 0; i < MAX_AUDIO_STREAMS; i++) {
            EXPECT_EQ(status_of(i), 0);
        }
    }
    // Each type opens; handles are the first free slots.
    EXPECT_EQ(audio_stream_open("ok.wav", ASF_SOUNDFX), 0);
    EXPECT_EQ(audio_stream_open("ok.wav", ASF_EVENTMUSIC), 1);
    EXPECT_EQ(audio_stream_open("ok.wav", ASF_VOICE), 2);
    audio_stream_close(1, 0);
    EXPECT_EQ(audio_stream_open("ok.wav", ASF_VOICE), 1);
}

TEST_F(AudioStream, ThirtySlotsThenRefused)
{
    wav("a.wav", 11025, 1, 8, 0.2);
    rescan();
    for (int i = 0; i < MAX_AUDIO_STREAMS; i++) {
        ASSERT_EQ(open("a.wav"), i);
    }
    EXPECT_EQ(open("a.wav"), -1);
    audio_stream_close(17, 0);
    EXPECT_EQ(open("a.wav"), 17);
    audio_stream_close_all(0);
    for (int i = 0; i < MAX_AUDIO_STREAMS; i++) {
        EXPECT_EQ(status_of(i), 0);
    }
}

// Streams shorter than four buffers (one, two, three) still end, in every
// source format; every sample is read once.
TEST_F(AudioStream, ShortStreamsEndByThemselves)
{
    struct end_case {
        const char *name;
        double seconds;
        int samples;  // single samples in the file
    } cases[] = {
        {"one.wav", 0.3, 6615},
        {"two.wav", 0.9, 19845},
        {"three.ogg", 1.6, 35280},
        {"adpcm.wav", 0.7, -1},
        {"st.wav", 0.5, 22050},  // stereo: single samples count both channels
    };
    wav("one.wav", 22050, 1, 16, 0.3);
    wav("two.wav", 22050, 1, 16, 0.9);
    ogg("three.ogg", 22050, 1, 1.6);
    adpcm("adpcm.wav", 22050, 1, 0.7);
    wav("st.wav", 22050, 2, 16, 0.5);
    rescan();
    int handles[5];
    for (int i = 0; i < 5; i++) {
        handles[i] = open(cases[i].name);
        ASSERT_GE(handles[i], 0) << cases[i].name;
        audio_stream_play(handles[i], 1.0f, 0);
        EXPECT_EQ(audio_stream_is_playing(handles[i]), 1);
    }
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(cases[i].name);
        const int h = handles[i];
        EXPECT_GE(wait_stopped(h, 4000), 0);
        // Stopped and rewound, still open; the next play starts over.
        EXPECT_EQ(status_of(h), 1);
        EXPECT_EQ(with_slot(h, [](const audio_stream_slot &s) { return (int)s.primed; }), 0);
        if (cases[i].samples > 0) {
            EXPECT_EQ(audio_stream_samples_read(h), (uint)cases[i].samples);
        } else {
            // ADPCM decodes whole blocks: at least the samples sox wrote.
            EXPECT_GE(audio_stream_samples_read(h), 15435u);
            EXPECT_LT(audio_stream_samples_read(h), 15435u + 2048u);
        }
    }
    // A new play primes from the beginning.
    audio_stream_play(handles[0], -1.0f, 0);
    EXPECT_EQ(audio_stream_samples_read(handles[0]), 6615u);
    EXPECT_EQ(audio_stream_is_playing(handles[0]), 1);
}

TEST_F(AudioStream, LoopingRestartsAtTheEnd)
{
    wav("loop.wav", 22050, 1, 16, 0.4);
    rescan();
    const int h = open("loop.wav");
    ASSERT_GE(h, 0);
    audio_stream_play(h, 0.5f, 1);
    const int level = ds_volume_level(0.5f);
    // Four times its length later it still plays, at its level.
    sleep_ms(1600);
    EXPECT_EQ(audio_stream_is_playing(h), 1);
    EXPECT_EQ(level_of(h), level);
    // Rewound at each restart: never more than the file's samples read.
    EXPECT_LE(audio_stream_samples_read(h), 8820u);
    audio_stream_stop(h, 1, 0);
    EXPECT_EQ(audio_stream_is_playing(h), 0);
}

TEST_F(AudioStream, PlayLevelsPauseAndTypeVolume)
{
    wav("a.wav", 22050, 1, 16, 2.0);
    wav("b.wav", 22050, 1, 16, 2.0);
    rescan();
    const int music = open("a.wav", ASF_EVENTMUSIC);
    const int voice = open("b.wav", ASF_VOICE);
    ASSERT_GE(music, 0);
    ASSERT_GE(voice, 0);

    // Never played: -1.0 means the default level, which starts at 0.
    audio_stream_play(music, -1.0f, 0);
    EXPECT_EQ(level_of(music), 0);
    audio_stream_play(voice, 0.5f, 0);
    const int half = ds_volume_level(0.5f);
    EXPECT_EQ(level_of(voice), half);

    // The type volume touches only its type, and not the default level.
    audio_stream_set_type_volume(0.2f, ASF_EVENTMUSIC);
    EXPECT_EQ(level_of(music), ds_volume_level(0.2f));
    EXPECT_EQ(level_of(voice), half);
    EXPECT_EQ(with_slot(music, [](const audio_stream_slot &s) { return s.default_volume_level; }), 0);

    audio_stream_pause(music);
    EXPECT_EQ(audio_stream_is_playing(music), 0);
    EXPECT_EQ(audio_stream_is_paused(music), 1);
    const uint read_at_pause = audio_stream_samples_read(music);
    sleep_ms(600);
    // No service runs for a paused stream.
    EXPECT_EQ(audio_stream_samples_read(music), read_at_pause);
    audio_stream_unpause(music);
    EXPECT_EQ(audio_stream_is_playing(music), 1);
    EXPECT_EQ(audio_stream_is_paused(music), 0);
    EXPECT_EQ(level_of(music), 0);

    audio_stream_pause_all();
    EXPECT_EQ(audio_stream_is_paused(music), 1);
    EXPECT_EQ(audio_stream_is_paused(voice), 1);
    audio_stream_unpause_all();
    EXPECT_EQ(audio_stream_is_playing(music), 1);
    EXPECT_EQ(audio_stream_is_playing(voice), 1);
    EXPECT_EQ(level_of(voice), half);

    // A stop keeps the queue, a stop with rewind drops it.
    audio_stream_stop(voice, 0, 0);
    EXPECT_EQ(audio_stream_is_playing(voice), 0);
    EXPECT_EQ(audio_stream_is_paused(voice), 0);
    EXPECT_EQ(with_slot(voice, [](const audio_stream_slot &s) { return (int)s.primed; }), 1);
    audio_stream_stop(voice, 1, 0);
    EXPECT_EQ(with_slot(voice, [](const audio_stream_slot &s) {
                  ALint queued = -1;
                  alGetSourcei(s.source, AL_BUFFERS_QUEUED, &queued);
                  return queued * 10 + s.primed;
              }),
              0);
    // A free slot answers -1 to the pause query, the none handle 0.
    audio_stream_close(voice, 0);
    EXPECT_EQ(audio_stream_is_paused(voice), -1);
    EXPECT_EQ(audio_stream_is_paused(-1), 0);
    EXPECT_EQ(audio_stream_is_playing(-1), 0);
}

// Records each distinct level of a slot until it is freed or stopped.
std::vector<int> record_levels(int handle, int timeout_ms)
{
    std::vector<int> levels;
    wait_for(
        [&] {
            auto state = with_slot(handle, [](const audio_stream_slot &s) {
                return std::make_pair(s.status == 1 && s.playing, s.volume_level);
            });
            if (!state.first) {
                return true;
            }
            if (levels.empty() || levels.back() != state.second) {
                levels.push_back(state.second);
            }
            return false;
        },
        timeout_ms);
    return levels;
}

TEST_F(AudioStream, FadeCloseStepsDownToItsFloorThenCloses)
{
    // Longer than the fade: the end of the data would close it at once.
    wav("loop.wav", 22050, 1, 16, 4.0);
    rescan();
    struct fade_case {
        int start;
        std::vector<int> steps;
    } cases[] = {
        {0, {-400, -800, -1200, -1600, -2000, -2400, -2800}},
        // The floor stops at -10000, not 3000 below -8000.
        {-8000, {-8400, -8800, -9200, -9600, -10000}},
    };
    for (const fade_case &c : cases) {
        SCOPED_TRACE(c.start);
        const int h = open("loop.wav");
        ASSERT_GE(h, 0);
        audio_stream_play(h, 1.0f, 1);
        with_slot(h, [&](audio_stream_slot &s) { return s.volume_level = c.start; });
        const auto begin = clock_type::now();
        audio_stream_close(h, 1);
        std::vector<int> levels = record_levels(h, 5000);
        const int elapsed =
            (int)std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - begin).count();
        ASSERT_FALSE(levels.empty());
        if (levels.front() == c.start) {
            levels.erase(levels.begin());
        }
        EXPECT_EQ(levels, c.steps);
        // Closed on the step after the last, one tick apart each.
        EXPECT_EQ(status_of(h), 0);
        EXPECT_GE(elapsed, (int)c.steps.size() * AUDIO_STREAM_PERIOD_MS);
        EXPECT_LE(elapsed, ((int)c.steps.size() + 2) * AUDIO_STREAM_PERIOD_MS + 300);
    }
}

TEST_F(AudioStream, FadeCloseOfAStoppedStreamWaitsForItsPlay)
{
    wav("a.wav", 22050, 1, 16, 0.6);
    rescan();
    const int h = open("a.wav");
    ASSERT_GE(h, 0);
    audio_stream_close(h, 1);
    sleep_ms(400);
    EXPECT_EQ(status_of(h), 1);
    // Once it plays, its service fades it out and closes it.
    audio_stream_play(h, 1.0f, 0);
    EXPECT_EQ(level_of(h), 0);
    EXPECT_GE(wait_for([&] { return status_of(h) == 0; }, 3000), 0);
}

TEST_F(AudioStream, FadeMarkStartsTheFadeAndRaisesThePastMark)
{
    wav("long.wav", 22050, 1, 16, 6.0);
    rescan();
    const int h = open("long.wav");
    ASSERT_GE(h, 0);
    const uint mark = 22050 * 3 / 2;  // one and a half seconds
    audio_stream_set_fade_mark(h, (int)mark);
    EXPECT_EQ(with_slot(h, [](const audio_stream_slot &s) { return s.reader ? 1 : 0; }), 1);
    audio_stream_play(h, 1.0f, 0);

    // The moment the reader passes the mark (the service reads and checks
    // under one lock), then the fade start and the flag.
    const int passed = wait_for([&] { return audio_stream_samples_read(h) >= mark; }, 4000);
    ASSERT_GE(passed, 0);
    const auto at_pass = clock_type::now();
    EXPECT_EQ(audio_stream_past_fade_mark(h), 0);
    const int fading = wait_for([&] { return level_of(h) < 0; }, 4000);
    const int flagged = wait_for([&] { return audio_stream_past_fade_mark(h) == 1; }, 4000);
    const int flag_ms =
        (int)std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - at_pass).count();
    ASSERT_GE(fading, 0);
    ASSERT_GE(flagged, 0);
    // The times are checked only by ticks that refill: with four buffers of
    // 0.65 s queued, about one tick in three. Allow that late, never early.
    EXPECT_GE(fading, AUDIO_STREAM_FADE_DELAY_MS - 50);
    EXPECT_LE(fading, AUDIO_STREAM_FADE_DELAY_MS + 1000);
    EXPECT_GE(flag_ms, AUDIO_STREAM_PAST_MARK_DELAY_MS - 50);
    EXPECT_LE(flag_ms, AUDIO_STREAM_PAST_MARK_DELAY_MS + 1000);
    EXPECT_GE(flag_ms, fading);
    // The fade ends the stream (stopped, not closed) about 2 s after it began.
    EXPECT_GE(wait_stopped(h, 3500), 0);
    EXPECT_EQ(status_of(h), 1);
}

// A stream inside a pack file reads its own bytes only, even when its
// "data" chunk claims more: the entry after it is loud noise.
TEST_F(AudioStream, StreamInsideAPackFileStopsAtItsWindow)
{
    testutil::TempDir stage;
    const std::string music_dir = stage.file("data/music");
    std::filesystem::create_directories(music_dir);
    sox_tone(music_dir + "/a_tone.wav", 22050, 1, 16, 0.5, {"sine", "440"});
    // The declared data size becomes a megabyte.
    std::string bytes = testutil::read_file(music_dir + "/a_tone.wav");
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    const uint32_t real_size = (uint8_t)bytes[data + 4] | ((uint8_t)bytes[data + 5] << 8) |
                               ((uint8_t)bytes[data + 6] << 16) | ((uint32_t)(uint8_t)bytes[data + 7] << 24);
    const uint32_t claimed = 1 << 20;
    for (int i = 0; i < 4; i++) {
        bytes[data + 4 + i] = (char)((claimed >> (8 * i)) & 0xff);
    }
    testutil::write_file(music_dir + "/a_tone.wav", bytes);
    sox_tone(music_dir + "/b_noise.wav", 22050, 1, 16, 2.0, {"whitenoise"});
    auto r = testutil::run_program(std::string(TEST_BINARY_DIR) + "/tools/bpwriter",
                                   {"-t", "1000", stage.path(), game() + "/data/music.bp"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    rescan();

    const int h = open("a_tone.wav");
    ASSERT_GE(h, 0);
    audio_stream_play(h, 1.0f, 0);
    EXPECT_GE(wait_stopped(h, 4000), 0);
    // Every sample of the tone, and nothing of the noise after it.
    EXPECT_EQ(audio_stream_samples_read(h), real_size / 2);
    const int noise = open("b_noise.wav");
    ASSERT_GE(noise, 0);
    audio_stream_play(noise, 1.0f, 0);
    EXPECT_EQ(audio_stream_samples_read(noise), 28664u / 2);
}

// The main thread opens, plays, pauses, fades and closes the same few slots
// as fast as it can while the timer thread serves them: nothing crashes, no
// slot is left half-made, and every slot ends free.
TEST_F(AudioStream, RapidChangesRaceTheTimerThread)
{
    wav("a.wav", 22050, 1, 16, 0.3);
    wav("b.wav", 44100, 2, 16, 0.8);
    adpcm("c.wav", 22050, 1, 0.5);
    ogg("d.ogg", 22050, 2, 0.6);
    rescan();
    const char *files[] = {"a.wav", "b.wav", "c.wav", "d.ogg"};
    std::mt19937 rng(1234);
    std::vector<int> open_handles;
    const auto end = clock_type::now() + std::chrono::seconds(4);
    int operations = 0;
    while (clock_type::now() < end) {
        const int op = (int)(rng() % 11);
        const int h = open_handles.empty() ? -1 : open_handles[rng() % open_handles.size()];
        switch (op) {
        case 0:
        case 1:
            if (open_handles.size() < 4) {
                const int nh = open(files[rng() % 4]);
                ASSERT_GE(nh, 0);
                open_handles.push_back(nh);
            }
            break;
        case 2:
            audio_stream_play(h, (float)(rng() % 101) / 100.0f, (int)(rng() % 2));
            break;
        case 3:
            audio_stream_pause(h);
            break;
        case 4:
            audio_stream_unpause(h);
            break;
        case 5:
            audio_stream_stop(h, (int)(rng() % 2), (int)(rng() % 2));
            break;
        case 6:
            audio_stream_set_fade_mark(h, (int)(rng() % 20000));
            break;
        case 7:
            audio_stream_set_type_volume((float)(rng() % 101) / 100.0f, ASF_EVENTMUSIC);
            break;
        case 8:
            // A fade-close: the service may free the slot at any tick.
            audio_stream_close(h, 1);
            break;
        default:
            if (h >= 0) {
                audio_stream_close(h, 0);
                open_handles.erase(std::find(open_handles.begin(), open_handles.end(), h));
            }
            break;
        }
        // Slots freed by a fade on the timer thread are forgotten.
        open_handles.erase(std::remove_if(open_handles.begin(), open_handles.end(),
                                          [](int oh) { return status_of(oh) == 0; }),
                           open_handles.end());
        operations++;
        if (rng() % 4 == 0) {
            sleep_ms((int)(rng() % 30));
        }
    }
    EXPECT_GT(operations, 200);
    for (int i = 0; i < MAX_AUDIO_STREAMS; i++) {
        with_slot(i, [](const audio_stream_slot &s) {
            // An open slot is whole; a free one holds nothing.
            if (s.status == 1) {
                EXPECT_NE(s.source, 0u);
                EXPECT_NE(s.reader, nullptr);
            } else {
                EXPECT_EQ(s.source, 0u);
                EXPECT_EQ(s.reader, nullptr);
                EXPECT_EQ(s.playing, 0);
            }
            return 0;
        });
    }
    audio_stream_close_all(0);
    for (int i = 0; i < MAX_AUDIO_STREAMS; i++) {
        EXPECT_EQ(status_of(i), 0);
    }
}

// A slot closed and opened again between two ticks is never refilled by the
// service of the stream it held before.
TEST_F(AudioStream, ReopenedSlotIsNotServedByTheOldTimer)
{
    wav("long.wav", 22050, 1, 16, 3.0);
    wav("other.wav", 22050, 1, 16, 3.0);
    rescan();
    std::mt19937 rng(77);
    for (int round = 0; round < 12; round++) {
        SCOPED_TRACE(round);
        const int h = open("long.wav");
        ASSERT_EQ(h, 0);
        audio_stream_play(h, 1.0f, 1);
        sleep_ms((int)(rng() % 260));
        audio_stream_close(h, 0);
        ASSERT_EQ(open("other.wav"), 0);
        // Primed with one buffer and not playing: nothing may read more.
        const uint primed = audio_stream_samples_read(0);
        EXPECT_EQ(primed, 28664u / 2);
        sleep_ms(300);
        EXPECT_EQ(audio_stream_samples_read(0), primed);
        EXPECT_EQ(audio_stream_is_playing(0), 0);
        audio_stream_close(0, 0);
    }
}

// What the wave output heard: a looping tone at its level, then silence once
// a fade-close ended it. Run in a child, as the output is chosen per process.
TEST(AudioStreamHeard, LoopingToneThenSilenceAfterAFadeClose)
{
    if (getenv("AUDIOSTR_WAVE_CHILD")) {
        return;
    }
    testutil::TempDir dir;
    const std::string out = dir.file("heard.wav");
    auto r = rerun_on_wave_output("AudioStreamHeardChild.*", "AUDIOSTR_WAVE_CHILD", out);
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    ASSERT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;

    const std::vector<int16_t> samples = ffmpeg_decode(out);
    const size_t frames = samples.size() / 2;
    ASSERT_GT(frames, 44100u * 3);
    // Root mean square of the left channel in 100 ms windows.
    std::vector<double> rms;
    for (size_t f = 0; f + 4410 <= frames; f += 4410) {
        double sum = 0;
        for (size_t i = f; i < f + 4410; i++) {
            sum += (double)samples[2 * i] * samples[2 * i];
        }
        rms.push_back(sqrt(sum / 4410));
    }
    // The tone (a sine of amplitude 0.5 of full scale, rms 0.354) is heard for
    // more than two of its own lengths, centred: each side carries half.
    size_t loud = 0;
    double loud_sum = 0;
    for (double v : rms) {
        if (v > 3000) {
            loud++;
            loud_sum += v;
        }
    }
    EXPECT_GE(loud, 20u);
    const double expected = 32767.0 * 0.5 * sqrt(0.5) * sqrt(0.5);
    EXPECT_NEAR(loud_sum / (double)loud, expected, expected * 0.25);
    // The end of the file is silence.
    ASSERT_GE(rms.size(), 5u);
    for (size_t i = rms.size() - 5; i < rms.size(); i++) {
        EXPECT_LT(rms[i], 50.0) << "window " << i;
    }
}

class AudioStreamHeardChild : public AudioStream {};

TEST_F(AudioStreamHeardChild, LoopThenFadeClose)
{
    if (!getenv("AUDIOSTR_WAVE_CHILD")) {
        GTEST_SKIP() << "run by AudioStreamHeard";
    }
    wav("tone.wav", 22050, 1, 16, 0.7, {"sine", "500", "vol", "0.5"});
    rescan();
    const int h = open("tone.wav");
    ASSERT_GE(h, 0);
    audio_stream_play(h, 1.0f, 1);
    sleep_ms(2500);
    EXPECT_EQ(audio_stream_is_playing(h), 1);
    audio_stream_close(h, 1);
    EXPECT_GE(wait_for([&] { return status_of(h) == 0; }, 4000), 0);
    sleep_ms(1000);
}

}  // namespace
