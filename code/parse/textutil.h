/*
 * Text and name utilities that live beside the table parser and serve the
 * whole program: white-space tests and trimming, case-blind substring search
 * and replacement, plural-blind name comparison, name suffixes, and wrapping
 * text to a pixel width in the current font.
 *
 * Invariants callers rely on:
 * - None of these touches the parse state.
 * - White space is space, tab and newline; a blank is space or tab.
 * - Functions that change a text do so in place and never write past its
 *   terminator, except the replacements, which never let it grow past the
 *   size the caller gives (the buffer holds size + 1 bytes).
 * - Widths are measured with the font measure (gr_get_string_size) unless a
 *   test installed a replacement measure (textutil_internal.h).
 */
#ifndef PARSE_TEXTUTIL_H
#define PARSE_TEXTUTIL_H

#include "globalincs/pstypes.h"

// Result of replace_substring_once when nothing was replaced because the old
// text does not occur (or occurs only beyond the position limit).
#define REPLACE_NOT_FOUND (-2)
// Result of replace_substring_once when the result would not fit the size.
#define REPLACE_TOO_LONG (-1)

// 1 for space, tab or newline, else 0.
int is_white_space(char ch);
// 1 for space or tab, else 0.
int is_blank(char ch);

// Every newline becomes a space, in place. Null does nothing.
void newlines_to_spaces(char *text);
// Trailing white space removed, in place. Null does nothing.
void drop_trailing_white_space(char *text);
// Leading white space removed (the rest moved to the start). Null does nothing.
void drop_leading_white_space(char *text);
// Both of the above.
void drop_white_space(char *text);
// Removes the first character and moves the rest left; an empty text stays.
void drop_first_char(char *text);

// First occurrence of pattern in text, letters compared without regard to
// case; null when either is null, the pattern is empty or there is none.
char *find_substring_nocase(char *text, const char *pattern);
const char *find_substring_nocase(const char *text, const char *pattern);

// Replaces the first occurrence of old_text (found without regard to case) by
// new_text. Returns its offset (0 or more) when replaced, REPLACE_NOT_FOUND
// when there is none or (limit >= 1) it starts beyond limit, REPLACE_TOO_LONG
// when the result would be longer than size characters (text unchanged).
int replace_substring_once(char *text, const char *old_text, const char *new_text, int size, int limit);
// Replaces every occurrence, left to right, never rescanning replaced text;
// limit (when >= 1) moves with the text as it grows or shrinks. Returns the
// number of replacements, or REPLACE_TOO_LONG when one did not fit (the ones
// before it stay made).
int replace_substring_all(char *text, const char *old_text, const char *new_text, int size, int limit);

// Compares two names without regard to case, ignoring one trailing "s" of
// each: 0 when equal, -1 or 1 by the counted lengths otherwise.
int name_cmp_ignore_plural(const char *name_a, const char *name_b);

// Start of the name's suffix: a "(" with a ")" somewhere after it, else a
// "#"; null when there is none.
char *find_name_suffix(char *name);
// Cuts the name at its suffix and the blanks before it; 1 when cut, else 0.
int strip_name_suffix(char *name);

// Width in pixels of at most len characters of text by the measure the
// wrapping functions use (0 for null).
int split_text_width(const char *text, int len = 9999);

// Cuts the text once where it grows wider than width pixels: writes a
// terminator at the cut and returns the next non-white character after it
// (null when nothing but white space follows). Null when the whole text
// fits; the text itself, uncut, when no break can be found.
char *split_text_once_at_width(char *text, int width);

// Wraps text into at most max_lines lines no wider than width pixels, writing
// each line's length and start. Characters from skip_char (0: none) up to and
// including the next white space are not measured. Returns the line count.
int split_text_into_lines(const char *text, int width, int *line_lengths, const char **line_starts, int max_lines,
                          char skip_char = 0);
// The same for callers that keep writable line starts into their own text.
int split_text_into_lines(char *text, int width, int *line_lengths, char **line_starts, int max_lines,
                          char skip_char = 0);

#endif
