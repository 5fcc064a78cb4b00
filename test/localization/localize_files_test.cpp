// Localisation with its files: "strings.tbl" and the "tstrings.tbl" index.
#include "cfile/cf_fixture.h"
#include "localization/localize.h"
#include "localization/localize_internal.h"
#include "parse/parse_test_util.h"
#include "playerman/player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testutil::read_file;
using testutil::run_in_child;

namespace {

std::string fixture(const std::string &name)
{
    return read_file(std::string(TEST_DATA_DIR) + "/localization/" + name);
}

// The current language, xstr_table and the open translation file are global state, so SetUp and
// TearDown both put the language back to English and TearDown clears the rest. A test first calls
// install, then lcl_init for another language, and only then reads the program texts or opens the
// translation file, because both steps depend on the language set at that moment.
class LocalizeFilesTest : public cftest::CfileTest {
protected:
    void SetUp() override
    {
        cftest::CfileTest::SetUp();
        Cmdline_noparseerrors = 0;
        Player = nullptr;
        lcl_init(LCL_ENGLISH);
    }
    void TearDown() override
    {
        // Several tests end with the translation file still open, so it is closed here, before the
        // base class tears down its part.
        lcl_externalization_close();
        lcl_init(LCL_ENGLISH);
        lcl_read_strings_tbl_reset();
        cftest::CfileTest::TearDown();
    }

    // Installs the fixture tables (or the given texts) and starts the files.
    void install(const std::string &strings, const std::string &tstrings)
    {
        // An empty text means that the file is not written at all, which is how the tests for
        // missing tables ask for that case.
        if (!strings.empty()) {
            write_game("data/tables/strings.tbl", strings);
        }
        if (!tstrings.empty()) {
            write_game("data/tables/tstrings.tbl", tstrings);
        }
        // The files must be in place before init(). A test that rewrites a table later calls
        // cfile_exit() and init() again for the same reason. A failed assertion leaves only this
        // helper, not the calling test.
        ASSERT_EQ(init(), 0);
    }

    // Resolves a tag for id with English text "English" inside a table parse.
    static std::string resolve(int id)
    {
        parsetest::start_parse("x\n");
        char tag[64];
        snprintf(tag, sizeof(tag), "XSTR(\"English\", %d)", id);
        char out[256];
        // No test asks for id -5, so a call that left the id unset would fail the check below.
        int got = -5;
        // The size passed is one less than the buffer, which leaves room for the terminator of a
        // text of 255 characters.
        lcl_ext_localize(tag, out, 255, &got);
        EXPECT_EQ(got, id);
        return out;
    }

    // Empties the program-text table so that later tests start without it.
    static void lcl_read_strings_tbl_reset()
    {
        // The offsets must go along with the texts: the fixture table gives entries 2 and 3
        // non-zero ones, and these would stay in the table for a later test in the same process.
        for (auto &entry : xstr_table) {
            entry.str = (char *)mem_free(entry.str);
            entry.offset_x = 0;
            entry.offset_y = 0;
        }
    }
};

TEST_F(LocalizeFilesTest, StringsTableFillsTheProgramTexts)
{
    install(fixture("strings.tbl"), "");
    lcl_read_strings_tbl();
    // The text passed in differs from the expected one, so a match proves that it came from the
    // table. For ids 7 and 1570 it is the other way round: getting the argument back shows that
    // the table supplied nothing.
    EXPECT_STREQ(XSTR("fallback", 0), "Yes");
    EXPECT_STREQ(XSTR("fallback", 1), "Line one\nLine two\rEnd");
    EXPECT_STREQ(XSTR("fallback", 4), "Escaped \"quote\" and back\\slash");
    EXPECT_STREQ(XSTR("fallback", 5), "Second");
    EXPECT_STREQ(XSTR("fallback", 6), "Ends with a semicolon$semicolon");
    EXPECT_STREQ(XSTR("fallback", 1569), "Last id");
    EXPECT_STREQ(XSTR("empty entry", 7), "empty entry");
    EXPECT_STREQ(XSTR("outside", 1570), "outside");

    // Entry 2 has different values for its two offsets, so mixing them up would show. Entry 0
    // reports 0.
    EXPECT_EQ(lcl_get_xstr_offset(2, 0), 5);
    EXPECT_EQ(lcl_get_xstr_offset(2, 1), 7);
    EXPECT_EQ(lcl_get_xstr_offset(3, 0), 5);
    EXPECT_EQ(lcl_get_xstr_offset(3, 1), 5);
    EXPECT_EQ(lcl_get_xstr_offset(0, 0), 0);
}

TEST_F(LocalizeFilesTest, StringsTableReadsTheCurrentLanguagesSection)
{
    install(fixture("strings.tbl"), "");
    // The section is chosen when the table is read, so the language has to change before
    // lcl_read_strings_tbl.
    lcl_init(LCL_GERMAN);
    lcl_read_strings_tbl();
    EXPECT_STREQ(XSTR("Yes", 0), "Ja");
    EXPECT_STREQ(XSTR("Offsets", 2), "Versatz");
    // Offsets may be negative, and they belong to the section: id 2 has 5 and 7 in English but -3
    // and 4 in German.
    EXPECT_EQ(lcl_get_xstr_offset(2, 0), -3);
    EXPECT_EQ(lcl_get_xstr_offset(2, 1), 4);
    // Ids the section does not hold fall back to the English text given.
    EXPECT_STREQ(XSTR("Escaped", 4), "Escaped");
}

TEST_F(LocalizeFilesTest, MissingStringsTableLeavesEnglishTexts)
{
    install("", "");
    lcl_read_strings_tbl();
    EXPECT_STREQ(XSTR("English", 0), "English");
}

TEST_F(LocalizeFilesTest, CorruptStringsTablesAreFatal)
{
    // Each pair holds a label for the failure message and the whole table text. English is current
    // for all of them, so the first text is wrong only in lacking an English section.
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"no section for the language", "#German\n0 \"Ja\"\n"},
        {"no closing quote", "#English\n0 \"Yes\n"},
        {"a lone quote", "#English\n0 \"\n"},
        {"offset that is no number", "#English\n0 \"Yes\" x\n"},
        {"three numbers", "#English\n0 \"Yes\" 1 2 3\n"},
    };
    for (const auto &c : cases) {
        write_game("data/tables/strings.tbl", c.second);
        cfile_exit();
        ASSERT_EQ(init(), 0);
        // The error ends the process, so the read runs in a child. The parent checks the exit
        // status and the error output, then goes on to the next text.
        auto r = run_in_child([] { lcl_read_strings_tbl(); });
        EXPECT_EQ(r.exit_status, 1) << c.first;
        EXPECT_NE(r.err.find("Error: Strings.tbl is corrupt"), std::string::npos) << c.first << ": " << r.err;
    }
}

TEST_F(LocalizeFilesTest, TagsTranslateThroughTheIndexWhileATableIsRead)
{
    install("", fixture("tstrings.tbl"));
    lcl_init(LCL_GERMAN);

    // Outside a table parse the file is closed: English.
    EXPECT_EQ(resolve(0), "English");

    // resolve() starts a parse of its own each time, so a running parse is not enough: this call
    // is what makes the translations available.
    lcl_externalization_open();
    EXPECT_EQ(resolve(0), "Alpha auf Deutsch");
    EXPECT_EQ(resolve(1), "Zwei\nZeilen");
    // The result keeps a backslash before each quote, unlike program text 4 in the strings.tbl
    // test, which comes out with bare quotes.
    EXPECT_EQ(resolve(2), "Mit \\\"Zitat\\\"");
    EXPECT_EQ(resolve(3), "Gr\x81\xE1");
    // The fifth entry has id 5, so id 4 is not found where it should be, and
    // id 5 lies beyond the entries recorded: both read in English.
    EXPECT_EQ(resolve(4), "English");
    EXPECT_EQ(resolve(5), "English");
    EXPECT_EQ(resolve(99), "English");
    lcl_externalization_close();
    EXPECT_EQ(resolve(0), "English");
}

TEST_F(LocalizeFilesTest, TranslationsReadFromTableStrings)
{
    install("", fixture("tstrings.tbl"));
    lcl_init(LCL_FRENCH);
    lcl_externalization_open();
    // Here the tag is resolved inside stuff_string, so code that reads a table gets the
    // translation without calling lcl_ext_localize itself.
    parsetest::start_parse("$Name: XSTR(\"Alpha\", 0)\n");
    required_string("$Name:");
    char name[64];
    stuff_string(name, STUFF_NAME, sizeof(name));
    // The literal is split because a hex escape takes in every hex digit that follows, and the "a"
    // of "ais" would count as one.
    EXPECT_STREQ(name, "Alpha en fran\xE7" "ais");
    lcl_externalization_close();
}

TEST_F(LocalizeFilesTest, CarriageReturnLineEndsKeepTheIndexRight)
{
    std::string crlf;
    // Every line grows by one byte, so an offset that took a line end for a single byte would
    // drift further with each entry. Checking id 3 as well as id 0 would reveal that.
    for (char c : fixture("tstrings.tbl")) {
        if (c == '\n') {
            crlf += '\r';
        }
        crlf += c;
    }
    install("", crlf);
    lcl_init(LCL_GERMAN);
    lcl_externalization_open();
    EXPECT_EQ(resolve(0), "Alpha auf Deutsch");
    // The line break inside the text is a bare newline, with no carriage return left in it.
    EXPECT_EQ(resolve(1), "Zwei\nZeilen");
    EXPECT_EQ(resolve(3), "Gr\x81\xE1");
}

TEST_F(LocalizeFilesTest, MissingTranslationsFallBackToEnglish)
{
    // No file at all.
    install("", "");
    lcl_init(LCL_GERMAN);
    lcl_externalization_open();
    EXPECT_EQ(resolve(0), "English");
    lcl_externalization_close();

    // A file without the language's section.
    write_game("data/tables/tstrings.tbl", "#French\n0, \"Oui\"\n#end\n");
    cfile_exit();
    ASSERT_EQ(init(), 0);
    lcl_init(LCL_GERMAN);
    lcl_externalization_open();
    EXPECT_EQ(resolve(0), "English");
    lcl_externalization_close();

    // A section whose entries cannot be read stops the index there.
    write_game("data/tables/tstrings.tbl", "#German\n0, \"Null\"\nbroken line\n1, \"Eins\"\n#end\n");
    cfile_exit();
    ASSERT_EQ(init(), 0);
    lcl_init(LCL_GERMAN);
    lcl_externalization_open();
    // "Null" is the translation in the table, not a sign of a missing value.
    EXPECT_EQ(resolve(0), "Null");
    // Entry 1 is well formed, but it stands after the broken line and so is not reached.
    EXPECT_EQ(resolve(1), "English");
}

TEST_F(LocalizeFilesTest, EnglishNeverOpensTheTranslationFile)
{
    install("", fixture("tstrings.tbl"));
    lcl_init(LCL_ENGLISH);
    lcl_externalization_open();
    EXPECT_EQ(resolve(0), "English");
}

TEST_F(LocalizeFilesTest, HugeTranslationFilesAreIndexedUpToTheLimit)
{
    std::string big = "#German\n";
    // Ten entries more than the index holds are written, each with its id in its text, so a wrong
    // entry would be recognised.
    for (int i = 0; i < LCL_MAX_POINTERS + 10; i++) {
        big += std::to_string(i) + ", \"T" + std::to_string(i) + "\"\n";
    }
    big += "#end\n";
    install("", big);
    lcl_init(LCL_GERMAN);
    lcl_externalization_open();
    EXPECT_EQ(resolve(0), "T0");
    // The literal ties the test to a limit of 4500, with ids 0 to 4499 recorded. If
    // LCL_MAX_POINTERS changes, this text must change too.
    EXPECT_EQ(resolve(LCL_MAX_POINTERS - 1), "T4499");
    EXPECT_EQ(resolve(LCL_MAX_POINTERS), "English");

    // Overlong texts and ids are cut or refused without overrunning.
    std::string wide = "#German\n0, \"" + std::string(6000, 'w') + "\"\n" + std::string(200, '1') + ", \"x\"\n#end\n";
    write_game("data/tables/tstrings.tbl", wide);
    cfile_exit();
    ASSERT_EQ(init(), 0);
    lcl_init(LCL_GERMAN);
    lcl_externalization_open();
    // Of the 6000 characters, the 255 that resolve() allows come back. The entry with the id of
    // 200 digits is only there to be read over.
    EXPECT_EQ(resolve(0), std::string(255, 'w'));
}

}  // namespace
