// Reading table files through the file layer, and add-on tables.
#include "parse/parse_test_util.h"
#include "support/table_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using parsetest::abort_code_of;
using parsetest::processed_text;
using testutil::run_in_child;

namespace {

using ParseFileTest = testutil::TableTest;

// Preparing turns each CRLF into a single line feed, drops the comments and ends the last line.
// Cutting "; first" keeps the space before it, and the two-line block comment leaves its line
// break behind, so an empty line stands between Alpha and Beta.
TEST_F(ParseFileTest, ReadsAndPreparesATableFile)
{
    write_table("ships.tbl", "#Ships\r\n$Name: Alpha ; first\r\n/* old\r\n*/$Name: Beta\r\n#End");
    ASSERT_EQ(init(), 0);
    read_file_text("ships.tbl", CF_TYPE_TABLES);
    reset_parse();
    EXPECT_EQ(processed_text(), "#Ships\n$Name: Alpha \n\n$Name: Beta\n#End\n");
    EXPECT_STREQ(parse_current_filename, "ships.tbl");
    // The raw buffer keeps the file's bytes as they were, CRLFs and comments included, so its end
    // marker sits at the length of the source text and not at that of the shorter prepared text.
    EXPECT_EQ(parse_raw_text[strlen("#Ships\r\n$Name: Alpha ; first\r\n/* old\r\n*/$Name: Beta\r\n#End")],
              PARSE_EOF_CHAR);

    // Any path type finds it too.
    read_file_text("SHIPS.TBL");
    EXPECT_EQ(processed_text(), "#Ships\n$Name: Alpha \n\n$Name: Beta\n#End\n");
}

TEST_F(ParseFileTest, UnreadableFilesAbortWithCode5)
{
    struct refused_case {
        const char *name;
        std::string contents;
    };
    // Contents with zero bytes are given an explicit length, because a std::string built from the
    // bare literal would stop at the first zero. "\0#Ships\n", for example, is 8 bytes but would
    // come out empty and merely repeat the first case.
    const std::vector<refused_case> cases = {
        {"empty.tbl", ""},
        {"utf8.tbl", "\xEF\xBB\xBF#Ships\n"},
        {"utf16be.tbl", std::string("\xFE\xFF\0#", 4)},
        {"utf16le.tbl", std::string("\xFF\xFE#\0", 4)},
        {"zero.tbl", std::string("\0#Ships\n", 8)},
        {"z.tbl", std::string("\0", 1)},
    };
    for (const auto &c : cases) {
        write_table(c.name, c.contents);
    }
    ASSERT_EQ(init(), 0);
    for (const auto &c : cases) {
        EXPECT_EQ(abort_code_of([&] { read_file_text(c.name, CF_TYPE_TABLES); }), PARSE_ABORT_FILE_UNREADABLE)
            << c.name;
    }
    // A file that does not exist aborts with the same code as one that is refused for its
    // contents, while a null name has a code of its own.
    EXPECT_EQ(abort_code_of([] { read_file_text("missing.tbl", CF_TYPE_TABLES); }), PARSE_ABORT_FILE_UNREADABLE);
    EXPECT_EQ(abort_code_of([] { read_file_text(nullptr); }), PARSE_ABORT_NO_FILENAME);
}

TEST_F(ParseFileTest, AReaderGivingUpOnAFileItCouldNotReadSaysWhatIsWrong)
{
    write_table("empty.tbl", "");
    write_table("utf8.tbl", "\xEF\xBB\xBF#Ships\n");
    write_table("zero.tbl", std::string("\0#Ships\n", 8));
    write_table("cut.tbl", "#Ships\n$Name: A\n");
    ASSERT_EQ(init(), 0);
    // The reports quote full paths, so the expected texts are put together from the program folder
    // at run time.
    const std::string tables = std::string(cfile_program_dir()) + "/data/tables";
    struct Case {
        const char *name;
        int path_type;
        std::string report;
    } cases[] = {
        {"ships.tbl", CF_TYPE_TABLES,
         "\"ships.tbl\" not found in the data root's tables folder (" + tables + ")."},
        {"weapons.tbl", CF_TYPE_ANY, "\"weapons.tbl\" not found in the data root (" +
                                         std::string(cfile_program_dir()) + ")."},
        {"empty.tbl", CF_TYPE_TABLES, "\"empty.tbl\" is empty (" + tables + "/empty.tbl)."},
        {"utf8.tbl", CF_TYPE_TABLES, "\"utf8.tbl\" is not a table: it begins with a zero byte or a Unicode "
                                     "byte-order mark (" + tables + "/utf8.tbl)."},
        {"zero.tbl", CF_TYPE_TABLES, "\"zero.tbl\" is not a table: it begins with a zero byte or a Unicode "
                                     "byte-order mark (" + tables + "/zero.tbl)."},
    };
    // ships.tbl and weapons.tbl were not written above, so they give the "not found" reports; the
    // path type decides whether the tables folder or the whole data root is named. Each report is
    // checked before the next read, since the reason kept belongs to the last refused file.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int code = abort_code_of([&] { read_file_text(c.name, c.path_type); });
        ASSERT_EQ(code, PARSE_ABORT_FILE_UNREADABLE);
        EXPECT_EQ(parse_abort_report(c.name, code), c.report);
        // What the reader names must be what the last read refused.
        EXPECT_EQ(parse_abort_report("other.tbl", code), "Error parsing 'other.tbl'\r\nError code = 5.\r\n");
    }

    // Any other abort keeps the code, and a later read of the same file that
    // got through forgets why the earlier one failed.
    read_file_text("cut.tbl", CF_TYPE_TABLES);
    EXPECT_EQ(parse_abort_report("cut.tbl", PARSE_ABORT_REQUIRED_STRING),
              "Error parsing 'cut.tbl'\r\nError code = 1.\r\n");
    // This read must fail first, so that there is a reason for the later good read to forget.
    // Without it the final check would pass with nothing to clear.
    ASSERT_EQ(abort_code_of([] { read_file_text("empty.tbl", CF_TYPE_TABLES); }), PARSE_ABORT_FILE_UNREADABLE);
    write_table("empty.tbl", "#Ships\n");
    read_file_text("empty.tbl", CF_TYPE_TABLES);
    EXPECT_EQ(parse_abort_report("empty.tbl", PARSE_ABORT_FILE_UNREADABLE),
              "Error parsing 'empty.tbl'\r\nError code = 5.\r\n");
}

TEST_F(ParseFileTest, ShortFilesAndZeroBytes)
{
    write_table("a.tbl", "a");
    // The length 14 counts two lines of 6 bytes, the zero between them and the literal's own
    // terminator. Unlike a zero at the very start, which gets a file refused, this one only cuts
    // the text short.
    write_table("nul.tbl", std::string("$A: 1\n\0$B: 2\n", 14));
    ASSERT_EQ(init(), 0);
    read_file_text("a.tbl");
    EXPECT_EQ(processed_text(), "a\n");
    // A zero byte inside the file ends the text.
    read_file_text("nul.tbl");
    EXPECT_EQ(processed_text(), "$A: 1\n");
}

TEST_F(ParseFileTest, ErrorsNameTheFileAndLine)
{
    write_table("ships.tbl", "#Ships\n\n$Name: Alpha\n; a comment line\n\n/* a\nblock */\n$Nme: Beta\n");
    ASSERT_EQ(init(), 0);
    // A fatal error ends the process, so the parse runs in a child, and the parent judges it by
    // its exit status and error output.
    auto r = run_in_child([] {
        try {
            read_file_text("ships.tbl", CF_TYPE_TABLES);
            reset_parse();
            required_string("#Ships");
            required_string("$Name:");
            char name[NAME_LENGTH];
            stuff_string(name, STUFF_NAME, sizeof(name));
            required_string("$Name:");
        } catch (const parse_abort_exception &abort) {
            Error("%s", parse_abort_report("ships.tbl", abort.code).c_str());
        }
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Error: ships.tbl(line 8:\nError: Missing required token: [$Name:]. Found [$Nme: Beta]  "
                         "instead.\n"),
              std::string::npos)
        << r.err;
}

TEST_F(ParseFileTest, ReaderProtocolReportsTheAbortCode)
{
    write_table("weapons.tbl", "#Primary Weapons\n$Name: Laser\n");
    ASSERT_EQ(init(), 0);
    auto r = run_in_child([] {
        // With this set, the missing $Damage: no longer ends the child inside required_string with
        // a line number. The abort reaches the catch block instead, and the report there gives
        // just the file and code 1. Setting it in the child leaves the parent's value alone.
        Cmdline_noparseerrors = 1;
        try {
            read_file_text("weapons.tbl", CF_TYPE_TABLES);
            reset_parse();
            required_string("#Primary Weapons");
            required_string("$Name:");
            char name[NAME_LENGTH];
            stuff_string(name, STUFF_NAME, sizeof(name));
            required_string("$Damage:");
        } catch (const parse_abort_exception &abort) {
            Error("%s", parse_abort_report("weapons.tbl", abort.code).c_str());
        }
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Error: Error parsing 'weapons.tbl'\r\nError code = 1.\r\n"), std::string::npos) << r.err;
}

TEST_F(ParseFileTest, PausedReadsGoIntoTheCallersBuffers)
{
    write_table("outer.tbl", "$A: 1\n$B: 2\n");
    write_game("data/effects/blast.eff", "$Type: tga\n$Frames: 12\n");
    ASSERT_EQ(init(), 0);
    read_file_text("outer.tbl");
    reset_parse();
    required_string("$A:");
    // The pause falls between "$A:" and its value, so reading 1 after unpause_parse shows that the
    // exact position came back, along with the file name.
    pause_parse();
    char processed[256];
    char raw[256];
    read_file_text("blast.eff", CF_TYPE_EFFECTS, processed, raw, sizeof(processed));
    // The position has to be set into the caller's buffer explicitly; a plain reset_parse is used
    // in these tests for text in the parser's own buffer.
    reset_parse(processed);
    int frames = 0;
    required_string("$Type:");
    required_string("tga");
    required_string("$Frames:");
    stuff_int(&frames);
    EXPECT_EQ(frames, 12);
    EXPECT_STREQ(parse_current_filename, "blast.eff");
    unpause_parse();
    EXPECT_STREQ(parse_current_filename, "outer.tbl");
    int value = 0;
    stuff_int(&value);
    EXPECT_EQ(value, 1);
    required_string("$B:");
    stuff_int(&value);
    EXPECT_EQ(value, 2);

    // Caller buffers too small for the file abort the read.
    char tiny[8];
    char tiny_raw[8];
    // blast.eff holds 23 bytes against the 8 offered. The one size argument stands for both
    // buffers.
    EXPECT_EQ(abort_code_of([&] { read_file_text("blast.eff", CF_TYPE_EFFECTS, tiny, tiny_raw, sizeof(tiny)); }),
              PARSE_ABORT_FILE_UNREADABLE);
}

TEST_F(ParseFileTest, PausedReadIntoOwnBuffersIsFatal)
{
    write_table("outer.tbl", "$A: 1\n");
    ASSERT_EQ(init(), 0);
    auto r = run_in_child([] {
        read_file_text("outer.tbl");
        reset_parse();
        pause_parse();
        // No buffers are passed, so this read would replace the outer text that the paused parse
        // still has to return to. It ends the process instead of raising an abort code.
        read_file_text("outer.tbl");
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("ERROR: Neither processed_text nor raw_text may be NULL when parsing is paused!!"),
              std::string::npos)
        << r.err;
}

// A table of 0xDF bytes doubles when prepared; nothing may overrun.
TEST_F(ParseFileTest, SharpSFileFitsItsBuffers)
{
    write_table("sharp.tbl", std::string(9000, '\xDF'));
    ASSERT_EQ(init(), 0);
    read_file_text("sharp.tbl");
    // processed_text searches for the end marker within the buffer's size only, so getting the
    // full length back also shows that the marker landed inside the buffer.
    const std::string prepared = processed_text();
    EXPECT_EQ(prepared.size(), 18000u + 3u);
}

// ---------------------------------------------------------------------------
// Add-on tables.

std::vector<std::string> Read_order;
std::vector<int> Read_flags;

// Notes the name and the flag without opening the file, so the tables' contents play no part in
// these tests. The flag has to be sampled here, during the call, because it is lowered again by
// the time parse_modular_tables returns.
void record_table(const char *filename)
{
    Read_order.push_back(filename);
    Read_flags.push_back(parse_modular_table_flag);
}

// Throws on the first table it is handed, so the abort passes out through parse_modular_tables in
// the middle of its list.
void aborting_reader(const char *filename)
{
    (void)filename;
    parse_abort(PARSE_ABORT_REQUIRED_STRING);
}

TEST_F(ParseFileTest, AddOnTablesAreReadInMirroredListOrder)
{
    // The write location (user folder) is listed first, then the index.
    write_user("data/tables/zz-shp.tbm", "#Ships\n");
    // Three names fit "*-shp.tbm"; ships.tbl and other-wep.tbm are there to be passed over.
    write_table("aa-shp.tbm", "#Ships\n");
    write_table("mm-shp.tbm", "#Ships\n");
    write_table("ships.tbl", "#Ships\n");
    write_table("other-wep.tbm", "#Weapons\n");
    ASSERT_EQ(init(), 0);

    Read_order.clear();
    Read_flags.clear();
    EXPECT_EQ(parse_modular_tables("*-shp.tbm", record_table), 3);
    // Listed zz, aa, mm; the mirrored pass exchanges zz and mm.
    EXPECT_EQ(Read_order, (std::vector<std::string>{"mm-shp.tbm", "aa-shp.tbm", "zz-shp.tbm"}));
    EXPECT_EQ(Read_flags, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(parse_modular_table_flag, 0);
}

TEST_F(ParseFileTest, AddOnTablesEdgeCases)
{
    // Writes part00 to part39, eight more than the limit of 32, so that the cut-off is reached.
    for (int i = 0; i < 40; i++) {
        char name[32];
        snprintf(name, sizeof(name), "part%02d-str.tbm", i);
        write_table(name, "#Stars\n");
    }
    ASSERT_EQ(init(), 0);

    Read_order.clear();
    EXPECT_EQ(parse_modular_tables("*-none.tbm", record_table), 0);
    EXPECT_TRUE(Read_order.empty());
    EXPECT_EQ(parse_modular_tables(nullptr, record_table), 0);
    // Forty tables match here, so the 0 comes from the missing reader and not from an empty list.
    // Read_order is still empty afterwards, which lets the count below start from nothing.
    EXPECT_EQ(parse_modular_tables("*-str.tbm", nullptr), 0);

    // At most 32 add-on tables are read.
    EXPECT_EQ(parse_modular_tables("*-str.tbm", record_table), MAX_TBL_PARTS);
    EXPECT_EQ(Read_order.size(), (size_t)MAX_TBL_PARTS);

    // A reader that lets an abort through does not leave the flag raised.
    EXPECT_EQ(abort_code_of([] { parse_modular_tables("*-str.tbm", aborting_reader); }),
              PARSE_ABORT_REQUIRED_STRING);
    EXPECT_EQ(parse_modular_table_flag, 0);
}

}  // namespace
