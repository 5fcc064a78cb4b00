// Mission-language operators: logic, comparison and arithmetic operators.
#include "sexp/sexp.h"
#include "sexp/sexp_rules_internal.h"
#include "sexp/sexp_families.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

// Value of one argument: a literal read as a number, a list evaluated.
static inline int sexp_arg_value(int node)
{
    return sexp_eval_num(node);
}

// Tests the first link, not the kind bits, just as sexp_eval_num does, so a list node without
// elements counts as a literal here. A negative index is answered before the pool is read.
static inline bool sexp_is_list(int node)
{
    return node >= 0 && Sexp_nodes[node].first >= 0;
}

static inline bool sexp_is_locked(int node)
{
    return node == Sexp_locked_true || node == Sexp_locked_false;
}

static int sexp_op_and(int node, int, int)
{
    // "and" and "or" share this routine; only the flag differs, true here and false for "or".
    return sexp_combine_all(sexp_node_args{node}, true);
}

static int sexp_op_or(int node, int, int)
{
    return sexp_combine_all(sexp_node_args{node}, false);
}

static int sexp_op_not(int node, int, int)
{
    return sexp_logic_not(sexp_node_args{node});
}

// Walks the arguments in order, with result holding whether the ones so far are true and all_true
// whether they are settled for good. Take two formulas A and B: both false gives 0; A true alone
// latches A and gives 0; B true on a later pass completes the order. B true while A is still false
// gives SEXP_STICKY_FALSE, and the sequence can never succeed afterwards.
static int sexp_op_and_sequence(int node, int, int)
{
    if (node < 0) {
        return SEXP_STICKY_TRUE;
    }
    int all_true = 1;
    int result;
    if (!sexp_is_list(node)) {
        result = sexp_arg_value(node);
    } else {
        result = sexp_result_is_true(sexp_eval(node));
        // The truth value alone cannot tell "false now" from "false for good"; the node's cached
        // value can, so it is read after the evaluation.
        if (Sexp_nodes[node].value == SEXP_STICKY_FALSE) {
            return SEXP_STICKY_FALSE;
        }
        if (result) {
            // Latch: once true, the first argument stays true.
            Sexp_nodes[Sexp_nodes[node].first].value = SEXP_STICKY_TRUE;
        }
        // The latch above went to the operator atom, not to this list node. On the pass that sets
        // it this node may still hold 1, so a completed sequence then answers 1 and turns sticky
        // on a later pass.
        if (Sexp_nodes[node].value != SEXP_STICKY_TRUE) {
            all_true = 0;
        }
    }
    for (node = Sexp_nodes[node].rest; node >= 0; node = Sexp_nodes[node].rest) {
        int t = sexp_result_is_true(sexp_is_list(node) ? sexp_eval(node) : sexp_arg_value(node));
        // Must run before t is merged into result, while result still speaks for the earlier
        // arguments only.
        if (t && result == 0) {
            // True before an earlier argument: the order is broken for good.
            return SEXP_STICKY_FALSE;
        }
        if (Sexp_nodes[node].value == SEXP_STICKY_FALSE) {
            return SEXP_STICKY_FALSE;
        }
        result &= t;
        // The locked atoms are shared by every formula, so no latch is written to them.
        if (result == 1 && !sexp_is_locked(node)) {
            Sexp_nodes[node].value = SEXP_STICKY_TRUE;
        }
        if (Sexp_nodes[node].value != SEXP_STICKY_TRUE) {
            all_true = 0;
        }
    }
    // Sticky only when no argument can change any more; until then the answer is worked out again
    // on each pass.
    return all_true ? SEXP_STICKY_TRUE : result;
}

static int sexp_op_compare(int node, int, int op_value)
{
    return sexp_compare(sexp_node_args{node}, op_value);
}

static int sexp_op_add(int node, int, int)
{
    return sexp_add(sexp_node_args{node});
}

static int sexp_op_arith(int node, int, int op_value)
{
    return sexp_arith(sexp_node_args{node}, op_value);
}

// Keeps a number on an argument node. A literal shows it in its text too; a
// variable atom's text is its slot number and is never replaced.
static void sexp_keep_number(int node, int number)
{
    // Writing a number here would replace the text "true" or "false" in every formula that uses
    // the atom.
    if (sexp_is_locked(node)) {
        return;
    }
    sexp_node &n = Sexp_nodes[node];
    n.number = number;
    // This code is what makes number valid: readers look at number only while value holds it.
    n.value = SEXP_NUMBER_FIXED;
    if (n.first < 0 && !(n.type & SEXP_NODE_VARIABLE)) {
        snprintf(n.text, sizeof(n.text), "%d", number);
    }
}

static int sexp_op_rand(int node, int, int op_value)
{
    if (node < 0) {
        return 0;
    }
    // "rand" keeps its result on its first argument node, so later passes end here without
    // evaluating the bounds or touching the generator.
    if (Sexp_nodes[node].value == SEXP_NUMBER_FIXED) {
        return Sexp_nodes[node].number;
    }
    int low = sexp_arg_value(node);
    int high_node = Sexp_nodes[node].rest;
    // A missing high argument has index -1 and reads as 0.
    int high = sexp_arg_value(high_node);
    int seed_node = high_node >= 0 ? Sexp_nodes[high_node].rest : -1;
    int seed = 0;
    if (seed_node >= 0) {
        // The kept number must win over the text: a variable atom's text stays its slot number, so
        // evaluating it would bring back the variable's value instead of the advanced seed.
        seed = Sexp_nodes[seed_node].value == SEXP_NUMBER_FIXED ? Sexp_nodes[seed_node].number : sexp_arg_value(seed_node);
    }
    // A seed of 0 or below leaves the generator in its current state.
    if (seed > 0) {
        srand((unsigned)seed);
    }
    int result;
    if (high < low) {
        // The draw is thrown away, but the generator advances by one step just as in the other
        // branch.
        rand();
        result = low;
    } else {
        // The range of the whole int span does not fit in an int.
        long long range = (long long)high - low + 1;
        // With low 1 and high 6 the range is 6; a draw of 13 leaves 1, so the result is 2. Both
        // bounds can occur.
        result = (int)(low + (long long)rand() % range);
    }
    if (op_value == OP_RAND) {
        // Has to follow the evaluation of the bounds, since it overwrites the first argument's
        // cached value and, for a plain literal, its text, which was the low bound.
        sexp_keep_number(node, result);
    } else if (seed > 0) {
        // Seeding again repeats the draw used above, so the next seed depends on the old seed
        // alone and not on the range.
        srand((unsigned)seed);
        int n = rand();
        // Only an atom seed is replaced: a formula giving the seed is
        // evaluated afresh on every pass.
        if (Sexp_nodes[seed_node].first < 0) {
            // Keeps the next seed between 1 and 2147483647, so it passes the seed > 0 test again:
            // a draw of 0 gives 1, and 2147483647 also gives 1 instead of overflowing.
            sexp_keep_number(seed_node, n % 2147483647 + 1);
        }
    }
    return result;
}

// Rows that share a body are told apart by the value passed to it, so the value in a row selects
// the behaviour.
static const sexp_body_row Sexp_arithmetic_bodies[] = {
    {OP_AND, sexp_op_and},
    {OP_OR, sexp_op_or},
    {OP_NOT, sexp_op_not},
    {OP_AND_IN_SEQUENCE, sexp_op_and_sequence},
    {OP_EQUALS, sexp_op_compare},
    {OP_GREATER_THAN, sexp_op_compare},
    {OP_LESS_THAN, sexp_op_compare},
    {OP_PLUS, sexp_op_add},
    {OP_MINUS, sexp_op_arith},
    {OP_MUL, sexp_op_arith},
    {OP_DIV, sexp_op_arith},
    {OP_MOD, sexp_op_arith},
    {OP_RAND, sexp_op_rand},
    {OP_RAND_MULTIPLE, sexp_op_rand},
};

// Holds one row for each operator in the body table above; a new operator needs a row in both.
static const sexp_help_text Sexp_arithmetic_help[] = {
    {OP_AND,
     "And (Boolean operator)\r\n\tAnd is true if all of its arguments are true.\r\n\r\n"
     "Returns a boolean value.  Takes 2 or more boolean arguments."},
    {OP_OR,
     "Or (Boolean operator)\r\n\tOr is true if any of its arguments is true.\r\n\r\n"
     "Returns a boolean value.  Takes 2 or more boolean arguments."},
    {OP_NOT,
     "Not (Boolean operator)\r\n\tReturns opposite boolean value of argument (True becomes false, and "
     "false becomes true).\r\n\r\nReturns a boolean value.  Takes 1 boolean argument."},
    {OP_AND_IN_SEQUENCE,
     "And in sequence (Boolean operator)\r\n\tTrue if all of its arguments have become true in the order "
     "they are listed in.\r\n\r\nReturns a boolean value.  Takes 2 or more boolean arguments."},
    {OP_EQUALS,
     "Equals (Boolean operator)\r\n\tIs true if all of its arguments are equal.\r\n\r\n"
     "Returns a boolean value.  Takes 2 or more numeric arguments."},
    {OP_GREATER_THAN,
     "Greater than (Boolean operator)\r\n\tTrue if the first argument is greater than every later one.\r\n\r\n"
     "Returns a boolean value.  Takes 2 or more numeric arguments."},
    {OP_LESS_THAN,
     "Less than (Boolean operator)\r\n\tTrue if the first argument is less than every later one.\r\n\r\n"
     "Returns a boolean value.  Takes 2 or more numeric arguments."},
    {OP_PLUS,
     "Plus (Arithmetic operator)\r\n\tAdds numbers and returns the sum.\r\n\r\n"
     "Returns a number.  Takes 2 or more numeric arguments."},
    {OP_MINUS,
     "Minus (Arithmetic operator)\r\n\tSubtracts each later number from the first one.\r\n\r\n"
     "Returns a number.  Takes 2 or more numeric arguments."},
    {OP_MUL,
     "Multiply (Arithmetic operator)\r\n\tMultiplies numbers and returns the product.\r\n\r\n"
     "Returns a number.  Takes 2 or more numeric arguments."},
    {OP_DIV,
     "Divide (Arithmetic operator)\r\n\tDivides the first number by each later one, dropping the "
     "fraction; a division by 0 gives 0.\r\n\r\nReturns a number.  Takes 2 or more numeric arguments."},
    {OP_MOD,
     "Mod (Arithmetic operator)\r\n\tRemainder of the first number divided by each later one; the sign "
     "follows the first number, a remainder by 0 gives 0.\r\n\r\n"
     "Returns a number.  Takes 2 or more numeric arguments."},
    {OP_RAND,
     "Rand (Arithmetic operator)\r\n\tGives a random number in a range, the same one for the rest of the mission.\r\n\r\n"
     "Returns a number.  Takes 2 or 3 numeric arguments...\r\n"
     "\t1:\tLow range of random number.\r\n"
     "\t2:\tHigh range of random number.\r\n"
     "\t3:\tSeed for the random number generator (optional)."},
    {OP_RAND_MULTIPLE,
     "Rand-multiple (Arithmetic operator)\r\n\tGives a new random number in a range every time it is "
     "evaluated.\r\n\r\nReturns a number.  Takes 2 or 3 numeric arguments...\r\n"
     "\t1:\tLow range of random number.\r\n"
     "\t2:\tHigh range of random number.\r\n"
     "\t3:\tSeed for the random number generator (optional)."},
};

void sexp_family_arithmetic_register()
{
    // The counts come from the array sizes, so added rows are registered without a change here.
    sexp_register_operator_bodies(Sexp_arithmetic_bodies, (int)(sizeof(Sexp_arithmetic_bodies) / sizeof(Sexp_arithmetic_bodies[0])));
    sexp_register_help_texts(Sexp_arithmetic_help, (int)(sizeof(Sexp_arithmetic_help) / sizeof(Sexp_arithmetic_help[0])));
}
