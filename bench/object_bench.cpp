// The object move pass over a full table of 1000 objects (ships, weapons,
// fireballs, debris and waypoints, all with physics) beside a bare walk of
// the used ring that touches the same records, measured in the same run.
// The owners' per-type steps are still empty placeholders, so the figure is
// the cost of the pass itself: dispatch, physics and the dock-group checks.

#include "debris/debris.h"
#include "fireball/fireballs.h"
#include "globalincs/systemvars.h"
#include "io/timer.h"
#include "object/object.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <benchmark/benchmark.h>

namespace {

void fill_table()
{
    timestamp_set_ticker(1000);
    obj_init();
    unsigned seed = 4321;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (float)((seed >> 8) & 0xFFFF) / 655.36f - 50.0f;
    };
    // Every object waits on the create ring until the single merge, so the
    // reclaiming of the last ten slots finds nothing to flag.
    for (int i = 0; i < MAX_OBJECTS; i++) {
        int type = OBJ_WAYPOINT;
        int instance = -1;
        if (i < 300) {
            type = OBJ_SHIP;
            instance = i;
            Ships[i].objnum = i;
            Ships[i].ai_index = -1;
            Ships[i].ship_class = 0;
        } else if (i < 600) {
            type = OBJ_WEAPON;
            instance = i - 300;
            Weapons[instance].group_id = instance % 256;
        } else if (i < 700) {
            type = OBJ_FIREBALL;
            instance = i - 600;
        } else if (i < 764) {
            type = OBJ_DEBRIS;
            instance = i - 700;
        }
        const vec3d pos = {next(), next(), next()};
        const int n = obj_create(type, -1, instance, nullptr, &pos, 5.0f, OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS);
        physics_info *pi = &obj_array[n].phys_info;
        pi->flags |= PF_ACCELERATES;
        pi->desired_vel = {next(), next(), next()};
        pi->desired_rotvel = {next() * 0.01f, next() * 0.01f, next() * 0.01f};
    }
    obj_merge_created_list();
}

void BM_ObjMoveAll(benchmark::State &state)
{
    fill_table();
    Detail.lighting = 0;
    for (auto _ : state) {
        obj_move_all(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * obj_count);
}
BENCHMARK(BM_ObjMoveAll);

// Baseline: the same ring walked with one read and one write per object.
void BM_EmptyLoopOverObjects(benchmark::State &state)
{
    fill_table();
    for (auto _ : state) {
        for (object *o = obj_used_list.next; o != &obj_used_list; o = o->next) {
            o->last_pos = o->pos;
            benchmark::DoNotOptimize(o->last_pos);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * obj_count);
}
BENCHMARK(BM_EmptyLoopOverObjects);

}  // namespace
