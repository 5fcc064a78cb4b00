/*
 * The script error exit: what a script's wrong argument or failed chunk
 * ends the program with (the message on standard error, status 1). It
 * lives with the fatal errors; the Lua binding calls it.
 */
#ifndef GLOBALINCS_LUA_ERROR_H
#define GLOBALINCS_LUA_ERROR_H

#include "globalincs/pstypes.h"

struct lua_State;

// Prints "LUA ERROR: \"<message>\"" on standard error and exits with
// status 1: the message from format, or else the error value on top of L's
// stack. Does not return.
void lua_error_exit(lua_State *L, const char *format, ...) ENGINE_PRINTF(2, 3);

#endif
