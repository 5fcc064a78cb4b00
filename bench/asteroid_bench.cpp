// A full asteroid field (256 rocks) drifting, wrapping and colliding among
// twenty fighters flying through it in the headless test world, stepped frame
// by frame; beside the same world without the field, measured in the same
// run.

#include "asteroid/asteroid.h"
#include "asteroid/asteroid_internal.h"
#include "model/model.h"
#include "support/test_world.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

const int FIGHTERS = 20;
const char ROCK_MODEL[] = "version 2117\nsubmodel rock\n  sphere 12 segments 7 rings 5\nend\ndetail rock\n";

std::unique_ptr<testworld::TestWorld> build(bool with_field)
{
    auto world = std::make_unique<testworld::TestWorld>();
    testworld::write_fixture_tables(*world);
    world->model("benchrock.tof", ROCK_MODEL);
    world->start();
    world->level_start(5);
    asteroid_level_init();

    // The asteroid types are made here rather than taken from a table. All three share the one
    // rock model, so each rock costs the same to collide with, whatever its type or variant.
    Asteroid_info.clear();
    const int rock = model_load("benchrock.tof");
    for (int type = 0; type < 3; type++) {
        asteroid_info info;
        memset(&info, 0, sizeof(info));
        info.speed_limit = 30.0f;
        info.hit_points = 1e6f;
        for (int v = 0; v < MAX_ASTEROID_VARIANTS; v++) {
            info.model_numbers[v] = rock;
            info.models[v] = model_get_polymodel(rock);
        }
        Asteroid_info.push_back(info);
    }
    asteroid_field &field = Asteroid_field;
    memset(&field, 0, sizeof(field));
    field.box_min = {-800.0f, -800.0f, -800.0f};
    field.box_max = {800.0f, 800.0f, 800.0f};
    field.average_speed = 10.0f;
    field.drift_velocity = {0.0f, 0.0f, 10.0f};
    field.content_slots[0] = 0;
    // Zero is a valid index into Asteroid_info, so after the memset the two spare slots need -1 to
    // stay empty.
    field.content_slots[1] = field.content_slots[2] = -1;
    // Without the field, initial_count stays 0 from the memset and the rest of the world is the
    // same, so the two runs differ by the rocks alone.
    if (with_field) {
        field.initial_count = MAX_ASTEROIDS;
        asteroid_create_field();
    }
    for (int i = 0; i < FIGHTERS; i++) {
        // Four rows of five just inside the low z face of the box: fighter 7 is in column 2, row
        // 1, at x = 0, y = -100.
        const vec3d at = {(float)(i % 5) * 200.0f - 400.0f, (float)(i / 5) * 200.0f - 300.0f, -700.0f};
        const int f = world->create_ship("Test Fighter", at, nullptr, 0);
        world->hold_throttle(f, 1.0f);
        obj_array[f].hull_strength = 1e9f;
    }
    return world;
}

void run(benchmark::State &state, bool with_field)
{
    auto world = build(with_field);
    int frames = 0;
    for (auto _ : state) {
        world->step(1, 1.0f / 60.0f);
        // The fighters cross the field in about 20 s: start again.
        if (++frames == 1200) {
            state.PauseTiming();
            // The field is closed while its world still exists, and the old world goes before
            // build() makes the next. Assigning alone would build the new world first and then
            // destroy the old one over the globals they share.
            asteroid_level_close();
            world.reset();
            world = build(with_field);
            frames = 0;
            state.ResumeTiming();
        }
    }
    // The count after the last frame, not a mean, read before the field is closed.
    state.counters["asteroids"] = (double)Num_asteroids;
    asteroid_level_close();
    Asteroid_info.clear();
}

void BM_FieldFramesWithoutAsteroids(benchmark::State &state)
{
    run(state, false);
}

void BM_FieldFramesWithAsteroids(benchmark::State &state)
{
    run(state, true);
}

}  // namespace

BENCHMARK(BM_FieldFramesWithoutAsteroids)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_FieldFramesWithAsteroids)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
