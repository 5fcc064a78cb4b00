// The UI mouse record: states from the position flags and the queued presses
// and releases, the transitions, and double clicks by the millisecond timer.

#include "ui/ui.h"
#include "ui/ui_internal.h"

#include "graphics/2d.h"
#include "io/mouse.h"
#include "support/sdl_input.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class UiMouseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(video_.ok());
        saved_screen_ = gr_screen;
        gr_init_screen(GR_640, GR_STUB, 640, 480);
        mouse_close();
        mouse_init();
        ui_mouse_inited = 0;
    }
    void TearDown() override
    {
        mouse_close();
        ui_mouse_inited = 0;
        gr_screen = saved_screen_;
    }

    screen_info saved_screen_;
    testutil::DummyVideo video_{640, 480};
    testutil::FakeClock clock_{10000};
};

// What happens to the left (or right) button before one update.
struct Step {
    int presses;   // queued presses
    int releases;  // queued releases (recorded after the presses)
    int dt_ms;
    int left;   // expected left state
    int right;  // expected right state
};

// Queues the presses and releases of a button as the pump records them.
void queue(int button, int presses, int releases)
{
    for (int i = 0; i < presses || i < releases; i++) {
        if (i < presses) {
            mouse_record_button(button, 1);
        }
        if (i < releases) {
            mouse_record_button(button, 0);
        }
    }
}

}  // namespace

TEST_F(UiMouseTest, StatesAndTransitionsOfTheLeftButton)
{
    const int D = UI_MOUSE_DOWN, U = UI_MOUSE_UP, JP = UI_MOUSE_JUST_PRESSED, JR = UI_MOUSE_JUST_RELEASED,
              DBL = UI_MOUSE_DBL_CLICK;
    const std::vector<Step> steps = {
        // The first update compares with a cleared record: no transition.
        {1, 0, 0, D, U},
        {0, 0, 100, D, U},
        {0, 1, 100, U | JR, U},
        {0, 0, 100, U, U},
        // A press and release between two updates: up, no transition.
        {1, 1, 100, U, U},
        // A press 1000 ms after the last one; then one 250 ms later doubles.
        {1, 0, 700, D | JP, U},
        {0, 1, 100, U | JR, U},
        {1, 0, 150, D | JP | DBL, U},
        {0, 1, 100, U | JR, U},
        // 251 ms later: no double click.
        {1, 0, 151, D | JP, U},
        {0, 1, 100, U | JR, U},
    };
    int i = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(i++);
        clock_.advance((uint32_t)s.dt_ms);
        queue(MOUSE_LEFT_BUTTON, s.presses, s.releases);
        ui_mouse_process();
        EXPECT_EQ(ui_mouse.b1_status, s.left);
        EXPECT_EQ(ui_mouse.b2_status, s.right);
        EXPECT_EQ(ui_mouse.b1_last_status, s.left);
    }
}

TEST_F(UiMouseTest, HeldFlagsWithoutQueuedEventsAndTheRightButton)
{
    // The position flags alone: a button recorded down earlier and whose
    // counts were read since stays down.
    mouse_record_button(MOUSE_RIGHT_BUTTON, 1);
    ui_mouse_process();
    EXPECT_EQ(ui_mouse.b2_status, UI_MOUSE_DOWN);  // first update: no transition
    clock_.advance(50);
    ui_mouse_process();
    EXPECT_EQ(ui_mouse.b2_status, UI_MOUSE_DOWN);
    mouse_record_button(MOUSE_RIGHT_BUTTON, 0);
    clock_.advance(50);
    ui_mouse_process();
    EXPECT_EQ(ui_mouse.b2_status, UI_MOUSE_UP | UI_MOUSE_JUST_RELEASED);
    mouse_record_button(MOUSE_RIGHT_BUTTON, 1);
    clock_.advance(50);
    ui_mouse_process();
    // The first press fell on the first update, which records no press
    // time: no double click although it was 150 ms ago.
    EXPECT_EQ(ui_mouse.b2_status, UI_MOUSE_DOWN | UI_MOUSE_JUST_PRESSED);
    mouse_record_button(MOUSE_RIGHT_BUTTON, 0);
    clock_.advance(50);
    ui_mouse_process();
    mouse_record_button(MOUSE_RIGHT_BUTTON, 1);
    clock_.advance(50);
    ui_mouse_process();
    EXPECT_EQ(ui_mouse.b2_status, UI_MOUSE_DOWN | UI_MOUSE_JUST_PRESSED | UI_MOUSE_DBL_CLICK);
    EXPECT_EQ(ui_mouse.b1_status, UI_MOUSE_UP);
}

TEST_F(UiMouseTest, FirstUpdateClearsTheRecordAndReadsThePosition)
{
    ui_mouse.b1_status = 0x1F;
    ui_mouse.spare1 = 99;
    SDL_WarpMouse(123, 45);
    SDL_PumpEvents();
    ui_mouse_process();
    EXPECT_EQ(ui_mouse_inited, 1);
    EXPECT_EQ(ui_mouse.spare1, 0);
    EXPECT_EQ(ui_mouse.timestamp, 10000);
    EXPECT_EQ(ui_mouse.x, 123);
    EXPECT_EQ(ui_mouse.y, 45);
    EXPECT_EQ(ui_mouse.b1_status, UI_MOUSE_UP);
}
