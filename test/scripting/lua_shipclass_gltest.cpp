// renderTechModel under the real OpenGL renderer: a script draws our
// fighter's class into a rectangle of the screen, and the picture shows the
// lit model inside that rectangle and nothing outside it; an empty
// rectangle draws nothing at all.

#include "scripting/lua.h"

#include "bmpman/bmpman.h"
#include "dataset/bundled_data.h"
#include "graphics/2d.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "support/gl_test_util.h"
#include "support/test_world.h"
#include "lua_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const int W = 640, H = 480;

struct Rect {
    int x1, y1, x2, y2;
};

bool lit(const gltest::rgb &p)
{
    return p.r + p.g + p.b > 30;
}

// Lit pixels inside and outside the rectangle (edges included).
void count_lit(const std::vector<gltest::rgb> &pixels, const Rect &r, int *inside, int *outside)
{
    *inside = *outside = 0;
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            if (!lit(pixels[(size_t)y * W + x])) {
                continue;
            }
            const bool in = x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
            (in ? *inside : *outside) += 1;
        }
    }
}

// The screen cleared to black, then the script's drawing, read back before
// the flip.
std::vector<gltest::rgb> draw(luatest::State &lua, const std::string &chunk, std::string *result)
{
    gr_screen.gf_set_clear_color(0, 0, 0);
    gr_screen.gf_clear();
    gr_screen.gf_zbuffer_clear(true);
    *result = lua.eval(chunk);
    std::vector<gltest::rgb> pixels = gltest::read_back_buffer();
    gr_screen.gf_flip();
    return pixels;
}

}  // namespace

TEST(ShipClassTechModel, OurFighterIsDrawnInsideItsRectangleOnly)
{
    dataset::with_files([] {
        gltest::start_window(W, H, 0, 32);
        bm_init();
        ASSERT_TRUE(testworld::read_class_tables());
        luatest::State lua;

        const Rect placed = {360, 200, 600, 420};
        std::string result;
        std::vector<gltest::rgb> pixels =
            draw(lua, "tb.getShipClass('Kestrel'):renderTechModel(360, 200, 600, 420)", &result);
        EXPECT_EQ(result, "true");
        ASSERT_EQ(pixels.size(), (size_t)W * H);
        int inside = 0, outside = 0;
        count_lit(pixels, placed, &inside, &outside);
        const int area = (placed.x2 - placed.x1 + 1) * (placed.y2 - placed.y1 + 1);
        EXPECT_GT(inside, area / 50) << "the model fills part of its rectangle";
        EXPECT_EQ(outside, 0) << "nothing is drawn outside the rectangle";
        // The model sits about the rectangle's middle.
        long sum_x = 0, sum_y = 0;
        for (int y = 0; y < H; y++) {
            for (int x = 0; x < W; x++) {
                if (lit(pixels[(size_t)y * W + x])) {
                    sum_x += x;
                    sum_y += y;
                }
            }
        }
        if (inside > 0) {
            EXPECT_NEAR((double)sum_x / inside, (placed.x1 + placed.x2) / 2.0, 40.0);
            EXPECT_NEAR((double)sum_y / inside, (placed.y1 + placed.y2) / 2.0, 40.0);
        }
        EXPECT_EQ(r3d_frame_depth(), 0);

        // A rectangle whose right edge lies before its left draws nothing.
        pixels = draw(lua, "tb.getShipClass('Kestrel'):renderTechModel(360, 200, 359, 420)", &result);
        EXPECT_EQ(result, "false");
        count_lit(pixels, placed, &inside, &outside);
        EXPECT_EQ(inside + outside, 0);

        // The clip is whole again afterwards: 2-D drawing reaches the corner.
        EXPECT_EQ(gr_screen.clip_left, 0);
        EXPECT_EQ(gr_screen.clip_right, W - 1);
        gltest::stop_window();
    });
}
