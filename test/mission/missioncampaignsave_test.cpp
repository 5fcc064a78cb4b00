// The campaign save: round trips, the layout against an independent
// generator, merges, class tables that changed, older versions and their
// conversion, and damaged files refused whole.
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "mission/campaign_fixture.h"

#include "playerman/player.h"
#include "stats/scoring.h"

#include <cstdio>
#include <sstream>
#include "missionui/redalert_internal.h"

using campaigntest::campaign_text;
using campaigntest::CampaignTest;
using campaigntest::mission_block;
using testutil::file_exists;
using testutil::read_file;
using testutil::write_file;

namespace {

// Runs the Python generator on a JSON description and returns the bytes it wrote; kind is "save"
// or "stats". A failed run is reported with EXPECT, since gtest's ASSERT macros need a function
// that returns void, so the caller goes on with whatever the output file gives.
std::string generate(const char *kind, const std::string &json)
{
    testutil::TempDir dir;
    const std::string out = dir.file("out.bin");
    testutil::ChildResult r = testutil::run_program(
        "/usr/bin/python3", {std::string(SOURCE_ROOT_DIR) + "/test/support/campaigngen.py", kind, out, json});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // The bytes are copied into the returned string while dir is still in scope, so nothing
    // depends on the output file afterwards.
    return read_file(out);
}

// Names the first differing offset and both sizes, so a failed comparison does not dump two binary
// files into the log. If one string is a prefix of the other, the offset is the shorter length:
// "abc" against "abcd" gives "differ at byte 3 of 3 and 4".
std::string first_difference(const std::string &a, const std::string &b)
{
    if (a == b) {
        return "same";
    }
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) {
        i++;
    }
    return "differ at byte " + std::to_string(i) + " of " + std::to_string(a.size()) + " and " +
           std::to_string(b.size());
}

// The tests share one cycle over the game's global state: play_two_missions() fills the globals
// and writes the save, forget() blanks them, reload() reads the file back, and fingerprint() turns
// the globals into text that can be compared. Because the state is global, a test that wants a
// known start has to call forget() or load the campaign again itself.
class CampaignSave : public CampaignTest {
protected:
    void SetUp() override
    {
        CampaignTest::SetUp();
        // Three missions, so that after two have been closed there is still a next one for the
        // save to point to.
        prepare({{"run.cc2", campaign_text(mission_block("m1.cv2") + mission_block("m2.cv2") +
                                           mission_block("m3.cv2"))}});
        std::strcpy(Player->campaign_file, "run");
        ASSERT_EQ(mission_campaign_load("run", Player, 1), 0);
        game_mode = GM_CAMPAIGN_MODE;
        // The missions here are not flown: no mission clock of an earlier
        // flight counts into the flight times the save holds.
        mission_time = 0;
    }

    // Everything a save holds, as one text, for "changed or not" checks.
    static std::string fingerprint()
    {
        // Only what is written into this text can be seen as changed by the tests that compare it.
        // The casts to int print numbers even where a field is a character type.
        std::ostringstream o;
        o << Campaign.prev_mission << "," << Campaign.next_mission << "," << Campaign.loop_reentry << ","
          << Campaign.loop_enabled << "," << Campaign.num_missions_completed << "|";
        for (int i = 0; i < Num_ship_classes; i++) {
            o << (int)Campaign.ships_allowed[i] << ((Ship_classes[i].flags & SCF_IN_TECH_DATABASE) ? "t" : "-");
        }
        for (int i = 0; i < Num_weapon_types; i++) {
            o << (int)Campaign.weapons_allowed[i] << ((Weapon_classes[i].flags & WCF_IN_TECH_DATABASE) ? "t" : "-");
        }
        o << "|";
        for (int m = 0; m < MAX_CAMPAIGN_MISSIONS; m++) {
            const campaign_mission &cm = Campaign.missions[m];
            // Missions without any progress are skipped, and the index is printed in front of the
            // others, so a record restored into the wrong slot changes the text.
            if (!cm.completed && !cm.num_goals && !cm.flags) {
                continue;
            }
            o << m << ":" << cm.completed << "," << cm.flags << ",s" << cm.stats.score << ",k" << cm.stats.kills[0]
              << "/" << cm.stats.kills[1] << "/" << cm.stats.kills[2];
            for (int g = 0; g < cm.num_goals; g++) {
                o << ",g" << cm.goals[g].name << "=" << (int)cm.goals[g].status;
            }
            for (int e = 0; e < cm.num_events; e++) {
                o << ",e" << cm.events[e].name << "=" << (int)cm.events[e].status;
            }
            // The count can be -1, as it is after reading a version 12 save. The loop then runs
            // zero times, so -1 and 0 give the same text.
            for (int v = 0; v < cm.num_saved_variables; v++) {
                o << ",v" << cm.saved_variables[v].type << ":" << cm.saved_variables[v].name << "="
                  << cm.saved_variables[v].text;
            }
            o << ";";
        }
        const scoring_record &s = Player->stats;
        o << "|" << (int)Player->main_hall << "," << s.score << "," << s.rank << "," << s.assists << ","
          << s.medal_counts[17] << "," << s.kills[0] << "," << s.kills[1] << "," << s.kills[2] << ","
          << s.kill_count << "," << s.kill_count_valid << "," << s.primary_shots_fired << "," << s.friendly_kills;
        o << "|" << Red_alert_num_slots << "," << Red_alert_precursor_mission;
        // Only the first wingman is sampled, with banks 0 and 3, the two that play_two_missions()
        // fills.
        if (Red_alert_num_slots > 0) {
            const red_alert_ship_status &r = Red_alert_wingman_status[0];
            o << "," << r.name << "," << r.hull << "," << r.ship_class << "," << r.wep[0] << "," << r.wep_count[0]
              << "," << r.wep[3];
        }
        o << "|" << Techroom_intel_count;
        for (int i = 0; i < Techroom_intel_count; i++) {
            o << ((Techroom_intel_entries[i].flags & IIF_IN_TECH_DATABASE) ? "t" : "-");
        }
        const stored_loadout &l = Stored_loadout;
        o << "|" << l.mission_filename << "," << l.mission_modified << "," << l.ship_pool[0] << ","
          << l.ship_pool[1] << "," << l.weapon_pool[1] << "," << l.slots[0].ship_class << ","
          << l.slots[0].weapon_class[0] << "," << l.slots[0].weapon_count[0] << "|" << Cutscenes_viewable;
        return o.str();
    }

    // A campaign two missions in, with every block of the save filled.
    static void play_two_missions()
    {
        // An ASSERT that fails in here leaves only this helper; the calling test carries on with
        // its next statement.
        ASSERT_EQ(mission_campaign_advance(), 0);
        Num_goals = 1;
        std::strcpy(Mission_goals[0].name, "Convoy");
        Mission_goals[0].status = GOAL_COMPLETE;
        Num_mission_events = 1;
        std::strcpy(Mission_events[0].name, "Arrive");
        // Formula -1 together with result 1 is stored as event status 2, the value the byte layout
        // test expects for "Arrive".
        Mission_events[0].formula = -1;
        Mission_events[0].result = 1;
        // The value comes before the name: variable "convoys" holds "12". The campaign-persistent
        // flag is part of the type number that ends up in the save.
        Sexp_variables[0] = {SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER | SEXP_VARIABLE_CAMPAIGN_PERSISTENT, "12",
                             "convoys"};
        // Copies the live goal, event and variable into the campaign's mission record. It has to
        // happen while they are still set, as they are emptied below for the second mission.
        mission_campaign_store_goals_events();
        // The mission as the level start and the debriefing leave the record:
        // nothing in the mission part, the mission counted as flown.
        scoring_level_init(&Player->stats);
        // The mission's own record holds one flight less than is set here: the layout test lists
        // no missions_flown for mission 0, and 1 for mission 1, where 2 was set.
        Player->stats.missions_flown = 1;
        Player->stats.score = 500;
        Player->stats.kills[1] = 3;
        Campaign.next_mission = 1;
        mission_campaign_allow_class(1, 1);
        // Closing a mission also writes the save; RoundTripAfterEachStep relies on this for its
        // first reload.
        mission_campaign_mission_over(1);

        // The second mission is stored with no goals, events or variables, so the save holds one
        // full mission record and one bare one.
        Num_goals = 0;
        Num_mission_events = 0;
        sexp_init();
        mission_campaign_store_goals_events();
        Campaign.next_mission = 2;
        // Gives the second record a non-zero flags value, which the layout test expects as 2.
        Campaign.missions[1].flags = CMF_SKIPPED;

        // This value does not last: closing the second mission below moves the player on, and the
        // final save holds main hall 0.
        Player->main_hall = 1;
        Player->stats.rank = 2;
        Player->stats.assists = 4;
        Player->stats.medal_counts[17] = 1;
        Player->stats.kills[0] = 2;
        // 70000 does not fit in 16 bits and comes back as 70000 - 65536 = 4464. Tests that compare
        // fingerprints across a reload must mask the value in memory first.
        Player->stats.kills[2] = 70000;  // kept as 16 bits
        Player->stats.kill_count = 5;
        Player->stats.kill_count_valid = 5;
        // Above 2147483647, the largest signed 32-bit value, so a reader or writer that treats the
        // counter as signed would show up.
        Player->stats.primary_shots_fired = 3000000000u;
        Player->stats.friendly_kills = 1;
        Red_alert_num_slots = 1;
        std::strcpy(Red_alert_precursor_mission, "m2");
        red_alert_ship_status &r = Red_alert_wingman_status[0];
        r = red_alert_ship_status();
        std::strcpy(r.name, "Alpha 2");
        r.hull = 40.5f;
        r.ship_class = 1;
        // Weapon class 0 is a real weapon (Lancer), so an empty bank has to be -1 in both fields;
        // zeros would read as a mounted Lancer bank.
        for (int b = 0; b < RED_ALERT_BANKS; b++) {
            r.wep[b] = -1;
            r.wep_count[b] = -1;
        }
        r.wep[0] = 0;
        r.wep_count[0] = 1;
        // Leaves banks 1 and 2 empty between two filled ones, so a save that packed the filled
        // banks together would lose their positions.
        r.wep[3] = 1;
        r.wep_count[3] = 4;
        Techroom_intel_count = 2;
        // One entry known and one not, so that flags stored in the wrong order are noticed.
        Techroom_intel_entries[0].flags = IIF_IN_TECH_DATABASE;
        Techroom_intel_entries[1].flags = 0;
        Ship_classes[0].flags |= SCF_IN_TECH_DATABASE;
        Weapon_classes[1].flags |= WCF_IN_TECH_DATABASE;
        std::strcpy(Stored_loadout.mission_filename, "m2.cv2");
        std::strcpy(Stored_loadout.mission_modified, "Today");
        Stored_loadout.ship_pool[1] = 4;
        Stored_loadout.weapon_pool[1] = 20;
        Stored_loadout.slots[0].ship_class = 1;
        Stored_loadout.slots[0].weapon_class[0] = 0;
        Stored_loadout.slots[0].weapon_count[0] = 1;
        Cutscenes_viewable = 5;
        // Prepares the record for the second flight after the totals above were set; score, rank
        // and kills survive the call, as the layout test shows.
        scoring_level_init(&Player->stats);
        Player->stats.missions_flown = 2;
        mission_campaign_mission_over(1);
        // Closing moved the player to the next mission's main hall.
        ASSERT_EQ(mission_campaign_save(), 0);
    }

    // Forgets everything the save holds.
    static void forget()
    {
        // -1 stands for no previous mission, since 0 is the index of the first one.
        Campaign.prev_mission = -1;
        Campaign.next_mission = 0;
        Campaign.loop_reentry = 0;
        Campaign.loop_enabled = 0;
        Campaign.num_missions_completed = 0;
        for (campaign_mission &cm : Campaign.missions) {
            cm.completed = 0;
            cm.flags = 0;
            // Each mission keeps its own copy of the statistics, apart from the pilot's record
            // that is reset further down.
            cm.stats = scoring_record();
        }
        std::memset(Campaign.ships_allowed, 0, sizeof(Campaign.ships_allowed));
        std::memset(Campaign.weapons_allowed, 0, sizeof(Campaign.weapons_allowed));
        Player->stats = scoring_record();
        Player->main_hall = 0;
        Red_alert_num_slots = 0;
        Red_alert_precursor_mission[0] = '\0';
        for (int i = 0; i < Num_ship_classes; i++) {
            // Both flags have to go, because reading a save sets the multiplayer one along with
            // the single player one.
            Ship_classes[i].flags &= ~(uint)(SCF_IN_TECH_DATABASE | SCF_IN_TECH_DATABASE_MULTI);
        }
        for (int i = 0; i < Num_weapon_types; i++) {
            Weapon_classes[i].flags &= ~WCF_IN_TECH_DATABASE;
        }
        // Only the flags are cleared. The number of entries belongs to the loaded table, not to
        // the progress, and an intel block longer than the table is refused.
        for (int i = 0; i < Techroom_intel_count; i++) {
            Techroom_intel_entries[i].flags = 0;
        }
        clear_loadout();
        // Differs from the 5 that play_two_missions() sets, so a cutscene value that was not
        // restored is visible.
        Cutscenes_viewable = 1;
    }

    // Reloads the campaign the way a fresh start does (full load).
    int reload()
    {
        // The result is that of the campaign load, which is 0 even when the save itself is
        // refused. Tests therefore have to look at the state to learn whether the save was
        // applied.
        mission_campaign_clear();
        Player->campaign_file[0] = '\0';  // another campaign was current: a full load
        const int r = mission_campaign_load("run", Player, 1);
        // The name is put back so that the pilot's current campaign is "run" again; a later load
        // without reload() then counts as a merge.
        std::strcpy(Player->campaign_file, "run");
        return r;
    }

    // Saves are named after the pilot's callsign and the campaign; the older formats use the same
    // stem with .csg and .css.
    std::string save_path() const { return single_path("Alpha.run.cs2"); }
};

TEST_F(CampaignSave, RoundTripAfterEachStep)
{
    ASSERT_EQ(mission_campaign_advance(), 0);
    Campaign.next_mission = 1;
    mission_campaign_mission_over(1);
    std::string expected = fingerprint();
    forget();
    ASSERT_EQ(reload(), 0);
    EXPECT_EQ(fingerprint(), expected);

    // Clear the record, then play further from the reloaded state.
    ASSERT_EQ(reload(), 0);
    game_mode = GM_CAMPAIGN_MODE;
    mission_campaign_clear();
    // The last argument is 0 for a start from fresh progress; the loads that are meant to read the
    // save pass 1.
    ASSERT_EQ(mission_campaign_load("run", Player, 0), 0);
    play_two_missions();
    // Without this mask the fingerprint would hold 70000 before the reload and 4464 after it.
    Player->stats.kills[2] &= 0xFFFF;  // the save keeps kill counts as 16 bits
    expected = fingerprint();
    const std::string written = read_file(save_path());
    forget();
    ASSERT_EQ(reload(), 0);
    EXPECT_EQ(fingerprint(), expected);
    EXPECT_EQ(Player->stats.kills[2], 70000 & 0xFFFF);

    // Writing what was read gives the same bytes.
    ASSERT_EQ(mission_campaign_save(), 0);
    // The fingerprint covers only selected fields. Comparing the rewritten file byte for byte also
    // catches a stored field that the reader drops.
    EXPECT_EQ(first_difference(read_file(save_path()), written), "same");
}

TEST_F(CampaignSave, BytesMatchTheIndependentLayout)
{
    mission_campaign_clear();
    ASSERT_EQ(mission_campaign_load("run", Player, 0), 0);
    play_two_missions();
    const std::string written = read_file(save_path());
    // What play_two_missions left, described for the generator.
    const std::string json =
        "{\"filename\":\"run\",\"prev\":1,\"next\":2,\"loop_reentry\":0,\"loop_enabled\":0,"
        "\"ships\":[[1,\"Falcon\"],[1,\"Kestrel\"],[0,\"Freighter\"]],"
        "\"weapons\":[[1,\"Lancer\"],[1,\"Hornet\"]],"
        "\"missions\":[{\"index\":0,\"goals\":[[\"Convoy\",1]],\"events\":[[\"Arrive\",2]],"
        "\"variables\":[[" +
        std::to_string(SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER | SEXP_VARIABLE_CAMPAIGN_PERSISTENT) +
        ",\"12\",\"convoys\"]],\"stats\":{\"score\":500,\"kills\":[0,3],\"mission_medal\":-1,\"mission_badge\":-1,"
        "\"mission_promotion\":-1},\"flags\":0},"
        "{\"index\":1,\"stats\":{\"score\":500,\"rank\":2,\"assists\":4,"
        "\"medal_counts\":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1],\"kills\":[2,3,70000],\"kill_count\":5,"
        "\"kill_count_valid\":5,\"primary_shots_fired\":3000000000,\"friendly_kills\":1,\"missions_flown\":1,"
        "\"mission_medal\":-1,\"mission_badge\":-1,\"mission_promotion\":-1},\"flags\":2}],"
        "\"main_hall\":0,"
        "\"red_alert\":{\"precursor\":\"m2\",\"records\":[{\"name\":\"Alpha 2\",\"hull\":40.5,\"class\":1,"
        "\"banks\":[[0,1],[-1,-1],[-1,-1],[1,4],[-1,-1],[-1,-1],[-1,-1]]}]},"
        "\"intel\":[1,0],\"ship_tech\":[1,0,0],\"weapon_tech\":[0,1],"
        "\"loadout\":{\"file\":\"m2.cv2\",\"time\":\"Today\",\"ship_pool\":[0,4,0],\"weapon_pool\":[0,20],"
        "\"slots\":[[1,[[0,1],[-1,-1],[-1,-1],[-1,-1],[-1,-1],[-1,-1],[-1,-1]]]]},"
        "\"stats\":{\"score\":500,\"rank\":2,\"assists\":4,\"medals\":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1],"
        "\"kills\":[2,3,70000],\"kill_count\":5,\"kill_count_valid\":5,"
        "\"counters\":[3000000000,0,0,0,0,0,1]},\"cutscenes\":5}";
    // A round trip also passes when reader and writer share a mistake; this comparison fixes the
    // bytes themselves. The JSON follows the state after closing, not the values first set:
    // main_hall is 0, missions_flown is one lower in each mission record, and kills are given as
    // 70000 because both writers cut them to 16 bits.
    EXPECT_EQ(first_difference(written, generate("save", json)), "same");
}

TEST_F(CampaignSave, MergeAddsTechEntriesAndKeepsLoadoutAndCutscenes)
{
    mission_campaign_clear();
    ASSERT_EQ(mission_campaign_load("run", Player, 0), 0);
    play_two_missions();
    // Memory and save are made to disagree both ways: class 0 is known only in the save, class 2
    // only in memory. The pool (9 against 4) and the cutscenes (3 against 5) differ too, so each
    // check below shows which side won.
    Ship_classes[0].flags &= ~(uint)SCF_IN_TECH_DATABASE;
    Ship_classes[2].flags |= SCF_IN_TECH_DATABASE;
    Stored_loadout.ship_pool[1] = 9;
    Cutscenes_viewable = 3;

    // The pilot's current campaign outside the pilot selection: a merge.
    mission_campaign_clear();
    // Player->campaign_file still says "run" here, and that is what makes this load a merge,
    // whereas reload() empties it first.
    ASSERT_EQ(mission_campaign_load("run", Player, 1), 0);
    EXPECT_TRUE(Ship_classes[0].flags & SCF_IN_TECH_DATABASE);   // added
    // Only the single player flag was ever set by hand, so this one can only come from reading the
    // save.
    EXPECT_TRUE(Ship_classes[0].flags & SCF_IN_TECH_DATABASE_MULTI);
    EXPECT_TRUE(Ship_classes[2].flags & SCF_IN_TECH_DATABASE);   // kept
    EXPECT_EQ(Stored_loadout.ship_pool[1], 9);
    EXPECT_EQ(Cutscenes_viewable, 3);
    // Mission progress is read from the save in a merge as well; only the tech entries, loadout
    // and cutscenes are treated differently.
    EXPECT_EQ(Campaign.num_missions_completed, 2);

    // A full load replaces them.
    ASSERT_EQ(reload(), 0);
    // reload() does not touch this flag itself, so it is the full load that removes an entry the
    // save does not list.
    EXPECT_FALSE(Ship_classes[2].flags & SCF_IN_TECH_DATABASE);
    EXPECT_EQ(Stored_loadout.ship_pool[1], 4);
    EXPECT_EQ(Cutscenes_viewable, 5);
}

TEST_F(CampaignSave, ClassesFollowTheirNamesWhenTheTablesChange)
{
    mission_campaign_clear();
    ASSERT_EQ(mission_campaign_load("run", Player, 0), 0);
    play_two_missions();
    // Kestrel renamed away, Osprey inserted first.
    set_ship_classes({"Osprey", "Falcon", "Freighter", "Kestrel Mk2"}, {true, true, false, true});
    // Swaps the weapons: Lancer goes from 0 to 1 and Hornet from 1 to 0. An index used without its
    // name would still be in range but mean the other weapon.
    set_weapon_classes({"Hornet", "Lancer"});
    forget();
    ASSERT_EQ(reload(), 0);
    EXPECT_EQ(Campaign.ships_allowed[1], 1);  // Falcon
    EXPECT_EQ(Campaign.ships_allowed[2], 0);  // Freighter
    EXPECT_EQ(Campaign.weapons_allowed[0], 1);
    EXPECT_TRUE(Ship_classes[1].flags & SCF_IN_TECH_DATABASE);
    EXPECT_FALSE(Ship_classes[0].flags & SCF_IN_TECH_DATABASE);
    EXPECT_TRUE(Weapon_classes[0].flags & WCF_IN_TECH_DATABASE);  // Hornet moved to 0
    EXPECT_EQ(Player->stats.kills[1], 2);                          // Falcon's kills moved along
    EXPECT_EQ(Player->stats.kills[0], 0);
    // Kestrel had 3 kills at old index 1. "Kestrel Mk2" is a different name, so they are not
    // handed to it.
    EXPECT_EQ(Player->stats.kills[3], 0);  // Kestrel's are lost with its name
    EXPECT_EQ(Campaign.missions[0].stats.kills[3], 0);
    // A name that no longer exists becomes -1. Keeping the old index 1 would silently turn the
    // slot into a Falcon.
    EXPECT_EQ(Stored_loadout.slots[0].ship_class, -1);  // a Kestrel slot
    EXPECT_EQ(Stored_loadout.slots[0].weapon_class[0], 1);  // Lancer moved to 1
    // The 20 Hornets were stored at index 1 and follow the name to index 0.
    EXPECT_EQ(Stored_loadout.weapon_pool[0], 20);
    EXPECT_EQ(Red_alert_wingman_status[0].ship_class, -1);
    EXPECT_EQ(Red_alert_wingman_status[0].wep[0], 1);
    EXPECT_EQ(Red_alert_wingman_status[0].wep[3], 0);
}

// Older versions: the same progress stored the older way, with and without
// the statistics file; reading converts them.
TEST_F(CampaignSave, OlderVersionsAreReadAndConverted)
{
    const std::string persistent =
        std::to_string(SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER | SEXP_VARIABLE_CAMPAIGN_PERSISTENT);
    // Each version is tried with and without the statistics file, six rounds in all, and each
    // starts from blank state and its own files.
    for (int version : {12, 13, 14}) {
        for (bool with_stats : {false, true}) {
            SCOPED_TRACE("version " + std::to_string(version) + (with_stats ? " with stats" : ""));
            forget();
            // The .cs2 file is removed first, so that the older file written below is the one that
            // gets read.
            std::remove(save_path().c_str());
            const std::string json =
                "{\"version\":" + std::to_string(version) +
                ",\"filename\":\"run\",\"prev\":0,\"next\":1,"
                "\"ships\":[[0,\"Kestrel\"],[1,\"Falcon\"]],\"weapons\":[[1,\"Hornet\"]],"
                "\"missions\":[{\"index\":0,\"goals\":[[\"Convoy\",1]],\"variables\":[[" +
                persistent + ",\"3\",\"convoys\"]],\"flags\":0}]}";
            write_file(single_path("Alpha.run.csg"), generate("save", json));
            if (with_stats) {
                // The statistics file has its own name list, in another order than the save. Kills
                // [5,6] belong to Freighter and Falcon by that list, so they must land in classes
                // 2 and 0.
                write_file(single_path("Alpha.run.css"),
                           generate("stats", "{\"version\":2,\"names\":[\"Freighter\",\"Falcon\"],"
                                             "\"entries\":[[0,{\"score\":77,\"kills\":[5,6]}]]}"));
            } else {
                std::remove(single_path("Alpha.run.css").c_str());
            }
            ASSERT_EQ(reload(), 0);
            EXPECT_EQ(Campaign.missions[0].completed, 1);
            EXPECT_EQ(Campaign.next_mission, 1);
            ASSERT_EQ(Campaign.missions[0].num_goals, 1);
            EXPECT_STREQ(Campaign.missions[0].goals[0].name, "Convoy");
            if (version >= 14) {
                // By name: Kestrel is class 1, Falcon class 0.
                EXPECT_EQ(Campaign.ships_allowed[0], 1);
                EXPECT_EQ(Campaign.ships_allowed[1], 0);
            } else {
                // Before version 14 the flags count by position and the names play no part: the
                // list 0, 1 goes to classes 0 and 1 unchanged, the opposite of the result by name.
                EXPECT_EQ(Campaign.ships_allowed[0], 0);
                EXPECT_EQ(Campaign.ships_allowed[1], 1);
            }
            // Version 12 stores no variables, and the count is then -1 rather than 0.
            EXPECT_EQ(Campaign.missions[0].num_saved_variables, version >= 13 ? 1 : -1);
            EXPECT_EQ(Campaign.missions[0].stats.score, with_stats ? 77 : 0);
            EXPECT_EQ(Campaign.missions[0].stats.kills[2], with_stats ? 5 : 0);  // Freighter
            EXPECT_EQ(Campaign.missions[0].stats.kills[0], with_stats ? 6 : 0);  // Falcon

            // Converted: a version 15 file, the old ones gone.
            const std::string converted = read_file(save_path());
            // Stops the test before byte 4 is read from a file that is too short. The version
            // follows the four-byte signature, low byte first, so that byte alone is 15.
            ASSERT_GE(converted.size(), 8u);
            EXPECT_EQ(converted[4], 15);
            EXPECT_FALSE(file_exists(single_path("Alpha.run.csg")));
            EXPECT_FALSE(file_exists(single_path("Alpha.run.css")));
            std::remove(save_path().c_str());
        }
    }
}

TEST_F(CampaignSave, OldStatisticsFileEdges)
{
    // This save is valid in each case, so whatever differs between the cases comes from the
    // statistics file beside it.
    const std::string old_save = generate(
        "save", "{\"version\":14,\"filename\":\"run\",\"ships\":[[1,\"Falcon\"]],\"missions\":[{\"index\":0}]}");
    // loaded is 1 when the save is accepted without its statistics and 0 when the damaged
    // statistics file makes the reader refuse both.
    struct Case {
        const char *label;
        std::string stats;
        int loaded;
        const char *warning;
    };
    const std::vector<Case> cases = {
        {"bad signature", generate("stats", "{\"signature\":1,\"entries\":[[0,{\"score\":9}]]}"), 1,
         "Campaign stats save file has invalid signature"},
        {"version 0", generate("stats", "{\"version\":0}"), 1, "Campaign save file too old"},
        {"version 1", generate("stats", "{\"version\":1,\"entries\":[[0,{}]]}"), 1, "version 1"},
        {"truncated", generate("stats", "{\"entries\":[[0,{\"score\":9}]]}").substr(0, 100), 0, "damaged"},
        {"mission index out of range", generate("stats", "{\"entries\":[[100,{\"score\":9}]]}"), 0, "damaged"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        forget();
        // Otherwise a warning left by the previous case could satisfy the check below.
        warnings.clear();
        write_file(single_path("Alpha.run.csg"), old_save);
        write_file(single_path("Alpha.run.css"), c.stats);
        std::remove(save_path().c_str());
        reload();
        EXPECT_EQ(Campaign.missions[0].completed, c.loaded);
        // The score stays 0 in accepted cases too: the 9 in a file with a bad signature must not
        // get through.
        EXPECT_EQ(Campaign.missions[0].stats.score, 0);
        EXPECT_TRUE(warnings.contains(c.warning)) << warnings.joined();
        // A refused pair stays as it was; an accepted one is converted.
        EXPECT_EQ(file_exists(single_path("Alpha.run.csg")), c.loaded == 0);
        std::remove(single_path("Alpha.run.csg").c_str());
        std::remove(single_path("Alpha.run.css").c_str());
    }
}

TEST_F(CampaignSave, BadSignatureAndTooOldFiles)
{
    write_file(save_path(), generate("save", "{\"signature\":305419896,\"missions\":[{\"index\":0}]}"));
    forget();
    EXPECT_EQ(reload(), 0);
    EXPECT_EQ(Campaign.missions[0].completed, 0);
    EXPECT_TRUE(warnings.contains("Campaign save file has invalid signature")) << warnings.joined();
    // A file that is not recognised as a save is left on disk, unlike the too old one below, which
    // is deleted.
    EXPECT_TRUE(file_exists(save_path()));

    // Version 11 lies just below 12, the oldest version the conversion test reads, and 16 further
    // down lies just above 15, the version written now.
    write_file(save_path(), generate("save", "{\"version\":11,\"missions\":[{\"index\":0}]}"));
    EXPECT_EQ(reload(), 0);
    EXPECT_EQ(Campaign.missions[0].completed, 0);
    // Counts the whole text, so the warning must appear exactly once and word for word.
    EXPECT_EQ(warnings.count("Campaign save file too old -- not compatible.  Deleting file.\nYou can continue "
                             "from here without trouble\n\n"),
              1);
    EXPECT_FALSE(file_exists(save_path()));

    write_file(save_path(), generate("save", "{\"version\":16,\"missions\":[{\"index\":0}]}"));
    EXPECT_EQ(reload(), 0);
    EXPECT_EQ(Campaign.missions[0].completed, 0);
    EXPECT_TRUE(file_exists(save_path()));
}

TEST_F(CampaignSave, DamagedFilesAreRefusedWhole)
{
    mission_campaign_clear();
    ASSERT_EQ(mission_campaign_load("run", Player, 0), 0);
    play_two_missions();
    const std::string good = read_file(save_path());
    forget();
    // Taken after forget(), so anything forget() leaves in place is part of the reference and does
    // not count as a change.
    const std::string untouched = fingerprint();

    // Cut at every length: nothing is applied.
    for (size_t cut = 0; cut < good.size(); cut++) {
        write_file(save_path(), good.substr(0, cut));
        EXPECT_EQ(mission_campaign_savefile_load("run", Player), 0) << "cut at " << cut;
        // ASSERT stops at the first cut that changes anything; the following cuts would only
        // repeat the same failure.
        ASSERT_EQ(fingerprint(), untouched) << "cut at " << cut;
    }

    // Counts and indices beyond what the file or the tables hold.
    struct Case {
        const char *label;
        std::string json;
    };
    // The *_count keys make the generator write a count that does not match the entries. Valid
    // mission indices run from 0 to 99, so 100 and -1 are the nearest values outside.
    const std::vector<Case> cases = {
        {"ship count above 130", "{\"ships_count\":131}"},
        {"negative weapon count", "{\"weapons_count\":-1}"},
        {"mission count above 100", "{\"missions_count\":101}"},
        {"huge mission count", "{\"missions_count\":2147483647}"},
        {"mission index 100", "{\"missions\":[{\"index\":100}]}"},
        {"negative mission index", "{\"missions\":[{\"index\":-1}]}"},
        {"intel count above the table", "{\"intel\":[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,"
                                        "1,1,1]}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        write_file(save_path(), generate("save", c.json));
        forget();
        EXPECT_EQ(mission_campaign_savefile_load("run", Player), 0);
        EXPECT_EQ(fingerprint(), untouched);
    }

    // A goal count larger than the bytes left, patched into a good file.
    std::string patched = generate("save", "{\"missions\":[{\"index\":0,\"goals\":[[\"A\",1]]}]}");
    // Looks for the goal count 1, the name length 1 and the letter A. The length 9 is given
    // because the text contains zero bytes, and the literal is split because "\x00A" would be read
    // as one hex escape.
    const size_t goal_count_at = patched.find(std::string("\x01\x00\x00\x00\x01\x00\x00\x00" "A", 9));
    ASSERT_NE(goal_count_at, std::string::npos);
    // The count becomes 0x7F00007F, about 2.1 billion. It stays positive, so a check for negative
    // counts alone would not refuse it.
    patched[goal_count_at] = '\x7f';
    patched[goal_count_at + 3] = '\x7f';
    write_file(save_path(), patched);
    forget();
    EXPECT_EQ(mission_campaign_savefile_load("run", Player), 0);
    EXPECT_EQ(fingerprint(), untouched);
}

// A save the reader refuses is said (on stderr: no screen is up here) and is
// never replaced by the fresh progress the next save would write; once the
// player removes it, saving goes on.
TEST_F(CampaignSave, ARefusedSaveIsSaidAndNeverWrittenOver)
{
    mission_campaign_clear();
    ASSERT_EQ(mission_campaign_load("run", Player, 0), 0);
    play_two_missions();
    const std::string good = read_file(save_path());
    // reason is the end of the message, after the file name, and tells the player which kind of
    // refusal it was.
    struct Case {
        const char *label;
        std::string bytes;
        const char *reason;
    };
    const std::vector<Case> cases = {
        {"not a save", generate("save", "{\"signature\":305419896}"), "it is not a campaign save"},
        {"newer version", generate("save", "{\"version\":16}"), "it was written by a newer version of the game"},
        {"cut short", good.substr(0, good.size() / 2), "it is damaged"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        write_file(save_path(), c.bytes);
        forget();
        // Set after forget(), so the value marks the pilot's own record; a refused save must not
        // reset it or replace it.
        Player->stats.score = 4242;
        // The reload runs in a child first to capture what it prints on stderr, then again in this
        // process so that the state can be checked.
        testutil::ChildResult said = testutil::run_in_child([&] { reload(); });
        EXPECT_NE(said.err.find("The campaign save file \"Alpha.run.cs2\" cannot be read: " + std::string(c.reason)),
                  std::string::npos)
            << said.err;
        EXPECT_EQ(reload(), 0);
        EXPECT_EQ(Player->stats.score, 4242) << "the pilot keeps his statistics";
        ASSERT_EQ(mission_campaign_advance(), 0);
        // Saving reports 0 although nothing is written, so the check on the file's bytes is the
        // one that proves it was left alone.
        EXPECT_EQ(mission_campaign_save(), 0);
        EXPECT_EQ(read_file(save_path()), c.bytes) << "the refused save was written over";
    }

    // Removed by the player: the next save is written again.
    mission_campaign_delete_save("run");
    EXPECT_EQ(mission_campaign_save(), 0);
    EXPECT_TRUE(file_exists(save_path()));
    // Here 1 means the save was read and applied; a refused or missing save gives 0.
    EXPECT_EQ(mission_campaign_savefile_load("run", Player), 1);
}

TEST_F(CampaignSave, StringsAreCutToTheirFields)
{
    const std::string long_name(100, 'x');
    write_file(save_path(),
               generate("save", "{\"missions\":[{\"index\":0,\"goals\":[[\"" + long_name +
                                    "\",1]],\"variables\":[[0,\"" + long_name + "\",\"" + long_name +
                                    "\"]]}],\"loadout\":{\"file\":\"" + long_name + "\",\"time\":\"" + long_name +
                                    "\",\"ship_pool\":[],\"weapon_pool\":[],\"slots\":[]}}"));
    forget();
    // Text that is too long is cut and the rest of the save is still applied; it does not count as
    // damage.
    ASSERT_EQ(mission_campaign_savefile_load("run", Player), 1);
    // 31 characters and the terminator fill a 32-byte field; the modification time below has room
    // for 47 and the terminator.
    EXPECT_EQ(std::strlen(Campaign.missions[0].goals[0].name), 31u);
    EXPECT_EQ(std::strlen(Campaign.missions[0].saved_variables[0].name), 31u);
    EXPECT_EQ(std::strlen(Stored_loadout.mission_filename), 31u);
    EXPECT_EQ(std::strlen(Stored_loadout.mission_modified), 47u);
}

TEST_F(CampaignSave, MultiplayerPilotsAndStandaloneServersHaveNoSave)
{
    ASSERT_EQ(mission_campaign_advance(), 0);
    Campaign.next_mission = 1;
    Player->flags |= PLAYER_FLAG_IS_MULTI;
    mission_campaign_mission_over(1);
    EXPECT_FALSE(file_exists(save_path()));

    Player->flags &= ~PLAYER_FLAG_IS_MULTI;
    // Written as a single player pilot, so that a valid save exists and the checks below fail to
    // load or delete it only because of the flag.
    ASSERT_EQ(mission_campaign_save(), 0);
    ASSERT_TRUE(file_exists(save_path()));
    Player->flags |= PLAYER_FLAG_IS_MULTI;
    forget();
    EXPECT_EQ(mission_campaign_savefile_load("run", Player), 0);
    EXPECT_EQ(Campaign.missions[0].completed, 0);
    // Deleting is skipped for a multiplayer pilot as well, so the single player save with the same
    // callsign survives.
    mission_campaign_delete_save("run");
    EXPECT_TRUE(file_exists(save_path()));

    Player->flags &= ~PLAYER_FLAG_IS_MULTI;
    std::remove(save_path().c_str());
    // The multiplayer flag is cleared and the file removed before this, which leaves the game mode
    // as the only reason for not saving.
    game_mode = GM_MULTIPLAYER | GM_STANDALONE_SERVER;
    EXPECT_EQ(mission_campaign_save(), 0);
    EXPECT_FALSE(file_exists(save_path()));
}

TEST_F(CampaignSave, DeletingSaves)
{
    // One byte is enough as content, since deletion goes by file name. Alphabet begins with Alpha,
    // so matching on the bare prefix would take its save too.
    write_file(single_path("Alpha.run.cs2"), "x");
    write_file(single_path("Alpha.other.cs2"), "x");
    write_file(single_path("Alphabet.run.cs2"), "x");
    write_file(single_path("Alpha.run.csg"), "x");
    write_file(single_path("Alpha.run.css"), "x");
    mission_campaign_delete_old_saves("run");
    EXPECT_FALSE(file_exists(single_path("Alpha.run.csg")));
    EXPECT_FALSE(file_exists(single_path("Alpha.run.css")));
    EXPECT_TRUE(file_exists(single_path("Alpha.run.cs2")));

    // With 1, for a multiplayer pilot, nothing is deleted; with 0 the pilot's saves for every
    // campaign go.
    mission_campaign_delete_all_saves("Alpha", 1);
    EXPECT_TRUE(file_exists(single_path("Alpha.run.cs2")));
    mission_campaign_delete_all_saves("Alpha", 0);
    EXPECT_FALSE(file_exists(single_path("Alpha.run.cs2")));
    EXPECT_FALSE(file_exists(single_path("Alpha.other.cs2")));
    EXPECT_TRUE(file_exists(single_path("Alphabet.run.cs2")));

    // Names that are not plain never reach a file.
    std::strcpy(Player->callsign, "A*");
    mission_campaign_delete_all_saves("A*", 0);
    EXPECT_TRUE(file_exists(single_path("Alphabet.run.cs2")));
    std::strcpy(Player->callsign, "Alpha");
    mission_campaign_delete_save("../run");
    std::strcpy(Campaign.filename, "../run");
    // The name with "../" points outside the save directory. The call still returns 0, the same
    // value as after a normal save.
    EXPECT_EQ(mission_campaign_save(), 0);
}

}  // namespace
