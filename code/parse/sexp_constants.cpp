// Mission-language operators: constant, string, number and time operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"
#include "parse/sexp_rules_internal.h"


#include <climits>
#include <cmath>
#include <cstring>

// Answers the basic operators on truth values, texts, numbers and mission time, plus "cond" and
// two that do nothing. Each body receives the first argument node, or -1, and walks the rest links
// from there; operators that differ only in a comparison share a body and branch on the operator
// value. Sticky codes returned here are stored by the evaluator in the operator's node, while its
// caller sees 1 or 0. The two tables at the end take effect only once the register function has
// run.
static int sexp_op_true(int, int, int)
{
    return SEXP_STICKY_TRUE;
}

static int sexp_op_false(int, int, int)
{
    return SEXP_STICKY_FALSE;
}

// Result of an operator just evaluated, with its settled mark kept: the
// evaluator answers 1 or 0 for sticky nodes, "cond" hands the mark on.
static int sexp_eval_keeping_sticky(int op)
{
    // Evaluate first and read the mark afterwards, because the evaluation is what writes it. The
    // node is indexed afresh because a body may grow the pool.
    int r = sexp_eval(op);
    if (op >= 0 && (Sexp_nodes[op].value == SEXP_STICKY_TRUE || Sexp_nodes[op].value == SEXP_STICKY_FALSE)) {
        return Sexp_nodes[op].value;
    }
    return r;
}

// Tries the clauses in order and runs the actions of the first one whose condition holds; later
// clauses are then not evaluated at all. Without any clause the answer is 0.
static int sexp_op_cond(int node, int, int)
{
    int result = 0;
    for (; node >= 0; node = Sexp_nodes[node].rest) {
        int clause = Sexp_nodes[node].first;
        // The condition must be a formula in parentheses; a bare atom has no
        // first element and evaluates as node -1.
        int condition = clause >= 0 ? Sexp_nodes[clause].first : -1;
        result = sexp_eval(condition);
        if (!sexp_result_is_true(result)) {
            if (condition >= 0 && Sexp_nodes[condition].value == SEXP_STICKY_FALSE) {
                result = SEXP_STICKY_FALSE;
            }
            continue;
        }
        // Drops the condition's own result, so that a clause with a true condition but no actions
        // answers 0.
        result = 0;
        for (int action = Sexp_nodes[clause].rest; action >= 0; action = Sexp_nodes[action].rest) {
            // All actions of the clause run, whatever each one answers; only the last result is
            // handed back, with its sticky code if it has one.
            result = sexp_eval_keeping_sticky(Sexp_nodes[action].first);
        }
        return result;
    }
    return result;
}

// Compares the first text with each later one, not neighbours with each other: "string-less-than"
// on a, c, b holds because a sorts before both. The order is by byte value, so "Z" sorts before
// "a". One failed comparison settles the answer as 0, and a single text with nothing to compare
// answers 1.
static int sexp_op_string_compare(int node, int, int op_value)
{
    const char *first = sexp_node_text(node);
    if (!first) {
        return 1;
    }
    for (node = Sexp_nodes[node].rest; node >= 0; node = Sexp_nodes[node].rest) {
        int c = strcmp(first, sexp_node_text(node));
        bool holds = op_value == OP_STRING_EQUALS ? c == 0 : op_value == OP_STRING_GREATER_THAN ? c > 0 : c < 0;
        if (!holds) {
            return 0;
        }
    }
    return 1;
}

static int sexp_op_string_to_int(int node, int, int)
{
    // Null reads as 0, reading stops at the first character that is no digit, and long numbers
    // clamp to the int range: "12abc" gives 12 and " -7" gives -7.
    return sexp_text_to_int(sexp_node_text(node));
}

static int sexp_op_abs(int node, int, int)
{
    int v = sexp_eval_num(node);
    // The smallest int has no positive counterpart and stays itself.
    return v < 0 && v != INT_MIN ? -v : v;
}

static int sexp_op_min_max(int node, int, int op_value)
{
    // Starting from the opposite extreme lets the first argument replace it. For "min" on 4, -2, 9
    // the result goes 4, -2, -2. With no arguments the extreme itself is returned.
    int result = op_value == OP_MIN ? INT_MAX : INT_MIN;
    for (; node >= 0; node = Sexp_nodes[node].rest) {
        int v = sexp_eval_num(node);
        if (op_value == OP_MIN ? v < result : v > result) {
            result = v;
        }
    }
    return result;
}

static int sexp_op_avg(int node, int, int)
{
    unsigned sum = 0;  // wraps like a 32-bit sum, without undefined overflow
    int count = 0;
    for (; node >= 0; node = Sexp_nodes[node].rest) {
        sum += (unsigned)sexp_eval_num(node);
        count++;
    }
    // Guards the division below against an empty argument list.
    if (count == 0) {
        return 0;
    }
    // The cast back to int restores the sign of the sum. Adding 0.5 before floor rounds halves
    // upwards for either sign: 1 and 2 average 1.5 and give 2, while -1 and -2 average -1.5 and
    // give -1.
    return (int)floor((double)(int)sum / count + 0.5);
}

static int sexp_op_has_time_elapsed(int node, int, int)
{
    return sexp_has_time_elapsed(sexp_node_args{node});
}

static int sexp_op_mission_time(int, int, int)
{
    return sexp_mission_seconds();
}

// Also serves "remove-goal", whose arguments are therefore never evaluated.
static int sexp_op_do_nothing(int, int, int)
{
    return 1;
}

// A new operator needs a row here for its body and one in the help table for its text; the
// register function takes both row counts from the arrays.
static const sexp_body_row Sexp_constants_bodies[] = {
    {OP_TRUE, sexp_op_true},
    {OP_FALSE, sexp_op_false},
    {OP_COND, sexp_op_cond},
    {OP_STRING_EQUALS, sexp_op_string_compare},
    {OP_STRING_GREATER_THAN, sexp_op_string_compare},
    {OP_STRING_LESS_THAN, sexp_op_string_compare},
    {OP_STRING_TO_INT, sexp_op_string_to_int},
    {OP_ABS, sexp_op_abs},
    {OP_MIN, sexp_op_min_max},
    {OP_MAX, sexp_op_min_max},
    {OP_AVG, sexp_op_avg},
    {OP_HAS_TIME_ELAPSED, sexp_op_has_time_elapsed},
    {OP_MISSION_TIME, sexp_op_mission_time},
    {OP_DO_NOTHING, sexp_op_do_nothing},
    {OP_REMOVE_GOAL, sexp_op_do_nothing},
};

static const sexp_help_text Sexp_constants_help[] = {
    {OP_TRUE, "True (Boolean operator)\r\n\tA true boolean state\r\n\r\nReturns a boolean value."},
    {OP_FALSE, "False (Boolean operator)\r\n\tA false boolean state\r\n\r\nReturns a boolean value."},
    {OP_COND,
     "Conditional (Conditional operator)\r\n\tRuns the actions of the first clause whose condition is "
     "true.\r\n\r\nTakes one or more clauses, each a list of a condition followed by actions."},
    {OP_STRING_EQUALS,
     "String-equals (Boolean operator)\r\n\tTrue if the first text equals every later one (case "
     "counts).\r\n\r\nReturns a boolean value.  Takes 2 or more string arguments."},
    {OP_STRING_GREATER_THAN,
     "String-greater-than (Boolean operator)\r\n\tTrue if the first text sorts after every later "
     "one.\r\n\r\nReturns a boolean value.  Takes 2 or more string arguments."},
    {OP_STRING_LESS_THAN,
     "String-less-than (Boolean operator)\r\n\tTrue if the first text sorts before every later "
     "one.\r\n\r\nReturns a boolean value.  Takes 2 or more string arguments."},
    {OP_STRING_TO_INT,
     "String-to-int (Arithmetic operator)\r\n\tReads a text as a whole number; a text that does not "
     "begin with a number gives 0.\r\n\r\nReturns a number.  Takes 1 string argument."},
    {OP_ABS, "Absolute value (Arithmetic operator)\r\n\tReturns the absolute value of a number.\r\n\r\n"
             "Returns a number.  Takes 1 numeric argument."},
    {OP_MIN, "Minimum value (Arithmetic operator)\r\n\tReturns the smallest of its numbers.\r\n\r\n"
             "Returns a number.  Takes 1 or more numeric arguments."},
    {OP_MAX, "Maximum value (Arithmetic operator)\r\n\tReturns the largest of its numbers.\r\n\r\n"
             "Returns a number.  Takes 1 or more numeric arguments."},
    {OP_AVG, "Average value (Arithmetic operator)\r\n\tReturns the mean of its numbers, rounded half "
             "up.\r\n\r\nReturns a number.  Takes 1 or more numeric arguments."},
    {OP_HAS_TIME_ELAPSED,
     "Has time elapsed (Boolean operator)\r\n\tBecomes true when the given number of seconds of mission "
     "time have passed.\r\n\r\nReturns a boolean value.  Takes 1 numeric argument...\r\n"
     "\t1:\tThe number of seconds."},
    {OP_MISSION_TIME,
     "Mission time (Status operator)\r\n\tWhole seconds since the mission started.\r\n\r\n"
     "Returns a number.  Takes no arguments."},
    {OP_DO_NOTHING, "Do-nothing (Action operator)\r\n\tDoes nothing.\r\n\r\nTakes no arguments."},
    {OP_REMOVE_GOAL,
     "Remove goal (Action operator)\r\n\tKept so that older missions still read; it has no effect and the "
     "order stays.\r\n\r\nTakes 2 arguments...\r\n\t1:\tName of the ship or wing.\r\n\t2:\tThe order (an AI "
     "goal operator)."},
};

void sexp_family_constants_register()
{
    sexp_register_operator_bodies(Sexp_constants_bodies, (int)(sizeof(Sexp_constants_bodies) / sizeof(Sexp_constants_bodies[0])));
    sexp_register_help_texts(Sexp_constants_help, (int)(sizeof(Sexp_constants_help) / sizeof(Sexp_constants_help[0])));
}
