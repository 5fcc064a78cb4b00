// Team definitions: the built-in table, tables of our own, the relation and
// colour queries, overflow, unknown names and teams out of range.
#include "iff_defs/iff_defs.h"
#include "mission/missionparse.h"
#include "support/table_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test lets iff_init() read either a table it has written or the built-in one, then checks
// the filled globals and the query functions against them. The numbers here are the positions of
// the teams in the built-in table; tests with their own tables use plain indices instead.
// All_teams_attack is a global that the queries consult, so the fixture clears it before and after
// each test. Warnings are collected by the fixture and compared as well, since a bad table is
// reported through them and reading goes on.
enum { FRIENDLY, HOSTILE, NEUTRAL, UNKNOWN, TRAITOR };

class IffTest : public testutil::TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        All_teams_attack = 0;
    }
    void TearDown() override
    {
        All_teams_attack = 0;
        TableTest::TearDown();
    }

    // Reads a table of our own text.
    void read_table(const std::string &text)
    {
        // The table is written before the file system starts, and iff_init() comes last because it
        // reads through it.
        write_table("iff_defs.tbl", text);
        start_files();
        iff_init();
    }

    void read_builtin()
    {
        // No table is written, which is what makes iff_init() fall back to the built-in one.
        start_files();
        iff_init();
    }
};

// Compares all four channels. Alpha carries the brightness: 176 for a normal colour and 240 for a
// bright one. The text in what names the failing case, since many calls come from loops.
void expect_rgba(const color *c, int r, int g, int b, int a, const std::string &what)
{
    EXPECT_EQ(c->red, r) << what;
    EXPECT_EQ(c->green, g) << what;
    EXPECT_EQ(c->blue, b) << what;
    EXPECT_EQ(c->alpha, a) << what;
}

TEST_F(IffTest, BuiltInTableWhenNoFileExists)
{
    read_builtin();
    ASSERT_EQ(Num_iffs, 5);
    const char *names[] = {"Friendly", "Hostile", "Neutral", "Unknown", "Traitor"};
    for (int i = 0; i < 5; i++) {
        EXPECT_STREQ(Iff_list[i].iff_name, names[i]);
    }
    EXPECT_EQ(Iff_traitor, TRAITOR);
    // The team colours follow the three fixed ones.
    EXPECT_EQ(Iff_list[FRIENDLY].color_index, 3);
    // Equal colours share one index: Hostile, Neutral and Traitor are all red and use 4, so
    // Unknown's magenta gets 5 and not 6.
    EXPECT_EQ(Iff_list[HOSTILE].color_index, 4);
    EXPECT_EQ(Iff_list[NEUTRAL].color_index, 4);
    EXPECT_EQ(Iff_list[UNKNOWN].color_index, 5);
    EXPECT_EQ(Iff_list[TRAITOR].color_index, 4);
    expect_rgba(iff_get_color(0, 0), 255, 255, 255, 176, "white");
    expect_rgba(iff_get_color(1, 0), 127, 127, 127, 176, "grey");
    expect_rgba(iff_get_color(2, 1), 255, 255, 0, 240, "yellow bright");
    expect_rgba(iff_get_color(5, 0), 255, 0, 255, 176, "magenta");

    EXPECT_EQ(Iff_list[FRIENDLY].flags, IFFF_SUPPORT_ALLOWED);
    // This flag is why Unknown's row and column in the relations test stay the same in war.
    EXPECT_EQ(Iff_list[UNKNOWN].flags, IFFF_EXEMPT_FROM_ALL_TEAMS_AT_WAR);
    EXPECT_EQ(Iff_list[FRIENDLY].default_ship_flags, 0x1);  // "cargo-known"
    EXPECT_EQ(Iff_list[HOSTILE].default_ship_flags, 0);
    EXPECT_EQ(Iff_list[HOSTILE].default_ship_flags2, 0);
    // Falling back to the built-in table is silent.
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();

    // Lookup ignores case and gives -1 for an unknown or null name.
    EXPECT_EQ(iff_lookup_by_name("hostile"), HOSTILE);
    EXPECT_EQ(iff_lookup_by_name("TRAITOR"), TRAITOR);
    EXPECT_EQ(iff_lookup_by_name("Nobody"), -1);
    EXPECT_EQ(iff_lookup_by_name(nullptr), -1);
}

TEST_F(IffTest, BuiltInRelationsInBothModes)
{
    read_builtin();
    // Row: attacker; column: target (F H N U T); "1" attacks.
    const char *normal[5] = {"01101", "10101", "10001", "01000", "11101"};
    // Only Neutral's row differs from peace: it gains Hostile. No team attacks the exempt Unknown
    // in either mode, and Traitor attacks its own team in both.
    const char *at_war[5] = {"01101", "10101", "11001", "01000", "11101"};
    for (int war = 0; war <= 1; war++) {
        All_teams_attack = war;
        const char **table = war ? at_war : normal;
        for (int a = 0; a < 5; a++) {
            int expected_mask = 0;
            for (int b = 0; b < 5; b++) {
                const int expected = table[a][b] == '1';
                EXPECT_EQ(iff_attacks(a, b), expected)
                    << Iff_list[a].iff_name << " -> " << Iff_list[b].iff_name << " at war " << war;
                // Bit b of the mask stands for target b. Friendly's row "01101" sets bits 1, 2 and
                // 4, which gives 22.
                expected_mask |= expected << b;
            }
            EXPECT_EQ(iff_get_attack_mask(a), expected_mask) << a << " at war " << war;
        }
    }
    All_teams_attack = 0;
    // An attacker mask is a column of the table read downwards, where an attack mask is a row.
    // Friendly's column has a 1 for Hostile, Neutral and Traitor.
    EXPECT_EQ(iff_get_attacker_mask(FRIENDLY), (1 << HOSTILE) | (1 << NEUTRAL) | (1 << TRAITOR));
    EXPECT_EQ(iff_get_attacker_mask(UNKNOWN), 0);
    All_teams_attack = 1;
    EXPECT_EQ(iff_get_attacker_mask(HOSTILE), (1 << FRIENDLY) | (1 << NEUTRAL) | (1 << UNKNOWN) | (1 << TRAITOR));
    EXPECT_EQ(iff_get_attacker_mask(UNKNOWN), 0);
}

TEST_F(IffTest, ObservedColours)
{
    read_builtin();
    struct row {
        int seen;
        int observer;
        int r, g, b;
    };
    // A colour the observer has a line for wins over the seen team's own colour. Traitor's own
    // colour is red, for example, yet Unknown sees it green.
    const row rows[] = {
        {FRIENDLY, HOSTILE, 255, 0, 0},   // Hostile sees Friendly red
        {HOSTILE, HOSTILE, 0, 255, 0},    // and itself green
        {NEUTRAL, HOSTILE, 255, 0, 0},    // no line: Neutral's own colour
        {HOSTILE, FRIENDLY, 255, 0, 0},   // Friendly has no lines
        {FRIENDLY, FRIENDLY, 0, 255, 0},
        {UNKNOWN, FRIENDLY, 255, 0, 255},
        {TRAITOR, UNKNOWN, 0, 255, 0},
        {HOSTILE, -1, 255, 0, 0},          // no observer
        {FRIENDLY, MAX_IFFS, 0, 255, 0},   // observer out of range: own colour
        {-1, HOSTILE, 255, 255, 255},      // seen team out of range: colour 0
        {MAX_IFFS, -1, 255, 255, 255},
        {5, FRIENDLY, 255, 255, 255},      // a slot past the last team
    };
    for (const row &r : rows) {
        for (int bright = 0; bright <= 1; bright++) {
            expect_rgba(iff_get_color_by_team(r.seen, r.observer, bright), r.r, r.g, r.b, bright ? 240 : 176,
                        "seen " + std::to_string(r.seen) + " by " + std::to_string(r.observer));
        }
    }
    // Colour indices outside the list also give colour 0, still at the brightness asked for. The
    // list holds 13 colours, so 13 is the first index past its end.
    expect_rgba(iff_get_color(-1, 0), 255, 255, 255, 176, "colour index -1");
    expect_rgba(iff_get_color(13, 1), 255, 255, 255, 240, "colour index 13");
}

TEST_F(IffTest, TeamsOutOfRangeTakePartInNothing)
{
    read_builtin();
    for (int war = 0; war <= 1; war++) {
        All_teams_attack = war;
        // 10 is the first number past the team slots, while 5 is a real slot that no built-in team
        // fills. Both must be refused, so a check against the array size alone would fail here.
        for (int bad : {-1, 10, 5, -100}) {
            EXPECT_EQ(iff_get_mask(bad), 0) << bad;
            // A mask of -1 has every bit set, so the 0 can only come from the team being refused.
            EXPECT_EQ(iff_matches_mask(bad, -1), 0) << bad;
            EXPECT_EQ(iff_get_attack_mask(bad), 0) << bad;
            EXPECT_EQ(iff_get_attacker_mask(bad), 0) << bad;
            for (int team = 0; team < Num_iffs; team++) {
                EXPECT_EQ(iff_attacks(bad, team), 0) << bad << " " << team;
                EXPECT_EQ(iff_attacks(team, bad), 0) << team << " " << bad;
            }
        }
    }
    EXPECT_EQ(iff_get_mask(TRAITOR), 1 << TRAITOR);
    EXPECT_EQ(iff_matches_mask(NEUTRAL, 1 << NEUTRAL), 1);
    EXPECT_EQ(iff_matches_mask(NEUTRAL, ~(1 << NEUTRAL)), 0);
}

TEST_F(IffTest, TableOfOurOwnWithBothColourSpellingsAndShipFlags)
{
    // Names are used before their teams appear: Rogue in the traitor line and Red in Blue's list.
    // They can only be resolved once all teams have been read. The traitor line also spells its
    // team in lower case.
    read_table("#IFFs\n"
               "$Traitor IFF: rogue\n"
               "$IFF Name: Blue\n"
               "$Colour: ( 0 0 255 )\n"
               "$Attacks: ( \"Red\" \"Blue\" )\n"
               "+Sees Red As: ( 255 255 0 )\n"
               "$Flags: ( \"Support Allowed\" \"exempt from all teams at war\" )\n"
               "$Default Ship Flags: ( \"escort\" \"Scannable\" \"special-warp\" )\n"
               "$Default Ship Flags2: ( \"no-bank\" \"no-death-scream\" )\n"
               "$IFF Name: Red\n"
               "$Color: ( 255 0 0 )\n"
               "$IFF Name: Rogue\n"
               "$Color: ( 0 0 255 )\n"
               "$Attacks: ( \"Blue\" )\n"
               "#End\n");
    ASSERT_EQ(Num_iffs, 3);
    EXPECT_EQ(Iff_traitor, 2);
    EXPECT_EQ(Iff_list[0].color_index, 3);
    EXPECT_EQ(Iff_list[1].color_index, 4);
    EXPECT_EQ(Iff_list[2].color_index, 3);  // the same colour is shared
    EXPECT_EQ(Iff_list[0].observed_color_index[1], 2);  // yellow is a fixed colour
    // -1 marks a team without a +Sees line, for which the query uses that team's own colour.
    EXPECT_EQ(Iff_list[0].observed_color_index[0], -1);
    EXPECT_EQ(Iff_list[0].flags, IFFF_SUPPORT_ALLOWED | IFFF_EXEMPT_FROM_ALL_TEAMS_AT_WAR);
    EXPECT_EQ(Iff_list[0].default_ship_flags, (1 << 5) | (1 << 13) | (1 << 19));
    EXPECT_EQ(Iff_list[0].default_ship_flags2, (1 << 3) | (1 << 10));
    // Blue is exempt: it keeps its own list, itself included, in war.
    EXPECT_EQ(Iff_list[0].attackee_bitmask, 0x3);
    EXPECT_EQ(Iff_list[0].attackee_bitmask_all_teams_at_war, 0x3);
    // Red attacks nobody, and in war everyone but exempt Blue and itself.
    EXPECT_EQ(Iff_list[1].attackee_bitmask, 0);
    EXPECT_EQ(Iff_list[1].attackee_bitmask_all_teams_at_war, 0x4);
    // Rogue's own list names only Blue, but Blue is exempt, so in war Rogue attacks Red alone (bit
    // 1) and not itself.
    EXPECT_EQ(Iff_list[2].attackee_bitmask_all_teams_at_war, 0x2);
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
}

TEST_F(IffTest, UnknownNamesInEveryListAreWarnedAndSkipped)
{
    read_table("#IFFs\n"
               "$Traitor IFF: Turncoat\n"
               "$IFF Name: Blue\n"
               "$Color: ( 0 0 255 )\n"
               "$Attacks: ( \"Red\" \"Green\" )\n"
               "+Sees Purple As: ( 1 2 3 )\n"
               "+Sees Red As: ( 4 5 6 )\n"
               "$Flags: ( \"sometimes\" )\n"
               "$Default Ship Flags: ( \"cargo-known\" \"unsinkable\" )\n"
               "$Default Ship Flags2: ( \"escort\" )\n"
               "$IFF Name: Red\n"
               "$Color: ( 255 0 0 )\n"
               "#End\n");
    ASSERT_EQ(Num_iffs, 2);
    // The order counts, as whole lists are compared. Flag names are checked while the entries are
    // read; team names are looked up afterwards, so their warnings come last. "escort" is a valid
    // name in the first ship flag list but not in the second.
    const std::vector<std::string> expected = {
        "Bogus string in iff flags: sometimes\n",
        "Bogus string in iff default ship flags: unsinkable\n",
        "Bogus string in iff default ship flags2: escort\n",
        "Traitor IFF Turncoat not found in iff_defs.tbl!  Defaulting to Blue.\n",
        "Attack target IFF Green not found for IFF Blue in iff_defs.tbl!\n",
        "Observed color IFF Purple not found for IFF Blue in iff_defs.tbl!\n",
    };
    EXPECT_EQ(warnings.messages(), expected);
    // An unknown traitor name falls back to the first team.
    EXPECT_EQ(Iff_traitor, 0);
    EXPECT_EQ(Iff_list[0].attackee_bitmask, 0x2);
    EXPECT_EQ(Iff_list[0].flags, 0);
    // One bad name does not spoil its list: "cargo-known" beside it still sets its bit.
    EXPECT_EQ(Iff_list[0].default_ship_flags, 0x1);
    EXPECT_EQ(Iff_list[0].default_ship_flags2, 0);
    // The unknown team's colour was still added; the known one is resolved.
    EXPECT_EQ(Iff_list[0].observed_color_index[1], 5);
    // Blue's own colour took index 3 and the one given for Purple took 4, which puts Red's
    // observed colour at 5.
    expect_rgba(iff_get_color_by_team(1, 0, 0), 4, 5, 6, 176, "Red seen by Blue");
}

// The entry is left open, so lines a test appends next belong to the team added last. Different
// values of r give different colours, equal ones share an index.
std::string numbered_team(int i, int r)
{
    return "$IFF Name: Team" + std::to_string(i) + "\n$Color: ( " + std::to_string(r) + " 0 0 )\n";
}

TEST_F(IffTest, MoreThanTenTeamsAreDropped)
{
    std::string text = "#IFFs\n$Traitor IFF: Team0\n";
    for (int i = 0; i < 12; i++) {
        // All twelve teams have the same colour, so only the team limit is reached and not the
        // colour limit.
        text += numbered_team(i, 10);
    }
    text += "#End\n";
    read_table(text);
    EXPECT_EQ(Num_iffs, 10);
    EXPECT_STREQ(Iff_list[9].iff_name, "Team9");
    EXPECT_EQ(iff_lookup_by_name("Team10"), -1);
    // Two teams are dropped, Team10 and Team11, but the warning is given once.
    EXPECT_EQ(warnings.messages(), std::vector<std::string>{"Too many iffs in iffs_defs.tbl!  Max is 10.\n"});
}

TEST_F(IffTest, ColourListOverflowGivesColourZero)
{
    // Ten teams with ten new colours fill the list of 13.
    std::string text = "#IFFs\n$Traitor IFF: Team0\n";
    for (int i = 0; i < 10; i++) {
        // Reds 10 to 19 are ten different colours and take indices 3 to 12, behind the three fixed
        // ones.
        text += numbered_team(i, 10 + i);
    }
    text += "+Sees Team0 As: ( 10 0 0 )\n";  // in the list already, still refused
    text += "+Sees Team1 As: ( 99 99 99 )\n";
    text += "#End\n";
    read_table(text);
    ASSERT_EQ(Num_iffs, 10);
    EXPECT_EQ(Iff_list[9].color_index, 12);
    // A refused colour is stored as 0 and not as -1, so the observer sees white and not the team's
    // own colour.
    EXPECT_EQ(Iff_list[9].observed_color_index[0], 0);
    EXPECT_EQ(Iff_list[9].observed_color_index[1], 0);
    EXPECT_EQ(warnings.count("Too many iff colors!  Ignoring the rest...\n"), 2) << warnings.joined();
    // Yellow is a fixed colour at index 2, yet a full list gives 0 even for it: the limit is
    // tested before the search for an equal colour.
    EXPECT_EQ(iff_add_color(255, 255, 0), 0);
    expect_rgba(iff_get_color_by_team(1, 9, 0), 255, 255, 255, 176, "overflowed colour");
}

TEST_F(IffTest, MoreThanTenSeesLinesKeepTheFirstTen)
{
    std::string text = "#IFFs\n$Traitor IFF: Team0\n";
    for (int i = 0; i < 10; i++) {
        // A single shared colour takes index 3, so the green of the lines below gets 4 and the
        // colour list stays far from full.
        text += numbered_team(i, 50);
    }
    // The last team sees each team once, then Team0 again (an eleventh line).
    for (int i = 0; i < 10; i++) {
        text += "+Sees Team" + std::to_string(i) + " As: ( 0 255 0 )\n";
    }
    text += "+Sees Team0 As: ( 0 0 255 )\n";
    text += "$Flags: ( \"support allowed\" )\n";
    text += "#End\n";
    read_table(text);
    ASSERT_EQ(Num_iffs, 10);
    for (int j = 0; j < 10; j++) {
        // Team0 is 4 like the others: the eleventh line, which asked for blue, did not replace the
        // first.
        EXPECT_EQ(Iff_list[9].observed_color_index[j], 4) << j;
    }
    // The entry goes on after the dropped line.
    EXPECT_EQ(Iff_list[9].flags, IFFF_SUPPORT_ALLOWED);
    EXPECT_EQ(warnings.messages(),
              std::vector<std::string>{
                  "Too many +Sees lines for IFF Team9 in iff_defs.tbl!  Max is 10.  Ignoring +Sees Team0.\n"});
}

TEST_F(IffTest, QueriesFollowTheMissionFlagAtQueryTime)
{
    read_builtin();
    // Neutral attacking Hostile is the one relation of the built-in table that depends on the
    // flag. The table is not read again between the checks, so the flag must be looked at in each
    // query.
    EXPECT_EQ(iff_attacks(NEUTRAL, HOSTILE), 0);
    All_teams_attack = 1;
    EXPECT_EQ(iff_attacks(NEUTRAL, HOSTILE), 1);
    All_teams_attack = 0;
    EXPECT_EQ(iff_attacks(NEUTRAL, HOSTILE), 0);
}

TEST_F(IffTest, ReadingAgainStartsAfresh)
{
    read_builtin();
    // A second read must replace the teams and not append to them, which would give ten.
    iff_init();
    EXPECT_EQ(Num_iffs, 5);
    EXPECT_EQ(Iff_list[UNKNOWN].color_index, 5);
    // Adding a colour already in the list returns its index, here the 5 of Unknown's magenta,
    // where a new colour would get 6.
    EXPECT_EQ(iff_add_color(255, 0, 255), 5);
}

}  // namespace
