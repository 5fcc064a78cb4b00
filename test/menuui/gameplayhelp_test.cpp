// The key help screen headless, on our bundled art: the lines of a page
// from bindings set in the control table, page turning by keys and buttons,
// the page count decided once per run, and leaving with the streams resumed.

#include "menuui/gameplayhelp.h"

#include "../ui/ui_sound_fixture.h"

#include "bmpman/bmpman.h"
#include "controlconfig/controlsconfig.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/gamemode.h"
#include "io/key.h"
#include "sound/audiostr.h"
#include "support/test_util.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "gamesnd/gamesnd_internal.h"

using namespace uitest;

namespace {

// Sets up what the help screen needs and drives it one frame at a time. The screen keeps its
// set-up for the whole run of a process, so tests that visit it do so in a child process.
class GameplayHelp : public UiSoundTest {
protected:
    void SetUp() override
    {
        UiSoundTest::SetUp();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        const std::string to = game() + "/data/interface";
        std::filesystem::create_directories(to);
        // The pictures go into the test's own game tree before the rescan below.
        for (const char *name : {"F1.pcx", "F1-m.pcx", "F1B_000001.pcx", "F1B_000002.pcx", "F1B_010001.pcx",
                                 "F1B_010002.pcx", "F1B_020001.pcx", "F1B_020002.pcx"}) {
            std::filesystem::copy_file(from + "/" + name, to + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        rescan();
        bm_init();
        gameseq_init();
        key_names_init();
        // The bindings are cleared so that a test sets the ones it checks itself.
        control_bindings_clear();
        // The mode at the first visit decides the number of pages. This one gives the 9 pages that
        // the tests below expect.
        game_mode = GM_NORMAL | GM_IN_MISSION;
    }
    void TearDown() override
    {
        // game_mode is a global, so it is put back for whatever test runs next in this process.
        game_mode = 0;
        UiSoundTest::TearDown();
    }

    // Runs one frame with the given input. The modifiers are written to key_down_state as well as
    // queued, and released afterwards so that they do not reach the next frame.
    void frame(const Input &in)
    {
        ui_.queue(in);
        key_down_state[KEY_LSHIFT] = in.shift;
        key_down_state[KEY_LCTRL] = in.ctrl;
        gameplay_help_do_frame(in.dt_ms / 1000.0f);
        key_down_state[KEY_LSHIFT] = key_down_state[KEY_LCTRL] = 0;
    }
    // The texts one frame draws, by their x then y.
    std::vector<DrawnText> page_texts()
    {
        // Reading the page costs a frame of 10 ms without a key. heading() and page_shown() go
        // through here too, so anything a test wants to know about its own frame must be read
        // before calling them.
        return texts_drawn_by([this] { frame(wait(10)); });
    }
    std::string heading()
    {
        for (const DrawnText &t : page_texts()) {
            // rfind with position 0 can match only at the start of the text, so this is a test for
            // the prefix.
            if (t.text.rfind("Page ", 0) == 0) {
                return t.text;
            }
        }
        return "";
    }
    // The page shown (from 1), as its heading "Page <n> of <m>" says; 0
    // when no heading is drawn.
    int page_shown()
    {
        int page = 0, last = 0;
        // Both numbers must be read for the heading to count. An empty heading gives no match and
        // so page 0, which no real page has.
        return std::sscanf(heading().c_str(), "Page %d of %d", &page, &last) == 2 ? page : 0;
    }
    // The screen is set up at its first visit of the run and kept: a test
    // of the screen runs in a new process.
    void once_per_run(const std::function<void()> &body)
    {
        // What the body changes stays in the child. The parent sees only the exit status, and
        // prints the child's output when that is not 0.
        const testutil::ChildResult r = testutil::run_in_new_process(body);
        EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    }
    int pending_event()
    {
        // Gives the first waiting event of the current level, or -1 when there is none. Older
        // events come first, so a test that wants a later one must empty the queue before.
        return gameseq_get_pending_event_count() > 0 ? gameseq_get_level(0)->events[0] : -1;
    }
};

TEST_F(GameplayHelp, BindingTexts)
{
    struct Case {
        const char *what;
        int key;
        int joy;
        std::string expected;
    };
    // The button's name is taken from the table, so the test does not depend on its wording.
    const std::string button = joy_button_name_table[2];
    const std::vector<Case> cases = {
        {"unbound", -1, -1, "no binding"},
        {"key only", KEY_A, -1, "A"},
        {"key with modifiers", KEY_A | KEY_ALTED_BIT | KEY_SHIFTED_BIT, -1, "Alt-Shift-A"},
        {"key and button", KEY_A, 2, "A, " + button},
        {"button only", -1, 2, button},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case writes both halves of binding 0, with -1 for none, so nothing is left over
        // from the case before. With both set, the key comes first and the button follows after a
        // comma.
        Control_config[0].key_id = (short)c.key;
        Control_config[0].joy_id = (short)c.joy;
        EXPECT_EQ(gameplay_help_binding_text(0), c.expected);
    }
}

TEST_F(GameplayHelp, FirstPageShowsTheBindings)
{
    once_per_run([&] {
        Control_config[0].key_id = KEY_T;                    // Target Next Ship: key only
        Control_config[1].key_id = KEY_Y;                    // Target Previous Ship: key and button
        Control_config[1].joy_id = 3;
        Control_config[4].key_id = Control_config[4].joy_id = -1;  // Auto Targeting: none
        // The bindings are in place before the screen is set up and its first page drawn.
        gameplay_help_init();
        std::map<std::string, std::string> by_action;  // action name -> binding on its line
        std::vector<DrawnText> texts = page_texts();
        std::map<int, std::string> left, right;
        for (const DrawnText &t : texts) {
            // A line of the page is two separate texts at the same height: the binding at x 70 and
            // the action at x 263. They are collected by y so that they can be joined again.
            if (t.x == 70) {
                left[t.y] = t.text;
            } else if (t.x == 263) {
                right[t.y] = t.text;
            }
        }
        for (const auto &r : right) {
            // A row with an action but no binding text gets an empty string here, which differs
            // from the "no binding" the screen must write.
            by_action[r.second] = left[r.first];
        }
        EXPECT_EQ(by_action[control_action_text(0)], "T");
        EXPECT_EQ(by_action[control_action_text(1)], std::string("Y, ") + joy_button_name_table[3]);
        EXPECT_EQ(by_action[control_action_text(4)], "no binding");
        // F2 is expected although the test sets no binding for it.
        EXPECT_EQ(by_action["options screen (available anywhere in game)"], "F2");

        bool title = false, sub = false;
        for (const DrawnText &t : texts) {
            // Once found, the flag stays true for the rest of the loop. The colour is checked too,
            // so the same words in another colour do not count as the title.
            title = title || (t.text == "Basic Keys" && t.r == 185 && t.b == 255);
            sub = sub || (t.text == "Function Keys" && t.r == 185);
        }
        EXPECT_TRUE(title);
        EXPECT_TRUE(sub);
        EXPECT_EQ(heading(), "Page 1 of 9");
    });
}

TEST_F(GameplayHelp, PagesTurnAndWrap)
{
    once_per_run([&] {
        gameplay_help_init();
        struct Step {
            Input in;
            int page;
            bool sound;
        };
        // Shift is set on the Input, and frame() passes it on as a held key.
        Input shift_tab = key_in(SDLK_TAB);
        shift_tab.shift = true;
        // Pages count from 0 here and from 1 in the heading, hence the + 1 below. From page 0 of 9
        // the steps go to 8, 0, 1, 2, 1 and 2, and the letter leaves page 2 in place, which the
        // heading calls page 3.
        const std::vector<Step> steps = {
            {shift_tab, 8, true},             // before the first comes the last
            {key_in(SDLK_TAB), 0, true},      // after the last the first
            {key_in(SDLK_RETURN), 1, true},
            {key_in(SDLK_SPACE), 2, true},
            {key_in(SDLK_LEFT), 1, true},
            {key_in(SDLK_RIGHT), 2, true},
            {key_in(SDLK_a), 2, false},
        };
        for (const Step &s : steps) {
            // A played sound is recognised by its handle changing. It is compared before
            // page_shown() runs a further frame.
            const int before = Snds_iface_handle[5];
            frame(s.in);
            EXPECT_EQ(Snds_iface_handle[5] != before, s.sound);
            EXPECT_EQ(page_shown(), s.page + 1);
        }
        EXPECT_EQ(heading(), "Page 3 of 9");
        // Clicking the next-page button.
        frame(at(80, 400));
        // The click is spread over three frames, with the pointer over the button, pressed and
        // released, and turns page 3 to page 4.
        frame(press_at(80, 400));
        frame(release_at(80, 400));
        EXPECT_EQ(page_shown(), 4);
    });
}

TEST_F(GameplayHelp, ThePageCountIsDecidedAtTheFirstVisit)
{
    struct Case {
        int first_mode;
        int last;
    };
    // last is the index of the last page, so 8 means 9 pages and 9 means 10.
    for (const Case &c : {Case{GM_NORMAL, 8}, Case{GM_MULTIPLAYER, 9}}) {
        // The first visit of the run: a new process for each case.
        testutil::ChildResult r = testutil::run_in_new_process([&] {
            game_mode = c.first_mode;
            gameplay_help_init();
            // The second visit is made in the other mode. The count must stay that of the first:
            // "Page 1 of 9" after a normal start and "Page 1 of 10" after a multiplayer one.
            game_mode = c.first_mode == GM_NORMAL ? GM_MULTIPLAYER : GM_NORMAL;
            gameplay_help_init();  // a later visit in the other kind of game
            if (heading() != "Page 1 of " + std::to_string(c.last + 1)) {
                // A status other than 0 is how the child tells the parent that the heading was
                // wrong.
                exit(3);
            }
            exit(0);
        });
        EXPECT_EQ(r.exit_status, 0) << "first mode " << c.first_mode << r.err;
    }
}

TEST_F(GameplayHelp, NothingBeforeSetUp)
{
    once_per_run([&] {
        recording_renderer::clear();
        // Without gameplay_help_init() the frame must do nothing: no picture is shown, and even
        // Escape posts no event.
        frame(key_in(SDLK_ESCAPE));
        EXPECT_EQ(recording_renderer::count("gf_flip"), 0);
        EXPECT_EQ(gameseq_get_pending_event_count(), 0);
    });
}

TEST_F(GameplayHelp, LeavingResumesTheStreams)
{
    once_per_run([&] {
        sndtest::sox_tone(sound_file("music.wav"), 22050, 1, 16, 3.0);
        // The sound was written after SetUp's rescan, so the tree is scanned again before the
        // stream is opened by name.
        rescan();
        audio_stream_init();
        const int stream = audio_stream_open("music.wav", 1);
        ASSERT_GE(stream, 0);
        audio_stream_play(stream, 1.0f, 1);
        gameplay_help_init();
        frame(wait(10));
        // The stream was started before the screen was set up, and must stand paused by the end of
        // the first frame.
        EXPECT_EQ(audio_stream_is_paused(stream), 1);
        // Read before the key so that both ways out can be compared with it: Escape must leave the
        // handle as it is, Ctrl+Enter must change it.
        const int before = Snds_iface_handle[7];
        frame(key_in(SDLK_ESCAPE));
        EXPECT_EQ(pending_event(), GS_EVENT_PREVIOUS_STATE);
        EXPECT_EQ(audio_stream_is_paused(stream), 0);
        EXPECT_EQ(Snds_iface_handle[7], before) << "Escape plays no sound";

        // Empties the queue. The event left by Escape is the same one that Ctrl+Enter posts, so it
        // would satisfy the check below by itself.
        gameseq_init();
        // The screen is used again without a new gameplay_help_init(), since its set-up outlasts
        // leaving it.
        frame(wait(10));
        Input ctrl_enter = key_in(SDLK_RETURN);
        ctrl_enter.ctrl = true;
        frame(ctrl_enter);
        EXPECT_EQ(pending_event(), GS_EVENT_PREVIOUS_STATE);
        EXPECT_NE(Snds_iface_handle[7], before) << "Continue plays its sound";
        audio_stream_shutdown();
    });
}

}  // namespace
