// Game sounds heard in a headless test world: the chosen entries of the game
// sound table all name one short tone, the sound layer runs on OpenAL's null
// output, and a play shows as the entry the layer bound when it loaded it.
#ifndef TEST_SOUND_PLAYED_SOUNDS_H
#define TEST_SOUND_PLAYED_SOUNDS_H

#include "gamesnd/gamesnd.h"
#include "sound_fixture.h"

#include "../bmpman/bm_test_util.h"

#include <filesystem>
#include <vector>
#include "sound/sound_internal.h"

namespace sndtest {

// Before the world starts: the tone the entries will name.
inline void write_played_tone(bmtest::GameTree &tree)
{
    std::filesystem::create_directories(tree.file("data/sounds"));
    sox_tone(tree.file("data/sounds/tone.wav"), 11025, 1, 8, 0.5);
}

// After the world started: the entries name the tone, heard at any distance,
// and the sound layer opens; false when it does not.
inline bool open_played_sounds(const std::vector<int> &entries)
{
    if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    Cmdline_nosound = 0;
    gamesnd_init_tables();
    for (int n : entries) {
        if (n < 0 || n >= Num_game_sounds) {
            return false;
        }
        SAFE_STRCPY(Snds[n].filename, "tone.wav");
        Snds[n].default_volume = 1.0f;
        Snds[n].min = 0;
        Snds[n].max = 100000;
        Snds[n].id = -1;
        Snds[n].id_sig = -1;
    }
    return snd_init(0, 0, 44100, 16) == 1;
}

// The entries played since the last call, in entry order; forgotten after.
inline std::vector<int> take_played_sounds(const std::vector<int> &entries)
{
    std::vector<int> out;
    for (int n : entries) {
        if (Snds[n].id >= 0) {
            out.push_back(n);
        }
        Snds[n].id = -1;
        Snds[n].id_sig = -1;
    }
    return out;
}

// Closes the sound layer and restores the default table.
inline void close_played_sounds()
{
    snd_close();
    Loaded_sounds.clear();
    gamesnd_init_tables();
}

}  // namespace sndtest

#endif
