// The evaluator of the mission language: operator lookup by name on every
// evaluation, dispatch to the registered bodies and the recording of results
// in the nodes' cached values.
#include "parse/sexp.h"

#include "globalincs/pstypes.h"
#include "mission/missiongoals.h"

#include <array>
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

// A node whose own text is its text: no argument is being substituted and it
// names no variable. Most atoms are read every frame, so this skips the call.
static inline bool sexp_plain_text(const sexp_node &n)
{
    return Sexp_current_argument < 0 && !(n.type & SEXP_NODE_VARIABLE);
}

int sexp_eval_literal(int node)
{
    const sexp_node &n = Sexp_nodes[node];
    return sexp_decimal_value(sexp_plain_text(n) ? n.text : sexp_node_text(node));
}

// ---- operator lookup -------------------------------------------------------------

// Case-insensitive index from operator name to row, built once from the
// constant table. The name is still read through sexp_node_text on every
// evaluation, so "<argument>" in the operator position keeps working.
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

// Each row's name with its terminator, zero-padded to a node's text buffer,
// and masks covering exactly those bytes: a memo is confirmed by a masked
// compare of the words the name covers, whatever follows the node text's
// terminator. Filled with the lookup below.
struct padded_name {
    uint64_t words[TOKEN_LENGTH / 8];
    uint64_t masks[TOKEN_LENGTH / 8];
    int count;  // words the name covers; the masks of the others are 0
};
padded_name Row_names[SEXP_MAX_ROW_INDEX + 1];

// Exactly equal to the row's name; node_text is a whole node text buffer.
inline bool is_row_name(int row, const char *node_text)
{
    const padded_name &p = Row_names[row];
    uint64_t word;
    memcpy(&word, node_text, 8);
    uint64_t diff = (word ^ p.words[0]) & p.masks[0];
    for (int i = 1; i < p.count; i++) {
        memcpy(&word, node_text + 8 * i, 8);
        diff |= (word ^ p.words[i]) & p.masks[i];
    }
    return diff == 0;
}

// Every evaluation looks its atom up here, literals included, so a miss must
// be cheap: the full hash is kept beside the row and compared first.
struct operator_lookup {
    short rows[LOOKUP_SLOTS];
    unsigned hashes[LOOKUP_SLOTS];
    bool starts[256];  // first bytes of operator names, either case: numbers miss at once
    operator_lookup()
    {
        static_assert(TOKEN_LENGTH % 8 == 0, "node texts are compared a word at a time");
        for (int row = 0; row < Num_sexp_operators; row++) {
            padded_name &p = Row_names[row];
            const char *name = Sexp_operators[row].text;
            const size_t bytes = strlen(name) + 1;
            unsigned char word_bytes[TOKEN_LENGTH] = {};
            unsigned char mask_bytes[TOKEN_LENGTH] = {};
            if (bytes > TOKEN_LENGTH) {
                // No node text can hold this name: a node text always has
                // its terminator, so all bytes 0xff never match.
                memset(word_bytes, 0xff, sizeof(word_bytes));
                memset(mask_bytes, 0xff, sizeof(mask_bytes));
                p.count = TOKEN_LENGTH / 8;
            } else {
                memcpy(word_bytes, name, bytes);
                memset(mask_bytes, 0xff, bytes);
                p.count = (int)((bytes + 7) / 8);
            }
            memcpy(p.words, word_bytes, sizeof(p.words));
            memcpy(p.masks, mask_bytes, sizeof(p.masks));
        }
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

// Per-node memo of the row last found for the node's own text, kept beside
// the pool. It is only taken when the current text is exactly that row's
// name, so a text that changed (or a slot reused by another formula) is
// looked up afresh: the answer is always the lookup's answer for the text.
std::vector<short> Memos;
size_t Num_memos = 0;  // Memos.size(), read on every evaluation

__attribute__((noinline)) int find_operator_row_afresh(int node, const char *text)
{
    if (text != Sexp_nodes[node].text) {
        return the_lookup().find(text);  // an argument's or variable's text
    }
    if ((size_t)node >= Memos.size()) {
        Memos.resize((size_t)Num_sexp_nodes, (short)-1);
        Num_memos = Memos.size();
    }
    const int row = the_lookup().find(text);
    Memos[(size_t)node] = (short)row;
    return row;
}

// The memo's row when the node's own text is still exactly its name, or -1.
inline int memo_row(int node, const char *own_text)
{
    if ((size_t)node >= Num_memos) {
        return -1;
    }
    // A memo is only set once the names are filled.
    const int memo = Memos[(size_t)node];
    return memo >= 0 && is_row_name(memo, own_text) ? memo : -1;
}

int find_operator_row(int node, const char *text)
{
    if (text == Sexp_nodes[node].text) {
        const int memo = memo_row(node, text);
        if (memo >= 0) {
            return memo;
        }
    }
    return find_operator_row_afresh(node, text);
}
}  // namespace

// ---- recording -------------------------------------------------------------------

// The operator atom whose argument chain holds node: step back along rest
// links until an operator atom is reached; -1 when a step finds no node
// before the current one.
static int sexp_owning_operator(int node)
{
    int cur = node;
    while (!(Sexp_nodes[cur].first < 0 && Sexp_nodes[cur].subtype == SEXP_SUB_OPERATOR)) {
        int prev = -1;
        for (int i = 0; i < Num_sexp_nodes; i++) {
            if (Sexp_nodes[i].type != SEXP_NODE_FREE && Sexp_nodes[i].rest == cur) {
                prev = i;
                break;
            }
        }
        if (prev < 0) {
            return -1;
        }
        cur = prev;
    }
    return cur;
}

// A negative plain result of the operator atom op: negated when the argument
// slot that receives it expects a positive number. Without an enclosing slot
// (the top of a formula) the result stays as it is.
static int sexp_fix_negative_result(int op, int r)
{
    int list = op;
    for (int i = 0; i < Num_sexp_nodes; i++) {
        if (Sexp_nodes[i].type != SEXP_NODE_FREE && Sexp_nodes[i].first == op) {
            list = i;
            break;
        }
    }
    if (list == op) {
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
    int row = the_lookup().find(sexp_node_text(owner));
    if (row >= 0 && sexp_operator_arg_type(row, position) == SEXP_ARG_POSITIVE) {
        return -r;
    }
    return r;
}

// The rare steps of recording, kept out of the hot path: the codes and the
// negative plain results.
static __attribute__((noinline)) int sexp_record_code(int node, int r)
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

static inline int sexp_record_result(int node, int r)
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

// ---- entry -----------------------------------------------------------------------

// The three argument-list operators that take their own atom, and the
// three that take the referenced condition, are neighbours in value.
static_assert(OP_ANY_OF + 1 == OP_EVERY_OF && OP_EVERY_OF + 1 == OP_RANDOM_OF && OP_RANDOM_OF + 1 == OP_RANDOM_MULTIPLE_OF &&
                  OP_RANDOM_MULTIPLE_OF + 1 == OP_NUMBER_OF && OP_NUMBER_OF + 1 == OP_IN_SEQUENCE,
              "the argument-list operators are one run of values");

static __attribute__((noinline, noreturn)) void sexp_missing_body(const char *text)
{
    Error("Looking for SEXP operator, found '%s'.\n", text);
}

// Runs the operator of row found for the atom node (whose text is text) and
// records its result.
static inline int sexp_run_operator(int node, int row, const char *text, int referenced_condition)
{
    const int op_value = Sexp_operators[row].value;
    const sexp_op_body body = Sexp_operator_bodies[row];
    if (!body) {
        sexp_missing_body(text);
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

// An atom whose text is not its own, or whose memo does not hold.
static __attribute__((noinline)) int sexp_eval_atom_afresh(int node, int referenced_condition)
{
    const sexp_node &n = Sexp_nodes[node];
    const char *text = sexp_plain_text(n) ? n.text : sexp_node_text(node);
    const int row = find_operator_row(node, text);
    if (row < 0) {
        // No operator: a literal read as a number, nothing recorded.
        return sexp_decimal_value(text);
    }
    return sexp_run_operator(node, row, text, referenced_condition);
}

int sexp_eval_atom(int node, int referenced_condition)
{
    const sexp_node &n = Sexp_nodes[node];
    if (sexp_plain_text(n)) {
        const int row = memo_row(node, n.text);
        if (row >= 0) {
            return sexp_run_operator(node, row, n.text, referenced_condition);
        }
    }
    return sexp_eval_atom_afresh(node, referenced_condition);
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
