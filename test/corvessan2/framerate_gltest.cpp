// The frame-rate meter on the real OpenGL renderer with the bundled font:
// with "-fps" each frame's call draws "FPS: ..." in the HUD's light green at
// the left of the screen, near (20, 100); without it nothing is drawn and the
// meter still counts.

#include "bmpman/bm_test_util.h"
#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "support/gl_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The texts the frames hand to the renderer, watched on their way to the
// real text slot.
void (*Real_gf_string)(int x, int y, const char *text, bool resize) = nullptr;
std::vector<std::string> Drawn_texts;

void watch_string(int x, int y, const char *text, bool resize)
{
    Drawn_texts.push_back(text ? text : "");
    Real_gf_string(x, y, text, resize);
}

class FrameRateMeterScreen : public ::testing::Test {
protected:
    bmtest::GameTree tree;
    const int w = 640, h = 480;

    void SetUp() override
    {
        tree.copy_built({"fonts"});
        tree.start();
        gltest::start_window(w, h, 0);
        bm_init();
        font_init();
        gr_set_font(0);
        hud_config_defaults();
        hud_colors_init();
        game_frame_count = 0;
        Cmdline_fps = 0;
        Real_gf_string = gr_screen.gf_string;
        gr_screen.gf_string = watch_string;
        Drawn_texts.clear();
    }
    void TearDown() override
    {
        gr_screen.gf_string = Real_gf_string;
        Cmdline_fps = 0;
        font_close();
        gltest::stop_window();
    }
    // One frame of 50 ms steps: the screen cleared, then the meter.
    std::vector<gltest::rgb> frame()
    {
        return gltest::draw_on_black([]() {
            flRealframetime = 0.05f;
            game_frame_rate_meter();
        });
    }
    // Lit pixels inside the rectangle, and how many of them are green over
    // red and blue.
    struct Lit {
        int all = 0, green = 0;
    };
    Lit lit(const std::vector<gltest::rgb> &pixels, int x0, int y0, int x1, int y1) const
    {
        Lit n;
        n.all = gltest::lit_in(pixels, w, x0, y0, x1 - x0, y1 - y0, 60);
        n.green = gltest::count_in(pixels, w, x0, y0, x1 - x0, y1 - y0, [](const gltest::rgb &p) {
            return gltest::brightness(p) > 60 && p.g > p.r && p.g > p.b;
        });
        return n;
    }
};

TEST_F(FrameRateMeterScreen, TheFpsOptionDrawsTheRateInGreenAtTheLeftAndNothingWithoutIt)
{
    struct Case {
        int option;
        bool drawn;
    };
    const Case cases[] = {{0, false}, {1, true}, {0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE("-fps " + std::to_string(c.option));
        Cmdline_fps = c.option;
        // Enough frames to fill the meter's ring: the text is a steady 20.
        // The meter counts hidden frames too: after the first case's, the
        // first shown frame already gives the steady rate.
        std::vector<gltest::rgb> pixels;
        Drawn_texts.clear();
        for (int i = 0; i < 20; i++) {
            pixels = frame();
        }
        ASSERT_EQ(pixels.size(), (size_t)(w * h));
        if (c.drawn) {
            ASSERT_EQ(Drawn_texts.size(), 20u);
            EXPECT_EQ(Drawn_texts.front(), "FPS: 20.0");
            EXPECT_EQ(Drawn_texts.back(), "FPS: 20.0");
        } else {
            EXPECT_TRUE(Drawn_texts.empty());
        }

        const Lit text = lit(pixels, 15, 95, 140, 115);
        if (c.drawn) {
            EXPECT_GT(text.all, 30);
            EXPECT_GT(text.green, text.all * 9 / 10);
        } else {
            EXPECT_EQ(text.all, 0);
        }
        // Nothing anywhere else.
        EXPECT_EQ(lit(pixels, 0, 0, w, 90).all, 0);
        EXPECT_EQ(lit(pixels, 0, 120, w, h).all, 0);
        EXPECT_EQ(lit(pixels, 150, 90, w, 120).all, 0);
    }
    // Shown again, the rate is the steady one the hidden frames kept.
    Cmdline_fps = 1;
    Drawn_texts.clear();
    frame();
    ASSERT_EQ(Drawn_texts.size(), 1u);
    EXPECT_EQ(Drawn_texts[0], "FPS: 20.0");
}

}  // namespace
