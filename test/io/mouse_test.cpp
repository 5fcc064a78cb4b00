/*
 * Drives the mouse module from outside and reads it back. Motion goes in by warping SDL's pointer,
 * button changes through mouse_record_button; results come from the module's queries and, where
 * the question is whether the module moved the pointer, from SDL itself. The module takes in
 * motion when it is asked for a position or told to evaluate or flush, so the order of warps and
 * calls decides each expected value. The tests share gr_screen, mouse_hidden and mouse_capture as
 * globals, so what a test changes there is put back at its end.
 */
#include "io/mouse.h"

#include <gtest/gtest.h>

#include "graphics/2d.h"
#include "osapi/osapi.h"
#include "support/sdl_input.h"

namespace {

// SDL's dummy video at 800 x 600; the game's screen record says 640 x 480, so
// the pointer can stand outside the screen the game draws.
class MouseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(video_.ok()) << SDL_GetError();
        saved_screen_ = gr_screen;
        gr_screen.max_w = 640;
        gr_screen.max_h = 480;
        // Closing first makes mouse_init run on a closed module, whatever an earlier test left
        // open.
        mouse_close();
        mouse_init();
        mouse_hidden = 0;
        mouse_capture = 0;
    }
    void TearDown() override
    {
        mouse_close();
        mouse_hidden = 0;
        mouse_capture = 0;
        gr_screen = saved_screen_;
    }

    // SDL takes unsigned 16-bit coordinates, so callers must pass values of zero or more: -1 would
    // turn into 65535.
    void pointer_to(int x, int y) { SDL_WarpMouse((Uint16)x, (Uint16)y); }
    // Asks SDL directly, past the module's clamping and stored position, to show where the pointer
    // really stands.
    void sdl_pointer(int *x, int *y) { SDL_GetMouseState(x, y); }

    // As a member it is built before SetUp and destroyed after TearDown, so mouse_close still runs
    // with the display up.
    testutil::DummyVideo video_{800, 600};
    screen_info saved_screen_;
};

}  // namespace

TEST(MouseNotReady, ReadsZero)
{
    mouse_close();
    // Starting from 7 shows that a closed module writes zeros to the outputs rather than leaving
    // them alone.
    int x = 7, y = 7;
    EXPECT_EQ(mouse_get_pos(&x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // A press recorded while the module is closed is dropped: it neither holds the button nor
    // counts.
    mouse_record_button(MOUSE_LEFT_BUTTON, 1);
    EXPECT_FALSE(mouse_down(MOUSE_LEFT_BUTTON));
    EXPECT_EQ(mouse_down_count(MOUSE_LEFT_BUTTON), 0);
    EXPECT_EQ(mouse_get_pos(nullptr, nullptr), 0);
}

TEST_F(MouseTest, PressAndReleaseCounts)
{
    mouse_record_button(MOUSE_LEFT_BUTTON, 1);
    EXPECT_TRUE(mouse_down(MOUSE_LEFT_BUTTON));
    mouse_record_button(MOUSE_LEFT_BUTTON, 1);  // a second press while held
    mouse_record_button(MOUSE_LEFT_BUTTON, 0);
    mouse_record_button(MOUSE_LEFT_BUTTON, 0);  // a release while free
    EXPECT_FALSE(mouse_down(MOUSE_LEFT_BUTTON));
    // A zero second argument reads the count and leaves it; without the argument the count is
    // reset by the read, so the order of these lines matters.
    EXPECT_EQ(mouse_down_count(MOUSE_LEFT_BUTTON, 0), 1);
    EXPECT_EQ(mouse_down_count(MOUSE_LEFT_BUTTON, 1), 1);  // read without reset, then with
    EXPECT_EQ(mouse_down_count(MOUSE_LEFT_BUTTON), 0);
    EXPECT_EQ(mouse_up_count(MOUSE_LEFT_BUTTON), 1);
    EXPECT_EQ(mouse_up_count(MOUSE_LEFT_BUTTON), 0);
    EXPECT_EQ(mouse_down_count(MOUSE_RIGHT_BUTTON), 0);
}

TEST_F(MouseTest, ButtonQueriesByFlag)
{
    mouse_record_button(MOUSE_RIGHT_BUTTON, 1);
    struct {
        int flag;
        // With just the right button held, 3 answers 1 but 6 answers 0, although both contain the
        // right button's bit. The query is therefore not a plain bit test, and most combined flags
        // give 0.
        int down;
    } cases[] = {{1, 0}, {2, 1}, {3, 1}, {4, 0}, {0, 0}, {5, 0}, {-1, 0}, {6, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(mouse_down(c.flag), c.down) << c.flag;
    }
    // Counts are per single button only.
    EXPECT_EQ(mouse_down_count(3, 0), 0);
    EXPECT_EQ(mouse_up_count(3), 0);
    EXPECT_EQ(mouse_down_count(MOUSE_RIGHT_BUTTON), 1);

    // Several buttons in one event.
    mouse_record_button(MOUSE_LEFT_BUTTON | MOUSE_MIDDLE_BUTTON, 1);
    EXPECT_TRUE(mouse_down(MOUSE_MIDDLE_BUTTON));
    // All three are held by now, the right one since the start of the test, so each gets exactly
    // one release.
    mouse_record_button(MOUSE_LEFT_BUTTON | MOUSE_RIGHT_BUTTON | MOUSE_MIDDLE_BUTTON, 0);
    EXPECT_EQ(mouse_up_count(MOUSE_LEFT_BUTTON), 1);
    EXPECT_EQ(mouse_up_count(MOUSE_RIGHT_BUTTON), 1);
    EXPECT_EQ(mouse_up_count(MOUSE_MIDDLE_BUTTON), 1);
    EXPECT_FALSE(mouse_down(7 & 4));
}

TEST_F(MouseTest, PositionIsClampedToTheScreen)
{
    struct {
        int px, py;
        int x, y;
    } cases[] = {
        {100, 200, 100, 200}, {639, 479, 639, 479}, {640, 480, 639, 479}, {799, 10, 639, 10}, {0, 599, 0, 479},
    };
    for (const auto &c : cases) {
        pointer_to(c.px, c.py);
        // No clamped position can be -1, so a value left unwritten would show.
        int x = -1, y = -1;
        mouse_get_pos(&x, &y);
        EXPECT_EQ(x, c.x) << c.px;
        EXPECT_EQ(y, c.y) << c.py;
        int rx = -1, ry = -1;
        // The raw position skips the clamping: at 799, 10 it reports 799 where the normal query
        // gives 639, the last column of 640.
        mouse_get_raw_pos(&rx, &ry);
        EXPECT_EQ(rx, c.px);
        EXPECT_EQ(ry, c.py);
    }
    mouse_record_button(MOUSE_MIDDLE_BUTTON, 1);
    // The return value is the mask of held buttons and does not depend on the position outputs,
    // which may be null.
    EXPECT_EQ(mouse_get_pos(nullptr, nullptr), MOUSE_MIDDLE_BUTTON);
}

TEST_F(MouseTest, DeltasFollowThePointer)
{
    pointer_to(320, 240);
    // The first evaluation sets the point to measure from; the next gives 330 - 320 = 10 and 235 -
    // 240 = -5.
    mouse_eval_deltas();
    pointer_to(330, 235);
    mouse_eval_deltas();
    int dx = 0, dy = 0, dz = 9;
    mouse_get_delta(&dx, &dy, &dz);
    EXPECT_EQ(dx, 10);
    EXPECT_EQ(dy, -5);
    EXPECT_EQ(dz, 0);
    // Each evaluation replaces the deltas instead of adding to them, so one without motion gives
    // zero.
    mouse_eval_deltas();
    mouse_get_delta(&dx, &dy, nullptr);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    // Not captured: the pointer stays where it went.
    int px, py;
    sdl_pointer(&px, &py);
    EXPECT_EQ(px, 330);
}

TEST_F(MouseTest, CapturedHiddenPointerIsHeldAtTheCentre)
{
    mouse_capture = 1;
    mouse_hidden = 1;
    pointer_to(320, 240);
    // Starts at 320, 240, the centre of the 640 x 480 screen, so the pull back to the centre adds
    // no motion of its own.
    mouse_eval_deltas();
    pointer_to(330, 240);
    mouse_eval_deltas();
    int dx, dy;
    mouse_get_delta(&dx, &dy);
    EXPECT_EQ(dx, 10);
    EXPECT_EQ(dy, 0);
    int px, py;
    sdl_pointer(&px, &py);
    EXPECT_EQ(px, 320);
    EXPECT_EQ(py, 240);
    // The module's own warp from 330 back to 320 must not count as motion, or this would read -10.
    mouse_eval_deltas();
    mouse_get_delta(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);

    // Capture without hiding does not hold the pointer.
    mouse_hidden = 0;
    pointer_to(300, 200);
    mouse_eval_deltas();
    sdl_pointer(&px, &py);
    EXPECT_EQ(px, 300);
}

TEST_F(MouseTest, FlushKeepsReleaseCounts)
{
    mouse_record_button(MOUSE_LEFT_BUTTON, 1);
    mouse_record_button(MOUSE_LEFT_BUTTON, 0);
    mouse_record_button(MOUSE_RIGHT_BUTTON, 1);
    pointer_to(100, 100);
    mouse_eval_deltas();
    pointer_to(150, 100);
    mouse_flush();
    int dx = 1, dy = 1;
    mouse_get_delta(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    // The right button was not released, yet the flush forgets that it is held.
    EXPECT_FALSE(mouse_down(MOUSE_RIGHT_BUTTON));
    EXPECT_EQ(mouse_down_count(MOUSE_LEFT_BUTTON), 0);
    EXPECT_EQ(mouse_down_count(MOUSE_RIGHT_BUTTON), 0);
    EXPECT_EQ(mouse_up_count(MOUSE_LEFT_BUTTON), 1);
    // The flush took the motion: the next evaluation starts from 150.
    mouse_eval_deltas();
    mouse_get_delta(&dx, &dy);
    EXPECT_EQ(dx, 0);
}

TEST_F(MouseTest, SetPositionWarpsUnlessAlreadyThere)
{
    pointer_to(100, 100);
    // Null outputs still refresh the stored position, which the next mouse_set_pos is compared
    // with.
    mouse_get_pos(nullptr, nullptr);  // stored position 100, 100
    pointer_to(200, 200);             // moved since, unseen by the module
    // The request equals the stored position, so nothing is warped even though SDL's pointer is at
    // 200, 200.
    mouse_set_pos(100, 100);
    int px, py;
    sdl_pointer(&px, &py);
    EXPECT_EQ(px, 200);
    EXPECT_EQ(py, 200);
    mouse_set_pos(150, 160);
    sdl_pointer(&px, &py);
    EXPECT_EQ(px, 150);
    EXPECT_EQ(py, 160);
}

TEST_F(MouseTest, InactiveApplicationIsNotWarped)
{
    ASSERT_TRUE(os_app_active());
    os_set_focus_handlers([] {}, [] {});
    // The focus loss is only queued here; os_poll has to take it in before the application counts
    // as inactive.
    testutil::push_active(0, SDL_APPINPUTFOCUS);
    os_poll();
    ASSERT_FALSE(os_app_active());
    pointer_to(10, 10);
    mouse_set_pos(300, 300);
    mouse_capture = 1;
    mouse_hidden = 1;
    // Captured and hidden, an active application would have its pointer pulled to 320, 240 here.
    mouse_eval_deltas();
    pointer_to(50, 50);
    mouse_eval_deltas();
    int px, py;
    sdl_pointer(&px, &py);
    EXPECT_EQ(px, 50);
    EXPECT_EQ(py, 50);
    // The active state outlives the fixture, so focus is given back for later tests that expect
    // warps.
    testutil::push_active(1, SDL_APPINPUTFOCUS);
    os_poll();
    os_set_focus_handlers(nullptr, nullptr);
    EXPECT_TRUE(os_app_active());
}

TEST_F(MouseTest, HiddenCountDecidesVisibility)
{
    EXPECT_TRUE(mouse_is_visible());
    // mouse_hidden is a count, not a switch: two hides need two shows.
    mouse_hidden++;
    mouse_hidden++;
    EXPECT_FALSE(mouse_is_visible());
    mouse_hidden--;
    EXPECT_FALSE(mouse_is_visible());
    mouse_hidden--;
    EXPECT_TRUE(mouse_is_visible());
}

TEST(MouseBaseRes, PositionInTheInterfaceBaseResolution)
{
    testutil::DummyVideo video(1280, 1024);
    // Checked before gr_screen is touched, because a failed ASSERT leaves the test at once and
    // would skip the restore at the end.
    ASSERT_TRUE(video.ok()) << SDL_GetError();
    screen_info saved = gr_screen;
    gr_screen.max_w = 1280;
    gr_screen.max_h = 1024;
    gr_screen.rendering_to_texture = -1;
    mouse_close();
    mouse_init();

    struct {
        int base_res;
        int px, py;
        // Expected results, rounded down: 1278 * 1024 / 1280 = 1022.4 gives 1022, and 1000 * 480 /
        // 1024 = 468.75 gives 468. The third row is first held to 1279, 1023 and then scales to
        // 1023, 767.
        int x, y;
    } cases[] = {
        {1, 1278, 1000, 1022, 750},  // x 1024 / 1280, y 768 / 1024, truncated
        {0, 1278, 1000, 639, 468},
        {1, 1500, 1100, 1023, 767},  // clamped to the screen first
        {-1, 1278, 1000, 1278, 1000},  // no scaling
    };
    for (const auto &c : cases) {
        gr_screen.rendering_base_res = c.base_res;
        SDL_WarpMouse((Uint16)c.px, (Uint16)c.py);
        int x = -1, y = -1;
        mouse_record_button(MOUSE_LEFT_BUTTON, 1);
        EXPECT_EQ(mouse_get_pos_base_res(&x, &y), MOUSE_LEFT_BUTTON);
        EXPECT_EQ(x, c.x) << c.base_res;
        EXPECT_EQ(y, c.y) << c.base_res;
    }
    // The stored screen position stays in screen pixels.
    int sx, sy;
    mouse_get_pos(&sx, &sy);
    EXPECT_EQ(sx, 1278);
    mouse_get_pos_base_res(nullptr, nullptr);

    mouse_close();
    gr_screen = saved;
}
