/*
 * Pushes synthetic SDL events, runs os_poll and checks what reaches the focus handlers, the key
 * queue and the mouse counters. Home folder lookup, the window caption, the recursive lock and
 * sleeping are checked beside it. The pump tests share process-wide state, so their fixture
 * restarts the key and mouse modules before each test and makes the application active again
 * afterwards. A pushed event has no effect on these modules until the pump runs, through os_poll
 * or the first os_init.
 */
#include "osapi/osapi.h"

#include <gtest/gtest.h>
#include <string>

#include "graphics/2d.h"
#include "graphics/2d_internal.h"
#include "io/key.h"
#include "io/mouse.h"
#include "support/sdl_input.h"
#include "support/test_util.h"

namespace {

int Focus_losses = 0;
int Focus_gains = 0;
// -1 is neither active nor inactive, so it shows that the loss handler has not run.
int Active_seen_at_loss = -1;

void count_loss()
{
    Focus_losses++;
    Active_seen_at_loss = os_app_active();
}

void count_gain()
{
    Focus_gains++;
}

class PumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(video_.ok()) << SDL_GetError();
        Focus_losses = 0;
        Focus_gains = 0;
        Active_seen_at_loss = -1;
        os_set_focus_handlers(count_loss, count_gain);
        key_close();
        key_init();
        mouse_close();
        mouse_init();
    }
    void TearDown() override
    {
        // Leave the application active for the next test.
        testutil::push_active(1, SDL_APPINPUTFOCUS);
        // An application left inactive would fail the first check of the focus test. The handlers
        // are still installed here, so this poll may count a gain; SetUp clears the counters
        // again.
        os_poll();
        os_set_focus_handlers(nullptr, nullptr);
        key_close();
        mouse_close();
    }

    testutil::DummyVideo video_;
};

}  // namespace

TEST(OsHome, FollowsTheEnvironment)
{
    {
        testutil::ScopedHome home;
        ASSERT_NE(os_home_dir(), nullptr);
        EXPECT_EQ(std::string(os_home_dir()), home.path());
    }
    // Copied into a string because unsetenv may invalidate the pointer that getenv returned.
    std::string saved = getenv("HOME") ? getenv("HOME") : "";
    unsetenv("HOME");
    EXPECT_EQ(os_home_dir(), nullptr);
    if (!saved.empty()) {
        setenv("HOME", saved.c_str(), 1);
    }
}

TEST_F(PumpTest, FocusChangesPauseAndResumeOnlyOnAChange)
{
    ASSERT_TRUE(os_app_active());
    testutil::push_active(0, SDL_APPINPUTFOCUS);
    // Two losses in one poll call the handler once, since the second changes nothing.
    testutil::push_active(0, SDL_APPINPUTFOCUS);
    os_poll();
    EXPECT_EQ(Focus_losses, 1);
    EXPECT_EQ(Active_seen_at_loss, 1);  // the handler sees the old value
    EXPECT_FALSE(os_app_active());
    EXPECT_EQ(gr_last_activate, 0);

    // Pointer-only focus changes are ignored.
    testutil::push_active(1, SDL_APPMOUSEFOCUS);
    os_poll();
    EXPECT_FALSE(os_app_active());
    EXPECT_EQ(Focus_gains, 0);

    // Only the second event carries the input focus bit, here combined with the pointer bit, so
    // the state must be tested as a mask and not compared for equality.
    testutil::push_active(1, SDL_APPACTIVE);
    testutil::push_active(1, SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS);
    os_poll();
    EXPECT_EQ(Focus_gains, 1);
    EXPECT_TRUE(os_app_active());
    EXPECT_EQ(gr_last_activate, 1);
    EXPECT_EQ(Focus_losses, 1);
}

TEST_F(PumpTest, KeysArriveAsKeyCodesWithModifiers)
{
    testutil::push_key(SDLK_a, true);
    testutil::push_key(SDLK_a, false);
    testutil::push_key(SDLK_RSHIFT, true);
    testutil::push_key(SDLK_LCTRL, true);
    testutil::push_key(SDLK_F12, true);
    testutil::push_key(SDLK_F12, false);
    testutil::push_key(SDLK_LCTRL, false);
    testutil::push_key(SDLK_RSHIFT, false);
    testutil::push_key(SDLK_UP, true);
    os_poll();
    // Nine events give five codes: releases update the state but are not queued. A modifier's own
    // press already carries its bit, and KEY_UP is bare because both modifiers were released
    // before it.
    EXPECT_EQ(key_get_next(), KEY_A);
    EXPECT_EQ(key_get_next(), KEY_RSHIFT | KEY_SHIFTED_BIT);
    EXPECT_EQ(key_get_next(), KEY_LCTRL | KEY_SHIFTED_BIT | KEY_CTRLED_BIT);
    EXPECT_EQ(key_get_next(), KEY_F12 | KEY_SHIFTED_BIT | KEY_CTRLED_BIT);
    EXPECT_EQ(key_get_next(), KEY_UP);
    EXPECT_EQ(key_get_next(), 0);
    EXPECT_EQ(key_down_state[KEY_UP], 1);
    EXPECT_EQ(key_down_state[KEY_RSHIFT], 0);
}

TEST_F(PumpTest, KeysWithoutACodeProduceNothing)
{
    testutil::push_key(SDLK_POWER, true);
    testutil::push_key(SDLK_MENU, true);
    testutil::push_key(SDLK_EURO, true);
    testutil::push_key(SDLK_UNKNOWN, true);
    os_poll();
    EXPECT_FALSE(key_pending());
}

TEST_F(PumpTest, MouseButtonsBecomeFlags)
{
    struct {
        int sdl_button;
        int flag;
    } cases[] = {
        {SDL_BUTTON_LEFT, MOUSE_LEFT_BUTTON},
        {SDL_BUTTON_RIGHT, MOUSE_RIGHT_BUTTON},
        {SDL_BUTTON_MIDDLE, MOUSE_MIDDLE_BUTTON},
        {SDL_BUTTON_WHEELUP, 0},
        {SDL_BUTTON_WHEELDOWN, 0},
        {6, 0},
    };
    // Reading a count resets it: each real button gives 1 here and 0 in the loop at the end. A
    // count left over there would come from the wheel or button 6, which must add nothing.
    for (const auto &c : cases) {
        testutil::push_mouse_button(c.sdl_button, true);
        os_poll();
        int flags = mouse_get_pos(nullptr, nullptr);
        EXPECT_EQ(flags, c.flag) << c.sdl_button;
        testutil::push_mouse_button(c.sdl_button, false);
        os_poll();
        EXPECT_EQ(mouse_get_pos(nullptr, nullptr), 0);
        if (c.flag) {
            EXPECT_EQ(mouse_down_count(c.flag), 1);
            EXPECT_EQ(mouse_up_count(c.flag), 1);
        }
    }
    for (int flag : {MOUSE_LEFT_BUTTON, MOUSE_RIGHT_BUTTON, MOUSE_MIDDLE_BUTTON}) {
        EXPECT_EQ(mouse_down_count(flag), 0) << "wheel counted as " << flag;
    }
}

TEST_F(PumpTest, QuitRequestDoesNotEndTheProgram)
{
    testutil::push_quit();
    testutil::push_key(SDLK_ESCAPE, true);
    // The key pushed behind the quit request still arrives, so the pump goes on past it.
    os_poll();
    EXPECT_EQ(key_get_next(), KEY_ESC);
    // The queue is drained: nothing is left for SDL to deliver.
    SDL_Event event;
    EXPECT_EQ(SDL_PollEvent(&event), 0);
}

TEST_F(PumpTest, PumpDrainsAFullSdlQueue)
{
    // SDL 1.2 queues at most 127 events; all of them reach the modules.
    int pushed = 0;
    // Even numbers press and odd ones release, until SDL refuses the push. With 127 queued that
    // makes (127 + 1) / 2 = 64 presses and 127 / 2 = 63 releases.
    while (pushed < 200 && testutil::push_mouse_button(SDL_BUTTON_LEFT, pushed % 2 == 0) == 0) {
        pushed++;
    }
    EXPECT_GE(pushed, 100);
    os_poll();
    EXPECT_EQ(mouse_down_count(MOUSE_LEFT_BUTTON), (pushed + 1) / 2);
    EXPECT_EQ(mouse_up_count(MOUSE_LEFT_BUTTON), pushed / 2);
}

TEST_F(PumpTest, InitRunsThePumpOnce)
{
    testutil::push_key(SDLK_TAB, true);
    os_init("Corvessan2Class", "MRVZorevoze");
    EXPECT_EQ(key_get_next(), KEY_TAB);
    os_init("again", "ignored");  // a second call does nothing
    os_mutex_lock();
    os_mutex_lock();  // the holder may take it again
    os_mutex_unlock();
    os_mutex_unlock();
}

TEST_F(PumpTest, TitleBecomesTheCaption)
{
    os_set_title("Merovane: Zorevoze");
    char *caption = nullptr;
    char *icon = nullptr;
    SDL_WM_GetCaption(&caption, &icon);
    ASSERT_NE(caption, nullptr);
    EXPECT_STREQ(caption, "Merovane: Zorevoze");

    std::string long_title(300, 'x');
    // The 300 characters are cut to 127, and a null title leaves the caption as it was.
    os_set_title(long_title.c_str());
    SDL_WM_GetCaption(&caption, &icon);
    EXPECT_EQ(std::string(caption), std::string(127, 'x'));
    os_set_title(nullptr);
    SDL_WM_GetCaption(&caption, &icon);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(std::string(caption), std::string(127, 'x'));
}

TEST(OsSleep, WaitsAtLeastTheTimeWithoutHoldingTheProcessor)
{
    Uint32 start = SDL_GetTicks();
    // For a wait of 300 ms the processor time must stay below 75 ms.
    const testutil::WaitCost cost = testutil::measure_wait([] { os_sleep(300); });
    EXPECT_GE(SDL_GetTicks() - start, 300u);
    // A spin would use about 300 ms of processor time.
    EXPECT_LT(cost.cpu_ms, cost.wall_ms / 4);

    start = SDL_GetTicks();
    // Taken as unsigned, -5 would become a wait of weeks.
    os_sleep(-5);  // nothing to wait for
    EXPECT_LT(SDL_GetTicks() - start, 5u);
}
