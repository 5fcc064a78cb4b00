/*
 * Debug-console command registry, handler protocol, argument scanner and the
 * console text buffer.
 *
 * Invariants callers rely on:
 * - Commands are static console_command objects; their constructors register
 *   them before main runs. The registry holds at most CONSOLE_MAX_COMMANDS,
 *   kept in ascending order of name compared without regard to case (ASCII
 *   letters only). A second command with an equal name, or one beyond the
 *   limit, is dropped silently and keeps all its fields null.
 * - A handler runs with exactly one of console_process, console_help and
 *   console_status set. It reads its arguments with console_get_arg; an
 *   argument of an unwanted type prints an error and abandons the handler
 *   (control goes back to the dispatcher that called it).
 * - The text buffer is CONSOLE_ROWS rows of at most CONSOLE_COLUMNS - 1
 *   characters, each row terminated.
 */
#ifndef DEBUGCONSOLE_CONSOLE_H
#define DEBUGCONSOLE_CONSOLE_H

#include "globalincs/pstypes.h"

#define CONSOLE_MAX_COMMANDS 300

// Argument type bits (console_arg_type).
#define CONSOLE_ARG_NONE 0x001    // the command line is exhausted
#define CONSOLE_ARG_WORD 0x002    // a word or a single punctuation character
#define CONSOLE_ARG_QUOTED 0x004  // a quoted string, quotes kept
#define CONSOLE_ARG_INT 0x008     // decimal without ".", or hexadecimal
#define CONSOLE_ARG_FLOAT 0x010   // number characters only
#define CONSOLE_ARG_HEX 0x020     // "0x" and converts completely
#define CONSOLE_ARG_TRUE 0x040    // "on", "true", or a non-zero integer
#define CONSOLE_ARG_FALSE 0x080   // "off", "false", or the integer 0
#define CONSOLE_ARG_PLUS 0x100    // "+"
#define CONSOLE_ARG_MINUS 0x200   // "-"
#define CONSOLE_ARG_COMMA 0x400   // ","

// Token buffers hold this many characters plus the terminator.
#define CONSOLE_TOKEN_MAX 127
// The command line (and its unread rest) holds this many characters.
#define CONSOLE_LINE_MAX 1023
// console_printf formats at most this many characters per call.
#define CONSOLE_PRINTF_MAX 1999

#define CONSOLE_ROWS 25
#define CONSOLE_COLUMNS 80
#define CONSOLE_TAB_WIDTH 28


typedef void (*console_handler)();

struct console_command {
    const char *name;
    const char *help;
    console_handler handler;

    // Registers the command (see console_command_register).
    console_command(const char *cmd_name, const char *cmd_help, console_handler cmd_handler);
};

// Handler protocol state.
extern int console_process;
extern int console_help;
extern int console_status;
extern int console_arg_type;
extern int console_arg_int;
extern float console_arg_float;
extern char console_arg_text[CONSOLE_TOKEN_MAX + 1];           // lower-case copy
extern char console_arg_text_as_typed[CONSOLE_TOKEN_MAX + 1];  // as written

// Inserts cmd into the registry at its sorted place and fills its fields.
// Returns 1 when registered, 0 when refused (full, or the name is already
// taken without regard to case); a refused command keeps its fields null.
int console_command_register(console_command *cmd, const char *name, const char *help, console_handler handler);


// Reads the next argument and classifies it. Returns when its type shares a
// bit with wanted; otherwise prints the error and abandons the handler. Only
// valid inside a handler called by the dispatcher (fatal elsewhere).
void console_get_arg(int wanted);

// Reads the next token of the command line into the token buffers. Returns
// its kind: CONSOLE_ARG_NONE, CONSOLE_ARG_WORD or CONSOLE_ARG_QUOTED.
int console_scan_token();


// Formats (at most CONSOLE_PRINTF_MAX characters) into the text buffer.
void console_printf(const char *format, ...) ENGINE_PRINTF(1, 2);
// Puts one character into the text buffer: newline, tab stops every 28
// columns, wrap after column 78, scrolling after row 24.
void console_putc(char c);

// The standard boolean command: with console_process reads true, false or
// nothing (toggle) into *value; prints usage with console_help and the state
// with console_status. shown_name is the variable's name for the user.
void console_standard_bool(const char *command_name, const char *shown_name, int *value);

// Declares a console command whose handler body follows the macro:
//   CONSOLE_COMMAND(gamma, "Sets gamma") { ... }
// The name must be an identifier; it is registered as written.
#define CONSOLE_COMMAND(cmd_name, help_text)                                               \
    static void console_handler_##cmd_name();                                             \
    static console_command console_cmd_##cmd_name(#cmd_name, help_text, console_handler_##cmd_name); \
    static void console_handler_##cmd_name()

#endif
