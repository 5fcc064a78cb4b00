// The pieces the multiplayer screens share: the common text area's wrapping,
// limits, scrolling and drawing, the notify line, the join sounds.

#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/alphacolors.h"
#include "graphics/font.h"
#include "io/timer.h"
#include "network/multiui.h"

#include "support/recording_renderer.h"
#include "../ui/ui_sound_fixture.h"

#include <gtest/gtest.h>


#include <string>
#include <vector>

namespace {

void no_event(int, int) {}
void no_change(int, int) {}
void no_frame(int) {}
// States without their screens: the notify line only asks which state is up.
const gameseq_dispatch Quiet_states = {no_event, no_change, no_change, no_frame};

// Fixture for the text area and the notify line that the screens share. Both live outside the test
// object, so they are emptied before and after each test, or text from one test would show up in
// the next.
class MultiCommon : public uitest::UiSoundTest {
protected:
    void SetUp() override
    {
        UiSoundTest::SetUp();
        // Wrapping and centring measure text with the current font, so one has to be selected
        // before a text is set.
        gr_set_font(font_load_and_select("font01.bf"));
        alpha_colors_init();
        gameseq_init();
        gameseq_set_dispatch(&Quiet_states);
        multi_common_set_text("", 0);
        multi_common_notify_clear();
        recording_renderer::clear();
    }
    void TearDown() override
    {
        multi_common_set_text("", 0);
        multi_common_notify_clear();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        UiSoundTest::TearDown();
    }

    // The texts one draw of the area shows, in order.
    static std::vector<std::string> shown()
    {
        // Earlier recordings are dropped first, so the result holds this one draw, with the "more"
        // mark as its last entry when there is one.
        recording_renderer::clear();
        multi_common_render_text();
        std::vector<std::string> out;
        for (const drawn_text &t : recording_renderer::texts()) {
            out.push_back(t.text);
        }
        return out;
    }

    // The last line ends in a newline too. The expected lists show that this adds no empty row at
    // the end.
    static std::string numbered_lines(int count)
    {
        std::string text;
        for (int i = 0; i < count; i++) {
            text += "line" + std::to_string(i) + "\n";
        }
        return text;
    }

    // A sound counts as started when its handle slot changes. The action is a plain function
    // pointer, so only functions without arguments or lambdas without captures fit.
    bool sound_played(int n, void (*action)())
    {
        const int before = Snds_iface_handle[n];
        action();
        return Snds_iface_handle[n] != before;
    }
};

// Both ends are included: lines_from(2, 9, false) gives eight lines.
std::vector<std::string> lines_from(int first, int last, bool more)
{
    std::vector<std::string> out;
    for (int i = first; i <= last; i++) {
        out.push_back("line" + std::to_string(i));
    }
    if (more) {
        out.push_back("more");
    }
    return out;
}

TEST_F(MultiCommon, TheScrollFlagShowsTheEndAndTheMoreMarkWhatLiesBelow)
{
    struct Case {
        int res, lines, scroll;
        std::vector<std::string> expected;
    };
    // Eight lines fit at 640x480 and twelve at 1024x768. With the scroll flag the first line shown
    // is the count less what fits, but not below 0: 10 - 8 = 2, 15 - 12 = 3, and 5 lines start at
    // 0. The mark appears only while lines remain below.
    const Case cases[] = {
        {GR_640, 10, 1, lines_from(2, 9, false)},
        {GR_640, 10, 0, lines_from(0, 7, true)},
        {GR_640, 5, 1, lines_from(0, 4, false)},
        {GR_1024, 10, 0, lines_from(0, 9, false)},
        {GR_1024, 15, 1, lines_from(3, 14, false)},
        {GR_1024, 15, 0, lines_from(0, 11, true)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.res) + " " + std::to_string(c.lines) + " " + std::to_string(c.scroll));
        // The resolution is switched before the text is set, so that setting and drawing work with
        // the same area.
        gr_screen.res = c.res;
        multi_common_set_text(numbered_lines(c.lines).c_str(), c.scroll);
        EXPECT_EQ(shown(), c.expected);
    }
}

TEST_F(MultiCommon, LinesAreDrawnInGreyDownTheAreaAndTheMarkInRedAtItsFoot)
{
    // Nine lines are one more than fits, so the draw gives eight rows plus the mark, nine texts in
    // all.
    multi_common_set_text(numbered_lines(9).c_str(), 0);
    recording_renderer::clear();
    multi_common_render_text();
    const auto &texts = recording_renderer::texts();
    ASSERT_EQ(texts.size(), 9u);
    const int h = gr_get_font_height();
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(texts[i].x, 29);
        EXPECT_EQ(texts[i].y, 396 + i * h);
        EXPECT_EQ(texts[i].r, 105);
        EXPECT_EQ(texts[i].g, 105);
    }
    EXPECT_EQ(texts[8].text, "more");
    EXPECT_EQ(texts[8].y, 396 + 76 - 5);
    EXPECT_EQ(texts[8].r, 200);
    EXPECT_EQ(texts[8].g, 0);
}

TEST_F(MultiCommon, TextsOverTheLimitChangeNothingAndLongTextsKeepTwentyLines)
{
    multi_common_set_text("kept\n", 0);
    // One character over the limit: the whole text is refused, not cut, and the former one stays.
    multi_common_set_text(std::string(2001, 'x').c_str(), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"kept"});

    // Only line0 to line19 survive of the 25, so the end of the text is line19 and the view starts
    // at 20 - 8 = 12.
    multi_common_set_text(numbered_lines(25).c_str(), 1);
    // The end of twenty lines, with eight shown at 640x480.
    EXPECT_EQ(shown(), lines_from(12, 19, false));

    // 1995 characters and a line that would pass 2000: dropped.
    // A run after "$" is not measured: 1,990 characters on one line.
    std::string base = "$" + std::string(1988, 'a');
    base += " \nlast";
    ASSERT_EQ(base.size(), 1995u);
    multi_common_set_text(base.c_str(), 0);
    // Nine more characters would make 2004, so this addition is dropped whole. The text before it
    // stays intact and can still take the shorter one.
    multi_common_add_text("\ntoo long", 1);
    multi_common_add_text("\nok", 1);  // 1998: fits
    const std::vector<std::string> after = shown();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].size(), 99u);  // a line keeps 99 characters
    EXPECT_EQ(after[1], "last");
    EXPECT_EQ(after[2], "ok");
}

TEST_F(MultiCommon, AddedProgressLinesWrapWithTheWholeText)
{
    multi_common_set_text("", 0);
    for (int i = 0; i < 22; i++) {
        multi_common_add_text(("line" + std::to_string(i) + "\n").c_str(), 0);
    }
    // Lines past the twentieth are not kept: the top shows, 8 of 20.
    EXPECT_EQ(shown(), lines_from(0, 7, true));
    // Adding an empty text changes no line, but its scroll flag moves the view to the end.
    multi_common_add_text("", 1);
    EXPECT_EQ(shown(), lines_from(12, 19, false));
}

TEST_F(MultiCommon, ScrollingMovesWithSoundNineAndRefusesAtTheEndsWithTen)
{
    multi_common_set_text(numbered_lines(10).c_str(), 0);
    EXPECT_TRUE(sound_played(10, multi_common_scroll_up));
    EXPECT_EQ(shown(), lines_from(0, 7, true));
    EXPECT_TRUE(sound_played(9, multi_common_scroll_down));
    EXPECT_TRUE(sound_played(9, multi_common_scroll_down));
    EXPECT_EQ(shown(), lines_from(2, 9, false));
    EXPECT_TRUE(sound_played(10, multi_common_scroll_down));
    EXPECT_EQ(shown(), lines_from(2, 9, false));
    EXPECT_TRUE(sound_played(9, multi_common_scroll_up));
    EXPECT_EQ(shown(), lines_from(1, 8, true));
}

TEST_F(MultiCommon, TheNotifyLineShowsForItsTimeAtTheScreensPlace)
{
    struct Where {
        int state, res, y;
    };
    // A y of -1 marks a state in which the line is not drawn, even though a text was just set.
    const Where places[] = {
        {GS_STATE_MULTI_JOIN_GAME, GR_640, 375},     {GS_STATE_MULTI_JOIN_GAME, GR_1024, 605},
        {GS_STATE_MULTI_HOST_SETUP, GR_640, 380},    {GS_STATE_MULTI_CLIENT_SETUP, GR_1024, 610},
        {GS_STATE_MULTI_START_GAME, GR_640, 380},    {GS_STATE_MULTI_HOST_OPTIONS, GR_640, -1},
        {GS_STATE_MAIN_MENU, GR_640, -1},
    };
    for (const Where &w : places) {
        SCOPED_TRACE(w.state);
        gameseq_set_state(w.state);
        gr_screen.res = w.res;
        // The line is centred on the unscaled width, so it has to change along with the
        // resolution.
        gr_screen.max_w_unscaled = w.res == GR_1024 ? 1024 : 640;
        multi_common_notify("Hello there");
        recording_renderer::clear();
        multi_common_render_notify();
        const drawn_text *t = recording_renderer::find_text("Hello there");
        if (w.y < 0) {
            EXPECT_EQ(t, nullptr);
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->y, w.y);
        int sw = 0, sh = 0;
        gr_get_string_size(&sw, &sh, "Hello there");
        EXPECT_EQ(t->x, (gr_screen.max_w_unscaled - sw) / 2);
    }

    gameseq_set_state(GS_STATE_MULTI_JOIN_GAME);
    gr_screen.res = GR_640;
    gr_screen.max_w_unscaled = 640;
    const int start = timestamp_now();
    multi_common_notify("first");
    timestamp_set_ticker(start + 3000);
    multi_common_notify("second");  // replaces at once, with its own time
    // The second text is now 3000 old and still up. Had it kept the first one's start it would be
    // 6000 old and gone. At 6600 its age is 3600 and it has run out.
    timestamp_set_ticker(start + 6000);
    recording_renderer::clear();
    multi_common_render_notify();
    EXPECT_EQ(recording_renderer::find_text("first"), nullptr);
    EXPECT_NE(recording_renderer::find_text("second"), nullptr);
    timestamp_set_ticker(start + 6600);
    recording_renderer::clear();
    multi_common_render_notify();
    EXPECT_TRUE(recording_renderer::texts().empty());
    // A null text must not bring the expired one back either.
    multi_common_notify(nullptr);  // nothing to show: no change
    multi_common_render_notify();
    EXPECT_TRUE(recording_renderer::texts().empty());
}

TEST_F(MultiCommon, BothJoinSoundsAreInterfaceSoundTwo)
{
    // The lambdas supply the player argument, which sound_played cannot pass on. Null is enough
    // here.
    EXPECT_TRUE(sound_played(2, [] { multi_play_join_sound(nullptr); }));
    EXPECT_TRUE(sound_played(2, [] { multi_play_new_player_sound(nullptr); }));
}

TEST_F(MultiCommon, ReceivedTextIsShownAsItStandsNotAsAFormat)
{
    // Passed on as a format, the percent marks would read arguments that do not exist, and %n
    // would write to memory. The run after "$", though left out of measuring, must still be drawn.
    multi_common_set_text("%s%n%d $skip these", 0);
    const std::vector<std::string> s = shown();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0], "%s%n%d $skip these");
}

}  // namespace
