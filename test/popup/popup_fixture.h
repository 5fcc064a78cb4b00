// Set-up of the popup tests: the toolkit's input and sound set-up over a game
// tree holding the bundled popup art, and a runner that feeds scripted input
// into the popup's own frame loop through the flip hook, with a frame cap
// that fails the test and closes the popup instead of hanging.
#ifndef TEST_POPUP_POPUP_FIXTURE_H
#define TEST_POPUP_POPUP_FIXTURE_H

#include "../ui/ui_sound_fixture.h"

#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "popup/popup.h"
#include "support/flip_hook.h"

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include "gamesnd/gamesnd_internal.h"
#include "corvessan2/frametime_internal.h"

namespace popuptest {

using uitest::Input;

// What one scripted popup did.
struct PopupRun {
    int frames = 0;
    bool capped = false;
    std::set<int> sounds;  // interface sounds started during the run
};

// The interface sounds the popups play.
const int WATCHED_SOUNDS[] = {17, 18, 28, 29};

class PopupTest : public uitest::UiSoundTest {
protected:
    void SetUp() override
    {
        UiSoundTest::SetUp();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        const std::string to = game() + "/data/interface";
        std::filesystem::create_directories(to);
        for (const auto &entry : std::filesystem::directory_iterator(from)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("Pop", 0) == 0 || name.rfind("2_Pop", 0) == 0 || name.rfind("slider", 0) == 0
                || name.rfind("2_slider", 0) == 0 || name.find("bracket") != std::string::npos) {
                std::filesystem::copy_file(entry.path(), to + "/" + name,
                                           std::filesystem::copy_options::overwrite_existing);
            }
        }
        rescan();
        bm_init();
        saved_game_mode_ = game_mode;
        game_mode = GM_NORMAL;
        game_set_frame_wait([](unsigned int) {});
        // The game's frame clock starts with this test's clock, whatever an
        // earlier test's popup or screen left it at.
        last_frame_time = 0;
        // The UI mouse's first update reports no transition; start away
        // from every gadget.
        ui_.queue(uitest::at(10, 10));
    }
    void TearDown() override
    {
        game_mode = saved_game_mode_;
        game_set_frame_wait(nullptr);
        // A popup's frames move the game's frame clock on this test's clock;
        // the next test's clock starts again.
        last_frame_time = 0;
        UiSoundTest::TearDown();
    }

    // Runs body (which opens a popup) with script[i] queued after frame i + 1
    // is flipped; frames past the script get no input. each (may be empty)
    // runs after every flip, before the next input is queued.
    PopupRun run(const std::vector<Input> &script, const std::function<void()> &body, int cap = 60,
                 const std::function<void(int)> &each = {})
    {
        PopupRun out;
        int handles[4];
        auto snapshot = [&]() {
            for (int i = 0; i < 4; i++) {
                handles[i] = Snds_iface_handle[WATCHED_SOUNDS[i]];
            }
        };
        auto compare = [&]() {
            for (int i = 0; i < 4; i++) {
                if (Snds_iface_handle[WATCHED_SOUNDS[i]] != handles[i]) {
                    out.sounds.insert(WATCHED_SOUNDS[i]);
                }
            }
            snapshot();
        };
        snapshot();
        ui_.queue(uitest::at(10, 10));
        bool shift_held = false;
        testutil::FlipHook hook([&](int n) {
            compare();
            if (each) {
                each(n);
            }
            if (shift_held) {
                key_down_state[KEY_LSHIFT] = 0;
                shift_held = false;
            }
            if (n > cap) {
                out.capped = true;
                ADD_FAILURE() << "popup still up after " << cap << " frames";
                popup_kill_any_active();
                ui_.queue(uitest::key_in(SDLK_ESCAPE));
                return;
            }
            if (n - 1 < (int)script.size()) {
                const Input &in = script[n - 1];
                if (in.shift) {
                    key_down_state[KEY_LSHIFT] = 1;
                    shift_held = true;
                }
                ui_.queue(in);
            } else {
                ui_.queue(uitest::wait(10));
            }
        });
        body();
        compare();
        key_down_state[KEY_LSHIFT] = 0;
        out.frames = hook.frames();
        return out;
    }

    int saved_game_mode_ = 0;
};

inline Input shift_key(SDLKey key)
{
    Input in = uitest::key_in(key);
    in.shift = true;
    return in;
}

}  // namespace popuptest

#endif
