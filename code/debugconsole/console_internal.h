// Module state behind console.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef DEBUGCONSOLE_CONSOLE_INTERNAL_H
#define DEBUGCONSOLE_CONSOLE_INTERNAL_H

#include "debugconsole/console.h"

// Registry: Console_commands[0 .. Console_command_count - 1], sorted.
extern console_command *Console_commands[CONSOLE_MAX_COMMANDS];
extern int Console_command_count;
// The unread rest of the line being run.
extern char console_command_rest[CONSOLE_LINE_MAX + 1];
// The text buffer, and the cursor's row and column in it.
extern char Console_text[CONSOLE_ROWS][CONSOLE_COLUMNS];
extern int Console_text_row;
extern int Console_text_column;

// The program has no console input line, nor anything that draws the text
// buffer: tests run commands through this dispatcher.
// The registered command with that name (case ignored), or null.
console_command *console_command_find(const char *name);
// Results of console_run_line.
#define CONSOLE_RUN_NOTHING 0    // empty line, or no command of that name
#define CONSOLE_RUN_DONE 1       // the handler ran to its end
#define CONSOLE_RUN_ABANDONED 2  // console_get_arg left the handler early
// Runs one console line:
//   "name args..."   console_process with the arguments;
//   "help name"      console_help;  "status name"  console_status;
//   "help"           lists every command with its help text.
// The word "help" or "status" is taken as a command first when one of that
// name is registered. Unknown names print "Unknown command: '%s'\n".
// Returns one of CONSOLE_RUN_*. Flags are cleared again afterwards.
int console_run_line(const char *line);
// Empties the text buffer and puts the cursor at row 0, column 0.
void console_text_clear();

#endif
