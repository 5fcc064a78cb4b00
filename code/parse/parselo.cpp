// The parse state, the text buffers, preparing raw text, line numbers and the
// error report of the table parser.
#include "parse/parselo.h"

#include "cmdline/cmdline.h"
#include "parse/parselo_internal.h"

#include <cstdarg>
#include <string>
#include <strings.h>

char *parse_ptr = nullptr;
char *parse_processed_text = nullptr;
char *parse_raw_text = nullptr;
char parse_current_filename[PARSE_FILENAME_SIZE];
char parse_error_context[PARSE_CONTEXT_SIZE];
int parse_error_count = 0;
int parse_warning_count = 0;

namespace {

const char PARSE_DEFAULT_FILENAME[] = "internal default file";

// Size of the processed and the raw buffer alike, as parse_text_alloc gives both the same size. 0
// means none is allocated; the range checks on parse_ptr use it as the upper bound.
int Parse_text_size = 0;
bool Parse_free_registered = false;

// The text reset_parse last pointed at; line numbers count from here.
const char *Parse_text_start = nullptr;

// Set when a text is read and copied to parse_current_filename by reset_parse, so until that call
// messages go on naming the text being parsed.
char Parse_last_filename[PARSE_FILENAME_SIZE];
char Parse_found_text[PARSE_FOUND_TEXT_SIZE];
// Holds the longest report uncut: 1023 characters of message, 127 of file name and at most 27 for
// "(line ", a ten-digit number, ":\n", "Warning" and ": " make 1177, plus the zero, against 1184
// bytes.
char Parse_last_report[PARSE_MESSAGE_SIZE + PARSE_FILENAME_SIZE + 32];

// One saved parse. ptr and text_start point into the paused text without owning it, so that text
// must stay in place until unpause_parse.
struct parse_pause_slot {
    char *ptr;
    const char *text_start;
    int error_count;
    int warning_count;
    char filename[PARSE_FILENAME_SIZE];
    char context[PARSE_CONTEXT_SIZE];
    int paused;
};
parse_pause_slot Parse_pause;

// ISO 8859-1 letters and their code page 437 codes.
const unsigned char ACCENT_MAP[][2] = {
    {0xC4, 0x8E}, {0xC9, 0x90}, {0xD6, 0x99}, {0xDC, 0x9A}, {0xE0, 0x85}, {0xE1, 0xA0}, {0xE2, 0x83},
    {0xE4, 0x84}, {0xE7, 0x87}, {0xE8, 0x8A}, {0xE9, 0x82}, {0xEA, 0x88}, {0xEB, 0x89}, {0xEC, 0x8D},
    {0xED, 0xA1}, {0xEE, 0x8C}, {0xEF, 0x8B}, {0xF2, 0x95}, {0xF3, 0xA2}, {0xF4, 0x93}, {0xF6, 0x94},
    {0xF9, 0x97}, {0xFA, 0xA3}, {0xFB, 0x96}, {0xFC, 0x81},
};

// Every byte's replacement: the accent map spread over all 256 values.
struct accent_table {
    unsigned char to[256];
    accent_table()
    {
        // The identity mapping must come first: the pairs then overwrite their own entries, and
        // bytes without a pair stay as they are.
        for (int i = 0; i < 256; i++) {
            to[i] = (unsigned char)i;
        }
        for (const auto &pair : ACCENT_MAP) {
            to[pair[0]] = pair[1];
        }
    }
};
const accent_table Accents;

// Turns into two characters, so the one-to-one accent table cannot hold it. It has no pair there
// and thus passes convert_accents unchanged, for parse_preprocess to write as "ss".
const unsigned char SHARP_S = 0xDF;

// Version tag of lines read only by versions that qualify.
const char VERSION_TAG[] = ";;CVO ";
const int VERSION_MAX_MAJOR = 3;
const int VERSION_MAX_MINOR = 6;
const int VERSION_MAX_BUILD = 9;

void convert_accents(char *line)
{
    // Read as unsigned, since a plain char may be signed and a letter such as 0xE4 would then be a
    // negative index.
    for (unsigned char *p = (unsigned char *)line; *p; p++) {
        *p = Accents.to[*p];
    }
}

// Decimal value of at most the first 9 of n characters.
int version_number(const char *text, size_t n)
{
    // Nine digits and a zero. The largest value, 999999999, still fits an int, so atoi cannot
    // overflow; an empty part gives 0.
    char buf[10];
    if (n > 9) {
        n = 9;
    }
    memcpy(buf, text, n);
    buf[n] = '\0';
    return atoi(buf);
}

// text follows the tag. When it holds "x.y.z;;" with a qualifying version,
// *after is set behind the two semicolons and the result is true.
bool version_qualifies(const char *text, const char **after)
{
    const char *dot1 = strchr(text, '.');
    if (!dot1) {
        return false;
    }
    const char *dot2 = strchr(dot1 + 1, '.');
    if (!dot2) {
        return false;
    }
    // Searched from behind the second dot, so the build part is what lies between that dot and the
    // first semicolon. A single semicolon there makes the tag malformed, and *after stays unset.
    const char *semi = strchr(dot2 + 1, ';');
    if (!semi || semi[1] != ';') {
        return false;
    }
    const int major = version_number(text, dot1 - text);
    const int minor = version_number(dot1 + 1, dot2 - dot1 - 1);
    const int build = version_number(dot2 + 1, semi - dot2 - 1);
    // The parts are compared one by one, each with its own maximum: 3.6.9 qualifies, 3.6.10 and
    // 3.7.0 do not.
    if (major > VERSION_MAX_MAJOR || minor > VERSION_MAX_MINOR || build > VERSION_MAX_BUILD) {
        return false;
    }
    *after = semi + 2;
    return true;
}

// Ends the line at p with a newline.
void cut_line(char *p)
{
    // Writes two bytes, so when p is the terminator the buffer needs one more byte behind it.
    p[0] = '\n';
    p[1] = '\0';
}

}  // namespace

ENGINE_NORETURN void parse_abort(int code)
{
    // Callers rely on this not returning: the code after their call takes the checked condition as
    // met, such as a non-null text or a buffer that is large enough.
    throw parse_abort_exception{code};
}

void parse_set_error_context(const char *text)
{
    SAFE_STRCPY(parse_error_context, text ? text : "");
}

void parse_set_last_filename(const char *name)
{
    SAFE_STRCPY(Parse_last_filename, name ? name : "");
}

int parse_is_paused()
{
    return Parse_pause.paused;
}

// Must follow a read, because the read functions fill the buffers without moving parse_ptr. With
// no text given and no buffer allocated, parse_ptr becomes null. A paused parse is left alone.
void reset_parse(char *text)
{
    parse_ptr = text ? text : parse_processed_text;
    Parse_text_start = parse_ptr;
    parse_error_count = 0;
    parse_warning_count = 0;
    parse_error_context[0] = '\0';
    SAFE_STRCPY(parse_current_filename, Parse_last_filename);
}

// Saves the state but not the text buffers. Parse_last_filename is not saved either, so a
// reset_parse after unpause_parse takes the name of whichever text was read last.
void pause_parse()
{
    Parse_pause.ptr = parse_ptr;
    Parse_pause.text_start = Parse_text_start;
    Parse_pause.error_count = parse_error_count;
    Parse_pause.warning_count = parse_warning_count;
    SAFE_STRCPY(Parse_pause.filename, parse_current_filename);
    SAFE_STRCPY(Parse_pause.context, parse_error_context);
    Parse_pause.paused = 1;
}

void unpause_parse()
{
    if (!Parse_pause.paused) {
        return;
    }
    parse_ptr = Parse_pause.ptr;
    Parse_text_start = Parse_pause.text_start;
    parse_error_count = Parse_pause.error_count;
    parse_warning_count = Parse_pause.warning_count;
    SAFE_STRCPY(parse_current_filename, Parse_pause.filename);
    SAFE_STRCPY(parse_error_context, Parse_pause.context);
    Parse_pause.paused = 0;
}

void parse_text_alloc(int size)
{
    // A buffer that is large enough is kept with its old contents, and parse_ptr is not touched,
    // even if it points into that buffer.
    if (size <= Parse_text_size) {
        return;
    }
    if (!Parse_free_registered) {
        atexit(free_parse_text);
        Parse_free_registered = true;
    }
    // The old text goes; a parse still pointing into it must not survive.
    if (parse_ptr && parse_processed_text && parse_ptr >= parse_processed_text &&
        parse_ptr < parse_processed_text + Parse_text_size) {
        // Both go together, as get_line_num walks from Parse_text_start to parse_ptr. A position
        // in a caller's own buffer lies outside the range checked here and survives.
        parse_ptr = nullptr;
        Parse_text_start = nullptr;
    }
    mem_free(parse_processed_text);
    mem_free(parse_raw_text);
    parse_processed_text = (char *)mem_alloc((size_t)size, 1);
    parse_raw_text = (char *)mem_alloc((size_t)size, 1);
    if (!parse_processed_text || !parse_raw_text) {
        Error("Unable to allocate enough memory for Mission_text!  Aborting...\n");
    }
    memset(parse_processed_text, 0, (size_t)size);
    memset(parse_raw_text, 0, (size_t)size);
    Parse_text_size = size;
}

// Also runs at program exit, once parse_text_alloc has registered it. Setting the size to 0 makes
// the next parse_text_alloc with a positive size allocate again instead of returning early.
void free_parse_text()
{
    if (parse_ptr && parse_processed_text && parse_ptr >= parse_processed_text &&
        parse_ptr < parse_processed_text + Parse_text_size) {
        parse_ptr = nullptr;
        Parse_text_start = nullptr;
    }
    parse_processed_text = (char *)mem_free(parse_processed_text);
    parse_raw_text = (char *)mem_free(parse_raw_text);
    Parse_text_size = 0;
}

int parse_text_buffer_size()
{
    return Parse_text_size;
}

int parse_processed_size_for(int raw_length)
{
    if (raw_length < 0) {
        raw_length = 0;
    }
    // Each raw byte gives at most two (a sharp s); every piece of a cut line
    // and the last line may gain a newline; then the end marker and a zero.
    const int64_t size = 2 * (int64_t)raw_length + raw_length / PARSE_MAX_LINE_LENGTH + 4;
    // The sum is formed in 64 bits so that this test sees the true value; a raw text of about 1
    // GiB already exceeds an int. For comparison, 5000 raw bytes give 10000 + 1 + 4 = 10005.
    if (size > INT32_MAX) {
        Error("Unable to allocate enough memory for Mission_text!  Aborting...\n");
    }
    return (int)size;
}

// Loops until no block comment or qualifying tag is left, then cuts at the first semicolon or the
// line end. Whatever is removed, the result ends in one newline, so a line inside a block comment
// still counts as a line and line numbers stay in step with the raw text.
int strip_comments_line(char *line, int in_block_comment)
{
    for (;;) {
        if (in_block_comment) {
            char *close = strstr(line, "*/");
            if (!close) {
                // The whole line lies inside the comment; the newline alone remains and the state
                // carries over to the next line.
                cut_line(line);
                return 1;
            }
            memmove(line, close + 2, strlen(close + 2) + 1);
            in_block_comment = 0;
            continue;
        }

        char *open = strstr(line, "/*");
        if (open) {
            // The search for the close starts at the opening itself, so "/*/"
            // opens and closes at once. Text before the comment stays.
            char *close = strstr(open, "*/");
            if (!close) {
                cut_line(open);
                return 1;
            }
            memmove(open, close + 2, strlen(close + 2) + 1);
            // Moves the start up to where the comment was, so that a qualifying tag found later
            // drops only text from here on and what stood before the comment is kept.
            line = open;
            continue;
        }

        // The tag and a line comment both begin with a semicolon.
        char *semi = strchr(line, ';');
        // Tested before the plain semicolon, which would otherwise cut away a tagged line as a
        // comment.
        char *tag = semi ? find_substring_nocase(semi, VERSION_TAG) : nullptr;
        if (tag) {
            const char *after = nullptr;
            if (version_qualifies(tag + strlen(VERSION_TAG), &after)) {
                // The tag and what precedes it go, and the rest is scanned again for comments:
                // ";;CVO 3.6.8;;+Flag: 1 ; note" becomes "+Flag: 1 ; note", then "+Flag: 1 ".
                memmove(line, after, strlen(after) + 1);
                continue;
            }
            cut_line(tag);
            return 0;
        }

        if (semi) {
            cut_line(semi);
            return 0;
        }

        char *eol = strchr(line, '\n');
        cut_line(eol ? eol : line + strlen(line));
        return 0;
    }
}

void parse_preprocess(char *processed, int processed_cap, char *raw, int raw_length, int raw_cap)
{
    // A zero byte inside the text ends it.
    raw_length = (int)strnlen(raw, (size_t)raw_length);
    // Two bytes stay free for the end marker and a terminator.
    const int out_limit = processed_cap - 2;
    int out_len = 0;
    bool overflow = false;
    // Refuses characters beyond out_limit, so the end marker and the zero written after the loop
    // still fit. The outer loop ends after the line that overflowed.
    auto put = [&](char c) {
        if (out_len < out_limit) {
            processed[out_len++] = c;
        } else {
            overflow = true;
        }
    };

    // Room for a full piece of 4095 characters plus the newline and zero that strip_comments_line
    // may add behind it.
    char line[PARSE_MAX_LINE_LENGTH + 3];
    const char *mp = raw;
    const char *const raw_end = raw + raw_length;
    int in_block = 0;
    while (mp < raw_end && !overflow) {
        int n = 0;
        bool copied_newline = false;
        while (mp < raw_end && n < PARSE_MAX_LINE_LENGTH && !copied_newline) {
            const char c = *mp++;
            // Skipped before it is counted, so carriage returns use up none of the line's 4095
            // characters.
            if (c == '\r') {
                continue;
            }
            line[n++] = c;
            copied_newline = (c == '\n');
        }
        // Happens when nothing but carriage returns was left; without this test they would yield
        // an extra empty line.
        if (n == 0) {
            continue;
        }
        line[n] = '\0';

        in_block = strip_comments_line(line, in_block);
        convert_accents(line);
        for (const char *p = line; *p; p++) {
            if ((unsigned char)*p == SHARP_S) {
                put('s');
                put('s');
            } else {
                put(*p);
            }
        }
    }
    if (overflow) {
        Warning("Prepared table text does not fit its buffer of %d bytes; the rest is dropped.\n", processed_cap);
    }

    if (processed_cap >= 2) {
        processed[out_len] = PARSE_EOF_CHAR;
        processed[out_len + 1] = '\0';
    }
    // The raw text gets its end marker only if there is room. A raw_cap of 0, passed for a
    // caller's text of unknown size, leaves the raw text unwritten.
    if (raw_cap > raw_length + 1) {
        raw[raw_length] = PARSE_EOF_CHAR;
        raw[raw_length + 1] = '\0';
    }
}

void preprocess_file_text()
{
    preprocess_file_text(nullptr, nullptr, 0);
}

void preprocess_file_text(char *processed_text, char *raw_text, int buffer_size)
{
    if (!raw_text && !parse_raw_text) {
        parse_text_alloc(parse_processed_size_for(0));
    }
    char *raw = raw_text ? raw_text : parse_raw_text;
    const int raw_cap = raw_text ? buffer_size : Parse_text_size;
    const int raw_length = raw_cap > 0 ? (int)strnlen(raw, (size_t)raw_cap) : 0;
    if (raw_text && raw_length >= raw_cap) {
        // No terminator inside the buffer the caller gave (or no size at all).
        Warning("Raw table text has no end within its buffer of %d bytes.\n", buffer_size);
        parse_abort(PARSE_ABORT_FILE_UNREADABLE);
    }
    const int needed = parse_processed_size_for(raw_length);
    if (processed_text && buffer_size < needed) {
        Warning("Prepared table text of %d bytes does not fit its buffer of %d bytes.\n", needed, buffer_size);
        parse_abort(PARSE_ABORT_FILE_UNREADABLE);
    }

    if (!processed_text && needed > Parse_text_size) {
        // The parser's own buffers grow; a raw text held in them moves along.
        const std::string own_raw = raw_text ? std::string() : std::string(raw, (size_t)raw_length);
        parse_text_alloc(needed);
        if (!raw_text) {
            raw = parse_raw_text;
            memcpy(raw, own_raw.data(), own_raw.size());
            raw[raw_length] = '\0';
        }
    }
    char *processed = processed_text ? processed_text : parse_processed_text;
    const int processed_cap = processed_text ? buffer_size : Parse_text_size;
    const int raw_room = raw_text ? buffer_size : Parse_text_size;
    parse_preprocess(processed, processed_cap, raw, raw_length, raw_room);
}

void read_file_text_from_string(const char *text)
{
    read_file_text_from_string(text, nullptr, nullptr, 0);
}

void read_file_text_from_string(const char *text, char *processed_text, char *raw_text, int buffer_size)
{
    // The parser's own buffers may hold the paused text, and reading into them would overwrite or
    // free what Parse_pause.ptr points at.
    if (Parse_pause.paused && (!processed_text || !raw_text)) {
        Error("ERROR: Neither \"processed_text\" nor \"raw_text\" may be NULL when parsing is paused!!\n");
    }
    if (!text) {
        parse_abort(PARSE_ABORT_NO_FILENAME);
    }
    parse_set_last_filename(PARSE_DEFAULT_FILENAME);

    const int length = (int)strlen(text);
    const int needed = parse_processed_size_for(length);
    if (!processed_text || !raw_text) {
        parse_text_alloc(needed);
    }
    // buffer_size is checked when the processed text or a copy of the raw text goes into a caller
    // buffer. A raw_text that is text itself receives no copy and so needs no room.
    if ((processed_text || (raw_text && raw_text != text)) && buffer_size < needed) {
        Warning("Text of %d bytes does not fit buffers of %d bytes.\n", length, buffer_size);
        parse_abort(PARSE_ABORT_FILE_UNREADABLE);
    }

    char *raw = raw_text ? raw_text : parse_raw_text;
    int raw_cap = raw_text ? buffer_size : Parse_text_size;
    if (raw != text) {
        memcpy(raw, text, (size_t)length + 1);
    } else {
        raw_cap = 0;  // the caller's own text: its size is not known
    }
    char *processed = processed_text ? processed_text : parse_processed_text;
    const int processed_cap = processed_text ? buffer_size : Parse_text_size;
    parse_preprocess(processed, processed_cap, raw, length, raw_cap);
}

// Returns one shared buffer, overwritten by the next call. The text is cut at the line end, the
// end of the text or the buffer size; with p and parse_ptr both null it is empty.
const char *parse_found_text(const char *p)
{
    if (!p) {
        p = parse_ptr;
    }
    size_t n = 0;
    if (p) {
        while (n < PARSE_FOUND_TEXT_SIZE - 1 && p[n] != '\n' && !parse_at_end(p + n)) {
            n++;
        }
        memcpy(Parse_found_text, p, n);
    }
    Parse_found_text[n] = '\0';
    return Parse_found_text;
}

void parse_developer_warning(const char *format, ...)
{
    char message[PARSE_MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    SAFE_STRCPY(Parse_last_report, message);
    // Passed through "%s" because the message is already formatted, and a percent sign quoted from
    // table text must not be read as a format again.
    Warning("%s", message);
}

// Counts afresh from the text start on each call. A newline at parse_ptr itself is not counted: in
// "a\nb\nc" the position on "c" gives 3. Without a text, or with parse_ptr in front of its start,
// the answer is 1.
int get_line_num()
{
    const char *p = Parse_text_start;
    if (!p || !parse_ptr || parse_ptr < p) {
        return 1;
    }
    int count = 1;
    const char *stop = parse_ptr;
    // 0: text; 1: a ";" stretch up to the newline; 2: a "/*" stretch up to "*/".
    int comment = 0;
    const char *comment_open = nullptr;
    for (; p < stop && !parse_at_end(p); p++) {
        if (!comment) {
            if (*p == ';') {
                comment = 1;
            } else if (p[0] == '/' && p[1] == '*') {
                comment = 2;
                comment_open = p;
            }
        }
        if (comment) {
            stop++;
        }
        if (comment == 2 && p >= comment_open + 2 && p[-1] == '*' && p[0] == '/') {
            comment = 0;
        }
        if (*p == '\n') {
            count++;
            if (comment == 1) {
                comment = 0;
            }
        }
    }
    return count;
}

void parse_error_report(int level, const char *format, ...)
{
    char message[PARSE_MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);

    const char *word;
    if (level == 1) {
        // Counted, and the report stored, before Error is called, so both are in place even if
        // that call does not return.
        parse_error_count++;
        word = "Error";
    } else {
        parse_warning_count++;
        word = "Warning";
    }
    const int line = get_line_num();
    snprintf(Parse_last_report, sizeof(Parse_last_report), "%s(line %i:\n%s: %s", parse_current_filename, line,
             word, message);

    // With Cmdline_noparseerrors set, a level 1 report falls through to Warning, still worded
    // "Error" and counted as one.
    if (level == 1 && !Cmdline_noparseerrors) {
        Error("%s(line %i:\n%s: %s", parse_current_filename, line, word, message);
    }
    Warning("%s(line %i:\n%s: %s", parse_current_filename, line, word, message);
}

const char *parse_last_report()
{
    return Parse_last_report;
}

void table_unscramble_init()
{
    // No scrambling kinds are known to this build: nothing to prepare.
}

int table_text_is_scrambled(const char *data, int length)
{
    (void)data;
    (void)length;
    return 0;
}

// Leaves out unwritten, so a caller must test the result for -1 before using it.
int table_unscramble(const char *in, int in_length, char *out, int out_size)
{
    (void)in;
    (void)in_length;
    (void)out;
    (void)out_size;
    return -1;
}
