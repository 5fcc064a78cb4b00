// The medals screen, headless: picture names, what it loads and draws for a
// pilot, the name under the pointer over the bundled mask, and how it ends
// for the state machine and for a modal caller.

#include "stats/medals.h"

#include "../ui/ui_fixture.h"

#include "bmpman/bmpman.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "graphics/2d.h"
#include "io/key.h"
#include "localization/localize.h"
#include "playerman/player.h"
#include "stats/scoring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// Builds one table entry without parsing a table. snprintf cuts a long name or picture name to the
// field and keeps it terminated. The default of 0 kills makes an ordinary medal; a positive number
// makes a badge, as entry 14 below.
medal_stuff make_medal(const char *name, const char *bitmap, int versions, int kills = 0)
{
    medal_stuff m;
    std::snprintf(m.name, sizeof(m.name), "%s", name);
    std::snprintf(m.bitmap, sizeof(m.bitmap), "%s", bitmap);
    m.bitmap_versions = versions;
    m.badge_kills = kills;
    return m;
}

TEST(MedalPictures, NamesForCountsAndResolutions)
{
    const medal_stuff plain = make_medal("Plain", "medal03.pcx", 1);
    const medal_stuff three = make_medal("Three", "medal08.pcx", 3);
    // This picture name has no extension while the two above have one, so the expected names show
    // that a given ".pcx" is dropped and a missing one does no harm.
    const medal_stuff two = make_medal("Two", "medal13", 2);
    // The count picks the version and the version is capped: one award gives the plain name, two
    // add "a", three add "b", and nine awards of a three-version medal still give "b". With two
    // versions, three awards stop at "a". The 1024x768 art takes the prefix "2_", placed before
    // the name, whatever the suffix.
    const struct {
        const medal_stuff *medal;
        int count, res;
        const char *name;
    } cases[] = {
        {&plain, 1, GR_640, "medal03"},    {&plain, 5, GR_640, "medal03"},    {&three, 1, GR_640, "medal08"},
        {&three, 2, GR_640, "medal08a"},   {&three, 3, GR_640, "medal08b"},   {&three, 9, GR_640, "medal08b"},
        {&three, 3, GR_1024, "2_medal08b"}, {&two, 3, GR_640, "medal13a"},    {&two, 1, GR_1024, "2_medal13"},
    };
    for (const auto &c : cases) {
        char name[40];
        medal_bitmap_name(name, sizeof(name), *c.medal, c.count, c.res);
        EXPECT_STREQ(name, c.name) << c.medal->name << " x" << c.count;
    }
}

// The screen over the bundled art at 640x480 (the mask's places are the
// Part's positions; its value outside every place is 255).
class MedalScreen : public UiTest {
protected:
    // The base fixture has to run first, since ui_.game_root() names the tree the art is copied
    // into. The tables are filled by hand here instead of being parsed, so the tests know every
    // name and version count.
    void SetUp() override
    {
        UiTest::SetUp();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface/";
        const std::string to = ui_.game_root() + "/data/interface/";
        std::filesystem::create_directories(to);
        for (const auto &entry : std::filesystem::directory_iterator(from)) {
            const std::string name = entry.path().filename().string();
            // The tests run at 640x480, so the pictures for the larger resolution are left out.
            if (name.rfind("2_", 0) == 0) {
                continue;
            }
            // "edal" without its first letter matches both "MedalsDisplayEmpty" and "medal00",
            // whatever the case of the M.
            if (name.find("edal") != std::string::npos || name.rfind("rank", 0) == 0 || name.rfind("MEB_", 0) == 0) {
                std::filesystem::copy_file(entry.path(), to + name);
            }
        }
        // The art was copied after the base fixture had started, so the file list is read again
        // before a bitmap is asked for.
        ui_.rescan();
        bm_init();

        gameseq_init();
        // The entries below are appended with push_back, so the table has to be empty here for
        // entry i to be medal i.
        medals_close();
        const char *names[SCORING_MAX_MEDALS] = {
            "Corvessan Cross", "B", "C", "D", "E", "F", "G", "H", "Wounded Pilot Ribbon", "J", "K", "L", "Rank",
            "N", "Bronze Wing", "P", "Q", "R"};
        for (int i = 0; i < SCORING_MAX_MEDALS; i++) {
            char bitmap[16];
            std::snprintf(bitmap, sizeof(bitmap), "medal%02d.pcx", i);
            // Only medal 8 has three versions, so the pilot's three awards of it lead to
            // "medal08b". Medal 14 is the one badge, at 10 kills.
            Medals.push_back(make_medal(names[i], bitmap, i == 8 ? 3 : 1, i == 14 ? 10 : 0));
        }
        Num_medals = SCORING_MAX_MEDALS;
        Num_ranks = NUM_RANKS;
        for (int i = 0; i < NUM_RANKS; i++) {
            std::snprintf(Ranks[i].name, sizeof(Ranks[i].name), "Grade %d", i);
            std::snprintf(Ranks[i].bitmap, sizeof(Ranks[i].bitmap), "rank%02d", i);
        }

        // The pilot holds medals 0, 8 and 14 and rank 3. The other counts are zero from the value
        // initialisation, so those places should stay empty.
        pilot_ = player();
        std::strcpy(pilot_.callsign, "Vesna");
        pilot_.stats.rank = 3;
        pilot_.stats.medal_counts[0] = 1;
        pilot_.stats.medal_counts[8] = 3;
        pilot_.stats.medal_counts[14] = 1;
        // Events left by the start of the game sequence are used up here, because the tests
        // compare the number of pending events with zero.
        while (gameseq_get_pending_event_count() > 0) {
            gameseq_process_events();
        }
    }
    void TearDown() override
    {
        medals_close();
        // The rank count is a global that outlives the fixture, so it is set back for tests that
        // run later.
        Num_ranks = 0;
        bm_close();
    }

    // One frame with the input; returns what the screen returned, and the
    // texts it drew into texts_.
    int frame(const Input &in)
    {
        // The Ctrl state is written straight into key_down_state for the length of the frame and
        // cleared afterwards, so it can't leak into the next one. The result starts at -1, which
        // differs from the 0 and 1 the tests expect.
        ui_.queue(in);
        key_down_state[KEY_LCTRL] = in.ctrl;
        int result = -1;
        texts_ = texts_drawn_by([&] { result = medal_screen_do_frame(); });
        key_down_state[KEY_LCTRL] = 0;
        return result;
    }
    bool drew(const std::string &text) const
    {
        for (const DrawnText &t : texts_) {
            if (t.text == text) {
                return true;
            }
        }
        return false;
    }
    // File names of the bitmaps the last frame drew, in order.
    static std::vector<std::string> bitmaps_drawn()
    {
        // The first argument of a recorded gf_set_bitmap call is a bitmap handle; its remainder by
        // BM_MAX_BITMAPS is the slot in bm_bitmaps. The list covers whatever the recorder holds,
        // so a caller clears it before the frame of interest.
        std::vector<std::string> out;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_set_bitmap" && !c.args.empty()) {
                out.push_back(bm_bitmaps[(int)c.args[0] % BM_MAX_BITMAPS].filename);
            }
        }
        return out;
    }

    player pilot_;
    std::vector<DrawnText> texts_;
};

TEST_F(MedalScreen, LoadsHeldMedalsAndTheRankAndDrawsTheCallsign)
{
    medal_screen_init(&pilot_, 0);
    recording_renderer::clear();
    EXPECT_EQ(frame(at(5, 470)), 1);
    const std::vector<std::string> drawn = bitmaps_drawn();
    // This has to be an ASSERT, since the lines below index the first five entries. Their order is
    // the drawing order: background, held medals by rising index, then the rank insignia.
    ASSERT_GE(drawn.size(), 5u);
    EXPECT_EQ(drawn[0], "MedalsDisplayEmpty.pcx");
    EXPECT_EQ(drawn[1], "medal00.pcx");
    EXPECT_EQ(drawn[2], "medal08b.pcx");  // three awards, three versions
    EXPECT_EQ(drawn[3], "medal14.pcx");
    EXPECT_EQ(drawn[4], "rank03.pcx");
    EXPECT_TRUE(drew("Vesna"));
    // Nothing under the pointer: no name line.
    for (const DrawnText &t : texts_) {
        EXPECT_TRUE(t.text.empty() || t.text == "Vesna" || t.text == "Exit") << t.text;
    }
    medal_screen_close();
    EXPECT_EQ(gameseq_get_pending_event_count(), 0);
}

TEST_F(MedalScreen, NameLineForEachPlace)
{
    medal_screen_init(&pilot_, 0);
    const struct {
        int x, y;
        const char *text;  // null: no name line
    } cases[] = {
        {89 + 30, 47 + 35, "Corvessan Cross"},            // held once: no count
        {239 + 30, 241 + 40, "Wounded Pilot Ribbon (3)"},  // held three times
        {372 + 14, 76 + 22, "Bronze Wing"},
        {189 + 40, 80 + 20, "Grade 3"},                    // the rank insignia
        {486 + 30, 47 + 35, nullptr},                      // a place not held
        {20, 200, nullptr},                                // no place
    };
    for (const auto &c : cases) {
        frame(at(c.x, c.y));
        // The frame is run twice with the pointer at rest, and only the second one is judged,
        // because frame() replaces texts_ on each call.
        frame(at(c.x, c.y));
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        std::vector<std::string> names;
        for (const DrawnText &t : texts_) {
            if (!t.text.empty() && t.text != "Vesna" && t.text != "Exit") {
                names.push_back(t.text);
            }
        }
        if (c.text) {
            // An ASSERT again, because names[0] is read next; exactly one line also rules out a
            // second name drawn for the same place.
            ASSERT_EQ(names.size(), 1u) << ::testing::PrintToString(names);
            EXPECT_EQ(names[0], c.text);
        } else {
            EXPECT_TRUE(names.empty());
        }
    }
    medal_screen_close();
}

TEST_F(MedalScreen, GermanNameLine)
{
    const int saved = Lcl_language_german;
    // The language is switched before the screen is opened. The check below is an EXPECT, so a
    // failure still reaches the line that restores the language.
    Lcl_language_german = 1;
    medal_screen_init(&pilot_, 0);
    frame(at(89 + 30, 47 + 35));
    frame(at(89 + 30, 47 + 35));
    EXPECT_TRUE(drew("Corvessan-Kreuz"));
    medal_screen_close();
    Lcl_language_german = saved;
}

TEST_F(MedalScreen, EndingsModalAndNot)
{
    // The state machine's screen: Escape and the exit button go back.
    medal_screen_init(&pilot_, 0);
    // For the state machine the frame returns 1 even on Escape; the ending shows only as a posted
    // event.
    EXPECT_EQ(frame(key_in(SDLK_ESCAPE)), 1);
    EXPECT_GE(gameseq_get_pending_event_count(), 1);
    medal_screen_close();
    // The posted event is used up, or the modal checks below would not find the queue at zero.
    while (gameseq_get_pending_event_count() > 0) {
        gameseq_process_events();
    }

    // A modal caller: Escape, Ctrl+Enter and the exit button end its loop.
    medal_screen_init(&pilot_, 1);
    EXPECT_EQ(frame(at(5, 470)), 1);
    // For a modal caller the return value alone ends the loop: 0 means finished, and no event may
    // be posted.
    EXPECT_EQ(frame(key_in(SDLK_ESCAPE)), 0);
    EXPECT_EQ(gameseq_get_pending_event_count(), 0);
    medal_screen_close();

    medal_screen_init(&pilot_, 1);
    Input ctrl_enter = key_in(SDLK_RETURN);
    ctrl_enter.ctrl = true;
    EXPECT_EQ(frame(ctrl_enter), 0);
    medal_screen_close();

    medal_screen_init(&pilot_, 1);
    // Hovering over the exit button and pressing it both keep the screen open; the release ends
    // it.
    EXPECT_EQ(frame(at(574 + 20, 432 + 20)), 1);
    EXPECT_EQ(frame(press_at(574 + 20, 432 + 20)), 1);
    EXPECT_EQ(frame(release_at(574 + 20, 432 + 20)), 0);
    EXPECT_EQ(gameseq_get_pending_event_count(), 0);
    medal_screen_close();
}

TEST_F(MedalScreen, ClosingReleasesEverything)
{
    medal_screen_init(&pilot_, 0);
    frame(at(5, 470));
    medal_screen_close();
    // Every bitmap slot is searched, not just the ones drawn. A slot counts as leaked if it is in
    // use with a positive load count and its name belongs to the medal, rank or mask art copied in
    // SetUp.
    for (int i = 0; i < BM_MAX_BITMAPS; i++) {
        if (bm_bitmaps[i].type != BM_TYPE_NONE && bm_bitmaps[i].load_count > 0) {
            const std::string name = bm_bitmaps[i].filename;
            EXPECT_TRUE(name.find("edal") == std::string::npos && name.rfind("rank", 0) != 0 &&
                        name.rfind("MEB_", 0) != 0)
                << name << " still loaded";
        }
    }
}

TEST_F(MedalScreen, MissingBackgroundOrMaskIsFatal)
{
    // The order of the cases matters, because a removed file is not put back. In the second case
    // both files are gone and the background's message is expected, so the background has to be
    // loaded before the mask.
    const struct {
        const char *file;
        const char *message;
    } cases[] = {{"Medals-m.pcx", "Error loading medal mask file Medals-m"},
                 {"MedalsDisplayEmpty.pcx", "Error loading medal background bitmap MedalsDisplayEmpty"}};
    for (const auto &c : cases) {
        std::filesystem::remove(ui_.game_root() + "/data/interface/" + c.file);
        ui_.rescan();
        // The fatal error ends the process with status 1, so the screen is opened in a child
        // process and the test goes on with its exit status and error text.
        const testutil::ChildResult r = testutil::run_in_child([this] { medal_screen_init(&pilot_, 0); });
        EXPECT_EQ(r.exit_status, 1) << c.file;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
