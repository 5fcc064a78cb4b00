// Mission-language evaluation against Lua 5.1 on the same conditions, both in
// this process and run: the conditions of a busy mission (events and goals
// mixing logic, comparisons, arithmetic, variables and time) evaluated once
// per frame while none of them settles. Both sides read the same numbers, the
// same two variables and the same mission clock, and Lua uses its own "%".
// The mission language evaluates every term of "and" and "or"; Lua is timed
// both so and stopping at the first deciding term, as it does when written
// plainly. BM_MissionLanguageAgainstLua runs the three in turn in every
// iteration and reports how many times faster the mission language is than
// each Lua form (above 1: faster).

#include "cmdline/cmdline.h"
#include "globalincs/frameclock.h"
#include "parse/parselo.h"
#include "parse/sexp.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <chrono>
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
                     "  local b = (vars.Score + %d) %% %d == 1\n"
                     "  local c = %d * vars.Kills < mission_time() - 5\n"
                     "  local d = not (mission_time() >= %d)\n"
                     "  return a and (b or c) and d\n"
                     "end\n",
                     i + 1, n.after, i, n.modulus, n.factor, n.elapse);
        } else {
            snprintf(buf, sizeof(buf),
                     "conds[%d] = function()\n"
                     "  return mission_time() > %d\n"
                     "    and ((vars.Score + %d) %% %d == 1 or %d * vars.Kills < mission_time() - 5)\n"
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

// A Lua state holding the conditions and "frame", or null with the error in
// *error.
lua_State *lua_conditions(bool every_term, std::string *error)
{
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
        *error = lua_tostring(L, -1);
        lua_close(L);
        return nullptr;
    }
    return L;
}

// One frame's pass over the Lua conditions: how many held, or -1 with the
// error in *error.
int lua_frame(lua_State *L, std::string *error)
{
    lua_getglobal(L, "frame");
    if (lua_pcall(L, 0, 1, 0)) {
        *error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return -1;
    }
    const int true_count = (int)lua_tointeger(L, -1);
    lua_pop(L, 1);
    return true_count;
}

void BM_LuaConditionsPerFrame(benchmark::State &state)
{
    const bool every_term = state.range(0) != 0;
    std::string error;
    lua_State *L = lua_conditions(every_term, &error);
    if (!L) {
        state.SkipWithError(error.c_str());
        return;
    }
    mission_time = i2f(FRAME_SECONDS);
    int last_true = 0;
    for (auto _ : state) {
        last_true = lua_frame(L, &error);
        if (last_true < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    mission_time = 0;
    lua_close(L);
    state.counters["true"] = last_true;
    state.counters["conditions/s"] =
        benchmark::Counter((double)state.iterations() * NUM_CONDITIONS, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LuaConditionsPerFrame)->ArgName("every_term")->Arg(0)->Arg(1);

// Frames of each side per turn; the first of each turn warms the caches
// after the other sides and is not timed.
const int FRAMES_PER_TURN = 16;

// Times FRAMES_PER_TURN - 1 frames of one side after a warming one; false
// when a frame fails or the true count differs from *true_count (set by the
// first side to run).
template <class Frame>
bool time_turn(Frame frame, std::chrono::steady_clock::duration *spent, int *true_count)
{
    int count = frame();
    if (count < 0 || (*true_count >= 0 && count != *true_count)) {
        return false;
    }
    *true_count = count;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    for (int i = 1; i < FRAMES_PER_TURN; i++) {
        count = frame();
        if (count != *true_count) {
            return false;
        }
    }
    *spent += std::chrono::steady_clock::now() - start;
    return true;
}

// The three in turn, a few frames each, in every iteration: the ratios hold
// on a busy machine, where separate runs drift apart.
void BM_MissionLanguageAgainstLua(benchmark::State &state)
{
    const std::vector<int> tops = read_formulas();
    if (parse_error_count || parse_warning_count || (int)tops.size() != NUM_CONDITIONS) {
        state.SkipWithError("the generated formulas did not read cleanly");
        return;
    }
    std::string error;
    lua_State *every = lua_conditions(true, &error);
    lua_State *first = every ? lua_conditions(false, &error) : nullptr;
    if (!first) {
        if (every) {
            lua_close(every);
        }
        state.SkipWithError(error.c_str());
        return;
    }
    mission_time = i2f(FRAME_SECONDS);
    std::chrono::steady_clock::duration mission_language{0}, lua_every{0}, lua_first{0};
    for (auto _ : state) {
        // Fair means the same answers too: every side must agree.
        int true_count = -1;
        if (!time_turn([&] { return evaluate_frame(tops); }, &mission_language, &true_count)
            || !time_turn([&] { return lua_frame(every, &error); }, &lua_every, &true_count)
            || !time_turn([&] { return lua_frame(first, &error); }, &lua_first, &true_count)) {
            state.SkipWithError(error.empty() ? "the mission language and Lua disagree on the conditions" : error.c_str());
            break;
        }
    }
    mission_time = 0;
    lua_close(every);
    lua_close(first);
    const double frames = (double)state.iterations() * (FRAMES_PER_TURN - 1);
    const double ml_ns = std::chrono::duration<double, std::nano>(mission_language).count() / frames;
    const double every_ns = std::chrono::duration<double, std::nano>(lua_every).count() / frames;
    const double first_ns = std::chrono::duration<double, std::nano>(lua_first).count() / frames;
    state.counters["ml_ns/frame"] = ml_ns;
    state.counters["lua_every_term_ns/frame"] = every_ns;
    state.counters["lua_first_deciding_ns/frame"] = first_ns;
    state.counters["vs_lua_every_term"] = every_ns / ml_ns;
    state.counters["vs_lua_first_deciding"] = first_ns / ml_ns;
}
BENCHMARK(BM_MissionLanguageAgainstLua);

}  // namespace
