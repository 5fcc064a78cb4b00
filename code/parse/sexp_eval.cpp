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
    // One or two plain digits: most literals and variable values.
    const unsigned d0 = (unsigned)((unsigned char)text[0] - '0');
    if (d0 < 10) {
        if (!text[1]) {
            return (int)d0;
        }
        const unsigned d1 = (unsigned)((unsigned char)text[1] - '0');
        if (d1 < 10 && !text[2]) {
            return (int)(d0 * 10 + d1);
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

int sexp_eval_num(int node)
{
    if ((unsigned)node >= (unsigned)Num_sexp_nodes) {
        return 0;
    }
    const sexp_node &n = Sexp_nodes[node];
    if (n.first >= 0) {
        return sexp_eval(node, -1);
    }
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

// Every evaluation looks its atom up here, literals included, so a miss must
// be cheap: the full hash is kept beside the row and compared first.
struct operator_lookup {
    short rows[LOOKUP_SLOTS];
    unsigned hashes[LOOKUP_SLOTS];
    bool starts[256];  // first bytes of operator names, either case: numbers miss at once
    // Each row's name with its terminator, zero-padded to a node's text
    // buffer, and masks covering exactly those bytes: a memo is confirmed by
    // four masked word compares, whatever follows the node text's terminator.
    struct padded_name {
        uint64_t words[TOKEN_LENGTH / 8];
        uint64_t masks[TOKEN_LENGTH / 8];
    };
    std::vector<padded_name> names;
    operator_lookup()
    {
        static_assert(TOKEN_LENGTH % 8 == 0, "node texts are compared a word at a time");
        names.resize((size_t)Num_sexp_operators);
        for (int row = 0; row < Num_sexp_operators; row++) {
            padded_name &p = names[(size_t)row];
            const char *name = Sexp_operators[row].text;
            const size_t bytes = strlen(name) + 1;
            unsigned char word_bytes[TOKEN_LENGTH] = {};
            unsigned char mask_bytes[TOKEN_LENGTH] = {};
            if (bytes > TOKEN_LENGTH) {
                // No node text can hold this name: a node text always has
                // its terminator, so all bytes 0xff never match.
                memset(word_bytes, 0xff, sizeof(word_bytes));
                memset(mask_bytes, 0xff, sizeof(mask_bytes));
            } else {
                memcpy(word_bytes, name, bytes);
                memset(mask_bytes, 0xff, bytes);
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
    // Exactly equal to the row's name; node_text is a whole node text buffer.
    bool is_row_name(int row, const char *node_text) const
    {
        const padded_name &p = names[(size_t)row];
        uint64_t diff = 0;
        for (int i = 0; i < TOKEN_LENGTH / 8; i++) {
            uint64_t word;
            memcpy(&word, node_text + 8 * i, 8);
            diff |= (word ^ p.words[i]) & p.masks[i];
        }
        return diff == 0;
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

int find_operator_row(int node, const char *text)
{
    if (text != Sexp_nodes[node].text) {
        return the_lookup().find(text);  // an argument's or variable's text
    }
    std::vector<short> &table = Memos;
    if ((size_t)node >= table.size()) {
        table.resize((size_t)Num_sexp_nodes, (short)-1);
    }
    short &memo = table[(size_t)node];
    if (memo >= 0 && the_lookup().is_row_name(memo, text)) {
        return memo;
    }
    int row = the_lookup().find(text);
    memo = (short)row;
    return row;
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
static int sexp_record_code(int node, int r)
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

// An operator atom or literal that is in the pool and not sticky.
static int sexp_eval_atom(int node, int referenced_condition)
{
    const sexp_node &n = Sexp_nodes[node];
    const char *text = sexp_plain_text(n) ? n.text : sexp_node_text(node);
    int row = find_operator_row(node, text);
    if (row < 0) {
        return sexp_decimal_value(text);
    }
    int op_value = Sexp_operators[row].value;
    sexp_op_body body = sexp_operator_body(row);
    if (!body) {
        Error("Looking for SEXP operator, found '%s'.\n", text);
    }
    int arg = n.rest;
    int condition = -1;
    switch (op_value) {
    case OP_RANDOM_OF:
    case OP_RANDOM_MULTIPLE_OF:
    case OP_IN_SEQUENCE:
        arg = node;
        condition = referenced_condition;
        break;
    case OP_ANY_OF:
    case OP_EVERY_OF:
    case OP_NUMBER_OF:
        condition = referenced_condition;
        break;
    default:
        break;
    }
    // The body may grow the pool: no reference into it is held across.
    int r = body(arg, condition, op_value);
    return sexp_record_result(node, r);
}

int sexp_eval(int node, int referenced_condition)
{
    if ((unsigned)node >= (unsigned)Num_sexp_nodes) {
        return 0;
    }
    const sexp_node &n = Sexp_nodes[node];
    const int value = n.value;
    if (value == SEXP_STICKY_TRUE) {
        return 1;
    }
    if (value == SEXP_STICKY_FALSE) {
        return 0;
    }
    const int child = n.first;
    if (child < 0) {
        return sexp_eval_atom(node, referenced_condition);
    }
    int r = sexp_eval(child, -1);
    Sexp_nodes[node].value = Sexp_nodes[child].value;
    return r;
}
