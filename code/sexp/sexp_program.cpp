// The compiled form of a formula: each operator with the rule it follows and
// its arguments in one row, each literal argument with its number read once.
// The rules are the ones the registered bodies follow (sexp_rules_internal.h),
// and every cached value is read and written in the pool exactly as the node
// walk does; only the work of finding what each node means is done once.
//
// Before each run the texts of the formula's atoms are compared with the
// copy taken when compiling; kinds and links change only through the pool's
// own functions, which move Sexp_links_generation, so they are compared only
// when it has moved. A formula that changed in any way is compiled again.
//
// Only formulas whose every operator leaves the pool's texts, kinds and
// links alone are compiled: the logic, comparison, arithmetic and time
// operators and a few constant and number operators, each with the body its
// family registered. No run can then change what the copy was taken from.
#include "sexp/sexp_internal.h"
#include "sexp/sexp_rules_internal.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace {

struct program_operation;

// How an argument is read.
enum argument_kind : int {
    ARG_LITERAL,       // an atom read as a number: the number kept
    ARG_VARIABLE,      // a variable atom: the slot kept
    ARG_TEXT,          // "<argument>": its text depends on the current argument
    ARG_LIST,          // a list whose first element is a compiled operator
    ARG_MISSION_TIME,  // a list of "mission-time" alone, run in place
};

// One argument of an operator's row. Cached values are reached by their
// byte offsets in the pool, the operator of a list by its byte offset from
// the argument (both lie in the program's one block).
struct program_argument {
    int kind;
    int value;  // offset of the argument node's value (the list, or the literal atom)
    int data;   // ARG_LITERAL: the number; ARG_VARIABLE: the slot; lists: offset of the operator atom's value
    int operation;  // lists: offset of the operator's row from this argument

    const program_operation &op() const { return *(const program_operation *)((const char *)this + operation); }
};

typedef int (*operation_runner)(const program_operation &op);

struct program_operation {
    operation_runner run;  // the rule, recording the result in the atom
    union {
        const program_argument *args;  // the operator's arguments in order
        sexp_op_body body;             // run_body: the registered body, which reads its own
    };
    int atom_value;  // offset of the operator atom's value
    int count;       // the number of arguments; run_body: the operator value
};

// A node's kind and links as compiled: type and subtype, first and rest.
struct node_links {
    int node;
    uint64_t type_subtype;
    uint64_t first_rest;
};

static_assert(offsetof(sexp_node, subtype) == offsetof(sexp_node, type) + 4 &&
                  offsetof(sexp_node, rest) == offsetof(sexp_node, first) + 4,
              "type and subtype, first and rest are compared a pair at a time");

inline uint64_t word_at(const void *p)
{
    uint64_t w;
    memcpy(&w, p, 8);
    return w;
}

inline int value_offset(int node)
{
    return (int)(sizeof(sexp_node) * (size_t)node + offsetof(sexp_node, value));
}

inline int &value_at(int offset)
{
    return *(int *)((char *)Sexp_nodes + offset);
}

// The node whose value lies at offset.
inline int node_at(int value_offset)
{
    return (int)(((size_t)value_offset - offsetof(sexp_node, value)) / sizeof(sexp_node));
}

// ---- running ---------------------------------------------------------------------

// The evaluator's recording of a result in the operator atom whose value
// lies at atom_value.
inline int record(int atom_value, int r)
{
    // Every code is negative: a result of 0 or more is a plain value.
    if (r < 0) {
        return sexp_record_code(node_at(atom_value), r);
    }
    int &value = value_at(atom_value);
    if (value == SEXP_RESULT_NOT_YET) {
        value = SEXP_RESULT_UNKNOWN;
        return r;
    }
    value = r ? 1 : 0;
    return r;
}

// A list argument, as sexp_eval gives it: a settled list answers at once;
// otherwise its operator is run unless settled, and the list takes the
// operator's cached value.
inline int run_list(const program_argument &a)
{
    const int list_value = value_at(a.value);
    if (sexp_value_is_sticky(list_value)) {
        return list_value == SEXP_STICKY_TRUE;
    }
    const int atom_value = value_at(a.data);
    int r;
    if (sexp_value_is_sticky(atom_value)) {
        r = atom_value == SEXP_STICKY_TRUE;
    } else if (a.kind == ARG_MISSION_TIME) {
        r = record(a.data, sexp_mission_seconds());
    } else {
        const program_operation &op = a.op();
        r = op.run(op);
    }
    value_at(a.value) = value_at(a.data);
    return r;
}

// A literal argument other than a plain number, as sexp_eval_num gives it.
__attribute__((noinline)) int read_literal(const program_argument &a)
{
    if (a.kind == ARG_VARIABLE) {
        return sexp_variable_number(a.data);
    }
    return sexp_eval_literal(node_at(a.value));
}

inline bool is_list(const program_argument &a)
{
    return a.kind >= ARG_LIST;
}

// An argument's value, as sexp_eval_num gives it.
inline int argument_number(const program_argument &a)
{
    if (a.kind == ARG_LITERAL) {
        return a.data;
    }
    return is_list(a) ? run_list(a) : read_literal(a);
}

// The argument cursors of the shared operator rules over an operator's row:
// one for any number of arguments, and one for a number fixed when
// compiling, whose walks the compiler lays out in full.
struct row_args {
    const program_argument *a;
    const program_argument *end;

    bool more() const { return a != end; }
    bool is_list() const { return ::is_list(*a); }
    int eval() const { return run_list(*a); }
    int number() const { return argument_number(*a); }
    int value() const { return value_at(a->value); }
    int child_value() const { return value_at(a->data); }
    bool has_next() const { return a + 1 != end; }
    int next_value() const { return value_at(a[1].value); }
    void next() { a++; }
};

template <int N>
struct fixed_args {
    const program_argument *args;
    int i;

    bool more() const { return i < N; }
    bool is_list() const { return ::is_list(args[i]); }
    int eval() const { return run_list(args[i]); }
    int number() const { return argument_number(args[i]); }
    int value() const { return value_at(args[i].value); }
    int child_value() const { return value_at(args[i].data); }
    bool has_next() const { return i + 1 < N; }
    int next_value() const { return value_at(args[i + 1].value); }
    void next() { i++; }
};

// The cursor of an operator with N arguments; N 0 stands for any number.
template <int N>
struct cursor {
    static fixed_args<N> of(const program_operation &op) { return {op.args, 0}; }
};
template <>
struct cursor<0> {
    static row_args of(const program_operation &op) { return {op.args, op.args + op.count}; }
};

template <int N>
int run_and(const program_operation &op)
{
    return record(op.atom_value, sexp_combine_all(cursor<N>::of(op), true));
}
template <int N>
int run_or(const program_operation &op)
{
    return record(op.atom_value, sexp_combine_all(cursor<N>::of(op), false));
}
template <int N>
int run_not(const program_operation &op)
{
    return record(op.atom_value, sexp_logic_not(cursor<N>::of(op)));
}
template <int N, int OP>
int run_compare(const program_operation &op)
{
    return record(op.atom_value, sexp_compare(cursor<N>::of(op), OP));
}
template <int N>
int run_add(const program_operation &op)
{
    return record(op.atom_value, sexp_add(cursor<N>::of(op)));
}
template <int N, int OP>
int run_arith(const program_operation &op)
{
    return record(op.atom_value, sexp_arith(cursor<N>::of(op), OP));
}
int run_mission_time(const program_operation &op)
{
    return record(op.atom_value, sexp_mission_seconds());
}
template <int N>
int run_time_elapsed(const program_operation &op)
{
    return record(op.atom_value, sexp_has_time_elapsed(cursor<N>::of(op)));
}
// The operator's own body, which reads its arguments from the nodes.
int run_body(const program_operation &op)
{
    return record(op.atom_value, op.body(Sexp_nodes[node_at(op.atom_value)].rest, -1, op.count));
}

// The runner laid out for the number of arguments: one, two or three, or any.
inline operation_runner by_count(int count, operation_runner one, operation_runner two, operation_runner three,
                                 operation_runner any)
{
    return count == 1 ? one : count == 2 ? two : count == 3 ? three : any;
}

template <int OP>
operation_runner compare_runner(int count)
{
    return by_count(count, run_compare<1, OP>, run_compare<2, OP>, run_compare<3, OP>, run_compare<0, OP>);
}
template <int OP>
operation_runner arith_runner(int count)
{
    return by_count(count, run_arith<1, OP>, run_arith<2, OP>, run_arith<3, OP>, run_arith<0, OP>);
}

// The runner of an operator whose rule the program follows itself, laid
// out for its number of arguments, or null.
operation_runner own_rule(int op_value, int count)
{
    switch (op_value) {
    case OP_AND:
        return by_count(count, run_and<1>, run_and<2>, run_and<3>, run_and<0>);
    case OP_OR:
        return by_count(count, run_or<1>, run_or<2>, run_or<3>, run_or<0>);
    case OP_NOT:
        return count == 1 ? run_not<1> : run_not<0>;
    case OP_EQUALS:
        return compare_runner<OP_EQUALS>(count);
    case OP_GREATER_THAN:
        return compare_runner<OP_GREATER_THAN>(count);
    case OP_LESS_THAN:
        return compare_runner<OP_LESS_THAN>(count);
    case OP_PLUS:
        return by_count(count, run_add<1>, run_add<2>, run_add<3>, run_add<0>);
    case OP_MINUS:
        return arith_runner<OP_MINUS>(count);
    case OP_MUL:
        return arith_runner<OP_MUL>(count);
    case OP_DIV:
        return arith_runner<OP_DIV>(count);
    case OP_MOD:
        return arith_runner<OP_MOD>(count);
    case OP_MISSION_TIME:
        return run_mission_time;
    case OP_HAS_TIME_ELAPSED:
        return count == 1 ? run_time_elapsed<1> : run_time_elapsed<0>;
    default:
        return nullptr;
    }
}

// Operators whose registered bodies are run as they are: they read their
// arguments and change no node's text, kind or links.
bool runs_own_body(int op_value)
{
    switch (op_value) {
    case OP_TRUE:
    case OP_FALSE:
    case OP_AND_IN_SEQUENCE:
    case OP_ABS:
    case OP_MIN:
    case OP_MAX:
    case OP_AVG:
    case OP_STRING_EQUALS:
    case OP_STRING_GREATER_THAN:
    case OP_STRING_LESS_THAN:
    case OP_STRING_TO_INT:
        return true;
    default:
        return false;
    }
}
}  // namespace

struct sexp_program {
    // One block: the operators' rows (the formula's operator first), their
    // arguments, then the offsets of the atoms' text words in the pool and
    // the words as compiled.
    std::unique_ptr<uint64_t[]> block;
    const program_operation *root = nullptr;
    const uint32_t *text_offsets = nullptr;
    const uint64_t *text_words = nullptr;
    size_t num_text_words = 0;
    unsigned links_generation = 0;
    unsigned bodies_generation = 0;
    int highest_node = -1;
    std::vector<node_links> links;
};

namespace {

// ---- compiling -------------------------------------------------------------------

// Deeper than the reader allows.
const int COMPILE_DEPTH_LIMIT = 256;

// What compiling gathers before the program's block is laid out: operators
// and arguments refer to each other by index here.
struct draft_argument {
    int kind;
    int data;       // number or slot
    int node;       // the literal atom, or the list node
    int operation;  // lists: index of the operator
};

struct draft_operation {
    operation_runner run;
    int op_value;
    int node;
    sexp_op_body body;
    std::vector<draft_argument> args;
};

struct compiler {
    sexp_program &p;
    std::vector<draft_operation> operations;
    std::vector<uint32_t> text_offsets;
    std::vector<uint64_t> text_words;
    int budget;  // nodes that may still be taken: a chain that loops runs out

    bool copy_node(int node)
    {
        if (node < 0 || node >= Num_sexp_nodes || --budget < 0) {
            return false;
        }
        const sexp_node &n = Sexp_nodes[node];
        if (n.type == SEXP_NODE_FREE) {
            return false;
        }
        p.links.push_back({node, word_at(&n.type), word_at(&n.first)});
        // A list's text is never read.
        if (n.first < 0) {
            uint64_t words[TOKEN_LENGTH / 8];
            const int count = sexp_text_words(n.text, words);
            for (int i = 0; i < count; i++) {
                text_offsets.push_back((uint32_t)(sizeof(sexp_node) * (size_t)node + offsetof(sexp_node, text) + 8 * (size_t)i));
                text_words.push_back(words[i]);
            }
        }
        if (node > p.highest_node) {
            p.highest_node = node;
        }
        return true;
    }

    // The operator of an atom that names one by its own text, or -1.
    static int operator_row(int atom)
    {
        if (Sexp_nodes[atom].first >= 0) {
            return -1;
        }
        const sexp_atom_meaning m = sexp_atom_meaning_of(atom);
        return m.kind == SEXP_ATOM_PLAIN ? m.row : -1;
    }

    // A literal argument, read as sexp_eval_num reads it.
    static draft_argument literal(int atom)
    {
        const sexp_atom_meaning m = sexp_atom_meaning_of(atom);
        const int kind = m.kind == SEXP_ATOM_PLAIN ? ARG_LITERAL : m.kind == SEXP_ATOM_VARIABLE ? ARG_VARIABLE : ARG_TEXT;
        return {kind, m.number, atom, -1};
    }

    // The index of the operator atom's draft, or -1 when it cannot be
    // compiled. Every argument is checked and copied; those of a body run as
    // it is are not listed.
    int operation(int atom, int depth)
    {
        if (depth > COMPILE_DEPTH_LIMIT || !copy_node(atom)) {
            return -1;
        }
        const int row = operator_row(atom);
        if (row < 0 || !sexp_row_has_registered_body(row)) {
            return -1;
        }
        const int op_value = Sexp_operators[row].value;
        const bool listed = own_rule(op_value, 0) != nullptr;
        if (!listed && !runs_own_body(op_value)) {
            return -1;
        }
        const int index = (int)operations.size();
        operations.push_back({run_body, op_value, atom, Sexp_operator_bodies[row], {}});
        for (int arg = Sexp_nodes[atom].rest; arg >= 0; arg = Sexp_nodes[arg].rest) {
            if (!copy_node(arg)) {
                return -1;
            }
            const int inner = Sexp_nodes[arg].first;
            draft_argument a;
            if (inner >= 0) {
                const int op = operation(inner, depth + 1);
                if (op < 0) {
                    return -1;
                }
                a = {ARG_LIST, 0, arg, op};
            } else {
                a = literal(arg);
            }
            if (listed) {
                operations[(size_t)index].args.push_back(a);
            }
        }
        if (listed) {
            draft_operation &d = operations[(size_t)index];
            d.run = own_rule(op_value, (int)d.args.size());
        }
        return index;
    }

    // Lays the drafts out in the program's block.
    void lay_out()
    {
        size_t num_args = 0;
        for (const draft_operation &d : operations) {
            num_args += d.args.size();
        }
        const size_t ops_bytes = sizeof(program_operation) * operations.size();
        const size_t args_bytes = sizeof(program_argument) * num_args;
        const size_t offsets_bytes = (sizeof(uint32_t) * text_offsets.size() + 7) / 8 * 8;
        const size_t words_bytes = sizeof(uint64_t) * text_words.size();
        static_assert(sizeof(program_operation) % 8 == 0 && sizeof(program_argument) % 8 == 0, "rows keep words aligned");
        p.block.reset(new uint64_t[(ops_bytes + args_bytes + offsets_bytes + words_bytes) / 8 + 1]);
        char *base = (char *)p.block.get();
        program_operation *ops = (program_operation *)base;
        program_argument *args = (program_argument *)(base + ops_bytes);
        uint32_t *offsets = (uint32_t *)(base + ops_bytes + args_bytes);
        uint64_t *words = (uint64_t *)(base + ops_bytes + args_bytes + offsets_bytes);
        size_t next_arg = 0;
        for (size_t i = 0; i < operations.size(); i++) {
            const draft_operation &d = operations[i];
            program_operation &op = ops[i];
            op.run = d.run;
            op.atom_value = value_offset(d.node);
            if (d.run == run_body) {
                op.body = d.body;
                op.count = d.op_value;
                continue;
            }
            op.args = &args[next_arg];
            op.count = (int)d.args.size();
            for (const draft_argument &da : d.args) {
                program_argument &a = args[next_arg++];
                a.kind = da.kind;
                a.value = value_offset(da.node);
                a.data = da.data;
                a.operation = 0;
                if (da.kind == ARG_LIST) {
                    const draft_operation &inner = operations[(size_t)da.operation];
                    a.kind = inner.run == run_mission_time ? ARG_MISSION_TIME : ARG_LIST;
                    a.data = value_offset(inner.node);
                    a.operation = (int)((const char *)&ops[da.operation] - (const char *)&a);
                }
            }
        }
        memcpy(offsets, text_offsets.data(), sizeof(uint32_t) * text_offsets.size());
        memcpy(words, text_words.data(), words_bytes);
        p.root = ops;
        p.text_offsets = offsets;
        p.text_words = words;
        p.num_text_words = text_words.size();
    }
};

bool texts_hold(const sexp_program *program)
{
    const char *pool = (const char *)Sexp_nodes;
    const uint32_t *offsets = program->text_offsets;
    const uint64_t *words = program->text_words;
    const size_t count = program->num_text_words;
    // Four at a time: the words are independent, and most formulas have
    // dozens of them.
    uint64_t d0 = 0, d1 = 0, d2 = 0, d3 = 0;
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        d0 |= word_at(pool + offsets[i]) ^ words[i];
        d1 |= word_at(pool + offsets[i + 1]) ^ words[i + 1];
        d2 |= word_at(pool + offsets[i + 2]) ^ words[i + 2];
        d3 |= word_at(pool + offsets[i + 3]) ^ words[i + 3];
    }
    for (; i < count; i++) {
        d0 |= word_at(pool + offsets[i]) ^ words[i];
    }
    return (d0 | d1 | d2 | d3) == 0;
}

bool links_hold(const sexp_program *program)
{
    if (program->highest_node >= Num_sexp_nodes) {
        return false;
    }
    const sexp_node *pool = Sexp_nodes;
    uint64_t differ = 0;
    for (const node_links &l : program->links) {
        const sexp_node &n = pool[l.node];
        differ |= (word_at(&n.type) ^ l.type_subtype) | (word_at(&n.first) ^ l.first_rest);
    }
    return differ == 0;
}
}  // namespace

sexp_program *sexp_program_compile(int atom)
{
    sexp_program *program = new sexp_program;
    program->links_generation = Sexp_links_generation;
    program->bodies_generation = Sexp_bodies_generation;
    compiler c = {*program, {}, {}, {}, Num_sexp_nodes};
    if (c.operation(atom, 0) != 0) {
        delete program;
        return nullptr;
    }
    c.lay_out();
    return program;
}

bool sexp_program_holds(sexp_program *program)
{
    if (program->links_generation != Sexp_links_generation || program->bodies_generation != Sexp_bodies_generation) {
        // The pool or the bodies changed somewhere: see whether this formula did.
        if (program->bodies_generation != Sexp_bodies_generation || !links_hold(program)) {
            return false;
        }
        program->links_generation = Sexp_links_generation;
    }
    return texts_hold(program);
}

int sexp_program_run(const sexp_program *program)
{
    return program->root->run(*program->root);
}

void sexp_program_free(sexp_program *program)
{
    delete program;
}
