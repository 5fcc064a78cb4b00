// The weapon frame: 350 live weapons (lasers and heat-seeking missiles
// homing on fighters far ahead) through the object move pass with their
// per-frame step (ageing, tracking, homing), beside the move pass alone over
// the same objects (weapons moved by physics, their step switched off by
// taking their class away), measured in the same run. The collision pass is
// switched off in both, and the table is filled only as far as creation
// goes without freeing slots.

#include "ai/ai.h"
#include "globalincs/frameclock.h"
#include "io/timer.h"
#include "object/object.h"
#include "ship/ship.h"
#include "ship/ship_internal.h"
#include "weapon/weapon.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

const int BENCH_SHIPS = 21;  // one shooter and 20 fighters far ahead
// Creation frees slots once more than 344 weapons exist.
const int BENCH_WEAPONS = 345;
const float FRAME = 1.0f / 60.0f;
// Far enough that no missile arrives within a run.
const float TARGET_DISTANCE = 1.0e6f;

void set_up_classes()
{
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
    sip->max_hull_strength = 200.0f;
    sip->countermeasure_type = -1;
    for (int i = 0; i < MAX_SHIP_PRIMARY_BANKS; i++) {
        sip->primary_bank_weapons[i] = -1;
    }
    for (int i = 0; i < MAX_SHIP_SECONDARY_BANKS; i++) {
        sip->secondary_bank_weapons[i] = -1;
    }
    Num_ship_classes = 1;

    memset(Weapon_classes, 0, 2 * sizeof(Weapon_classes[0]));
    for (int i = 0; i < 2; i++) {
        weapon_class_info *wip = &Weapon_classes[i];
        weapon_class_set_defaults(wip);
        wip->render_type = WEAPON_RENDER_LASER;
        wip->lifetime = 1.0e6f;
        wip->lifetime_min = wip->lifetime_max = -1.0f;
        wip->spawn_type = -1;
    }
    SAFE_STRCPY(Weapon_classes[0].name, "Bench Laser");
    Weapon_classes[0].subtype = WEAPON_SUBTYPE_PRIMARY;
    Weapon_classes[0].max_speed = 300.0f;
    SAFE_STRCPY(Weapon_classes[1].name, "Bench Missile");
    Weapon_classes[1].subtype = WEAPON_SUBTYPE_SECONDARY;
    Weapon_classes[1].max_speed = 150.0f;
    Weapon_classes[1].flags = WCF_HOMING | WCF_HOMING_HEAT;
    Weapon_classes[1].fov = 0.5f;
    Weapon_classes[1].turn_time = 1.0f;
    Num_weapon_types = 2;
}

void create_world()
{
    Collisions_enabled = 0;
    timestamp_set_ticker(1000);
    obj_init();
    ai_level_init();
    ship_level_init();
    weapon_level_init();
    set_up_classes();

    int ship_objs[BENCH_SHIPS];
    for (int i = 0; i < BENCH_SHIPS; i++) {
        const vec3d pos = i == 0 ? vec3d{0.0f, 0.0f, 0.0f}
                                 : vec3d{(float)(i % 5) * 2000.0f, (float)(i / 5) * 2000.0f, TARGET_DISTANCE};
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
        shipp->team = i == 0 ? 0 : 1;
        ship_obj *so = &Ship_objs[i];
        so->objnum = objnum;
        so->flags = SHIP_OBJ_USED;
        so->prev = Ship_obj_list.prev;
        so->next = &Ship_obj_list;
        Ship_obj_list.prev->next = so;
        Ship_obj_list.prev = so;
        obj_array[objnum].phys_info.vel = {0.0f, 0.0f, 40.0f};
        obj_array[objnum].phys_info.desired_vel = {0.0f, 0.0f, 40.0f};
        ship_objs[i] = objnum;
    }
    obj_merge_created_list();

    for (int i = 0; i < BENCH_WEAPONS; i++) {
        const vec3d pos = {(float)(i % 25) * 40.0f, (float)(i / 25) * 40.0f, 50.0f};
        const int cls = i % 2;
        const int objnum = weapon_create(&pos, nullptr, cls, ship_objs[0]);
        if (objnum < 0) {
            continue;
        }
        if (cls == 1) {
            object *target = &obj_array[ship_objs[1 + i % (BENCH_SHIPS - 1)]];
            weapon_instance *wp = &Weapons[obj_array[objnum].instance];
            wp->homing_object = target;
            wp->target_sig = target->signature;
            wp->target_num = OBJ_INDEX(target);
            wp->nearest_dist = 99999.0f;
        }
    }
    obj_merge_created_list();
    // Past the first second's speed ramp.
    mission_time += fl2f(2.0f);
}

void weapon_pass(benchmark::State &state, bool weapon_step)
{
    create_world();
    if (!weapon_step) {
        // A weapon record without a class has no step.
        for (int i = 0; i < MAX_WEAPONS; i++) {
            if (Weapons[i].objnum >= 0) {
                Weapons[i].weapon_info_index = -1;
            }
        }
    }
    for (auto _ : state) {
        timestamp_advance(FRAME);
        mission_time += fl2f(FRAME);
        obj_move_all(FRAME);
        benchmark::DoNotOptimize(obj_array[BENCH_SHIPS].pos);
    }
    state.SetItemsProcessed(state.iterations() * BENCH_WEAPONS);
    Collisions_enabled = 1;
    weapon_level_init();
    ship_level_init();
    obj_init();
    memset(&Ship_classes[0], 0, sizeof(Ship_classes[0]));
    Num_ship_classes = 0;
    memset(Weapon_classes, 0, 2 * sizeof(Weapon_classes[0]));
    Num_weapon_types = 0;
}

// Baseline: the move pass over the same ships and weapons without the
// weapons' step.
void BM_WeaponMovePassAlone(benchmark::State &state)
{
    weapon_pass(state, false);
}
BENCHMARK(BM_WeaponMovePassAlone)->Unit(benchmark::kMicrosecond);

void BM_WeaponMovePassWithWeaponFrame(benchmark::State &state)
{
    weapon_pass(state, true);
}
BENCHMARK(BM_WeaponMovePassWithWeaponFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
