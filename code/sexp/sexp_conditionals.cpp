// Mission-language operators: conditionals and argument lists.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"

#include "globalincs/pstypes.h"

#include <cstdlib>
#include <cstring>

// Runs conditional formulas: a condition is evaluated and, when it is true, actions follow, either
// plainly or for candidates from an argument list. In the argument form sexp_op_when hands the
// unevaluated condition to the list operator, which tries it on candidates and leaves those that
// pass in Sexp_true_arguments. sexp_run_actions then walks that list, with Sexp_current_argument
// naming the candidate an action works on. Both are shared globals, so the list must be filled
// before the actions run and cleared only afterwards. sexp_tree_has_argument decides which actions
// are repeated per candidate.
int sexp_tree_has_argument(int node)
{
    // Walks the rest chain in a loop and recurses only into first elements,
    // so a long argument chain costs no stack.
    for (; node >= 0; node = Sexp_nodes[node].rest) {
        if (!strcmp(Sexp_nodes[node].text, "<argument>")) {
            return 1;
        }
        if (sexp_tree_has_argument(Sexp_nodes[node].first)) {
            return 1;
        }
    }
    return 0;
}

static void sexp_push_true_argument(int node)
{
    // Freed by sexp_clear_true_arguments with delete.
    sexp_argument_cell *cell = new sexp_argument_cell;
    cell->node = node;
    // Linking at the front reverses the test order: if A, B and C pass in that order, the list
    // reads C, B, A, and repeated actions run for C first.
    cell->next = Sexp_true_arguments;
    Sexp_true_arguments = cell;
}

// Tests one candidate against the condition: everything cached for an earlier
// candidate is reset first; a true result puts the candidate at the front of
// the true-argument list.
static int sexp_test_candidate(int candidate, int condition)
{
    int r = 0;
    if (condition >= 0) {
        // The stored results have to go before sexp_eval runs, and Sexp_current_argument has to
        // name the new candidate by then; otherwise the answer could belong to the candidate
        // tested before. Without a condition r simply stays 0.
        Sexp_nodes[condition].value = SEXP_RESULT_UNKNOWN;
        sexp_reset_tree_values(Sexp_nodes[condition].first);
        sexp_reset_tree_values(Sexp_nodes[condition].rest);
        Sexp_current_argument = candidate;
        r = sexp_eval(condition);
    }
    if (sexp_result_is_true(r)) {
        sexp_push_true_argument(candidate);
    }
    return r;
}

// Tries the condition on a whole candidate chain and returns how many passed. The true-argument
// list is emptied first, so afterwards it holds the passes of this call alone; the caller has to
// use it before the next test clears it.
int sexp_test_arguments(int node, int condition)
{
    sexp_clear_true_arguments();
    int count = 0;
    for (; node >= 0; node = Sexp_nodes[node].rest) {
        // The flag is tested first, so an invalidated candidate is neither evaluated nor counted.
        if ((Sexp_nodes[node].flags & SEXP_FLAG_ARGUMENT_VALID) && sexp_result_is_true(sexp_test_candidate(node, condition))) {
            count++;
        }
    }
    Sexp_current_argument = -1;
    return count;
}

// Runs the actions after a true condition: one that mentions "<argument>"
// once per true candidate, front to back; any other once.
static void sexp_run_actions(int action)
{
    for (; action >= 0; action = Sexp_nodes[action].rest) {
        // The action chain holds its operators in the first links, and an entry without one is
        // skipped. All repeats of one action finish before the next action starts: with two true
        // candidates, an action naming the argument runs twice, then a following plain action runs
        // once.
        int op = Sexp_nodes[action].first;
        if (op < 0) {
            continue;
        }
        if (!strcmp(Sexp_nodes[op].text, "<argument>") || sexp_tree_has_argument(Sexp_nodes[op].first) ||
            sexp_tree_has_argument(Sexp_nodes[op].rest)) {
            for (sexp_argument_cell *cell = Sexp_true_arguments; cell; cell = cell->next) {
                Sexp_current_argument = cell->node;
                sexp_eval(op);
            }
            Sexp_current_argument = -1;
        } else {
            sexp_eval(op);
        }
    }
}

// Shared body of the four conditional operators; op_value tells them apart. It finds the condition
// and the actions, evaluates, runs the actions on a true result, and clears the argument state
// before it decides what to return.
static int sexp_op_when(int node, int, int op_value)
{
    if (node < 0) {
        return 0;
    }
    bool argument_form = op_value == OP_WHEN_ARGUMENT || op_value == OP_EVERY_TIME_ARGUMENT;
    int condition;
    int actions;
    int r;
    if (!argument_form) {
        condition = Sexp_nodes[node].first;
        actions = Sexp_nodes[node].rest;
        r = sexp_eval(condition);
    } else {
        // Here the first argument is the list, the second the condition and the rest are actions,
        // one place further along than in the plain form. A missing second argument leaves both
        // condition and actions at -1.
        int list = Sexp_nodes[node].first;
        int second = Sexp_nodes[node].rest;
        condition = second >= 0 ? Sexp_nodes[second].first : -1;
        actions = second >= 0 ? Sexp_nodes[second].rest : -1;
        // The condition is passed on as a node, not evaluated here, because the list operator has
        // to evaluate it again for each candidate it tries.
        r = sexp_eval(list, condition);
    }
    if (sexp_result_is_true(r)) {
        sexp_run_actions(actions);
    }
    // The cleanup comes after the actions, which still need the list, and it also happens when the
    // result was false.
    Sexp_current_argument = -1;
    sexp_clear_true_arguments();

    if (op_value == OP_EVERY_TIME || op_value == OP_EVERY_TIME_ARGUMENT) {
        // Evaluated afresh on every pass: nothing below may settle.
        sexp_reset_tree_values(node);
        return SEXP_RESULT_NOT_YET;
    }
    // A condition that has recorded SEXP_STICKY_FALSE on its own node makes that the result of the
    // whole operator, whatever r holds.
    if (condition >= 0 && Sexp_nodes[condition].value == SEXP_STICKY_FALSE) {
        return SEXP_STICKY_FALSE;
    }
    return r;
}

// Counts valid and invalidated candidates alike, which is what makes an invalidated one fail
// every-of.
static int sexp_count_candidates(int node)
{
    int count = 0;
    for (; node >= 0; node = Sexp_nodes[node].rest) {
        count++;
    }
    return count;
}

static int sexp_op_any_every_number_of(int node, int condition, int op_value)
{
    if (op_value == OP_NUMBER_OF) {
        // For number-of the first argument is the threshold, so the candidates start one node
        // later. With a threshold of 2 and passes for three candidates, 3 >= 2 gives 1.
        int wanted = sexp_eval_num(node);
        int candidates = node >= 0 ? Sexp_nodes[node].rest : -1;
        return sexp_test_arguments(candidates, condition) >= wanted ? 1 : 0;
    }
    int count = sexp_test_arguments(node, condition);
    if (op_value == OP_ANY_OF) {
        return count > 0 ? 1 : 0;
    }
    // With three candidates of which one is invalidated, at most two can pass, and 2 == 3 is
    // false.
    return count == sexp_count_candidates(node) ? 1 : 0;
}

// Tests the chosen candidate alone.
static int sexp_test_one(int candidate, int condition)
{
    if (!(Sexp_nodes[candidate].flags & SEXP_FLAG_ARGUMENT_VALID)) {
        return 0;
    }
    sexp_clear_true_arguments();
    int r = sexp_test_candidate(candidate, condition);
    Sexp_current_argument = -1;
    // The condition's own result is passed up, not a plain 0 or 1 as the counting operators give,
    // so the caller can still see a special result value.
    return r;
}

// Picks one valid candidate by chance and tests it. random-of marks its pick on the node and finds
// that mark again on later evaluations; random-multiple-of ignores marks and draws anew.
static int sexp_op_random_of(int op, int condition, int op_value)
{
    int first = Sexp_nodes[op].rest;
    int chosen = -1;
    if (op_value == OP_RANDOM_OF) {
        for (int n = first; n >= 0; n = Sexp_nodes[n].rest) {
            // The mark alone decides here, not validity. If the marked candidate is invalidated
            // later, sexp_test_one returns 0 and no replacement is drawn.
            if (Sexp_nodes[n].flags & SEXP_FLAG_ARGUMENT_CHOSEN) {
                chosen = n;
                break;
            }
        }
    }
    if (chosen < 0) {
        int valid = 0;
        for (int n = first; n >= 0; n = Sexp_nodes[n].rest) {
            valid += (Sexp_nodes[n].flags & SEXP_FLAG_ARGUMENT_VALID) ? 1 : 0;
        }
        // This return must stay ahead of the draw, since a remainder by zero is undefined.
        if (valid == 0) {
            Sexp_current_argument = -1;
            return 0;
        }
        // k lies between 1 and valid and counts down on valid candidates only, because the flag is
        // tested before --k. With valid, invalid, valid and rand() giving 5, k is 5 % 2 + 1 = 2,
        // and the third candidate is chosen.
        int k = rand() % valid + 1;
        for (int n = first; n >= 0; n = Sexp_nodes[n].rest) {
            if ((Sexp_nodes[n].flags & SEXP_FLAG_ARGUMENT_VALID) && --k == 0) {
                chosen = n;
                break;
            }
        }
        if (op_value == OP_RANDOM_OF) {
            Sexp_nodes[chosen].flags |= SEXP_FLAG_ARGUMENT_CHOSEN;
        }
    }
    return sexp_test_one(chosen, condition);
}

static int sexp_op_in_sequence(int op, int condition, int)
{
    int chosen = -1;
    for (int n = Sexp_nodes[op].rest; n >= 0; n = Sexp_nodes[n].rest) {
        // The last candidate is taken whatever its mark.
        if ((Sexp_nodes[n].flags & SEXP_FLAG_ARGUMENT_VALID) || Sexp_nodes[n].rest < 0) {
            chosen = n;
            break;
        }
    }
    if (chosen < 0) {
        return 0;
    }
    return sexp_test_one(chosen, condition);
}

// Operators that share a body are separated inside it by op_value, so a new row for a shared body
// also needs its case handled there.
static const sexp_body_row Sexp_conditionals_bodies[] = {
    {OP_WHEN, sexp_op_when},
    {OP_WHEN_ARGUMENT, sexp_op_when},
    {OP_EVERY_TIME, sexp_op_when},
    {OP_EVERY_TIME_ARGUMENT, sexp_op_when},
    {OP_ANY_OF, sexp_op_any_every_number_of},
    {OP_EVERY_OF, sexp_op_any_every_number_of},
    {OP_NUMBER_OF, sexp_op_any_every_number_of},
    {OP_RANDOM_OF, sexp_op_random_of},
    {OP_RANDOM_MULTIPLE_OF, sexp_op_random_of},
    {OP_IN_SEQUENCE, sexp_op_in_sequence},
};

static const sexp_help_text Sexp_conditionals_help[] = {
    {OP_WHEN,
     "When (Conditional operator)\r\n\tPerforms specified actions when a condition becomes true\r\n\r\n"
     "Takes 2 or more arguments...\r\n\t1:\tBoolean expression that must be true for actions to take place.\r\n"
     "\tRest:\tActions to take when boolean expression becomes true."},
    {OP_WHEN_ARGUMENT,
     "When-argument (Conditional operator)\r\n\tPerforms specified actions for every candidate of an "
     "argument list that makes a condition true; \"<argument>\" stands for the candidate.\r\n\r\n"
     "Takes 3 or more arguments...\r\n\t1:\tAn argument list (any-of, every-of, number-of, random-of, "
     "random-multiple-of or in-sequence).\r\n\t2:\tBoolean expression tested for each candidate.\r\n"
     "\tRest:\tActions to take."},
    {OP_EVERY_TIME,
     "Every-time (Conditional operator)\r\n\tPerforms specified actions every time a condition is true, "
     "never settling.\r\n\r\nTakes 2 or more arguments...\r\n\t1:\tBoolean expression.\r\n"
     "\tRest:\tActions to take each time the boolean expression is true."},
    {OP_EVERY_TIME_ARGUMENT,
     "Every-time-argument (Conditional operator)\r\n\tAs every-time, for every candidate of an argument "
     "list.\r\n\r\nTakes 3 or more arguments...\r\n\t1:\tAn argument list.\r\n\t2:\tBoolean expression.\r\n"
     "\tRest:\tActions to take."},
    {OP_ANY_OF,
     "Any-of (Conditional operator)\r\n\tTrue when the condition holds for at least one valid "
     "candidate.\r\n\r\nTakes 1 or more candidates."},
    {OP_EVERY_OF,
     "Every-of (Conditional operator)\r\n\tTrue when the condition holds for every candidate; an "
     "invalidated candidate counts as failing.\r\n\r\nTakes 1 or more candidates."},
    {OP_RANDOM_OF,
     "Random-of (Conditional operator)\r\n\tTests one candidate chosen at random, the same one for the "
     "rest of the mission.\r\n\r\nTakes 1 or more candidates."},
    {OP_RANDOM_MULTIPLE_OF,
     "Random-multiple-of (Conditional operator)\r\n\tTests one candidate chosen at random anew on every "
     "evaluation.\r\n\r\nTakes 1 or more candidates."},
    {OP_NUMBER_OF,
     "Number-of (Conditional operator)\r\n\tTrue when the condition holds for at least the given number "
     "of valid candidates.\r\n\r\nTakes 2 or more arguments...\r\n\t1:\tNumber of candidates needed.\r\n"
     "\tRest:\tCandidates."},
    {OP_IN_SEQUENCE,
     "In-sequence (Conditional operator)\r\n\tTests the first candidate that is still valid.\r\n\r\n"
     "Takes 1 or more candidates."},
};

void sexp_family_conditionals_register()
{
    // The row counts come from the array sizes, so adding a row needs no change here.
    sexp_register_operator_bodies(Sexp_conditionals_bodies, (int)(sizeof(Sexp_conditionals_bodies) / sizeof(Sexp_conditionals_bodies[0])));
    sexp_register_help_texts(Sexp_conditionals_help, (int)(sizeof(Sexp_conditionals_help) / sizeof(Sexp_conditionals_help[0])));
}
