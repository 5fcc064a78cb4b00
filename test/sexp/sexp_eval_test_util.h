// Helpers of the evaluator and operator-family tests: formulas read by the
// real reader and evaluated with a mission clock the test sets.
#ifndef TEST_PARSE_SEXP_EVAL_TEST_UTIL_H
#define TEST_PARSE_SEXP_EVAL_TEST_UTIL_H

#include "globalincs/frameclock.h"
#include "parse/parse_test_util.h"
#include "sexp/sexp.h"
#include "sexp/sexp_internal.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace sexptest {

// One row of a formula table: text, mission time in seconds (16.16 fixed
// point), expected result and expected cached value of the top node.
struct eval_row {
    const char *formula;
    fix time;
    int result;
    int value;
};

// Texts that the recording action saw, in order.
inline std::vector<std::string> &recorded()
{
    static std::vector<std::string> texts;
    return texts;
}

// The recording action stands in "ai-play-dead", an operator that the game
// never evaluates: it records the text of its argument and returns 1.
inline int record_body(int node, int, int)
{
    recorded().push_back(node >= 0 ? sexp_node_text(node) : "");
    return 1;
}

class EvalTest : public parsetest::ParseTest {
protected:
    void SetUp() override
    {
        parsetest::ParseTest::SetUp();
        static bool registered = false;
        if (!registered) {
            registered = true;
            const sexp_body_row row = {OP_AI_PLAY_DEAD, record_body};
            sexp_register_operator_bodies(&row, 1);
        }
        for (int i = 0; i < Num_sexp_nodes; i++) {
            Sexp_nodes[i].type &= ~SEXP_NODE_MARKED;
        }
        sexp_init();
        recorded().clear();
        mission_time = 0;
        srand(1);
    }
    void TearDown() override
    {
        mission_time = 0;
        parsetest::ParseTest::TearDown();
    }
    static int read(const std::string &text)
    {
        parsetest::start_parse(text);
        return sexp_parse_from_text();
    }
    static void add_variable(int slot, const char *name, const char *value)
    {
        Sexp_variables[slot].type = SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER;
        snprintf(Sexp_variables[slot].name, sizeof(Sexp_variables[slot].name), "%s", name);
        snprintf(Sexp_variables[slot].text, sizeof(Sexp_variables[slot].text), "%s", value);
    }
    // The node of the n-th argument (from 0) of the operator atom op.
    static int arg(int op, int n)
    {
        int node = Sexp_nodes[op].rest;
        while (n-- > 0 && node >= 0) {
            node = Sexp_nodes[node].rest;
        }
        return node;
    }
    // The operator atom of the n-th argument of op (a list).
    static int arg_op(int op, int n)
    {
        return Sexp_nodes[arg(op, n)].first;
    }
    // Reads and evaluates each row once on a fresh pool.
    void check_rows(const eval_row *rows, size_t count)
    {
        for (size_t i = 0; i < count; i++) {
            sexp_init();
            mission_time = rows[i].time;
            int node = read(rows[i].formula);
            ASSERT_GE(node, 0) << rows[i].formula;
            EXPECT_EQ(sexp_eval(node), rows[i].result) << rows[i].formula;
            EXPECT_EQ(Sexp_nodes[node].value, rows[i].value) << rows[i].formula;
        }
    }
};

// Every named operator has a help row that starts with its name.
inline void expect_help_rows(std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const int row = sexp_operator_index(name);
        ASSERT_GE(row, 0) << name;
        const char *help = sexp_operator_help_text(Sexp_operators[row].value);
        ASSERT_NE(help, nullptr) << name;
        EXPECT_EQ(std::string(help).rfind(name, 0), 0u) << name;
    }
}

}  // namespace sexptest

#endif
