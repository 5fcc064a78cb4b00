// A hundred ships' positions read once a frame through ship handles kept in
// a script table, beside the same reads in C++ from the object table in the
// same run: the C++ loop is the baseline, the ratio is what a script pays
// per position (index handler, signature test, a new vector handle, three
// component reads).

#include "scripting/lua.h"
#include "scripting/lua_internal.h"
#include "scripting/scripting.h"

#include "object/object.h"
#include "support/test_world.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

const int SHIPS = 100;

// The bundled Kestrels in a grid, and a state whose global "ships" holds a
// handle of each; the frame's chunk is compiled once.
struct fleet {
    std::unique_ptr<testworld::TestWorld> world;
    std::vector<int> objnums;
    script_host host = script_host{"CV2_Core Scripting", 0, nullptr, 0, {}};
    lua_State *L = nullptr;
    int chunk = LUA_NOREF;
};

fleet &the_fleet()
{
    static fleet f;
    if (f.L) {
        return f;
    }
    f.world = std::make_unique<testworld::TestWorld>();
    f.world->use_bundled_data();
    f.world->start();
    f.world->level_start(3);
    for (int i = 0; i < SHIPS; i++) {
        f.objnums.push_back(f.world->create_ship("Kestrel", {(float)(i % 10) * 50.0f, (float)(i / 10) * 50.0f, 0.0f}));
    }
    lua_init_state(&f.host);
    f.L = f.host.lua_state;
    lua_newtable(f.L);
    for (int i = 0; i < SHIPS; i++) {
        lua_push_object_ref(f.L, f.objnums[(size_t)i] >= 0 ? &obj_array[f.objnums[(size_t)i]] : nullptr);
        lua_rawseti(f.L, -2, i + 1);
    }
    lua_setglobal(f.L, "ships");
    luaL_loadstring(f.L, "local s = 0 for i = 1, #ships do local p = ships[i].Position s = s + p.x + p.y + p.z end "
                         "return s");
    f.chunk = luaL_ref(f.L, LUA_REGISTRYINDEX);
    return f;
}

void BM_ship_positions_cpp(benchmark::State &state)
{
    fleet &f = the_fleet();
    for (auto _ : state) {
        double s = 0.0;
        for (int objnum : f.objnums) {
            const vec3d &p = obj_array[objnum].pos;
            s += (double)p.x + (double)p.y + (double)p.z;
        }
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * SHIPS);
}
BENCHMARK(BM_ship_positions_cpp);

void BM_ship_positions_through_handles(benchmark::State &state)
{
    fleet &f = the_fleet();
    for (auto _ : state) {
        lua_rawgeti(f.L, LUA_REGISTRYINDEX, f.chunk);
        lua_call(f.L, 0, 1);
        benchmark::DoNotOptimize(lua_tonumber(f.L, -1));
        lua_pop(f.L, 1);
    }
    state.SetItemsProcessed(state.iterations() * SHIPS);
}
BENCHMARK(BM_ship_positions_through_handles);

}  // namespace
