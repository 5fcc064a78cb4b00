// Screen capture on a real window: screenshots of a known pattern checked
// pixel by pixel (and by ImageMagick), the saved screen, the area under the
// cursor, frame dumps and region reads.
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "graphics/gropengl.h"
#include "graphics/grscreencap.h"
#include "graphics/grscreencap_internal.h"
#include "support/gl_test_util.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gltest::rgb;

const char *const SHOTS = "Library/MRV Zorevoze/screenshots/";
// Flashes add to the dark blue background.
const rgb GREEN = {0, 255, 80};
const rgb RED = {255, 0, 80};

// Colour of one pixel of an image file as ImageMagick reads it, "" when the
// tool is missing.
std::string magick_pixel(const std::string &path, int x, int y)
{
    auto r = testutil::run_program("/usr/bin/convert", {path, "-auto-orient", "-crop",
                                                        "1x1+" + std::to_string(x) + "+" + std::to_string(y), "txt:-"});
    if (r.exit_status != 0) {
        return "";
    }
    const size_t hash = r.out.find('#', r.out.find('\n'));
    return (hash == std::string::npos) ? "" : r.out.substr(hash, 7);
}

class ScreenCapture : public ::testing::Test {
protected:
    testutil::ScopedHome home;
    testutil::TempDir scratch;

    // Frame dump n as the file layer finds it in "data".
    gltest::tga_image read_dump(int n)
    {
        char name[32];
        snprintf(name, sizeof(name), "frm%04d.tga", n);
        cfile *fp = cf_open(name, "rb", CFILE_NORMAL, CF_TYPE_DATA);
        if (!fp) {
            return gltest::tga_image();
        }
        std::string bytes((size_t)cf_length(fp), '\0');
        const int got = cf_read(&bytes[0], 1, (int)bytes.size(), fp);
        cf_close(fp);
        bytes.resize(got > 0 ? (size_t)got : 0);
        testutil::write_file(scratch.file(name), bytes);
        return gltest::read_tga(scratch.file(name));
    }
    const int W = 320, H = 240;

    void SetUp() override
    {
        gltest::start_window(W, H);
        gr_screen.gf_set_clear_color(0, 0, 80);
        gr_screen.gf_clear();
    }
    void TearDown() override { gltest::stop_window(); }

    // The pattern: a dark blue screen, a green block at (40..139, 30..89),
    // a red block in the bottom-right corner (280..319, 200..239), both
    // flashed over the blue.
    void draw_pattern()
    {
        gr_screen.gf_clear();
        gr_screen.gf_set_clip(40, 30, 100, 60, false);
        gr_screen.gf_flash(0, 255, 0);
        gr_screen.gf_set_clip(280, 200, 40, 40, false);
        gr_screen.gf_flash(255, 0, 0);
        gr_screen.gf_reset_clip();
    }
};

// A screenshot holds a finished frame, the picture the player sees: the one
// the next flip finishes (what is drawn before that flip, after the request
// too, and nothing drawn after it), on a driver whose front buffer reads back
// blank as well; with pixel buffer objects and without.
class ScreenshotPaths : public ScreenCapture, public ::testing::WithParamInterface<int> {
};

TEST_P(ScreenshotPaths, ScreenshotOfAKnownPattern)
{
    use_pbo = GetParam();
    const std::string path = home.file(std::string(SHOTS) + "screen0007.tga");
    draw_pattern();
    gr_screen.gf_flip();
    gr_screen.gf_screenshot("screen0007");
    // Nothing is read before the frame is finished.
    EXPECT_FALSE(testutil::file_exists(path));
    draw_pattern();
    gr_screen.gf_flip();
    gr_screen.gf_set_clear_color(40, 40, 40);
    gr_screen.gf_clear();
    gr_screen.gf_flip();

    const std::string bytes = testutil::read_file(path);
    ASSERT_EQ(bytes.size(), (size_t)(18 + W * H * 3));
    const gltest::tga_image img = gltest::read_tga(path);
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.width, W);
    EXPECT_EQ(img.height, H);
    EXPECT_EQ(img.descriptor, 0);  // bottom row first
    EXPECT_TRUE(gltest::near(img.at(5, 5), {0, 0, 80}));
    EXPECT_TRUE(gltest::near(img.at(41, 31), GREEN));
    EXPECT_TRUE(gltest::near(img.at(137, 87), GREEN));
    EXPECT_TRUE(gltest::near(img.at(141, 60), {0, 0, 80}));
    EXPECT_TRUE(gltest::near(img.at(300, 220), RED));
    EXPECT_TRUE(gltest::near(img.at(270, 220), {0, 0, 80}));

    // An independent reader agrees on orientation and colours.
    const std::string green = magick_pixel(path, 60, 40);
    if (green.empty()) {
        GTEST_SKIP() << "ImageMagick is not installed";
    }
    EXPECT_EQ(green, "#00FF50");
    EXPECT_EQ(magick_pixel(path, 300, 220), "#FF0050");
    EXPECT_EQ(magick_pixel(path, 10, 230), "#000050");
}

// Two requests before one flip both get that frame; while frames are kept
// (here for frame dumps) a request is written at once, of the last finished
// frame and not of what is drawn since.
TEST_P(ScreenshotPaths, ScreenshotsWaitingAndAtOnce)
{
    use_pbo = GetParam();
    testutil::TempDir program;
    testutil::write_file(program.file("data/.keep"), "");
    ASSERT_EQ(cfile_init(program.file("cv2.exe").c_str()), 0);

    draw_pattern();
    gr_screen.gf_screenshot("first");
    gr_screen.gf_screenshot("second");
    gr_screen.gf_flip();
    for (const char *name : {"first", "second"}) {
        const gltest::tga_image img = gltest::read_tga(home.file(std::string(SHOTS) + name + ".tga"));
        ASSERT_TRUE(img.ok) << name;
        EXPECT_TRUE(gltest::near(img.at(60, 40), GREEN)) << name;
        EXPECT_TRUE(gltest::near(img.at(300, 220), RED)) << name;
    }

    gr_screen.gf_frame_dump_start(0, 4);
    draw_pattern();
    gr_screen.gf_flip();
    gr_screen.gf_set_clear_color(40, 40, 40);
    gr_screen.gf_clear();
    gr_screen.gf_screenshot("during_dump");
    const gltest::tga_image img = gltest::read_tga(home.file(std::string(SHOTS) + "during_dump.tga"));
    ASSERT_TRUE(img.ok);
    EXPECT_TRUE(gltest::near(img.at(60, 40), GREEN));
    EXPECT_TRUE(gltest::near(img.at(5, 5), {0, 0, 80}));
    gr_screen.gf_frame_dump_stop();
    cfile_exit();
}

INSTANTIATE_TEST_SUITE_P(PixelBuffers, ScreenshotPaths, ::testing::Values(1, 0));

TEST_F(ScreenCapture, ScreenshotPathTooLongWritesNothing)
{
    const std::string name(200, 'n');
    gr_screen.gf_screenshot(name.c_str());
    EXPECT_FALSE(testutil::file_exists(home.file(std::string(SHOTS) + name + ".tga")));
    // A name that fits is written, with the next finished frame.
    gr_screen.gf_screenshot("short");
    gr_screen.gf_flip();
    EXPECT_TRUE(testutil::file_exists(home.file(std::string(SHOTS) + "short.tga")));
    EXPECT_FALSE(testutil::file_exists(home.file(std::string(SHOTS) + name + ".tga")));
}

// The region read of the front buffer gives the last finished frame, that of
// the back buffer what is drawn now; both in the same layout.
TEST_F(ScreenCapture, FrontRegionReadIsTheLastFinishedFrame)
{
    // The first read has no finished frame kept for it (none was wanted):
    // it reads the screen as drawn, and the flips after it keep theirs.
    std::vector<ubyte> first((size_t)200 * 100 * 4);
    gr_screen.gf_read_region(1, 200, 100, first.data());
    draw_pattern();
    gr_screen.gf_flip();
    gr_screen.gf_set_clear_color(40, 40, 40);
    gr_screen.gf_clear();
    std::vector<ubyte> front((size_t)200 * 100 * 4), back(front.size());
    gr_screen.gf_read_region(1, 200, 100, front.data());
    gr_screen.gf_read_region(0, 200, 100, back.data());
    auto pixel = [](const std::vector<ubyte> &region, int x, int y_from_top) {
        const ubyte *p = &region[(size_t)((99 - y_from_top) * 200 + x) * 4];
        return rgb{p[0], p[1], p[2]};
    };
    EXPECT_TRUE(gltest::near(pixel(front, 60, 40), GREEN));
    EXPECT_TRUE(gltest::near(pixel(front, 5, 5), {0, 0, 80}));
    EXPECT_TRUE(gltest::near(pixel(front, 150, 40), {0, 0, 80}));
    EXPECT_TRUE(gltest::near(pixel(back, 60, 40), {40, 40, 40}));

    // Back-buffer and front-buffer reads of one finished frame agree byte
    // for byte.
    draw_pattern();
    gr_screen.gf_flip();
    draw_pattern();
    gr_screen.gf_read_region(1, 200, 100, front.data());
    gr_screen.gf_read_region(0, 200, 100, back.data());
    EXPECT_EQ(front, back);

    // A region larger than the screen is left alone.
    std::vector<ubyte> big((size_t)(W + 1) * H * 4, 0xAB);
    gr_screen.gf_read_region(1, W + 1, H, big.data());
    EXPECT_EQ(big[0], 0xAB);
}

TEST_F(ScreenCapture, RestoreWithoutASavedScreenClears)
{
    draw_pattern();
    gr_screen.gf_restore_screen(0);
    const auto px = gltest::read_back_buffer();
    EXPECT_TRUE(gltest::near(px[(size_t)(40 * W + 60)], {0, 0, 80}));
}

TEST_F(ScreenCapture, SavedScreenIsTopRowFirstAndOnlyOne)
{
    draw_pattern();
    gr_screen.gf_save_screen();
    const ubyte *saved = opengl_saved_screen_pixels();
    ASSERT_NE(saved, nullptr);
    auto pixel = [&](int x, int y) {
        const ubyte *p = saved + (size_t)(y * W + x) * 4;
        return rgb{p[2], p[1], p[0]};
    };
    EXPECT_TRUE(gltest::near(pixel(60, 40), GREEN));
    EXPECT_TRUE(gltest::near(pixel(300, 220), RED));
    EXPECT_TRUE(gltest::near(pixel(5, 5), {0, 0, 80}));

    // A second save fails and leaves the first alone.
    EXPECT_EQ(gr_screen.gf_save_screen(), -1);
    EXPECT_EQ(opengl_saved_screen_pixels(), saved);
    gr_screen.gf_free_screen(0);
    EXPECT_EQ(opengl_saved_screen_pixels(), nullptr);
    gr_screen.gf_free_screen(0);  // nothing to free
}

TEST_F(ScreenCapture, SavedScreenShowsWhatWasUnderTheCursor)
{
    for (const auto &corner : {std::make_pair(100, 60), std::make_pair(W - 10, H - 10), std::make_pair(-8, -5)}) {
        const int mx = corner.first, my = corner.second;
        draw_pattern();
        opengl_mouse_area_frame_start();
        opengl_save_mouse_area(mx, my, OGL_MOUSE_AREA_SIZE, OGL_MOUSE_AREA_SIZE);
        // The cursor: a white block over the area.
        gr_screen.gf_set_clip(mx < 0 ? 0 : mx, my < 0 ? 0 : my, 32, 32, false);
        gr_screen.gf_flash(255, 255, 255);
        gr_screen.gf_reset_clip();

        gr_screen.gf_save_screen();
        const ubyte *saved = opengl_saved_screen_pixels();
        ASSERT_NE(saved, nullptr);
        auto pixel = [&](int x, int y) {
            const ubyte *p = saved + (size_t)(y * W + x) * 4;
            return rgb{p[2], p[1], p[0]};
        };
        // Inside the cursor area the picture from before the cursor is back.
        for (int y = (my < 0 ? 0 : my); y < my + 31 && y < H; y += 3) {
            for (int x = (mx < 0 ? 0 : mx); x < mx + 31 && x < W; x += 3) {
                const rgb p = pixel(x, y);
                ASSERT_FALSE(p.r > 200 && p.g > 200 && p.b > 200) << mx << "," << my << ": " << x << "," << y;
            }
        }
        if (mx == W - 10) {
            EXPECT_TRUE(gltest::near(pixel(W - 1, H - 1), RED));
            EXPECT_TRUE(gltest::near(pixel(W - 10, H - 10), RED));
        }
        if (mx == 100) {
            EXPECT_TRUE(gltest::near(pixel(101, 61), GREEN));
            EXPECT_TRUE(gltest::near(pixel(131, 91), {0, 0, 80}));
        }
        gr_screen.gf_free_screen(0);
    }
}

TEST_F(ScreenCapture, RegionReadOf32BitScreen)
{
    draw_pattern();
    std::vector<ubyte> region((size_t)200 * 100 * 4);
    gr_screen.gf_read_region(0, 200, 100, region.data());
    // Red-green-blue-alpha bytes, bottom row of the region first.
    auto pixel = [&](int x, int y_from_top) {
        const ubyte *p = &region[(size_t)((99 - y_from_top) * 200 + x) * 4];
        return rgb{p[0], p[1], p[2]};
    };
    EXPECT_TRUE(gltest::near(pixel(60, 40), GREEN));
    EXPECT_TRUE(gltest::near(pixel(5, 5), {0, 0, 80}));
    EXPECT_TRUE(gltest::near(pixel(150, 40), {0, 0, 80}));
}

TEST(ScreenCapture16, RegionReadOf16BitScreen)
{
    testutil::ScopedHome home;
    gltest::start_window(160, 120, 0, 16);
    gr_screen.gf_set_clear_color(0, 0, 0);
    gr_screen.gf_clear();
    gr_screen.gf_set_clip(0, 0, 10, 10, false);
    gr_screen.gf_flash(255, 0, 0);
    gr_screen.gf_set_clip(10, 0, 10, 10, false);
    gr_screen.gf_flash(0, 128, 255);
    gr_screen.gf_reset_clip();
    std::vector<ushort> region((size_t)20 * 20, 0xFFFF);
    gr_screen.gf_read_region(0, 20, 20, reinterpret_cast<ubyte *>(region.data()));
    // 1-5-5-5: red in bits 10 to 14. The top rows come last.
    EXPECT_EQ(region[(size_t)(19 * 20 + 2)] & 0x7FFF, 0x7C00);
    EXPECT_EQ(region[2] & 0x7FFF, 0);
    // The front buffer's read of the same frame once finished: the same words.
    gr_screen.gf_flip();
    std::vector<ushort> front((size_t)20 * 20, 0xFFFF);
    gr_screen.gf_read_region(1, 20, 20, reinterpret_cast<ubyte *>(front.data()));
    for (size_t i = 0; i < region.size(); i++) {
        ASSERT_EQ(front[i] & 0x7FFF, region[i] & 0x7FFF) << i;
    }
    gltest::stop_window();
}

TEST_F(ScreenCapture, FrameDumpsInBatches)
{
    testutil::TempDir program;
    testutil::write_file(program.file("data/.keep"), "");
    ASSERT_EQ(cfile_init(program.file("cv2.exe").c_str()), 0);

    auto dump_exists = [](int n) {
        char name[32];
        snprintf(name, sizeof(name), "frm%04d.tga", n);
        cfile *fp = cf_open(name, "rb", CFILE_NORMAL, CF_TYPE_DATA);
        if (!fp) {
            return -1;
        }
        const int len = cf_length(fp);
        cf_close(fp);
        return len;
    };

    draw_pattern();
    gr_screen.gf_flip();
    gr_screen.gf_frame_dump_start(10, 4);
    gr_screen.gf_frame_dump_start(50, 2);  // ignored while dumping
    for (int i = 0; i < 3; i++) {
        gr_screen.gf_frame_dump();
    }
    EXPECT_EQ(dump_exists(10), -1);
    gr_screen.gf_frame_dump();  // the fourth writes the batch
    for (int n = 10; n <= 13; n++) {
        EXPECT_EQ(dump_exists(n), 18 + 320 * 240 * 3) << n;
    }
    EXPECT_EQ(dump_exists(14), -1);
    gr_screen.gf_frame_dump();
    gr_screen.gf_frame_dump();
    EXPECT_EQ(dump_exists(14), -1);
    gr_screen.gf_frame_dump_stop();
    EXPECT_EQ(dump_exists(14), 18 + 320 * 240 * 3);
    EXPECT_EQ(dump_exists(15), 18 + 320 * 240 * 3);
    EXPECT_EQ(dump_exists(16), -1);
    EXPECT_EQ(dump_exists(50), -1);

    // The files hold the screen.
    const gltest::tga_image img = read_dump(12);
    ASSERT_TRUE(img.ok);
    EXPECT_TRUE(gltest::near(img.at(60, 40), GREEN));

    // A batch size below one still writes each frame.
    gr_screen.gf_frame_dump_start(20, 0);
    gr_screen.gf_frame_dump();
    EXPECT_EQ(dump_exists(20), 18 + 320 * 240 * 3);
    gr_screen.gf_frame_dump_stop();
    gr_screen.gf_frame_dump_stop();  // not dumping: nothing
    cfile_exit();
}

// Each frame call keeps the frame the last flip finished: a dump of two
// different frames holds both, in order.
TEST_F(ScreenCapture, FrameDumpOfTwoFramesHoldsBoth)
{
    testutil::TempDir program;
    testutil::write_file(program.file("data/.keep"), "");
    ASSERT_EQ(cfile_init(program.file("cv2.exe").c_str()), 0);

    gr_screen.gf_frame_dump_start(0, 2);
    draw_pattern();
    gr_screen.gf_flip();
    gr_screen.gf_frame_dump();
    // The second frame: the pattern with a white block at (200..239, 100..139).
    draw_pattern();
    gr_screen.gf_set_clip(200, 100, 40, 40, false);
    gr_screen.gf_flash(255, 255, 255);
    gr_screen.gf_reset_clip();
    gr_screen.gf_flip();
    // Drawing after the flip is not part of the finished frame.
    gr_screen.gf_clear();
    gr_screen.gf_frame_dump();
    gr_screen.gf_frame_dump_stop();

    const gltest::tga_image first = read_dump(0), second = read_dump(1);
    ASSERT_TRUE(first.ok);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(first.descriptor, 0);
    for (const gltest::tga_image *img : {&first, &second}) {
        EXPECT_TRUE(gltest::near(img->at(60, 40), GREEN));
        EXPECT_TRUE(gltest::near(img->at(300, 220), RED));
        EXPECT_TRUE(gltest::near(img->at(5, 5), {0, 0, 80}));
    }
    EXPECT_TRUE(gltest::near(first.at(220, 120), {0, 0, 80}));
    const rgb white = second.at(220, 120);
    EXPECT_TRUE(white.r > 240 && white.g > 240 && white.b > 240) << white.r << "," << white.g << "," << white.b;
    cfile_exit();
}

}  // namespace
