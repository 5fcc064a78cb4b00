// The goal and event pass of one frame over a mission at its limits (150
// events, 30 goals, none of them settling) beside the same 180 formulas
// evaluated by bare evaluator calls, in the same run: the pass should cost
// little more than the evaluations it makes.

#include "cmdline/cmdline.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "mission/missiongoals.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "parse/parselo.h"
#include "parse/sexp.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const int FRAME_SECONDS = 50;  // mission time of every frame

// A condition that stays false at the frame's time without settling.
std::string condition(int i)
{
    char buf[512];
    snprintf(buf, sizeof(buf),
             "( and ( > ( mission-time ) %d ) ( not ( has-time-elapsed %d ) ) ( < ( + ( mission-time ) %d ) %d ) )",
             i % 40, 1000 + i, i, 10 + i % 7);
    return buf;
}

// Reads the events and goals with the mission file's own readers.
bool read_mission_logic()
{
    sexp_init();
    mission_goals_level_init();
    mission_log_init();
    static std::string text;
    text.clear();
    for (int i = 0; i < MAX_MISSION_EVENTS; i++) {
        text += "$Formula: " + condition(i) + "\n+Name: Event " + std::to_string(i) + "\n+Objective: Step " +
                std::to_string(i) + "\n\n";
    }
    text += "#Goals\n\n";
    for (int i = 0; i < MAX_GOALS; i++) {
        text += "$Type: Primary\n+Name: Goal " + std::to_string(i) + "\n$Message: Goal\n$Formula: " +
                condition(MAX_MISSION_EVENTS + i) + "\n\n";
    }
    text += "#Waypoints\n";
    Cmdline_noparseerrors = 0;
    read_file_text_from_string(text.c_str());
    reset_parse();
    while (required_string_either("#Goals", "$Formula:")) {
        mission_parse_events();
        Num_mission_events++;
    }
    required_string("#Goals");
    while (required_string_either("#Waypoints", "$Type:")) {
        mission_parse_goals();
    }
    return !parse_error_count && Num_mission_events == MAX_MISSION_EVENTS && Num_goals == MAX_GOALS;
}

void BM_GoalsAndEventsPassPerFrame(benchmark::State &state)
{
    if (!read_mission_logic()) {
        state.SkipWithError("the generated events and goals did not read cleanly");
        return;
    }
    game_mode = GM_NORMAL;
    Mission_info.game_type = 0;
    mission_time = i2f(FRAME_SECONDS);
    for (auto _ : state) {
        mission_goals_frame();
    }
    int pending = 0;
    for (int i = 0; i < Num_mission_events; i++) {
        pending += Mission_events[i].formula >= 0;
    }
    mission_time = 0;
    state.counters["pending events"] = pending;
    state.counters["formulas/s"] = benchmark::Counter((double)state.iterations() * (MAX_MISSION_EVENTS + MAX_GOALS),
                                                      benchmark::Counter::kIsRate);
    mission_goals_level_close();
}
BENCHMARK(BM_GoalsAndEventsPassPerFrame);

// Baseline: the same formulas, one bare evaluator call each.
void BM_BareEvaluatorCallsPerFrame(benchmark::State &state)
{
    if (!read_mission_logic()) {
        state.SkipWithError("the generated events and goals did not read cleanly");
        return;
    }
    std::vector<int> formulas;
    for (int i = 0; i < Num_mission_events; i++) {
        formulas.push_back(Mission_events[i].formula);
    }
    for (int i = 0; i < Num_goals; i++) {
        formulas.push_back(Mission_goals[i].formula);
    }
    mission_time = i2f(FRAME_SECONDS);
    for (auto _ : state) {
        int true_count = 0;
        for (int formula : formulas) {
            true_count += sexp_result_is_true(sexp_eval(formula));
        }
        benchmark::DoNotOptimize(true_count);
    }
    mission_time = 0;
    state.counters["formulas/s"] =
        benchmark::Counter((double)state.iterations() * formulas.size(), benchmark::Counter::kIsRate);
    mission_goals_level_close();
}
BENCHMARK(BM_BareEvaluatorCallsPerFrame);

}  // namespace
