// Text and name utilities.
#include "parse/textutil.h"
#include "parse/textutil_internal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every character is 10 pixels wide; a newline starts a new line.
void fixed_width_measure(int *w, int *h, const char *text, int len)
{
    int width = 0;
    int line = 0;
    for (int i = 0; i < len && text[i]; i++) {
        if (text[i] == '\n') {
            line = 0;
            continue;
        }
        line += 10;
        if (line > width) {
            width = line;
        }
    }
    if (w) {
        *w = width;
    }
    if (h) {
        *h = 16;
    }
}

class TextUtilTest : public ::testing::Test {
protected:
    void SetUp() override { split_text_set_measure(fixed_width_measure); }
    void TearDown() override { split_text_set_measure(nullptr); }
};

TEST_F(TextUtilTest, WhiteSpaceAndTrimming)
{
    EXPECT_EQ(is_white_space(' '), 1);
    EXPECT_EQ(is_white_space('\t'), 1);
    EXPECT_EQ(is_white_space('\n'), 1);
    EXPECT_EQ(is_white_space('\r'), 0);
    EXPECT_EQ(is_white_space('x'), 0);

    char text[] = " \t a b \n\t ";
    drop_trailing_white_space(text);
    EXPECT_STREQ(text, " \t a b");
    drop_leading_white_space(text);
    EXPECT_STREQ(text, "a b");
    char both[] = "\n x \n";
    drop_white_space(both);
    EXPECT_STREQ(both, "x");
    char blank[] = " \n\t";
    drop_white_space(blank);
    EXPECT_STREQ(blank, "");

    char lines[] = "a\nb\nc";
    newlines_to_spaces(lines);
    EXPECT_STREQ(lines, "a b c");

    char first[] = "xyz";
    drop_first_char(first);
    EXPECT_STREQ(first, "yz");
    char empty[] = "";
    drop_first_char(empty);
    EXPECT_STREQ(empty, "");
}

TEST_F(TextUtilTest, FindSubstringIgnoresCase)
{
    char text[] = "The QUICK fox";
    EXPECT_EQ(find_substring_nocase(text, "quick"), text + 4);
    EXPECT_EQ(find_substring_nocase(text, "slow"), nullptr);
    EXPECT_EQ(find_substring_nocase(text, ""), nullptr);
    EXPECT_EQ(find_substring_nocase(static_cast<const char *>(nullptr), "x"), nullptr);
    EXPECT_EQ(find_substring_nocase(text, nullptr), nullptr);
}

TEST_F(TextUtilTest, ReplaceOnce)
{
    char text[32] = "one two one";
    EXPECT_EQ(replace_substring_once(text, "ONE", "1", 31, 0), 0);
    EXPECT_STREQ(text, "1 two one");
    EXPECT_EQ(replace_substring_once(text, "two", "2", 31, 0), 2);
    EXPECT_STREQ(text, "1 2 one");
    EXPECT_EQ(replace_substring_once(text, "zero", "0", 31, 0), REPLACE_NOT_FOUND);

    // Beyond the position limit nothing is replaced.
    EXPECT_EQ(replace_substring_once(text, "one", "1", 31, 3), REPLACE_NOT_FOUND);
    EXPECT_STREQ(text, "1 2 one");

    // Too long for the size: unchanged.
    char small[12] = "ab";
    EXPECT_EQ(replace_substring_once(small, "b", "0123456789", 10, 0), REPLACE_TOO_LONG);
    EXPECT_STREQ(small, "ab");
    EXPECT_EQ(replace_substring_once(small, "b", "012345678", 10, 0), 1);
    EXPECT_STREQ(small, "a012345678");
}

// An occurrence at the very start no longer ends the replacement early.
TEST_F(TextUtilTest, ReplaceAllKeepsGoingAfterTheStart)
{
    char text[64] = "$q said $q and $Q";
    EXPECT_EQ(replace_substring_all(text, "$q", "\"", 63, 0), 3);
    EXPECT_STREQ(text, "\" said \" and \"");

    // Replacement text holding the old text is not replaced again.
    char grow[64] = "a-a";
    EXPECT_EQ(replace_substring_all(grow, "a", "aa", 63, 0), 2);
    EXPECT_STREQ(grow, "aa-aa");

    // The ones that fit are made; then the size stops it.
    char tight[16] = "x x x";
    EXPECT_EQ(replace_substring_all(tight, "x", "long", 12, 0), REPLACE_TOO_LONG);
    EXPECT_STREQ(tight, "long long x");

    // The limit follows the text as it changes.
    char limited[64] = "ab ab ab";
    EXPECT_EQ(replace_substring_all(limited, "ab", "abcd", 63, 3), 2);
    EXPECT_STREQ(limited, "abcd abcd ab");
}

TEST_F(TextUtilTest, NameComparisonIgnoresOnePlural)
{
    EXPECT_EQ(name_cmp_ignore_plural("Fighter", "FIGHTERS"), 0);
    EXPECT_EQ(name_cmp_ignore_plural("Bombers", "bomber"), 0);
    EXPECT_NE(name_cmp_ignore_plural("Fighter", "Fighters2"), 0);
    EXPECT_EQ(name_cmp_ignore_plural("Longer", "Long"), 1);
    EXPECT_EQ(name_cmp_ignore_plural("Long", "Longer"), -1);
    EXPECT_NE(name_cmp_ignore_plural("Alpha", "Alphb"), 0);
    EXPECT_EQ(name_cmp_ignore_plural("", ""), 0);
    EXPECT_NE(name_cmp_ignore_plural("", "s"), 0);
}

TEST_F(TextUtilTest, NameSuffixes)
{
    struct suffix_case {
        const char *name;
        const char *stripped;
        int result;
    };
    const std::vector<suffix_case> cases = {
        {"Raven (test build)", "Raven", 1},
        {"Raven#variant", "Raven", 1},
        {"Raven  #2", "Raven", 1},
        {"(note) only", "", 1},
        {"Raven (unclosed", "Raven (unclosed", 0},
        {"Raven (unclosed #3", "Raven (unclosed", 1},
        {"Plain", "Plain", 0},
    };
    for (const auto &c : cases) {
        char buf[64];
        strcpy(buf, c.name);
        EXPECT_EQ(strip_name_suffix(buf), c.result) << c.name;
        EXPECT_STREQ(buf, c.stripped) << c.name;
    }
}

TEST_F(TextUtilTest, SplitOnceAtWidth)
{
    char fits[] = "short";
    EXPECT_EQ(split_text_once_at_width(fits, 100), nullptr);

    char text[] = "one two three";
    char *rest = split_text_once_at_width(text, 75);
    EXPECT_STREQ(text, "one two");
    EXPECT_STREQ(rest, "three");

    // A newline within the width ends the first part.
    char lines[] = "ab\ncdefghijkl";
    rest = split_text_once_at_width(lines, 50);
    EXPECT_STREQ(lines, "ab");
    EXPECT_STREQ(rest, "cdefghijkl");

    // No break to cut at: the text comes back whole.
    char word[] = "abcdefghij";
    EXPECT_EQ(split_text_once_at_width(word, 50), word);
    EXPECT_STREQ(word, "abcdefghij");

    // Only white space after the cut.
    char trailing[] = "abc    ";
    EXPECT_EQ(split_text_once_at_width(trailing, 40), nullptr);
    EXPECT_STREQ(trailing, "abc");
}

std::vector<std::string> wrap(const char *text, int width, int max_lines, char skip = 0)
{
    int lengths[16];
    const char *starts[16];
    const int n = split_text_into_lines(text, width, lengths, starts, max_lines, skip);
    std::vector<std::string> lines;
    for (int i = 0; i < n; i++) {
        lines.emplace_back(starts[i], (size_t)lengths[i]);
    }
    return lines;
}

TEST_F(TextUtilTest, SplitIntoLines)
{
    using lines = std::vector<std::string>;
    EXPECT_EQ(wrap("  the quick brown fox", 100, 16), (lines{"the quick", "brown fox"}));
    EXPECT_EQ(wrap("first\nsecond", 200, 16), (lines{"first", "second"}));
    EXPECT_EQ(wrap("a\n\nb", 200, 16), (lines{"a", "", "b"}));
    EXPECT_EQ(wrap("one two three four", 80, 1), (lines{"one two"}));
    EXPECT_EQ(wrap("   ", 80, 4), lines{});
    EXPECT_EQ(wrap("text", 80, 0), lines{});
    // A word wider than the whole width is broken inside the word.
    EXPECT_EQ(wrap("abcdefghijkl", 50, 16), (lines{"abcd", "efgh", "ijkl"}));
    // Characters from the skip character to the next white space are not
    // measured.
    EXPECT_EQ(wrap("$rRED alert", 60, 16, '$'), (lines{"$rRED alert"}));
    EXPECT_EQ(wrap("$rRED alert", 60, 16), (lines{"$rRED", "alert"}));
}

TEST_F(TextUtilTest, SplitIntoLinesWithoutReachingTheWidth)
{
    // A line longer than the measuring buffer is ended, not overrun.
    const std::string long_line(2000, 'x');
    int lengths[16];
    const char *starts[16];
    const int n = split_text_into_lines(long_line.c_str(), 1 << 30, lengths, starts, 16, 0);
    ASSERT_GE(n, 4);
    int total = 0;
    for (int i = 0; i < n; i++) {
        EXPECT_LE(lengths[i], 511);
        total += lengths[i];
    }
    EXPECT_EQ(total, 2000);
}

TEST_F(TextUtilTest, FontMeasureIsTheDefault)
{
    split_text_set_measure(nullptr);
    // Without a current font every text measures 16 pixels.
    char text[] = "a b";
    EXPECT_EQ(split_text_once_at_width(text, 16), nullptr);
}

}  // namespace
