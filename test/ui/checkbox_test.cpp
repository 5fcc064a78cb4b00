// The check box driven frame by frame: toggling on a mouse release over it,
// on Space or Enter released while focused, the hotkey taken with or without
// the focus but toggling only with it, and what it draws.

#include "ui/ui.h"
#include "ui_fixture.h"

#include "bmpman/bmpman.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// Counts the calls of press_function, to be compared with the frames in which changed() was true.
int Toggle_calls = 0;
void count_toggle()
{
    Toggle_calls++;
}

// Top left corner of the box, which is 18 pixels square; tests add 5 to each to point inside it.
const int CX = 200, CY = 150;

class CheckBoxTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        wnd_.create(0, 0, 640, 480, 0);
        // The UI mouse's first update reports no transition.
        frame(wnd_, at(630, 470));
        Toggle_calls = 0;
        box_.create(&wnd_, "Subtitles", CX, CY, 0);
        box_.press_function = count_toggle;
    }
    void TearDown() override { wnd_.destroy(); }

    // Runs the frames; one character per frame: 'T' when the box toggled.
    std::string toggles(const std::vector<Input> &steps)
    {
        std::string out;
        for (const Input &in : steps) {
            frame(wnd_, in);
            // changed() is read after every frame, because it reports a toggle in one frame only.
            out += box_.changed() ? 'T' : '.';
        }
        return out;
    }

    UI_WINDOW wnd_;
    UI_CHECKBOX box_;
};

// A press without its release keeps the key held over the following frames, until key_up_only()
// lifts it.
Input key_down_only(SDLKey key)
{
    Input in;
    in.press_key = key;
    return in;
}

Input key_up_only(SDLKey key)
{
    Input in;
    in.release_key = key;
    return in;
}

}  // namespace

TEST_F(CheckBoxTest, CreateCopiesTheLabel)
{
    EXPECT_EQ(box_.gadget_kind, UI_KIND_CHECKBOX);
    EXPECT_EQ(box_.w, 18);
    EXPECT_EQ(box_.h, 18);
    EXPECT_STREQ(box_.label, "Subtitles");
    EXPECT_EQ(box_.checked(), 0);
    box_.set_state(1);
    EXPECT_EQ(box_.checked(), 1);
    UI_CHECKBOX other;
    // A null label is allowed and stays null. The last argument is the starting state.
    other.create(&wnd_, nullptr, 10, 10, 1);
    EXPECT_EQ(other.label, nullptr);
    EXPECT_EQ(other.checked(), 1);
}

TEST_F(CheckBoxTest, TogglingByMouseAndKeys)
{
    const int on_x = CX + 5, on_y = CY + 5, off_x = 400, off_y = 400;
    struct Case {
        const char *name;
        bool focused;
        std::vector<Input> steps;
        const char *toggled;
    };
    // A toggle waits for the release. With key_in() the press and release arrive together, so the
    // toggle shows one frame later: ".T". A held Space toggles in the very frame that lifts it:
    // "...T.".
    const std::vector<Case> cases = {
        {"released over it", false, {press_at(on_x, on_y), at(on_x, on_y), release_at(on_x, on_y), wait(10)}, "..T."},
        {"released elsewhere", false, {press_at(on_x, on_y), at(off_x, off_y), release_at(off_x, off_y)}, "..."},
        {"enter, focused", true, {key_in(SDLK_RETURN), wait(10), wait(10)}, ".T."},
        {"space, focused", true, {key_in(SDLK_SPACE), wait(10)}, ".T"},
        {"enter, unfocused", false, {key_in(SDLK_RETURN), wait(10)}, ".."},
        {"space held, focused", true,
         {key_down_only(SDLK_SPACE), wait(100), wait(100), key_up_only(SDLK_SPACE), wait(10)}, "...T."},
        {"hotkey, focused", true, {key_in(SDLK_s), wait(10)}, ".T"},
        {"hotkey, unfocused", false, {key_in(SDLK_s), wait(10)}, ".."},
    };
    // All cases share one box, so its state carries over and each case compares with the state it
    // started from.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        box_.set_hotkey(KEY_S);
        if (c.focused) {
            box_.set_focus();
        } else {
            box_.clear_focus();
        }
        const int before = box_.checked();
        Toggle_calls = 0;
        const std::string got = toggles(c.steps);
        EXPECT_EQ(got, c.toggled);
        const int n = (int)std::count(got.begin(), got.end(), 'T');
        EXPECT_EQ(Toggle_calls, n);
        // Each toggle flips the state, so an odd count inverts it and an even count leaves it as
        // it was.
        EXPECT_EQ(box_.checked(), n % 2 ? !before : before);
        // Ends each case with the mouse up and off the box, so no held button reaches the next
        // one.
        frame(wnd_, release_at(off_x, off_y));
    }
}

TEST_F(CheckBoxTest, TheHotkeyIsTakenWithOrWithoutTheFocus)
{
    box_.set_hotkey(KEY_S);
    // A return of 0 means the box took the key, even though it has no focus and will not toggle.
    EXPECT_EQ(frame(wnd_, key_in(SDLK_s)), 0);
    EXPECT_EQ(box_.press_state, 2);
    // A key that is not its hotkey passes through unchanged.
    EXPECT_EQ(frame(wnd_, key_in(SDLK_t)), KEY_T);
    box_.set_focus();
    // Space and Enter press a focused box but stay in the window.
    EXPECT_EQ(frame(wnd_, key_in(SDLK_SPACE)), KEY_SPACEBAR);
}

TEST_F(CheckBoxTest, ADisabledBoxDoesNothing)
{
    // With the focus set, Space would toggle the box, so being disabled is what stops it.
    box_.set_focus();
    box_.disable();
    frame(wnd_, press_at(CX + 5, CY + 5));
    EXPECT_EQ(box_.press_state, 0);
    frame(wnd_, release_at(CX + 5, CY + 5));
    frame(wnd_, key_in(SDLK_SPACE));
    // A key toggles one frame after it arrives, so a wrong toggle would show only here.
    frame(wnd_, wait(10));
    EXPECT_EQ(box_.checked(), 0);
    EXPECT_EQ(Toggle_calls, 0);
}

TEST_F(CheckBoxTest, DrawsAMarkAndItsLabelWithoutBitmaps)
{
    struct Case {
        const char *name;
        bool checked, focused, disabled;
        const char *mark;
        int r, g, b;
    };
    // An unchecked box still draws a mark, a single space, so there are two texts in every case.
    // Disabled wins over focused: the last row has both and is drawn in the disabled grey.
    const Case cases[] = {
        {"plain", false, false, false, " ", 0, 120, 0},
        {"checked", true, false, false, "X", 0, 120, 0},
        {"focused", true, true, false, "X", 50, 190, 50},
        {"disabled", true, true, true, "X", 50, 50, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        box_.set_state(c.checked);
        if (c.focused) {
            box_.set_focus();
        } else {
            box_.clear_focus();
        }
        box_.enable(c.disabled ? 0 : 1);
        const std::vector<DrawnText> drawn = texts_drawn_by([&] { wnd_.draw(); });
        // Stops the test here if a text is missing, since both entries are indexed below.
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].text, c.mark);
        EXPECT_EQ(drawn[0].r, c.r);
        EXPECT_EQ(drawn[0].g, c.g);
        EXPECT_EQ(drawn[0].b, c.b);
        EXPECT_EQ(drawn[1].text, "Subtitles");
        // The label starts 4 pixels to the right of the 18 pixel box: 18 + 4 = 22.
        EXPECT_EQ(drawn[1].x, CX + 22);
        EXPECT_EQ(drawn[1].y, CY + 2);
    }
}

TEST_F(CheckBoxTest, DrawsTheFrameOfItsState)
{
    const std::string dir = ui_.game_root() + "/data/interface";
    std::filesystem::create_directories(dir);
    for (int i = 0; i < 6; i++) {
        // Writes box0000 to box0005, one file for each frame.
        ASSERT_TRUE(make_flat_pcx(dir + "/box000" + std::to_string(i) + ".pcx", 18, 18, "#20" + std::to_string(i) + "0a0"));
    }
    // The files were written after the game's file list was built, so it is read again before
    // set_bmaps() looks for them.
    ui_.rescan();
    bm_init();
    box_.set_bmaps("box", 6, 0);
    struct Case {
        const char *name;
        bool checked, held, disabled;
        int frame;
    };
    // The frame is 2 for checked plus 1 for held, so held and checked gives 3. A disabled box uses
    // 4, or 5 when checked.
    const Case cases[] = {
        {"up", false, false, false, 0},         {"held", false, true, false, 1},
        {"up, checked", true, false, false, 2}, {"held, checked", true, true, false, 3},
        {"disabled", false, false, true, 4},    {"disabled, checked", true, false, true, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        box_.set_state(c.checked);
        box_.enable(c.disabled ? 0 : 1);
        // The held state is set directly, so no input frame has to run before the drawing.
        box_.press_state = c.held ? 1 : 0;
        // Empties the record, so that last() can find only a call made by this draw.
        recording_renderer::clear();
        wnd_.draw();
        const recorded_call *bitmap = recording_renderer::last("gf_set_bitmap");
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->args[0], box_.frame_bitmaps[c.frame]);
    }
}
