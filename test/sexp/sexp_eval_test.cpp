// The evaluator: caching route, result codes, node text, numbers and the
// fatal path of operators without a body.
#include "sexp/sexp_eval_test_util.h"

#include "mission/missiongoals.h"
#include "support/test_util.h"
#include "sexp/sexp_internal.h"

#include <climits>

namespace {

using sexptest::EvalTest;

// Bodies that return what the test wants, standing in "ai-stay-still".
int Scripted_result = 0;
int Scripted_calls = 0;
int scripted_body(int, int, int)
{
    Scripted_calls++;
    return Scripted_result;
}

class SexpEvalTest : public EvalTest {
protected:
    void SetUp() override
    {
        EvalTest::SetUp();
        static bool registered = false;
        if (!registered) {
            registered = true;
            const sexp_body_row row = {OP_AI_STAY_STILL, scripted_body};
            sexp_register_operator_bodies(&row, 1);
        }
        Scripted_result = 0;
        Scripted_calls = 0;
    }
};

TEST_F(SexpEvalTest, NoNodeAndLockedAtoms)
{
    EXPECT_EQ(sexp_eval(-1), 0);
    EXPECT_EQ(sexp_eval(Sexp_locked_true), 1);
    EXPECT_EQ(sexp_eval(Sexp_locked_false), 0);
    EXPECT_EQ(Sexp_nodes[Sexp_locked_true].value, SEXP_STICKY_TRUE);
    EXPECT_EQ(Sexp_nodes[Sexp_locked_false].value, SEXP_STICKY_FALSE);
}

TEST_F(SexpEvalTest, LiteralsReadAsNumbersAndCacheNothing)
{
    int node = read("( + 12abc abc )");
    int a = arg(node, 0), b = arg(node, 1);
    EXPECT_EQ(sexp_eval(a), 12);
    EXPECT_EQ(sexp_eval(b), 0);
    EXPECT_EQ(Sexp_nodes[a].value, SEXP_RESULT_UNKNOWN);
    EXPECT_EQ(Sexp_nodes[b].value, SEXP_RESULT_UNKNOWN);
}

TEST_F(SexpEvalTest, ListNodeCopiesItsChildsValue)
{
    int node = read("( not ( + 2 3 ) )");
    int list = arg(node, 0);
    EXPECT_EQ(sexp_eval(list), 5);
    EXPECT_EQ(Sexp_nodes[list].value, 1);
    EXPECT_EQ(Sexp_nodes[Sexp_nodes[list].first].value, 1);

    // A settled first element answers for the list and hands on its mark.
    int settled = read("( not ( true ) )");
    int true_list = arg(settled, 0);
    EXPECT_EQ(sexp_eval(true_list), 1);
    EXPECT_EQ(Sexp_nodes[true_list].value, SEXP_STICKY_TRUE);

    // A list whose first element is itself a list.
    int outer = sexp_build_node("", SEXP_NODE_LIST, SEXP_SUB_LIST, list, -1);
    Sexp_nodes[list].value = SEXP_RESULT_UNKNOWN;
    EXPECT_EQ(sexp_eval(outer), 5);
    EXPECT_EQ(Sexp_nodes[outer].value, 1);
    EXPECT_EQ(Sexp_nodes[list].value, 1);
}

TEST_F(SexpEvalTest, RecordingRoutesOfTheResultCodes)
{
    int node = read("( ai-stay-still )");
    struct {
        int body;
        int result;
        int value;
    } rows[] = {
        {25, 25, 1},
        {0, 0, 0},
        {-3, -3, 1},  // the top of a formula has no argument slot: kept as it is
        {SEXP_RESULT_NEVER, 0, SEXP_RESULT_NEVER},
        {SEXP_RESULT_CANNOT_EVAL, 0, SEXP_RESULT_CANNOT_EVAL},
        {SEXP_RESULT_NOT_YET, 0, SEXP_RESULT_NOT_YET},
        {1, 1, SEXP_RESULT_UNKNOWN},  // one pass of unknown after not-yet
        {1, 1, 1},
        {SEXP_STICKY_FALSE, 0, SEXP_STICKY_FALSE},
    };
    for (const auto &row : rows) {
        Scripted_result = row.body;
        Directive_current = 1;
        EXPECT_EQ(sexp_eval(node), row.result) << row.body;
        EXPECT_EQ(Sexp_nodes[node].value, row.value) << row.body;
        EXPECT_EQ(Directive_current, row.body == SEXP_RESULT_CANNOT_EVAL ? 0 : 1) << row.body;
    }
    // Settled: the body never runs again.
    int calls = Scripted_calls;
    Scripted_result = 1;
    EXPECT_EQ(sexp_eval(node), 0);
    EXPECT_EQ(Scripted_calls, calls);
}

TEST_F(SexpEvalTest, StickyTrueAnswersWithoutRunningTheBody)
{
    int node = read("( ai-stay-still )");
    Scripted_result = SEXP_STICKY_TRUE;
    EXPECT_EQ(sexp_eval(node), 1);
    EXPECT_EQ(sexp_eval(node), 1);
    EXPECT_EQ(Scripted_calls, 1);
    EXPECT_EQ(Sexp_nodes[node].value, SEXP_STICKY_TRUE);
    // A reset tree evaluates again.
    sexp_reset_tree_values(node);
    EXPECT_EQ(sexp_eval(node), 1);
    EXPECT_EQ(Scripted_calls, 2);
}

TEST_F(SexpEvalTest, ArgumentsNotYetOrNeverSettleTheirOperators)
{
    struct {
        const char *formula;
        int body;
        int result;
        int value;
    } rows[] = {
        {"( + ( ai-stay-still ) 5 )", SEXP_RESULT_NOT_YET, 0, SEXP_RESULT_NOT_YET},
        {"( + ( ai-stay-still ) 5 )", SEXP_RESULT_NEVER, 0, SEXP_RESULT_NEVER},
        {"( + 5 ( ai-stay-still ) )", SEXP_RESULT_NOT_YET, 0, SEXP_RESULT_NOT_YET},
        {"( + ( ai-stay-still ) 2 )", 3, 5, 1},
        {"( = ( ai-stay-still ) 0 )", SEXP_RESULT_NOT_YET, 0, 0},
        {"( = ( ai-stay-still ) 0 )", SEXP_RESULT_NEVER, 0, SEXP_STICKY_FALSE},
        {"( not ( ai-stay-still ) )", SEXP_RESULT_NEVER, 1, 1},
        {"( not ( ai-stay-still ) )", SEXP_RESULT_NOT_YET, 1, 1},
        {"( not ( ai-stay-still ) )", SEXP_STICKY_FALSE, 1, SEXP_STICKY_TRUE},
        {"( and ( true ) ( ai-stay-still ) )", SEXP_STICKY_FALSE, 0, SEXP_STICKY_FALSE},
        {"( or ( false ) ( ai-stay-still ) )", SEXP_RESULT_NEVER, 0, 0},
    };
    for (const auto &row : rows) {
        sexp_init();
        Scripted_result = row.body;
        int node = read(row.formula);
        EXPECT_EQ(sexp_eval(node), row.result) << row.formula << " " << row.body;
        EXPECT_EQ(Sexp_nodes[node].value, row.value) << row.formula << " " << row.body;
    }
}

TEST_F(SexpEvalTest, NegativeResultsInPositiveSlotsAreNegated)
{
    const sexptest::eval_row rows[] = {
        {"( has-time-elapsed ( - 0 30 ) )", 29 << 16, 0, 0},
        {"( has-time-elapsed ( - 0 30 ) )", 30 << 16, 1, SEXP_STICKY_TRUE},
        {"( + ( - 0 30 ) 40 )", 0, 10, 1},
        {"( - 0 30 )", 0, -30, 1},
        // A clause's condition heads a chain of its own: no slot, kept as it is.
        {"( cond ( ( - 0 5 ) ( do-nothing ) ) )", 0, -5, 1},
        {"( abs ( min -4 7 ) )", 0, 4, 1},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpEvalTest, OperatorNamesAreMatchedWithoutCase)
{
    int node = read("( AnD ( TRUE ) ( true ) )");
    EXPECT_EQ(sexp_eval(node), 1);
    EXPECT_EQ(Sexp_nodes[node].value, SEXP_STICKY_TRUE);
}

TEST_F(SexpEvalTest, NodeTextReplacesArgumentAndVariables)
{
    add_variable(0, "Count", "7");
    add_variable(1, "Name", "Alpha 1");
    int node = read("( string-equals <argument> \"x\" \"Count\" \"Plain\" )");
    // A candidate whose text is a reference form, as a list operator gives it.
    snprintf(Sexp_nodes[arg(node, 1)].text, TOKEN_LENGTH, "@Count[3]");
    int placeholder = arg(node, 0);
    EXPECT_EQ(sexp_node_text(-1), nullptr);
    EXPECT_STREQ(sexp_node_text(placeholder), "<argument>");
    struct {
        int candidate;
        const char *text;
    } rows[] = {
        {arg(node, 1), "7"},      // "@name[...]" form
        {arg(node, 2), "7"},      // a variable's exact name
        {arg(node, 3), "Plain"},  // anything else is itself
    };
    for (const auto &row : rows) {
        Sexp_current_argument = row.candidate;
        EXPECT_STREQ(sexp_node_text(placeholder), row.text);
    }
    Sexp_current_argument = -1;
}

TEST_F(SexpEvalTest, VariableAtomsReadTheirSlotAndBadSlotsReadEmpty)
{
    add_variable(3, "Score", "42");
    int node = read("( + @Score[0] 1 )");
    int var = arg(node, 0);
    ASSERT_TRUE(Sexp_nodes[var].type & SEXP_NODE_VARIABLE);
    EXPECT_STREQ(sexp_node_text(var), "42");
    EXPECT_EQ(sexp_eval(node), 43);
    const char *bad[] = {"-1", "100", "99999999999", "5"};  // 5 is a free slot
    for (const char *slot : bad) {
        snprintf(Sexp_nodes[var].text, sizeof(Sexp_nodes[var].text), "%s", slot);
        EXPECT_STREQ(sexp_node_text(var), "") << slot;
        EXPECT_EQ(sexp_eval_num(var), 0) << slot;
    }
}

TEST_F(SexpEvalTest, NumbersFollowTheDecimalRules)
{
    struct {
        const char *text;
        int value;
    } rows[] = {
        {"42", 42}, {"  -17x", -17}, {"+8", 8}, {"abc", 0}, {"", 0}, {"-", 0},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"99999999999999999999", INT_MAX},
        {"-99999999999999999999", INT_MIN}, {"\t 3 4", 3}, {"7", 7}, {"123456789", 123456789},
        {"1234567890", 1234567890}, {"2147483648", INT_MAX}, {"0000000001", 1}, {"007", 7}, {"12 ", 12},
        {"1000x", 1000},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(sexp_text_to_int(row.text), row.value) << row.text;
    }
    EXPECT_EQ(sexp_eval_num(-1), 0);
}

TEST_F(SexpEvalTest, ArgumentInTheOperatorPositionIsLookedUpEachTime)
{
    int node = read("( when ( true ) ( <argument> 1 2 ) )");
    int plus = read("( any-of + - )");
    int action = Sexp_nodes[arg(node, 1)].first;
    Sexp_current_argument = arg(plus, 0);
    EXPECT_EQ(sexp_eval(action), 3);
    Sexp_current_argument = arg(plus, 1);
    EXPECT_EQ(sexp_eval(action), -1);
    Sexp_current_argument = -1;
}

TEST_F(SexpEvalTest, ChangedOperatorTextIsLookedUpAgain)
{
    // The evaluator remembers where it found each node's operator; a node
    // whose text changes, or a freed slot read again by another formula,
    // must dispatch by its current text.
    int op = read("( + 3 4 )");
    const struct {
        const char *text;
        int result;
    } steps[] = {{"+", 7},  {"*", 12},   {"MAX", 4}, {"7", 7}, {"-", -1}, {"mod", 3},
                 // Texts that an operator name is a prefix of ("<=" is no
                 // operator here), and a longer text leaving bytes behind the
                 // terminator of a shorter one.
                 {"<", 1},  {"<=", 0},   {"<", 1},   {">", 0}, {"modx", 0}, {"mod", 3},
                 {"has-time-elapsed", 0}, {"max", 4}};
    for (const auto &step : steps) {
        snprintf(Sexp_nodes[op].text, sizeof(Sexp_nodes[op].text), "%s", step.text);
        Sexp_nodes[op].value = SEXP_RESULT_UNKNOWN;
        EXPECT_EQ(sexp_eval(op), step.result) << step.text;
    }
    sexp_init();
    int again = read("( * 5 6 )");
    EXPECT_EQ(sexp_eval(again), 30);
}

TEST_F(SexpEvalTest, LongOperatorNamesAreComparedWhole)
{
    // Texts that agree with a long name in its first bytes and differ later,
    // or stop early: only the whole name is that operator.
    int op = read("( has-time-elapsed 3 )");
    mission_time = i2f(10);
    const struct {
        const char *text;
        int result;
        int value;  // an unknown text is a literal and records nothing
    } steps[] = {
        {"has-time-elapsed", 1, SEXP_STICKY_TRUE}, {"has-time-elapsex", 0, SEXP_RESULT_UNKNOWN},
        {"has-time-elapsed", 1, SEXP_STICKY_TRUE}, {"has-time", 0, SEXP_RESULT_UNKNOWN},
        {"HAS-TIME-ELAPSED", 1, SEXP_STICKY_TRUE}, {"has-time-elapsed-", 0, SEXP_RESULT_UNKNOWN},
        {"has-time-elapsed", 1, SEXP_STICKY_TRUE},
    };
    for (const auto &step : steps) {
        snprintf(Sexp_nodes[op].text, sizeof(Sexp_nodes[op].text), "%s", step.text);
        Sexp_nodes[op].value = SEXP_RESULT_UNKNOWN;
        EXPECT_EQ(sexp_eval(op), step.result) << step.text;
        EXPECT_EQ(Sexp_nodes[op].value, step.value) << step.text;
    }
}

// Formulas of the logic, comparison, arithmetic, time and number operators
// are run in a compiled form; the same formulas run node by node when their
// bodies are stand-ins (which call the real ones). Both must give the same
// results and leave the same cached value in every node, frame after frame,
// through settling, resets, variables at the ends of the int range and
// texts written over.
const int Compared_ops[] = {OP_AND, OP_OR, OP_NOT, OP_AND_IN_SEQUENCE, OP_EQUALS, OP_GREATER_THAN, OP_LESS_THAN,
                            OP_PLUS, OP_MINUS, OP_MUL, OP_DIV, OP_MOD, OP_ABS, OP_MIN, OP_MAX, OP_AVG,
                            OP_MISSION_TIME, OP_HAS_TIME_ELAPSED, OP_TRUE, OP_FALSE};
sexp_op_body Real_bodies[0x10000];
int walk_body(int node, int condition, int op_value)
{
    return Real_bodies[op_value](node, condition, op_value);
}

// A random formula of those operators, depth levels at most.
std::string random_formula(unsigned &seed, int depth)
{
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    auto argument = [&](int d) -> std::string {
        static const char *const literals[] = {"0", "1", "-1", "5", "2147483647", "-2147483648", "@A[0]", "@B[0]", "3x"};
        if (d <= 0 || next(3) == 0) {
            return literals[next(9)];
        }
        return random_formula(seed, d - 1);
    };
    static const char *const names[] = {"and", "or", "not", "and-in-sequence", "=", ">", "<", "+", "-", "*",
                                        "/", "mod", "abs", "min", "max", "avg", "mission-time", "has-time-elapsed",
                                        "true", "false"};
    const std::string name = names[next(20)];
    int count = 1 + (int)next(3);
    if (name == "mission-time" || name == "true" || name == "false") {
        count = 0;
    } else if (name == "not" || name == "abs" || name == "has-time-elapsed") {
        count = 1;
    }
    std::string text = "( " + name;
    for (int i = 0; i < count; i++) {
        text += " " + argument(depth - 1);
    }
    return text + " )";
}

// The nodes of a formula in reading order.
void formula_nodes(int node, std::vector<int> &out)
{
    for (; node >= 0; node = Sexp_nodes[node].rest) {
        out.push_back(node);
        if (Sexp_nodes[node].first >= 0) {
            formula_nodes(Sexp_nodes[node].first, out);
        }
    }
}

TEST_F(SexpEvalTest, CompiledFormulasGiveWhatTheNodeWalkGives)
{
    add_variable(0, "A", "0");
    add_variable(1, "B", "0");
    std::vector<std::string> texts;
    unsigned seed = 12345;
    for (int i = 0; i < 150; i++) {
        texts.push_back(random_formula(seed, 1 + i % 5));
    }
    std::vector<int> compiled, walked;
    for (const std::string &text : texts) {
        compiled.push_back(read(text));
        walked.push_back(read(text));
    }
    const char *const values[] = {"0", "1", "-2147483648", "2147483647", "7", "-3"};
    // One frame: a time, a value for each variable, every formula once.
    auto frame = [&](const std::vector<int> &tops, int f, std::vector<int> &results) {
        mission_time = i2f(f % 13) + (f % 3) * 20000;
        snprintf(Sexp_variables[0].text, TOKEN_LENGTH, "%s", values[f % 6]);
        snprintf(Sexp_variables[1].text, TOKEN_LENGTH, "%s", values[(f * 5 + 1) % 6]);
        if (f % 9 == 8) {
            for (int top : tops) {
                sexp_reset_tree_values(top);
            }
        }
        for (int top : tops) {
            results.push_back(sexp_eval(top));
        }
    };
    for (int f = 0; f < 40; f++) {
        SCOPED_TRACE(f);
        if (f % 10 == 5) {
            // A literal's text written over in both copies.
            for (size_t i = 0; i < texts.size(); i += 7) {
                std::vector<int> a, b;
                formula_nodes(compiled[i], a);
                formula_nodes(walked[i], b);
                for (size_t k = 0; k < a.size(); k++) {
                    if (Sexp_nodes[a[k]].first < 0 && sexp_operator_index(Sexp_nodes[a[k]].text) < 0 &&
                        !(Sexp_nodes[a[k]].type & SEXP_NODE_VARIABLE)) {
                        snprintf(Sexp_nodes[a[k]].text, TOKEN_LENGTH, "%d", f);
                        snprintf(Sexp_nodes[b[k]].text, TOKEN_LENGTH, "%d", f);
                        break;
                    }
                }
            }
        }
        std::vector<int> compiled_results, walked_results;
        frame(compiled, f, compiled_results);
        for (int op : Compared_ops) {
            Real_bodies[op] = sexp_swap_operator_body(op, walk_body);
        }
        frame(walked, f, walked_results);
        for (int op : Compared_ops) {
            sexp_swap_operator_body(op, Real_bodies[op]);
        }
        for (size_t i = 0; i < texts.size(); i++) {
            ASSERT_EQ(compiled_results[i], walked_results[i]) << texts[i];
            std::vector<int> a, b;
            formula_nodes(compiled[i], a);
            formula_nodes(walked[i], b);
            ASSERT_EQ(a.size(), b.size());
            for (size_t k = 0; k < a.size(); k++) {
                ASSERT_EQ(Sexp_nodes[a[k]].value, Sexp_nodes[b[k]].value) << texts[i] << " node " << k;
            }
        }
    }
}

TEST_F(SexpEvalTest, OperatorWithoutBodyEndsTheProgram)
{
    // An AI goal, and the list form of a ship's initial goals.
    const struct {
        const char *formula;
        const char *message;
    } rows[] = {
        {"( ai-chase \"Alpha 1\" 50 )", "Looking for SEXP operator, found 'ai-chase'.\n"},
        {"( goals ( ai-chase \"Alpha 1\" 50 ) )", "Looking for SEXP operator, found 'goals'.\n"},
    };
    for (const auto &row : rows) {
        const char *formula = row.formula;
        auto r = testutil::run_in_child([formula] {
            sexp_init();
            parsetest::start_parse(formula);
            int node = sexp_parse_from_text();
            sexp_eval(node);
        });
        EXPECT_EQ(r.exit_status, 1) << formula;
        EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    }
}

}  // namespace
