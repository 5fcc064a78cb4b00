// The modal popup driven inside its own frame loop: results of popup,
// popup_till_condition and popup_input for scripted keys and pointer input,
// with the interface sounds they play; refusal while one is up; the close
// request; wrapping of long and wide messages; the bitmap chosen for each
// choice; the clock pause by game mode; and keys handed to the controls in a
// mission.

#include "popup_fixture.h"

#include "controlconfig/controlsconfig.h"
#include "io/key.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "popup/popup_internal.h"
#include "ui/ui.h"

#include <cstring>
#include <string>
#include <vector>

using namespace popuptest;
using uitest::at;
using uitest::key_in;
using uitest::press_at;
using uitest::release_at;

namespace {

// 640x480 positions: over the bitmap button of each choice place, over the
// text area of choice 0, and off every gadget.
const int BUTTON_X = 484;
// Indexed by choice place from the top down. The cases point at places 0 and 1 with two choices up
// and at place 2 with three.
const int BUTTON_Y[3] = {234, 268, 296};
// Choice texts end at x 464, as the alignment test below checks, so x 460 falls inside even a
// short label such as "No", and y 240 lies just under the text's top at 236.
const int TEXT_X = 460, TEXT_Y = 240;
const int OFF_X = 10, OFF_Y = 10;

// One row of the table below: the popup to open, one input per frame to feed it, and what must
// come of it. The result is the index of the choice taken, or -1 when the popup is left by Escape.
struct ChoiceCase {
    const char *name;
    int nchoices;
    int flags;
    std::vector<Input> script;
    int result;
    // Compared as a whole set, so an extra sound fails the case just as a missing one does. A
    // sound started several times counts once.
    std::set<int> sounds;
};

class PopupChoiceTest : public PopupTest {
protected:
    // The count passed to popup must equal the number of choice texts that follow it, since the
    // message comes right after them in the argument list. The character after an ampersand is the
    // choice's key, so "&Yes" answers to y. A count other than 1 or 2 opens three choices.
    int open(const ChoiceCase &c)
    {
        switch (c.nchoices) {
        case 1:
            return popup(c.flags, 1, "&Ok", "One choice");
        case 2:
            return popup(c.flags, 2, "&No", "&Yes", "Two choices");
        default:
            return popup(c.flags, 3, "&First", "&Second", "&Third", "Three choices");
        }
    }
};

// Opens a new popup for each row, so the selection starts at choice 0 again. Three Tabs over three
// choices go 1, 2, 0 and Enter returns 0; Down, Down, keypad 8 goes 1, 2, 1 and Enter returns 1.
TEST_F(PopupChoiceTest, ResultsAndSoundsOfScriptedInput)
{
    // Each row expects 28 and 29, whatever happens between opening and closing. Rows where the
    // pointer comes over a button bitmap add 17; hovering a choice's text does not.
    const std::set<int> OPEN_CLOSE = {28, 29};
    // Sound 18 is expected only where a key really moves the selection, so Tab with a single
    // choice must not bring it in.
    const std::set<int> MOVED = {18, 28, 29};
    const std::vector<ChoiceCase> cases = {
        {"Enter takes the first choice", 2, 0, {key_in(SDLK_RETURN)}, 0, OPEN_CLOSE},
        {"the choice key", 2, 0, {key_in(SDLK_y)}, 1, OPEN_CLOSE},
        {"the choice key with Shift types another character", 2, 0, {shift_key(SDLK_y), key_in(SDLK_RETURN)}, 0,
         OPEN_CLOSE},
        {"Escape", 2, 0, {key_in(SDLK_ESCAPE)}, -1, OPEN_CLOSE},
        {"Escape refused", 2, POPUP_NO_ESCAPE, {key_in(SDLK_ESCAPE), key_in(SDLK_RETURN)}, 0, OPEN_CLOSE},
        {"Tab moves on", 3, 0, {key_in(SDLK_TAB), key_in(SDLK_RETURN)}, 1, MOVED},
        {"Tab wraps to the first", 3, 0,
         {key_in(SDLK_TAB), key_in(SDLK_TAB), key_in(SDLK_TAB), key_in(SDLK_RETURN)}, 0, MOVED},
        {"Shift+Tab from the first goes to the last", 3, 0, {shift_key(SDLK_TAB), key_in(SDLK_RETURN)}, 2, MOVED},
        {"Up from the first goes to the last", 3, 0, {key_in(SDLK_UP), key_in(SDLK_RETURN)}, 2, MOVED},
        {"Down then keypad 8", 3, 0, {key_in(SDLK_DOWN), key_in(SDLK_DOWN), key_in(SDLK_KP8), key_in(SDLK_RETURN)},
         1, MOVED},
        {"keypad 2", 2, 0, {key_in(SDLK_KP2), key_in(SDLK_RETURN)}, 1, MOVED},
        {"one choice: Tab is silent", 1, 0, {key_in(SDLK_TAB), key_in(SDLK_RETURN)}, 0, OPEN_CLOSE},
        // The hovered button takes the selection back in the same frame.
        {"Tab with the pointer over a button is silent", 2, 0,
         {at(BUTTON_X, BUTTON_Y[0]), key_in(SDLK_TAB), at(OFF_X, OFF_Y), key_in(SDLK_RETURN)}, 0, {17, 28, 29}},
        {"a click on the second button", 2, 0,
         {at(BUTTON_X, BUTTON_Y[1]), press_at(BUTTON_X, BUTTON_Y[1]), release_at(BUTTON_X, BUTTON_Y[1])}, 1,
         {17, 28, 29}},
        {"a click on the third button", 3, 0,
         {at(BUTTON_X, BUTTON_Y[2]), press_at(BUTTON_X, BUTTON_Y[2]), release_at(BUTTON_X, BUTTON_Y[2])}, 2,
         {17, 28, 29}},
        {"a click on the first choice's text", 2, 0,
         {at(TEXT_X, TEXT_Y), press_at(TEXT_X, TEXT_Y), release_at(TEXT_X, TEXT_Y)}, 0, OPEN_CLOSE},
        {"hovering picks the choice Enter takes", 2, 0, {at(BUTTON_X, BUTTON_Y[1]), key_in(SDLK_RETURN)}, 1,
         {17, 28, 29}},
        {"a key no choice has decides nothing", 2, 0, {key_in(SDLK_q), key_in(SDLK_RETURN)}, 0, OPEN_CLOSE},
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(c.name);
        // No popup here can return 99, so a result that was never assigned cannot match an
        // expected value.
        int result = 99;
        PopupRun r = run(c.script, [&]() { result = open(c); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(r.sounds, c.sounds);
        // A popup left marked as up would make the next row's popup be refused with -1, so this
        // check shows which row caused it.
        EXPECT_FALSE(popup_active());
        EXPECT_FALSE(r.capped);
    }
}

// Place and index are different things: the lone choice is drawn where the second of two would be,
// yet it still returns index 0. The expected corner (474, 258) is 10 pixels up and left of the
// point used above to click the second button.
TEST_F(PopupTest, TheOnlyAffirmativeChoiceSitsInTheSecondPlace)
{
    int x = -1, y = -1;
    int result = 99;
    // The default frame cap of 60 is spelt out here and in later tests only because the per-frame
    // callback comes after it in the argument list.
    run({key_in(SDLK_RETURN)}, [&]() { result = popup(POPUP_AFFIRMATIVE_ICON, 1, "Go", "Go on?"); }, 60, [&](int n) {
        // The button is read while the popup is still up, after its first flip and before Enter is
        // queued.
        if (n == 1) {
            x = Popup_choice_buttons[0].x;
            y = Popup_choice_buttons[0].y;
        }
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(x, 474);
    EXPECT_EQ(y, 258);
}

// Checks the choice of bitmap twice: by calling popup_choice_bitmap on a hand-filled popup_info,
// which needs no frame loop, and then once through a real popup.
TEST_F(PopupTest, ButtonBitmapsFollowTheChoiceTexts)
{
    struct Case {
        int flags;
        int nchoices;
        std::vector<const char *> texts;
        // Expected code for each choice in order. A generic code is 2 plus the choice's index, so
        // the second choice gets 3 even when the first one is not generic.
        std::vector<int> bitmaps;  // 0 negative, 1 affirmative, 2..4 generic
    };
    // The rows set out the precedence: POPUP_PLAIN_ICONS beats both the texts and the icon flags;
    // texts match in either case, as "o&K" and "&no" show; with two choices the negative flag goes
    // to the first and the affirmative to the second; with three choices the icon flags change
    // nothing.
    const std::vector<Case> cases = {
        {0, 1, {"&Ok"}, {1}},
        {POPUP_PLAIN_ICONS, 1, {"&Ok"}, {2}},
        {0, 1, {"o&K"}, {1}},
        {0, 2, {"&No", "&Yes"}, {0, 1}},
        {0, 2, {"&Cancel", "Retry"}, {0, 3}},
        {POPUP_PLAIN_ICONS, 2, {"&No", "&Yes"}, {2, 3}},
        {POPUP_AFFIRMATIVE_ICON, 1, {"Go"}, {1}},
        {POPUP_NEGATIVE_ICON, 1, {"Stop"}, {0}},
        {POPUP_AFFIRMATIVE_ICON | POPUP_PLAIN_ICONS, 1, {"Go"}, {2}},
        {POPUP_NEGATIVE_ICON | POPUP_AFFIRMATIVE_ICON, 2, {"Back", "Go"}, {0, 1}},
        {0, 2, {"Back", "Go"}, {2, 3}},
        {POPUP_NEGATIVE_ICON | POPUP_AFFIRMATIVE_ICON, 3, {"A", "B", "C"}, {2, 3, 4}},
        {0, 3, {"&Yes", "B", "&no"}, {1, 3, 0}},
    };
    for (const Case &c : cases) {
        popup_info pi = {};
        pi.nchoices = c.nchoices;
        std::vector<std::string> clean;
        for (const char *t : c.texts) {
            std::string s;
            // The function is given texts without the key marker, so "o&K" has to become "oK"
            // first.
            for (const char *p = t; *p; p++) {
                if (*p != '&') {
                    s += *p;
                }
            }
            clean.push_back(s);
        }
        // The pointers are taken in a second loop, once the vector has stopped growing. A
        // push_back can move the strings, and a short string's characters move with it, which
        // would leave earlier pointers dangling.
        for (int i = 0; i < c.nchoices; i++) {
            pi.button_text[i] = const_cast<char *>(clean[i].c_str());
        }
        for (int i = 0; i < c.nchoices; i++) {
            EXPECT_EQ(popup_choice_bitmap(&pi, i, c.flags), c.bitmaps[i])
                << c.texts[i] << " of " << c.nchoices << " with flags " << std::hex << c.flags;
        }
    }

    // And the button of a real popup loads that bitmap.
    std::string base;
    run({key_in(SDLK_RETURN)}, [&]() { popup(0, 2, "&Cancel", "&Yes", "Sure?"); }, 60, [&](int n) {
        if (n == 1 && Popup_choice_buttons[0].bitmap_base_name) {
            base = Popup_choice_buttons[0].bitmap_base_name;
        }
    });
    EXPECT_EQ(base, "Pop_00");
}

// The three inner calls are made from the flip hook, so they run nested inside the outer popup's
// frame loop. They must return at once, and the outer popup must still take its Enter and return
// 0.
TEST_F(PopupTest, ASecondPopupIsRefusedWhileOneIsUp)
{
    int inner = 99;
    // Starts as a non-null pointer because null is the answer expected from a refusal.
    char *inner_text = (char *)"not called";
    int inner_till = 99;
    int result = 99;
    run({key_in(SDLK_RETURN)}, [&]() { result = popup(0, 1, "&Ok", "Outer"); }, 60, [&](int n) {
        if (n == 1) {
            inner = popup(0, 1, "&Ok", "Inner");
            inner_text = popup_input(0, "Inner");
            inner_till = popup_till_condition(nullptr, "&Ok", "Inner");
        }
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(inner, -1);
    EXPECT_EQ(inner_text, nullptr);
    EXPECT_EQ(inner_till, -1);
}

// The condition is a plain function without arguments, so its counter, its firing point and what
// it saw are kept in these variables. A test must reset them before it opens a popup.
int Condition_frames = 0;
int Condition_fires_at = 0;
int Condition_inner = 99;
// Returns 0 to keep the popup up and 7 from the chosen call onwards: with a firing point of 4,
// calls 1 to 3 return 0 and call 4 returns 7. The first call also tries to open a popup, to show
// that the refusal holds inside the condition too.
int count_condition()
{
    Condition_frames++;
    if (Condition_frames == 1) {
        Condition_inner = popup(0, 1, "&Ok", "Inside the condition");
    }
    return Condition_frames >= Condition_fires_at ? 7 : 0;
}

// The condition's own value comes back as the result, while the choice, its key and Escape all
// give 0. Escape therefore differs here from popup, where it gives -1.
TEST_F(PopupTest, TillConditionEndsOnTheConditionAChoiceOrEscape)
{
    struct Case {
        const char *name;
        int fires_at;
        std::vector<Input> script;
        int result;
    };
    // A firing point of 100 lies beyond the frame cap of 60, so in those rows only the scripted
    // key can end the popup in time.
    const std::vector<Case> cases = {
        {"the condition", 4, {}, 7},
        {"the choice", 100, {key_in(SDLK_RETURN)}, 0},
        {"the choice key", 100, {key_in(SDLK_w)}, 0},
        {"Escape", 100, {key_in(SDLK_ESCAPE)}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Condition_frames = 0;
        Condition_fires_at = c.fires_at;
        Condition_inner = 99;
        int result = 99;
        PopupRun r = run(c.script, [&]() { result = popup_till_condition(count_condition, "&Wait", "Waiting"); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(r.sounds, (std::set<int>{28, 29}));
        EXPECT_EQ(Condition_inner, -1);
        EXPECT_FALSE(popup_active());
    }
}

// The request is made after frame 2, well before the condition fires. Six calls and a result of 7
// show that the popup went on as if nothing had been asked.
TEST_F(PopupTest, TillConditionIgnoresTheCloseRequest)
{
    Condition_frames = 0;
    Condition_fires_at = 6;
    int result = 99;
    run({}, [&]() { result = popup_till_condition(count_condition, "&Wait", "Waiting"); }, 60, [](int n) {
        if (n == 2) {
            popup_kill_any_active();
        }
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(Condition_frames, 6);
}

TEST_F(PopupTest, InputReturnsTheTypedTextOrNullOnEscape)
{
    struct Case {
        const char *name;
        int limit;
        std::vector<Input> script;
        const char *text;  // null: the popup returns null
    };
    // Six letters and Enter, shared by two rows. With a limit of 4 the letters e and f are dropped
    // and Enter still returns "abcd".
    std::vector<Input> typed = {key_in(SDLK_a), key_in(SDLK_b), key_in(SDLK_c), key_in(SDLK_d),
                                key_in(SDLK_e), key_in(SDLK_f), key_in(SDLK_RETURN)};
    // Enter on an empty field gives an empty string and not null, so a caller can tell it from
    // Escape, which gives null even after a letter was typed.
    const std::vector<Case> cases = {
        {"Enter takes the text", -1, typed, "abcdef"},
        {"the limit cuts it", 4, typed, "abcd"},
        {"nothing typed", -1, {key_in(SDLK_RETURN)}, ""},
        {"Escape", -1, {key_in(SDLK_a), key_in(SDLK_ESCAPE)}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char *text = (char *)"not called";
        run(c.script, [&]() { text = popup_input(0, "Name?", c.limit); });
        if (c.text) {
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, c.text);
        } else {
            EXPECT_EQ(text, nullptr);
        }
    }
}

TEST_F(PopupTest, InputLimitsAboveTheBufferBecome254)
{
    // Pairs of asked and stored limit. This is not a plain clamp: 255 is kept as it is, while 256,
    // 300 and the negative default all become 254.
    const int limits[][2] = {{-1, 254}, {300, 254}, {256, 254}, {255, 255}, {10, 10}};
    for (const auto &l : limits) {
        int seen = -1;
        run({key_in(SDLK_ESCAPE)}, [&]() { popup_input(0, "Name?", l[0]); }, 60,
            [&](int) { seen = Popup_info.max_input_text_len; });
        EXPECT_EQ(seen, l[1]) << "asked " << l[0];
    }
}

TEST_F(PopupTest, KillAnyActiveClosesAtTheNextFrame)
{
    // The request must not be remembered when no popup is up, or it would be waiting for the next
    // one to open.
    popup_kill_any_active();  // nothing is up: nothing happens
    EXPECT_EQ(Popup_close_request, 0);

    int result = 99;
    PopupRun r = run({}, [&]() { result = popup(0, 2, "&No", "&Yes", "Closing"); }, 60, [](int n) {
        if (n == 3) {
            popup_kill_any_active();
        }
    });
    EXPECT_EQ(result, -1);
    // The request comes after the third flip and the popup ends without flipping a fourth frame.
    // The result is -1, the same as for Escape.
    EXPECT_EQ(r.frames, 3);
    EXPECT_TRUE(r.sounds.count(29));
}

// Each line ends in a newline, the last one included. The popup is expected not to count an empty
// line after it, so 15 lines here give 15 message lines.
std::string numbered_lines(int n)
{
    std::string text;
    for (int i = 1; i <= n; i++) {
        text += "Line " + std::to_string(i) + "\n";
    }
    return text;
}

TEST_F(PopupTest, LongMessagesScrollWithMoreAndTheSlider)
{
    const std::string text = numbered_lines(15);
    int nlines = 0, slider_max = -1;
    std::vector<uitest::DrawnText> drawn;
    // Enter is queued after the first flip and read in the second frame, which is still drawn.
    // Each text on screen is therefore recorded twice.
    run({key_in(SDLK_RETURN)}, [&]() {
        drawn = uitest::texts_drawn_by([&]() { popup(0, 1, "&Ok", "%s", text.c_str()); });
    }, 60, [&](int n) {
        if (n == 1) {
            nlines = Popup_info.nlines;
            slider_max = Popup_text_slider.get_number_items();
        }
    });
    EXPECT_EQ(nlines, 15);
    EXPECT_EQ(slider_max, 4);

    int more = 0, shown_first = 0, shown_last = 0;
    for (const auto &t : drawn) {
        if (t.text == "More") {
            more++;
            EXPECT_EQ(t.r, 200);
            EXPECT_EQ(t.g, 0);
            EXPECT_EQ(t.b, 0);
            EXPECT_EQ(t.x, 308);
        }
        shown_first += t.text == "Line 11";
        shown_last += t.text == "Line 12";
    }
    EXPECT_EQ(more, 2);  // two frames
    EXPECT_EQ(shown_first, 2);
    EXPECT_EQ(shown_last, 0);
}

// Eleven lines is the largest message that fits, so this is the last length before the slider and
// "More" appear.
TEST_F(PopupTest, ShortMessagesHaveNoSliderAndNoMore)
{
    int slider_max = -1;
    std::vector<uitest::DrawnText> drawn;
    run({key_in(SDLK_RETURN)}, [&]() {
        // The temporary string lives until the popup call has returned, so its characters stay
        // valid for as long as the popup is up.
        drawn = uitest::texts_drawn_by([&]() { popup(0, 1, "&Ok", "%s", numbered_lines(11).c_str()); });
    }, 60, [&](int n) {
        if (n == 1) {
            slider_max = Popup_text_slider.get_number_items();
        }
    });
    EXPECT_EQ(slider_max, 0);
    for (const auto &t : drawn) {
        EXPECT_NE(t.text, "More");
    }
}

// A run of the narrowest of a few characters that still fits 1000 pixels
// in font 0 while longer than a line record.
std::string narrow_run(int count)
{
    // Widths are measured in the current font, so it has to be set before the first measurement.
    gr_set_font(0);
    std::string best;
    int best_w = 1 << 30;
    for (char c : std::string(".,'il|:")) {
        const std::string run(count, c);
        int w = 0;
        gr_get_string_size(&w, nullptr, run.c_str());
        if (w < best_w) {
            best_w = w;
            best = run;
        }
    }
    // An empty string tells the caller that no candidate fits. For 400 characters to stay under
    // 1000 pixels, each must average less than 2.5 pixels.
    return best_w < 1000 ? best : std::string();
}

// Feeds the wrapping code text that is too wide, too long or has too many lines, and checks the
// stored limits: 30 lines of at most 255 characters, a title of at most 255 and a raw text of at
// most 2047.
TEST_F(PopupTest, WrappedLinesStayWithinTheirRecords)
{
    struct Case {
        const char *name;
        int flags;
        std::string text;
        int nlines;  // -1: any
        int title_len;  // -1: any
    };
    const std::string wide_word(600, 'w');
    const std::string long_title(400, 't');
    // 400 narrow characters fit by width but exceed the title's 255, so in that row the record's
    // length does the cutting and not the pixel width.
    const std::string narrow = narrow_run(400);
    ASSERT_FALSE(narrow.empty()) << "no character is narrow enough";
    // A row has -1 where the number depends on how wide the font's characters are. With a title
    // flag the first line leaves the body, so "Title" is stored with length 5 and the 40 lines
    // after it are cut to 30.
    const std::vector<Case> cases = {
        {"a word wider than the message", 0, wide_word, -1, 0},
        {"a wide title", POPUP_TITLE, long_title + "\nbody", -1, -1},
        {"a title line longer than its record", POPUP_TITLE, narrow + "\nbody", -1, 255},
        {"more than 30 lines", 0, numbered_lines(40), 30, 0},
        {"a title and 40 lines", POPUP_TITLE_LARGE, "Title\n" + numbered_lines(40), 30, 5},
        {"a message longer than the raw text", 0, std::string(3000, 'x'), 30, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int nlines = -1;
        // 999 here and -1 for the line count both fail the range checks below if the first frame
        // is never reached.
        size_t title_len = 999, longest = 0, raw_len = 0;
        run({key_in(SDLK_RETURN)}, [&]() { popup(c.flags, 1, "&Ok", "%s", c.text.c_str()); }, 60, [&](int n) {
            if (n != 1) {
                return;
            }
            nlines = Popup_info.nlines;
            title_len = strlen(Popup_info.title);
            raw_len = strlen(Popup_info.raw_text);
            for (int i = 0; i < Popup_info.nlines; i++) {
                longest = std::max(longest, strlen(Popup_info.msg_lines[i]));
            }
        });
        if (c.nlines >= 0) {
            EXPECT_EQ(nlines, c.nlines);
        }
        EXPECT_GE(nlines, 1);
        EXPECT_LE(nlines, 30);
        if (c.title_len >= 0) {
            EXPECT_EQ(title_len, (size_t)c.title_len);
        }
        EXPECT_LE(title_len, 255u);
        EXPECT_LE(longest, 255u);
        EXPECT_LE(raw_len, 2047u);
    }
}

// The rows pair neighbouring flags to fix the order: red beats green, green beats blue, blue beats
// white, and white beats the default. The body colour flag leaves the title alone.
TEST_F(PopupTest, TheTitleTakesItsColourByPrecedence)
{
    struct Case {
        int flags;
        int r, g, b;
    };
    const std::vector<Case> cases = {
        {POPUP_TITLE, 185, 185, 255},
        {POPUP_TITLE | POPUP_TITLE_WHITE, 255, 255, 255},
        {POPUP_TITLE | POPUP_TITLE_BLUE | POPUP_TITLE_WHITE, 93, 93, 128},
        {POPUP_TITLE | POPUP_TITLE_GREEN | POPUP_TITLE_BLUE, 0, 120, 0},
        {POPUP_TITLE | POPUP_TITLE_RED | POPUP_TITLE_GREEN, 126, 6, 6},
        {POPUP_TITLE | POPUP_BODY_GREEN, 185, 185, 255},
    };
    for (const Case &c : cases) {
        std::vector<uitest::DrawnText> drawn;
        run({key_in(SDLK_RETURN)}, [&]() {
            drawn = uitest::texts_drawn_by([&]() { popup(c.flags, 1, "&Ok", "Heading\nBody"); });
        });
        // Without this flag a heading that is never drawn would pass, as the colour checks inside
        // the loop would not run.
        bool seen = false;
        for (const auto &t : drawn) {
            if (t.text == "Heading") {
                seen = true;
                EXPECT_EQ(t.r, c.r) << std::hex << c.flags;
                EXPECT_EQ(t.g, c.g);
                EXPECT_EQ(t.b, c.b);
            }
            if (t.text == "Body" && (c.flags & POPUP_BODY_GREEN)) {
                EXPECT_EQ(t.g, 120);
            }
        }
        EXPECT_TRUE(seen);
    }
}

TEST_F(PopupTest, ChoiceTextsAreRightAlignedWithTheirKeyUnderlined)
{
    std::vector<uitest::DrawnText> drawn;
    run({key_in(SDLK_RETURN)}, [&]() {
        drawn = uitest::texts_drawn_by([&]() { popup(0, 2, "&No", "Re&try", "Choose"); });
    });
    int w_no = 0, w_retry = 0, w_re = 0;
    // The widths below are measured after the popup has closed, so the font of the choice texts is
    // selected again here.
    gr_set_font(0);
    // Both frames are recorded, so these flags limit the checks to the first drawing of each text.
    bool have_no = false, have_retry = false, have_underline = false;
    for (const auto &t : drawn) {
        if (t.text == "No" && !have_no) {
            have_no = true;
            gr_get_string_size(&w_no, nullptr, "No");
            EXPECT_EQ(t.x, 464 - w_no);
            EXPECT_EQ(t.y, 232 + 4);
            EXPECT_EQ(t.r, 185);
        }
        if (t.text == "Retry" && !have_retry) {
            have_retry = true;
            gr_get_string_size(&w_retry, nullptr, "Retry");
            EXPECT_EQ(t.x, 464 - w_retry);
            EXPECT_EQ(t.y, 262 + 4);
        }
        // Height 266 is the second choice's row, 262 plus 4, which keeps out an underline in the
        // first row. In "Re&try" the key is t, so the mark starts after the width of the first two
        // characters, "Re".
        if (t.text == "_" && t.y == 266 && !have_underline) {
            have_underline = true;
            gr_get_string_size(&w_retry, nullptr, "Retry");
            gr_get_string_size(&w_re, nullptr, "Retry", 2);
            EXPECT_EQ(t.x, 464 - w_retry + w_re);
        }
    }
    EXPECT_TRUE(have_no && have_retry && have_underline);
}

// Opening a popup must add one pause level and closing it must take that level away again. The
// clock keeps running in a multiplayer mission, and also when neither the normal nor the
// multiplayer bit is set.
TEST_F(PopupTest, TheClockStopsBySingleOrMenuModeOnly)
{
    struct Case {
        int mode;
        int depth;
    };
    const std::vector<Case> cases = {
        {GM_NORMAL, 1},
        {GM_NORMAL | GM_IN_MISSION, 1},
        {GM_MULTIPLAYER, 1},
        {GM_MULTIPLAYER | GM_IN_MISSION, 0},
        {0, 0},
    };
    for (const Case &c : cases) {
        game_mode = c.mode;
        // The depth is a counter that may not start at zero, so the test compares differences
        // against this value.
        const int before = game_clock_pause_depth;
        int during = -1;
        run({key_in(SDLK_RETURN)}, [&]() { popup(0, 1, "&Ok", "Clock"); }, 60,
            [&](int n) {
                if (n == 1) {
                    during = game_clock_pause_depth - before;
                }
            });
        EXPECT_EQ(during, c.depth) << "game mode " << std::hex << c.mode;
        EXPECT_EQ(game_clock_pause_depth, before);
    }
}

TEST_F(PopupTest, OpeningShowsThePointer)
{
    mouse_hidden = 1;
    int hidden = -1;
    run({key_in(SDLK_RETURN)}, [&]() { popup(0, 1, "&Ok", "Pointer"); }, 60, [&](int n) {
        if (n == 1) {
            hidden = mouse_hidden;
        }
    });
    EXPECT_EQ(hidden, 0);
}

TEST_F(PopupTest, ChangeTextWrapsTheNewMessage)
{
    int before = -1, after = -1;
    std::string title;
    // The script is empty, so nothing typed ends this popup; the close request after the second
    // flip does.
    run({}, [&]() { popup(POPUP_TITLE, 1, "&Ok", "Old\none"); }, 60, [&](int n) {
        if (n == 1) {
            before = Popup_info.nlines;
            popup_change_text(("New title\n" + numbered_lines(5)).c_str());
            // Read in the same callback, so the new text must be wrapped within the call and not
            // at the next frame. Its first line becomes the title, which leaves 5 of the 6 lines
            // as body.
            after = Popup_info.nlines;
            title = Popup_info.title;
        }
        if (n == 2) {
            popup_kill_any_active();
        }
    });
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 5);
    EXPECT_EQ(title, "New title");
    popup_change_text("nothing is up");  // ignored
}

TEST_F(PopupTest, KeysUnderAPopupReachTheControlsInAMission)
{
    // The search below depends on the bindings, so they are put back to the defaults first.
    control_bindings_reset_defaults();
    // A key bound by default to an action allowed under a popup.
    int action = -1, key = -1;
    for (int i = 0; i < ACTIONS_DEAD_COUNT && action < 0; i++) {
        const int k = Control_config[ACTIONS_DEAD[i]].key_id;
        // Keys with a modifier are skipped because the script sends a bare key, and the listed
        // keys because the popup uses them itself to choose, close or move.
        if (k > 0 && !(k & (KEY_SHIFTED_BIT | KEY_ALTED_BIT | KEY_CTRLED_BIT)) && k != KEY_ENTER && k != KEY_ESC
            && k != KEY_TAB && k != KEY_UP && k != KEY_DOWN && k != KEY_PAD2 && k != KEY_PAD8) {
            action = ACTIONS_DEAD[i];
            key = k;
        }
    }
    ASSERT_GE(action, 0);
    SDLKey symbol = SDLK_UNKNOWN;
    // The script needs an SDL symbol while the binding holds a game key code, so the first symbol
    // that maps to the code is searched for.
    for (int s = 1; s < SDLK_LAST; s++) {
        if (key_code_from_symbol(s) == key) {
            symbol = (SDLKey)s;
            break;
        }
    }
    ASSERT_NE(symbol, SDLK_UNKNOWN);

    player pl = {};
    player *saved = Player;
    // The global points at a local object from here on and must be put back before the test
    // returns. The ASSERT checks, which return early, all come before this line.
    Player = &pl;
    for (int mode : {GM_NORMAL | GM_IN_MISSION, GM_NORMAL}) {
        // Cleared for each mode, or the bit set in the mission run would still be there in the run
        // outside a mission.
        memset(pl.buttons, 0, sizeof(pl.buttons));
        game_mode = mode;
        // The key may be a choice key too: give the popup none.
        run({key_in(symbol), key_in(SDLK_RETURN)}, [&]() { popup(0, 1, "Fine", "Mission"); });
        EXPECT_EQ(action_bit_test(pl.buttons, action) != 0, (mode & GM_IN_MISSION) != 0) << "mode " << mode;
    }
    Player = saved;
}

}  // namespace

namespace {

// With the flag set no screen is saved, restored or freed, and popup_running reports 1 while the
// popup is up. Without it popup_running stays 0 even though a popup is showing.
TEST_F(PopupTest, RunStateFrameDrawsTheStateInsteadOfTheSavedScreen)
{
    struct Case {
        int flags;
        int running;
        int saves;
        bool restores;
    };
    for (const Case &c : {Case{0, 0, 1, true}, Case{POPUP_RUN_STATE_FRAME, 1, 0, false}}) {
        // The recorded calls are cleared so that the counts below belong to this case alone.
        recording_renderer::clear();
        int running = -1;
        run({key_in(SDLK_RETURN)}, [&]() { popup(c.flags, 1, "&Ok", "State"); }, 60, [&](int n) {
            if (n == 1) {
                running = popup_running();
            }
        });
        EXPECT_EQ(running, c.running);
        EXPECT_EQ(popup_running(), 0);
        EXPECT_EQ(recording_renderer::count("gf_save_screen"), c.saves);
        // Restores are only checked for being present, while saves and frees must match exactly:
        // one each, or none.
        EXPECT_EQ(recording_renderer::count("gf_restore_screen") > 0, c.restores);
        EXPECT_EQ(recording_renderer::count("gf_free_screen"), c.saves);
    }
}

}  // namespace
