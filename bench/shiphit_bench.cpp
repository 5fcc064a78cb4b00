// The damage road: hits spread over the subsystems of capital ships through
// ship_apply_local_damage (shield, subsystems nearest first, armour, hull),
// beside a plain loop taking the same damage off the same hulls, measured in
// the same run.

#include "ai/ai.h"
#include "io/timer.h"
#include "object/object.h"
#include "ship/ship.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

const int HIT_SHIPS = 20;
const int SUBSYSTEMS_PER_SHIP = 40;  // 800 of the pool's 2100
const float HIT_DAMAGE = 5.0f;
const float CAPITAL_HULL = 1e9f;  // never dies during a run

model_subsystem_info Bench_subsystems[SUBSYSTEMS_PER_SHIP];
vec3d Hit_points[SUBSYSTEMS_PER_SHIP];

// Capital ships of one class with their subsystems spread along a 400 m
// hull, each hit landing on one of them in turn.
void create_capitals()
{
    timestamp_set_ticker(1000);
    obj_init();
    ai_level_init();
    ship_level_init();

    ship_class_info *sip = &Ship_classes[0];
    memset(sip, 0, sizeof(*sip));
    SAFE_STRCPY(sip->name, "Bench Capital");
    sip->flags = SCF_CAPITAL;
    sip->ship_type = -1;
    sip->model_num = -1;
    sip->ai_class = -1;
    sip->armor_type = -1;
    sip->max_hull_strength = CAPITAL_HULL;
    sip->countermeasure_type = -1;
    for (int i = 0; i < MAX_SHIP_PRIMARY_BANKS; i++) {
        sip->primary_bank_weapons[i] = -1;
    }
    for (int i = 0; i < MAX_SHIP_SECONDARY_BANKS; i++) {
        sip->secondary_bank_weapons[i] = -1;
    }
    memset(Bench_subsystems, 0, sizeof(Bench_subsystems));
    for (int i = 0; i < SUBSYSTEMS_PER_SHIP; i++) {
        model_subsystem_info *def = &Bench_subsystems[i];
        snprintf(def->subobj_name, sizeof(def->subobj_name), "sub%d", i);
        def->type = i % 4 == 0 ? SUBSYSTEM_TURRET : SUBSYSTEM_SENSORS;
        def->subobj_num = -1;
        def->model_num = 0;
        def->armor_type = -1;
        def->radius = 8.0f;
        def->position = {(float)(i % 5) * 10.0f - 20.0f, 0.0f, (float)i * 10.0f - 200.0f};
        def->max_subsys_strength = 1e9f;
        def->alive_sound = -1;
        def->dead_sound = -1;
        def->turret_barrel_submodel = -1;
        for (int b = 0; b < MAX_SUBSYS_PRIMARY_BANKS; b++) {
            def->primary_banks[b] = -1;
        }
        for (int b = 0; b < MAX_SUBSYS_SECONDARY_BANKS; b++) {
            def->secondary_banks[b] = -1;
        }
        Hit_points[i] = def->position;
        Hit_points[i].y = 3.0f;
    }
    sip->subsystems = Bench_subsystems;
    sip->subsystem_count = SUBSYSTEMS_PER_SHIP;
    Num_ship_classes = 1;

    for (int i = 0; i < HIT_SHIPS; i++) {
        const vec3d pos = {(float)i * 1000.0f, 0.0f, 0.0f};
        const int objnum = obj_create(OBJ_SHIP, -1, i, nullptr, &pos, 250.0f, OBJ_FLAG_RENDERS);
        ship *shipp = &Ships[i];
        memset(shipp, 0, sizeof(*shipp));
        shipp->subsys_list.next = &shipp->subsys_list;
        shipp->subsys_list.prev = &shipp->subsys_list;
        shipp->model_num = -1;
        shipp->objnum = objnum;
        shipp->ai_index = ai_alloc_slot(i);
        shipp->ship_list_index = i;
        ship_check_weapon_banks(shipp, 0);
        ship_set_from_class(i, objnum, 0);
        obj_array[objnum].flags |= OBJ_FLAG_NO_SHIELDS;
    }
    obj_merge_created_list();
}

void destroy_capitals()
{
    ship_level_init();
    obj_init();
    memset(&Ship_classes[0], 0, sizeof(Ship_classes[0]));
    Num_ship_classes = 0;
}

// Baseline: the same damage taken off the same hulls by a plain loop.
void BM_HullLoopAlone(benchmark::State &state)
{
    create_capitals();
    int n = 0;
    for (auto _ : state) {
        object *objp = &obj_array[Ships[n % HIT_SHIPS].objnum];
        objp->hull_strength -= HIT_DAMAGE;
        benchmark::DoNotOptimize(objp->hull_strength);
        n++;
    }
    state.SetItemsProcessed(state.iterations());
    destroy_capitals();
}
BENCHMARK(BM_HullLoopAlone);

void BM_DamageRoadOnSubsystems(benchmark::State &state)
{
    create_capitals();
    int n = 0;
    for (auto _ : state) {
        const int shipnum = n % HIT_SHIPS;
        object *objp = &obj_array[Ships[shipnum].objnum];
        vec3d hit;
        vec3d_add(&hit, &objp->pos, &Hit_points[(n / HIT_SHIPS) % SUBSYSTEMS_PER_SHIP]);
        ship_apply_local_damage(objp, nullptr, &hit, HIT_DAMAGE, -1, 0);
        benchmark::DoNotOptimize(objp->hull_strength);
        n++;
    }
    state.SetItemsProcessed(state.iterations());
    destroy_capitals();
}
BENCHMARK(BM_DamageRoadOnSubsystems);

}  // namespace
