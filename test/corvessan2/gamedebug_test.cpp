// The main game file's services outside the frame: the key poll with its
// global keys and screenshots, the input flush, table validation, the version
// text, the time format and the console commands of the game loop.

#include "corvessan2/corvessan2.h"

#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "graphics/grscreencap_internal.h"
#include "graphics/grstub.h"
#include "io/key.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "network/multi.h"
#include "osapi/osregistry.h"
#include "tracker/tracker.h"

#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "bmpman/bmpman.h"
#include "io/joy.h"
#include "osapi/osapi.h"
#include "playerman/playercontrol.h"
#include "popup/popup.h"
#include "popup/popup_internal.h"
#include "support/fake_joystick.h"
#include "support/flip_hook.h"
#include "support/pending_events.h"
#include "support/sdl_input.h"
#include "../bmpman/bm_test_util.h"
#include "corvessan2/gamedebug_internal.h"
#include "corvessan2/frametime_internal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using testutil::read_file;

namespace {

// These four handlers do nothing, so the events and state changes that the tests cause run no
// screen code. What the poll posts stays in the queue, where pending_events() can read it.
void no_event(int, int) {}
void no_change(int, int) {}
void no_frame(int) {}
const gameseq_dispatch Quiet_dispatch = {no_event, no_change, no_change, no_frame};

// Both lists grow by one in each rec_screenshot() call, so entry i of one belongs to entry i of
// the other. The depth has to be noted inside the call, because by the time the poll returns the
// clock is running again.
std::vector<std::string> Screenshots;
std::vector<int> Screenshot_clock_depths;
void rec_screenshot(const char *name)
{
    Screenshots.push_back(name);
    Screenshot_clock_depths.push_back(game_clock_pause_depth);
}

using testutil::pending_events;
void no_focus_change() {}
// The value -1 means the renderer's gamma slot has not been called; the gamma command's own
// results lie between 0.1 and 5.
float Gamma_set = -1.0f;
void rec_gamma(float gamma)
{
    Gamma_set = gamma;
}

// A game tree with its own HOME, the state machine in a given state, the
// empty renderer with a few recording slots.
class GameServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tree comes first: it gives the test its own HOME, and user_folder() below is worked
        // out from the settings path under that HOME.
        tree = std::make_unique<bmtest::GameTree>();
        std::filesystem::create_directories(tree->file("data"));
        std::filesystem::create_directories(user_folder());
        timer_init();
        timestamp_reset();
        // A depth of 0 with a paused ticker of -1 is the state of a running clock, the same one
        // the last resume leaves behind. A depth left over from another test would break the
        // checks that compare it with 0 or 1.
        game_clock_pause_depth = 0;
        paused_ticker = -1;
        // The handlers are set before the first state is entered, so that even the change to the
        // main hall goes to the quiet ones.
        gameseq_set_dispatch(&Quiet_dispatch);
        gameseq_init();
        gameseq_set_state(GS_STATE_MAIN_MENU);
        gr_screen = screen_info();
        gr_stub_init();
        // The recording slots go in after gr_stub_init(), which sets up the renderer's slots and
        // would otherwise replace them.
        gr_screen.gf_screenshot = rec_screenshot;
        gr_screen.gf_set_gamma = rec_gamma;
        Screenshots.clear();
        Screenshot_clock_depths.clear();
        Gamma_set = -1.0f;
        saved_gamma_ = game_gamma;
        // The value -1 means the number has not been read from the settings yet, so the next
        // screenshot reads it. Any other value is used as it stands and the settings are not asked
        // again.
        Screenshot_num = -1;
        game_mode = GM_NORMAL;
        local_net_player = nullptr;
        // A fresh player drops flags an earlier test set, such as NPF_WARPING_OUT, which changes
        // who gets F2.
        net_players[0] = net_player();
        console_text_clear();
        // The keyboard, the mouse and the window's focus are real; focus
        // changes pause nothing behind the poll's back.
        video = std::make_unique<testutil::DummyVideo>();
        // Closing before opening makes the devices start afresh whatever state an earlier test
        // left them in.
        key_close();
        key_init();
        mouse_close();
        mouse_init();
        os_set_focus_handlers(no_focus_change, no_focus_change);
        // The focus is given last, since it goes through the event pump and needs the window and
        // the empty focus handlers in place.
        set_focus(1);
    }
    void TearDown() override
    {
        // The focus is given back while the empty handlers are still installed, so a test that
        // ended without it does not set off other handlers here.
        set_focus(1);
        os_set_focus_handlers(nullptr, nullptr);
        bm_close();
        key_close();
        mouse_close();
        video.reset();
        // FunctionKeysByState turns the developer keys on and leaves them on; this line takes them
        // away again for the tests that follow.
        cheats_enabled = 0;
        gameseq_set_dispatch(nullptr);
        gr_screen = screen_info();
        local_net_player = nullptr;
        game_mode = 0;
        game_clock_pause_depth = 0;
        // The tree goes after the devices and the window, and after the calls above that may still
        // use what was loaded from it.
        tree.reset();
        console_text_clear();
        // The gamma command changes the game's gamma; later tests start from
        // the one the program had.
        game_gamma = saved_gamma_;
    }

    // The user folder under the test's HOME.
    static std::string user_folder()
    {
        // The path belongs to the caller and has to be released with mem_free(). A null path gives
        // an empty folder name.
        char *path = settings_file_path();
        std::string folder = path ? std::filesystem::path(path).parent_path().string() : "";
        mem_free(path);
        return folder;
    }
    // The settings file as written.
    static std::string ini()
    {
        char *path = settings_file_path();
        const std::string text = path ? read_file(path) : "";
        mem_free(path);
        return text;
    }

    // The console text from the first row to the current one.
    static std::string console_screen()
    {
        // Line feeds go between rows only. A command that printed "abc" and a line feed leaves the
        // rows "abc" and "", which join to "abc\n".
        std::string out;
        for (int r = 0; r <= Console_text_row; r++) {
            out += Console_text[r];
            if (r < Console_text_row) {
                out += "\n";
            }
        }
        return out;
    }
    // Runs one console line on an empty console and returns what it printed
    // (rows joined by line feeds, without the last line feed).
    static std::string run(const std::string &line)
    {
        // Clearing first keeps the output of an earlier command out of the result, so a command
        // that prints nothing gives "".
        console_text_clear();
        console_run_line(line.c_str());
        std::string text = console_screen();
        // Just one line feed is dropped, the one that ended the last printed row. A blank row
        // printed on purpose before it still shows in the result.
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        return text;
    }

    // The game tree with the bundled popup art, read.
    void start_with_popup_art()
    {
        // Only the files whose names begin with "Pop" or "2_Pop" are taken over, since rfind(...,
        // 0) == 0 is true only for a match at the very start. The copy has to be finished before
        // tree->start(), which reads the tree, or the popup would not find its art.
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        const std::string to = tree->file("data/interface");
        std::filesystem::create_directories(to);
        for (const auto &entry : std::filesystem::directory_iterator(from)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("Pop", 0) == 0 || name.rfind("2_Pop", 0) == 0) {
                std::filesystem::copy_file(entry.path(), to + "/" + name,
                                           std::filesystem::copy_options::overwrite_existing);
            }
        }
        tree->start();
        bm_init();
    }
    // The window gains or loses the focus, as the event pump hears it.
    static void set_focus(int active)
    {
        // Pushing only queues the event. The focus changes when os_poll() takes it out, so both
        // steps are needed before anything that asks for the focus.
        testutil::push_active(active, SDL_APPINPUTFOCUS);
        os_poll();
    }
    // One poll with key (its modifier bits held down with it) waiting in the
    // key queue, and the window's focus as given.
    int poll(int key, int active = 1)
    {
        // The queue is emptied first, so the answer can only be about this key. The focus is
        // settled next and the key pressed last, with nothing between the press and the poll that
        // would pump events. A key of 0 presses nothing, and the return value is what game_poll()
        // hands back: the key, or 0 when it took it.
        key_flush();
        set_focus(active);
        if (key) {
            press(key);
        }
        return game_poll();
    }
    static void press(int key)
    {
        // The modifier bits are turned into real key presses, because the key code gets its bits
        // from what is held when the key goes down. For KEY_SHIFTED_BIT | KEY_ESC, left shift goes
        // down, its own press is drained from the queue, escape goes down and up, and then shift
        // goes up. Only the shifted escape is left to read.
        std::vector<int> held;
        if (key & KEY_SHIFTED_BIT) {
            held.push_back(KEY_LSHIFT);
        }
        if (key & KEY_DEBUGGED_BIT) {
            held.push_back(KEY_DEBUG_KEY);
        }
        for (int code : held) {
            key_record_event(code, 1, 0);
        }
        // The modifiers' own presses are not what the poll is asked about.
        while (key_get_next()) {
        }
        key_record_event(key & KEY_MASK, 1, 0);
        key_record_event(key & KEY_MASK, 0, 0);
        // The modifiers are released after the key, and must be: one left down would add its bit
        // to the keys of later presses.
        for (int code : held) {
            key_record_event(code, 0, 0);
        }
    }

    std::unique_ptr<bmtest::GameTree> tree;
    std::unique_ptr<testutil::DummyVideo> video;
    float saved_gamma_ = 1.0f;
};

}  // namespace

// ---------------------------------------------------------------- key poll

TEST_F(GameServicesTest, FunctionKeysByState)
{
    struct Case {
        const char *what;
        int multi;
        int state;
        int key;
        int result;             // the key handed back, 0 when taken
        // A key can post an event and still be handed back, so result and posts are checked
        // separately. The debug F3 row does both: it posts the full screen event and returns the
        // key.
        std::vector<int> posts;  // events posted
    };
    // The same key is listed in several states because the state decides who gets it. F4 after the
    // ship blew up opens the message log in single player, while in multiplayer the same state
    // hands the key back and posts nothing.
    const Case cases[] = {
        {"F2 opens the options", 0, GS_STATE_MAIN_MENU, KEY_F2, 0, {GS_EVENT_OPTIONS_MENU}},
        {"F2 goes to the pilot selection", 0, GS_STATE_INITIAL_PLAYER_SELECT, KEY_F2, KEY_F2, {}},
        {"F2 over the options", 0, GS_STATE_OPTIONS_MENU, KEY_F2, KEY_F2, {}},
        {"F2 while dying", 0, GS_STATE_DEATH_DIED, KEY_F2, KEY_F2, {}},
        {"F2 in flight", 0, GS_STATE_GAME_PLAY, KEY_F2, 0, {GS_EVENT_OPTIONS_MENU}},
        {"F3 in flight", 0, GS_STATE_GAME_PLAY, KEY_F3, 0, {GS_EVENT_HOTKEY_SCREEN}},
        {"F3 in the briefing", 0, GS_STATE_BRIEFING, KEY_F3, 0, {GS_EVENT_HOTKEY_SCREEN}},
        {"F3 in team selection", 1, GS_STATE_TEAM_SELECT, KEY_F3, 0, {GS_EVENT_HOTKEY_SCREEN}},
        {"F3 in the main hall", 0, GS_STATE_MAIN_MENU, KEY_F3, KEY_F3, {}},
        {"F4 in flight", 0, GS_STATE_GAME_PLAY, KEY_F4, 0, {GS_EVENT_MISSION_LOG_SCROLLBACK}},
        {"F4 dead", 0, GS_STATE_DEATH_BLEW_UP, KEY_F4, 0, {GS_EVENT_MISSION_LOG_SCROLLBACK}},
        {"F4 dead in multiplayer", 1, GS_STATE_DEATH_BLEW_UP, KEY_F4, KEY_F4, {}},
        {"F4 paused in multiplayer", 1, GS_STATE_MULTI_PAUSED, KEY_F4, 0, {GS_EVENT_MISSION_LOG_SCROLLBACK}},
        {"F4 in the main hall", 0, GS_STATE_MAIN_MENU, KEY_F4, KEY_F4, {}},
        {"shift escape quits", 0, GS_STATE_MAIN_MENU, KEY_SHIFTED_BIT | KEY_ESC, 0, {GS_EVENT_QUIT_GAME}},
        {"debug backspace opens the lab", 0, GS_STATE_MAIN_MENU, KEY_DEBUGGED_BIT | KEY_BACKSP, 0, {GS_EVENT_LAB}},
        {"no lab in multiplayer", 1, GS_STATE_MAIN_MENU, KEY_DEBUGGED_BIT | KEY_BACKSP,
         KEY_DEBUGGED_BIT | KEY_BACKSP, {}},
        {"debug F3 toggles full screen", 0, GS_STATE_MAIN_MENU, KEY_DEBUGGED_BIT | KEY_F3,
         KEY_DEBUGGED_BIT | KEY_F3, {GS_EVENT_TOGGLE_FULLSCREEN}},
        {"shift F2 is a plain key", 0, GS_STATE_MAIN_MENU, KEY_SHIFTED_BIT | KEY_F2, KEY_SHIFTED_BIT | KEY_F2, {}},
        {"other keys pass", 0, GS_STATE_GAME_PLAY, KEY_ENTER, KEY_ENTER, {}},
        {"no key", 0, GS_STATE_GAME_PLAY, 0, 0, {}},
    };
    // Developer keys are allowed: the debug key adds its bit.
    cheats_enabled = 1;
    game_mode = GM_NORMAL;
    key_level_init();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The posted events are never processed here, so without a new start the events of one
        // case would still be waiting in the next and fail its comparison.
        gameseq_init();
        gameseq_set_state(c.state);
        game_mode = c.multi ? GM_MULTIPLAYER : GM_NORMAL;
        // A multiplayer case needs a local player as well as the mode; a single player case clears
        // the pointer that the case before may have set.
        local_net_player = c.multi ? &net_players[0] : nullptr;
        EXPECT_EQ(poll(c.key), c.result);
        EXPECT_EQ(pending_events(), c.posts);
    }
}

TEST_F(GameServicesTest, F1AsksForHelpAndQuittingLeavesTheNetgame)
{
    // In flight F1 brings up the controls' help.
    gameseq_set_state(GS_STATE_GAME_PLAY);
    // The expected 0 means that the poll took the key, so the flight's own controls do not see it
    // as well.
    EXPECT_EQ(poll(KEY_F1), 0);
    EXPECT_EQ(pending_events(), std::vector<int>{GS_EVENT_GAMEPLAY_HELP});

    // Quitting a netgame asks the network to leave it, and quits.
    gameseq_init();
    gameseq_set_state(GS_STATE_MAIN_MENU);
    game_mode = GM_MULTIPLAYER;
    local_net_player = &net_players[0];
    EXPECT_EQ(poll(KEY_SHIFTED_BIT | KEY_ESC), 0);
    EXPECT_EQ(pending_events(), std::vector<int>{GS_EVENT_QUIT_GAME});

    // After leaving a mission for the debriefing F2 belongs to the screen.
    gameseq_init();
    gameseq_set_state(GS_STATE_DEBRIEF);
    // The game is still in multiplayer mode here and local_net_player still points at this entry,
    // both set for the quit above. That is how the flag reaches the poll.
    net_players[0].flags = NPF_WARPING_OUT;
    EXPECT_EQ(poll(KEY_F2), KEY_F2);
    EXPECT_TRUE(pending_events().empty());
}

// While a popup is up its loop polls the keys: they are the popup's.
TEST_F(GameServicesTest, PopupsTakeKeysFirst)
{
    start_with_popup_art();
    gameseq_set_state(GS_STATE_GAME_PLAY);
    // popup() runs its own loop and returns only when the popup is closed. The answers are
    // therefore gathered inside the frame hook and compared after it has returned.
    std::vector<int> results;
    std::vector<std::vector<int>> posted;
    testutil::FlipHook hook([&](int) {
        // Frames flipped while no popup is up are passed over, as there the keys would belong to
        // the flight and F1 would post its help event.
        if (!popup_active()) {
            return;
        }
        for (int key : {KEY_F1, KEY_F2, KEY_F4}) {
            results.push_back(poll(key));
            posted.push_back(pending_events());
        }
        // This ends the popup's loop, which would otherwise wait for a choice. It also keeps the
        // count right: a second frame with the popup still active would add three more answers to
        // the expected three.
        popup_kill_any_active();
    });
    popup(0, 1, "&Ok", "A question");
    EXPECT_EQ(results, (std::vector<int>{KEY_F1, KEY_F2, KEY_F4}));
    for (const std::vector<int> &events : posted) {
        EXPECT_TRUE(events.empty());
    }
}

TEST_F(GameServicesTest, FocusLossStopsTheClockAndPausesTheFlight)
{
    gameseq_set_state(GS_STATE_GAME_PLAY);
    game_clock_pause();  // the depth must come back to where it was
    // No key and no focus: the poll posts the pause event and returns 0. The depth is 1 before and
    // after, so whatever the poll stops it also resumes, instead of setting the depth to a fixed
    // value.
    EXPECT_EQ(poll(0, 0), 0);
    EXPECT_EQ(pending_events(), std::vector<int>{GS_EVENT_PAUSE_GAME});
    EXPECT_EQ(game_clock_pause_depth, 1);

    // In multiplayer, or outside the flight, nothing is paused.
    const struct {
        int mode;
        int state;
        int active;
    } quiet[] = {{GM_MULTIPLAYER, GS_STATE_GAME_PLAY, 0}, {GM_NORMAL, GS_STATE_MAIN_MENU, 0},
                 {GM_NORMAL, GS_STATE_GAME_PLAY, 1}};
    // The one pause from the test's start lasts through the loop, so the depth must read 1 after
    // each poll. The last row keeps the focus in flight and shows that it is the loss of focus
    // that posts the pause.
    for (const auto &q : quiet) {
        gameseq_init();
        gameseq_set_state(q.state);
        game_mode = q.mode;
        local_net_player = q.mode == GM_MULTIPLAYER ? &net_players[0] : nullptr;
        poll(0, q.active);
        EXPECT_TRUE(pending_events().empty()) << q.mode << " " << q.state << " " << q.active;
        EXPECT_EQ(game_clock_pause_depth, 1);
    }
    // This pairs with the pause at the start of the test; each pause needs its own resume to bring
    // the depth back to 0.
    game_clock_resume();
}

TEST_F(GameServicesTest, ScreenshotsAreNumberedFromTheSettings)
{
    // Starting at 9998 takes the count over the top in three shots: 9998, 9999, then 0.
    settings_write_uint(nullptr, "ScreenshotNum", 9998);
    EXPECT_EQ(poll(KEY_PRINT_SCRN), 0);
    EXPECT_EQ(poll(KEY_PRINT_SCRN), 0);
    // The number is read once; after 9999 it starts again at 0.
    settings_write_uint(nullptr, "ScreenshotNum", 5);
    EXPECT_EQ(poll(KEY_PRINT_SCRN), 0);
    EXPECT_EQ(Screenshots, (std::vector<std::string>{"screen9998", "screen9999", "screen0000"}));
    // The settings hold the number of the next shot, not of the last one. After "screen0000" that
    // is 1, and the 5 written in between has been overwritten.
    EXPECT_NE(ini().find("ScreenshotNum=1\n"), std::string::npos);
    // The clock stood still while the screenshot was taken.
    EXPECT_EQ(Screenshot_clock_depths, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(game_clock_pause_depth, 0);
}

TEST_F(GameServicesTest, ScreenshotNumberOutOfRangeStartsAtZero)
{
    // This is the largest 32-bit unsigned value, far above the highest number 9999, and the count
    // starts at 0 instead.
    settings_write_uint(nullptr, "ScreenshotNum", 4294967295u);
    poll(KEY_PRINT_SCRN);
    settings_write_uint(nullptr, "ScreenshotNum", 0);
    // Back to "not read yet", so that the 0 just written is really read. Without this the second
    // shot would go on from the first and be named "screen0001".
    Screenshot_num = -1;
    poll(KEY_PRINT_SCRN);
    EXPECT_EQ(Screenshots, (std::vector<std::string>{"screen0000", "screen0000"}));
}

TEST_F(GameServicesTest, PollKeyTurnsKeypadEnterIntoEnter)
{
    // The modifier bits survive the change from keypad enter to enter. Shift escape gives 0
    // because the poll underneath takes it to quit the game.
    const struct {
        int in;
        int out;
    } cases[] = {{KEY_PADENTER, KEY_ENTER},
                 {KEY_SHIFTED_BIT | KEY_PADENTER, KEY_SHIFTED_BIT | KEY_ENTER},
                 {KEY_ENTER, KEY_ENTER},
                 {KEY_SHIFTED_BIT | KEY_ESC, 0},
                 {0, 0}};
    for (const auto &c : cases) {
        key_flush();
        if (c.in) {
            press(c.in);
        }
        EXPECT_EQ(game_poll_key(), c.out) << c.in;
    }
}

// The poll acts on changes of the joystick button, not on its level. Joy_mouse_button_state holds
// the last state seen, and a difference from it is passed on to the left mouse button.
TEST_F(GameServicesTest, JoystickButtonMirrorsOntoTheLeftMouseButton)
{
    testutil::FakeStick stick;
    stick.buttons = 4;
    testutil::FakeJoysticks sticks({stick});
    ASSERT_EQ(joy_init(), 1);
    use_joy_mouse = 1;
    mouse_hidden = 0;
    Joy_mouse_button_state = 0;
    struct Step {
        int joy_down;
        int mouse_down_before;  // the real mouse button as the step finds it
        int mouse_down_after;
    };
    // The rows run in order and build on each other: the joystick state that one row leaves is
    // what the next is compared with. The second row is "held on" only because the first one
    // pressed the button.
    const Step steps[] = {
        {1, 0, 1},  // pressed: the mouse button goes down
        {1, 1, 1},  // held on: no change
        {0, 1, 0},  // released: the mouse button goes up
        {1, 1, 1},  // pressed while the mouse button is held already
        {0, 0, 0},  // released while the mouse button is up already
    };
    for (const Step &s : steps) {
        // The trace is a two-digit number: 10 means joystick down and mouse up, 1 means joystick
        // up and mouse down.
        SCOPED_TRACE(s.joy_down * 10 + s.mouse_down_before);
        mouse_record_button(MOUSE_LEFT_BUTTON, s.mouse_down_before);
        testutil::push_joy_button(0, s.joy_down != 0);
        os_poll();
        poll(0);
        EXPECT_EQ(Joy_mouse_button_state, s.joy_down);
        EXPECT_EQ(mouse_down(MOUSE_LEFT_BUTTON) ? 1 : 0, s.mouse_down_after);
    }

    // Off, hidden pointer or no focus: the joystick is not read.
    for (int variant = 0; variant < 3; variant++) {
        use_joy_mouse = variant == 0 ? 0 : 1;
        mouse_hidden = variant == 1 ? 1 : 0;
        // Both remembered states start as released while the joystick reports pressed. If the
        // joystick were read, the poll would see a change and press the mouse button, and the
        // checks would notice.
        mouse_record_button(MOUSE_LEFT_BUTTON, 0);
        Joy_mouse_button_state = 0;
        testutil::push_joy_button(0, true);
        os_poll();
        poll(0, variant == 2 ? 0 : 1);
        EXPECT_EQ(Joy_mouse_button_state, 0) << variant;
        EXPECT_FALSE(mouse_down(MOUSE_LEFT_BUTTON)) << variant;
    }
    use_joy_mouse = 0;
    mouse_hidden = 0;
    mouse_record_button(MOUSE_LEFT_BUTTON, 0);
    // The joystick button is let go as well, so the only thing the flush below has to clear is the
    // state set by hand.
    testutil::push_joy_button(0, false);
    os_poll();

    // The flush forgets the mirrored button.
    Joy_mouse_button_state = 1;
    game_flush_input();
    EXPECT_EQ(Joy_mouse_button_state, 0);
    joy_close();
}

TEST_F(GameServicesTest, FlushEmptiesTheKeyQueueAndTheMouse)
{
    key_record_event(KEY_A, 1, 0);
    key_record_event(KEY_A, 0, 0);
    mouse_record_button(MOUSE_LEFT_BUTTON, 1);
    // These two make sure there is something to flush; otherwise the checks after it would pass on
    // an empty queue and an idle mouse.
    ASSERT_TRUE(key_pending());
    ASSERT_TRUE(mouse_down(MOUSE_LEFT_BUTTON));
    game_flush_input();
    EXPECT_FALSE(key_pending());
    EXPECT_FALSE(mouse_down(MOUSE_LEFT_BUTTON));
}

// ---------------------------------------------------------------- texts

TEST_F(GameServicesTest, TimeFormat)
{
    // Hours appear from 3600 seconds on, and only then are the minutes padded: 3725 = 3600 + 2 *
    // 60 + 5 gives "1:02:05", while 65 gives "1:05". Fractions are cut off, so one step short of
    // 66 seconds is still "1:05", and a negative time reads as zero.
    const struct {
        fix time;
        const char *text;
    } cases[] = {
        {i2f(3725), "1:02:05"}, {i2f(65), "1:05"},         {0, "0:00"},
        {i2f(59), "0:59"},      {i2f(600), "10:00"},       {i2f(3599), "59:59"},
        {i2f(3600), "1:00:00"}, {i2f(32461), "9:01:01"}, {i2f(65) + F1_0 - 1, "1:05"},
        {-i2f(30), "0:00"},
    };
    for (const auto &c : cases) {
        char buffer[32];
        game_format_time(c.time, buffer, (int)sizeof(buffer));
        EXPECT_STREQ(buffer, c.text) << c.time;
    }
    // A short buffer holds what fits, terminated.
    char small[5];
    // Five bytes hold four characters and the terminator, so "1:02:05" is cut to "1:02".
    game_format_time(i2f(3725), small, (int)sizeof(small));
    EXPECT_STREQ(small, "1:02");
}

TEST_F(GameServicesTest, VersionText)
{
    // Each addition goes in whole or not at all, while the base text itself may be cut. " OpenGL"
    // has 7 characters and " non-HT&L" has 9, and the terminator needs one more: both fit from
    // base + 17 bytes on, and at base + 16 only the renderer is added. A buffer of 20 bytes keeps
    // the first 19 characters of the base.
    const std::string base = "Corvessan 2 Open v3.6.9";
    const struct {
        const char *what;
        int mode;
        int nohtl;
        int size;
        std::string text;
    } cases[] = {
        {"empty renderer", GR_STUB, 0, 64, base},
        {"OpenGL", GR_OPENGL, 0, 64, base + " OpenGL"},
        {"OpenGL without hardware transform", GR_OPENGL, 1, 64, base + " OpenGL non-HT&L"},
        {"room for both", GR_OPENGL, 1, (int)base.size() + 7 + 10, base + " OpenGL non-HT&L"},
        {"room for the renderer only", GR_OPENGL, 1, (int)base.size() + 7 + 9, base + " OpenGL"},
        {"just room for OpenGL", GR_OPENGL, 0, (int)base.size() + 8, base + " OpenGL"},
        {"one short of OpenGL", GR_OPENGL, 0, (int)base.size() + 7, base},
        {"a 20-character buffer", GR_OPENGL, 1, 20, base.substr(0, 19)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        gr_screen.mode = c.mode;
        Cmdline_nohtl = c.nohtl;
        char buffer[80];
        // The fill makes a misplaced end visible: with no terminator right after the text, the
        // string would go on with x.
        memset(buffer, 'x', sizeof(buffer));
        game_version_text(buffer, c.size);
        EXPECT_EQ(std::string(buffer), c.text);
    }
    Cmdline_nohtl = 0;
}

TEST_F(GameServicesTest, FeatureDisabledPopup)
{
    start_with_popup_art();
    std::string text;
    testutil::FlipHook hook([&](int) {
        if (popup_active()) {
            // The text has to be copied while the popup is up, since game_feature_disabled_popup()
            // returns only after the popup has closed.
            text = Popup_info.raw_text;
            popup_kill_any_active();
        }
    });
    game_feature_disabled_popup();
    EXPECT_EQ(text, "Sorry, the requested feature is currently disabled in this build");
}

// ---------------------------------------------------------------- tables

TEST_F(GameServicesTest, TablesInvalid)
{
    tree->start();
    // These are the program's own flags rather than the fixture's, so the test saves them and puts
    // them back itself.
    const int saved_checksummed = weapons_tbl_checksummed;
    const int saved_checked = tables_checked;
    tracker_enabled = 0;

    // Without the tracker: valid once "weapons.tbl" was checksummed and
    // initialisation has run.
    weapons_tbl_checksummed = 1;
    tables_checked = 1;
    EXPECT_EQ(game_tables_invalid(), 0);
    tables_checked = 0;
    EXPECT_EQ(game_tables_invalid(), 1);
    tables_checked = 1;
    weapons_tbl_checksummed = 0;
    EXPECT_EQ(game_tables_invalid(), 1);
    weapons_tbl_checksummed = 1;

    // An add-on table makes them invalid in any case.
    Modular_tables_loaded = 1;
    // Both other conditions are set to valid at this point, so the answer 1 can come only from the
    // add-on flag.
    EXPECT_EQ(game_tables_invalid(), 1);
    Modular_tables_loaded = 0;

    // With the tracker: "tvalid.cfg" of the data folder, where the table
    // validation writes it, decides.
    tracker_enabled = 1;
    // Without the file (the fetch cannot make it): assumed hacked.
    EXPECT_EQ(game_tables_invalid(), 1);
    // One invalid table is enough to fail the whole file. An empty file names no invalid table and
    // passes, unlike a missing one.
    const struct {
        const char *contents;
        int invalid;
    } files[] = {{"ships.tbl valid\nweapons.tbl valid\n", 0}, {"ships.tbl valid\nweapons.tbl invalid\n", 1}, {"", 0}};
    for (const auto &f : files) {
        testutil::write_file(user_folder() + "/data/tvalid.cfg", f.contents);
        EXPECT_EQ(game_tables_invalid(), f.invalid) << f.contents;
    }
    tracker_enabled = 0;
    weapons_tbl_checksummed = saved_checksummed;
    tables_checked = saved_checked;
}

// ---------------------------------------------------------------- console commands

namespace {
// CRC-32 of the engine: reflected polynomial 0xEDB88320, start 0, no final
// complement; a bit at a time, as a reference.
uint32_t reference_crc32(const std::string &bytes)
{
    // Starting from 0 without a final complement sets this apart from the common CRC-32, which
    // starts with all bits set and inverts the result. Here an empty input gives 0.
    uint32_t crc = 0;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; i++) {
            // The term 0 - (crc & 1) is a mask: all ones when the low bit is set, so the
            // polynomial is mixed in, and 0 when it is clear, so only the shift remains.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return crc;
}
}  // namespace

TEST_F(GameServicesTest, TableChecksumCommands)
{
    const std::string ships = "#Ship Classes\n$Name: Arrow\n#End\n";
    const std::string weapons = "#Primary Weapons\n$Name: Needle\n#End\n";
    // The tables are written before the tree is started, so that the commands find these two short
    // texts.
    testutil::write_file(tree->file("data/tables/ships.tbl"), ships);
    testutil::write_file(tree->file("data/tables/weapons.tbl"), weapons);
    tree->start();
    // The command prints the checksum as a signed number, hence the cast: a value with its top bit
    // set, such as 0xFFFFFFFF, would print as -1.
    EXPECT_EQ(run("shipspew"), std::to_string((int)reference_crc32(ships)));
    EXPECT_EQ(run("wepspew"), std::to_string((int)reference_crc32(weapons)));
    EXPECT_EQ(run("help shipspew"), "");
}

TEST_F(GameServicesTest, BooleanCommandsWriteTheirSettings)
{
    // The starting value is set by hand because a command without an argument toggles: from 0 it
    // must arrive at 1. An argument sets the value whatever it was before.
    use_joy_mouse = 0;
    EXPECT_EQ(run("use_joy_mouse"), "");
    EXPECT_EQ(use_joy_mouse, 1);
    EXPECT_NE(ini().find("JoystickMovesCursor=1\n"), std::string::npos);
    run("use_joy_mouse false");
    EXPECT_EQ(use_joy_mouse, 0);
    EXPECT_NE(ini().find("JoystickMovesCursor=0\n"), std::string::npos);
    EXPECT_EQ(run("status use_joy_mouse"), "use_joy_mouse is FALSE");
    EXPECT_EQ(run("help use_joy_mouse"),
              "Usage: use_joy_mouse [bool]\nSets use_joy_mouse to true or false.  If nothing passed, then toggles "
              "it.");

    low_mem = 0;
    run("low_mem 1");
    EXPECT_EQ(low_mem, 1);
    EXPECT_NE(ini().find("LowMem=1\n"), std::string::npos);
    EXPECT_EQ(run("status low_mem"), "low_mem is TRUE");
    run("low_mem off");
    EXPECT_NE(ini().find("LowMem=0\n"), std::string::npos);

    palette_flash = 1;
    run("palette_flash");
    EXPECT_EQ(palette_flash, 0);
    EXPECT_EQ(run("status palette_flash"), "palette_flash is FALSE");
    // Unlike the two settings above, the palette flash is kept in memory only, and its name must
    // not turn up in the settings file.
    EXPECT_EQ(ini().find("palette_flash"), std::string::npos);
    palette_flash = 1;

    game_subspace_effect = 0;
    run("subspace on");
    EXPECT_EQ(game_subspace_effect, 1);
    // The console wraps the long line after its 78th column.
    EXPECT_EQ(run("help subspace"),
              "Usage: subspace [bool]\nSets Game_subspace_effect to true or false.  If nothing passed, then "
              "toggles it\n.");
    EXPECT_EQ(run("status subspace"), "subspace is TRUE");
    game_subspace_effect = 0;
}

TEST_F(GameServicesTest, GammaCommand)
{
    // The value is held between 0.1 and 5, so 7 becomes 5. The limited value, not the typed one,
    // goes to the game, to the renderer's slot and, with two decimals, to the settings.
    EXPECT_EQ(run("gamma 7"), "");
    EXPECT_FLOAT_EQ(game_gamma, 5.0f);
    EXPECT_FLOAT_EQ(Gamma_set, 5.0f);
    EXPECT_NE(ini().find("Gamma=5.00\n"), std::string::npos);

    EXPECT_EQ(run("gamma"), "Gamma reset to 1.0f");
    EXPECT_FLOAT_EQ(game_gamma, 1.0f);
    EXPECT_NE(ini().find("Gamma=1.00\n"), std::string::npos);

    // The lower limit: 0.01 is raised to 0.1.
    run("gamma 0.01");
    EXPECT_FLOAT_EQ(game_gamma, 0.1f);
    run("gamma 1.8");
    EXPECT_FLOAT_EQ(Gamma_set, 1.8f);
    EXPECT_NE(ini().find("Gamma=1.80\n"), std::string::npos);
    EXPECT_EQ(run("status gamma"), "Gamma = 1.80");
    EXPECT_EQ(run("help gamma"), "Usage: gamma <float>\nSets gamma in range 1-3, no argument resets to default 1.2");
    // A word is refused and changes nothing.
    run("gamma bright");
    EXPECT_FLOAT_EQ(game_gamma, 1.8f);
}

TEST_F(GameServicesTest, ZoomCommand)
{
    // Values outside 0.25 to 1.25 are moved to the nearer limit with a message. A value exactly on
    // the limit, like 1.25 in the last row, is taken silently.
    const struct {
        const char *line;
        float zoom;
        const char *printed;
    } cases[] = {
        {"dcf_fov 2", 1.25f, "Zoom factor pinned at 1.25."},
        {"dcf_fov 0.1", 0.25f, "Zoom factor pinned at 0.25."},
        {"dcf_fov 0.6", 0.6f, ""},
        {"dcf_fov", 0.75f, "Zoom factor reset"},
        {"dcf_fov 1.25", 1.25f, ""},
    };
    for (const auto &c : cases) {
        // None of the rows expects 1.0, so a command that left the zoom alone would fail its row.
        View_zoom = 1.0f;
        EXPECT_EQ(run(c.line), c.printed) << c.line;
        EXPECT_FLOAT_EQ(View_zoom, c.zoom) << c.line;
    }
    View_zoom = 0.5f;
    EXPECT_EQ(run("status dcf_fov"), "Zoom factor set to  0.500 (0.50 is wide angle, 0.75 is the default)");
    EXPECT_EQ(run("help dcf_fov"),
              "Usage: fov [factor]\nFactor is the zoom factor btwn .25 and 1.25\nNo parameter resets it to default.");
    // This is the same value the command without an argument resets to.
    View_zoom = 0.75f;
}

TEST_F(GameServicesTest, FramerateCapViewAndGlareCommands)
{
    const int saved_cap = framerate_cap;
    run("framerate_cap 60");
    EXPECT_EQ(framerate_cap, 60);
    EXPECT_EQ(run("status framerate_cap"), "Framerate cap is set to 60 fps");
    // Without an argument the cap becomes 0, which stands for no cap, and the status text changes
    // with it.
    run("framerate_cap");
    EXPECT_EQ(framerate_cap, 0);
    EXPECT_EQ(run("status framerate_cap"), "There is no framerate cap currently active.");
    EXPECT_EQ(run("help framerate_cap"),
              "Usage: framerate_cap [n]\nwhere n is the frames per second to cap framerate at.\nIf n is 0 or "
              "omitted, then the framerate cap is removed\n[n] must be from 1 to 120.");
    // The cap is shared with the frame clock, which would wait or not wait according to what was
    // left here.
    framerate_cap = saved_cap;

    run("view 25");
    EXPECT_EQ(view_percent, 25);
    EXPECT_EQ(run("status view"), "View is set to 25%");
    EXPECT_EQ(run("help view"), "Usage: view [n]\nwhere n is percent of view to show (5-100).");
    view_percent = 100;

    run("sn_glare 2.5");
    EXPECT_FLOAT_EQ(glare_factor, 2.5f);
    glare_factor = 1.7f;
}

TEST_F(GameServicesTest, TheTwelveCommandsAreRegistered)
{
    const struct {
        const char *name;
        const char *help;  // null: none
    } commands[] = {
        {"sn_glare", nullptr},
        {"use_joy_mouse", "Makes joystick move mouse cursor"},
        {"palette_flash", "Toggles palette flash effect on/off"},
        {"low_mem", "Uses low memory settings regardless of RAM"},
        {"gamma", "Sets Gamma factor"},
        {"view", "Sets the percent of the 3d view to render."},
        {"dcf_fov", "Change the field of view"},
        {"framerate_cap", "Sets the framerate cap"},
        {"subspace", "Toggles Game_subspace_effect"},
        {"tofspew", nullptr},
        {"shipspew", "display the checksum for the current ships.tbl"},
        {"wepspew", "display the checksum for the current weapons.tbl"},
    };
    // The loop proves that each listed command exists with its help text; it would not notice
    // further commands.
    for (const auto &c : commands) {
        const console_command *cmd = console_command_find(c.name);
        // This must be an ASSERT: a missing command gives a null pointer, and the next lines read
        // through it.
        ASSERT_NE(cmd, nullptr) << c.name;
        if (c.help) {
            EXPECT_STREQ(cmd->help, c.help);
        } else {
            EXPECT_EQ(cmd->help, nullptr) << c.name;
        }
    }
}
