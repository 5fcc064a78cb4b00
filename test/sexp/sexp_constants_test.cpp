// Constant, string, number and time operators.
#include "sexp/sexp_eval_test_util.h"
#include "sexp/sexp_internal.h"

#include <climits>

namespace {

using sexptest::EvalTest;
using sexptest::eval_row;

// Evaluates formulas built from constants, variables and the mission clock, and checks both the
// result and the value left in the node. The table takes one evaluation per formula; the later
// tests keep a node across several passes, read a string through a variable, and check that the
// listed operators have a help text and a body.
class SexpConstantsTest : public EvalTest {};

TEST_F(SexpConstantsTest, Table)
{
    // A fix counts 65536 to the second, so half is 0.5 s. The row at (9 << 16) + half + (half - 1)
    // is one step short of 10 s and must still be false; 12.5 s gives 12.
    const fix half = 1 << 15;
    // The last column is a truth value, not the number: 42 stores 1. Averages round to the
    // nearest, halves upward: 1.5 gives 2, -1.5 gives -1 and 7/3 gives 2. The absolute value of
    // INT_MIN does not fit an int and comes back unchanged.
    const eval_row rows[] = {
        {"( true )", 0, 1, SEXP_STICKY_TRUE},
        {"( false )", 0, 0, SEXP_STICKY_FALSE},
        {"( string-equals \"Alpha\" \"alpha\" )", 0, 0, 0},
        {"( string-equals \"Alpha\" \"Alpha\" \"Alpha\" )", 0, 1, 1},
        {"( string-greater-than \"b\" \"a\" \"a\" )", 0, 1, 1},
        {"( string-greater-than \"b\" \"c\" )", 0, 0, 0},
        {"( string-less-than \"a\" \"b\" \"c\" )", 0, 1, 1},
        {"( string-less-than \"a\" \"b\" \"a\" )", 0, 0, 0},
        {"( string-to-int \"  42abc\" )", 0, 42, 1},
        {"( string-to-int \"abc\" )", 0, 0, 0},
        {"( abs -5 )", 0, 5, 1},
        {"( abs -2147483648 )", 0, INT_MIN, 1},
        {"( min 4 -2 9 )", 0, -2, 1},
        {"( max 4 -2 9 )", 0, 9, 1},
        {"( min 2147483647 )", 0, INT_MAX, 1},
        {"( max -2147483648 )", 0, INT_MIN, 1},
        {"( avg 1 2 )", 0, 2, 1},
        {"( avg -1 -2 )", 0, -1, 1},
        {"( avg 1 2 4 )", 0, 2, 1},
        {"( has-time-elapsed 0 )", 0, 1, SEXP_STICKY_TRUE},
        {"( has-time-elapsed 10 )", (9 << 16) + half + (half - 1), 0, 0},
        {"( has-time-elapsed 10 )", 10 << 16, 1, SEXP_STICKY_TRUE},
        {"( mission-time )", (12 << 16) + half, 12, 1},
        {"( mission-time )", 0, 0, 0},
        {"( do-nothing )", 0, 1, 1},
        {"( remove-goal \"Alpha 1\" ( ai-chase \"Beta\" 50 ) )", 0, 1, 1},
        {"( cond ( ( false ) ( do-nothing ) ) ( ( true ) ( do-nothing ) ) )", 0, 1, 1},
        {"( cond ( true ( do-nothing ) ) )", 0, 0, 0},
        {"( cond ( ( false ) ( do-nothing ) ) )", 0, 0, SEXP_STICKY_FALSE},
        {"( cond ( ( = 1 2 ) ( do-nothing ) ) )", 0, 0, 0},
        {"( cond ( ( true ) ( do-nothing ) ( + 2 3 ) ) )", 0, 5, 1},
        {"( cond ( ( true ) ( do-nothing ) ( true ) ) )", 0, 1, SEXP_STICKY_TRUE},
        {"( cond ( ( true ) ) )", 0, 0, 0},
        {"( cond ( ( true ) 7 ) )", 0, 0, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpConstantsTest, TimeSettlesOverPasses)
{
    int node = read("( has-time-elapsed 3 )");
    for (int s = 0; s < 3; s++) {
        mission_time = s << 16;
        EXPECT_EQ(sexp_eval(node), 0) << s;
        // A plain 0 is not settled, so the next pass reads the clock again.
        EXPECT_EQ(Sexp_nodes[node].value, 0);
    }
    mission_time = 3 << 16;
    EXPECT_EQ(sexp_eval(node), 1);
    mission_time = 0;  // settled: the clock is no longer read
    EXPECT_EQ(sexp_eval(node), 1);
    EXPECT_EQ(Sexp_nodes[node].value, SEXP_STICKY_TRUE);
}

TEST_F(SexpConstantsTest, StringsReadThroughVariables)
{
    // The index 0 here is the one named in brackets in @Who[0].
    add_variable(0, "Who", "Alpha");
    int node = read("( string-equals @Who[0] \"Alpha\" )");
    EXPECT_EQ(sexp_eval(node), 1);
}

TEST_F(SexpConstantsTest, HelpRows)
{
    const int ops[] = {OP_TRUE, OP_FALSE, OP_COND, OP_STRING_EQUALS, OP_STRING_GREATER_THAN, OP_STRING_LESS_THAN,
                       OP_STRING_TO_INT, OP_ABS, OP_MIN, OP_MAX, OP_AVG, OP_HAS_TIME_ELAPSED, OP_MISSION_TIME,
                       OP_DO_NOTHING, OP_AND, OP_OR, OP_NOT, OP_AND_IN_SEQUENCE, OP_EQUALS, OP_GREATER_THAN,
                       OP_LESS_THAN, OP_PLUS, OP_MINUS, OP_MUL, OP_DIV, OP_MOD, OP_RAND, OP_RAND_MULTIPLE, OP_WHEN,
                       OP_WHEN_ARGUMENT, OP_EVERY_TIME, OP_EVERY_TIME_ARGUMENT, OP_ANY_OF, OP_EVERY_OF, OP_NUMBER_OF,
                       OP_RANDOM_OF, OP_RANDOM_MULTIPLE_OF, OP_IN_SEQUENCE, OP_REMOVE_GOAL};
    for (int op : ops) {
        const char *help = sexp_operator_help_text(op);
        // Null must stop the test here, as the next line builds a std::string from the pointer.
        ASSERT_NE(help, nullptr) << op;
        EXPECT_NE(std::string(help).find(" operator)\r\n\t"), std::string::npos) << help;
        EXPECT_NE(sexp_operator_body(op), nullptr) << op;
    }
}

}  // namespace
