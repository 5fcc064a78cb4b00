// The targeting sounds on OpenAL's null output: a refused press plays game
// sound 28, a new target sound 8; the missile lock loops sound 0 while the
// indicator closes in and plays sound 1 once when the lock is made.

#include "hud/hudtarget.h"
#include "hud/lock_fixture.h"

#include "ai/ai.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "hud/hud.h"
#include "hud/hudlock.h"
#include "mission/missionparse.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "support/test_world.h"
#include "weapon/weapon.h"

#include "../sound/sound_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include "sound/ds_internal.h"
#include "sound/sound_internal.h"

namespace {

namespace fs = std::filesystem;
using testworld::TestWorld;

class TargetSounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        Cmdline_nosound = 0;
        gamesnd_init_tables();
        // Each sound its own file, so that a channel names the sound it plays.
        for (int n : {HUD_SND_MISSILE_LOCKING, HUD_SND_MISSILE_LOCKED, HUD_SND_TARGET_ACQUIRED, HUD_SND_TARGET_FAIL}) {
            ASSERT_LT(n, Num_game_sounds);
            const std::string name = "target" + std::to_string(n) + ".wav";
            SAFE_STRCPY(Snds[n].filename, name.c_str());
            Snds[n].default_volume = 0.8f;
            Snds[n].id = -1;
            Snds[n].id_sig = -1;
        }
        world.use_bundled_data();
        fs::create_directories(world.tree().file("data/sounds"));
        for (int n : {HUD_SND_MISSILE_LOCKING, HUD_SND_MISSILE_LOCKED, HUD_SND_TARGET_ACQUIRED, HUD_SND_TARGET_FAIL}) {
            sndtest::sox_tone(world.tree().file("data/sounds/target" + std::to_string(n) + ".wav"), 11025, 1, 16,
                              1.5);
        }
        ASSERT_TRUE(world.start());
        world.level_start();
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);

        player_objnum = world.create_ship("Kestrel", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        ASSERT_GE(player_objnum, 0);
        Player = &Players[0];
        Player_num = 0;
        Player->flags = 0;
        world.set_player_pointers(player_objnum);
        game_mode = GM_NORMAL;
        game_skill_level = 2;
        Mission_info.flags = 0;
        Nebula_sec_range = 0;
        Hud_target_exclude_flags = HUD_TARGET_EXCLUDE_DEFAULT;
        hud_targeting_level_init();
        hud_target_change_check();
    }
    void TearDown() override
    {
        if (wc >= 0) {
            Weapon_classes[wc] = saved;
        }
        hud_lock_reset(1.0f);
        snd_close();
        Loaded_sounds.clear();
        gamesnd_init_tables();
    }

    // Channels playing game sound n (looping or once).
    int playing(int n, bool *looping = nullptr)
    {
        int count = 0;
        for (int i = 0; i < Ds_channel_count; i++) {
            if (Snds[n].id_sig >= 0 && Ds_channels[i].snd_id == Snds[n].id_sig && ds_is_channel_playing(i)) {
                count++;
                if (looping) {
                    ALint on = AL_FALSE;
                    alGetSourcei(Ds_channels[i].source_id, AL_LOOPING, &on);
                    *looping = on == AL_TRUE;
                }
            }
        }
        return count;
    }
    int make(float z, int team, const char *name)
    {
        const int objnum = world.create_ship("Kestrel", {0.0f, 0.0f, z}, nullptr, team, name);
        EXPECT_GE(objnum, 0) << name;
        return objnum;
    }
    // The secondary becomes an aspect seeker: 1 s lock at 100 pixels/s.
    void arm_aspect_seeker()
    {
        wc = locktest::arm_aspect_seeker(&saved);
        ASSERT_GE(wc, 0);
    }
    void lock_frame(float frametime = 0.25f)
    {
        r3d_start_frame(0, __FILE__, __LINE__);
        r3d_set_view_matrix(&player_obj->pos, &player_obj->orient, 1.0f);
        missile_lock_frame(frametime);
        r3d_end_frame(__FILE__, __LINE__);
    }

    TestWorld world;
    int player_objnum = -1;
    int wc = -1;
    weapon_class_info saved = {};
};

TEST_F(TargetSounds, ARefusedPressAndANewTargetAreHeard)
{
    // Nothing to target: the press is refused with sound 28.
    hud_target_next(-1);
    EXPECT_EQ(Player_ai->target_obj, -1);
    EXPECT_EQ(playing(HUD_SND_TARGET_FAIL), 1);
    EXPECT_EQ(playing(HUD_SND_TARGET_ACQUIRED), 0);

    // A ship to target: the change check of the frame plays sound 8 once.
    const int hostile = make(300.0f, 1, "Hostile");
    hud_target_next(-1);
    ASSERT_EQ(Player_ai->target_obj, hostile);
    hud_target_change_check();
    EXPECT_EQ(playing(HUD_SND_TARGET_ACQUIRED), 1);
    hud_target_change_check();  // the same target: nothing new
    EXPECT_EQ(playing(HUD_SND_TARGET_ACQUIRED), 1);

    // A press with nothing further to go to is refused again; the target
    // stays.
    snd_stop_all();
    hud_target_next(-1);
    EXPECT_EQ(Player_ai->target_obj, hostile);
    EXPECT_EQ(playing(HUD_SND_TARGET_FAIL), 1);
}

TEST_F(TargetSounds, TheLockLoopsItsSoundWhileClosingInAndRingsOnceWhenMade)
{
    arm_aspect_seeker();
    const int enemy = make(500.0f, 1, "Enemy");
    ai_set_target(Player_ai, enemy);
    hud_lock_reset(1.0f);

    lock_frame();
    bool looping = false;
    ASSERT_EQ(Player->lock_mark_shown, 1);
    EXPECT_EQ(playing(HUD_SND_MISSILE_LOCKING, &looping), 1);
    EXPECT_TRUE(looping);
    EXPECT_EQ(playing(HUD_SND_MISSILE_LOCKED), 0);

    for (int i = 0; i < 10 && !Player_ai->target_locked; i++) {
        lock_frame();
        if (!Player_ai->target_locked) {
            EXPECT_EQ(playing(HUD_SND_MISSILE_LOCKING), 1) << "frame " << i;
        }
    }
    ASSERT_EQ(Player_ai->target_locked, 1);
    EXPECT_EQ(playing(HUD_SND_MISSILE_LOCKED), 1);
    // The locking loop is let run out (no longer looping).
    looping = true;
    if (playing(HUD_SND_MISSILE_LOCKING, &looping)) {
        EXPECT_FALSE(looping);
    }
    // Staying locked rings no second time.
    lock_frame();
    lock_frame();
    EXPECT_EQ(playing(HUD_SND_MISSILE_LOCKED), 1);
}

TEST_F(TargetSounds, AResetStopsTheLockingLoop)
{
    arm_aspect_seeker();
    const int enemy = make(500.0f, 1, "Enemy");
    ai_set_target(Player_ai, enemy);
    hud_lock_reset(1.0f);
    lock_frame();
    ASSERT_EQ(playing(HUD_SND_MISSILE_LOCKING), 1);
    // A new target resets the lock: the loop stops at once.
    hud_lock_reset(1.0f);
    EXPECT_EQ(playing(HUD_SND_MISSILE_LOCKING), 0);
    EXPECT_EQ(playing(HUD_SND_MISSILE_LOCKED), 0);
}

}  // namespace
