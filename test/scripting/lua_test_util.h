// A Lua state built by the binding for the scripting tests, and ways to run
// script text in it: in this process (errors come back as text) or in a
// child process through the binding's own error function, which ends the
// program as every script error does in the game.
#ifndef TEST_PARSE_LUA_TEST_UTIL_H
#define TEST_PARSE_LUA_TEST_UTIL_H

#include "scripting/lua.h"
#include "scripting/scripting.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace luatest {

// Each value as tostring gives it, joined by ","; "" for no values.
inline std::string results_text(lua_State *L, int first)
{
    std::string out;
    const int top = lua_gettop(L);
    for (int i = first; i <= top; i++) {
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        const char *text = lua_tostring(L, -1);
        out += (i > first ? "," : "") + std::string(text ? text : "?");
        lua_pop(L, 1);
    }
    return out;
}

inline int message_handler(lua_State *L)
{
    const char *text = lua_tostring(L, -1);
    lua_pushfstring(L, "script failed: %s", text ? text : "(not a text)");
    return 1;
}

// A state of the scripting API on a host of its own.
class State {
public:
    State()
    {
        host_ = script_host{"CV2_Core Scripting", 0, nullptr, 0, {}};
        EXPECT_EQ(lua_init_state(&host_), 1);
        L = host_.lua_state;
    }
    ~State() { script_attach_lua_state(&host_, nullptr); }
    State(const State &) = delete;
    State &operator=(const State &) = delete;

    // Runs chunk; its results as results_text gives them, or the error.
    std::string run(const std::string &chunk)
    {
        const int base = lua_gettop(L);
        lua_pushcfunction(L, message_handler);
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "test") != 0) {
            std::string err = lua_tostring(L, -1);
            lua_settop(L, base);
            return "compile failed: " + err;
        }
        std::string out;
        if (lua_pcall(L, 0, LUA_MULTRET, base + 1) != 0) {
            out = lua_tostring(L, -1);
        } else {
            out = results_text(L, base + 2);
        }
        lua_settop(L, base);
        return out;
    }
    // run("return " + expression)
    std::string eval(const std::string &expression) { return run("return " + expression); }

    void set_function(const char *name, lua_CFunction fn) { lua_register(L, name, fn); }

    script_host *host() { return &host_; }
    lua_State *L;

private:
    script_host host_;
};

// Runs chunk in a child process in a fresh state, as the game runs a hook:
// a protected call with the binding's error function. setup runs on the
// state first.
inline testutil::ChildResult run_fatal(const std::string &chunk,
                                       const std::function<void(State &)> &setup = nullptr)
{
    return testutil::run_in_child([&] {
        State state;
        if (setup) {
            setup(state);
        }
        lua_State *L = state.L;
        lua_pushcfunction(L, lua_error_handler);
        luaL_loadbuffer(L, chunk.data(), chunk.size(), "test");
        lua_pcall(L, 0, 0, 1);
        printf("survived\n");
    });
}

// "LUA ERROR: \"text\"\n", what a script error leaves on standard error.
inline std::string lua_error_text(const std::string &text)
{
    return "LUA ERROR: \"" + text + "\"\n";
}

}  // namespace luatest

#endif
