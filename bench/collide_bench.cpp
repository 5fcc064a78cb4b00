// The collision pair pass over 300 ships spread through a 20 km cube (44850
// ship-ship pairs) beside a brute-force test of every couple's distance over
// the same objects, measured in the same run. The pass is run with the game
// clock stepping 16 ms (a frame) or 1000 ms per call, so that more or fewer
// pairs come due; items are the couples covered per call either way.

#include "io/timer.h"
#include "object/objcollide.h"
#include "object/object.h"
#include "ship/ship.h"

#include <benchmark/benchmark.h>

namespace {

const int BENCH_SHIPS = 300;

void fill_world()
{
    obj_hooks_reset();
    collide_hooks_reset();
    timestamp_set_ticker(1000);
    obj_init();
    memset(Ships, 0, sizeof(Ships));
    memset(Ship_classes, 0, sizeof(Ship_classes));
    Ship_obj_list.next = &Ship_obj_list;
    Ship_obj_list.prev = &Ship_obj_list;
    Ship_classes[0].flags = SCF_COLLIDES | SCF_FIGHTER;
    Ship_classes[0].max_velocity = {0.0f, 0.0f, 80.0f};
    Ship_classes[0].ship_type = -1;

    unsigned seed = 2024;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (float)((seed >> 8) & 0xFFFF) / 65536.0f;
    };
    for (int i = 0; i < BENCH_SHIPS; i++) {
        const vec3d pos = {next() * 20000.0f - 10000.0f, next() * 20000.0f - 10000.0f,
                           next() * 20000.0f - 10000.0f};
        const float radius = 20.0f + next() * 30.0f;
        const int objnum = obj_create(OBJ_SHIP, -1, i, nullptr, &pos, radius,
                                      OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS | OBJ_FLAG_COLLIDES);
        ship *shipp = &Ships[i];
        shipp->objnum = objnum;
        shipp->ship_class = 0;
        shipp->ai_index = -1;
        shipp->model_num = -1;
        shipp->team = i % 2;
        shipp->wing_status_wing = 255;
        shipp->wing_status_pos = 255;
        obj_array[objnum].phys_info.vel = {next() * 60.0f - 30.0f, next() * 60.0f - 30.0f, next() * 60.0f - 30.0f};
    }
    obj_merge_created_list();
}

void BM_PairPass(benchmark::State &state)
{
    fill_world();
    const float step_s = (float)state.range(0) / 1000.0f;
    for (auto _ : state) {
        timestamp_advance(step_s);
        obj_check_all_collisions();
    }
    state.SetItemsProcessed(state.iterations() * Pairs_in_use);
    state.counters["pairs"] = (double)Pairs_in_use;
}
BENCHMARK(BM_PairPass)->Arg(16)->Arg(1000);

// Baseline: every couple of the same objects tested by the distance of
// their centres each call.
void BM_BruteForceDistances(benchmark::State &state)
{
    fill_world();
    std::vector<object *> objects;
    for (object *o = obj_used_list.next; o != &obj_used_list; o = o->next) {
        objects.push_back(o);
    }
    const size_t n = objects.size();
    for (auto _ : state) {
        int touching = 0;
        for (size_t i = 0; i < n; i++) {
            const object *a = objects[i];
            for (size_t j = i + 1; j < n; j++) {
                const object *b = objects[j];
                const float reach = a->radius + b->radius;
                if (vec3d_dist_squared(&a->pos, &b->pos) < reach * reach) {
                    touching++;
                }
            }
        }
        benchmark::DoNotOptimize(touching);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)(n * (n - 1) / 2));
}
BENCHMARK(BM_BruteForceDistances);

}  // namespace
