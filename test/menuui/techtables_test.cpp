// The tables behind the tech room, the credits and the cutscene viewer:
// "species.tbl" intelligence entries (limits, missing keys, the read-once
// rule), the availability reset, "cutscenes.tbl" (the eleventh entry, the
// missing end marker), marking cutscenes viewable by movie names, and the
// credits text from Latin-1 tables made with iconv.

#include "cutscene/cutscenes.h"
#include "cutscene/cutscenes_internal.h"
#include "menuui/credits.h"
#include "menuui/techmenu.h"
#include "menuui/techmenu_internal.h"

#include "graphics/2d.h"
#include "graphics/font.h"
#include "ship/ship.h"
#include "support/table_fixture.h"
#include "support/test_util.h"
#include "weapon/weapon.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

// Feeds small hand-written tables to the readers behind the tech room, the cutscene viewer and the
// credits, and compares the globals or the text they produce. The entry builders make one table
// entry each, so a test joins as many as it needs and adds or omits the markers around them. The
// fixtures write the table before starting the file system and then call the reader. Since the
// tables live in globals that outlast a test, the intelligence and cutscene fixtures empty theirs
// again afterwards.
std::string intel_entry(const std::string &name, const std::string &anim, int always, const std::string &desc)
{
    return "$Entry:\n$Name: " + name + "\n$Anim: " + anim + "\n$AlwaysInTechRoom: " + std::to_string(always) +
           "\n$Description:\n" + desc + "\n$end_multi_text\n";
}

// The reader remembers that it has read a whole table and then ignores further calls. That memory
// is cleared before and after each test, or a later test would see the entries of an earlier one.
class IntelTableTest : public testutil::TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        techroom_intel_forget();
        Techroom_intel_count = 0;
    }
    void TearDown() override
    {
        techroom_intel_forget();
        Techroom_intel_count = 0;
        TableTest::TearDown();
    }
    void read(const std::string &text)
    {
        write_table("species.tbl", text);
        start_files();
        techroom_intel_init();
    }
};

TEST_F(IntelTableTest, EntriesAreReadWithTheirFlagsAndDescriptions)
{
    read(intel_entry("Vessar", "intel_vessar", 1, "First line.\nSecond line.") +
         intel_entry("Drift Colonies", "none", 0, "Scattered habitats."));
    ASSERT_EQ(Techroom_intel_count, 2);
    const intel_data &a = Techroom_intel_entries[0];
    EXPECT_STREQ(a.name, "Vessar");
    EXPECT_STREQ(a.anim_filename, "intel_vessar");
    // An "always" value of 1 sets both the current and the default bit, so the entry is still
    // available after a reset; 0 sets neither.
    EXPECT_EQ(a.flags, IIF_IN_TECH_DATABASE | IIF_DEFAULT_IN_TECH_DATABASE);
    // Line breaks inside the text are kept, while the one before the end marker is not part of it.
    EXPECT_STREQ(a.desc, "First line.\nSecond line.");
    const intel_data &b = Techroom_intel_entries[1];
    EXPECT_STREQ(b.anim_filename, "none");
    EXPECT_EQ(b.flags, 0);
}

TEST_F(IntelTableTest, FindIgnoresCaseAndRefusesUnknownAndNull)
{
    read(intel_entry("Vessar", "none", 1, "x") + intel_entry("Drift Colonies", "none", 0, "y"));
    EXPECT_EQ(techroom_intel_find("drift colonies"), 1);
    EXPECT_EQ(techroom_intel_find("VESSAR"), 0);
    EXPECT_EQ(techroom_intel_find("Nobody"), -1);
    EXPECT_EQ(techroom_intel_find(nullptr), -1);
}

TEST_F(IntelTableTest, AThirtyFirstEntryEndsTheReading)
{
    std::string text;
    // Three entries more than the array holds, so an overrun or a wrong count would show. The last
    // one kept is "Entry 29", the thirtieth.
    for (int i = 0; i < MAX_INTEL_ENTRIES + 3; i++) {
        text += intel_entry("Entry " + std::to_string(i), "none", 1, "d");
    }
    read(text);
    EXPECT_EQ(Techroom_intel_count, MAX_INTEL_ENTRIES);
    EXPECT_STREQ(Techroom_intel_entries[MAX_INTEL_ENTRIES - 1].name, "Entry 29");
}

TEST_F(IntelTableTest, AParseErrorKeepsTheEntriesReadAndAllowsAnotherRead)
{
    Cmdline_noparseerrors = 1;
    // The second entry lacks its "$Anim:" line.
    read(intel_entry("Kept", "none", 1, "d") + "$Entry:\n$Name: Broken\n$AlwaysInTechRoom: 1\n$Description:\nz\n"
                                               "$end_multi_text\n" +
         intel_entry("Never", "none", 1, "d"));
    // Whether the broken entry is counted is left open. What matters is that the entry before it
    // survives and the one after it is never reached.
    EXPECT_GE(Techroom_intel_count, 1);
    EXPECT_STREQ(Techroom_intel_entries[0].name, "Kept");
    EXPECT_EQ(techroom_intel_find("Never"), -1);

    // The table was not read whole: a later call reads it again.
    write_table("species.tbl", intel_entry("Fixed", "none", 0, "d"));
    techroom_intel_init();
    // The new entry takes slot 0 and the count is 1, so the second read starts afresh and does not
    // append to what was kept.
    EXPECT_EQ(Techroom_intel_count, 1);
    EXPECT_STREQ(Techroom_intel_entries[0].name, "Fixed");
}

TEST_F(IntelTableTest, ASecondCallAfterACompleteReadDoesNothing)
{
    read(intel_entry("One", "none", 1, "d"));
    // Two entries under other names, so a second read would show both in the count and in the
    // first name.
    write_table("species.tbl", intel_entry("A", "none", 1, "d") + intel_entry("B", "none", 1, "d"));
    techroom_intel_init();
    EXPECT_EQ(Techroom_intel_count, 1);
    EXPECT_STREQ(Techroom_intel_entries[0].name, "One");
}

// ---------------------------------------------------------------- availability reset

class ResetTest : public ::testing::Test {
protected:
    // Only the counts are saved. The test lowers them to the number of records it fills, and
    // TearDown puts them back.
    void SetUp() override
    {
        saved_ships_ = Num_ship_classes;
        saved_weapons_ = Num_weapon_types;
        saved_intel_ = Techroom_intel_count;
    }
    void TearDown() override
    {
        Num_ship_classes = saved_ships_;
        Num_weapon_types = saved_weapons_;
        Techroom_intel_count = saved_intel_;
    }
    int saved_ships_ = 0, saved_weapons_ = 0, saved_intel_ = 0;
};

TEST_F(ResetTest, EveryBitReturnsToItsTableDefault)
{
    struct ship_case {
        uint flags, flags2, want;
    };
    // (current bits, defaults) -> bits after the reset.
    const ship_case ships[] = {
        {0, SCF2_IN_TECH_DATABASE | SCF2_IN_TECH_DATABASE_MULTI, SCF_IN_TECH_DATABASE | SCF_IN_TECH_DATABASE_MULTI},
        {SCF_IN_TECH_DATABASE | SCF_IN_TECH_DATABASE_MULTI, SCF2_IN_TECH_DATABASE_MULTI, SCF_IN_TECH_DATABASE_MULTI},
        {SCF_IN_TECH_DATABASE, 0, 0},
        {SCF_FIGHTER | SCF_IN_TECH_DATABASE_MULTI, 0, SCF_FIGHTER},
    };
    Num_ship_classes = 4;
    for (int i = 0; i < 4; i++) {
        Ship_classes[i].flags = ships[i].flags;
        Ship_classes[i].flags2 = ships[i].flags2;
    }
    Num_weapon_types = 2;
    // The first weapon gains its bit from the default; the second loses it but has to keep the
    // player-allowed bit.
    Weapon_classes[0].flags = 0;
    Weapon_classes[0].flags2 = WCF2_DEFAULT_IN_TECH_DATABASE;
    Weapon_classes[1].flags = WCF_IN_TECH_DATABASE | WCF_PLAYER_ALLOWED;
    Weapon_classes[1].flags2 = 0;
    Techroom_intel_count = 2;
    // Intelligence entries keep the current and the default bit in the same field, so the default
    // must still be there after the reset.
    Techroom_intel_entries[0].flags = IIF_DEFAULT_IN_TECH_DATABASE;
    Techroom_intel_entries[1].flags = IIF_IN_TECH_DATABASE;

    techroom_restore_default_flags();

    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(Ship_classes[i].flags, ships[i].want) << "ship case " << i;
        // The defaults themselves must not change, or a second reset would give a different
        // result.
        EXPECT_EQ(Ship_classes[i].flags2, ships[i].flags2) << "ship case " << i;
    }
    EXPECT_EQ(Weapon_classes[0].flags, (uint)WCF_IN_TECH_DATABASE);
    EXPECT_EQ(Weapon_classes[1].flags, (uint)WCF_PLAYER_ALLOWED);
    EXPECT_EQ(Techroom_intel_entries[0].flags, IIF_IN_TECH_DATABASE | IIF_DEFAULT_IN_TECH_DATABASE);
    EXPECT_EQ(Techroom_intel_entries[1].flags, 0);
}

// The base is 5.2 seconds. Cruisers multiply it by 1.7, and the capital and supercap kinds by 3; a
// class that is both cruiser and capital gets both factors, 5.2 * 1.7 * 3 = 26.52.
TEST(TechTurnPeriod, ByClassKind)
{
    EXPECT_FLOAT_EQ(techroom_ship_turn_period(SCF_FIGHTER), 5.2f);
    EXPECT_FLOAT_EQ(techroom_ship_turn_period(SCF_CRUISER), 8.84f);
    EXPECT_FLOAT_EQ(techroom_ship_turn_period(SCF_SUPERCAP), 5.2f * 3.0f);
    EXPECT_FLOAT_EQ(techroom_ship_turn_period(SCF_CAPITAL), 5.2f * 3.0f);
    EXPECT_FLOAT_EQ(techroom_ship_turn_period(SCF_CRUISER | SCF_CAPITAL), 26.52f);
}

// ---------------------------------------------------------------- cutscenes

std::string cutscene_entry(const std::string &file, const std::string &name, const std::string &desc)
{
    // The section markers are not included, because some tests leave the end marker out on
    // purpose.
    return "$Filename: " + file + "\n$Name: " + name + "\n$Description:\n" + desc + "\n$end_multi_text\n$cd: 1\n";
}

class CutsceneTableTest : public testutil::TableTest {
protected:
    void TearDown() override
    {
        // The descriptions are freed while Num_cutscenes still counts the records that hold them.
        // The viewable mask then goes back to 1, the value a fresh read leaves.
        cutscene_free_descriptions();
        Num_cutscenes = 0;
        Cutscenes_viewable = 1;
        TableTest::TearDown();
    }
    void read(const std::string &text)
    {
        write_table("cutscenes.tbl", text);
        start_files();
        cutscene_init();
    }
};

TEST_F(CutsceneTableTest, EntriesAreReadAndOnlyTheFirstIsViewable)
{
    // Starts with extra bits set to prove that reading the table resets the mask and does not just
    // add the first entry's bit.
    Cutscenes_viewable = 0xff;
    read("; our movies\n#Cutscenes\n\n" + cutscene_entry("patrol.mve", "Night Patrol", "Two lines\nof text.  ") +
         cutscene_entry("sunrise.ogg", "Sunrise", "Dawn.") + "#End\n");
    ASSERT_EQ(Num_cutscenes, 2);
    EXPECT_STREQ(Cutscenes[0].filename, "patrol.mve");
    EXPECT_STREQ(Cutscenes[0].name, "Night Patrol");
    // Here a line break becomes a blank and trailing blanks are cut, unlike the intelligence
    // descriptions, which keep their line breaks.
    EXPECT_STREQ(Cutscenes[0].description, "Two lines of text.");
    EXPECT_EQ(Cutscenes[0].cd, 1);
    EXPECT_STREQ(Cutscenes[1].filename, "sunrise.ogg");
    EXPECT_EQ(Cutscenes_viewable, 1u);
}

TEST_F(CutsceneTableTest, AnEleventhEntryIsRefusedWithAWarning)
{
    std::string text = "#Cutscenes\n";
    // Two entries too many, numbered 10 and 11; the last one kept is "Movie 9".
    for (int i = 0; i < MAX_CUTSCENES + 2; i++) {
        text += cutscene_entry("movie" + std::to_string(i) + ".mve", "Movie " + std::to_string(i), "d");
    }
    read(text + "#End\n");
    EXPECT_EQ(Num_cutscenes, MAX_CUTSCENES);
    EXPECT_STREQ(Cutscenes[MAX_CUTSCENES - 1].name, "Movie 9");
    EXPECT_TRUE(warnings.contains("more than 10 cutscenes")) << warnings.joined();
    // The refused entries mark nothing, not even a bit past the records.
    cutscene_mark_viewable("movie11");
    EXPECT_EQ(Cutscenes_viewable, 1u);
}

TEST_F(CutsceneTableTest, WithoutTheTableThereAreNoCutscenes)
{
    // No table is written first. Reading then leaves an empty list with the first bit still set,
    // and marking a name finds no record to match.
    start_files();
    cutscene_init();
    EXPECT_EQ(Num_cutscenes, 0);
    EXPECT_EQ(Cutscenes_viewable, 1u);
    cutscene_mark_viewable("patrol.mve");
    EXPECT_EQ(Cutscenes_viewable, 1u);
}

TEST_F(CutsceneTableTest, AMissingEndMarkerIsFatal)
{
    write_table("cutscenes.tbl", "#Cutscenes\n" + cutscene_entry("a.mve", "A", "d"));
    start_files();
    Cmdline_noparseerrors = 1;  // the table's own message, not the parser's
    // The exit happens in a child process, so the test program itself goes on. Both the exit code
    // and the message on standard error have to match.
    EXPECT_EXIT(cutscene_init(), ::testing::ExitedWithCode(1), "Error parsing 'cutscenes.tbl'");
}

TEST_F(CutsceneTableTest, AMissingKeyIsFatal)
{
    // The "$Name:" line is the one left out; the end marker is present, so the failure cannot come
    // from that.
    write_table("cutscenes.tbl", "#Cutscenes\n$Filename: a.mve\n$Description:\nd\n$end_multi_text\n$cd: 1\n#End\n");
    start_files();
    Cmdline_noparseerrors = 1;
    EXPECT_EXIT(cutscene_init(), ::testing::ExitedWithCode(1), "Error parsing 'cutscenes.tbl'");
}

TEST_F(CutsceneTableTest, MarkingViewableMatchesTheFirstFileContainingTheName)
{
    read("#Cutscenes\n" + cutscene_entry("intro.mve", "A", "d") + cutscene_entry("IntroLong.ogg", "B", "d") +
         cutscene_entry("Outro.MVE", "C", "d") + cutscene_entry("middle.ogg", "D", "d") + "#End\n");
    struct mark_case {
        const char *name;
        uint32_t want;
    };
    // The mask builds up from row to row, so the order of the rows matters. "OUTRO.mve" is cut to
    // "OUTRO" and matches record 2, giving 1 + 4 = 5; "introlong" adds 2 for record 1, making 7;
    // "intro.ogg" finds record 0, already set; "ddl" inside "middle" adds 8, making 15. The
    // remaining rows match nothing and leave 15.
    const mark_case cases[] = {
        {"OUTRO.mve", 1u | 4u},          // case and extension ignored
        {"introlong", 1u | 4u | 2u},     // a longer name that begins the same
        {"intro.ogg", 1u | 4u | 2u},     // the first match only: intro.mve
        {"ddl", 1u | 4u | 2u | 8u},      // inside the name
        {"nothing.mve", 1u | 4u | 2u | 8u},
        {"", 1u | 4u | 2u | 8u},
        {".mve", 1u | 4u | 2u | 8u},     // empty once cut
        {nullptr, 1u | 4u | 2u | 8u},
    };
    for (const mark_case &c : cases) {
        cutscene_mark_viewable(c.name);
        // The null name is replaced in the failure message, since a null pointer cannot be printed
        // as text.
        EXPECT_EQ(Cutscenes_viewable, c.want) << (c.name ? c.name : "(null)");
    }
}

// ---------------------------------------------------------------- credits text

class CreditsTextTest : public testutil::TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        // The whole screen record is copied, as gr_init_screen() replaces it with a stub screen of
        // 640 by 480. Wrapping needs a real font to measure text, so one is copied into the game
        // tree.
        saved_screen_ = gr_screen;
        gr_init_screen(GR_640, GR_STUB, 640, 480);
        const std::string fonts = game() + "/data/fonts";
        std::filesystem::create_directories(fonts);
        std::filesystem::copy_file(std::string(TEST_BINARY_DIR) + "/data/fonts/font01.bf", fonts + "/font01.bf",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override
    {
        // The font is closed while the stub screen it was loaded under is still in place; the
        // saved screen comes back after that.
        font_close();
        gr_screen = saved_screen_;
        TableTest::TearDown();
    }
    // Call this after the table is written. The file system has to be up before the font can be
    // loaded from the game tree. A failed ASSERT in a helper only returns from the helper: the
    // test is marked as failed but its body carries on.
    void start_with_font()
    {
        start_files();
        font_close();
        ASSERT_GE(font_load_and_select("font01.bf"), 0);
    }
    // Writes credits.tbl from UTF-8 text converted to Latin-1 by iconv.
    void write_latin1(const std::string &utf8)
    {
        // The UTF-8 source is kept outside the tables directory, and the shell redirects the
        // converted bytes into the table. A missing or failing iconv shows up as a non-zero exit
        // status.
        const std::string src = game() + "/credits-utf8.txt";
        testutil::write_file(src, utf8);
        std::filesystem::create_directories(game() + "/data/tables");
        const testutil::ChildResult r = testutil::run_program(
            "/bin/sh", {"-c", "iconv -f UTF-8 -t ISO-8859-1 '" + src + "' > '" + game() + "/data/tables/credits.tbl'"});
        ASSERT_EQ(r.exit_status, 0);
    }
    screen_info saved_screen_;
};

TEST_F(CreditsTextTest, WithoutTheTableTheTextIsTheOneLine)
{
    start_with_font();
    // The argument is the width in pixels at which lines are wrapped. The whole text is compared,
    // so no heading or extra newline may surround the message.
    EXPECT_EQ(credits_build_text(482), "No credits available.");
}

TEST_F(CreditsTextTest, AccentedLatin1LettersBecomeTheFontsCodes)
{
    write_latin1("Équipe Zürich: déjà vu, ça marche\n#end\nnot shown\n");
    start_with_font();
    const std::string text = credits_build_text(482);
    // The literal is split after \x87 because the letter "a" that follows is a hexadecimal digit
    // and would be read as part of the escape.
    const std::string want = "\x90quipe Z\x81rich: d\x82j\x85 vu, \x87" "a marche\n";
    // Guards the subtraction in the next check: the sizes are unsigned, so a shorter text would
    // wrap to a huge position and substr() would throw.
    ASSERT_GE(text.size(), want.size());
    EXPECT_EQ(text.substr(text.size() - want.size()), want);
    EXPECT_EQ(text.find("not shown"), std::string::npos);
}

TEST_F(CreditsTextTest, EveryMappedLetter)
{
    // The last three characters have no mapping and have to come through unchanged.
    std::string s = "\xC4\xC9\xD6\xDC\xE0\xE1\xE2\xE4\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF2\xF3\xF4\xF6\xF9\xFA\xFB\xFC"
                    "\xC5\xF1z";
    credits_map_characters(s);
    EXPECT_EQ(s, "\x8E\x90\x99\x9A\x85\xA0\x83\x84\x87\x8A\x82\x88\x89\x8D\xA1\x8C\x8B\x95\xA2\x93\x94\x97\xA3\x96\x81"
                 "\xC5\xF1z");
}

TEST_F(CreditsTextTest, DesignHeadingOpenTableAndWrapping)
{
    const std::string long_line = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron "
                                  "pi rho sigma tau upsilon phi chi psi omega";
    // The first line is exactly the one that brings in the heading, the second has blanks at both
    // ends, of which only the trailing ones are cut, and no end marker follows.
    write_table("credits.tbl", "Design:\n  trailing blanks   \n" + long_line + "\n");
    start_with_font();
    const std::string text = credits_build_text(120);
    const size_t heading = text.find("ORIGINAL BRONTELL STAFF:\n\n\nDesign:\n  trailing blanks\n");
    ASSERT_NE(heading, std::string::npos) << text;
    // The long line is cut at blanks into pieces no wider than 120 pixels,
    // and nothing is lost: the open table ends with its text.
    const std::string tail = text.substr(text.find("trailing blanks\n") + 16);
    size_t start = 0;
    int pieces = 0;
    std::string joined;
    while (start < tail.size()) {
        const size_t end = tail.find('\n', start);
        const std::string piece = tail.substr(start, end - start);
        int w = 0, h = 0;
        gr_get_string_size(&w, &h, piece.c_str());
        EXPECT_LE(w, 120) << piece;
        // Each cut replaced one blank with a newline, so joining the pieces with single blanks has
        // to give back the original line.
        joined += (joined.empty() ? "" : " ") + piece;
        pieces++;
        start = end + 1;
    }
    // Makes sure the line really was wrapped; otherwise the comparison after it would prove
    // little.
    EXPECT_GT(pieces, 3);
    EXPECT_EQ(joined, long_line);
}

TEST_F(CreditsTextTest, OnlyAnExactFirstDesignLineGetsTheHeading)
{
    // The line begins with the heading's trigger but does not end there, so matching only the
    // start of the line would wrongly add the heading.
    write_table("credits.tbl", "Design: and more\n#END\n");
    start_with_font();
    EXPECT_EQ(credits_build_text(482).find("BRONTELL"), std::string::npos);
}

TEST_F(CreditsTextTest, LinesAreCutAt511Characters)
{
    // One word of 600 letters without a blank. The very large width in the call below keeps
    // wrapping out of the way, so the cut can come only from the limit on line length.
    write_table("credits.tbl", std::string(600, 'w') + "\n#end\n");
    start_with_font();
    const std::string text = credits_build_text(100000);
    EXPECT_NE(text.find(std::string(511, 'w') + "\n"), std::string::npos);
    // Together with the check above this fixes the limit exactly: 511 letters and a newline are
    // there, and no run of 512 is.
    EXPECT_EQ(text.find(std::string(512, 'w')), std::string::npos);
}

}  // namespace
