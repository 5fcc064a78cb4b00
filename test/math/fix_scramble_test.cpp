// 16.16 fixed point and the one-way text scrambler. Exact values from
// test/data/math/reference.py (Python integers; the scrambler written out
// from its definition with signed bytes and a truncating remainder).

#include "math/fix.h"
#include "math/scramble.h"

#include <gtest/gtest.h>

#include <string>

// Checks fixed-point multiply and multiply-divide against exact integers, and the scrambler
// against known strings, its input limit, its output range and its shared result buffer. The table
// loops stream their inputs into the message, so a failing row names itself. The scrambler returns
// a pointer to storage that the next call overwrites, so a test that needs an earlier result
// copies it into a std::string first.
TEST(FixMul, ProductIsShiftedAndWrapped)
{
    // 98304 is 1.5 in 16.16, so the sixth row is 1.5 * -1.5 = -2.25, stored as -147456. The full
    // product must be formed in more than 32 bits before the shift.
    struct {
        fix a, b, expected;
    } cases[] = {
        {65536, 65536, 65536},
        {-65536, 32768, -32768},
        {196608, 131072, 393216},
        {-1, 1, -1},  // the shift rounds toward minus infinity
        {1, 1, 0},
        {98304, -98304, -147456},
        {2147483647, 2147483647, -65536},  // wraps to 32 bits
        {(fix)-2147483647 - 1, 2147483647, 32768},
        {12345678, -87654, -16512269},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fix_mul(c.a, c.b), c.expected) << c.a << " * " << c.b;
    }
}

TEST(FixMul, MulDivTruncatesTowardZero)
{
    // A zero divisor yields 0. The quotient drops its fraction, so -21 / 2 is -10, where a shift
    // would give -11. In the last row -30000000000 / 7 is -4285714285, which wraps to 9253011 when
    // 2^32 is added.
    struct {
        fix a, b, d, expected;
    } cases[] = {
        {65536, 65536, 65536, 65536},
        {5, 7, 0, 0},
        {-7, 3, 2, -10},
        {7, -3, 2, -10},
        {1073741824, 4, 2, (fix)-2147483647 - 1},  // 2^31 wraps
        {-100000, 300000, 7, 9253011},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fix_mul_div(c.a, c.b, c.d), c.expected) << c.a << " * " << c.b << " / " << c.d;
    }
}

TEST(StringScramble, KnownOutputs)
{
    struct {
        const char *text, *expected;
    } cases[] = {
        {"", ""},
        {"a", "P"},  // one character: the start value alone
        {"ab", "SP"},
        {"cheat", "ppvkT"},
        {"Hello, World!", "eeiPoYd`S_jcV"},
        {"ABCDEFGHIJKLMNOPQ", "PPRSWRWlvhshqlqXv"},
        // Bytes above 127 are read as negative 8-bit numbers.
        {"\xe9t\xe9 \xff\x80", "cFc/nj"},
    };
    for (const auto &c : cases) {
        EXPECT_STREQ(string_scramble(c.text), c.expected) << c.text;
    }
    // Null counts as empty text: the result is an empty string, not a null pointer.
    EXPECT_STREQ(string_scramble(nullptr), "");
}

TEST(StringScramble, OnlySeventeenCharactersCount)
{
    const std::string first17 = "ABCDEFGHIJKLMNOPQ";
    // Copied at once, because the later calls write into the same buffer.
    const std::string scrambled = string_scramble(first17.c_str());
    EXPECT_EQ(scrambled.size(), 17u);
    EXPECT_EQ(std::string(string_scramble("ABCDEFGHIJKLMNOPQRSTUVWXYZ")), scrambled);
    EXPECT_EQ(std::string(string_scramble((first17 + "0").c_str())), scrambled);
}

TEST(StringScramble, OutputIsPrintableAndOneBufferIsReused)
{
    std::string all;
    // Zero is left out, since it would end the C string early and shorten a window.
    for (int c = 1; c < 256; c++) {
        all.push_back((char)c);
    }
    for (size_t start = 0; start + 17 <= all.size(); start += 5) {
        const std::string text = all.substr(start, 17);
        const char *out = string_scramble(text.c_str());
        ASSERT_EQ(strlen(out), 17u);
        for (int i = 0; i < 17; i++) {
            ASSERT_GE((unsigned char)out[i], 41);
            ASSERT_LE((unsigned char)out[i], 119);
        }
    }
    char *a = string_scramble("one");
    char *b = string_scramble("two");
    // Both pointers name the one buffer, so the result for "one" is gone after the second call.
    EXPECT_EQ(a, b);
    EXPECT_STREQ(a, string_scramble("two"));
}
