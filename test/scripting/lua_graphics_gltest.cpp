// The Graphics library on the real OpenGL renderer under a virtual display:
// render-target textures made, drawn into and drawn on the screen, and the
// filled and outlined rectangles, checked in the pixels read back.

#include "scripting/lua.h"
#include "scripting/lua_test_util.h"

#include "../bmpman/bm_test_util.h"
#include "bmpman/bmpman.h"
#include "graphics/2d.h"
#include "support/gl_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using luatest::State;

namespace {

class LuaGraphicsGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree_.start();
        saved_inited_ = gr_inited;
        gltest::start_window(320, 240);
        bm_init();
        gr_inited = 1;
    }
    void TearDown() override
    {
        gr_inited = saved_inited_;
        gltest::stop_window();
    }

    gltest::rgb at(const std::vector<gltest::rgb> &pixels, int x, int y) const
    {
        return gltest::pixel_at(pixels, 320, x, y);
    }

    bmtest::GameTree tree_;
    State s;
    int saved_inited_ = 0;
};

}  // namespace

TEST_F(LuaGraphicsGl, RenderTargetTexturesAreDrawnIntoAndShown)
{
    s.run("tex = gr.createTexture(64, 32, 'Static')");
    ASSERT_EQ(s.eval("tex ~= nil"), "true");
    EXPECT_EQ(s.eval("gr.setTarget(tex)"), "1");
    // The surface is the texture now.
    EXPECT_EQ(s.eval("gr.getScreenWidth(), gr.getScreenHeight()"), "64,32");
    s.run("gr.clearScreen(0, 200, 0)");
    EXPECT_EQ(s.eval("gr.setTarget()"), "1");
    EXPECT_EQ(s.eval("gr.getScreenWidth(), gr.getScreenHeight()"), "320,240");

    s.run("gr.clearScreen()");
    EXPECT_EQ(s.eval("gr.drawImage(tex, 100, 50)"), "true");
    const std::vector<gltest::rgb> pixels = gltest::read_back_buffer();
    EXPECT_TRUE(gltest::near(at(pixels, 130, 60), {0, 200, 0}, 8));
    EXPECT_TRUE(gltest::near(at(pixels, 163, 81), {0, 200, 0}, 8));
    EXPECT_TRUE(gltest::near(at(pixels, 99, 60), {0, 0, 0}));
    EXPECT_TRUE(gltest::near(at(pixels, 130, 83), {0, 0, 0}));
}

TEST_F(LuaGraphicsGl, FilledAndOutlinedRectangles)
{
    s.run("gr.clearScreen() gr.setColor(255, 0, 0) gr.drawRectangle(20, 20, 60, 50) "
          "gr.setColor(0, 0, 255) gr.drawRectangle(100, 20, 140, 50, false)");
    const std::vector<gltest::rgb> pixels = gltest::read_back_buffer();
    EXPECT_TRUE(gltest::near(at(pixels, 40, 35), {255, 0, 0}, 8));
    EXPECT_TRUE(gltest::near(at(pixels, 70, 35), {0, 0, 0}));
    // The outline: edges drawn, the inside left clear.
    // A line may land a pixel to either side of its coordinate.
    auto blue_near = [&](int x, int y, bool vertical) {
        for (int d = -1; d <= 1; d++) {
            if (gltest::near(vertical ? at(pixels, x + d, y) : at(pixels, x, y + d), {0, 0, 255}, 8)) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(blue_near(120, 20, false));
    EXPECT_TRUE(blue_near(120, 50, false));
    EXPECT_TRUE(blue_near(100, 35, true));
    EXPECT_TRUE(blue_near(140, 35, true));
    EXPECT_TRUE(gltest::near(at(pixels, 120, 35), {0, 0, 0}));
}
