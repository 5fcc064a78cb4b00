// The binding core: argument reading and result pushing by format letter,
// the index and concatenation handlers of every type, and the Lua state built
// from the API description.

#include "scripting/lua.h"

#include "cfile/cfile.h"
#include "globalincs/lua_error.h"
#include "scripting/lua_internal.h"

#include <cmath>
#include <cstdarg>
#include <climits>
#include <strings.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

// Number of stack slots that lua_get_args passes over: reading starts at this plus 1. It is shared
// by all calls, so a value set for one call stays until it is put back.
int Lua_get_args_base = 0;

// ---------------------------------------------------------------- names

const char *lua_value_type_name(lua_State *L, int pos)
{
    switch (lua_type(L, pos)) {
    case LUA_TNIL:
        return "Nil";
    case LUA_TBOOLEAN:
        return "Boolean";
    case LUA_TLIGHTUSERDATA:
        return "Light Userdata";
    case LUA_TNUMBER:
        return "Number";
    case LUA_TSTRING:
        return "String";
    case LUA_TTABLE:
        return "Table";
    case LUA_TFUNCTION:
        return "Function";
    case LUA_TUSERDATA:
        return "Userdata";
    case LUA_TTHREAD:
        return "Thread";
    default:
        return "Unknown";
    }
}

const char *lua_handle_type_name(lua_State *L, int pos)
{
    // lua_getmetatable pushes nothing when it fails, so this early return leaves the stack as it
    // was. Light userdata ends here too and has no handle name.
    if (lua_type(L, pos) != LUA_TUSERDATA || !lua_getmetatable(L, pos)) {
        return nullptr;
    }
    // Swaps the metatable on top for the name lua_init_state stored under it, so a single pop
    // balances the stack.
    lua_rawget(L, LUA_REGISTRYINDEX);
    const char *name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
    // The registry keeps the text alive.
    lua_pop(L, 1);
    return name;
}

// The member being run, for messages: the name its closure carries (upvalue
// 1 of methods, 2 of accessors), else what Lua knows of the call.
static void lua_running_function_name(lua_State *L, char *out, size_t size)
{
    out[0] = 0;
    lua_Debug ar;
    // Level 0 is the function running now, that is, the C function reading its arguments.
    if (!lua_getstack(L, 0, &ar) || !lua_getinfo(L, "nS", &ar)) {
        return;
    }
    if (ar.what && !strcmp(ar.what, "C")) {
        for (int up = 1; up <= 2; up++) {
            // Accessors and indexers hold a boolean in upvalue 1, which the string test passes
            // over to reach the name in upvalue 2.
            if (lua_type(L, lua_upvalueindex(up)) == LUA_TSTRING) {
                engine_strlcpy(out, lua_tostring(L, lua_upvalueindex(up)), size);
                return;
            }
        }
    }
    if (ar.name) {
        engine_strlcpy(out, ar.name, size);
    }
}

// ---------------------------------------------------------------- pushes

void lua_push_arg_b(lua_State *L, int value)
{
    lua_pushboolean(L, value != 0);
}

void lua_push_arg_d(lua_State *L, double value)
{
    lua_pushnumber(L, value);
}

void lua_push_arg_i(lua_State *L, int value)
{
    lua_pushnumber(L, value);
}

void lua_push_arg_s(lua_State *L, const char *text)
{
    if (text) {
        lua_pushstring(L, text);
    } else {
        lua_pushnil(L);
    }
}

void lua_push_arg_x(lua_State *L, fix value)
{
    // A fix has 16 fraction bits: 98304 / 65536 gives 1.5.
    lua_pushnumber(L, (float)value / 65536.0f);
}

// Creates a full userdata that holds its own byte copy of the data, so od.data may point to a
// local that dies after the call. The metatable is what lua_handle_type_name later identifies the
// handle by, so the types must have been registered by lua_init_state.
void lua_push_arg_o(lua_State *L, const lua_object_data &od)
{
    if (od.type_index < 0 || od.type_index >= (int)Lua_object_types.size() || od.size < 0) {
        Error("Bad object type %d or size %d passed to lua_set_args", od.type_index, od.size);
    }
    void *block = lua_newuserdata(L, (size_t)od.size);
    luaL_getmetatable(L, Lua_object_types[od.type_index].name);
    lua_setmetatable(L, -2);
    if (od.size > 0) {
        memcpy(block, od.data, (size_t)od.size);
    }
}

// Pushes one value for each format letter and returns their number, which a Lua C function can
// return as its result count: "os" pushes a handle and a string and gives 2. The arguments must
// match the letters in type, since varargs carry no type of their own.
int lua_set_args(lua_State *L, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int pushed = 0;
    for (const char *c = format; *c; c++, pushed++) {
        switch (*c) {
        case 'b':
            lua_push_arg_b(L, va_arg(args, int));
            break;
        case 'd':
        // A float passed through varargs arrives as a double, so both letters read the same type.
        case 'f':
            lua_push_arg_d(L, va_arg(args, double));
            break;
        case 'i':
            lua_push_arg_i(L, va_arg(args, int));
            break;
        case 's':
            lua_push_arg_s(L, va_arg(args, const char *));
            break;
        case 'x':
            lua_push_arg_x(L, va_arg(args, int));
            break;
        case 'o':
            lua_push_arg_o(L, va_arg(args, lua_object_data));
            break;
        default:
            va_end(args);
            Error("Bad character passed to lua_set_args; (%c)", *c);
        }
    }
    va_end(args);
    return pushed;
}

int lua_push_vector(lua_State *L, const vec3d &v)
{
    return lua_set_args(L, "o", lua_object_data{Lua_type_vector, &v, (int)sizeof(v)});
}

// ---------------------------------------------------------------- reads

namespace {

// The called function's name, looked up once per call and only for a message.
struct arg_context {
    lua_State *L;
    char name[128];
    bool named;
    const char *function_name()
    {
        if (!named) {
            lua_running_function_name(L, name, sizeof(name));
            named = true;
        }
        return name;
    }
};

ENGINE_NORETURN void lua_arg_type_error(arg_context &ctx, int pos, const char *expected)
{
    lua_error_exit(ctx.L, "%s: Argument %d is an invalid type '%s'; %s expected", ctx.function_name(), pos,
                   lua_value_type_name(ctx.L, pos), expected);
    // Keeps the promise not to return should lua_error_exit come back.
    exit(1);
}

double lua_read_number(arg_context &ctx, int pos)
{
    // lua_isnumber also accepts text that converts, such as "12"; nil is refused.
    if (!lua_isnumber(ctx.L, pos)) {
        lua_arg_type_error(ctx, pos, "number");
    }
    return lua_tonumber(ctx.L, pos);
}

// Toward zero, held to the int range (NaN reads as 0).
int lua_number_to_int(double value)
{
    // NaN fails both range tests below and would reach the cast, so it is caught first.
    if (std::isnan(value)) {
        return 0;
    }
    // The range is tested before the cast because casting a double outside the int range is
    // undefined in C++. 3e9 becomes INT_MAX, and -2.7 becomes -2.
    if (value >= (double)INT_MAX) {
        return INT_MAX;
    }
    if (value <= (double)INT_MIN) {
        return INT_MIN;
    }
    return (int)value;
}

}  // namespace

static void lua_read_arg_b(lua_State *L, int pos, bool *out, arg_context &ctx)
{
    // Strict: nil and numbers are refused, though Lua itself would take them as truth values.
    if (!lua_isboolean(L, pos)) {
        lua_arg_type_error(ctx, pos, "boolean");
    }
    *out = lua_toboolean(L, pos) != 0;
}

// Checks the handle in two steps, first its type name and then its block size, and after that
// hands out either a copy or the block's address. od.data is the place to write to here, hence the
// casts that remove const.
static void lua_read_arg_o(lua_State *L, int pos, const lua_object_data &od, arg_context &ctx)
{
    if (od.type_index < 0 || od.type_index >= (int)Lua_object_types.size()) {
        Error("%s: Bad object type %d passed to lua_get_args", ctx.function_name(), od.type_index);
    }
    const char *expected = Lua_object_types[od.type_index].name;
    const int ltype = lua_type(L, pos);
    // Light userdata passes this test but gets no name below, so it ends in the wrong type
    // message.
    if (ltype != LUA_TUSERDATA && ltype != LUA_TLIGHTUSERDATA) {
        lua_error_exit(L, "%s: Argument %d is an invalid type '%s'; type '%s' expected", ctx.function_name(), pos,
                       lua_value_type_name(L, pos), expected);
    }
    const char *given = lua_handle_type_name(L, pos);
    bool accepted = false;
    if (given) {
        accepted = !strcasecmp(given, expected);
        if (!accepted) {
            const int given_index = lua_find_object_type(given);
            // Besides the same type, a direct parent or child is accepted. Only one level is
            // followed, so two children of one parent do not stand in for each other.
            accepted = given_index >= 0 && (Lua_object_types[given_index].parent == od.type_index ||
                                            Lua_object_types[od.type_index].parent == given_index);
        }
    }
    // A block shorter than the copy is not a handle of this kind, whatever
    // its metatable says.
    if (accepted && od.size >= 0 && lua_objlen(L, pos) < (size_t)od.size) {
        accepted = false;
    }
    if (!accepted) {
        lua_error_exit(L, "%s: Argument %d is the wrong type of userdata; %s given, but %s expected",
                       ctx.function_name(), pos, given ? given : lua_value_type_name(L, pos), expected);
    }
    void *block = lua_touserdata(L, pos);
    // Size -1 asks for the address of Lua's own block, so writes through it change the script's
    // object; the pointer holds while Lua keeps the userdata alive. A positive size copies that
    // many bytes, and size 0 checks the type alone.
    if (od.size == -1) {
        *static_cast<void **>(const_cast<void *>(od.data)) = block;
    } else if (od.size > 0) {
        memcpy(const_cast<void *>(od.data), block, (size_t)od.size);
    }
}

// Walks the format and the stack side by side and writes each value through the pointer passed for
// its letter. Outputs whose arguments are missing are not touched, so callers must give optional
// ones their defaults beforehand. The result counts format characters passed, the bar included:
// "o|f" gives 3 with both arguments and 1 with the handle alone.
int lua_get_args(lua_State *L, const char *format, ...)
{
    arg_context ctx = {L, "", false};
    const int len = (int)strlen(format);
    const char *bar = strchr(format, '|');
    // Letters before the bar are required: "o|fi" needs 1 argument, "ofi" needs 3.
    const int needed = bar ? (int)(bar - format) : len;
    const int available = lua_gettop(L) - Lua_get_args_base;
    if (needed > available) {
        lua_error_exit(L,
                       "Not enough arguments for function - need %d, had %d. If you are using objects or handles, "
                       "make sure that you are using \":\" to access member functions, rather than \".\"",
                       needed, available);
    }
    if (len == 0 || available <= 0) {
        return 0;
    }

    const int top = lua_gettop(L);
    int pos = Lua_get_args_base + 1;
    int fpos = 0;
    va_list args;
    va_start(args, format);
    while (fpos < len) {
        // lua_index_handler puts its error function among the arguments of accessors, so functions
        // are stepped over without using up a letter. For obj.x = 5 the accessor gets (obj,
        // function, 5), and "o|f" reads slots 1 and 3.
        while (pos <= top && lua_type(L, pos) == LUA_TFUNCTION) {
            pos++;
        }
        if (pos > top) {
            break;
        }
        const char letter = format[fpos];
        switch (letter) {
        case '|':
            // Marks the optional letters; reads nothing.
            fpos++;
            continue;
        case 'b':
            lua_read_arg_b(L, pos, va_arg(args, bool *), ctx);
            break;
        case 'd':
            *va_arg(args, double *) = lua_read_number(ctx, pos);
            break;
        case 'f':
            *va_arg(args, float *) = (float)lua_read_number(ctx, pos);
            break;
        case 'i':
            *va_arg(args, int *) = lua_number_to_int(lua_read_number(ctx, pos));
            break;
        case 'x': {
            // 1.5 becomes 98304. Numbers too large for a fix are held to the int range by
            // lua_number_to_int.
            const float scaled = (float)lua_read_number(ctx, pos) * 65536.0f;
            *va_arg(args, int *) = lua_number_to_int((double)scaled);
            break;
        }
        case 's':
            // Numbers pass as well, and lua_tostring then turns the stack slot itself into a
            // string. The text belongs to Lua and is valid while that value stays referenced, so a
            // caller that keeps it longer must copy it.
            if (!lua_isstring(L, pos)) {
                lua_arg_type_error(ctx, pos, "string");
            }
            *va_arg(args, const char **) = lua_tostring(L, pos);
            break;
        case 'o':
            lua_read_arg_o(L, pos, va_arg(args, lua_object_data), ctx);
            break;
        default:
            va_end(args);
            Error("%s: Bad character passed to lua_get_args; (%c)", ctx.function_name(), letter);
        }
        pos++;
        fpos++;
    }
    va_end(args);
    return fpos;
}

// ---------------------------------------------------------------- handlers

int lua_error_handler(lua_State *L)
{
    lua_error_exit(L, nullptr);
    return 0;
}

// The state keeps one closure of lua_error_handler, so that member access
// makes none.
static const char LUA_ERROR_HANDLER_KEY[] = "script_error_handler";

static void lua_push_error_handler(lua_State *L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, LUA_ERROR_HANDLER_KEY);
    // Falls back to a new closure when the registry has none, so exactly one function is pushed
    // either way.
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        lua_pushcfunction(L, lua_error_handler);
    }
}

// The text of a key for a message.
static const char *lua_key_text(lua_State *L, int pos)
{
    const int t = lua_type(L, pos);
    if (t == LUA_TSTRING || t == LUA_TNUMBER) {
        // lua_tostring converts a number in place, so it works on a copy, and lua_replace then
        // puts that copy in the slot. The text stays referenced there after the top is popped. pos
        // must be counted from the bottom, as the push shifts negative positions.
        lua_pushvalue(L, pos);
        const char *text = lua_tostring(L, -1);
        lua_replace(L, pos);
        return text;
    }
    return lua_value_type_name(L, pos);
}

// Serves as both __index, called with (handle, key), and __newindex, called with (handle, key,
// value). A plain member is returned as it is; a variable or an indexed element is read or written
// by calling its accessor here. Which of the two it is comes from upvalue 1, set by
// lua_create_metatables.
int lua_index_handler(lua_State *L)
{
    lua_push_error_handler(L);
    // Slot 3 on a read and slot 4 on a write, after the new value; the argument loop below relies
    // on this.
    const int err_pos = lua_gettop(L);
    if (!lua_getmetatable(L, 1)) {
        // An empty table stands in for a missing metatable, so the lookups find nothing and end in
        // the usual error message.
        lua_newtable(L);
    }
    const int mt = lua_gettop(L);

    bool indexer = true;
    if (lua_type(L, 2) == LUA_TSTRING) {
        lua_pushvalue(L, 2);
        lua_rawget(L, mt);
        // Anything stored under the key other than the variable marker is a finished member, such
        // as a method. It is pushed with the handle, and Lua's indexing keeps the first result. An
        // assignment to such a name ends here too and calls no accessor.
        if (lua_iscfunction(L, -1) || (!lua_isnil(L, -1) && !(lua_type(L, -1) == LUA_TNUMBER &&
                                                              lua_tonumber(L, -1) == LUA_VARIABLE_MARKER))) {
            lua_pushvalue(L, 1);
            return 2;
        }
        // An unknown name is handed to the type's indexer, if it has one, so text keys can select
        // elements.
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_pushliteral(L, "__indexer");
        } else {
            lua_pop(L, 1);
            // For a variable named x the table holds the marker under "x" and its accessor under
            // "varx".
            lua_pushliteral(L, "var");
            lua_pushvalue(L, 2);
            lua_concat(L, 2);
            indexer = false;
        }
    } else {
        lua_pushliteral(L, "__indexer");
    }
    lua_rawget(L, mt);
    const int member = lua_gettop(L);
    if (lua_isnil(L, member)) {
        // The registry maps the metatable to its type name; a table that was never registered
        // gives an empty name.
        lua_pushvalue(L, mt);
        lua_rawget(L, LUA_REGISTRYINDEX);
        const char *type_name = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_error_exit(L, "'%s' is not a valid element of '%s'", lua_key_text(L, 2), type_name);
    }

    // One accessor closure serves reads and writes, so the flag is copied into its upvalue 1
    // before the call. This needs a closure made with that placeholder upvalue, as
    // lua_create_metatables does; without one lua_setupvalue returns null.
    lua_pushvalue(L, lua_upvalueindex(1));
    if (!lua_setupvalue(L, member, 1)) {
        lua_error_exit(L, "lua_setupvalue in lua_index_handler failed; get a coder");
    }

    // (handle, [key,] error function[, new value])
    lua_pushvalue(L, member);
    lua_pushvalue(L, 1);
    int params = 1;
    if (indexer) {
        lua_pushvalue(L, 2);
        params++;
    }
    // Going down from the error function puts it before the new value. obj.x = 5 calls the
    // accessor with (obj, function, 5), obj[2] = 5 calls the indexer with (obj, 2, function, 5),
    // and a read stops after the function.
    for (int i = err_pos; i >= 3; i--) {
        lua_pushvalue(L, i);
        params++;
    }
    // Stack height below the function being called. pcall removes the function and its arguments,
    // so whatever stands above this height afterwards is results. On a read of obj.x the height is
    // 8 with 2 parameters, giving 5; one result then makes 6 - 5 = 1.
    const int base = lua_gettop(L) - params - 1;
    if (lua_pcall(L, params, LUA_MULTRET, err_pos) != 0) {
        return 0;
    }
    return lua_gettop(L) - base;
}

// Lua calls this when either operand of .. is a handle, so the text may be on the left or the
// right. The handle is turned into text by its type's __tostring. When that is missing or fails,
// the result is the other operand alone.
int lua_concat_handler(lua_State *L)
{
    const int t1 = lua_type(L, 1);
    const bool text_first = t1 == LUA_TSTRING || t1 == LUA_TNUMBER;
    const int text_pos = text_first ? 1 : 2;
    const int obj_pos = text_first ? 2 : 1;

    lua_push_error_handler(L);
    const int err_pos = lua_gettop(L);
    bool got = false;
    if (lua_getmetatable(L, obj_pos)) {
        lua_pushliteral(L, "__tostring");
        lua_rawget(L, -2);
        if (lua_iscfunction(L, -1)) {
            lua_pushvalue(L, obj_pos);
            got = lua_pcall(L, 1, 1, err_pos) == 0 && lua_isstring(L, -1);
        }
    }
    if (got) {
        const int obj_text = lua_gettop(L);
        // Puts the two texts back in the order the script wrote them: "a" .. obj must not become
        // obj .. "a".
        lua_pushvalue(L, text_first ? text_pos : obj_text);
        lua_pushvalue(L, text_first ? obj_text : text_pos);
        lua_concat(L, 2);
    } else {
        lua_pushvalue(L, text_pos);
    }
    return 1;
}

// ---------------------------------------------------------------- the state

// Lua's libraries as scripts get them: no loading of files or programs
// outside the scripts folder, no writing files, no ending the process.
namespace {

// io.open in reading modes only.
int lua_sandbox_io_open(lua_State *L)
{
    const char *mode = luaL_optstring(L, 2, "r");
    // Exact matches, since a mode such as "r+" also begins with r but allows writing.
    if (strcmp(mode, "r") != 0 && strcmp(mode, "rb") != 0) {
        return luaL_error(L, "io.open: mode '%s' refused; scripts may only read files", mode);
    }
    // Upvalue 1 is the original function, placed there by lua_wrap_field. Moved below the
    // arguments it gets them unchanged, and all its results go back to the script, a nil and
    // message pair included.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// io.output without a file name: standard output or an open file stays.
int lua_sandbox_io_output(lua_State *L)
{
    if (lua_type(L, 1) == LUA_TSTRING) {
        return luaL_error(L, "io.output: opening a file for writing is refused");
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Precompiled chunks are refused: Lua 5.1 does not check their code, and a
// made-up one reads and writes memory at will.
bool lua_is_precompiled(const char *text, size_t len)
{
    // Lua 5.1 itself tells precompiled code from text by this first byte. Empty text has no byte
    // to test and counts as text.
    return len > 0 && text[0] == LUA_SIGNATURE[0];
}

// loadstring of text only.
int lua_sandbox_loadstring(lua_State *L)
{
    size_t len = 0;
    const char *text = luaL_checklstring(L, 1, &len);
    if (lua_is_precompiled(text, len)) {
        // A refusal is reported as nil and a message, the way loadstring reports a syntax error,
        // so scripts can handle both alike.
        lua_pushnil(L);
        lua_pushliteral(L, "loadstring: precompiled chunks are refused");
        return 2;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// load: the pieces the reader gives, joined, then as loadstring.
int lua_sandbox_load(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char *chunk_name = luaL_optstring(L, 2, "=(load)");
    luaL_Buffer buf;
    luaL_buffinit(L, &buf);
    // Asks for one result, so a reader that returns nothing gives nil and ends the loop. An empty
    // string adds nothing and reading goes on. The reader is fetched by its fixed slot 1 because
    // the buffer may keep pieces of its own on the stack.
    for (;;) {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        if (!lua_isstring(L, -1)) {
            return luaL_error(L, "reader function must return a string");
        }
        luaL_addvalue(&buf);
    }
    luaL_pushresult(&buf);
    // The test has to run on the joined text, since the first pieces may be empty. The string
    // stays on the stack while it is loaded, which keeps text valid.
    size_t len = 0;
    const char *text = lua_tolstring(L, -1, &len);
    if (lua_is_precompiled(text, len)) {
        lua_pushnil(L);
        lua_pushliteral(L, "load: precompiled chunks are refused");
        return 2;
    }
    if (luaL_loadbuffer(L, text, len, chunk_name) != 0) {
        // The message is on top after a failure; nil is moved below it to give the (nil, message)
        // pair.
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    return 1;
}

// Pushes the whole text of a file of the scripts folder as a Lua string: 0,
// or -1 when it is not found and 1 when it cannot be read (nothing pushed).
// Raises no Lua error, so its buffer is always freed (a Lua error jumps past
// C++ destructors).
int lua_push_script_file(lua_State *L, const char *file_name)
{
    cfile *cf = cf_open(file_name, "rb", CFILE_NORMAL, CF_TYPE_SCRIPTS);
    if (!cf) {
        return -1;
    }
    const int size = cf_length(cf);
    // At least one byte, so an empty file has a buffer too. It skips the read and ends as an empty
    // string with result 0.
    std::vector<char> text(size > 0 ? (size_t)size : 1);
    const int got = size > 0 ? cf_read(text.data(), 1, size, cf) : 0;
    // Closed before the checks, so a short read does not leave the file open.
    cf_close(cf);
    if (size < 0 || got != size) {
        return 1;
    }
    lua_pushlstring(L, text.data(), (size_t)size);
    return 0;
}

// require: a Lua file of the scripts folder, run once; later calls give the
// value it returned (true when it returned nothing).
int lua_sandbox_require(lua_State *L)
{
    const char *name = luaL_checkstring(L, 1);
    char file_name[CF_MAX_FILENAME_LENGTH];
    const size_t len = strlen(name);
    // "ui" becomes "ui.lua" while "ui.LUA" is kept. The bare name ".lua" has nothing before its
    // ending and gets another one.
    const bool has_ext = len > 4 && !strcasecmp(name + len - 4, ".lua");
    // Separators and colons are refused so that the name cannot lead to another folder. A snprintf
    // result as large as the buffer means the name was cut off, and a shortened name could match a
    // different file.
    if (strchr(name, '/') || strchr(name, '\\') || strchr(name, ':') ||
        snprintf(file_name, sizeof(file_name), has_ext ? "%s" : "%s.lua", name) >= (int)sizeof(file_name)) {
        return luaL_error(L, "require: '%s' is not a script name", name);
    }
    // With the arguments gone, the table of loaded scripts sits in slot 1, which the lookups below
    // use. Its keys are full file names, so "ui" and "ui.lua" share one entry.
    lua_settop(L, 0);
    lua_getfield(L, LUA_REGISTRYINDEX, "script_required");
    lua_getfield(L, 1, file_name);
    if (!lua_isnil(L, -1)) {
        return 1;
    }
    lua_pop(L, 1);

    const int status = lua_push_script_file(L, file_name);
    if (status != 0) {
        return luaL_error(L, status < 0 ? "require: script file '%s' not found" : "require: script file '%s' cannot be read",
                          file_name);
    }
    size_t size = 0;
    const char *text = lua_tolstring(L, -1, &size);
    if (lua_is_precompiled(text, size)) {
        return luaL_error(L, "require: '%s' is precompiled; only script text is loaded", file_name);
    }
    if (luaL_loadbuffer(L, text, size, file_name) != 0) {
        return lua_error(L);
    }
    // The chunk receives its file name as its argument.
    lua_pushstring(L, file_name);
    lua_call(L, 1, 1);
    // A nil entry would read as not loaded, and the next require would run the script again, so
    // true takes its place.
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushboolean(L, 1);
    }
    // lua_setfield pops the value it stores, so a copy is left to return.
    lua_pushvalue(L, -1);
    lua_setfield(L, 1, file_name);
    return 1;
}

// Lua 5.1 expects library openers to be called through Lua with the library name as argument, not
// directly from C.
void lua_open_library(lua_State *L, lua_CFunction opener, const char *name)
{
    lua_pushcfunction(L, opener);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

// Sets the listed fields to nil. The list must end with a null pointer.
void lua_remove_fields(lua_State *L, const char *table, const char *const *names)
{
    lua_getglobal(L, table);
    for (; *names; names++) {
        lua_pushnil(L);
        lua_setfield(L, -2, *names);
    }
    lua_pop(L, 1);
}

// Replaces table.name by fn with the original as upvalue 1.
void lua_wrap_field(lua_State *L, const char *table, const char *name, lua_CFunction fn)
{
    // The original is left on top by lua_getfield and becomes the closure's upvalue, so scripts
    // find fn under the name while fn can still call what it replaced.
    lua_getglobal(L, table);
    lua_getfield(L, -1, name);
    lua_pushcclosure(L, fn, 1);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

// Opens the libraries first, since the removals and wrappers below edit tables the openers create.
// The package and debug libraries are not opened; require is provided here instead. load is
// replaced without a wrapper because lua_sandbox_load joins the pieces itself.
void lua_open_sandboxed_libraries(lua_State *L)
{
    lua_open_library(L, luaopen_base, "");
    lua_open_library(L, luaopen_table, LUA_TABLIBNAME);
    lua_open_library(L, luaopen_io, LUA_IOLIBNAME);
    lua_open_library(L, luaopen_os, LUA_OSLIBNAME);
    lua_open_library(L, luaopen_string, LUA_STRLIBNAME);
    lua_open_library(L, luaopen_math, LUA_MATHLIBNAME);

    static const char *const base_removed[] = {"dofile", "loadfile", nullptr};
    lua_remove_fields(L, "_G", base_removed);
    static const char *const io_removed[] = {"popen", "tmpfile", nullptr};
    lua_remove_fields(L, LUA_IOLIBNAME, io_removed);
    static const char *const os_removed[] = {"execute", "exit", "remove", "rename", "tmpname", "setlocale", nullptr};
    lua_remove_fields(L, LUA_OSLIBNAME, os_removed);
    lua_wrap_field(L, "_G", "loadstring", lua_sandbox_loadstring);
    lua_register(L, "load", lua_sandbox_load);
    lua_wrap_field(L, LUA_IOLIBNAME, "open", lua_sandbox_io_open);
    lua_wrap_field(L, LUA_IOLIBNAME, "output", lua_sandbox_io_output);

    // lua_sandbox_require looks this table up on every call, so it has to exist before a script
    // runs.
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, "script_required");
    lua_register(L, "require", lua_sandbox_require);
}

// A closure of fn with one upvalue, the text name.
void lua_push_named_closure(lua_State *L, lua_engine_fn fn, const char *name)
{
    // The name goes into upvalue 1, where lua_running_function_name looks first.
    lua_pushstring(L, name);
    lua_pushcclosure(L, fn, 1);
}

}  // namespace

// Installs the handlers, variables and indexer of one record into the table at the given slot. The
// slot must be counted from the bottom, because values are pushed before it is used, and the stack
// is level again at the end.
void lua_create_metatables(lua_State *L, int table, const lua_lib_h &record,
                           const std::vector<lua_var_hh> &variables, lua_engine_fn indexer, const char *owner_name)
{
    if (!variables.empty() || !record.functions.empty()) {
        // Upvalue 1 tells lua_index_handler whether it was called to read or to write; the two
        // closures differ in that flag. Upvalue 2 is the name for messages.
        lua_pushboolean(L, 0);
        lua_pushliteral(L, "__index");
        lua_pushcclosure(L, lua_index_handler, 2);
        lua_setfield(L, table, "__index");
        lua_pushboolean(L, 1);
        lua_pushliteral(L, "__newindex");
        lua_pushcclosure(L, lua_index_handler, 2);
        lua_setfield(L, table, "__newindex");
    }
    for (const lua_var_hh &var : variables) {
        // The marker under the plain name tells lua_index_handler to call the accessor stored
        // under "var" plus the name.
        lua_pushnumber(L, LUA_VARIABLE_MARKER);
        lua_setfield(L, table, var.name);
        lua_pushliteral(L, "var");
        lua_pushstring(L, var.name);
        lua_concat(L, 2);
        const int key = lua_gettop(L);
        // This false is a placeholder that lua_index_handler overwrites with its own flag before
        // it calls the accessor. Without it there would be no upvalue 1 to set.
        lua_pushboolean(L, 0);
        lua_pushvalue(L, key);
        lua_pushcclosure(L, var.accessor, 2);
        lua_rawset(L, table);
    }
    if (indexer) {
        // Upvalue 2, the owner's name, names the indexer in messages.
        lua_pushboolean(L, 0);
        lua_pushstring(L, owner_name);
        lua_pushcclosure(L, indexer, 2);
        lua_setfield(L, table, "__indexer");
    }
}

// One type's functions into its metatable; index_set and methods_set carry
// across the parent's pass and the type's own.
static void lua_set_type_functions(lua_State *L, int mt, const lua_lib_h &type_record, const lua_lib_h &pass,
                                   bool *index_set, bool *methods_set)
{
    for (const lua_func_hh &func : pass.functions) {
        // A function declared without code is left out, so a script that uses it gets the ordinary
        // error for an unknown member.
        if (!func.function) {
            continue;
        }
        // Names with two leading underscores are Lua's operator hooks and need no lookup table.
        // Any other name is a method, found by pointing __index at the metatable itself.
        if (!strncmp(func.name, "__", 2)) {
            if (!strcasecmp(func.name, "__index")) {
                if (*methods_set) {
                    Error("Attempt to set both an indexing operator and methods for Lua class '%s'; get a coder",
                          type_record.name);
                }
                *index_set = true;
            }
        } else {
            // Tested in both branches because the two kinds may come in either order, or one from
            // the parent and one from the type.
            if (*index_set) {
                Error("Attempt to set both an indexing operator and methods for Lua class '%s'; get a coder",
                      type_record.name);
            }
            if (!*methods_set) {
                lua_pushvalue(L, mt);
                lua_setfield(L, mt, "__index");
                *methods_set = true;
            }
        }
        lua_push_named_closure(L, func.function, func.name);
        lua_setfield(L, mt, func.name);
    }
}

// Builds the state in order: the libraries, the error handler, the API's global tables, then one
// metatable per object type. The host receives it once everything is in place. When no state can
// be created the host is not touched and the result is 0.
int lua_init_state(script_host *host)
{
    lua_State *L = luaL_newstate();
    if (!L) {
        Warning("Could not initialize Lua");
        return 0;
    }
    lua_open_sandboxed_libraries(L);
    lua_pushcfunction(L, lua_error_handler);
    lua_setfield(L, LUA_REGISTRYINDEX, LUA_ERROR_HANDLER_KEY);

    for (const lua_lib_h &lib : Lua_library_list) {
        lua_getglobal(L, lib.name);
        // An API library that shares its name with an existing global adds to that table rather
        // than replacing it. For a new table the short name is a second global for the same table,
        // and lua_setglobal pops a copy each time, leaving one on the stack.
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setglobal(L, lib.name);
            if (lib.short_name) {
                lua_pushvalue(L, -1);
                lua_setglobal(L, lib.short_name);
            }
        }
        const int table = lua_gettop(L);
        for (const lua_func_hh &func : lib.functions) {
            if (func.function) {
                lua_push_named_closure(L, func.function, func.name);
                lua_setfield(L, table, func.name);
            }
        }
        lua_create_metatables(L, table, lib, lib.variables, lib.indexer, lib.name);
        lua_pop(L, 1);
    }

    for (const lua_lib_h &type : Lua_object_types) {
        // luaL_newmetatable returns 0 when the name is already taken, so two types of the same
        // name are reported here.
        if (!luaL_newmetatable(L, type.name)) {
            lua_error_exit(L, "Couldn't create metatable for object '%s'", type.name);
        }
        const int mt = lua_gettop(L);
        // Lua 5.1 keeps only name -> metatable; handles are named the other way.
        lua_pushvalue(L, mt);
        lua_pushstring(L, type.name);
        lua_rawset(L, LUA_REGISTRYINDEX);

        bool index_set = false;
        bool methods_set = false;
        // Parent members are copied into the type's own metatable, one level up and no further.
        // The type's own indexer and name are passed even here, so messages name the type and not
        // its parent.
        if (type.parent >= 0 && type.parent < (int)Lua_object_types.size()) {
            const lua_lib_h &parent = Lua_object_types[type.parent];
            lua_set_type_functions(L, mt, type, parent, &index_set, &methods_set);
            lua_create_metatables(L, mt, parent, parent.variables, type.indexer, type.name);
        }
        // Runs after the parent's pass, so a member with the same name replaces the inherited one.
        // lua_create_metatables follows and puts lua_index_handler in __index, over the plain
        // table link; the handler finds methods itself.
        lua_set_type_functions(L, mt, type, type, &index_set, &methods_set);
        lua_create_metatables(L, mt, type, type.variables, type.indexer, type.name);

        lua_pushliteral(L, "__concat");
        // The name just pushed becomes upvalue 1 of the handler, for messages, and is taken off
        // the stack with it.
        lua_pushcclosure(L, lua_concat_handler, 1);
        lua_setfield(L, mt, "__concat");
        lua_pop(L, 1);
    }

    script_attach_lua_state(host, L);
    return 1;
}
