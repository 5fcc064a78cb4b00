// Binding capture, search, toggles, clears, defaults and undo of the control
// configuration screen, driven through their functions with keys, mouse
// buttons and joystick input pushed into the input layer as SDL events, on a
// fake six-axis joystick, with interface sounds heard on OpenAL's null output
// and the non-bindable key popup answered through the popup's own loop.

#include "../popup/popup_fixture.h"

#include "controlconfig/controlsscreen.h"
#include "controlconfig/controlsscreen_internal.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "io/joy.h"
#include "io/key.h"
#include "io/mouse.h"
#include "osapi/osapi.h"
#include "support/fake_joystick.h"
#include "support/sdl_input.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "controlconfig/controlsconfig_internal.h"
#include "gamesnd/gamesnd_internal.h"

using uitest::Input;

namespace {

// Byte snapshot of the three global tables a binding operation can change: actions, axis bindings
// and axis inversions. Tests take one before and one after a step to show that nothing else moved
// or that undo brought everything back.
struct Table {
    control_config_item actions[CONTROL_ACTION_COUNT];
    int axis[CONTROL_AXIS_COUNT];
    int invert[CONTROL_AXIS_COUNT];

    static Table now()
    {
        Table t;
        std::memcpy(t.actions, Control_config, sizeof(t.actions));
        std::memcpy(t.axis, Joy_axis_binding, sizeof(t.axis));
        std::memcpy(t.invert, Joy_axis_invert, sizeof(t.invert));
        return t;
    }
    bool operator==(const Table &o) const
    {
        // Whole items are compared as raw bytes, so a difference in any field of an action counts,
        // not just one in key_id or joy_id.
        return !std::memcmp(actions, o.actions, sizeof(actions)) && !std::memcmp(axis, o.axis, sizeof(axis))
               && !std::memcmp(invert, o.invert, sizeof(invert));
    }
};

// Counts records, not changes: one record can hold several changes (see its count field), so a
// bulk operation adds 1 here however many bindings it touched.
int undo_depth()
{
    int n = 0;
    for (control_undo_record *r = Cc_undo_head; r; r = r->next) {
        n++;
    }
    return n;
}

class ControlsBind : public popuptest::PopupTest {
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        // The fake device has to exist before joy_init() looks for joysticks; with it in place the
        // call is expected to return 1. All axes start centred at 0, so later set_axis() values
        // equal the distance moved.
        testutil::FakeStick stick;
        stick.axes = 6;
        stick.buttons = 12;
        stick.axis_values = {0, 0, 0, 0, 0, 0};
        sticks_ = std::make_unique<testutil::FakeJoysticks>(std::vector<testutil::FakeStick>{stick});
        ASSERT_EQ(joy_init(), 1);
        control_bindings_reset_defaults();
        reset_screen();
    }
    void TearDown() override
    {
        reset_screen();
        // Reverse of SetUp: the joystick is closed while the fake device still exists, and the
        // device is removed afterwards.
        joy_close();
        sticks_.reset();
        control_bindings_reset_defaults();
        PopupTest::TearDown();
    }
    // Puts the screen's globals back to a known state: no undo records, no capture or search
    // running, first tab, no column chosen, first line selected. Bindings are not touched, so
    // callers that also want defaults reset those first; control_config_changed() then works from
    // the final table.
    static void reset_screen()
    {
        control_config_free_undo();
        Cc_binding = Cc_searching = 0;
        Cc_window_open = 0;
        Cc_message[0] = 0;
        Cc_tab = 0;
        Cc_scroll = 0;
        Cc_selected_column = -1;
        control_config_changed();
        Cc_selected_line = 0;
    }
    // Shows the tab of index (an action, or CONTROL_AXIS_LINE_BIT + axis)
    // and selects its line.
    static void select(int index)
    {
        // The tab goes first because line numbers are positions in the list of the current tab.
        // Axis lines carry a flag bit instead of an action index and are found on the ship tab, so
        // they must not be used to index Control_config.
        control_config_set_tab((index & CONTROL_AXIS_LINE_BIT) ? CONTROL_TAB_SHIP : Control_config[index].tab);
        Cc_selected_line = control_config_line_of(index);
        // A fatal assertion in a helper leaves only the helper; the calling test is marked failed
        // but keeps running.
        ASSERT_GE(Cc_selected_line, 0);
    }
public:
    void queue(const Input &in) { ui_.queue(in); }
    // One capture frame with in's input, modifiers held while it arrives.
    void frame(const Input &in)
    {
        ui_.queue(in);
        // Modifier state is written straight into the key table after queueing and before polling,
        // so the key read by game_poll() arrives with these modifiers down.
        key_down_state[KEY_LSHIFT] = in.shift;
        key_down_state[KEY_LCTRL] = in.ctrl;
        key_down_state[KEY_LALT] = in.alt;
        os_poll();
        const int key = game_poll();
        // Ctrl and Alt are released before the capture step runs. Shift stays down if the input
        // held it or has just pressed it, which lets the step see a lone Shift as still held.
        // Whatever is left over is overwritten at the start of the next frame.
        key_down_state[KEY_LCTRL] = key_down_state[KEY_LALT] = 0;
        if (!in.shift && in.press_key != SDLK_LSHIFT) {
            key_down_state[KEY_LSHIFT] = 0;
        }
        control_config_capture_step(key);
    }
    // Pushes press and release together, so a whole click waits in the event queue for the next
    // frame(). Buttons count from 0, while messages count from 1: button 3 is reported as "Button
    // 4".
    void joy_press(int button)
    {
        testutil::push_joy_button(button, true);
        testutil::push_joy_button(button, false);
    }
    // True when f started interface sound n.
    static bool played(int n, const std::function<void()> &f)
    {
        // A start is recognised by the handle stored for sound n changing across the call, so the
        // same sound may have played earlier without disturbing the result.
        const int before = Snds_iface_handle[n];
        f();
        return Snds_iface_handle[n] != before;
    }
    std::unique_ptr<testutil::FakeJoysticks> sticks_;
};

Input ctrl_key(SDLKey k)
{
    Input in = uitest::key_in(k);
    in.ctrl = true;
    return in;
}

Input shift_key(SDLKey k)
{
    Input in = uitest::key_in(k);
    in.shift = true;
    return in;
}

// Key down without its release, so a test can hold a key over several frames and let go with
// release().
Input press(SDLKey k)
{
    Input in;
    in.press_key = k;
    return in;
}

Input release(SDLKey k)
{
    Input in;
    in.release_key = k;
    return in;
}

TEST_F(ControlsBind, CaptureCases)
{
    struct Case {
        const char *name;
        int action;
        std::function<void(ControlsBind *)> input;
        // Scan code in the low byte plus modifier bits, 0x1000 for Shift and 0x2000 for Alt.
        // Shift+A is therefore 0x1000 + 0x1e = 0x101e.
        int key;            // expected key_id
        int joy;            // expected joy_id
        bool still_binding;
        const char *message;  // null: not checked
        int undo;           // records pushed
    };
    const int fp = FIRE_PRIMARY;
    // Expected values read from Control_config are evaluated once, while this vector is built and
    // the table still holds the defaults from SetUp. Fire Primary's defaults are key 0x1d and
    // button 0, so those numbers in a case mean "unchanged".
    const std::vector<Case> cases = {
        {"Ctrl is dropped", fp, [](ControlsBind *t) { t->frame(ctrl_key(SDLK_x)); }, 0x2d, 0, false, "X", 1},
        {"Shift is kept", fp, [](ControlsBind *t) { t->frame(shift_key(SDLK_a)); }, 0x101e, 0, false, nullptr, 1},
        {"a keypad key", fp, [](ControlsBind *t) { t->frame(uitest::key_in(SDLK_KP5)); }, 0x4c, 0, false, nullptr,
         1},
        {"lone Shift binds nothing", fp,
         [](ControlsBind *t) {
             // Press, release and one idle frame: an ordinary action must not take the modifier at
             // any of these points, and capture stays open.
             t->frame(press(SDLK_LSHIFT));
             t->frame(release(SDLK_LSHIFT));
             t->frame(uitest::wait(10));
         },
         0x1d, 0, true, nullptr, 0},
        {"lone Shift binds Bank When Pressed once released", BANK_WHEN_PRESSED,
         [](ControlsBind *t) {
             // For this action a bare modifier is a valid key, but the decision waits for the
             // release, because a real key may still follow, as in the next case.
             t->frame(press(SDLK_LSHIFT));
             EXPECT_TRUE(Cc_binding) << "bound while the modifier is held";
             t->frame(release(SDLK_LSHIFT));
         },
         0x2a, Control_config[BANK_WHEN_PRESSED].joy_id, false, nullptr, 1},
        {"Bank When Pressed takes a real key after a modifier", BANK_WHEN_PRESSED,
         [](ControlsBind *t) {
             // Shift is already pending when Q arrives, and the combination wins over it: 0x1000 +
             // 0x10 = 0x1010.
             t->frame(press(SDLK_LSHIFT));
             t->frame(shift_key(SDLK_q));
         },
         0x1010, Control_config[BANK_WHEN_PRESSED].joy_id, false, nullptr, 1},
        {"joystick button", fp, [](ControlsBind *t) { t->joy_press(3); t->frame(uitest::wait(10)); }, 0x1d, 3,
         false, "Button 4", 1},
        {"lowest joystick button wins", fp,
         [](ControlsBind *t) {
             // The higher button is pushed first, so a result of 5 shows that the choice goes by
             // number and not by order of arrival.
             t->joy_press(7);
             t->joy_press(5);
             t->frame(uitest::wait(10));
         },
         0x1d, 5, false, nullptr, 1},
        {"key and button in one frame", fp,
         [](ControlsBind *t) {
             // Both halves of the binding are taken in the same frame, and each pushes its own
             // undo record, hence 2.
             t->joy_press(6);
             t->frame(uitest::key_in(SDLK_g));
         },
         0x22, 6, false, nullptr, 2},
        {"mouse before 375 ms", fp,
         [](ControlsBind *t) {
             // The left button would bind as 0, which Fire Primary already has, so the joy_id
             // check alone could not reveal an early bind. The open capture and the empty undo
             // list are what prove the click was ignored.
             t->frame(uitest::press_at(300, 300, 100));
             t->frame(uitest::release_at(300, 300, 100));
         },
         0x1d, 0, true, nullptr, 0},
        {"right mouse after 375 ms", TARGET_NEXT,  // a key and no button
         [](ControlsBind *t) {
             // Waiting 400 ms passes the 375 ms during which mouse buttons are ignored after
             // capture starts. The right button then binds as number 1.
             t->frame(uitest::wait(400));
             Input in = uitest::at(300, 300);
             t->queue(in);
             testutil::push_mouse_button(SDL_BUTTON_RIGHT, true);
             t->frame(uitest::wait(10));
         },
         Control_config[TARGET_NEXT].key_id, 1, false, "Button 2", 1},
        {"Esc cancels", fp, [](ControlsBind *t) { t->frame(uitest::key_in(SDLK_ESCAPE)); }, 0x1d, 0, false,
         "Canceled", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Defaults are restored before reset_screen(), whose control_config_changed() call has to
        // see the final table. Every case thus starts from the same bindings and an empty undo
        // list.
        control_bindings_reset_defaults();
        reset_screen();
        select(c.action);
        control_config_bind_start();
        ASSERT_TRUE(Cc_binding);
        c.input(this);
        EXPECT_EQ(Control_config[c.action].key_id, c.key);
        EXPECT_EQ(Control_config[c.action].joy_id, c.joy);
        EXPECT_EQ(Cc_binding != 0, c.still_binding);
        if (c.message) {
            EXPECT_STREQ(Cc_message, c.message);
        }
        EXPECT_EQ(undo_depth(), c.undo);
        // Cases that bind nothing leave capture running; it is ended here so the next one can
        // start its own.
        if (Cc_binding) {
            control_config_capture_end(0);
        }
        // The right mouse case never releases its button, so mouse state is dropped before it can
        // reach a later case.
        mouse_flush();
    }
}

TEST_F(ControlsBind, MouseBindsButtonZeroAfterTheDelay)
{
    // Target Next has no button by default, so a joy_id of 0 afterwards can only come from the
    // left mouse button.
    select(TARGET_NEXT);
    control_config_bind_start();
    frame(uitest::wait(400));
    frame(uitest::press_at(300, 300));
    EXPECT_FALSE(Cc_binding);
    EXPECT_EQ(Control_config[TARGET_NEXT].joy_id, 0);
    EXPECT_STREQ(Cc_message, "Button 1");
}

TEST_F(ControlsBind, NonBindableKeyShowsPopupAndBindingGoesOn)
{
    select(FIRE_PRIMARY);
    control_config_bind_start();
    // The popup opens inside frame() and runs its own loop, so the Return that answers it is
    // handed to run() beforehand, while F5 is the key that provokes it.
    const popuptest::PopupRun run = this->run({uitest::key_in(SDLK_RETURN)}, [&]() {
        frame(uitest::key_in(SDLK_F5));
    });
    EXPECT_FALSE(run.capped);
    EXPECT_GE(run.frames, 1);
    // A refused key neither ends capture nor alters the binding, so the B pressed next is still
    // captured, as 0x30.
    EXPECT_TRUE(Cc_binding);
    EXPECT_EQ(Control_config[FIRE_PRIMARY].key_id, 0x1d);
    frame(uitest::key_in(SDLK_b));
    EXPECT_EQ(Control_config[FIRE_PRIMARY].key_id, 0x30);
}

// The values sit on both sides of the range edges, for example 0x28 allowed and 0x29 refused, 0x3a
// and 0x3b, 0x45 and 0x46, 0xd3 and 0xd4.
TEST_F(ControlsBind, BindableScanCodes)
{
    for (int scan : {0x02, 0x1d, 0x28, 0x2a, 0x3a, 0x46, 0x53, 0x9c, 0x9d, 0xb5, 0xb8, 0xc7, 0xc9, 0xcb, 0xcd, 0xcf,
                     0xd3}) {
        EXPECT_TRUE(control_config_key_bindable(scan)) << std::hex << scan;
    }
    for (int scan : {0x00, 0x01, 0x29, 0x3b, 0x44, 0x45, 0x57, 0x58, 0xb7, 0xc5, 0xca, 0xcc, 0xce, 0xd4}) {
        EXPECT_FALSE(control_config_key_bindable(scan)) << std::hex << scan;
    }
}

TEST_F(ControlsBind, AxisCapture)
{
    const int pitch = CONTROL_AXIS_LINE_BIT | AXIS_PITCH;
    const int before = Joy_axis_binding[AXIS_PITCH];

    // Below the threshold, then confirmed: nothing proposed, failed.
    select(pitch);
    control_config_bind_start();
    // Moved after binding started, so it counts as movement, but 10000 is too little to propose an
    // axis. Return then has nothing to confirm, and capture ends with the fail sound and no undo
    // record.
    sticks_->set_axis(0, 2, 10000);
    EXPECT_TRUE(played(CC_SND_FAIL, [&]() { frame(uitest::key_in(SDLK_RETURN)); }));
    EXPECT_FALSE(Cc_binding);
    EXPECT_EQ(Joy_axis_binding[AXIS_PITCH], before);
    EXPECT_EQ(undo_depth(), 0);

    // Esc.
    sticks_->set_axis(0, 2, 0);
    control_config_bind_start();
    frame(uitest::key_in(SDLK_ESCAPE));
    EXPECT_FALSE(Cc_binding);
    EXPECT_STREQ(Cc_message, "Canceled");

    // Z moved by 20000 from where it was when binding started.
    control_config_bind_start();
    // The axis must move after control_config_bind_start(), which takes the reference position. A
    // change of 20000 is enough to bind at once, without Return.
    sticks_->set_axis(0, 2, 20000);
    frame(uitest::wait(10));
    EXPECT_FALSE(Cc_binding);
    EXPECT_EQ(Joy_axis_binding[AXIS_PITCH], 2);
    EXPECT_STREQ(Cc_message, "Joystick Z Axis");
    // Capture replaces the axis number and leaves the inversion flag alone.
    EXPECT_EQ(Joy_axis_invert[AXIS_PITCH], 0);
    ASSERT_EQ(undo_depth(), 1);
    EXPECT_EQ(control_config_undo(), 0);
    EXPECT_EQ(Joy_axis_binding[AXIS_PITCH], before);
}

TEST_F(ControlsBind, LargestAxisMovementWins)
{
    select(CONTROL_AXIS_LINE_BIT | AXIS_BANK);
    control_config_bind_start();
    // Both axes move far enough to bind. Axis 3 comes first and moves the other way, but the size
    // of the movement decides: 30000 beats 20000, so axis 4 is bound.
    sticks_->set_axis(0, 3, -20000);
    sticks_->set_axis(0, 4, 30000);
    frame(uitest::wait(10));
    EXPECT_EQ(Joy_axis_binding[AXIS_BANK], 4);
}

TEST_F(ControlsBind, BindWithoutSelectionIsRefused)
{
    // A selected line of -1 means no selection; capture must not start on it.
    Cc_selected_line = -1;
    EXPECT_TRUE(played(CC_SND_FAIL, []() { control_config_bind_start(); }));
    EXPECT_FALSE(Cc_binding);
}

TEST_F(ControlsBind, Search)
{
    // Starts on a tab without the wanted action, so the tab change below is the work of the
    // search.
    control_config_set_tab(CONTROL_TAB_MISC);
    control_config_search_start();
    ASSERT_TRUE(Cc_searching);
    frame(uitest::key_in(SDLK_SPACE));
    EXPECT_EQ(Cc_tab, CONTROL_TAB_WEAPONS);
    ASSERT_GE(Cc_selected_line, 0);
    EXPECT_EQ(Cc_lines[Cc_selected_line].index, FIRE_SECONDARY);
    EXPECT_TRUE(Cc_searching) << "searching goes on until Esc";

    // A joystick button finds the first action bound to it.
    joy_press(4);
    frame(uitest::wait(10));
    EXPECT_EQ(Cc_tab, CONTROL_TAB_TARGETING);
    EXPECT_EQ(Cc_lines[Cc_selected_line].index, TARGET_SHIP_IN_RETICLE);

    // An action listed on no tab: the list stays, nothing is selected and
    // the message names it.
    ASSERT_LT(Control_config[SHOW_GOALS].tab, 0);
    Control_config[SHOW_GOALS].key_id = 0x17;  // I
    // Search reports the first action that has the key, so lower-numbered actions using 0x17 must
    // give it up. Later ones cannot get in the way.
    for (int i = 0; i < SHOW_GOALS; i++) {
        if (Control_config[i].key_id == 0x17) {
            Control_config[i].key_id = -1;
        }
    }
    frame(uitest::key_in(SDLK_i));
    EXPECT_EQ(Cc_tab, CONTROL_TAB_TARGETING);
    EXPECT_EQ(Cc_selected_line, -1);
    EXPECT_STREQ(Cc_message, control_action_text(SHOW_GOALS));

    frame(uitest::key_in(SDLK_ESCAPE));
    EXPECT_FALSE(Cc_searching);
    // Searching moves the selection but changes no binding, so it leaves nothing to undo.
    EXPECT_EQ(undo_depth(), 0);
}

TEST_F(ControlsBind, Toggles)
{
    select(FIRE_SECONDARY);
    // The bits add up on Fire Secondary's default 0x39: Alt gives 0x2039, then Shift gives 0x3039.
    // Each toggle pushes its own record.
    control_config_toggle_modifier(KEY_ALTED_BIT);
    EXPECT_EQ(Control_config[FIRE_SECONDARY].key_id, 0x2039);
    control_config_toggle_modifier(KEY_SHIFTED_BIT);
    EXPECT_EQ(Control_config[FIRE_SECONDARY].key_id, 0x3039);
    EXPECT_EQ(undo_depth(), 2);

    // No key: refused, nothing pushed.
    Control_config[FIRE_SECONDARY].key_id = -1;
    EXPECT_TRUE(played(CC_SND_FAIL, []() { control_config_toggle_modifier(KEY_ALTED_BIT); }));
    EXPECT_EQ(Control_config[FIRE_SECONDARY].key_id, -1);
    EXPECT_EQ(undo_depth(), 2);

    // A toggle that makes a conflict shows it at once.
    Control_config[FIRE_SECONDARY].key_id = 0x1d;  // Fire Primary's key with Alt off
    // Two toggles go 0x1d, 0x101d and back to 0x1d. The second one creates the clash with Fire
    // Primary, and the conflict table must show it without the test calling
    // control_config_changed(). The entry holds the index of the other action.
    control_config_toggle_modifier(KEY_SHIFTED_BIT);
    control_config_toggle_modifier(KEY_SHIFTED_BIT);
    EXPECT_EQ(Cc_conflicts.action[FIRE_SECONDARY].key, FIRE_PRIMARY);

    select(CONTROL_AXIS_LINE_BIT | AXIS_TURN);
    const int inv = Joy_axis_invert[AXIS_TURN];
    control_config_toggle_invert();
    EXPECT_EQ(Joy_axis_invert[AXIS_TURN], !inv);
    control_config_undo();
    EXPECT_EQ(Joy_axis_invert[AXIS_TURN], inv);
}

TEST_F(ControlsBind, ClearAllAndUndoRestoreInOneStep)
{
    // Gives an axis a known binding, so the check after the clear can tell that it survived.
    Joy_axis_binding[AXIS_BANK] = 3;
    const Table before = Table::now();
    EXPECT_TRUE(played(CC_SND_RESET, []() { EXPECT_EQ(control_config_clear_all_bindings(), 0); }));
    for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
        EXPECT_EQ(Control_config[i].key_id, -1);
        EXPECT_EQ(Control_config[i].joy_id, -1);
    }
    EXPECT_EQ(Joy_axis_binding[AXIS_BANK], 3) << "axes are not touched";
    EXPECT_EQ(undo_depth(), 1);
    // A refused clear pushes no record. The single undo that follows therefore restores the whole
    // table, and the one after it finds the list empty and fails.
    EXPECT_EQ(control_config_clear_all_bindings(), -1) << "nothing left to clear";
    EXPECT_EQ(control_config_undo(), 0);
    EXPECT_TRUE(Table::now() == before);
    EXPECT_TRUE(played(CC_SND_FAIL, []() { EXPECT_EQ(control_config_undo(), -1); }));
}

TEST_F(ControlsBind, DefaultsAndUndo)
{
    // SetUp has just loaded the defaults, so there is nothing to restore: the call is refused and
    // pushes no record.
    EXPECT_TRUE(played(CC_SND_FAIL, []() { EXPECT_EQ(control_config_restore_defaults(), -1); }));
    EXPECT_EQ(undo_depth(), 0);

    // One change of each kind: key, button, axis and inversion. Restoring defaults stores them as
    // a single record with a count of 4, so one undo brings all four back.
    Control_config[TARGET_NEXT].key_id = 0x30;
    Control_config[FIRE_PRIMARY].joy_id = 7;
    Joy_axis_binding[AXIS_TURN] = 5;
    Joy_axis_invert[AXIS_PITCH] = 1;
    const Table changed = Table::now();
    EXPECT_EQ(control_config_restore_defaults(), 0);
    EXPECT_EQ(Control_config[TARGET_NEXT].key_id, Control_config[TARGET_NEXT].key_default);
    EXPECT_EQ(Control_config[FIRE_PRIMARY].joy_id, 0);
    EXPECT_EQ(Joy_axis_binding[AXIS_TURN], Joy_axis_binding_defaults[AXIS_TURN]);
    EXPECT_EQ(Joy_axis_invert[AXIS_PITCH], Joy_axis_invert_defaults[AXIS_PITCH]);
    ASSERT_EQ(undo_depth(), 1);
    EXPECT_EQ(Cc_undo_head->count, 4);
    EXPECT_EQ(control_config_restore_defaults(), -1);
    control_config_undo();
    EXPECT_TRUE(Table::now() == changed);
}

TEST_F(ControlsBind, UndoSwitchesToTheTabOfTheChange)
{
    select(FIRE_SECONDARY);
    // Column 0 is the key, so only the key is cleared and button 1 remains.
    Cc_selected_column = 0;
    EXPECT_EQ(control_config_clear_selected(), 0);
    EXPECT_EQ(Control_config[FIRE_SECONDARY].key_id, -1);
    EXPECT_EQ(Control_config[FIRE_SECONDARY].joy_id, 1);
    // Moves to another tab and line, so that undo has to bring the view back to the change as well
    // as restore the key.
    control_config_set_tab(CONTROL_TAB_MISC);
    Cc_selected_line = 3;
    EXPECT_TRUE(played(CC_SND_CHANGE, []() { control_config_undo(); }));
    EXPECT_EQ(Cc_tab, CONTROL_TAB_WEAPONS);
    EXPECT_EQ(Cc_selected_line, 0);
    EXPECT_EQ(Cc_scroll, 0);
    EXPECT_EQ(Control_config[FIRE_SECONDARY].key_id, 0x39);
}

TEST_F(ControlsBind, ClearSelected)
{
    // Key column on an action with only a button: recorded, nothing changes.
    select(FIRE_SECONDARY);
    Control_config[FIRE_SECONDARY].key_id = -1;
    Cc_selected_column = 0;
    const Table before = Table::now();
    EXPECT_EQ(control_config_clear_selected(), 0);
    EXPECT_TRUE(Table::now() == before);
    EXPECT_EQ(undo_depth(), 1);
    // The column choice is dropped after a clear, so the next call works on the whole line and
    // removes the button too.
    EXPECT_EQ(Cc_selected_column, -1);

    // Whole line.
    EXPECT_EQ(control_config_clear_selected(), 0);
    EXPECT_EQ(Control_config[FIRE_SECONDARY].joy_id, -1);
    // With both key and button at -1 the line is empty, and a further clear is refused without a
    // record.
    EXPECT_TRUE(played(CC_SND_FAIL, []() { EXPECT_EQ(control_config_clear_selected(), -1); }));
    EXPECT_EQ(undo_depth(), 2);

    // Axis line.
    select(CONTROL_AXIS_LINE_BIT | AXIS_TURN);
    EXPECT_EQ(control_config_clear_selected(), 0);
    EXPECT_EQ(Joy_axis_binding[AXIS_TURN], -1);
    EXPECT_EQ(control_config_clear_selected(), -1);

    Cc_selected_line = -1;
    EXPECT_EQ(control_config_clear_selected(), -1);
}

TEST_F(ControlsBind, ClearConflicting)
{
    // Gives Target Previous the key that Target Next already uses, plus a button that must
    // survive. After such direct writes control_config_changed() is needed to bring Cc_conflicts
    // up to date.
    Control_config[TARGET_PREV].key_id = KEY_T;
    Control_config[TARGET_PREV].joy_id = 9;
    control_config_changed();
    EXPECT_TRUE(Cc_conflicts.tab[CONTROL_TAB_TARGETING]);
    select(TARGET_NEXT);
    // The selected action keeps its key and the other one loses it. Only the clashing half goes:
    // button 9 stays with Target Previous.
    EXPECT_EQ(control_config_clear_conflicting(), 0);
    EXPECT_EQ(Control_config[TARGET_NEXT].key_id, KEY_T);
    EXPECT_EQ(Control_config[TARGET_PREV].key_id, -1);
    EXPECT_EQ(Control_config[TARGET_PREV].joy_id, 9);
    EXPECT_FALSE(Cc_conflicts.tab[CONTROL_TAB_TARGETING]);
    EXPECT_EQ(control_config_clear_conflicting(), -1);

    // Axes: the others on the same joystick axis, in one record.
    Joy_axis_binding[AXIS_BANK] = Joy_axis_binding[AXIS_TURN];
    Joy_axis_binding[AXIS_REL_THROTTLE] = Joy_axis_binding[AXIS_TURN];
    select(CONTROL_AXIS_LINE_BIT | AXIS_TURN);
    const int depth = undo_depth();
    EXPECT_EQ(control_config_clear_conflicting(), 0);
    EXPECT_EQ(Joy_axis_binding[AXIS_BANK], -1);
    EXPECT_EQ(Joy_axis_binding[AXIS_REL_THROTTLE], -1);
    EXPECT_EQ(Joy_axis_binding[AXIS_TURN], 0);
    EXPECT_EQ(undo_depth(), depth + 1);
    EXPECT_EQ(Cc_undo_head->count, 2);
}

TEST_F(ControlsBind, UndoSequenceRestoresEachStep)
{
    // Snapshots are taken between the three operations: t0 defaults, t1 after binding K, t2 after
    // clearing everything. Undo takes the newest record first, so the states must come back as t2,
    // t1, t0, and the list ends up empty.
    const Table t0 = Table::now();
    select(FIRE_PRIMARY);
    control_config_bind_start();
    frame(uitest::key_in(SDLK_k));
    const Table t1 = Table::now();
    control_config_clear_all_bindings();
    const Table t2 = Table::now();
    control_config_restore_defaults();
    EXPECT_EQ(undo_depth(), 3);
    control_config_undo();
    EXPECT_TRUE(Table::now() == t2);
    control_config_undo();
    EXPECT_TRUE(Table::now() == t1);
    control_config_undo();
    EXPECT_TRUE(Table::now() == t0);
    EXPECT_EQ(Cc_undo_head, nullptr);
}

TEST_F(ControlsBind, CancelRestoresActionsAndAxes)
{
    // The saved copies that discarding restores from are filled by hand, because this test never
    // opens the screen. That must happen before the edits below, which change one entry in each of
    // the three tables.
    std::memcpy(Cc_saved_table, Control_config, sizeof(Cc_saved_table));
    std::memcpy(Cc_saved_axis_binding, Joy_axis_binding, sizeof(Cc_saved_axis_binding));
    std::memcpy(Cc_saved_axis_invert, Joy_axis_invert, sizeof(Cc_saved_axis_invert));
    const Table before = Table::now();
    Control_config[FIRE_PRIMARY].key_id = 0x30;
    Joy_axis_binding[AXIS_BANK] = 5;
    Joy_axis_invert[AXIS_TURN] = !Joy_axis_invert[AXIS_TURN];
    control_config_discard_and_exit();
    EXPECT_TRUE(Table::now() == before);
}

}  // namespace
