// Mission variables: the variable list, persistent values and "$name"
// replacement.
#include "sexp/sexp.h"

#include "cmdline/cmdline.h"
#include "mission/missioncampaign.h"
#include "parse/parselo.h"
#include "parse/parselo_internal.h"
#include "parse/parse_test_util.h"
#include "playerman/player.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how a mission's variable list is read into Sexp_variables, how saved values overwrite
// what was read, and how "$name" in a text is swapped for a value. Most tests feed a list through
// parse and compare slots as short strings; the restore test fills Campaign and Player first and
// reads a whole section. The table, the campaign and the player are globals shared by every test,
// so set-up resets them and tear-down drops whatever a test attached.
class SexpVariablesTest : public parsetest::ParseTest {
protected:
    void SetUp() override
    {
        parsetest::ParseTest::SetUp();
        sexp_init();
        player_init();
        Player->num_variables = 0;
        // What an earlier campaign held is freed: the tear-down empties the
        // missions without freeing.
        mission_campaign_clear();
    }
    void TearDown() override
    {
        Player->num_variables = 0;
        // The tests point the missions at storage of their own.
        for (int i = 0; i < MAX_CAMPAIGN_MISSIONS; i++) {
            // Emptying the entry drops its pointer to a test's static array, which the next set-up
            // would otherwise hand to mission_campaign_clear to free.
            Campaign.missions[i] = campaign_mission{};
            // The empty value above leaves both formulas at 0, so -1 has to be put back
            // afterwards.
            Campaign.missions[i].formula = -1;
            Campaign.missions[i].mission_loop_formula = -1;
        }
        Campaign.num_missions = 0;
        parsetest::ParseTest::TearDown();
    }
    // Adds the header the parser looks for, so callers pass only the parenthesised list. The
    // result is the parser's own count of entries.
    static int parse(const std::string &list)
    {
        parsetest::start_parse("$Variables:\n" + list);
        return sexp_parse_variables();
    }
    // Gives name=text/type with the type in hexadecimal, so one comparison covers all three
    // fields: an in-use number "a" holding 1 reads "a=1/110". The name and text of a free slot are
    // not looked at.
    static std::string slot(int i)
    {
        const sexp_variable &v = Sexp_variables[i];
        if (v.type == SEXP_VARIABLE_FREE) {
            return "free";
        }
        char buf[128];
        snprintf(buf, sizeof(buf), "%s=%s/%x", v.name, v.text, (unsigned)v.type);
        return buf;
    }
    // The type is stored as given, so callers must include SEXP_VARIABLE_IN_USE themselves.
    static sexp_variable stored(const char *name, const char *value, int type)
    {
        sexp_variable v = {};
        v.type = type;
        SAFE_STRCPY(v.name, name);
        SAFE_STRCPY(v.text, value);
        return v;
    }
};

TEST_F(SexpVariablesTest, ListsAndTheSlotsTheyGive)
{
    struct Case {
        const char *list;
        int count;
        std::vector<std::pair<int, std::string>> slots;
    };
    // The count is of entries read, not slots filled: two entries for slot 4 give 2, and the later
    // one stays. Index -1 takes the lowest free slot, so after "a" in 2, "b" goes to 0 and "c" to
    // 1. Kind and persistence words match in any letter case.
    const Case cases[] = {
        {"( 0 \"a\" \"1\" \"number\" 1 \"b\" \"x\" \"STRING\" )", 2, {{0, "a=1/110"}, {1, "b=x/120"}, {2, "free"}}},
        {"( 2 \"a\" \"1\" \"number\" -1 \"b\" \"2\" \"Number\" -1 \"c\" \"3\" \"number\" )", 3,
         {{0, "b=2/110"}, {1, "c=3/110"}, {2, "a=1/110"}}},
        {"( 4 \"a\" \"1\" \"number\" 4 \"b\" \"2\" \"number\" )", 2, {{4, "b=2/110"}}},
        {"( -2 \"a\" \"1\" \"number\"\t0 \"b\" \"2\" \"block\" )", 2, {{0, "b=2/107"}, {1, "free"}}},
        {"( 0 \"a\" \"1\" \"number\" \"network-variable\" \"campaign-persistent\" "
         "1 \"b\" \"s\" \"string\" \"Player-Persistent\" )",
         2, {{0, "a=1/30000110"}, {1, "b=s/128"}}},
        {"( 0 \"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn\" \"1\" \"number\" )", 1,
         {{0, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn=1/110"}}},
        {"()", 0, {{0, "free"}}},
    };
    for (const Case &c : cases) {
        // Each row needs an empty table; slots left from the row before would shift the -1 entries
        // and spoil the "free" checks.
        SetUp();
        EXPECT_EQ(parse(c.list), c.count) << c.list;
        for (const auto &s : c.slots) {
            EXPECT_EQ(slot(s.first), s.second) << c.list << " slot " << s.first;
        }
    }
}

TEST_F(SexpVariablesTest, SlotAboveNinetyNineIsRefused)
{
    Cmdline_noparseerrors = 1;
    // Both entries are still read and counted, though neither reaches a slot.
    EXPECT_EQ(parse("( 100 \"a\" \"1\" \"number\" 7000 \"b\" \"2\" \"number\" )"), 2);
    for (int i = 0; i < MAX_SEXP_VARIABLES; i++) {
        EXPECT_EQ(Sexp_variables[i].type, SEXP_VARIABLE_FREE) << i;
    }
    EXPECT_NE(std::string(parse_last_report()).find("slots go from 0 to 99"), std::string::npos);
}

TEST_F(SexpVariablesTest, FullTableDropsButCounts)
{
    std::string list = "(";
    for (int i = 0; i < 101; i++) {
        list += " -1 \"v" + std::to_string(i) + "\" \"0\" \"number\"";
    }
    list += " )";
    // v0 to v99 fill slots 0 to 99. v100 finds no room, yet it is in the returned 101 and absent
    // from the table's 100.
    EXPECT_EQ(parse(list), 101);
    EXPECT_EQ(sexp_variable_count(), 100);
    EXPECT_EQ(slot(99), "v99=0/110");
}

TEST_F(SexpVariablesTest, UnknownPersistenceWordIsAWarningOnly)
{
    // The unknown word is consumed and adds nothing to the type of "a", so reading resumes
    // properly at entry 1.
    EXPECT_EQ(parse("( 0 \"a\" \"1\" \"number\" \"forever\" 1 \"b\" \"2\" \"number\" )"), 2);
    EXPECT_STREQ(parse_last_report(), "Error parsing sexp variables - unknown persistence type encountered.  You can "
                                      "continue from here without trouble.");
    EXPECT_EQ(slot(0), "a=1/110");
    EXPECT_EQ(slot(1), "b=2/110");
}

TEST_F(SexpVariablesTest, MissingParenthesisAbandonsTheLoad)
{
    Cmdline_noparseerrors = 1;
    parsetest::start_parse("$Variables: 0 \"a\" \"1\" \"number\" )");
    EXPECT_EQ(parsetest::abort_code_of([] { sexp_parse_variables(); }), PARSE_ABORT_LIST_NO_PAREN);
    EXPECT_NE(std::string(parse_last_report()).find("Reading sexp variable list.  Found [0].  Expecting '('."),
              std::string::npos)
        << parse_last_report();
    // Here the text ends before the closing parenthesis. Only the fact of an abort is checked, not
    // which code it gives.
    parsetest::start_parse("$Variables: ( 0 \"a\" \"1\" \"number\" ");
    EXPECT_NE(parsetest::abort_code_of([] { sexp_parse_variables(); }), 0);
}

TEST_F(SexpVariablesTest, UnknownKindIsFatal)
{
    // This error ends the process with status 1, so it runs in a child to keep the test program
    // alive.
    auto r = testutil::run_in_child([] {
        sexp_init();
        parsetest::start_parse("$Variables: ( 0 \"speed\" \"1\" \"float\" )");
        sexp_parse_variables();
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("SEXP variable 'speed' is an unknown type!"), std::string::npos) << r.err;
}

TEST_F(SexpVariablesTest, RestoreOrderCampaignThenPlayerOnlyFirstSlotsNeverBlocks)
{
    // Static because Campaign keeps plain pointers to these arrays until tear-down.
    static sexp_variable first_mission[] = {stored("Score", "10", SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER),
                                            stored("Late", "x", SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_STRING)};
    static sexp_variable second_mission[] = {stored("score", "20", SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER),
                                             stored("Keep", "blocked", SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_BLOCK)};
    static sexp_variable unfinished[] = {stored("Rank", "99", SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER)};
    Campaign.num_missions = 3;
    const struct {
        int completed;
        int count;
        sexp_variable *stored;
    } missions[] = {{1, 2, first_mission}, {0, 1, unfinished}, {1, 2, second_mission}};
    // Missions apply in order, so "Score" becomes 10 and then 20. Names match in any letter case,
    // and the slot keeps its own spelling.
    for (int i = 0; i < 3; i++) {
        Campaign.missions[i].completed = missions[i].completed;
        Campaign.missions[i].num_saved_variables = missions[i].count;
        Campaign.missions[i].saved_variables = missions[i].stored;
    }
    Player->num_variables = 1;
    // Applied after the campaign, so "Rank" ends at 5 and not 99. The stored type comes along too:
    // the extra 8 turns 110 into 118.
    Player->variables[0] = stored("RANK", "5", SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER | 8);

    parsetest::start_parse("#Sexp_variables\n$Variables: ( 0 \"Score\" \"0\" \"number\" 1 \"Rank\" \"0\" \"number\" "
                           "2 \"Keep\" \"k\" \"string\" 5 \"Late\" \"0\" \"string\" )\n#End");
    mission_parse_variables_section();
    EXPECT_EQ(slot(0), "Score=20/110");
    EXPECT_EQ(slot(1), "Rank=5/118");
    // The saved "Keep" is a block, so the value from the mission stays.
    EXPECT_EQ(slot(2), "Keep=k/120");
    // Slot 5 lies beyond the four entries read: not restored.
    EXPECT_EQ(slot(5), "Late=0/120");

    // No section: nothing read.
    sexp_init();
    parsetest::start_parse("#Events\n");
    mission_parse_variables_section();
    EXPECT_EQ(sexp_variable_count(), 0);
}

TEST_F(SexpVariablesTest, Counts)
{
    parse("( 0 \"a\" \"1\" \"number\" \"campaign-persistent\" 1 \"b\" \"2\" \"block\" \"campaign-persistent\" "
          "2 \"c\" \"3\" \"string\" \"player-persistent\" )");
    // The block "b" is left out of both counts, even though it is marked campaign-persistent.
    EXPECT_EQ(sexp_variable_count(), 2);
    EXPECT_EQ(sexp_campaign_persistent_count(), 1);
}

TEST_F(SexpVariablesTest, ReplacementInTexts)
{
    parse("( 0 \"Kills\" \"12\" \"number\" 1 \"Name\" \"Beta\" \"string\" 2 \"Kill\" \"K\" \"string\" "
          "3 \"Loop\" \"$Loop\" \"string\" 4 \"Ref\" \"$Name\" \"string\" 5 \"Long\" \"0123456789\" \"string\" )");
    struct Case {
        const char *text;
        int size;
        const char *expected;
        int result;
    };
    // The size includes the terminator: "ab 0123456789" needs 14 bytes, so it fits 14 but not 12.
    // A value that does not fit is skipped and later names are still tried, as with size 16.
    // Replaced text is looked at again, taking $Ref through $Name to Beta, and a value naming
    // itself must still come to an end.
    const Case cases[] = {
        {"You have $Kills kills.", 64, "You have 12 kills.", 1},
        {"$Name and $name.", 64, "Beta and $name.", 1},
        {"No $Money here, $ alone", 64, "No $Money here, $ alone", 0},
        {"See $Ref!", 64, "See Beta!", 1},
        {"$Loop", 64, "$Loop", 1},
        {"ab $Long", 12, "ab $Long", 0},
        {"ab $Long $Name", 16, "ab $Long Beta", 1},
        {"ab $Long", 14, "ab 0123456789", 1},
    };
    for (const Case &c : cases) {
        // Four spare bytes filled with '#' lie past the size passed in, so a write just beyond the
        // limit shows up below.
        std::vector<char> buf((size_t)c.size + 4, '#');
        memcpy(buf.data(), c.text, strlen(c.text) + 1);
        EXPECT_EQ(sexp_replace_variables_in_text(buf.data(), c.size), c.result) << c.text;
        EXPECT_STREQ(buf.data(), c.expected) << c.text;
        EXPECT_EQ(buf[(size_t)c.size], '#') << c.text;
    }
}

TEST_F(SexpVariablesTest, ShorterNameInLowerSlotWinsAsPrefix)
{
    // Slots are tried in order and a name matches as a prefix: "$Kill" becomes "K" and the "s" is
    // left over. In the test above "Kills" has the lower slot and wins.
    parse("( 0 \"Kill\" \"K\" \"string\" 1 \"Kills\" \"12\" \"number\" )");
    char text[64] = "Got $Kills";
    EXPECT_EQ(sexp_replace_variables_in_text(text, sizeof(text)), 1);
    EXPECT_STREQ(text, "Got Ks");
}

}  // namespace
