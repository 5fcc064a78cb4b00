// The dot slider driven frame by frame over a window mask: the rule for
// end-button arguments, the level from the pointer, the drag that follows
// the pointer while the slider holds the capture, the repeating end buttons
// with the refusal sound at either end, the disabled slider's sounds, and
// the frame it draws.

#include "ui/ui.h"
#include "ui_sound_fixture.h"

#include "bmpman/bmpman.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// Hot spots of the test mask: the bar (10 levels of 19 pixels, but a wider
// hot spot so that a click far right still lands on it), the less and the
// more button.
const int BAR_X = 100, BAR_Y = 200, BAR_W = 400, BAR_H = 20;
// The less button covers x 60 to 79, the bar 100 to 499 and the more button 520 to 539, so no hot
// spots overlap and the gaps between them belong to none.
const int LESS_X = 60, MORE_X = 520, END_W = 20;
// Values written into the mask; they must differ from 0, which marks pixels that belong to no hot
// spot.
const int BAR_SPOT = 5, LESS_SPOT = 6, MORE_SPOT = 7;
const int HIGHLIGHT_SOUND = 17;

// Owns the mask, the window and the slider. The mask decides which part the pointer is on, so it
// has to be painted and attached before any input frame.
class DotSliderTest : public UiSoundTest {
protected:
    void SetUp() override
    {
        UiSoundTest::SetUp();
        // One byte for each pixel, row after row, starting with no hot spots.
        mask_.assign(640 * 480, 0);
        paint(BAR_X, BAR_W, BAR_SPOT);
        paint(LESS_X, END_W, LESS_SPOT);
        paint(MORE_X, END_W, MORE_SPOT);
        wnd_.create(0, 0, 640, 480, 0);
        use_mask();
        // The UI mouse's first update reports no transition.
        ui_.frame(wnd_, at(630, 470));
    }
    void TearDown() override
    {
        // The pixels belong to mask_, so the window lets go of them before it is destroyed.
        wnd_.mask_pixels = nullptr;
        wnd_.destroy();
        UiSoundTest::TearDown();
    }

    // Fills columns x to x + w - 1 in the bar's 20 rows. The index is y * 640 + x, so (100, 200)
    // is byte 128100.
    void paint(int x, int w, int spot)
    {
        for (int y = BAR_Y; y < BAR_Y + BAR_H; y++) {
            for (int i = x; i < x + w; i++) {
                mask_[(size_t)y * 640 + i] = (ubyte)spot;
            }
        }
    }
    // The window holds a bare pointer into mask_, so the vector must not be resized while it is
    // attached. The size must match the 640 used as the row length in paint().
    void use_mask()
    {
        wnd_.mask_pixels = mask_.data();
        wnd_.mask_width = 640;
        wnd_.mask_height = 480;
    }
    // Returns what create() returns, 1 on success, and callers assert it before they use the
    // slider. Ten levels of 19 pixels make the active bar 190 pixels wide.
    int make(bool end_buttons = true)
    {
        if (end_buttons) {
            return slider_.create(&wnd_, BAR_X, BAR_Y, 10, "dots", BAR_SPOT, "less", LESS_SPOT, LESS_X, BAR_Y, "more",
                                  MORE_SPOT, MORE_X, BAR_Y, 19);
        }
        return slider_.create(&wnd_, BAR_X, BAR_Y, 10, "dots", BAR_SPOT, nullptr, -1, 0, 0, nullptr, -1, 0, 0, 19);
    }
    int frame(const Input &in) { return ui_.frame(wnd_, in); }

    std::vector<ubyte> mask_;
    UI_WINDOW wnd_;
    UI_DOT_SLIDER_NEW slider_;
};

}  // namespace

TEST_F(DotSliderTest, InconsistentEndButtonArgumentsCreateNothing)
{
    struct Case {
        const char *name;
        const char *dec_name;
        int dec_spot;
        const char *inc_name;
        int inc_spot;
        int levels, dot_width;
        bool created;
    };
    // End buttons come as a pair or not at all. With a less bitmap, both hot spots and the more
    // bitmap are required; without one, the other three must be absent too. Levels and dot width
    // must be above 0.
    const Case cases[] = {
        {"both buttons", "less", 6, "more", 7, 10, 19, true},
        {"no buttons", nullptr, -1, nullptr, -1, 10, 19, true},
        {"less without its hot spot", "less", -1, "more", 7, 10, 19, false},
        {"less without more", "less", 6, nullptr, 7, 10, 19, false},
        {"more without its hot spot", "less", 6, "more", -1, 10, 19, false},
        {"no less but a less hot spot", nullptr, 6, nullptr, -1, 10, 19, false},
        {"no less but a more hot spot", nullptr, -1, nullptr, 7, 10, 19, false},
        {"no less but a more bitmap", nullptr, -1, "more", -1, 10, 19, false},
        {"no levels", nullptr, -1, nullptr, -1, 0, 19, false},
        {"dots of no width", nullptr, -1, nullptr, -1, 10, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wnd_.create(0, 0, 640, 480, 0);
        // A new slider for each case, so nothing is left over from an earlier create().
        UI_DOT_SLIDER_NEW s;
        EXPECT_EQ(s.create(&wnd_, BAR_X, BAR_Y, c.levels, "dots", BAR_SPOT, c.dec_name, c.dec_spot, LESS_X, BAR_Y,
                           c.inc_name, c.inc_spot, MORE_X, BAR_Y, c.dot_width),
                  c.created ? 1 : 0);
        // A refused create() must leave the window's ring empty, not half linked.
        EXPECT_EQ(wnd_.gadget_ring, c.created ? &s : nullptr);
        if (c.created) {
            EXPECT_EQ(s.gadget_kind, UI_KIND_DOT_SLIDER_NEW);
            EXPECT_EQ(s.h, 20);
            EXPECT_EQ(s.w, 0);
            EXPECT_EQ(s.has_end_buttons, c.dec_name ? 1 : 0);
            EXPECT_EQ(s.level, 0);
            // The bar stays hidden as a gadget although it is drawn, because the slider does the
            // drawing itself.
            EXPECT_TRUE(s.bar.hidden);
            EXPECT_EQ(s.bar.parent, &s);
            EXPECT_TRUE(s.bar.hotspot_linked);
            EXPECT_EQ(s.bar.hotspot, BAR_SPOT);
            // Only the slider sits in the window's ring.
            EXPECT_EQ(s.next, &s);
        }
        wnd_.destroy();
    }
    wnd_.create(0, 0, 640, 480, 0);
    // The loop replaced the window that SetUp had prepared, so its mask is attached again.
    use_mask();
}

TEST_F(DotSliderTest, AClickSetsTheLevelFromThePointer)
{
    ASSERT_EQ(make(), 1);
    struct Case {
        int dx;
        int level;
    };
    // The level is the distance from the bar's left edge divided by 19, rounded down and capped at
    // 9: 100 gives 5, 18 gives 0, 19 gives 1, and 300 would give 15 but stops at 9.
    for (const Case c : {Case{100, 5}, Case{300, 9}, Case{0, 0}, Case{18, 0}, Case{19, 1}, Case{189, 9}}) {
        SCOPED_TRACE(c.dx);
        frame(press_at(BAR_X + c.dx, BAR_Y + 5, 300));
        // The level is already set on the press, before the release.
        EXPECT_EQ(slider_.level, c.level);
        frame(release_at(BAR_X + c.dx, BAR_Y + 5));
    }
}

TEST_F(DotSliderTest, TheDragFollowsThePointerWhileItHoldsTheCapture)
{
    ASSERT_EQ(make(), 1);
    frame(press_at(BAR_X + 100, BAR_Y + 5));
    EXPECT_EQ(slider_.level, 5);
    EXPECT_TRUE(slider_.mouse_captured());
    // Off the bar's hot spot, still held: it keeps following.
    frame(at(BAR_X + 40, BAR_Y + 100));
    // 40 / 19 rounds down to 2; the vertical position no longer matters once the slider holds the
    // capture.
    EXPECT_EQ(slider_.level, 2);
    frame(at(BAR_X - 50, BAR_Y + 100));
    // Left of the bar the distance is -50, which is held at the lowest level.
    EXPECT_EQ(slider_.level, 0);
    frame(at(630, BAR_Y + 100));
    // 630 is 530 pixels along, far past the last dot, so the level stops at 9.
    EXPECT_EQ(slider_.level, 9);
    frame(release_at(BAR_X + 60, BAR_Y + 100));
    // Released: the capture is gone; moving changes nothing.
    frame(at(BAR_X + 20, BAR_Y + 100, 200));
    frame(at(BAR_X + 20, BAR_Y + 100, 200));
    EXPECT_FALSE(slider_.mouse_captured());
    // The level after the release is taken as found, so the test fixes only that later movement
    // leaves it alone.
    const int after = slider_.level;
    // While dragging, 150 pixels would have given level 7.
    frame(at(BAR_X + 150, BAR_Y + 100));
    EXPECT_EQ(slider_.level, after);
}

TEST_F(DotSliderTest, EndButtonsStepRepeatAndRefuseAtTheEnds)
{
    ASSERT_EQ(make(), 1);
    const int more_x = MORE_X + 5, less_x = LESS_X + 5, y = BAR_Y + 5;
    // Held on "more": a step at once, then after 300 ms and every 100 ms.
    std::vector<int> levels;
    frame(press_at(more_x, y));
    levels.push_back(slider_.level);
    for (int i = 0; i < 4; i++) {
        frame(at(more_x, y, 100));
        levels.push_back(slider_.level);
    }
    // The frames fall at 0, 100, 200, 300 and 400 ms: the press steps to 1, nothing happens until
    // 300 ms, then each 100 ms adds one.
    EXPECT_EQ(levels, (std::vector<int>{1, 1, 1, 2, 3}));
    frame(release_at(more_x, y));

    // At the top "more" keeps the level and plays the refusal sound.
    slider_.level = 9;
    // 300 ms pass before each press here, and each is released afterwards, so every one is a new
    // click and not a repeat of the last.
    EXPECT_TRUE(played(UI_DISABLED_CLICK_SOUND, wnd_, press_at(more_x, y, 300)));
    EXPECT_EQ(slider_.level, 9);
    frame(release_at(more_x, y));
    // Below the top it steps without a sound.
    slider_.level = 4;
    EXPECT_FALSE(played(UI_DISABLED_CLICK_SOUND, wnd_, press_at(more_x, y, 300)));
    // The step comes with the press itself, as on a repeating button.
    EXPECT_EQ(slider_.level, 5);
    frame(release_at(more_x, y));
    // "less": down, and the sound at 0.
    EXPECT_FALSE(played(UI_DISABLED_CLICK_SOUND, wnd_, press_at(less_x, y, 300)));
    EXPECT_EQ(slider_.level, 4);
    frame(release_at(less_x, y));
    // The level is set directly to reach the lower end without clicking down to it.
    slider_.level = 0;
    EXPECT_TRUE(played(UI_DISABLED_CLICK_SOUND, wnd_, press_at(less_x, y, 300)));
    EXPECT_EQ(slider_.level, 0);
    frame(release_at(less_x, y));
}

TEST_F(DotSliderTest, EndButtonsPlayTheHighlightSoundOnHover)
{
    ASSERT_EQ(make(), 1);
    // Puts the pointer off every hot spot, so that the next frame counts as entering the button.
    frame(at(10, 10));
    EXPECT_TRUE(played(HIGHLIGHT_SOUND, wnd_, at(MORE_X + 5, BAR_Y + 5)));
    // One pixel further is still the same hover, so the sound does not start again.
    EXPECT_FALSE(played(HIGHLIGHT_SOUND, wnd_, at(MORE_X + 6, BAR_Y + 5)));
}

TEST_F(DotSliderTest, ADisabledSliderRefusesClicksAndItsHotkey)
{
    struct Case {
        const char *name;
        bool hidden, muted;
        bool sound;
    };
    const Case cases[] = {
        {"shown", false, false, true},
        {"hidden", true, false, false},
        {"muted", false, true, false},
    };
    // One slider goes through all the cases, disabled throughout; only hiding and muting change.
    ASSERT_EQ(make(), 1);
    slider_.set_hotkey(KEY_L);
    slider_.disable();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        slider_.hide(c.hidden ? 1 : 0);
        // The bar and both end buttons refuse in the same way, though each has its own hot spot.
        for (int x : {BAR_X + 100, MORE_X + 5, LESS_X + 5}) {
            // The mute lasts for one step, so it is set before every press and again before the
            // hotkey.
            wnd_.mute_disabled_feedback = c.muted;
            EXPECT_EQ(played(UI_DISABLED_CLICK_SOUND, wnd_, press_at(x, BAR_Y + 5, 300)), c.sound) << x;
            EXPECT_FALSE(played(UI_DISABLED_CLICK_SOUND, wnd_, release_at(x, BAR_Y + 5)));
            // If enabled, the click 100 pixels along the bar would have set level 5.
            EXPECT_EQ(slider_.level, 0);
        }
        wnd_.mute_disabled_feedback = c.muted;
        EXPECT_EQ(played(UI_DISABLED_CLICK_SOUND, wnd_, key_in(SDLK_l, 300)), c.sound);
        // A click off the slider is no refusal.
        EXPECT_FALSE(played(UI_DISABLED_CLICK_SOUND, wnd_, press_at(10, 10, 300)));
        // Lifts the mouse, so that the first press of the next case is a new one.
        frame(release_at(10, 10));
    }
}

TEST_F(DotSliderTest, DrawsTheFrameOfItsLevelAndItsEndButtons)
{
    const std::string dir = game() + "/data/interface";
    std::filesystem::create_directories(dir);
    // One bitmap for each level, dots0000 to dots0009.
    for (int i = 0; i < 10; i++) {
        ASSERT_TRUE(make_flat_pcx(dir + "/dots000" + std::to_string(i) + ".pcx", 190, 20, "#1" + std::to_string(i) + "40a0"));
    }
    // The end buttons have no file ending in 0000, so their frame 0 stays at -1 and a button at
    // rest has nothing to draw.
    for (const char *name : {"less0001", "less0002", "more0001", "more0002"}) {
        ASSERT_TRUE(make_flat_pcx(dir + "/" + name + ".pcx", 20, 20, "#a04010"));
    }
    // The new files have to be listed before make(), because creating the slider loads its
    // bitmaps.
    rescan();
    bm_init();
    ASSERT_EQ(make(), 1);
    for (int i = 0; i < 10; i++) {
        EXPECT_GE(slider_.bar.frame_bitmaps[i], 0) << i;
    }
    EXPECT_GE(slider_.increase_button.frame_bitmaps[1], 0);
    EXPECT_EQ(slider_.increase_button.frame_bitmaps[0], -1);

    for (int level : {0, 3, 9}) {
        SCOPED_TRACE(level);
        slider_.level = level;
        recording_renderer::clear();
        wnd_.draw();
        // The bar is drawn after the end buttons, so the last bitmap set is the bar's.
        const recorded_call *bitmap = recording_renderer::last("gf_set_bitmap");
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->args[0], slider_.bar.frame_bitmaps[level]);
        // Drawing must leave the bar hidden, or the window could treat it as a visible gadget
        // afterwards.
        EXPECT_TRUE(slider_.bar.hidden);
    }
    // The pointer over "more": its highlighted frame before the bar.
    frame(at(MORE_X + 5, BAR_Y + 5));
    recording_renderer::clear();
    wnd_.draw();
    std::vector<double> handles;
    for (const recorded_call &call : recording_renderer::calls()) {
        if (call.name == "gf_set_bitmap") {
            // Recorded arguments are doubles, which is why the expected handles are cast below.
            handles.push_back(call.args[0]);
        }
    }
    // Two bitmaps in this order: the less button is not hovered and has no frame 0, so it sets
    // none. The bar still shows level 9 from the last turn of the loop.
    EXPECT_EQ(handles, (std::vector<double>{(double)slider_.increase_button.frame_bitmaps[1],
                                            (double)slider_.bar.frame_bitmaps[9]}));
}
