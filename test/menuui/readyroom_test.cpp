// The mission simulator and the campaign room headless, on mission and
// campaign files of our own in a temporary game tree: which missions the
// simulator lists (names any campaign gives, in any letter case; short
// names; multiplayer-only missions; a campaign that does not parse), the
// titles read one file per popup frame with Cancel and resume, the line
// cap, campaign missions with and without show-all, the commit; the campaign
// room's list, selection, restart and tech reset; and the campaign flow's
// outcomes.

#include "menuui/readyroom.h"
#include "menuui/readyroom_internal.h"

#include "techscreens_fixture.h"

#include "globalincs/gamemode.h"
#include "menuui/techmenu.h"
#include "mission/missioncampaign.h"
#include "mission/missionparse.h"
#include "sexp/sexp.h"
#include "support/recording_renderer.h"
#include "cfile/cfile.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "popup/popup_internal.h"

using namespace techtest;
using uitest::key_in;
using uitest::wait;

namespace {

// Builds just the header of a mission, which is enough for its title to be listed. The default of
// -1 leaves the game type line out, while 2 adds "+Game Type Flags: 2", so tests can tell a
// mission without flags from one with them.
std::string mission_text(const std::string &title, int game_type_flags = -1)
{
    std::string text = "#Mission Info\n\n$Version: 0.10\n$Name: " + title +
                       "\n$Author: Test\n$Created: 12/16/26 at 10:00:00\n$Modified: 12/16/26 at 10:00:00\n"
                       "$Notes:\nA test mission.\n$End Notes:\n";
    if (game_type_flags >= 0) {
        text += "+Game Type Flags: " + std::to_string(game_type_flags) + "\n";
    }
    return text;
}

// Chains the missions in the order given: with c1.cv2 and c2.cv2 the first gets a next-mission
// formula naming c2.cv2 and the second gets end-of-campaign. Names are written exactly as passed,
// so a test can leave out the extension or change the letter case. The extra text goes in before
// the first mission and must end with its own newline.
std::string campaign_text(const std::string &name, const std::vector<std::string> &missions,
                          const std::string &type = "single", const std::string &extra = "")
{
    std::string text = "$Name: " + name + "\n$Type: " + type + "\n" + extra;
    for (size_t i = 0; i < missions.size(); i++) {
        text += "$Mission: " + missions[i] + "\n+Main Hall: 0\n";
        if (i + 1 < missions.size()) {
            text += "+Formula: ( next-mission \"" + missions[i + 1] + "\" )\n";
        } else {
            text += "+Formula: ( end-of-campaign )\n";
        }
    }
    return text + "#End\n";
}

// Drives both rooms one frame at a time on a temporary game tree. Tests write their files, call
// files_done, set the pilot's campaign and list mode, and then open a room, because opening reads
// all of these. The line list is shared by the two rooms, so the listing helpers serve both.
class ReadyRoomTest : public TabScreenTest {
protected:
    // The base set-up comes first, since it provides the game tree and the pilot that are filled
    // in here. The tree is rescanned after the copy so that the screens find their art.
    void SetUp() override
    {
        TabScreenTest::SetUp();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        const std::string to = game() + "/data/interface";
        const char *const prefixes[] = {"LMB_",     "2_LMB_",      "CAB_",       "2_CAB_",       "LoadMission",
                                        "2_LoadMission", "Campaign", "2_Campaign", "icon-brontell"};
        testutil::copy_prefixed_files(from, to, prefixes);
        std::filesystem::create_directories(game() + "/data/missions");
        rescan();
        *Player = player();
        Player->flags = 0;
        // The callsign is part of the save's file name, and save_path relies on this exact
        // spelling.
        std::strcpy(Player->callsign, "Alpha");
        // These tables are global, so their counts and the first ship's flags are kept for
        // TearDown. The tests then run with one ship class, whose flags show whether the tech
        // database was reset.
        saved_ships_ = Num_ship_classes;
        saved_weapons_ = Num_weapon_types;
        saved_intel_ = Techroom_intel_count;
        saved_ship_flags_ = Ship_classes[0].flags;
        saved_ship_flags2_ = Ship_classes[0].flags2;
        Num_ship_classes = 1;
        Num_weapon_types = 0;
        Techroom_intel_count = 0;
        // Campaign formulas are sexps, so the sexp tables are set up before a campaign is loaded.
        sexp_init();
        // What an earlier campaign held is freed: the start-up reset only empties
        // the record.
        mission_campaign_clear();
        mission_campaign_init();
        game_mode = GM_NORMAL;
    }
    // The rooms are closed while the test's tables and campaign are still in place. The saved
    // counts and flags go back after that, and the base tears down last.
    void TearDown() override
    {
        close();
        mission_campaign_clear();
        campaign_list_free();
        Ship_classes[0].flags = saved_ship_flags_;
        Ship_classes[0].flags2 = saved_ship_flags2_;
        Num_ship_classes = saved_ships_;
        Num_weapon_types = saved_weapons_;
        Techroom_intel_count = saved_intel_;
        TabScreenTest::TearDown();
    }

    // Serves mission and campaign files alike, as both live in the same folder. A file counts only
    // after files_done.
    void write_mission(const std::string &file, const std::string &text)
    {
        testutil::write_file(game() + "/data/missions/" + file, text);
    }
    void files_done() { rescan(); }

    // Opens the simulator with the loading popups answered by script.
    popuptest::PopupRun open_sim(const std::vector<Input> &script = {}, const std::function<void(int)> &each = {},
                                 int cap = 80)
    {
        // Opening the simulator can raise loading popups, which run their own loop, so it is
        // called inside the popup driver. The cap limits the frames: a long list needs a higher
        // one, since each frame reads at most one title.
        popuptest::PopupRun r = run(script, [&]() { sim_room_init(); }, cap, each);
        sim_open_ = true;
        // Events posted while opening are dropped, so a test sees just those its own keys cause.
        take_events();
        return r;
    }
    void sim_step(const Input &in) { frame([]() { sim_room_do_frame(0.0f); }, in); }
    // Runs one frame like sim_step but returns the sounds played. In these tests 9 goes with a
    // move or scroll that worked, 10 with a refused one and 7 with an accepted commit.
    std::vector<int> sim_sounds(const Input &in)
    {
        return sounds_of([]() { sim_room_do_frame(0.0f); }, in);
    }

    // Needs no popup driver, unlike the simulator: the popups tested for this room come from its
    // frames, so those tests wrap campaign_room_do_frame instead.
    void open_campaign_room()
    {
        campaign_room_init();
        room_open_ = true;
        take_events();
    }
    void room_step(const Input &in) { frame([]() { campaign_room_do_frame(0.0f); }, in); }

    // The flags make a second call harmless, so a test can close a room halfway, open it again,
    // and still leave the last close to TearDown.
    void close()
    {
        if (sim_open_) {
            sim_room_close();
            sim_open_ = false;
        }
        if (room_open_) {
            campaign_room_close();
            room_open_ = false;
        }
    }

    std::vector<std::string> listed_files() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < Sim_room_num_lines; i++) {
            // A std::string must not be built from a null pointer, so a line without a name shows
            // up as "(null)" and fails the comparison readably.
            out.push_back(Sim_room_lines[i].filename ? Sim_room_lines[i].filename : "(null)");
        }
        return out;
    }
    std::vector<std::string> listed_titles() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < Sim_room_num_lines; i++) {
            out.push_back(Sim_room_lines[i].text ? Sim_room_lines[i].text : "(null)");
        }
        return out;
    }

    // Marks the first `done` missions of the player's campaign completed and
    // writes its save, as a finished mission would.
    void complete_missions(const std::string &campaign, int done)
    {
        // A failed assertion leaves just this helper, and the calling test goes on.
        ASSERT_EQ(mission_campaign_load(campaign.c_str(), nullptr, 1), 0);
        for (int i = 0; i < done; i++) {
            Campaign.missions[i].completed = 1;
        }
        // The count is set along with the missions' own marks, so the save holds both in
        // agreement.
        Campaign.num_missions_completed = done;
        ASSERT_EQ(mission_campaign_save(), 0);
        // The record in memory is dropped, so progress seen later has to come from the save on
        // disk.
        mission_campaign_clear();
    }

    // For the campaign "bravo" the name is "Alpha.bravo.cs2". The folder is left to cfile, so the
    // test looks where the game itself writes.
    static std::string save_path(const std::string &campaign)
    {
        char buf[CF_MAX_PATH_LENGTH];
        const std::string name = "Alpha." + campaign + ".cs2";
        EXPECT_TRUE(cf_build_path(buf, sizeof(buf), CF_TYPE_SINGLE_PLAYERS, name.c_str()));
        return buf;
    }

    bool sim_open_ = false;
    bool room_open_ = false;
    int saved_ships_ = 0, saved_weapons_ = 0, saved_intel_ = 0;
    uint saved_ship_flags_ = 0, saved_ship_flags2_ = 0;
};

// ---------------------------------------------------------------- the table of campaign missions

TEST(SimRoomHash, BucketsFollowTheUpperCasedSignedCharactersWithoutTheExtension)
{
    // Works out the bucket independently: each character adds to sixteen times the sum so far. For
    // "ab" that is 65 * 16 + 66 = 1106, taken modulo the table size.
    auto expected = [](const std::vector<int> &chars) {
        uint64_t acc = 0;
        for (int c : chars) {
            // The cast goes through a signed type so that negative characters wrap as they do in
            // 64 bits. The byte 0xe9 is 233 - 256 = -23, and the three-character case gives -23,
            // then -284, then -4567 before the wrap. In the 28-character name the first twelve are
            // shifted out completely, since sixteen steps of 16 make 2^64.
            acc = acc * 16 + (uint64_t)(int64_t)c;
        }
        return (int)(acc % SIM_HASH_SIZE);
    };
    struct hash_case {
        const char *name;
        std::vector<int> chars;
    };
    const hash_case cases[] = {
        {"abc.cv2", {'A', 'B', 'C'}},
        {"ABC.CV2", {'A', 'B', 'C'}},
        {"abc", {'A', 'B', 'C'}},
        {"ab", {'A', 'B'}},  // shorter than an extension: the whole name
        {"", {}},
        {"a.txt", {'A', '.', 'T', 'X', 'T'}},  // only a real mission extension is left out
        {"\xe9t\xe9.cv2", {-23, 'T', -23}},     // bytes above 127 count as negative
        {"long-mission-name-0123456789.cv2",
         {'L', 'O', 'N', 'G', '-', 'M', 'I', 'S', 'S', 'I', 'O', 'N', '-', 'N', 'A', 'M', 'E', '-', '0', '1', '2', '3',
          '4', '5', '6', '7', '8', '9'}},
    };
    for (const hash_case &c : cases) {
        EXPECT_EQ(sim_room_hash_bucket(c.name), expected(c.chars)) << c.name;
    }
    // A null name is accepted and falls into bucket 0.
    EXPECT_EQ(sim_room_hash_bucket(nullptr), 0);
}

// ---------------------------------------------------------------- single missions

TEST_F(ReadyRoomTest, SingleMissionsLeaveOutEveryCampaignsMissionsAndMultiplayerOnlyOnes)
{
    // The campaign's spelling differs from the files on purpose: "A-One.CV2" must match a-one.cv2,
    // and "ab" must match ab.cv2. Otherwise both would turn up among the single missions.
    write_mission("alpha.cc2", campaign_text("Alpha Run", {"A-One.CV2", "ab"}));
    write_mission("beta.cc2", campaign_text("Beta Coop", {"b-one.cv2"}, "multi coop"));
    // An empty campaign file cannot be read and names nothing.
    write_mission("broken.cc2", "");
    write_mission("a-one.cv2", mission_text("Named In Another Case"));
    write_mission("ab.cv2", mission_text("Named Without Extension"));
    write_mission("b-one.cv2", mission_text("Named By A Multiplayer Campaign"));
    write_mission("c-one.cv2", mission_text("Named By No Campaign"));
    write_mission("solo.cv2", mission_text("Solo"));
    // Flags of 2 alone keep a mission off the list. The next one has 3, which adds the 1 bit, and
    // is listed, as are the missions without a flags line.
    write_mission("mponly.cv2", mission_text("Multiplayer Only", 2));
    write_mission("both.cv2", mission_text("Single And Multiplayer", 3));
    write_mission("x.cv2", mission_text("One Letter"));
    files_done();
    Player->sim_room_list_mode = READYROOM_MODE_SINGLE;
    open_sim();
    // Single missions are listed by file name without the extension, in name order, whatever order
    // the titles would give.
    EXPECT_EQ(listed_files(), (std::vector<std::string>{"both", "c-one", "solo", "x"}));
    EXPECT_EQ(listed_titles(),
              (std::vector<std::string>{"Single And Multiplayer", "Named By No Campaign", "Solo", "One Letter"}));
    // Lines are spaced by the font height plus 2: with a font 10 high the four lines stand at 0,
    // 12, 24 and 36.
    for (int i = 0; i < Sim_room_num_lines; i++) {
        EXPECT_EQ(Sim_room_lines[i].type, SIM_LINE_SINGLE_MISSION);
        EXPECT_EQ(Sim_room_lines[i].y, i * (gr_get_font_height() + 2));
    }
}

TEST_F(ReadyRoomTest, LongNamesAndUnreadableMissionsGetNoLineAndShippedMissionsAreMarked)
{
    // The limit lies between these two: 26 letters and one digit make 27 characters, which still
    // get a line, while 28 do not. The extension is not counted.
    write_mission("abcdefghijklmnopqrstuvwxyz1.cv2", mission_text("Twenty-Seven"));
    write_mission("abcdefghijklmnopqrstuvwxyz12.cv2", mission_text("Twenty-Eight"));
    write_mission("empty.cv2", "");
    write_mission("zv-01.cv2", mission_text("Shipped"));
    files_done();
    Player->sim_room_list_mode = READYROOM_MODE_SINGLE;
    open_sim();
    EXPECT_EQ(listed_titles(), (std::vector<std::string>{"Twenty-Seven", "Shipped"}));
    ASSERT_EQ(Sim_room_num_lines, 2);
    EXPECT_EQ(Sim_room_lines[0].flags & SIM_LINE_BUILTIN, 0);
    EXPECT_EQ(Sim_room_lines[1].flags & SIM_LINE_BUILTIN, SIM_LINE_BUILTIN);
}

TEST_F(ReadyRoomTest, TitlesAreReadOneFilePerPopupFrameAndCancelKeepsWhatWasReadUntilTheNextVisit)
{
    const int files = 8;
    for (int i = 0; i < files; i++) {
        write_mission("m" + std::to_string(i) + ".cv2", mission_text("Mission " + std::to_string(i)));
    }
    // The campaign gives Tab a second list to switch to. Its mission c1.cv2 must stay out of the
    // single list, so eight lines are expected at the end.
    write_mission("camp.cc2", campaign_text("Camp", {"c1.cv2"}));
    write_mission("c1.cv2", mission_text("Camp One"));
    files_done();
    std::strcpy(Player->campaign_file, "camp");
    Player->sim_room_list_mode = READYROOM_MODE_SINGLE;
    // The line count is noted once per frame, so the difference between neighbours shows how many
    // titles were read in between.
    std::vector<int> lines_after_flip;
    std::string popup_text;
    const popuptest::PopupRun r = open_sim({wait(10), wait(10), wait(10), key_in(SDLK_ESCAPE)}, [&](int) {
        lines_after_flip.push_back(Sim_room_num_lines);
        if (popup_active()) {
            popup_text = Popup_info.raw_text;
        }
    });
    // The run ended through the Escape in the script and not by reaching the frame limit.
    EXPECT_FALSE(r.capped);
    // Never more than one new title between two popup frames.
    for (size_t i = 1; i < lines_after_flip.size(); i++) {
        EXPECT_LE(lines_after_flip[i] - lines_after_flip[i - 1], 1) << "frame " << i;
    }
    // Three quiet frames pass before Escape, so some of the eight titles must be in, but not all.
    // Both bounds matter: 0 or 8 would leave the resume below untested.
    const int partial = Sim_room_num_lines;
    EXPECT_GT(partial, 0);
    EXPECT_LT(partial, files);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // beginning of the text. The file name that follows varies with the frame.
    EXPECT_EQ(popup_text.rfind("Single Mission\n\nm", 0), 0u) << popup_text;

    // To the campaign's missions and back: loading goes on from where it
    // stopped, the titles already read stay listed.
    sim_step(key_in(SDLK_TAB));
    EXPECT_EQ(Player->sim_room_list_mode, READYROOM_MODE_CAMPAIGN);
    sim_step(key_in(SDLK_TAB));
    EXPECT_EQ(Player->sim_room_list_mode, READYROOM_MODE_SINGLE);
    std::vector<std::string> want;
    for (int i = 0; i < files; i++) {
        want.push_back("m" + std::to_string(i));
    }
    // The complete list in name order shows that no title was read twice and none was lost at the
    // point where loading stopped.
    EXPECT_EQ(listed_files(), want);
    for (int i = 0; i < Sim_room_num_lines; i++) {
        EXPECT_EQ(Sim_room_lines[i].y, i * (gr_get_font_height() + 2)) << i;
    }
}

TEST_F(ReadyRoomTest, NoMoreThanTwoHundredLinesAreListed)
{
    // The number is padded to three digits so that name order equals number order. The 200 lines
    // are then m000 to m199, and m200 to m204 get none.
    for (int i = 0; i < 205; i++) {
        char name[32];
        snprintf(name, sizeof(name), "m%03d.cv2", i);
        write_mission(name, mission_text(std::string("T ") + name));
    }
    files_done();
    Player->sim_room_list_mode = READYROOM_MODE_SINGLE;
    // Reading one title per frame takes about 200 frames, far more than the default cap of 80.
    open_sim({}, {}, 260);
    EXPECT_EQ(Sim_room_num_lines, SIM_MAX_LINES);
    EXPECT_STREQ(Sim_room_lines[SIM_MAX_LINES - 1].filename, "m199");
    // Moving past the last line is refused.
    for (int i = 0; i < SIM_MAX_LINES + 2; i++) {
        sim_step(key_in(SDLK_DOWN));
    }
    EXPECT_EQ(Sim_room_selected_line, SIM_MAX_LINES - 1);
    EXPECT_TRUE(Sim_room_scroll_offset > 0);
}

TEST_F(ReadyRoomTest, TitlesFromMissionFilesAreDrawnAsTheyStand)
{
    // The title is full of printf sequences. Passed on as a format it would come out changed, or
    // read arguments that do not exist.
    write_mission("odd.cv2", mission_text("100% %s %n done"));
    files_done();
    Player->sim_room_list_mode = READYROOM_MODE_SINGLE;
    open_sim();
    const std::vector<uitest::DrawnText> drawn = uitest::texts_drawn_by([&]() { sim_step(wait(10)); });
    bool found = false;
    for (const uitest::DrawnText &t : drawn) {
        found = found || t.text == "100% %s %n done";
    }
    EXPECT_TRUE(found);
}

TEST_F(ReadyRoomTest, ScrollingMovesTheSelectionAlongOnlyAmongSingleMissions)
{
    const int files = 40;
    std::vector<std::string> names;
    for (int i = 0; i < files; i++) {
        char name[16];
        // The one buffer serves both files of a pass. The name is added to the campaign's list
        // after the second print, so that list holds the c files and the s files stay single
        // missions.
        snprintf(name, sizeof(name), "s%02d.cv2", i);
        write_mission(name, mission_text(std::string("Single ") + name));
        snprintf(name, sizeof(name), "c%02d.cv2", i);
        names.push_back(name);
        write_mission(name, mission_text(std::string("Campaign ") + name));
    }
    write_mission("camp.cc2", campaign_text("Camp", names));
    files_done();
    std::strcpy(Player->campaign_file, "camp");
    // With every mission completed, the campaign list is as long as the single one without using
    // show-all.
    complete_missions("camp", files);
    Player->sim_room_list_mode = READYROOM_MODE_SINGLE;
    open_sim({}, {}, 200);
    ASSERT_EQ(Sim_room_num_lines, files);
    // Page Down is the scroll-down button: the first line leaves the view
    // and the selection follows onto the new first line.
    EXPECT_EQ(sim_sounds(key_in(SDLK_PAGEDOWN)), std::vector<int>{9});
    EXPECT_EQ(Sim_room_scroll_offset, 1);
    EXPECT_EQ(Sim_room_selected_line, 1);
    // The first Page Up undoes the one scroll; the second finds the list at its top and is
    // refused.
    EXPECT_EQ(sim_sounds(key_in(SDLK_PAGEUP)), std::vector<int>{9});
    EXPECT_EQ(sim_sounds(key_in(SDLK_PAGEUP)), std::vector<int>{10});
    EXPECT_EQ(Sim_room_scroll_offset, 0);

    sim_step(key_in(SDLK_TAB));
    ASSERT_EQ(Player->sim_room_list_mode, READYROOM_MODE_CAMPAIGN);
    ASSERT_EQ(Sim_room_num_lines, files);
    sim_step(key_in(SDLK_PAGEDOWN));
    sim_step(key_in(SDLK_PAGEDOWN));
    EXPECT_EQ(Sim_room_scroll_offset, 2);
    EXPECT_EQ(Sim_room_selected_line, 0);
    // Scrolling stops once the last line is in view.
    std::vector<int> last;
    for (int i = 0; i < files; i++) {
        last = sim_sounds(key_in(SDLK_PAGEDOWN));
    }
    EXPECT_EQ(last, std::vector<int>{10});
    const int fh = gr_get_font_height();
    const sim_room_line &end = Sim_room_lines[files - 1];
    // The last line's bottom, measured from the top visible line, must fit the list area. With a
    // font 10 high the last line starts at 39 * 12 = 468 and ends at 478, and the limit is 271, so
    // the top line must be at 207 or lower: an offset of at least 18.
    EXPECT_LE(end.y + fh - Sim_room_lines[Sim_room_scroll_offset].y, 279 - fh + 2);
}

// ---------------------------------------------------------------- campaign missions

TEST_F(ReadyRoomTest, CampaignModeListsCompletedMissionsAndShowAllListsTheRest)
{
    // The second mission is spelled "C2.cv2" here and c2.cv2 on disk. It must still be found, and
    // its line keeps the campaign's spelling.
    write_mission("camp.cc2", campaign_text("The Camp", {"c1.cv2", "C2.cv2", "c3.cv2"}));
    write_mission("c1.cv2", mission_text("Camp One"));
    write_mission("c2.cv2", mission_text("Camp Two"));
    write_mission("c3.cv2", mission_text("Camp Three"));
    write_mission("solo.cv2", mission_text("Solo"));
    files_done();
    std::strcpy(Player->campaign_file, "camp");
    // One mission of three is completed, so the list can tell completed missions from the rest.
    // The save must exist before the simulator opens, because the marks are read from it.
    complete_missions("camp", 1);
    Player->sim_room_list_mode = READYROOM_MODE_CAMPAIGN;
    open_sim();
    EXPECT_EQ(listed_titles(), std::vector<std::string>{"Camp One"});
    // Campaign lines keep the extension, while single-mission lines drop it, as "solo" shows
    // further down.
    EXPECT_EQ(listed_files(), std::vector<std::string>{"c1.cv2"});
    EXPECT_EQ(Sim_room_lines[0].type, SIM_LINE_CAMPAIGN_MISSION);

    // The heading shows the campaign's name and file.
    const std::vector<uitest::DrawnText> drawn = uitest::texts_drawn_by([&]() { sim_step(wait(10)); });
    bool heading = false, file = false;
    for (const uitest::DrawnText &t : drawn) {
        heading = heading || t.text == "The Camp";
        file = file || t.text == "camp.cc2";
    }
    EXPECT_TRUE(heading);
    EXPECT_TRUE(file);

    // Show-all needs Ctrl and Shift together with S, and the same keys switch it off again.
    Input show_all = key_in(SDLK_s);
    show_all.ctrl = show_all.shift = true;
    sim_step(show_all);
    EXPECT_EQ(Sim_room_show_all, 1);
    EXPECT_EQ(listed_files(), (std::vector<std::string>{"c1.cv2", "C2.cv2", "c3.cv2"}));
    sim_step(show_all);
    EXPECT_EQ(listed_files(), std::vector<std::string>{"c1.cv2"});

    // Single mode lists only the mission no campaign names.
    sim_step(key_in(SDLK_TAB));
    EXPECT_EQ(listed_files(), std::vector<std::string>{"solo"});
}

TEST_F(ReadyRoomTest, WithoutACampaignTheSimulatorStaysWithSingleMissions)
{
    write_mission("solo.cv2", mission_text("Solo"));
    files_done();
    // No such campaign file exists, so the asked-for campaign mode cannot be kept. Opening falls
    // back to single missions, and Tab later finds nothing to switch to.
    std::strcpy(Player->campaign_file, "missing");
    Player->sim_room_list_mode = READYROOM_MODE_CAMPAIGN;
    open_sim();
    EXPECT_EQ(Player->sim_room_list_mode, READYROOM_MODE_SINGLE);
    EXPECT_EQ(listed_files(), std::vector<std::string>{"solo"});
    sim_step(key_in(SDLK_TAB));
    EXPECT_EQ(Player->sim_room_list_mode, READYROOM_MODE_SINGLE);
}

// ---------------------------------------------------------------- commit, keys and tabs

TEST_F(ReadyRoomTest, CommitStoresTheFileNameLeavesCampaignModeAndStartsTheGame)
{
    write_mission("first.cv2", mission_text("First"));
    write_mission("second.cv2", mission_text("Second"));
    files_done();
    Player->sim_room_list_mode = READYROOM_MODE_SINGLE;
    open_sim();
    EXPECT_STREQ(Current_mission_filename, "");
    // The campaign bit is set by hand, so that the commit has something to clear. Left set, a
    // single mission would start as part of a campaign.
    game_mode = GM_NORMAL | GM_CAMPAIGN_MODE;
    EXPECT_EQ(sim_sounds(key_in(SDLK_DOWN)), std::vector<int>{9});
    EXPECT_EQ(sim_sounds(key_in(SDLK_DOWN)), std::vector<int>{10});
    EXPECT_EQ(Sim_room_selected_line, 1);
    EXPECT_EQ(sim_sounds(ctrl_key(SDLK_RETURN)), std::vector<int>{7});
    EXPECT_STREQ(Current_mission_filename, "second");
    EXPECT_EQ(game_mode & GM_CAMPAIGN_MODE, 0);
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_START_GAME});
}

// A listed mission whose file went (or cannot be read) is refused in a popup
// naming it; nothing starts and the simulator stays.
TEST_F(ReadyRoomTest, CommitOfAMissionThatCannotBeReadIsRefusedAndTheScreenStays)
{
    write_mission("first.cv2", mission_text("First"));
    files_done();
    Player->sim_room_list_mode = READYROOM_MODE_SINGLE;
    open_sim();
    ASSERT_EQ(Sim_room_num_lines, 1);
    // The file goes after the titles were read and without a rescan, so its line is still listed
    // and can be committed.
    std::remove((game() + "/data/missions/first.cv2").c_str());
    std::string shown;
    // The refusal popup runs its loop inside the commit's own frame, so the whole frame goes into
    // the driver. Ctrl+Return is the frame's input, and the Return in the script answers the
    // popup.
    popuptest::PopupRun r = run({key_in(SDLK_RETURN)}, [&]() { frame([]() { sim_room_do_frame(0.0f); }, ctrl_key(SDLK_RETURN)); },
                                20, [&](int) {
                                    if (popup_active() && shown.empty()) {
                                        shown = Popup_info.raw_text;
                                    }
                                });
    EXPECT_FALSE(r.capped);
    EXPECT_EQ(shown, "The mission \"first.cv2\" cannot be started: it is not in the data.");
    EXPECT_TRUE(take_events().empty());
    EXPECT_STREQ(Current_mission_filename, "");
}

TEST_F(ReadyRoomTest, CommitWithNothingListedIsRefused)
{
    // The folder is empty, so there is no line to select: Commit and Up must both be refused
    // without touching an entry.
    files_done();
    Player->sim_room_list_mode = READYROOM_MODE_SINGLE;
    open_sim();
    EXPECT_EQ(Sim_room_num_lines, 0);
    EXPECT_EQ(sim_sounds(ctrl_key(SDLK_RETURN)), std::vector<int>{10});
    EXPECT_EQ(sim_sounds(key_in(SDLK_UP)), std::vector<int>{10});
    EXPECT_TRUE(take_events().empty());
}

TEST_F(ReadyRoomTest, KeysPostTheirEvents)
{
    files_done();
    Player->sim_room_list_mode = READYROOM_MODE_SINGLE;
    struct key_case {
        Input in;
        int event;
    };
    const key_case cases[] = {
        {key_in(SDLK_ESCAPE), GS_EVENT_MAIN_MENU},
        {key_in(SDLK_F2), GS_EVENT_OPTIONS_MENU},
        {ctrl_key(SDLK_UP), GS_EVENT_TECH_MENU},
        {ctrl_key(SDLK_DOWN), GS_EVENT_GOTO_VIEW_CUTSCENES_SCREEN},
    };
    for (const key_case &c : cases) {
        open_sim();
        sim_step(c.in);
        // A second, quiet frame follows, so an event posted again after the key has gone would
        // show up in the list.
        sim_step(wait(10));
        EXPECT_EQ(take_events(), std::vector<int>{c.event}) << "key " << c.in.key;
        // Closing here lets the next key start from a freshly opened room.
        close();
    }
}

// ---------------------------------------------------------------- the campaign room

class CampaignRoomTest : public ReadyRoomTest {
protected:
    void write_campaigns()
    {
        // Forty lines are more than the room shows at once, so this text reaches the line limit,
        // while alpha's single line gives a count of 1.
        std::string long_desc = "+Description:\n";
        for (int i = 0; i < 40; i++) {
            long_desc += "Line " + std::to_string(i) + " of the story.\n";
        }
        long_desc += "$end_multi_text\n";
        write_mission("bravo.cc2", campaign_text("Bravo Story", {"b1.cv2", "b2.cv2"}, "single", long_desc));
        write_mission("alpha.cc2", campaign_text("Alpha Story", {"a1.cv2"}, "single",
                                                 "+Description:\nShort tale.\n$end_multi_text\n"));
        // The flags line makes this the campaign that resets the tech database when left, although
        // it is not the default one.
        write_mission("flagged.cc2", campaign_text("Flagged Story", {"f1.cv2"}, "single", "$Flags: 1\n"));
        // The multiplayer campaign must not be listed, so five files give four lines.
        write_mission("gamma.cc2", campaign_text("Gamma Coop", {"g1.cv2"}, "multi coop"));
        write_mission("Corvessan2.cc2", campaign_text("Default Story", {"d1.cv2"}));
        files_done();
    }
    // Puts a mark on the only ship class. A tech reset clears it, so tech_was_reset can tell
    // afterwards whether one took place.
    void mark_tech_entry()
    {
        Ship_classes[0].flags = SCF_IN_TECH_DATABASE;
        Ship_classes[0].flags2 = 0;
    }
    bool tech_was_reset() const { return !(Ship_classes[0].flags & SCF_IN_TECH_DATABASE); }
};

TEST_F(CampaignRoomTest, ListsSinglePlayerCampaignsByFileNameWithThePlayersSelected)
{
    write_campaigns();
    std::strcpy(Player->campaign_file, "bravo");
    open_campaign_room();
    // The order ignores letter case: Corvessan2 stands between bravo and flagged, where a plain
    // byte comparison would put the capital first.
    EXPECT_EQ(listed_files(), (std::vector<std::string>{"alpha", "bravo", "Corvessan2", "flagged"}));
    EXPECT_EQ(listed_titles(),
              (std::vector<std::string>{"Alpha Story", "Bravo Story", "Default Story", "Flagged Story"}));
    EXPECT_EQ(Sim_room_lines[0].type, SIM_LINE_CAMPAIGN);
    EXPECT_EQ(Campaign_room_selected, 1);
    EXPECT_EQ(Campaign_room_active, 1);
    EXPECT_EQ(Campaign_room_desc_count, CAMPAIGN_ROOM_DESC_LINES);
    EXPECT_EQ(Campaign_room_desc_scroll, 0);

    // The recording is emptied first, so the circle counted below belongs to this one frame.
    recording_renderer::clear();
    const std::vector<uitest::DrawnText> drawn = uitest::texts_drawn_by([&]() { room_step(wait(10)); });
    bool first_line = false;
    for (const uitest::DrawnText &t : drawn) {
        first_line = first_line || t.text == "Line 0 of the story.";
    }
    EXPECT_TRUE(first_line);
    EXPECT_EQ(recording_renderer::count("gf_circle"), 1);

    room_step(key_in(SDLK_UP));
    EXPECT_EQ(Campaign_room_selected, 0);
    // Moving to alpha must replace the description too: its text has one line. Another Up at the
    // top is refused.
    EXPECT_EQ(Campaign_room_desc_count, 1);
    EXPECT_EQ(sounds_of([]() { campaign_room_do_frame(0.0f); }, key_in(SDLK_UP)), std::vector<int>{10});
}

TEST_F(CampaignRoomTest, WithoutThePlayersCampaignNothingIsSelectedAndUpSelectsTheFirst)
{
    write_campaigns();
    std::strcpy(Player->campaign_file, "missing");
    open_campaign_room();
    EXPECT_EQ(Campaign_room_selected, -1);
    EXPECT_EQ(Campaign_room_active, -1);
    EXPECT_EQ(sounds_of([]() { campaign_room_do_frame(0.0f); }, key_in(SDLK_DELETE)), std::vector<int>{10});
    room_step(key_in(SDLK_UP));
    EXPECT_EQ(Campaign_room_selected, 0);
}

TEST_F(CampaignRoomTest, NoCampaignsSaysSoAndGoesBackToTheMainHall)
{
    files_done();
    open_campaign_room();
    std::string text;
    // The popup opens from the room's frame, and the script's Return closes it. The event for the
    // main hall follows from that same frame.
    const popuptest::PopupRun r = run({key_in(SDLK_RETURN)}, [&]() { campaign_room_do_frame(0.0f); }, 20,
                                      [&](int) {
                                          if (popup_active()) {
                                              text = Popup_info.raw_text;
                                          }
                                      });
    EXPECT_FALSE(r.capped);
    EXPECT_EQ(text, "No campaigns are available!");
    EXPECT_EQ(Campaign_room_no_campaigns, 1);
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_MAIN_MENU});
    // The room is closed and opened by hand to show that opening clears the no-campaigns mark. The
    // flag is kept in step, so TearDown closes the room once.
    campaign_room_close();
    room_open_ = false;
    campaign_room_init();
    room_open_ = true;
    EXPECT_EQ(Campaign_room_no_campaigns, 0);
}

TEST_F(CampaignRoomTest, SelectingAnotherCampaignResetsTheTechDatabaseOnlyWhenLeavingTheDefaultOrAFlaggedOne)
{
    write_campaigns();
    // Each case starts with one campaign active and commits to the line at the given index. The
    // line numbers depend on the sorted list that write_campaigns produces.
    struct switch_case {
        const char *from;
        int to_index;  // alpha 0, bravo 1, Corvessan2 2, flagged 3
        bool reset;
    };
    const switch_case cases[] = {
        {"Corvessan2", 0, true},
        {"flagged", 1, true},
        {"alpha", 1, false},
        {"bravo", 1, false},  // the same campaign: only advanced
    };
    for (const switch_case &c : cases) {
        // Each case starts without saves: a save would bring back the tech
        // flags it was written with.
        mission_campaign_delete_all_saves("Alpha", 0);
        std::strcpy(Player->campaign_file, c.from);
        // The 3 is a marker: switching to another campaign must set it to 0, and choosing the
        // active one again must leave it alone.
        Player->num_variables = 3;
        open_campaign_room();
        // Marked after opening, so that a cleared flag can be put down to the commit and not to
        // loading the campaign.
        mark_tech_entry();
        Campaign_room_selected = c.to_index;
        const std::vector<int> sounds =
            sounds_of([]() { campaign_room_do_frame(0.0f); }, ctrl_key(SDLK_RETURN), {7, 10});
        EXPECT_EQ(sounds, std::vector<int>{7}) << c.from;
        EXPECT_EQ(tech_was_reset(), c.reset) << c.from;
        // The name is compared before the room closes, while the line list is still filled.
        EXPECT_STREQ(Player->campaign_file, Sim_room_lines[c.to_index].filename) << c.from;
        EXPECT_EQ(Player->num_variables, strcmp(c.from, "bravo") == 0 ? 3 : 0) << c.from;
        EXPECT_EQ(Campaign.current_mission, 0) << c.from;
        EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_MAIN_MENU}) << c.from;
        close();
    }
}

TEST_F(CampaignRoomTest, RestartDeletesTheSaveAfterTheWarningAndCancelKeepsIt)
{
    write_campaigns();
    write_mission("b1.cv2", mission_text("Bravo One"));
    files_done();
    std::strcpy(Player->campaign_file, "bravo");
    // Restarting needs progress to lose, so a save with the first mission completed is written
    // before the room opens. The check of that mark after opening shows that the room read it
    // back.
    complete_missions("bravo", 1);
    ASSERT_TRUE(std::filesystem::exists(save_path("bravo")));

    open_campaign_room();
    EXPECT_EQ(Campaign.missions[0].completed, 1);
    mark_tech_entry();
    std::string text;
    // The key is queued for the room's own frame, while the script given to the driver goes to the
    // popup. This C cancels, and the save, the progress and the tech flag must all stay.
    ui_.queue(key_in(SDLK_DELETE));
    popuptest::PopupRun r = run({key_in(SDLK_c)}, [&]() { campaign_room_do_frame(0.0f); }, 20, [&](int) {
        if (popup_active()) {
            text = Popup_info.raw_text;
        }
    });
    EXPECT_FALSE(r.capped);
    EXPECT_EQ(text, "Warning\nThis will cause all progress in your\ncurrent campaign to be lost");
    // Emptied so that the second check cannot pass on the text of the first popup.
    text.clear();
    EXPECT_TRUE(std::filesystem::exists(save_path("bravo")));
    EXPECT_EQ(Campaign.missions[0].completed, 1);
    EXPECT_FALSE(tech_was_reset());

    // The popup opens from the Delete key's frame.
    ui_.queue(key_in(SDLK_DELETE));
    // This time O accepts the warning. The save file must go, and the campaign in memory must be
    // back at its first mission with nothing completed.
    r = run({key_in(SDLK_o)}, [&]() { campaign_room_do_frame(0.0f); }, 20, [&](int) {
        if (popup_active()) {
            text = Popup_info.raw_text;
        }
    });
    EXPECT_EQ(text, "Warning\nThis will cause all progress in your\ncurrent campaign to be lost");
    EXPECT_FALSE(std::filesystem::exists(save_path("bravo")));
    EXPECT_EQ(Campaign.missions[0].completed, 0);
    EXPECT_EQ(Campaign.current_mission, 0);
    EXPECT_FALSE(tech_was_reset());  // bravo is neither the default nor flagged
}

// ---------------------------------------------------------------- the campaign flow

class ContinueCampaignTest : public ReadyRoomTest {
protected:
    // Returns the text of the popup raised, or an empty string when none came up. The result goes
    // out through the pointer; the tests start it at 99, which is neither of the expected values,
    // so an unset result is noticed.
    std::string run_continue(int *result)
    {
        std::string text;
        run({key_in(SDLK_RETURN)}, [&]() { *result = readyroom_continue_campaign(); }, 20, [&](int) {
            if (popup_active()) {
                text = Popup_info.raw_text;
            }
        });
        return text;
    }
};

TEST_F(ContinueCampaignTest, StartsTheNextMissionInCampaignMode)
{
    write_mission("camp.cc2", campaign_text("Camp", {"c1.cv2", "c2.cv2"}));
    // Only the first mission gets a file. The start succeeds all the same, so the later missions
    // are not required yet.
    write_mission("c1.cv2", mission_text("C1"));
    files_done();
    ASSERT_EQ(mission_campaign_load("camp", nullptr, 0), 0);
    int result = 99;
    EXPECT_EQ(run_continue(&result), "");
    EXPECT_EQ(result, 0);
    EXPECT_NE(game_mode & GM_CAMPAIGN_MODE, 0);
    // In a campaign the mission name keeps its extension, unlike one committed from the single
    // list.
    EXPECT_STREQ(Current_mission_filename, "c1.cv2");
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_START_GAME});
}

TEST_F(ContinueCampaignTest, AMissionMissingOrNotAMissionIsRefusedAndNothingStarts)
{
    write_mission("camp.cc2", campaign_text("Camp", {"c1.cv2", "c2.cv2"}));
    files_done();
    ASSERT_EQ(mission_campaign_load("camp", nullptr, 0), 0);
    int result = 99;
    EXPECT_EQ(run_continue(&result), "The mission \"c1.cv2\" cannot be started: it is not in the data.");
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(take_events().empty());

    // The file now exists but has no mission header, so the refusal has to give the other reason.
    // The campaign is loaded afresh, so the second try starts from the same state as the first.
    write_mission("c1.cv2", "this is not a mission");
    files_done();
    ASSERT_EQ(mission_campaign_load("camp", nullptr, 0), 0);
    EXPECT_EQ(run_continue(&result), "The mission \"c1.cv2\" cannot be started: it is not a mission file.");
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(take_events().empty());
}

TEST_F(ContinueCampaignTest, AnEndedOrEmptyCampaignSaysWhyAndStartsNothing)
{
    write_mission("camp.cc2", campaign_text("Camp", {"c1.cv2"}));
    files_done();
    ASSERT_EQ(mission_campaign_load("camp", nullptr, 0), 0);
    // A next mission of -1 stands for a finished campaign. No file for c1.cv2 is written, so the
    // message about the end must come before any complaint about a missing mission.
    Campaign.current_mission = 0;
    Campaign.next_mission = -1;
    int result = 99;
    EXPECT_EQ(run_continue(&result),
              "The campaign is over.  To replay the campaign, either create a new pilot or restart the campaign in "
              "the campaign room.");
    EXPECT_EQ(result, -1);

    // The next mission is set back to 0, so that the empty campaign is what stops the start and
    // not the end-of-campaign check.
    Campaign.num_missions = 0;
    Campaign.next_mission = 0;
    EXPECT_EQ(run_continue(&result), "The current campaign has no missions");
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(take_events().empty());
}

TEST_F(ContinueCampaignTest, AfterALoopMissionThePreviousMissionsLoopBriefingComesBack)
{
    // Written out because campaign_text has no loops. By index, mission 0 leads to mission 2 on
    // the main path and offers mission 1 as its loop.
    write_mission("camp.cc2",
                  "$Name: Camp\n$Type: single\n"
                  "$Mission: c1.cv2\n+Main Hall: 0\n+Formula: ( next-mission \"c3.cv2\" )\n"
                  "+Mission Loop:\n+Mission Loop Text:\nA side trip.\n$end_multi_text\n"
                  "+Formula: ( next-mission \"c2.cv2\" )\n"
                  "$Mission: c2.cv2\n+Main Hall: 0\n+Formula: ( next-mission \"c3.cv2\" )\n"
                  "$Mission: c3.cv2\n+Main Hall: 0\n+Formula: ( end-of-campaign )\n#End\n");
    files_done();
    ASSERT_EQ(mission_campaign_load("camp", nullptr, 0), 0);
    // The state after the loop: the mission that offered it is the previous one, none is current,
    // and the main path goes on with mission 2.
    Campaign.prev_mission = 0;
    Campaign.current_mission = -1;
    Campaign.next_mission = 2;
    Campaign.loop_enabled = 0;
    // A value the campaign would not have by itself, so the 1 found below must have been set by
    // the call.
    Campaign.loop_mission = -2;
    game_mode = GM_NORMAL;
    int result = 99;
    EXPECT_EQ(run_continue(&result), "");
    EXPECT_EQ(result, 0);
    // The previous mission is current again and its loop is on offer, so the event is the loop
    // briefing and not the start of a game. None of the three mission files exists, and still no
    // popup comes up.
    EXPECT_EQ(Campaign.current_mission, 0);
    EXPECT_EQ(Campaign.loop_mission, 1);
    EXPECT_STREQ(Current_mission_filename, "c1.cv2");
    EXPECT_NE(game_mode & GM_CAMPAIGN_MODE, 0);
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_LOOP_BRIEF});
}

}  // namespace
