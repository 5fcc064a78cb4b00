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

#endif
