// The evaluator of the mission language: what each atom's text means,
// decoded once and checked against the text on every evaluation, dispatch to
// the registered bodies and the recording of results in the nodes' cached
// values.
#include "sexp/sexp.h"

#include "globalincs/pstypes.h"
#include "mission/missiongoals.h"
#include "sexp/sexp_internal.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <strings.h>
#include <vector>

// The decimal reading of sexp_text_to_int, inlined into the evaluator's
// literal path: most literals are read every frame.
static inline int sexp_decimal_value(const char *text)
{
    if (!text) {
        return 0;
    }
    // Up to nine plain digits and nothing else: most literals and variable
    // values, one digit the most common. Nine digits stay in the int range.
    const unsigned d0 = (unsigned)((unsigned char)text[0] - '0');
    if (d0 < 10) {
        if (!text[1]) {
            return (int)d0;
        }
        unsigned plain = d0;
        int i = 1;
        for (; i < 9; i++) {
            const unsigned d = (unsigned)((unsigned char)text[i] - '0');
            if (d >= 10) {
                break;
            }
            plain = plain * 10 + d;
        }
        if (!text[i]) {
            return (int)plain;
        }
    }
    const char *p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') {
        p++;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        p++;
    }
    // Accumulate in 64 bits and stop growing once past the int range, so
    // long digit runs clamp instead of overflowing.
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        if (v <= (long long)INT_MAX + 1) {
            v = v * 10 + (*p - '0');
        }
    }
    if (negative) {
        v = -v;
    }
    if (v > INT_MAX) {
        return INT_MAX;
    }
    if (v < INT_MIN) {
        return INT_MIN;
    }
    return (int)v;
}

int sexp_text_to_int(const char *text)
{
    return sexp_decimal_value(text);
}

// Value text of a variable in use named exactly name, or null.
static const char *sexp_variable_value_by_name(const char *name)
{
    int slot = get_index_sexp_variable_name(name);
    return slot >= 0 ? Sexp_variables[slot].text : nullptr;
}

const char *sexp_node_text(int node)
{
    if (node < 0 || node >= Num_sexp_nodes) {
        return nullptr;
    }
    const sexp_node &n = Sexp_nodes[node];
    if (Sexp_current_argument >= 0 && Sexp_current_argument < Num_sexp_nodes && !strcmp(n.text, "<argument>")) {
        const char *arg = Sexp_nodes[Sexp_current_argument].text;
        if (const char *value = sexp_variable_value_by_name(arg)) {
            return value;
        }
        if (arg[0] == '@') {
            char name[TOKEN_LENGTH];
            size_t len = strcspn(arg + 1, "[");
            if (len >= sizeof(name)) {
                len = sizeof(name) - 1;
            }
            memcpy(name, arg + 1, len);
            name[len] = '\0';
            if (const char *value = sexp_variable_value_by_name(name)) {
                return value;
            }
        }
        return arg;
    }
    if (n.type & SEXP_NODE_VARIABLE) {
        // A slot that is out of range or free has no value: read it as empty
        // rather than outside the table.
        int slot = sexp_text_to_int(n.text);
        if (slot < 0 || slot >= MAX_SEXP_VARIABLES || !(Sexp_variables[slot].type & SEXP_VARIABLE_IN_USE)) {
            return "";
        }
        return Sexp_variables[slot].text;
    }
    return n.text;
}

// ---- operator lookup -------------------------------------------------------------

// Case-insensitive index from operator name to row, built once from the
// constant table.
namespace {
const int LOOKUP_SLOTS = 2048;  // power of two, several times the row count

unsigned lookup_hash(const char *text)
{
    unsigned h = 2166136261u;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        unsigned char c = *p;
        if (c >= 'A' && c <= 'Z') {
            c = (unsigned char)(c - 'A' + 'a');
        }
        h = (h ^ c) * 16777619u;
    }
    return h;
}

// ASCII case-insensitive equality (the operator names are plain ASCII).
bool same_name(const char *a, const char *b)
{
    for (;; a++, b++) {
        unsigned char ca = (unsigned char)*a;
        unsigned char cb = (unsigned char)*b;
        if (ca >= 'A' && ca <= 'Z') {
            ca = (unsigned char)(ca - 'A' + 'a');
        }
        if (cb >= 'A' && cb <= 'Z') {
            cb = (unsigned char)(cb - 'A' + 'a');
        }
        if (ca != cb) {
            return false;
        }
        if (!ca) {
            return true;
        }
    }
}

// Atoms are looked up here when they are decoded, literals included, so a
// miss must be cheap: the full hash is kept beside the row and compared first.
struct operator_lookup {
    short rows[LOOKUP_SLOTS];
    unsigned hashes[LOOKUP_SLOTS];
    bool starts[256];  // first bytes of operator names, either case: numbers miss at once
    operator_lookup()
    {
        for (short &r : rows) {
            r = -1;
        }
        for (bool &b : starts) {
            b = false;
        }
        for (int row = 0; row < Num_sexp_operators; row++) {
            unsigned char c = (unsigned char)Sexp_operators[row].text[0];
            starts[c] = true;
            if (c >= 'a' && c <= 'z') {
                starts[c - 'a' + 'A'] = true;
            } else if (c >= 'A' && c <= 'Z') {
                starts[c - 'A' + 'a'] = true;
            }
        }
        for (int row = 0; row < Num_sexp_operators; row++) {
            // The first row of a name wins, as in a scan in table order.
            if (find(Sexp_operators[row].text) >= 0) {
                continue;
            }
            unsigned h = lookup_hash(Sexp_operators[row].text);
            unsigned slot = h & (LOOKUP_SLOTS - 1);
            while (rows[slot] >= 0) {
                slot = (slot + 1) & (LOOKUP_SLOTS - 1);
            }
            rows[slot] = (short)row;
            hashes[slot] = h;
        }
    }
    int find(const char *text) const
    {
        if (!starts[(unsigned char)text[0]]) {
            return -1;
        }
        unsigned h = lookup_hash(text);
        unsigned slot = h & (LOOKUP_SLOTS - 1);
        while (rows[slot] >= 0) {
            if (hashes[slot] == h && same_name(Sexp_operators[rows[slot]].text, text)) {
                return rows[slot];
            }
            slot = (slot + 1) & (LOOKUP_SLOTS - 1);
        }
        return -1;
    }
};

// Built on first use (the operator table is another file's constant); a
// plain pointer test costs less per evaluation than a guarded local static.
const operator_lookup *Lookup = nullptr;

inline const operator_lookup &the_lookup()
{
    if (!Lookup) {
        static const operator_lookup lookup;
        Lookup = &lookup;
    }
    return *Lookup;
}
}  // namespace

// ---- decoded atoms ---------------------------------------------------------------

// What an atom's text means is worked out once and kept beside the pool with
// the text words and the type it was worked out from. On every evaluation
// the node's words and type are compared with the kept ones first: a node
// whose text changed (a new formula in a reused slot, a "rand" result, any
// direct write) no longer matches and is decoded afresh, so the answer is
// always the one the text gives now. Bytes after the terminator are compared
// too; a change there costs one needless decoding, never a wrong answer.
namespace {
enum decoded_kind : int {
    DECODED_NONE = 0,                       // never decoded
    DECODED_PLAIN = SEXP_ATOM_PLAIN,        // the node's own text is its text
    DECODED_VARIABLE = SEXP_ATOM_VARIABLE,  // a variable atom naming a slot of the table
    DECODED_ARGUMENT = SEXP_ATOM_ARGUMENT,  // "<argument>": its text depends on the current argument
};

const int TEXT_WORDS = TOKEN_LENGTH / 8;

struct decoded_atom {
    uint64_t words[TEXT_WORDS];  // the text's words, up to the one with its terminator
    int type;
    int num_words;
    int kind;
    int row;     // DECODED_PLAIN: operator row of the text, -1 when it names none
    int number;  // DECODED_PLAIN: the text read as a decimal; DECODED_VARIABLE: the slot
    // The compiled form of the formula this operator atom heads, or null;
    // when null, the generations at which compiling it last failed.
    sexp_program *program;
    unsigned failed_links_generation;
    unsigned failed_bodies_generation;
    bool compile_failed;
};

std::vector<decoded_atom> Decoded_atoms;
size_t Num_decoded_atoms = 0;  // Decoded_atoms.size(), read on every evaluation

inline bool decoded_holds(const decoded_atom &d, const sexp_node &n)
{
    return n.type == d.type && sexp_same_words(d.words, d.num_words, n.text);
}

__attribute__((noinline)) decoded_atom &decode_atom(int node)
{
    if ((size_t)node >= Decoded_atoms.size()) {
        Decoded_atoms.resize((size_t)Num_sexp_nodes);
        Num_decoded_atoms = Decoded_atoms.size();
    }
    const sexp_node &n = Sexp_nodes[node];
    decoded_atom &d = Decoded_atoms[(size_t)node];
    if (d.program) {
        sexp_program_free(d.program);
        d.program = nullptr;
    }
    d.compile_failed = false;
    d.num_words = sexp_text_words(n.text, d.words);
    d.type = n.type;
    d.row = -1;
    d.number = 0;
    if (!strcmp(n.text, SEXP_ARGUMENT_STRING)) {
        d.kind = DECODED_ARGUMENT;
    } else if (n.type & SEXP_NODE_VARIABLE) {
        const int slot = sexp_decimal_value(n.text);
        if (slot >= 0 && slot < MAX_SEXP_VARIABLES) {
            d.kind = DECODED_VARIABLE;
            d.number = slot;
        } else {
            // No slot: the text is empty for good, no operator and 0.
            d.kind = DECODED_PLAIN;
        }
    } else {
        d.kind = DECODED_PLAIN;
        d.row = the_lookup().find(n.text);
        d.number = sexp_decimal_value(n.text);
    }
    return d;
}

// The decoded entry of an atom in the pool, decoded afresh when it no longer
// matches the node.
inline decoded_atom &decoded(int node)
{
    if ((size_t)node < Num_decoded_atoms) {
        decoded_atom &d = Decoded_atoms[(size_t)node];
        if (decoded_holds(d, Sexp_nodes[node])) {
            return d;
        }
    }
    return decode_atom(node);
}

}  // namespace

// Zero-filled: type 0 with an empty text, whose value is 0, as decoded.
sexp_decoded_variable Sexp_decoded_variables[MAX_SEXP_VARIABLES];

int sexp_decode_variable(int slot)
{
    const sexp_variable &v = Sexp_variables[slot];
    sexp_decoded_variable &d = Sexp_decoded_variables[slot];
    d.num_words = sexp_text_words(v.text, d.words);
    d.type = v.type;
    d.number = (v.type & SEXP_VARIABLE_IN_USE) ? sexp_decimal_value(v.text) : 0;
    return d.number;
}

sexp_atom_meaning sexp_atom_meaning_of(int node)
{
    const decoded_atom &d = decoded(node);
    return {d.kind, d.row, d.number};
}

int sexp_eval_literal(int node)
{
    const decoded_atom &d = decoded(node);
    if (d.kind == DECODED_PLAIN) {
        return d.number;
    }
    if (d.kind == DECODED_VARIABLE) {
        return sexp_variable_number(d.number);
    }
    return sexp_decimal_value(sexp_node_text(node));
}

// The operator row an atom names, read as the evaluator reads it.
static int sexp_atom_operator_row(int node)
{
    if (node < 0 || node >= Num_sexp_nodes) {
        return -1;
    }
    const decoded_atom &d = decoded(node);
    if (d.kind == DECODED_PLAIN) {
        return d.row;
    }
    return the_lookup().find(sexp_node_text(node));
}

// ---- the slot of a negative result -------------------------------------------------

// The pool scans of that search (the lowest node in use whose first, or whose
// rest, is a given node) answered from two reverse tables built by one pass
// over the pool. They are rebuilt whenever the links or kinds of the pool
// have changed since (Sexp_links_generation); an entry that no longer holds
// sends the search back to a rebuild as well.
namespace {
std::vector<int> First_holder;
std::vector<int> Rest_holder;
unsigned Holders_generation = 0;
bool Holders_built = false;

void build_holders()
{
    const size_t count = (size_t)Num_sexp_nodes;
    First_holder.assign(count, -1);
    Rest_holder.assign(count, -1);
    // From the top down, so the lowest holder is the one left.
    for (int i = Num_sexp_nodes - 1; i >= 0; i--) {
        const sexp_node &n = Sexp_nodes[i];
        if (n.type == SEXP_NODE_FREE) {
            continue;
        }
        if (n.first >= 0 && n.first < Num_sexp_nodes) {
            First_holder[(size_t)n.first] = i;
        }
        if (n.rest >= 0 && n.rest < Num_sexp_nodes) {
            Rest_holder[(size_t)n.rest] = i;
        }
    }
    Holders_generation = Sexp_links_generation;
    Holders_built = true;
}

inline bool holds_link(int holder, int node, bool by_first)
{
    const sexp_node &h = Sexp_nodes[holder];
    return h.type != SEXP_NODE_FREE && (by_first ? h.first : h.rest) == node;
}

// The lowest node in use whose first (or rest) is node, or -1.
int link_holder(int node, bool by_first)
{
    if (!Holders_built || Holders_generation != Sexp_links_generation
        || First_holder.size() != (size_t)Num_sexp_nodes) {
        build_holders();
    }
    int holder = (by_first ? First_holder : Rest_holder)[(size_t)node];
    if (holder >= 0 && !holds_link(holder, node, by_first)) {
        build_holders();
        holder = (by_first ? First_holder : Rest_holder)[(size_t)node];
    }
    return holder;
}
}  // namespace

void sexp_eval_forget_pool()
{
    for (decoded_atom &d : Decoded_atoms) {
        if (d.program) {
            sexp_program_free(d.program);
        }
    }
    std::vector<decoded_atom>().swap(Decoded_atoms);
    Num_decoded_atoms = 0;
    std::vector<int>().swap(First_holder);
    std::vector<int>().swap(Rest_holder);
    Holders_built = false;
}

// The operator atom whose argument chain holds node: step back along rest
// links until an operator atom is reached; -1 when a step finds no node
// before the current one.
static int sexp_owning_operator(int node)
{
    int cur = node;
    for (int steps = 0; !(Sexp_nodes[cur].first < 0 && Sexp_nodes[cur].subtype == SEXP_SUB_OPERATOR); steps++) {
        const int prev = link_holder(cur, false);
        // A chain that loops back has no operator before it.
        if (prev < 0 || steps > Num_sexp_nodes) {
            return -1;
        }
        cur = prev;
    }
    return cur;
}

// A value negated without overflow: the smallest int has no positive
// counterpart and stays itself.
static inline int sexp_negate(int r)
{
    return (int)(0u - (unsigned)r);
}

// A negative plain result of the operator atom op: negated when the argument
// slot that receives it expects a positive number. Without an enclosing slot
// (the top of a formula) the result stays as it is.
static int sexp_fix_negative_result(int op, int r)
{
    const int list = link_holder(op, true);
    if (list < 0) {
        return r;
    }
    int owner = sexp_owning_operator(list);
    if (owner < 0) {
        return r;
    }
    int position = 0;
    int arg = Sexp_nodes[owner].rest;
    while (arg >= 0 && Sexp_nodes[arg].first != op) {
        arg = Sexp_nodes[arg].rest;
        position++;
    }
    if (arg < 0) {
        return r;
    }
    const int row = sexp_atom_operator_row(owner);
    if (row >= 0 && sexp_operator_arg_type(row, position) == SEXP_ARG_POSITIVE) {
        return sexp_negate(r);
    }
    return r;
}

// ---- recording -------------------------------------------------------------------

// The rare steps of recording, kept out of the hot path: the codes and the
// negative plain results.
__attribute__((noinline)) int sexp_record_code(int node, int r)
{
    sexp_node &n = Sexp_nodes[node];
    if (r == SEXP_STICKY_TRUE) {
        n.value = SEXP_STICKY_TRUE;
        return 1;
    }
    if (r == SEXP_STICKY_FALSE) {
        n.value = SEXP_STICKY_FALSE;
        return 0;
    }
    if (r == SEXP_RESULT_NOT_YET || r == SEXP_RESULT_NEVER || r == SEXP_RESULT_CANNOT_EVAL) {
        n.value = r;
        if (r == SEXP_RESULT_CANNOT_EVAL) {
            Directive_current = 0;
        }
        return 0;
    }
    if (n.value == SEXP_RESULT_NOT_YET) {
        n.value = SEXP_RESULT_UNKNOWN;
        return r;
    }
    r = sexp_fix_negative_result(node, r);
    Sexp_nodes[node].value = r ? 1 : 0;
    return r;
}

// ---- entry -----------------------------------------------------------------------

// The three argument-list operators that take their own atom, and the
// three that take the referenced condition, are neighbours in value.
static_assert(OP_ANY_OF + 1 == OP_EVERY_OF && OP_EVERY_OF + 1 == OP_RANDOM_OF && OP_RANDOM_OF + 1 == OP_RANDOM_MULTIPLE_OF &&
                  OP_RANDOM_MULTIPLE_OF + 1 == OP_NUMBER_OF && OP_NUMBER_OF + 1 == OP_IN_SEQUENCE,
              "the argument-list operators are one run of values");

static __attribute__((noinline, noreturn)) void sexp_missing_body(int node)
{
    Error("Looking for SEXP operator, found '%s'.\n", sexp_node_text(node));
}

// Runs the operator of row found for the atom node and records its result.
static inline int sexp_run_operator(int node, int row, int referenced_condition)
{
    const int op_value = Sexp_operators[row].value;
    const sexp_op_body body = Sexp_operator_bodies[row];
    if (!body) {
        sexp_missing_body(node);
    }
    int arg = Sexp_nodes[node].rest;
    int condition = -1;
    if ((unsigned)(op_value - OP_ANY_OF) <= (unsigned)(OP_IN_SEQUENCE - OP_ANY_OF)) {
        switch (op_value) {
        case OP_RANDOM_OF:
        case OP_RANDOM_MULTIPLE_OF:
        case OP_IN_SEQUENCE:
            arg = node;
            condition = referenced_condition;
            break;
        default:  // "any-of", "every-of", "number-of"
            condition = referenced_condition;
            break;
        }
    }
    // The body may grow the pool: no reference into it is held across.
    const int r = body(arg, condition, op_value);
    return sexp_record_result(node, r);
}

// An atom whose text is not its own: "<argument>" or a variable, whose text
// (and so operator) can change between evaluations without the node changing.
static __attribute__((noinline)) int sexp_eval_atom_by_text(int node, int referenced_condition)
{
    const char *text = sexp_node_text(node);
    const int row = the_lookup().find(text);
    if (row < 0) {
        // No operator: a literal read as a number, nothing recorded.
        return sexp_decimal_value(text);
    }
    return sexp_run_operator(node, row, referenced_condition);
}

// The compiled form of the formula headed by the operator atom node, made
// afresh in place of one that no longer holds; null when it cannot be
// compiled. A formula that could not be compiled is tried again only once
// the pool's links or the bodies have changed (the caller's test).
static __attribute__((noinline)) sexp_program *sexp_program_of_afresh(int node)
{
    decoded_atom &d = Decoded_atoms[(size_t)node];
    if (d.program) {
        sexp_program_free(d.program);
        d.program = nullptr;
    }
    sexp_program *program = sexp_program_compile(node);
    // Compiling decodes atoms and may have moved the table.
    decoded_atom &e = Decoded_atoms[(size_t)node];
    e.program = program;
    e.compile_failed = !program;
    e.failed_links_generation = Sexp_links_generation;
    e.failed_bodies_generation = Sexp_bodies_generation;
    return program;
}

int sexp_eval_atom(int node, int referenced_condition)
{
    // A compiled formula checks every text, kind and link it depends on
    // itself, the atom's own among them.
    if ((size_t)node < Num_decoded_atoms) {
        sexp_program *program = Decoded_atoms[(size_t)node].program;
        if (program && sexp_program_holds(program)) {
            return sexp_program_run(program);
        }
    }
    const decoded_atom &d = decoded(node);
    if (d.kind != DECODED_PLAIN) {
        return sexp_eval_atom_by_text(node, referenced_condition);
    }
    if (d.row < 0) {
        // No operator: a literal read as a number, nothing recorded.
        return d.number;
    }
    const int row = d.row;
    if (d.program || !d.compile_failed || d.failed_links_generation != Sexp_links_generation
        || d.failed_bodies_generation != Sexp_bodies_generation) {
        if (const sexp_program *program = sexp_program_of_afresh(node)) {
            return sexp_program_run(program);
        }
    }
    return sexp_run_operator(node, row, referenced_condition);
}

int sexp_eval_list(int node)
{
    const int child = Sexp_nodes[node].first;
    if ((unsigned)child >= (unsigned)Num_sexp_nodes) {
        return 0;
    }
    const int r = sexp_eval(child, -1);
    Sexp_nodes[node].value = Sexp_nodes[child].value;
    return r;
}
