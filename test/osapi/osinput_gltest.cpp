// End to end under a real X display: keys typed and clicks made by xdotool
// into an SDL window reach the keyboard and mouse modules through the pump.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "graphics/2d.h"
#include "io/key.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "osapi/osapi.h"
#include "support/test_util.h"

namespace {

const char *const XDOTOOL = "/usr/bin/xdotool";

class RealWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!getenv("DISPLAY")) {
            GTEST_SKIP() << "needs an X display";
        }
        if (access(XDOTOOL, X_OK) != 0) {
            GTEST_SKIP() << "needs xdotool";
        }
        // The window's place and driver are this test's: the programs later
        // tests start inherit the environment (a window of theirs at 640,480
        // would reach past the screen, out of the pointer's way).
        for (const char *name : {"SDL_VIDEODRIVER", "SDL_VIDEO_WINDOW_POS"}) {
            const char *value = getenv(name);
            saved_env_.push_back({name, value ? value : "", value != nullptr});
        }
        unsetenv("SDL_VIDEODRIVER");
        // Away from the top-left corner, where other tests' windows open.
        setenv("SDL_VIDEO_WINDOW_POS", "640,480", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();
        ASSERT_NE(SDL_SetVideoMode(320, 240, 0, SDL_SWSURFACE), nullptr) << SDL_GetError();
        saved_screen_ = gr_screen;
        gr_screen.max_w = 320;
        gr_screen.max_h = 240;

        std::ostringstream caption;
        caption << "Zorevoze input check " << getpid();
        caption_ = caption.str();
        os_set_title(caption_.c_str());
        timer_init();
        key_init();
        mouse_init();
        window_ = find_window();
        ASSERT_FALSE(window_.empty()) << "window \"" << caption_ << "\" not found";
        xdotool({"windowraise", window_});
        xdotool({"windowfocus", "--sync", window_});
        pump_for(200);
        key_flush();
        mouse_flush();
    }

    void TearDown() override
    {
        if (!caption_.empty()) {
            key_close();
            mouse_close();
            gr_screen = saved_screen_;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        for (const saved_variable &v : saved_env_) {
            if (v.set) {
                setenv(v.name.c_str(), v.value.c_str(), 1);
            } else {
                unsetenv(v.name.c_str());
            }
        }
    }

    struct saved_variable {
        std::string name;
        std::string value;
        bool set;
    };
    std::vector<saved_variable> saved_env_;

    testutil::ChildResult xdotool(const std::vector<std::string> &args)
    {
        return testutil::run_program(XDOTOOL, args, {}, "", 20);
    }

    // The top-level window carrying the caption (the first match).
    std::string find_window()
    {
        testutil::ChildResult r = xdotool({"search", "--sync", "--limit", "1", "--name", caption_});
        std::istringstream lines(r.out);
        std::string id;
        std::getline(lines, id);
        return id;
    }

    void pump_for(int ms)
    {
        Uint32 end = SDL_GetTicks() + (Uint32)ms;
        while (SDL_GetTicks() < end) {
            os_poll();
            SDL_Delay(5);
        }
    }

    // Pumps until a key is queued or the time runs out; 0 when none came.
    int wait_key(int timeout_ms)
    {
        Uint32 end = SDL_GetTicks() + (Uint32)timeout_ms;
        while (SDL_GetTicks() < end) {
            os_poll();
            int code = key_get_next();
            if (code) {
                return code;
            }
            SDL_Delay(5);
        }
        return 0;
    }

    std::string caption_;
    std::string window_;
    screen_info saved_screen_;
};

}  // namespace

TEST_F(RealWindowTest, TypedKeysArriveWithModifiers)
{
    testutil::ChildResult r = xdotool({"key", "a"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(wait_key(3000), KEY_A);

    r = xdotool({"key", "shift+b"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(wait_key(3000), KEY_LSHIFT | KEY_SHIFTED_BIT);
    int code = wait_key(3000);
    EXPECT_EQ(code, KEY_B | KEY_SHIFTED_BIT);
    EXPECT_EQ(key_to_ascii(code), 'B');

    r = xdotool({"key", "Escape", "F7", "Up"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(wait_key(3000), KEY_ESC);
    EXPECT_EQ(wait_key(3000), KEY_F7);
    EXPECT_EQ(wait_key(3000), KEY_UP);
    pump_for(100);
    EXPECT_EQ(key_down_state[KEY_UP], 0);  // released again
    EXPECT_EQ(key_get_next(), 0);
}

TEST_F(RealWindowTest, ClicksArriveAsButtonFlagsAtThePointer)
{
    testutil::ChildResult r = xdotool({"mousemove", "--window", window_, "--sync", "50", "60"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    r = xdotool({"click", "3"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    Uint32 end = SDL_GetTicks() + 3000;
    while (SDL_GetTicks() < end && mouse_up_count(MOUSE_RIGHT_BUTTON) == 0) {
        os_poll();
        SDL_Delay(5);
    }
    EXPECT_EQ(mouse_down_count(MOUSE_RIGHT_BUTTON), 1);
    EXPECT_EQ(mouse_down_count(MOUSE_LEFT_BUTTON), 0);
    EXPECT_FALSE(mouse_down(MOUSE_RIGHT_BUTTON));
    int x = -1, y = -1;
    mouse_get_pos(&x, &y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 60);
}
