// The barracks headless: the bundled art, portraits and insignia on the
// recording renderer, real pilot files in a temporary HOME, the screen in
// its game state (so that pilot deletion follows its list), driven frame by
// frame; popups answered through the popup fixture's per-frame hook.

#include "pilotscreens_fixture.h"

#include "support/warning_sink.h"

#include <algorithm>
#include "menuui/barracks_internal.h"
#include "gamesequence/gamesequence_internal.h"

using namespace pilotscreens;

namespace {

// Screen points the mouse helpers press and release on, one inside the Convert button and one
// inside Accept. They are tied to the screen layout: if a button moves away from its point, the
// click lands elsewhere and the tests that use it fail.
const int CONVERT_X = 205, CONVERT_Y = 137;
const int ACCEPT_X = 600, ACCEPT_Y = 449;

// Handlers that do nothing. With these installed, setting the barracks state neither opens nor
// closes the screen by itself, so open() and TearDown() call barracks_init() and barracks_close()
// directly.
void no_state_change(int, int) {}
void no_event(int, int) {}
void no_frame(int) {}

class Barracks : public PilotScreenTest {
protected:
    void SetUp() override
    {
        PilotScreenTest::SetUp();
        barracks_ = true;
        // Static because gameseq_set_dispatch() is given only the address: the table has to
        // outlive this function. It is installed before the state is set, so that change already
        // meets the quiet handlers.
        static const gameseq_dispatch quiet = {no_event, no_state_change, no_state_change, no_frame};
        gameseq_set_dispatch(&quiet);
        gameseq_set_state(GS_STATE_BARRACKS_MENU);
    }
    void TearDown() override
    {
        // Closes the screen before the base fixture takes its surroundings down. A test that calls
        // barracks_close() itself must also clear open_, or the screen is closed a second time
        // here.
        if (open_) {
            barracks_close();
        }
        PilotScreenTest::TearDown();
    }
    // Makes callsign the current pilot, as the pilot screen leaves it, and
    // opens the barracks.
    void open(const char *callsign, bool multi = false)
    {
        Player_num = 0;
        Player = &Players[0];
        // The second argument picks the kind of pilot file, 1 for single player and 0 for
        // multiplayer. A failed ASSERT returns from open() alone, not from the test; open_ is then
        // still false, so TearDown() does not close a screen that was never opened.
        ASSERT_EQ(pilot_file_read(callsign, multi ? 0 : 1, Player), 0);
        Player->flags |= PLAYER_FLAG_IN_USE;
        barracks_init();
        open_ = true;
        // Runs a first frame with the pointer away from both button points the tests click.
        frame(at(630, 5));
    }
    static std::vector<std::string> listed()
    {
        // Copies the names in list order, so tests compare both the contents and the sorting, and
        // a result stays valid after the list is rebuilt.
        return std::vector<std::string>(Barracks_names, Barracks_names + Barracks_count);
    }
    static std::vector<std::string> texts_of_frame(const std::function<void()> &f)
    {
        std::vector<std::string> out;
        for (const uitest::DrawnText &t : uitest::texts_drawn_by(f)) {
            out.push_back(t.text);
        }
        return out;
    }
    static bool has(const std::vector<std::string> &v, const std::string &s)
    {
        // Compares whole strings: "1 of 4" is found only if it was drawn as a text of its own, not
        // as part of a longer one.
        return std::find(v.begin(), v.end(), s) != v.end();
    }
    bool open_ = false;
};

void set_class(int i, const char *name)
{
    // Clears the whole field first and copies at most its size less one, so the name always ends
    // in a null byte; a longer name is cut.
    std::memset(Ship_classes[i].name, 0, sizeof(Ship_classes[i].name));
    std::memcpy(Ship_classes[i].name, name, std::min(std::strlen(name), sizeof(Ship_classes[i].name) - 1));
}

TEST_F(Barracks, StatisticsLines)
{
    struct Line {
        int line;
        const char *label;
        const char *value;
    };
    struct Case {
        const char *name;
        std::function<void(scoring_record &)> fill;
        int count;
        std::vector<Line> want;
    };
    Num_ship_classes = 3;
    set_class(0, "Lancer");
    set_class(1, "Warden");
    set_class(2, "Hauler");
    // Each case gives the total number of lines and checks just the ones it lists. The last case
    // has 4 hits and 0 shots, where the percentage must come out as 0.0% instead of dividing by
    // zero.
    const std::vector<Case> cases = {
        {"no shots",
         [](scoring_record &) {},
         20,
         {{0, "*All Time Stats", ""},
          {2, "Primary weapon shots:", "0"},
          {5, "Primary hit %:", "0.0%"},
          {6, "Primary friendly hit %:", "0.0%"},
          {11, "Secondary hit %:", "0.0%"},
          {12, "Secondary friendly hit %:", "0.0%"},
          {18, "*Kills by Ship Type", ""}}},
        {"shots, hits and kills of one class",
         [](scoring_record &s) {
             // The expected percentages follow from these counts: 50 / 200 is 25.0%, 3 friendly
             // hits / 200 is 1.5%, and 1 / 3 is rounded to 33.3%.
             s.primary_shots_fired = 200;
             s.primary_shots_hit = 50;
             s.primary_friendly_hits = 3;
             s.secondary_shots_fired = 3;
             s.secondary_shots_hit = 1;
             s.kill_count_valid = 7;
             s.assists = 2;
             // Only a class with kills gets a line. Lancer and Hauler have none, so Warden comes
             // first after the 20 fixed lines, at index 20, and the total is 21.
             s.kills[1] = 7;
         },
         21,
         {{3, "Primary weapon hits:", "50"},
          {4, "Primary friendly hits:", "3"},
          {5, "Primary hit %:", "25.0%"},
          {6, "Primary friendly hit %:", "1.5%"},
          {11, "Secondary hit %:", "33.3%"},
          {14, "Total kills:", "7"},
          {15, "Assists:", "2"},
          {20, "Warden:", "7"}}},
        {"friendly hits without shots (a damaged file)",
         [](scoring_record &s) { s.secondary_friendly_hits = 4; },
         20,
         {{10, "Secondary friendly hits:", "4"}, {12, "Secondary friendly hit %:", "0.0%"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scoring_record s{};
        c.fill(s);
        // Called for case after case with nothing reset in between, so each call has to start its
        // lines from zero; appending would break the counts from the second case on.
        barracks_init_stats(&s);
        ASSERT_EQ(Barracks_stats_count, c.count);
        for (const Line &l : c.want) {
            SCOPED_TRACE(l.line);
            EXPECT_STREQ(Barracks_stats_labels[l.line], l.label);
            EXPECT_STREQ(Barracks_stats_values[l.line], l.value);
        }
    }
    // A null record is allowed and leaves no lines at all, not even the headings.
    barracks_init_stats(nullptr);
    EXPECT_EQ(Barracks_stats_count, 0);
}

TEST_F(Barracks, StatisticsOfManyAndLongClassesFitTheirColumns)
{
    Num_ship_classes = MAX_SHIP_CLASSES;
    scoring_record s{};
    for (int i = 0; i < MAX_SHIP_CLASSES; i++) {
        set_class(i, ("Class " + std::to_string(i)).c_str());
        s.kills[i] = 1 + i;
    }
    set_class(5, "An Extraordinarily Long Hull Na");
    // The value is above 2147483647, the largest signed 32-bit number, so formatting it as signed
    // would show a negative count.
    s.primary_shots_fired = 4000000000u;  // read as unsigned
    barracks_init_stats(&s);
    ASSERT_EQ(Barracks_stats_count, 20 + MAX_SHIP_CLASSES);
    EXPECT_STREQ(Barracks_stats_labels[20], "Class 0:");
    EXPECT_STREQ(Barracks_stats_values[149], "130");
    EXPECT_STREQ(Barracks_stats_values[2], "4000000000");
    for (int i = 0; i < Barracks_stats_count; i++) {
        int w = 0;
        gr_get_string_size(&w, nullptr, Barracks_stats_labels[i]);
        // Checks the drawn width in pixels as well as the character counts below, since a label
        // within its length limit can still be too wide for the column.
        EXPECT_LE(w, 240) << Barracks_stats_labels[i];
        EXPECT_LE(std::strlen(Barracks_stats_labels[i]), (size_t)BARRACKS_STAT_LABEL_LEN);
        EXPECT_LE(std::strlen(Barracks_stats_values[i]), (size_t)BARRACKS_STAT_VALUE_LEN);
    }
    EXPECT_STREQ(Barracks_stats_labels[25], "An Extraordinarily Long Hull Na:");
}

TEST_F(Barracks, ListsPilotsWithClampedRankIcons)
{
    // Icons for four ranks only: higher ranks take the last one.
    const std::string anigen = std::string(TEST_BINARY_DIR) + "/tools/anigen";
    testutil::ChildResult r = testutil::run_program(
        anigen, {"-o", game() + "/data/interface/IconRankMini.ani", "--fps", "10", "--keyframes", "all", "--pattern",
                 "square", "--size", "30x14", "--frames", "4"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    // The animation was written after the fixture was set up, so the game's files are scanned
    // again before the barracks looks for it.
    rescan();
    // The current pilot's rank lives in its campaign save: it is saved as
    // 0 when the barracks opens.
    make_pilot("ace", false, 100, 5);
    // With four icon frames, 0 to 3, rank 2 has a frame of its own and rank 9 lies past the last
    // one.
    make_pilot("boss", false, 200, 2);
    make_pilot("rookie", false, 300, 9);
    open("ace");
    EXPECT_EQ(listed(), (std::vector<std::string>{"ace", "boss", "rookie"}));
    ASSERT_GE(Barracks_rank_icons, 0);
    ASSERT_EQ(Barracks_rank_icon_frames, 4);
    // The list keeps the ranks as stored, 9 included. Clamping happens only in
    // barracks_rank_icon_frame(), which turns 9 into 3 and -3 into 0.
    EXPECT_EQ(std::vector<int>(Barracks_pilot_ranks, Barracks_pilot_ranks + 3), (std::vector<int>{0, 2, 9}));
    EXPECT_EQ(barracks_rank_icon_frame(Barracks_pilot_ranks[1]), 2);
    EXPECT_EQ(barracks_rank_icon_frame(Barracks_pilot_ranks[2]), 3);
    EXPECT_EQ(barracks_rank_icon_frame(-3), 0);
    frames(2);  // draws every icon without reaching past the animation

    // Without the animation no icon is drawn.
    barracks_close();
    // Cleared because the test closed the screen itself; open() sets it again below.
    open_ = false;
    std::filesystem::remove(game() + "/data/interface/IconRankMini.ani");
    rescan();
    open("ace");
    EXPECT_LT(Barracks_rank_icons, 0);
    // Without icons the result is -1 even for a valid rank, which keeps "draw nothing" apart from
    // frame 0.
    EXPECT_EQ(barracks_rank_icon_frame(0), -1);
    frames(2);
}

TEST_F(Barracks, PortraitsOfTheRightSizeOnly)
{
    // A portrait of the wrong size sorts first among the bundled ones.
    ASSERT_TRUE(uitest::make_flat_pcx(game() + "/data/players/images/pilot00.pcx", 100, 100, "#a03020"));
    rescan();
    make_pilot("ace", false, 100, 0, "pilot00");
    open("ace");
    // The wrongly sized file is still counted and keeps its index, next to three bundled
    // portraits; it is only left out when drawing.
    ASSERT_EQ(Num_pilot_images, 4);
    EXPECT_EQ(Barracks_pic_index, 0);
    std::vector<std::string> shown = texts_of_frame([&] { frame(wait(10)); });
    EXPECT_FALSE(has(shown, "1 of 4")) << "a 100x100 portrait is not shown";

    frame(key_in(SDLK_RIGHT));
    EXPECT_EQ(Barracks_pic_index, 1);
    // The arrow key writes the new portrait into the current pilot at once, with no need for
    // Accept.
    EXPECT_STREQ(Players[0].pilot_image, "pilot01");
    shown = texts_of_frame([&] { frame(wait(10)); });
    EXPECT_TRUE(has(shown, "2 of 4"));
    frame(key_in(SDLK_LEFT));
    // The first Left goes from 1 to 0, the second wraps from 0 to 3.
    frame(key_in(SDLK_LEFT));
    EXPECT_EQ(Barracks_pic_index, 3) << "wraps to the last";
    // The squad insignia count shows only on the multiplayer list.
    EXPECT_FALSE(has(texts_of_frame([&] { frame(wait(10)); }), "1 of 3"));
}

TEST_F(Barracks, ConvertsBetweenKinds)
{
    make_pilot("ace", false, 100);
    open("ace");
    // No multiplayer file named ace exists yet, so this conversion runs through without a
    // question.
    click(CONVERT_X, CONVERT_Y);
    EXPECT_EQ(Barracks_mode, 1);
    EXPECT_EQ(listed(), std::vector<std::string>{"ace"});
    EXPECT_TRUE(exists(multi_path("ace.plr")));
    EXPECT_TRUE(exists(single_path("ace.pl2"))) << "the old kind's file stays";
    EXPECT_TRUE(Players[0].flags & PLAYER_FLAG_IS_MULTI);
    // The mask looks at the two mode bits alone: multiplayer must be set and normal cleared,
    // whatever else game_mode holds.
    EXPECT_EQ(game_mode & (GM_MULTIPLAYER | GM_NORMAL), GM_MULTIPLAYER);

    // Back to single player: the single-player file would be overwritten.
    std::string shown;
    frame(press_at(CONVERT_X, CONVERT_Y));
    // The question comes up on the release, not the press, so the release frame is the one run
    // with the popup's answers.
    popuptest::PopupRun run = answered(release_at(CONVERT_X, CONVERT_Y), {key_in(SDLK_c)}, &shown);
    EXPECT_FALSE(run.capped);
    EXPECT_NE(shown.find("This will overwrite your single player pilot.  Proceed?"), std::string::npos) << shown;
    EXPECT_EQ(Barracks_mode, 1) << "cancelled";

    frame(press_at(CONVERT_X, CONVERT_Y));
    run = answered(release_at(CONVERT_X, CONVERT_Y), {key_in(SDLK_o)});
    EXPECT_FALSE(run.capped);
    EXPECT_EQ(Barracks_mode, 0);
    EXPECT_FALSE(Players[0].flags & PLAYER_FLAG_IS_MULTI);
}

TEST_F(Barracks, CreateCloneAndRemove)
{
    make_pilot("ace", false, 100, 0, "pilot02");
    open("ace");
    frame(key_in(SDLK_c));
    ASSERT_EQ(Barracks_input_mode, 1);
    type("bad.x");  // the box drops the point
    type("");
    frame(key_in(SDLK_ESCAPE));
    EXPECT_EQ(Barracks_input_mode, 0);
    EXPECT_EQ(listed(), std::vector<std::string>{"ace"});

    // Clone: the new pilot takes the current one's portrait.
    Barracks_clone = 1;
    frame(key_in(SDLK_c));  // Create clears the clone flag
    frame(key_in(SDLK_ESCAPE));
    EXPECT_EQ(Barracks_clone, 0);

    // A duplicate in another case: "&Yes" removes it, the next Enter creates.
    make_pilot("dupe", false, 300);
    // The pilot file was written after the screen built its list, so the list is rebuilt to
    // include it.
    barracks_build_list(0);
    frame(key_in(SDLK_c));
    type("DUPE");
    popuptest::PopupRun run = answered(key_in(SDLK_RETURN), {key_in(SDLK_y)});
    EXPECT_FALSE(run.capped);
    EXPECT_FALSE(exists(single_path("dupe.pl2")));
    // Answering yes only deletes the old file. The box stays open with the typed name, and it
    // takes a second Enter to create the pilot.
    EXPECT_EQ(Barracks_input_mode, 1);
    frame(key_in(SDLK_RETURN));
    EXPECT_EQ(Barracks_input_mode, 0);
    EXPECT_TRUE(exists(single_path("DUPE.pl2")));
    EXPECT_STREQ(Players[0].callsign, "DUPE") << "the new pilot is current";
    // The pilot just created heads the list, ahead of ace, which is why row 0 is the one deleted
    // below.
    EXPECT_EQ(listed()[0], "DUPE");

    // Removing the current pilot makes the next one current.
    Barracks_selected = 0;
    std::string shown;
    run = answered(key_in(SDLK_DELETE), {key_in(SDLK_y)}, &shown);
    EXPECT_FALSE(run.capped);
    EXPECT_NE(shown.find("Are you sure you wish to delete this pilot?"), std::string::npos) << shown;
    EXPECT_FALSE(exists(single_path("DUPE.pl2")));
    EXPECT_EQ(listed(), std::vector<std::string>{"ace"});
    EXPECT_STREQ(Players[0].callsign, "ace");
}

TEST_F(Barracks, AcceptWritesTheLastPilot)
{
    make_pilot("ace", false, 100);
    make_pilot("boss", false, 200);
    open("ace");
    frame(key_in(SDLK_DOWN));
    EXPECT_STREQ(Players[0].callsign, "ace") << "moving the selection loads nothing";
    // Enter loads the selected row and Accept leaves the screen; each is checked by its own sound,
    // 18 and 7.
    EXPECT_TRUE(plays(18, [&] { frame(key_in(SDLK_RETURN)); }));
    EXPECT_STREQ(Players[0].callsign, "boss");
    EXPECT_TRUE(plays(7, [&] { click(ACCEPT_X, ACCEPT_Y); }));
    // Accept posts exactly one event; the list comparison would also fail on a second one.
    EXPECT_EQ(events(), std::vector<int>{GS_EVENT_MAIN_MENU});
    EXPECT_EQ(last_player(), "bossS");
}

TEST_F(Barracks, UnreadablePilotLeavesNoCurrentPilot)
{
    make_pilot("ace", false, 100);
    make_pilot("boss", false, 200);
    open("ace");
    // Damaged only after open(), so boss is already on the list and the failure shows when the
    // pilot is loaded.
    testutil::write_file(single_path("boss.pl2"), "damaged");
    frame(key_in(SDLK_DOWN));
    // Enter selects, and so does the Select button it is the key of, which
    // also tells why it failed.
    std::string shown;
    popuptest::PopupRun run = answered(key_in(SDLK_RETURN), {key_in(SDLK_RETURN)}, &shown);
    EXPECT_FALSE(run.capped);
    EXPECT_NE(shown.find("You must create a single player pilot."), std::string::npos) << shown;
    // A failed load does not fall back to ace: the callsign is emptied, and Accept then refuses
    // with the same message.
    EXPECT_STREQ(Players[0].callsign, "");
    // Emptied so that the next search cannot succeed on the text of the first popup.
    shown.clear();
    frame(press_at(ACCEPT_X, ACCEPT_Y));
    run = answered(release_at(ACCEPT_X, ACCEPT_Y), {key_in(SDLK_RETURN)}, &shown);
    EXPECT_FALSE(run.capped);
    EXPECT_NE(shown.find("You must create a single player pilot."), std::string::npos) << shown;
    // The refused Accept must not have posted the event that leaves for the main menu.
    EXPECT_TRUE(events().empty());
}

}  // namespace

namespace {

// A single-player pilot's statistics are kept in its campaign save: the
// barracks shows them as saved, for the current pilot and for one chosen on
// its list.
TEST_F(Barracks, ShowsTheStatisticsOfThePilotsCampaignSave)
{
    // A campaign of a single mission, just enough for mission_campaign_load() to succeed and give
    // each pilot a save.
    testutil::write_file(game() + "/data/missions/Corvessan2.cc2",
                         "$Name: Ours\n$Type: single\n+Description:\nOne.\n$end_multi_text\n\n"
                         "$Mission: one.cv2\n+Main Hall: 0\n\n#End\n");
    rescan();
    for (const char *callsign : {"ace", "boss"}) {
        make_pilot(callsign, false, 100);
        Player_num = 0;
        Player = &Players[0];
        // Each pilot is made current before the campaign is loaded and saved, because the
        // statistics set below go through Player.
        ASSERT_EQ(pilot_file_read(callsign, 1, Player), 0);
        ASSERT_EQ(mission_campaign_load("Corvessan2.cc2", Player, 0), 0);
        // Different shot counts, 7 for ace and 9 for boss, show whose save is on display; equal
        // ones would hide a list that never changed.
        Player->stats.primary_shots_fired = callsign[0] == 'a' ? 7 : 9;
        Player->stats.assists = 3;
        ASSERT_EQ(mission_campaign_save(), 0);
    }
    // Boss was saved last and its campaign is still loaded. Clearing the name keeps that from
    // standing in for what the barracks must read from ace's save.
    Campaign.filename[0] = '\0';

    open("ace");
    ASSERT_GE(Barracks_stats_count, 16);
    EXPECT_STREQ(Barracks_stats_labels[2], "Primary weapon shots:");
    EXPECT_STREQ(Barracks_stats_values[2], "7");
    EXPECT_STREQ(Barracks_stats_values[15], "3");

    frame(key_in(SDLK_DOWN));
    frame(key_in(SDLK_RETURN));
    EXPECT_STREQ(Players[0].callsign, "boss");
    // Checked again after the switch, since the lines are rebuilt for the new pilot before one is
    // read by index.
    ASSERT_GE(Barracks_stats_count, 16);
    EXPECT_STREQ(Barracks_stats_values[2], "9");
}

}  // namespace

// A second entry without leaving (a state entered again) closes what the
// first made: the statistics, the window and its gadgets are made once.
TEST_F(Barracks, EnteringAgainWithoutLeavingStartsAfresh)
{
    make_pilot("ace", false, 100);
    open("ace");
    const int lines = Barracks_stats_count;
    EXPECT_GT(lines, 0);
    // Called with no barracks_close() in between. If the second entry added to the first, the line
    // count would grow and ace would be listed twice. open_ stays true, so TearDown() closes once.
    barracks_init();
    EXPECT_EQ(Barracks_stats_count, lines);
    EXPECT_EQ(listed(), (std::vector<std::string>{"ace"}));
    // Draws with the window and gadgets of the second entry, which would fail if they still relied
    // on something closed with the first.
    frames(2);
}
