/*
 * The table parser: reading table text into memory and preparing it, the one
 * parse state, the error report and the abort of a failed parse, the token
 * operations every table, mission and descriptor reader walks the text with,
 * and the add-on tables read after a base table.
 *
 * Invariants callers rely on:
 * - There is one parse state. A reader that parses a second text while
 *   another parse is under way brackets it with pause_parse/unpause_parse
 *   (one level) and reads the inner text into buffers of its own.
 * - Prepared text has no carriage returns and no comments, every line ends
 *   with one newline, and the text ends with the end marker PARSE_EOF_CHAR
 *   (0x80). No token operation reads past the end marker (nor past a zero
 *   byte, for texts handed to reset_parse directly).
 * - Token matching is a prefix test with letters compared without regard to
 *   case: "+Sub" matches "+Subsystem:".
 * - A parse that cannot go on throws parse_abort_exception with one of the
 *   PARSE_ABORT_ codes. Every table reader catches it around its parse:
 *
 *       try {
 *           read_file_text("ships.tbl", CF_TYPE_TABLES);
 *           reset_parse();
 *           ...token operations...
 *       } catch (const parse_abort_exception &abort) {
 *           Error("%s", parse_abort_report("ships.tbl", abort.code).c_str());
 *       }
 *
 * - parse_error_report with level 1 is fatal unless -noparseerrors was given;
 *   warnings and tolerated errors go to the silent developer warning. Both
 *   counts always rise.
 * - Copies into caller buffers never exceed the size the caller gives; longer
 *   texts are cut with the warning "Token too long: ...".
 */
#ifndef PARSE_PARSELO_H
#define PARSE_PARSELO_H

#include "cfile/cfile.h"
#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "parse/textutil.h"

#include <string>
#include <vector>

#ifndef NAME_LENGTH
#define NAME_LENGTH 32
#endif

// The byte that ends every prepared text.
#define PARSE_EOF_CHAR ((char)0x80)

// Longest line of prepared text; longer raw lines are cut into pieces.
#define PARSE_MAX_LINE_LENGTH 4095
// Work buffer of the string operations.
#define PARSE_WORK_BUFFER_SIZE 4096
// File names kept by the parse state: at most 127 characters.
#define PARSE_FILENAME_SIZE 128
// parse_error_context: at most 63 characters.
#define PARSE_CONTEXT_SIZE 64
// Formatted parse messages: at most 1023 characters.
#define PARSE_MESSAGE_SIZE 1024

// Abort codes carried by parse_abort_exception.
#define PARSE_ABORT_REQUIRED_STRING 1       // required_string failed five times
#define PARSE_ABORT_REQUIRED_EITHER 2       // required_string_either failed five times
#define PARSE_ABORT_END_STRING_MISSING 3    // copy_text_until: no end string
#define PARSE_ABORT_TEXT_TOO_LONG 4         // copy_text_until: text reaches the maximum
#define PARSE_ABORT_FILE_UNREADABLE 5       // missing, empty, Unicode or zero-led file
#define PARSE_ABORT_LIST_NO_PAREN 6         // number or boolean list without "("
#define PARSE_ABORT_NO_FILENAME 10          // read_file_text without a file name
#define PARSE_ABORT_VECTOR_NO_OPEN 11       // parenthesised vector without "("
#define PARSE_ABORT_VECTOR_NO_CLOSE 12      // parenthesised vector without ")"
#define PARSE_ABORT_STRING_LIST_NO_PAREN 100  // string list without "("

// What most readers report when their parse is abandoned (file name, code).
#define PARSE_ABORT_MESSAGE "Error parsing '%s'\r\nError code = %i.\r\n"

// What a table reader that ends the program reports for its abandoned parse
// of filename: a file the last read found missing, empty or not text is
// named as such with where it was looked for ("\"ships.tbl\" not found in
// the data root's tables folder (...)"); any other abort gives
// PARSE_ABORT_MESSAGE with the name and the code.
std::string parse_abort_report(const char *filename, int code);

// Thrown by parse_abort; caught by the table reader that started the parse.
struct parse_abort_exception {
    int code;
};

// Abandons the current parse with the code.
ENGINE_NORETURN void parse_abort(int code);

// ---------------------------------------------------------------------------
// Parse state

// Current position; every token operation starts here.
extern char *parse_ptr;
// The parser's own buffers of prepared and raw text (null until first read).
extern char *parse_processed_text;
extern char *parse_raw_text;
// Name shown in parse messages; reset_parse copies the last-read name here.
extern char parse_current_filename[PARSE_FILENAME_SIZE];
// Names the item being parsed; appended to some messages, cleared by
// reset_parse. Set it with parse_set_error_context to keep it bounded.
extern char parse_error_context[PARSE_CONTEXT_SIZE];

// Copies text (null: empty) into parse_error_context, cut to 63 characters.
void parse_set_error_context(const char *text);

// Points parse_ptr at text, or at parse_processed_text when null; zeroes the
// counts, empties the context and takes the last-read file name for messages.
void reset_parse(char *text = nullptr);

// Suspends the current parse (position, counts, file name, context); a second
// call before unpause_parse overwrites the saved one.
void pause_parse();
// Restores what pause_parse saved; does nothing when nothing is paused.
void unpause_parse();

// Makes both buffers at least size bytes (they never shrink); fatal when the
// memory cannot be had.
void parse_text_alloc(int size);
// Frees both buffers; the next read allocates them again.
void free_parse_text();
// Current size of each of the parser's own buffers (0 before the first read).
int parse_text_buffer_size();

// Bytes the prepared text of a raw text of raw_length bytes may need, the end
// marker and a terminator included (every 0xDF doubles, cut lines and the
// last line gain a newline).
int parse_processed_size_for(int raw_length);

// Reads the file (path type: CF_TYPE_ANY for any) into the parser's own raw
// buffer and prepares it into its processed buffer. Aborts with code 10 for a
// null name and 5 for a missing, empty, Unicode or zero-led file. Does not
// move parse_ptr.
void read_file_text(const char *filename, int path_type = CF_TYPE_ANY);
// The same into caller buffers (a null one means the parser's own), each of
// buffer_size bytes: a text that would not fit them aborts with code 5.
void read_file_text(const char *filename, int path_type, char *processed_text, char *raw_text, int buffer_size);
// The same for a text in memory; the file name in messages becomes
// "internal default file". raw_text may be text itself.
void read_file_text_from_string(const char *text);
void read_file_text_from_string(const char *text, char *processed_text, char *raw_text, int buffer_size);
// The reading half of read_file_text: the file's bytes and a terminator, in
// the parser's own raw buffer or in raw_text of buffer_size bytes (too small:
// code 5). Returns the number of bytes read.
int read_raw_file_text(const char *filename, int path_type = CF_TYPE_ANY);
int read_raw_file_text(const char *filename, int path_type, char *raw_text, int buffer_size);
// The preparing half: raw text (up to its first zero byte) into processed
// text, from and into the parser's own buffers, or caller buffers of
// buffer_size bytes (a null one means the parser's own). Caller buffers that
// cannot hold the prepared text, or a caller raw text with no zero byte
// within buffer_size, abort with code 5.
void preprocess_file_text();
void preprocess_file_text(char *processed_text, char *raw_text, int buffer_size);
// Cleans one line in place (comments, version tags, line end); line must
// have room for two bytes past its text. Returns the block-comment state for
// the next line (0 or 1).
int strip_comments_line(char *line, int in_block_comment);

// 1 plus the newlines from the start of the current text up to parse_ptr.
int get_line_num();

// Reports a parse error (level 1) or warning (level 0) as
// "%s(line %i:\n%s: %s" with the file name, line, "Error" or "Warning" and
// the message. An error is fatal unless -noparseerrors was given.
void parse_error_report(int level, const char *format, ...) ENGINE_PRINTF(2, 3);

// Scrambled table text. This build carries no scrambling kinds: no text is
// recognised as scrambled.
void table_unscramble_init();
// 1 when the first 32-bit word of data (length bytes) marks scrambled text.
int table_text_is_scrambled(const char *data, int length);
// Decodes scrambled text into out (out_size bytes); returns the plain length,
// or -1 when the text is not scrambled.
int table_unscramble(const char *in, int in_length, char *out, int out_size);

// ---------------------------------------------------------------------------
// Tokens

// String kinds of stuff_string.
#define STUFF_NAME 1
#define STUFF_DATE 2
#define STUFF_NOTES 3
#define STUFF_FILESPEC 4
#define STUFF_BRIEFING_TEXT 5
#define STUFF_PATHNAME 7
#define STUFF_LONG_NAME 9
#define STUFF_MULTI_TEXT 10
#define STUFF_RAW 11
#define STUFF_RAW_NAME 12

// Reads a double-quoted string at the text parser's position: steps over the
// opening quote, copies up to the closing quote (at most size - 1 characters,
// a longer text is cut with the "Token too long" warning), terminates the
// copy and leaves the position behind the closing quote. An unclosed string
// ends at the end of its line (position on the newline, with a warning).
// Returns the number of characters stored.
int sexp_read_quoted_string(char *dest, int size);

// Lookup types of stuff_int_list.
#define SHIP_NAME_LIST_TYPE 0
#define SHIP_CLASS_LIST_TYPE 1
#define WEAPON_LIST_TYPE 2
#define INTEGER_LIST_TYPE 3
#define WEAPON_POOL_LIST_TYPE 4
#define PARSE_NUM_LOOKUP_TYPES 5

// How stuff_int_list turns a quoted name of a lookup type into its index (-1
// for an unknown name). The modules that own the names install theirs from
// program start (ships: ship names and classes; weapons: weapon classes); a
// type without one knows no name. Integers need no lookup.
typedef int (*parse_name_lookup_fn)(const char *name);
void parse_set_name_lookup(int lookup_type, parse_name_lookup_fn fn);

// Longest string read by stuff_string_alloc.
#define PARSE_ALLOC_STRING_MAX 16384

// One (name, flag) pair of stuff_flag_list.
struct flag_def_list {
    const char *name;
    int def;
};

// Moves over white space (space, tab, newline); stops at the end marker.
void ignore_white_space();
// Moves over spaces and tabs only.
void ignore_blanks();
// Moves to the next newline, end marker or one of more_terminators (may be
// null) and stops on it.
void advance_to_eoln(const char *more_terminators);

// After white space: 1 when the text matches token; the position stays in
// front of it.
int check_for_string(const char *token);
// The same without passing white space first.
int check_for_string_raw(const char *token);
// After white space: 1 and the position behind the token when it matches.
int optional_string(const char *token);

// 1 with the position behind the token; otherwise the error "Missing required
// token..." per attempt, retried on the next four lines, then aborts (1).
int required_string(const char *token);
// 0 or 1 for the token found, position in front of it; aborts (2) after five
// failed attempts.
int required_string_either(const char *token_a, const char *token_b);
// 0, 1 or 2 for the token found, position in front of it; -1 after five
// failed attempts.
int required_string_3(const char *token_a, const char *token_b, const char *token_c);

// Line by line: 1 with the position behind the token; 0 at the end of the
// text or (with an end token) at a line beginning with "#"; -1 at a line
// beginning with end_token.
int skip_to_string(const char *token, const char *end_token = nullptr);
// The same stopping in front of the token; 1 when found, else 0.
int skip_to_start_of_string(const char *token, const char *end_token = nullptr);
// In front of whichever of the two comes first; 1 when found, else 0.
int skip_to_start_of_string_either(const char *token_a, const char *token_b, const char *end_token = nullptr);

// Reads a string of the kind into out (at most size - 1 characters, always
// terminated); line kinds end at a newline or one of more_terminators.
void stuff_string(char *out, int kind, int size, const char *more_terminators = nullptr);
// The rest of the line, localised; the position moves past the newline.
void stuff_string_line(char *out, int size);
// The text up to end_string (not consumed), trailing white space removed;
// out holds max bytes (0 means 31 characters).
void stuff_string_until(char *out, const char *end_string, int max = 0);
// A newly allocated (mem_alloc), trimmed copy of a string of the kind; max is
// the size as for stuff_string (0 or above PARSE_ALLOC_STRING_MAX: that);
// null when empty.
char *stuff_string_alloc(int kind, const char *more_terminators = nullptr, int max = 0);
// The same, storing the copy in *text and freeing what it held; an empty
// string leaves *text as it was and returns null.
char *stuff_string_alloc_replace(char **text, int kind, const char *more_terminators = nullptr, int max = 0);
// Copies source up to (not including) the first end_string (case ignored);
// out holds max bytes. Aborts with 3 when there is none and 4 when the text
// and the end string reach max. Returns the copied length.
int copy_text_until(char *out, const char *source, const char *end_string, int max);
// Copies source up to a newline, the end marker, a zero byte or one of
// more_terminators, at most max characters (out holds max + 1 bytes).
// Returns the source length of the whole token, which may exceed max.
int copy_to_terminator(char *out, const char *more_terminators, const char *source, int max);
// Copies one token (quotes toggle a quoted stretch and are not copied), at
// most max characters (out holds max + 1 bytes). Returns the number of source
// characters the token takes, quotes included.
int copy_to_next_white(char *out, const char *source, int max);
// A newly allocated (mem_alloc) copy of a block between start_token and
// end_token, which may nest; the end token is consumed. Fatal when unclosed.
char *alloc_block(const char *start_token, const char *end_token);

// One number each; a bad one reports "Expecting int/float, found [...]" and
// yields 0. A comma directly after the number is passed.
void stuff_int(int *value);
void stuff_ubyte(ubyte *value);
void stuff_float(float *value);
// 2 when a number was read, 1 when a "," was passed instead, else 0.
int stuff_float_optional(float *value);
void stuff_int_array(int *values, int count);
void stuff_float_array(float *values, int count);
void stuff_vec3d(vec3d *v);
// "(", three floats, ")"; aborts with 11 or 12.
void stuff_parenthesized_vec3d(vec3d *v);
// Nine floats: right, up and forward rows.
void stuff_matrix(matrix *m);

// Lists: "(" items ")". Each stores at most max items and reads and drops the
// rest with a warning; the count stored is returned.
int stuff_int_list(int *values, int max, int lookup_type);
int stuff_float_list(float *values, int max);
int stuff_vec3d_list(vec3d *values, int max);
// Quoted strings into 32-character slots.
int stuff_string_list(char (*slots)[NAME_LENGTH], int max);
// Quoted strings into a list that is emptied first.
int stuff_string_vector(std::vector<std::string> &list);
// A string list whose names OR the matching pairs' flags into *flags.
// Returns the number of names read.
int stuff_flag_list(int *flags, const flag_def_list *pairs, int pair_count);
int stuff_bool_list(ubyte *values, int max);

// Booleans: a token beginning with a digit other than 0, or a true word, is
// true; 0, a false word or an unknown word is false. With to_eoln the rest
// of the line is passed.
void stuff_boolean(ubyte *value, bool to_eoln = true);
void stuff_boolean_int(int *value, bool to_eoln = true);
// Sets the bits of flag in *flags for true and clears them for false.
void stuff_boolean_flag(int *flags, int flag, bool to_eoln = true);

// Name lists come either as an array of pointers or as fixed-size slots
// (char names[count][N]); the slot forms below pass the slot size on.

// Index of name in the list (case ignored) or -1, with the warning "Unable to
// find [%s] in %s list." when report is set.
int string_lookup(const char *name, const char *const *list, int count, const char *list_name, int report);
int string_lookup_slots(const char *name, const char *first, size_t slot_size, int count, const char *list_name,
                        int report);
template <size_t N>
int string_lookup(const char *name, const char (*list)[N], int count, const char *list_name, int report)
{
    return string_lookup_slots(name, list[0], N, count, list_name, report);
}

// Reads a string of the kind (at most 127 characters) and returns its index
// in the list or -1, without a message.
int stuff_string_index_slots(int kind, const char *first, size_t slot_size, int count);
template <size_t N>
int stuff_string_index(int kind, const char (*list)[N], int count)
{
    return stuff_string_index_slots(kind, list[0], N, count);
}

// required_string(token), a string of the kind, *index = its index or -1
// (with a warning unless the token is "$class:").
void stuff_name_lookup_slots(const char *token, int *index, int kind, const char *first, size_t slot_size, int count,
                             const char *list_name);
template <size_t N>
void stuff_name_lookup(const char *token, int *index, int kind, const char (*list)[N], int count,
                       const char *list_name)
{
    stuff_name_lookup_slots(token, index, kind, list[0], N, count, list_name);
}

// The same after optional_string; *index untouched when the token is absent.
void find_and_stuff_optional_slots(const char *token, int *index, int kind, const char *first, size_t slot_size,
                                   int count, const char *list_name);
template <size_t N>
void find_and_stuff_optional(const char *token, int *index, int kind, const char (*list)[N], int count,
                             const char *list_name)
{
    find_and_stuff_optional_slots(token, index, kind, list[0], N, count, list_name);
}

// As stuff_name_lookup, but a name not in the list is copied (cut to the slot)
// into slot *count when *count is below max, *index set to it and *count
// raised; a full list gives -1 and a warning.
void find_and_stuff_or_add_slots(const char *token, int *index, int kind, char *first, size_t slot_size, int *count,
                                 int max);
template <size_t N>
void find_and_stuff_or_add(const char *token, int *index, int kind, char (*list)[N], int *count, int max)
{
    find_and_stuff_or_add_slots(token, index, kind, list[0], N, count, max);
}

// ---------------------------------------------------------------------------
// Add-on tables

// 1 while add-on tables are being read, else 0.
extern ubyte parse_modular_table_flag;

// Most add-on tables read per pattern.
#define MAX_TBL_PARTS 32

// Calls reader once per add-on table matching pattern (e.g. "*-shp.tbm") in
// the path type, in the order of the sort mode, with the file name and
// ".tbm", with parse_modular_table_flag raised. Returns the number found (0
// for a null pattern or reader).
int parse_modular_tables(const char *pattern, void (*reader)(const char *filename), int path_type = CF_TYPE_TABLES,
                         int sort = CF_SORT_MIRRORED);

#endif
