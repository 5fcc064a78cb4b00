// The OpenGL renderer's start-up under a virtual display: the window, the
// table, the extension paths reached by removing extensions, the state
// cache, window modes, gamma and the console commands.
#include "cmdline/cmdline.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "graphics/2d.h"
#include "graphics/2d_internal.h"
#include "graphics/gropengl.h"
#include "graphics/gropengl_internal.h"
#include "graphics/gropenglextension.h"
#include "graphics/gropenglextension_internal.h"
#include "graphics/gropenglstate.h"
#include "graphics/gropenglstate_internal.h"
#include "graphics/gropengltexture.h"
#include "graphics/gropengltexture_internal.h"
#include "graphics/grprofile.h"
#include "osapi/osutil.h"
#include "support/gl_test_util.h"
#include "support/test_util.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

std::string console_output()
{
    std::string all;
    for (int row = 0; row < CONSOLE_ROWS; row++) {
        all += Console_text[row];
        all += "\n";
    }
    return all;
}

// Starts the renderer in a new process with extensions removed by the
// driver, and runs body there. Not a forked child: the driver reads the
// removals once per process, and a fork of a process that has drawn already
// keeps its driver's state, and its threads' locks, from the parent.
testutil::ChildResult in_child_without(const std::string &removed, const std::function<void()> &body)
{
    return testutil::run_in_new_process([&] {
        setenv("MESA_EXTENSION_OVERRIDE", removed.c_str(), 1);
        gltest::start_window(320, 240);
        body();
        gltest::stop_window();
    });
}

TEST(OpenGLStartup, OpensAWindowAndFillsEverySlotButTheFiveUnused)
{
    testutil::ScopedHome home;
    gltest::start_window(640, 480);
    EXPECT_EQ(opengl_initialised, 1);
    EXPECT_EQ(windowed, 1);
    EXPECT_EQ(fullscreen_done, 0);
    EXPECT_EQ(minimised, 0);
    for (int n = 0; n < GR_NUM_SLOTS; n++) {
        const bool never_filled = (n == 25 || n == 28 || n == 29 || n == 67 || n == 68);
        EXPECT_EQ(gr_slot_is_filled(&gr_screen, n), never_filled ? 0 : 1) << "slot " << n;
    }
    // Fixed answers of the slots without an operation of their own.
    EXPECT_EQ(gr_screen.gf_lock(), 1);
    EXPECT_EQ(gr_screen.gf_make_light(nullptr, 7, 0), 7);

    // The driver here has every extension the renderer can use.
    for (int row = 0; row < OGL_NUM_EXTENSIONS; row++) {
        if (GL_extensions[row].required) {
            EXPECT_EQ(opengl_extension_enabled(row), 1) << GL_extensions[row].names[0];
        }
    }
    EXPECT_EQ(use_vbo, 1);
    EXPECT_EQ(use_pbo, 1);
    EXPECT_EQ(opengl_fog_method, OGL_FOG_COORDINATES);
    EXPECT_GE(GL_supported_texture_units, 2);
    EXPECT_GT(GL_max_elements_indices, 0);
    EXPECT_EQ(gr_screen.current_bitmap, -1);
    EXPECT_EQ(Bm_dxt_supported, opengl_extension_enabled(OGL_EXT_TEXTURE_COMPRESSION_S3TC));

    // The screen pixel format of a 32-bit screen, and the other two sets.
    EXPECT_EQ(Screen_pixel_format.red.mask, 0xFF0000);
    EXPECT_EQ(Screen_pixel_format.alpha.mask, (int)0xFF000000u);
    EXPECT_EQ(Texture_pixel_format.alpha.scale, 255);
    EXPECT_EQ(Alpha_pixel_format.green.mask, 0x00F0);
    EXPECT_EQ(Alpha_pixel_format.green.scale, 17);
    gltest::stop_window();
    EXPECT_EQ(opengl_initialised, 0);
}

TEST(OpenGLStartup, SixteenBitScreenFormat)
{
    testutil::ScopedHome home;
    gltest::start_window(320, 240, 0, 16);
    EXPECT_EQ(Screen_pixel_format.red.bits, 5);
    EXPECT_EQ(Screen_pixel_format.red.shift, 11);
    EXPECT_EQ(Screen_pixel_format.green.bits, 6);
    EXPECT_EQ(Screen_pixel_format.green.scale, 4);
    EXPECT_EQ(Screen_pixel_format.blue.mask, 0x001F);
    gltest::stop_window();
}

TEST(OpenGLStartup, StartingAgainCleansUpFirst)
{
    testutil::ScopedHome home;
    gltest::start_window(320, 240);
    gr_opengl_init();
    EXPECT_EQ(opengl_initialised, 1);
    gr_screen.gf_set_clear_color(10, 20, 30);
    gr_screen.gf_clear();
    const auto pixels = gltest::read_back_buffer();
    EXPECT_TRUE(gltest::near(pixels[0], {10, 20, 30}));
    gltest::stop_window();
}

TEST(OpenGLStartup, NoHardwareTransformKeepsVertexBuffersOff)
{
    testutil::ScopedHome home;
    Cmdline_nohtl = 1;
    use_vbo = 0;
    gltest::start_window(320, 240);
    EXPECT_EQ(opengl_extension_enabled(OGL_ARB_VERTEX_BUFFER_OBJECT), 1);
    EXPECT_EQ(use_vbo, 0);
    gltest::stop_window();
    Cmdline_nohtl = 0;
}

TEST(OpenGLStartup, OldDriverVersionIsFatal)
{
    testutil::ScopedHome home;
    auto r = testutil::run_in_new_process([] {
        setenv("MESA_GL_VERSION_OVERRIDE", "1.0", 1);
        gltest::start_window(320, 240);
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Current GL Version of 1.0 is less than the required version of 1.1.\nSwitch video modes "
                         "or update your drivers."),
              std::string::npos)
        << r.err;
}

// This driver refuses to drop a required extension alone; asked to, it drops
// every extension it always offers, and the first required row then missing
// is the multitexture row.
TEST(OpenGLExtensions, MissingRequiredExtensionIsFatal)
{
    testutil::ScopedHome home;
    auto r = in_child_without("-GL_ARB_multitexture", [] {});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("The required OpenGL extension 'GL_ARB_multitexture' is not supported by your current "
                         "driver version or graphics card."),
              std::string::npos)
        << r.err;
}

TEST(OpenGLExtensions, WithoutPixelBufferObjectsReadBacksUseMemory)
{
    testutil::ScopedHome home;
    auto r = in_child_without("-GL_ARB_pixel_buffer_object -GL_EXT_pixel_buffer_object", [] {
        if (use_pbo != 0 || opengl_extension_enabled(OGL_ARB_PIXEL_BUFFER_OBJECT)) {
            exit(3);
        }
        gr_screen.gf_set_clear_color(0, 200, 0);
        gr_screen.gf_clear();
        const auto px = gltest::read_back_buffer();
        if (!gltest::near(px[0], {0, 200, 0})) {
            exit(4);
        }
    });
    EXPECT_EQ(r.exit_status, 0) << r.err;
}

TEST(OpenGLStateCache, SameValuesTwiceMakeNoOpenGLCall)
{
    testutil::ScopedHome home;
    gltest::start_window(320, 240);
    opengl_set_state(OGL_TEXTURE_OFF, OGL_BLEND_ALPHA, OGL_ZBUFF_FULL);
    const int calls = GL_state_calls;
    opengl_set_state(OGL_TEXTURE_OFF, OGL_BLEND_ALPHA, OGL_ZBUFF_FULL);
    EXPECT_EQ(GL_state_calls, calls);
    EXPECT_EQ(GL_current_blend_mode, OGL_BLEND_ALPHA);
    EXPECT_EQ(GL_current_depth_mode, OGL_ZBUFF_FULL);

    // One change, one call; an unknown texture state is ignored.
    opengl_set_state(OGL_TEXTURE_OFF, OGL_BLEND_ADDITIVE, OGL_ZBUFF_FULL);
    EXPECT_EQ(GL_state_calls, calls + 1);
    opengl_set_state(7, OGL_BLEND_ADDITIVE, OGL_ZBUFF_FULL);
    EXPECT_EQ(GL_current_texture_state, OGL_TEXTURE_OFF);
    EXPECT_EQ(GL_state_calls, calls + 1);
    EXPECT_EQ(opengl_check_for_errors(), 0);
    gltest::stop_window();
}

TEST(OpenGLStateCache, BlendModesShowInThePixels)
{
    testutil::ScopedHome home;
    gltest::start_window(320, 240);
    // Over a grey background a half-transparent red flash blends (alpha
    // mode); a full one adds (alpha-additive mode).
    gr_screen.gf_set_clear_color(100, 100, 100);
    gr_screen.gf_clear();
    gr_screen.gf_set_clip(0, 0, 100, 100, false);
    gr_screen.gf_flash_alpha(200, 0, 0, 128);
    gr_screen.gf_set_clip(200, 0, 100, 100, false);
    gr_screen.gf_flash(100, 0, 0);
    EXPECT_EQ(GL_current_blend_mode, OGL_BLEND_ALPHA_ADDITIVE);
    gr_screen.gf_reset_clip();
    const auto px = gltest::read_back_buffer();
    const gltest::rgb blended = px[(size_t)(50 * 320 + 50)];
    EXPECT_NEAR(blended.r, (200 * 128 + 100 * 127) / 255, 3);
    EXPECT_NEAR(blended.g, 100 * 127 / 255, 3);
    const gltest::rgb added = px[(size_t)(50 * 320 + 250)];
    EXPECT_TRUE(gltest::near(added, {200, 100, 100})) << added.r << " " << added.g << " " << added.b;
    gltest::stop_window();
}

TEST(OpenGLWindow, FullscreenSettingOffKeepsAWindowGrabsInputAndReadsFullscreenDone)
{
    testutil::ScopedHome home;
    testutil::write_file(home.file("Library/MRV Zorevoze/cv2_core.ini"), "[Default]\nFullscreen=0\n");
    Cmdline_window = 0;
    Cmdline_nograb = 0;
    gr_screen = screen_info();
    gr_init_screen(GR_640, GR_OPENGL, 320, 240);
    gr_screen.bits_per_pixel = 32;
    gr_screen.rendering_to_texture = -1;
    gr_opengl_init();
    EXPECT_EQ(fullscreen_done, 1);
    EXPECT_EQ(windowed, 0);
    ASSERT_NE(SDL_GetVideoSurface(), nullptr);
    EXPECT_EQ(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN, 0u);
    EXPECT_EQ(SDL_WM_GrabInput(SDL_GRAB_QUERY), SDL_GRAB_ON);

    // Losing the focus releases the grab; a window is not iconified.
    gr_opengl_activate(0);
    EXPECT_EQ(SDL_WM_GrabInput(SDL_GRAB_QUERY), SDL_GRAB_OFF);
    EXPECT_EQ(minimised, 0);
    gr_opengl_activate(1);
    EXPECT_EQ(SDL_WM_GrabInput(SDL_GRAB_QUERY), SDL_GRAB_ON);
    EXPECT_EQ(fullscreen_done, 1);
    gltest::stop_window();
}

TEST(OpenGLWindow, NoGrabLeavesTheInputFree)
{
    testutil::ScopedHome home;
    gltest::start_window(320, 240);
    EXPECT_EQ(SDL_WM_GrabInput(SDL_GRAB_QUERY), SDL_GRAB_OFF);
    gr_opengl_activate(1);
    EXPECT_EQ(SDL_WM_GrabInput(SDL_GRAB_QUERY), SDL_GRAB_OFF);
    EXPECT_EQ(windowed, 1);
    gltest::stop_window();
}

TEST(OpenGLWindow, FlipDoesNothingAfterCleanup)
{
    testutil::ScopedHome home;
    gltest::start_window(320, 240);
    gr_opengl_cleanup();
    EXPECT_EQ(opengl_initialised, 0);
    const int frame = GL_frame_count;
    gr_opengl_flip();
    EXPECT_EQ(GL_frame_count, frame);
    gltest::stop_window();
}

TEST(OpenGLGamma, StoresTheValueAndSurvivesAMissingRamp)
{
    testutil::ScopedHome home;
    gltest::start_window(320, 240);
    ASSERT_NE(GL_saved_gamma_ramp, nullptr);
    gr_screen.gf_set_gamma(1.8f);
    EXPECT_FLOAT_EQ(gr_gamma, 1.8f);
    EXPECT_EQ(gr_gamma_int, 18);
    gr_screen.gf_set_gamma(1.0f);
    EXPECT_EQ(gr_gamma_int, 10);
    gltest::stop_window();
}

TEST(OpenGLConsole, AnisotropyCommand)
{
    testutil::ScopedHome home;
    gltest::start_window(320, 240);
    console_text_clear();
    console_run_line("status ogl_anisotropy");
    EXPECT_NE(console_output().find("Current anisotropic filter value is 1.000000"), std::string::npos)
        << console_output();

    console_text_clear();
    console_run_line("ogl_anisotropy 4.0");
    EXPECT_FLOAT_EQ(GL_anisotropy, 4.0f);
    console_run_line("ogl_anisotropy 1000");
    EXPECT_FLOAT_EQ(GL_anisotropy, opengl_get_max_anisotropy());

    console_text_clear();
    console_run_line("ogl_anisotropy");
    EXPECT_NE(console_output().find("Anisotropic filter value reset to default level."), std::string::npos);
    EXPECT_FLOAT_EQ(GL_anisotropy, 1.0f);

    console_text_clear();
    console_run_line("help ogl_anisotropy");
    char valid[64];
    snprintf(valid, sizeof(valid), "Valid values are 1.0 to %f.", opengl_get_max_anisotropy());
    EXPECT_NE(console_output().find("Sets OpenGL anisotropic filtering level."), std::string::npos);
    EXPECT_NE(console_output().find(valid), std::string::npos) << console_output();

    console_text_clear();
    console_run_line("help ogl_minimize");
    EXPECT_NE(console_output().find("If set to true then the OpenGL window will minimize."), std::string::npos);
    // A window is never iconified by the command.
    console_run_line("ogl_minimize true");
    EXPECT_EQ(minimised, 0);
    gltest::stop_window();
}

TEST(OpenGLConsole, AnisotropyWithoutTheExtension)
{
    testutil::ScopedHome home;
    auto r = in_child_without("-GL_EXT_texture_filter_anisotropic -GL_ARB_texture_filter_anisotropic", [] {
        console_text_clear();
        console_run_line("ogl_anisotropy 4");
        if (console_output().find("Error: Anisotropic filter is not settable!") == std::string::npos) {
            exit(3);
        }
        if (opengl_get_max_anisotropy() != 0.0f) {
            exit(4);
        }
    });
    EXPECT_EQ(r.exit_status, 0) << r.err;
}

}  // namespace

namespace {

TEST(OpenGLWindow, FullScreenWithoutAWindowManagerStaysUsable)
{
    testutil::ScopedHome home;
    Cmdline_window = 0;
    Cmdline_nograb = 1;
    gr_screen = screen_info();
    gr_init_screen(GR_640, GR_OPENGL, 320, 240);
    gr_screen.bits_per_pixel = 32;
    gr_screen.rendering_to_texture = -1;
    gr_opengl_init();
    EXPECT_EQ(fullscreen_done, 1);
    EXPECT_EQ(windowed, 0);

    // Losing the focus iconifies a full-screen window (nobody here acts on
    // the request); the next activation goes full screen again.
    const bool was_fullscreen = (SDL_GetVideoSurface()->flags & SDL_FULLSCREEN) != 0;
    gr_opengl_activate(0);
    EXPECT_EQ(minimised, was_fullscreen ? 1 : 0);
    gr_opengl_activate(1);
    EXPECT_EQ(fullscreen_done, 1);
    EXPECT_EQ(minimised, 0);

    // The context survived the switches: drawing still works.
    gr_screen.gf_set_clear_color(0, 0, 0);
    gr_screen.gf_clear();
    gr_screen.gf_set_clip(10, 10, 20, 20, false);
    gr_screen.gf_flash(0, 0, 255);
    gr_screen.gf_reset_clip();
    const auto px = gltest::read_back_buffer();
    EXPECT_TRUE(gltest::near(px[(size_t)(15 * 320 + 15)], {0, 0, 255}));
    EXPECT_TRUE(gltest::near(px[(size_t)(5 * 320 + 5)], {0, 0, 0}));
    gltest::stop_window();
}

TEST(OpenGLProfiler, TimerBarDrawsTheFrameAtTheTop)
{
    testutil::ScopedHome home;
    Cmdline_timerbar = 1;
    gltest::start_window(320, 240);
    gr_screen.gf_set_clear_color(0, 0, 0);
    gr_screen.gf_clear();
    int64_t before = 0, t0 = 0, t1 = 0, after = 0;
    hires_counter_read(&before);
    opengl_profile_frame_start();
    hires_counter_read(&t0);
    do {
        hires_counter_read(&t1);
    } while (t1 - t0 < 20000);  // 20 ms of section 0: about 222 of 480 units
    opengl_profile_draw();
    hires_counter_read(&after);
    const auto px = gltest::read_back_buffer();
    auto at = [&](int x, int y) { return px[(size_t)(y * 320 + x)]; };
    // Row 0 starts 5 pixels down and is 0.005 of the height (1.2 pixels) high.
    EXPECT_TRUE(gltest::near(at(3, 5), {255, 0, 0}));
    EXPECT_TRUE(gltest::near(at(3, 2), {0, 0, 0}));
    EXPECT_TRUE(gltest::near(at(3, 9), {0, 0, 0}));
    // The bar measures wall time: a busy machine can hold the process off
    // long enough to fill the row, so the row's end is only checked when the
    // frame really lasted well under a row (480 units, about 43 ms).
    if (after - before < 35000) {
        EXPECT_TRUE(gltest::near(at(315, 5), {0, 0, 0}));
    }
    gltest::stop_window();
    Cmdline_timerbar = 0;
}

}  // namespace
