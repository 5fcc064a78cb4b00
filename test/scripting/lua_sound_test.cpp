// The Sound library from script text, on OpenAL's null output with a table
// of tones: game sounds by file stem with their clamps, interface sounds by
// whole file name.

#include "scripting/lua.h"
#include "scripting/lua_test_util.h"

#include "../bmpman/bm_test_util.h"
#include "gamesnd/gamesnd.h"
#include "sound/ds.h"
#include "sound/ds_internal.h"
#include "sound/sound.h"
#include "support/played_sounds.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using luatest::State;

namespace {

// What a channel was started with.
struct channel_state {
    int vol = 0;
    int priority = 0;
    // Read back from the OpenAL source itself as the x of its position, while the other fields
    // come from the engine's own channel record.
    float pan_x = 0.0f;
    bool voice = false;
};

// Each test gets a fresh game tree of tones and its own Lua state. The state s is a member, so it
// is built before SetUp runs and therefore before tree_.start().
class LuaSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        testutil::write_tone_sounds(tree_.game());
        tree_.start();
        sounds_ = std::make_unique<testutil::PlayedSounds>();
        ASSERT_TRUE(sounds_->ok());
    }
    void TearDown() override
    {
        // Channels are stopped while the recorder of plays still exists; sounds_ is released only
        // afterwards.
        snd_stop_all();
        sounds_.reset();
    }

    // The channel of the newest play.
    channel_state newest()
    {
        // Takes the channel with the highest sig among those that own an OpenAL source, which
        // relies on later plays getting higher numbers. With no such channel the defaults come
        // back: volume 0, priority 0, pan 0.
        channel_state out;
        int best = -1;
        for (int i = 0; i < Ds_channel_count; i++) {
            const ds_channel &c = Ds_channels[i];
            if (c.sig > best && c.source_id) {
                best = c.sig;
                out.vol = c.vol;
                out.priority = c.priority;
                out.voice = c.is_voice_msg != 0;
                ALfloat x = 0, y = 0, z = 0;
                alGetSource3f(c.source_id, AL_POSITION, &x, &y, &z);
                out.pan_x = x;
            }
        }
        return out;
    }

    bmtest::GameTree tree_;
    std::unique_ptr<testutil::PlayedSounds> sounds_;
    State s;
};

}  // namespace

TEST_F(LuaSound, GameSoundsByFileStem)
{
    using testutil::PlayedSounds;
    // Case and the extension do not matter, but the stem has to match as a whole: 'g50' must give
    // row 50 and not stop at g5.
    const struct {
        const char *chunk;
        const char *result;
        int played;  // game sound row, -1 none
    } cases[] = {
        {"sd.playGameSound('g5')", "true", 5},
        {"sd.playGameSound('G7')", "true", 7},
        {"sd.playGameSound('g9.ogg')", "true", 9},
        // A longer name is not the shorter file's.
        {"sd.playGameSound('g50')", "true", 50},
        {"sd.playGameSound('g1234')", "false", -1},
        {"sd.playGameSound('')", "false", -1},
        {"sd.playGameSound('i3')", "false", -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(s.eval(c.chunk), c.result) << c.chunk;
        // One play at most is expected per case although nothing is cleared here, so started() has
        // to report just what began since its previous call.
        const std::vector<std::string> expected =
            c.played < 0 ? std::vector<std::string>{} : std::vector<std::string>{PlayedSounds::game_file(c.played)};
        EXPECT_EQ(sounds_->started(), expected) << c.chunk;
        snd_stop_all();
    }
}

// Pan is held to -1..1 and the percentage becomes a factor, so -7.5 and 40 give -1.0 and 0.4. A
// priority outside its range is not moved to the nearest end but falls back to 0, as 7 and -1
// show.
TEST_F(LuaSound, GameSoundArgumentsAreClampedAsAPlayOfTheSameValues)
{
    // Each script play is started as the direct play of the clamped values.
    const struct {
        const char *chunk;
        float pan, volume;
        int priority;
        bool voice;
    } cases[] = {
        {"sd.playGameSound('g4')", 0.0f, 1.0f, 0, false},
        {"sd.playGameSound('g4', 3.0)", 1.0f, 1.0f, 0, false},
        {"sd.playGameSound('g4', -7.5, 40)", -1.0f, 0.4f, 0, false},
        {"sd.playGameSound('g4', 0.25, 250)", 0.25f, 1.0f, 0, false},
        {"sd.playGameSound('g4', 0, 100, 7)", 0.0f, 1.0f, 0, false},
        {"sd.playGameSound('g4', 0, 100, -1)", 0.0f, 1.0f, 0, false},
        {"sd.playGameSound('g4', 0, 100, 2)", 0.0f, 1.0f, 2, false},
        {"sd.playGameSound('g4', 0, 60, 3, true)", 0.0f, 0.6f, 3, true},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(s.eval(c.chunk), "true") << c.chunk;
        const channel_state script = newest();
        // Without this stop the script's channel would still be there when the direct play is
        // measured.
        snd_stop_all();
        // Snds[4] is the row that 'g4' names, so the two plays can differ only through their
        // arguments.
        ASSERT_GE(snd_play(&Snds[4], c.pan, c.volume, c.priority, c.voice), 0) << c.chunk;
        const channel_state direct = newest();
        snd_stop_all();
        EXPECT_EQ(script.vol, direct.vol) << c.chunk;
        EXPECT_EQ(script.priority, direct.priority) << c.chunk;
        EXPECT_FLOAT_EQ(script.pan_x, direct.pan_x) << c.chunk;
        EXPECT_EQ(script.voice, direct.voice) << c.chunk;
    }
    // Fully right really is to the right.
    s.eval("sd.playGameSound('g4', 3.0)");
    // The comparisons above would also pass if both paths ignored or mirrored the pan; this pins
    // its sign.
    EXPECT_GT(newest().pan_x, 0.0f);
}

TEST_F(LuaSound, VolumeZeroPlaysNothing)
{
    // The volume of -20 is held at 0, and a play at zero volume reports false.
    EXPECT_EQ(s.eval("sd.playGameSound('g4', 0, -20)"), "false");
    EXPECT_TRUE(sounds_->started().empty());
}

TEST_F(LuaSound, InterfaceSoundsByWholeFileName)
{
    using testutil::PlayedSounds;
    const struct {
        const char *chunk;
        const char *result;
        int played;
    } cases[] = {
        {"sd.playInterfaceSound('i3.wav')", "true", 3},
        {"sd.playInterfaceSound('I12.WAV')", "true", 12},
        // Without the extension it is not found.
        {"sd.playInterfaceSound('i3')", "false", -1},
        {"sd.playInterfaceSound('g3.wav')", "false", -1},
        {"sd.playInterfaceSound('')", "false", -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(s.eval(c.chunk), c.result) << c.chunk;
        const std::vector<std::string> expected = c.played < 0
                                                      ? std::vector<std::string>{}
                                                      : std::vector<std::string>{PlayedSounds::interface_file(c.played)};
        EXPECT_EQ(sounds_->started(), expected) << c.chunk;
    }
    // Found is true even when the sound layer plays nothing.
    const int enabled = Sound_enabled;
    // The switch is a global shared with other tests, so its old value is put back after the call.
    Sound_enabled = 0;
    EXPECT_EQ(s.eval("sd.playInterfaceSound('i3.wav')"), "true");
    Sound_enabled = enabled;
}
