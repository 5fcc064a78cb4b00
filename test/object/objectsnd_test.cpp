// Object-linked sounds on the real sound layer over OpenAL's null output:
// attaching limits, the paced update, range, volume, pan and Doppler values
// as the device holds them, the voice limit, fly-bys and the console
// commands.

#include "object/objectsnd.h"

#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "gamesnd/gamesnd.h"
#include "object/object_internal.h"
#include "render/3d.h"
#include "sound/ds.h"
#include "sound/ds_internal.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "species_defs/species_defs.h"
#include "support/object_world.h"
#include "support/test_util.h"
#include "io/timer_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

uint32_t Fake_ms = 0;

uint32_t fake_ms()
{
    return Fake_ms;
}

std::string console_output()
{
    std::string out;
    for (int r = 0; r <= Console_text_row; r++) {
        out += Console_text[r];
        if (r < Console_text_row) {
            out += "\n";
        }
    }
    return out;
}

// Game sounds used here, each naming a file of its own: the device plays at
// most three instances of one loaded sound at this priority.
#define SND_ENGINE 1  // volume 1, heard from 100 to 1000
#define SND_EDGE 2    // volume 1, full up to 1000 and no farther
#define SND_QUIET 3   // volume 0.5, heard from 100 to 1000
#define SND_ENGINE_2 4  // 4 .. 9: like SND_ENGINE
#define NUM_TEST_SOUNDS 10

// The device's channel of a playing sound, or -1.
int channel_of(int handle)
{
    return handle < 0 ? -1 : ds_find_playing_channel(handle);
}

bool playing(int handle)
{
    return handle >= 0 && snd_is_playing(handle);
}

// The gain the device holds for a playing sound.
float heard_gain(int handle)
{
    const int ch = channel_of(handle);
    if (ch < 0) {
        return -1.0f;
    }
    ALfloat gain = -1.0f;
    alGetSourcef(Ds_channels[ch].source_id, AL_GAIN, &gain);
    return gain;
}

// The gain the device gives a volume.
float gain_of(float volume)
{
    return ds_get_gain(ds_volume_level(volume * Master_sound_volume));
}

// The side position of a playing sound's source: its pan.
float heard_pan(int handle)
{
    const int ch = channel_of(handle);
    if (ch < 0) {
        return -2.0f;
    }
    ALfloat x = 0.0f, y = 0.0f, z = 0.0f;
    alGetSource3f(Ds_channels[ch].source_id, AL_POSITION, &x, &y, &z);
    return x;
}

// Plays the device started so far.
int plays_started()
{
    return Ds_channel_signature_counter;
}

// Whether the latest play the device started is of entry.
bool last_play_was(const game_sound_entry &entry)
{
    if (entry.id < 0 || entry.id >= (int)Loaded_sounds.size()) {
        return false;
    }
    for (int i = 0; i < Ds_channel_count; i++) {
        if (Ds_channels[i].sig == Ds_channel_signature_counter - 1) {
            return Ds_channels[i].snd_id == Loaded_sounds[entry.id].sig;
        }
    }
    return false;
}

class ObjectSounds : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        Cmdline_nosound = 0;
        const std::string sounds = game_.file("game/data/sounds");
        std::filesystem::create_directories(sounds);
        auto r = testutil::run_program("/usr/bin/sox", {"-n", "-r", "11025", "-c", "1", "-b", "8", "-e",
                                                         "unsigned-integer", sounds + "/tone.wav", "synth", "0.5",
                                                         "sine", "440"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        for (int n = 1; n < NUM_TEST_SOUNDS; n++) {
            std::filesystem::copy_file(sounds + "/tone.wav", sounds + "/tone" + std::to_string(n) + ".wav");
        }
        std::filesystem::copy_file(sounds + "/tone.wav", sounds + "/flyf.wav");
        std::filesystem::copy_file(sounds + "/tone.wav", sounds + "/flyb.wav");
        cfile_exit();
        ASSERT_EQ(cfile_init(game_.file("game/zorevoze").c_str()), 0);
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);

        timer_init();
        Fake_ms = 1000;
        timer_set_ms_source(fake_ms);
        r3d_view_position = vmd_zero_vector;
        r3d_view_matrix = vmd_identity_matrix;

        for (int i = 0; i < NUM_TEST_SOUNDS; i++) {
            saved_snds[i] = Snds[i];
        }
        set_sound(SND_ENGINE, 1.0f, 100, 1000);
        set_sound(SND_EDGE, 1.0f, 1000, 1000);
        set_sound(SND_QUIET, 0.5f, 100, 1000);
        for (int n = SND_ENGINE_2; n < NUM_TEST_SOUNDS; n++) {
            set_sound(n, 1.0f, 100, 1000);
        }

        Obj_snd_enabled = 1;
        Doppler_enabled = 1;
        obj_snd_level_init();

        // The player sits at the origin in ship 0; fighters use class 1.
        player_obj = &obj_array[make_ship(0)];
        used_ships_.push_back(0);
        Ship_classes[1].flags = SCF_FIGHTER;
        Ship_classes[2].flags = SCF_CAPITAL;
        Ship_classes[3].flags = SCF_BOMBER;
        Species.clear();
        Species.resize(1);
        set_entry(Species[0].snd_flyby_fighter, "flyf.wav", 0.25f, 0, 100000);
        set_entry(Species[0].snd_flyby_bomber, "flyb.wav", 0.75f, 0, 100000);
        Obj_snd_last_update = 0;
    }
    void TearDown() override
    {
        obj_snd_level_close();
        snd_close();
        Loaded_sounds.clear();
        cfile_exit();
        timer_set_ms_source(nullptr);
        for (int i = 0; i < NUM_TEST_SOUNDS; i++) {
            Snds[i] = saved_snds[i];
        }
        Species.clear();
        Obj_snd_enabled = 1;
        Doppler_enabled = 1;
        // The ship records made here are free again: later tests look ships
        // up by name.
        for (int shipnum : used_ships_) {
            Ships[shipnum] = ship();
            Ships[shipnum].objnum = -1;
        }
        ObjectWorld::TearDown();
    }

    static void set_entry(game_sound_entry &e, const std::string &file, float volume, int min, int max)
    {
        e = game_sound_entry();
        SAFE_STRCPY(e.filename, file.c_str());
        e.default_volume = volume;
        e.min = min;
        e.max = max;
        e.id = -1;
        e.id_sig = -1;
    }

    static void set_sound(int n, float volume, int min, int max)
    {
        set_entry(Snds[n], "tone" + std::to_string(n) + ".wav", volume, min, max);
    }

    // A fighter (class 1) at (x, y, z), engines audible, at its top speed.
    int fighter(int shipnum, float x, float y, float z, int ship_class = 1)
    {
        const int objnum = make_ship(shipnum);
        used_ships_.push_back(shipnum);
        Ships[shipnum].ship_class = ship_class;
        Ships[shipnum].flags = SHIP_ENGINES_ON;
        snprintf(Ships[shipnum].ship_name, sizeof(Ships[shipnum].ship_name), "Alpha %d", shipnum);
        object *obj = &obj_array[objnum];
        obj->pos = vec3d{x, y, z};
        obj->phys_info.max_vel = vec3d{0.0f, 0.0f, 100.0f};
        obj->phys_info.fspeed = 100.0f;
        return objnum;
    }

    // One update pass, 101 ms after the last.
    static void pass()
    {
        Fake_ms += 101;
        obj_snd_do_frame();
    }

    static int handle_of(int objnum, int slot)
    {
        return Obj_snd_records[obj_array[objnum].objsnd_num[slot]].instance;
    }

    static const obj_snd &record_of(int objnum, int slot)
    {
        return Obj_snd_records[obj_array[objnum].objsnd_num[slot]];
    }

    testutil::TempDir game_;
    testutil::ScopedHome home_;
    game_sound_entry saved_snds[NUM_TEST_SOUNDS];
    std::vector<int> used_ships_;
};

}  // namespace

TEST_F(ObjectSounds, AttachingHasLimits)
{
    const int ship = fighter(1, 0, 0, 50);
    for (int i = 0; i < MAX_OBJECT_SOUNDS; i++) {
        EXPECT_EQ(obj_snd_assign(ship, SND_ENGINE, nullptr, 0), i);
    }
    // The 33rd on one object.
    EXPECT_EQ(obj_snd_assign(ship, SND_ENGINE, nullptr, 0), -1);

    // Seven more objects fill the 256 records; the 257th is refused and its
    // slot stays empty.
    for (int n = 2; n <= 8; n++) {
        const int other = fighter(n, 0, 0, 50);
        for (int i = 0; i < MAX_OBJECT_SOUNDS; i++) {
            ASSERT_EQ(obj_snd_assign(other, SND_ENGINE, nullptr, 0), i);
        }
    }
    const int ninth = fighter(9, 0, 0, 50);
    EXPECT_EQ(obj_snd_assign(ninth, SND_ENGINE, nullptr, 0), -1);
    EXPECT_EQ(obj_array[ninth].objsnd_num[0], -1);

    // Attaching plays nothing.
    EXPECT_EQ(handle_of(ship, 0), -1);
    EXPECT_EQ(Obj_snd_playing, 0);
}

TEST_F(ObjectSounds, RefusedAttachments)
{
    const int ship = fighter(1, 0, 0, 50);
    EXPECT_EQ(obj_snd_assign(ship, -1, nullptr, 0), -1);
    EXPECT_EQ(obj_snd_assign(ship, Num_game_sounds, nullptr, 0), -1);
    EXPECT_EQ(obj_snd_assign(-1, SND_ENGINE, nullptr, 0), -1);
    EXPECT_EQ(obj_array[ship].objsnd_num[0], -1);
    Obj_snd_enabled = 0;
    EXPECT_EQ(obj_snd_assign(ship, SND_ENGINE, nullptr, 0), -1);
    EXPECT_EQ(Obj_snd_list.next, &Obj_snd_list);
}

TEST_F(ObjectSounds, UpdateRunsAtMostEvery100ms)
{
    const int ship = fighter(1, 0, 0, 50);
    obj_snd_assign(ship, SND_ENGINE, nullptr, 0);

    Fake_ms = 100;  // 100 ms after the start of the level's clock
    obj_snd_do_frame();
    EXPECT_EQ(handle_of(ship, 0), -1);

    Fake_ms = 101;
    obj_snd_do_frame();
    const int handle = handle_of(ship, 0);
    EXPECT_TRUE(playing(handle));
    EXPECT_EQ(Obj_snd_playing, 1);
    EXPECT_FLOAT_EQ(record_of(ship, 0).vol, 1.0f);

    // 100 ms later the pass does not run again (the ship moved off to the
    // side but the sound stays where it was); 101 ms later it does.
    obj_array[ship].pos = vec3d{550.0f, 0.0f, 0.0f};
    Fake_ms = 201;
    obj_snd_do_frame();
    EXPECT_FLOAT_EQ(record_of(ship, 0).vol, 1.0f);
    EXPECT_NEAR(heard_pan(handle), 0.0f, 1e-3f);
    Fake_ms = 202;
    obj_snd_do_frame();
    EXPECT_NEAR(record_of(ship, 0).vol, 0.5f, 1e-5f);
    EXPECT_NEAR(heard_pan(handle), 1.0f, 1e-3f);
    EXPECT_EQ(handle_of(ship, 0), handle);
}

TEST_F(ObjectSounds, StartsInRangeStopsBeyondAndStartsAgain)
{
    const int ship = fighter(1, 0, 0, 1000);
    obj_snd_assign(ship, SND_EDGE, nullptr, 0);

    // Exactly at the maximum distance it does not start.
    pass();
    EXPECT_EQ(handle_of(ship, 0), -1);
    EXPECT_EQ(Obj_snd_playing, 0);

    obj_array[ship].pos.z = 999.0f;
    pass();
    const int handle = handle_of(ship, 0);
    ASSERT_TRUE(playing(handle));
    EXPECT_EQ(Ds_channels[channel_of(handle)].looping, 1);
    EXPECT_EQ(Obj_snd_playing, 1);
    // The start is followed in the same pass by the update of the playing
    // sound: volume and pan.
    EXPECT_FLOAT_EQ(heard_gain(handle), gain_of(1.0f));
    EXPECT_NEAR(heard_pan(handle), 0.0f, 1e-3f);

    // Playing at exactly the maximum: it keeps playing.
    obj_array[ship].pos.z = 1000.0f;
    pass();
    EXPECT_EQ(handle_of(ship, 0), handle);

    // Beyond: it stops and the record stays attached.
    obj_array[ship].pos.z = 1001.0f;
    pass();
    EXPECT_FALSE(playing(handle));
    EXPECT_EQ(handle_of(ship, 0), -1);
    EXPECT_EQ(Obj_snd_playing, 0);
    EXPECT_NE(obj_array[ship].objsnd_num[0], -1);

    obj_array[ship].pos.z = 10.0f;
    pass();
    EXPECT_TRUE(playing(handle_of(ship, 0)));
    EXPECT_NE(handle_of(ship, 0), handle);
}

TEST_F(ObjectSounds, TooQuietSoundsDoNotStart)
{
    // Volume 1 - (d - 100) / 900: 0.1 at 910.
    const int far_ship = fighter(1, 0, 0, 911);
    const int near_ship = fighter(2, 0, 0, 900);
    obj_snd_assign(far_ship, SND_ENGINE, nullptr, 0);
    obj_snd_assign(near_ship, SND_ENGINE, nullptr, 0);
    pass();
    EXPECT_EQ(handle_of(far_ship, 0), -1);
    EXPECT_TRUE(playing(handle_of(near_ship, 0)));
}

TEST_F(ObjectSounds, VolumeScaleFollowsTheForwardSpeed)
{
    struct speed_case {
        int ship_class;
        float top_speed;
        float speed;
        float scale;
    };
    const speed_case cases[] = {
        {1, 100.0f, 100.0f, 1.0f},  {1, 100.0f, 50.0f, 1.0f},  {1, 100.0f, 25.0f, 0.75f},
        {1, 100.0f, 0.0f, 0.5f},    {1, 0.0f, 80.0f, 0.5f},    {2, 100.0f, 0.0f, 1.0f},
    };
    int shipnum = 1;
    for (const speed_case &c : cases) {
        SCOPED_TRACE(shipnum);
        const int ship = fighter(shipnum, 0, 0, 50, c.ship_class);
        obj_array[ship].phys_info.max_vel.z = c.top_speed;
        obj_array[ship].phys_info.fspeed = c.speed;
        obj_snd_assign(ship, SND_ENGINE, nullptr, 0);
        pass();
        const int handle = handle_of(ship, 0);
        ASSERT_TRUE(playing(handle));
        // Full volume at 50 units: what is heard is the scale.
        EXPECT_FLOAT_EQ(heard_gain(handle), gain_of(c.scale));
        obj_snd_delete(ship);
        EXPECT_FALSE(playing(handle));
        shipnum++;
    }
}

TEST_F(ObjectSounds, VolumeAndPanFollowThePosition)
{
    const int right = fighter(1, 300, 0, 0);
    const int left = fighter(2, -550, 0, 0);
    obj_snd_assign(right, SND_ENGINE, nullptr, 0);
    obj_snd_assign(left, SND_QUIET, nullptr, 0);
    pass();
    const int h_right = handle_of(right, 0);
    const int h_left = handle_of(left, 0);
    const obj_snd &rec = record_of(right, 0);
    EXPECT_NEAR(rec.vol, 1.0f - 200.0f / 900.0f, 1e-5f);
    EXPECT_FLOAT_EQ(rec.pan, 1.0f);
    EXPECT_FLOAT_EQ(heard_gain(h_right), gain_of(rec.vol));
    EXPECT_NEAR(heard_pan(h_right), 1.0f, 1e-3f);
    // Half the default volume, falling half way: 0.25; to the left.
    EXPECT_NEAR(record_of(left, 0).vol, 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(heard_gain(h_left), gain_of(record_of(left, 0).vol));
    EXPECT_NEAR(heard_pan(h_left), -1.0f, 1e-3f);

    // Quieted engines: silent but still playing, and no further update of
    // the pan as the ship moves across.
    Ships[1].flags &= ~SHIP_ENGINES_ON;
    obj_array[right].pos = vec3d{-300.0f, 0.0f, 0.0f};
    pass();
    EXPECT_TRUE(playing(h_right));
    EXPECT_FLOAT_EQ(heard_gain(h_right), gain_of(0.0f));
    EXPECT_NEAR(heard_pan(h_right), 1.0f, 1e-3f);
}

TEST_F(ObjectSounds, OffsetTurnsWithTheOwnerAndSurfaceDistanceSubtractsTheRadius)
{
    const int ship = fighter(1, 0, 0, 1050);
    object *obj = &obj_array[ship];
    obj->radius = 100.0f;
    // Facing +x: an offset 10 ahead lies 10 along +x.
    obj->orient = matrix{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
    const vec3d ahead = {0.0f, 0.0f, 10.0f};
    obj_snd_assign(ship, SND_EDGE, &ahead, 0);
    obj_snd_assign(ship, SND_EDGE, &ahead, 1);
    pass();
    // Only the surface sound is in range (1050 - 100).
    EXPECT_EQ(handle_of(ship, 0), -1);
    ASSERT_TRUE(playing(handle_of(ship, 1)));
    // It sounds from (10, 0, 1050): a little to the right.
    const float pan = 10.0f / sqrtf(10.0f * 10.0f + 1050.0f * 1050.0f);
    EXPECT_NEAR(record_of(ship, 1).pan, pan, 1e-5f);
    // Full volume: within 1000 of the surface.
    EXPECT_FLOAT_EQ(record_of(ship, 1).vol, 1.0f);
}

TEST_F(ObjectSounds, DopplerValues)
{
    const vec3d listener = {0.0f, 0.0f, 0.0f};
    const vec3d source = {0.0f, 0.0f, 500.0f};
    struct doppler_case {
        const char *what;
        vec3d source_vel;
        vec3d listener_vel;
        int freq;
    };
    const doppler_case cases[] = {
        {"both still", {0, 0, 0}, {0, 0, 0}, 1000},
        {"source approaching at 100", {0, 0, -100}, {0, 0, 0}, 1200},   // 600 / 500
        {"source leaving at 100", {0, 0, 100}, {0, 0, 0}, 857},         // 600 / 700
        {"listener approaching at 60", {0, 0, 0}, {0, 0, 60}, 1100},    // 660 / 600
        {"listener leaving at 150", {0, 0, 0}, {0, 0, -150}, 750},      // 450 / 600
        {"passing sideways", {100, 0, 0}, {0, 50, 0}, 1000},
        {"both closing at 150", {0, 0, -150}, {0, 0, 150}, 1666},       // 750 / 450
        // At the speed of sound the plain formula divides by zero, beyond it
        // the frequency turns negative; both are held at twice the base.
        {"source at 600", {0, 0, -600}, {0, 0, 0}, 2000},
        {"source at 900", {0, 0, -900}, {0, 0, 0}, 2000},
        {"source at 500", {0, 0, -500}, {0, 0, 0}, 2000},
        // A listener racing away faster than sound would go negative: half.
        {"listener leaving at 700", {0, 0, 0}, {0, 0, -700}, 500},
        {"source leaving at 1000", {0, 0, 1000}, {0, 0, 0}, 526},       // 600 / 1140, capped speed
    };
    for (const doppler_case &c : cases) {
        EXPECT_EQ(obj_snd_doppler_frequency(1000, &source, &c.source_vel, &listener, &c.listener_vel), c.freq)
            << c.what;
    }
}

TEST_F(ObjectSounds, DopplerShiftsTheEnginesOfApproachingFighters)
{
    const int ship = fighter(1, 0, 0, 500);
    obj_array[ship].phys_info.vel = vec3d{0.0f, 0.0f, -100.0f};
    obj_snd_assign(ship, SND_ENGINE, nullptr, 0);
    pass();
    const int handle = handle_of(ship, 0);
    ASSERT_TRUE(playing(handle));
    // The base is the pitch the device started the sound at.
    EXPECT_EQ(record_of(ship, 0).freq, 1000);
    EXPECT_NEAR(snd_get_pitch(handle), 1200, 1);

    // A change from the base of 10 or less is not applied: the pitch stays
    // where it was last set.
    obj_array[ship].phys_info.vel = vec3d{0.0f, 0.0f, -6.0f};  // 600 / 594: 1010
    pass();
    EXPECT_NEAR(snd_get_pitch(handle), 1200, 1);
    obj_array[ship].phys_info.vel = vec3d{0.0f, 0.0f, -7.0f};  // 600 / 593: 1011
    pass();
    EXPECT_NEAR(snd_get_pitch(handle), 1011, 1);

    // Off with the switch, for big ships, and when the base could not be read.
    obj_array[ship].phys_info.vel = vec3d{0.0f, 0.0f, -100.0f};
    Doppler_enabled = 0;
    pass();
    EXPECT_NEAR(snd_get_pitch(handle), 1011, 1);
    Doppler_enabled = 1;
    Ships[1].ship_class = 2;
    pass();
    EXPECT_NEAR(snd_get_pitch(handle), 1011, 1);
    Ships[1].ship_class = 1;
    Obj_snd_records[obj_array[ship].objsnd_num[0]].freq = -1;
    pass();
    EXPECT_NEAR(snd_get_pitch(handle), 1011, 1);
}

TEST_F(ObjectSounds, VoiceLimitKeepsTheLoudest)
{
    // Five ships at volumes 0.9, 0.8, 0.7, 0.6 and 0.5.
    const float dists[] = {190.0f, 280.0f, 370.0f, 460.0f, 550.0f};
    int ships[5];
    for (int i = 0; i < 5; i++) {
        ships[i] = fighter(i + 1, dists[i], 0, 0);
        obj_snd_assign(ships[i], SND_ENGINE_2 + i, nullptr, 0);
    }
    pass();
    EXPECT_EQ(Obj_snd_playing, 5);

    // A sixth as quiet as the quietest does not start, now or later.
    const int sixth = fighter(6, 0, 550, 0);
    obj_snd_assign(sixth, SND_ENGINE, nullptr, 0);
    ASSERT_TRUE(playing(handle_of(ships[4], 0)));
    pass();
    pass();
    EXPECT_EQ(handle_of(sixth, 0), -1);
    EXPECT_EQ(Obj_snd_playing, 5);

    // Louder, it takes the quietest one's place.
    const int quietest_handle = handle_of(ships[4], 0);
    obj_array[sixth].pos = vec3d{0.0f, 145.0f, 0.0f};
    pass();
    EXPECT_NE(handle_of(sixth, 0), -1);
    EXPECT_EQ(handle_of(ships[4], 0), -1);
    EXPECT_FALSE(playing(quietest_handle));
    EXPECT_TRUE(playing(handle_of(sixth, 0)));
    EXPECT_EQ(Obj_snd_playing, 5);
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(playing(handle_of(ships[i], 0)));
    }

    // Sounds of objects the limit does not watch start anyway.
    const int node = make(OBJ_JUMP_NODE);
    obj_array[node].pos = vec3d{0.0f, 0.0f, 600.0f};
    obj_snd_assign(node, SND_QUIET, nullptr, 0);
    pass();
    EXPECT_TRUE(playing(handle_of(node, 0)));
}

TEST_F(ObjectSounds, ThePlayersOwnSoundsNeverPlay)
{
    const int before = plays_started();
    obj_snd_assign(OBJ_INDEX(player_obj), SND_ENGINE, nullptr, 0);
    pass();
    pass();
    EXPECT_EQ(handle_of(OBJ_INDEX(player_obj), 0), -1);
    EXPECT_EQ(plays_started(), before);
}

TEST_F(ObjectSounds, DetachingBySoundKeyAndSlot)
{
    const int ship = fighter(1, 0, 0, 50);
    ship_subsys *const key_a = reinterpret_cast<ship_subsys *>(0x1000);
    ship_subsys *const key_b = reinterpret_cast<ship_subsys *>(0x2000);
    obj_snd_assign(ship, SND_ENGINE, nullptr, 0, key_a);
    obj_snd_assign(ship, SND_QUIET, nullptr, 0, key_a);
    obj_snd_assign(ship, SND_ENGINE, nullptr, 0, key_b);
    obj_snd_assign(ship, SND_QUIET, nullptr, 0, nullptr);
    pass();
    EXPECT_EQ(Obj_snd_playing, 4);

    // Engine sounds of key a only.
    const int first = handle_of(ship, 0);
    const int index0 = obj_array[ship].objsnd_num[0];
    obj_snd_delete(ship, SND_ENGINE, key_a);
    EXPECT_EQ(obj_array[ship].objsnd_num[0], -1);
    EXPECT_NE(obj_array[ship].objsnd_num[2], -1);
    EXPECT_FALSE(playing(first));
    EXPECT_TRUE(playing(handle_of(ship, 2)));
    EXPECT_EQ(Obj_snd_playing, 3);
    EXPECT_EQ(Obj_snd_records[index0].flags, 0);
    EXPECT_EQ(Obj_snd_records[index0].objnum, -1);
    EXPECT_EQ(Obj_snd_records[index0].next, nullptr);

    // Any sound of key a.
    obj_snd_delete(ship, -1, key_a);
    EXPECT_EQ(obj_array[ship].objsnd_num[1], -1);
    EXPECT_NE(obj_array[ship].objsnd_num[3], -1);

    obj_snd_delete_slot(ship, 3);
    EXPECT_EQ(obj_array[ship].objsnd_num[3], -1);
    obj_snd_delete_slot(ship, 3);  // empty now: nothing
    obj_snd_delete_slot(ship, 40);
    EXPECT_EQ(Obj_snd_playing, 1);

    // Deleting the object detaches the rest; the freed slot is reused.
    obj_delete(ship);
    EXPECT_EQ(Obj_snd_playing, 0);
    EXPECT_EQ(Obj_snd_list.next, &Obj_snd_list);
    const int other = fighter(2, 0, 0, 50);
    EXPECT_EQ(obj_snd_assign(other, SND_ENGINE, nullptr, 0), 0);
    EXPECT_EQ(obj_array[other].objsnd_num[0], 0);
}

TEST_F(ObjectSounds, StopAllKeepsTheRecordsAttached)
{
    const int ship = fighter(1, 0, 0, 50);
    obj_snd_assign(ship, SND_ENGINE, nullptr, 0);
    pass();
    const int first = handle_of(ship, 0);
    ASSERT_TRUE(playing(first));
    obj_snd_stop_all();
    EXPECT_FALSE(playing(first));
    EXPECT_EQ(handle_of(ship, 0), -1);
    EXPECT_EQ(Obj_snd_playing, 0);
    pass();
    EXPECT_TRUE(playing(handle_of(ship, 0)));
}

TEST_F(ObjectSounds, ASilentSoundLayerSwitchesObjectSoundsOff)
{
    obj_snd_level_close();
    snd_close();
    obj_snd_level_init();
    EXPECT_EQ(Obj_snd_enabled, 0);
    EXPECT_EQ(Obj_snd_level_inited, 0);
    const int ship = fighter(1, 0, 0, 50);
    EXPECT_EQ(obj_snd_assign(ship, SND_ENGINE, nullptr, 0), -1);
    pass();
    EXPECT_EQ(obj_array[ship].objsnd_num[0], -1);

    // Off in the next level too, until the console turns it on.
    ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
    obj_snd_level_init();
    EXPECT_EQ(Obj_snd_enabled, 0);
    console_run_line("objsnd");
    EXPECT_EQ(Obj_snd_enabled, 1);
    EXPECT_EQ(obj_snd_assign(ship, SND_ENGINE, nullptr, 0), 0);
}

TEST_F(ObjectSounds, LevelCloseDetachesEverything)
{
    const int a = fighter(1, 0, 0, 50);
    const int b = fighter(2, 0, 0, 5000);
    obj_snd_assign(a, SND_ENGINE, nullptr, 0);
    obj_snd_assign(b, SND_ENGINE, nullptr, 0);
    obj_snd_assign(b, SND_QUIET, nullptr, 0);
    pass();
    const int heard = handle_of(a, 0);
    ASSERT_TRUE(playing(heard));
    obj_snd_level_close();
    EXPECT_EQ(Obj_snd_list.next, &Obj_snd_list);
    EXPECT_EQ(Obj_snd_level_inited, 0);
    EXPECT_EQ(Obj_snd_playing, 0);
    EXPECT_FALSE(playing(heard));
    for (int s = 0; s < 2; s++) {
        EXPECT_EQ(obj_array[a].objsnd_num[s], -1);
        EXPECT_EQ(obj_array[b].objsnd_num[s], -1);
    }
    for (const obj_snd &rec : Obj_snd_records) {
        EXPECT_EQ(rec.flags, 0);
    }
}

TEST_F(ObjectSounds, FlybyOfTheNearestSmallShip)
{
    timestamp_set_ticker(10000);
    // A capital ship nearer than the fighter does not count as small.
    const int capital = fighter(1, 0, 0, 30, 2);
    const int passer = fighter(2, 0, 0, 45);
    obj_array[passer].phys_info.vel = vec3d{0.0f, 0.0f, -150.0f};
    obj_snd_assign(capital, SND_ENGINE, nullptr, 0);
    obj_snd_assign(passer, SND_ENGINE, nullptr, 0);
    const int before = plays_started();
    pass();
    // The two engines, then the fighter fly-by, once and not looping.
    EXPECT_EQ(plays_started(), before + 3);
    EXPECT_TRUE(last_play_was(Species[0].snd_flyby_fighter));
    const int flyby_channel = ds_find_playing_channel(plays_started() - 1);
    ASSERT_GE(flyby_channel, 0);
    EXPECT_EQ(Ds_channels[flyby_channel].looping, 0);
    EXPECT_EQ(Obj_snd_flyby_last_objnum, passer);
}

TEST_F(ObjectSounds, FlybyPacing)
{
    timestamp_set_ticker(10000);
    object *a = &obj_array[fighter(1, 0, 0, 10)];
    object *b = &obj_array[fighter(2, 0, 0, 20, 3)];
    a->phys_info.vel = vec3d{0.0f, 0.0f, 150.0f};
    b->phys_info.vel = vec3d{0.0f, 0.0f, 150.0f};

    const int start = plays_started();
    auto flybys = [start] { return plays_started() - start; };

    // Too far, too slow or not a ship: nothing.
    obj_snd_flyby(90.0f, a);
    obj_snd_flyby(10.0f, nullptr);
    a->phys_info.vel.z = 100.0f;
    obj_snd_flyby(10.0f, a);
    a->phys_info.vel.z = 150.0f;
    EXPECT_EQ(flybys(), 0);

    obj_snd_flyby(10.0f, a);
    ASSERT_EQ(flybys(), 1);
    EXPECT_TRUE(last_play_was(Species[0].snd_flyby_fighter));
    // The same or another ship within the second: nothing.
    timestamp_set_ticker(10500);
    obj_snd_flyby(10.0f, a);
    obj_snd_flyby(20.0f, b);
    EXPECT_EQ(flybys(), 1);

    // The same ship a second later: its first repeat comes at once.
    timestamp_set_ticker(11000);
    obj_snd_flyby(10.0f, a);
    EXPECT_EQ(flybys(), 2);
    // Later repeats only 4 s apart.
    timestamp_set_ticker(12500);
    obj_snd_flyby(10.0f, a);
    EXPECT_EQ(flybys(), 2);
    // A bomber passing meanwhile plays its own sound.
    obj_snd_flyby(20.0f, b);
    ASSERT_EQ(flybys(), 3);
    EXPECT_TRUE(last_play_was(Species[0].snd_flyby_bomber));
    timestamp_set_ticker(15001);
    obj_snd_flyby(10.0f, a);
    EXPECT_EQ(flybys(), 4);
    EXPECT_TRUE(last_play_was(Species[0].snd_flyby_fighter));
}

TEST_F(ObjectSounds, ConsoleCommands)
{
    const int ship = fighter(1, 0, 0, 300);
    strcpy(Ships[1].ship_name, "Beta 1");
    obj_snd_assign(ship, SND_ENGINE, nullptr, 0);
    const int rock = make(OBJ_DEBRIS);
    obj_array[rock].pos = vec3d{-200.0f, 0.0f, 0.0f};
    obj_snd_assign(rock, SND_ENGINE, nullptr, 0);
    pass();

    console_text_clear();
    console_run_line("objsnd list");
    EXPECT_EQ(console_output(),
              "Object " + std::to_string(ship) +
                  " => name: Beta 1 vol: 0.78 pan: 0.00 dist: 300.00 status: ON\n"
                  "Object " +
                  std::to_string(rock) +
                  " => name: Debris vol: 0.89 pan: -1.00 dist: 200.00 status: ON\n"
                  "Number object-linked sounds playing: 2\n");

    console_text_clear();
    console_run_line("objsnd LIST");
    EXPECT_NE(console_output().find("Number object-linked sounds playing: 2"), std::string::npos);

    console_text_clear();
    console_run_line("help objsnd");
    EXPECT_EQ(console_output(),
              "Usage: objsnd [list]\n"
              "[list] --  displays status of all objects with linked sounds\n"
              "with no parameters, object sounds are toggled on/off\n");

    console_text_clear();
    console_run_line("status objsnd");
    EXPECT_EQ(console_output(), "Object sounds are: ON\n");

    // Toggling off stops what plays; the records stay.
    console_run_line("objsnd");
    EXPECT_EQ(Obj_snd_enabled, 0);
    EXPECT_EQ(Obj_snd_playing, 0);
    EXPECT_EQ(handle_of(ship, 0), -1);
    console_text_clear();
    console_run_line("status objsnd");
    EXPECT_EQ(console_output(), "Object sounds are: OFF\n");
    console_run_line("objsnd");
    EXPECT_EQ(Obj_snd_enabled, 1);

    // Other words do nothing.
    console_run_line("objsnd whatever");
    EXPECT_EQ(Obj_snd_enabled, 1);

    ASSERT_NE(console_command_find("objsnd"), nullptr);
    EXPECT_STREQ(console_command_find("objsnd")->help, "Persistant sound stuff");
    EXPECT_STREQ(console_command_find("doppler")->help, "Toggles Doppler_enabled");
    console_run_line("doppler");
    EXPECT_EQ(Doppler_enabled, 0);
    console_run_line("doppler true");
    EXPECT_EQ(Doppler_enabled, 1);
    console_text_clear();
    console_run_line("status doppler");
    EXPECT_EQ(console_output(), "doppler is TRUE\n");
}
