/*
 * The mission language: formulas held as trees in one growable node pool,
 * the operator table that is the language's vocabulary, formula text, the
 * mission variables and the walks over formula trees.
 *
 * Invariants every caller relies on:
 * - A formula is the index of its operator atom in Sexp_nodes; -1 means no
 *   formula. Nodes link by int32 index (first, rest), never by pointer, so the
 *   pool may move when it grows.
 * - A node's kind (type) and its first and rest links are written only by
 *   this module's functions (building, reading, freeing, marking), which
 *   tell the evaluator's tables derived from them. Texts and cached values
 *   may be written directly; the evaluator compares texts on every use.
 * - The atoms "true" and "false" are two locked nodes shared by every formula.
 *   Nobody writes their first or rest, and the tree walks never mark, unmark
 *   or free them; the reader hands one out only as the last element of a list.
 * - Operator values are frozen in sexp/sexp_operators.h; bits 8 to 11 give
 *   the category. A number from 0 to 1023 given to the operator lookups is a
 *   row index, a larger one an operator value. Row order means nothing:
 *   reach rows through sexp_operator_index or by value, never by position.
 *
 * Operator bodies are split by family, so that several developers can build
 * them at once without touching each other's files:
 * - Each family (object references; arrival and destruction status;
 *   constants; log and goal queries; ...; camera and subtitles) owns one source
 *   file code/sexp/sexp_<family>.cpp and one test file
 *   test/sexp/sexp_<family>_test.cpp. Its register function, listed once in
 *   sexp_families.h and called at start-up by the registry, hands over its
 *   bodies (sexp_register_operator_bodies) and its help rows
 *   (sexp_register_help_texts). Help rows stay beside their bodies.
 * - One body signature, sexp_op_body: first argument node, referenced
 *   condition, operator value. Operators that differ by a flag share one body
 *   and tell themselves apart by the value.
 * - Across families, bodies call only the shared routines (sexp_node_text and
 *   sexp_eval_num of the evaluator, the object references and support
 *   routines of the operator support module), never another family's file. A
 *   routine that only one family uses stays in that family's file.
 * - The syntax checker is one file that families do not edit; report a gap in
 *   it to its owner.
 * - An operator without a registered body ends the program when evaluated
 *   (the AI-goal operators and "goals" are never given one).
 */
#ifndef PARSE_SEXP_H
#define PARSE_SEXP_H

#include "sexp/sexp_operators.h"

// ---- nodes -----------------------------------------------------------------

// Longest atom text is TOKEN_LENGTH - 1 characters.
#define TOKEN_LENGTH 32

// Node kinds in the low bits of sexp_node.type, and its two flag bits.
#define SEXP_NODE_FREE 0
#define SEXP_NODE_LIST 1
#define SEXP_NODE_ATOM 2
#define SEXP_NODE_VARIABLE 0x40000000
#define SEXP_NODE_MARKED ((int)0x80000000)
#define SEXP_NODE_KIND_MASK 0x3fffffff

// What an atom holds.
#define SEXP_SUB_LIST 0
#define SEXP_SUB_OPERATOR 1
#define SEXP_SUB_NUMBER 2
#define SEXP_SUB_STRING 3

// Candidate flags of the argument-list operators.
#define SEXP_FLAG_ARGUMENT_VALID 1
#define SEXP_FLAG_ARGUMENT_CHOSEN 2

// Result codes cached in sexp_node.value; every other value is an ordinary
// result.
#define SEXP_STICKY_FALSE (-32767)
#define SEXP_STICKY_TRUE (-32766)
#define SEXP_RESULT_UNKNOWN (-32765)
#define SEXP_RESULT_NOT_YET (-32764)
#define SEXP_RESULT_NEVER (-32763)
#define SEXP_RESULT_CANNOT_EVAL (-32762)
#define SEXP_NUMBER_FIXED (-32761)

// Nodes added whenever the pool is full.
#define SEXP_NODE_GROWTH 100

struct sexp_node {
    char text[TOKEN_LENGTH];  // operator name, number digits, string, or variable slot number
    int type;                 // SEXP_NODE_ kind plus SEXP_NODE_VARIABLE / SEXP_NODE_MARKED
    int subtype;              // SEXP_SUB_
    int first;                // first element of a list node; -1 for an atom
    int rest;                 // next element of the same list; -1 at the end
    int value;                // cached result
    int flags;                // SEXP_FLAG_ARGUMENT_ bits
    int number;               // number kept while value is SEXP_NUMBER_FIXED ("rand" result, "rand-multiple" seed)
};

// The pool (heap array, null when empty) and its number of slots.
extern sexp_node *Sexp_nodes;
extern int Num_sexp_nodes;
// The two locked atoms; -1 before the first sexp_init.
extern int Sexp_locked_false;
extern int Sexp_locked_true;

// Resets the language for a new mission: argument-list state cleared, the
// pool cleaned (marked campaign trees survive), variables freed and the two
// locked atoms rebuilt in the lowest free slots ("false" first).
void sexp_init();

// Index of a node holding these values. An operator atom named "true" or
// "false" (any case) gives the locked node and builds nothing. A text longer
// than 31 characters is cut. Growing the pool never fails quietly.
int sexp_build_node(const char *text, int type, int subtype, int first, int rest);

// Argument-list state of the evaluator and the argument-list operators: the
// candidate node "<argument>" stands for (-1 none), and the candidates whose
// condition held in the latest test, newest first.
struct sexp_argument_cell {
    int node;
    sexp_argument_cell *next;
};
extern int Sexp_current_argument;
extern sexp_argument_cell *Sexp_true_arguments;
// Frees every cell of Sexp_true_arguments.
void sexp_clear_true_arguments();

// ---- the operator table ----------------------------------------------------

// Return types.
#define SEXP_RETURN_UNKNOWN 0
#define SEXP_RETURN_NUMBER 1
#define SEXP_RETURN_BOOLEAN 2
#define SEXP_RETURN_NOTHING 3
#define SEXP_RETURN_AI_GOAL 4
#define SEXP_RETURN_POSITIVE 5
#define SEXP_RETURN_ANY 7
#define SEXP_RETURN_ARGUMENT_LIST 8

// Argument types.
#define SEXP_ARG_UNKNOWN 0
#define SEXP_ARG_NONE 1
#define SEXP_ARG_ACTION 2
#define SEXP_ARG_BOOLEAN 3
#define SEXP_ARG_NUMBER 4
#define SEXP_ARG_SHIP 5
#define SEXP_ARG_WING 6
#define SEXP_ARG_SUBSYSTEM 7
#define SEXP_ARG_TEAM 9
#define SEXP_ARG_AI_GOAL 10
#define SEXP_ARG_DOCKER_POINT 11
#define SEXP_ARG_DOCKEE_POINT 12
#define SEXP_ARG_MESSAGE 13
#define SEXP_ARG_MESSAGE_SOURCE 14
#define SEXP_ARG_PRIORITY 15
#define SEXP_ARG_WAYPOINT_PATH 16
#define SEXP_ARG_POSITIVE 17
#define SEXP_ARG_MISSION_NAME 18
#define SEXP_ARG_SHIP_OR_POINT 19
#define SEXP_ARG_GOAL_NAME 20
#define SEXP_ARG_SHIP_OR_WING 21
#define SEXP_ARG_SHIP_WING_OR_POINT 22
#define SEXP_ARG_SHIP_TYPE 23
#define SEXP_ARG_KEYPRESS 24
#define SEXP_ARG_EVENT_NAME 25
#define SEXP_ARG_AI_ORDER 26
#define SEXP_ARG_SKILL_LEVEL 27
#define SEXP_ARG_MEDAL 28
#define SEXP_ARG_WEAPON 29
#define SEXP_ARG_SHIP_CLASS 30
#define SEXP_ARG_HUD_GAUGE 31
#define SEXP_ARG_HUGE_WEAPON 32
#define SEXP_ARG_JUMP_NODE 34
#define SEXP_ARG_VARIABLE_NAME 35
#define SEXP_ARG_ANY_VALUE 36
#define SEXP_ARG_AWACS_SUBSYSTEM 37
#define SEXP_ARG_CARGO 38
#define SEXP_ARG_AI_CLASS 39
#define SEXP_ARG_SUPPORT_SHIP_CLASS 40
#define SEXP_ARG_DEPARTURE_LOCATION 43
#define SEXP_ARG_BAY_ANCHOR 44
#define SEXP_ARG_SOUNDTRACK 45
#define SEXP_ARG_INTEL 46
#define SEXP_ARG_STRING 47
#define SEXP_ARG_ROTATING_SUBSYSTEM 48
#define SEXP_ARG_NAV_POINT 49
#define SEXP_ARG_ARGUMENT_LIST 51
#define SEXP_ARG_ARGUMENT_ITEM 52
#define SEXP_ARG_MODEL_FILE 53
#define SEXP_ARG_SHIP_OR_NONE 54
#define SEXP_ARG_BACKGROUND_BITMAP 55
#define SEXP_ARG_SUN_BITMAP 56
#define SEXP_ARG_NEBULA_STORM 57
#define SEXP_ARG_NEBULA_POOF 58
#define SEXP_ARG_TURRET_TARGET_ORDER 59
#define SEXP_ARG_SUBSYSTEM_OR_NONE 60

// Most argument types listed for one operator.
#define SEXP_MAX_LISTED_ARGS 20
// A number up to this is a row index of the operator table, above it a value.
#define SEXP_MAX_ROW_INDEX 1023

// One row of the operator table. Fields after max have defaults so that a
// table of names and counts alone (as tools and tests build) stays valid.
struct sexp_operator {
    const char *text;  // the operator's name as written in formulas
    int value;
    int min;  // least number of arguments
    int max;  // greatest number of arguments; 0x7fffffff means no limit
    int return_type = SEXP_RETURN_UNKNOWN;
    int submenu = -1;      // Change submenu, -1 none
    int repeat_from = -1;  // arg_types[repeat_from..] repeat as a group for later positions; -1 none
    int num_arg_types = 0;
    signed char arg_types[SEXP_MAX_LISTED_ARGS] = {};  // SEXP_ARG_ codes by position
};

// One menu or submenu: its name and value.
struct sexp_menu {
    const char *name;
    int value;
};

// One help text; an operator may have several.
struct sexp_help_text {
    int value;  // operator value
    const char *text;
};

extern sexp_operator Sexp_operators[];
extern int Num_sexp_operators;
extern sexp_menu Sexp_operator_menus[];
extern int Num_sexp_operator_menus;
extern sexp_menu Sexp_change_submenus[];
extern int Num_sexp_change_submenus;
// Help rows, filled at start-up by the operator families.
#define MAX_SEXP_HELP_TEXTS 512
extern sexp_help_text Sexp_help_texts[MAX_SEXP_HELP_TEXTS];
extern int Num_sexp_help_texts;
// HUD gauge names of SEXP_ARG_HUD_GAUGE; the index is the gauge number.
#define NUM_SEXP_HUD_GAUGES 39
extern const char *Sexp_hud_gauge_names[NUM_SEXP_HUD_GAUGES];

// Row index of the operator named text (case ignored, first match), or -1.
int sexp_operator_index(const char *text);
// Row index of the operator with that value, or -1.
int sexp_operator_row_of_value(int op_value);
// Return type of an operator given as row index or value; SEXP_RETURN_UNKNOWN
// for one that no row holds.
int sexp_operator_return_type(int op);
// Argument type at position (from 0) of an operator given as row index or
// value: SEXP_ARG_NONE at and past its max, SEXP_ARG_UNKNOWN for an operator
// no row holds or a position without an entry. A value costs a search and a
// developer warning.
int sexp_operator_arg_type(int op, int position);
// The submenu value of a Change operator; -1 for every other operator value.
int sexp_operator_submenu(int op_value);

// ---- operator bodies ----------------------------------------------------------

// An operator body: index of the first argument node (-1 none; the operator
// atom itself for "random-of", "random-multiple-of" and "in-sequence"), the
// referenced condition (-1 unless an argument operator passes one) and the
// operator value. Returns the result or a SEXP_ result code.
typedef int (*sexp_op_body)(int node, int referenced_condition, int op_value);

struct sexp_body_row {
    int value;  // operator value
    sexp_op_body body;
};

// Called from a family's register function. A value that no row holds, or
// one that already has a body, is fatal: it is a programming mistake.
void sexp_register_operator_bodies(const sexp_body_row *rows, int count);
// Adds help rows; more than MAX_SEXP_HELP_TEXTS in all is fatal.
void sexp_register_help_texts(const sexp_help_text *rows, int count);
// Bodies by row of the operator table (null: none). Written only through the
// registry functions; the evaluator reads it on every evaluation.
extern sexp_op_body Sexp_operator_bodies[SEXP_MAX_ROW_INDEX + 1];

// ---- the evaluator ----------------------------------------------------------------

// Value of the formula at node (an operator atom or a list node); -1 gives 0.
// Sticky results answer at once with no side effects; other results are
// recorded in the node's value (a code, or the truth summary 0 or 1).
// referenced_condition is -1 except from the argument forms of "when" and
// "every-time", and is handed on only to the argument-list operators.
inline int sexp_eval(int node, int referenced_condition = -1);
// Text of an argument: null for a negative index; "<argument>" replaced by
// the current argument's text (or the value of a variable it names, also in
// its "@name[...]" form); a variable atom's value (empty for a slot that is
// out of range or free); else the node's own text.
const char *sexp_node_text(int node);
// Numeric value of an argument: 0 for a negative index; a list evaluated; a
// literal's text read as a decimal (leading blanks, sign, digits; 0 when
// none; clamped to the int range).
inline int sexp_eval_num(int node);
// A text read by the same decimal rules.
int sexp_text_to_int(const char *text);
// Argument lists: empties Sexp_true_arguments, tests every valid candidate
// from node on against the condition and returns how many held.
int sexp_test_arguments(int node, int condition);
// 1 when an atom "<argument>" (raw text) occurs at node, under its first
// element or along its rest chain.
int sexp_tree_has_argument(int node);
// 1 for the results a caller takes as true: 1 or SEXP_STICKY_TRUE.
inline int sexp_result_is_true(int r)
{
    return r == 1 || r == SEXP_STICKY_TRUE;
}

// Steps of sexp_eval and sexp_eval_num kept out of line; call those two.
// sexp_eval_atom: an atom in the pool that is not sticky. sexp_eval_list: a
// list node in the pool that is not sticky. sexp_eval_literal: an atom in
// the pool read as a decimal.
int sexp_eval_atom(int node, int referenced_condition);
int sexp_eval_list(int node);
int sexp_eval_literal(int node);

// SEXP_STICKY_FALSE or SEXP_STICKY_TRUE, in one compare.
inline bool sexp_value_is_sticky(int value)
{
    static_assert(SEXP_STICKY_TRUE == SEXP_STICKY_FALSE + 1, "the sticky codes are neighbours");
    return (unsigned)(value - SEXP_STICKY_FALSE) <= 1u;
}

// Inline, so that a body's argument goes straight to the atom step: most
// arguments are a list whose first element is an unsettled operator atom.
inline int sexp_eval(int node, int referenced_condition)
{
    if ((unsigned)node >= (unsigned)Num_sexp_nodes) {
        return 0;
    }
    const sexp_node &n = Sexp_nodes[node];
    if (sexp_value_is_sticky(n.value)) {
        return n.value == SEXP_STICKY_TRUE;
    }
    const int child = n.first;
    if (child < 0) {
        return sexp_eval_atom(node, referenced_condition);
    }
    if ((unsigned)child < (unsigned)Num_sexp_nodes) {
        const sexp_node &c = Sexp_nodes[child];
        if (c.first < 0 && !sexp_value_is_sticky(c.value)) {
            const int r = sexp_eval_atom(child, -1);
            // The step may have grown the pool: index it afresh.
            Sexp_nodes[node].value = Sexp_nodes[child].value;
            return r;
        }
    }
    return sexp_eval_list(node);
}

inline int sexp_eval_num(int node)
{
    if ((unsigned)node >= (unsigned)Num_sexp_nodes) {
        return 0;
    }
    if (Sexp_nodes[node].first >= 0) {
        return sexp_eval(node, -1);
    }
    return sexp_eval_literal(node);
}

// ---- the syntax checker ---------------------------------------------------------

// Error codes of sexp_check_syntax; 0 means no error.
#define SEXP_CHECK_NONARG (-1)
#define SEXP_CHECK_OP_EXPECTED (-2)
#define SEXP_CHECK_UNKNOWN_OP (-3)
#define SEXP_CHECK_TYPE_MISMATCH (-4)
#define SEXP_CHECK_BAD_ARG_COUNT (-5)
#define SEXP_CHECK_UNKNOWN_TYPE (-6)
#define SEXP_CHECK_INVALID_NUM (-101)
#define SEXP_CHECK_INVALID_SHIP (-102)
#define SEXP_CHECK_INVALID_WING (-103)
#define SEXP_CHECK_INVALID_SUBSYS (-104)
#define SEXP_CHECK_INVALID_IFF (-105)
#define SEXP_CHECK_INVALID_POINT (-106)
#define SEXP_CHECK_NEGATIVE_NUM (-107)
#define SEXP_CHECK_INVALID_SHIP_WING (-108)
#define SEXP_CHECK_INVALID_SHIP_TYPE (-109)
#define SEXP_CHECK_UNKNOWN_MESSAGE (-110)
#define SEXP_CHECK_INVALID_PRIORITY (-111)
#define SEXP_CHECK_INVALID_MISSION_NAME (-112)
#define SEXP_CHECK_INVALID_GOAL_NAME (-113)
#define SEXP_CHECK_INVALID_LEVEL (-114)
#define SEXP_CHECK_INVALID_MSG_SOURCE (-115)
#define SEXP_CHECK_INVALID_DOCKER_POINT (-116)
#define SEXP_CHECK_INVALID_DOCKEE_POINT (-117)
#define SEXP_CHECK_ORDER_NOT_ALLOWED (-118)
#define SEXP_CHECK_DOCKING_NOT_ALLOWED (-119)
#define SEXP_CHECK_NUM_RANGE_INVALID (-120)
#define SEXP_CHECK_INVALID_EVENT_NAME (-121)
#define SEXP_CHECK_INVALID_SKILL_LEVEL (-122)
#define SEXP_CHECK_INVALID_MEDAL_NAME (-123)
#define SEXP_CHECK_INVALID_WEAPON_NAME (-124)
#define SEXP_CHECK_INVALID_SHIP_CLASS_NAME (-125)
#define SEXP_CHECK_INVALID_GAUGE_NAME (-126)
#define SEXP_CHECK_INVALID_JUMP_NODE (-127)
#define SEXP_CHECK_INVALID_AI_CLASS (-129)
#define SEXP_CHECK_UNKNOWN_ERROR (-130)
#define SEXP_CHECK_INVALID_SUPPORT_SHIP_CLASS (-131)
#define SEXP_CHECK_INVALID_SHIP_WITH_BAY (-132)
#define SEXP_CHECK_INVALID_ARRIVAL_LOCATION (-133)
#define SEXP_CHECK_INVALID_DEPARTURE_LOCATION (-134)
#define SEXP_CHECK_INVALID_ARRIVAL_ANCHOR_ALL (-135)
#define SEXP_CHECK_INVALID_SOUNDTRACK_NAME (-136)
#define SEXP_CHECK_INVALID_INTEL_NAME (-137)
#define SEXP_CHECK_INVALID_MODEL_FILE (-138)

// Texts the checker and the operators give a meaning of their own.
#define SEXP_ARGUMENT_STRING "<argument>"
#define SEXP_NONE_STRING "<none>"
#define SEXP_HULL_STRING "Hull"

// Checks the formula whose operator atom is node against the operator table
// and the mission's names: 0, or the first error code found. *bad_node (may
// be null) receives the node where the error was found. recursive 0 leaves
// nested operators unchecked. Never ends the program, whatever the formula.
int sexp_check_syntax(int node, int return_type, int recursive, int *bad_node);
// Text of a checker error code; a code without text is formatted into one
// static buffer, valid until the next such call.
const char *sexp_error_text(int code);
// 0 when text is a point: a waypoint path name (any case), optionally with
// ":" and a point number of that path, or a coordinate triple "(x y z)" of
// unsigned numbers with single blanks; -1 otherwise (also for null).
int sexp_check_point(const char *text);

// ---- formula text --------------------------------------------------------------

// Reads one formula at the parser's position; returns its operator atom, or
// -1 for an empty formula. A first element that names no operator is fatal.
// Parse errors (unterminated list or string, atom too long) go through the
// parser's error report and abandon the formula.
int sexp_parse_from_text();
// Reads the elements of a list whose "(" is passed, up to and including its
// ")". Returns the first element or -1 for an empty list. token is a work
// buffer of TOKEN_LENGTH bytes.
int sexp_parse_recursive(char *token);

// Calls callback with the argument's text unless the text is "<argument>".
void sexp_for_argument_text(void (*callback)(const char *text), int node);

// Writing mode of the error reports (the only one).
#define SEXP_ERROR_CHECK_MODE 2
// Writes the formula at node into out (size bytes, emptied first). A text
// longer than size - 1 characters is cut there, wherever that falls (no mark
// is added). Takes time in proportion to what is written. Returns out.
char *sexp_formula_to_text(int node, char *out, int size, int mode = SEXP_ERROR_CHECK_MODE);

// ---- mission variables ---------------------------------------------------------

#define MAX_SEXP_VARIABLES 100

#define SEXP_VARIABLE_FREE 0x80
#define SEXP_VARIABLE_IN_USE 0x100
#define SEXP_VARIABLE_NUMBER 0x10
#define SEXP_VARIABLE_STRING 0x20
#define SEXP_VARIABLE_BLOCK 7
#define SEXP_VARIABLE_PLAYER_PERSISTENT 8
#define SEXP_VARIABLE_NETWORK 0x10000000
#define SEXP_VARIABLE_CAMPAIGN_PERSISTENT 0x20000000

// One variable slot. Written to pilot files and campaign saves field by field.
struct sexp_variable {
    int type;                 // SEXP_VARIABLE_ flags
    char text[TOKEN_LENGTH];  // current value; a number as its decimal text
    char name[TOKEN_LENGTH];
};

extern sexp_variable Sexp_variables[MAX_SEXP_VARIABLES];

// Reads the optional "#Sexp_variables" section; when present, the variable
// list and then the persistent values of the campaign and the player.
void mission_parse_variables_section();
// Reads "$Variables:" and its list into the slots; returns the number of
// entries read (dropped ones included).
int sexp_parse_variables();
// Replaces every "$name" of a variable in text (size bytes) by its value;
// 1 when anything was replaced. A replacement that would not fit is skipped.
int sexp_replace_variables_in_text(char *text, int size);
// Variables in use (blocks not counted).
int sexp_variable_count();
// Variables in use that are campaign-persistent.
int sexp_campaign_persistent_count();
// Slot of the variable in use with exactly that name (case counts), or -1.
int get_index_sexp_variable_name(const char *name);

// ---- tree walks ----------------------------------------------------------------

// Sets SEXP_NODE_MARKED on the node, its subtree and its rest chain (locked
// atoms are passed over, the elements after them still reached).
void sexp_mark_tree(int node);
// Clears the mark on the same nodes.
void sexp_unmark_tree(int node);
// Sets every value of the node, its subtree and its rest chain to
// SEXP_RESULT_UNKNOWN (locked atoms too).
void sexp_reset_tree_values(int node);
// Frees the node and its subtree and unlinks it from every first and rest
// that pointed at it; returns the number freed (0 for a locked node).
int sexp_free_node(int node);
// Frees a formula: the node, its rest chain and their subtrees (locked atoms
// stay); returns the number freed.
int sexp_free_tree(int node);

// Level close of the mission language's sounds.
void sexp_sound_level_close();

struct ship_subsys;

// The training context that the training operators set and the game loop
// keeps current every frame (game_track_player_status).
#define TRAINING_CONTEXT_SPEED 0x1
#define TRAINING_CONTEXT_FLY_PATH 0x2
struct training_context {
    int flags;           // TRAINING_CONTEXT_ bits
    int path;            // waypoint path to fly
    float distance;      // how near a waypoint counts as reached
    int goal_waypoint;   // next waypoint to reach
    int at_waypoint;     // waypoint last reached, -1 none
    int speed_min;
    int speed_max;
    int speed_in_range;  // 1 while the forward speed lies in the range
    int speed_since;     // timestamp at which it came into the range
};
extern training_context Training_context;

// Marker of a tracker value that was never set; it equals no real value.
#define SEXP_UNINITIALIZED 0x7f8e6d9c

// The player's target, targeted subsystem and missile lock as last seen, with
// the ticker values at which they last changed.
extern int Sexp_player_target;
extern ship_subsys *Sexp_player_target_subsys;
extern int Sexp_player_target_stamp;
extern int Sexp_player_lock;
extern int Sexp_player_lock_stamp;

#endif
