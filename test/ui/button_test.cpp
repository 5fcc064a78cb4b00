// The push button driven through the window's input step with SDL events:
// press on release, drag away, hotkeys, the focus key, repeat timing, the
// press display, double clicks, disabled and hidden buttons, the first
// highlight, skip_gadgets and the custom pointer.

#include "ui/ui.h"
#include "ui_fixture.h"

#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "ui_sound_fixture.h"

#include <string>
#include <vector>

using namespace uitest;

namespace {

// The callbacks take no arguments, so they report through these file-scope counters. The values
// outlive a test: a fixture's SetUp zeroes them, and a test that loops over cases has to zero them
// again by hand.
int Press_calls = 0;
int Hover_calls = 0;
int Disabled_calls = 0;
void count_press()
{
    Press_calls++;
}
void count_hover()
{
    Hover_calls++;
}
void count_disabled()
{
    Disabled_calls++;
}

// The button under test lies at (100, 100), 80 x 30; (120, 110) is on it,
// (300, 300) is off it.
const int ON_X = 120, ON_Y = 110, OFF_X = 300, OFF_Y = 300;

// Owns a full-screen window and two buttons. A test calls make() first, then feeds frames to the
// window and reads the button's flags, its pressed() result and the counters.
class ButtonTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Press_calls = Hover_calls = Disabled_calls = 0;
        wnd_.create(0, 0, 640, 480, 0);
    }
    // Also runs after tests whose loop has already destroyed the window, so destroy() has to
    // accept a second call.
    void TearDown() override { wnd_.destroy(); }

    // Needs wnd_ to be created already, because the button joins that window. By default the
    // button does not repeat and responds to the focus keys.
    void make(int repeat = 0, int ignore_focus = 0)
    {
        button_.create(&wnd_, "Go", 100, 100, 80, 30, repeat, ignore_focus);
        button_.press_function = count_press;
    }

    // Runs the frames; the string has one character per frame: '1' when the
    // button reported a press that frame.
    std::string pressed_frames(const std::vector<Input> &steps)
    {
        std::string out;
        for (const Input &in : steps) {
            // The result is read after each frame because a press lasts a single frame; one look
            // at the end would miss it.
            frame(wnd_, in);
            out += button_.pressed() ? '1' : '0';
        }
        return out;
    }

    UI_WINDOW wnd_;
    UI_BUTTON button_;
    UI_BUTTON other_;  // a second button, created by the tests that need it
};

}  // namespace

TEST_F(ButtonTest, MouseClicksPressOnReleaseOverTheButton)
{
    struct Case {
        const char *name;
        std::vector<Input> steps;
        const char *pressed;
    };
    // One digit per step: in the first case hovering, pressing and holding give 0, the release
    // over the button gives 1, and the next frame is back to 0.
    const std::vector<Case> cases = {
        {"press and release over it", {at(ON_X, ON_Y), press_at(ON_X, ON_Y), at(ON_X, ON_Y), release_at(ON_X, ON_Y), at(ON_X, ON_Y)},
         "00010"},
        {"dragged away and released off it",
         {at(ON_X, ON_Y), press_at(ON_X, ON_Y), at(OFF_X, OFF_Y), release_at(OFF_X, OFF_Y), at(ON_X, ON_Y)}, "00000"},
        {"dragged away and back before the release",
         {press_at(ON_X, ON_Y), at(OFF_X, OFF_Y), at(ON_X, ON_Y), release_at(ON_X, ON_Y)}, "0001"},
        // Held while over it counts as down, wherever the press began.
        {"pressed off it and released over it", {press_at(OFF_X, OFF_Y), at(ON_X, ON_Y), release_at(ON_X, ON_Y)}, "001"},
        {"held for a long time", {press_at(ON_X, ON_Y), wait(1000), wait(1000), release_at(ON_X, ON_Y)}, "0001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Window and button are created anew for each case, so no held state or capture passes
        // from one to the next.
        wnd_.create(0, 0, 640, 480, 0);
        make();
        // A frame with the mouse up and off the button comes first, because some cases open with a
        // press and need a mouse that was up before it.
        frame(wnd_, release_at(OFF_X, OFF_Y));
        EXPECT_EQ(pressed_frames(c.steps), c.pressed);
        wnd_.destroy();
    }
}

TEST_F(ButtonTest, StateBitsOfAClick)
{
    make();
    frame(wnd_, at(OFF_X, OFF_Y));
    frame(wnd_, at(ON_X, ON_Y));
    // The mask 0xFE drops bit 0 and everything from 0x100 up, so the comparison is exact for the
    // seven bits between and ignores the others.
    EXPECT_EQ(button_.flags & 0xFE, UI_BUTTON_HIGHLIGHTED | UI_BUTTON_JUST_HIGHLIGHTED);
    frame(wnd_, press_at(ON_X, ON_Y));
    EXPECT_EQ(button_.flags & 0xFE, UI_BUTTON_HIGHLIGHTED | UI_BUTTON_DOWN | UI_BUTTON_JUST_PRESSED);
    EXPECT_EQ(Press_calls, 1);  // the press function runs on going down
    // Going down also takes the mouse capture, which is held until the release.
    EXPECT_TRUE(button_.mouse_captured());
    frame(wnd_, at(ON_X, ON_Y));
    // JUST_PRESSED lasts one frame, while DOWN stays for as long as the mouse is held over the
    // button.
    EXPECT_EQ(button_.flags & 0xFE, UI_BUTTON_HIGHLIGHTED | UI_BUTTON_DOWN);
    frame(wnd_, release_at(ON_X, ON_Y));
    // On release DOWN gives way to JUST_RELEASED, and PRESSED comes with it because the pointer is
    // still over the button.
    EXPECT_EQ(button_.flags & 0xFE, UI_BUTTON_HIGHLIGHTED | UI_BUTTON_JUST_RELEASED | UI_BUTTON_PRESSED);
    EXPECT_FALSE(button_.mouse_captured());
    // The capture is checked from both sides, the button's own answer and the window's pointer.
    EXPECT_EQ(wnd_.capture_gadget, nullptr);
    frame(wnd_, at(ON_X, ON_Y));
    EXPECT_EQ(button_.flags & 0xFE, UI_BUTTON_HIGHLIGHTED);
    // Still one call: the release sets PRESSED but does not run the press function again.
    EXPECT_EQ(Press_calls, 1);
}

TEST_F(ButtonTest, HotkeysAndTheFocusKey)
{
    // A hotkey of -1 stands for none, so those cases depend on Space or Enter alone.
    struct Case {
        const char *name;
        int ignore_focus;
        bool focus;
        int hotkey;
        SDLKey key;
        bool pressed;
    };
    // ignore_focus shuts out Space and Enter even when the button has the focus, but leaves the
    // hotkey working. The hotkey in turn needs no focus.
    const Case cases[] = {
        {"hotkey without focus", 1, false, KEY_H, SDLK_h, true},
        {"hotkey with another gadget focused", 0, false, KEY_H, SDLK_h, true},
        {"another key", 0, true, KEY_H, SDLK_j, false},
        {"Space with focus", 0, true, -1, SDLK_SPACE, true},
        {"Enter with focus", 0, true, -1, SDLK_RETURN, true},
        {"keypad Enter with focus", 0, true, -1, SDLK_KP_ENTER, true},
        {"Space without focus", 0, false, -1, SDLK_SPACE, false},
        {"Space with focus but ignoring it", 1, true, -1, SDLK_SPACE, false},
        {"Enter with focus but ignoring it", 1, true, -1, SDLK_RETURN, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wnd_.create(0, 0, 640, 480, 0);
        make(0, c.ignore_focus);
        // The second button is there to hold the focus, so that "without focus" means another
        // gadget has it.
        other_.create(&wnd_, "Other", 300, 300, 40, 20);
        button_.set_hotkey(c.hotkey);
        if (c.focus) {
            button_.set_focus();
        } else {
            other_.set_focus();
        }
        // The pointer rests off both buttons, so hovering plays no part in the result.
        frame(wnd_, at(10, 10));
        // frame() returns the key that is left for the screen after the gadgets have seen it.
        const int left = frame(wnd_, key_in(c.key));
        // With a key, pressed() and the press function come in the same frame; with the mouse the
        // function runs on the press and pressed() waits for the release.
        EXPECT_EQ(button_.pressed(), c.pressed ? 1 : 0);
        EXPECT_EQ(Press_calls, c.pressed ? 1 : 0);
        // A button does not take the key from the screen.
        EXPECT_NE(left, 0);
        // The press lasts one frame.
        frame(wnd_, wait(10));
        EXPECT_EQ(button_.pressed(), 0);
        // SetUp ran once for the whole table, so the counter is cleared here for the next case.
        Press_calls = 0;
        wnd_.destroy();
    }
}

TEST_F(ButtonTest, PressDisplayLastsOneHundredMilliseconds)
{
    // The press comes from a hotkey with the pointer off the button, so no held mouse can keep the
    // button looking down.
    make();
    button_.set_hotkey(KEY_H);
    frame(wnd_, at(OFF_X, OFF_Y));
    EXPECT_FALSE(button_.button_down());
    frame(wnd_, key_in(SDLK_h));
    EXPECT_TRUE(button_.button_down());
    frame(wnd_, wait(60));  // 60 ms after the press
    // The DOWN flag is already gone at 60 ms, yet button_down() stays true: it goes by the time
    // since the press and not by the flag alone.
    EXPECT_EQ(button_.flags & UI_BUTTON_DOWN, 0);
    EXPECT_TRUE(button_.button_down());
    frame(wnd_, wait(39));  // 99 ms
    EXPECT_TRUE(button_.button_down());
    frame(wnd_, wait(1));  // 100 ms
    EXPECT_FALSE(button_.button_down());
}

TEST_F(ButtonTest, RepeatingButtonsPressAtOnceThenAfter300AndEvery100)
{
    make(1);
    frame(wnd_, at(ON_X, ON_Y));
    // Held from t = 0: frames every 50 ms up to 600 ms.
    std::vector<Input> steps = {press_at(ON_X, ON_Y)};
    // Twelve waits follow the press, so the digit at index t / 50 belongs to time t: index 6 is
    // 300 ms, index 8 is 400 ms and index 12 is 600 ms.
    for (int t = 50; t <= 600; t += 50) {
        steps.push_back(wait(50));
    }
    steps.push_back(release_at(ON_X, ON_Y));
    // Presses at 0, 300, 400, 500 and 600; none on release.
    EXPECT_EQ(pressed_frames(steps), "1000001010101" "0");
    // Frames that straddle the due time press on the first frame after it.
    frame(wnd_, wait(10));
    // Due at 300, then 410.
    steps = {press_at(ON_X, ON_Y), wait(290), wait(20), wait(99), wait(1), wait(5), release_at(ON_X, ON_Y)};
    // The frames fall at 0, 290, 310, 409, 410 and 415 ms. The press due at 300 comes at 310, and
    // the next is counted from there: 409 is too early and 410 presses.
    EXPECT_EQ(pressed_frames(steps), "1010100");
}

TEST_F(ButtonTest, PlainButtonsNeverPressWhileHeld)
{
    make();
    // One press and ten waits of 100 ms make 11 frames and a full second, well past the 300 ms at
    // which a repeating button would press again. No release follows, so even the first press
    // reports nothing.
    std::vector<Input> steps = {press_at(ON_X, ON_Y)};
    for (int i = 0; i < 10; i++) {
        steps.push_back(wait(100));
    }
    EXPECT_EQ(pressed_frames(steps), std::string(11, '0'));
}

TEST_F(ButtonTest, DoubleClicksWithin250Milliseconds)
{
    struct Case {
        int gap_ms;
        bool doubled;
    };
    for (const Case c : {Case{250, true}, Case{251, false}, Case{100, true}}) {
        SCOPED_TRACE(c.gap_ms);
        wnd_.create(0, 0, 640, 480, 0);
        make();
        // A full second passes first, so the first press cannot pair with anything before it.
        frame(wnd_, at(ON_X, ON_Y, 1000));
        frame(wnd_, press_at(ON_X, ON_Y));
        EXPECT_EQ(button_.double_clicked(), 0);
        frame(wnd_, release_at(ON_X, ON_Y, 50));
        // The gap runs from press to press: 50 ms went by before the release, so 200 more make
        // 250, which still counts, and 201 make 251, which does not.
        frame(wnd_, press_at(ON_X, ON_Y, c.gap_ms - 50));
        EXPECT_EQ(button_.double_clicked(), c.doubled ? 1 : 0);
        frame(wnd_, release_at(ON_X, ON_Y));
        // The double click is reported in the frame of the second press and is gone by its
        // release.
        EXPECT_EQ(button_.double_clicked(), 0);
        wnd_.destroy();
    }
}

TEST_F(ButtonTest, HighlightActionAndTheSkippedFirstHighlight)
{
    make();
    button_.set_highlight_action(count_hover);
    // The skip covers one highlight only. The callback is withheld for the first entry and runs
    // for each later one.
    button_.skip_first_highlight_callback();
    frame(wnd_, at(OFF_X, OFF_Y));
    frame(wnd_, at(ON_X, ON_Y));
    // The flag is raised as usual; only the callback is held back.
    EXPECT_TRUE(button_.flags & UI_BUTTON_JUST_HIGHLIGHTED);
    EXPECT_EQ(Hover_calls, 0);  // skipped
    frame(wnd_, at(ON_X + 1, ON_Y));
    EXPECT_EQ(Hover_calls, 0);  // still hovering: no new start
    frame(wnd_, at(OFF_X, OFF_Y));
    frame(wnd_, at(ON_X, ON_Y));
    EXPECT_EQ(Hover_calls, 1);
    frame(wnd_, at(OFF_X, OFF_Y));
    frame(wnd_, at(ON_X, ON_Y));
    EXPECT_EQ(Hover_calls, 2);
}

TEST_F(ButtonTest, PressButtonAndResetStatus)
{
    make();
    // Acts at once, outside any frame, and sets both the pressed and the down state. The next
    // frame with the mouse away clears the press.
    button_.press_button();
    EXPECT_TRUE(button_.pressed());
    EXPECT_TRUE(button_.flags & UI_BUTTON_DOWN);
    frame(wnd_, at(OFF_X, OFF_Y));
    EXPECT_FALSE(button_.pressed());

    button_.disable();
    // A disabled button ignores the call, so code that presses buttons this way has to enable them
    // first.
    button_.press_button();
    EXPECT_FALSE(button_.pressed());

    // Setting twelve bits beforehand shows what is cleared and what is kept: 0xFFF without 0x2F2
    // leaves 0xD0D.
    button_.flags = 0xFFF;
    button_.reset_status();
    EXPECT_EQ(button_.flags, 0xFFF & ~0x2F2);
}

TEST_F(ButtonTest, HiddenButtonsStillAct)
{
    make();
    button_.hide();
    button_.set_hotkey(KEY_H);
    frame(wnd_, key_in(SDLK_h));
    EXPECT_TRUE(button_.pressed());
    // Hiding does not disable: a mouse click still works. The leading 0 also shows that the hotkey
    // press of the frame before has ended.
    EXPECT_EQ(pressed_frames({press_at(ON_X, ON_Y), release_at(ON_X, ON_Y)}), "01");
}

TEST_F(ButtonTest, SkipGadgetsLeavesButtonsAloneButReadsInput)
{
    make();
    button_.set_hotkey(KEY_H);
    wnd_.set_ignore_gadgets(1);
    frame(wnd_, press_at(ON_X, ON_Y));
    EXPECT_EQ(button_.flags & UI_BUTTON_DOWN, 0);
    // The capture is set by hand, because a button that is being ignored did not take it on the
    // press above.
    wnd_.set_mouse_capture(&button_);
    EXPECT_EQ(frame(wnd_, release_at(ON_X, ON_Y)), 0);
    // The capture is still released, and the key comes back untouched.
    EXPECT_EQ(wnd_.capture_gadget, nullptr);
    // The key is the button's own hotkey, yet it comes back as KEY_H and presses nothing.
    EXPECT_EQ(frame(wnd_, key_in(SDLK_h)), KEY_H);
    EXPECT_FALSE(button_.pressed());
    EXPECT_EQ(Press_calls, 0);
}

TEST_F(ButtonTest, GadgetsActInCreationOrderOnTheSameKey)
{
    make();
    other_.create(&wnd_, "Second", 300, 100, 80, 30);
    button_.set_hotkey(KEY_H);
    other_.set_hotkey(KEY_H);
    // The first button does not use up the key, so both report a press in the same frame.
    frame(wnd_, key_in(SDLK_h));
    EXPECT_TRUE(button_.pressed());
    EXPECT_TRUE(other_.pressed());
}

TEST_F(ButtonTest, CustomPointerWhileHovered)
{
    make();
    // The pointer bitmap is global graphics state that outlasts the window, so it is saved here
    // and put back at the end.
    const int saved_cursor = gr_get_cursor_bitmap();
    gr_set_cursor_bitmap(77);
    const int old_cursor = 77;
    button_.set_custom_cursor_bmap(4242);
    frame(wnd_, at(ON_X, ON_Y));
    EXPECT_EQ(gr_get_cursor_bitmap(), 4242);
    // The button keeps the bitmap it replaced and restores it when the pointer leaves.
    EXPECT_EQ(button_.previous_cursor_bitmap, old_cursor);
    frame(wnd_, at(ON_X + 2, ON_Y));
    // A second hovering frame must not store 4242 as the previous bitmap, or leaving would restore
    // the wrong one.
    EXPECT_EQ(gr_get_cursor_bitmap(), 4242);
    frame(wnd_, at(OFF_X, OFF_Y));
    EXPECT_EQ(gr_get_cursor_bitmap(), old_cursor);
    // A plain set while locked only unlocks; the next one sets.
    gr_set_cursor_bitmap(saved_cursor, GR_CURSOR_PLAIN);
    gr_set_cursor_bitmap(saved_cursor, GR_CURSOR_PLAIN);
}

// Disabled buttons: the refusal sound (interface sound 10) through the real
// sound layer, the disabled action, and never a press.
class DisabledButtonTest : public UiSoundTest {
protected:
    void SetUp() override
    {
        UiSoundTest::SetUp();
        Press_calls = Disabled_calls = 0;
    }

    // Runs one frame; true when interface sound 10 was started in it.
    bool refusal_played(UI_WINDOW &wnd, const Input &in) { return played(UI_DISABLED_CLICK_SOUND, wnd, in); }
};

TEST_F(DisabledButtonTest, ClicksAndHotkeysRefused)
{
    struct Case {
        const char *name;
        bool hidden, muted;
        bool sound;
    };
    // Hiding or muting silences the refusal and changes nothing else.
    const Case cases[] = {
        {"shown", false, false, true},
        {"hidden", true, false, false},
        {"muted", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UI_WINDOW wnd;
        UI_BUTTON button;
        wnd.create(0, 0, 640, 480, 0);
        button.create(&wnd, "No", 100, 100, 80, 30);
        button.press_function = count_press;
        button.set_disabled_action(count_disabled);
        button.set_hotkey(KEY_H);
        button.disable();
        button.hide(c.hidden ? 1 : 0);
        Disabled_calls = 0;

        // A hovering frame comes first, so that the press in the next one is a change from up to
        // down.
        ui_.frame(wnd, at(ON_X, ON_Y));
        wnd.mute_disabled_feedback = c.muted;
        EXPECT_EQ(refusal_played(wnd, press_at(ON_X, ON_Y)), c.sound);
        EXPECT_EQ(Disabled_calls, 1);  // the action runs even when hidden or muted
        EXPECT_EQ(wnd.mute_disabled_feedback, 0);  // cleared by the step
        // The refusal belongs to the moment of the press; holding and releasing stay silent.
        EXPECT_FALSE(refusal_played(wnd, at(ON_X, ON_Y)));
        EXPECT_FALSE(refusal_played(wnd, release_at(ON_X, ON_Y)));
        EXPECT_FALSE(button.pressed());
        // Every step clears the mute, so it has to be set again before the key.
        wnd.mute_disabled_feedback = c.muted;
        EXPECT_EQ(refusal_played(wnd, key_in(SDLK_h)), c.sound);
        EXPECT_FALSE(button.pressed());
        EXPECT_EQ(Disabled_calls, 1);  // keys do not call it
        EXPECT_EQ(Press_calls, 0);
        wnd.destroy();
    }
}

TEST_F(DisabledButtonTest, DisablingAHeldButtonReleasesIt)
{
    UI_WINDOW wnd;
    UI_BUTTON button;
    wnd.create(0, 0, 640, 480, 0);
    button.create(&wnd, "No", 100, 100, 80, 30);
    ui_.frame(wnd, press_at(ON_X, ON_Y));
    EXPECT_TRUE(button.flags & UI_BUTTON_DOWN);
    button.disable();
    ui_.frame(wnd, at(ON_X, ON_Y));
    // The next frame lets the button go, but as a release without a press.
    EXPECT_TRUE(button.flags & UI_BUTTON_JUST_RELEASED);
    EXPECT_FALSE(button.pressed());
    button.enable();
    ui_.frame(wnd, release_at(ON_X, ON_Y));
    // No frame with the mouse held came between enabling and releasing, so the button was not down
    // again and the release counts for nothing.
    EXPECT_FALSE(button.pressed());
    wnd.destroy();
}
