// The squad-message menu's sounds on OpenAL's null output: opening plays
// game sound 29, closing game sound 30 (not while a message is being played),
// and a dim item chosen by its key plays the interface's failure sound.

#include "squad_fixture.h"

#include "gamesnd/gamesnd.h"
#include "io/key.h"
#include "sound/ds.h"
#include "sound/ds_internal.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"

#include "../sound/sound_fixture.h"
#include "hud/hudsquadmsg_internal.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using squadtest::SquadWorld;

const int SND_MENU_OPEN = 29;
const int SND_MENU_CLOSE = 30;

class SquadMenuSounds : public SquadWorld {
protected:
    void SetUp() override
    {
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        Cmdline_nosound = 0;
        gamesnd_init_tables();
        // Each sound its own file, so that a channel names the sound it plays.
        fs::create_directories(world.tree().file("data/sounds"));
        for (int n : {SND_MENU_OPEN, SND_MENU_CLOSE}) {
            ASSERT_LT(n, Num_game_sounds);
            name(&Snds[n], "squad" + std::to_string(n) + ".wav");
        }
        ASSERT_LT(SND_GENERAL_FAIL, Num_interface_sounds);
        name(&Snds_iface[SND_GENERAL_FAIL], "fail.wav");
        SquadWorld::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
        // Once per process in the game; another test may have closed it.
        key_init();
        key_flush();
        timestamp_set_ticker(100000);
        squadmsg_mission_init();
    }
    void TearDown() override
    {
        key_flush();
        snd_close();
        Loaded_sounds.clear();
        SquadWorld::TearDown();
        gamesnd_init_tables();
    }
    void name(game_sound_entry *e, const std::string &file)
    {
        SAFE_STRCPY(e->filename, file.c_str());
        e->default_volume = 0.8f;
        e->id = -1;
        e->id_sig = -1;
        sndtest::sox_tone(world.tree().file("data/sounds/" + file), 11025, 1, 16, 1.5);
    }
    // Channels playing the entry's sound.
    static int playing(const game_sound_entry &e)
    {
        int count = 0;
        for (int i = 0; i < Ds_channel_count; i++) {
            if (e.id_sig >= 0 && Ds_channels[i].snd_id == e.id_sig && ds_is_channel_playing(i)) {
                count++;
            }
        }
        return count;
    }
    int press(int key)
    {
        key_record_event(key, 1, 0);
        const int taken = squadmsg_shortcut_key(key);
        key_record_event(key, 0, 0);
        return taken;
    }
    void frame()
    {
        timestamp_set_ticker(timestamp_now() + 30);
        if (Player->flags & PLAYER_FLAG_MSG_MENU) {
            squadmsg_frame();
        }
    }
};

TEST_F(SquadMenuSounds, OpeningClosingAndARefusedItemAreHeard)
{
    squadmsg_toggle();
    ASSERT_NE(Player->flags & PLAYER_FLAG_MSG_MENU, 0);
    EXPECT_EQ(playing(Snds[SND_MENU_OPEN]), 1);
    EXPECT_EQ(playing(Snds[SND_MENU_CLOSE]), 0);
    frame();

    // "Reinforcements" is dim in this mission: its key is taken and refused.
    ASSERT_GE(Squadmsg_num_items, 4);
    ASSERT_EQ(Squadmsg_menu_items[3].active, 0);
    EXPECT_EQ(playing(Snds_iface[SND_GENERAL_FAIL]), 0);
    EXPECT_EQ(press(KEY_4), 1);
    frame();
    EXPECT_EQ(playing(Snds_iface[SND_GENERAL_FAIL]), 1);
    EXPECT_NE(Player->flags & PLAYER_FLAG_MSG_MENU, 0);

    squadmsg_toggle();
    EXPECT_EQ(Player->flags & PLAYER_FLAG_MSG_MENU, 0);
    EXPECT_EQ(playing(Snds[SND_MENU_CLOSE]), 1);
}

} // namespace
