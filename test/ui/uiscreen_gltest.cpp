// The toolkit's test screen run as a program under the test display with the
// screen-test driver, on art drawn by the generator, at both interface
// resolutions: the pointer over a button shows its highlighted frame, a held
// button its pressed frame, a click gives exactly one press, a drag away
// none; "-coords" prints the pointer position.

#include "support/screen_driver.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Frame colours of the generator (normal, highlighted, pressed).
const gltest::rgb NORMAL = {60, 90, 140};
const gltest::rgb HIGHLIGHTED = {230, 190, 40};
const gltest::rgb PRESSED = {200, 50, 50};

struct Rect {
    int x, y, w, h;
};

// The art for the test screen, drawn once per test into a data root of its
// own.
class ScreenArt {
public:
    explicit ScreenArt(int res)
    {
        const std::string art = dir_.file("art");
        std::filesystem::create_directories(art);
        testutil::ChildResult r = testutil::run_program(std::string(TEST_BINARY_DIR) + "/tools/uiart",
                                                        {"-o", art, std::string(TEST_DATA_DIR) + "/ui/uitest.ui"},
                                                        {}, "", 120);
        ok_ = r.exit_status == 0;
        why_ = r.err;
        if (ok_) {
            root_ = std::make_unique<screentest::DataRoot>(art, res == 0);
        }
    }
    bool ok() const { return ok_; }
    const std::string &why() const { return why_; }
    std::string root() const { return root_ ? root_->path() : ""; }

private:
    testutil::TempDir dir_;
    bool ok_ = false;
    std::string why_;
    std::unique_ptr<screentest::DataRoot> root_;
};

screentest::Options screen_options(const ScreenArt &art, int res)
{
    screentest::Options opt;
    opt.res = res;
    opt.program = screentest::test_program("ui_test_screen");
    opt.data_root = art.root();
    return opt;
}

// A point inside the button, clear of its label, and one for the pointer
// clear of that point (the pointer is drawn below and right of it).
void check_button_frames(int res, const Rect &play)
{
    SCOPED_TRACE(res ? "1024x768" : "640x480");
    ScreenArt art(res);
    ASSERT_TRUE(art.ok()) << art.why();
    screentest::Driver screen(screen_options(art, res));
    ASSERT_TRUE(screen.started()) << screen.report();
    ASSERT_TRUE(screen.wait_for_output("screen up " + std::to_string(res), 30)) << screen.report();

    // In window pixels: a point inside the button clear of its label and of
    // the pointer (drawn below and right of the pointer's position).
    auto win = [&](int v) { return screen.base_to_window(v); };
    const int sx = win(play.x + 4), sy = win(play.y + 4);
    const Rect band = {win(play.x) + 3, win(play.y) + 3, win(play.w) / 3, 5};
    const int px = play.x + play.w - 12, py = play.y + play.h / 2;
    const int away_x = 8, away_y = 440;

    // Away from it: the background shows the normal state.
    screen.move_base(away_x, away_y);
    EXPECT_TRUE(screen.wait_for_colour(sx, sy, NORMAL, 20)) << screen.report();
    EXPECT_GT(screentest::Driver::share_near(screen.last_shot(), band.x, band.y, band.w, band.h, NORMAL), 0.9);

    // Over it: the highlighted frame, covering the button's rectangle.
    screen.move_base(px, py);
    EXPECT_TRUE(screen.wait_for_colour(sx, sy, HIGHLIGHTED, 20)) << screen.report();
    EXPECT_GT(screentest::Driver::share_near(screen.last_shot(), band.x, band.y, band.w, band.h, HIGHLIGHTED), 0.9);

    // Held: the pressed frame; released: exactly one press.
    screen.mouse_down();
    EXPECT_TRUE(screen.wait_for_colour(sx, sy, PRESSED, 20)) << screen.report();
    EXPECT_EQ(screen.count_in_output("pressed Play"), 0);
    screen.mouse_up();
    EXPECT_TRUE(screen.wait_for_output("pressed Play", 20)) << screen.report();
    EXPECT_TRUE(screen.wait_for_colour(sx, sy, HIGHLIGHTED, 20)) << screen.report();
    EXPECT_EQ(screen.count_in_output("pressed Play"), 1);

    // Pressed over it, dragged away and released: no press.
    screen.mouse_down();
    EXPECT_TRUE(screen.wait_for_colour(sx, sy, PRESSED, 20)) << screen.report();
    screen.move_base(away_x, away_y);
    EXPECT_TRUE(screen.wait_for_colour(sx, sy, NORMAL, 20)) << screen.report();
    screen.mouse_up();
    // A frame after the release has been drawn before the count is read.
    EXPECT_TRUE(screen.screenshot().ok);
    EXPECT_TRUE(screen.screenshot().ok);
    EXPECT_EQ(screen.count_in_output("pressed Play"), 1) << screen.output();

    // Escape ends the screen.
    screen.key("Escape");
    EXPECT_TRUE(screen.wait_exit(20)) << screen.report();
    EXPECT_EQ(screen.exit_status(), 0) << screen.report();
}

}  // namespace

TEST(RealWindowUiScreen, ButtonFramesAndClicksAt640x480)
{
    const std::string skip = screentest::skip_reason();
    if (!skip.empty()) {
        GTEST_SKIP() << skip;
    }
    check_button_frames(0, {40, 100, 160, 40});
}

TEST(RealWindowUiScreen, ButtonFramesAndClicksAt1024x768)
{
    const std::string skip = screentest::skip_reason();
    if (!skip.empty()) {
        GTEST_SKIP() << skip;
    }
    check_button_frames(1, {64, 160, 256, 64});
}

TEST(RealWindowUiScreen, CoordsOptionPrintsThePointerPosition)
{
    const std::string skip = screentest::skip_reason();
    if (!skip.empty()) {
        GTEST_SKIP() << skip;
    }
    ScreenArt art(0);
    ASSERT_TRUE(art.ok()) << art.why();
    const gltest::rgb GREY = {105, 105, 105};
    // The text "%d %d" lies 12 window pixels above the pointer, left-aligned
    // on it, unscaled.
    auto text_pixels = [&](const gltest::tga_image &shot) {
        return screentest::Driver::share_near(shot, 300, 388, 60, 11, GREY, 40);
    };
    double without = 0;
    for (bool coords : {false, true}) {
        SCOPED_TRACE(coords ? "-coords" : "plain");
        screentest::Options opt = screen_options(art, 0);
        if (coords) {
            opt.args.push_back("-coords");
        }
        screentest::Driver screen(opt);
        ASSERT_TRUE(screen.started()) << screen.report();
        ASSERT_TRUE(screen.wait_for_output("screen up 0", 30)) << screen.report();
        screen.move(300, 400);
        if (coords) {
            EXPECT_TRUE(screen.wait_for_shot([&](const gltest::tga_image &shot) { return text_pixels(shot) > without + 0.05; },
                                             20))
                << "no pointer text; share " << text_pixels(screen.last_shot()) << " against " << without;
        } else {
            // Two frames after the move.
            screen.screenshot();
            const gltest::tga_image shot = screen.screenshot();
            ASSERT_TRUE(shot.ok) << screen.report();
            without = text_pixels(shot);
        }
        screen.key("Escape");
        EXPECT_TRUE(screen.wait_exit(20)) << screen.report();
    }
}
