/*
 * Parser state shared by the parser's own source files and their tests only.
 */
#ifndef PARSE_PARSELO_INTERNAL_H
#define PARSE_PARSELO_INTERNAL_H

#include "parse/parselo.h"

// For tests: the last report made, whatever its level, or the last message
// the parser passed to the developer warning.
const char *parse_last_report();

// Size of the found-text buffer: the rest of a line, at most 63 characters.
// Errors and warnings since the last reset_parse.
extern int parse_error_count;
extern int parse_warning_count;

#define PARSE_FOUND_TEXT_SIZE 64

// 1 at the end marker or a zero byte.
inline int parse_at_end(const char *p)
{
    return (*p == PARSE_EOF_CHAR || *p == '\0') ? 1 : 0;
}

// Copies the rest of the line at p (parse_ptr when null), up to a newline or
// the end and at most 63 characters, into the found-text buffer; returns it.
const char *parse_found_text(const char *p = nullptr);

// Passes the message to the developer warning and keeps it as the last
// report.
void parse_developer_warning(const char *format, ...) ENGINE_PRINTF(1, 2);

// Records the file name that reset_parse will show in messages.
void parse_set_last_filename(const char *name);

// 1 while a parse is paused.
int parse_is_paused();

// Prepares raw text (up to raw_length bytes or its first zero byte) into
// processed (processed_cap bytes). raw_cap is the raw buffer's size, 0 when unknown (no end marker
// is then written into it).
void parse_preprocess(char *processed, int processed_cap, char *raw, int raw_length, int raw_cap);

// Reads a double-quoted string at parse_ptr into dest (size bytes): steps
// over the opening quote and copies up to the closing one (a longer text is
// cut with the "Token too long" warning). A multi-line string may hold line
// ends, another ends at its line's end. *closed tells whether the closing
// quote was found; the position is left behind it, or at the stop. Returns
// the number of characters stored.
int parse_read_quoted(char *dest, int size, bool multi_line, bool *closed);

#endif
