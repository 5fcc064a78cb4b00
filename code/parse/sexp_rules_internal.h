/*
 * The logic, comparison, arithmetic and time operators written once over an
 * argument cursor, so that the registered bodies (which walk the nodes) and
 * the evaluator's compiled form of a formula (which walks its own steps)
 * run the same rules and read and write the same cached values.
 *
 * A cursor stands on one argument and offers:
 *   more()          an argument is there (false past the last)
 *   is_list()       the argument is a list (its first element is an operator)
 *   eval()          evaluates a list argument as sexp_eval does
 *   number()        the argument's value as sexp_eval_num gives it
 *   value()         the argument node's cached value
 *   child_value()   the cached value of a list argument's operator atom
 *   has_next(), next_value()  the next argument and its node's cached value
 *   next()          steps to the next argument
 * Cached values are always read from the pool as they are now.
 */
#ifndef PARSE_SEXP_RULES_INTERNAL_H
#define PARSE_SEXP_RULES_INTERNAL_H

#include "globalincs/frameclock.h"
#include "parse/sexp.h"

// The cursor of the registered bodies: the argument nodes themselves.
struct sexp_node_args {
    int node;

    bool more() const { return node >= 0; }
    bool is_list() const { return Sexp_nodes[node].first >= 0; }
    int eval() const { return sexp_eval(node); }
    int number() const { return sexp_eval_num(node); }
    int value() const { return Sexp_nodes[node].value; }
    int child_value() const { return Sexp_nodes[Sexp_nodes[node].first].value; }
    bool has_next() const { return Sexp_nodes[node].rest >= 0; }
    int next_value() const { return Sexp_nodes[Sexp_nodes[node].rest].value; }
    void next() { node = Sexp_nodes[node].rest; }
};

// "and" and "or" share one walk: every argument is evaluated and combined
// bitwise; an argument settled on the deciding value settles the whole at
// once, and the whole settles the other way when every argument has.
template <class Args>
inline int sexp_combine_all(Args a, bool is_and)
{
    const int deciding = is_and ? SEXP_STICKY_FALSE : SEXP_STICKY_TRUE;
    const int settled = is_and ? SEXP_STICKY_TRUE : SEXP_STICKY_FALSE;
    if (!a.more()) {
        return settled;
    }
    int all_settled = 1;
    int result;
    if (!a.is_list()) {
        result = a.number();
    } else {
        result = sexp_result_is_true(a.eval());
        if (a.value() == deciding) {
            return deciding;
        }
        if (a.value() != settled) {
            all_settled = 0;
        }
    }
    for (a.next(); a.more(); a.next()) {
        const int r = sexp_result_is_true(a.is_list() ? a.eval() : a.number());
        result = is_and ? (result & r) : (result | r);
        const int value = a.value();
        if (value == deciding) {
            return deciding;
        }
        if (value != settled) {
            all_settled = 0;
        }
    }
    return all_settled ? settled : result;
}

template <class Args>
inline int sexp_logic_not(Args a)
{
    if (!a.more()) {
        return 1;
    }
    if (!a.is_list()) {
        return a.number() == 0 ? 1 : 0;
    }
    const int r = a.eval();
    switch (a.value()) {
    case SEXP_STICKY_FALSE:
        return SEXP_STICKY_TRUE;
    case SEXP_STICKY_TRUE:
        return SEXP_STICKY_FALSE;
    case SEXP_RESULT_NOT_YET:
    case SEXP_RESULT_NEVER:
        return 1;
    default:
        return sexp_result_is_true(r) ? 0 : 1;
    }
}

// The settled code that a comparison takes from a cached value: 0 for not
// yet, sticky false for never, 1 to go on.
inline int sexp_compare_check(int value)
{
    if (value == SEXP_RESULT_NOT_YET) {
        return 0;
    }
    if (value == SEXP_RESULT_NEVER) {
        return SEXP_STICKY_FALSE;
    }
    return 1;
}

template <class Args>
inline int sexp_compare(Args a, int op_value)
{
    if (!a.more()) {
        return 1;
    }
    const int first = a.number();
    if (a.is_list()) {
        const int c = sexp_compare_check(a.child_value());
        if (c != 1) {
            return c;
        }
    }
    a.next();
    if (!a.more()) {
        return 1;
    }
    if (a.is_list()) {
        const int c = sexp_compare_check(a.child_value());
        if (c != 1) {
            return c;
        }
    }
    for (; a.more(); a.next()) {
        if (a.is_list()) {
            const int c = sexp_compare_check(a.child_value());
            if (c != 1) {
                return c;
            }
        }
        if (a.has_next()) {
            const int c = sexp_compare_check(a.next_value());
            if (c != 1) {
                return c;
            }
        }
        const int v = a.number();
        const bool holds = op_value == OP_EQUALS ? first == v : op_value == OP_GREATER_THAN ? first > v : first < v;
        if (!holds) {
            return 0;
        }
    }
    return 1;
}

// Signed overflow is undefined: the sums and products wrap in unsigned 32-bit
// arithmetic and convert back.
inline int sexp_wrap_add(int a, int b)
{
    return (int)((unsigned)a + (unsigned)b);
}
inline int sexp_wrap_sub(int a, int b)
{
    return (int)((unsigned)a - (unsigned)b);
}
inline int sexp_wrap_mul(int a, int b)
{
    return (int)((unsigned)a * (unsigned)b);
}
// Division by 0 gives 0; the smallest int by -1 gives the wrapped quotient
// (itself) instead of trapping.
inline int sexp_safe_div(int a, int b)
{
    if (b == 0) {
        return 0;
    }
    if (b == -1) {
        return (int)(0u - (unsigned)a);
    }
    return a / b;
}
inline int sexp_safe_mod(int a, int b)
{
    if (b == 0 || b == -1) {
        return 0;
    }
    return a % b;
}

template <class Args>
inline int sexp_add(Args a)
{
    if (!a.more()) {
        return 0;
    }
    int sum = a.number();
    if (a.is_list()) {
        const int v = a.child_value();
        if (v == SEXP_RESULT_NOT_YET || v == SEXP_RESULT_NEVER) {
            return v;
        }
    }
    for (Args prev = a; a.next(), a.more(); prev = a) {
        const int v = a.number();
        if (a.value() == SEXP_RESULT_NOT_YET) {
            return SEXP_RESULT_NOT_YET;
        }
        if (prev.is_list() && prev.child_value() == SEXP_RESULT_NEVER) {
            return SEXP_RESULT_NEVER;
        }
        sum = sexp_wrap_add(sum, v);
    }
    return sum;
}

// "-", "*", "/" and "mod": the first argument, then each later one in turn.
template <class Args>
inline int sexp_arith(Args a, int op_value)
{
    if (!a.more()) {
        return 0;
    }
    int acc = a.number();
    for (a.next(); a.more(); a.next()) {
        const int v = a.number();
        switch (op_value) {
        case OP_MINUS:
            acc = sexp_wrap_sub(acc, v);
            break;
        case OP_MUL:
            acc = sexp_wrap_mul(acc, v);
            break;
        case OP_DIV:
            acc = sexp_safe_div(acc, v);
            break;
        default:
            acc = sexp_safe_mod(acc, v);
            break;
        }
    }
    return acc;
}

// Whole seconds of mission time.
inline int sexp_mission_seconds()
{
    return mission_time >> 16;
}

// "has-time-elapsed": settled true once the whole seconds reach the argument.
template <class Args>
inline int sexp_has_time_elapsed(Args a)
{
    return sexp_mission_seconds() >= (a.more() ? a.number() : 0) ? SEXP_STICKY_TRUE : 0;
}

#endif
