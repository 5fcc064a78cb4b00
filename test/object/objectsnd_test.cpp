// Object-linked sounds over a stand-in sound layer: attaching limits, the
// paced update, range, volume, pan and Doppler values, the voice limit,
// fly-bys and the console commands.

#include "object/objectsnd.h"

#include "debugconsole/console.h"
#include "gamesnd/gamesnd.h"
#include "render/3d.h"
#include "species_defs/species_defs.h"
#include "support/object_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// The stand-in sound layer: it answers like the real one would for a 2-D
// device and logs what it is asked.
struct fake_sound_layer {
    std::vector<std::string> log;
    int next_handle = 100;
    int inited = 1;
    int three_d = 0;
    int refuse = 0;
    int pitch = 1000;
    std::map<int, float> volume;
    std::map<int, float> pan;
    std::map<int, int> pitch_set;
    std::vector<float> loop_scales;
    std::vector<vec3d> queried_pos;
    std::vector<float> queried_radius;
    std::vector<const game_sound_entry *> played_3d;
    std::vector<int> flyby_strengths;
};
fake_sound_layer Fake;
uint32_t Fake_ms = 0;

uint32_t fake_ms()
{
    return Fake_ms;
}

int fake_is_initialized()
{
    return Fake.inited;
}

int fake_3d_active()
{
    return Fake.three_d;
}

int fake_play_3d(game_sound_entry *entry, const vec3d *, const vec3d *listen, float radius, const vec3d *vel,
                 int looping, float vol_scale, int priority, const vec3d *, float range_factor, int)
{
    char buf[160];
    snprintf(buf, sizeof(buf), "play3d(listen %g %g %g, r %g, vel %s, loop %d, scale %g, prio %d, range %g)",
             listen->x, listen->y, listen->z, radius, vel ? "yes" : "none", looping, vol_scale, priority,
             range_factor);
    Fake.log.push_back(buf);
    Fake.played_3d.push_back(entry);
    return Fake.refuse ? -1 : Fake.next_handle++;
}

int fake_play_looping(game_sound_entry *, float pan, int start_loop, int stop_loop, float vol_scale, int priority,
                      int force)
{
    char buf[128];
    snprintf(buf, sizeof(buf), "loop(pan %g, %d, %d, prio %d, force %d)", pan, start_loop, stop_loop, priority,
             force);
    Fake.log.push_back(buf);
    Fake.loop_scales.push_back(vol_scale);
    return Fake.refuse ? -1 : Fake.next_handle++;
}

void fake_stop(int sig)
{
    Fake.log.push_back("stop " + std::to_string(sig));
}

void fake_set_volume(int sig, float v)
{
    Fake.volume[sig] = v;
}

void fake_set_pan(int sig, float p)
{
    Fake.pan[sig] = p;
}

int fake_get_pitch(int)
{
    return Fake.pitch;
}

void fake_set_pitch(int sig, int p)
{
    Fake.pitch_set[sig] = p;
    Fake.log.push_back("pitch " + std::to_string(sig) + " " + std::to_string(p));
}

// The sound layer's rule: the default volume, falling linearly from the
// minimum to the maximum distance; too quiet counts as 0; the pan is the
// side component of the direction (the view looks down +z).
int fake_volume_and_pan(game_sound_entry *entry, const vec3d *pos, float *vol, float *pan, float radius)
{
    Fake.queried_pos.push_back(*pos);
    Fake.queried_radius.push_back(radius);
    const float dist = vec3d_dist(pos, &r3d_view_position) - radius;
    float v = entry->default_volume;
    if (dist > (float)entry->min) {
        v -= (dist - (float)entry->min) * v / (float)(entry->max - entry->min);
    }
    *vol = v > 1.0f ? 1.0f : v;
    *pan = 0.0f;
    if (*vol <= 0.1f) {
        *vol = 0.0f;
        return 0;
    }
    if (dist > 0.0f) {
        vec3d dir;
        vec3d_normalized_dir(&dir, pos, &r3d_view_position);
        *pan = dir.x;
    }
    return 0;
}

int fake_find_channel(int sig)
{
    return sig - 100;
}

void fake_update_3d(int channel, int min, int max, const vec3d *, const vec3d *vel)
{
    Fake.log.push_back("update3d " + std::to_string(channel) + " " + std::to_string(min) + " " +
                       std::to_string(max) + (vel ? " vel" : " novel"));
}

void fake_ff_flyby(int strength)
{
    Fake.flyby_strengths.push_back(strength);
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

// Game sounds used here.
#define SND_ENGINE 1  // volume 1, heard from 100 to 1000
#define SND_EDGE 2    // volume 1, full up to 1000 and no farther
#define SND_QUIET 3   // volume 0.5, heard from 100 to 1000

class ObjectSounds : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        Fake = fake_sound_layer();
        obj_snd_hooks_reset();
        obj_snd_hooks &h = Obj_snd_hooks;
        h.is_initialized = fake_is_initialized;
        h.device_3d_active = fake_3d_active;
        h.play_3d = fake_play_3d;
        h.play_looping = fake_play_looping;
        h.stop = fake_stop;
        h.set_volume = fake_set_volume;
        h.set_pan = fake_set_pan;
        h.get_pitch = fake_get_pitch;
        h.set_pitch = fake_set_pitch;
        h.get_3d_volume_and_pan = fake_volume_and_pan;
        h.find_playing_channel = fake_find_channel;
        h.channel_update_3d = fake_update_3d;
        h.ff_flyby = fake_ff_flyby;

        timer_init();
        Fake_ms = 1000;
        timer_set_ms_source(fake_ms);
        r3d_view_position = vmd_zero_vector;

        for (int i = 0; i < 4; i++) {
            saved_snds[i] = Snds[i];
        }
        set_sound(SND_ENGINE, 1.0f, 100, 1000);
        set_sound(SND_EDGE, 1.0f, 1000, 1000);
        set_sound(SND_QUIET, 0.5f, 100, 1000);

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
        Species[0].snd_flyby_fighter.default_volume = 0.25f;
        Species[0].snd_flyby_bomber.default_volume = 0.75f;
        Obj_snd_last_update = 0;
    }
    void TearDown() override
    {
        obj_snd_level_close();
        obj_snd_hooks_reset();
        timer_set_ms_source(nullptr);
        for (int i = 0; i < 4; i++) {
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

    static void set_sound(int n, float volume, int min, int max)
    {
        Snds[n] = game_sound_entry();
        Snds[n].default_volume = volume;
        Snds[n].min = min;
        Snds[n].max = max;
        Snds[n].id = -1;
        Snds[n].id_sig = -1;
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

    game_sound_entry saved_snds[4];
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
    EXPECT_TRUE(Fake.log.empty());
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
    EXPECT_TRUE(Fake.log.empty());

    Fake_ms = 101;
    obj_snd_do_frame();
    ASSERT_EQ(Fake.log.size(), 1u);
    EXPECT_EQ(Obj_snd_playing, 1);

    // 100 ms later the pass does not run again; 101 ms later it does.
    Fake.volume.clear();
    Fake_ms = 201;
    obj_snd_do_frame();
    EXPECT_TRUE(Fake.volume.empty());
    Fake_ms = 202;
    obj_snd_do_frame();
    EXPECT_EQ(Fake.volume.size(), 1u);
    EXPECT_EQ(Fake.log.size(), 1u);
}

TEST_F(ObjectSounds, StartsInRangeStopsBeyondAndStartsAgain)
{
    const int ship = fighter(1, 0, 0, 1000);
    obj_snd_assign(ship, SND_EDGE, nullptr, 0);

    // Exactly at the maximum distance it does not start.
    pass();
    EXPECT_TRUE(Fake.log.empty());
    EXPECT_EQ(handle_of(ship, 0), -1);

    obj_array[ship].pos.z = 999.0f;
    pass();
    ASSERT_EQ(Fake.log.size(), 1u);
    EXPECT_EQ(Fake.log[0], "loop(pan 0, 0, 0, prio 3, force 0)");
    const int handle = handle_of(ship, 0);
    EXPECT_EQ(handle, 100);
    EXPECT_EQ(Obj_snd_playing, 1);
    // The start is followed in the same pass by the update of the playing
    // sound: volume and pan.
    EXPECT_FLOAT_EQ(Fake.volume[handle], 1.0f);

    // Playing at exactly the maximum: it keeps playing.
    obj_array[ship].pos.z = 1000.0f;
    pass();
    EXPECT_EQ(handle_of(ship, 0), handle);

    // Beyond: it stops and the record stays attached.
    obj_array[ship].pos.z = 1001.0f;
    pass();
    EXPECT_EQ(Fake.log.back(), "stop 100");
    EXPECT_EQ(handle_of(ship, 0), -1);
    EXPECT_EQ(Obj_snd_playing, 0);
    EXPECT_NE(obj_array[ship].objsnd_num[0], -1);

    obj_array[ship].pos.z = 10.0f;
    pass();
    EXPECT_EQ(handle_of(ship, 0), 101);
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
    EXPECT_NE(handle_of(near_ship, 0), -1);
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
        Fake.loop_scales.clear();
        pass();
        const int handle = handle_of(ship, 0);
        ASSERT_NE(handle, -1);
        // Full volume at 50 units: the start and the update both carry the
        // scale.
        ASSERT_EQ(Fake.loop_scales.size(), 1u);
        EXPECT_FLOAT_EQ(Fake.loop_scales[0], c.scale);
        EXPECT_FLOAT_EQ(Fake.volume[handle], c.scale);
        obj_snd_delete(ship);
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
    EXPECT_NEAR(Fake.volume[h_right], 1.0f - 200.0f / 900.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Fake.pan[h_right], 1.0f);
    // Half the default volume, falling half way: 0.25; to the left.
    EXPECT_NEAR(Fake.volume[h_left], 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(Fake.pan[h_left], -1.0f);
    const obj_snd &rec = Obj_snd_records[obj_array[right].objsnd_num[0]];
    EXPECT_NEAR(rec.vol, 1.0f - 200.0f / 900.0f, 1e-5f);
    EXPECT_FLOAT_EQ(rec.pan, 1.0f);

    // Quieted engines: volume 0 and no further update.
    Ships[1].flags &= ~SHIP_ENGINES_ON;
    Fake.pan.clear();
    pass();
    EXPECT_EQ(Fake.volume[h_right], 0.0f);
    EXPECT_EQ(Fake.pan.count(h_right), 0u);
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
    ASSERT_NE(handle_of(ship, 1), -1);
    ASSERT_FALSE(Fake.queried_pos.empty());
    EXPECT_FLOAT_EQ(Fake.queried_pos.back().x, 10.0f);
    EXPECT_FLOAT_EQ(Fake.queried_pos.back().z, 1050.0f);
    EXPECT_FLOAT_EQ(Fake.queried_radius.back(), 100.0f);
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
    EXPECT_EQ(Obj_snd_records[obj_array[ship].objsnd_num[0]].freq, 1000);
    EXPECT_EQ(Fake.pitch_set[handle], 1200);

    // A change of 10 or less is not applied.
    Fake.pitch_set.clear();
    obj_array[ship].phys_info.vel = vec3d{0.0f, 0.0f, -6.0f};  // 600 / 594: 1010
    pass();
    EXPECT_TRUE(Fake.pitch_set.empty());
    obj_array[ship].phys_info.vel = vec3d{0.0f, 0.0f, -7.0f};  // 600 / 593: 1011
    pass();
    EXPECT_EQ(Fake.pitch_set[handle], 1011);

    // Off with the switch, for big ships, and when the base could not be read.
    Fake.pitch_set.clear();
    obj_array[ship].phys_info.vel = vec3d{0.0f, 0.0f, -100.0f};
    Doppler_enabled = 0;
    pass();
    EXPECT_TRUE(Fake.pitch_set.empty());
    Doppler_enabled = 1;
    Ships[1].ship_class = 2;
    pass();
    EXPECT_TRUE(Fake.pitch_set.empty());
    Ships[1].ship_class = 1;
    Obj_snd_records[obj_array[ship].objsnd_num[0]].freq = -1;
    pass();
    EXPECT_TRUE(Fake.pitch_set.empty());
}

TEST_F(ObjectSounds, VoiceLimitKeepsTheLoudest)
{
    // Five ships at volumes 0.9, 0.8, 0.7, 0.6 and 0.5.
    const float dists[] = {190.0f, 280.0f, 370.0f, 460.0f, 550.0f};
    int ships[5];
    for (int i = 0; i < 5; i++) {
        ships[i] = fighter(i + 1, dists[i], 0, 0);
        obj_snd_assign(ships[i], SND_ENGINE, nullptr, 0);
    }
    pass();
    EXPECT_EQ(Obj_snd_playing, 5);

    // A sixth as quiet as the quietest does not start, now or later.
    const int sixth = fighter(6, 0, 550, 0);
    obj_snd_assign(sixth, SND_ENGINE, nullptr, 0);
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
    EXPECT_NE(std::find(Fake.log.begin(), Fake.log.end(), "stop " + std::to_string(quietest_handle)),
              Fake.log.end());
    EXPECT_EQ(Obj_snd_playing, 5);
    for (int i = 0; i < 4; i++) {
        EXPECT_NE(handle_of(ships[i], 0), -1);
    }

    // Sounds of objects the limit does not watch start anyway.
    const int node = make(OBJ_JUMP_NODE);
    obj_array[node].pos = vec3d{0.0f, 0.0f, 600.0f};
    obj_snd_assign(node, SND_ENGINE, nullptr, 0);
    pass();
    EXPECT_NE(handle_of(node, 0), -1);
}

TEST_F(ObjectSounds, ThePlayersOwnSoundsNeverPlay)
{
    obj_snd_assign(OBJ_INDEX(player_obj), SND_ENGINE, nullptr, 0);
    pass();
    pass();
    EXPECT_TRUE(Fake.log.empty());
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
    EXPECT_EQ(Fake.log.back(), "stop " + std::to_string(first));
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
    obj_snd_stop_all();
    EXPECT_EQ(Fake.log.back(), "stop 100");
    EXPECT_EQ(handle_of(ship, 0), -1);
    EXPECT_EQ(Obj_snd_playing, 0);
    pass();
    EXPECT_EQ(handle_of(ship, 0), 101);
}

TEST_F(ObjectSounds, ASilentSoundLayerSwitchesObjectSoundsOff)
{
    obj_snd_level_close();
    Fake.inited = 0;
    obj_snd_level_init();
    EXPECT_EQ(Obj_snd_enabled, 0);
    EXPECT_EQ(Obj_snd_level_inited, 0);
    const int ship = fighter(1, 0, 0, 50);
    EXPECT_EQ(obj_snd_assign(ship, SND_ENGINE, nullptr, 0), -1);
    pass();
    EXPECT_TRUE(Fake.log.empty());

    // Off in the next level too, until the console turns it on.
    Fake.inited = 1;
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
    obj_snd_level_close();
    EXPECT_EQ(Obj_snd_list.next, &Obj_snd_list);
    EXPECT_EQ(Obj_snd_level_inited, 0);
    EXPECT_EQ(Obj_snd_playing, 0);
    EXPECT_EQ(Fake.log.back(), "stop 100");
    for (int s = 0; s < 2; s++) {
        EXPECT_EQ(obj_array[a].objsnd_num[s], -1);
        EXPECT_EQ(obj_array[b].objsnd_num[s], -1);
    }
    for (const obj_snd &rec : Obj_snd_records) {
        EXPECT_EQ(rec.flags, 0);
    }
}

TEST_F(ObjectSounds, ThreeDimensionalDevicePath)
{
    Fake.three_d = 1;
    const int ship = fighter(1, 0, 0, 200);
    obj_array[ship].radius = 20.0f;
    obj_array[ship].phys_info.fspeed = 25.0f;  // volume scale 0.75
    const int big = fighter(2, 0, 0, 300, 2);
    obj_snd_assign(ship, SND_QUIET, nullptr, 1);
    obj_snd_assign(big, SND_ENGINE, nullptr, 0);
    pass();
    ASSERT_GE(Fake.log.size(), 4u);
    EXPECT_EQ(Fake.log[0], "play3d(listen 0 0 0, r 20, vel yes, loop 1, scale 1, prio 3, range 1)");
    EXPECT_EQ(Fake.log[1], "update3d 0 100 1000 vel");
    EXPECT_EQ(Fake.log[3], "update3d 1 100 1000 novel");
    // The volume is the default volume scaled, whatever the distance.
    EXPECT_FLOAT_EQ(Fake.volume[100], 0.75f * 0.5f);
    EXPECT_FLOAT_EQ(Fake.volume[101], 1.0f);

    Ships[1].flags &= ~SHIP_ENGINES_ON;
    pass();
    EXPECT_EQ(Fake.volume[100], 0.0f);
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
    pass();
    ASSERT_EQ(Fake.played_3d.size(), 1u);
    EXPECT_EQ(Fake.played_3d[0], &Species[0].snd_flyby_fighter);
    EXPECT_EQ(Fake.log.back(), "play3d(listen 0 0 0, r 0, vel none, loop 0, scale 1, prio 1, range 1)");
    // 100 - 45 x 100 / 90.
    EXPECT_EQ(Fake.flyby_strengths, (std::vector<int>{50}));
    EXPECT_EQ(Obj_snd_flyby_last_objnum, passer);
}

TEST_F(ObjectSounds, FlybyPacing)
{
    timestamp_set_ticker(10000);
    object *a = &obj_array[fighter(1, 0, 0, 10)];
    object *b = &obj_array[fighter(2, 0, 0, 20, 3)];
    a->phys_info.vel = vec3d{0.0f, 0.0f, 150.0f};
    b->phys_info.vel = vec3d{0.0f, 0.0f, 150.0f};

    // Too far, too slow or not a ship: nothing.
    obj_snd_flyby(90.0f, a);
    obj_snd_flyby(10.0f, nullptr);
    a->phys_info.vel.z = 100.0f;
    obj_snd_flyby(10.0f, a);
    a->phys_info.vel.z = 150.0f;
    EXPECT_TRUE(Fake.played_3d.empty());

    obj_snd_flyby(10.0f, a);
    ASSERT_EQ(Fake.played_3d.size(), 1u);
    // The same or another ship within the second: nothing.
    timestamp_set_ticker(10500);
    obj_snd_flyby(10.0f, a);
    obj_snd_flyby(20.0f, b);
    EXPECT_EQ(Fake.played_3d.size(), 1u);

    // The same ship a second later: its first repeat comes at once.
    timestamp_set_ticker(11000);
    obj_snd_flyby(10.0f, a);
    EXPECT_EQ(Fake.played_3d.size(), 2u);
    // Later repeats only 4 s apart.
    timestamp_set_ticker(12500);
    obj_snd_flyby(10.0f, a);
    EXPECT_EQ(Fake.played_3d.size(), 2u);
    // A bomber passing meanwhile plays its own sound.
    obj_snd_flyby(20.0f, b);
    ASSERT_EQ(Fake.played_3d.size(), 3u);
    EXPECT_EQ(Fake.played_3d[2], &Species[0].snd_flyby_bomber);
    timestamp_set_ticker(15001);
    obj_snd_flyby(10.0f, a);
    EXPECT_EQ(Fake.played_3d.size(), 4u);
    EXPECT_EQ(Fake.flyby_strengths, (std::vector<int>{89, 89, 78, 89}));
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
