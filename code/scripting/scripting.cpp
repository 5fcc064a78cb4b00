// The script host: the hooks of "scripting.tbl" compiled into the Lua
// registry, the runs at the game loop's places, mission text evaluated in an
// environment of its own, hook variables and the image cache.

#include "scripting/scripting.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "globalincs/lua_error.h"
#include "hud/hud.h"
#include "mission/missionparse.h"
#include "network/multi_xfer.h"
#include "parse/parselo.h"
#include "scripting/lua.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

script_host Script_host = {"CV2_Core Scripting", 0, nullptr, 0, {}};

script_hook Script_global_hooks[SCRIPT_NUM_GLOBAL_HOOKS] = {
    {0, -1, 0, -1}, {0, -1, 0, -1}, {0, -1, 0, -1}, {0, -1, 0, -1}, {0, -1, 0, -1},
};

namespace {

const script_hook EMPTY_SCRIPT_HOOK = {0, -1, 0, -1};

// Chunks of the host running now. A script error ends the program from
// inside one, and then the state is left as it is at exit.
int Script_chunks_running = 0;

int script_pcall(lua_State *L, int nargs, int nresults, int error_handler)
{
    Script_chunks_running++;
    const int status = lua_pcall(L, nargs, nresults, error_handler);
    Script_chunks_running--;
    return status;
}

// The host's end at exit (destroyed before Script_host, defined above it):
// the Lua state is closed and the host holds no name, flags or state; the
// cached images are forgotten, not released (the bitmap manager ends with
// the program).
struct script_host_end {
    ~script_host_end()
    {
        if (Script_host.lua_state && Script_chunks_running == 0) {
            lua_close(Script_host.lua_state);
        }
        Script_host.lua_state = nullptr;
        Script_host.lua_flag = 0;
        Script_host.name[0] = '\0';
        Script_host.images.clear();
    }
};
const script_host_end Script_host_end_at_exit;

// Hooks read in this run, for the names of hooks read without one.
int Script_parse_count = 0;

// The registry key of the mission text environment of a state.
const char MISSION_ENV_KEY[] = "script_mission_env";

// The chunks of every hook belong to the state they were compiled in.
void script_clear_hooks()
{
    for (script_hook &hook : Script_global_hooks) {
        hook = EMPTY_SCRIPT_HOOK;
    }
    for (script_hook &hook : GS_state_hooks) {
        hook = EMPTY_SCRIPT_HOOK;
    }
}

bool script_text_is_precompiled(const char *text, size_t len)
{
    return len > 0 && text[0] == LUA_SIGNATURE[0];
}

void script_push_error_handler(lua_State *L)
{
    lua_pushcfunction(L, lua_error_handler);
}

// Compiles text under chunk_name and keeps the function in the registry.
// Text that does not compile ends the program with the compiler's message,
// so a broken hook is reported where it is, not when it first runs.
int script_compile_hook(script_host *host, const char *text, size_t len, const char *chunk_name)
{
    lua_State *L = host->lua_state;
    if (script_text_is_precompiled(text, len)) {
        lua_error_exit(L, "%s: precompiled chunks are not loaded; only script text is", chunk_name);
    }
    if (luaL_loadbuffer(L, text, len, chunk_name) != 0) {
        lua_error_exit(L, nullptr);
    }
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// One item of a hook: a script file, inline code, a block of another
// language or a bare expression line.
void script_parse_lua_script(script_host *host, int *language, int *chunk, const char *chunk_name)
{
    *language = 0;
    *chunk = -1;
    ignore_white_space();
    if (check_for_string("[[")) {
        char *file_name = alloc_block("[[", "]]");
        *language = 1;
        cfile *cf = cf_open(file_name, "rb", CFILE_NORMAL, CF_TYPE_SCRIPTS);
        if (!cf) {
            Warning("Could not load lua script file '%s'", file_name);
        } else {
            const int size = cf_length(cf);
            std::vector<char> text(size > 0 ? (size_t)size + 1 : 1, '\0');
            const int got = size > 0 ? cf_read(text.data(), 1, size, cf) : 0;
            cf_close(cf);
            if (size < 0 || got != size) {
                Warning("Could not load lua script file '%s'", file_name);
            } else if (host->lua_state) {
                *chunk = script_compile_hook(host, text.data(), (size_t)size, chunk_name);
            }
        }
        mem_free(file_name);
        return;
    }
    if (check_for_string("[")) {
        char *code = alloc_block("[", "]");
        *language = 1;
        if (host->lua_state) {
            *chunk = script_compile_hook(host, code, strlen(code), chunk_name);
        }
        mem_free(code);
        return;
    }
    if (check_for_string("{")) {
        mem_free(alloc_block("{", "}"));
        *language = 2;
        return;
    }

    // A bare line is an expression whose value the chunk returns.
    const char *start = parse_ptr;
    const char *end = start;
    while (*end && *end != '\n' && *end != PARSE_EOF_CHAR) {
        end++;
    }
    parse_ptr = const_cast<char *>(end);
    while (end > start && (end[-1] == ' ' || end[-1] == '\t')) {
        end--;
    }
    const std::string expression = "return " + std::string(start, (size_t)(end - start));
    *language = 1;
    if (host->lua_state) {
        *chunk = script_compile_hook(host, expression.data(), expression.size(), chunk_name);
    }
}

// A hook at the parse position: its main item and an optional override.
script_hook script_parse(script_host *host, const char *name)
{
    script_hook hook = EMPTY_SCRIPT_HOOK;
    Script_parse_count++;
    char counted_name[40];
    if (!name) {
        snprintf(counted_name, sizeof(counted_name), "script_parse() count %d", Script_parse_count);
        name = counted_name;
    }
    script_parse_lua_script(host, &hook.hook_language, &hook.hook_chunk, name);
    if (optional_string("+Override:")) {
        const std::string override_name = std::string(name) + " override";
        script_parse_lua_script(host, &hook.override_language, &hook.override_chunk, override_name.c_str());
    }
    return hook;
}

// The worker of the run functions: 0 when the protected call failed, else 1
// (also when there was nothing to run).
int script_run_bytecode(script_host *host, int language, int chunk, char letter, void *destination)
{
    lua_State *L = host->lua_state;
    if (!L || chunk < 0 || language != 1) {
        return 1;
    }
    // No HUD drawing under a script camera or with the HUD hidden.
    if (chunk == Script_global_hooks[SCRIPT_HOOK_HUD].hook_chunk &&
        ((Viewer_mode & VM_FREECAMERA) || hud_is_hidden())) {
        return 1;
    }
    const int base = lua_gettop(L);
    script_push_error_handler(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
    if (script_pcall(L, 0, letter ? 1 : 0, base + 1) != 0) {
        lua_settop(L, base);
        return 0;
    }
    if (destination && letter) {
        const char format[2] = {letter, 0};
        Lua_get_args_base = base;
        switch (letter) {
        case 'b':
            lua_get_args(L, format, static_cast<bool *>(destination));
            break;
        case 'd':
            lua_get_args(L, format, static_cast<double *>(destination));
            break;
        case 'f':
            lua_get_args(L, format, static_cast<float *>(destination));
            break;
        case 'i':
            lua_get_args(L, format, static_cast<int *>(destination));
            break;
        case 'x':
            lua_get_args(L, format, static_cast<fix *>(destination));
            break;
        case 's':
            lua_get_args(L, format, static_cast<const char **>(destination));
            break;
        default:
            Lua_get_args_base = 0;
            Error("Bad character passed to script_run_hook; (%c)", letter);
        }
        Lua_get_args_base = 0;
    }
    lua_settop(L, base);
    return 1;
}

// Copies the fields of the table at the top of the stack into the table
// under it, leaving out the names listed.
void script_copy_fields(lua_State *L, const char *const *left_out)
{
    const int source = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, source)) {
        bool skip = false;
        if (lua_type(L, -2) == LUA_TSTRING) {
            for (const char *const *name = left_out; *name; name++) {
                if (!strcmp(lua_tostring(L, -2), *name)) {
                    skip = true;
                }
            }
        }
        if (skip) {
            lua_pop(L, 1);
            continue;
        }
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_settable(L, source - 1);
    }
    lua_pop(L, 1);
}

// The environment of mission text: the engine libraries and the base
// functions that cannot reach files, programs, the full globals or
// precompiled chunks (getmetatable would hand out the shared string table). The standard libraries are copies, so mission text
// cannot change them for the hooks. Built once per state and kept in its
// registry; pushed on the stack.
void script_push_mission_env(lua_State *L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, MISSION_ENV_KEY);
    if (lua_istable(L, -1)) {
        return;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    const int env = lua_gettop(L);

    static const char *const safe_base[] = {
        "assert", "error", "ipairs", "next", "pairs", "pcall", "print", "rawequal", "rawget", "rawset",
        "select", "setmetatable", "tonumber", "tostring", "type", "unpack", "xpcall", "_VERSION", nullptr,
    };
    for (const char *const *name = safe_base; *name; name++) {
        lua_getglobal(L, *name);
        lua_setfield(L, env, *name);
    }
    static const char *const copied_libraries[] = {"string", "table", "math", "coroutine", nullptr};
    static const char *const nothing_left_out[] = {nullptr};
    static const char *const string_left_out[] = {"dump", nullptr};
    for (const char *const *name = copied_libraries; *name; name++) {
        lua_getglobal(L, *name);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            continue;
        }
        lua_newtable(L);
        lua_insert(L, -2);
        script_copy_fields(L, strcmp(*name, "string") ? nothing_left_out : string_left_out);
        lua_setfield(L, env, *name);
    }
    for (const lua_lib_h &lib : Lua_library_list) {
        lua_getglobal(L, lib.name);
        lua_setfield(L, env, lib.name);
        if (lib.short_name) {
            lua_getglobal(L, lib.short_name);
            lua_setfield(L, env, lib.short_name);
        }
    }
    lua_pushvalue(L, env);
    lua_setfield(L, env, "_G");

    lua_pushvalue(L, env);
    lua_setfield(L, LUA_REGISTRYINDEX, MISSION_ENV_KEY);
}

// Whether the mission being played came from another machine.
bool script_mission_is_received()
{
    return Mission_filename[0] && multi_xfer_is_received_file(Mission_filename);
}

}  // namespace

void script_attach_lua_state(script_host *host, lua_State *state)
{
    if (host->lua_state) {
        lua_close(host->lua_state);
    }
    host->lua_state = state;
    host->lua_flag = state ? 1 : 0;
    if (host == &Script_host) {
        script_clear_hooks();
    }
}

int script_run_hook(script_host *host, script_hook *hook, char format, void *data)
{
    script_run_bytecode(host, hook->hook_language, hook->hook_chunk, format, data);
    return 1;
}

bool script_run_override(script_host *host, script_hook *hook)
{
    if (hook->hook_chunk < 0) {
        return false;
    }
    bool result = false;
    script_run_bytecode(host, hook->override_language, hook->override_chunk, 'b', &result);
    return result;
}

bool script_eval_string(script_host *host, const char *text, const char *format, void *out, const char *chunk_name)
{
    if (!text) {
        return false;
    }
    // Mission text from another machine may do anything to this one.
    if (script_mission_is_received()) {
        return false;
    }
    lua_State *L = host->lua_state;
    if (!L) {
        return false;
    }
    std::string chunk;
    const size_t len = strlen(text);
    if (text[0] == '{') {
        return false;
    } else if (text[0] == '[') {
        if (len < 2 || text[len - 1] != ']') {
            return false;
        }
        chunk.assign(text + 1, len - 2);
    } else if (out) {
        chunk = std::string("return ") + text;
    } else {
        chunk = text;
    }
    if (script_text_is_precompiled(chunk.data(), chunk.size())) {
        return false;
    }

    const int base = lua_gettop(L);
    script_push_error_handler(L);
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), chunk_name ? chunk_name : "") != 0) {
        lua_settop(L, base);
        return false;
    }
    if (host->restricted) {
        script_push_mission_env(L);
        lua_setfenv(L, -2);
    }
    if (script_pcall(L, 0, LUA_MULTRET, base + 1) != 0) {
        lua_settop(L, base);
        return false;
    }
    if (out && format && format[0]) {
        // The one value letter of the format reads into out.
        char letter = 0;
        for (const char *c = format; *c; c++) {
            if (*c != '|') {
                letter = *c;
                break;
            }
        }
        Lua_get_args_base = base;
        switch (letter) {
        case 'b':
            lua_get_args(L, format, static_cast<bool *>(out));
            break;
        case 'd':
            lua_get_args(L, format, static_cast<double *>(out));
            break;
        case 'f':
            lua_get_args(L, format, static_cast<float *>(out));
            break;
        case 'i':
            lua_get_args(L, format, static_cast<int *>(out));
            break;
        case 'x':
            lua_get_args(L, format, static_cast<fix *>(out));
            break;
        case 's':
            lua_get_args(L, format, static_cast<const char **>(out));
            break;
        default:
            Lua_get_args_base = 0;
            Error("Bad character passed to script_eval_string; (%c)", letter);
        }
        Lua_get_args_base = 0;
    }
    lua_settop(L, base);
    return true;
}

script_host *script_mission_host()
{
    static script_host mission_host = {"CV2_Core Scripting", 0, nullptr, 1, {}};
    // The one state of the game, reached with less reach.
    mission_host.lua_state = Script_host.lua_state;
    mission_host.lua_flag = Script_host.lua_flag;
    return &mission_host;
}

int script_load_image(script_host *host, const char *name)
{
    if (!name || !name[0]) {
        return -1;
    }
    for (const script_image_desc &image : host->images) {
        if (!strcasecmp(image.file_name.c_str(), name)) {
            return image.handle;
        }
    }
    const int handle = bm_load(name);
    if (handle < 0) {
        return handle;
    }
    host->images.push_back({name, handle});
    return handle;
}

void script_unload_images(script_host *host)
{
    for (const script_image_desc &image : host->images) {
        bm_unload(image.handle);
    }
    host->images.clear();
}

int script_parse_table(script_host *host)
{
    try {
        read_file_text("scripting.tbl", CF_TYPE_ANY);
        reset_parse();

        if (optional_string("#Global Hooks")) {
            static const struct {
                const char *key;
                const char *chunk_name;
                int hook;
            } global_keys[] = {
                {"$Global:", "Global", SCRIPT_HOOK_GLOBAL},
                {"$Splash:", "Splash", SCRIPT_HOOK_SPLASH},
                {"$GameInit:", "GameInit", SCRIPT_HOOK_GAMEINIT},
                {"$Simulation:", "Simulation", SCRIPT_HOOK_SIMULATION},
                {"$HUD:", "HUD", SCRIPT_HOOK_HUD},
            };
            for (const auto &key : global_keys) {
                if (optional_string(key.key)) {
                    Script_global_hooks[key.hook] = script_parse(host, key.chunk_name);
                }
            }
            required_string("#End");
        }

        if (optional_string("#State Hooks")) {
            while (optional_string("$State:")) {
                char name[NAME_LENGTH + 1];
                stuff_string(name, STUFF_NAME, sizeof(name));
                const int state = gameseq_state_index(name);
                if (optional_string("$Hook:")) {
                    const script_hook hook = script_parse(host, name);
                    if (state > 0) {
                        GS_state_hooks[state] = hook;
                    }
                }
            }
            required_string("#End");
        }
    } catch (const parse_abort_exception &) {
        return 0;
    }
    return 1;
}

void script_init()
{
    if (!lua_init_state(&Script_host)) {
        Warning("Lua could not start: no hooks of \"scripting.tbl\" are read and no script runs");
        return;
    }
    if (Cmdline_output_scripting) {
        script_output_to_html(&Script_host, "scripting.html");
    }
    script_parse_table(&Script_host);
}

void script_set_hook_var(script_host *host, const char *name, const lua_object_data &value)
{
    lua_State *L = host->lua_state;
    if (!L) {
        return;
    }
    lua_set_args(L, "o", value);
    lua_setglobal(L, name);
}

void script_set_hook_var(script_host *host, const char *name, char format, int value)
{
    lua_State *L = host->lua_state;
    if (!L) {
        return;
    }
    if (format != 'b' && format != 'i' && format != 'x') {
        Error("Bad character passed to script_set_hook_var; (%c)", format);
    }
    const char letter[2] = {format, 0};
    lua_set_args(L, letter, value);
    lua_setglobal(L, name);
}

void script_set_hook_var(script_host *host, const char *name, double value)
{
    lua_State *L = host->lua_state;
    if (!L) {
        return;
    }
    lua_set_args(L, "d", value);
    lua_setglobal(L, name);
}

void script_set_hook_var(script_host *host, const char *name, const char *text)
{
    lua_State *L = host->lua_state;
    if (!L) {
        return;
    }
    lua_set_args(L, "s", text);
    lua_setglobal(L, name);
}

int Lua_type_weapon = -1;
int Lua_type_ship = -1;
int Lua_type_object = -1;

void script_remove_hook_var(script_host *host, const char *name)
{
    lua_State *L = host->lua_state;
    if (!L) {
        return;
    }
    lua_pushnil(L);
    lua_setglobal(L, name);
}
