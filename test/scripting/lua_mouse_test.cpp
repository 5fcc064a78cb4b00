// The Mouse library from script text, with input injected into SDL's queue
// and read by the OS layer's event pump: the position in the base
// resolution, button masks, the cursor image with its lock, hiding.

#include "scripting/lua.h"
#include "scripting/lua_test_util.h"

#include "../bmpman/bm_test_util.h"
#include "bmpman/bmpman.h"
#include "graphics/2d.h"
#include "graphics/2d_internal.h"
#include "io/mouse.h"
#include "osapi/osapi.h"
#include "support/recording_renderer.h"
#include "support/sdl_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using luatest::State;

namespace {

// SDL's dummy video at 1280 x 960 under a 640 x 480 interface: the base
// resolution is half the screen's.
class LuaMouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(video_.ok()) << SDL_GetError();
        std::filesystem::create_directories(tree_.file("data/interface"));
        for (const char *name : {"arrow", "hand"}) {
            bmtest::run_convert({"-size", "16x16", "xc:red", "-fill", "blue", "-draw", "rectangle 0,0 3,3",
                                 "+dither", "-colors", "8", "-type", "Palette",
                                 "PCX:" + tree_.file(std::string("data/interface/") + name + ".pcx")});
        }
        tree_.start();
        saved_screen_ = gr_screen;
        saved_inited_ = gr_inited;
        saved_cursor_ = gr_cursor;
        gr_init_screen(GR_640, GR_STUB, 1280, 960);
        recording_renderer::install();
        bm_init();
        gr_inited = 1;
        gr_cursor = -1;
        gr_cursor_locked = 0;
        mouse_close();
        mouse_init();
        mouse_hidden = 0;
        os_poll();
        mouse_flush();
    }
    void TearDown() override
    {
        mouse_close();
        mouse_hidden = 0;
        gr_cursor = saved_cursor_;
        gr_cursor_locked = 0;
        gr_inited = saved_inited_;
        gr_screen = saved_screen_;
    }

    // A press or release of an SDL button, read by the event pump.
    void button(int sdl_button, bool down)
    {
        ASSERT_EQ(testutil::push_mouse_button(sdl_button, down), 0);
        os_poll();
    }

    // The file of the cursor image ("" for none).
    std::string cursor_name()
    {
        char name[64] = "";
        bm_get_filename(gr_cursor, name);
        return name;
    }

    testutil::DummyVideo video_{1280, 960};
    bmtest::GameTree tree_;
    State s;
    screen_info saved_screen_;
    int saved_inited_ = 0;
    int saved_cursor_ = -1;
};

}  // namespace

TEST_F(LuaMouse, PositionInTheBaseResolution)
{
    SDL_WarpMouse(200, 100);
    os_poll();
    EXPECT_EQ(s.eval("ms.getX(), ms.getY()"), "100,50");
    SDL_WarpMouse(1279, 959);
    os_poll();
    EXPECT_EQ(s.eval("ms.getX(), ms.getY()"), "639,479");
}

TEST_F(LuaMouse, ButtonMasks)
{
    const struct {
        const char *expression;
        const char *left_held;    // while only the left button is held
        const char *middle_held;  // while only the middle button is held
    } cases[] = {
        {"ms.isButtonDown('Left')", "true", "false"},
        {"ms.isButtonDown('left')", "true", "false"},
        {"ms.isButtonDown('Right')", "false", "false"},
        {"ms.isButtonDown('Left', 'Right')", "true", "false"},
        {"ms.isButtonDown('Right', 'RIGHT', 'Left')", "true", "false"},
        {"ms.isButtonDown('Middle')", "false", "true"},
        // A mask outside 1 to 4 is refused by the mouse module.
        {"ms.isButtonDown('Middle', 'Left')", "false", "false"},
        {"ms.isButtonDown('Wheel')", "false", "false"},
    };
    button(SDL_BUTTON_LEFT, true);
    for (const auto &c : cases) {
        EXPECT_EQ(s.eval(c.expression), c.left_held) << c.expression;
    }
    button(SDL_BUTTON_LEFT, false);
    button(SDL_BUTTON_MIDDLE, true);
    for (const auto &c : cases) {
        EXPECT_EQ(s.eval(c.expression), c.middle_held) << c.expression;
    }
    button(SDL_BUTTON_MIDDLE, false);
    EXPECT_EQ(s.eval("ms.isButtonDown('Left', 'Right')"), "false");
}

TEST_F(LuaMouse, CursorImageWithLockAndUnlock)
{
    EXPECT_EQ(s.eval("ms.setCursorImage('arrow', 'Lock')"), "");
    EXPECT_EQ(cursor_name(), "arrow.pcx");
    EXPECT_EQ(gr_cursor_locked, 1);
    // Locked: a plain call changes no image and releases the lock.
    s.run("ms.setCursorImage('hand')");
    EXPECT_EQ(cursor_name(), "arrow.pcx");
    EXPECT_EQ(gr_cursor_locked, 0);
    s.run("ms.setCursorImage('hand')");
    EXPECT_EQ(cursor_name(), "hand.pcx");

    // Unlocked, a lock call replaces the image and locks it; unlock
    // replaces a locked image and leaves the lock as it was.
    s.run("ms.setCursorImage('arrow', 'lock')");
    EXPECT_EQ(cursor_name(), "arrow.pcx");
    EXPECT_EQ(gr_cursor_locked, 1);
    s.run("ms.setCursorImage('hand', 'UNLOCK')");
    EXPECT_EQ(cursor_name(), "hand.pcx");
    EXPECT_EQ(gr_cursor_locked, 1);
    // Locked, a lock call keeps both.
    s.run("ms.setCursorImage('arrow', 'Lock')");
    EXPECT_EQ(cursor_name(), "hand.pcx");
    EXPECT_EQ(gr_cursor_locked, 1);

    // An image that cannot be loaded leaves no cursor.
    gr_cursor_locked = 0;
    s.run("ms.setCursorImage('missing')");
    EXPECT_EQ(gr_cursor, -1);
}

TEST_F(LuaMouse, HidingThePointer)
{
    s.run("ms.setMouseHidden(true)");
    EXPECT_EQ(mouse_hidden, 1);
    EXPECT_FALSE(mouse_is_visible());
    s.run("ms.setMouseHidden(false)");
    EXPECT_EQ(mouse_hidden, 0);
    EXPECT_TRUE(mouse_is_visible());
}

TEST_F(LuaMouse, MembersDoNothingBeforeTheMouseStarts)
{
    button(SDL_BUTTON_LEFT, true);
    mouse_close();
    const char *const guarded[] = {"ms.getX()", "ms.getY()", "ms.isButtonDown('Left')",
                                   "ms.setCursorImage('arrow')", "ms.setMouseHidden(true)",
                                   // Nothing is read: a missing argument does not end it.
                                   "ms.isButtonDown()"};
    for (const char *chunk : guarded) {
        EXPECT_EQ(s.eval(chunk), "") << chunk;
    }
    EXPECT_EQ(mouse_hidden, 0);
    EXPECT_EQ(gr_cursor, -1);

    // The cursor image also waits for the renderer.
    mouse_init();
    gr_inited = 0;
    s.run("ms.setCursorImage('arrow')");
    EXPECT_EQ(gr_cursor, -1);
}
