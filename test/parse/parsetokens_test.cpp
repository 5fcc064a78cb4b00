// Token operations of the table parser.
#include "parse/parse_test_util.h"
#include "sexp/sexp.h"
#include "support/test_util.h"
#include "parse/parselo_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using parsetest::abort_code_of;
using parsetest::rest_of_line;
using parsetest::start_parse;
using testutil::run_in_child;

namespace {

// Groups the tests of operations that read from the current position. Besides the value read, they
// check where the position ends up, since the next operation starts there.
class TokenTest : public parsetest::ParseTest {};

// Runs body in a child process and returns what it wrote to stderr, checking
// that the program ended with status 1.
template <typename F>
std::string fatal_output(F body)
{
    // A fatal report ends the whole process, so it must happen in a child. The status check does
    // not stop the test, so the caller still gets the error output to search even when the status
    // was wrong.
    auto r = run_in_child(body);
    EXPECT_EQ(r.exit_status, 1);
    return r.err;
}

// ---------------------------------------------------------------------------
// A table of small texts read token by token.

// One step: an operation name, its argument and the value it should give
// ("" for the operations that give none). After the step the rest of the
// current line must equal rest.
struct token_step {
    // Selects a branch in run_step. The argument next to it is null where the operation takes
    // none, and "bool" uses it as a mere switch.
    const char *op;
    const char *arg;
    std::string value;
    std::string rest;
};

// The steps of a case run on one text in order, each starting where the one before stopped, so
// they cannot be rearranged or tried alone.
struct token_case {
    const char *name;
    std::string text;
    std::vector<token_step> steps;
};

// Runs one operation and gives its outcome as text, so that numbers, results and strings can share
// one column in the table.
std::string run_step(const token_step &step)
{
    // Copied into a std::string so that the comparisons below look at the characters and not at
    // pointers.
    const std::string op = step.op;
    char buf[256];
    if (op == "required") {
        return std::to_string(required_string(step.arg));
    }
    if (op == "optional") {
        return std::to_string(optional_string(step.arg));
    }
    if (op == "check") {
        return std::to_string(check_for_string(step.arg));
    }
    if (op == "name") {
        // The argument lists extra characters that end the name besides the newline. With "," the
        // text "ship01.tof, 3" gives "ship01.tof" and leaves the comma unread.
        stuff_string(buf, STUFF_NAME, sizeof(buf), step.arg);
        return buf;
    }
    if (op == "raw") {
        stuff_string(buf, STUFF_RAW, sizeof(buf));
        return buf;
    }
    if (op == "notes") {
        stuff_string(buf, STUFF_NOTES, sizeof(buf));
        return buf;
    }
    if (op == "briefing") {
        stuff_string(buf, STUFF_BRIEFING_TEXT, sizeof(buf));
        return buf;
    }
    if (op == "multi") {
        stuff_string(buf, STUFF_MULTI_TEXT, sizeof(buf));
        return buf;
    }
    if (op == "line") {
        stuff_string_line(buf, sizeof(buf));
        return buf;
    }
    if (op == "until") {
        stuff_string_until(buf, step.arg, 0);
        return buf;
    }
    if (op == "int") {
        // A start value that no case expects from a number. If a read leaves its variable
        // untouched, the -99 shows up in the comparison.
        int v = -99;
        stuff_int(&v);
        return std::to_string(v);
    }
    if (op == "ubyte") {
        ubyte v = 0;
        stuff_ubyte(&v);
        return std::to_string(v);
    }
    if (op == "float") {
        float v = -99.0f;
        stuff_float(&v);
        // %g drops trailing zeros, so the table can say "150" or "0.25" without the digits of a
        // fixed format.
        snprintf(buf, sizeof(buf), "%g", v);
        return buf;
    }
    if (op == "float?") {
        float v = -99.0f;
        // The result and the value are joined as "result:value", because an optional read has to
        // be judged by both: when no number is found the value must stay at -99.
        const int r = stuff_float_optional(&v);
        snprintf(buf, sizeof(buf), "%d:%g", r, v);
        return buf;
    }
    if (op == "bool") {
        ubyte v = 9;
        // A non-null argument asks for the rest of the line to be consumed along with the word, as
        // in "YES extra words".
        stuff_boolean(&v, step.arg != nullptr);
        return std::to_string(v);
    }
    if (op == "skip") {
        return std::to_string(skip_to_string(step.arg));
    }
    if (op == "skip_start") {
        return std::to_string(skip_to_start_of_string(step.arg));
    }
    // A misspelled operation name in the table fails the test instead of passing as a step that
    // gives an empty string.
    ADD_FAILURE() << "unknown step " << op;
    return "";
}

TEST_F(TokenTest, TableOfTextsReadsTokensValuesAndPositions)
{
    // In "2.5 , x" the optional float gives 2 for a number and stops before the blank. It then
    // gives 1 for a comma alone, which it consumes, and 0 at "x", where just the blank is passed.
    // In "1.5e2 x" the exponent counts for the value, 150, but the position stops in front of
    // "e2". The byte case keeps 300 - 256 = 44.
    const std::vector<token_case> cases = {
        {"key and name", "$Name: Alpha One  \n$Next:\n",
         {{"required", "$Name:", "1", " Alpha One  "}, {"name", nullptr, "Alpha One", ""}, {"check", "$Next:", "1", "$Next:"}}},
        {"value on the next line reads as empty", "$Name:\nAlpha\n",
         {{"required", "$Name:", "1", ""}, {"name", nullptr, "", ""}}},
        {"tokens match as prefixes without regard to case", "+Subsystem: engine\n",
         {{"optional", "+SUB", "1", "system: engine"}, {"optional", "$Name:", "0", "system: engine"}}},
        {"extra terminators end a name", "$Model: ship01.tof, 3\n",
         {{"required", "$Model:", "1", " ship01.tof, 3"}, {"name", ",", "ship01.tof", ", 3"}}},
        {"raw strings are not localised", "XSTR(\"Alpha\", 12)\n", {{"raw", nullptr, "XSTR(\"Alpha\", 12)", ""}}},
        {"tagged name is localised", "$Name: XSTR(\"Alpha\", 12)\n",
         {{"required", "$Name:", "1", " XSTR(\"Alpha\", 12)"}, {"name", nullptr, "Alpha", ""}}},
        {"commas separate numbers", "1, 2, 3\n",
         {{"int", nullptr, "1", " 2, 3"}, {"int", nullptr, "2", " 3"}, {"int", nullptr, "3", ""}}},
        {"blanks separate numbers", "1 2 3\n",
         {{"int", nullptr, "1", " 2 3"}, {"int", nullptr, "2", " 3"}, {"int", nullptr, "3", ""}}},
        {"signed numbers", "-5 +7\n", {{"int", nullptr, "-5", " +7"}, {"int", nullptr, "7", ""}}},
        {"byte keeps the low 8 bits", "300\n", {{"ubyte", nullptr, "44", ""}}},
        {"exponent is left unread", "1.5e2 x\n", {{"float", nullptr, "150", "e2 x"}}},
        {"float with a leading point", ".25,\n", {{"float", nullptr, "0.25", ""}}},
        {"optional float", "2.5 , x\n",
         {{"float?", nullptr, "2:2.5", " , x"}, {"float?", nullptr, "1:-99", " x"}, {"float?", nullptr, "0:-99", "x"}}},
        {"line string moves past the newline", "rest of line  \nnext\n", {{"line", nullptr, "rest of line", "next"}}},
        {"text until an end string", "  Hello there $End\n", {{"until", "$End", "Hello there", "$End"}}},
        {"notes up to their end key", "$Notes:\n  some\n  notes\n$End Notes:\n$After:\n",
         {{"required", "$Notes:", "1", ""}, {"notes", nullptr, "some\n  notes\n", ""}, {"check", "$After:", "1", "$After:"}}},
        {"briefing text", "Go.\n$End Briefing Text:\n", {{"briefing", nullptr, "Go.\n", ""}}},
        {"multi text drops trailing white space", "Hi all  \n\n$end_multi_text\n", {{"multi", nullptr, "Hi all", ""}}},
        {"booleans to the end of the line", "YES extra words\nNo\n",
         {{"bool", "eoln", "1", ""}, {"bool", nullptr, "0", ""}}},
        {"skip to a token on a later line", "a\nb\n$Here: 1\n",
         {{"skip", "$Here:", "1", " 1"}}},
        {"skip stops in front", "a\n  $Here: 1\n", {{"skip_start", "$Here:", "1", "$Here: 1"}}},
        {"skip reaches the end", "a\nb\n", {{"skip", "$Gone:", "0", ""}}},
    };
    for (const auto &c : cases) {
        // Each case begins a new parse, so the error count checked after its steps belongs to this
        // case alone.
        start_parse(c.text);
        for (size_t i = 0; i < c.steps.size(); i++) {
            const token_step &step = c.steps[i];
            EXPECT_EQ(run_step(step), step.value) << c.name << ", step " << i;
            // Must come after run_step, because the step is what moves the position. A right value
            // with a wrong position would otherwise surface as a confusing failure in the next
            // step.
            EXPECT_EQ(rest_of_line(), step.rest) << c.name << ", step " << i;
        }
        EXPECT_EQ(parse_error_count, 0) << c.name;
    }
}

TEST_F(TokenTest, BooleanWords)
{
    // A word that begins with a nonzero number counts as true, as "17abc" does, and an unknown
    // word such as "maybe" counts as false. The two-word phrase needs its quotes: bare, it reads
    // as false.
    const std::vector<std::pair<const char *, int>> cases = {
        {"yes", 1},    {"TRUE", 1},   {"Ja", 1},       {"oui", 1},         {"SI", 1},         {"\"ita vero\"", 1},
        {"hija'", 1},  {"HISLAH", 1}, {"2", 1},        {"17abc", 1},       {"no", 0},         {"False", 0},
        {"NEIN", 0},   {"non", 0},    {"Minime", 0},   {"ghobe'", 0},      {"0", 0},          {"maybe", 0},
        {"ita vero", 0},
    };
    for (const auto &c : cases) {
        start_parse(std::string(c.first) + "\n");
        // Starts at 9, which is neither result, so a call that stored nothing would be noticed.
        ubyte v = 9;
        stuff_boolean(&v, false);
        EXPECT_EQ(v, c.second) << c.first;
    }

    start_parse("no\n");
    // Just the named bit changes. "no" clears 0x2 from 0x7 and leaves 0x5, then "yes" adds 0x10
    // and gives 0x15.
    int flags = 0x7;
    stuff_boolean_flag(&flags, 0x2);
    EXPECT_EQ(flags, 0x5);
    start_parse("yes\n");
    stuff_boolean_flag(&flags, 0x10);
    EXPECT_EQ(flags, 0x15);
    int b = 5;
    start_parse("false\n");
    stuff_boolean_int(&b);
    EXPECT_EQ(b, 0);
}

// ---------------------------------------------------------------------------
// Required tokens and their retries.

TEST_F(TokenTest, MissingRequiredTokenIsFatal)
{
    const std::string err = fatal_output([] {
        start_parse("$Name: Alpha\n$Clas: Fighter\n");
        required_string("$Name:");
        parse_set_error_context("in ship Alpha");
        char name[32];
        stuff_string(name, STUFF_NAME, sizeof(name));
        required_string("$Class:");
    });
    EXPECT_NE(err.find("internal default file(line 2:\nError: Missing required token: [$Class:]. Found [$Clas: "
                       "Fighter] in ship Alpha instead.\n"),
              std::string::npos)
        << err;
}

TEST_F(TokenTest, RequiredTokenRetriesOnTheNextLinesUnderNoParseErrors)
{
    Cmdline_noparseerrors = 1;
    start_parse("junk\nmore junk\n$Key: 1\n");
    // Each line that does not match costs one error and is passed: "junk" and "more junk" make
    // two, and the third line matches.
    EXPECT_EQ(required_string("$Key:"), 1);
    EXPECT_EQ(parse_error_count, 2);
    EXPECT_EQ(rest_of_line(), " 1");

    start_parse("1\n2\n3\n4\n5\n$Key: late\n");
    // Five lines are tried and no more, so the token on the sixth line is never reached. The error
    // setting keeps the single misses from ending the program, but not the final abort.
    EXPECT_EQ(abort_code_of([] { required_string("$Key:"); }), PARSE_ABORT_REQUIRED_STRING);
    EXPECT_EQ(parse_error_count, 5);
    EXPECT_STREQ(parse_last_report(), "Error: Unable to find required token [$Key:] \n");
}

TEST_F(TokenTest, RequiredEitherAndThree)
{
    start_parse("  $B: 1\n");
    // The result is the index of the token that matched, here 1 for the second. The token itself
    // stays unread and just the blanks before it are passed, so the caller can choose a branch and
    // then read the token again.
    EXPECT_EQ(required_string_either("$A:", "$B:"), 1);
    EXPECT_EQ(rest_of_line(), "$B: 1");
    // Works on the same position, which shows that the call before consumed nothing. "$b" matches
    // "$B:" because the case is ignored and a prefix is enough.
    EXPECT_EQ(required_string_3("$X:", "$Y:", "$b"), 2);
    EXPECT_EQ(rest_of_line(), "$B: 1");

    Cmdline_noparseerrors = 1;
    start_parse("a\nb\nc\nd\ne\n$A:\n");
    EXPECT_EQ(abort_code_of([] { required_string_either("$A:", "$B:"); }), PARSE_ABORT_REQUIRED_EITHER);
    EXPECT_EQ(parse_error_count, 5);
    EXPECT_STREQ(parse_last_report(), "Error: Unable to find either required token [$A:] or [$B:]\n");

    start_parse("a\nb\nc\nd\ne\n$A:\n");
    // With three tokens the same five failures give -1 and no abort, so a caller of this form has
    // to check the result itself.
    EXPECT_EQ(required_string_3("$A:", "$B:", "$C:"), -1);
    EXPECT_EQ(parse_error_count, 5);
    // The last report is the one for the fifth line, "e". No closing summary follows it, unlike in
    // the form with two tokens.
    EXPECT_STREQ(parse_last_report(),
                 "internal default file(line 5:\nError: Required token = [$A:], [$B:] or [$C:], found [e].\n");
}

TEST_F(TokenTest, RequiredEitherMessage)
{
    const std::string err = fatal_output([] {
        start_parse("$C: 1\n");
        required_string_either("$A:", "$B:");
    });
    EXPECT_NE(err.find("Error: Required token = [$A:] or [$B:], found [$C: 1] ."), std::string::npos) << err;
}

TEST_F(TokenTest, SkipFamilyStopsAtSectionsAndEndTokens)
{
    const char *text = "a\n#Section\n$End:\n$Token: 1\n";
    start_parse(text);
    // With an end token given, a line starting with "#" also stops the search. The result is 0 and
    // the position stays on that line, so the section can still be read.
    EXPECT_EQ(skip_to_string("$Token:", "$End:"), 0);
    EXPECT_EQ(rest_of_line(), "#Section");

    start_parse("a\n$Stop:\n$Token: 1\n");
    // Meeting the end token gives -1, which tells it apart from the 0 for a section line. The end
    // token itself is left unread.
    EXPECT_EQ(skip_to_string("$Token:", "$Stop:"), -1);
    EXPECT_EQ(rest_of_line(), "$Stop:");

    // Without an end token "#" lines are passed.
    start_parse(text);
    EXPECT_EQ(skip_to_string("$Token:"), 1);
    EXPECT_EQ(rest_of_line(), " 1");

    start_parse("a\n$Stop:\n$Token: 1\n");
    // This form gives 0 where skip_to_string gives -1 for the same text, so the two results cannot
    // be tested in the same way.
    EXPECT_EQ(skip_to_start_of_string("$Token:", "$Stop:"), 0);
    start_parse("x\n$Second: 2\n$First: 1\n");
    // The order in the text decides, not the order of the arguments: "$Second:" comes first in the
    // text and the search stops there.
    EXPECT_EQ(skip_to_start_of_string_either("$First:", "$Second:"), 1);
    EXPECT_EQ(rest_of_line(), "$Second: 2");
    start_parse("x\n#End\n$First: 1\n");
    // "$First:" stands right behind the end token and is still not found, because the search does
    // not look past the end token.
    EXPECT_EQ(skip_to_start_of_string_either("$First:", "$Second:", "#End"), 0);
}

// ---------------------------------------------------------------------------
// Numbers.

TEST_F(TokenTest, BadNumbersYieldZeroAndSkipTheirToken)
{
    const std::string err = fatal_output([] {
        start_parse("abc 5\n");
        int v;
        stuff_int(&v);
    });
    EXPECT_NE(err.find("Error: Expecting int, found [abc 5]."), std::string::npos) << err;

    Cmdline_noparseerrors = 1;
    start_parse("abc 5\n");
    int v = -1;
    // After the report the variable is set to 0 and the bad token is passed. Without that step the
    // next call would meet "abc" again and never get to the 5.
    stuff_int(&v);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(rest_of_line(), " 5");
    stuff_int(&v);
    EXPECT_EQ(v, 5);

    // A blank before a comma leaves the comma to the next number.
    start_parse("1 , 2\n");
    // The first read takes the 1 and stops before the blank. The second then meets the comma where
    // a number should be, which gives 0 and the one error counted below.
    stuff_int(&v);
    stuff_int(&v);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(parse_error_count, 1);

    start_parse("xyz\n");
    float f = 1.0f;
    stuff_float(&f);
    EXPECT_EQ(f, 0.0f);
    EXPECT_STREQ(parse_last_report(), "internal default file(line 1:\nError: Expecting float, found [xyz].\n");

    // At the end of the text the found text is empty.
    start_parse("");
    // The text holds nothing but its end marker. The message must show an empty pair of brackets
    // and not the marker.
    stuff_int(&v);
    EXPECT_STREQ(parse_last_report(), "internal default file(line 1:\nError: Expecting int, found [].\n");
}

TEST_F(TokenTest, HugeNumbersAreClamped)
{
    // The float stands last because an exponent is left unread, and a further number would have to
    // start at "e300". Both integers have 20 digits, far outside 32 bits, and 1e300 is beyond the
    // range of a float.
    start_parse("99999999999999999999 -99999999999999999999 1e300\n");
    int a = 0;
    int b = 0;
    float f = 0.0f;
    stuff_int(&a);
    stuff_int(&b);
    stuff_float(&f);
    EXPECT_EQ(a, INT32_MAX);
    EXPECT_EQ(b, INT32_MIN);
    // Checks just that the value is finite, so the test does not depend on which limit the
    // clamping uses.
    EXPECT_TRUE(std::isfinite(f));
}

TEST_F(TokenTest, VectorsAndMatrices)
{
    start_parse("( 1 2 3 ) 4, 5, 6 1 0 0 0 1 0 0 0 1\n");
    vec3d v;
    // The parentheses are consumed with the vector, so the next vector can follow directly. That
    // one has none and separates its numbers with commas.
    stuff_parenthesized_vec3d(&v);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.z, 3.0f);
    stuff_vec3d(&v);
    EXPECT_EQ(v.y, 5.0f);
    matrix m;
    // The nine numbers form an identity matrix, so each of the three vectors must have its 1 in
    // its own place: x of rvec, y of uvec and z of fvec.
    stuff_matrix(&m);
    EXPECT_EQ(m.rvec.x, 1.0f);
    EXPECT_EQ(m.uvec.y, 1.0f);
    EXPECT_EQ(m.fvec.z, 1.0f);
    EXPECT_EQ(m.fvec.x, 0.0f);

    int ints[3];
    start_parse("7 8 9\n");
    stuff_int_array(ints, 3);
    EXPECT_EQ(ints[2], 9);
}

TEST_F(TokenTest, ParenthesizedVectorErrors)
{
    const std::string err = fatal_output([] {
        start_parse("1 2 3\n");
        vec3d v;
        stuff_parenthesized_vec3d(&v);
    });
    EXPECT_NE(err.find("Error: Reading parenthesized vec3d.  Found [1].  Expecting '('."), std::string::npos) << err;

    Cmdline_noparseerrors = 1;
    vec3d v;
    start_parse("1 2 3\n");
    // Once errors are only counted, a vector without "(" still cannot be read, so the call aborts.
    // The code differs from the one for a missing ")".
    EXPECT_EQ(abort_code_of([&] { stuff_parenthesized_vec3d(&v); }), PARSE_ABORT_VECTOR_NO_OPEN);
    // Three numbers are read and then ")" is due, but a 4 is there. The report quotes that token
    // alone, without the ")" behind it.
    start_parse("(1 2 3 4)\n");
    EXPECT_EQ(abort_code_of([&] { stuff_parenthesized_vec3d(&v); }), PARSE_ABORT_VECTOR_NO_CLOSE);
    EXPECT_STREQ(parse_last_report(),
                 "internal default file(line 1:\nError: Reading parenthesized vec3d.  Found [4].  Expecting ')'.\n");
}

// ---------------------------------------------------------------------------
// Lists.

TEST_F(TokenTest, IntegerListsWithAndWithoutCommas)
{
    int values[8] = {};
    start_parse("( 1, 2, 3 )\n");
    EXPECT_EQ(stuff_int_list(values, 8, INTEGER_LIST_TYPE), 3);
    EXPECT_EQ(values[2], 3);
    start_parse("(1 2 3) next\n");
    // The closing parenthesis needs no blank before it and is consumed with the list, so what
    // remains starts at the blank behind it.
    EXPECT_EQ(stuff_int_list(values, 8, INTEGER_LIST_TYPE), 3);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(rest_of_line(), " next");
    // A number in quotes is converted as a number in this kind of list and not looked up as a
    // name.
    start_parse("( \"42\" 7 )\n");
    EXPECT_EQ(stuff_int_list(values, 8, INTEGER_LIST_TYPE), 2);
    EXPECT_EQ(values[0], 42);
    EXPECT_EQ(values[1], 7);
}

TEST_F(TokenTest, IntegerListLookups)
{
    int values[8] = {};
    // No ship class is known: an unknown class drops itself and the plain
    // numbers after it, up to the next quoted item.
    start_parse("( \"Nonesuch\" 4 5 \"Other\" 2 )\n");
    EXPECT_EQ(stuff_int_list(values, 8, SHIP_CLASS_LIST_TYPE), 0);
    EXPECT_EQ(rest_of_line(), "");

    start_parse("( 3 \"Gone\" 4 )\n");
    // The 3 comes before the unknown name and is kept, while the 4 behind it is dropped with that
    // name. Just values[0] holds a result.
    EXPECT_EQ(stuff_int_list(values, 8, WEAPON_POOL_LIST_TYPE), 1);
    EXPECT_EQ(values[0], 3);

    // An unknown weapon is stored as -1 with a warning.
    parse_set_error_context("in ship Alpha");
    start_parse("( \"Laser\" )\n");
    // reset_parse clears the context, so the one that matters is the one set after the text has
    // been started.
    parse_set_error_context("in ship Alpha");
    // In this kind of list an unknown name keeps its slot, so the count stays in step with the
    // items, and a caller has to expect -1 among the values.
    EXPECT_EQ(stuff_int_list(values, 8, WEAPON_LIST_TYPE), 1);
    EXPECT_EQ(values[0], -1);
    EXPECT_STREQ(parse_last_report(), "Unable to find WEAPON_LIST_TYPE string \"Laser\" in ship Alpha.\n");
}

TEST_F(TokenTest, IntegerListFatalCases)
{
    std::string err = fatal_output([] {
        // A ship name that is not found ends the program, while the lookups of classes and weapons
        // above just drop or mark the item.
        start_parse("( \"Alpha 1\" )\n");
        int values[4];
        stuff_int_list(values, 4, SHIP_NAME_LIST_TYPE);
    });
    EXPECT_NE(err.find("Unable to find string \"Alpha 1\" in stuff_int_list\n\nMany possible sources for this error."),
              std::string::npos)
        << err;

    err = fatal_output([] {
        start_parse("( \"x\" )\n");
        int values[4];
        // Uses a lookup type that the list reader does not handle. This is fatal as soon as a
        // quoted item has to be looked up.
        stuff_int_list(values, 4, 9);
    });
    EXPECT_NE(err.find("Unknown lookup_type in stuff_int_list"), std::string::npos) << err;

    err = fatal_output([] {
        start_parse("1 2\n");
        int values[4];
        stuff_int_list(values, 4, INTEGER_LIST_TYPE);
    });
    EXPECT_NE(err.find("Error: Reading integer list.  Found [1].  Expecting '('."), std::string::npos) << err;
}

TEST_F(TokenTest, ListsWithoutOpeningParenthesisAbort)
{
    // Needed so that the report does not end the program first. The abort that follows is what the
    // table checks.
    Cmdline_noparseerrors = 1;
    int ints[2];
    float floats[2];
    vec3d vecs[2];
    char names[2][NAME_LENGTH];
    ubyte bools[2];
    std::vector<std::string> strings;
    struct list_case {
        const char *name;
        // std::function gives the differing lambdas one common type for the table. They refer to
        // the arrays above, which therefore have to outlive the loop.
        std::function<void()> read;
        int code;
        const char *message;
    };
    // The two string readers abort with 100 and the others with 6. The vector reader uses the
    // wording of the integer list, so its message alone does not tell which reader failed.
    const std::vector<list_case> cases = {
        {"int", [&] { stuff_int_list(ints, 2, INTEGER_LIST_TYPE); }, 6, "Reading integer list.  Found [x]."},
        {"float", [&] { stuff_float_list(floats, 2); }, 6, "Reading float list.  Found [x]."},
        {"vector", [&] { stuff_vec3d_list(vecs, 2); }, 6, "Reading integer list.  Found [x]."},
        {"string", [&] { stuff_string_list(names, 2); }, 100, "Reading string list.  Found [x]."},
        {"vector of strings", [&] { stuff_string_vector(strings); }, 100, "Reading string list.  Found [x]."},
        {"bool", [&] { stuff_bool_list(bools, 2); }, 6, "Reading boolean list.  Found [x]."},
    };
    for (const auto &c : cases) {
        start_parse("x\n");
        EXPECT_EQ(abort_code_of(c.read), c.code) << c.name;
        EXPECT_NE(std::string(parse_last_report()).find(c.message), std::string::npos) << c.name << ": "
                                                                                      << parse_last_report();
    }
}

TEST_F(TokenTest, ListsLongerThanTheirArraysDropTheRest)
{
    int ints[3] = {0, 0, 0};
    // Six numbers for three slots: 4, 5 and 6 are read and dropped so that the position gets past
    // the closing parenthesis. Stopping at the third would leave "4 5 6 )" to be taken for the
    // next token.
    start_parse("( 1 2 3 4 5 6 ) after\n");
    EXPECT_EQ(stuff_int_list(ints, 3, INTEGER_LIST_TYPE), 3);
    EXPECT_EQ(ints[2], 3);
    EXPECT_EQ(rest_of_line(), " after");
    EXPECT_NE(std::string(parse_last_report()).find("Integer list has more than allowed arguments; max is 3."),
              std::string::npos);
    // Three numbers are dropped but there is one warning for the list, not one for each number.
    EXPECT_EQ(parse_warning_count, 1);

    float floats[2];
    start_parse("( 1.5 2.5 3.5 ) after\n");
    EXPECT_EQ(stuff_float_list(floats, 2), 2);
    EXPECT_EQ(floats[1], 2.5f);
    EXPECT_EQ(rest_of_line(), " after");

    vec3d vecs[1];
    // The dropped vector has parentheses of its own. They must be passed as a pair, or its ")"
    // would be taken for the end of the list.
    start_parse("( (1 2 3) (4 5 6) ) after\n");
    EXPECT_EQ(stuff_vec3d_list(vecs, 1), 1);
    EXPECT_EQ(vecs[0].z, 3.0f);
    EXPECT_EQ(rest_of_line(), " after");

    char names[2][NAME_LENGTH];
    start_parse("( \"a\" \"b\" \"c\" ) after\n");
    EXPECT_EQ(stuff_string_list(names, 2), 2);
    EXPECT_STREQ(names[1], "b");
    EXPECT_EQ(rest_of_line(), " after");

    ubyte bools[2];
    // A comma after a word belongs to the word's token: commas stand apart.
    start_parse("( yes , no yes yes ) after\n");
    EXPECT_EQ(stuff_bool_list(bools, 2), 2);
    EXPECT_EQ(bools[0], 1);
    EXPECT_EQ(bools[1], 0);
    EXPECT_EQ(rest_of_line(), " after");
    EXPECT_NE(std::string(parse_last_report())
                  .find("Boolean list has more than allowed arguments; max is 2. Arguments over max will be ignored."),
              std::string::npos)
        << parse_last_report();

    const flag_def_list pairs[] = {{"fast", 0x1}, {"slow", 0x2}};
    int flags = 0;
    start_parse("( \"FAST\" \"unknown\" \"slow\" ) after\n");
    // The unknown name uses up one of the two places although it sets no bit. "slow" is therefore
    // the third item and is dropped, which leaves the flags at 0x1.
    EXPECT_EQ(stuff_flag_list(&flags, pairs, 2), 2);
    EXPECT_EQ(flags, 0x1);
    EXPECT_EQ(rest_of_line(), " after");
}

TEST_F(TokenTest, StringListsAndVectors)
{
    char names[4][NAME_LENGTH];
    // A line break between two items counts as white space, so a list may run over several lines.
    start_parse("( \"one\" \"two words\"\n \"three\" )\n");
    EXPECT_EQ(stuff_string_list(names, 4), 3);
    EXPECT_STREQ(names[1], "two words");
    EXPECT_STREQ(names[2], "three");

    // An item without its opening quote loses its first character.
    start_parse("( xabc\" )\n");
    EXPECT_EQ(stuff_string_list(names, 4), 1);
    EXPECT_STREQ(names[0], "abc");
    EXPECT_STREQ(parse_last_report(), "internal default file(line 1:\nWarning: Missing quotation marks in string list.");

    // The vector starts with an old entry to show that reading replaces the contents and does not
    // append to them.
    std::vector<std::string> strings = {"old"};
    start_parse("( \"a\" \"b\" )\n");
    EXPECT_EQ(stuff_string_vector(strings), 2);
    EXPECT_EQ(strings, (std::vector<std::string>{"a", "b"}));

    // Two entries share the name "slow", and one item sets the bits of both. The bit already
    // present stays: 0x10, 0x2 and 0x8 make 0x1a, while the result counts the single item.
    const flag_def_list pairs[] = {{"fast", 0x1}, {"slow", 0x2}, {"slow", 0x8}};
    int flags = 0x10;
    start_parse("( \"Slow\" )\n");
    EXPECT_EQ(stuff_flag_list(&flags, pairs, 3), 1);
    EXPECT_EQ(flags, 0x1a);
}

// ---------------------------------------------------------------------------
// Strings, blocks and lookups.

TEST_F(TokenTest, StringKindsWithoutAReaderGiveEmptyStrings)
{
    // For these kinds stuff_string empties the buffer and leaves the text unread. The buffer
    // starts as "junk" so that the emptying can be seen, and a caller that loops on the position
    // would not advance.
    for (int kind : {0, 6, 8, 13}) {
        start_parse("text\n");
        char buf[16] = "junk";
        stuff_string(buf, kind, sizeof(buf));
        EXPECT_STREQ(buf, "") << kind;
        EXPECT_EQ(rest_of_line(), "text") << kind;
    }
}

TEST_F(TokenTest, DelimitedTextAborts)
{
    Cmdline_noparseerrors = 1;
    char buf[64];
    start_parse("notes without end\n");
    // The text reaches its end before the end key of the notes, so there is no place to cut and
    // the read aborts.
    EXPECT_EQ(abort_code_of([&] { stuff_string(buf, STUFF_NOTES, sizeof(buf)); }), PARSE_ABORT_END_STRING_MISSING);

    start_parse("0123456789 $End\n");
    // The text before the end string has 11 characters and the end string 4, which makes 15. A
    // size of 15 is refused and 16 is accepted, so the 11 characters and a null are not enough
    // room.
    EXPECT_EQ(abort_code_of([&] { copy_text_until(buf, parse_ptr, "$End", 15); }), PARSE_ABORT_TEXT_TOO_LONG);
    // Reads from parse_ptr again, which the aborted call left in place. The result counts the
    // copied characters without the end string, which is matched whatever its case.
    EXPECT_EQ(copy_text_until(buf, parse_ptr, "$end", 16), 11);
    EXPECT_STREQ(buf, "0123456789 ");
}

TEST_F(TokenTest, AllocatedStrings)
{
    start_parse("   padded value   \n\n");
    char *s = stuff_string_alloc(STUFF_NAME);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "padded value");

    char *held = s;
    start_parse("\n");
    // An empty value gives null and leaves the held pointer as it was, so a default survives a key
    // without a value.
    EXPECT_EQ(stuff_string_alloc_replace(&held, STUFF_NAME), nullptr);
    EXPECT_EQ(held, s);
    start_parse("new\n");
    EXPECT_STREQ(stuff_string_alloc_replace(&held, STUFF_NAME), "new");
    EXPECT_STREQ(held, "new");
    // Only the held string is released here. The one it replaced is left to
    // stuff_string_alloc_replace, so s is not used again after the replacement.
    mem_free(held);
}

TEST_F(TokenTest, BlocksNestAndAreReturnedWhole)
{
    start_parse("[ outer [inner] more ] after\n");
    // The inner pair is counted, so its "]" does not end the block. The white space behind the
    // opening mark is dropped, the blank before the closing mark is kept, and the caller releases
    // the result.
    char *block = alloc_block("[", "]");
    EXPECT_STREQ(block, "outer [inner] more ");
    EXPECT_EQ(rest_of_line(), " after");
    mem_free(block);

    // A block opening with a nested pair, and an empty block.
    start_parse("[[x]] [ ] tail\n");
    // With single brackets as marks the second "[" opens a nested pair, so the block holds "[x]".
    // The same two characters act as one mark when "[[" is passed, as further down.
    block = alloc_block("[", "]");
    EXPECT_STREQ(block, "[x]");
    mem_free(block);
    block = alloc_block("[", "]");
    // An empty block gives an empty string and not null, so its result has to be released like the
    // others.
    EXPECT_STREQ(block, "");
    EXPECT_EQ(rest_of_line(), " tail");
    mem_free(block);

    start_parse("[[\nscript\n]]\n");
    block = alloc_block("[[", "]]");
    EXPECT_STREQ(block, "script\n");
    mem_free(block);
}

TEST_F(TokenTest, UnclosedBlockIsFatal)
{
    const std::string err = fatal_output([] {
        start_parse("a\n$Hook: [\nnever closed\n");
        required_string("a");
        required_string("$Hook:");
        alloc_block("[", "]");
    });
    // The line named is the one with the opening mark. The search runs on to the end of the text,
    // and that position would not help to find the block that was left open.
    EXPECT_NE(err.find("Unclosed pair of \"[\" and \"]\" on line 2 in file"), std::string::npos) << err;
}

TEST_F(TokenTest, NameLookups)
{
    const char names[3][NAME_LENGTH] = {"Alpha", "Beta", "Gamma"};
    EXPECT_EQ(string_lookup("beta", names, 3, "ship", 0), 1);
    const char *const pointers[] = {"one", "two"};
    // The second form takes an array of pointers instead of fixed-length rows. Both ignore the
    // case and give the index.
    EXPECT_EQ(string_lookup("TWO", pointers, 2, "number", 0), 1);

    start_parse("x\n");
    // The last argument decides whether a miss is reported as a warning. The result is -1 either
    // way, and the report needs a started text for its line number.
    EXPECT_EQ(string_lookup("Delta", names, 3, "ship", 1), -1);
    EXPECT_STREQ(parse_last_report(), "internal default file(line 1:\nWarning: Unable to find [Delta] in ship list.\n");

    start_parse("gamma\n");
    EXPECT_EQ(stuff_string_index(STUFF_NAME, names, 3), 2);

    int index = -5;
    start_parse("$Species: Beta\n$Class: Nobody\n");
    stuff_name_lookup("$Species:", &index, STUFF_NAME, names, 3, "species");
    EXPECT_EQ(index, 1);
    const int warnings = parse_warning_count;
    stuff_name_lookup("$Class:", &index, STUFF_NAME, names, 3, "class");
    // A name that is not in the list overwrites the index with -1 and adds no warning, so the
    // caller is the one who has to notice it.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(parse_warning_count, warnings);

    index = 7;
    start_parse("$Other: x\n");
    find_and_stuff_optional("$Species:", &index, STUFF_NAME, names, 3, "species");
    // Without the key the index keeps its old value, 7. This is how an optional entry leaves a
    // default alone.
    EXPECT_EQ(index, 7);
    start_parse("$Species: gamma\n");
    find_and_stuff_optional("$Species:", &index, STUFF_NAME, names, 3, "species");
    EXPECT_EQ(index, 2);
}

TEST_F(TokenTest, FindAndStuffOrAddStopsAtItsMaximum)
{
    // One name and one free slot, with a maximum of 2. "Alpha" is found at 0, "Beta" goes into
    // slot 1 and raises the count to 2, "Gamma" finds no room and gives -1, and "beta" is found at
    // 1, so a full list is still searched.
    char names[2][NAME_LENGTH] = {"Alpha", ""};
    int count = 1;
    int index = -5;
    start_parse("$N: Alpha\n$N: Beta\n$N: Gamma\n$N: beta\n");
    find_and_stuff_or_add("$N:", &index, STUFF_NAME, names, &count, 2);
    EXPECT_EQ(index, 0);
    find_and_stuff_or_add("$N:", &index, STUFF_NAME, names, &count, 2);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(names[1], "Beta");
    find_and_stuff_or_add("$N:", &index, STUFF_NAME, names, &count, 2);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(count, 2);
    find_and_stuff_or_add("$N:", &index, STUFF_NAME, names, &count, 2);
    EXPECT_EQ(index, 1);
}

// ---------------------------------------------------------------------------
// Adversarial inputs: nothing may be written or read out of bounds.

TEST_F(TokenTest, LongTokensAreCutToTheirBuffers)
{
    // Prepared lines hold at most 4095 characters.
    const std::string long_value(4000, 'v');
    // Key, blank and value make 4007 characters, below the 4095 at which a prepared line would be
    // cut. The whole value therefore reaches stuff_string as one token.
    start_parse("$Name: " + long_value + "\n$Next: 1\n");
    required_string("$Name:");
    char name[NAME_LENGTH];
    stuff_string(name, STUFF_NAME, sizeof(name));
    EXPECT_EQ(std::string(name), std::string(31, 'v'));
    // The whole over-long value is consumed; the newline stays.
    EXPECT_EQ(rest_of_line(), "");
    EXPECT_EQ(required_string("$Next:"), 1);

    start_parse(std::string(4095, 'r') + "\n");
    char raw[16];
    stuff_string(raw, STUFF_RAW, sizeof(raw));
    // The buffer of 16 keeps 15 characters and the null. The line has the greatest length a
    // prepared line can have.
    EXPECT_EQ(std::string(raw), std::string(15, 'r'));
    EXPECT_GE(parse_warning_count, 1);

    start_parse("( \"" + std::string(200, 'q') + "\" \"ok\" ) after\n");
    char slots[2][NAME_LENGTH];
    // The first item is cut to 31 characters, but its remaining 169 are passed up to the closing
    // quote. Otherwise they would be read as the second item instead of "ok".
    EXPECT_EQ(stuff_string_list(slots, 2), 2);
    EXPECT_EQ(std::string(slots[0]), std::string(31, 'q'));
    EXPECT_STREQ(slots[1], "ok");
    EXPECT_EQ(rest_of_line(), " after");

    start_parse("( \"" + std::string(300, 'w') + "\" 5 )\n");
    int ints[2];
    // The long name still takes one slot and the 5 goes into the next, so cutting a name does not
    // shift the values behind it.
    EXPECT_EQ(stuff_int_list(ints, 2, WEAPON_LIST_TYPE), 2);
    EXPECT_EQ(ints[1], 5);

    start_parse(std::string(100, 'y') + "\n");
    ubyte b = 7;
    stuff_boolean(&b);
    EXPECT_EQ(b, 0);
}

TEST_F(TokenTest, UnclosedQuotesEndAtTheirLine)
{
    char buf[16];
    start_parse("\"never closed\nnext\n");
    // The result is the number of characters stored, 12. Without a closing quote the newline ends
    // the string and stays unread, so one missing quote does not swallow the lines that follow.
    EXPECT_EQ(sexp_read_quoted_string(buf, sizeof(buf)), 12);
    EXPECT_STREQ(buf, "never closed");
    EXPECT_EQ(*parse_ptr, '\n');
    EXPECT_NE(std::string(parse_last_report()).find("Missing closing quotation mark"), std::string::npos);

    start_parse("\"0123456789abcdefghij\" tail\n");
    // 15 of the 20 characters fit beside the null. The position still moves past the closing
    // quote, and the warning gives the full length and not the stored one.
    EXPECT_EQ(sexp_read_quoted_string(buf, sizeof(buf)), 15);
    EXPECT_STREQ(buf, "0123456789abcde");
    EXPECT_EQ(rest_of_line(), " tail");
    EXPECT_STREQ(parse_last_report(),
                 "internal default file(line 1:\nWarning: Token too long: [0123456789abcde].  Length = 20.  Max is "
                 "15.\n");

    // A string list whose last item is not closed still ends.
    char slots[4][NAME_LENGTH];
    start_parse("( \"a\" \"b\n");
    // The item "b" ends at its newline and the list then ends with the text. Neither the missing
    // quote nor the missing parenthesis keeps the loop going.
    EXPECT_EQ(stuff_string_list(slots, 4), 2);
    EXPECT_STREQ(slots[1], "b");
}

TEST_F(TokenTest, UnclosedListsStopAtTheEndOfTheText)
{
    Cmdline_noparseerrors = 1;
    int ints[4];
    start_parse("( 1 2");
    EXPECT_EQ(stuff_int_list(ints, 4, INTEGER_LIST_TYPE), 2);
    EXPECT_EQ(*parse_ptr, PARSE_EOF_CHAR);

    ubyte bools[4];
    start_parse("( yes ( no");
    // The second "(" is read as a word of its own, so the items are "yes", "(" and "no".
    EXPECT_EQ(stuff_bool_list(bools, 4), 3);
    EXPECT_EQ(*parse_ptr, PARSE_EOF_CHAR);

    float floats[4];
    start_parse("( 1 junk 2");
    // The word that is not a number takes a slot like a real value and costs an error. The loop
    // still advances over it and reaches the 2 and then the marker.
    EXPECT_EQ(stuff_float_list(floats, 4), 3);
    EXPECT_EQ(*parse_ptr, PARSE_EOF_CHAR);
}

TEST_F(TokenTest, OperationsStopAtTheEndMarker)
{
    Cmdline_noparseerrors = 1;
    // The prepared text is just the end marker. Every operation below must find nothing, leave
    // strings empty and not move past that marker.
    start_parse("");
    EXPECT_EQ(optional_string("$A:"), 0);
    EXPECT_EQ(skip_to_string("$A:"), 0);
    char buf[8];
    stuff_string(buf, STUFF_NAME, sizeof(buf));
    EXPECT_STREQ(buf, "");
    stuff_string_line(buf, sizeof(buf));
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(*parse_ptr, PARSE_EOF_CHAR);
    // The retries go from line to line, but here there is no next line. They must end in the abort
    // with the position still on the marker.
    EXPECT_EQ(abort_code_of([] { required_string("$A:"); }), PARSE_ABORT_REQUIRED_STRING);
    EXPECT_EQ(*parse_ptr, PARSE_EOF_CHAR);
}

}  // namespace
