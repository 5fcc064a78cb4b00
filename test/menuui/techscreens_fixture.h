// Set-up of the tab screens' headless tests (tech room, credits, cutscene
// viewer): the popup tests' input, sound and art set-up, plus the bundled
// art of the tab screens copied into the game tree, the state machine started
// with a quiet dispatch so that posted events can be read back, a pilot, and
// a frame runner for a screen's own do-frame with modifier keys held.
#ifndef TEST_MENUUI_TECHSCREENS_FIXTURE_H
#define TEST_MENUUI_TECHSCREENS_FIXTURE_H

#include "../popup/popup_fixture.h"

#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "io/key.h"
#include "playerman/player.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include "gamesnd/gamesnd_internal.h"

namespace techtest {

using uitest::Input;

inline void quiet_event(int, int) {}
inline void quiet_change(int, int) {}
inline void quiet_frame(int) {}
const gameseq_dispatch Quiet_dispatch = {quiet_event, quiet_change, quiet_change, quiet_frame};

class TabScreenTest : public popuptest::PopupTest {
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        const std::string to = game() + "/data/interface";
        const char *const prefixes[] = {"TDB_",  "2_TDB_",      "VFB_",         "2_VFB_",     "CRB_",
                                        "2_CRB_", "TechShipData", "2_TechShipData", "ViewFootage", "2_ViewFootage",
                                        "Credits", "2_Credits",   "CrIm",         "2_CrIm",     "tech_",
                                        "intel_"};
        testutil::copy_prefixed_files(from, to, prefixes);
        rescan();
        gameseq_set_dispatch(&Quiet_dispatch);
        gameseq_init();
        saved_player_ = Player;
        Player = &Players[0];
        Player->flags = 0;
    }
    void TearDown() override
    {
        Player = saved_player_;
        gameseq_set_dispatch(nullptr);
        PopupTest::TearDown();
    }

    // Events posted since the last call, oldest first.
    std::vector<int> take_events()
    {
        std::vector<int> out;
        const gameseq_level *level = gameseq_get_level(gameseq_get_depth());
        if (level) {
            for (int i = level->head; i != level->tail; i = (i + 1) % GS_QUEUE_SIZE) {
                out.push_back(level->events[i]);
            }
        }
        gameseq_init();
        return out;
    }

    // Queues the input and runs one screen frame with the modifiers held.
    void frame(const std::function<void()> &do_frame, const Input &in)
    {
        ui_.queue(in);
        key_down_state[KEY_LSHIFT] = in.shift;
        key_down_state[KEY_LCTRL] = in.ctrl;
        key_down_state[KEY_LALT] = in.alt;
        do_frame();
        key_down_state[KEY_LSHIFT] = key_down_state[KEY_LCTRL] = key_down_state[KEY_LALT] = 0;
    }

    // Runs one frame; the interface sounds (of those listed) it started.
    std::vector<int> sounds_of(const std::function<void()> &do_frame, const Input &in,
                               const std::vector<int> &watch = {5, 7, 9, 10, 18})
    {
        std::vector<int> before;
        for (int n : watch) {
            before.push_back(Snds_iface_handle[n]);
        }
        frame(do_frame, in);
        std::vector<int> out;
        for (size_t i = 0; i < watch.size(); i++) {
            if (Snds_iface_handle[watch[i]] != before[i]) {
                out.push_back(watch[i]);
            }
        }
        return out;
    }
    // The same over a run of frames: the sounds of each, in order.
    std::vector<int> sounds_of_frames(const std::function<void()> &do_frame, const std::vector<Input> &frames,
                                      const std::vector<int> &watch)
    {
        std::vector<int> heard;
        for (const Input &in : frames) {
            const std::vector<int> s = sounds_of(do_frame, in, watch);
            heard.insert(heard.end(), s.begin(), s.end());
        }
        return heard;
    }

    player *saved_player_ = nullptr;
};

inline Input ctrl_key(SDLKey key)
{
    Input in = uitest::key_in(key);
    in.ctrl = true;
    return in;
}

inline Input shift_key_in(SDLKey key)
{
    Input in = uitest::key_in(key);
    in.shift = true;
    return in;
}

}  // namespace techtest

#endif
