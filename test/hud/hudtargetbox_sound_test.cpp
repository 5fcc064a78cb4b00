// The target monitor's sensor static on OpenAL's null output: it runs while
// the player's sensors are at 30% or less or disrupted (not on the lowest
// skill level), flips on and off at 50 to 750 ms, and game sound 48 loops
// exactly while it is shown.

#include "hud/hudtargetbox.h"

#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "io/timer.h"
#include "network/multi.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/test_world.h"

#include "../sound/sound_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include "sound/ds_internal.h"
#include "sound/sound_internal.h"

namespace {

namespace fs = std::filesystem;
using testworld::TestWorld;

// Index into Snds. SetUp points this entry at its own tone, and looping() finds channels by the
// signature this entry gets once it is loaded.
const int STATIC_SOUND = 48;

class TargetMonitorStatic : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The null driver is only a default: an environment that already names an OpenAL
        // configuration or driver keeps it. It has to be in place before snd_init further down
        // opens the device.
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        Cmdline_nosound = 0;
        gamesnd_init_tables();
        ASSERT_LT(STATIC_SOUND, Num_game_sounds);
        SAFE_STRCPY(Snds[STATIC_SOUND].filename, "static48.wav");
        Snds[STATIC_SOUND].default_volume = 0.8f;
        // Negative ids mark the entry as not loaded, which looping() reads as no sound to look
        // for.
        Snds[STATIC_SOUND].id = -1;
        Snds[STATIC_SOUND].id_sig = -1;
        testworld::write_fixture_tables(world);
        fs::create_directories(world.tree().file("data/sounds"));
        sndtest::sox_tone(world.tree().file("data/sounds/static48.wav"), 11025, 1, 16, 1.5);
        ASSERT_TRUE(world.start());
        world.level_start();
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
        timestamp_set_ticker(100000);
        const int objnum = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        ASSERT_GE(objnum, 0);
        Player = &Players[0];
        Player_num = 0;
        world.set_player_pointers(objnum);
        game_mode = GM_NORMAL;
        saved_skill = game_skill_level;
        // Any level above the lowest will do here; on level 0 the static stays off even with
        // destroyed sensors.
        game_skill_level = 2;
        target_monitor_static_reset();
        sensors(1.0f, false);
    }
    void TearDown() override
    {
        // The order matters: whole sensors make the next update end the static, and that update
        // has to run while the sound system is still open and the player pointers are still set.
        sensors(1.0f, false);
        target_monitor_static_update();  // stops the loop
        game_skill_level = saved_skill;
        player_obj = nullptr;
        Player_ship = nullptr;
        Player_ai = nullptr;
        snd_close();
        Loaded_sounds.clear();
        gamesnd_init_tables();
    }
    // The player's sensors at the strength, disrupted or not.
    void sensors(float strength, bool disrupted)
    {
        // TearDown also runs when an assertion cut SetUp short, so there may be no player ship
        // yet.
        if (!Player_ship) {
            return;
        }
        ship_subsys_info &info = Player_ship->subsys_info[SUBSYSTEM_SENSORS];
        // With a maximum of 100 the strength reads as a percentage: 0.31 leaves 31 hits, just
        // above the limit.
        info.total_hits = 100.0f;
        info.current_hits = 100.0f * strength;
        if (disrupted) {
            // One bit per subsystem type, so disruption of the other subsystems is left as it was.
            Player_ship->disrupted_types |= 1 << SUBSYSTEM_SENSORS;
        } else {
            Player_ship->disrupted_types &= ~(1 << SUBSYSTEM_SENSORS);
        }
    }
    // Channels looping the static sound.
    int looping()
    {
        // Counting channels instead of returning yes or no lets a second, stacked loop show up as
        // 2.
        int count = 0;
        for (int i = 0; i < Ds_channel_count; i++) {
            if (Snds[STATIC_SOUND].id_sig >= 0 && Ds_channels[i].snd_id == Snds[STATIC_SOUND].id_sig &&
                ds_is_channel_playing(i)) {
                // A playing channel may also be a one-shot, so OpenAL itself is asked whether the
                // source loops.
                ALint on = AL_FALSE;
                alGetSourcei(Ds_channels[i].source_id, AL_LOOPING, &on);
                count += on == AL_TRUE ? 1 : 0;
            }
        }
        return count;
    }
    // Moves the game clock by hand, so flicker times are exact and the test never waits.
    static void advance_ms(int ms) { timestamp_set_ticker(timestamp_now() + ms); }

    TestWorld world;
    int saved_skill = 0;
};

TEST_F(TargetMonitorStatic, SensorsAtThirtyPercentOrDisruptedRunTheStaticWithItsLoop)
{
    struct static_case {
        const char *what;
        int skill;
        float strength;
        bool disrupted;
        bool runs;
        uint net_flags = 0;  // with these the game is multiplayer
    };
    const static_case cases[] = {
        {"whole sensors", 2, 1.0f, false, false},
        {"just above 30%", 2, 0.31f, false, false},
        {"30% exactly", 2, 0.3f, false, true},
        {"destroyed", 2, 0.0f, false, true},
        {"whole but disrupted", 2, 1.0f, true, true},
        {"destroyed on the lowest skill", 0, 0.0f, false, false},
        {"disrupted on the lowest skill", 0, 1.0f, true, false},
        {"destroyed, a multiplayer pilot", 2, 0.0f, false, true, NPF_CONNECTED},
        {"destroyed, a multiplayer observer", 2, 0.0f, false, false, NPF_CONNECTED | NPF_OBSERVER},
    };
    // The multiplayer cases redirect the local player to slot 0 and overwrite its flags; both are
    // put back after the loop.
    net_player *const saved_local = local_net_player;
    const uint saved_flags = net_players[0].flags;
    for (const static_case &c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the flicker state of the case before, so its pending flip time cannot decide this
        // case's first frame.
        target_monitor_static_reset();
        game_skill_level = c.skill;
        // Non-zero flags switch the whole case to multiplayer; zero flags restore single player,
        // which also undoes a multiplayer case that came before.
        game_mode = c.net_flags ? GM_MULTIPLAYER : GM_NORMAL;
        local_net_player = c.net_flags ? &net_players[0] : saved_local;
        net_players[0].flags = c.net_flags ? c.net_flags : saved_flags;
        sensors(c.strength, c.disrupted);
        // The first frame turns a running static on at once.
        EXPECT_EQ(target_monitor_static_update(), c.runs ? 1 : 0);
        EXPECT_EQ(looping(), c.runs ? 1 : 0);
        // Once the sensors are whole again it stops with its sound.
        sensors(1.0f, false);
        EXPECT_EQ(target_monitor_static_update(), 0);
        EXPECT_EQ(looping(), 0);
    }
    game_mode = GM_NORMAL;
    local_net_player = saved_local;
    net_players[0].flags = saved_flags;
}

TEST_F(TargetMonitorStatic, TheStaticFlickersBetween50And750msAndTheLoopFollowsIt)
{
    sensors(0.1f, false);
    ASSERT_EQ(target_monitor_static_update(), 1);
    int state = 1;
    // Each step covers one flip, so 40 steps check 20 hidden and 20 shown spells in turn.
    for (int step = 0; step < 40; step++) {
        // Never sooner than 50 ms after a flip ...
        advance_ms(49);
        ASSERT_EQ(target_monitor_static_update(), state) << "flip after less than 50 ms";
        // ... and always by 750 ms.
        int waited = 49;
        int now_state = state;
        // Stepping one millisecond at a time catches the flip as soon as it is due, so the next
        // step's 49 ms start right at that flip.
        while (now_state == state && waited <= 750) {
            advance_ms(1);
            waited++;
            now_state = target_monitor_static_update();
        }
        ASSERT_NE(now_state, state) << "no flip within 750 ms";
        state = now_state;
        // One loop while shown, none while hidden; started once, not stacked.
        EXPECT_EQ(looping(), state);
    }
}

}  // namespace
