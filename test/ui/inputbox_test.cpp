// The input box driven frame by frame with SDL key events: typing, the
// length and pixel limits, filters (including characters 128 to 255), the
// password mask, Escape, Enter and Backspace, keys left for the screen, the
// focus, and drawing with and without the cursor animation.

#include "ui/ui.h"
#include "ui_fixture.h"

#include "bmpman/bmpman.h"
#include "graphics/font.h"
#include "support/warning_sink.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// The window is created at (0, 0), so these values serve both as the box's place in the window and
// as mouse positions. The height is left out because the box derives it from the font.
const int BOX_X = 100, BOX_Y = 100, BOX_W = 200;

// Each test starts with an open 640x480 window and the mouse parked at (630, 470), well outside
// the box. Tests that loop over cases call create again on the window SetUp left open, and some
// leave it destroyed before TearDown destroys it again, so both calls have to work in either
// state.
class InputBoxTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        wnd_.create(0, 0, 640, 480, 0);
        // The UI mouse's first update reports no transition.
        frame(wnd_, at(630, 470));
    }
    void TearDown() override { wnd_.destroy(); }

    // Creates the box and focuses it at once, since an unfocused box neither types nor takes keys.
    // Tests about gaining the focus call box_.create directly instead.
    void make(int limit, const char *initial = "", int flags = 0, int pixel_limit = -1)
    {
        box_.create(&wnd_, BOX_X, BOX_Y, BOX_W, limit, initial, flags, pixel_limit);
        box_.set_focus();
    }
    // Reads the text back through get_text. The buffer has exactly the limit plus one byte for the
    // terminator, and the '#' filling makes bytes that get_text did not write show up in a failed
    // comparison. A negative length_limit would turn into a huge size here, so the -3 case also
    // needs the box to store a limit that is not negative.
    std::string text()
    {
        std::vector<char> buffer((size_t)box_.length_limit + 1, '#');
        box_.get_text(buffer.data());
        return buffer.data();
    }
    // Types each character as its key (upper case, '_' and '!' with Shift),
    // one a frame;
    // returns the changed flags, one character per frame.
    std::string type(const std::string &chars)
    {
        std::string changed;
        for (char c : chars) {
            Input in;
            if (c >= 'A' && c <= 'Z') {
                // SDL's letter keys have the codes of the lower-case letters: 'C' - 'A' + 'a'
                // gives 'c', and Shift makes it upper case.
                in.key = (SDLKey)(c - 'A' + 'a');
                in.shift = true;
            } else if (c == '_') {
                in.key = SDLK_MINUS;
                in.shift = true;
            } else if (c == '!') {
                in.key = SDLK_1;
                in.shift = true;
            } else {
                // Works only for characters whose code is also their unshifted key, such as
                // lower-case letters, digits, space, '-' and '.'. Another shifted symbol needs a
                // branch of its own above.
                in.key = (SDLKey)c;
            }
            frame(wnd_, in);
            // Has to be read after every frame, because the next frame sets the flag anew.
            changed += box_.changed() ? '1' : '0';
        }
        return changed;
    }

    // Declared before the window and the box, so it is constructed before them and outlives them.
    testutil::WarningRecorder warnings_;
    UI_WINDOW wnd_;
    UI_INPUTBOX box_;
};

}  // namespace

TEST_F(InputBoxTest, CreateSizesTheBoxAndCutsTheInitialText)
{
    int star_h = 0;
    gr_set_font(wnd_.font_number);
    // The expected height comes from the window's own font, so the test holds for whatever font
    // the fixture loads.
    gr_get_string_size(nullptr, &star_h, "*");
    struct Case {
        int limit;
        const char *initial;
        const char *kept;
    };
    // The limit counts bytes: in the last case a limit of 3 keeps three of the four high
    // characters.
    const Case cases[] = {
        {5, "Callsign", "Calls"},
        {8, "Callsign", "Callsign"},
        {0, "Callsign", ""},
        {-3, "Callsign", ""},  // a negative limit holds nothing
        {4, nullptr, ""},
        {3, "\xe9\xff\x80\x81", "\xe9\xff\x80"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.limit);
        wnd_.create(0, 0, 640, 480, 0);
        box_.create(&wnd_, BOX_X, BOX_Y, BOX_W, c.limit, c.initial, INPUTBOX_PASS_KEYS);
        EXPECT_EQ(box_.gadget_kind, UI_KIND_INPUTBOX);
        EXPECT_EQ(box_.h, star_h + 4);
        // Only INPUTBOX_PASS_KEYS was passed in; create adds INPUTBOX_PLAIN itself.
        EXPECT_EQ(box_.box_flags, INPUTBOX_PASS_KEYS | INPUTBOX_PLAIN);
        EXPECT_EQ(text(), c.kept);
        EXPECT_STREQ(box_.text, c.kept);
        EXPECT_EQ(box_.cursor_pos, (int)strlen(c.kept));
        EXPECT_EQ(box_.old_cursor_pos, box_.cursor_pos);
        // set_text is cut the same way.
        box_.set_text("0123456789");
        // The ten digits are cut to the limit, and a negative limit counts as 0: limit 5 leaves 5
        // characters, -3 leaves max(0, min(10, -3)) = 0.
        EXPECT_EQ((int)strlen(box_.text), std::max(0, std::min(10, c.limit)));
        wnd_.destroy();
    }
}

TEST_F(InputBoxTest, MissingCursorAnimationWarnsOnce)
{
    make(10);
    // -1 stands for no animation; the box then draws a line cursor instead.
    EXPECT_EQ(box_.cursor_first_frame, -1);
    EXPECT_EQ(warnings_.count("Cannot load input box cursor: cursor1.ani\n"), 1) << warnings_.joined();
}

TEST_F(InputBoxTest, TypingStopsAtTheLengthLimitButStillCountsAsChanged)
{
    make(5);
    // 'f' and 'g' find no room, yet their frames report a change as well: the flag tells that a
    // key was accepted, not that the text differs.
    EXPECT_EQ(type("abcdefg"), "1111111");
    EXPECT_EQ(text(), "abcde");
    EXPECT_EQ(box_.cursor_pos, 5);
    // Backspace makes room again.
    frame(wnd_, key_in(SDLK_BACKSPACE));
    EXPECT_TRUE(box_.changed());
    // One place is free, so 'X' is stored and 'Y' is dropped, again with both reported as changed.
    EXPECT_EQ(type("XY"), "11");
    EXPECT_EQ(text(), "abcdX");
}

TEST_F(InputBoxTest, BackspaceOnAnEmptyBoxKeepsItEmpty)
{
    make(5, "ab");
    // Two presses remove "ab"; the other two find nothing to remove but still count as a change.
    for (int i = 0; i < 4; i++) {
        frame(wnd_, key_in(SDLK_BACKSPACE));
        EXPECT_TRUE(box_.changed());
    }
    EXPECT_EQ(text(), "");
    EXPECT_EQ(box_.cursor_pos, 0);
}

TEST_F(InputBoxTest, PasswordBoxShowsStarsAndKeepsTheText)
{
    make(8, "abcdefghijk", INPUTBOX_PASSWORD);
    EXPECT_STREQ(box_.mask_text, "********");  // cut to the limit as well
    box_.set_text("");
    EXPECT_STREQ(box_.mask_text, "");
    type("s3c");
    EXPECT_EQ(text(), "s3c");
    EXPECT_STREQ(box_.mask_text, "***");
    // The mask is what gets drawn, while get_text goes on returning the real characters.
    const std::vector<DrawnText> drawn = texts_drawn_by([&] { wnd_.draw(); });
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "***");
    frame(wnd_, key_in(SDLK_BACKSPACE));
    EXPECT_STREQ(box_.mask_text, "**");
    frame(wnd_, key_in(SDLK_ESCAPE));  // no Escape flag: nothing
    EXPECT_STREQ(box_.mask_text, "**");
}

TEST_F(InputBoxTest, LetterFirstRefusesALeadingDigit)
{
    make(10, "", INPUTBOX_LETTER_FIRST);
    // The refused digit leaves the box empty, so the next character typed is still the first one
    // and the rule applies to it again.
    EXPECT_EQ(type("1"), "0");
    EXPECT_EQ(type("a1"), "11");
    EXPECT_EQ(text(), "a1");
}

TEST_F(InputBoxTest, EscapeClearsThenIsLeftForTheScreen)
{
    struct Case {
        const char *name;
        int flags;
        const char *initial;
        int leftover;  // the key the screen sees
        const char *after;
        bool focused_after;
    };
    // A leftover of 0 means the box took the key. The last case combines three effects of one
    // Escape: the text is cleared, the focus is dropped and the key still reaches the screen.
    const Case cases[] = {
        {"clears a text", INPUTBOX_ESC_CLEARS, "abc", 0, "", true},
        {"empty: the screen's", INPUTBOX_ESC_CLEARS, "", KEY_ESC, "", true},
        {"no flag: taken, text kept", 0, "abc", 0, "abc", true},
        {"no flag, passing keys", INPUTBOX_PASS_KEYS, "abc", KEY_ESC, "abc", true},
        {"passing keys, used: still passed", INPUTBOX_ESC_CLEARS | INPUTBOX_PASS_KEYS, "abc", KEY_ESC, "", true},
        {"passing keys, used keys eaten", INPUTBOX_ESC_CLEARS | INPUTBOX_PASS_KEYS | INPUTBOX_EAT_USED_KEYS, "abc", 0,
         "", true},
        {"unfocus", INPUTBOX_ESC_UNFOCUS, "abc", 0, "abc", false},
        {"the popup's flags", 0x20F, "abc", KEY_ESC, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wnd_.create(0, 0, 640, 480, 0);
        make(10, c.initial, c.flags);
        EXPECT_EQ(frame(wnd_, key_in(SDLK_ESCAPE)), c.leftover);
        EXPECT_EQ(text(), c.after);
        EXPECT_EQ(box_.has_focus(), c.focused_after ? 1 : 0);
        wnd_.destroy();
    }
    // Escape twice: the second one reaches the screen.
    wnd_.create(0, 0, 640, 480, 0);
    make(10, "abc", INPUTBOX_ESC_CLEARS);
    EXPECT_EQ(frame(wnd_, key_in(SDLK_ESCAPE)), 0);
    EXPECT_EQ(frame(wnd_, key_in(SDLK_ESCAPE)), KEY_ESC);
}

TEST_F(InputBoxTest, KeypadDigitsAndModifiedKeys)
{
    make(10, "", INPUTBOX_PASS_KEYS | INPUTBOX_EAT_USED_KEYS);
    struct Case {
        const char *name;
        Input in;
        int leftover;
        const char *text;
    };
    auto key = [](SDLKey k, bool alt = false, bool ctrl = false) {
        Input in = key_in(k);
        in.alt = alt;
        in.ctrl = ctrl;
        return in;
    };
    // One box serves all the cases and its text grows from one to the next, so the order matters:
    // "5", then "5.", then "5.0". The modified keys and those that type nothing must leave that
    // text alone and come back with their modifier bits intact.
    const Case cases[] = {
        {"keypad 5", key(SDLK_KP5), 0, "5"},
        {"keypad point", key(SDLK_KP_PERIOD), 0, "5."},
        {"keypad 0", key(SDLK_KP0), 0, "5.0"},
        {"alt a", key(SDLK_a, true), KEY_ALTED_BIT | KEY_A, "5.0"},
        {"ctrl a", key(SDLK_a, false, true), KEY_CTRLED_BIT | KEY_A, "5.0"},
        {"Insert types nothing", key(SDLK_INSERT), KEY_INSERT, "5.0"},
        {"keypad minus types nothing", key(SDLK_KP_MINUS), KEY_PADMINUS, "5.0"},
        {"space", key(SDLK_SPACE), 0, "5.0 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frame(wnd_, c.in), c.leftover);
        EXPECT_EQ(text(), c.text);
    }
    // The result is -1 for a key without a keypad character, and a modifier bit is enough for
    // that: the shifted keypad 5 gives -1, not '5'.
    EXPECT_EQ(ui_keypad_to_ascii(KEY_PAD7), '7');
    EXPECT_EQ(ui_keypad_to_ascii(KEY_PADPERIOD), '.');
    EXPECT_EQ(ui_keypad_to_ascii(KEY_A), -1);
    EXPECT_EQ(ui_keypad_to_ascii(KEY_PAD5 | KEY_SHIFTED_BIT), -1);
}

TEST_F(InputBoxTest, KeysTakenOrPassedByTheFlags)
{
    struct Case {
        const char *name;
        int flags;
        SDLKey key;
        int leftover;
    };
    // Without INPUTBOX_PASS_KEYS the box swallows even keys it has no use for, such as F5. With it
    // every key here goes on to the screen, unless INPUTBOX_EAT_USED_KEYS holds back the ones the
    // box used.
    const Case cases[] = {
        {"typed, box keeps keys", 0, SDLK_a, 0},
        {"unused, box keeps keys", 0, SDLK_F5, 0},
        {"typed, passing keys", INPUTBOX_PASS_KEYS, SDLK_a, KEY_A},
        {"enter, passing keys", INPUTBOX_PASS_KEYS, SDLK_RETURN, KEY_ENTER},
        {"typed, passing unused keys", INPUTBOX_PASS_KEYS | INPUTBOX_EAT_USED_KEYS, SDLK_a, 0},
        {"enter, passing unused keys", INPUTBOX_PASS_KEYS | INPUTBOX_EAT_USED_KEYS, SDLK_RETURN, 0},
        {"unused, passing unused keys", INPUTBOX_PASS_KEYS | INPUTBOX_EAT_USED_KEYS, SDLK_F5, KEY_F5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wnd_.create(0, 0, 640, 480, 0);
        make(10, "", c.flags);
        EXPECT_EQ(frame(wnd_, key_in(c.key)), c.leftover);
        wnd_.destroy();
    }
}

TEST_F(InputBoxTest, EnterIsPressedForOneFrame)
{
    make(10, "go");
    frame(wnd_, key_in(SDLK_RETURN));
    EXPECT_TRUE(box_.pressed());
    // Enter counts as a change although the text stays "go".
    EXPECT_TRUE(box_.changed());
    frame(wnd_, wait(10));
    EXPECT_FALSE(box_.pressed());
    EXPECT_FALSE(box_.changed());
    EXPECT_EQ(text(), "go");
}

TEST_F(InputBoxTest, PixelLimitLocksTypingUntilEnter)
{
    gr_set_font(wnd_.font_number);
    // How many w's fit in 20 pixels.
    int fit = 0;
    // Tries growing strings until one is wider than 20 pixels. If a w took 7 pixels, two would
    // measure 14 and three 21, giving a fit of 2.
    for (int n = 1; n < 20; n++) {
        int width = 0;
        gr_get_string_size(&width, nullptr, std::string((size_t)n, 'w').c_str());
        if (width > 20) {
            break;
        }
        fit = n;
    }
    // With a fit of 0 the (size_t)fit - 1 below would wrap round to a huge string length.
    ASSERT_GT(fit, 0);
    // The length limit of 30 is above the 20 characters typed at most, so only the pixel limit can
    // stop the typing.
    make(30, "", 0, 20);
    // The w that goes over the limit is not kept, but its frame still reports a change; it is also
    // the one that sets the lock. Keys typed after it report none.
    EXPECT_EQ(type(std::string((size_t)fit + 1, 'w')), std::string((size_t)fit + 1, '1'));
    EXPECT_EQ(text(), std::string((size_t)fit, 'w'));
    EXPECT_TRUE(box_.locked);
    // Locked: even a narrow character is refused, after Backspace too.
    EXPECT_EQ(type("i"), "0");
    frame(wnd_, key_in(SDLK_BACKSPACE));
    // Backspace has made room for the i, so this refusal comes from the lock and not from the
    // width.
    EXPECT_EQ(type("i"), "0");
    EXPECT_EQ(text(), std::string((size_t)fit - 1, 'w'));
    // Enter unlocks.
    frame(wnd_, key_in(SDLK_RETURN));
    EXPECT_FALSE(box_.locked);
    EXPECT_EQ(type("i"), "1");
    EXPECT_EQ(text(), std::string((size_t)fit - 1, 'w') + "i");
}

TEST_F(InputBoxTest, PixelLimitOfAPasswordBoxMeasuresTheStars)
{
    gr_set_font(wnd_.font_number);
    int star_w = 0, i_w = 0;
    gr_get_string_size(&star_w, nullptr, "***");
    gr_get_string_size(&i_w, nullptr, "iii");
    // If both strings had the same width, the test could not tell which of them the box measures.
    ASSERT_NE(star_w, i_w);
    // Three stars fit exactly; three i's would fit too but the stars count.
    make(30, "", INPUTBOX_PASSWORD, star_w);
    // The fourth star goes over the limit, so the fourth i is dropped and the box locks.
    type("iiii");
    EXPECT_EQ(text(), "iii");
    EXPECT_TRUE(box_.locked);
}

TEST_F(InputBoxTest, FocusComesFromAClickAndKeysNeedIt)
{
    // Created without make, which would give the box the focus.
    box_.create(&wnd_, BOX_X, BOX_Y, BOX_W, 10, "");
    // Unfocused: keys are neither typed nor taken.
    EXPECT_EQ(frame(wnd_, key_in(SDLK_a)), KEY_A);
    EXPECT_EQ(text(), "");
    // A click in the box with a key in the same frame: focused at once.
    Input in = press_at(BOX_X + 5, BOX_Y + 2);
    in.key = SDLK_b;
    // The click is handled before the key within the same step, so the 'b' is typed and taken.
    EXPECT_EQ(frame(wnd_, in), 0);
    EXPECT_TRUE(box_.has_focus());
    EXPECT_EQ(text(), "b");
    // The button has to go up here, or the later press would not be a new click.
    frame(wnd_, release_at(BOX_X + 5, BOX_Y + 2));
    // A disabled box takes the focus from a click but does nothing else.
    box_.clear_focus();
    box_.disable();
    Input in2 = press_at(BOX_X + 5, BOX_Y + 2);
    in2.key = SDLK_c;
    // The key comes back untouched even though the same frame gave the box the focus.
    EXPECT_EQ(frame(wnd_, in2), KEY_C);
    EXPECT_TRUE(box_.has_focus());
    EXPECT_EQ(text(), "b");
}

TEST_F(InputBoxTest, CharacterFilters)
{
    make(10);
    struct Case {
        const char *name;
        int flags;
        const char *valid;
        const char *invalid;
        // Kept as ints so that 128 to 255 reach validate_input as positive values.
        std::vector<int> allowed, refused;
    };
    // A valid set adds to the letters and digits instead of replacing them: " _-" still lets 'a'
    // and '7' through. When both sets are given, the invalid one decides: '?' is in neither and is
    // allowed. Digits pass even when the invalid set names them; only INPUTBOX_NO_NUMBERS stops
    // them.
    const std::vector<Case> cases = {
        {"plain", 0, nullptr, nullptr, {'a', 'Z', '0', ' ', '-', '~', 128, 200, 233, 254}, {0, 1, 27, 31}},
        {"no letters", INPUTBOX_NO_LETTERS, nullptr, nullptr, {'5', '.', 233}, {'a', 'Z'}},
        {"no numbers", INPUTBOX_NO_NUMBERS, nullptr, nullptr, {'a', '_'}, {'0', '9'}},
        {"valid set only", 0, " _-", nullptr, {'a', '7', ' ', '_', '-'}, {'.', '!', 233, 255}},
        {"invalid set only", 0, nullptr, "!.\xe9", {'a', ' ', '?', 200}, {'!', '.', 233}},
        {"both sets", 0, "_", "!", {'_', '?', 'k'}, {'!'}},
        {"valid high characters", 0, "\xe9\xf1", nullptr, {233, 241}, {232}},
        {"digits always win over the sets", 0, "_", "5", {'5'}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Flags and both sets are replaced for every case, with null for no set, so nothing
        // carries over from the case before.
        box_.box_flags = c.flags;
        box_.set_valid_chars(c.valid);
        box_.set_invalid_chars(c.invalid);
        for (int ch : c.allowed) {
            EXPECT_EQ(box_.validate_input(ch), ch) << "character " << ch;
        }
        for (int ch : c.refused) {
            EXPECT_EQ(box_.validate_input(ch), 0) << "character " << ch;
        }
    }
}

TEST_F(InputBoxTest, CallsignBoxOfThePilotScreen)
{
    // Letters first, letters, digits and " _-" only.
    make(27, "", INPUTBOX_NO_BACKGROUND | INPUTBOX_PASS_KEYS | INPUTBOX_LETTER_FIRST);
    box_.set_valid_chars(" _-");
    // The leading '_' is refused although it is in the valid set, because the first character must
    // be a letter. '.' and '!' are in no allowed group, which leaves "Ace-1 x".
    type("_Ace-1 .x!");
    EXPECT_EQ(text(), "Ace-1 x");
}

TEST_F(InputBoxTest, DrawsTheTextAndALineCursor)
{
    make(10, "hi");
    int text_w = 0;
    gr_set_font(wnd_.font_number);
    gr_get_string_size(&text_w, nullptr, "hi");

    recording_renderer::clear();
    const std::vector<DrawnText> drawn = texts_drawn_by([&] { wnd_.draw(); });
    ASSERT_EQ(drawn.size(), 1u);
    // Text and lines are placed relative to the clip area, which starts one pixel outside the box:
    // 99 + 1 is the box's own left edge at 100.
    EXPECT_EQ(drawn[0].x, 1);
    EXPECT_EQ(drawn[0].y, 1);
    EXPECT_EQ(drawn[0].r, 255);  // focused: the text colour
    const recorded_call *clip = recording_renderer::last("gf_set_clip");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->args[0], BOX_X - 1);
    EXPECT_EQ(clip->args[1], BOX_Y - 1);
    EXPECT_EQ(clip->args[2], BOX_W + 1);
    EXPECT_EQ(clip->args[3], box_.h + 1);
    std::vector<std::vector<double>> lines;
    for (const recorded_call &call : recording_renderer::calls()) {
        if (call.name == "gf_line") {
            lines.push_back(std::vector<double>(call.args.begin(), call.args.begin() + 4));
        }
    }
    // The cursor stands 4 pixels after the text, which itself starts at 1. It is two pixels thick,
    // drawn as two neighbouring vertical lines: a text 12 wide puts them at x 17 and 18.
    const double cx = 1 + text_w + 4;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::vector<double>{cx, 1, cx, (double)box_.h}));
    EXPECT_EQ(lines[1], (std::vector<double>{cx + 1, 1, cx + 1, (double)box_.h}));

    // Without the focus: grey, no cursor.
    box_.clear_focus();
    // Drops the lines of the focused drawing, so the count below covers this drawing alone.
    recording_renderer::clear();
    const std::vector<DrawnText> idle = texts_drawn_by([&] { wnd_.draw(); });
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_EQ(idle[0].r, 105);
    EXPECT_EQ(recording_renderer::count("gf_line"), 0);
}

TEST_F(InputBoxTest, CentredTextWhenItFits)
{
    make(30, "ab", INPUTBOX_CENTERED);
    int text_w = 0;
    gr_set_font(wnd_.font_number);
    gr_get_string_size(&text_w, nullptr, "ab");
    std::vector<DrawnText> drawn = texts_drawn_by([&] { wnd_.draw(); });
    ASSERT_EQ(drawn.size(), 1u);
    // The spare width is halved, then the one-pixel offset added: a text 14 wide starts at (200 -
    // 14) / 2 + 1 = 94.
    EXPECT_EQ(drawn[0].x, (BOX_W - text_w) / 2 + 1);
    // Too wide to centre (less than 5 pixels to spare): at the left.
    box_.set_text(std::string(30, 'W').c_str());
    drawn = texts_drawn_by([&] { wnd_.draw(); });
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].x, 1);
}

// With the cursor animation in the game tree: its frames are drawn in turn
// at the animation's rate.
TEST_F(InputBoxTest, AnimatedCursorAdvancesAtItsFrameRate)
{
    const std::string dir = ui_.game_root() + "/data/interface";
    std::filesystem::create_directories(dir);
    std::vector<std::string> args = {"-o", dir + "/cursor1.ani", "--fps", "10"};
    for (int i = 0; i < 3; i++) {
        const std::string f = ui_.game_root() + "/c" + std::to_string(i) + ".ppm";
        // Three plain 4x10 images become the frames. They may look alike, since the test tells the
        // frames apart by bitmap number and not by pixels.
        auto r = testutil::run_program("/usr/bin/convert", {"-size", "4x10", "xc:#f0f0f0", "-depth", "8", f});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        args.push_back(f);
    }
    auto r = testutil::run_program(std::string(TEST_BINARY_DIR) + "/tools/anigen", args);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    // The animation was written after the fixture set up the game tree, so the tree is scanned
    // again before the box is created and looks for the file.
    ui_.rescan();
    bm_init();
    warnings_.clear();

    make(10, "x");
    ASSERT_GE(box_.cursor_first_frame, 0) << warnings_.joined();
    EXPECT_EQ(box_.cursor_frame_count, 3);
    EXPECT_EQ(box_.cursor_fps, 10);
    EXPECT_EQ(warnings_.count("Cannot load input box cursor: cursor1.ani\n"), 0);

    // The frame drawn each time: after more than 100 ms the next one.
    std::vector<int> frames;
    // At 10 frames a second a frame lasts 100 ms, and only more than that moves on. 50 + 60 = 110
    // ms gives frame 1 and the count restarts from there, without keeping the extra 10: the next
    // 100 ms are not enough. Another 101 make 201 ms, yet the cursor moves one frame, to 2, not
    // two. The next 101 wrap round to 0.
    for (int dt : {0, 50, 60, 100, 101, 101, 10}) {
        frame(wnd_, wait(dt));
        recording_renderer::clear();
        wnd_.draw();
        // The animation replaces the line cursor; the two are not drawn together.
        EXPECT_EQ(recording_renderer::count("gf_line"), 0);
        const recorded_call *bitmap = recording_renderer::last("gf_set_bitmap");
        ASSERT_NE(bitmap, nullptr);
        // The frames have consecutive bitmap numbers, so subtracting the first one gives the index
        // within the animation.
        frames.push_back((int)bitmap->args[0] - box_.cursor_first_frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 0, 1, 1, 2, 0, 0}));
}
