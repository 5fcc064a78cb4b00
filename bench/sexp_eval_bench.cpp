// Mission-language evaluation against Lua 5.1 on the same conditions, both in
// this process and run: the conditions of a busy mission (events and goals
// mixing logic, comparisons, arithmetic, variables and time) evaluated once
// per frame while none of them settles. The mission language should evaluate
// a frame at least as fast as Lua does; compare the two rates.

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "parse/parselo.h"
#include "parse/sexp.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cstdio>
#include <string>
#include <vector>

namespace {

const int NUM_CONDITIONS = 300;
const int FRAME_SECONDS = 50;  // mission time of every frame

// Thresholds chosen so that no condition settles: "has-time-elapsed" waits
// past the frame's time, comparisons stay plain values.
struct condition_numbers {
    int after;    // "mission-time" must exceed it
    int modulus;  // remainder test on the score
    int factor;   // product compared with the time
    int elapse;   // "has-time-elapsed" threshold (never reached)
};

condition_numbers numbers_of(int i)
{
    return {i % 80, 3 + i % 11, 1 + i % 9, 1000 + i};
}

std::string formula_text()
{
    std::string text;
    char buf[1024];
    for (int i = 0; i < NUM_CONDITIONS; i++) {
        const condition_numbers n = numbers_of(i);
        snprintf(buf, sizeof(buf),
                 "$Formula: ( and\n"
                 "   ( > ( mission-time ) %d )\n"
                 "   ( or ( = ( mod ( + @Score[0] %d ) %d ) 1 )\n"
                 "        ( < ( * %d @Kills[1] ) ( - ( mission-time ) 5 ) ) )\n"
                 "   ( not ( has-time-elapsed %d ) )\n"
                 ")\n",
                 n.after, i, n.modulus, n.factor, n.elapse);
        text += buf;
    }
    text += "#End\n";
    return text;
}

// The same conditions as Lua functions; the mission clock and the two
// variables are read through the same kind of calls the game would offer.
// Written plainly, Lua's "and" and "or" stop at the first deciding term;
// the every-term form evaluates each term as the mission language's "and"
// and "or" do, so both comparisons are on record.
std::string lua_text(bool every_term)
{
    std::string text = "conds = {}\n";
    char buf[1024];
    for (int i = 0; i < NUM_CONDITIONS; i++) {
        const condition_numbers n = numbers_of(i);
        if (every_term) {
            snprintf(buf, sizeof(buf),
                     "conds[%d] = function()\n"
                     "  local a = mission_time() > %d\n"
                     "  local b = math.mod(vars.Score + %d, %d) == 1\n"
                     "  local c = %d * vars.Kills < mission_time() - 5\n"
                     "  local d = not (mission_time() >= %d)\n"
                     "  return a and (b or c) and d\n"
                     "end\n",
                     i + 1, n.after, i, n.modulus, n.factor, n.elapse);
        } else {
            snprintf(buf, sizeof(buf),
                     "conds[%d] = function()\n"
                     "  return mission_time() > %d\n"
                     "    and (math.mod(vars.Score + %d, %d) == 1 or %d * vars.Kills < mission_time() - 5)\n"
                     "    and not (mission_time() >= %d)\n"
                     "end\n",
                     i + 1, n.after, i, n.modulus, n.factor, n.elapse);
        }
        text += buf;
    }
    text +=
        "function frame()\n"
        "  local t = 0\n"
        "  for i = 1, #conds do if conds[i]() then t = t + 1 end end\n"
        "  return t\n"
        "end\n";
    return text;
}

std::vector<int> read_formulas()
{
    sexp_init();
    Sexp_variables[0].type = SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER;
    snprintf(Sexp_variables[0].name, sizeof(Sexp_variables[0].name), "Score");
    snprintf(Sexp_variables[0].text, sizeof(Sexp_variables[0].text), "17");
    Sexp_variables[1].type = SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER;
    snprintf(Sexp_variables[1].name, sizeof(Sexp_variables[1].name), "Kills");
    snprintf(Sexp_variables[1].text, sizeof(Sexp_variables[1].text), "4");

    static std::string text;
    text = formula_text();
    Cmdline_noparseerrors = 0;
    read_file_text_from_string(text.c_str());
    reset_parse();
    std::vector<int> tops;
    while (optional_string("$Formula:")) {
        tops.push_back(sexp_parse_from_text());
    }
    return tops;
}

// One frame's pass over the conditions; kept out of line so that a profiler
// can count one call per frame.
__attribute__((noinline)) int evaluate_frame(const std::vector<int> &tops)
{
    int true_count = 0;
    for (int top : tops) {
        true_count += sexp_result_is_true(sexp_eval(top));
    }
    return true_count;
}

void BM_MissionLanguageConditionsPerFrame(benchmark::State &state)
{
    const std::vector<int> tops = read_formulas();
    if (parse_error_count || parse_warning_count || (int)tops.size() != NUM_CONDITIONS) {
        state.SkipWithError("the generated formulas did not read cleanly");
        return;
    }
    mission_time = i2f(FRAME_SECONDS);
    int last_true = 0;
    for (auto _ : state) {
        const int true_count = evaluate_frame(tops);
        last_true = true_count;
        benchmark::DoNotOptimize(true_count);
    }
    mission_time = 0;
    state.counters["true"] = last_true;
    state.counters["conditions/s"] =
        benchmark::Counter((double)state.iterations() * NUM_CONDITIONS, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MissionLanguageConditionsPerFrame);

int lua_mission_time(lua_State *L)
{
    lua_pushnumber(L, f2i(mission_time));
    return 1;
}

void BM_LuaConditionsPerFrame(benchmark::State &state)
{
    const bool every_term = state.range(0) != 0;
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "mission_time", lua_mission_time);
    lua_newtable(L);
    lua_pushnumber(L, 17);
    lua_setfield(L, -2, "Score");
    lua_pushnumber(L, 4);
    lua_setfield(L, -2, "Kills");
    lua_setglobal(L, "vars");
    const std::string text = lua_text(every_term);
    if (luaL_loadbuffer(L, text.data(), text.size(), "conditions") || lua_pcall(L, 0, 0, 0)) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    mission_time = i2f(FRAME_SECONDS);
    int last_true = 0;
    for (auto _ : state) {
        lua_getglobal(L, "frame");
        if (lua_pcall(L, 0, 1, 0)) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        last_true = (int)lua_tointeger(L, -1);
        lua_pop(L, 1);
    }
    mission_time = 0;
    lua_close(L);
    state.counters["true"] = last_true;
    state.counters["conditions/s"] =
        benchmark::Counter((double)state.iterations() * NUM_CONDITIONS, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LuaConditionsPerFrame)->ArgName("every_term")->Arg(0)->Arg(1);

}  // namespace
