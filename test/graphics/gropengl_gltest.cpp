#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "graphics/gropengl.h"
#include "graphics/gropenglextension.h"
#include "support/gl_test_util.h"
#include "support/test_util.h"

#include <gtest/gtest.h>
#include <SDL.h>

TEST(OpenGLStartup, OpensAWindowAndFillsTheTable)
{
    testutil::ScopedHome home;
    gltest::start_window(640, 480);
    EXPECT_EQ(opengl_initialised, 1);
    EXPECT_EQ(windowed, 1);
    for (int n = 0; n < GR_NUM_SLOTS; n++) {
        const bool never_filled = (n == 25 || n == 28 || n == 29 || n == 67 || n == 68);
        EXPECT_EQ(gr_slot_is_filled(&gr_screen, n), never_filled ? 0 : 1) << "slot " << n;
    }
    gr_screen.gf_set_clear_color(0, 0, 255);
    gr_screen.gf_clear();
    gr_screen.gf_flip();
    gr_screen.gf_screenshot("shot0");
    SDL_Delay(200);
    gr_screen.gf_screenshot("shot");
    gltest::tga_image img = gltest::read_tga(home.file("Library/MRV Zorevoze/screenshots/shot.tga"));
    ASSERT_TRUE(img.ok);
    EXPECT_TRUE(gltest::near(img.at(10, 10), {0, 0, 255})) << img.at(10,10).r << " " << img.at(10,10).g << " " << img.at(10,10).b;
    auto back = gltest::read_back_buffer();
    printf("back %d %d %d\n", back[10].r, back[10].g, back[10].b);
    gltest::stop_window();
}
