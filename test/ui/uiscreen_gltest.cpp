// The toolkit's test screen run as a program under the test display with the
// screen-test driver, on art drawn by the generator, at both interface
// resolutions: the pointer over a button shows its highlighted frame, a held
// button its pressed frame, a click gives exactly one press, a drag away
// none; "-coords" prints the pointer position; typing fills the input box,
// and clicks and drags move the list box, the slider, the check box and the
// dot slider, each checked in screenshots.

#include "support/screen_driver.h"
#include "support/test_util.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>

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

namespace {

// Where the test screen puts its value gadgets (base-resolution pixels).
struct GadgetPlaces {
    int list_x, list_y, list_w;
    int input_x, input_y, input_w;
    int slider_x, slider_y, slider_w, thumb_h;
    int check_x, check_y;
    int dots_x, dots_y, dot_w, dots_h;
    int more_x;
};
const GadgetPlaces Places[2] = {
    {460, 160, 140, 40, 220, 200, 250, 160, 15, 20, 40, 300, 40, 360, 20, 20, 250},
    {736, 256, 224, 64, 352, 320, 400, 256, 30, 32, 64, 480, 64, 576, 32, 32, 400},
};

// Colours of the art: the slider thumb's normal and over frames (drawn by
// the bundled recipe), the level bar's lit and unlit dots (the generator).
const gltest::rgb THUMB_NORMAL = {90, 120, 150};
const gltest::rgb THUMB_OVER = {224, 180, 60};
const gltest::rgb DOT_LIT = {70, 200, 210};
const gltest::rgb DOT_UNLIT = {44, 64, 88};
const gltest::rgb WHITE = {255, 255, 255};
const gltest::rgb CURRENT_BACK = {50, 50, 50};
const gltest::rgb MARK = {0, 120, 0};

void check_value_gadgets(int res)
{
    SCOPED_TRACE(res ? "1024x768" : "640x480");
    const GadgetPlaces &p = Places[res];
    ScreenArt art(res);
    ASSERT_TRUE(art.ok()) << art.why();
    screentest::Driver screen(screen_options(art, res));
    ASSERT_TRUE(screen.started()) << screen.report();
    ASSERT_TRUE(screen.wait_for_output("screen up " + std::to_string(res), 30)) << screen.report();
    std::smatch m;
    const std::string out = screen.output();
    ASSERT_TRUE(std::regex_search(out, m, std::regex("list line (\\d+)"))) << out;
    const int lh = std::stoi(m[1]);
    ASSERT_GT(lh, 0);

    auto win = [&](int v) { return screen.base_to_window(v); };
    // The share of a base-resolution rectangle near a colour in the last
    // screenshot.
    auto share = [&](int x, int y, int w, int h, const gltest::rgb &c, int tolerance = 12) {
        return screentest::Driver::share_near(screen.last_shot(), win(x), win(y), std::max(1, win(w)),
                                              std::max(1, win(h)), c, tolerance);
    };
    const int rest_x = 8, rest_y = res ? 740 : 460;  // clear of every gadget
    // A press and a release the program sees in frames of their own (both
    // in one frame would be no click at all).
    auto click_base = [&](int x, int y) {
        screen.move_base(x, y);
        screen.screenshot();
        screen.mouse_down();
        screen.screenshot();
        screen.mouse_up();
        screen.screenshot();
    };

    // Input box: empty, then the typed text in white once it has the focus.
    const int text_h = lh;
    click_base(p.input_x + p.input_w - 10, p.input_y + 4);
    screen.move_base(rest_x, rest_y);
    screen.type("Ace1");
    EXPECT_TRUE(screen.wait_for_output("text Ace1", 20)) << screen.report();
    EXPECT_TRUE(screen.wait_for_shot([&](const gltest::tga_image &) {
        return share(p.input_x, p.input_y, 40, text_h, WHITE, 60) > 0.02;
    }, 20)) << "no typed text in the box";
    screen.key("BackSpace");
    screen.key("Return");
    EXPECT_TRUE(screen.wait_for_output("entered Ace", 20)) << screen.report();

    // List box: a click (held over a frame or more) focuses it and picks
    // the line; the current line gets its dark background.
    const int line2 = p.list_y + 2 * lh + lh / 2;
    click_base(p.list_x + 30, line2);
    EXPECT_TRUE(screen.wait_for_output("current 2", 20)) << screen.report();
    screen.move_base(rest_x, rest_y);
    EXPECT_TRUE(screen.wait_for_shot([&](const gltest::tga_image &) {
        return share(p.list_x, p.list_y + 2 * lh + 1, 2, lh - 2, CURRENT_BACK, 8) > 0.8;
    }, 20)) << "no highlight on line 2";
    EXPECT_LT(share(p.list_x, p.list_y + 4 * lh + 1, 2, lh - 2, CURRENT_BACK, 8), 0.2);
    screen.key("End");
    EXPECT_TRUE(screen.wait_for_output("current 11", 20)) << screen.report();

    // Slider: over the thumb it shows frame 1; dragged down it follows the
    // pointer and reports once on release.
    screen.move_base(p.slider_x + p.slider_w / 2, p.slider_y + p.thumb_h / 2);
    EXPECT_TRUE(screen.wait_for_shot([&](const gltest::tga_image &) {
        return share(p.slider_x + 1, p.slider_y + 1, 3, p.thumb_h - 2, THUMB_OVER, 30) > 0.5;
    }, 20)) << "no highlighted thumb";
    // Each step in a frame of its own: on a busy machine a press, a move and
    // a release could otherwise reach the program in one frame.
    screen.mouse_down();
    screen.screenshot();
    screen.move_base(p.slider_x + p.slider_w / 2, p.slider_y + p.thumb_h / 2 + 60);
    screen.screenshot();
    screen.mouse_up();
    EXPECT_TRUE(screen.wait_for_output("moved ", 20)) << screen.report();
    EXPECT_EQ(screen.count_in_output("moved "), 1) << screen.output();
    screen.move_base(rest_x, rest_y);
    const std::string moved_out = screen.output();
    ASSERT_TRUE(std::regex_search(moved_out, m, std::regex("moved (\\d+)")));
    const int value = std::stoi(m[1]);
    EXPECT_GT(value, 0);
    EXPECT_TRUE(screen.wait_for_shot([&](const gltest::tga_image &) {
        return share(p.slider_x + 1, p.slider_y + 1, 3, 4, THUMB_NORMAL, 30) < 0.2 &&
               share(p.slider_x + 1, p.slider_y + 55, 3, 4, THUMB_NORMAL, 30) > 0.5;
    }, 20)) << "the thumb did not move down";

    // Check box: a click toggles it and draws the mark.
    EXPECT_LT(share(p.check_x + 4, p.check_y + 4, 10, 10, MARK, 60), 0.005);
    click_base(p.check_x + 9, p.check_y + 9);
    EXPECT_TRUE(screen.wait_for_output("checked 1", 20)) << screen.report();
    screen.move_base(rest_x, rest_y);
    EXPECT_TRUE(screen.wait_for_shot([&](const gltest::tga_image &) {
        return share(p.check_x + 4, p.check_y + 4, 10, 10, MARK, 60) > 0.01;
    }, 20)) << "no check mark";

    // Dot slider: a click five dots in sets level 5 (six lit dots); "+"
    // raises it; a drag follows the pointer.
    click_base(p.dots_x + 5 * p.dot_w + p.dot_w / 2, p.dots_y + p.dots_h / 2);
    EXPECT_TRUE(screen.wait_for_output("level 5", 20)) << screen.report();
    // The bar shows its press for a while after the release and the level
    // follows the pointer while it does: the pointer stays until that is
    // over (the program's own clock, which can run slower than the wall's
    // on a busy machine, so a few frames and well over the time).
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * UI_BUTTON_PRESS_DISPLAY_MS));
    screen.screenshot();
    screen.screenshot();
    screen.move_base(rest_x, rest_y);
    auto lit_dots = [&]() {
        int lit = 0;
        for (int i = 0; i < 10; i++) {
            lit += share(p.dots_x + i * p.dot_w + p.dot_w / 2 - 1, p.dots_y + p.dots_h / 2 - 1, 2, 2, DOT_LIT, 30) > 0.5;
        }
        return lit;
    };
    EXPECT_TRUE(screen.wait_for_shot([&](const gltest::tga_image &) { return lit_dots() == 6; }, 20))
        << "lit dots: " << lit_dots();
    EXPECT_GT(share(p.dots_x + 9 * p.dot_w + p.dot_w / 2 - 1, p.dots_y + p.dots_h / 2 - 1, 2, 2, DOT_UNLIT, 30), 0.5);
    click_base(p.more_x + 5, p.dots_y + 5);
    EXPECT_TRUE(screen.wait_for_output("level 6", 20)) << screen.report();
    screen.move_base(p.dots_x + p.dot_w / 2, p.dots_y + p.dots_h / 2);
    screen.screenshot();
    screen.mouse_down();
    EXPECT_TRUE(screen.wait_for_output("level 0", 20)) << screen.report();
    screen.move_base(p.dots_x + 8 * p.dot_w + 2, p.dots_y + p.dots_h + 40);
    EXPECT_TRUE(screen.wait_for_output("level 8", 20)) << screen.report();
    // The release in a frame before the move away: seen together, the drag
    // would follow the pointer to the rest place and end at level 0.
    screen.mouse_up();
    screen.screenshot();
    screen.move_base(rest_x, rest_y);
    EXPECT_TRUE(screen.wait_for_shot([&](const gltest::tga_image &) { return lit_dots() == 9; }, 20))
        << "lit dots: " << lit_dots();

    screen.key("Escape");
    EXPECT_TRUE(screen.wait_exit(20)) << screen.report();
    EXPECT_EQ(screen.exit_status(), 0) << screen.report();
}

}  // namespace

TEST(RealWindowUiScreen, ValueGadgetsAt640x480)
{
    const std::string skip = screentest::skip_reason();
    if (!skip.empty()) {
        GTEST_SKIP() << skip;
    }
    check_value_gadgets(0);
}

TEST(RealWindowUiScreen, ValueGadgetsAt1024x768)
{
    const std::string skip = screentest::skip_reason();
    if (!skip.empty()) {
        GTEST_SKIP() << skip;
    }
    check_value_gadgets(1);
}
