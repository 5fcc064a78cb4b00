// Toolkit tests that listen for interface sounds: a game tree with the
// sound layer open on OpenAL's null output, a "sounds.tbl" whose every
// interface sound is one short tone, the toolkit's input set-up over that
// tree, and a check for whether a frame started a given interface sound.
#ifndef TEST_UI_UI_SOUND_FIXTURE_H
#define TEST_UI_UI_SOUND_FIXTURE_H

#include "ui_fixture.h"

#include "gamesnd/gamesnd.h"
#include "gamesnd/gamesnd_internal.h"
#include "../sound/sound_fixture.h"

#include <string>

namespace uitest {

class UiSoundTest : public sndtest::SoundTree {
protected:
    void SetUp() override
    {
        copy_bundled_font(game());
        SoundTree::SetUp();
        ASSERT_TRUE(ui_.ok());
        sndtest::sox_tone(sound_file("fail.wav"), 22050, 1, 16, 0.5);
        std::string iface;
        for (int i = 0; i < MIN_INTERFACE_SOUNDS; i++) {
            iface += "$Name: " + std::to_string(i) + " fail.wav, 0, 0.8, 0\n";
        }
        testutil::write_file(game() + "/data/tables/sounds.tbl",
                             "#Game Sounds Start\n$Name: 0 fail.wav, 0, 0.5, 0\n#Game Sounds End\n"
                             "#Interface Sounds Start\n" + iface + "#Interface Sounds End\n"
                             "#Flyby Sounds Start\n#Flyby Sounds End\n");
        rescan();
        gamesnd_parse_soundstbl();
    }
    void TearDown() override
    {
        gamesnd_close();
        SoundTree::TearDown();
    }

    // Runs one frame; true when it started interface sound n.
    bool played(int n, UI_WINDOW &wnd, const Input &in)
    {
        const int before = Snds_iface_handle[n];
        ui_.frame(wnd, in);
        return Snds_iface_handle[n] != before;
    }

    UiHarness ui_{false};
};

}  // namespace uitest

#endif
