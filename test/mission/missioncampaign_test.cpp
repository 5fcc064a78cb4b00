// The campaign file, the campaign list and the choice of a pilot's campaign.
#include "mission/campaign_fixture.h"
#include "mission/missioncampaign_internal.h"

using campaigntest::campaign_text;
using campaigntest::CampaignTest;
using campaigntest::mission_block;

namespace {

// ---------------------------------------------------------------- grammar

struct GrammarCase {
    const char *label;
    std::string text;
    // What the load must return: 0 for success, -1 for a file that cannot be used. In rows with -1
    // the fields after it are fillers.
    int result;
    // Checked only when the load succeeds.
    int type;
    int num_players;
    int num_missions;
    const char *ships_allowed;    // one '0'/'1' per loaded ship class
    const char *weapons_allowed;  // the two loaded weapon classes
    // No weapon is loaded at slot 199, so this shows how the rest of the table is filled: 1 when
    // the file lists no starting weapons, 0 once it gives a list.
    int weapon_199_allowed;
};

TEST_F(CampaignTest, GrammarTable)
{
    const std::string two = mission_block("m1.cv2") + mission_block("m2.cv2");
    // Without lists the expected ships are "110": the third class is not a player ship. Listing
    // the Kestrel and the Freighter gives "010", because a list replaces the default and the
    // Freighter is dropped from it. The multiplayer types need the number of players, so the row
    // without it fails.
    const std::vector<GrammarCase> cases = {
        {"single", campaign_text(two), 0, CAMPAIGN_TYPE_SINGLE, 0, 2, "110", "11", 1},
        {"type in any case", campaign_text(two, "", "SiNgLe"), 0, CAMPAIGN_TYPE_SINGLE, 0, 2, "110", "11", 1},
        {"multi coop", campaign_text(two, "+Num players: 4\n", "multi coop"), 0, CAMPAIGN_TYPE_MULTI_COOP, 4, 2,
         "110", "11", 1},
        {"multi teams", campaign_text(two, "+Num players: 8\n", "Multi Teams"), 0, CAMPAIGN_TYPE_MULTI_TEAMS, 8, 2,
         "110", "11", 1},
        {"multi coop without players", campaign_text(two, "", "multi coop"), -1, 0, 0, 0, "", "", 0},
        {"no missions", campaign_text(""), 0, CAMPAIGN_TYPE_SINGLE, 0, 0, "110", "11", 1},
        {"starting ships keep player ships only",
         campaign_text(two, "+Starting Ships: ( \"Kestrel\" \"Freighter\" )\n"), 0, CAMPAIGN_TYPE_SINGLE, 0, 2,
         "010", "11", 1},
        {"starting weapons", campaign_text(two, "+Starting Weapons: ( \"Hornet\" )\n"), 0, CAMPAIGN_TYPE_SINGLE, 0,
         2, "110", "01", 0},
        {"description and flags",
         campaign_text(two, "+Description:\nA long night.\n$end_multi_text\n$Flags: 5\n"), 0,
         CAMPAIGN_TYPE_SINGLE, 0, 2, "110", "11", 1},
        {"missing end", "$Name: X\n$Type: single\n$Mission: m1.cv2\n", -1, 0, 0, 0, "", "", 0},
        {"missing name", "$Type: single\n#End\n", -1, 0, 0, 0, "", "", 0},
    };
    prepare({});
    for (const GrammarCase &c : cases) {
        SCOPED_TRACE(c.label);
        // All rows share one file name, so the file of the row before is overwritten.
        write_game("data/missions/grammar.cc2", c.text);
        // The file system is shut down and started again after the write, so that the load works
        // with the file of this row.
        cfile_exit();
        start_files();
        Cmdline_noparseerrors = 1;  // required keys report before aborting
        ASSERT_EQ(mission_campaign_load("grammar", Player, 0), c.result);
        if (c.result != 0) {
            // A failed load must leave an empty campaign, not the half that was read before the
            // error.
            EXPECT_EQ(Campaign.filename[0], '\0');
            EXPECT_EQ(Campaign.num_missions, 0);
            continue;
        }
        EXPECT_STREQ(Campaign.filename, "grammar");
        EXPECT_EQ(Campaign.type, c.type);
        EXPECT_EQ(Campaign.num_players, c.num_players);
        EXPECT_EQ(Campaign.num_missions, c.num_missions);
        // Collecting the flags in one string makes a mismatch print all classes at once.
        std::string ships;
        for (int i = 0; i < Num_ship_classes; i++) {
            ships += Campaign.ships_allowed[i] ? '1' : '0';
        }
        EXPECT_EQ(ships, c.ships_allowed);
        std::string weapons;
        for (int i = 0; i < Num_weapon_types; i++) {
            weapons += Campaign.weapons_allowed[i] ? '1' : '0';
        }
        EXPECT_EQ(weapons, c.weapons_allowed);
        EXPECT_EQ(Campaign.weapons_allowed[199], c.weapon_199_allowed);
        EXPECT_EQ(Campaign.next_mission, 0);
        EXPECT_EQ(Campaign.prev_mission, -1);
        EXPECT_EQ(Campaign.current_mission, -1);
        // loop_mission starts at -2, unlike the -1 of the other two positions, so code that tests
        // for "no loop" must not compare with -1 alone.
        EXPECT_EQ(Campaign.loop_mission, -2);
    }
}

TEST_F(CampaignTest, MissionKeysInTheirOrderAndBothFormulas)
{
    // The key "+Formula:" appears twice, and its place decides its meaning: the first chooses the
    // next mission, the one after "+Mission Loop:" chooses the loop mission.
    const std::string m1 = mission_block(
        "m1.cv2",
        "+Briefing Cutscene: intro.mve\n+Fiction Viewer:\n+Flags: 1\n+Main Hall: 0\n+Debriefing Persona Index: 3\n"
        "+Formula: ( next-mission \"m2.cv2\" )\n+Mission Loop:\n+Mission Loop Text:\nA side trip.\n"
        "$end_multi_text\n+Mission Loop Brief Anim:\nloop.ani\n$end_multi_text\n+Mission Loop Brief Sound:\n"
        "loop.wav\n$end_multi_text\n+Formula: ( next-mission \"side.cv2\" )\n+Level: 0\n+Position: 7\n");
    const std::string m2 = mission_block("m2.cv2", "+Main Hall: 2\n+Level: 0\n");
    prepare({{"keys.cc2", campaign_text(m1 + m2 + mission_block("side.cv2"),
                                        "+Description:\nA long night.\n$end_multi_text\n$Flags: 5\n")}});
    // The campaign may also be named with its extension.
    ASSERT_EQ(mission_campaign_load("keys.cc2", Player, 0), 0);
    ASSERT_EQ(Campaign.num_missions, 3);
    EXPECT_STREQ(Campaign.name, "Test Run");
    ASSERT_NE(Campaign.desc, nullptr);
    // The line break before $end_multi_text is not part of the text.
    EXPECT_STREQ(Campaign.desc, "A long night.");
    EXPECT_EQ(Campaign.flags, 5);
    const campaign_mission &a = Campaign.missions[0];
    EXPECT_STREQ(a.name, "m1.cv2");
    EXPECT_STREQ(a.briefing_cutscene, "intro.mve");
    EXPECT_EQ(a.fiction_viewer, 1);
    EXPECT_EQ(a.flags, CMF_SECOND_MAIN_HALL);
    EXPECT_EQ(a.main_hall, 1);  // the flag wins over "+Main Hall: 0"
    EXPECT_EQ(a.debrief_persona_index, 3);
    EXPECT_EQ(a.has_mission_loop, 1);
    ASSERT_NE(a.mission_loop_desc, nullptr);
    EXPECT_STREQ(a.mission_loop_desc, "A side trip.");
    EXPECT_STREQ(a.mission_loop_brief_anim, "loop.ani");
    EXPECT_STREQ(a.mission_loop_brief_sound, "loop.wav");
    EXPECT_GE(a.formula, 0);
    EXPECT_GE(a.mission_loop_formula, 0);
    // The two formulas must be separate trees. Equal numbers would mean that one had overwritten
    // the other.
    EXPECT_NE(a.formula, a.mission_loop_formula);
    EXPECT_EQ(a.position, 7);
    // -1 says that nothing has been stored for this mission yet. A store that copies no variable
    // leaves 0 instead.
    EXPECT_EQ(a.num_saved_variables, -1);
    const campaign_mission &b = Campaign.missions[1];
    EXPECT_EQ(b.main_hall, 2);
    EXPECT_EQ(b.fiction_viewer, 0);
    // A missing formula is -1 and not 0, since 0 is a usable node number.
    EXPECT_EQ(b.formula, -1);
    EXPECT_EQ(b.mission_loop_formula, -1);
    EXPECT_EQ(b.has_mission_loop, 0);
    EXPECT_EQ(b.mission_loop_desc, nullptr);
    // The second mission's level 0 does not change where the campaign starts.
    EXPECT_EQ(Campaign.next_mission, 0);
}

TEST_F(CampaignTest, UnknownTypeIsFatal)
{
    prepare({{"odd.cc2", campaign_text("", "", "solo")}});
    // An unknown type ends the process instead of returning -1 as a missing key does, so the load
    // runs in a child whose exit status and error output are checked here.
    const testutil::ChildResult r = testutil::run_in_child([] { mission_campaign_load("odd", Player, 0); });
    EXPECT_NE(r.exit_status, 0);
    EXPECT_NE(r.err.find("Unknown campaign type solo!"), std::string::npos) << r.err;
}

TEST_F(CampaignTest, FormulasSurviveAMissionLoadAndAreReleasedByClearing)
{
    prepare({{"f.cc2", campaign_text(mission_block("m1.cv2", "+Formula: ( next-mission \"m2.cv2\" )\n") +
                                     mission_block("m2.cv2", "+Formula: ( end-of-campaign )\n"))}});
    ASSERT_EQ(mission_campaign_load("f", Player, 0), 0);
    // The node numbers are copied now, because clearing the campaign wipes the missions that hold
    // them.
    const int f1 = Campaign.missions[0].formula;
    const int f2 = Campaign.missions[1].formula;
    ASSERT_GE(f1, 0);
    ASSERT_GE(f2, 0);
    sexp_init();  // what every mission load does
    EXPECT_NE(Sexp_nodes[f1].type & SEXP_NODE_KIND_MASK, SEXP_NODE_FREE);
    // The mark is what carries a campaign formula through sexp_init, which frees the unmarked
    // nodes.
    EXPECT_TRUE(Sexp_nodes[f1].type & SEXP_NODE_MARKED);
    EXPECT_STREQ(Sexp_nodes[f1].text, "next-mission");

    // Evaluating the formula still works after the reset.
    Campaign.current_mission = 0;
    // The evaluation works on the current mission, set by hand just above. The formula of m1 names
    // m2, which is position 1.
    mission_campaign_eval_next();
    EXPECT_EQ(Campaign.next_mission, 1);

    // Clearing must take the marks off again. Nodes left marked would outlive later resets with no
    // campaign to own them.
    mission_campaign_clear();
    EXPECT_FALSE(Sexp_nodes[f1].type & SEXP_NODE_MARKED);
    EXPECT_FALSE(Sexp_nodes[f2].type & SEXP_NODE_MARKED);
    EXPECT_EQ(Campaign.num_missions, 0);
    EXPECT_EQ(Campaign.missions[0].name, nullptr);
}

TEST_F(CampaignTest, LoadingACampaignDiscardsTheFormulasOfAMission)
{
    prepare({{"f.cc2", campaign_text(mission_block("m1.cv2"))}});
    // This formula is parsed the way a mission's would be and gets no mark, so the campaign load
    // may take its nodes.
    read_file_text_from_string("( not ( false ) )");
    reset_parse();
    const int mission_formula = sexp_parse_from_text();
    ASSERT_GE(mission_formula, 0);
    // A node number kept from before a campaign load is stale afterwards.
    ASSERT_EQ(mission_campaign_load("f", Player, 0), 0);
    // The node is free, or reused by something else.
    EXPECT_TRUE((Sexp_nodes[mission_formula].type & SEXP_NODE_KIND_MASK) == SEXP_NODE_FREE ||
                std::strcmp(Sexp_nodes[mission_formula].text, "not") != 0);
}

TEST_F(CampaignTest, LimitsAreKept)
{
    std::string many;
    // Two missions more than fit: m0 to m99 are kept, m100 and m101 are dropped with a warning,
    // and the load still succeeds.
    for (int i = 0; i < MAX_CAMPAIGN_MISSIONS + 2; i++) {
        many += mission_block("m" + std::to_string(i) + ".cv2");
    }
    prepare({{"many.cc2", campaign_text(many)},
             {"abcdefghijklmnopqrstuvwxyz12.cc2", campaign_text(mission_block("m1.cv2"))},
             {"abcdefghijklmnopqrstuvwxyz1.cc2", campaign_text(mission_block("m1.cv2"))}});
    ASSERT_EQ(mission_campaign_load("many", Player, 0), 0);
    EXPECT_EQ(Campaign.num_missions, MAX_CAMPAIGN_MISSIONS);
    EXPECT_STREQ(Campaign.missions[99].name, "m99.cv2");
    EXPECT_TRUE(warnings.contains("beyond the 100 missions")) << warnings.joined();

    // 28 characters do not fit the file name field; 27 do.
    EXPECT_EQ(mission_campaign_load("abcdefghijklmnopqrstuvwxyz12", Player, 0), -1);
    // The alphabet and one digit make 27 characters, which together with the closing zero fill a
    // field of 28.
    EXPECT_EQ(mission_campaign_load("abcdefghijklmnopqrstuvwxyz1", Player, 0), 0);
    EXPECT_STREQ(Campaign.filename, "abcdefghijklmnopqrstuvwxyz1");
    // Folder parts never name a campaign.
    EXPECT_EQ(mission_campaign_load("../missions/many", Player, 0), -1);

    char names[MAX_CAMPAIGN_MISSIONS][32];
    int count = -1;
    // This reader keeps to the same limit, so a table with MAX_CAMPAIGN_MISSIONS rows is large
    // enough. The count starts at -1 to show that it was written.
    EXPECT_EQ(mission_campaign_read_mission_list("many.cc2", names, &count), 0);
    EXPECT_EQ(count, MAX_CAMPAIGN_MISSIONS);
    EXPECT_STREQ(names[99], "m99.cv2");

    char *some[3] = {};
    // The last argument is the room in the array: the file has more missions, but three names are
    // written and 3 is returned.
    EXPECT_EQ(mission_campaign_get_mission_names("many", some, 3), 3);
    EXPECT_STREQ(some[2], "m2.cv2");
    for (char *s : some) {
        // The names are allocated for the caller, who has to free them.
        mem_free(s);
    }
}

TEST_F(CampaignTest, HeaderReaders)
{
    prepare({{"coop.cc2", "$Name: Joint Venture\n$Type: MULTI COOP\n+Description:\nTogether.\n$end_multi_text\n"
                          "$Flags: 0\n+Num Players: 4\n#End\n"},
             {"broken.cc2", "$Name: Broken\n#End\n"},
             {"solo.cc2", campaign_text(mission_block("a.cv2") + mission_block("b.cv2"))}});
    char name[32];
    // 9 is a starting value that the reader must overwrite.
    int type = 9;
    int players = 0;
    char *desc = nullptr;
    // Success is 1 here and failure is 0, the reverse of mission_campaign_load, where 0 is
    // success.
    EXPECT_EQ(mission_campaign_get_info("coop", name, &type, &players, &desc), 1);
    EXPECT_STREQ(name, "Joint Venture");
    EXPECT_EQ(type, CAMPAIGN_TYPE_MULTI_COOP);
    EXPECT_EQ(players, 4);
    ASSERT_NE(desc, nullptr);
    EXPECT_STREQ(desc, "Together.");
    // The description belongs to the caller once it has been returned.
    mem_free(desc);

    // A damaged file is answered, not fatal.
    EXPECT_EQ(mission_campaign_get_info("broken.cc2", name, &type, &players, nullptr), 0);
    // A caller that does not want the description may pass null for it.
    EXPECT_EQ(mission_campaign_get_info("absent", name, &type, &players, nullptr), 0);
    // Reading the type reports failure as -1, because other results are campaign types.
    EXPECT_EQ(mission_campaign_get_type("broken.cc2", name), -1);
    EXPECT_EQ(mission_campaign_get_type("coop.cc2", name), CAMPAIGN_TYPE_MULTI_COOP);
    // The name buffer may be null when just the type is wanted.
    EXPECT_EQ(mission_campaign_get_type("solo.cc2", nullptr), CAMPAIGN_TYPE_SINGLE);

    char *names[4] = {};
    EXPECT_EQ(mission_campaign_get_mission_names("solo", names, 4), 2);
    EXPECT_STREQ(names[1], "b.cv2");
    // Two names were returned, so two are freed. The other entries of the array are still null.
    mem_free(names[0]);
    mem_free(names[1]);
    // A missing file gives -1, which keeps it apart from a campaign that has no missions.
    EXPECT_EQ(mission_campaign_get_mission_names("absent", names, 4), -1);
    char slots[MAX_CAMPAIGN_MISSIONS][32];
    int count = 0;
    Cmdline_noparseerrors = 1;  // the missing key is reported before the read gives up
    // Here the parser's own abort code reaches the caller, so a check for -1 would miss this
    // failure.
    EXPECT_EQ(mission_campaign_read_mission_list("broken.cc2", slots, &count), PARSE_ABORT_REQUIRED_STRING);
}

TEST_F(CampaignTest, FindMission)
{
    prepare({{"f.cc2", campaign_text(mission_block("Alpha.cv2") + mission_block("beta.cv2"))}});
    ASSERT_EQ(mission_campaign_load("f", Player, 0), 0);
    // The extension may be left out and case is ignored. An extension that is given has to match,
    // so "beta.cv3" finds nothing.
    EXPECT_EQ(mission_campaign_find_mission("alpha"), 0);
    EXPECT_EQ(mission_campaign_find_mission("BETA.CV2"), 1);
    EXPECT_EQ(mission_campaign_find_mission("beta.cv3"), -1);
    EXPECT_EQ(mission_campaign_find_mission(nullptr), -1);
}

// ---------------------------------------------------------------- the list

TEST_F(CampaignTest, ListHoldsSinglePlayerCampaignsSorted)
{
    // Of these five files "mike" is multiplayer and "kilo" has no type, so three remain. The names
    // First, Middle and Zulu sort the same way as their files, so either order gives the result
    // below.
    prepare({{"zulu.cc2", campaign_text("", "+Description:\nLast.\n$end_multi_text\n", "single", "Zulu")},
             {"Alpha.cc2", campaign_text("", "", "single", "First")},
             {"mike.cc2", campaign_text("", "+Num players: 2\n", "multi coop", "Coop")},
             {"kilo.cc2", "$Name: Broken\n#End\n"},
             {"lima.cc2", campaign_text("", "", "single", "Middle")}});
    campaign_list_build(1, 1, 0);
    ASSERT_EQ(Campaign_list_count, 3);
    EXPECT_STREQ(Campaign_list_files[0], "Alpha");
    EXPECT_STREQ(Campaign_list_names[0], "First");
    // A campaign without a description has a null entry, so the position stays the same in all
    // three arrays.
    EXPECT_EQ(Campaign_list_descs[0], nullptr);
    EXPECT_STREQ(Campaign_list_files[1], "lima");
    EXPECT_STREQ(Campaign_list_names[1], "Middle");
    EXPECT_STREQ(Campaign_list_files[2], "zulu");
    EXPECT_STREQ(Campaign_list_descs[2], "Last.");
    // Built once until freed.
    campaign_list_build(0, 0, 1);
    // The second build asked with other arguments, yet the first list is still there. Callers must
    // free the list before they ask for a different one.
    EXPECT_EQ(Campaign_list_count, 3);
    campaign_list_free();
    EXPECT_EQ(Campaign_list_count, 0);
    EXPECT_EQ(Campaign_list_files[0], nullptr);
    campaign_list_build(0, 0, 1);
    // The same arguments that changed nothing above now give an empty list, which shows that the 3
    // entries came from the first build.
    EXPECT_EQ(Campaign_list_count, 0);
}

TEST_F(CampaignTest, LoadForPlayerFallsBackToTheDefaultThenTheFirstListed)
{
    prepare({{"mine.cc2", campaign_text(mission_block("m.cv2"), "", "single", "Mine")},
             {"other.cc2", campaign_text(mission_block("o.cv2"), "", "single", "Other")}});
    std::strcpy(Player->campaign_file, "mine");
    // Without a pilot argument the global Player is used, and its campaign_file names "mine".
    EXPECT_EQ(mission_campaign_load_for_player(nullptr), 0);
    EXPECT_STREQ(Campaign.name, "Mine");

    // No campaign of the pilot's: the default one is absent, so the first
    // listed single-player campaign is taken.
    Player->campaign_file[0] = '\0';
    EXPECT_EQ(mission_campaign_load_for_player(Player), 0);
    EXPECT_TRUE(!std::strcmp(Campaign.name, "Mine") || !std::strcmp(Campaign.name, "Other")) << Campaign.name;
    // The fallback builds the campaign list for its search and must free it again, or a later
    // build would be ignored.
    EXPECT_EQ(Campaign_list_built, 0);

    // The file is written in lower case while the loaded file name reads "Corvessan2", so the
    // lookup ignores case and Campaign.filename keeps the spelling that was asked for.
    write_game("data/missions/corvessan2.cc2", campaign_text(mission_block("d.cv2"), "", "single", "Default"));
    cfile_exit();
    start_files();
    // Both other campaigns are still there, so this shows that the default goes before the first
    // listed one.
    EXPECT_EQ(mission_campaign_load_for_player(Player), 0);
    EXPECT_STREQ(Campaign.name, "Default");
    EXPECT_STREQ(Campaign.filename, "Corvessan2");
}

TEST_F(CampaignTest, MissingCampaignFileWithASaveKeepsTheSave)
{
    prepare({{"gone.cc2", campaign_text(mission_block("m1.cv2") + mission_block("m2.cv2"))}});
    ASSERT_EQ(mission_campaign_load("gone", Player, 1), 0);
    game_mode = GM_CAMPAIGN_MODE;
    ASSERT_EQ(mission_campaign_advance(), 0);
    Campaign.next_mission = 1;
    // Closing m1 writes the save that the rest of the test relies on.
    mission_campaign_mission_over(1);
    const std::string save = single_path("Alpha.gone.cs2");
    const std::string before = testutil::read_file(save);
    ASSERT_FALSE(before.empty());

    std::remove((game() + "/data/missions/gone.cc2").c_str());
    // Restarting the file system makes it notice that the campaign file is gone.
    cfile_exit();
    start_files();
    // -3 lies between success and plain failure: the missions cannot be read, but the progress was
    // taken from the save. That is why m1 is completed while num_missions is 0.
    EXPECT_EQ(mission_campaign_load("gone", Player, 1), -3);
    EXPECT_EQ(Campaign_file_missing, 1);
    EXPECT_EQ(Campaign.missions[0].completed, 1);
    EXPECT_EQ(Campaign.num_missions, 0);
    // Saving reports success but must not write, since a campaign without its missions would
    // replace the good save. The comparison of the file contents below proves it.
    EXPECT_EQ(mission_campaign_save(), 0);
    EXPECT_EQ(testutil::read_file(save), before);

    // No save at all: -1.
    EXPECT_EQ(mission_campaign_load("never", Player, 1), -1);
    EXPECT_EQ(Campaign.filename[0], '\0');
    // A multiplayer pilot never falls back on a save.
    Player->flags |= PLAYER_FLAG_IS_MULTI;
    // The save of "gone" is still on disk, so the change from -3 to -1 comes from the multiplayer
    // flag alone.
    EXPECT_EQ(mission_campaign_load("gone", Player, 1), -1);
}

}  // namespace
