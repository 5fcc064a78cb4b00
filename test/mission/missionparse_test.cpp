// Mission loading and the mission header: the section spine, "#Mission Info"
// with its defaults, the two header read modes, the header checksum, the
// multiplayer list scan and the recently played list.
#include "mission/mission_fixture.h"
#include "network/multiutil.h"

#include <functional>
#include <vector>
#include "mission/missionparse_internal.h"

namespace {

using missiontest::edit;
using missiontest::fixture;
using missiontest::insert_after;

// Adds nothing to missiontest::MissionTest and only gives these tests a suite name of their own.
// The plain TEST cases further down run without this fixture, so they have to set up any globals
// they touch themselves.
class MissionLoadTest : public missiontest::MissionTest {};

TEST_F(MissionLoadTest, MinimalMissionLoadsEverySection)
{
    ASSERT_EQ(load(fixture("minimal.cv2")), 0);
    EXPECT_STREQ(Mission_info.name, "Minimal");
    EXPECT_STREQ(Mission_info.author, "Tester");
    EXPECT_FLOAT_EQ(Mission_info.version, 0.10f);
    EXPECT_STREQ(Mission_info.created, "12/16/26 at 10:00:00");
    EXPECT_STREQ(Mission_info.modified, "12/16/26 at 11:00:00");
    EXPECT_STREQ(Mission_info.notes, "Smallest mission.\n");
    EXPECT_STREQ(Mission_filename, "test.cv2");
    EXPECT_STREQ(Current_mission_filename, "test");
    ASSERT_EQ(Num_parse_objects, 1);
    EXPECT_STREQ(Parse_objects[0].name, "Alpha 1");
    EXPECT_EQ(Num_wings, 0);
    // Holds only if the recent list was empty before the load, since the list is global and
    // outlives a single mission.
    ASSERT_EQ(Num_recent_missions, 1);
    EXPECT_STREQ(Recent_missions[0], "test");
}

TEST_F(MissionLoadTest, RichMissionLoadsEverySection)
{
    ASSERT_EQ(load(fixture("rich.cv2")), 0);
    EXPECT_STREQ(Mission_info.description, "Escort the freighters.");
    EXPECT_EQ(Num_parse_objects, 5);
    EXPECT_EQ(Num_wings, 2);
    EXPECT_EQ(Num_alt_type_names, 2);
    EXPECT_EQ(sexp_variable_count(), 2);
}

// Header keys, one change at a time against the minimal mission.
struct header_case {
    const char *what;
    // May hold several lines separated by newlines; they go in as one block, so one row can test
    // how keys act together.
    const char *insert;  // lines added after "$End Notes:"
    // Gets the header that was read. Checks that ignore the parameter look at values the read
    // stores in globals instead, such as Num_teams or Mission_storm_name.
    std::function<void(const mission_info &)> check;
};

TEST_F(MissionLoadTest, HeaderKeysAndDefaults)
{
    // Some rows depend on bit arithmetic. Game type 18 is 16 + 2 and gives two teams, while 16
    // without the multiplayer bit 2 still gives one. In the red alert rows a value of 1 sets the
    // flag and 0 clears one that +Flags had set: 196608 is 65536 + 131072, and both bits are gone
    // afterwards.
    const std::vector<header_case> cases = {
        {"defaults", "",
         [](const mission_info &m) {
             EXPECT_STREQ(m.description, "No description\n");
             EXPECT_EQ(m.game_type, MISSION_TYPE_SINGLE);
             EXPECT_EQ(m.flags, 0);
             EXPECT_EQ(m.player_count, 1);
             EXPECT_EQ(m.respawn_count, 0);
             EXPECT_EQ(m.contrail_speed_threshold, 45);
             // The nebula factor lives in a global, not in mission_info, so a header read changes
             // state beyond the struct it is given.
             EXPECT_FLOAT_EQ(Neb_awacs_factor, -1.0f);
             EXPECT_FLOAT_EQ(m.support.hull_repair_ceiling, 100.0f);
             EXPECT_FLOAT_EQ(m.support.subsystem_repair_ceiling, 100.0f);
             EXPECT_EQ(m.support.max_support_ships, -1);
             EXPECT_EQ(m.support.ship_class, -1);
             EXPECT_EQ(m.support.arrival_anchor, -1);
             EXPECT_EQ(m.support.departure_anchor, -1);
             EXPECT_EQ(All_teams_attack, 0);
             EXPECT_EQ(Num_teams, 1);
             // Compares addresses: the header points into the Ai_profiles table and does not hold
             // a profile of its own.
             EXPECT_EQ(m.ai_profile, &Ai_profiles[0]);
             EXPECT_STREQ(m.skybox_model, "");
         }},
        {"description", "$Mission Desc:\nTwo\nlines.\n$end_multi_text",
         [](const mission_info &m) { EXPECT_STREQ(m.description, "Two\nlines."); }},
        {"multi only", "+Game Type: Multiplayer Only", [](const mission_info &m) { EXPECT_EQ(m.game_type, 10); }},
        {"single/multi", "+Game Type: single/multi player",
         [](const mission_info &m) { EXPECT_EQ(m.game_type, 11); }},
        {"training", "+Game Type: Training mission", [](const mission_info &m) { EXPECT_EQ(m.game_type, 4); }},
        {"unknown type", "+Game Type: Deathmatch", [](const mission_info &m) { EXPECT_EQ(m.game_type, 1); }},
        {"flags replace the name", "+Game Type: Training mission\n+Game Type Flags: 34",
         [](const mission_info &m) { EXPECT_EQ(m.game_type, 34); }},
        {"team game", "+Game Type Flags: 18", [](const mission_info &) { EXPECT_EQ(Num_teams, 2); }},
        {"teams without multi", "+Game Type Flags: 16", [](const mission_info &) { EXPECT_EQ(Num_teams, 1); }},
        {"players in multi", "+Game Type Flags: 2\n+Num Players: 8\n+Num Respawns: 3",
         [](const mission_info &m) {
             EXPECT_EQ(m.player_count, 8);
             EXPECT_EQ(m.respawn_count, 3);
         }},
        {"flags and awacs", "+Flags: 8196\n+NebAwacs: 2.5\n$Contrail Speed Threshold: 60",
         [](const mission_info &m) {
             // 8196 is 8192 + 4, so the number is stored whole, with several bits set at once.
             EXPECT_EQ(m.flags, 8196);
             EXPECT_FLOAT_EQ(Neb_awacs_factor, 2.5f);
             EXPECT_EQ(m.contrail_speed_threshold, 60);
         }},
        {"storm", "+Storm: Harsh", [](const mission_info &) { EXPECT_STREQ(Mission_storm_name, "Harsh"); }},
        {"red alert set", "+Red Alert: 1\n+Scramble: 5",
         [](const mission_info &m) { EXPECT_EQ(m.flags, MISSION_FLAG_RED_ALERT | MISSION_FLAG_SCRAMBLE); }},
        {"red alert cleared", "+Flags: 196608\n+Red Alert: 0\n+Scramble: 0",
         [](const mission_info &m) { EXPECT_EQ(m.flags, 0); }},
        {"disallow support", "+Disallow Support: 2",
         [](const mission_info &m) { EXPECT_EQ(m.support.max_support_ships, 0); }},
        {"allow support", "+Disallow Support: 0",
         [](const mission_info &m) { EXPECT_EQ(m.support.max_support_ships, -1); }},
        {"ceilings in range", "+Hull Repair Ceiling: 0\n+Subsystem Repair Ceiling: 55.5",
         [](const mission_info &m) {
             // Zero is a valid ceiling and must not be taken for "not given", which would leave
             // 100.
             EXPECT_FLOAT_EQ(m.support.hull_repair_ceiling, 0.0f);
             EXPECT_FLOAT_EQ(m.support.subsystem_repair_ceiling, 55.5f);
         }},
        {"ceilings out of range", "+Hull Repair Ceiling: 150\n+Subsystem Repair Ceiling: -1",
         [](const mission_info &m) {
             // Out-of-range values are dropped, not clamped: a clamp would turn the -1 into 0, but
             // both ceilings stay at the default 100.
             EXPECT_FLOAT_EQ(m.support.hull_repair_ceiling, 100.0f);
             EXPECT_FLOAT_EQ(m.support.subsystem_repair_ceiling, 100.0f);
         }},
        {"all teams attack", "+All Teams Attack", [](const mission_info &) { EXPECT_EQ(All_teams_attack, 1); }},
        {"viewer keys", "+Player Entry Delay: 2.0\n+Viewer pos: 1, 2, 3\n+Viewer orient: 1,0,0,0,1,0,0,0,1",
         [](const mission_info &m) { EXPECT_EQ(m.flags, 0); }},
        {"squad reassignment", "+SquadReassignName: Hawks\n+SquadReassignLogo: hawks",
         [](const mission_info &m) {
             EXPECT_STREQ(m.squad_reassign_name, "Hawks");
             EXPECT_STREQ(m.squad_reassign_logo, "hawks");
         }},
        {"wing names", "$Starting wing names: ( \"Red\" \"Blue\" )\n$Team-versus-team wing names: ( \"Red\" )",
         [](const mission_info &) {
             // A short list replaces only the leading entries, so the third starting wing and the
             // second team wing keep their default names. Both lists begin with "Red" because a
             // full load demands the same first name in each.
             EXPECT_STREQ(Starting_wing_names[0], "Red");
             EXPECT_STREQ(Starting_wing_names[1], "Blue");
             EXPECT_STREQ(Starting_wing_names[2], "Gamma");
             EXPECT_STREQ(Tvt_wing_names[0], "Red");
             EXPECT_STREQ(Tvt_wing_names[1], "Zeta");
         }},
        {"skybox", "$Skybox model: stars.tof", [](const mission_info &m) { EXPECT_STREQ(m.skybox_model, "stars.tof"); }},
        {"unknown profile keeps the default", "$AI Profile: Nobody",
         [](const mission_info &m) { EXPECT_EQ(m.ai_profile, &Ai_profiles[0]); }},
        {"player under AI", "+Flags: 524288", [](const mission_info &) { EXPECT_EQ(player_ai_controlled, 1); }},
    };
    std::map<std::string, std::string> files;
    for (size_t i = 0; i < cases.size(); i++) {
        // The row index is the only link between a file and its case, so the read loop below has
        // to build the same name from it.
        files["case" + std::to_string(i) + ".cv2"] = insert_after(fixture("minimal.cv2"), "$End Notes:", cases[i].insert);
    }
    prepare(files);
    for (size_t i = 0; i < cases.size(); i++) {
        SCOPED_TRACE(cases[i].what);
        // These globals are put back before each row because the header may leave them alone when
        // its key is absent. Otherwise the names "Red" and "Blue" or the storm "Harsh" could leak
        // into a later row and hide or cause a failure.
        player_ai_controlled = 0;
        reset_wing_names();
        strcpy(Mission_storm_name, "none");
        // Mission_info is reused without being cleared, so the read itself has to restore the
        // defaults. For example, the "flags and awacs" row leaves 8196 in flags, and the later
        // "red alert set" row expects exactly its own two bits.
        ASSERT_EQ(mission_read_info(("case" + std::to_string(i)).c_str(), &Mission_info, 0), 0);
        cases[i].check(Mission_info);
    }
}

TEST_F(MissionLoadTest, SquadReassignmentIsDroppedInMultiplayer)
{
    // Has to be set before the read, because the mode decides whether the names are kept. The same
    // two keys are stored in the "squad reassignment" row above.
    game_mode = GM_MULTIPLAYER;
    const std::string text =
        insert_after(fixture("minimal.cv2"), "$End Notes:", "+SquadReassignName: Hawks\n+SquadReassignLogo: hawks");
    mission_info info;
    ASSERT_EQ(read_header(text, &info, 0), 0);
    EXPECT_STREQ(info.squad_reassign_name, "");
    EXPECT_STREQ(info.squad_reassign_logo, "");
}

TEST_F(MissionLoadTest, SupportSpeciesComeFromTheSupportClasses)
{
    // Only class 1 is marked as support, and the test relies on the other two not carrying that
    // flag already, since it sets just their species.
    Num_ship_classes = 3;
    Ship_classes[0].species = 0;
    Ship_classes[1].species = 2;
    Ship_classes[1].flags = SCF_SUPPORT;
    Ship_classes[2].species = 1;
    mission_info info;
    ASSERT_EQ(read_header(fixture("minimal.cv2"), &info, 0), 0);
    // The mask is indexed by species, not by class. Class 1 has species 2, so the result is 1 << 2
    // = 4; using the class index would give 2, and counting all three classes would give 7.
    EXPECT_EQ(info.support.species_with_support, 1 << 2);
}

TEST_F(MissionLoadTest, LoadScreenForOneResolutionWarns)
{
    const std::string text = insert_after(fixture("minimal.cv2"), "$End Notes:", "$Load Screen 640: load640");
    mission_info info;
    // A missing counterpart is only a warning: the read still succeeds and the one screen that was
    // named is kept.
    ASSERT_EQ(read_header(text, &info, 0), 0);
    EXPECT_EQ(warnings.count("Mission: Minimal\nhas a 640x480 loading screen but no 1024x768 loading screen!"), 1)
        << warnings.joined();
    EXPECT_STREQ(info.load_screen_640, "load640");
}

TEST_F(MissionLoadTest, OtherLoadScreenAloneWarnsToo)
{
    const std::string text = insert_after(fixture("minimal.cv2"), "$End Notes:", "$Load Screen 1024: big");
    mission_info info;
    ASSERT_EQ(read_header(text, &info, 0), 0);
    EXPECT_EQ(warnings.count("Mission: Minimal\nhas a 1024x768 loading screen but no 640x480 loading screen!"), 1)
        << warnings.joined();
}

TEST_F(MissionLoadTest, DifferentFirstStartingAndTeamWingIsFatal)
{
    // Only the team list is given, so the starting wings keep their default first name, which
    // differs from "Omega".
    const std::string text =
        insert_after(fixture("minimal.cv2"), "$End Notes:", "$Team-versus-team wing names: ( \"Omega\" )");
    // A fatal error ends the process, so the load runs in a child and the test judges it by exit
    // status and error output.
    testutil::ChildResult r = testutil::run_in_child([&] { load(text); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("The first starting wing and the first team-versus-team wing must have the same wing name."),
              std::string::npos)
        << r.err;
}

TEST_F(MissionLoadTest, QuickHeaderReadStopsAfterScramble)
{
    // The storm key stands before +Scramble and the others after it. The quick read therefore has
    // to step past a key it does not store and still reach the scramble flag.
    const std::string text = insert_after(fixture("rich.cv2"), "+Flags: 64",
                                          "+Storm: Harsh\n+Scramble: 1\n+Disallow Support: 1\n"
                                          "+SquadReassignName: Hawks\n$AI Profile: Any");
    mission_info info;
    // Fills the struct with a non-zero pattern, so a field the quick read forgets to clear shows
    // up as garbage instead of passing by luck.
    memset(&info, 0x55, sizeof(info));
    ASSERT_EQ(read_header(text, &info, 1), 0);
    EXPECT_STREQ(info.name, "Rich");
    EXPECT_EQ(info.flags, 64 | MISSION_FLAG_SCRAMBLE);
    EXPECT_STREQ(Mission_storm_name, "none");
    // The support block has to be all zero, without even the defaults of a full read: the hull
    // ceiling is 0 here, not 100. memcmp also compares any padding, so the block must be cleared
    // as a whole.
    const support_ship_info zero_support = {};
    EXPECT_EQ(memcmp(&info.support, &zero_support, sizeof(zero_support)), 0);
    EXPECT_STREQ(info.squad_reassign_name, "");
    EXPECT_STREQ(info.load_screen_640, "");
    EXPECT_STREQ(info.load_screen_1024, "");
    // After a quick read there is no profile at all, so code using such a header must not follow
    // this pointer. A full read gives &Ai_profiles[0].
    EXPECT_EQ(info.ai_profile, nullptr);
}

TEST_F(MissionLoadTest, FullHeaderReadReadsTheRest)
{
    mission_info info;
    ASSERT_EQ(read_header(fixture("rich.cv2"), &info, 0), 0);
    EXPECT_STREQ(info.load_screen_640, "load640");
    EXPECT_STREQ(info.load_screen_1024, "load1024");
    EXPECT_STREQ(info.skybox_model, "sky.tof");
    EXPECT_EQ(info.support.max_support_ships, -1);
    EXPECT_EQ(info.ai_profile, &Ai_profiles[0]);
}

TEST_F(MissionLoadTest, HeaderReadOfMissingEmptyOrLongNames)
{
    prepare({{"empty.cv2", ""}});
    mission_info info;
    // Each bad name or file gives -1 and leaves the program running, unlike mission_load, where a
    // missing file is fatal.
    EXPECT_EQ(mission_read_info("absent", &info, 0), -1);
    EXPECT_EQ(mission_read_info("empty", &info, 0), -1);
    EXPECT_EQ(mission_read_info(std::string(60, 'm').c_str(), &info, 0), -1);
    EXPECT_EQ(mission_read_info(nullptr, &info, 0), -1);
}

TEST_F(MissionLoadTest, NumPlayersComesFromAQuickRead)
{
    const std::string multi = insert_after(fixture("minimal.cv2"), "$End Notes:", "+Game Type Flags: 2\n+Num Players: 6");
    prepare({{"multi.cv2", multi}});
    EXPECT_EQ(mission_get_num_players("multi"), 6);
    // A failed read is reported as -1 and not as the default of one player, so callers can tell
    // the two apart.
    EXPECT_EQ(mission_get_num_players("absent"), -1);
}

// The checksum covers name, author, version, created and modified in file
// order; 0x650c was computed independently with python3 over those bytes.
TEST_F(MissionLoadTest, HeaderChecksumMatchesIndependentValue)
{
    ASSERT_EQ(load(fixture("minimal.cv2")), 0);
    // Changing the name, author, version or either date string in minimal.cv2 changes this number,
    // which two more tests below also expect.
    EXPECT_EQ(Mission_info_checksum, 0x650c);
}

TEST_F(MissionLoadTest, HeaderChecksumIgnoresFieldsOutsideTheHeader)
{
    // Changes the notes and adds flags and a skybox, none of which are among the five summed
    // fields, so the value has to stay the same.
    const std::string text = insert_after(edit(fixture("minimal.cv2"), "Smallest mission.", "Other notes."),
                                          "$End Notes:", "+Flags: 4\n$Skybox model: x");
    ASSERT_EQ(load(text), 0);
    EXPECT_EQ(Mission_info_checksum, 0x650c);
}

TEST_F(MissionLoadTest, HeaderBytesFollowTheFileLayout)
{
    mission_info info;
    // Zeroing first makes the bytes behind each short string predictable, as the checksum would
    // cover them too.
    memset(&info, 0, sizeof(info));
    strcpy(info.name, "N");
    strcpy(info.author, "A");
    info.version = 1.0f;  // 0x3f800000
    strcpy(info.created, "C");
    strcpy(info.modified, "M");
    ubyte bytes[MISSION_HEADER_CHECKSUM_BYTES];
    mission_info_header_bytes(&info, bytes);
    // The offsets checked are name 0, author 32, version 64, created 68 and modified 116. The
    // float is stored low byte first, so 0x3f800000 becomes 00 00 80 3f and its last two bytes
    // land at 66 and 67.
    EXPECT_EQ(bytes[0], 'N');
    EXPECT_EQ(bytes[32], 'A');
    EXPECT_EQ(bytes[64], 0x00);
    EXPECT_EQ(bytes[66], 0x80);
    EXPECT_EQ(bytes[67], 0x3f);
    EXPECT_EQ(bytes[68], 'C');
    EXPECT_EQ(bytes[116], 'M');
    EXPECT_EQ(bytes[163], 0);
}

TEST(MultiHeaderChecksum, KnownValues)
{
    const ubyte abc[] = {'a', 'b', 'c'};
    // Two running sums modulo 255. The first goes 97, 195, 294 and ends as 39 = 0x27; the second
    // adds up those steps, 97 + 195 + 294 = 586, and ends as 76 = 0x4C. The first sum forms the
    // high byte.
    EXPECT_EQ(multi_header_checksum(abc, 3), 0x274C);
    EXPECT_EQ(multi_header_checksum(abc, 0), 0);
    for (int b : {0, 1, 7, 200, 254}) {
        const ubyte one = (ubyte)b;
        // With a single byte both sums equal b, so the result is b * 256 + b. For 254 that is
        // 0xFEFE.
        EXPECT_EQ(multi_header_checksum(&one, 1), b * 257) << b;
    }
    // 255 modulo 255 is 0, so this byte gives the same checksum as a zero byte and cannot follow
    // the b * 257 rule.
    const ubyte full = 255;
    EXPECT_EQ(multi_header_checksum(&full, 1), 0);
}

TEST_F(MissionLoadTest, MultiGameTypeScan)
{
    const std::string multi = insert_after(fixture("minimal.cv2"), "$End Notes:", "+Game Type Flags: 10");
    const std::string single = insert_after(fixture("minimal.cv2"), "$End Notes:", "+Game Type Flags: 1");
    prepare({{"multi.cv2", multi}, {"single.cv2", single}, {"empty.cv2", ""}});
    char name[NAME_LENGTH] = "";
    EXPECT_EQ(mission_get_multi_game_type("multi.cv2", name), 10);
    EXPECT_STREQ(name, "Minimal");
    // 0 covers a single-player mission, an empty file and an absent one alike, so the caller only
    // learns that the file does not belong in a multiplayer list.
    EXPECT_EQ(mission_get_multi_game_type("single.cv2", name), 0);
    EXPECT_EQ(mission_get_multi_game_type("empty.cv2", name), 0);
    EXPECT_EQ(mission_get_multi_game_type("absent.cv2", name), 0);
}

// The file content is built with an explicit length of 12 because it holds zero bytes; as a plain
// C string it would end after the first three characters.
TEST_F(MissionLoadTest, MalformedFileInTheMultiListIsSkippedWithAWarning)
{
    // A file the parser refuses to read (a UTF-16 mark) must not end the
    // program while the multiplayer lists are built.
    prepare({{"bad.cv2", std::string("\xff\xfe$\0N\0a\0m\0e\0", 12)}});
    char name[NAME_LENGTH] = "";
    EXPECT_EQ(mission_get_multi_game_type("bad.cv2", name), 0);
    EXPECT_EQ(warnings.count("Bogus!  Trying to get multi game type on mission bad.cv2 returned as a mission from "
                             "cf_get_filelist\n"),
              1)
        << warnings.joined();
}

TEST_F(MissionLoadTest, MissingMissionFileIsFatal)
{
    prepare({});
    // The name is passed without an extension, and the expected message shows that .cv2 was added
    // before the file was opened.
    testutil::ChildResult r = testutil::run_in_child([&] { mission_load("nowhere"); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Couldn't open mission 'nowhere.cv2'"), std::string::npos) << r.err;
}

// Missing required keys and sections abort the load with the parser's code.
TEST_F(MissionLoadTest, MissingRequiredPartsFailTheLoad)
{
    // Each pair is the text to find and its replacement; an empty replacement removes it. The rows
    // remove header keys, whole section headers and keys inside an object.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"$Author: Tester\n", ""},
        {"$Notes:\nSmallest mission.\n$End Notes:\n", ""},
        {"#Briefing\n", ""},
        {"#Players\n", ""},
        {"#Objects\n", ""},
        {"#Wings\n", ""},
        {"#Events\n", ""},
        {"#Background bitmaps\n", ""},
        {"$Cargo 1: Nothing\n", ""},
        {"$Determination: 10\n", ""},
        {"$Arrival Cue: ( true )\n", ""},
    };
    std::map<std::string, std::string> files;
    for (size_t i = 0; i < cases.size(); i++) {
        files["case" + std::to_string(i) + ".cv2"] = edit(fixture("minimal.cv2"), cases[i].first, cases[i].second);
    }
    prepare(files);
    // Makes a parse error come back as -1. Without it the first broken file would end the test
    // program, as the next test shows in a child process.
    Cmdline_noparseerrors = 1;
    for (size_t i = 0; i < cases.size(); i++) {
        SCOPED_TRACE(cases[i].first + " -> " + cases[i].second);
        EXPECT_EQ(mission_load(("case" + std::to_string(i)).c_str()), -1);
    }
}

// An entry loop takes its section's next header or its entry key; anything
// else is the parser's error, fatal unless parse errors are tolerated.
TEST_F(MissionLoadTest, UnexpectedTokenInAnEntryLoopIsAParseError)
{
    // Puts the stray key directly behind the section header, where the wing loop decides between
    // another entry and the next section.
    const std::string text = edit(fixture("minimal.cv2"), "#Wings\n", "#Wings\n\n$Bogus: 1\n");
    testutil::ChildResult r = testutil::run_in_child([&] { load(text); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Required token = [#Events] or [$Name:], found [$Bogus: 1"), std::string::npos) << r.err;
}

TEST_F(MissionLoadTest, HeaderOnlyFlagStopsAfterTheChecksum)
{
    prepare({{"test.cv2", fixture("minimal.cv2")}});
    // A marker value: a full parse of this mission would set the count to 1, so a surviving 7
    // proves that the object section was not reached.
    Num_parse_objects = 7;
    EXPECT_EQ(mission_parse_file("test.cv2", MPF_ONLY_MISSION_INFO), 0);
    EXPECT_EQ(Num_parse_objects, 7);
    EXPECT_EQ(Mission_info_checksum, 0x650c);
}

TEST_F(MissionLoadTest, NamesAreReducedToTheirBaseAndBounded)
{
    prepare({{"m02.cv2", fixture("minimal.cv2")}});
    EXPECT_EQ(mission_load("sub/m02"), 0);
    // The folder is dropped here and in the recent list, but Current_mission_filename keeps it, as
    // the check after the refused load shows.
    EXPECT_STREQ(Mission_filename, "m02.cv2");
    EXPECT_STREQ(Recent_missions[0], "m02");
    // A name longer than Current_mission_filename is refused, not cut.
    const std::string long_name(40, 'm');
    EXPECT_EQ(mission_load(long_name.c_str()), -1);
    // A refused name must leave the previous mission's name in place, so the length has to be
    // checked before anything is stored.
    EXPECT_STREQ(Current_mission_filename, "sub/m02");
    EXPECT_EQ(mission_load(nullptr), -1);
}

TEST_F(MissionLoadTest, RecentListHoldsEachMissionOnceWhateverItsExtension)
{
    prepare({{"m01.cv2", fixture("minimal.cv2")}, {"m02.cv2", fixture("minimal.cv2")}});
    ASSERT_EQ(mission_load("m01"), 0);
    // Matching ignores case: the entry is not doubled but takes the spelling used last.
    ASSERT_EQ(mission_load("M01"), 0);
    ASSERT_EQ(Num_recent_missions, 1);
    EXPECT_STREQ(Recent_missions[0], "M01");
    ASSERT_EQ(mission_load("m02.cv2"), 0);
    // Matches the older "M01" despite the different case and the added extension. That entry moves
    // to the front in its new spelling, so the list still holds two.
    ASSERT_EQ(mission_load("m01.cv2"), 0);
    ASSERT_EQ(Num_recent_missions, 2);
    EXPECT_STREQ(Recent_missions[0], "m01.cv2");
    EXPECT_STREQ(Recent_missions[1], "m02.cv2");
}

TEST(MissionRecentList, LimitOfTenAndFolderParts)
{
    // The list is global and no fixture resets it here, so it is emptied by hand before and after.
    Num_recent_missions = 0;
    // Eleven names go into ten places: m10 ends up first, m1 last, and the oldest, m0, falls out.
    for (int i = 0; i < 11; i++) {
        mission_recent_list_add(("folder/m" + std::to_string(i)).c_str());
    }
    ASSERT_EQ(Num_recent_missions, MAX_RECENT_MISSIONS);
    EXPECT_STREQ(Recent_missions[0], "m10");
    EXPECT_STREQ(Recent_missions[9], "m1");
    // m5 is already listed at index 5, so it moves to the front and nothing is dropped. Only the
    // entries before its old place shift down by one, which is why m1 stays at index 9.
    mission_recent_list_add("m5");
    EXPECT_EQ(Num_recent_missions, MAX_RECENT_MISSIONS);
    EXPECT_STREQ(Recent_missions[0], "m5");
    EXPECT_STREQ(Recent_missions[1], "m10");
    EXPECT_STREQ(Recent_missions[9], "m1");
    // The list cuts a long name to fit its buffer, leaving room for the terminator, whereas
    // mission_load refuses such a name.
    mission_recent_list_add(std::string(50, 'x').c_str());
    EXPECT_EQ(strlen(Recent_missions[0]), (size_t)MISSION_FILENAME_LEN - 1);
    Num_recent_missions = 0;
}

}  // namespace
