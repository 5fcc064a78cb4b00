// The per-frame step of 400 ships (energy transfer, disruption checks,
// repair, tags, the AI gate) inside the object move pass, beside the move
// pass alone over the same world (ships moved by physics, their step
// switched off by taking their class away), measured in the same run. The
// collision pass is switched off in both.

#include "ai/ai.h"
#include "io/timer.h"
#include "object/object.h"
#include "ship/ship.h"
#include "ship/ship_internal.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

const int STEP_SHIPS = MAX_SHIPS;
const int SUBSYSTEMS_PER_SHIP = 5;  // 2000 of the pool's 2100
const float FRAME = 1.0f / 60.0f;

model_subsystem_info Bench_subsystems[SUBSYSTEMS_PER_SHIP];

// 400 fighters of one class with five subsystems each, moving, damaged a
// little (so that repair runs) and with energy to move into their shields.
void create_fleet()
{
    Collisions_enabled = 0;
    timestamp_set_ticker(1000);
    obj_init();
    ai_level_init();
    ship_level_init();

    ship_class_info *sip = &Ship_classes[0];
    memset(sip, 0, sizeof(*sip));
    SAFE_STRCPY(sip->name, "Bench");
    sip->flags = SCF_FIGHTER;
    sip->ship_type = -1;
    sip->model_num = -1;
    sip->ai_class = -1;
    sip->max_velocity = {0.0f, 0.0f, 80.0f};
    sip->max_speed = 80.0f;
    sip->damp = 0.1f;
    sip->rotdamp = 0.3f;
    sip->forward_accel = 2.0f;
    sip->max_hull_strength = 200.0f;
    sip->max_shield_strength = 300.0f;
    sip->max_weapon_energy = 100.0f;
    sip->power_output = 2.0f;
    sip->subsystem_repair_rate = -2.0f;
    sip->hull_repair_rate = 0.01f;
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
        def->type = i == 0 ? SUBSYSTEM_ENGINE : SUBSYSTEM_SENSORS;
        def->subobj_num = -1;
        def->model_num = 0;
        def->max_subsys_strength = 40.0f;
        def->alive_sound = -1;
        def->dead_sound = -1;
        def->turret_barrel_submodel = -1;
        for (int b = 0; b < MAX_SUBSYS_PRIMARY_BANKS; b++) {
            def->primary_banks[b] = -1;
        }
        for (int b = 0; b < MAX_SUBSYS_SECONDARY_BANKS; b++) {
            def->secondary_banks[b] = -1;
        }
    }
    sip->subsystems = Bench_subsystems;
    sip->subsystem_count = SUBSYSTEMS_PER_SHIP;
    Num_ship_classes = 1;

    for (int i = 0; i < STEP_SHIPS; i++) {
        const vec3d pos = {(float)(i % 20) * 100.0f, (float)(i / 20) * 100.0f, 0.0f};
        const int objnum = obj_create(OBJ_SHIP, -1, i, nullptr, &pos, 10.0f, OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS);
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
        shipp->subsys_list.next->current_hits = 20.0f;
        shipp->target_shield_transfer = 1e6f;
        ship_obj *so = &Ship_objs[i];
        so->objnum = objnum;
        so->flags = SHIP_OBJ_USED;
        so->prev = Ship_obj_list.prev;
        so->next = &Ship_obj_list;
        Ship_obj_list.prev->next = so;
        Ship_obj_list.prev = so;
        obj_array[objnum].phys_info.vel = {0.0f, 0.0f, 40.0f};
        obj_array[objnum].phys_info.desired_vel = {0.0f, 0.0f, 40.0f};
    }
    obj_merge_created_list();
}

void fleet_pass(benchmark::State &state, bool ship_step)
{
    create_fleet();
    if (!ship_step) {
        // A ship record without a class has no step.
        for (int i = 0; i < STEP_SHIPS; i++) {
            Ships[i].ship_class = -1;
        }
    }
    for (auto _ : state) {
        timestamp_advance(FRAME);
        obj_move_all(FRAME);
        benchmark::DoNotOptimize(obj_array[0].pos);
    }
    state.SetItemsProcessed(state.iterations() * STEP_SHIPS);
    Collisions_enabled = 1;
    ship_level_init();
    obj_init();
    memset(&Ship_classes[0], 0, sizeof(Ship_classes[0]));
    Num_ship_classes = 0;
}

// Baseline: the move pass over the same 400 ships without their step.
void BM_MovePassAlone(benchmark::State &state)
{
    fleet_pass(state, false);
}
BENCHMARK(BM_MovePassAlone)->Unit(benchmark::kMicrosecond);

void BM_MovePassWithShipStep(benchmark::State &state)
{
    fleet_pass(state, true);
}
BENCHMARK(BM_MovePassWithShipStep)->Unit(benchmark::kMicrosecond);

}  // namespace
