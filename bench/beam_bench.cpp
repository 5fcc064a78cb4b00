// The two beam passes in a battle of the headless test world: 30 cruisers,
// each with its beam turret held on a fighter above it and a second fighter
// crossing nearby, stepped frame by frame; beside the same world stepped
// without beams, measured in the same run.

#include "weapon/beam_fixture.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const int CRUISERS = 30;

// cruisers[i] fires at targets[i]. Both hold object numbers, good only as long as this world; the
// passing fighters are not kept.
struct beam_battle {
    std::unique_ptr<testworld::TestWorld> world;
    std::vector<int> cruisers;
    std::vector<int> targets;
};

beam_battle build(bool with_beams)
{
    beam_battle b;
    b.world = std::make_unique<testworld::TestWorld>();
    b.world->table("weapons.tbl", beamtest::beam_weapons());
    b.world->table("ai.tbl", testworld::FIXTURE_AI_TABLE);
    b.world->model("beamfighter.tof", beamtest::BEAM_FIGHTER_MODEL);
    b.world->model("beamshielded.tof", beamtest::BEAM_FIGHTER_MODEL);
    b.world->model("beamcruiser.tof", beamtest::BEAM_CRUISER_MODEL);
    b.world->model("beammissile.tof", "version 2117\nsubmodel hull\n  box 1 1 4\nend\ndetail hull\n");
    b.world->table("ships.tbl", beamtest::beam_ships());
    b.world->tree().write("data/maps/beamtex.tga", bmtest::header_text(16, 16, 16));
    b.world->start();
    b.world->level_start(3);
    const int beam_class = weapon_class_lookup_by_name("Long Beam");
    // Rows of six, 400 apart in x and 600 in z: cruiser 8 is in column 2, row 1, at x = 800, z =
    // 600. Its target holds still 500 above, while the passer starts 150 to the side, 300 up, at
    // full throttle.
    for (int i = 0; i < CRUISERS; i++) {
        const float x = (float)(i % 6) * 400.0f;
        const float z = (float)(i / 6) * 600.0f;
        const int cruiser = b.world->create_ship("Beam Cruiser", {x, 0.0f, z}, nullptr, 1);
        const int target = b.world->create_ship("Beam Fighter", {x, 500.0f, z + 60.0f}, nullptr, 0);
        const int passer = b.world->create_ship("Beam Fighter", {x + 150.0f, 300.0f, z}, nullptr, 0);
        b.world->hold_throttle(cruiser, 0.0f);
        b.world->hold_throttle(target, 0.0f);
        b.world->hold_throttle(passer, 1.0f);
        b.cruisers.push_back(cruiser);
        b.targets.push_back(target);
    }
    // Hulls that outlast a long run.
    for (int objnum : b.targets) {
        obj_array[objnum].hull_strength = 1e9f;
    }
    // Each cruiser fires once and nothing here fires again, so the load lasts only as long as
    // these beams do. The run without beams skips just this block and keeps the same ships and
    // throttles.
    if (with_beams) {
        for (int i = 0; i < CRUISERS; i++) {
            beam_fire_info fi;
            memset(&fi, 0, sizeof(fi));
            fi.weapon_class = beam_class;
            fi.shooter = &obj_array[b.cruisers[i]];
            fi.turret = ship_find_subsys_by_name(b.world->ship_of(b.cruisers[i]), "turret01");
            fi.accuracy = 1.0f;
            fi.target = &obj_array[b.targets[i]];
            // The plan is zero but for its single shot, and so the same for each cruiser and each
            // rebuild. It is a local: the pointer in fi is good only until the end of this pass of
            // the loop.
            beam_shot_plan plan;
            memset(&plan, 0, sizeof(plan));
            plan.shot_count = 1;
            fi.plan_override = &plan;
            beam_fire(&fi);
        }
    }
    return b;
}

void run(benchmark::State &state, bool with_beams)
{
    beam_battle b = build(with_beams);
    int frames = 0;
    for (auto _ : state) {
        b.world->step(1, 1.0f / 60.0f);
        // Beams live 30 s: start again well before they end.
        if (++frames == 1500) {
            state.PauseTiming();
            // Destroys the old world before build() starts another. The assignment below would
            // otherwise do so only after the new world was up, with both using the same object
            // table.
            b.world.reset();
            b = build(with_beams);
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["beams"] = (double)Beams_active_count;
}

void BM_BattleFramesWithoutBeams(benchmark::State &state)
{
    run(state, false);
}

void BM_BattleFramesWithBeams(benchmark::State &state)
{
    run(state, true);
}

}  // namespace

BENCHMARK(BM_BattleFramesWithoutBeams)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_BattleFramesWithBeams)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
