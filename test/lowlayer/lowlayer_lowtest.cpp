// The low layers on their own: this program links the platform, file, table,
// input, graphics and bitmap modules without any of the game's, so each test
// shows a layer working with nothing but what its caller installs.
#include "bmpman/bmpman.h"
#include "bmpman/bmpman_internal.h"
#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "graphics/2d_internal.h"
#include "io/key.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "osapi/osapi.h"
#include "palman/palman.h"
#include "parse/parselo.h"
#include "support/image_fixture.h"
#include "support/sdl_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

// ---- screen and bitmaps -----------------------------------------------------

int Frame_ends = 0;
int Page_in_ticks = 0;
std::vector<int> Colored_handles;

class LowLayerScreenTest : public imgtest::ImageTest {
protected:
    void TearDown() override
    {
        gr_set_frame_end_callback(nullptr);
        bm_set_page_in_tick(nullptr);
        bm_set_page_in_colors_source(nullptr);
        gr_close();
        gr_cursor = -1;
        gr_web_cursor = -1;
        Frame_ends = 0;
        Page_in_ticks = 0;
        Colored_handles.clear();
        imgtest::ImageTest::TearDown();
    }

    // The pointer animations every screen needs, as a one-frame descriptor
    // animation, and a picture to load, all made by ImageMagick.
    void make_tree(int w, int h)
    {
        make("cursor.pcx", "rgb", 4, 4, imgtest::pattern(4, 4, 3), {"-colors", "16", "-type", "palette"});
        make("cursorweb_0000.pcx", "rgb", 4, 4, imgtest::pattern(4, 4, 3), {"-colors", "16", "-type", "palette"});
        put("cursorweb.eff", "$Type: pcx\n$Frames: 1\n");
        scene_ = make("scene.dds", "rgba", w, h, imgtest::pattern(w, h, 4),
                      {"-define", "dds:compression=none", "-define", "dds:mipmaps=0"});
    }

    std::string scene_;
};

TEST_F(LowLayerScreenTest, StubScreenLoadsAnImageMadeByImageMagick)
{
    const int w = 19, h = 11;
    make_tree(w, h);
    start();
    ASSERT_EQ(gr_init(GR_640, GR_STUB, 16, 640, 480), 1);
    EXPECT_EQ(gr_screen.mode, GR_STUB);
    EXPECT_GE(gr_web_cursor, 0);

    const int handle = bm_load("scene");
    ASSERT_GE(handle, 0);
    int bw = 0, bh = 0;
    bm_get_info(handle, &bw, &bh);
    EXPECT_EQ(bw, w);
    EXPECT_EQ(bh, h);

    // The empty renderer keeps a true-colour image at its own depth: the
    // lock gives the picture as ImageMagick reads it.
    const std::string bgra = reference(scene_, "bgra");
    ASSERT_EQ(bgra.size(), (size_t)w * h * 4);
    bitmap *bmp = bm_lock(handle, 32, BMP_TEX_OTHER);
    ASSERT_NE(bmp, nullptr);
    ASSERT_NE(bmp->data, nullptr);
    EXPECT_EQ(bmp->bpp, 32);
    EXPECT_EQ(bmp->w, w);
    EXPECT_EQ(bmp->h, h);
    EXPECT_EQ(std::string((const char *)bmp->data, bgra.size()), bgra);
    bm_unlock(handle);
}

TEST_F(LowLayerScreenTest, FrameEndAndPageInRunOnlyWhatIsInstalled)
{
    make_tree(8, 8);
    start();
    ASSERT_EQ(gr_init(GR_640, GR_STUB, 16, 640, 480), 1);
    const int handle = bm_load("scene");
    ASSERT_GE(handle, 0);

    // Nothing installed: the flip and the page-in run on their own, and the
    // page-in takes the default non-darkening colours.
    const uint8_t kept[3] = {1, 2, 3};
    palette_set_nondarkening_list(kept, 1);
    gr_flip();
    bm_page_in_start();
    bm_page_in_texture(handle);
    bm_page_in_stop();
    EXPECT_EQ(palette_is_nondarkening(1, 2, 3), 0);
    EXPECT_EQ(Frame_ends, 0);

    gr_set_frame_end_callback([] { Frame_ends++; });
    bm_set_page_in_tick([] { Page_in_ticks++; });
    bm_set_page_in_colors_source([](int h) { Colored_handles.push_back(h); });
    gr_flip();
    gr_flip();
    EXPECT_EQ(Frame_ends, 2);

    bm_page_in_start();
    bm_page_in_texture(handle);
    bm_page_in_stop();
    EXPECT_EQ(Page_in_ticks, 1);
    EXPECT_EQ(Colored_handles, std::vector<int>{handle});
    EXPECT_EQ(bm_page_in_active(), 0);
}

// Each layer started and closed again and again, as the test programs and a
// game that restarts its screen do, keeps its heap: in particular it asks
// for its close at exit once, not once per start (each request takes room in
// the C library's list of exit handlers, which is never given back).
TEST(LowLayerRestart, StartedAndClosedAgainAndAgainEachLayerKeepsItsHeap)
{
    struct layer_cycle {
        const char *name;
        void (*start_and_close)();
    };
    const layer_cycle cycles[] = {
        {"bitmaps", [] {
             bm_init();
             bm_close();
         }},
        {"timer", [] {
             timer_init();
             timer_close();
         }},
        {"screen", [] {
             // Pointers loaded by an earlier start: this start reads no file.
             gr_cursor = 1;
             gr_web_cursor = 1;
             gr_init(GR_640, GR_STUB, 16, 640, 480);
             gr_close();
         }},
    };
    for (const layer_cycle &c : cycles) {
        // In a child: what the cycles leave registered stays in the child.
        auto r = testutil::run_in_child([&c] {
            for (int i = 0; i < 50; i++) {
                c.start_and_close();
            }
            const size_t before = mallinfo2().uordblks;
            for (int i = 0; i < 2000; i++) {
                c.start_and_close();
            }
            const size_t after = mallinfo2().uordblks;
            // 2000 exit handlers take about 64 KiB.
            printf("grew %zu\n", after > before ? after - before : 0);
            exit(after > before + 8192 ? 1 : 0);
        });
        EXPECT_EQ(r.exit_status, 0) << c.name << ": " << r.out << r.err;
    }
}

// ---- input and platform -----------------------------------------------------

int Focus_losses = 0;
int Focus_gains = 0;
bool Single_player = false;

class LowLayerInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(video_.ok());
        key_close();
        key_init();
    }
    void TearDown() override
    {
        key_set_game_sources(nullptr, nullptr);
        os_set_focus_handlers(nullptr, nullptr);
        testutil::push_active(1, SDL_APPINPUTFOCUS);
        os_poll();
        key_close();
        Cmdline_ktitpwlczdq = 0;
        Focus_losses = 0;
        Focus_gains = 0;
        Single_player = false;
    }

    // The debug key held over a K: the code K comes out with.
    static int debug_k()
    {
        key_flush();
        key_record_event(KEY_DEBUG_KEY, 1, 0);
        key_record_event(KEY_K, 1, 0);
        key_record_event(KEY_K, 0, 0);
        key_record_event(KEY_DEBUG_KEY, 0, 0);
        key_get_next();
        return key_get_next();
    }

    testutil::DummyVideo video_;
};

TEST_F(LowLayerInputTest, KeyPressesReachTheQueueThroughTheEventPump)
{
    ASSERT_EQ(testutil::push_key(SDLK_a, true), 0);
    ASSERT_EQ(testutil::push_key(SDLK_a, false), 0);
    ASSERT_EQ(testutil::push_key(SDLK_RETURN, true), 0);
    os_poll();
    EXPECT_EQ(key_get_next(), KEY_A);
    EXPECT_EQ(key_get_next(), KEY_ENTER);
    EXPECT_EQ(key_get_next(), 0);
    EXPECT_EQ(key_down_state[KEY_ENTER], 1);
    EXPECT_EQ(key_down_state[KEY_A], 0);
}

TEST_F(LowLayerInputTest, DebugModifierNeedsTheGamesWord)
{
    // The developer option alone gives nothing while no game says it is a
    // single-player one.
    Cmdline_ktitpwlczdq = 1;
    key_level_init();
    EXPECT_EQ(debug_k(), KEY_K);

    key_set_game_sources([] { return Single_player; }, [] { return false; });
    Single_player = true;
    key_level_init();
    EXPECT_EQ(debug_k(), KEY_K | KEY_DEBUGGED_BIT);

    // Without the option, the game's cheats flag opens it.
    Cmdline_ktitpwlczdq = 0;
    EXPECT_EQ(debug_k(), KEY_K);
    key_set_game_sources([] { return Single_player; }, [] { return true; });
    EXPECT_EQ(debug_k(), KEY_K | KEY_DEBUGGED_BIT);

    // The game's word is taken at level start.
    Single_player = false;
    EXPECT_EQ(debug_k(), KEY_K | KEY_DEBUGGED_BIT);
    key_level_init();
    EXPECT_EQ(debug_k(), KEY_K);
}

TEST_F(LowLayerInputTest, FocusChangesReachOnlyInstalledHandlers)
{
    testutil::push_active(0, SDL_APPINPUTFOCUS);
    os_poll();
    EXPECT_FALSE(os_app_active());
    testutil::push_active(1, SDL_APPINPUTFOCUS);
    os_poll();
    EXPECT_TRUE(os_app_active());

    os_set_focus_handlers([] { Focus_losses++; }, [] { Focus_gains++; });
    testutil::push_active(0, SDL_APPINPUTFOCUS);
    os_poll();
    testutil::push_active(1, SDL_APPINPUTFOCUS);
    os_poll();
    EXPECT_EQ(Focus_losses, 1);
    EXPECT_EQ(Focus_gains, 1);
    EXPECT_EQ(gr_last_activate, 1);
}

// ---- tables and text --------------------------------------------------------

int lookup_class(const char *name)
{
    if (!strcmp(name, "Alpha")) {
        return 0;
    }
    return !strcmp(name, "Beta") ? 1 : -1;
}

TEST(LowLayerTables, NameListsAskTheInstalledLookups)
{
    int values[8] = {};
    // No lookup: every class name is unknown, and drops the numbers after it.
    read_file_text_from_string("( \"Alpha\" 4 \"Beta\" 2 )\n");
    reset_parse();
    EXPECT_EQ(stuff_int_list(values, 8, SHIP_CLASS_LIST_TYPE), 0);

    parse_set_name_lookup(SHIP_CLASS_LIST_TYPE, lookup_class);
    read_file_text_from_string("( \"Alpha\" 4 \"Gamma\" 5 \"Beta\" 2 )\n");
    reset_parse();
    EXPECT_EQ(stuff_int_list(values, 8, SHIP_CLASS_LIST_TYPE), 4);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 4);
    EXPECT_EQ(values[2], 1);
    EXPECT_EQ(values[3], 2);
    parse_set_name_lookup(SHIP_CLASS_LIST_TYPE, nullptr);

    // A type out of range is refused, not stored.
    parse_set_name_lookup(-1, lookup_class);
    parse_set_name_lookup(PARSE_NUM_LOOKUP_TYPES, lookup_class);
}

TEST(LowLayerTables, PlayerWordsComeFromTheInstalledSource)
{
    char text[128] = "$callsign ($rank) says $quote";
    lcl_replace_stuff(text, 127);
    EXPECT_STREQ(text, "$callsign ($rank) says $quote");

    lcl_set_player_words_source([](const char **callsign, const char **rank) {
        *callsign = "Vega";
        *rank = "Lieutenant";
        return true;
    });
    lcl_replace_stuff(text, 127);
    EXPECT_STREQ(text, "Vega (Lieutenant) says \"");

    // A rank the source cannot name leaves its word.
    char unranked[64] = "$rank $callsign";
    lcl_set_player_words_source([](const char **callsign, const char **rank) {
        *callsign = "Vega";
        *rank = nullptr;
        return true;
    });
    lcl_replace_stuff(unranked, 63);
    EXPECT_STREQ(unranked, "$rank Vega");
    lcl_set_player_words_source(nullptr);
}

TEST(LowLayerTables, OperatorReferenceWithoutTheLanguageHasNoEntries)
{
    testutil::TempDir cwd;
    char old_cwd[4096];
    ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
    ASSERT_EQ(chdir(cwd.path().c_str()), 0);
    const bool start = parse_cmdline("-output_sexps ");
    ASSERT_EQ(chdir(old_cwd), 0);
    cmdline_reset();

    EXPECT_FALSE(start);
    const std::string html = testutil::read_file(cwd.file("sexps.html"));
    EXPECT_EQ(html.rfind("<html>\n<head>\n\t<title>SEXP Output: 3.6.9</title>", 0), 0u) << html;
    EXPECT_EQ(html.find("<dt"), std::string::npos) << html;
    EXPECT_NE(html.find("</body>\n</html>\n"), std::string::npos) << html;
}

}  // namespace
