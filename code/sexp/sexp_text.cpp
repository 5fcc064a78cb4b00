// Formula text: the reader that turns mission text into nodes, the writer of
// the error-report form, and the quoted-string reader of the table parser.
#include "sexp/sexp.h"

#include "fireball/fireballs.h"
#include "globalincs/pstypes.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "nebula/neb.h"
#include "parse/parselo.h"
#include "parse/parselo_internal.h"
#include "sexp/sexp_internal.h"
#include "ship/ship.h"
#include "starfield/starfield.h"
#include "weapon/weapon.h"

// Deeper nesting than any mission needs; the reader and the walks recurse
// once per level.
#define SEXP_MAX_NESTING 200

// Longest flat text of one list before it is written indented.
#define SEXP_FLAT_TEXT_MAX 40

static const char *const Sexp_old_names[][2] = {
    {"set-ship-position", "set-object-position"},
    {"set-ship-facing", "set-object-facing"},
    {"set-ship-facing-object", "set-object-facing-object"},
    {"ai-chase-any-except", "ai-chase-any"},
    {"change-ship-model", "change-ship-class"},
};

// Set when a formula could not be read; every level then frees what it built.
static bool Sexp_read_failed = false;
static int Sexp_read_depth = 0;

static bool is_white(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Copies [begin, end) into token (TOKEN_LENGTH bytes), cutting a longer text
// with the parser's warning.
static void sexp_copy_token(char *token, const char *begin, const char *end)
{
    int length = (int)(end - begin);
    int stored = length < TOKEN_LENGTH - 1 ? length : TOKEN_LENGTH - 1;
    memcpy(token, begin, (size_t)stored);
    token[stored] = '\0';
    if (length > stored) {
        parse_error_report(0, "Token too long: [%s].  Length = %i.  Max is %i.\n", token, length, TOKEN_LENGTH - 1);
    }
}

// The variable slot named by a reference body "name[default]" (or "name").
static int sexp_variable_reference_slot(const char *begin, const char *end)
{
    const char *bracket = begin;
    while (bracket < end && *bracket != '[') {
        bracket++;
    }
    char name[TOKEN_LENGTH];
    sexp_copy_token(name, begin, bracket);
    return get_index_sexp_variable_name(name);
}

static int sexp_build_variable_atom(const char *begin, const char *end, int subtype)
{
    char slot_text[TOKEN_LENGTH];
    snprintf(slot_text, sizeof(slot_text), "%d", sexp_variable_reference_slot(begin, end));
    return sexp_build_node(slot_text, SEXP_NODE_ATOM | SEXP_NODE_VARIABLE, subtype, -1, -1);
}

// Builds the atom of an unquoted word [begin, end).
static int sexp_build_word_atom(char *token, const char *begin, const char *end)
{
    bool at_sign = (begin < end && *begin == '@');
    const char *name = at_sign ? begin + 1 : begin;
    sexp_copy_token(token, name, end);
    for (const auto &pair : Sexp_old_names) {
        if (!strcasecmp(token, pair[0])) {
            engine_strlcpy(token, pair[1], TOKEN_LENGTH);
            break;
        }
    }
    if (sexp_operator_index(token) >= 0) {
        return sexp_build_node(token, SEXP_NODE_ATOM, SEXP_SUB_OPERATOR, -1, -1);
    }
    if (at_sign) {
        return sexp_build_variable_atom(name, end, SEXP_SUB_NUMBER);
    }
    return sexp_build_node(token, SEXP_NODE_ATOM, SEXP_SUB_NUMBER, -1, -1);
}

// Builds the atom of a quoted string at parse_ptr; -1 with the read failed
// when the string does not end before the text does.
static int sexp_build_quoted_atom(char *token)
{
    const char *start = parse_ptr + 1;
    const char *scan = start;
    while (*scan != '"' && !parse_at_end(scan)) {
        scan++;
    }
    if (*scan != '"') {
        parse_error_report(1, "Unterminated string in formula: [%s].\n", parse_found_text(start));
        Sexp_read_failed = true;
        return -1;
    }
    if (*start == '@') {
        parse_ptr = (char *)scan + 1;
        return sexp_build_variable_atom(start + 1, scan, SEXP_SUB_STRING);
    }
    bool closed = false;
    parse_read_quoted(token, TOKEN_LENGTH, true, &closed);
    return sexp_build_node(token, SEXP_NODE_ATOM, SEXP_SUB_STRING, -1, -1);
}

static bool sexp_is_locked_node(int node)
{
    return node >= 0 && (node == Sexp_locked_true || node == Sexp_locked_false);
}

// A private copy of a locked atom, for a place where a later element must be
// linked after it.
static int sexp_private_copy(int locked)
{
    int row = sexp_operator_index(Sexp_nodes[locked].text);
    // Built under a neutral subtype so that the locked node is not handed out.
    int node = sexp_build_node(Sexp_operators[row].text, SEXP_NODE_ATOM, SEXP_SUB_NUMBER, -1, -1);
    Sexp_nodes[node].subtype = SEXP_SUB_OPERATOR;
    sexp_links_changed();
    return node;
}

static int sexp_nth_argument(int head, int n)
{
    int node = head >= 0 ? Sexp_nodes[head].rest : -1;
    for (int i = 0; i < n && node >= 0; i++) {
        node = Sexp_nodes[node].rest;
    }
    return node;
}

static bool sexp_is_argument_placeholder(int node)
{
    return !strcmp(Sexp_nodes[node].text, "<argument>");
}

// Keeps only the first argument of "ai-chase-any".
static void sexp_truncate_chase_any(int head)
{
    int first_arg = Sexp_nodes[head].rest;
    if (first_arg < 0) {
        return;
    }
    int node = Sexp_nodes[first_arg].rest;
    while (node >= 0) {
        int next = Sexp_nodes[node].rest;
        sexp_free_node(node);
        node = next;
    }
    if (!sexp_is_locked_node(first_arg)) {
        Sexp_nodes[first_arg].rest = -1;
        sexp_links_changed();
    }
}

static void sexp_page_in_skybox(const char *name)
{
    if (!strcasecmp(name, "default")) {
        name = Mission_info.skybox_model;
        if (!*name) {
            return;
        }
    }
    int model = model_load(name);
    if (model >= 0) {
        model_page_in_textures(model);
    }
}

// Marks what the level must load for the operator of a finished list.
static void sexp_page_in_weapon(const char *name)
{
    int weapon_class = weapon_class_lookup_by_name(name);
    if (weapon_class >= 0) {
        weapon_class_mark_used(weapon_class);
    }
}

static void sexp_page_in_ship_class(const char *name)
{
    int ship_class = ship_class_lookup_by_name(name);
    if (ship_class >= 0) {
        ship_class_page_in_model(ship_class);
    }
}

static void sexp_page_in(int head)
{
    int row = sexp_operator_index(Sexp_nodes[head].text);
    if (row < 0 || Sexp_nodes[head].subtype != SEXP_SUB_OPERATOR) {
        return;
    }
    int arg;
    switch (Sexp_operators[row].value) {
    case OP_SET_SKYBOX_MODEL:
        sexp_for_argument_text(sexp_page_in_skybox, sexp_nth_argument(head, 0));
        break;
    case OP_ADD_BACKGROUND_BITMAP:
        sexp_for_argument_text(starfield_preload_bitmap, sexp_nth_argument(head, 0));
        break;
    case OP_ADD_SUN_BITMAP:
        sexp_for_argument_text(starfield_preload_sun, sexp_nth_argument(head, 0));
        break;
    case OP_MISSION_SET_NEBULA:
        Nebula_toggle_used = true;
        break;
    case OP_TURRET_CHANGE_WEAPON:
        sexp_for_argument_text(sexp_page_in_weapon, sexp_nth_argument(head, 2));
        break;
    case OP_CHANGE_SHIP_CLASS:
        sexp_for_argument_text(sexp_page_in_ship_class, sexp_nth_argument(head, 0));
        break;
    case OP_WARP_EFFECT:
        arg = sexp_nth_argument(head, 10);
        if (arg >= 0
            && (Sexp_nodes[arg].first >= 0 || sexp_is_argument_placeholder(arg) || atoi(Sexp_nodes[arg].text) == 1)) {
            Ambrith_warp_used = 1;
        }
        break;
    case OP_SPECIAL_WARPOUT_NAME:
        Ambrith_warp_used = 1;
        break;
    default:
        break;
    }
}

int sexp_parse_recursive(char *token)
{
    if (Sexp_read_depth >= SEXP_MAX_NESTING) {
        parse_error_report(1, "Formula nested more than %d levels deep.\n", SEXP_MAX_NESTING);
        Sexp_read_failed = true;
        return -1;
    }
    Sexp_read_depth++;

    int head = -1;
    int prev = -1;
    int before_prev = -1;

    ignore_white_space();
    while (!Sexp_read_failed && *parse_ptr != ')') {
        if (parse_at_end(parse_ptr)) {
            parse_error_report(1, "Formula has no closing parenthesis.\n");
            Sexp_read_failed = true;
            break;
        }
        int node;
        if (*parse_ptr == '(') {
            parse_ptr++;
            int inner = sexp_parse_recursive(token);
            if (Sexp_read_failed) {
                sexp_free_tree(inner);
                break;
            }
            node = sexp_build_node("", SEXP_NODE_LIST, SEXP_SUB_LIST, inner, -1);
        } else if (*parse_ptr == '"') {
            node = sexp_build_quoted_atom(token);
            if (Sexp_read_failed) {
                break;
            }
        } else {
            const char *begin = parse_ptr;
            while (!is_white(*parse_ptr) && *parse_ptr != ')' && !parse_at_end(parse_ptr)) {
                parse_ptr++;
            }
            node = sexp_build_word_atom(token, begin, parse_ptr);
        }

        if (head < 0) {
            head = node;
        } else {
            // A locked atom is shared by every formula: never link after it.
            if (sexp_is_locked_node(prev)) {
                int copy = sexp_private_copy(prev);
                if (before_prev < 0) {
                    head = copy;
                } else {
                    Sexp_nodes[before_prev].rest = copy;
                }
                prev = copy;
            }
            Sexp_nodes[prev].rest = node;
            sexp_links_changed();
        }
        before_prev = prev;
        prev = node;
        ignore_white_space();
    }

    Sexp_read_depth--;
    if (Sexp_read_failed) {
        sexp_free_tree(head);
        return -1;
    }
    parse_ptr++;  // the ")"

    if (head >= 0 && Sexp_nodes[head].subtype == SEXP_SUB_OPERATOR
        && !(Sexp_nodes[head].type & SEXP_NODE_VARIABLE)) {
        int row = sexp_operator_index(Sexp_nodes[head].text);
        if (row >= 0 && Sexp_operators[row].value == OP_AI_CHASE_ANY) {
            sexp_truncate_chase_any(head);
        }
        sexp_page_in(head);
    }
    return head;
}

int sexp_parse_from_text()
{
    char token[TOKEN_LENGTH];

    ignore_white_space();
    if (parse_at_end(parse_ptr)) {
        parse_error_report(1, "Formula expected, found the end of the text.\n");
        return -1;
    }
    parse_ptr++;  // the "("

    Sexp_read_failed = false;
    Sexp_read_depth = 0;
    int head = sexp_parse_recursive(token);
    if (Sexp_read_failed) {
        Sexp_read_failed = false;
        return -1;
    }
    if (head >= 0 && (Sexp_nodes[head].first >= 0 || sexp_operator_index(Sexp_nodes[head].text) < 0
                      || Sexp_nodes[head].subtype != SEXP_SUB_OPERATOR)) {
        Error("Can't find operator %s in operator list\n.", Sexp_nodes[head].text);
    }
    return head;
}

void sexp_for_argument_text(void (*callback)(const char *text), int node)
{
    if (!callback || node < 0 || node >= Num_sexp_nodes) {
        return;
    }
    if (!sexp_is_argument_placeholder(node)) {
        callback(Sexp_nodes[node].text);
    }
}

// ---- writing ---------------------------------------------------------------

namespace {
// Writes into a caller's buffer: what does not fit is dropped, and once the
// buffer is full nothing more is walked.
struct sexp_text_out {
    char *buf;
    int size;
    int len;
    bool full;

    void put(const char *piece, int count)
    {
        if (full) {
            return;
        }
        const int room = size - 1 - len;
        const int stored = count < room ? count : room;
        memcpy(buf + len, piece, (size_t)stored);
        len += stored;
        buf[len] = '\0';
        full = len >= size - 1;
    }
    void put(const char *piece) { put(piece, (int)strlen(piece)); }
    void put_blanks(int count)
    {
        static const char blanks[] = "                                                                ";
        const int chunk = (int)sizeof(blanks) - 1;
        for (; count > chunk; count -= chunk) {
            put(blanks, chunk);
        }
        put(blanks, count);
    }
};

// Lists nested deeper than this in a pool built by hand are written as "( )"
// (the reader allows SEXP_MAX_NESTING); the walks stay within the stack.
const int SEXP_WRITE_NESTING_LIMIT = 4 * SEXP_MAX_NESTING;
}  // namespace

// The written form of an atom (with its blank) into piece, as the evaluator
// sees its text; returns its length.
static int sexp_node_to_text(int node, char (&piece)[2 * TOKEN_LENGTH + 8])
{
    const sexp_node &n = Sexp_nodes[node];
    const char *text = n.text;
    if (!strcmp(text, "<argument>") && Sexp_current_argument >= 0 && Sexp_current_argument < Num_sexp_nodes) {
        text = Sexp_nodes[Sexp_current_argument].text;
    }
    int length;
    if (n.type & SEXP_NODE_VARIABLE) {
        int slot = atoi(text);
        if (slot >= 0 && slot < MAX_SEXP_VARIABLES && (Sexp_variables[slot].type & SEXP_VARIABLE_IN_USE)) {
            length = snprintf(piece, sizeof(piece), "%s[%s] ", Sexp_variables[slot].name, Sexp_variables[slot].text);
        } else {
            length = snprintf(piece, sizeof(piece), "<unknown variable>[] ");
        }
    } else if (n.subtype == SEXP_SUB_STRING) {
        length = snprintf(piece, sizeof(piece), "\"%s\" ", text);
    } else {
        length = snprintf(piece, sizeof(piece), "%s ", text);
    }
    // Texts hold at most 31 characters, but one written by hand may lack
    // its terminator within the node: never report more than was stored.
    return length < (int)sizeof(piece) ? length : (int)sizeof(piece) - 1;
}

static bool sexp_element_is_list(int node)
{
    return Sexp_nodes[node].first >= 0 || (Sexp_nodes[node].type & SEXP_NODE_KIND_MASK) == SEXP_NODE_LIST;
}

// Length of the flat text (every nested list flat too) of the list whose
// first element is node, counted only as far as limit + 1: the answer is
// exact up to limit and above limit otherwise, so measuring a list costs at
// most a limit's worth of text however large the list is.
static int sexp_flat_length(int node, int limit, int level)
{
    int length = 2;  // "( "
    for (int e = node; e >= 0 && e < Num_sexp_nodes && length <= limit; e = Sexp_nodes[e].rest) {
        if (sexp_element_is_list(e)) {
            if (level >= SEXP_WRITE_NESTING_LIMIT) {
                return limit + 1;
            }
            length += sexp_flat_length(Sexp_nodes[e].first, limit - length, level + 1);
        } else {
            char piece[2 * TOKEN_LENGTH + 8];
            length += sexp_node_to_text(e, piece);
        }
    }
    return length + 2;  // ") "
}

static void sexp_tree_to_text(sexp_text_out &out, int node, int level);

static void sexp_element_to_text(sexp_text_out &out, int node, int level)
{
    if (sexp_element_is_list(node)) {
        sexp_tree_to_text(out, Sexp_nodes[node].first, level + 1);
    } else {
        char piece[2 * TOKEN_LENGTH + 8];
        out.put(piece, sexp_node_to_text(node, piece));
    }
}

static void sexp_tree_to_text_indented(sexp_text_out &out, int node, int level)
{
    out.put("( ", 2);
    bool first = true;
    for (; node >= 0 && node < Num_sexp_nodes && !out.full; node = Sexp_nodes[node].rest) {
        if (!first) {
            out.put_blanks(3 * level + 3);
        }
        first = false;
        sexp_element_to_text(out, node, level);
        out.put("\n", 1);
    }
    out.put_blanks(3 * level);
    out.put(")", 1);
}

// Writes the list whose first element is node, flat, or indented when its
// flat text is longer than SEXP_FLAT_TEXT_MAX. A list whose flat text fits
// has only lists that fit inside it, so the flat text measured with every
// nested list flat decides, and each list is measured once and written once.
static void sexp_tree_to_text(sexp_text_out &out, int node, int level)
{
    if (out.full) {
        return;
    }
    if (level > SEXP_WRITE_NESTING_LIMIT) {
        out.put("( ) ", 4);
        return;
    }
    if (sexp_flat_length(node, SEXP_FLAT_TEXT_MAX, level) > SEXP_FLAT_TEXT_MAX) {
        sexp_tree_to_text_indented(out, node, level);
        return;
    }
    out.put("( ", 2);
    for (int e = node; e >= 0 && e < Num_sexp_nodes && !out.full; e = Sexp_nodes[e].rest) {
        sexp_element_to_text(out, e, level);
    }
    out.put(") ", 2);
}

char *sexp_formula_to_text(int node, char *out, int size, int mode)
{
    (void)mode;
    if (!out || size <= 0) {
        return out;
    }
    sexp_text_out writer = {out, size, 0, size <= 1};
    out[0] = '\0';
    if (node < 0 || node >= Num_sexp_nodes) {
        writer.put("( )", 3);
        return out;
    }
    sexp_tree_to_text(writer, node, 0);
    return out;
}
