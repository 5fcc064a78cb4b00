// The platform alert drawn in the window by the real OpenGL renderer: the
// layout of a long report at 640x480 and 1024x768, in the game's font and in
// the font built into the program; a text too long for the window; the
// highlight and a click answered through the window's own events; and the
// game's drawing state left as it was.
#include "popup/popupalert.h"

#include "bmpman/bm_test_util.h"
#include "bmpman/bmpman.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/mouse.h"
#include "support/alert_box.h"
#include "support/gl_test_util.h"
#include "support/sdl_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using alerttest::Box;
using alerttest::DrawnString;

// The colours the box is drawn in (those of the game's popup art).
const gltest::rgb FRAME = {0x5c, 0x78, 0x96};
const gltest::rgb PANEL = {0x14, 0x20, 0x2e};
const gltest::rgb BODY_TEXT = {185, 185, 255};
const gltest::rgb BUTTON = {0x3c, 0x64, 0xa0};
const gltest::rgb BUTTON_SELECTED = {0x6e, 0xa0, 0xf0};

// A window with the bitmap manager, and the game's fonts when asked for.
class AlertWindow {
public:
    AlertWindow(int w, int h, int res, bool game_fonts) : w_(w), h_(h)
    {
        if (game_fonts) {
            tree_.copy_built({"fonts"});
        }
        tree_.start();
        gltest::start_window(w, h, res);
        bm_init();
        if (game_fonts) {
            font_init();
            gr_set_font(0);
        }
    }
    ~AlertWindow()
    {
        font_close();
        gltest::stop_window();
    }
    int w() const { return w_; }
    int h() const { return h_; }

private:
    bmtest::GameTree tree_;
    int w_, h_;
};

std::string without_blanks(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            out += c;
        }
    }
    return out;
}

bool inside(const DrawnString &s, const Box &b)
{
    return s.x >= b.x && s.y >= b.y && s.x + s.w <= b.x + b.w && s.y + s.h <= b.y + b.h;
}

int pixels_near(const alerttest::Frame &f, int width, const Box &b, const gltest::rgb &c, int tolerance)
{
    int n = 0;
    for (int y = b.y; y < b.y + b.h; y++) {
        for (int x = b.x; x < b.x + b.w; x++) {
            n += gltest::near(f.pixels[(size_t)y * (size_t)width + (size_t)x], c, tolerance);
        }
    }
    return n;
}

// A report as long as a fatal error's can be, with a paragraph break, the
// parser's line ends, a tab and a path too long for any line.
std::string long_report()
{
    std::string text = "Error: ";
    for (int i = 0; i < 9; i++) {
        text += "The table could not be read because its section " + std::to_string(i) +
                " ends before the key it needs. ";
    }
    text += "\r\n\tSee /a/very/long/folder/name/that/goes/on/and/on/without/any/blank/in/it/at/all/until/it/"
            "reaches/the/table/ships.tbl\r\n\nFile: code/parse/parselo.cpp\nLine 517\n";
    return text.substr(0, 1023);
}

}  // namespace

TEST(AlertBox, ALongReportIsLaidOutInsideTheWindowAtBothSizesAndInBothFonts)
{
    if (!getenv("DISPLAY")) {
        GTEST_SKIP() << "needs an X display";
    }
    struct Case {
        const char *name;
        int w, h, res;
        bool game_fonts;
    } cases[] = {
        {"640x480, game font", 640, 480, 0, true},
        {"640x480, built-in font", 640, 480, 0, false},
        {"1024x768, game font", 1024, 768, 1, true},
        {"1024x768, built-in font", 1024, 768, 1, false},
    };
    const std::string text = long_report();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AlertWindow window(c.w, c.h, c.res, c.game_fonts);
        const alerttest::Run run =
            alerttest::run_alert("Error", text, {"Exit"}, 0, {testutil::key_press_event(SDLK_RETURN)});
        ASSERT_FALSE(run.overran);
        ASSERT_EQ(run.frames.size(), 1u);
        const alerttest::Frame &f = run.frames[0];

        // The box: its frame's colour, inside the window with room around it.
        const Box box = alerttest::find_colour(f.pixels, c.w, c.h, FRAME);
        ASSERT_GT(box.w, 0) << "no box";
        EXPECT_GE(box.x, 4);
        EXPECT_LE(box.x + box.w, c.w - 4);
        EXPECT_GE(box.y, 4);
        EXPECT_LE(box.y + box.h, c.h - 4);
        EXPECT_NEAR(box.x + box.w / 2, c.w / 2, 1);
        EXPECT_NEAR(box.y + box.h / 2, c.h / 2, 1);
        // Nothing drawn outside it.
        EXPECT_EQ(pixels_near(f, c.w, {0, 0, c.w, box.y}, {0, 0, 0}, 0), c.w * box.y);
        EXPECT_EQ(pixels_near(f, c.w, {0, box.y + box.h, c.w, c.h - box.y - box.h}, {0, 0, 0}, 0),
                  c.w * (c.h - box.y - box.h));
        EXPECT_GT(pixels_near(f, c.w, box, PANEL, 2), box.w * 4);

        // The title first, centred; then the whole report line by line; then
        // the button's label.
        ASSERT_GE(f.strings.size(), 3u);
        const DrawnString &title = f.strings.front();
        EXPECT_EQ(title.text, "Error");
        EXPECT_NEAR(title.x + title.w / 2, box.x + box.w / 2, 1);
        const DrawnString &label = f.strings.back();
        EXPECT_EQ(label.text, "Exit");
        std::string joined;
        int last_y = title.y;
        for (size_t i = 1; i + 1 < f.strings.size(); i++) {
            const DrawnString &line = f.strings[i];
            SCOPED_TRACE(line.text);
            EXPECT_TRUE(inside(line, box)) << line.x << "," << line.y << " " << line.w << "x" << line.h;
            EXPECT_GT(line.y, last_y);
            last_y = line.y;
            joined += line.text;
            if (!line.text.empty()) {
                EXPECT_GT(pixels_near(f, c.w, {line.x, line.y, line.w, line.h}, BODY_TEXT, 40), 0)
                    << "no text drawn";
            }
        }
        EXPECT_EQ(without_blanks(joined), without_blanks(text));
        EXPECT_TRUE(inside(title, box));
        EXPECT_TRUE(inside(label, box));
        EXPECT_GT(label.y, last_y);

        // The one button, highlighted, around its label.
        const Box face = alerttest::find_colour(f.pixels, c.w, c.h, BUTTON_SELECTED);
        ASSERT_GT(face.w, 0);
        EXPECT_TRUE(inside(label, face));
    }
}

TEST(AlertBox, ATextTooLongForTheWindowIsCutAtALine)
{
    if (!getenv("DISPLAY")) {
        GTEST_SKIP() << "needs an X display";
    }
    AlertWindow window(640, 480, 0, false);
    std::string text;
    for (int i = 1; i <= 100; i++) {
        text += "line " + std::to_string(i) + "\n";
    }
    const alerttest::Run run = alerttest::run_alert("Error", text, {"Exit"}, 0, {testutil::key_press_event(SDLK_RETURN)});
    ASSERT_EQ(run.frames.size(), 1u);
    const alerttest::Frame &f = run.frames[0];
    const Box box = alerttest::find_colour(f.pixels, 640, 480, FRAME);
    ASSERT_GT(box.w, 0);
    EXPECT_GE(box.y, 4);
    EXPECT_LE(box.y + box.h, 480 - 4);

    ASSERT_GE(f.strings.size(), 4u);
    const size_t lines = f.strings.size() - 2;
    EXPECT_LT(lines, 100u);
    EXPECT_GT(lines, 20u);
    for (size_t i = 0; i + 1 < lines; i++) {
        EXPECT_EQ(f.strings[i + 1].text, "line " + std::to_string(i + 1));
    }
    EXPECT_EQ(f.strings[lines].text, "line " + std::to_string(lines) + "...");
    EXPECT_EQ(f.strings.back().text, "Exit");
    EXPECT_TRUE(inside(f.strings.back(), box));
}

TEST(AlertBox, TheHighlightFollowsTheKeysAndAClickAnswers)
{
    if (!getenv("DISPLAY")) {
        GTEST_SKIP() << "needs an X display";
    }
    AlertWindow window(1024, 768, 1, true);
    // What the game had set: the second font, a colour, the pointer shown.
    gr_set_font(1);
    const font *game_font = Current_font;
    gr_set_color(10, 200, 30);
    const int hidden = mouse_hidden;

    // A first frame to find the buttons' labels.
    const std::vector<std::string> buttons = {"OK", "Quit"};
    alerttest::Run run = alerttest::run_alert("Unknown Command",
                                              "Unrecognized command line parameter, \"-fast\", continue?", buttons,
                                              1, {testutil::key_press_event(SDLK_ESCAPE)});
    ASSERT_EQ(run.answer, 1);
    ASSERT_EQ(run.frames.size(), 1u);
    const std::vector<DrawnString> &first = run.frames[0].strings;
    ASSERT_GE(first.size(), 4u);
    const DrawnString ok = first[first.size() - 2], quit = first.back();
    ASSERT_EQ(ok.text, "OK");
    ASSERT_EQ(quit.text, "Quit");
    EXPECT_EQ(ok.y, quit.y);
    EXPECT_LT(ok.x, quit.x);

    // A point of each button's face beside its label.
    auto face_at = [](const alerttest::Frame &f, const DrawnString &label) {
        return f.pixels[(size_t)(label.y + label.h / 2) * 1024 + (size_t)(label.x - 4)];
    };
    EXPECT_TRUE(gltest::near(face_at(run.frames[0], ok), BUTTON_SELECTED));
    EXPECT_TRUE(gltest::near(face_at(run.frames[0], quit), BUTTON));

    // Tab lights the second; a click on the first answers with it.
    const int cx = ok.x + ok.w / 2, cy = ok.y + ok.h / 2;
    run = alerttest::run_alert("Unknown Command", "Unrecognized command line parameter, \"-fast\", continue?",
                               buttons, 1,
                               {testutil::key_press_event(SDLK_TAB),
                                testutil::mouse_button_event(SDL_BUTTON_LEFT, true, cx, cy),
                                testutil::mouse_button_event(SDL_BUTTON_LEFT, false, cx, cy)});
    EXPECT_FALSE(run.overran);
    EXPECT_EQ(run.answer, 0);
    ASSERT_EQ(run.frames.size(), 3u);
    EXPECT_TRUE(gltest::near(face_at(run.frames[1], ok), BUTTON));
    EXPECT_TRUE(gltest::near(face_at(run.frames[1], quit), BUTTON_SELECTED));
    // Held down: the pressed face.
    EXPECT_FALSE(gltest::near(face_at(run.frames[2], ok), BUTTON_SELECTED));
    EXPECT_FALSE(gltest::near(face_at(run.frames[2], ok), BUTTON));

    // The game's drawing state is as it was.
    EXPECT_EQ(Current_font, game_font);
    EXPECT_EQ(gr_screen.current_color.red, 10);
    EXPECT_EQ(gr_screen.current_color.green, 200);
    EXPECT_EQ(mouse_hidden, hidden);
}
