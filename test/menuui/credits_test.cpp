// The credits screen headless: scroll speed and wrap on the screen's own
// clock, the slide show's cross-fade timing with absent pictures skipped,
// and the tabs with their events.

#include "menuui/credits.h"
#include "menuui/credits_internal.h"

#include "techscreens_fixture.h"

#include "bmpman/bmpman.h"
#include "support/recording_renderer.h"

#include <cstdlib>
#include <filesystem>

using namespace techtest;
using uitest::key_in;
using uitest::wait;

namespace {

// A seed whose first rand() % 46 is want (the screen's first picture).
unsigned seed_for_picture(int want)
{
    // The search starts at 1 so that 0 can mean no seed was found. Each try reseeds and looks only
    // at the first number drawn, because that is the one that picks the picture.
    for (unsigned seed = 1; seed < 100000; seed++) {
        srand(seed);
        if (rand() % CREDITS_NUM_IMAGES == want) {
            return seed;
        }
    }
    return 0;
}

// Drives the credits screen through open() and step(). open_ records whether the screen is up, so
// a test that stops early on a failed assertion still has it closed.
class CreditsTest : public TabScreenTest {
protected:
    void TearDown() override
    {
        // The screen goes down before the base fixture does. A test that closes the screen itself
        // must clear open_, or it would be closed a second time here.
        if (open_) {
            credits_close();
        }
        TabScreenTest::TearDown();
    }
    void open(int first_picture = 0, const std::string &table = "Line one\nLine two\n#end\n")
    {
        // The table has to be on disk and the tree rescanned before credits_init() runs.
        testutil::write_file(game() + "/data/tables/credits.tbl", table);
        rescan();
        const unsigned seed = seed_for_picture(first_picture);
        // Without a seed open() stops here with open_ still false, so TearDown does not close a
        // screen that never opened.
        ASSERT_NE(seed, 0u);
        // The search has already used up the first number of this seed. Seeding again makes it the
        // next one drawn, so credits_init() starts on the wanted picture.
        srand(seed);
        credits_init();
        open_ = true;
        // Events left from opening are dropped, so a later take_events() returns just what the
        // test's own input posted.
        take_events();
    }
    // The frame time handed over is zero on purpose: the screen moves by its own clock, and the
    // time that passes comes from the milliseconds in the Input.
    void step(const Input &in) { frame([]() { credits_do_frame(0.0f); }, in); }
    bool open_ = false;
};

TEST_F(CreditsTest, ScrollsFifteenPixelsASecondAndFourTimesFasterWithShift)
{
    open();
    const credits_view start = credits_current_view();
    EXPECT_FLOAT_EQ(start.text_pos, 157.0f);
    EXPECT_FLOAT_EQ(start.text_start, 157.0f);
    // A negative limit means the text has to travel past the top edge before it starts again.
    EXPECT_LT(start.text_limit, 0.0f);
    step(wait(1000));
    EXPECT_NEAR(credits_current_view().text_pos, 157.0f - 15.0f, 0.01f);
    Input fast = wait(500);
    fast.shift = true;
    // With shift the speed is 60 pixels a second, so half a second moves 30 pixels: 157 - 15 - 30
    // = 112.
    step(fast);
    EXPECT_NEAR(credits_current_view().text_pos, 157.0f - 15.0f - 30.0f, 0.01f);
}

TEST_F(CreditsTest, TheTextStartsAgainBelowOnceItHasLeftTheTop)
{
    open();
    const credits_view v = credits_current_view();
    // Just short of the limit, then past it.
    const int ms_to_limit = (int)((v.text_start - v.text_limit) / 15.0f * 1000.0f);
    // Stopping 50 ms early leaves 0.75 pixels to go at 15 pixels a second, plus under a
    // millisecond lost in the cast to int. That is inside the 2 pixels allowed below.
    step(wait(ms_to_limit - 50));
    EXPECT_GE(credits_current_view().text_pos, v.text_limit);
    EXPECT_LT(credits_current_view().text_pos, v.text_limit + 2.0f);
    // 200 ms is 3 pixels, which passes the limit by about 2. The position returns to exactly
    // text_start, so the overshoot is not carried over.
    step(wait(200));
    EXPECT_FLOAT_EQ(credits_current_view().text_pos, v.text_start);
}

TEST_F(CreditsTest, ThePictureAloneForEightSecondsThenAOneSecondCrossFade)
{
    open(1);
    struct fade_case {
        int dt_ms;
        double pct;  // mix passed to the cross-fade of this frame (drawn before the clock moves)
        int index_after;
    };
    // Because drawing comes before the clock moves, each row expects the mix for the time reached
    // by the rows above it. The frames draw at 0, 0.01, 8.0, 8.5, 8.5 and 9.0 seconds: the mix is
    // still 0 at 8.0, is 0.5 at 8.5, and at 9.0 the picture has changed and the mix is 0 again.
    const fade_case cases[] = {
        {10, 0.0, 1}, {7990, 0.0, 1}, {500, 0.0, 1}, {0, 0.5, 1}, {500, 0.5, 2}, {0, 0.0, 2},
    };
    for (const fade_case &c : cases) {
        // Clearing first makes sure that the call found below belongs to this frame and not to an
        // earlier one.
        recording_renderer::clear();
        step(wait(c.dt_ms));
        const recorded_call *fade = recording_renderer::last("gf_cross_fade");
        ASSERT_NE(fade, nullptr);
        EXPECT_NEAR(fade->args[6], c.pct, 0.01) << "after " << c.dt_ms;
        EXPECT_EQ(credits_current_view().image_index, c.index_after);
    }
    const credits_view v = credits_current_view();
    // Pictures centred in the picture rectangle (219, 15, 394, 286).
    const recorded_call *fade = recording_renderer::last("gf_cross_fade");
    // Argument 0 is the picture being shown, which is number 2 after the last row. Arguments 2 and
    // 3 are its left and top edge.
    EXPECT_EQ(fade->args[0], v.images[2]);
    EXPECT_EQ(fade->args[2], 219);
    EXPECT_EQ(fade->args[3], 15);
}

TEST_F(CreditsTest, AnAbsentPictureDrawsNoCrossFade)
{
    // The file must be gone before open() rescans the tree and sets up the screen.
    std::filesystem::remove(game() + "/data/interface/CrIm04.pcx");
    open(3);  // picture 4 does not exist
    // The first frame draws at time 0 and the second at 8.5 seconds, in the middle of the fade.
    // The count of 0 covers both, so even the frame with picture 3 alone makes no cross-fade call
    // when the next picture is absent.
    step(wait(8500));
    step(wait(0));
    EXPECT_EQ(recording_renderer::count("gf_cross_fade"), 0);
    EXPECT_EQ(credits_current_view().images[4], -1);
}

TEST_F(CreditsTest, ALongFrameAdvancesOnePictureAndKeepsTheRemainder)
{
    open(45);
    // One picture lasts 9 seconds, 8 alone and 1 fading. 20 seconds hold two such periods with 2
    // seconds left over, yet the index moves by one only, from 45 to 0, and fade_time keeps the 2
    // seconds.
    step(wait(20000));
    const credits_view v = credits_current_view();
    EXPECT_EQ(v.image_index, 0);  // 45 is followed by 0
    EXPECT_NEAR(v.fade_time, 2.0f, 0.02f);
}

TEST_F(CreditsTest, TabsPostTheirEventsAndMultiplayerPilotsSkipTheSimulator)
{
    struct key_case {
        bool multi;
        Input in;
        int event;
    };
    const key_case cases[] = {
        {false, key_in(SDLK_TAB), GS_EVENT_TECH_MENU},
        {false, ctrl_key(SDLK_DOWN), GS_EVENT_TECH_MENU},
        {false, shift_key_in(SDLK_TAB), GS_EVENT_GOTO_VIEW_CUTSCENES_SCREEN},
        {false, ctrl_key(SDLK_UP), GS_EVENT_GOTO_VIEW_CUTSCENES_SCREEN},
        {true, shift_key_in(SDLK_TAB), GS_EVENT_TECH_MENU},
        {true, ctrl_key(SDLK_UP), GS_EVENT_TECH_MENU},
        {false, key_in(SDLK_ESCAPE), GS_EVENT_MAIN_MENU},
        {false, ctrl_key(SDLK_RETURN), GS_EVENT_MAIN_MENU},
    };
    for (const key_case &c : cases) {
        // The pilot's kind is set before the screen opens, so it holds for the set-up as well as
        // for the key.
        Player->flags = c.multi ? PLAYER_FLAG_IS_MULTI : 0;
        open();
        step(c.in);
        // Comparing the whole list also fails when a key posts a second event.
        EXPECT_EQ(take_events(), std::vector<int>{c.event}) << "key " << c.in.key << " multi " << c.multi;
        // Each case opens the screen anew, so it is closed here, and open_ is cleared to keep
        // TearDown from closing it again.
        credits_close();
        open_ = false;
    }
}

TEST_F(CreditsTest, TheTextIsDrawnCentredInTheTextRectangle)
{
    open();
    const std::vector<uitest::DrawnText> drawn = uitest::texts_drawn_by([&]() { step(wait(10)); });
    bool found = false;
    for (const uitest::DrawnText &t : drawn) {
        // Both lines are looked for in one string, so the text must be drawn in one call with its
        // line breaks inside.
        if (t.text.find("Line one\nLine two\n") != std::string::npos) {
            found = true;
            EXPECT_EQ(t.x, 0x8000);
            EXPECT_EQ(t.y, 157);
            // The three colour parts are packed into one decimal number so that one comparison
            // checks them all: 105105105 is 105 for each of red, green and blue.
            EXPECT_EQ(t.r * 1000000 + t.g * 1000 + t.b, 105105105);
        }
    }
    EXPECT_TRUE(found);
}

}  // namespace

// The bundled slide show: every one of the 46 slots has its picture at both
// resolutions, and the screen's frame cross-fades each into the next, from
// the last back to the first, each centred in the picture rectangle.
TEST_F(CreditsTest, TheBundledSlideShowHasAPictureInEverySlot)
{
    // The fixture's tree holds the bundled pictures.
    for (int n = 0; n < CREDITS_NUM_IMAGES; n++) {
        for (const char *prefix : {"", "2_"}) {
            char name[32];
            snprintf(name, sizeof(name), "%sCrIm%02d.pcx", prefix, n);
            ASSERT_TRUE(std::filesystem::exists(game() + "/data/interface/" + name)) << name;
        }
    }
    open(0);
    for (int slot = 0; slot < CREDITS_NUM_IMAGES; slot++) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        if (slot > 0) {
            // This frame still draws the previous slot. Its 9 seconds are exactly one period, so
            // the clock then stands at the start of the next slot.
            step(wait(9000));  // the slide show moves on after this frame
        }
        // The call of the 9-second frame is discarded, and a frame of no length draws the new slot
        // without moving the clock.
        recording_renderer::clear();
        step(wait(0));
        const recorded_call *fade = recording_renderer::last("gf_cross_fade");
        ASSERT_NE(fade, nullptr);
        const credits_view v = credits_current_view();
        ASSERT_EQ(v.image_index, slot);
        // The remainder leads the last slot back to the first: (45 + 1) % 46 is 0.
        const int next = (slot + 1) % CREDITS_NUM_IMAGES;
        ASSERT_GE(v.images[slot], 0);
        ASSERT_GE(v.images[next], 0);
        int w = 0, h = 0;
        bm_get_info(v.images[slot], &w, &h);
        // At the same size as the rectangle, a centred picture has its corner on the rectangle's
        // own corner, which is why 219 and 15 are expected below.
        EXPECT_EQ(w, 394);
        EXPECT_EQ(h, 286);
        EXPECT_EQ(fade->args[0], v.images[slot]);
        EXPECT_EQ(fade->args[1], v.images[next]);
        EXPECT_EQ(fade->args[2], 219);
        EXPECT_EQ(fade->args[3], 15);
    }
    // The 1024x768 pictures fill that resolution's rectangle (629 x 455).
    for (int n = 0; n < CREDITS_NUM_IMAGES; n++) {
        char name[32];
        snprintf(name, sizeof(name), "2_CrIm%02d", n);
        const int bm = bm_load(name);
        ASSERT_GE(bm, 0) << name;
        int w = 0, h = 0;
        bm_get_info(bm, &w, &h);
        EXPECT_EQ(w, 629) << name;
        EXPECT_EQ(h, 455) << name;
        // Each picture is released once measured, so the loop does not hold all 46 at once.
        bm_release(bm);
    }
}
