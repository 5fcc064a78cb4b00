// "scripting.tbl": both sections, every item form (script files, inline
// code with nested brackets, blocks of another language, bare lines),
// overrides and state names, compiled into a real Lua state; then every
// hook read is run once, with its override.
//
// Input: the table text, then any number of script files, each a name and
// its text, all separated by zero bytes: TABLE \0 NAME \0 TEXT \0 NAME ...
// Names of letters, digits, '_', '-' and '.' (at most 31) are written to
// the scripts folder; others are dropped.
//
// What must hold: no read or write outside the buffers (the sanitizers
// watch them); every hook holds a known language and a chunk that is -1 or
// a function of the registry; the Lua stack is where it was after each
// run. A script error and a hook that does not compile end the program by
// design (the fatal path); so do the parser's abort and a script that runs
// too long or asks for too much memory.
#include "fuzz_util.h"

#include "gamesequence/gamesequence.h"
#include "scripting/lua.h"
#include "scripting/scripting.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// What a state may hold, so that a script asking for more fails in Lua.
// Counted from the switch to this allocator (blocks made before it may be
// freed through it, so the count may go below zero).
const long long MEMORY_LIMIT = 32ll << 20;
long long Memory_used = 0;

void *limited_alloc(void *, void *block, size_t old_size, size_t new_size)
{
    if (new_size == 0) {
        free(block);
        Memory_used -= (long long)old_size;
        return nullptr;
    }
    if (new_size > old_size && Memory_used + (long long)(new_size - old_size) > MEMORY_LIMIT) {
        return nullptr;
    }
    void *grown = realloc(block, new_size);
    if (grown) {
        Memory_used += (long long)new_size - (long long)old_size;
    }
    return grown;
}

// A script that runs on past this many instructions is stopped by an error.
void instruction_limit(lua_State *L, lua_Debug *)
{
    luaL_error(L, "instruction limit");
}

std::vector<std::string> Written_scripts;

bool script_name_ok(const std::string &name)
{
    if (name.empty() || name.size() > 31 || name == "." || name == "..") {
        return false;
    }
    for (char c : name) {
        if (!isalnum((unsigned char)c) && c != '_' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

bool hook_ok(lua_State *L, const script_hook &hook)
{
    for (int pass = 0; pass < 2; pass++) {
        const int language = pass ? hook.override_language : hook.hook_language;
        const int chunk = pass ? hook.override_chunk : hook.hook_chunk;
        if (language < 0 || language > 2 || chunk < -1) {
            return false;
        }
        if (chunk >= 0) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
            const bool function = lua_isfunction(L, -1);
            lua_pop(L, 1);
            if (!function || language != 1) {
                return false;
            }
        }
    }
    return true;
}

void run_hook(script_hook &hook)
{
    lua_State *L = Script_host.lua_state;
    const int top = lua_gettop(L);
    fuzz_check(hook_ok(L, hook), "a hook holds an unknown language or chunk");
    script_run_hook(&Script_host, &hook);
    fuzz_check(lua_gettop(L) == top, "a hook run left the stack changed");
    script_run_override(&Script_host, &hook);
    fuzz_check(lua_gettop(L) == top, "an override left the stack changed");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
    std::vector<std::string> parts;
    std::string rest = in.rest();
    size_t start = 0;
    for (;;) {
        const size_t zero = rest.find('\0', start);
        parts.push_back(rest.substr(start, zero == std::string::npos ? std::string::npos : zero - start));
        if (zero == std::string::npos) {
            break;
        }
        start = zero + 1;
    }

    const std::string scripts = fuzz_user_dir() + "/data/scripts/";
    for (const std::string &name : Written_scripts) {
        fuzz_remove_file(scripts + name);
    }
    Written_scripts.clear();
    fuzz_write_file(fuzz_user_dir() + "/data/tables/scripting.tbl", parts[0].data(), parts[0].size());
    for (size_t i = 1; i + 1 < parts.size(); i += 2) {
        if (script_name_ok(parts[i])) {
            fuzz_write_file(scripts + parts[i], parts[i + 1].data(), parts[i + 1].size());
            Written_scripts.push_back(parts[i]);
        }
    }
    fuzz_rebuild_index();

    // A fresh state for each input (one left by a fatal error included).
    script_attach_lua_state(&Script_host, nullptr);
    Memory_used = 0;
    if (!lua_init_state(&Script_host)) {
        return 0;
    }
    lua_State *L = Script_host.lua_state;
    lua_setallocf(L, limited_alloc, nullptr);
    lua_sethook(L, instruction_limit, LUA_MASKCOUNT, 200000);

    try {
        script_parse_table(&Script_host);
        for (script_hook &hook : Script_global_hooks) {
            run_hook(hook);
        }
        for (int state = 0; state < GS_NUM_STATES; state++) {
            run_hook(GS_state_hooks[state]);
        }
    } catch (const fuzz_fatal &) {
        fuzz_close_open_files();
    }
    script_unload_images(&Script_host);
    script_attach_lua_state(&Script_host, nullptr);
    return 0;
}
