// Conditionals and argument lists.
#include "sexp/sexp_eval_test_util.h"

#include <set>

namespace {

using sexptest::EvalTest;
using sexptest::eval_row;
using sexptest::recorded;

// Reads formulas from text into nodes, evaluates them and checks three things: the returned
// number, the value left in the formula's node, and the texts that ai-play-dead puts in
// recorded(). Candidates pass through two globals, Sexp_current_argument and Sexp_true_arguments,
// which must be back at -1 and null once an evaluation ends. Node flags and recorded texts outlive
// a formula, so tests that run several call sexp_init() or clear recorded() in between.
class SexpConditionalsTest : public EvalTest {
protected:
    // Builds strings from the literals so that a comparison with recorded() is by content, not by
    // pointer. An empty list gives an empty vector; a null entry is not allowed, since std::string
    // cannot be built from one.
    static std::vector<std::string> texts(std::initializer_list<const char *> list)
    {
        return std::vector<std::string>(list.begin(), list.end());
    }
};

TEST_F(SexpConditionalsTest, Table)
{
    // Outside "when-argument" no condition is tested.
    const eval_row rows[] = {
        {"( when ( true ) ( do-nothing ) )", 0, 1, 1},
        {"( when ( false ) ( do-nothing ) )", 0, 0, SEXP_STICKY_FALSE},
        {"( when ( = 1 2 ) ( do-nothing ) )", 0, 0, 0},
        {"( every-time ( true ) ( do-nothing ) )", 0, 0, SEXP_RESULT_NOT_YET},
        {"( when-argument ( any-of \"A\" \"B\" ) ( string-equals <argument> \"B\" ) ( do-nothing ) )", 0, 1, 1},
        {"( when-argument ( any-of \"A\" \"B\" ) ( string-equals <argument> \"C\" ) ( do-nothing ) )", 0, 0, 0},
        {"( when-argument ( every-of \"A\" \"B\" ) ( string-less-than <argument> \"C\" ) ( do-nothing ) )", 0, 1, 1},
        {"( when-argument ( every-of \"A\" \"B\" ) ( string-equals <argument> \"A\" ) ( do-nothing ) )", 0, 0, 0},
        {"( when-argument ( number-of 2 \"A\" \"B\" \"C\" ) ( string-less-than <argument> \"C\" ) ( do-nothing ) )", 0, 1, 1},
        {"( when-argument ( number-of 3 \"A\" \"B\" \"C\" ) ( string-less-than <argument> \"C\" ) ( do-nothing ) )", 0, 0, 0},
        {"( when-argument ( number-of 0 \"A\" ) ( string-equals <argument> \"Z\" ) ( do-nothing ) )", 0, 1, 1},
        {"( when-argument ( in-sequence \"A\" \"B\" ) ( string-equals <argument> \"A\" ) ( do-nothing ) )", 0, 1, 1},
        {"( when-argument ( random-of \"A\" ) ( string-equals <argument> \"A\" ) ( do-nothing ) )", 0, 1, 1},
        {"( when-argument ( random-multiple-of \"A\" ) ( string-equals <argument> \"B\" ) ( do-nothing ) )", 0, 0, 0},
        {"( every-time-argument ( any-of \"A\" ) ( true ) ( do-nothing ) )", 0, 0, SEXP_RESULT_NOT_YET},
        {"( any-of \"A\" \"B\" )", 0, 0, 0},
        {"( number-of 1 \"A\" )", 0, 0, 0},
        {"( random-of \"A\" )", 0, 0, 0},
        {"( in-sequence \"A\" )", 0, 0, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
    EXPECT_EQ(Sexp_current_argument, -1);
    EXPECT_EQ(Sexp_true_arguments, nullptr);
}

TEST_F(SexpConditionalsTest, WhenArgumentRunsActionsPerCandidateNewestFirst)
{
    int node = read("( when-argument ( any-of \"A\" \"B\" \"C\" ) ( or ( string-equals <argument> \"A\" ) "
                    "( string-equals <argument> \"C\" ) ) ( ai-play-dead <argument> ) ( ai-play-dead \"once\" ) )");
    EXPECT_EQ(sexp_eval(node), 1);
    // A and C pass the condition and B fails. The action naming <argument> runs once per passing
    // candidate, C before A; "once" does not name it and so runs a single time.
    EXPECT_EQ(recorded(), texts({"C", "A", "once"}));
    EXPECT_EQ(Sexp_current_argument, -1);
    EXPECT_EQ(Sexp_true_arguments, nullptr);
}

TEST_F(SexpConditionalsTest, PlainWhenSkipsActionsThatMentionTheArgument)
{
    int node = read("( when ( true ) ( ai-play-dead <argument> ) ( ai-play-dead \"x\" ) )");
    EXPECT_EQ(sexp_eval(node), 1);
    EXPECT_EQ(sexp_eval(node), 1);  // a true "when" never settles as true
    EXPECT_EQ(recorded(), texts({"x", "x"}));
}

TEST_F(SexpConditionalsTest, WhenArgumentSettlesFalseOnItsLastCandidate)
{
    int node = read("( when-argument ( any-of \"A\" \"B\" ) ( string-equals <argument> \"A\" ) ( ai-play-dead <argument> ) )");
    EXPECT_EQ(sexp_eval(node), 1);
    EXPECT_EQ(recorded(), texts({"A"}));
    // B fails only by a comparison, so the node keeps a plain 1 from A and stays open for another
    // test.
    EXPECT_EQ(Sexp_nodes[node].value, 1);

    sexp_init();
    recorded().clear();
    // The constant false inside "and" rules out each candidate for good, so the node itself
    // settles.
    node = read("( when-argument ( any-of \"A\" \"B\" ) ( and ( string-equals <argument> \"A\" ) ( false ) ) "
                "( ai-play-dead <argument> ) )");
    EXPECT_EQ(sexp_eval(node), 0);
    EXPECT_EQ(Sexp_nodes[node].value, SEXP_STICKY_FALSE);
}

TEST_F(SexpConditionalsTest, EveryTimeRearmsAndRunsEachPass)
{
    add_variable(0, "On", "1");
    int node = read("( every-time ( = @On[0] 1 ) ( ai-play-dead \"fire\" ) )");
    for (int pass = 0; pass < 3; pass++) {
        EXPECT_EQ(sexp_eval(node), 0);
        EXPECT_EQ(Sexp_nodes[node].value, SEXP_RESULT_NOT_YET);
    }
    // Changing the variable's text, not the formula, shows that the condition is read afresh each
    // pass: three passes at 1, one at 0 and one more at 1 give four "fire" entries.
    snprintf(Sexp_variables[0].text, TOKEN_LENGTH, "0");
    EXPECT_EQ(sexp_eval(node), 0);
    snprintf(Sexp_variables[0].text, TOKEN_LENGTH, "1");
    EXPECT_EQ(sexp_eval(node), 0);
    EXPECT_EQ(recorded(), texts({"fire", "fire", "fire", "fire"}));

    // A sticky condition is reset each pass too, so the actions keep running.
    recorded().clear();
    node = read("( every-time ( has-time-elapsed 0 ) ( ai-play-dead \"tick\" ) )");
    EXPECT_EQ(sexp_eval(node), 0);
    EXPECT_EQ(sexp_eval(node), 0);
    EXPECT_EQ(recorded(), texts({"tick", "tick"}));
}

TEST_F(SexpConditionalsTest, InvalidatedCandidates)
{
    const char *formula = "( when-argument ( in-sequence \"A\" \"B\" \"C\" ) ( true ) ( ai-play-dead <argument> ) )";
    struct {
        int invalid;  // bits of candidates A, B, C to invalidate
        const char *ran;
    } rows[] = {{0, "A"}, {1, "B"}, {3, "C"}, {7, nullptr}};
    // Bit i stands for candidate i: 3 is binary 011, so A and B are struck out and "in-sequence"
    // moves on to C. With 7 nothing is left, no action runs and the result is 0.
    for (const auto &row : rows) {
        sexp_init();
        recorded().clear();
        int node = read(formula);
        int list = arg_op(node, 0);
        for (int i = 0; i < 3; i++) {
            if (row.invalid & (1 << i)) {
                Sexp_nodes[arg(list, i)].flags &= ~SEXP_FLAG_ARGUMENT_VALID;
            }
        }
        EXPECT_EQ(sexp_eval(node), row.ran ? 1 : 0) << row.invalid;
        EXPECT_EQ(recorded(), row.ran ? texts({row.ran}) : texts({})) << row.invalid;
    }

    // "every-of" counts an invalidated candidate as failing.
    sexp_init();
    int node = read("( when-argument ( every-of \"A\" \"B\" \"C\" ) ( true ) ( do-nothing ) )");
    Sexp_nodes[arg(arg_op(node, 0), 1)].flags &= ~SEXP_FLAG_ARGUMENT_VALID;
    EXPECT_EQ(sexp_eval(node), 0);
}

TEST_F(SexpConditionalsTest, RandomOfKeepsItsChoice)
{
    int node = read("( every-time-argument ( random-of \"A\" \"B\" \"C\" \"D\" ) ( true ) ( ai-play-dead <argument> ) )");
    for (int pass = 0; pass < 10; pass++) {
        sexp_eval(node);
    }
    ASSERT_EQ(recorded().size(), 10u);
    EXPECT_EQ(std::set<std::string>(recorded().begin(), recorded().end()).size(), 1u);
    int chosen = 0;
    // The choice lives as a flag on the candidate's node, which is how it lasts from pass to pass;
    // exactly one of the siblings linked by rest may carry it.
    for (int n = arg(arg_op(node, 0), 0); n >= 0; n = Sexp_nodes[n].rest) {
        chosen += (Sexp_nodes[n].flags & SEXP_FLAG_ARGUMENT_CHOSEN) ? 1 : 0;
    }
    EXPECT_EQ(chosen, 1);

    recorded().clear();
    node = read("( every-time-argument ( random-multiple-of \"A\" \"B\" \"C\" \"D\" ) ( true ) ( ai-play-dead <argument> ) )");
    for (int pass = 0; pass < 40; pass++) {
        sexp_eval(node);
    }
    // This operator may pick anew each pass. With even odds among four names, 40 equal picks have
    // a chance of 1 in 4 to the power 39.
    EXPECT_GT(std::set<std::string>(recorded().begin(), recorded().end()).size(), 1u);
}

TEST_F(SexpConditionalsTest, TreeHasArgument)
{
    int node = read("( when ( true ) ( do-nothing ) ( and ( = 1 ( + 2 <argument> ) ) ) )");
    EXPECT_EQ(sexp_tree_has_argument(-1), 0);
    EXPECT_EQ(sexp_tree_has_argument(arg(node, 0)), 1);  // a later sibling holds it
    int and_op = arg_op(node, 2);
    int eq_op = arg_op(and_op, 0);
    int plus_op = arg_op(eq_op, 1);
    EXPECT_EQ(sexp_tree_has_argument(arg(plus_op, 0)), 1);
    EXPECT_EQ(sexp_tree_has_argument(and_op), 1);  // nested in the first element's tree
    // Not in siblings of the starting node's parents.
    EXPECT_EQ(sexp_tree_has_argument(Sexp_nodes[arg(node, 1)].first), 0);
    EXPECT_EQ(sexp_tree_has_argument(Sexp_nodes[arg(node, 0)].first), 0);
}

TEST_F(SexpConditionalsTest, InitEmptiesTheArgumentState)
{
    int node = read("( any-of \"A\" )");
    Sexp_current_argument = arg(node, 0);
    // A condition of -1 leaves nothing to test: no candidate counts, and the current argument is
    // cleared on the way out.
    EXPECT_EQ(sexp_test_arguments(arg(node, 0), -1), 0);
    EXPECT_EQ(Sexp_current_argument, -1);

    // State left behind by a mission that ended mid-test: two true
    // candidates listed and a current argument still set.
    int list = read("( any-of \"A\" \"B\" )");
    int condition = read("( true )");
    // Both candidates pass the constant, so the true list gets two entries; the asserts make sure
    // there is something for sexp_init() to clear.
    ASSERT_EQ(sexp_test_arguments(arg(list, 0), condition), 2);
    ASSERT_NE(Sexp_true_arguments, nullptr);
    ASSERT_NE(Sexp_true_arguments->next, nullptr);
    Sexp_current_argument = arg(list, 1);
    sexp_init();
    EXPECT_EQ(Sexp_current_argument, -1);
    EXPECT_EQ(Sexp_true_arguments, nullptr);
}

}  // namespace
