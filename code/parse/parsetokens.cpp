// Token operations of the table parser: tests, required tokens, skipping,
// strings, numbers, vectors, lists, booleans and name lookups.
#include "localization/localize.h"
#include "parse/parselo.h"
#include "parse/parselo_internal.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <strings.h>

namespace {

// Number of mismatches after which a required token is given up. The fifth position tested may
// still hold the token; a fifth mismatch ends the search.
const int REQUIRED_ATTEMPTS = 5;
// Quoted items of an integer list and strings looked up by name.
const int LOOKUP_NAME_SIZE = 128;
// Boolean tokens: at most 32 characters.
const int BOOLEAN_TOKEN_MAX = 32;

// Compared as whole words with case ignored. An unquoted blank ends a boolean token in
// copy_to_next_white, so a word containing a blank matches only when the text has it in double
// quotes.
const char *const TRUE_WORDS[] = {"yes", "true", "ja", "Oui", "si", "ita vero", "HIja'", "HISlaH"};
const char *const FALSE_WORDS[] = {"no", "false", "nein", "Non", "minime", "ghobe'"};

// The characters a number reader steps over after converting. The set is wider than what strtol
// takes in one go: for "12-3" the value is 12, yet the position moves past all four characters.
const char INT_CHARS[] = "+-0123456789";
const char FLOAT_CHARS[] = "+-0123456789.";

// A prefix test, not a word test: the text need only begin with the token, so "$Name" also matches
// "$Names". Where one token is the beginning of another, the longer one has to be tested first.
int token_matches(const char *text, const char *token)
{
    return strncasecmp(text, token, strlen(token)) == 0 ? 1 : 0;
}

// Moves over the next token: everything up to white space or the end.
void skip_token()
{
    while (!parse_at_end(parse_ptr) && !is_white_space(*parse_ptr)) {
        parse_ptr++;
    }
}

// First occurrence of pattern (case ignored) in text before the end marker.
const char *find_before_end(const char *text, const char *pattern)
{
    // The end check runs before each comparison, so a match can only start in front of the end
    // marker. Null means the pattern is absent, and callers have to handle that.
    const size_t len = strlen(pattern);
    for (const char *p = text; !parse_at_end(p); p++) {
        if (strncasecmp(p, pattern, len) == 0) {
            return p;
        }
    }
    return nullptr;
}

// Passes "(" after white space, or reports what was found and abandons the
// parse with code.
void require_list_open(const char *what, int code)
{
    ignore_white_space();
    // Every list reader but the vector one uses only this parenthesis, so a missing one leaves no
    // way to tell where the list ends; that is why it aborts instead of just reporting.
    if (*parse_ptr != '(') {
        parse_error_report(1, "Reading %s list.  Found [%c].  Expecting '('.\n", what, *parse_ptr);
        parse_abort(code);
    }
    parse_ptr++;
    ignore_white_space();
}

// Passes the ")" that ends a list; a list cut off by the end of the text is
// reported.
void finish_list()
{
    // The list loops stop only at ")" or at the end of the text, so the other branch here means
    // that the text ran out. Items read up to then are kept.
    if (*parse_ptr == ')') {
        parse_ptr++;
    } else {
        parse_error_report(0, "List not closed: the text ends before ')'.\n");
    }
}

// Stores items up to a capacity; items beyond it are counted and reported
// once.
class list_store {
public:
    // A negative capacity counts as zero: no slot is ever handed out and the caller's array stays
    // unwritten.
    list_store(const char *what, int max) : what_(what), max_(max < 0 ? 0 : max) {}
    // Index of the slot for the next item, or -1 when the list is full.
    int next()
    {
        if (count_ < max_) {
            return count_++;
        }
        // The caller goes on reading the surplus items so that the position still reaches the
        // closing parenthesis; the flag keeps a long surplus from repeating the same report.
        if (!warned_) {
            parse_error_report(0, "%s list has more than allowed arguments; max is %d. Arguments over max will be ignored.",
                               what_, max_);
            warned_ = true;
        }
        return -1;
    }
    // Counts the slots handed out, not the items read: with a capacity of 3 and five items in the
    // text it is 3.
    int count() const { return count_; }

private:
    const char *what_;
    int max_;
    int count_ = 0;
    bool warned_ = false;
};

// Turns a token into 0 or 1. An unknown or empty token gives 0 with a developer warning, so a
// misspelled "yes" switches a setting off rather than stopping the parse.
int boolean_value(const char *token)
{
    // Only the first digit counts: "1" and "25" are true, while "0" and "05" are false. The cast
    // matters because isdigit is undefined for negative char values.
    if (isdigit((unsigned char)token[0])) {
        return token[0] != '0' ? 1 : 0;
    }
    for (const char *word : TRUE_WORDS) {
        if (strcasecmp(token, word) == 0) {
            return 1;
        }
    }
    for (const char *word : FALSE_WORDS) {
        if (strcasecmp(token, word) == 0) {
            return 0;
        }
    }
    parse_developer_warning("Boolean '%s' type unknown; assuming 'no/false'", token);
    return 0;
}

}  // namespace

void ignore_white_space()
{
    while (!parse_at_end(parse_ptr) && is_white_space(*parse_ptr)) {
        parse_ptr++;
    }
}

void ignore_blanks()
{
    while (is_blank(*parse_ptr)) {
        parse_ptr++;
    }
}

void advance_to_eoln(const char *more_terminators)
{
    // Stops in front of the newline or terminator without passing it. Callers that want the next
    // line follow up with ignore_white_space.
    while (*parse_ptr != '\n' && !parse_at_end(parse_ptr) &&
           !(more_terminators && strchr(more_terminators, *parse_ptr))) {
        parse_ptr++;
    }
}

// Leaves the token unread, but the white space in front of it is passed even when the answer is 0.
int check_for_string(const char *token)
{
    ignore_white_space();
    return token_matches(parse_ptr, token);
}

// Nothing is skipped first, so the token has to begin exactly at the current position, which does
// not move.
int check_for_string_raw(const char *token)
{
    return token_matches(parse_ptr, token);
}

// Passes the token on a match. On 0 the position stands at the next text that is not white space,
// ready for another token to be tried.
int optional_string(const char *token)
{
    ignore_white_space();
    if (token_matches(parse_ptr, token)) {
        parse_ptr += strlen(token);
        return 1;
    }
    return 0;
}

// Passes the token, after skipping lines that do not begin with it. Each mismatch is reported and
// drops the rest of its line, so the token is not looked for further along that line. The result
// is 1 whenever the function returns; failure leaves through parse_abort.
int required_string(const char *token)
{
    ignore_white_space();
    int attempts = 0;
    while (!token_matches(parse_ptr, token)) {
        parse_error_report(1, "Missing required token: [%s]. Found [%.32s] %s instead.\n", token, parse_found_text(),
                           parse_error_context);
        advance_to_eoln(nullptr);
        ignore_white_space();
        if (++attempts == REQUIRED_ATTEMPTS) {
            parse_developer_warning("Error: Unable to find required token [%s] %s\n", token, parse_error_context);
            parse_abort(PARSE_ABORT_REQUIRED_STRING);
        }
    }
    parse_ptr += strlen(token);
    return 1;
}

// Only tells which token comes next, 0 or 1; the token stays unread, so the caller still has to
// pass it. The first token wins when both match, as when one is a prefix of the other.
int required_string_either(const char *token_a, const char *token_b)
{
    ignore_white_space();
    for (int attempts = 0;;) {
        if (token_matches(parse_ptr, token_a)) {
            return 0;
        }
        if (token_matches(parse_ptr, token_b)) {
            return 1;
        }
        parse_error_report(1, "Required token = [%s] or [%s], found [%.32s] %s.\n", token_a, token_b,
                           parse_found_text(), parse_error_context);
        advance_to_eoln(nullptr);
        ignore_white_space();
        if (++attempts == REQUIRED_ATTEMPTS) {
            parse_developer_warning("Error: Unable to find either required token [%s] or [%s]\n", token_a, token_b);
            parse_abort(PARSE_ABORT_REQUIRED_EITHER);
        }
    }
}

// Works like required_string_either with a third token, but after the last failed attempt it
// returns -1 instead of aborting. The caller must check for -1, and by then the position has moved
// past the lines tried.
int required_string_3(const char *token_a, const char *token_b, const char *token_c)
{
    ignore_white_space();
    for (int attempts = 0;;) {
        if (token_matches(parse_ptr, token_a)) {
            return 0;
        }
        if (token_matches(parse_ptr, token_b)) {
            return 1;
        }
        if (token_matches(parse_ptr, token_c)) {
            return 2;
        }
        parse_error_report(1, "Required token = [%s], [%s] or [%s], found [%.32s].\n", token_a, token_b, token_c,
                           parse_found_text());
        advance_to_eoln(nullptr);
        ignore_white_space();
        if (++attempts == REQUIRED_ATTEMPTS) {
            return -1;
        }
    }
}

namespace {

// Shared walk of the skip family. Returns 1 on a token (position in front of
// it, *which set to the token's index), 0 at the end or a "#" line, and -1
// at a line beginning with the end token.
int skip_to_tokens(const char *const *tokens, int token_count, const char *end_token, int *which)
{
    // Tokens are tested at the current position and then at the first text of each later line,
    // never in the middle of a line.
    ignore_white_space();
    while (!parse_at_end(parse_ptr)) {
        // The tokens are tried before the stops below, so a wanted token that itself begins with
        // "#" is still found when an end token is given.
        for (int i = 0; i < token_count; i++) {
            if (token_matches(parse_ptr, tokens[i])) {
                *which = i;
                return 1;
            }
        }
        // Without an end token neither stop applies: "#" lines are skipped like others and the
        // search runs to the end of the text.
        if (end_token) {
            if (*parse_ptr == '#') {
                return 0;
            }
            if (token_matches(parse_ptr, end_token)) {
                return -1;
            }
        }
        advance_to_eoln(nullptr);
        ignore_white_space();
    }
    return 0;
}

}  // namespace

// Passes the token on success, so the value after it can be read at once. On -1 the position stays
// in front of the end token, and on 0 at the "#" line or the end.
int skip_to_string(const char *token, const char *end_token)
{
    int which = 0;
    const int result = skip_to_tokens(&token, 1, end_token, &which);
    if (result == 1) {
        parse_ptr += strlen(token);
    }
    return result;
}

// Leaves the token unread. The -1 of the shared walk becomes 0 here, so the caller cannot tell
// from the result whether the end token or the end of the text stopped the search.
int skip_to_start_of_string(const char *token, const char *end_token)
{
    int which = 0;
    return skip_to_tokens(&token, 1, end_token, &which) == 1 ? 1 : 0;
}

// The result does not say which token was found; the caller has to test for them at the new
// position.
int skip_to_start_of_string_either(const char *token_a, const char *token_b, const char *end_token)
{
    const char *tokens[2] = {token_a, token_b};
    int which = 0;
    return skip_to_tokens(tokens, 2, end_token, &which) == 1 ? 1 : 0;
}

// Returns the length of the source text, not of the stored part, so that callers can move past all
// of an over-long value. With max 4, "abcdef" stores "abcd" and returns 6. The output needs max +
// 1 bytes, since the zero byte may land at out[max].
int copy_to_terminator(char *out, const char *more_terminators, const char *source, int max)
{
    int n = 0;
    while (source[n] != '\n' && !parse_at_end(source + n) &&
           !(more_terminators && strchr(more_terminators, source[n]))) {
        if (n < max) {
            out[n] = source[n];
        }
        n++;
    }
    out[n < max ? n : max] = '\0';
    if (n >= max) {
        parse_error_report(0, "Token too long: [%s].  Length = %i.  Max is %i.\n", parse_found_text(source), n, max);
    }
    return n;
}

// Copies one token without its double quotes. Inside quotes, blanks and parentheses belong to the
// token; outside they end it. A newline, a zero byte or a byte of 0x80 and above ends it even
// inside quotes.
int copy_to_next_white(char *out, const char *source, int max)
{
    int n = 0;       // source characters taken
    int length = 0;  // token characters, quotes not counted
    int stored = 0;
    bool quoted = false;
    for (;; n++) {
        // Plain char may be signed, and the comparison with 0x80 could then never be true.
        const unsigned char c = (unsigned char)source[n];
        if (c == '\n' || c == '\0' || c >= 0x80) {
            break;
        }
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t' || c == '(' || c == ')')) {
            break;
        }
        if (stored < max) {
            out[stored++] = (char)c;
        }
        length++;
    }
    out[stored] = '\0';
    if (length >= max) {
        parse_error_report(0, "Token too long: [%s].  Length = %i.  Max is %i.\n", parse_found_text(source), length,
                           max);
    }
    // Includes the quotes, so the caller can add it straight to its position: for "ita vero" in
    // quotes 8 characters are stored and 10 is returned.
    return n;
}

// Copies the text in front of the end string and returns its length; the end string is left for
// the caller to pass. A missing end string or a text that is too long aborts the parse, so nothing
// is ever cut here.
int copy_text_until(char *out, const char *source, const char *end_string, int max)
{
    const char *found = find_before_end(source, end_string);
    if (!found) {
        parse_developer_warning("Unable to find [%s] in text starting at [%.32s]\n", end_string,
                                parse_found_text(source));
        parse_abort(PARSE_ABORT_END_STRING_MISSING);
    }
    const int length = (int)(found - source);
    // The end string counts against the limit although it is not copied: with max 31 and a
    // four-character end string, the longest text accepted is 26 characters.
    if (length + (int)strlen(end_string) >= max) {
        parse_developer_warning("Text before [%s] is too long: %d characters, max is %d.\n", end_string, length,
                                max);
        parse_abort(PARSE_ABORT_TEXT_TOO_LONG);
    }
    memcpy(out, source, (size_t)length);
    out[length] = '\0';
    return length;
}

// Reads a value in one of two ways. The line kinds stop at the newline or an extra terminator and
// leave it unread. The block kinds run over several lines up to their fixed end string and pass
// that too. Both go through a work buffer before the result is fitted into out.
void stuff_string(char *out, int kind, int size, const char *more_terminators)
{
    if (!out || size <= 0) {
        return;
    }
    // Makes the result an empty string for a kind the switch does not know, in which case the
    // position does not move either.
    memset(out, 0, (size_t)size);
    char work[PARSE_WORK_BUFFER_SIZE + 1];
    work[0] = '\0';

    const char *end_string = nullptr;
    switch (kind) {
    case STUFF_NAME:
    case STUFF_DATE:
    case STUFF_FILESPEC:
    case STUFF_PATHNAME:
    case STUFF_LONG_NAME:
    case STUFF_RAW:
    case STUFF_RAW_NAME: {
        ignore_blanks();
        const int taken = copy_to_terminator(work, more_terminators, parse_ptr, PARSE_WORK_BUFFER_SIZE);
        drop_trailing_white_space(work);
        // Also past the rest of an over-long value: the terminator stays.
        parse_ptr += taken;
        break;
    }
    case STUFF_NOTES:
        end_string = "$End Notes:";
        break;
    case STUFF_BRIEFING_TEXT:
        end_string = "$End Briefing Text:";
        break;
    case STUFF_MULTI_TEXT:
        end_string = "$end_multi_text";
        break;
    default:
        return;
    }
    // Set for the block kinds only; the line kinds have already moved the position in the switch.
    if (end_string) {
        ignore_white_space();
        const int length = copy_text_until(work, parse_ptr, end_string, PARSE_WORK_BUFFER_SIZE);
        parse_ptr += length;
        // The other block kinds keep their trailing line ends.
        if (kind == STUFF_MULTI_TEXT) {
            drop_trailing_white_space(work);
        }
        // The position already stands on the end string, because copy_text_until aborts when it
        // finds none, so this matches at once and passes it.
        required_string(end_string);
    }

    // The raw kinds skip localization and keep the text as written. They have to check the length
    // themselves, and a longer text is cut to size - 1 characters.
    if (kind == STUFF_RAW || kind == STUFF_RAW_NAME) {
        const int length = (int)strlen(work);
        if (length > size - 1) {
            parse_error_report(0, "Token too long: [%s].  Length = %i.  Max is %i.\n", work, length, size - 1);
        }
        engine_strlcpy(out, work, (size_t)size);
    } else {
        lcl_ext_localize(work, out, size - 1, nullptr);
    }
}

// Reads the rest of the line and, unlike stuff_string, passes the newline as well, so repeated
// calls walk through the text line by line. Leading blanks are kept and an empty line gives an
// empty string.
void stuff_string_line(char *out, int size)
{
    if (!out || size <= 0) {
        return;
    }
    char work[PARSE_WORK_BUFFER_SIZE + 1];
    const int taken = copy_to_terminator(work, "\n", parse_ptr, PARSE_WORK_BUFFER_SIZE);
    drop_trailing_white_space(work);
    parse_ptr += taken;
    if (*parse_ptr == '\n') {
        parse_ptr++;
    }
    memset(out, 0, (size_t)size);
    lcl_ext_localize(work, out, size - 1, nullptr);
}

// Leaves the end string unread, unlike the block kinds of stuff_string, and does not localize. The
// output must hold max bytes, or NAME_LENGTH - 1 when max is 0.
void stuff_string_until(char *out, const char *end_string, int max)
{
    if (max == 0) {
        max = NAME_LENGTH - 1;
    }
    ignore_blanks();
    const int length = copy_text_until(out, parse_ptr, end_string, max);
    parse_ptr += length;
    drop_trailing_white_space(out);
}

// Returns a trimmed copy that the caller owns and releases with mem_free, or null when nothing but
// white space was read. The value is consumed from the text in both cases. Since max is the buffer
// size given to stuff_string, the text holds at most max - 1 characters.
char *stuff_string_alloc(int kind, const char *more_terminators, int max)
{
    if (max <= 0 || max > PARSE_ALLOC_STRING_MAX) {
        max = PARSE_ALLOC_STRING_MAX;
    }
    // Shared by all calls and overwritten by the next one, which is why only a copy is handed out.
    static char buf[PARSE_ALLOC_STRING_MAX + 1];
    stuff_string(buf, kind, max, more_terminators);
    drop_white_space(buf);
    if (!buf[0]) {
        return nullptr;
    }
    return mem_strdup(buf);
}

// An empty value returns null and leaves the old string in place. The old one is freed only once
// the new copy exists, so *text never points at released memory.
char *stuff_string_alloc_replace(char **text, int kind, const char *more_terminators, int max)
{
    char *copy = stuff_string_alloc(kind, more_terminators, max);
    if (!copy) {
        return nullptr;
    }
    mem_free(*text);
    *text = copy;
    return copy;
}

// Returns the text between a start token and its matching end token as a new block for the caller
// to free, and passes both tokens. Nested pairs stay in the block: with "{" and "}", the text "{ a
// { b } c }" takes the depth through 1, 2, 1, 0 and yields "a { b } c ", with the trailing blank.
char *alloc_block(const char *start_token, const char *end_token)
{
    required_string(start_token);
    // Taken before the scan so that the error names the place where the block opens.
    const int start_line = get_line_num();
    ignore_white_space();

    // The scan starts at the current character so that a block opening with
    // a nested pair, or an empty block, is measured right.
    const size_t start_len = strlen(start_token);
    const size_t end_len = strlen(end_token);
    const char *p = parse_ptr;
    int depth = 1;
    for (;; p++) {
        if (parse_at_end(p)) {
            Error("Unclosed pair of \"%s\" and \"%s\" on line %d in file", start_token, end_token, start_line);
        }
        // An empty start token would match at every character, and the depth would never come back
        // to zero.
        if (start_len && strncasecmp(p, start_token, start_len) == 0) {
            depth++;
        } else if (strncasecmp(p, end_token, end_len) == 0) {
            if (--depth == 0) {
                break;
            }
        }
    }

    const size_t length = (size_t)(p - parse_ptr);
    char *block = (char *)mem_alloc(length + 1);
    memcpy(block, parse_ptr, length);
    block[length] = '\0';
    parse_ptr = const_cast<char *>(p);
    required_string(end_token);
    return block;
}

// Never fails: text that is no number is reported, stored as 0 and skipped up to the next white
// space. Values beyond the int range are clamped, so 3000000000 becomes 2147483647.
void stuff_int(int *value)
{
    ignore_white_space();
    const char c = *parse_ptr;
    if (c == '+' || c == '-' || isdigit((unsigned char)c)) {
        errno = 0;
        long v = strtol(parse_ptr, nullptr, 10);
        if (v > INT_MAX) {
            v = INT_MAX;
        } else if (v < INT_MIN) {
            v = INT_MIN;
        }
        *value = (int)v;
        parse_ptr += strspn(parse_ptr, INT_CHARS);
    } else {
        parse_error_report(1, "Expecting int, found [%.32s].\n", parse_found_text());
        *value = 0;
        ignore_white_space();
        skip_token();
    }
    // A comma directly behind the value belongs to it, which lets "1, 2, 3" be read by plain
    // repeated calls.
    if (*parse_ptr == ',') {
        parse_ptr++;
    }
}

// Keeps the low eight bits without a report: 300 becomes 44 and -1 becomes 255.
void stuff_ubyte(ubyte *value)
{
    int v = 0;
    stuff_int(&v);
    *value = (ubyte)(v & 0xff);
}

void stuff_float(float *value)
{
    ignore_white_space();
    const char c = *parse_ptr;
    if (c == '+' || c == '-' || c == '.' || isdigit((unsigned char)c)) {
        double v = strtod(parse_ptr, nullptr);
        // Only a NaN differs from itself. The limits are applied before the cast because
        // converting a double outside the float range is undefined.
        if (v != v) {
            v = 0.0;
        } else if (v > FLT_MAX) {
            v = FLT_MAX;
        } else if (v < -FLT_MAX) {
            v = -FLT_MAX;
        }
        *value = (float)v;
        parse_ptr += strspn(parse_ptr, FLOAT_CHARS);
    } else {
        parse_error_report(1, "Expecting float, found [%.32s].\n", parse_found_text());
        *value = 0.0f;
        ignore_white_space();
        skip_token();
    }
    if (*parse_ptr == ',') {
        parse_ptr++;
    }
}

// Tells a given value (2) from an omitted one (1) and from no value at all (0); only 2 writes to
// *value. In "1,,3" the first call reads 1 and its comma and returns 2, the second meets the bare
// comma and returns 1, and the third reads 3.
int stuff_float_optional(float *value)
{
    ignore_white_space();
    const char c = *parse_ptr;
    // The test of c comes first because strchr also finds the terminating zero byte, which would
    // make the end of the text look like a number.
    if (c && strchr(FLOAT_CHARS, c)) {
        stuff_float(value);
        return 2;
    }
    if (c == ',') {
        parse_ptr++;
        return 1;
    }
    return 0;
}

// Always writes count values; there is no closing mark to stop at, so the text has to hold that
// many. A wrong item becomes 0 through stuff_int.
void stuff_int_array(int *values, int count)
{
    for (int i = 0; i < count; i++) {
        stuff_int(&values[i]);
    }
}

void stuff_float_array(float *values, int count)
{
    for (int i = 0; i < count; i++) {
        stuff_float(&values[i]);
    }
}

void stuff_vec3d(vec3d *v)
{
    stuff_float(&v->x);
    stuff_float(&v->y);
    stuff_float(&v->z);
}

// Either parenthesis missing aborts the parse, each with its own code. When the closing one is
// missing, the vector has already been written.
void stuff_parenthesized_vec3d(vec3d *v)
{
    ignore_white_space();
    if (*parse_ptr != '(') {
        parse_error_report(1, "Reading parenthesized vec3d.  Found [%c].  Expecting '('.\n", *parse_ptr);
        parse_abort(PARSE_ABORT_VECTOR_NO_OPEN);
    }
    parse_ptr++;
    stuff_vec3d(v);
    ignore_white_space();
    if (*parse_ptr != ')') {
        parse_error_report(1, "Reading parenthesized vec3d.  Found [%c].  Expecting ')'.\n", *parse_ptr);
        parse_abort(PARSE_ABORT_VECTOR_NO_CLOSE);
    }
    parse_ptr++;
}

// Takes nine numbers, in the order rvec, uvec, fvec.
void stuff_matrix(matrix *m)
{
    stuff_vec3d(&m->rvec);
    stuff_vec3d(&m->uvec);
    stuff_vec3d(&m->fvec);
}

int parse_read_quoted(char *dest, int size, bool multi_line, bool *closed)
{
    // The first character is passed unchecked, so callers look for the quote beforehand. This also
    // moves the position on in every call short of the end, which keeps a string list loop from
    // stalling on an unquoted item.
    if (!parse_at_end(parse_ptr)) {
        parse_ptr++;
    }
    int length = 0;
    int stored = 0;
    while (*parse_ptr != '"' && !parse_at_end(parse_ptr) && (multi_line || *parse_ptr != '\n')) {
        if (stored < size - 1) {
            dest[stored++] = *parse_ptr;
        }
        // Counts the characters that no longer fit as well, so the warning can give the full
        // length and the position still reaches the closing quote.
        length++;
        parse_ptr++;
    }
    dest[stored] = '\0';
    if (length > size - 1) {
        parse_error_report(0, "Token too long: [%s].  Length = %i.  Max is %i.\n", dest, length, size - 1);
    }
    *closed = (*parse_ptr == '"');
    if (*closed) {
        parse_ptr++;
    }
    return stored;
}

// The string has to close on its own line. Without a closing quote the text up to the line end is
// reported but still stored and returned.
int sexp_read_quoted_string(char *dest, int size)
{
    if (!dest || size <= 0) {
        return 0;
    }
    bool closed = false;
    int stored = parse_read_quoted(dest, size, false, &closed);
    if (!closed) {
        parse_error_report(0, "Missing closing quotation mark: [%s].\n", dest);
    }
    return stored;
}

// The name lookups of stuff_int_list by lookup type, installed by the
// modules that own the names.
static parse_name_lookup_fn Parse_name_lookups[PARSE_NUM_LOOKUP_TYPES] = {};

// A type out of range is ignored. Passing null removes a lookup, after which names of that type
// count as not found.
void parse_set_name_lookup(int lookup_type, parse_name_lookup_fn fn)
{
    if (lookup_type >= 0 && lookup_type < PARSE_NUM_LOOKUP_TYPES) {
        Parse_name_lookups[lookup_type] = fn;
    }
}

// The type is used as an index unchecked, so callers must pass a valid one. A type without an
// installed lookup gives -1, the same as an unknown name.
static int parse_lookup_name(int lookup_type, const char *name)
{
    const parse_name_lookup_fn fn = Parse_name_lookups[lookup_type];
    return fn ? fn(name) : -1;
}

// Reads plain numbers and quoted names mixed in one list. What an unknown name does depends on the
// lookup type: it raises an error, is dropped, or is stored as -1. Returns the number of values
// stored, at most max.
int stuff_int_list(int *values, int max, int lookup_type)
{
    require_list_open("integer", PARSE_ABORT_LIST_NO_PAREN);
    list_store store("Integer", max);
    while (*parse_ptr != ')' && !parse_at_end(parse_ptr)) {
        int num = 0;
        if (*parse_ptr == '"') {
            char name[LOOKUP_NAME_SIZE];
            sexp_read_quoted_string(name, sizeof(name));
            bool dropped = false;
            switch (lookup_type) {
            case SHIP_NAME_LIST_TYPE:
                num = parse_lookup_name(lookup_type, name);
                break;
            case SHIP_CLASS_LIST_TYPE:
                num = parse_lookup_name(lookup_type, name);
                dropped = num < 0;
                break;
            case WEAPON_LIST_TYPE:
                num = parse_lookup_name(lookup_type, name);
                if (num < 0) {
                    // Keeps an unknown weapon clear of the -1 test below, which raises an error;
                    // it gets a warning instead and is stored as -1.
                    num = -2;
                }
                break;
            case INTEGER_LIST_TYPE:
                num = atoi(name);
                break;
            case WEAPON_POOL_LIST_TYPE:
                num = parse_lookup_name(lookup_type, name);
                dropped = num < 0;
                break;
            default:
                Error("Unknown lookup_type in stuff_int_list");
            }
            // With the first name unknown, ("A" 3 "B" 4) stores only the index of "B" and 4. Going
            // back to the loop head skips the store, so no slot is used up.
            if (dropped) {
                // The unknown class takes the plain numbers after it along.
                while (*parse_ptr != '"' && *parse_ptr != ')' && !parse_at_end(parse_ptr)) {
                    parse_ptr++;
                }
                continue;
            }
            if (num == -1) {
                Error("Unable to find string \"%s\" in stuff_int_list\n\nMany possible sources for this error.  Get "
                      "a programmer!\n",
                      name);
            }
            if (num == -2 && name[0]) {
                if (parse_error_context[0]) {
                    parse_developer_warning("Unable to find WEAPON_LIST_TYPE string \"%s\" %s.\n", name,
                                            parse_error_context);
                } else {
                    parse_developer_warning("Unable to find WEAPON_LIST_TYPE string \"%s\" in stuff_int_list\n\nMany "
                                            "possible sources for this error.  Get a programmer!\n",
                                            name);
                }
            }
            if (num < 0) {
                num = -1;
            }
        } else {
            stuff_int(&num);
        }
        const int slot = store.next();
        // The item has been read from the text by now, whether or not there is room for it.
        if (slot >= 0) {
            values[slot] = num;
        }
        ignore_white_space();
    }
    finish_list();
    return store.count();
}

int stuff_float_list(float *values, int max)
{
    require_list_open("float", PARSE_ABORT_LIST_NO_PAREN);
    list_store store("Float", max);
    while (*parse_ptr != ')' && !parse_at_end(parse_ptr)) {
        float f = 0.0f;
        stuff_float(&f);
        const int slot = store.next();
        if (slot >= 0) {
            values[slot] = f;
        }
        ignore_white_space();
    }
    finish_list();
    return store.count();
}

// Each vector has its own parentheses inside those of the list, as in ((1,2,3) (4,5,6)). The inner
// ones are passed by stuff_parenthesized_vec3d, so the ")" this loop sees is the list's own. Only
// white space may stand between vectors; anything else aborts.
int stuff_vec3d_list(vec3d *values, int max)
{
    require_list_open("integer", PARSE_ABORT_LIST_NO_PAREN);
    list_store store("Vector", max);
    while (*parse_ptr != ')' && !parse_at_end(parse_ptr)) {
        vec3d v;
        stuff_parenthesized_vec3d(&v);
        const int slot = store.next();
        if (slot >= 0) {
            values[slot] = v;
        }
        ignore_white_space();
    }
    finish_list();
    return store.count();
}

namespace {

// One item of a string list into buf (size bytes).
void read_string_list_item(char *buf, int size)
{
    // Reported only; the item is read all the same, starting behind its first character.
    if (*parse_ptr != '"') {
        parse_error_report(0, "Missing quotation marks in string list.");
    }
    sexp_read_quoted_string(buf, size);
}

}  // namespace

int stuff_string_list(char (*slots)[NAME_LENGTH], int max)
{
    require_list_open("string", PARSE_ABORT_STRING_LIST_NO_PAREN);
    list_store store("String", max);
    while (*parse_ptr != ')' && !parse_at_end(parse_ptr)) {
        char buf[NAME_LENGTH];
        read_string_list_item(buf, sizeof(buf));
        const int slot = store.next();
        if (slot >= 0) {
            memcpy(slots[slot], buf, sizeof(buf));
        }
        ignore_white_space();
    }
    finish_list();
    return store.count();
}

// The old contents go first, even if the parse is then abandoned. There is no limit on the number
// of items, but each is cut to NAME_LENGTH - 1 characters.
int stuff_string_vector(std::vector<std::string> &list)
{
    list.clear();
    require_list_open("string", PARSE_ABORT_STRING_LIST_NO_PAREN);
    while (*parse_ptr != ')' && !parse_at_end(parse_ptr)) {
        char buf[NAME_LENGTH];
        read_string_list_item(buf, sizeof(buf));
        list.push_back(buf);
        ignore_white_space();
    }
    finish_list();
    return (int)list.size();
}

// Only sets bits, so the caller has to give *flags its starting value. Names that match no pair
// are ignored without a report, yet they count in the result and take up one of the pair_count
// slots.
int stuff_flag_list(int *flags, const flag_def_list *pairs, int pair_count)
{
    if (pair_count < 0) {
        pair_count = 0;
    }
    // One flat buffer viewed as rows of NAME_LENGTH. The extra row keeps it from being empty when
    // there are no pairs.
    std::vector<char> storage((size_t)pair_count * NAME_LENGTH + NAME_LENGTH);
    char(*slots)[NAME_LENGTH] = reinterpret_cast<char(*)[NAME_LENGTH]>(storage.data());
    const int count = stuff_string_list(slots, pair_count);
    for (int i = 0; i < count; i++) {
        // Runs on after a match, so a name listed in several pairs sets the bits of all of them.
        for (int j = 0; j < pair_count; j++) {
            if (pairs[j].name && strcasecmp(slots[i], pairs[j].name) == 0) {
                *flags |= pairs[j].def;
            }
        }
    }
    return count;
}

int stuff_bool_list(ubyte *values, int max)
{
    require_list_open("boolean", PARSE_ABORT_LIST_NO_PAREN);
    list_store store("Boolean", max);
    while (*parse_ptr != ')' && !parse_at_end(parse_ptr)) {
        const char *before = parse_ptr;
        ubyte b = 0;
        stuff_boolean(&b, false);
        const int slot = store.next();
        if (slot >= 0) {
            values[slot] = b;
        }
        // A stray "(" gives an empty token, which is stored as 0 and leaves the position where it
        // was; without this step the loop would never end.
        if (parse_ptr == before) {
            // Not a token at all (a stray "("): pass it.
            parse_ptr++;
        }
        ignore_white_space();
        if (*parse_ptr == ',') {
            parse_ptr++;
            ignore_white_space();
        }
    }
    finish_list();
    return store.count();
}

// With to_eoln the rest of the line is dropped after the token, such as trailing remarks. List
// reading passes false, because further items may follow on the same line.
void stuff_boolean(ubyte *value, bool to_eoln)
{
    char token[BOOLEAN_TOKEN_MAX + 1];
    ignore_white_space();
    parse_ptr += copy_to_next_white(token, parse_ptr, BOOLEAN_TOKEN_MAX);
    if (to_eoln) {
        advance_to_eoln(nullptr);
    }
    *value = (ubyte)boolean_value(token);
}

void stuff_boolean_int(int *value, bool to_eoln)
{
    ubyte b = 0;
    stuff_boolean(&b, to_eoln);
    *value = b;
}

// Changes only the bits in flag: with *flags 5 and flag 4, "no" leaves 1 and "yes" leaves 5.
void stuff_boolean_flag(int *flags, int flag, bool to_eoln)
{
    ubyte b = 0;
    stuff_boolean(&b, to_eoln);
    if (b) {
        *flags |= flag;
    } else {
        *flags &= ~flag;
    }
}

// Returns the index of the first match with case ignored, or -1. Null entries are skipped, so a
// list may have gaps.
int string_lookup(const char *name, const char *const *list, int count, const char *list_name, int report)
{
    for (int i = 0; i < count; i++) {
        if (list[i] && strcasecmp(list[i], name) == 0) {
            return i;
        }
    }
    if (report) {
        parse_error_report(0, "Unable to find [%s] in %s list.\n", name, list_name ? list_name : "");
    }
    return -1;
}

int string_lookup_slots(const char *name, const char *first, size_t slot_size, int count, const char *list_name,
                        int report)
{
    for (int i = 0; i < count; i++) {
        const char *entry = first + (size_t)i * slot_size;
        // The comparison stops at the slot size, so an entry that fills its slot without a zero
        // byte is not read beyond it. The length test then rejects a longer name that only shares
        // those characters: "abcdef" does not match a four-byte slot holding "abcd".
        if (strncasecmp(entry, name, slot_size) == 0 && strlen(name) < slot_size) {
            return i;
        }
    }
    if (report) {
        parse_error_report(0, "Unable to find [%s] in %s list.\n", name, list_name ? list_name : "");
    }
    return -1;
}

// Reads the string and gives its index, or -1 without a report. The string is consumed either way.
int stuff_string_index_slots(int kind, const char *first, size_t slot_size, int count)
{
    char buf[LOOKUP_NAME_SIZE];
    stuff_string(buf, kind, sizeof(buf));
    return string_lookup_slots(buf, first, slot_size, count, nullptr, 0);
}

namespace {

// The string after a token and its index, with the not-found warning.
int lookup_value(const char *token, int kind, const char *first, size_t slot_size, int count, const char *list_name,
                 char *buf, int buf_size)
{
    stuff_string(buf, kind, buf_size);
    // Looked up without a report because the warning is decided below, where the "$class:" token
    // is exempt from it.
    const int index = string_lookup_slots(buf, first, slot_size, count, list_name, 0);
    if (index < 0 && strcasecmp(token, "$class:") != 0) {
        parse_error_report(0, "Unable to find [%s] in %s list.\n", buf, list_name ? list_name : "");
    }
    return index;
}

}  // namespace

void stuff_name_lookup_slots(const char *token, int *index, int kind, const char *first, size_t slot_size, int count,
                             const char *list_name)
{
    char buf[LOOKUP_NAME_SIZE];
    required_string(token);
    *index = lookup_value(token, kind, first, slot_size, count, list_name, buf, sizeof(buf));
}

// When the token is absent *index stays untouched, so the caller can set a default first. When the
// token is there but the name is unknown, *index becomes -1.
void find_and_stuff_optional_slots(const char *token, int *index, int kind, const char *first, size_t slot_size,
                                   int count, const char *list_name)
{
    char buf[LOOKUP_NAME_SIZE];
    if (optional_string(token)) {
        *index = lookup_value(token, kind, first, slot_size, count, list_name, buf, sizeof(buf));
    }
}

// Looks the name up and appends it if it is new. With *count 3 and max 5, a new name goes into
// slot 3, *index becomes 3 and *count 4. The array must have room for max slots of slot_size
// bytes.
void find_and_stuff_or_add_slots(const char *token, int *index, int kind, char *first, size_t slot_size, int *count,
                                 int max)
{
    char buf[LOOKUP_NAME_SIZE];
    required_string(token);
    stuff_string(buf, kind, sizeof(buf));
    *index = string_lookup_slots(buf, first, slot_size, *count, nullptr, 0);
    if (*index >= 0) {
        return;
    }
    // A full list is only reported; *index keeps the -1 of the failed lookup, which the caller has
    // to check before using it.
    if (*count >= max) {
        parse_error_report(0, "Unable to add [%s]: the list is full (max is %d).\n", buf, max);
        return;
    }
    engine_strlcpy(first + (size_t)*count * slot_size, buf, slot_size);
    *index = (*count)++;
}
