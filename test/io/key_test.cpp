/*
 * Checks the keyboard path from SDL symbol to key code, then through key_record_event into three
 * separate records: a queue of presses, per-key counts and states, and held times. Each record has
 * its own reader, so draining the queue leaves counts and held keys alone, while key_flush clears
 * them together. The module and its settings are global, so the fixture closes and reopens it
 * around tests and puts the globals back to zero. Language flags must be set before key_init and
 * the game mode before key_level_init, because those calls are where they take effect. Held times
 * depend on a fake clock that moves only when a test moves it.
 */
#include "io/key.h"

#include <gtest/gtest.h>

#include "cmdline/cmdline.h"
#include "globalincs/gamemode.h"
#include "localization/localize.h"
#include "osapi/osapi.h"
#include "playerman/playercontrol.h"
#include "support/sdl_input.h"

using testutil::FakeClock;

namespace {

// Gives each test a freshly initialised module at time 5000, in the default layout and with cheats
// off.
class KeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Closing first means key_init starts from a closed module, whatever an earlier test left
        // behind.
        key_close();
        key_init();
    }
    void TearDown() override
    {
        key_close();
        // These are plain globals shared with the other tests; a language flag left at 1 would
        // give the next test's key_init the wrong tables.
        Lcl_language_german = 0;
        Lcl_language_french = 0;
        cheats_enabled = 0;
        Cmdline_ktitpwlczdq = 0;
        game_mode = 0;
    }

    void press(int code) { key_record_event(code, 1, 0); }
    void release(int code) { key_record_event(code, 0, 0); }
    // Only the press enters the queue, so a tap leaves one entry to read even though the key is
    // already up.
    void tap(int code)
    {
        press(code);
        release(code);
    }

    // Rebuilds the tables for another language (as game start does after
    // choosing it).
    void use_language(int german, int french)
    {
        // The flags change while the module is closed, so the key_init that follows is the one
        // that sees them.
        key_close();
        Lcl_language_german = german;
        Lcl_language_french = french;
        key_init();
    }

    // As a member it exists before SetUp runs, so key_init already sees 5000. The start is well
    // above zero, which leaves room for events dated back in time.
    FakeClock clock_{5000};
};

}  // namespace

// Runs without the fixture because the module must stay closed. The wait must return 0 at once
// here instead of blocking, and 255 is the answer for a key with no character.
TEST(KeyNotReady, EverythingReadsZero)
{
    key_close();
    key_record_event(KEY_A, 1, 0);
    EXPECT_EQ(key_get_next(), 0);
    EXPECT_EQ(key_wait_next(), 0);
    EXPECT_EQ(key_pending(), 0);
    EXPECT_EQ(key_down_count(KEY_A), 0);
    EXPECT_EQ(key_down_fraction(KEY_A), 0.0f);
    EXPECT_EQ(key_to_ascii(KEY_A), 255);
    EXPECT_EQ(key_down_state[KEY_A], 0);
}

TEST_F(KeyTest, SymbolTableOfTheDefaultLayout)
{
    // Several codes differ only by 0x80: left Ctrl is 0x1D and right Ctrl 0x9D, keypad 7 is 0x47
    // and Home 0xC7. The mapping is not one to one, since Num Lock and Pause share 0x45, so a code
    // cannot be turned back into a unique symbol.
    struct {
        SDLKey symbol;
        int code;
    } cases[] = {
        {SDLK_ESCAPE, 0x01}, {SDLK_1, 0x02}, {SDLK_9, 0x0A}, {SDLK_0, 0x0B},
        {SDLK_BACKSPACE, 0x0E}, {SDLK_TAB, 0x0F}, {SDLK_RETURN, 0x1C}, {SDLK_SPACE, 0x39},
        {SDLK_q, 0x10}, {SDLK_p, 0x19}, {SDLK_a, 0x1E}, {SDLK_l, 0x26},
        {SDLK_z, 0x2C}, {SDLK_m, 0x32}, {SDLK_LSHIFT, 0x2A}, {SDLK_RSHIFT, 0x36},
        {SDLK_LCTRL, 0x1D}, {SDLK_RCTRL, 0x9D}, {SDLK_LALT, 0x38}, {SDLK_RALT, 0xB8},
        {SDLK_CAPSLOCK, 0x3A}, {SDLK_NUMLOCK, 0x45}, {SDLK_SCROLLOCK, 0x46},
        {SDLK_F1, 0x3B}, {SDLK_F10, 0x44}, {SDLK_F11, 0x57}, {SDLK_F12, 0x58},
        {SDLK_KP7, 0x47}, {SDLK_KP_MINUS, 0x4A}, {SDLK_KP_PLUS, 0x4E}, {SDLK_KP0, 0x52},
        {SDLK_KP_PERIOD, 0x53}, {SDLK_KP_MULTIPLY, 0x37}, {SDLK_KP_DIVIDE, 0xB5},
        {SDLK_KP_ENTER, 0x9C}, {SDLK_HOME, 0xC7}, {SDLK_UP, 0xC8}, {SDLK_PAGEUP, 0xC9},
        {SDLK_LEFT, 0xCB}, {SDLK_RIGHT, 0xCD}, {SDLK_END, 0xCF}, {SDLK_DOWN, 0xD0},
        {SDLK_PAGEDOWN, 0xD1}, {SDLK_INSERT, 0xD2}, {SDLK_DELETE, 0xD3},
        {SDLK_PRINT, 0xB7}, {SDLK_BREAK, 0xC6}, {SDLK_PAUSE, 0x45},
        {SDLK_QUOTE, 0x28}, {SDLK_COMMA, 0x33}, {SDLK_MINUS, 0x0C}, {SDLK_PERIOD, 0x34},
        {SDLK_SLASH, 0x35}, {SDLK_SEMICOLON, 0x27}, {SDLK_EQUALS, 0x0D},
        {SDLK_LEFTBRACKET, 0x1A}, {SDLK_BACKSLASH, 0x2B}, {SDLK_RIGHTBRACKET, 0x1B},
        {SDLK_BACKQUOTE, 0x29},
        // No key code: media and layout keys of other languages.
        {SDLK_POWER, 0}, {SDLK_MENU, 0}, {SDLK_HASH, 0}, {SDLK_WORLD_68, 0}, {SDLK_UNKNOWN, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(key_code_from_symbol(c.symbol), c.code) << SDL_GetKeyName(c.symbol);
    }
    EXPECT_EQ(key_code_from_symbol(-1), 0);
    // SDLK_LAST is the end marker of SDL's symbol list, so it tests the upper bound as -1 tests
    // the lower.
    EXPECT_EQ(key_code_from_symbol(SDLK_LAST), 0);
}

TEST_F(KeyTest, SymbolTableOfTheGermanLayout)
{
    use_language(1, 0);
    // Codes stand for positions, so punctuation trades places: minus moves from 0x0C to 0x35,
    // where the default layout has slash, and SDLK_WORLD_63 takes over 0x0C.
    struct {
        SDLKey symbol;
        int code;
    } cases[] = {
        {SDLK_HASH, 0x2B}, {SDLK_PLUS, 0x1B}, {SDLK_COMMA, 0x33}, {SDLK_MINUS, 0x35},
        {SDLK_PERIOD, 0x34}, {SDLK_CARET, 0x29}, {SDLK_WORLD_20, 0x0D}, {SDLK_WORLD_63, 0x0C},
        {SDLK_WORLD_68, 0x28}, {SDLK_WORLD_86, 0x27}, {SDLK_WORLD_92, 0x1A},
        // Letters keep their codes; the other layout's punctuation has none.
        {SDLK_z, 0x2C}, {SDLK_y, 0x15}, {SDLK_QUOTE, 0}, {SDLK_SLASH, 0}, {SDLK_BACKQUOTE, 0},
        {SDLK_EQUALS, 0}, {SDLK_SEMICOLON, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(key_code_from_symbol(c.symbol), c.code) << SDL_GetKeyName(c.symbol);
    }
}

TEST_F(KeyTest, PressWithAndWithoutShift)
{
    tap(KEY_A);
    EXPECT_EQ(key_get_next(), 0x1E);
    EXPECT_EQ(key_get_next(), 0);

    // Shift is up again before anything is read. The A still carries the bit because modifiers are
    // merged in when the press is recorded, not when the queue is read.
    press(KEY_LSHIFT);
    tap(KEY_A);
    release(KEY_LSHIFT);
    // The shift key itself is queued with its own bit.
    EXPECT_EQ(key_get_next(), 0x102A);
    int shifted_a = key_get_next();
    EXPECT_EQ(shifted_a, 0x101E);
    EXPECT_EQ(key_to_ascii(shifted_a), 'A');
    EXPECT_EQ(key_to_ascii(0x1E), 'a');
    EXPECT_EQ(key_get_next(), 0);
}

TEST_F(KeyTest, ModifierBitsFromEitherSide)
{
    struct {
        int modifier;
        int bit;
    } cases[] = {
        {KEY_LSHIFT, KEY_SHIFTED_BIT}, {KEY_RSHIFT, KEY_SHIFTED_BIT}, {KEY_LALT, KEY_ALTED_BIT},
        {KEY_RALT, KEY_ALTED_BIT},     {KEY_LCTRL, KEY_CTRLED_BIT},   {KEY_RCTRL, KEY_CTRLED_BIT},
    };
    for (const auto &c : cases) {
        key_flush();
        press(c.modifier);
        // Removes the modifier's own entry; otherwise the next read would return it in place of X.
        EXPECT_EQ(key_get_next(), c.modifier | c.bit);
        tap(KEY_X);
        EXPECT_EQ(key_get_next(), KEY_X | c.bit) << std::hex << c.modifier;
        release(c.modifier);
        tap(KEY_X);
        EXPECT_EQ(key_get_next(), KEY_X);
    }

    press(KEY_RCTRL);
    press(KEY_LALT);
    press(KEY_RSHIFT);
    key_flush();
    // A flush releases the modifiers too.
    tap(KEY_X);
    EXPECT_EQ(key_get_next(), KEY_X);

    press(KEY_LCTRL);
    press(KEY_RALT);
    press(KEY_LSHIFT);
    // Empties the queue without releasing anything, unlike key_flush above, so the three modifiers
    // still apply to the next tap.
    while (key_get_next()) {
    }
    tap(KEY_DELETE);
    EXPECT_EQ(key_get_next(), KEY_DELETE | KEY_SHIFTED_BIT | KEY_ALTED_BIT | KEY_CTRLED_BIT);
}

TEST_F(KeyTest, RepeatQueuesAgainButCountsOnePress)
{
    // Three presses with no release between them, as key repeat delivers them. The count rises
    // only when the key goes from up to down, while the queue takes each one.
    press(KEY_W);
    press(KEY_W);
    press(KEY_W);
    EXPECT_EQ(key_down_count(KEY_W), 1);
    EXPECT_EQ(key_down_count(KEY_W), 0);  // read resets
    EXPECT_EQ(key_get_next(), KEY_W);
    EXPECT_EQ(key_get_next(), KEY_W);
    EXPECT_EQ(key_get_next(), KEY_W);
    EXPECT_EQ(key_get_next(), 0);
    EXPECT_EQ(key_down_state[KEY_W], 1);
    release(KEY_W);
    EXPECT_EQ(key_down_state[KEY_W], 0);
    EXPECT_EQ(key_down_count(300), 0);
    EXPECT_EQ(key_down_count(-1), 0);
}

TEST_F(KeyTest, QueueHoldsFifteenKeys)
{
    const int codes[16] = {KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8,
                           KEY_9, KEY_0, KEY_Q, KEY_W, KEY_E, KEY_R, KEY_T, KEY_Y};
    for (int c : codes) {
        tap(c);
    }
    // The sixteenth press is dropped, but still counted and tracked.
    EXPECT_EQ(key_down_count(KEY_Y), 1);
    // Keys come out oldest first, and a full queue refuses the new key instead of overwriting an
    // old one.
    for (int i = 0; i < 15; i++) {
        EXPECT_TRUE(key_pending());
        EXPECT_EQ(key_get_next(), codes[i]) << i;
    }
    EXPECT_FALSE(key_pending());
    EXPECT_EQ(key_get_next(), 0);

    // The ring wraps: it keeps working after many rounds.
    for (int round = 0; round < 40; round++) {
        // Forty rounds pass 80 entries through a queue that holds fifteen, so its positions must
        // wrap several times.
        tap(KEY_A);
        tap(KEY_B);
        EXPECT_EQ(key_get_next(), KEY_A);
        EXPECT_EQ(key_get_next(), KEY_B);
    }
}

TEST_F(KeyTest, SpecialCodes)
{
    // 0x56 is read as the backslash key; 0xAA is tracked but never queued.
    tap(KEY_EXTRA_BACKSLASH);
    EXPECT_EQ(key_get_next(), KEY_BACKSLASH);
    press(KEY_FAKE_SHIFT);
    EXPECT_EQ(key_down_state[KEY_FAKE_SHIFT], 1);
    EXPECT_EQ(key_get_next(), 0);
    // Out-of-range codes are ignored.
    key_record_event(256, 1, 0);
    key_record_event(-3, 1, 0);
    EXPECT_EQ(key_get_next(), 0);
}

TEST_F(KeyTest, AsciiTables)
{
    // Shift alone selects the second character: 0x1B gives ']' and 0x1B with the shift bit gives
    // '}'. Return, Escape and Backspace give 255, so text entry has to recognise them by key code.
    struct {
        int code;
        int expected;
    } cases[] = {
        {0x02, '1'}, {0x0B, '0'}, {0x0C, '-'}, {0x0D, '='},
        {0x02 | KEY_SHIFTED_BIT, '!'}, {0x03 | KEY_SHIFTED_BIT, '@'}, {0x0D | KEY_SHIFTED_BIT, '+'},
        {0x10, 'q'}, {0x1B, ']'}, {0x1B | KEY_SHIFTED_BIT, '}'},
        {0x27, ';'}, {0x28, '\''}, {0x29, '`'}, {0x28 | KEY_SHIFTED_BIT, '"'}, {0x29 | KEY_SHIFTED_BIT, '~'},
        {0x2B, '\\'}, {0x2B | KEY_SHIFTED_BIT, '|'}, {0x35, '/'}, {0x35 | KEY_SHIFTED_BIT, '?'},
        {0x32 | KEY_SHIFTED_BIT, 'M'}, {0x33 | KEY_SHIFTED_BIT, '<'},
        {0x37, '*'}, {0x37 | KEY_SHIFTED_BIT, 255},
        {0x39, ' '}, {0x39 | KEY_SHIFTED_BIT, ' '},
        // Other modifiers do not change the character.
        {0x1E | KEY_CTRLED_BIT | KEY_ALTED_BIT, 'a'},
        {0x1C, 255}, {0x01, 255}, {0x0E, 255}, {0x2A, 255}, {0x7E, 255}, {0x7F, 255}, {0xC8, 255},
        {0, 255},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(key_to_ascii(c.code), c.expected) << std::hex << c.code;
    }
}

TEST_F(KeyTest, FrenchPositions)
{
    use_language(0, 1);
    // The moves include a cycle, 0x27 to 0x32 to 0x33 and back to 0x27, so each code must be
    // translated exactly once. A second pass would turn 0x27 into 0x33.
    struct {
        int in;
        int out;
    } swaps[] = {
        {0x10, 0x1E}, {0x11, 0x2C}, {0x1E, 0x10}, {0x27, 0x32},
        {0x2C, 0x11}, {0x32, 0x33}, {0x33, 0x27}, {0x12, 0x12},
    };
    for (const auto &s : swaps) {
        tap(s.in);
        EXPECT_EQ(key_get_next(), s.out) << std::hex << s.in;
    }
    // The symbol q reaches the keyboard as its position, then moves.
    tap(key_code_from_symbol(SDLK_q));
    EXPECT_EQ(key_get_next(), 0x1E);
}

TEST_F(KeyTest, DebugBitNeedsCheatsAndASinglePlayerGame)
{
    struct {
        int cheats;
        int option;
        int mode;
        int expected_bit;
    } cases[] = {
        {1, 0, 0x2, KEY_DEBUGGED_BIT},
        {0, 1, 0x2, KEY_DEBUGGED_BIT},
        {0, 0, 0x2, 0},
        {1, 1, 0x1, 0},  // multiplayer
        {1, 0, 0x0, 0},
    };
    for (const auto &c : cases) {
        cheats_enabled = c.cheats;
        Cmdline_ktitpwlczdq = c.option;
        game_mode = c.mode;
        // Has to come after the game_mode assignment, or this case would run with the mode of the
        // previous one.
        key_level_init();
        key_flush();
        press(KEY_DEBUG_KEY);
        tap(KEY_K);
        release(KEY_DEBUG_KEY);
        tap(KEY_K);
        // Three entries are queued: the debug key, K while it is held, and K after its release.
        // The debug key carries its own bit, as Shift does.
        EXPECT_EQ(key_get_next(), KEY_DEBUG_KEY | c.expected_bit);
        EXPECT_EQ(key_get_next(), KEY_K | c.expected_bit) << c.cheats << c.option << c.mode;
        EXPECT_EQ(key_get_next(), KEY_K);
    }

    // The game mode counts as sampled at level start, not at the key press.
    cheats_enabled = 1;
    game_mode = 0x2;
    key_level_init();
    game_mode = 0x1;
    press(KEY_DEBUG_KEY);
    tap(KEY_K);
    release(KEY_DEBUG_KEY);
    // Discards the debug key's own entry so that the check below reads K.
    key_get_next();
    EXPECT_EQ(key_get_next(), KEY_K | KEY_DEBUGGED_BIT);
}

// Each call divides the time held by the time since the last call for that key, then starts a new
// interval. Reading a key is therefore part of the sequence, and an extra call would change the
// next result.
TEST_F(KeyTest, DownFractionOverIntervals)
{
    key_flush();  // every key checked at 5000
    clock_.set(5100);
    press(KEY_S);
    clock_.set(5200);
    // Held for 100 of the 200 ms since the last check.
    EXPECT_FLOAT_EQ(key_down_fraction(KEY_S), 0.5f);
    clock_.set(5300);
    EXPECT_FLOAT_EQ(key_down_fraction(KEY_S), 1.0f);
    clock_.set(5350);
    // Held from 5300 to 5350, which is 50 of the 100 ms up to the next check.
    release(KEY_S);
    clock_.set(5400);
    EXPECT_FLOAT_EQ(key_down_fraction(KEY_S), 0.5f);
    clock_.set(5500);
    EXPECT_FLOAT_EQ(key_down_fraction(KEY_S), 0.0f);

    // Two calls in the same millisecond (or one apart) answer from the held
    // state alone.
    EXPECT_FLOAT_EQ(key_down_fraction(KEY_S), 0.0f);
    press(KEY_S);
    clock_.advance(1);
    EXPECT_FLOAT_EQ(key_down_fraction(KEY_S), 1.0f);
    EXPECT_FLOAT_EQ(key_down_fraction(KEY_S), 1.0f);

    // Released and pressed again in between: only the time since the last
    // press counts now; the earlier part was accumulated separately.
    clock_.set(6000);
    // Called only to start this key's interval at 6000. Without it the interval would run from the
    // flush at 5000, and the first result below would be 40 / 1100.
    key_down_fraction(KEY_D);
    press(KEY_D);
    clock_.set(6040);
    release(KEY_D);
    clock_.set(6060);
    press(KEY_D);
    clock_.set(6100);
    EXPECT_FLOAT_EQ(key_down_fraction(KEY_D), 0.4f);
    clock_.set(6200);
    // This release ends a hold that covers the full 100 ms since 6100. With the stored 40 ms that
    // makes 140 ms over a 100 ms interval, or 1.4 without the limit.
    release(KEY_D);
    // The 40 ms held before the last check arrive late; the answer is still
    // at most the whole interval.
    EXPECT_FLOAT_EQ(key_down_fraction(KEY_D), 1.0f);

    EXPECT_EQ(key_down_fraction(256), 0.0f);
}

TEST_F(KeyTest, LatencyDatesTheEvent)
{
    key_flush();
    clock_.set(5100);
    key_record_event(KEY_G, 1, 60);  // went down at 5040
    clock_.set(5200);
    EXPECT_FLOAT_EQ(key_down_fraction(KEY_G), 160.0f / 200.0f);
    // A release dated before its press adds nothing.
    clock_.set(5210);
    // 5210 less 500 dates the release at 4710, before both the press at 5040 and the last check at
    // 5200. The held time would be negative, so even the 10 ms from 5200 to 5210 go uncredited.
    key_record_event(KEY_G, 0, 500);
    clock_.set(5300);
    EXPECT_FLOAT_EQ(key_down_fraction(KEY_G), 0.0f);
}

TEST_F(KeyTest, ReleaseOfAKeyNotHeldAddsNoTime)
{
    key_flush();
    clock_.set(5100);
    // Starts the interval at 5100. If the release at 5900 were credited from there, the final
    // result would be 800 / 900 instead of 0.
    EXPECT_FLOAT_EQ(key_down_fraction(KEY_H), 0.0f);
    clock_.set(5900);
    release(KEY_H);  // a release without a press (the press came before a flush)
    clock_.set(6000);
    // The key was never held in this interval.
    EXPECT_FLOAT_EQ(key_down_fraction(KEY_H), 0.0f);
}

TEST_F(KeyTest, FlushEmptiesQueueAndReleasesKeys)
{
    press(KEY_J);
    press(KEY_LSHIFT);
    EXPECT_TRUE(key_pending());
    key_flush();
    EXPECT_FALSE(key_pending());
    EXPECT_EQ(key_down_state[KEY_J], 0);
    EXPECT_EQ(key_down_state[KEY_LSHIFT], 0);
    EXPECT_EQ(key_down_count(KEY_J), 0);
    // The clock has not moved since the flush, so this answer comes from the held state alone.
    EXPECT_FLOAT_EQ(key_down_fraction(KEY_J), 0.0f);
}

// Unlike key_flush, key_level_init keeps queued keys, press counts and held keys, so a press made
// just before a level starts is still delivered.
TEST_F(KeyTest, LevelInitChangesNothingElse)
{
    tap(KEY_L);
    press(KEY_M);
    key_level_init();
    EXPECT_EQ(key_get_next(), KEY_L);
    EXPECT_EQ(key_get_next(), KEY_M);
    EXPECT_EQ(key_down_count(KEY_L), 1);
    EXPECT_EQ(key_down_state[KEY_M], 1);
}

TEST_F(KeyTest, WaitNextPollsTheEventPump)
{
    testutil::DummyVideo video;
    ASSERT_TRUE(video.ok()) << SDL_GetError();
    // Both events are in SDL's queue before the wait begins, since nothing else could supply a key
    // during it. No os_poll is called here, so F5 can arrive only if key_wait_next runs the pump
    // itself.
    ASSERT_EQ(testutil::push_key(SDLK_F5, true), 0);
    ASSERT_EQ(testutil::push_key(SDLK_F5, false), 0);
    EXPECT_EQ(key_wait_next(), KEY_F5);
}
