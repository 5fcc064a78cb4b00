// The rank and medal tables, and the German medal names.

#include "support/table_fixture.h"
#include "support/test_util.h"

#include "localization/localize.h"
#include "stats/medals.h"
#include "stats/scoring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds one complete rank whose name, bitmap and voice all carry the number i, so a test can tell
// which entry landed in which slot. The promotion text runs up to "$end_multi_text".
std::string rank_entry(int i, int points, const std::string &text = "Well done.")
{
    return "$Name: Rank " + std::to_string(i) + "\n$Points: " + std::to_string(points) + "\n$Bitmap: rank" +
           std::to_string(i) + "\n$Promotion Voice Base: promo" + std::to_string(i) + "\n$Promotion Text:\n" + text +
           "\n$end_multi_text\n";
}

// Each test writes its own rank.tbl, starts the file system and then parses, in that order.
class RankTable : public testutil::TableTest {
protected:
    void TearDown() override
    {
        // The ranks are released before the base fixture takes down what they were read with.
        rank_close();
        testutil::TableTest::TearDown();
    }
};

TEST_F(RankTable, ReadsTenRanksInFileOrder)
{
    // The comment line ahead of the section header must be skipped by the parser.
    std::string t = "; comment\n[RANK NAMES]\n";
    for (int i = 0; i < 10; i++) {
        t += rank_entry(i, i * 100);
    }
    t += "#End\n";
    write_table("rank.tbl", t);
    start_files();
    rank_parse_table();
    EXPECT_EQ(Num_ranks, 10);
    EXPECT_STREQ(Ranks[0].name, "Rank 0");
    EXPECT_STREQ(Ranks[9].name, "Rank 9");
    EXPECT_EQ(Ranks[7].points, 700);
    EXPECT_STREQ(Ranks[3].bitmap, "rank3");
    EXPECT_STREQ(Ranks[3].promotion_voice_base, "promo3");
    EXPECT_STREQ(Ranks[5].promotion_text, "Well done.");
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
}

TEST_F(RankTable, PromotionTextIsTrimmedWithLineEndsAsBlanks)
{
    // The three leading blanks and the trailing line ends and blanks are dropped, while the line
    // end between the two lines becomes a single blank.
    write_table("rank.tbl", "[RANK NAMES]\n" + rank_entry(0, 0, "   First line\nsecond line\n\n  ") + "#End\n");
    start_files();
    rank_parse_table();
    ASSERT_EQ(Num_ranks, 1);
    EXPECT_STREQ(Ranks[0].promotion_text, "First line second line");
}

TEST_F(RankTable, MoreThanTenRanksStopAtTenWithAWarning)
{
    std::string t = "[RANK NAMES]\n";
    // Entries 0 to 9 are kept. Entries 10 and 11 are left out and must not overwrite the last
    // slot.
    for (int i = 0; i < 12; i++) {
        t += rank_entry(i, i * 100);
    }
    t += "#End\n";
    write_table("rank.tbl", t);
    start_files();
    rank_parse_table();
    EXPECT_EQ(Num_ranks, 10);
    EXPECT_STREQ(Ranks[9].name, "Rank 9");
    EXPECT_TRUE(warnings.contains("more than 10 ranks")) << warnings.joined();
}

TEST_F(RankTable, FewerRanksKeepTheNumberRead)
{
    write_table("rank.tbl", "[RANK NAMES]\n" + rank_entry(0, 0) + rank_entry(1, 500) + rank_entry(2, 900) + "#End\n");
    start_files();
    rank_parse_table();
    EXPECT_EQ(Num_ranks, 3);
    // The slot after the last rank read has no promotion text, which shows as a null pointer.
    EXPECT_EQ(Ranks[3].promotion_text, nullptr);
}

TEST_F(RankTable, ABrokenTableEndsTheProgram)
{
    // The entry has no "$Points:" line, which the parser requires.
    write_table("rank.tbl", "[RANK NAMES]\n$Name: Only\n$Bitmap: x\n#End\n");
    start_files();
    // The parse ends the process, so it runs in a child and the test looks at the exit status and
    // the error output. The option is set inside the child and does not reach the other tests.
    const testutil::ChildResult r = testutil::run_in_child([] {
        Cmdline_noparseerrors = 1;  // past the parser's own report, to the abort
        rank_parse_table();
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Error parsing 'rank.tbl'"), std::string::npos) << r.err;
}

TEST_F(RankTable, TheBundledTableHoldsTenRisingRanks)
{
    // The table comes from the source tree and is copied into the test's own data, while the
    // pictures and voices are looked for in the build directory.
    const std::string bundled = testutil::read_file(std::string(SOURCE_ROOT_DIR) + "/data/tables/rank.tbl");
    ASSERT_FALSE(bundled.empty());
    write_table("rank.tbl", bundled);
    start_files();
    rank_parse_table();
    ASSERT_EQ(Num_ranks, 10);
    const std::string built = std::string(TEST_BINARY_DIR) + "/data/";
    for (int i = 0; i < 10; i++) {
        // The points must rise strictly; rank 0 has no rank before it to compare with.
        if (i > 0) {
            EXPECT_GT(Ranks[i].points, Ranks[i - 1].points);
        }
        EXPECT_NE(Ranks[i].promotion_text, nullptr);
        // Its insignia at both resolutions and its voice are in the data set.
        const std::string bitmap = Ranks[i].bitmap;
        EXPECT_TRUE(testutil::file_exists(built + "interface/" + bitmap + ".pcx")) << bitmap;
        EXPECT_TRUE(testutil::file_exists(built + "interface/2_" + bitmap + ".pcx")) << bitmap;
        EXPECT_TRUE(testutil::file_exists(built + "voice/" + std::string(Ranks[i].promotion_voice_base) + ".wav"))
            << Ranks[i].promotion_voice_base;
    }
}

// ---------------------------------------------------------------------------

std::string medal_entry(const std::string &name, int kills = -1, const std::string &voices = "")
{
    // With the default kills of -1 the entry is a plain medal, and voices is ignored. Any count
    // from 0 up makes it a badge with a kill line, the given wave files and a promotion text, in
    // that order.
    std::string e = "$Name: " + name + "\n$Bitmap: " + name + ".pcx\n$Num mods: 2\n";
    if (kills >= 0) {
        e += "+Num Kills: " + std::to_string(kills) + "\n" + voices + "$Promotion Text:\nBadge text.\n$end_multi_text\n";
    }
    return e;
}

// Medals are held in a global list, so each test closes them again before the base fixture goes
// down.
class MedalTable : public testutil::TableTest {
protected:
    void TearDown() override
    {
        medals_close();
        testutil::TableTest::TearDown();
    }
    // The files are started in the parent and only the parse runs in the child. The parent's
    // Medals stay as they were, so a caller can judge the result only by exit status and error
    // output.
    testutil::ChildResult parse_in_child(const std::string &table)
    {
        write_table("medals.tbl", table);
        start_files();
        return testutil::run_in_child([] { medals_parse_table(); });
    }
};

TEST_F(MedalTable, ReadsMedalsAndBadges)
{
    // Wing and Gold are badges, the other three plain medals. Bare also leaves out "$Num mods:",
    // which gives it a single picture.
    write_table("medals.tbl", "#Medals\n" + medal_entry("Star") +
                                  medal_entry("Wing", 10, "$Wavefile 1: one.wav\n$Wavefile 2: two.wav\n") +
                                  medal_entry("Plain") + medal_entry("Gold", 20, "$Wavefile 1: gold.wav\n") +
                                  "$Name: Bare\n$Bitmap: bare.pcx\n#End\n");
    start_files();
    medals_parse_table();
    ASSERT_EQ(Num_medals, 5);
    ASSERT_EQ((int)Medals.size(), 5);
    EXPECT_STREQ(Medals[0].name, "Star");
    EXPECT_EQ(Medals[0].badge_kills, 0);
    EXPECT_EQ(Medals[0].promotion_text, nullptr);
    EXPECT_EQ(Medals[0].bitmap_versions, 2);
    EXPECT_EQ(Medals[1].badge_kills, 10);
    // The badge index counts badges only: Wing is 0 and Gold is 1, although they are medals 1 and
    // 3.
    EXPECT_EQ(Medals[1].badge_index, 0);
    EXPECT_STREQ(Medals[1].voice_file, "two.wav");  // the last one given wins
    EXPECT_STREQ(Medals[1].promotion_text, "Badge text.");
    EXPECT_EQ(Medals[3].badge_index, 1);
    EXPECT_STREQ(Medals[3].voice_file, "gold.wav");
    EXPECT_EQ(Medals[4].bitmap_versions, 1);
    EXPECT_STREQ(Medals[4].bitmap, "bare.pcx");

    // A copied record owns its own text.
    medal_stuff copy = Medals[1];
    // The first comparison is of addresses and the second of text: the copy must hold equal text
    // in storage of its own, since each record answers for its own pointer.
    ASSERT_NE(copy.promotion_text, nullptr);
    EXPECT_NE(copy.promotion_text, Medals[1].promotion_text);
    EXPECT_STREQ(copy.promotion_text, "Badge text.");
}

TEST_F(MedalTable, MoreThanEighteenStopAtEighteenWithAWarning)
{
    std::string t = "#Medals\n";
    for (int i = 0; i < 20; i++) {
        t += medal_entry("M" + std::to_string(i));
    }
    write_table("medals.tbl", t + "#End\n");
    start_files();
    medals_parse_table();
    // The names run from M0, so the eighteenth and last one kept is M17.
    EXPECT_EQ(Num_medals, SCORING_MAX_MEDALS);
    EXPECT_STREQ(Medals[17].name, "M17");
    EXPECT_TRUE(warnings.contains("more than 18 medals")) << warnings.joined();
}

TEST_F(MedalTable, BadgeOrderIsChecked)
{
    // 10, a medal, 20: accepted.
    const testutil::ChildResult ok =
        parse_in_child("#Medals\n" + medal_entry("A", 10) + medal_entry("B") + medal_entry("C", 20) + "#End\n");
    // The plain medal between the two badges takes no part in the comparison of kill counts.
    EXPECT_EQ(ok.exit_status, 0) << ok.err;
    // 20 then 10: the program ends.
    const testutil::ChildResult bad = parse_in_child("#Medals\n" + medal_entry("A", 20) + medal_entry("B", 10) + "#End\n");
    // Only a failing status is required here; the message identifies the reason.
    EXPECT_NE(bad.exit_status, 0);
    EXPECT_NE(bad.err.find("Badges must appear sorted by lowest kill # first in medals.tbl"), std::string::npos)
        << bad.err;
}

TEST_F(MedalTable, ABadgeWithoutPromotionTextEndsTheProgram)
{
    // Set in the parent, because the parse inside parse_in_child sets no options; the child starts
    // with this value.
    Cmdline_noparseerrors = 1;  // past the parser's own report, to the abort
    const testutil::ChildResult r =
        parse_in_child("#Medals\n$Name: A\n$Bitmap: a.pcx\n+Num Kills: 5\n$Name: B\n$Bitmap: b.pcx\n#End\n");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Error parsing 'medals.tbl'"), std::string::npos) << r.err;
}

TEST_F(MedalTable, TheBundledTableFitsTheRecordAndTheScreen)
{
    const std::string bundled = testutil::read_file(std::string(SOURCE_ROOT_DIR) + "/data/tables/medals.tbl");
    ASSERT_FALSE(bundled.empty());
    write_table("medals.tbl", bundled);
    start_files();
    medals_parse_table();
    EXPECT_EQ(Num_medals, 18);
    // The rank's entry is found by position, so moving medals about in the bundled table breaks
    // this.
    EXPECT_STREQ(Medals[MEDAL_RANK_REGION].name, "Rank");
    const std::string built = std::string(TEST_BINARY_DIR) + "/data/";
    int badges = 0;
    for (const medal_stuff &m : Medals) {
        // Every picture the screen may ask for is in the data set.
        for (int count = 1; count <= m.bitmap_versions; count++) {
            for (int res : {0, 1}) {
                char name[40];
                medal_bitmap_name(name, sizeof(name), m, count, res);
                EXPECT_TRUE(testutil::file_exists(built + "interface/" + name + ".pcx")) << name;
            }
        }
        if (m.badge_kills > 0) {
            badges++;
            EXPECT_NE(m.promotion_text, nullptr) << m.name;
            EXPECT_TRUE(testutil::file_exists(built + "voice/" + m.voice_file)) << m.voice_file;
        }
    }
    EXPECT_EQ(badges, 3);
}

TEST(MedalNames, GermanTranslationOfOurMedals)
{
    // The language is a global shared with other tests; it is saved here and put back at the end.
    const int saved = Lcl_language_german;
    char name[32];
    Lcl_language_german = 0;
    std::strcpy(name, "Silver Wing");
    medal_name_translate(name, sizeof(name));
    EXPECT_STREQ(name, "Silver Wing");

    Lcl_language_german = 1;
    const struct {
        const char *english;
        const char *german;
    } cases[] = {{"Silver Wing", "Silberschwinge"},
                 {"Rank", "Rang"},
                 {"Corvessan Cross", "Corvessan-Kreuz"},
                 {"silver wing", "silver wing"},  // exact match only
                 {"Unknown Medal", "Unknown Medal"}};
    for (const auto &c : cases) {
        // The translation is written over the name in place, so the buffer is filled afresh for
        // each case.
        std::strcpy(name, c.english);
        medal_name_translate(name, sizeof(name));
        EXPECT_STREQ(name, c.german);
    }
    // The caller's limit holds.
    char small[8];
    std::strcpy(small, "Rank");
    // The limit counts the terminating zero: "Rang" cut to 3 leaves "Ra", although the buffer
    // itself holds 8.
    medal_name_translate(small, 3);
    EXPECT_STREQ(small, "Ra");
    // A null name must simply return. The call is made while German is still on, so the
    // translation is not skipped because of the language.
    medal_name_translate(nullptr, 10);
    Lcl_language_german = saved;
}

}  // namespace
