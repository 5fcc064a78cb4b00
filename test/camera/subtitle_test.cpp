// Subtitles: wrapping, placement from the edges and by centring, the fade
// in and out over time, and what reaches the renderer.

#include "camera/camera.h"
#include "graphics/font.h"
#include "parse/textutil.h"
#include "parse/textutil_internal.h"
#include "support/recording_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Eight pixels per character, for the wrapping.
void measure_8px(int *w, int *h, const char *text, int len)
{
    // Counts characters up to len or the terminator, whichever comes first, so a width is exactly
    // 8 times the count: 12 characters give 96. Either output pointer may be null.
    int n = 0;
    while (text[n] && n < len) {
        n++;
    }
    if (w) {
        *w = 8 * n;
    }
    if (h) {
        *h = 10;
    }
}

// The screen, the subtitle list and the measuring function are globals, so SetUp puts each into a
// known state and TearDown clears them again for the next test. Positions in these tests rest on
// the 640 x 480 screen set here, and wrapping on measure_8px.
class Subtitles : public ::testing::Test {
protected:
    void SetUp() override
    {
        gr_screen = screen_info();
        gr_init_screen(GR_640, GR_STUB, 640, 480);
        gr_screen.rendering_to_texture = -1;
        recording_renderer::install();
        split_text_set_measure(measure_8px);
        subtitles_close();
    }
    void TearDown() override
    {
        subtitles_close();
        split_text_set_measure(nullptr);
        gr_screen = screen_info();
    }

    // The texts drawn since the last clear, with their positions.
    static std::vector<std::string> drawn()
    {
        // Keeps only the string calls, in drawing order, as "text@x,y" with the coordinates cut to
        // whole numbers. A single comparison then checks text, place, order and count.
        std::vector<std::string> out;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_string") {
                out.push_back(c.text + "@" + std::to_string((int)c.args[0]) + "," + std::to_string((int)c.args[1]));
            }
        }
        return out;
    }
};

}  // namespace

TEST_F(Subtitles, TextIsWrappedToTheWidth)
{
    const subtitle sub(10, 20, "alpha beta gamma delta", 2.0f, nullptr, 0.0f, nullptr, false, false, 100);
    // "alpha beta g" is 96 pixels; one more letter reaches 100 and the line
    // breaks at the last blank.
    EXPECT_EQ(sub.lines, (std::vector<std::string>{"alpha beta", "gamma delta"}));
    EXPECT_EQ(sub.text_x, 10);
    EXPECT_EQ(sub.text_y, 20);
    EXPECT_EQ(sub.image_id, -1);
    EXPECT_FLOAT_EQ(sub.time_displayed_end, 2.0f);

    // At most 64 lines however narrow.
    const std::string lots(200, 'x');
    // At 8 pixels a letter, no line of width 8 can hold more than one, so 200 letters would need
    // far more lines than the limit.
    const subtitle narrow(0, 0, lots.c_str(), 1.0f, nullptr, 0.0f, nullptr, false, false, 8);
    EXPECT_EQ(narrow.lines.size(), (size_t)SUBTITLE_MAX_LINES);

    // Text after the skip character is not measured.
    const std::string marked = std::string("abc ") + (char)255 + "hiddenlongword def";
    // Measured in full, these 23 characters would take 184 pixels and wrap at 64. Only the 4
    // before the skip character count, 32 pixels, so one line remains.
    const subtitle skipping(0, 0, marked.c_str(), 1.0f, nullptr, 0.0f, nullptr, false, false, 64);
    ASSERT_EQ(skipping.lines.size(), 1u);
}

TEST_F(Subtitles, NegativePositionsCountFromTheFarEdges)
{
    struct place_case {
        int x, y;
        int want_x, want_y;
    };
    // A negative value is added to the screen size: 640 - 100 = 540 and 480 - 50 = 430. Zero still
    // means the near edge, and the rows with mixed signs show that each axis is treated on its
    // own.
    const place_case cases[] = {
        {-100, -50, 540, 430},
        {-1, 5, 639, 5},
        {30, -480, 30, 0},
        {0, 0, 0, 0},
    };
    for (const place_case &c : cases) {
        const subtitle sub(c.x, c.y, "words", 1.0f, nullptr, 0.0f, nullptr, false, false, 200);
        EXPECT_EQ(sub.text_x, c.want_x) << c.x << ", " << c.y;
        EXPECT_EQ(sub.text_y, c.want_y) << c.x << ", " << c.y;
        // The image position follows the same rule even when no image is given.
        EXPECT_EQ(sub.image_x, c.want_x);
        EXPECT_EQ(sub.image_y, c.want_y);
    }
}

TEST_F(Subtitles, CentringUsesTheTextBlockSize)
{
    // Without a current font every line measures 16 x 16.
    int w = 0;
    int h = 0;
    gr_get_string_size(&w, &h, "one");
    ASSERT_EQ(w, 16);
    ASSERT_EQ(h, 16);

    // Wrapping uses the 8-pixel measure, 13 characters or 104 pixels against 64, hence two lines.
    // The block size uses the 16 x 16 string size instead: 16 wide and 2 x 16 = 32 high. Centring
    // overrides the -300, which would otherwise give 340 and 180.
    const subtitle both(-300, -300, "one two three", 1.0f, nullptr, 0.0f, nullptr, true, true, 64);
    ASSERT_EQ(both.lines.size(), 2u);
    EXPECT_EQ(both.text_x, (640 - 16) / 2);
    EXPECT_EQ(both.text_y, (480 - 32) / 2);

    // Centred across only: y keeps its own rule (from the bottom edge here).
    const subtitle across(-300, -100, "one", 1.0f, nullptr, 0.0f, nullptr, true, false, 200);
    EXPECT_EQ(across.text_x, 312);
    EXPECT_EQ(across.text_y, 380);
    EXPECT_EQ(across.image_y, 380);
}

TEST_F(Subtitles, FadesInHoldsAndFadesOut)
{
    subtitles.emplace_back(40, 60, "hello", 3.0f, nullptr, 1.0f, nullptr, false, false, 200);
    // The fade time counts twice, once in and once out: 3 + 2 x 1 = 5.
    EXPECT_FLOAT_EQ(subtitles[0].time_displayed_end, 5.0f);

    struct frame {
        float time;
        int alpha;  // -1: not drawn
    };
    // Alpha is the faded fraction of 255, cut down: 0.25 gives 63.75, so 63, and at 4.25 s the
    // remaining 0.75 gives 191. The end itself is still drawn, with alpha 0; only later times draw
    // nothing.
    const frame frames[] = {
        {0.0f, 0},    {0.25f, 63},  {0.5f, 127},  {1.0f, 255},  {2.5f, 255}, {4.0f, 255},
        {4.25f, 191}, {4.5f, 127},  {4.75f, 63},  {5.0f, 0},    {5.25f, -1}, {5.5f, -1},
    };
    for (const frame &f : frames) {
        // Setting the clock directly makes each row independent of the one before. The expected
        // alpha belongs to this time, before the draw call adds its 0.25 s.
        subtitles[0].time_displayed = f.time;
        recording_renderer::clear();
        // 77 matches no expected alpha, so a draw that failed to set the colour would show up.
        gr_screen.current_color.alpha = 77;
        subtitles_draw_all(0.25f);
        if (f.alpha < 0) {
            EXPECT_TRUE(drawn().empty()) << "at " << f.time;
            EXPECT_FLOAT_EQ(subtitles[0].time_displayed, f.time) << "the clock stops";
        } else {
            EXPECT_EQ(drawn(), (std::vector<std::string>{"hello@40,60"})) << "at " << f.time;
            EXPECT_EQ(gr_screen.current_color.alpha, f.alpha) << "at " << f.time;
            EXPECT_FLOAT_EQ(subtitles[0].time_displayed, f.time + 0.25f);
        }
    }
}

TEST_F(Subtitles, ClockAdvancesByTheFrameTime)
{
    // Ends at 1 + 2 x 0.5 = 2 s. Two quarter-second steps bring the clock exactly to the end of
    // the fade in, where alpha is already full.
    subtitle sub(0, 0, "tick", 1.0f, nullptr, 0.5f, nullptr, false, false, 200);
    sub.step_and_draw(0.25f);
    sub.step_and_draw(0.25f);
    EXPECT_FLOAT_EQ(sub.time_displayed, 0.5f);
    EXPECT_EQ(sub.current_alpha(), 255);
    // Twenty steps would take the clock to 2.5 s if it never stopped. It halts after the first
    // step that passes 2 s, so it can overshoot by at most one step of 0.1, plus rounding.
    for (int i = 0; i < 20; i++) {
        sub.step_and_draw(0.1f);
    }
    // Stopped just past the end (2 s).
    EXPECT_GT(sub.time_displayed, 2.0f);
    EXPECT_LT(sub.time_displayed, 2.11f);
}

TEST_F(Subtitles, LinesAreDrawnDownwardByTheFontHeight)
{
    // "first line s" reaches the full 96 pixels, so the break falls at the blank before it. The x
    // is 640 - 200 = 440, and the second line sits 16 lower.
    subtitles.emplace_back(-200, 100, "first line second line", 1.0f, nullptr, 0.0f, nullptr, false, false, 96);
    subtitles_draw_all(0.1f);
    // The font height without a current font is 16.
    EXPECT_EQ(drawn(), (std::vector<std::string>{"first line@440,100", "second line@440,116"}));
}

TEST_F(Subtitles, DefaultColourIsOpaqueBlendedWhite)
{
    const subtitle sub(0, 0, "white", 1.0f, nullptr, 0.0f, nullptr, false, false, 200);
    EXPECT_EQ(sub.text_color.red, 255);
    EXPECT_EQ(sub.text_color.green, 255);
    EXPECT_EQ(sub.text_color.blue, 255);
    EXPECT_EQ(sub.text_color.alpha, 255);
    EXPECT_EQ(sub.text_color.is_alphacolor, 1);
    EXPECT_EQ(sub.text_color.magic, GR_COLOR_MAGIC);

    color red;
    gr_init_alphacolor(&red, 255, 0, 0, 255, AC_TYPE_HALF);
    // With no fade the alpha is full from the start, and green at 0 tells the given colour from
    // the default white.
    subtitles.emplace_back(0, 0, "red", 1.0f, nullptr, 0.0f, &red, false, false, 200);
    subtitles_draw_all(0.5f);
    EXPECT_EQ(gr_screen.current_color.red, 255);
    EXPECT_EQ(gr_screen.current_color.green, 0);
    // Display and fade times are taken as magnitudes.
    const subtitle negative(0, 0, "neg", -2.0f, nullptr, -0.5f, nullptr, false, false, 200);
    EXPECT_FLOAT_EQ(negative.display_time, 2.0f);
    EXPECT_FLOAT_EQ(negative.fade_time, 0.5f);
    // The end is computed from the magnitudes: 2 + 2 x 0.5 = 3.
    EXPECT_FLOAT_EQ(negative.time_displayed_end, 3.0f);
}

TEST_F(Subtitles, MissingImageLeavesTheTextShowing)
{
    subtitles.emplace_back(5, 6, "caption", 1.0f, "no_such_image", 0.0f, nullptr, false, false, 200);
    const subtitle &sub = subtitles[0];
    // A failed load leaves no trace of the requested name, and drawing then skips the bitmap call
    // altogether.
    EXPECT_EQ(sub.image_id, -1);
    EXPECT_STREQ(sub.image_filename, "");
    subtitles_draw_all(0.1f);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"caption@5,6"}));
    EXPECT_EQ(recording_renderer::count("gf_set_bitmap"), 0);

    // Copies keep the text and have no image either.
    const subtitle copy = sub;
    EXPECT_EQ(copy.lines, sub.lines);
    EXPECT_EQ(copy.image_id, -1);
}

TEST_F(Subtitles, NothingToShowDrawsNothing)
{
    subtitles.emplace_back(0, 0, nullptr, 3.0f, nullptr, 1.0f, nullptr, false, false, 200);
    subtitles.emplace_back(0, 0, "", 3.0f, "", 1.0f, nullptr, false, false, 200);
    // The clock is at 0, well inside the display time, and the fade test shows that text at alpha
    // 0 is still recorded. An empty result therefore comes from the missing text, not from the
    // timing.
    subtitles_draw_all(0.1f);
    EXPECT_TRUE(drawn().empty());
    EXPECT_TRUE(subtitles[0].lines.empty());

    subtitles_close();
    EXPECT_TRUE(subtitles.empty());
}
