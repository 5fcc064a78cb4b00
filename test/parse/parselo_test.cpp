// Reading and preparing table text, the parse state and the error report.
#include "parse/parse_test_util.h"
#include "support/test_util.h"
#include "parse/parselo_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using parsetest::abort_code_of;
using parsetest::processed_text;
using parsetest::start_parse;
using testutil::run_in_child;

namespace {

// Groups the tests that prepare raw text. They mostly load it with read_file_text_from_string and
// compare processed_text(), which gives the prepared text without its end marker.
class PreprocessTest : public parsetest::ParseTest {};

// One raw text and what must be left of it. The name goes into the failure message, because all
// cases share one loop and one pair of parser buffers.
struct preprocess_case {
    const char *name;
    std::string raw;
    std::string prepared;
};

TEST_F(PreprocessTest, CommentsVersionTagsAndLineEnds)
{
    // Newlines inside a block comment survive: the four-line comment still yields three newlines,
    // so later lines keep their numbers in error reports. The version cases show each number held
    // against its own limit. 3.6.9 and 2.0.0 pass and 3.6.10 fails on its last number, while 2.7.0
    // fails on its middle number although 2 is below 3.
    const std::vector<preprocess_case> cases = {
        {"line comment", "a;b\n", "a\n"},
        {"semicolon inside quotes cuts too", "$Name: \"a;b\"\n", "$Name: \"a\n"},
        {"block comment inside a line", "a /* b */ c\n", "a  c\n"},
        {"block comment over four lines keeps the line count", "a /* x\ny\nz\nw */ b\nc\n", "a \n\n\n b\nc\n"},
        {"slash star slash opens and closes at once", "/*/ a\n", " a\n"},
        {"unclosed block comment swallows the rest", "a\n/* b\nc\n", "a\n\n\n"},
        {"qualifying version keeps the text after the tag", ";;CVO 3.6.9;; $Key: 1\n", " $Key: 1\n"},
        {"each version number is compared alone", ";;CVO 2.0.0;;x\n", "x\n"},
        {"build 10 does not qualify", ";;CVO 3.6.10;; $Key: 1\n", "\n"},
        {"minor 7 does not qualify", ";;CVO 2.7.0;; $Key: 1\n", "\n"},
        {"text before a tag that does not qualify stays", "text ;;CVO 4.0.0;; x\n", "text \n"},
        {"tag looked for before the semicolon", "; ;;CVO 3.6.9;;$K: 2\n", "$K: 2\n"},
        {"tag letters in any case", ";;cvo 1.2.3;;x\n", "x\n"},
        {"comment after a qualifying tag is stripped", ";;CVO 1.0.0;; $K: 1 ; note\n", " $K: 1 \n"},
        {"tag without its dots is cut", ";;CVO 3;; x\n", "\n"},
        {"tag without the second semicolon is cut", ";;CVO 1.2.3; x\n", "\n"},
        {"carriage returns dropped", "a\r\nb\r\n", "a\nb\n"},
        {"last line gains a newline", "abc", "abc\n"},
        {"empty text", "", ""},
        {"sharp s becomes two letters", "Stra\xDF" "e\n", "Strasse\n"},
        {"e acute becomes code page 437", "caf\xE9\n", "caf\x82\n"},
        {"other high bytes stay", "\xB0\xDE\n", "\xB0\xDE\n"},
    };
    for (const auto &c : cases) {
        // Each read replaces the text of the case before it, so a case that left something behind
        // would show up in the next comparison.
        read_file_text_from_string(c.raw.c_str());
        EXPECT_EQ(processed_text(), c.prepared) << c.name;
    }
}

TEST_F(PreprocessTest, AccentedLettersMapToCodePage437)
{
    // The two strings run in parallel: the byte at a position here must become the byte at the
    // same position in cp437. A letter added to one needs its partner at the same place in the
    // other, or all later pairs shift.
    const std::string latin1 = "\xC4\xC9\xD6\xDC\xE0\xE1\xE2\xE4\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF2\xF3\xF4\xF6"
                               "\xF9\xFA\xFB\xFC";
    const std::string cp437 = "\x8E\x90\x99\x9A\x85\xA0\x83\x84\x87\x8A\x82\x88\x89\x8D\xA1\x8C\x8B\x95\xA2\x93\x94"
                              "\x97\xA3\x96\x81";
    read_file_text_from_string(latin1.c_str());
    EXPECT_EQ(processed_text(), cp437 + "\n");
}

TEST_F(PreprocessTest, LongLinesAreCutInto4095CharacterPieces)
{
    std::string line(5000, 'x');
    read_file_text_from_string((line + "\n").c_str());
    // 5000 characters split into 4095 and 905. The first piece gains a newline of its own and the
    // second keeps the one from the raw text, so one raw line counts as two prepared lines.
    EXPECT_EQ(processed_text(), std::string(4095, 'x') + "\n" + std::string(905, 'x') + "\n");

    // A piece of exactly 4095 characters without a newline is cut at its end.
    read_file_text_from_string(std::string(4095, 'y').c_str());
    // The length check at the boundary: one newline is added and no empty second piece follows.
    EXPECT_EQ(processed_text(), std::string(4095, 'y') + "\n");
}

TEST_F(PreprocessTest, EndMarkerEndsBothTexts)
{
    read_file_text_from_string("$A: 1\n");
    EXPECT_EQ(processed_text(), "$A: 1\n");
    // "$A: 1\n" has six characters, at index 0 to 5, so index 6 is the first place behind the
    // text. The raw text carries the marker too, not just the prepared one.
    EXPECT_EQ(parse_raw_text[6], PARSE_EOF_CHAR);
    EXPECT_EQ(parse_processed_text[6], PARSE_EOF_CHAR);
}

// Preparing can make a text longer (each sharp s doubles, every cut piece
// and the last line gain a newline); the buffers hold the worst case.
TEST_F(PreprocessTest, SharpSTextAndCutLinesFitTheirBuffers)
{
    // One line of 10000 sharp s without a newline combines both kinds of growth, doubling and
    // cutting, so the buffer size must allow for the two together.
    const std::string sharp(10000, '\xDF');
    read_file_text_from_string(sharp.c_str());
    const std::string prepared = processed_text();
    // Two pieces of 4095 raw bytes and one of 1810, each doubled and ended.
    EXPECT_EQ(prepared.size(), 2u * 10000u + 3u);
    EXPECT_EQ(prepared.find_first_not_of("s\n"), std::string::npos);
    EXPECT_GE(parse_text_buffer_size(), parse_processed_size_for(10000));

    // A shorter text afterwards reuses the bigger buffers and is not mixed
    // with what was there before.
    read_file_text_from_string("ab");
    EXPECT_EQ(processed_text(), "ab\n");
}

// The second argument says whether the line starts inside a block comment, and the result says
// whether the next line does. A caller has to pass each result on to the following call.
TEST_F(PreprocessTest, StripCommentsLineCarriesTheBlockState)
{
    char line[64];
    // The line is edited in place, so it is copied into a writable array first. The newline behind
    // the opening mark is kept even though the comment goes on.
    strcpy(line, "a /* b\n");
    EXPECT_EQ(strip_comments_line(line, 0), 1);
    EXPECT_STREQ(line, "a \n");
    strcpy(line, "still inside\n");
    EXPECT_EQ(strip_comments_line(line, 1), 1);
    EXPECT_STREQ(line, "\n");
    // Three rules meet in one line: the comment closes, the text behind it is kept up to the
    // semicolon, and the newline stays. The result 0 tells the next line to start outside a
    // comment.
    strcpy(line, "end */ c ; d\n");
    EXPECT_EQ(strip_comments_line(line, 1), 0);
    EXPECT_STREQ(line, " c \n");
}

TEST_F(PreprocessTest, CallerBuffersLeaveTheParserBuffersAlone)
{
    start_parse("$Outer: 1\n$Next: 2\n");
    // Moves the outer parse into the middle of its text, so that the check below covers a position
    // in use and not just the start of the buffer.
    required_string("$Outer:");
    char *outer_position = parse_ptr;
    char processed[256];
    char raw[256];
    read_file_text_from_string("$Inner: 5\n", processed, raw, sizeof(processed));
    // Compares from the saved position through the end marker. The outer text must be unchanged,
    // and a null must follow the marker for the string comparison to end there.
    EXPECT_STREQ(parse_processed_text + (outer_position - parse_processed_text), " 1\n$Next: 2\n\x80");
    EXPECT_EQ(std::string(processed, strchr(processed, PARSE_EOF_CHAR)), "$Inner: 5\n");
}

TEST_F(PreprocessTest, CallerBuffersTooSmallAbortWithCode5)
{
    char processed[8];
    char raw[8];
    // The text has 15 characters and the buffers hold 8. The size passed in is the limit that
    // triggers the abort, so it has to describe the real buffers.
    EXPECT_EQ(abort_code_of([&] { read_file_text_from_string("$A: 1234567890\n", processed, raw, sizeof(raw)); }),
              PARSE_ABORT_FILE_UNREADABLE);
    EXPECT_EQ(abort_code_of([] { read_file_text_from_string(nullptr); }), PARSE_ABORT_NO_FILENAME);
}

TEST_F(PreprocessTest, PreparingHalfTakesTheRealBufferSize)
{
    // Caller buffers: the prepared text and its end marker, or code 5.
    struct Case {
        const char *what;
        std::string raw;  // written into a raw buffer of raw_size bytes
        int raw_size;
        int buffer_size;
        // An abort code of 0 stands for a call that returned normally; the prepared text is
        // compared just for those cases and is null in the others.
        int abort_code;  // 0: prepared
        const char *prepared;
    } cases[] = {
        {"fits", "$A: 1 ; note\n", 64, 64, 0, "$A: 1 \n"},
        {"exactly the size it needs", "$A: 1\n", 64, parse_processed_size_for(6), 0, "$A: 1\n"},
        {"one byte short", "$A: 1\n", 64, parse_processed_size_for(6) - 1, PARSE_ABORT_FILE_UNREADABLE, nullptr},
        {"no size given", "$A: 1\n", 64, 0, PARSE_ABORT_FILE_UNREADABLE, nullptr},
        {"raw text without an end in its buffer", std::string(16, 'x'), 16, 16, PARSE_ABORT_FILE_UNREADABLE,
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The vector is larger than raw_size and filled with nulls, so a short text ends inside
        // its buffer. In the case of 16 x in 16 bytes the first null lies at index 16, one past
        // the size given, and the call must give up without relying on it.
        std::vector<char> raw((size_t)std::max(c.raw_size, c.buffer_size) + 1, '\0');
        memcpy(raw.data(), c.raw.data(), c.raw.size());
        // At least eight extra bytes of 'q' lie behind the stated size as a guard. The check at
        // the end of the loop looks at the first of them, at index buffer_size.
        std::vector<char> processed((size_t)std::max(c.buffer_size, 1) + 8, 'q');
        // One size is given for both buffers, which is why the raw vector above is made at least
        // as large as buffer_size.
        const int code = abort_code_of([&] { preprocess_file_text(processed.data(), raw.data(), c.buffer_size); });
        EXPECT_EQ(code, c.abort_code);
        if (!c.abort_code) {
            const char *end = strchr(processed.data(), PARSE_EOF_CHAR);
            ASSERT_NE(end, nullptr);
            EXPECT_EQ(std::string((const char *)processed.data(), end), c.prepared);
            EXPECT_EQ(end[1], '\0');
            // Nothing written past the buffer.
            EXPECT_EQ(processed[(size_t)c.buffer_size], 'q');
        }
    }

    // The parser's own buffers: a raw text filling the own raw buffer
    // prepares to nearly twice its size; the buffers grow and keep it whole.
    free_parse_text();
    read_file_text_from_string("$B: 2\n");
    const int before = parse_text_buffer_size();
    // The text below is built from before - 7 characters, so the size must be well above 7 for
    // that count to be positive.
    ASSERT_GT(before, 8);
    // Four characters of key, before - 7 sharp s and a newline make before - 2, and the null
    // copied along makes before - 1. The raw text thus just fits, while its prepared form takes 2
    // * before - 9 characters.
    const std::string fitting = "$A: " + std::string((size_t)before - 7, '\xdf') + "\n";
    memcpy(parse_raw_text, fitting.c_str(), fitting.size() + 1);
    preprocess_file_text();
    EXPECT_GT(parse_text_buffer_size(), before);
    // The buffer pointer is read again after the call, since growing may have moved the text to
    // another allocation.
    const char *end = strchr(parse_processed_text, PARSE_EOF_CHAR);
    ASSERT_NE(end, nullptr);
    // Every sharp s became "ss": nothing was dropped.
    EXPECT_EQ(std::string((const char *)parse_processed_text, end), "$A: " + std::string(2 * ((size_t)before - 7), 's') + "\n");
}

// Groups the tests of state that outlives a single token: position, error context, counts, line
// numbers and the saved outer parse.
class ParseStateTest : public parsetest::ParseTest {};

TEST_F(ParseStateTest, ResetParseStartsANewParse)
{
    start_parse("a\n");
    parse_set_error_context("Ship Alpha");
    // Without this setting the report of level 1 would end the test program. Level 1 counts as an
    // error and level 0 as a warning, each in its own counter.
    Cmdline_noparseerrors = 1;
    parse_error_report(1, "x");
    parse_error_report(0, "y");
    EXPECT_EQ(parse_error_count, 1);
    EXPECT_EQ(parse_warning_count, 1);
    reset_parse();
    EXPECT_EQ(parse_error_count, 0);
    EXPECT_EQ(parse_warning_count, 0);
    EXPECT_STREQ(parse_error_context, "");
    EXPECT_STREQ(parse_current_filename, "internal default file");
    EXPECT_EQ(parse_ptr, parse_processed_text);
}

TEST_F(ParseStateTest, ContextIsCutTo63Characters)
{
    // 100 characters are given and the first 63 kept; the excess is dropped without an abort.
    parse_set_error_context(std::string(100, 'c').c_str());
    EXPECT_EQ(strlen(parse_error_context), 63u);
}

TEST_F(ParseStateTest, PauseSavesAndUnpauseRestoresTheOuterParse)
{
    start_parse("$A: 1\n$B: 2\n");
    required_string("$A:");
    parse_set_error_context("outer");
    Cmdline_noparseerrors = 1;
    parse_error_report(0, "outer warning");
    char *outer_position = parse_ptr;

    // Pausing has to come before the inner read and reset. reset_parse replaces the position, the
    // context and the counts, and these are what unpause_parse has to bring back.
    pause_parse();
    char processed[128];
    char raw[128];
    read_file_text_from_string("$Frames: 7\n", processed, raw, sizeof(processed));
    // Points the parser at the caller's buffer and starts the counts at zero, which is why the
    // outer warning is not seen while the inner text is read.
    reset_parse(processed);
    int frames = 0;
    required_string("$Frames:");
    stuff_int(&frames);
    EXPECT_EQ(frames, 7);
    EXPECT_EQ(parse_warning_count, 0);
    unpause_parse();

    EXPECT_EQ(parse_ptr, outer_position);
    EXPECT_EQ(parse_warning_count, 1);
    EXPECT_STREQ(parse_error_context, "outer");
    required_string("$B:");
    // The line number is counted within the outer text again, so the start used for counting is
    // restored together with the position.
    EXPECT_EQ(get_line_num(), 2);

    // A second unpause does nothing.
    char *now = parse_ptr;
    unpause_parse();
    EXPECT_EQ(parse_ptr, now);
}

TEST_F(ParseStateTest, ReadingIntoOwnBuffersWhilePausedIsFatal)
{
    // Runs in a child process because the call ends the program. Without caller buffers the read
    // would overwrite the text that the paused parse still has to return to.
    auto r = run_in_child([] {
        start_parse("a\n");
        pause_parse();
        read_file_text_from_string("b\n");
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("ERROR: Neither \"processed_text\" nor \"raw_text\" may be NULL when parsing is paused!!"),
              std::string::npos)
        << r.err;
}

TEST_F(ParseStateTest, LineNumbersCountNewlinesUpToThePosition)
{
    start_parse("a\nb\n\nc\n");
    EXPECT_EQ(get_line_num(), 1);
    skip_to_start_of_string("c");
    // Three newlines lie before "c", one of them from the empty line, so the count that starts at
    // 1 reaches 4.
    EXPECT_EQ(get_line_num(), 4);

    // A text given to reset_parse directly counts from its own start.
    char text[] = "x\ny\n\x80";
    reset_parse(text);
    EXPECT_EQ(get_line_num(), 1);
    ignore_white_space();
    // Together with the two calls around it this passes the rest of the first line and its
    // newline, so exactly one newline lies before the new position.
    advance_to_eoln(nullptr);
    ignore_white_space();
    EXPECT_EQ(get_line_num(), 2);
}

TEST_F(ParseStateTest, ErrorReportIsFatalWithFileAndLine)
{
    auto r = run_in_child([] {
        start_parse("#Ships\n\n$Name: Alpha\n\n\n\n$Nme: Beta\n");
        required_string("#Ships");
        required_string("$Name:");
        skip_to_start_of_string("$Nme:");
        parse_error_report(1, "bad key %s", "$Nme:");
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Error: internal default file(line 7:\nError: bad key $Nme:"), std::string::npos) << r.err;
}

TEST_F(ParseStateTest, NoParseErrorsCountsErrorsAndGoesOn)
{
    Cmdline_noparseerrors = 1;
    start_parse("x\ny\n");
    skip_to_start_of_string("y");
    parse_error_report(1, "first");
    parse_error_report(1, "second");
    EXPECT_EQ(parse_error_count, 2);
    // The counter adds up, but the last report holds just the newest message. Code that needs an
    // earlier one must read it before the next report.
    EXPECT_STREQ(parse_last_report(), "internal default file(line 2:\nError: second");
    parse_error_report(0, "careful");
    EXPECT_EQ(parse_warning_count, 1);
    EXPECT_STREQ(parse_last_report(), "internal default file(line 2:\nWarning: careful");
}

TEST_F(ParseStateTest, WarningsNeverEndTheProgram)
{
    start_parse("x\n");
    // Cmdline_noparseerrors is not set here: a report of level 0 counts and returns without its
    // help.
    parse_error_report(0, "just a warning");
    EXPECT_EQ(parse_warning_count, 1);
    EXPECT_EQ(parse_error_count, 0);
}

TEST_F(ParseStateTest, FreedBuffersAreAllocatedAgainByTheNextRead)
{
    start_parse("a\n");
    free_parse_text();
    // A size of 0 and a null pointer mark the freed state. The next read must allocate from there,
    // so freeing in the middle of a program run is allowed.
    EXPECT_EQ(parse_text_buffer_size(), 0);
    EXPECT_EQ(parse_processed_text, nullptr);
    start_parse("b\n");
    EXPECT_EQ(processed_text(), "b\n");
}

TEST_F(ParseStateTest, NoTextIsRecognisedAsScrambled)
{
    table_unscramble_init();
    const char data[] = "\x01\x02\x03\x04#Ships";
    // The length leaves out the null that closes the literal. Even a text that begins with four
    // control bytes is reported as not scrambled.
    EXPECT_EQ(table_text_is_scrambled(data, (int)sizeof(data) - 1), 0);
}

}  // namespace
