// The whole simulation step of a battle at the engine's limits: two teams
// of fighters around their capital ships, 400 ships with weapons in
// flight, in the headless test world with the bundled data. The same world
// is stepped with the AI switched off in the same run (every ship's AI
// record detached), so the AI's cost is the difference; each run reports
// the time of the collision pass and of the AWACS refresh in milliseconds
// per frame (the collision pass runs right after the move pass, which runs
// with collisions off).
// A third pair has bombers on the capital ships while the fighters
// dogfight; a fourth fights that battle to its end, until one team has no
// fighter or bomber left, and steps the same world without AI as many
// frames. The aim: the whole step within about 2 ms on one core (four
// times faster than the 120 frames-per-second cap).

#include "ai/ai.h"
#include "ai/awacs.h"
#include "globalincs/frameclock.h"
#include "io/timer.h"
#include "object/object.h"
#include "object/objcollide.h"
#include "ship/ship.h"
#include "bmpman/bm_test_util.h"
#include "support/test_world.h"
#include "weapon/weapon.h"

#include <benchmark/benchmark.h>

// Under callgrind (--instr-atstart=no) only the timed frames are counted, so
// instruction counts compare before and after a change whatever the load.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench_clock = std::chrono::steady_clock;

const float FRAME = 1.0f / 60.0f;
const int CAPITALS_PER_TEAM = 2;
const int WEAPONS_IN_FLIGHT = 300;

// Time spent in each pass during the timed frames.
struct pass_times {
    double collisions = 0.0;
    double awacs = 0.0;
};
pass_times Times;

double since(bench_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(bench_clock::now() - start).count();
}

// The move pass with the collision pass timed on its own after it.
void timed_move_all(float frametime)
{
    Collisions_enabled = 0;
    obj_move_all(frametime);
    Collisions_enabled = 1;
    const auto s = bench_clock::now();
    obj_check_all_collisions();
    Times.collisions += since(s);
}

struct battle {
    std::unique_ptr<testworld::TestWorld> world;
    std::vector<int> ships;
    std::vector<int> ai_index;
    // The next ship to fire a topped-up laser: each battle starts from its
    // first ship, so that it runs the same whichever benchmarks ran before.
    int next_shooter = 0;
};

// ships in all (400 at the limits): per team two capital ships 3000 apart
// and fighters in a loose cloud around them, the teams 4000 apart and facing
// each other.
battle build_battle_of(int ships)
{
    battle b;
    b.world = std::make_unique<testworld::TestWorld>();
    b.world->use_bundled_data();
    b.world->start();
    b.world->level_start(5);
    awacs_level_init();
    const char *fighter[2] = {"Kestrel", "Heron"};
    matrix facing[2];
    matrix_set_identity(&facing[0]);
    matrix_set_identity(&facing[1]);
    facing[1].fvec.z = -1.0f;
    facing[1].rvec.x = -1.0f;
    const int per_team = ships / 2;
    for (int team = 0; team < 2; team++) {
        const float z0 = team == 0 ? 0.0f : 4000.0f;
        for (int c = 0; c < CAPITALS_PER_TEAM; c++) {
            const vec3d pos = {3000.0f * (float)c - 1500.0f, 0.0f, z0 + (team == 0 ? -800.0f : 800.0f)};
            b.ships.push_back(b.world->create_ship("Bastion", pos, &facing[team], team));
        }
        for (int i = 0; i < per_team - CAPITALS_PER_TEAM; i++) {
            const vec3d pos = {(float)(i % 14) * 220.0f - 1500.0f, (float)((i / 14) % 7) * 220.0f - 700.0f,
                               z0 + (float)(i / 98) * 150.0f * (team == 0 ? 1.0f : -1.0f)};
            b.ships.push_back(b.world->create_ship(fighter[team], pos, &facing[team], team));
        }
    }
    for (int objnum : b.ships) {
        const ship *s = b.world->ship_of(objnum);
        b.ai_index.push_back(s ? s->ai_index : -1);
    }
    return b;
}

battle build_battle()
{
    return build_battle_of(MAX_SHIPS);
}

// 400 fighters in 200 dogfights: each pair 400 apart head-on and attacking
// each other, the pairs on a grid 1500 apart so that they stay apart.
battle build_dogfights()
{
    battle b;
    b.world = std::make_unique<testworld::TestWorld>();
    b.world->use_bundled_data();
    b.world->start();
    b.world->level_start(5);
    awacs_level_init();
    matrix facing[2];
    matrix_set_identity(&facing[0]);
    matrix_set_identity(&facing[1]);
    facing[1].fvec.z = -1.0f;
    facing[1].rvec.x = -1.0f;
    for (int pair = 0; pair < MAX_SHIPS / 2; pair++) {
        const float x = (float)(pair % 15) * 1500.0f;
        const float y = (float)(pair / 15) * 1500.0f;
        const int a = b.world->create_ship("Kestrel", {x, y, 0.0f}, &facing[0], 0);
        const int c = b.world->create_ship("Heron", {x, y, 400.0f}, &facing[1], 1);
        if (a >= 0 && c >= 0) {
            ai_start_attack(&obj_array[a], &obj_array[c], 0, 0);
            ai_start_attack(&obj_array[c], &obj_array[a], 0, 0);
        }
        b.ships.push_back(a);
        b.ships.push_back(c);
    }
    for (int objnum : b.ships) {
        const ship *s = b.world->ship_of(objnum);
        b.ai_index.push_back(s ? s->ai_index : -1);
    }
    return b;
}

// Two teams at the limits of the tables, each with its capital ships,
// bombers ordered against the other team's capital ships (the big-ship
// chase, strafing runs, detours) and fighters ordered against the other
// team's fighters. With solid hulls the hull textures get stand-ins (the
// headless world reads no images, and a face without its texture lets
// shots through).
battle build_big_ship_battle(bool solid_hulls)
{
    battle b;
    b.world = std::make_unique<testworld::TestWorld>();
    b.world->use_bundled_data();
    if (solid_hulls) {
        for (const char *name : {"hull_capital", "hull_dark", "hull_holmar", "hull_kethra", "hull_bomber"}) {
            b.world->tree().write(std::string("data/maps/") + name + ".tga", bmtest::header_text(16, 16, 16));
        }
    }
    b.world->start();
    b.world->level_start(5);
    awacs_level_init();
    const char *fighter[2] = {"Kestrel", "Heron"};
    matrix facing[2];
    matrix_set_identity(&facing[0]);
    matrix_set_identity(&facing[1]);
    facing[1].fvec.z = -1.0f;
    facing[1].rvec.x = -1.0f;
    const int per_team = MAX_SHIPS / 2;
    std::vector<int> capitals[2], fighters[2], bombers[2];
    for (int team = 0; team < 2; team++) {
        const float z0 = team == 0 ? 0.0f : 4000.0f;
        for (int c = 0; c < CAPITALS_PER_TEAM; c++) {
            const vec3d pos = {3000.0f * (float)c - 1500.0f, 0.0f, z0 + (team == 0 ? -800.0f : 800.0f)};
            capitals[team].push_back(b.world->create_ship("Bastion", pos, &facing[team], team));
        }
        for (int i = 0; i < per_team - CAPITALS_PER_TEAM; i++) {
            const vec3d pos = {(float)(i % 14) * 220.0f - 1500.0f, (float)((i / 14) % 7) * 220.0f - 700.0f,
                               z0 + (float)(i / 98) * 150.0f * (team == 0 ? 1.0f : -1.0f)};
            const bool bomber = i % 3 == 0;
            const int objnum = b.world->create_ship(bomber ? "Mallard" : fighter[team], pos, &facing[team], team);
            (bomber ? bombers : fighters)[team].push_back(objnum);
        }
    }
    for (int team = 0; team < 2; team++) {
        const int other = 1 - team;
        for (size_t i = 0; i < bombers[team].size(); i++) {
            const int target = capitals[other][i % capitals[other].size()];
            if (bombers[team][i] >= 0 && target >= 0) {
                ai_start_attack(&obj_array[bombers[team][i]], &obj_array[target], 0, 0);
            }
        }
        for (size_t i = 0; i < fighters[team].size() && !fighters[other].empty(); i++) {
            const int target = fighters[other][i % fighters[other].size()];
            if (fighters[team][i] >= 0 && target >= 0) {
                ai_start_attack(&obj_array[fighters[team][i]], &obj_array[target], 0, 0);
            }
        }
        for (int group : {0, 1, 2}) {
            const std::vector<int> &list = group == 0 ? capitals[team] : group == 1 ? fighters[team] : bombers[team];
            b.ships.insert(b.ships.end(), list.begin(), list.end());
        }
    }
    for (int objnum : b.ships) {
        const ship *s = b.world->ship_of(objnum);
        b.ai_index.push_back(s ? s->ai_index : -1);
    }
    return b;
}

// Keeps the weapons in flight topped up: lasers from fighters toward the
// other team.
void top_up_weapons(battle &b, int in_flight = WEAPONS_IN_FLIGHT)
{
    const int laser = weapon_class_lookup_by_name("Red Laser");
    if (laser < 0) {
        return;
    }
    for (int tries = 0; Num_weapons < in_flight && tries < in_flight; tries++) {
        const int objnum = b.ships[(size_t)(b.next_shooter++ % (int)b.ships.size())];
        const object *o = &obj_array[objnum];
        if (o->type != OBJ_SHIP) {
            continue;
        }
        vec3d pos = o->pos;
        vec3d_add_scaled(&pos, &o->orient.fvec, 20.0f);
        weapon_create(&pos, &o->orient, laser, objnum);
    }
    // Left on the created list: the step merges them (pairing them with
    // the ships in reach) as it merges what the ships fired, so that the
    // timed frame pays for its new weapons' pairs as the game's does.
}

// How a battle is run: settle_s of mission time before the timed frames
// (the approach, or the approach and the first passes for the engaged
// phase), the weapons kept in flight.
struct battle_run {
    float settle_s = 0.5f;
    int in_flight = WEAPONS_IN_FLIGHT;
};

// The mean step (ms) of the last run with the AI off, by benchmark family:
// the baseline that the AI-on run beside it reports its ratio to.
double Last_ai_off_ms = 0.0;

void run_battle(benchmark::State &state, bool ai_on, battle (*build)() = build_battle, battle_run run = {})
{
    battle b = build();
    if (!ai_on) {
        for (int objnum : b.ships) {
            ship *s = b.world->ship_of(objnum);
            if (s) {
                s->ai_index = -1;
            }
        }
    }
    // Settle: the first searches and the first AWACS table.
    const int settle_frames = (int)(run.settle_s / FRAME);
    for (int i = 0; i < settle_frames; i++) {
        top_up_weapons(b, run.in_flight);
        timestamp_advance(FRAME);
        mission_time += fl2f(FRAME);
        awacs_process();
        obj_move_all(FRAME);
    }
    Times = pass_times();
    const auto run_start = bench_clock::now();
    double paused = 0.0;
    double pairs = 0.0;
    double objects = 0.0;
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state) {
        state.PauseTiming();
        const auto top_up_start = bench_clock::now();
        top_up_weapons(b, run.in_flight);
        paused += since(top_up_start);
        state.ResumeTiming();
        flFrametime = FRAME;
        timestamp_advance(FRAME);
        mission_time += fl2f(FRAME);
        const auto s = bench_clock::now();
        awacs_process();
        Times.awacs += since(s);
        timed_move_all(FRAME);
        pairs += (double)Pairs_in_use;
        objects += (double)obj_count;
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    const double frames = (double)state.iterations();
    const double step_ms = (since(run_start) - paused) / frames;
    state.counters["step_ms"] = step_ms;
    if (!ai_on) {
        Last_ai_off_ms = step_ms;
    } else if (Last_ai_off_ms > 0.0) {
        state.counters["x_ai_off"] = step_ms / Last_ai_off_ms;
        Last_ai_off_ms = 0.0;
    }
    state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["collide_ms"] = Times.collisions / frames;
    state.counters["awacs_ms"] = Times.awacs / frames;
    state.counters["live_ships"] = (double)ship_obj_count();
    state.counters["pairs"] = pairs / frames;
    state.counters["objects"] = objects / frames;
    for (size_t i = 0; i < b.ships.size(); i++) {
        ship *s = b.world->ship_of(b.ships[i]);
        if (s) {
            s->ai_index = b.ai_index[i];
        }
    }
}

// Baseline: the same battle with every ship's AI switched off.
void BM_BattleStepAiOff(benchmark::State &state)
{
    run_battle(state, false);
}
BENCHMARK(BM_BattleStepAiOff)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BattleStepAiOn(benchmark::State &state)
{
    run_battle(state, true);
}
BENCHMARK(BM_BattleStepAiOn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Pairs in dogfights: the chase, its manoeuvres and firing decisions of
// every ship each frame, against the same world without AI.
void BM_DogfightPairsAiOff(benchmark::State &state)
{
    run_battle(state, false, build_dogfights);
}
BENCHMARK(BM_DogfightPairsAiOff)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DogfightPairsAiOn(benchmark::State &state)
{
    run_battle(state, true, build_dogfights);
}
BENCHMARK(BM_DogfightPairsAiOn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Capital ships under attack by bombers while the fighters dogfight,
// against the same world without AI.
battle build_big_ship_battle_timed()
{
    return build_big_ship_battle(false);
}

void BM_BigShipBattleAiOff(benchmark::State &state)
{
    run_battle(state, false, build_big_ship_battle_timed);
}
BENCHMARK(BM_BigShipBattleAiOff)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BigShipBattleAiOn(benchmark::State &state)
{
    run_battle(state, true, build_big_ship_battle_timed);
}
BENCHMARK(BM_BigShipBattleAiOn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The big-ship battle at the limits fought to its end, once: frames until
// one team has no fighter or bomber left (at most 20 minutes of mission
// time). No weapons are topped up: what flies is what the ships fire.
const int END_FRAME_CAP = (int)(20.0f * 60.0f / FRAME);
int End_frames = 0;

// The team with no fighter or bomber left, -1 while both have some.
int beaten_team(const battle &b)
{
    int small[2] = {0, 0};
    for (int objnum : b.ships) {
        const ship *s = b.world->ship_of(objnum);
        if (s && !(s->flags & SHIP_DYING) && (ship_get_class_flags(s) & (SCF_FIGHTER | SCF_BOMBER)) &&
            s->team >= 0 && s->team < 2) {
            small[s->team]++;
        }
    }
    return small[0] == 0 ? 0 : (small[1] == 0 ? 1 : -1);
}

void step_battle()
{
    flFrametime = FRAME;
    timestamp_advance(FRAME);
    mission_time += fl2f(FRAME);
    awacs_process();
    obj_move_all(FRAME);
}

void BM_BigShipBattleToTheEndAiOn(benchmark::State &state)
{
    int frames = 0;
    int loser = -1;
    for (auto _ : state) {
        state.PauseTiming();
        battle b = build_big_ship_battle(true);
        state.ResumeTiming();
        for (frames = 0; frames < END_FRAME_CAP && (loser = beaten_team(b)) < 0; frames++) {
            step_battle();
        }
        state.PauseTiming();
        state.counters["live_ships"] = (double)ship_obj_count();
        b = battle();
        state.ResumeTiming();
    }
    End_frames = frames;
    state.counters["frames"] = (double)frames;
    state.counters["mission_s"] = (double)frames * FRAME;
    state.counters["frames_per_s"] = benchmark::Counter((double)frames, benchmark::Counter::kIsRate);
    state.counters["loser_team"] = (double)loser;
    if (loser < 0) {
        state.SkipWithError("no team was beaten within 20 minutes of mission time");
    }
}
BENCHMARK(BM_BigShipBattleToTheEndAiOn)->Unit(benchmark::kMillisecond)->Iterations(1);

// Baseline: the same world with every ship's AI switched off, stepped as
// many frames as the battle took (a minute when that battle did not run).
void BM_BigShipBattleToTheEndAiOff(benchmark::State &state)
{
    const int frames = End_frames > 0 ? End_frames : (int)(60.0f / FRAME);
    for (auto _ : state) {
        state.PauseTiming();
        battle b = build_big_ship_battle(true);
        for (int objnum : b.ships) {
            if (ship *s = b.world->ship_of(objnum)) {
                s->ai_index = -1;
            }
        }
        state.ResumeTiming();
        for (int f = 0; f < frames; f++) {
            step_battle();
        }
        state.PauseTiming();
        for (size_t i = 0; i < b.ships.size(); i++) {
            if (ship *s = b.world->ship_of(b.ships[i])) {
                s->ai_index = b.ai_index[i];
            }
        }
        b = battle();
        state.ResumeTiming();
    }
    state.counters["frames"] = (double)frames;
    state.counters["frames_per_s"] = benchmark::Counter((double)frames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BigShipBattleToTheEndAiOff)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

namespace {

// The engaged phase: the fleets meet about 25 s in; after 30 s of mission
// time every fighter is in the fight, and 10 s of it are timed (each
// iteration one frame).
const float ENGAGED_S = 30.0f;
const int ENGAGED_FRAMES = (int)(10.0f / FRAME);

battle_run engaged_run(int ships)
{
    battle_run run;
    run.settle_s = ENGAGED_S;
    run.in_flight = WEAPONS_IN_FLIGHT * ships / MAX_SHIPS;
    return run;
}

int Scale_ships = MAX_SHIPS;
battle build_scaled_battle()
{
    return build_battle_of(Scale_ships);
}

void BM_BattleEngagedAiOff(benchmark::State &state)
{
    Scale_ships = (int)state.range(0);
    run_battle(state, false, build_scaled_battle, engaged_run(Scale_ships));
}

void BM_BattleEngagedAiOn(benchmark::State &state)
{
    Scale_ships = (int)state.range(0);
    run_battle(state, true, build_scaled_battle, engaged_run(Scale_ships));
}

// Each size with the AI off first, the baseline of the run after it.
BENCHMARK(BM_BattleEngagedAiOff)->Unit(benchmark::kMillisecond)->Arg(MAX_SHIPS)->Iterations(ENGAGED_FRAMES);
BENCHMARK(BM_BattleEngagedAiOn)->Unit(benchmark::kMillisecond)->Arg(MAX_SHIPS)->Iterations(ENGAGED_FRAMES);

// Scaling: 100, 200 and 400 ships engaged (weapons in flight in proportion),
// and the ship and weapon tables at their limits: 400 ships with weapons
// kept at the free-slot threshold (about 745 objects; collide_bench has the
// pass alone at 1000). Per run: ms per 100 ships beside the 100-ship run's.
double Per_hundred_at_100 = 0.0;

void scaled_run(benchmark::State &state, int ships, int in_flight)
{
    Scale_ships = ships;
    battle_run run = engaged_run(ships);
    run.in_flight = in_flight;
    run_battle(state, true, build_scaled_battle, run);
    const double per_hundred = state.counters["step_ms"] * 100.0 / (double)ships;
    state.counters["ms_per_100_ships"] = per_hundred;
    if (ships == 100) {
        Per_hundred_at_100 = per_hundred;
    } else if (Per_hundred_at_100 > 0.0) {
        state.counters["x_per_ship_at_100"] = per_hundred / Per_hundred_at_100;
    }
}

void BM_BattleEngagedScaling(benchmark::State &state)
{
    const int ships = (int)state.range(0);
    scaled_run(state, ships, WEAPONS_IN_FLIGHT * ships / MAX_SHIPS);
}
BENCHMARK(BM_BattleEngagedScaling)->Unit(benchmark::kMillisecond)->Arg(100)->Arg(200)->Arg(400)->Iterations(ENGAGED_FRAMES);

void BM_BattleEngagedTablesFull(benchmark::State &state)
{
    scaled_run(state, MAX_SHIPS, MAX_WEAPONS);
}
BENCHMARK(BM_BattleEngagedTablesFull)->Unit(benchmark::kMillisecond)->Iterations(ENGAGED_FRAMES);

}  // namespace
