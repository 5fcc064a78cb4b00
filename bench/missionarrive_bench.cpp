// The per-frame arrival and departure pass over a mission at its limits:
// every parse object but the player's waiting (100 in all) and 25 wings
// waiting for their cues, beside the same number of bare evaluations of
// those cues in the same run. The cues never come true, so each frame walks
// the whole waiting list: the ratio of the two figures is the pass's own
// cost over the formulas it has to evaluate anyway.

#include "mission/missionparse.h"
#include "sexp/sexp.h"
#include "ship/ship.h"
#include "support/mission_runner.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// A cue that stays false for the whole run without ever being known false.
const char CUE[] = "( and ( has-time-elapsed 100000 ) ( < %d 5 ) )";

std::string limits_mission()
{
    std::string text =
        "#Mission Info\n$Version: 0.10\n$Name: Limits\n$Author: Bench\n$Created: 12/17/26 at 10:00:00\n"
        "$Modified: 12/17/26 at 10:00:00\n$Notes:\nGenerated.\n$End Notes:\n\n#Briefing\n\n"
        "$start_briefing\n$num_stages: 0\n$end_briefing\n\n#Debriefing_info\n\n$Num stages: 0\n\n#Players\n\n"
        "$Starting Shipname: Alpha 1\n$Ship Choices: ( \"Kestrel\" 1 )\n\n#Objects\n\n";
    char buf[1024];
    char cue[128];
    for (int i = 0; i < MAX_PARSE_OBJECTS; i++) {
        snprintf(cue, sizeof(cue), CUE, i);
        const std::string name = i == 0 ? std::string("Alpha 1") : "Ship " + std::to_string(i);
        snprintf(buf, sizeof(buf),
                 "$Name: %s\n$Class: Kestrel\n$Team: %s\n$Location: %d.0, 0.0, %d.0\n"
                 "$Orientation: 1, 0, 0, 0, 1, 0, 0, 0, 1\n$AI Behavior: None\n$Cargo 1: Nothing\n"
                 "$Arrival Location: Hyperspace\n$Arrival Cue: %s\n"
                 "$Departure Location: Hyperspace\n$Departure Cue: ( false )\n$Determination: 10\n\n",
                 name.c_str(), (i % 2) ? "Hostile" : "Friendly", (i % 10) * 50, (i / 10) * 50,
                 i == 0 ? "( true )" : cue);
        text += buf;
    }
    // The wings take the last two ships each: the lone waiting ships come
    // first.
    text += "#Wings\n\n";
    for (int w = 0; w < MAX_WINGS; w++) {
        const int first = MAX_PARSE_OBJECTS - 2 * MAX_WINGS + 2 * w;
        snprintf(cue, sizeof(cue), CUE, w);
        snprintf(buf, sizeof(buf),
                 "$Name: Wing %d\n$Waves: 2\n$Wave Threshold: 0\n$Special Ship: 0\n$Arrival Location: Hyperspace\n"
                 "$Arrival Cue: %s\n$Departure Location: Hyperspace\n$Departure Cue: ( false )\n"
                 "$Ships: ( \"Ship %d\" \"Ship %d\" )\n\n",
                 w, cue, first, first + 1);
        text += buf;
    }
    text += "#Events\n\n#Goals\n\n#Waypoints\n\n#Messages\n\n#Reinforcements\n\n#Background bitmaps\n\n"
            "$Num stars: 100\n$Ambient light level: 0\n";
    return text;
}

// One runner for the whole run, the mission started once.
missionrunner::MissionRunner *limits_runner()
{
    static std::unique_ptr<missionrunner::MissionRunner> runner;
    static bool started = false;
    if (!runner) {
        runner = std::make_unique<missionrunner::MissionRunner>();
        runner->use_bundled_data();
        runner->mission("limits.cv2", limits_mission());
        started = runner->start("limits.cv2");
    }
    return started ? runner.get() : nullptr;
}

// The cues the pass evaluates each frame: the waiting lone ships' and the
// waiting wings'.
std::vector<int> waiting_cues()
{
    std::vector<int> cues;
    for (parse_object *p = Arrival_list.next; p && p != &Arrival_list; p = p->next) {
        if (p->wing < 0) {
            cues.push_back(p->arrival_cue);
        }
    }
    for (int w = 0; w < Num_wings; w++) {
        cues.push_back(Wings[w].arrival_cue);
    }
    return cues;
}

void BM_ArrivalCuesBare(benchmark::State &state)
{
    if (!limits_runner()) {
        state.SkipWithError("the mission at its limits did not start");
        return;
    }
    const std::vector<int> cues = waiting_cues();
    for (auto _ : state) {
        int sum = 0;
        for (int cue : cues) {
            sum += sexp_eval(cue);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["cues"] = (double)cues.size();
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)cues.size());
}
BENCHMARK(BM_ArrivalCuesBare);

void BM_ArrivalDeparturePass(benchmark::State &state)
{
    if (!limits_runner()) {
        state.SkipWithError("the mission at its limits did not start");
        return;
    }
    const std::vector<int> cues = waiting_cues();
    for (auto _ : state) {
        mission_eval_arrivals_departures();
    }
    if (Num_wings != MAX_WINGS || waiting_cues().size() != cues.size()) {
        state.SkipWithError("something arrived: the pass did not walk the whole list");
    }
    state.counters["cues"] = (double)cues.size();
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)cues.size());
}
BENCHMARK(BM_ArrivalDeparturePass);

}  // namespace
