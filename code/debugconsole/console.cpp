// Debug-console registry, argument scanner, line runner and text buffer.
//
// The registry arrays are plain zero-initialised globals, so they are ready
// before any static constructor of another file registers a command.

#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"

#include <cerrno>
#include <cstdarg>
#include <climits>

// Holds commands in an array sorted by name without regard to case, and runs typed lines against
// it. console_run_line copies the line, looks up its first token, sets one of the process, help
// and status flags and calls the handler, which pulls its arguments one by one through
// console_get_arg. An argument of an unwanted kind throws, which ends the handler at that point
// and returns control to console_run_line. Output goes character by character into a fixed grid of
// text rows that scrolls up when full.
console_command *Console_commands[CONSOLE_MAX_COMMANDS];
int Console_command_count = 0;

int console_process = 0;
int console_help = 0;
int console_status = 0;
int console_arg_type = 0;
int console_arg_int = 0;
float console_arg_float = 0.0f;
char console_arg_text[CONSOLE_TOKEN_MAX + 1];
char console_arg_text_as_typed[CONSOLE_TOKEN_MAX + 1];
char console_command_rest[CONSOLE_LINE_MAX + 1];

char Console_text[CONSOLE_ROWS][CONSOLE_COLUMNS];
int Console_text_row = 0;
int Console_text_column = 0;

namespace {

// Thrown by console_get_arg to leave a handler; caught only by
// console_run_line, the one recovery point.
struct console_abandon {
};

enum console_char_class {
    CHAR_WORD,
    CHAR_NUMBER,  // also a word character
    CHAR_QUOTE,
    CHAR_EOL,
    CHAR_SINGLE,
};

// Where console_scan_token reads; null outside console_run_line.
const char *Console_scan_ptr = nullptr;
// Counts the handlers now running, nested ones included. Above zero, a thrown console_abandon has
// a catcher.
int Console_run_depth = 0;

// Signs and punctuation are tokens of their own, so "-5" scans as "-" followed by "5".
console_char_class console_class_of(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
        return CHAR_WORD;
    }
    if ((c >= '0' && c <= '9') || c == '.') {
        return CHAR_NUMBER;
    }
    if (c == '"') {
        return CHAR_QUOTE;
    }
    if (c == '\0' || c == '\n' || c == '\r') {
        return CHAR_EOL;
    }
    return CHAR_SINGLE;
}

bool console_is_word_char(unsigned char c)
{
    const console_char_class k = console_class_of(c);
    return k == CHAR_WORD || k == CHAR_NUMBER;
}

char console_ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

// Compares without regard to case, changing only A to Z.
int console_name_compare(const char *a, const char *b)
{
    for (;; a++, b++) {
        // Unsigned comparison puts bytes above 127 after all ASCII characters. Registration and
        // lookup both use this order, which the binary search depends on.
        const unsigned char ca = (unsigned char)console_ascii_lower(*a);
        const unsigned char cb = (unsigned char)console_ascii_lower(*b);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        if (ca == 0) {
            return 0;
        }
    }
}

void console_set_rest(const char *p)
{
    engine_strlcpy(console_command_rest, p ? p : "", sizeof(console_command_rest));
}

void console_reset_args()
{
    console_arg_type = 0;
    console_arg_int = 0;
    console_arg_float = 0.0f;
    console_arg_text[0] = '\0';
    console_arg_text_as_typed[0] = '\0';
}

// Whole-text hexadecimal conversion ("0x..." that fits 32 bits).
bool console_convert_hex(const char *text, int *value)
{
    // strtoull sets errno on overflow but does not clear it, so an old error would otherwise look
    // like a failed conversion.
    errno = 0;
    char *end = nullptr;
    const unsigned long long v = strtoull(text, &end, 0);
    // The whole text must convert: a bare "0x" stops at the x and is refused. "0xFFFFFFFF" is
    // accepted and becomes -1 as a signed int.
    if (errno != 0 || end == text || *end != '\0' || v > 0xFFFFFFFFull) {
        return false;
    }
    *value = (int)(uint32_t)v;
    return true;
}

// Values too large for an int are clamped instead of wrapped: "3000000000" gives INT_MAX. Longer
// digit strings are already limited by strtoll itself.
int console_convert_decimal(const char *text)
{
    errno = 0;
    const long long v = strtoll(text, nullptr, 10);
    if (v > INT_MAX) {
        return INT_MAX;
    }
    if (v < INT_MIN) {
        return INT_MIN;
    }
    return (int)v;
}

}  // namespace

// The fields start as null and are filled by a successful registration, so a refused command keeps
// null fields.
console_command::console_command(const char *cmd_name, const char *cmd_help, console_handler cmd_handler)
    : name(nullptr), help(nullptr), handler(nullptr)
{
    console_command_register(this, cmd_name, cmd_help, cmd_handler);
}

// Returns 1 when the command is added, and 0 for a null argument, a full table or a name already
// present in any case. The object and its strings are stored by pointer, so they must outlive the
// registry's use of them.
int console_command_register(console_command *cmd, const char *name, const char *help, console_handler handler)
{
    if (!cmd || !name) {
        return 0;
    }
    if (Console_command_count >= CONSOLE_MAX_COMMANDS) {
        return 0;
    }

    // The new entry goes before the first greater name, or at the end if there is none. With "fov"
    // and "help" present, "gamma" gets position 1.
    int pos = Console_command_count;
    for (int i = 0; i < Console_command_count; i++) {
        const int cmp = console_name_compare(Console_commands[i]->name, name);
        if (cmp == 0) {
            return 0;
        }
        if (cmp > 0) {
            pos = i;
            break;
        }
    }
    // Shifting starts at the end so that no entry is overwritten before it has moved.
    for (int i = Console_command_count; i > pos; i--) {
        Console_commands[i] = Console_commands[i - 1];
    }
    Console_commands[pos] = cmd;
    cmd->name = name;
    cmd->help = help;
    cmd->handler = handler;
    Console_command_count++;
    return 1;
}

console_command *console_command_find(const char *name)
{
    if (!name) {
        return nullptr;
    }
    int lo = 0;
    // With no commands hi is -1, so the loop is skipped and the result is null.
    int hi = Console_command_count - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int cmp = console_name_compare(Console_commands[mid]->name, name);
        if (cmp == 0) {
            return Console_commands[mid];
        }
        if (cmp < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return nullptr;
}

// Reads one token, stores it as typed and in lower case, and moves the scan position past it.
// Returns the basic kind; numbers and switch words are recognised later by console_get_arg.
int console_scan_token()
{
    console_arg_text[0] = '\0';
    console_arg_text_as_typed[0] = '\0';
    const char *p = Console_scan_ptr ? Console_scan_ptr : "";

    while (*p == ' ' || *p == '\t') {
        p++;
    }

    const char *start = p;
    int kind;
    switch (console_class_of((unsigned char)*p)) {
    case CHAR_WORD:
    case CHAR_NUMBER:
        while (console_is_word_char((unsigned char)*p)) {
            p++;
        }
        kind = CONSOLE_ARG_WORD;
        break;
    case CHAR_QUOTE:
        // The stored token keeps its quote marks. A missing closing quote is accepted, and the
        // token then runs to the end of the line.
        p++;
        while (console_class_of((unsigned char)*p) != CHAR_EOL && *p != '"') {
            p++;
        }
        if (*p == '"') {
            p++;
        }
        kind = CONSOLE_ARG_QUOTED;
        break;
    // The position does not move at the end of the line, so further calls keep reporting that
    // there is no argument.
    case CHAR_EOL:
        kind = CONSOLE_ARG_NONE;
        break;
    default:
        p++;
        kind = CONSOLE_ARG_WORD;
        break;
    }

    // Token buffers cut long tokens; the scan itself always moves past them.
    size_t len = (size_t)(p - start);
    if (len > CONSOLE_TOKEN_MAX) {
        len = CONSOLE_TOKEN_MAX;
    }
    memcpy(console_arg_text_as_typed, start, len);
    console_arg_text_as_typed[len] = '\0';
    // The loop includes index len so that the terminator is copied too.
    for (size_t i = 0; i <= len; i++) {
        console_arg_text[i] = console_ascii_lower(console_arg_text_as_typed[i]);
    }

    if (Console_scan_ptr) {
        Console_scan_ptr = p;
    }
    return kind;
}

// Takes the next token, works out every kind it can count as, and returns if at least one of them
// is wanted. Otherwise it prints an error and does not return to the handler. An optional argument
// needs CONSOLE_ARG_NONE among the wanted kinds.
void console_get_arg(int wanted)
{
    const int kind = console_scan_token();
    console_set_rest(Console_scan_ptr);

    console_arg_type = kind;
    console_arg_int = 0;
    console_arg_float = 0.0f;

    // Quoted text is not examined further, so "5" in quotes is not a number.
    if (kind == CONSOLE_ARG_WORD) {
        const char *text = console_arg_text;
        bool all_number = true;
        bool has_dot = false;
        for (const char *c = text; *c; c++) {
            if (console_class_of((unsigned char)*c) != CHAR_NUMBER) {
                all_number = false;
            }
            if (*c == '.') {
                has_dot = true;
            }
        }

        int hex_value = 0;
        // "42" counts as word, float and integer, while "2.5" has a dot and is no integer.
        if (all_number) {
            console_arg_type |= CONSOLE_ARG_FLOAT;
            console_arg_float = (float)strtod(text, nullptr);
            if (!has_dot) {
                console_arg_type |= CONSOLE_ARG_INT;
                console_arg_int = console_convert_decimal(text);
            }
        } else if (text[0] == '0' && text[1] == 'x' && console_convert_hex(text, &hex_value)) {
            console_arg_type |= CONSOLE_ARG_INT | CONSOLE_ARG_HEX;
            console_arg_int = hex_value;
        }

        if (!strcmp(text, "on") || !strcmp(text, "true")) {
            console_arg_type |= CONSOLE_ARG_TRUE;
        } else if (!strcmp(text, "off") || !strcmp(text, "false")) {
            console_arg_type |= CONSOLE_ARG_FALSE;
        } else if (!strcmp(text, "+")) {
            console_arg_type |= CONSOLE_ARG_PLUS;
        } else if (!strcmp(text, "-")) {
            console_arg_type |= CONSOLE_ARG_MINUS;
        } else if (!strcmp(text, ",")) {
            console_arg_type |= CONSOLE_ARG_COMMA;
        }
    }

    // Any integer also serves as a truth value: 0 is false, every other is true. "0.0" is a float
    // only and gets neither.
    if (console_arg_type & CONSOLE_ARG_INT) {
        console_arg_type |= console_arg_int ? CONSOLE_ARG_TRUE : CONSOLE_ARG_FALSE;
    }

    if (console_arg_type & wanted) {
        return;
    }

    if ((console_arg_type & CONSOLE_ARG_NONE) && !(wanted & CONSOLE_ARG_NONE)) {
        console_printf("Error: Not enough parameters.\n");
    } else {
        console_printf("Error: '%s' invalid type\n", console_arg_text);
    }

    // With no handler running nothing would catch the exception, so this misuse is reported first.
    if (Console_run_depth <= 0) {
        Error("console_get_arg called outside a console command");
    }
    throw console_abandon();
}

int console_run_line(const char *line)
{
    if (!line) {
        return CONSOLE_RUN_NOTHING;
    }

    // A handler may run another line; keep the outer line's state.
    const char *saved_scan = Console_scan_ptr;
    const int saved_process = console_process;
    const int saved_help = console_help;
    const int saved_status = console_status;

    char buf[CONSOLE_LINE_MAX + 1];
    // Scanning runs on this local copy, cut at CONSOLE_LINE_MAX. The scan pointer therefore has to
    // be restored before the function returns.
    engine_strlcpy(buf, line, sizeof(buf));
    Console_scan_ptr = buf;

    int result = CONSOLE_RUN_NOTHING;
    int mode = 0;  // 0 process, 1 help, 2 status
    char name[CONSOLE_TOKEN_MAX + 1];
    console_command *cmd = nullptr;

    const int kind = console_scan_token();
    // The name is copied because the next scan overwrites the token buffers.
    engine_strlcpy(name, console_arg_text_as_typed, sizeof(name));
    if (kind == CONSOLE_ARG_WORD) {
        cmd = console_command_find(name);
        const bool is_help = console_name_compare(name, "help") == 0;
        const bool is_status = console_name_compare(name, "status") == 0;
        // A registered command called "help" or "status" takes precedence over the built-in word.
        // Otherwise "help fov" looks up "fov" and calls its ordinary handler with console_help
        // set.
        if (!cmd && (is_help || is_status)) {
            if (console_scan_token() == CONSOLE_ARG_NONE) {
                // An empty name keeps the unknown-command message below from appearing.
                name[0] = '\0';
                if (is_help) {
                    for (int i = 0; i < Console_command_count; i++) {
                        const console_command *c = Console_commands[i];
                        console_printf("%s - %s\n", c->name, c->help ? c->help : "");
                    }
                    result = CONSOLE_RUN_DONE;
                } else {
                    console_printf("Usage: status <command>\n");
                }
            } else {
                engine_strlcpy(name, console_arg_text_as_typed, sizeof(name));
                cmd = console_command_find(name);
                mode = is_help ? 1 : 2;
            }
        }
    }

    if (cmd && cmd->handler) {
        // Clears what earlier scans left, so the handler starts without an argument, and
        // console_command_rest holds everything after the command name.
        console_reset_args();
        console_set_rest(Console_scan_ptr);
        console_process = mode == 0;
        console_help = mode == 1;
        console_status = mode == 2;

        Console_run_depth++;
        try {
            cmd->handler();
            result = CONSOLE_RUN_DONE;
        } catch (const console_abandon &) {
            result = CONSOLE_RUN_ABANDONED;
        }
        // Reached after a normal return and after an abandoned handler alike, so the depth stays
        // balanced.
        Console_run_depth--;
    } else if (kind != CONSOLE_ARG_NONE && name[0]) {
        console_printf("Unknown command: '%s'\n", name);
    }

    console_process = saved_process;
    console_help = saved_help;
    console_status = saved_status;
    Console_scan_ptr = saved_scan;
    return result;
}

void console_printf(const char *format, ...)
{
    // Text beyond CONSOLE_PRINTF_MAX characters is cut off, because vsnprintf keeps within the
    // buffer and terminates it.
    char text[CONSOLE_PRINTF_MAX + 1];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    for (const char *p = text; *p; p++) {
        console_putc(*p);
    }
}

static void console_advance_line()
{
    Console_text_column = 0;
    Console_text_row++;
    // When the grid is full the rows move up by one, the oldest is lost and the cursor stays on
    // the last row.
    if (Console_text_row > CONSOLE_ROWS - 1) {
        memmove(Console_text[0], Console_text[1], sizeof(Console_text[0]) * (CONSOLE_ROWS - 1));
        Console_text_row = CONSOLE_ROWS - 1;
    }
    // One terminator is enough to empty the row, as each row is a string. Older characters behind
    // it may remain.
    Console_text[Console_text_row][0] = '\0';
}

void console_putc(char c)
{
    // The last usable column; a row keeps room for its terminator.
    const int last_column = CONSOLE_COLUMNS - 2;

    // The cursor is public: keep a stray value from writing outside the rows.
    if (Console_text_row < 0 || Console_text_row >= CONSOLE_ROWS) {
        Console_text_row = 0;
    }
    if (Console_text_column < 0) {
        Console_text_column = 0;
    }

    if (c == '\n') {
        console_advance_line();
        return;
    }
    if (c == '\t') {
        // The stop lies strictly to the right of the cursor, so a tab typed on a stop moves a full
        // width. A stop beyond the last usable column acts as a line break instead.
        const int stop = (Console_text_column / CONSOLE_TAB_WIDTH + 1) * CONSOLE_TAB_WIDTH;
        if (stop > last_column) {
            console_advance_line();
            return;
        }
        char *row = Console_text[Console_text_row];
        for (int i = Console_text_column; i < stop; i++) {
            row[i] = ' ';
        }
        Console_text_column = stop;
        row[stop] = '\0';
        return;
    }
    // A full row wraps only when another character arrives, so a newline right after it does not
    // leave an empty row.
    if (Console_text_column > last_column) {
        console_advance_line();
    }
    char *row = Console_text[Console_text_row];
    row[Console_text_column] = c;
    Console_text_column++;
    row[Console_text_column] = '\0';
}

void console_text_clear()
{
    memset(Console_text, 0, sizeof(Console_text));
    Console_text_row = 0;
    Console_text_column = 0;
}

// Shared body for on/off commands, doing the part that console_run_line selected through the mode
// flags. The value pointer must be valid.
void console_standard_bool(const char *command_name, const char *shown_name, int *value)
{
    if (console_process) {
        // Asking for CONSOLE_ARG_NONE as well lets a bare command toggle the value. Any other word
        // abandons the handler here, before the value changes.
        console_get_arg(CONSOLE_ARG_TRUE | CONSOLE_ARG_FALSE | CONSOLE_ARG_NONE);
        if (console_arg_type & CONSOLE_ARG_TRUE) {
            *value = 1;
        } else if (console_arg_type & CONSOLE_ARG_FALSE) {
            *value = 0;
        } else if (console_arg_type & CONSOLE_ARG_NONE) {
            *value = !*value;
        }
    }
    if (console_help) {
        console_printf("Usage: %s [bool]\nSets %s to true or false.  If nothing passed, then toggles it.\n",
                       command_name, shown_name);
    }
    if (console_status) {
        console_printf("%s is %s\n", command_name, *value ? "TRUE" : "FALSE");
    }
}
