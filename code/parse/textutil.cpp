// Text and name utilities: trimming, case-blind search and replacement, name
// comparison and suffixes, and wrapping to a pixel width.
#include "parse/textutil.h"
#include "parse/textutil_internal.h"

#include "graphics/font.h"

#include <cctype>
#include <strings.h>

namespace {

// Characters collected per line for measuring in split_text_into_lines.
const int SPLIT_MEASURE_MAX = 511;

// The default measure behind Text_measure, reinstated when split_text_set_measure is given null.
void font_measure(int *w, int *h, const char *text, int len)
{
    gr_get_string_size(w, h, text, len);
}

// Both wrapping functions and split_text_width measure through this one pointer, so a replacement
// changes them all together. It is never null: the setter swaps null for font_measure, and
// measure_width calls it unchecked.
text_measure_fn Text_measure = font_measure;

// The width starts at 0, so a measure that writes nothing counts as no width. Height is not
// wanted, so an installed measure must accept a null h.
int measure_width(const char *text, int len)
{
    int w = 0;
    Text_measure(&w, nullptr, text, len);
    return w;
}

}  // namespace

// Exactly three characters count: a carriage return is not white space and survives the trimming
// functions.
int is_white_space(char ch)
{
    return (ch == ' ' || ch == '\t' || ch == '\n') ? 1 : 0;
}

int is_blank(char ch)
{
    return (ch == ' ' || ch == '\t') ? 1 : 0;
}

void newlines_to_spaces(char *text)
{
    if (!text) {
        return;
    }
    for (; *text; text++) {
        if (*text == '\n') {
            *text = ' ';
        }
    }
}

void drop_trailing_white_space(char *text)
{
    if (!text) {
        return;
    }
    size_t len = strlen(text);
    // Testing len first keeps the index from going below 0 when the whole text is white space.
    while (len > 0 && is_white_space(text[len - 1])) {
        len--;
    }
    text[len] = '\0';
}

void drop_leading_white_space(char *text)
{
    if (!text) {
        return;
    }
    size_t skip = 0;
    while (text[skip] && is_white_space(text[skip])) {
        skip++;
    }
    if (skip > 0) {
        // Source and destination overlap, which memmove allows and memcpy does not. The extra byte
        // carries the terminator along.
        memmove(text, text + skip, strlen(text + skip) + 1);
    }
}

void drop_white_space(char *text)
{
    // With the end trimmed first, the leading pass has less to move, and text that was all white
    // space is already empty.
    drop_trailing_white_space(text);
    drop_leading_white_space(text);
}

void drop_first_char(char *text)
{
    if (!text || !*text) {
        return;
    }
    memmove(text, text + 1, strlen(text + 1) + 1);
}

const char *find_substring_nocase(const char *text, const char *pattern)
{
    if (!text || !pattern || !*pattern) {
        return nullptr;
    }
    size_t plen = strlen(pattern);
    for (const char *p = text; *p; p++) {
        // The comparison stops at the terminator, so a pattern longer than what is left of the
        // text cannot read past its end.
        if (strncasecmp(p, pattern, plen) == 0) {
            return p;
        }
    }
    return nullptr;
}

char *find_substring_nocase(char *text, const char *pattern)
{
    // The cast to const selects the other overload; without it this function would call itself.
    return const_cast<char *>(find_substring_nocase(static_cast<const char *>(text), pattern));
}

namespace {

// One replacement searching from offset start; same results as
// replace_substring_once, the offset being from the start of text.
int replace_from(char *text, int start, const char *old_text, const char *new_text, int size, int limit)
{
    if (!text || !old_text || !new_text) {
        return REPLACE_NOT_FOUND;
    }
    const char *found = find_substring_nocase(text + start, old_text);
    if (!found) {
        return REPLACE_NOT_FOUND;
    }
    // Counted from the start of text, not from the search start, because both limit and the
    // caller's next start use that origin.
    int offset = (int)(found - text);
    if (limit >= 1 && offset > limit) {
        return REPLACE_NOT_FOUND;
    }
    size_t text_len = strlen(text);
    size_t old_len = strlen(old_text);
    size_t new_len = strlen(new_text);
    // Checked before anything is written, so a refusal leaves the text whole. Replacing 2 of 6
    // characters by 3 needs 6 - 2 + 3 = 7. A negative size is caught first, since the cast would
    // turn it into a huge one.
    if (size < 0 || text_len - old_len + new_len > (size_t)size) {
        return REPLACE_TOO_LONG;
    }
    // The tail moves before the new text is written, or a longer new_text would overwrite it. For
    // "abcdef" with "cd" replaced by "XYZ", 6 - 2 - 2 + 1 = 3 bytes ("ef" and the terminator) move
    // to offset 5.
    memmove(text + offset + new_len, text + offset + old_len, text_len - offset - old_len + 1);
    memcpy(text + offset, new_text, new_len);
    return offset;
}

}  // namespace

int replace_substring_once(char *text, const char *old_text, const char *new_text, int size, int limit)
{
    return replace_from(text, 0, old_text, new_text, size, limit);
}

int replace_substring_all(char *text, const char *old_text, const char *new_text, int size, int limit)
{
    if (!text || !old_text || !*old_text || !new_text) {
        return 0;
    }
    int count = 0;
    int start = 0;
    const int delta = (int)strlen(new_text) - (int)strlen(old_text);
    for (;;) {
        int offset = replace_from(text, start, old_text, new_text, size, limit);
        if (offset == REPLACE_NOT_FOUND) {
            return count;
        }
        if (offset == REPLACE_TOO_LONG) {
            return REPLACE_TOO_LONG;
        }
        count++;
        // The search resumes behind the inserted text, so replacing "a" by "aa" ends instead of
        // matching its own output for ever.
        start = offset + (int)strlen(new_text);
        if (limit >= 1) {
            limit += delta;
        }
    }
}

int name_cmp_ignore_plural(const char *name_a, const char *name_b)
{
    if (!name_a || !name_b) {
        // Two nulls are equal, and a null sorts before any name.
        return (name_a == name_b) ? 0 : (name_a ? 1 : -1);
    }
    // Empty names are settled here because the lookups of the last character below need at least
    // one.
    if (!*name_a || !*name_b) {
        return strcasecmp(name_a, name_b);
    }
    size_t len_a = strlen(name_a);
    size_t len_b = strlen(name_b);
    if (name_a[len_a - 1] == 's' || name_a[len_a - 1] == 'S') {
        len_a--;
    }
    if (name_b[len_b - 1] == 's' || name_b[len_b - 1] == 'S') {
        len_b--;
    }
    // Length decides before letters: "Zed" sorts before "Alpha" because 3 < 5. "Fighters" and
    // "fighter" both count 7 and match. The order suits equality tests, not alphabetical lists.
    if (len_a > len_b) {
        return 1;
    }
    if (len_a < len_b) {
        return -1;
    }
    return strncasecmp(name_a, name_b, len_a) == 0 ? 0 : (strncasecmp(name_a, name_b, len_a) < 0 ? -1 : 1);
}

char *find_name_suffix(char *name)
{
    if (!name) {
        return nullptr;
    }
    // Parentheses win even when a "#" stands earlier; an unclosed "(" falls through to the "#"
    // search.
    char *open = strchr(name, '(');
    if (open && strchr(open, ')')) {
        return open;
    }
    return strchr(name, '#');
}

int strip_name_suffix(char *name)
{
    char *suffix = find_name_suffix(name);
    if (!suffix) {
        return 0;
    }
    // Only spaces are backed over, not tabs, and never past the start. "Ship #2" has its suffix at
    // 5, steps back to 4 and becomes "Ship".
    while (suffix > name && suffix[-1] == ' ') {
        suffix--;
    }
    *suffix = '\0';
    return 1;
}

int split_text_width(const char *text, int len)
{
    return text ? measure_width(text, len) : 0;
}

void split_text_set_measure(text_measure_fn fn)
{
    Text_measure = fn ? fn : font_measure;
}

// Measures ever longer prefixes and cuts at the last break seen before one is too wide. At one
// pixel a character and width 10, "hello big world" first exceeds at 11 characters; the last break
// is 9, leaving "hello big" and returning "world".
char *split_text_once_at_width(char *text, int width)
{
    if (!text) {
        return nullptr;
    }
    if (measure_width(text, 9999) <= width) {
        return nullptr;
    }
    // Reached only when even an empty text measures wider than width, as with a negative width.
    if (!*text) {
        return text;
    }

    const int len = (int)strlen(text);
    int last_break = -1;
    int cut = len;
    for (int i = 0;; i++) {
        if (measure_width(text, i) > width) {
            // Nothing fitted, or no place to break: leave the text whole.
            if (i <= 1 || last_break < 0) {
                return text;
            }
            cut = last_break;
            break;
        }
        if (i >= len) {
            cut = (last_break >= 0) ? last_break : len;
            break;
        }
        // A newline inside the fitting part cuts at once, and what follows is returned without
        // skipping white space. Text that fits as a whole has already returned, so its newlines
        // stay.
        if (text[i] == '\n') {
            text[i] = '\0';
            return text + i + 1;
        }
        // Only the first blank of a run is a break, so the cut line carries no trailing blanks.
        if (is_blank(text[i]) && i > 0 && !is_blank(text[i - 1])) {
            last_break = i;
        }
    }

    if (cut >= len) {
        return nullptr;
    }
    text[cut] = '\0';
    char *rest = text + cut + 1;
    while (*rest && is_white_space(*rest)) {
        rest++;
    }
    return *rest ? rest : nullptr;
}

int split_text_into_lines(const char *text, int width, int *line_lengths, const char **line_starts, int max_lines,
                          char skip_char)
{
    if (!text || max_lines < 1) {
        return 0;
    }
    const char *p = text;
    while (*p && is_white_space(*p)) {
        p++;
    }
    if (!*p) {
        return 0;
    }

    char buf[SPLIT_MEASURE_MAX + 1];
    int buf_len = 0;
    int lines = 0;
    const char *line_start = nullptr;
    const char *last_break = nullptr;
    bool skipping = false;

    // Records the line and resets the per-line state but leaves p alone, so each caller must place
    // p for the next line. The loop condition keeps lines inside the arrays.
    auto end_line = [&](const char *end) {
        line_starts[lines] = line_start;
        line_lengths[lines] = (int)(end - line_start);
        lines++;
        line_start = nullptr;
        last_break = nullptr;
        buf_len = 0;
        skipping = false;
    };

    while (*p && lines < max_lines) {
        // Blanks before a line are dropped, but a newline starts and ends a line of its own:
        // "a\n\nb" gives three lines, the middle one of length 0.
        if (!line_start) {
            if (is_blank(*p)) {
                p++;
                continue;
            }
            line_start = p;
        }
        const char c = *p;
        // Skipped characters still lie between the line's start and end and count in its length;
        // they just never enter the measuring buffer.
        if (skipping) {
            if (is_white_space(c)) {
                skipping = false;
            }
            p++;
            continue;
        }
        if (skip_char && c == skip_char) {
            skipping = true;
            p++;
            continue;
        }
        if (c == '\n') {
            end_line(p);
            p++;
            continue;
        }

        if (is_blank(c) && p > line_start && !is_blank(p[-1])) {
            last_break = p;
        }
        // A line that would outgrow the measuring buffer is ended as if it
        // had reached the width.
        bool too_wide = buf_len >= SPLIT_MEASURE_MAX;
        if (!too_wide) {
            buf[buf_len++] = c;
            buf[buf_len] = '\0';
            // Reaching width already counts as too wide here, unlike in split_text_once_at_width,
            // where an exact fit stays.
            too_wide = measure_width(buf, buf_len) >= width;
        }
        if (!too_wide) {
            p++;
            continue;
        }
        if (last_break && last_break > line_start) {
            // Copied because end_line clears last_break. Going back to the break rereads the
            // unfinished word: at one pixel a character and width 5, "ab cd" fills up at "d", ends
            // "ab" and starts again before "cd".
            const char *brk = last_break;
            end_line(brk);
            p = brk;
        } else if (p > line_start) {
            // No break in the line: cut the word; this character begins the
            // next line.
            end_line(p);
        } else {
            // A single character wider than the width gets a line to itself.
            end_line(p + 1);
            // Stepping past the character keeps the loop moving; otherwise the same one would be
            // too wide again on every pass.
            p++;
        }
    }

    // Ends a last line that has no newline. After a final newline line_start is null, so no empty
    // line is added.
    if (line_start && lines < max_lines) {
        end_line(p);
    }
    return lines;
}

int split_text_into_lines(char *text, int width, int *line_lengths, char **line_starts, int max_lines, char skip_char)
{
    return split_text_into_lines(static_cast<const char *>(text), width, line_lengths,
                                 const_cast<const char **>(line_starts), max_lines, skip_char);
}
