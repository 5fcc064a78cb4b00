// Collision pairs at battle scale: 1000 objects (400 ships, 350 lasers and
// 250 debris pieces) spread through an 8 km cube, moving and bouncing off its
// walls. Each benchmark sits beside its baseline, measured in the same run:
// - the pass in a steady battle (pairs scheduled by the handlers' rule: the
//   earliest meeting at both top speeds, 200 ms of margin) beside testing
//   every couple with the same sphere test each frame;
// - a frame with no pair due beside one with every pair due;
// - pairing the 1000 objects into a fresh pool beside the same pairing into
//   a pool made large enough beforehand, with the dearest single call that
//   grew the pool;
// - removing one object's pairs beside walking the pairs it owns.
// The handler of every pair is the sphere test below, so the figures are the
// cost of the bookkeeping and the pass, not of the model tests.

#include "io/timer.h"
#include "object/collide_internal.h"
#include "object/objcollide.h"
#include "object/object.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <malloc.h>

namespace {

const int BATTLE_SHIPS = 400;
const int BATTLE_WEAPONS = 350;
const int BATTLE_DEBRIS = 250;
const float BATTLE_SIDE = 8000.0f;
const float FRAME_S = 0.016f;

float Top_speed[MAX_OBJECTS];
int Handler_calls = 0;
int Touching = 0;

unsigned Seed = 2024;

float rand01()
{
    Seed = Seed * 1103515245u + 12345u;
    return (float)((Seed >> 8) & 0xFFFF) / 65536.0f;
}

vec3d random_vec(float half)
{
    return {(rand01() * 2.0f - 1.0f) * half, (rand01() * 2.0f - 1.0f) * half, (rand01() * 2.0f - 1.0f) * half};
}

// One object of the battle on the create ring.
void create_body(int type, int instance, float radius, float speed)
{
    const vec3d pos = random_vec(BATTLE_SIDE * 0.5f);
    const int n = obj_create(type, -1, instance, nullptr, &pos, radius,
                             OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS | OBJ_FLAG_COLLIDES);
    object *o = &obj_array[n];
    vec3d dir = random_vec(1.0f);
    vec3d_normalize_quiet(&dir);
    vec3d_copy_scale(&o->phys_info.vel, &dir, speed * (0.5f + 0.5f * rand01()));
    o->phys_info.max_vel = {0.0f, 0.0f, speed};
    Top_speed[n] = speed;
    if (type == OBJ_SHIP) {
        ship *shipp = &Ships[instance];
        shipp->objnum = n;
        shipp->ship_class = 0;
        shipp->ai_index = -1;
        shipp->model_num = -1;
        shipp->team = instance % 2;
    } else if (type == OBJ_WEAPON) {
        weapon_instance *wp = &Weapons[instance];
        wp->objnum = n;
        wp->weapon_info_index = 0;
        wp->team = instance % 2;
        wp->lifeleft = 3.0f;
        wp->lssm_stage = -1;
    }
}

// The whole battle on the create ring (not yet paired).
void create_battle()
{
    timestamp_set_ticker(1000);
    obj_init();
    memset(Ships, 0, sizeof(Ships));
    memset(Ship_classes, 0, sizeof(Ship_classes));
    memset(Weapons, 0, sizeof(Weapons));
    memset(Weapon_classes, 0, sizeof(Weapon_classes));
    for (weapon_instance &w : Weapons) {
        w.objnum = -1;
    }
    Ship_obj_list.next = &Ship_obj_list;
    Ship_obj_list.prev = &Ship_obj_list;
    Ship_classes[0].flags = SCF_COLLIDES | SCF_FIGHTER;
    Ship_classes[0].max_velocity = {0.0f, 0.0f, 80.0f};
    Ship_classes[0].ship_type = -1;
    Weapon_classes[0].subtype = WEAPON_SUBTYPE_PRIMARY;
    Weapon_classes[0].lifetime = 3.0f;
    Weapon_classes[0].max_speed = 800.0f;
    Seed = 2024;
    for (int i = 0; i < BATTLE_SHIPS; i++) {
        create_body(OBJ_SHIP, i, 20.0f + 30.0f * rand01(), 80.0f);
    }
    for (int i = 0; i < BATTLE_WEAPONS; i++) {
        create_body(OBJ_WEAPON, i, 0.5f, 800.0f);
    }
    for (int i = 0; i < BATTLE_DEBRIS; i++) {
        create_body(OBJ_DEBRIS, i, 2.0f + 6.0f * rand01(), 20.0f);
    }
}

// The sphere test every couple gets in the baseline; apart, the pair waits
// for the earliest meeting at both top speeds less 200 ms, at once when that
// is not above 100 ms (the handlers' rule).
int sphere_handler(obj_pair *pair, float /*frametime*/)
{
    Handler_calls++;
    const object *a = pair->a;
    const object *b = pair->b;
    const float reach = a->radius + b->radius;
    const float dist_sq = vec3d_dist_squared(&a->pos, &b->pos);
    if (dist_sq < reach * reach) {
        Touching++;
        pair->next_check_time = timestamp(0);
        return 0;
    }
    const float ms = (sqrtf(dist_sq) - reach) * 1000.0f / (Top_speed[OBJ_INDEX(a)] + Top_speed[OBJ_INDEX(b)]) - 200.0f;
    pair->next_check_time = ms > 100.0f ? timestamp((int)ms) : timestamp(0);
    return 0;
}

// The same test, the pair due again at the next pass.
int sphere_handler_always(obj_pair *pair, float /*frametime*/)
{
    Handler_calls++;
    const float reach = pair->a->radius + pair->b->radius;
    Touching += vec3d_dist_squared(&pair->a->pos, &pair->b->pos) < reach * reach;
    pair->next_check_time = timestamp(0);
    return 0;
}

// The same test, the pair not due for days.
int sphere_handler_later(obj_pair *pair, float /*frametime*/)
{
    Handler_calls++;
    const float reach = pair->a->radius + pair->b->radius;
    Touching += vec3d_dist_squared(&pair->a->pos, &pair->b->pos) < reach * reach;
    pair->next_check_time = timestamp(0x10000000);
    return 0;
}

void use_handler(int (*handler)(obj_pair *, float))
{
    for (obj_pair *p = Pairs_used.next; p; p = p->next) {
        p->check_collision = handler;
    }
}

void move_battle()
{
    const float half = BATTLE_SIDE * 0.5f;
    for (object *o = obj_used_list.next; o != &obj_used_list; o = o->next) {
        o->last_pos = o->pos;
        vec3d_add_scaled(&o->pos, &o->phys_info.vel, FRAME_S);
        float *p = &o->pos.x;
        float *v = &o->phys_info.vel.x;
        for (int k = 0; k < 3; k++) {
            if ((p[k] > half && v[k] > 0.0f) || (p[k] < -half && v[k] < 0.0f)) {
                v[k] = -v[k];
            }
        }
    }
    timestamp_advance(FRAME_S);
}

// A paired battle with the given handler, run for warm_frames frames so that
// the schedule reaches its steady state.
void battle_ready(int (*handler)(obj_pair *, float), int warm_frames)
{
    create_battle();
    obj_merge_created_list();
    use_handler(handler);
    for (int i = 0; i < warm_frames; i++) {
        move_battle();
        obj_check_all_collisions(FRAME_S);
    }
}

void BM_BattlePass(benchmark::State &state)
{
    battle_ready(sphere_handler, 300);
    Handler_calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        move_battle();
        state.ResumeTiming();
        obj_check_all_collisions(FRAME_S);
    }
    state.counters["pairs"] = (double)Pairs_in_use;
    state.counters["due_per_frame"] = (double)Handler_calls / (double)state.iterations();
    state.SetItemsProcessed(state.iterations() * Pairs_in_use);
}
BENCHMARK(BM_BattlePass)->Unit(benchmark::kMicrosecond);

// Baseline: every couple of the same moving objects tested with the same
// sphere test each frame.
void BM_BattleEveryCouple(benchmark::State &state)
{
    battle_ready(sphere_handler, 0);
    std::vector<object *> objects;
    for (object *o = obj_used_list.next; o != &obj_used_list; o = o->next) {
        objects.push_back(o);
    }
    const size_t n = objects.size();
    for (auto _ : state) {
        state.PauseTiming();
        move_battle();
        state.ResumeTiming();
        int touching = 0;
        for (size_t i = 0; i < n; i++) {
            const object *a = objects[i];
            for (size_t j = i + 1; j < n; j++) {
                const object *b = objects[j];
                const float reach = a->radius + b->radius;
                touching += vec3d_dist_squared(&a->pos, &b->pos) < reach * reach;
            }
        }
        benchmark::DoNotOptimize(touching);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)(n * (n - 1) / 2));
}
BENCHMARK(BM_BattleEveryCouple)->Unit(benchmark::kMicrosecond);

// Every pair due in every frame.
void BM_PassAllDue(benchmark::State &state)
{
    battle_ready(sphere_handler_always, 1);
    for (auto _ : state) {
        timestamp_advance(FRAME_S);
        obj_check_all_collisions(FRAME_S);
    }
    state.counters["pairs"] = (double)Pairs_in_use;
    state.SetItemsProcessed(state.iterations() * Pairs_in_use);
}
BENCHMARK(BM_PassAllDue)->Unit(benchmark::kMicrosecond);

// No pair due: every pair waits for days.
void BM_PassNoneDue(benchmark::State &state)
{
    battle_ready(sphere_handler_later, 1);
    Handler_calls = 0;
    for (auto _ : state) {
        timestamp_advance(FRAME_S);
        obj_check_all_collisions(FRAME_S);
    }
    state.counters["pairs"] = (double)Pairs_in_use;
    state.counters["calls"] = (double)Handler_calls;
}
BENCHMARK(BM_PassNoneDue)->Unit(benchmark::kMicrosecond);

// Offers every couple of the battle once, later object first, as the merge
// of a level's objects does; returns the dearest single call that grew the
// pool in *worst_growth_us.
// The thread's processor time: a call is not charged for the time the
// thread waits while a busy machine runs other work.
double thread_cpu_us()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double)ts.tv_sec * 1e6 + (double)ts.tv_nsec / 1e3;
}

int Growth_calls = 0;
double Growth_total_us = 0.0;

void pair_battle(double *worst_growth_us)
{
    for (object *o = obj_used_list.next; o != &obj_used_list; o = o->next) {
        for (object *other = obj_used_list.next; other != o; other = other->next) {
            if (!worst_growth_us) {
                obj_add_pairs(o, other, -1, 0);
                continue;
            }
            const int size = Pair_pool_size;
            const double start = thread_cpu_us();
            obj_add_pairs(o, other, -1, 0);
            if (Pair_pool_size != size) {
                const double us = thread_cpu_us() - start;
                Growth_calls++;
                Growth_total_us += us;
                if (us > *worst_growth_us) {
                    *worst_growth_us = us;
                }
            }
        }
    }
}

// The battle merged onto the used ring without pairs.
void battle_unpaired()
{
    create_battle();
    obj_merge_created_list();
    for (object *o = obj_used_list.next; o != &obj_used_list; o = o->next) {
        obj_remove_pairs(o);
    }
}

void BM_PairingAtLevelStart(benchmark::State &state)
{
    battle_unpaired();
    for (auto _ : state) {
        state.PauseTiming();
        obj_pairs_reset();
        state.ResumeTiming();
        pair_battle(nullptr);
    }
    state.counters["pairs"] = (double)Pairs_in_use;
    state.counters["pool"] = (double)Pair_pool_size;
    state.SetItemsProcessed(state.iterations() * Pairs_in_use);
}
BENCHMARK(BM_PairingAtLevelStart)->Unit(benchmark::kMillisecond);

// The first level of a process: the pool's growth blocks are new memory,
// and the page faults of touching them are part of the price.
void BM_PairingAtFirstLevelStart(benchmark::State &state)
{
    battle_unpaired();
    for (auto _ : state) {
        state.PauseTiming();
        obj_pairs_free();
        // Hands the freed blocks back to the system, as a new process has
        // none to reuse.
        malloc_trim(0);
        obj_pairs_reset();
        state.ResumeTiming();
        pair_battle(nullptr);
    }
    state.counters["pairs"] = (double)Pairs_in_use;
    state.SetItemsProcessed(state.iterations() * Pairs_in_use);
}
BENCHMARK(BM_PairingAtFirstLevelStart)->Unit(benchmark::kMillisecond);

// Releases every pair newest first: the free list then hands out the
// records in the order a fresh pool does.
void release_all_pairs()
{
    while (Pairs_used.next) {
        obj_remove_pair(Pairs_used.next);
    }
}

// Baseline: the same pairs into a pool already large enough.
void BM_PairingIntoPresizedPool(benchmark::State &state)
{
    battle_unpaired();
    pair_battle(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        release_all_pairs();
        // A pass drops the filings of the released pairs, as the next frame
        // would.
        obj_check_all_collisions(FRAME_S);
        const int size = Pair_pool_size;
        state.ResumeTiming();
        pair_battle(nullptr);
        if (Pair_pool_size != size) {
            state.SkipWithError("the pool grew");
        }
    }
    state.counters["pairs"] = (double)Pairs_in_use;
    state.SetItemsProcessed(state.iterations() * Pairs_in_use);
}
BENCHMARK(BM_PairingIntoPresizedPool)->Unit(benchmark::kMillisecond);

// The dearest single obj_add_pairs call that grew the pool while pairing the
// battle from a fresh pool (the most one frame can pay for growth), and the
// mean of those calls, in thread processor time.
void BM_PoolGrowthWorstCall(benchmark::State &state)
{
    battle_unpaired();
    double worst = 0.0;
    Growth_calls = 0;
    Growth_total_us = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        obj_pairs_reset();
        state.ResumeTiming();
        pair_battle(&worst);
    }
    state.counters["worst_growth_us"] = worst;
    state.counters["mean_growth_us"] = Growth_calls ? Growth_total_us / Growth_calls : 0.0;
    state.counters["growths"] = (double)Growth_calls / (double)state.iterations();
}
BENCHMARK(BM_PoolGrowthWorstCall)->Unit(benchmark::kMillisecond)->Iterations(3);

// Removing the pairs of one laser (then, untimed, pairing it again).
void BM_RemoveOneObjectsPairs(benchmark::State &state)
{
    battle_ready(sphere_handler, 0);
    int next = 0;
    int64_t removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        object *o = &obj_array[Weapons[next].objnum];
        next = (next + 1) % BATTLE_WEAPONS;
        removed += o->num_pairs;
        state.ResumeTiming();
        obj_remove_pairs(o);
        state.PauseTiming();
        for (object *other = obj_used_list.next; other != &obj_used_list; other = other->next) {
            obj_add_pairs(o, other, -1, 0);
        }
        state.ResumeTiming();
    }
    state.counters["pairs_each"] = (double)removed / (double)state.iterations();
    state.SetItemsProcessed(removed);
}
BENCHMARK(BM_RemoveOneObjectsPairs)->Unit(benchmark::kMicrosecond);

// Baseline: walking the same laser's pairs once, reading both objects.
void BM_WalkOneObjectsPairs(benchmark::State &state)
{
    battle_ready(sphere_handler, 0);
    int next = 0;
    int64_t walked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        object *o = &obj_array[Weapons[next].objnum];
        next = (next + 1) % BATTLE_WEAPONS;
        state.ResumeTiming();
        float sum = 0.0f;
        for (obj_pair *p = obj_first_pair(o); p; p = obj_next_pair(p, o)) {
            sum += p->a->radius + p->b->radius;
            walked++;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["pairs_each"] = (double)walked / (double)state.iterations();
    state.SetItemsProcessed(walked);
}
BENCHMARK(BM_WalkOneObjectsPairs)->Unit(benchmark::kMicrosecond);

}  // namespace
