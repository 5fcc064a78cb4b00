// Member access on a vector handle from script text, beside a plain Lua table
// field read in the same state and run: the table read is the baseline, the
// ratio of the figures is what the binding costs (index handler, upvalue
// write, protected call, argument reading).

#include "scripting/lua.h"
#include "scripting/scripting.h"

#include <benchmark/benchmark.h>

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

const int LOOPS = 1000;

// A state with v = a vector and t = a table of the same components, and the
// chunk compiled once: a loop of LOOPS accesses.
class BenchState {
public:
    explicit BenchState(const char *body)
    {
        host_ = script_host{"CV2_Core Scripting", 0, nullptr, 0, {}};
        lua_init_state(&host_);
        L = host_.lua_state;
        luaL_dostring(L, "v = ma.newVector(1, 2, 3) t = {x = 1, y = 2, z = 3}");
        const std::string chunk = "local v, t, s = v, t, 0 for i = 1, " + std::to_string(LOOPS) + " do " + body +
                                  " end return s";
        luaL_loadstring(L, chunk.c_str());
        ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~BenchState() { script_attach_lua_state(&host_, nullptr); }

    double run()
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
        lua_call(L, 0, 1);
        const double s = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return s;
    }

private:
    script_host host_;
    lua_State *L = nullptr;
    int ref_ = LUA_NOREF;
};

void run_bench(benchmark::State &state, const char *body)
{
    BenchState s(body);
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.run());
    }
    state.SetItemsProcessed(state.iterations() * LOOPS);
}

void BM_lua_table_field_read(benchmark::State &state)
{
    run_bench(state, "s = s + t.x");
}
BENCHMARK(BM_lua_table_field_read);

void BM_lua_vector_member_read(benchmark::State &state)
{
    run_bench(state, "s = s + v.x");
}
BENCHMARK(BM_lua_vector_member_read);

void BM_lua_vector_method_call(benchmark::State &state)
{
    run_bench(state, "s = s + v:getMagnitude()");
}
BENCHMARK(BM_lua_vector_method_call);

}  // namespace
