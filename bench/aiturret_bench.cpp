// The turret frame at scale: capital ships of both teams with their turrets
// among a crowd of fighters, stepped in the headless test world with the
// bundled data. The same world is stepped with the turrets switched off
// (their weapon banks emptied, so that the AI frame gives them no turret
// frame) in the same run, so the turrets' cost is the difference between
// the two.

#include "ai/ai.h"
#include "ai/awacs.h"
#include "corvessan2/corvessan2.h"
#include "object/object.h"
#include "ship/ship.h"
#include "support/test_world.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int CAPITALS_PER_TEAM = 4;
const int FIGHTERS_PER_TEAM = 60;

// Empties every turret's weapon banks: the AI frame then runs no turret
// frame for them but still turns them.
void disarm_turrets()
{
    for (int objnum = 0; objnum < MAX_OBJECTS; objnum++) {
        ship *shipp = ship_of_object(&obj_array[objnum]);
        if (!shipp) {
            continue;
        }
        for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
            if (ss->system_info && ss->system_info->type == SUBSYSTEM_TURRET) {
                ss->weapons.num_primary_banks = 0;
                ss->weapons.num_secondary_banks = 0;
            }
        }
    }
}

std::unique_ptr<testworld::TestWorld> build_fleet()
{
    auto world = std::make_unique<testworld::TestWorld>();
    world->use_bundled_data();
    world->start();
    world->level_start(7);
    awacs_level_init();
    game_skill_level = 2;
    for (int team = 0; team < 2; team++) {
        const float z0 = team == 0 ? -600.0f : 600.0f;
        for (int c = 0; c < CAPITALS_PER_TEAM; c++) {
            const vec3d pos = {(float)c * 700.0f - 1050.0f, 0.0f, z0};
            world->create_ship("Bastion", pos, nullptr, team);
        }
        for (int i = 0; i < FIGHTERS_PER_TEAM; i++) {
            const vec3d pos = {(float)(i % 10) * 250.0f - 1125.0f, 400.0f + (float)(i / 10) * 120.0f,
                               z0 * 0.5f + (float)(i % 3) * 100.0f};
            world->create_ship(team == 0 ? "Kestrel" : "Heron", pos, nullptr, team);
        }
    }
    return world;
}

void run_fleet(benchmark::State &state, bool turrets_on)
{
    auto world = build_fleet();
    if (!turrets_on) {
        disarm_turrets();
    }
    world->step(30, 1.0f / 60.0f);  // past the first searches
    for (auto _ : state) {
        world->step(1, 1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations());
}

// Baseline: the same fleet without turrets.
void BM_FleetFrameTurretsOff(benchmark::State &state)
{
    run_fleet(state, false);
}

void BM_FleetFrameTurretsOn(benchmark::State &state)
{
    run_fleet(state, true);
}

}  // namespace

BENCHMARK(BM_FleetFrameTurretsOff)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FleetFrameTurretsOn)->Unit(benchmark::kMillisecond)->MinTime(2.0);
