// The vertical slider driven frame by frame: the thumb maths after steps
// and after set_current_item, stepping every 50 ms while held beside the
// thumb, dragging, the callbacks, the frames it draws, and a maximum below 1.

#include "ui/ui.h"
#include "ui_fixture.h"

#include "bmpman/bmpman.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// Every test here builds one slider in one window through make(), feeds it scripted input with
// frame(), and then reads back the value, thumb_y, the thumb state and these counters. The
// callbacks are plain function pointers without a context argument, so the counts live at file
// level and SetUp zeroes them before each test body. Expected values often depend on the steps
// before them in the same test, so the order of the frames matters.
int Up_calls = 0, Down_calls = 0, Moved_calls = 0;
void count_up()
{
    Up_calls++;
}
void count_down()
{
    Down_calls++;
}
void count_moved()
{
    Moved_calls++;
}

// A slider at (300, 100), 15 wide and 110 high, with a 15 x 10 thumb: the
// thumb travels 100 pixels.
const int SX = 300, SY = 100, SW = 15, SH = 110;

class SliderTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        const std::string dir = ui_.game_root() + "/data/interface";
        std::filesystem::create_directories(dir);
        const char *colours[3] = {"#3060a0", "#e0c020", "#c03030"};
        for (int i = 0; i < 3; i++) {
            ASSERT_TRUE(make_flat_pcx(dir + "/thumb000" + std::to_string(i) + ".pcx", SW, 10, colours[i]));
        }
        // The pictures were written after the harness started the file layer, so it has to restart
        // before make() loads them by name.
        ui_.rescan();
        bm_init();
        wnd_.create(0, 0, 640, 480, 0);
        // The UI mouse's first update reports no transition.
        frame(wnd_, at(630, 470));
        Up_calls = Down_calls = Moved_calls = 0;
    }
    // Runs while slider_, which was created on this window, still exists: the fixture's members
    // are destructed only after TearDown.
    void TearDown() override { wnd_.destroy(); }

    // Called by each test rather than by SetUp, so that a test can choose its own maximum and pass
    // null callbacks.
    void make(int item_max = 10, void (*up)() = count_up, void (*down)() = count_down, void (*moved)() = count_moved)
    {
        slider_.create(&wnd_, SX, SY, SW, SH, item_max, "thumb", up, down, moved);
    }
    // The pointer y of a thumb offset plus dy.
    int thumb_at(int dy = 5) const { return SY + slider_.thumb_y + dy; }

    UI_WINDOW wnd_;
    UI_SLIDER2 slider_;
};

}  // namespace

TEST_F(SliderTest, CreateTakesTheThumbSizeFromFrameZero)
{
    make();
    EXPECT_EQ(slider_.gadget_kind, UI_KIND_SLIDER2);
    for (int i = 0; i < 3; i++) {
        EXPECT_GE(slider_.frame_bitmaps[i], 0) << i;
    }
    EXPECT_EQ(slider_.thumb_w, SW);
    EXPECT_EQ(slider_.thumb_h, 10);
    EXPECT_EQ(slider_.thumb_half_h, 5);
    // The slider's height less the thumb's: 110 - 10 = 100, so with a maximum of 10 one item is 10
    // pixels.
    EXPECT_EQ(slider_.track_pixels, 100);
    EXPECT_EQ(slider_.get_current_position(), 0);
    EXPECT_EQ(slider_.thumb_y, 0);
    EXPECT_EQ(slider_.thumb_state, S2_THUMB_NORMAL);
    EXPECT_TRUE(slider_.enabled());
}

TEST_F(SliderTest, AMaximumBelowOneDisablesIt)
{
    make(0);
    EXPECT_TRUE(slider_.disabled());
    frame(wnd_, press_at(SX + 5, SY + 90));
    // 100 ms is twice the repeat interval, so an enabled slider would have stepped both at the
    // press and here.
    frame(wnd_, at(SX + 5, SY + 90, 100));
    frame(wnd_, release_at(SX + 5, SY + 90));
    EXPECT_EQ(slider_.get_current_position(), 0);
    EXPECT_EQ(Down_calls + Moved_calls, 0);
    recording_renderer::clear();
    wnd_.draw();
    EXPECT_EQ(recording_renderer::count("gf_set_bitmap"), 0);

    // The result is 0 when the new count leaves the slider enabled and 1 when it disables it, as
    // -1 does below.
    EXPECT_EQ(slider_.set_number_items(4, 1), 0);
    EXPECT_TRUE(slider_.enabled());
    EXPECT_EQ(slider_.get_number_items(), 4);
    EXPECT_EQ(slider_.set_number_items(-1, 1), 1);
    EXPECT_TRUE(slider_.disabled());
}

TEST_F(SliderTest, ThumbMathsAfterStepsAndAfterSetCurrentItem)
{
    make(10);
    slider_.set_current_item(5);
    EXPECT_EQ(slider_.thumb_y, 50);
    // One step down from 4 lands on 5 with the thumb at 49 (50 - 0.49).
    slider_.set_current_item(4);
    EXPECT_EQ(slider_.thumb_y, 40);
    // The thumb covers offsets 40 to 49, so a press at 105 lands below it and steps instead of
    // grabbing.
    frame(wnd_, press_at(SX + 5, SY + 105));
    EXPECT_EQ(slider_.get_current_position(), 5);
    EXPECT_EQ(slider_.thumb_y, 49);
    EXPECT_EQ(Down_calls, 1);
    EXPECT_EQ(Moved_calls, 1);
    frame(wnd_, release_at(SX + 5, SY + 105));
    // Zeroed so that the sum checked after the forced steps covers only the calls from here on.
    Down_calls = Moved_calls = 0;

    struct Case {
        const char *name;
        int set;
        int item, thumb;
    };
    // The cases run in order on one slider. The first two expect the 49 left by the step above; a
    // recomputed thumb would be at 50, which shows that an ignored call leaves thumb_y alone.
    const Case cases[] = {
        {"above the maximum: ignored", 11, 5, 49},
        {"the same value: ignored", 5, 5, 49},
        {"the maximum", 10, 10, 100},
        {"negative: zero", -3, 0, 0},
        {"three", 3, 3, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        slider_.set_current_item(c.set);
        EXPECT_EQ(slider_.get_current_position(), c.item);
        EXPECT_EQ(slider_.thumb_y, c.thumb);
    }

    // Forced steps: no callbacks, no bias, never past either end.
    slider_.set_current_item(9);
    // Here up means a higher value, 9 to 10, whereas up_callback goes with steps towards 0.
    slider_.force_up();
    EXPECT_EQ(slider_.get_current_position(), 10);
    EXPECT_EQ(slider_.thumb_y, 100);
    slider_.force_up();
    EXPECT_EQ(slider_.get_current_position(), 10);
    slider_.set_current_item(1);
    slider_.force_down();
    slider_.force_down();
    EXPECT_EQ(slider_.get_current_position(), 0);
    EXPECT_EQ(slider_.thumb_y, 0);
    EXPECT_EQ(Up_calls + Down_calls + Moved_calls, 0);

    // A new count: kept value (within the range) or reset.
    slider_.set_current_item(8);
    // A second argument of 0 keeps the value and rescales the thumb: 8 / 20 * 100 = 40.
    slider_.set_number_items(20, 0);
    EXPECT_EQ(slider_.get_current_position(), 8);
    EXPECT_EQ(slider_.thumb_y, 40);
    // 8 no longer fits, so it is cut to the new maximum 4 and the thumb goes to the end of the
    // track.
    slider_.set_number_items(4, 0);
    EXPECT_EQ(slider_.get_current_position(), 4);
    EXPECT_EQ(slider_.thumb_y, 100);
    slider_.set_number_items(4, 1);
    EXPECT_EQ(slider_.get_current_position(), 0);
    EXPECT_EQ(slider_.thumb_y, 0);
}

TEST_F(SliderTest, HeldBesideTheThumbStepsEvery50Ms)
{
    make(10);
    // Held far below the thumb, frames 10 ms apart: a step at the press,
    // then at 50 and 100 ms.
    std::vector<int> items;
    frame(wnd_, press_at(SX + 5, SY + 105));
    items.push_back(slider_.get_current_position());
    EXPECT_EQ(slider_.thumb_state, S2_THUMB_MOVING);
    for (int i = 0; i < 10; i++) {
        frame(wnd_, at(SX + 5, SY + 105, 10));
        items.push_back(slider_.get_current_position());
    }
    // Entry 0 is the press. Entry 5 is 50 ms later and entry 10 is 100 ms later, the two frames
    // where the value rises again.
    EXPECT_EQ(items, (std::vector<int>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3}));
    EXPECT_EQ(Down_calls, 3);
    EXPECT_EQ(Moved_calls, 3);
    EXPECT_EQ(Up_calls, 0);
    frame(wnd_, release_at(SX + 5, SY + 105));
    EXPECT_EQ(Moved_calls, 3);  // no grab, nothing on release

    // Above the thumb: down towards 0 with up_callback.
    frame(wnd_, press_at(SX + 5, SY + 1, 100));
    EXPECT_EQ(slider_.get_current_position(), 2);
    // 49 ms is one short of the interval; the 1 ms frame after it completes the 50 and brings the
    // second step.
    frame(wnd_, at(SX + 5, SY + 1, 49));
    EXPECT_EQ(slider_.get_current_position(), 2);
    frame(wnd_, at(SX + 5, SY + 1, 1));
    EXPECT_EQ(slider_.get_current_position(), 1);
    EXPECT_EQ(Up_calls, 2);
    EXPECT_EQ(Moved_calls, 5);
    frame(wnd_, release_at(SX + 5, SY + 1));
}

TEST_F(SliderTest, StepsWithoutACallbackStillMoveTheValue)
{
    make(10, nullptr, nullptr, count_moved);
    frame(wnd_, press_at(SX + 5, SY + 105));
    EXPECT_EQ(slider_.get_current_position(), 1);
    EXPECT_EQ(Moved_calls, 0);  // the moved call rides on the step's callback
    frame(wnd_, release_at(SX + 5, SY + 105));
}

TEST_F(SliderTest, DraggingFollowsThePointerAndReportsOnRelease)
{
    make(10);
    frame(wnd_, at(SX + 5, thumb_at()));
    EXPECT_EQ(slider_.thumb_state, S2_THUMB_OVER);
    // The pointer is on the thumb's middle row, so this press grabs it and leaves the value at 0.
    frame(wnd_, press_at(SX + 5, thumb_at()));
    EXPECT_EQ(slider_.thumb_grabbed, 1);
    EXPECT_EQ(slider_.thumb_state, S2_THUMB_MOVING);
    EXPECT_EQ(slider_.get_current_position(), 0);
    // (55 - 5) / 100 * 10 - 0.49 = 4.51: value 4, one step at a time.
    frame(wnd_, at(SX + 5, SY + 55));
    EXPECT_EQ(slider_.get_current_position(), 4);
    EXPECT_EQ(Down_calls, 4);
    // The step's bias shows again: 40 - 0.49 = 39.51, cut to 39.
    EXPECT_EQ(slider_.thumb_y, 39);
    // Off the slider the thumb still follows.
    frame(wnd_, at(SX + 200, SY + 400));
    EXPECT_EQ(slider_.get_current_position(), 10);
    // The count is cumulative: 4 steps from before plus 6 more from 4 to 10.
    EXPECT_EQ(Down_calls, 10);
    frame(wnd_, at(SX + 200, SY - 50));
    EXPECT_EQ(slider_.get_current_position(), 0);
    EXPECT_EQ(Up_calls, 10);
    // Twenty steps were made without a moved call: during a grab it is held back until the
    // release, unlike steps beside the thumb, which report one by one.
    EXPECT_EQ(Moved_calls, 0);
    frame(wnd_, release_at(SX + 200, SY - 50));
    EXPECT_EQ(Moved_calls, 1);
    EXPECT_EQ(slider_.thumb_grabbed, 0);
    // One more frame after the release shows that the report is not repeated and that the thumb
    // state falls back once the pointer is away.
    frame(wnd_, at(SX + 200, SY - 50));
    EXPECT_EQ(Moved_calls, 1);
    EXPECT_EQ(slider_.thumb_state, S2_THUMB_NORMAL);
}

TEST_F(SliderTest, DrawsTheFrameOfItsThumbState)
{
    make(10);
    slider_.set_current_item(5);
    struct Case {
        const char *name;
        Input in;
        int frame;
    };
    // The order matters: item 5 puts the thumb at 50 to 59, so offset 55 hovers first and is then
    // pressed, and the last case releases that same button.
    const Case cases[] = {
        {"away", at(10, 10), 0},
        {"over the thumb", at(SX + 5, SY + 55), 1},
        {"held", press_at(SX + 5, SY + 55), 2},
        {"released away", release_at(10, 10), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        frame(wnd_, c.in);
        // Cleared after the input step, so the bitmap found below comes from this draw and not
        // from an earlier case.
        recording_renderer::clear();
        wnd_.draw();
        const recorded_call *bitmap = recording_renderer::last("gf_set_bitmap");
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->args[0], slider_.frame_bitmaps[c.frame]);
    }
    // A disabled slider sets no bitmap at all, so there is no frame for that state.
    slider_.disable();
    recording_renderer::clear();
    wnd_.draw();
    EXPECT_EQ(recording_renderer::count("gf_set_bitmap"), 0);
}
