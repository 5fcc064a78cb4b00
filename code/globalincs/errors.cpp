// Fatal errors, developer warnings and script errors.

#include "globalincs/lua_error.h"
#include "globalincs/pstypes.h"
#include "globalincs/errors_internal.h"
#include "osapi/osalert.h"

#include <cstdarg>

extern "C" {
#include <lua.h>
}

namespace {
// Message part: 238 characters (the formatter is given 239 bytes).
const size_t FATAL_MESSAGE_SIZE = 240;
const size_t FATAL_MESSAGE_LIMIT = 239;
const size_t ALERT_TEXT_SIZE = 1024;

char Fatal_message[FATAL_MESSAGE_SIZE];
char Script_error_message[FATAL_MESSAGE_SIZE];
char Alert_text[ALERT_TEXT_SIZE];

// This file's place in the project: whatever the build put before it (the
// build machine's folder, or a path relative to the build folder) it put
// before every source file's name.
const char ERRORS_SOURCE_NAME[] = "code/globalincs/errors.cpp";

// A source file's name as the project has it ("code/parse/parselo.cpp").
const char *error_source_name(const char *filename)
{
    const char *self = __FILE__;
    const size_t self_len = strlen(self);
    const size_t tail_len = sizeof(ERRORS_SOURCE_NAME) - 1;
    if (!filename || self_len < tail_len || strcmp(&self[self_len - tail_len], ERRORS_SOURCE_NAME) != 0) {
        return filename ? filename : "";
    }
    const size_t prefix_len = self_len - tail_len;
    return strncmp(filename, self, prefix_len) == 0 ? filename + prefix_len : filename;
}
}

void fatal_error(const char *filename, int line, const char *format, ...)
{
    memset(Fatal_message, 0, sizeof(Fatal_message));

    va_list args;
    va_start(args, format);
    vsnprintf(Fatal_message, FATAL_MESSAGE_LIMIT, format, args);
    va_end(args);

    snprintf(Alert_text, sizeof(Alert_text), "Error: %s\n\nFile: %s\nLine %d\n", Fatal_message,
             error_source_name(filename), line);
    os_alert_show("Error", Alert_text, "Exit");

    exit(1);
}

namespace {
warning_sink_fn Warning_sink = nullptr;
}

void report_warning(const char *filename, int line, const char *format, ...)
{
    // Developer warnings are neither shown nor logged in this build; only an
    // installed sink (test support) sees them.
    if (!Warning_sink) {
        return;
    }
    char message[ALERT_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    Warning_sink(filename, line, message);
}

warning_sink_fn report_warning_set_sink(warning_sink_fn sink)
{
    warning_sink_fn old = Warning_sink;
    Warning_sink = sink;
    return old;
}

int message_box_stderr(void *owner, const char *text, const char *caption)
{
    (void)owner;
    fprintf(stderr, "%s: \"%s\"\n", caption, text);
    return 0;
}

void lua_error_exit(lua_State *L, const char *format, ...)
{
    memset(Script_error_message, 0, sizeof(Script_error_message));

    if (format) {
        va_list args;
        va_start(args, format);
        vsnprintf(Script_error_message, FATAL_MESSAGE_LIMIT, format, args);
        va_end(args);
    } else if (L) {
        // A script may raise any value; only strings and numbers have a text.
        const int type = lua_gettop(L) > 0 ? lua_type(L, -1) : LUA_TNONE;
        if (type == LUA_TSTRING || type == LUA_TNUMBER) {
            snprintf(Script_error_message, FATAL_MESSAGE_LIMIT, "%s", lua_tostring(L, -1));
        } else {
            snprintf(Script_error_message, FATAL_MESSAGE_LIMIT, "(error object is a %s value)", lua_typename(L, type));
        }
        lua_settop(L, 0);
    }

    fprintf(stderr, "LUA ERROR: \"%s\"\n", Script_error_message);
    exit(1);
}

size_t engine_strlcpy(char *dst, const char *src, size_t size)
{
    size_t len = strlen(src);
    if (size > 0) {
        size_t n = (len < size - 1) ? len : size - 1;
        memcpy(dst, src, n);
        dst[n] = '\0';
    }
    return len;
}
