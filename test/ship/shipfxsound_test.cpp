// Sounds of dying and damaged ships on OpenAL's null output: the break-apart
// sound, the two alternating explosion slots of a breaking ship, and the arc
// sounds chosen by the arc's life.

#include "shipfx_death_fixture.h"

#include "cmdline/cmdline.h"
#include "gamesnd/gamesnd.h"
#include "sound/ds.h"
#include "sound/ds_internal.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"

#include "../sound/sound_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using shipfxdeath::ShipFxDeathTest;

const int SND_SPLIT_EXPLOSION = 7;
const int SND_SHIP_SPLIT = 101;
const int SND_ARC_FIRST = 139;
const int SND_ARC_LAST = 143;

// Samples of the fixture tones: 11025 Hz mono 16-bit, 22.05 bytes a ms.
const int TONE_RATE = 11025;

class ShipFxSound : public ShipFxDeathTest {
protected:
    void SetUp() override
    {
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        saved_nosound_ = Cmdline_nosound;
        Cmdline_nosound = 0;
        gamesnd_init_tables();
        // Each sound its own file, so that a channel names the sound it plays.
        fs::create_directories(world.tree().file("data/sounds"));
        tone("long.wav", 3.0);
        tone("short.wav", 0.3);
        tone("mid.wav", 0.45);
        name(SND_SPLIT_EXPLOSION, "long.wav");
        for (int n = SND_ARC_FIRST; n <= SND_ARC_LAST; n++) {
            name(n, "arc" + std::to_string(n) + ".wav");
            tone("arc" + std::to_string(n) + ".wav", 1.0);
        }
        name(SND_SHIP_SPLIT, "split.wav");
        tone("split.wav", 1.0);
        ShipFxDeathTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
    }
    void TearDown() override
    {
        snd_close();
        Loaded_sounds.clear();
        ShipFxDeathTest::TearDown();
        gamesnd_init_tables();
        Cmdline_nosound = saved_nosound_;
    }
    void tone(const std::string &file, double seconds)
    {
        sndtest::sox_tone(world.tree().file("data/sounds/" + file), TONE_RATE, 1, 16, seconds);
    }
    // Heard everywhere in the test's space.
    static void name(int n, const std::string &file)
    {
        game_sound_entry *e = &Snds[n];
        SAFE_STRCPY(e->filename, file.c_str());
        e->default_volume = 0.8f;
        e->min = 100;
        e->max = 100000;
        e->id = -1;
        e->id_sig = -1;
    }
    // Channels playing game sound n.
    static int playing(int n)
    {
        const game_sound_entry &e = Snds[n];
        int count = 0;
        for (int i = 0; i < Ds_channel_count; i++) {
            if (e.id_sig >= 0 && Ds_channels[i].snd_id == e.id_sig && ds_is_channel_playing(i)) {
                count++;
            }
        }
        return count;
    }
    // Moves the play of handle sig to ms into its sound.
    static void seek(int sig, int ms)
    {
        const int channel = ds_find_playing_channel(sig);
        ASSERT_GE(channel, 0);
        const int frame = (int)((long long)ms * TONE_RATE / 1000);
        ds_set_position(channel, (uint)(frame * 2));
    }

    int saved_nosound_ = 1;
};

// The break itself is heard once, at the ship.
TEST_F(ShipFxSound, BreakingApartPlaysTheSplitSound)
{
    const int f = make("Fx Breaker");
    EXPECT_EQ(playing(SND_SHIP_SPLIT), 0);
    ASSERT_EQ(shipfx_break_apart(o(f)), 1);
    EXPECT_EQ(playing(SND_SHIP_SPLIT), 1);
}

// Either slot may be chosen: both hold the same sound, so the outcome does
// not hang on the draw. A free slot plays at once; a sound still playing
// is joined by a new one only after 751 ms of it (the 401 ms of an ended
// one do not do); an ended one of the full-length sound is replaced.
TEST_F(ShipFxSound, ExplosionSlotsFollowTheirReplayRules)
{
    const vec3d at = {0.0f, 0.0f, 50.0f};
    const int f = make("Fx Breaker");
    const float radius = o(f)->radius;

    int slots[2] = {-1, -1};
    shipfx_split_sound(radius, &at, slots);
    const int first = slots[0] >= 0 ? slots[0] : slots[1];
    ASSERT_GE(first, 0);
    EXPECT_EQ(slots[0] >= 0 ? slots[1] : slots[0], -1);
    EXPECT_EQ(playing(SND_SPLIT_EXPLOSION), 1);

    const struct {
        int played_ms;
        bool replaced;
    } cases[] = {{0, false}, {400, false}, {500, false}, {900, true}, {2000, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.played_ms);
        snd_stop_all();
        slots[0] = slots[1] = snd_play_3d(&Snds[SND_SPLIT_EXPLOSION], &at, &r3d_eye_position);
        ASSERT_GE(slots[0], 0);
        const int old = slots[0];
        seek(old, c.played_ms);
        shipfx_split_sound(radius, &at, slots);
        // The old sound plays on either way.
        EXPECT_TRUE(snd_is_playing(old));
        if (c.replaced) {
            EXPECT_EQ(playing(SND_SPLIT_EXPLOSION), 2);
            EXPECT_TRUE(slots[0] != old || slots[1] != old);
        } else {
            EXPECT_EQ(playing(SND_SPLIT_EXPLOSION), 1);
            EXPECT_EQ(slots[0], old);
            EXPECT_EQ(slots[1], old);
        }
    }

    // An ended sound of 3 s gives its slot up at once.
    snd_stop_all();
    slots[0] = slots[1] = snd_play_3d(&Snds[SND_SPLIT_EXPLOSION], &at, &r3d_eye_position);
    const int ended = slots[0];
    snd_stop(ended);
    ASSERT_FALSE(snd_is_playing(ended));
    shipfx_split_sound(radius, &at, slots);
    EXPECT_EQ(playing(SND_SPLIT_EXPLOSION), 1);
    EXPECT_TRUE(slots[0] != ended || slots[1] != ended);
}

// An ended sound gives its slot up only when it had played 401 ms: an
// ended sound has no time left, so the length of the explosion sound
// decides. A shorter one keeps its slot, and nothing new is heard there.
TEST_F(ShipFxSound, AnEndedExplosionGivesWayAfter401Ms)
{
    const vec3d at = {0.0f, 0.0f, 50.0f};
    const int f = make("Fx Breaker");
    const struct {
        const char *file;
        bool replaced;
    } cases[] = {{"short.wav", false}, {"mid.wav", true}, {"long.wav", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        snd_stop_all();
        name(SND_SPLIT_EXPLOSION, c.file);
        int slots[2] = {-1, -1};
        slots[0] = slots[1] = snd_play_3d(&Snds[SND_SPLIT_EXPLOSION], &at, &r3d_eye_position);
        ASSERT_GE(slots[0], 0);
        const int duration = snd_get_duration(Snds[SND_SPLIT_EXPLOSION].id);
        ASSERT_EQ(duration >= 401, c.replaced) << duration;
        const int ended = slots[0];
        snd_stop(ended);
        ASSERT_FALSE(snd_is_playing(ended));
        shipfx_split_sound(o(f)->radius, &at, slots);
        if (c.replaced) {
            EXPECT_EQ(playing(SND_SPLIT_EXPLOSION), 1);
            EXPECT_TRUE(slots[0] != ended || slots[1] != ended);
        } else {
            EXPECT_EQ(playing(SND_SPLIT_EXPLOSION), 0);
            EXPECT_EQ(slots[0], ended);
            EXPECT_EQ(slots[1], ended);
        }
    }
}

// A breaking ship stepped on the game clock: its explosions are heard
// through the two slots, which always hold sounds of the explosion row.
TEST_F(ShipFxSound, ABreakingShipsExplosionsAreHeard)
{
    const int f = make("Fx Breaker");
    ASSERT_EQ(shipfx_break_apart(o(f)), 1);
    split_ship *sp = split_of(f);
    ASSERT_NE(sp, nullptr);
    int heard = 0;
    for (int i = 0; i < 40 && heard == 0; i++) {
        advance_ms(100);
        shipfx_split_frame(s(f), 0.1f);
        heard = playing(SND_SPLIT_EXPLOSION);
    }
    EXPECT_GE(heard, 1);
    int held = 0;
    for (int h : sp->sound_handles) {
        held += h >= 0 ? 1 : 0;
    }
    EXPECT_GE(held, 1);
}

// Arc sounds by seeded draws: the row follows the arc's life (139 below
// 101 ms, 140 below 251, 141 below 501, 142 below 751, else 143); with both
// slots free one arc is silent and two arcs give one or two sounds; with
// both slots busy nothing is stored but two sounds are started. An arc
// sound plays once at a time, so a second start of the row takes the place
// of the first: starts are counted by the plays the device began.
TEST_F(ShipFxSound, ArcSoundsFollowTheArcsLife)
{
    const int f = make("Fx Fighter");
    ship *sp = s(f);
    sp->emp_intensity = 0.5f;
    auto row_of = [](int life) {
        return life < 101 ? 139 : life < 251 ? 140 : life < 501 ? 141 : life < 751 ? 142 : 143;
    };
    auto sounds = [] {
        std::map<int, int> out;
        for (int n = SND_ARC_FIRST; n <= SND_ARC_LAST; n++) {
            if (playing(n)) {
                out[n] = playing(n);
            }
        }
        return out;
    };
    std::set<int> rows_heard;
    std::set<int> silent_single;
    std::set<int> starts_seen;
    for (unsigned seed = 1; seed <= 60; seed++) {
        SCOPED_TRACE(seed);
        snd_stop_all();
        srand(seed);
        sp->arc_end_stamp[0] = 0;
        sp->arc_end_stamp[1] = 0;
        sp->next_arc_stamp = timestamp(0);
        const int plays_before = Ds_channel_signature_counter;
        shipfx_arcs_frame(sp);
        const int started = Ds_channel_signature_counter - plays_before;
        ASSERT_NE(sp->arc_end_stamp[0], 0);
        const int life = timestamp_until(sp->arc_end_stamp[0]);
        const std::map<int, int> heard = sounds();
        if (sp->arc_end_stamp[1] == 0) {
            // One arc: silent.
            EXPECT_TRUE(heard.empty());
            EXPECT_EQ(started, 0);
            silent_single.insert(seed);
            continue;
        }
        // Two arcs: one or two sounds of the row of their life.
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard.begin()->first, row_of(life));
        EXPECT_EQ(heard.begin()->second, 1);
        EXPECT_GE(started, 1);
        EXPECT_LE(started, 2);
        starts_seen.insert(started);
        rows_heard.insert(heard.begin()->first);
    }
    EXPECT_FALSE(silent_single.empty());
    EXPECT_EQ(starts_seen, (std::set<int>{1, 2}));
    // A fighter's arcs live 101 to about 1000 ms: every row but the shortest.
    EXPECT_EQ(rows_heard, (std::set<int>{140, 141, 142, 143}));

    // Both slots busy: no arc stored, two sounds of one row started.
    snd_stop_all();
    const int far_end = timestamp(100000);
    sp->arc_end_stamp[0] = far_end;
    sp->arc_end_stamp[1] = far_end;
    sp->next_arc_stamp = timestamp(0);
    const int plays_before = Ds_channel_signature_counter;
    shipfx_arcs_frame(sp);
    EXPECT_EQ(Ds_channel_signature_counter - plays_before, 2);
    EXPECT_EQ(sp->arc_end_stamp[0], far_end);
    EXPECT_EQ(sp->arc_end_stamp[1], far_end);
    const std::map<int, int> heard = sounds();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard.begin()->second, 1);
}

}  // namespace
