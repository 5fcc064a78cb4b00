// The control configuration screen through the real toolkit, headless: no
// interface art (the screen must open without it), keys and clicks as SDL
// events, sounds heard on OpenAL's null output, texts seen through the
// recording renderer and the pilot file written at close read back.

#include "../ui/ui_sound_fixture.h"

#include "bmpman/bmpman.h"
#include "controlconfig/controlsscreen.h"
#include "controlconfig/controlsscreen_internal.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/gamemode.h"
#include "io/joy.h"
#include "io/key.h"
#include "network/multi.h"
#include "playerman/pilotfile.h"
#include "playerman/player.h"
#include "popup/contexthelp.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include "gamesnd/gamesnd_internal.h"

using uitest::Input;

namespace {

// Fixture for the keyboard-driven tests and base of the mouse tests. The screen keeps its state in
// globals (Cc_*, Control_config, Joy_axis_*), which tests read and write directly, so SetUp and
// TearDown both put back the ones that would carry over to the next test.
class ControlsScreen : public uitest::UiSoundTest {
protected:
    void SetUp() override
    {
        UiSoundTest::SetUp();
        // Made before rescan() so the folder is there when the rescan runs; create_directories
        // leaves an existing one alone.
        std::filesystem::create_directories(std::string(getenv("HOME")) + "/Library/MRV Zorevoze");
        rescan();
        bm_init();
        gameseq_init();
        player_init();
        // After player_init(), since Player is written through here. The cancel test reads the
        // pilot file back under this same callsign.
        std::snprintf(Player->callsign, sizeof(Player->callsign), "%s", "Tester");
        game_mode = GM_NORMAL;
        local_net_player = nullptr;
        control_bindings_reset_defaults();
        Cc_tab = 0;
    }
    // Close comes first, while the bindings are still as the test left them, and the base fixture
    // goes down last because closing still uses what it set up.
    void TearDown() override
    {
        if (open_) {
            control_config_close();
        }
        control_bindings_reset_defaults();
        Cc_tab = 0;
        game_mode = 0;
        UiSoundTest::TearDown();
    }
    // One frame runs right after init so that the list has been drawn once. The pointer rests at
    // (5, 470), away from the list and the buttons used here, so nothing is hovered.
    void open()
    {
        control_config_init();
        open_ = true;
        frame(uitest::at(5, 470));
    }
    void close()
    {
        control_config_close();
        open_ = false;
    }
    // Runs one frame of the screen on one input. Shift and Ctrl are also written to key_down_state
    // for just this frame, then cleared so they do not leak into the next. The frame time is
    // passed in seconds: 260 ms becomes 0.26.
    void frame(const Input &in)
    {
        ui_.queue(in);
        key_down_state[KEY_LSHIFT] = in.shift;
        key_down_state[KEY_LCTRL] = in.ctrl;
        control_config_do_frame(in.dt_ms / 1000.0f);
        key_down_state[KEY_LSHIFT] = key_down_state[KEY_LCTRL] = 0;
    }
    // Detects a sound by its slot: if the handle stored for interface sound n differs after the
    // frame, the sound was started in it. The input is consumed, so a call is also a step of the
    // test.
    bool played(int n, const Input &in)
    {
        const int before = Snds_iface_handle[n];
        frame(in);
        return Snds_iface_handle[n] != before;
    }
    // Records exactly one frame, so the texts returned belong to that frame alone; time and input
    // advance as in frame().
    std::vector<uitest::DrawnText> drawn(const Input &in)
    {
        return uitest::texts_drawn_by([&]() { frame(in); });
    }
    // Returns the first exact match or null. The pointer goes into the vector passed in, so
    // callers keep that vector in a local while they use the result.
    static const uitest::DrawnText *find(const std::vector<uitest::DrawnText> &texts, const std::string &s)
    {
        for (const uitest::DrawnText &t : texts) {
            if (t.text == s) {
                return &t;
            }
        }
        return nullptr;
    }
    // True while an init has not been matched by a close. A test that ends early on a failed
    // ASSERT still gets its screen closed through this.
    bool open_ = false;
};

Input shifted(SDLKey k)
{
    Input in = uitest::key_in(k);
    in.shift = true;
    return in;
}

TEST_F(ControlsScreen, TabsByKeyWrapAndTheTabSurvivesReopening)
{
    open();
    EXPECT_EQ(Cc_tab, 0);
    // Backwards from the first tab wraps to the last one, and the plain Tab that follows wraps
    // forward to the first again.
    EXPECT_TRUE(played(CC_SND_TAB, shifted(SDLK_TAB)));
    EXPECT_EQ(Cc_tab, CONTROL_TAB_MISC);
    frame(uitest::key_in(SDLK_TAB));
    EXPECT_EQ(Cc_tab, CONTROL_TAB_TARGETING);
    frame(uitest::key_in(SDLK_TAB));
    ASSERT_EQ(Cc_tab, CONTROL_TAB_SHIP);
    // The Ship tab: its actions, then the five axes.
    int actions = 0;
    // The expected length is counted from the table itself, so adding a Ship action does not break
    // the test.
    for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
        actions += Control_config[i].tab == CONTROL_TAB_SHIP;
    }
    ASSERT_EQ(Cc_line_count, actions + CONTROL_AXIS_COUNT);
    for (int a = 0; a < CONTROL_AXIS_COUNT; a++) {
        // An axis line stores the axis number with a marker bit set, which keeps it apart from a
        // plain action index; code using index on Control_config must rule out axis lines first.
        EXPECT_EQ(Cc_lines[actions + a].index, CONTROL_AXIS_LINE_BIT | a);
    }
    close();
    open();
    EXPECT_EQ(Cc_tab, CONTROL_TAB_SHIP);
    EXPECT_EQ(Cc_selected_line, 0);
}

TEST_F(ControlsScreen, SelectionStopsAtTheEndsWithTheFailSound)
{
    open();
    EXPECT_TRUE(played(CC_SND_FAIL, uitest::key_in(SDLK_UP)));
    EXPECT_EQ(Cc_selected_line, 0);
    for (int i = 1; i < Cc_line_count; i++) {
        frame(uitest::key_in(SDLK_DOWN));
    }
    EXPECT_EQ(Cc_selected_line, Cc_line_count - 1);
    EXPECT_TRUE(control_config_line_visible(Cc_selected_line)) << "the list scrolled along";
    EXPECT_TRUE(played(CC_SND_FAIL, uitest::key_in(SDLK_DOWN)));
    EXPECT_EQ(Cc_selected_line, Cc_line_count - 1);
}

TEST_F(ControlsScreen, ColumnsByArrowKeys)
{
    open();
    // Fire Secondary shows a key and a button; strip its key.
    control_config_set_tab(CONTROL_TAB_WEAPONS);
    // Line numbers belong to the current tab, so the lookup has to follow the tab change.
    Cc_selected_line = control_config_line_of(FIRE_SECONDARY);
    Control_config[FIRE_SECONDARY].key_id = -1;
    // Column 0 is the key, 1 the button and -1 the line as a whole. Right needs a key text to
    // enter column 0, while Left runs -1, 1, 0, -1 and passes through column 0 even with the key
    // stripped.
    frame(uitest::key_in(SDLK_RIGHT));
    EXPECT_EQ(Cc_selected_column, -1) << "no key text to step onto";
    frame(uitest::key_in(SDLK_LEFT));
    EXPECT_EQ(Cc_selected_column, 1);
    frame(uitest::key_in(SDLK_LEFT));
    EXPECT_EQ(Cc_selected_column, 0);
    frame(uitest::key_in(SDLK_LEFT));
    EXPECT_EQ(Cc_selected_column, -1);
}

TEST_F(ControlsScreen, AcceptIsRefusedWhileAConflictExists)
{
    open();
    // T is the default key of TARGET_NEXT, so both actions now share it. The write bypasses the
    // screen, hence the control_config_changed() call that follows.
    Control_config[TARGET_PREV].key_id = KEY_T;
    control_config_changed();
    // Accepting posts a game event, so an unchanged count shows the refusal and one more event
    // shows the accept at the end.
    const int before = gameseq_get_pending_event_count();
    Input accept = uitest::key_in(SDLK_RETURN);
    // Ctrl matters: Enter alone starts binding the selected line.
    accept.ctrl = true;
    EXPECT_TRUE(played(CC_SND_FAIL, accept));
    EXPECT_EQ(gameseq_get_pending_event_count(), before);

    // The selected line's conflicting key in the hot colour, the message box
    // naming the other action, the banner blinking between two reds.
    Cc_selected_line = control_config_line_of(TARGET_NEXT);
    const auto texts = drawn(uitest::wait(10));
    const uitest::DrawnText *key = find(texts, "T");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->r, 200);
    EXPECT_EQ(key->g, 0);
    EXPECT_NE(find(texts, "Control conflicts with:"), nullptr);
    EXPECT_NE(find(texts, control_action_text(TARGET_PREV)), nullptr);
    const uitest::DrawnText *banner = find(texts, "Conflict!");
    ASSERT_NE(banner, nullptr);
    const int first_red = banner->r;
    // 260 ms is enough to bring the banner to its other red. Only the difference is checked, so
    // the two shades can change freely.
    const auto later = drawn(uitest::wait(260));
    ASSERT_NE(find(later, "Conflict!"), nullptr);
    EXPECT_NE(find(later, "Conflict!")->r, first_red);
    // The screen's window answers its mask's "@conflict" tooltip.
    ASSERT_EQ(Cc_window.tooltip_handler, &control_config_tooltip_text);
    // Upper case on purpose: the tag is matched without regard to case.
    EXPECT_STREQ(Cc_window.tooltip_handler("@CONFLICT"), "Conflict!");

    // 0x1014 is Shift+T. Conflicts compare the whole code including modifiers, so it no longer
    // clashes with 0x14.
    Control_config[TARGET_PREV].key_id = 0x1014;
    control_config_changed();
    EXPECT_EQ(Cc_window.tooltip_handler("@conflict"), nullptr);
    EXPECT_TRUE(played(CC_SND_ACCEPT, accept));
    EXPECT_EQ(gameseq_get_pending_event_count(), before + 1);
}

TEST_F(ControlsScreen, UnboundLinesShowNoneInDarkGrey)
{
    open();
    Control_config[TARGET_PREV].key_id = -1;
    const auto texts = drawn(uitest::wait(10));
    // Takes the first "None" drawn, whichever unbound line it belongs to.
    const uitest::DrawnText *none = find(texts, "None");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->r, 50);
    EXPECT_EQ(none->g, 50);
    EXPECT_EQ(none->b, 50);
}

TEST_F(ControlsScreen, CancelRestoresActionsAndAxesAndThePilotFileIsSaved)
{
    open();
    const int bank = Joy_axis_binding[AXIS_BANK];
    const int pitch_invert = Joy_axis_invert[AXIS_PITCH];
    // One change of each kind that cancel has to undo: an action's key, an axis binding and an
    // axis inversion.
    Control_config[FIRE_PRIMARY].key_id = 0x30;
    Joy_axis_binding[AXIS_BANK] = 5;
    Joy_axis_invert[AXIS_PITCH] = !pitch_invert;
    frame(uitest::key_in(SDLK_ESCAPE));
    EXPECT_EQ(Control_config[FIRE_PRIMARY].key_id, 0x1d);
    EXPECT_EQ(Joy_axis_binding[AXIS_BANK], bank);
    EXPECT_EQ(Joy_axis_invert[AXIS_PITCH], pitch_invert);
    close();

    // The live values are spoiled after the file was written, so the checks below can pass only if
    // reading the pilot file brings the old ones back.
    Control_config[FIRE_PRIMARY].key_id = 0x31;
    Joy_axis_binding[AXIS_BANK] = 4;
    ASSERT_EQ(pilot_file_read("Tester", 1, Player), 0);
    EXPECT_EQ(Control_config[FIRE_PRIMARY].key_id, 0x1d);
    EXPECT_EQ(Joy_axis_binding[AXIS_BANK], bank);
}

TEST_F(ControlsScreen, BindingThroughTheScreen)
{
    open();
    control_config_set_tab(CONTROL_TAB_WEAPONS);
    Cc_selected_line = control_config_line_of(FIRE_PRIMARY);
    frame(uitest::key_in(SDLK_RETURN));  // Bind
    ASSERT_TRUE(Cc_binding);
    // Cancel capture is the one button that answers while binding.
    EXPECT_TRUE(Cc_buttons[CC_CANCEL_BIND_BUTTON].enabled());
    EXPECT_FALSE(Cc_buttons[CC_ACCEPT_BUTTON].enabled());
    // Escape has two meanings: during capture it ends the capture and keeps the old key, otherwise
    // it cancels the whole screen.
    frame(uitest::key_in(SDLK_ESCAPE));
    EXPECT_FALSE(Cc_binding);
    EXPECT_STREQ(Cc_message, "Canceled");
    // Zero is the right count because SetUp's gameseq_init() starts the test with no events
    // pending.
    EXPECT_EQ(gameseq_get_pending_event_count(), 0) << "Esc while binding does not leave the screen";
    frame(uitest::key_in(SDLK_RETURN));
    ASSERT_TRUE(Cc_binding);
    frame(uitest::key_in(SDLK_k));
    EXPECT_FALSE(Cc_binding);
    EXPECT_EQ(Control_config[FIRE_PRIMARY].key_id, KEY_K);
    frame(uitest::key_in(SDLK_BACKSPACE));  // undo
    EXPECT_EQ(Control_config[FIRE_PRIMARY].key_id, 0x1d);
}

// Where the buttons of the 640x480 layout are clicked: a square of our own
// mask, holding the button's hot-spot number, at each button's position.
struct Spot {
    // Pixels from the top left corner. line_at() returns points on the list in the same form.
    int x, y;
};
// Indexed by tab number, which is also the hot-spot number painted for each tab in SetUp.
const Spot Tab_buttons[4] = {{37, 353}, {106, 353}, {178, 357}, {247, 352}};
const Spot Scroll_up = {619, 78}, Scroll_down = {619, 301}, Help = {545, 433};

// Adds mouse clicks. With no art there is no mask to tell which button a pixel belongs to, so the
// fixture paints one and lends it to the screen's window.
class ControlsScreenClicks : public ControlsScreen {
protected:
    void SetUp() override
    {
        ControlsScreen::SetUp();
        // 255 is a number none of the painted buttons use, so the rest of the screen hits none of
        // them.
        mask_.assign(640 * 480, 255);
        for (int tab = 0; tab < 4; tab++) {
            paint(Tab_buttons[tab], tab);
        }
        paint(Scroll_up, 4);
        paint(Scroll_down, 5);
        paint(Help, 15);
    }
    // The window only borrows mask_'s storage. The pointer is taken back before the base fixture
    // closes the screen, so closing never handles a buffer it does not own.
    void TearDown() override
    {
        if (open_) {
            Cc_window.mask_pixels = nullptr;
        }
        ControlsScreen::TearDown();
    }
    // Fills 8 by 8 pixels: a spot at (37, 353) covers x 33 to 40 and y 349 to 356. The index is
    // not range-checked, so a spot must lie at least 4 pixels inside the screen.
    void paint(Spot p, int hotspot)
    {
        for (int y = p.y - 4; y < p.y + 4; y++) {
            for (int x = p.x - 4; x < p.x + 4; x++) {
                mask_[x + 640 * y] = (ubyte)hotspot;
            }
        }
    }
    // The screen opened with our mask standing in for the art's.
    void open_with_mask()
    {
        open();
        // Installed after open(), because opening sets up the window.
        Cc_window.mask_pixels = mask_.data();
        Cc_window.mask_width = 640;
        Cc_window.mask_height = 480;
    }
    // Must not be resized while the window points at its data.
    std::vector<ubyte> mask_;

    // A click on the spot (press and release), then the pointer away; the
    // interface sounds among the watched ones that it started.
    std::vector<int> click(Spot p)
    {
        // The result follows this order, not the order of playing, and lists a sound once however
        // often it started.
        const int watched[] = {CC_SND_TAB, CC_SND_SCROLL, CC_SND_FAIL, CC_SND_CHANGE, CC_SND_HELP};
        int before[5];
        for (int i = 0; i < 5; i++) {
            before[i] = Snds_iface_handle[watched[i]];
        }
        frame(uitest::at(p.x, p.y));
        frame(uitest::press_at(p.x, p.y));
        frame(uitest::release_at(p.x, p.y));
        // The 300 ms pause exceeds the 250 ms double-click time, so two click() calls in a row
        // stay two single clicks.
        frame(uitest::at(5, 470, 300));
        std::vector<int> heard;
        for (int i = 0; i < 5; i++) {
            if (Snds_iface_handle[watched[i]] != before[i]) {
                heard.push_back(watched[i]);
            }
        }
        return heard;
    }
    // Where the line is drawn now (640x480: the list starts at 32, 58).
    static Spot line_at(int line, int x_in_list)
    {
        // Line positions are relative to the first visible line, so this holds for visible lines
        // only. With the line at y 50 and the top line at 20, the result is 58 + 50 - 20 + 2 = 90;
        // the 2 puts the point inside the line.
        return {32 + x_in_list, 58 + Cc_lines[line].y - Cc_lines[Cc_scroll].y + 2};
    }
};

TEST_F(ControlsScreenClicks, TabButtonsChangeTheTabWithTheirSound)
{
    open_with_mask();
    // Downwards from 3, because the screen opens on tab 0: this way each click really changes the
    // tab.
    for (int tab : {3, 2, 1, 0}) {
        SCOPED_TRACE(tab);
        Cc_selected_line = 2;
        EXPECT_EQ(click(Tab_buttons[tab]), std::vector<int>{CC_SND_TAB});
        EXPECT_EQ(Cc_tab, tab);
        EXPECT_EQ(Cc_selected_line, 0);
        ASSERT_GT(Cc_line_count, 0);
        // Usable as an action index because each tab begins with an action; axis lines come after
        // them.
        EXPECT_EQ(Control_config[Cc_lines[0].index].tab, tab);
    }
}

TEST_F(ControlsScreenClicks, ScrollButtonsStepTheListAndRefuseAtTheEnds)
{
    open_with_mask();
    control_config_set_tab(CONTROL_TAB_SHIP);
    frame(uitest::wait(10));
    ASSERT_FALSE(control_config_line_visible(Cc_line_count - 1)) << "the Ship tab is longer than the list";
    EXPECT_EQ(click(Scroll_up), std::vector<int>{CC_SND_FAIL});
    EXPECT_EQ(Cc_scroll, 0);

    // Set so that dropping the column on scrolling shows.
    Cc_selected_column = 0;
    EXPECT_EQ(click(Scroll_down), std::vector<int>{CC_SND_SCROLL});
    EXPECT_EQ(Cc_scroll, 1);
    // The selection stays on a visible line; the column is dropped.
    EXPECT_EQ(Cc_selected_line, 1);
    EXPECT_EQ(Cc_selected_column, -1);
    int steps = 1;
    // The bound on steps ends the loop if scrolling never brings the last line into view.
    while (!control_config_line_visible(Cc_line_count - 1) && steps < Cc_line_count) {
        ASSERT_EQ(click(Scroll_down), std::vector<int>{CC_SND_SCROLL});
        steps++;
    }
    EXPECT_EQ(Cc_scroll, steps);
    EXPECT_EQ(click(Scroll_down), std::vector<int>{CC_SND_FAIL});
    EXPECT_EQ(Cc_scroll, steps);

    // Up again: a selection that would fall below the list moves up with it.
    Cc_selected_line = Cc_line_count - 1;
    // The loop stopped at the first position showing the last line, so one step up hides it and
    // the selection has to follow.
    EXPECT_EQ(click(Scroll_up), std::vector<int>{CC_SND_SCROLL});
    EXPECT_EQ(Cc_scroll, steps - 1);
    EXPECT_TRUE(control_config_line_visible(Cc_selected_line));
}

TEST_F(ControlsScreenClicks, AClickPicksTheColumnUnderThePointerAndADoubleClickBinds)
{
    open();
    control_config_set_tab(CONTROL_TAB_WEAPONS);
    const int line = control_config_line_of(FIRE_SECONDARY);
    ASSERT_GE(line, 0);
    frame(uitest::wait(10));  // the spans of the texts drawn
    // A copy, so the case table keeps its numbers while later frames redraw the list.
    const control_list_line l = Cc_lines[line];
    ASSERT_GT(l.key_w, 0);
    ASSERT_GT(l.joy_w, 0);
    // A pointer offset from the list's left edge and the column a click there should select.
    struct column_case {
        int x_in_list;
        int column;
    };
    const column_case cases[] = {
        {l.key_x + 1, 0},
        {l.joy_x + l.joy_w - 1, 1},
        {5, -1},
        {l.key_x + l.key_w + 1, -1},  // the separator between the two
    };
    for (const column_case &c : cases) {
        SCOPED_TRACE(c.x_in_list);
        Cc_selected_line = 0;
        EXPECT_EQ(click(line_at(line, c.x_in_list)), std::vector<int>{CC_SND_CHANGE});
        EXPECT_EQ(Cc_selected_line, line);
        EXPECT_EQ(Cc_selected_column, c.column);
        EXPECT_FALSE(Cc_binding);
    }

    // Two presses within 250 ms start binding the line.
    const Spot p = line_at(line, 5);
    // A full second separates this from the last click of the loop. The second press then comes 50
    // + 100 = 150 ms after the first, inside the 250 ms limit.
    frame(uitest::at(p.x, p.y, 1000));
    frame(uitest::press_at(p.x, p.y));
    frame(uitest::release_at(p.x, p.y, 50));
    frame(uitest::press_at(p.x, p.y, 100));
    EXPECT_TRUE(Cc_binding);
    frame(uitest::release_at(p.x, p.y));
    frame(uitest::key_in(SDLK_ESCAPE));
    EXPECT_FALSE(Cc_binding);
}

TEST_F(ControlsScreenClicks, TheHelpOverlayTakesTheFirstKey)
{
    // Entering the state opens the screen, as in the game.
    gameseq_set_state(GS_STATE_CONTROL_CONFIG);
    // Set by hand since open() was not used; without it TearDown would leave the screen open.
    open_ = true;
    Cc_window.mask_pixels = mask_.data();
    Cc_window.mask_width = 640;
    Cc_window.mask_height = 480;
    frame(uitest::at(5, 470));
    EXPECT_EQ(click(Help), std::vector<int>{CC_SND_HELP});
    ASSERT_TRUE(help_overlay_active(HELP_CONTROL));
    // The key that closes the overlay does nothing else; the next one moves.
    frame(uitest::key_in(SDLK_DOWN));
    EXPECT_FALSE(help_overlay_active(HELP_CONTROL));
    EXPECT_EQ(Cc_selected_line, 0);
    frame(uitest::key_in(SDLK_DOWN));
    EXPECT_EQ(Cc_selected_line, 1);
    // F1 opens it from anywhere on the screen; a click closes it again and
    // goes no further.
    frame(uitest::key_in(SDLK_F1));
    ASSERT_TRUE(help_overlay_active(HELP_CONTROL));
    // The whole click is swallowed: neither the press that closes the overlay nor the release
    // reaches the tab button below.
    click(Tab_buttons[CONTROL_TAB_MISC]);
    EXPECT_FALSE(help_overlay_active(HELP_CONTROL));
    EXPECT_EQ(Cc_tab, CONTROL_TAB_TARGETING);
    // Takes back the state set at the start of the test. open_ is still true, so TearDown closes
    // the screen.
    gameseq_init();
}

// The clear-conflict button answers only while a conflict is drawn on the
// selected or the hovered line.
TEST_F(ControlsScreenClicks, ClearConflictIsOfferedOnlyOnAConflictingLine)
{
    open();
    Control_config[TARGET_PREV].key_id = KEY_T;
    control_config_changed();
    const int conflicting = control_config_line_of(TARGET_NEXT);
    // A line of the same tab that has no part in the conflict, for comparison.
    const int plain = control_config_line_of(TARGET_NEXT_CLOSEST_HOSTILE);
    ASSERT_GE(conflicting, 0);
    ASSERT_GE(plain, 0);
    Cc_selected_line = plain;
    frame(uitest::at(5, 470));
    EXPECT_FALSE(Cc_buttons[CC_CLEAR_OTHER_BUTTON].enabled());
    // Hovering the conflicting line is enough.
    const Spot over = line_at(conflicting, 5);
    frame(uitest::at(over.x, over.y));
    // Two frames, because the button follows the conflict drawn on the line: the first draws it
    // hovered, the second acts on that. The waits below come in pairs for the same reason.
    frame(uitest::at(over.x, over.y));
    EXPECT_TRUE(Cc_buttons[CC_CLEAR_OTHER_BUTTON].enabled());
    frame(uitest::at(5, 470));
    frame(uitest::at(5, 470));
    EXPECT_FALSE(Cc_buttons[CC_CLEAR_OTHER_BUTTON].enabled());
    Cc_selected_line = conflicting;
    frame(uitest::wait(10));
    frame(uitest::wait(10));
    ASSERT_TRUE(Cc_buttons[CC_CLEAR_OTHER_BUTTON].enabled());
    // Pressed, the other action loses the key.
    control_config_button_pressed(CC_CLEAR_OTHER_BUTTON);
    // -1 means unbound. The selected line wins the conflict and keeps its key.
    EXPECT_EQ(Control_config[TARGET_PREV].key_id, -1);
    EXPECT_EQ(Control_config[TARGET_NEXT].key_id, KEY_T);
    frame(uitest::wait(10));
    frame(uitest::wait(10));
    EXPECT_FALSE(Cc_buttons[CC_CLEAR_OTHER_BUTTON].enabled());
}

}  // namespace
