/*
 * Mission-language state shared by the pool, the reader, the registry, the
 * evaluator and its compiled form of formulas, and by no other module.
 */
#ifndef PARSE_SEXP_INTERNAL_H
#define PARSE_SEXP_INTERNAL_H

#include "sexp/sexp.h"

#include <cstdint>
#include <cstring>

// Changes whenever a node of the pool changes kind (built, freed, cleaned
// up, marked) or gets other first or rest links, and when the pool moves or
// shrinks. The evaluator keeps tables derived from the links while it is
// unchanged.
extern unsigned Sexp_links_generation;

// Called by every step that changes a node's kind, first or rest.
inline void sexp_links_changed()
{
    Sexp_links_generation++;
}

// Changes whenever a body is registered or swapped.
extern unsigned Sexp_bodies_generation;
// True when the row's body is the one its family registered (no stand-in).
bool sexp_row_has_registered_body(int row);

// Drops what the evaluator keeps about the pool's nodes (decoded atoms,
// compiled formulas, reverse links); called when the pool is cleaned up or
// released.
void sexp_eval_forget_pool();

// ---- evaluator pieces the compiled form shares ---------------------------------

// What an atom's own text means to the evaluator, as it decodes it: a
// plain text (the operator row it names, -1 none, and the text read as a
// decimal), a variable atom naming slot number, or "<argument>", whose text
// depends on the current argument.
#define SEXP_ATOM_PLAIN 1
#define SEXP_ATOM_VARIABLE 2
#define SEXP_ATOM_ARGUMENT 3
struct sexp_atom_meaning {
    int kind;
    int row;
    int number;
};
// node must be an index of the pool.
sexp_atom_meaning sexp_atom_meaning_of(int node);

// The value of each variable slot read as a decimal, kept with the words of
// the value text and the slot's type it was read from; a slot whose text or
// type changed is read afresh.
struct sexp_decoded_variable {
    uint64_t words[TOKEN_LENGTH / 8];
    int type;
    int num_words;
    int number;  // the value read as a decimal (0 for a slot not in use)
};
extern sexp_decoded_variable Sexp_decoded_variables[MAX_SEXP_VARIABLES];
int sexp_decode_variable(int slot);

// Copies the words of a terminated text (at most TOKEN_LENGTH bytes) up to
// the one that holds its terminator; returns their count.
inline int sexp_text_words(const char *text, uint64_t *words)
{
    const size_t length = strnlen(text, TOKEN_LENGTH - 1);
    const int count = (int)((length + 1 + 7) / 8);
    memcpy(words, text, 8 * (size_t)count);
    return count;
}

inline bool sexp_same_words(const uint64_t *words, int count, const char *text)
{
    uint64_t w;
    memcpy(&w, text, 8);
    if (w != words[0]) {
        return false;
    }
    for (int i = 1; i < count; i++) {
        memcpy(&w, text + 8 * i, 8);
        if (w != words[i]) {
            return false;
        }
    }
    return true;
}

// The value of variable slot (0 to 99) as sexp_eval_num reads it.
inline int sexp_variable_number(int slot)
{
    const sexp_decoded_variable &d = Sexp_decoded_variables[slot];
    const sexp_variable &v = Sexp_variables[slot];
    if (v.type == d.type && sexp_same_words(d.words, d.num_words, v.text)) {
        return d.number;
    }
    return sexp_decode_variable(slot);
}

// The recording of a body's result r in the operator atom node (the codes,
// the step after "not yet", the slot of a negative result, the truth
// summary); returns what the evaluation returns.
int sexp_record_code(int node, int r);
inline int sexp_record_result(int node, int r)
{
    // Every code is negative: a result of 0 or more is a plain value.
    if (r < 0) {
        return sexp_record_code(node, r);
    }
    int &value = Sexp_nodes[node].value;
    if (value == SEXP_RESULT_NOT_YET) {
        value = SEXP_RESULT_UNKNOWN;
        return r;
    }
    value = r ? 1 : 0;
    return r;
}

// ---- the compiled form -----------------------------------------------------------

// A formula whose operators are all logic, comparison, arithmetic, time or
// constant operators with their registered bodies, compiled into steps that
// carry each operator and decoded literal, with a copy of every node's text,
// kind and links it was compiled from. It gives exactly what the node walk
// gives.
struct sexp_program;

// Compiles the formula whose operator atom is atom; null when one of its
// operators (or an element) is of another kind. The caller owns the result.
sexp_program *sexp_program_compile(int atom);
// True while every node the program was compiled from is as it was then and
// no body was swapped: the atoms' texts are compared each time, kinds and
// links only after Sexp_links_generation moved.
bool sexp_program_holds(sexp_program *program);
// Evaluates the program's formula (its root must not be sticky) and records
// every result as the node walk does; returns the evaluation's result.
int sexp_program_run(const sexp_program *program);
void sexp_program_free(sexp_program *program);

// The first help text of an operator value, or null.
// For tests and tools: a read-out of module state.
const char *sexp_operator_help_text(int op_value);
// The body of an operator given as row index or value, or null.
// For tests and tools: a read-out of module state.
sexp_op_body sexp_operator_body(int op);
// Puts body in place of the operator's current one (given by value) and
// returns the one it had, so that a stand-in can be put back; an unknown
// value changes nothing and gives null.
// For tests and tools: puts a stand-in operator in place.
sexp_op_body sexp_swap_operator_body(int value, sexp_op_body body);

#endif
