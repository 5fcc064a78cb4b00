// Logic, comparison and arithmetic operators.
#include "sexp/sexp_eval_test_util.h"

#include <climits>
#include <cstdlib>

namespace {

using sexptest::EvalTest;
using sexptest::eval_row;

class SexpArithmeticTest : public EvalTest {};

TEST_F(SexpArithmeticTest, Table)
{
    const eval_row rows[] = {
        // and / or / not
        {"( and ( true ) ( true ) )", 0, 1, SEXP_STICKY_TRUE},
        {"( and ( true ) ( false ) )", 0, 0, SEXP_STICKY_FALSE},
        {"( and ( true ) ( = 1 1 ) )", 0, 1, 1},
        {"( and 1 ( = 1 1 ) )", 0, 1, 1},
        {"( and 2 ( = 1 1 ) )", 0, 0, 0},  // a literal first argument other than 1 vanishes
        {"( or ( false ) ( true ) )", 0, 1, SEXP_STICKY_TRUE},
        {"( or ( false ) ( false ) )", 0, 0, SEXP_STICKY_FALSE},
        {"( or ( = 1 2 ) ( = 1 1 ) )", 0, 1, 1},
        {"( or ( = 1 2 ) ( = 1 3 ) )", 0, 0, 0},
        {"( not ( true ) )", 0, 0, SEXP_STICKY_FALSE},
        {"( not ( false ) )", 0, 1, SEXP_STICKY_TRUE},
        {"( not ( = 1 2 ) )", 0, 1, 1},
        {"( not 0 )", 0, 1, 1},
        {"( not 5 )", 0, 0, 0},
        {"( and-in-sequence ( true ) ( true ) )", 0, 1, SEXP_STICKY_TRUE},
        // comparisons
        {"( = 4 )", 0, 1, 1},
        {"( = 4 4 4 )", 0, 1, 1},
        {"( = 4 4 5 )", 0, 0, 0},
        {"( > 10 3 5 )", 0, 1, 1},
        {"( > 5 5 )", 0, 0, 0},
        {"( < 1 5 0 )", 0, 0, 0},
        {"( < -3 0 )", 0, 1, 1},
        // arithmetic
        {"( + 1 2 3 )", 0, 6, 1},
        {"( - 10 3 2 )", 0, 5, 1},
        {"( * 2 3 4 )", 0, 24, 1},
        {"( / 7 2 )", 0, 3, 1},
        {"( / -7 2 )", 0, -3, 1},
        {"( mod -7 3 )", 0, -1, 1},
        {"( mod 7 3 )", 0, 1, 1},
        {"( rand 5 1 )", 0, 5, 1},
        {"( rand 3 3 )", 0, 3, 1},
        {"( rand 0 0 )", 0, 0, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpArithmeticTest, EdgeRowsWrapAndNeverTrap)
{
    const eval_row rows[] = {
        {"( / 7 0 )", 0, 0, 0},
        {"( mod 7 0 )", 0, 0, 0},
        {"( / 8 0 2 )", 0, 0, 0},
        {"( / -2147483648 -1 )", 0, INT_MIN, 1},
        {"( mod -2147483648 -1 )", 0, 0, 0},
        {"( + 2147483647 1 )", 0, INT_MIN, 1},
        {"( - -2147483648 1 )", 0, INT_MAX, 1},
        {"( * 65536 65536 )", 0, 0, 0},
        {"( * 2147483647 2 )", 0, -2, 1},
        {"( avg 2147483647 1 )", 0, -1073741824, 1},  // the 32-bit sum wraps
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

// Every arithmetic operator at the two ends of the int range, alone and
// handing its result to a slot that takes a positive number: results wrap
// or hold, and nothing overflows on the way (the sanitizer build traps it).
TEST_F(SexpArithmeticTest, OperatorsAtTheIntegerLimits)
{
    const eval_row rows[] = {
        {"( + -2147483648 -1 )", 0, INT_MAX, 1},
        {"( + 2147483647 2147483647 )", 0, -2, 1},
        {"( - 0 -2147483648 )", 0, INT_MIN, 1},
        {"( - 2147483647 -1 )", 0, INT_MIN, 1},
        {"( * -2147483648 -1 )", 0, INT_MIN, 1},
        {"( * -2147483648 2 )", 0, 0, 0},
        {"( / -2147483648 1 )", 0, INT_MIN, 1},
        {"( / 2147483647 -1 )", 0, -INT_MAX, 1},
        {"( mod -2147483648 2147483647 )", 0, -1, 1},
        {"( mod 2147483647 -2147483648 )", 0, INT_MAX, 1},
        {"( abs -2147483647 )", 0, INT_MAX, 1},
        {"( min 2147483647 -2147483648 )", 0, INT_MIN, 1},
        {"( max -2147483648 2147483647 )", 0, INT_MAX, 1},
        {"( avg -2147483648 -2147483648 )", 0, 0, 0},  // the 32-bit sum wraps to 0
        {"( avg 2147483647 2147483647 )", 0, -1, 1},
        {"( rand -2147483648 -2147483648 )", 0, INT_MIN, 1},
        {"( rand-multiple 2147483647 2147483647 )", 0, INT_MAX, 1},
        {"( + 99999999999 0 )", 0, INT_MAX, 1},  // literals beyond the range hold at its ends
        {"( + -99999999999 0 )", 0, INT_MIN, 1},
        // A negative result given to a positive slot is negated; the
        // smallest int has no positive counterpart and stays itself.
        {"( has-time-elapsed ( abs -2147483648 ) )", 0, 1, SEXP_STICKY_TRUE},
        {"( has-time-elapsed ( - -2147483648 0 ) )", 0, 1, SEXP_STICKY_TRUE},
        {"( has-time-elapsed ( + 2147483647 1 ) )", 0, 1, SEXP_STICKY_TRUE},
        {"( has-time-elapsed ( * -2147483648 1 ) )", 0, 1, SEXP_STICKY_TRUE},
        {"( has-time-elapsed ( / -2147483648 -1 ) )", 0, 1, SEXP_STICKY_TRUE},
        {"( has-time-elapsed ( min -2147483648 ) )", 0, 1, SEXP_STICKY_TRUE},
        {"( has-time-elapsed ( - 0 2147483647 ) )", 0, 0, 0},
        {"( has-time-elapsed ( avg -2147483647 -1 ) )", 0, 0, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpArithmeticTest, RandOverTheWholeIntRangeStaysInRange)
{
    for (int i = 0; i < 20; i++) {
        sexp_init();
        int node = read("( rand -2147483648 2147483647 )");
        (void)sexp_eval(node);  // any int is in range; it must not divide by zero
        EXPECT_EQ(Sexp_nodes[arg(node, 0)].value, SEXP_NUMBER_FIXED);
    }
    sexp_init();
    int node = read("( rand 1 6 )");
    for (int i = 0; i < 50; i++) {
        sexp_reset_tree_values(node);
        int v = sexp_eval(node);
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 6);
    }
}

TEST_F(SexpArithmeticTest, RandIsFixedAfterTheFirstEvaluation)
{
    int node = read("( rand 1 1000 )");
    int first = sexp_eval(node);
    int low = arg(node, 0);
    EXPECT_EQ(Sexp_nodes[low].value, SEXP_NUMBER_FIXED);
    EXPECT_EQ(std::string(Sexp_nodes[low].text), std::to_string(first));  // a literal shows the result
    snprintf(Sexp_nodes[arg(node, 1)].text, TOKEN_LENGTH, "5");
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(sexp_eval(node), first);
    }
}

TEST_F(SexpArithmeticTest, RandWithAVariableKeepsTheSlotText)
{
    add_variable(2, "Low", "10");
    int node = read("( rand @Low[0] 20 )");
    int var = arg(node, 0);
    int first = sexp_eval(node);
    EXPECT_GE(first, 10);
    EXPECT_LE(first, 20);
    EXPECT_STREQ(Sexp_nodes[var].text, "2");
    EXPECT_STREQ(sexp_node_text(var), "10");
    EXPECT_EQ(sexp_eval(node), first);
}

TEST_F(SexpArithmeticTest, RandMultipleReseeds)
{
    int a = read("( rand-multiple 1 1000000 7 )");
    int b = read("( rand-multiple 1 1000000 7 )");
    int ra = sexp_eval(a);
    int rb = sexp_eval(b);
    EXPECT_EQ(ra, rb);
    srand(7);
    int drawn = rand();
    EXPECT_EQ(ra, 1 + drawn % 1000000);
    int seed = arg(a, 2);
    EXPECT_EQ(Sexp_nodes[seed].value, SEXP_NUMBER_FIXED);
    EXPECT_EQ(Sexp_nodes[seed].number, drawn % 2147483647 + 1);
    EXPECT_EQ(std::string(Sexp_nodes[seed].text), std::to_string(drawn % 2147483647 + 1));
    // The next evaluation starts from the new seed, as a fresh operator with it would.
    int next = sexp_eval(a);
    int fresh = read(("( rand-multiple 1 1000000 " + std::to_string(drawn % 2147483647 + 1) + " )").c_str());
    EXPECT_EQ(next, sexp_eval(fresh));

    // A variable seed keeps its slot text.
    add_variable(4, "Seed", "7");
    int v = read("( rand-multiple 1 1000000 @Seed[0] )");
    EXPECT_EQ(sexp_eval(v), ra);
    EXPECT_STREQ(Sexp_nodes[arg(v, 2)].text, "4");
    EXPECT_STREQ(Sexp_variables[4].text, "7");

    // A formula seed is evaluated again on every pass: each starts from 7.
    int f = read("( rand-multiple 1 1000000 ( + 6 1 ) )");
    for (int pass = 0; pass < 3; pass++) {
        EXPECT_EQ(sexp_eval(f), ra) << pass;
        EXPECT_NE(Sexp_nodes[arg(f, 2)].value, SEXP_NUMBER_FIXED) << pass;
    }
}

TEST_F(SexpArithmeticTest, AndInSequenceLatchesAndBreaksForGood)
{
    add_variable(0, "A", "0");
    add_variable(1, "B", "0");
    // A true first, B later: A latched, then the whole settles.
    int node = read("( and-in-sequence ( = @A[0] 1 ) ( = @B[0] 1 ) )");
    EXPECT_EQ(sexp_eval(node), 0);
    snprintf(Sexp_variables[0].text, TOKEN_LENGTH, "1");
    EXPECT_EQ(sexp_eval(node), 0);
    EXPECT_EQ(Sexp_nodes[arg_op(node, 0)].value, SEXP_STICKY_TRUE);
    snprintf(Sexp_variables[0].text, TOKEN_LENGTH, "0");  // A is latched
    snprintf(Sexp_variables[1].text, TOKEN_LENGTH, "1");
    EXPECT_EQ(sexp_eval(node), 1);
    EXPECT_EQ(Sexp_nodes[node].value, SEXP_STICKY_TRUE);

    // B true before A: false for good.
    sexp_init();
    add_variable(0, "A", "0");
    add_variable(1, "B", "1");
    node = read("( and-in-sequence ( = @A[0] 1 ) ( = @B[0] 1 ) )");
    EXPECT_EQ(sexp_eval(node), 0);
    EXPECT_EQ(Sexp_nodes[node].value, SEXP_STICKY_FALSE);
    snprintf(Sexp_variables[0].text, TOKEN_LENGTH, "1");
    EXPECT_EQ(sexp_eval(node), 0);
}

TEST_F(SexpArithmeticTest, AndOrEvaluateEveryArgumentEachPass)
{
    int node = read("( or ( = ( rand-multiple 1 10 ) 0 ) ( = ( rand-multiple 1 10 ) 0 ) )");
    srand(3);
    (void)sexp_eval(node);
    int after_one = rand();
    srand(3);
    rand();
    rand();
    EXPECT_EQ(after_one, rand());  // two draws per pass
}

}  // namespace
