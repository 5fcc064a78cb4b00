// Beam sounds on OpenAL's null output: the warm-up sound, the loop that
// starts with the firing (with the start-of-firing sound) and stays at the
// point of the beam nearest the view, pause and resume (also by the screens
// that come up over a mission), and the warm-down.
#include "weapon/beam_fixture.h"

#include "controlconfig/hotkeyscreen.h"
#include "gamesnd/gamesnd.h"
#include "missionui/missionpause.h"
#include "render/3d.h"
#include "sound/ds.h"
#include "sound/ds_internal.h"
#include "sound/sound.h"
#include "species_defs/species_defs.h"
#include "support/test_util.h"

#include <AL/al.h>

#include <filesystem>
#include <string>
#include <vector>

using beamtest::BeamTest;

namespace {

// Game sounds used: 1 warm-up, 2 loop, 3 warm-down, 124 start of firing;
// every other row plays the loop's file.
const int WARMUP_SND = 1;
const int LOOP_SND = 2;
const int WARMDOWN_SND = 3;
const int START_FIRING_SND = 124;

std::string sound_table()
{
    std::string t = "#Game Sounds Start\n";
    for (int i = 0; i < 130; i++) {
        const char *file = i == START_FIRING_SND ? "start.wav" : (i == WARMDOWN_SND ? "down.wav" : "hum.wav");
        t += "$Name: " + std::to_string(i) + " " + file + ", 0, 0.80, 1, 20, 800\n";
    }
    t += "#Game Sounds End\n#Interface Sounds Start\n#Interface Sounds End\n#Flyby Sounds Start\n#Flyby Sounds End\n";
    return t;
}

class BeamSoundTest : public BeamTest {
protected:
    void SetUp() override
    {
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        world.table("sounds.tbl", sound_table());
        const std::string dir = world.tree().file("data/sounds");
        std::filesystem::create_directories(dir);
        for (const char *name : {"hum.wav", "start.wav", "down.wav"}) {
            auto r = testutil::run_program("/usr/bin/sox", {"-n", "-r", "22050", "-c", "1", "-b", "16", "-e",
                                                            "signed-integer", dir + "/" + name, "synth", "2",
                                                            "sine", "220"});
            ASSERT_EQ(r.exit_status, 0) << r.err;
        }
        BeamTest::SetUp();
        // No flyby rows: the species are set aside while the table is read.
        const std::vector<species_info> species = Species;
        Species.clear();
        gamesnd_parse_soundstbl();
        Species = species;
        ASSERT_GT(Num_game_sounds, START_FIRING_SND);
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
        beam_params &bp = Weapon_classes[cls("Aim Beam")].beam;
        bp.warmup_snd = WARMUP_SND;
        bp.beam_snd = LOOP_SND;
        bp.warmdown_snd = WARMDOWN_SND;
        matrix_set_identity(&r3d_view_matrix);
    }
    void TearDown() override
    {
        beam_level_init();
        snd_close();
        gamesnd_close();
        r3d_view_position = vmd_zero_vector;
        BeamTest::TearDown();
    }

public:
    static float gain_of(int sig)
    {
        const int channel = ds_find_playing_channel(sig);
        if (channel < 0) {
            return -1.0f;
        }
        float gain = -1.0f;
        alGetSourcef(Ds_channels[channel].source_id, AL_GAIN, &gain);
        return gain;
    }
    // The gain the loop should have when placed at pos.
    static float expected_gain(const vec3d &pos)
    {
        float vol = 0.0f, pan = 0.0f;
        snd_get_3d_volume_and_pan(&Snds[LOOP_SND], &pos, &vol, &pan, 0.0f);
        return ds_get_gain(ds_volume_level(vol * Master_sound_volume));
    }
};

TEST_F(BeamSoundTest, TheLoopStartsWithTheFiringFollowsTheViewAndStopsAtTheWarmDown)
{
    make_pair();
    // Beside the middle of the beam, which runs up from the turret at
    // (0, 23, 60) to the fighter at (0, 500, 60).
    r3d_view_position = {300.0f, 250.0f, 60.0f};
    const int objnum = fire("Aim Beam", fighter);  // warm-up 500 ms, life 1 s, warm-down 300 ms
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    EXPECT_GE(Snds[WARMUP_SND].id, 0);  // the warm-up sound was played
    EXPECT_EQ(Snds[START_FIRING_SND].id, -1);
    world.step(40, 0.01f);
    EXPECT_EQ(b->loop_sound, -1);

    world.step(15, 0.01f);
    ASSERT_EQ(b->warmup_end, -1);
    ASSERT_NE(b->loop_sound, -1);
    EXPECT_EQ(snd_is_playing(b->loop_sound), 1);
    EXPECT_GE(Snds[START_FIRING_SND].id, 0);  // played once with the start of the firing

    // The loop sits at the point of the beam nearest the view, not at the gun.
    world.step(1, 0.01f);
    vec3d nearest = {0.0f, 250.0f, 60.0f};
    EXPECT_NEAR(gain_of(b->loop_sound), expected_gain(nearest), 1e-4f);
    EXPECT_GT(gain_of(b->loop_sound), expected_gain(b->start_pos) + 1e-3f);
    // Below the gun the nearest point is the start.
    r3d_view_position = {0.0f, -400.0f, 60.0f};
    world.step(1, 0.01f);
    EXPECT_NEAR(gain_of(b->loop_sound), expected_gain(b->start_pos), 1e-4f);

    // Paused: silent; resumed: back at its nearest point.
    const int loop = b->loop_sound;
    beam_pause_sounds();
    EXPECT_EQ(gain_of(loop), 0.0f);
    EXPECT_EQ(snd_is_playing(loop), 1);
    r3d_view_position = {300.0f, 250.0f, 60.0f};
    beam_unpause_sounds();
    EXPECT_NEAR(gain_of(loop), expected_gain(nearest), 1e-4f);

    // The warm-down stops the loop and plays its own sound.
    EXPECT_EQ(Snds[WARMDOWN_SND].id, -1);
    for (int i = 0; i < 200 && b->warmdown_end == -1; i++) {
        world.step(1, 0.01f);
    }
    ASSERT_NE(b->warmdown_end, -1);
    EXPECT_EQ(b->loop_sound, -1);
    EXPECT_EQ(snd_is_playing(loop), 0);
    EXPECT_GE(Snds[WARMDOWN_SND].id, 0);
}

// The screens that come up over a mission silence a firing beam's loop for
// as long as they are up and give it back its volume when they close: the
// pause screen in either kind of pause, and the hotkey assignment screen.
TEST_F(BeamSoundTest, ThePauseAndHotkeyScreensSilenceTheLoopUntilTheyClose)
{
    make_pair();
    r3d_view_position = {300.0f, 250.0f, 60.0f};
    const int objnum = fire("Aim Beam", fighter);
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    world.step(56, 0.01f);
    const int loop = b->loop_sound;
    ASSERT_NE(loop, -1);
    const float heard = gain_of(loop);
    ASSERT_GT(heard, 0.0f);
    struct Screen {
        const char *what;
        void (*open)();
        void (*close)();
    };
    const Screen screens[] = {
        {"pause", [] { pause_set_paused(PAUSE_TYPE_NORMAL); pause_init(); }, pause_close},
        {"viewer pause", [] { pause_set_paused(PAUSE_TYPE_VIEWER); pause_init(); }, pause_close},
        {"hotkeys", hotkey_screen_init, hotkey_screen_close},
    };
    for (const Screen &screen : screens) {
        SCOPED_TRACE(screen.what);
        screen.open();
        EXPECT_EQ(gain_of(loop), 0.0f);
        EXPECT_EQ(snd_is_playing(loop), 1);
        screen.close();
        EXPECT_NEAR(gain_of(loop), heard, 1e-4f);
    }
    pause_set_paused(PAUSE_TYPE_NORMAL);
}

TEST_F(BeamSoundTest, AReleasedBeamStopsItsLoop)
{
    make_pair();
    r3d_view_position = {100.0f, 250.0f, 60.0f};
    const int objnum = fire("Aim Beam", fighter);
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    world.step(55, 0.01f);
    const int loop = b->loop_sound;
    ASSERT_NE(loop, -1);
    EXPECT_EQ(snd_is_playing(loop), 1);
    // The turret is destroyed while firing: released at once, loop silent,
    // no warm-down.
    turret->current_hits = 0.0f;
    world.step(1, 0.01f);
    EXPECT_EQ(b->objnum, -1);
    EXPECT_EQ(b->loop_sound, -1);
    EXPECT_EQ(snd_is_playing(loop), 0);
    EXPECT_EQ(Snds[WARMDOWN_SND].id, -1);
}

}  // namespace
