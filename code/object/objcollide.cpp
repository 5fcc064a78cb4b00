// Collision pairs: the pool with its free and live lists, the choice of a
// pair's handler by the two object types, the per-frame pass, the weapon
// reach test that schedules weapon pairs, the freeing of weapon slots and
// the prediction queries of the AI.

#include "object/objcollide.h"

#include "ai/ai.h"
#include "asteroid/asteroid.h"
#include "cmdline/cmdline.h"
#include "debris/debris.h"
#include "gamesnd/gamesnd.h"
#include "hud/hud.h"
#include "hud/hudmessage.h"
#include "hud/hudshield.h"
#include "hud/hudwingmanstatus.h"
#include "io/joy.h"
#include "io/timer.h"
#include "model/model.h"
#include "network/multi.h"
#include "object/collide_internal.h"
#include "object/objectdock.h"
#include "parse/lua.h"
#include "parse/scripting.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "sound/sound.h"
#include "weapon/beam.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

obj_pair *Pair_pool = nullptr;
int Pair_pool_size = 0;
obj_pair *Pairs_free = nullptr;
obj_pair Pairs_used = {};
int Pairs_in_use = 0;
sbyte Pair_weapon_marks[PAIR_WEAPON_MARKS];

// ------------------------------------------------------------------ sounds

int collide_play_3d_sound(int game_sound, const vec3d *pos)
{
    if (!Snds || game_sound < 0 || game_sound >= Num_game_sounds) {
        return -1;
    }
    return snd_play_3d(&Snds[game_sound], pos, &r3d_eye_position);
}

// ------------------------------------------------------------------ helpers

int collide_player_warpout_stage()
{
    return Player ? Player->control_mode : 0;
}

int collide_parent_is_player(const object *weapon_obj)
{
    const int parent = weapon_obj->parent;
    if (parent < 0 || parent >= MAX_OBJECTS) {
        return 0;
    }
    const object *parent_obj = &obj_array[parent];
    return parent_obj->signature == weapon_obj->parent_sig && (parent_obj->flags & OBJ_FLAG_PLAYER_SHIP);
}

// A delay beyond this (about three days) is as good as never meeting within
// a mission; it keeps the sum with the ticker far from overflow.
#define COLLIDE_MAX_DELAY_MS 0x10000000

int collide_timestamp_ms(float delay_ms)
{
    if (!(delay_ms > 0.0f)) {
        return timestamp(0);
    }
    if (delay_ms >= (float)COLLIDE_MAX_DELAY_MS) {
        return timestamp(COLLIDE_MAX_DELAY_MS);
    }
    return timestamp((int)delay_ms);
}

void collide_schedule(obj_pair *pair, float delay_ms, float threshold_ms)
{
    if (delay_ms > threshold_ms) {
        pair->next_check_time = collide_timestamp_ms(delay_ms);
    } else {
        pair->next_check_time = timestamp(0);
    }
}

void collide_set_hook_object(const char *name, object *objp)
{
    const script_object_ref handle = {objp, objp->signature};
    lua_object_data data;
    data.type_index = objp->type == OBJ_WEAPON ? Lua_type_weapon : Lua_type_ship;
    data.data = &handle;
    data.size = (int)sizeof(handle);
    script_set_hook_var(&Script_host, name, data);
}

void collide_remove_hook_var(const char *name)
{
    script_remove_hook_var(&Script_host, name);
}

// ------------------------------------------------------------------ pool

// The pool is a list of blocks that never move: the first of
// PAIR_POOL_START_SIZE records, each later one of PAIR_POOL_GROW_STEP. A
// growth costs one block, whatever the number of live pairs. Records start
// on cache lines (see obj_pair).
struct obj_pair_block {
    obj_pair *records;
    void *memory;  // as allocated, before the alignment
};
static obj_pair_block *Pair_blocks = nullptr;
static int Pair_num_blocks = 0;
static int Pair_blocks_capacity = 0;
static int Pair_block_sizes_first = 0;

static_assert(sizeof(obj_pair) % 32 == 0, "pair records keep their first 32 bytes on one cache line");
static_assert(offsetof(obj_pair, filing) + sizeof(unsigned) <= 32, "a pass reads only the first 32 bytes");

// The next block of the pool, allocated ahead and cleared and chained a few
// records with each new pair, so that no single call pays for touching a
// whole fresh block; a growth then only links it in.
static obj_pair_block Pair_reserve = {};
static int Pair_reserve_ready = 0;  // records of the reserve made ready so far
// Growth blocks of an earlier pool, kept by a reset for the next level's
// growth: memory the process already touched costs no page faults, which
// at level start are most of the price of pairing a battle.
// Held through a pointer that is never destroyed: a vector freed among the
// static destructors at exit would drop the last reference to the kept
// blocks before the leak check of a sanitizer build looks for them.
static std::vector<obj_pair_block> &Pair_spare_blocks = *new std::vector<obj_pair_block>();
#define PAIR_RESERVE_STEP 4

// The live list's last pair (the header while the list is empty).
static obj_pair *Pairs_used_last = &Pairs_used;
// Keys of the next pair put at the front or at the end of the live list.
static long long Pair_front_order = 0;
static long long Pair_back_order = 0;

// Each object's pairs, in live-list order.
struct obj_pair_ends {
    obj_pair *first;
    obj_pair *last;
};
static obj_pair_ends Pair_lists[MAX_OBJECTS];

// The schedule. A filing is a small record (pair, its place in the live
// list, time, filing count) kept in arrays, so that a pass gathers and
// orders its due pairs without reading any pair record, and reads each due
// pair once, to run it.
// Filings at or before Pair_clock wait on Pair_due. Later filings before
// Pair_fine_end sit in the fine wheel (slots of 2^PAIR_FINE_SHIFT ms); those
// within PAIR_COARSE_SLOTS slots of 2^PAIR_COARSE_SHIFT ms from there sit in
// the coarse wheel, whose slots a pass pours into the fine wheel as the
// clock comes near. Both wheels have few slots, so filing a pair writes to
// the end of an array already in cache. Filings further ahead wait on
// Pair_far, which every pass sweeps in part (in proportion to the time gone
// by, a whole lap per quarter turn), moving nearer those that come within
// reach of the wheels. Pairs that never come due (time 0) are not filed.
// A filing counts only while its count equals the pair's: filing the pair
// again, taking it for a pass or releasing it raises the pair's count, and
// stale filings are dropped when met.
#define PAIR_FINE_SHIFT 5
#define PAIR_COARSE_SHIFT 8
#define PAIR_COARSE_MS (1 << PAIR_COARSE_SHIFT)
#define PAIR_COARSE_SLOTS 512
// Pair_fine_end stays more than one and at most two coarse slots ahead of
// the clock: the fine wheel covers two.
#define PAIR_FINE_SLOTS (2 << (PAIR_COARSE_SHIFT - PAIR_FINE_SHIFT))
#define PAIR_TURN_MS (PAIR_COARSE_SLOTS << PAIR_COARSE_SHIFT)
#define PAIR_FAR_LAP_MS (PAIR_TURN_MS / 4)

struct obj_pair_filing {
    obj_pair *pair;
    long long order;  // the pair's place in the live list
    int when;
    unsigned count;
};

// A wheel slot is a list of chunks of filings taken from one shared store:
// slots fill and empty by turns, and a chunk emptied in one is filled again
// in another while still in cache, where arrays of their own would each
// grow to their peak, copying as they grow.
#define PAIR_CHUNK_FILINGS 170
struct obj_pair_chunk {
    obj_pair_chunk *next;
    obj_pair_filing filings[PAIR_CHUNK_FILINGS];
};
// The count of the chunk being filled is kept here, in the small slot array,
// so that filing writes to one line of the chunk only; the chunks after the
// first are full.
struct obj_pair_slot {
    obj_pair_chunk *head;  // the chunk being filled
    int count;             // its filings
};

static obj_pair_slot Pair_fine[PAIR_FINE_SLOTS];
static obj_pair_slot Pair_coarse[PAIR_COARSE_SLOTS];
static obj_pair_chunk *Pair_free_chunks = nullptr;
static std::vector<obj_pair_filing> Pair_due;
static std::vector<obj_pair_filing> Pair_far;
static size_t Pair_far_cursor = 0;
static int Pair_clock = 1;
static long long Pair_fine_end = 0;  // a multiple of PAIR_COARSE_MS

// The due filings a pass takes, then sorted into live-list order.
static std::vector<obj_pair_filing> Pair_batch;

static void obj_slot_push(obj_pair_slot *slot, const obj_pair_filing &f)
{
    obj_pair_chunk *chunk = slot->head;
    if (!chunk || slot->count == PAIR_CHUNK_FILINGS) {
        chunk = Pair_free_chunks;
        if (chunk) {
            Pair_free_chunks = chunk->next;
        } else {
            chunk = (obj_pair_chunk *)mem_alloc(sizeof(obj_pair_chunk));
        }
        chunk->next = slot->head;
        slot->head = chunk;
        slot->count = 0;
    }
    chunk->filings[slot->count++] = f;
}

// Empties the slot: hands each of its filings to take, then the chunk back
// to the store. take may file into this very slot again.
template <typename Take>
static void obj_slot_drain(obj_pair_slot *slot, Take take)
{
    obj_pair_chunk *chunk = slot->head;
    int count = slot->count;
    slot->head = nullptr;
    slot->count = 0;
    while (chunk) {
        for (int i = 0; i < count; i++) {
            take(chunk->filings[i]);
        }
        obj_pair_chunk *next = chunk->next;
        chunk->next = Pair_free_chunks;
        Pair_free_chunks = chunk;
        chunk = next;
        count = PAIR_CHUNK_FILINGS;
    }
}

static void obj_slot_clear(obj_pair_slot *slot)
{
    obj_slot_drain(slot, [](const obj_pair_filing &) {});
}

// A pass in progress, and a count of pool resets so that a pass notices one
// made by a handler's callees.
static int Pair_pass_running = 0;
static int Pair_pool_epoch = 0;

// Clears count records and chains them in index order.
static void obj_pairs_chain(obj_pair *first, int count)
{
    memset(first, 0, sizeof(obj_pair) * (size_t)count);
    for (int i = 0; i < count - 1; i++) {
        first[i].next = &first[i + 1];
    }
    first[count - 1].next = nullptr;
}

// Allocates count records starting on a cache line; records null on failure.
static obj_pair_block obj_pairs_alloc_block(int count)
{
    obj_pair_block block = {};
    block.memory = mem_alloc(sizeof(obj_pair) * (size_t)count + 63, 1);
    if (block.memory) {
        block.records = (obj_pair *)(((uintptr_t)block.memory + 63) & ~(uintptr_t)63);
    }
    return block;
}

// Frees the pool's blocks; with keep_spares the growth blocks (and the
// reserve) are kept for a later pool instead.
static void obj_pairs_free_blocks(int keep_spares)
{
    // Kept blocks are taken from the back: the next pool grows into them in
    // the order this one did, its old reserve last.
    if (keep_spares && Pair_reserve.memory) {
        Pair_spare_blocks.push_back(Pair_reserve);
    } else {
        mem_free(Pair_reserve.memory);
    }
    Pair_reserve = {};
    for (int i = Pair_num_blocks - 1; i >= 0; i--) {
        if (keep_spares && i > 0) {
            Pair_spare_blocks.push_back(Pair_blocks[i]);
        } else {
            mem_free(Pair_blocks[i].memory);
        }
    }
    Pair_blocks = (obj_pair_block *)mem_free(Pair_blocks);
    Pair_num_blocks = 0;
    Pair_blocks_capacity = 0;
    Pair_block_sizes_first = 0;
    Pair_pool = nullptr;
    Pair_reserve_ready = 0;
    if (!keep_spares) {
        for (const obj_pair_block &block : Pair_spare_blocks) {
            mem_free(block.memory);
        }
        Pair_spare_blocks.clear();
        Pair_spare_blocks.shrink_to_fit();
    }
}

// Room in the block list for one more block; 0 when the allocation fails.
static int obj_pairs_room_for_block()
{
    if (Pair_num_blocks < Pair_blocks_capacity) {
        return 1;
    }
    const int capacity = Pair_blocks_capacity ? Pair_blocks_capacity * 2 : 64;
    obj_pair_block *blocks = (obj_pair_block *)mem_alloc(sizeof(obj_pair_block) * (size_t)capacity, 1);
    if (!blocks) {
        return 0;
    }
    if (Pair_num_blocks > 0) {
        memcpy(blocks, Pair_blocks, sizeof(obj_pair_block) * (size_t)Pair_num_blocks);
    }
    mem_free(Pair_blocks);
    Pair_blocks = blocks;
    Pair_blocks_capacity = capacity;
    return 1;
}

// Allocates the next block ahead, untouched; without memory the growth
// allocates it itself.
static void obj_pairs_alloc_reserve()
{
    if (!Pair_reserve.memory) {
        if (!Pair_spare_blocks.empty()) {
            Pair_reserve = Pair_spare_blocks.back();
            Pair_spare_blocks.pop_back();
        } else {
            Pair_reserve = obj_pairs_alloc_block(PAIR_POOL_GROW_STEP);
        }
        Pair_reserve_ready = 0;
    }
}

// Clears and chains up to count more records of the reserve.
static void obj_pairs_prepare_reserve(int count)
{
    if (!Pair_reserve.records || Pair_reserve_ready >= PAIR_POOL_GROW_STEP) {
        return;
    }
    const int start = Pair_reserve_ready;
    const int end = std::min(start + count, PAIR_POOL_GROW_STEP);
    obj_pairs_chain(Pair_reserve.records + start, end - start);
    if (start > 0) {
        Pair_reserve.records[start - 1].next = &Pair_reserve.records[start];
    }
    Pair_reserve_ready = end;
}

static void obj_pairs_set_clock(int now)
{
    Pair_clock = now > 1 ? now : 1;
    Pair_fine_end = (((long long)Pair_clock >> PAIR_COARSE_SHIFT) + 2) << PAIR_COARSE_SHIFT;
}

static void obj_pairs_clear_schedule()
{
    for (obj_pair_slot &slot : Pair_fine) {
        obj_slot_clear(&slot);
    }
    for (obj_pair_slot &slot : Pair_coarse) {
        obj_slot_clear(&slot);
    }
    Pair_due.clear();
    Pair_far.clear();
    Pair_far_cursor = 0;
    obj_pairs_set_clock(timestamp_now());
}

void obj_pairs_reset()
{
    Pairs_used.next = nullptr;
    Pairs_used_last = &Pairs_used;
    Pairs_in_use = 0;
    Pair_front_order = 0;
    Pair_back_order = 0;
    Pair_pool_epoch++;
    // The counts named pairs of the old pool; keep them matching the empty
    // live list.
    for (int i = 0; i < MAX_OBJECTS; i++) {
        obj_array[i].num_pairs = 0;
    }
    memset(Pair_lists, 0, sizeof(Pair_lists));
    obj_pairs_clear_schedule();

    obj_pairs_free_blocks(1);
    Pairs_free = nullptr;
    const obj_pair_block fresh = obj_pairs_alloc_block(PAIR_POOL_START_SIZE);
    if (!fresh.records || !obj_pairs_room_for_block()) {
        mem_free(fresh.memory);
        obj_pairs_free_blocks(0);
        return;
    }
    obj_pairs_chain(fresh.records, PAIR_POOL_START_SIZE);
    Pair_blocks[Pair_num_blocks++] = fresh;
    Pair_pool = fresh.records;
    Pair_pool_size = PAIR_POOL_START_SIZE;
    Pair_block_sizes_first = PAIR_POOL_START_SIZE;
    Pairs_free = fresh.records;
    obj_pairs_alloc_reserve();
}

void obj_pairs_free()
{
    obj_pairs_free_blocks(0);
    Pair_pool_size = 0;
    Pairs_free = nullptr;
    Pairs_used.next = nullptr;
    Pairs_used_last = &Pairs_used;
    Pairs_in_use = 0;
    Pair_pool_epoch++;
    memset(Pair_lists, 0, sizeof(Pair_lists));
    obj_pairs_clear_schedule();
    while (Pair_free_chunks) {
        obj_pair_chunk *next = Pair_free_chunks->next;
        mem_free(Pair_free_chunks);
        Pair_free_chunks = next;
    }
}

int obj_pair_in_pool(const obj_pair *pair)
{
    for (int i = 0; i < Pair_num_blocks; i++) {
        const int count = i == 0 ? Pair_block_sizes_first : PAIR_POOL_GROW_STEP;
        if (pair >= Pair_blocks[i].records && pair < Pair_blocks[i].records + count) {
            return 1;
        }
    }
    return 0;
}

// Adds the reserve (1000 records) at the end of the free list and allocates
// the next one. No record moves, so a running pass keeps every pointer it
// holds. A failed allocation keeps the pool as it is.
static void obj_pairs_grow()
{
    if (!obj_pairs_room_for_block()) {
        return;
    }
    obj_pairs_alloc_reserve();
    if (!Pair_reserve.records) {
        return;
    }
    // Normally ready long since: a growth comes 1000 new pairs after the last.
    obj_pairs_prepare_reserve(PAIR_POOL_GROW_STEP);
    obj_pair *block = Pair_reserve.records;
    Pair_blocks[Pair_num_blocks++] = Pair_reserve;
    Pair_reserve = {};
    Pair_reserve_ready = 0;
    if (!Pairs_free) {
        Pairs_free = block;
    } else {
        // Growth starts while a few records are still free: this walk is short.
        obj_pair *last = Pairs_free;
        while (last->next) {
            last = last->next;
        }
        last->next = block;
    }
    Pair_pool_size += PAIR_POOL_GROW_STEP;
    obj_pairs_alloc_reserve();
}

// ------------------------------------------------------------------ schedule

static int obj_filing_current(const obj_pair_filing &f)
{
    return f.count == f.pair->filing;
}

// Files f on the due list or in a wheel by its time; 0 when it is too far
// ahead for the wheels.
static int obj_pair_file_near(const obj_pair_filing &f)
{
    if (f.when <= Pair_clock) {
        Pair_due.push_back(f);
    } else if (f.when < Pair_fine_end) {
        obj_slot_push(&Pair_fine[(f.when >> PAIR_FINE_SHIFT) & (PAIR_FINE_SLOTS - 1)], f);
    } else if ((f.when >> PAIR_COARSE_SHIFT) - (Pair_fine_end >> PAIR_COARSE_SHIFT) < PAIR_COARSE_SLOTS) {
        obj_slot_push(&Pair_coarse[(f.when >> PAIR_COARSE_SHIFT) & (PAIR_COARSE_SLOTS - 1)], f);
    } else {
        return 0;
    }
    return 1;
}

// Files the pair by its next check time; an older filing stops counting.
// order is the pair's own, which a pass passes in so as not to read it.
static void obj_pair_file_at(obj_pair *pair, long long order)
{
    const int when = pair->next_check_time;
    pair->filing++;
    if (when == 0) {
        return;
    }
    const obj_pair_filing f = {pair, order, when, pair->filing};
    if (!obj_pair_file_near(f)) {
        Pair_far.push_back(f);
    }
}

static void obj_pair_file(obj_pair *pair)
{
    obj_pair_file_at(pair, pair->order);
}

static void obj_pair_unfile(obj_pair *pair)
{
    pair->filing++;
}

// Sweeps the share of the far list that the time gone by calls for (the
// clock already moved on): filings due by now go to the batch, those within
// reach of the wheels into them, stale ones are dropped.
static void obj_pairs_sweep_far(long long elapsed)
{
    if (Pair_far.empty()) {
        return;
    }
    if (elapsed >= PAIR_FAR_LAP_MS) {
        // A whole lap: one pass over the list in place. (Swept from the
        // cursor round, the filings moved in from the end after the turn
        // would be looked at twice and others not at all.)
        size_t kept = 0;
        for (size_t i = 0; i < Pair_far.size(); i++) {
            const obj_pair_filing f = Pair_far[i];
            if (!obj_filing_current(f)) {
                continue;
            }
            if (f.when <= Pair_clock) {
                Pair_batch.push_back(f);
            } else if (!obj_pair_file_near(f)) {
                Pair_far[kept++] = f;
            }
        }
        Pair_far.resize(kept);
        Pair_far_cursor = 0;
        return;
    }
    const long long size = (long long)Pair_far.size();
    long long budget = size * elapsed / PAIR_FAR_LAP_MS + 1;
    while (budget-- > 0 && !Pair_far.empty()) {
        if (Pair_far_cursor >= Pair_far.size()) {
            Pair_far_cursor = 0;
        }
        const obj_pair_filing f = Pair_far[Pair_far_cursor];
        int moved = 1;
        if (!obj_filing_current(f)) {
            // Dropped.
        } else if (f.when <= Pair_clock) {
            Pair_batch.push_back(f);
        } else {
            moved = obj_pair_file_near(f);
        }
        if (moved) {
            // The last filing takes its place and is looked at next.
            Pair_far[Pair_far_cursor] = Pair_far.back();
            Pair_far.pop_back();
        } else {
            Pair_far_cursor++;
        }
    }
}

// The game clock went back (a reset or its wrap): file every pair again
// against the new time.
static void obj_pairs_refile_all(int now)
{
    obj_pairs_clear_schedule();
    obj_pairs_set_clock(now);
    for (obj_pair *pair = Pairs_used.next; pair; pair = pair->next) {
        obj_pair_file(pair);
    }
}

// ------------------------------------------------------------------ admission

// Weapon-weapon: which couples of weapons may meet, and in which order.
// Returns 0 for no pair; otherwise the first object in *first.
static int collide_admit_weapons(object *a, object *b, object **first, object **second)
{
    const weapon_class_info *wa = collide_weapon_class_of(a);
    const weapon_class_info *wb = collide_weapon_class_of(b);
    if (!wa || !wb) {
        return 0;
    }
    const int a_primary = wa->subtype == WEAPON_SUBTYPE_PRIMARY;
    const int b_primary = wb->subtype == WEAPON_SUBTYPE_PRIMARY;
    const int a_bomb = (wa->flags & WCF_BOMB) != 0;
    const int b_bomb = (wb->flags & WCF_BOMB) != 0;
    if (a_primary && b_primary) {
        return 0;
    }
    if (a_primary) {
        if (!b_bomb) {
            return 0;
        }
        *first = a;
        *second = b;
        return 1;
    }
    if (b_primary) {
        if (!a_bomb) {
            return 0;
        }
        *first = b;
        *second = a;
        return 1;
    }
    if (!a_bomb && !b_bomb) {
        return 0;
    }
    *first = a;
    *second = b;
    return 1;
}

// The longest frame the game steps (seconds).
#define COLLIDE_LONGEST_FRAME_S 0.25f

// Whether the other object lies so far beyond the weapon's reach that the
// pair's first test, a frame later, would only drop it: farther (with a
// quarter more) than both could close at their top speeds (the other
// ship's afterburner included) within the weapon's life and a frame, and
// too far for that test's threat notice (within a second of the weapon's
// flight). A subspace missile, which jumps, is never out of reach.
// The speed at which the other object may close on a weapon (its
// afterburner included), as the reach test takes it.
static float collide_reach_speed(const object *other)
{
    float other_speed = std::max(other->phys_info.max_vel.z, 10.0f);
    other_speed = std::max(other_speed, sqrtf(vec3d_mag_squared(&other->phys_info.vel)) + 10.0f);
    if (const ship_class_info *sip = collide_ship_class_of(other)) {
        other_speed = std::max(other_speed, sip->afterburner_max_velocity.z);
        other_speed = std::max(other_speed, sip->max_velocity.z);
    }
    return other_speed;
}

// The reach test of a weapon that may be out of reach (not a subspace
// missile) and an object at other_pos of other_radius closing at
// other_speed.
static int collide_weapon_beyond(const object *weapon_obj, const weapon_instance *wp, const vec3d *other_pos,
                                 float other_radius, float other_speed)
{
    const float weapon_speed = std::max(weapon_obj->phys_info.max_vel.z, weapon_obj->phys_info.speed);
    const float closing = (weapon_speed + other_speed) * COLLIDE_LONGEST_FRAME_S;
    const float schedule = (weapon_speed + other_speed) * std::max(wp->lifeleft, 0.0f) + closing;
    const float threat = weapon_speed + closing;
    const float reach = 1.25f * std::max(schedule, threat) + other_radius + 10.0f;
    if (!std::isfinite(reach)) {
        return 0;
    }
    return vec3d_dist_squared(&weapon_obj->pos, other_pos) > reach * reach;
}

static int collide_weapon_out_of_reach(const object *weapon_obj, const object *other)
{
    const weapon_instance *wp = collide_weapon_of(weapon_obj);
    const weapon_class_info *wip = collide_weapon_class_of(weapon_obj);
    if (!wp || !wip || (wip->flags2 & WCF2_LOCAL_SSM)) {
        return 0;
    }
    return collide_weapon_beyond(weapon_obj, wp, &other->pos, other->radius, collide_reach_speed(other));
}

// Ship-weapon: computer-flown ships' lasers never hit friendly small craft,
// and no weapon pairs with a ship far beyond its reach.
// Whether the weapon is a computer-flown ship's laser, which never pairs
// with its shooter's team's small craft; then *team is that team.
static int collide_weapon_spares_team(const object *weapon_obj, const weapon_class_info *wip, int *team)
{
    if (collide_parent_is_player(weapon_obj) || wip->subtype != WEAPON_SUBTYPE_PRIMARY) {
        return 0;
    }
    const int parent = weapon_obj->parent;
    if (parent < 0 || parent >= MAX_OBJECTS || obj_array[parent].signature != weapon_obj->parent_sig) {
        return 0;
    }
    const ship *shooter = ship_of_object(&obj_array[parent]);
    if (!shooter) {
        return 0;
    }
    *team = shooter->team;
    return 1;
}

static int collide_admit_ship_weapon(const object *ship_obj, const object *weapon_obj)
{
    const weapon_class_info *wip = collide_weapon_class_of(weapon_obj);
    const ship *target = ship_of_object(ship_obj);
    if (!wip || !target) {
        return 1;
    }
    if (collide_weapon_out_of_reach(weapon_obj, ship_obj)) {
        return 0;
    }
    if (!(collide_class_flags(ship_obj) & SCF_SMALL_SHIP)) {
        return 1;
    }
    int spared = 0;
    return !collide_weapon_spares_team(weapon_obj, wip, &spared) || spared != target->team;
}

// The approach value of a weapon and another object: for a primary the
// closing speed along the weapon's heading, otherwise the agreement of the
// two velocities.
static float collide_weapon_approach(const object *weapon_obj, const object *other, const weapon_class_info *wip)
{
    if (wip->subtype == WEAPON_SUBTYPE_PRIMARY) {
        vec3d rel;
        vec3d_sub(&rel, &weapon_obj->phys_info.vel, &other->phys_info.vel);
        return -vec3d_dot(&rel, &weapon_obj->orient.fvec);
    }
    return vec3d_dot(&other->phys_info.vel, &weapon_obj->phys_info.vel);
}

// Whether other lies behind the weapon by more than its radius and is not
// closing.
static int collide_weapon_behind(const object *weapon_obj, const object *other, const weapon_class_info *wip)
{
    if (collide_weapon_approach(weapon_obj, other, wip) > 0.0f) {
        return 0;
    }
    vec3d to_other;
    vec3d_sub(&to_other, &other->pos, &weapon_obj->pos);
    return vec3d_dot(&to_other, &weapon_obj->orient.fvec) <= -other->radius;
}

// Weapon-debris: refused when the debris can never be reached.
static int collide_admit_weapon_debris(const object *weapon_obj, const object *debris_obj)
{
    const weapon_class_info *wip = collide_weapon_class_of(weapon_obj);
    const weapon_instance *wp = collide_weapon_of(weapon_obj);
    if (!wip || !wp || (wip->flags & WCF_HOMING)) {
        return 1;
    }
    if (collide_weapon_behind(weapon_obj, debris_obj, wip)) {
        return 0;
    }
    vec3d rel_vel;
    vec3d_sub(&rel_vel, &weapon_obj->phys_info.vel, &debris_obj->phys_info.vel);
    const float dist_sq = vec3d_dist_squared(&debris_obj->pos, &weapon_obj->pos);
    if (dist_sq > wp->lifeleft * wp->lifeleft * vec3d_mag_squared(&rel_vel)) {
        return 0;
    }
    if (!collide_parent_is_player(weapon_obj) && sqrtf(dist_sq) < 4.0f * debris_obj->radius + 200.0f) {
        return 0;
    }
    return 1;
}

// ------------------------------------------------------------------ lists

static obj_pair_ends *obj_pair_ends_of(const object *obj)
{
    return &Pair_lists[OBJ_INDEX(obj)];
}

static obj_pair **obj_pair_next_link(obj_pair *pair, const object *obj)
{
    return pair->a == obj ? &pair->a_next : &pair->b_next;
}

static obj_pair **obj_pair_prev_link(obj_pair *pair, const object *obj)
{
    return pair->a == obj ? &pair->a_prev : &pair->b_prev;
}

// Puts the pair at the front (or the end) of the object's own list.
static void obj_pair_link_object(obj_pair *pair, object *obj, int at_end)
{
    obj_pair_ends *ends = obj_pair_ends_of(obj);
    if (at_end) {
        *obj_pair_prev_link(pair, obj) = ends->last;
        *obj_pair_next_link(pair, obj) = nullptr;
        if (ends->last) {
            *obj_pair_next_link(ends->last, obj) = pair;
        } else {
            ends->first = pair;
        }
        ends->last = pair;
    } else {
        *obj_pair_prev_link(pair, obj) = nullptr;
        *obj_pair_next_link(pair, obj) = ends->first;
        if (ends->first) {
            *obj_pair_prev_link(ends->first, obj) = pair;
        } else {
            ends->last = pair;
        }
        ends->first = pair;
    }
}

static void obj_pair_unlink_object(obj_pair *pair, const object *obj)
{
    obj_pair_ends *ends = obj_pair_ends_of(obj);
    obj_pair *prev = *obj_pair_prev_link(pair, obj);
    obj_pair *next = *obj_pair_next_link(pair, obj);
    if (prev) {
        *obj_pair_next_link(prev, obj) = next;
    } else {
        ends->first = next;
    }
    if (next) {
        *obj_pair_prev_link(next, obj) = prev;
    } else {
        ends->last = prev;
    }
}

// The live list and both objects' lists keep one order: a pair put at the
// front of one is at the front of the others.
static void obj_pair_link_first(obj_pair *pair)
{
    pair->order = --Pair_front_order;
    pair->prev = &Pairs_used;
    pair->next = Pairs_used.next;
    if (pair->next) {
        pair->next->prev = pair;
    } else {
        Pairs_used_last = pair;
    }
    Pairs_used.next = pair;
    obj_pair_link_object(pair, pair->a, 0);
    obj_pair_link_object(pair, pair->b, 0);
}

static void obj_pair_link_last(obj_pair *pair)
{
    pair->order = ++Pair_back_order;
    pair->prev = Pairs_used_last;
    pair->next = nullptr;
    Pairs_used_last->next = pair;
    Pairs_used_last = pair;
    obj_pair_link_object(pair, pair->a, 1);
    obj_pair_link_object(pair, pair->b, 1);
}

#define PAIR_KEY(a, b) ((a) * 256 + (b))

// obj_add_pairs; with ship_weapon_admitted the caller has already found
// that a ship-weapon couple passes collide_admit_ship_weapon.
static void obj_add_pairs_admitted(object *a, object *b, int check_time, int add_to_end, int ship_weapon_admitted)
{
    if (!Pair_pool || Pair_pool_size == 0 || a == b) {
        return;
    }
    if (!(a->flags & OBJ_FLAG_COLLIDES) || !(b->flags & OBJ_FLAG_COLLIDES)) {
        return;
    }

    // A ship does collide with its own debris; otherwise parent and child
    // never pair.
    if (a->parent_sig == b->signature || b->parent_sig == a->signature) {
        const int own_debris = (a->type == OBJ_SHIP && b->type == OBJ_DEBRIS && b->parent_sig == a->signature) ||
                               (b->type == OBJ_SHIP && a->type == OBJ_DEBRIS && a->parent_sig == b->signature);
        if (!own_debris) {
            return;
        }
    }

    int (*check)(obj_pair *) = nullptr;
    object *first = a;
    object *second = b;
    switch (PAIR_KEY(a->type, b->type)) {
    case PAIR_KEY(OBJ_SHIP, OBJ_SHIP):
        check = collide_ship_ship_pair;
        break;
    case PAIR_KEY(OBJ_SHIP, OBJ_WEAPON):
        check = collide_ship_weapon_pair;
        break;
    case PAIR_KEY(OBJ_WEAPON, OBJ_SHIP):
        check = collide_ship_weapon_pair;
        first = b;
        second = a;
        break;
    case PAIR_KEY(OBJ_SHIP, OBJ_DEBRIS):
        check = collide_debris_ship_pair;
        first = b;
        second = a;
        break;
    case PAIR_KEY(OBJ_DEBRIS, OBJ_SHIP):
        check = collide_debris_ship_pair;
        break;
    case PAIR_KEY(OBJ_SHIP, OBJ_ASTEROID):
        check = collide_asteroid_ship_pair;
        first = b;
        second = a;
        break;
    case PAIR_KEY(OBJ_ASTEROID, OBJ_SHIP):
        check = collide_asteroid_ship_pair;
        break;
    case PAIR_KEY(OBJ_WEAPON, OBJ_WEAPON):
        check = collide_weapon_weapon_pair;
        if (!collide_admit_weapons(a, b, &first, &second)) {
            return;
        }
        break;
    case PAIR_KEY(OBJ_WEAPON, OBJ_DEBRIS):
        check = collide_debris_weapon_pair;
        first = b;
        second = a;
        break;
    case PAIR_KEY(OBJ_DEBRIS, OBJ_WEAPON):
        check = collide_debris_weapon_pair;
        break;
    case PAIR_KEY(OBJ_WEAPON, OBJ_ASTEROID):
        check = collide_asteroid_weapon_pair;
        first = b;
        second = a;
        break;
    case PAIR_KEY(OBJ_ASTEROID, OBJ_WEAPON):
        check = collide_asteroid_weapon_pair;
        break;
    case PAIR_KEY(OBJ_BEAM, OBJ_SHIP):
        check = beam_collide_ship;
        break;
    case PAIR_KEY(OBJ_BEAM, OBJ_WEAPON):
        check = beam_collide_weapon;
        break;
    case PAIR_KEY(OBJ_BEAM, OBJ_DEBRIS):
        check = beam_collide_debris;
        break;
    case PAIR_KEY(OBJ_BEAM, OBJ_ASTEROID):
        check = beam_collide_asteroid;
        break;
    default:
        return;
    }

    if (a->type == OBJ_BEAM && beam_pair_culled(a, b)) {
        return;
    }
    if (check == collide_ship_weapon_pair && !ship_weapon_admitted && !collide_admit_ship_weapon(first, second)) {
        return;
    }
    if (check == collide_debris_weapon_pair && !collide_admit_weapon_debris(second, first)) {
        return;
    }

    if (!Pairs_free) {
        return;
    }
    Pairs_in_use++;
    if (Pairs_in_use >= Pair_pool_size - PAIR_POOL_GROW_MARGIN) {
        obj_pairs_grow();
    }

    obj_pair *pair = Pairs_free;
    Pairs_free = pair->next;
    // The free list is last in, first out over records released anywhere in
    // the pool: fetch the next head now, so that the next pair made (most
    // often a few offers later in the same merge) does not wait for it.
    if (Pairs_free) {
        __builtin_prefetch(Pairs_free, 1);
    }
    obj_pairs_prepare_reserve(PAIR_RESERVE_STEP);
    pair->a = first;
    pair->b = second;
    pair->check_collision = check;
    pair->next_check_time = check_time == -1 ? timestamp(0) : check_time;
    if (add_to_end) {
        obj_pair_link_last(pair);
    } else {
        obj_pair_link_first(pair);
    }
    first->num_pairs++;
    second->num_pairs++;
    obj_pair_file(pair);
}

void obj_add_pairs(object *a, object *b, int check_time, int add_to_end)
{
    obj_add_pairs_admitted(a, b, check_time, add_to_end, 0);
}

// ------------------------------------------------------------------ merge

// What the merge notes of each object of the used ring: enough to tell,
// without opening the object's records again, that obj_add_pairs would
// make no pair of it and a new weapon.
enum {
    MERGE_NOTE_NEVER,           // pairs with no new weapon (no collisions, or a type without such pairs)
    MERGE_NOTE_ASK,             // obj_add_pairs decides
    MERGE_NOTE_SHIP,            // a ship: out of a weapon's reach it makes no pair
    MERGE_NOTE_WEAPON,          // a weapon: its class's kind decides
};
// A weapon class's kind for the weapon-weapon admission.
#define MERGE_WEAPON_PRIMARY 1
#define MERGE_WEAPON_BOMB 2

// (32 bytes: the notes of a whole battle stay within a small cache.)
struct obj_merge_note {
    int objnum;
    vec3d pos;
    float radius;
    float reach_speed;  // ships: collide_reach_speed
    int team;           // ships: the team
    sbyte kind;
    sbyte weapon_bits;  // weapons: MERGE_WEAPON_ bits, -1 without a class
    sbyte small;        // ships: a small craft
};
static_assert(sizeof(obj_merge_note) == 32, "merge notes pack into 32 bytes");
static std::vector<obj_merge_note> Merge_notes;
static int Merge_open = 0;

// The weapon-weapon admission bits of a weapon object; -1 without a class.
static int obj_merge_weapon_bits(const object *objp)
{
    const weapon_class_info *wip = collide_weapon_class_of(objp);
    if (!wip) {
        return -1;
    }
    return (wip->subtype == WEAPON_SUBTYPE_PRIMARY ? MERGE_WEAPON_PRIMARY : 0) |
           ((wip->flags & WCF_BOMB) ? MERGE_WEAPON_BOMB : 0);
}

static void obj_merge_note_object(object *objp)
{
    obj_merge_note note = {};
    note.objnum = OBJ_INDEX(objp);
    note.pos = objp->pos;
    note.radius = objp->radius;
    if (!(objp->flags & OBJ_FLAG_COLLIDES)) {
        note.kind = MERGE_NOTE_NEVER;
    } else if (objp->type == OBJ_SHIP) {
        const ship *shipp = ship_of_object(objp);
        note.kind = shipp ? MERGE_NOTE_SHIP : MERGE_NOTE_ASK;
        note.reach_speed = collide_reach_speed(objp);
        note.small = (shipp && (collide_class_flags(objp) & SCF_SMALL_SHIP)) ? 1 : 0;
        note.team = shipp ? shipp->team : 0;
    } else if (objp->type == OBJ_WEAPON) {
        note.kind = MERGE_NOTE_WEAPON;
        note.weapon_bits = (sbyte)obj_merge_weapon_bits(objp);
    } else if (objp->type == OBJ_DEBRIS || objp->type == OBJ_ASTEROID) {
        note.kind = MERGE_NOTE_ASK;
    } else {
        note.kind = MERGE_NOTE_NEVER;
    }
    Merge_notes.push_back(note);
}

void obj_merge_pairs_begin()
{
    Merge_notes.clear();
    for (object *objp = obj_used_list.next; objp != &obj_used_list; objp = objp->next) {
        obj_merge_note_object(objp);
    }
    Merge_open = 1;
}

// Whether collide_admit_weapons admits weapons of these kinds (both with a
// class).
static int obj_merge_weapons_admitted(int x, int y)
{
    const int x_primary = (x & MERGE_WEAPON_PRIMARY) != 0;
    const int y_primary = (y & MERGE_WEAPON_PRIMARY) != 0;
    const int x_bomb = (x & MERGE_WEAPON_BOMB) != 0;
    const int y_bomb = (y & MERGE_WEAPON_BOMB) != 0;
    if (x_primary && y_primary) {
        return 0;
    }
    if (x_primary) {
        return y_bomb;
    }
    if (y_primary) {
        return x_bomb;
    }
    return x_bomb || y_bomb;
}

// Offers a new weapon to every noted object, skipping those the notes show
// it would not pair with; a ship it may pair with has passed the
// admission here already.
static void obj_merge_offer_weapon(object *weapon_obj)
{
    const weapon_instance *wp = collide_weapon_of(weapon_obj);
    const weapon_class_info *wip = collide_weapon_class_of(weapon_obj);
    const int may_be_beyond = wp && wip && !(wip->flags2 & WCF2_LOCAL_SSM);
    int spared_team = 0;
    const int spares = wip && collide_weapon_spares_team(weapon_obj, wip, &spared_team);
    const int bits = obj_merge_weapon_bits(weapon_obj);
    const size_t count = Merge_notes.size();
    for (size_t i = 0; i < count; i++) {
        const obj_merge_note &note = Merge_notes[i];
        int admitted = 0;
        switch (note.kind) {
        case MERGE_NOTE_NEVER:
            continue;
        case MERGE_NOTE_SHIP:
            if (wip) {
                if (may_be_beyond &&
                    collide_weapon_beyond(weapon_obj, wp, &note.pos, note.radius, note.reach_speed)) {
                    continue;
                }
                if (spares && note.small && note.team == spared_team) {
                    continue;
                }
            }
            admitted = 1;
            break;
        case MERGE_NOTE_WEAPON:
            if (bits < 0 || note.weapon_bits < 0 || !obj_merge_weapons_admitted(bits, note.weapon_bits)) {
                continue;
            }
            break;
        default:
            break;
        }
        obj_add_pairs_admitted(weapon_obj, &obj_array[note.objnum], -1, 0, admitted);
    }
}

void obj_merge_pairs_add(object *obj, int pair_it)
{
    if (!Merge_open) {
        // Outside a merge: a merge of its own.
        obj_merge_pairs_begin();
        obj_merge_pairs_add(obj, pair_it);
        obj_merge_pairs_end();
        return;
    }
    if (pair_it && (obj->flags & OBJ_FLAG_COLLIDES)) {
        if (obj->type == OBJ_WEAPON) {
            obj_merge_offer_weapon(obj);
        } else {
            for (size_t i = 0; i < Merge_notes.size(); i++) {
                obj_add_pairs(obj, &obj_array[Merge_notes[i].objnum], -1, 0);
            }
        }
    }
    obj_merge_note_object(obj);
}

void obj_merge_pairs_end()
{
    Merge_notes.clear();
    Merge_open = 0;
}

// Unlinks the pair from every list, returns it to the free list and counts
// the release in its generation.
static void obj_pair_release(obj_pair *pair)
{
    obj_pair_unfile(pair);
    obj_pair_unlink_object(pair, pair->a);
    obj_pair_unlink_object(pair, pair->b);
    pair->prev->next = pair->next;
    if (pair->next) {
        pair->next->prev = pair->prev;
    } else {
        Pairs_used_last = pair->prev;
    }
    pair->a->num_pairs--;
    pair->b->num_pairs--;
    Pairs_in_use--;
    pair->a = nullptr;
    pair->b = nullptr;
    pair->prev = nullptr;
    pair->generation++;
    pair->next = Pairs_free;
    Pairs_free = pair;
}

void obj_remove_pair(obj_pair *pair)
{
    if (pair && pair->a && pair->b) {
        obj_pair_release(pair);
    }
}

void obj_remove_pairs(object *obj)
{
    obj_pair_ends *ends = obj_pair_ends_of(obj);
    while (ends->first) {
        obj_pair_release(ends->first);
    }
}

obj_pair *obj_first_pair(const object *obj)
{
    return obj_pair_ends_of(obj)->first;
}

obj_pair *obj_next_pair(const obj_pair *pair, const object *obj)
{
    return pair->a == obj ? pair->a_next : pair->b_next;
}

// Moves the filings of the coarse slot that starts at Pair_fine_end into the
// fine wheel, those due by now into the batch, and moves Pair_fine_end on by
// one coarse slot.
static void obj_pairs_pour_coarse(int now)
{
    obj_pair_slot *slot = &Pair_coarse[(Pair_fine_end >> PAIR_COARSE_SHIFT) & (PAIR_COARSE_SLOTS - 1)];
    obj_slot_drain(slot, [now](const obj_pair_filing &f) {
        if (f.when <= now) {
            Pair_batch.push_back(f);
        } else {
            obj_slot_push(&Pair_fine[(f.when >> PAIR_FINE_SHIFT) & (PAIR_FINE_SLOTS - 1)], f);
        }
    });
    Pair_fine_end += PAIR_COARSE_MS;
}

// Takes every filing due at or before now off the schedule into Pair_batch
// and moves the clock to now. Stale filings come along; the pass drops them.
static void obj_pairs_collect_due(int now)
{
    if (now < Pair_clock) {
        obj_pairs_refile_all(now);
    }
    // The due list opens the batch: handed over whole rather than copied
    // when the batch is empty (as a pass leaves it), the batch's old buffer
    // taking the due list's place.
    if (Pair_batch.empty()) {
        Pair_batch.swap(Pair_due);
    } else {
        Pair_batch.insert(Pair_batch.end(), Pair_due.begin(), Pair_due.end());
    }
    Pair_due.clear();

    // The fine slots from the clock up to now.
    const long long last = std::min((long long)now, Pair_fine_end - 1);
    if (last > Pair_clock) {
        const int first_slot = Pair_clock >> PAIR_FINE_SHIFT;
        const int last_slot = (int)(last >> PAIR_FINE_SHIFT);
        const int count = std::min(last_slot - first_slot + 1, PAIR_FINE_SLOTS);
        for (int i = 0; i < count; i++) {
            obj_pair_slot *slot = &Pair_fine[(first_slot + i) & (PAIR_FINE_SLOTS - 1)];
            obj_slot_drain(slot, [now, slot](const obj_pair_filing &f) {
                if (f.when > now) {
                    obj_slot_push(slot, f);
                } else {
                    Pair_batch.push_back(f);
                }
            });
        }
    }

    // The coarse slots the clock has reached; after a whole turn every one
    // has been poured.
    for (int poured = 0; Pair_fine_end <= now && poured < PAIR_COARSE_SLOTS; poured++) {
        obj_pairs_pour_coarse(now);
    }
    if (Pair_fine_end <= now) {
        Pair_fine_end = (((long long)now >> PAIR_COARSE_SHIFT) + 1) << PAIR_COARSE_SHIFT;
    }
    const long long elapsed = (long long)now - Pair_clock;
    Pair_clock = now;
    while (Pair_fine_end - now <= PAIR_COARSE_MS) {
        obj_pairs_pour_coarse(now);
    }
    obj_pairs_sweep_far(elapsed);
}

static std::vector<obj_pair_filing> Pair_batch_spare;
static std::vector<size_t> Pair_batch_runs;

// More runs than this and the batch is radix sorted instead of merged.
#define PAIR_BATCH_MAX_RUNS 64

// Radix sorts the batch, PAIR_RADIX_BITS at a time, by each place's offset
// from the smallest one, over the digits the spread of places needs; 0 when
// the spread is too wide for it (nothing done). Digits of 11 bits sort the
// usual spread (some millions of places) in two passes over the batch.
#define PAIR_RADIX_BITS 11
#define PAIR_RADIX_DIGITS 3
#define PAIR_RADIX_SIZE (1 << PAIR_RADIX_BITS)
static int obj_pairs_radix_sort_batch()
{
    const size_t n = Pair_batch.size();
    long long lo = Pair_batch[0].order;
    long long hi = lo;
    for (const obj_pair_filing &f : Pair_batch) {
        lo = std::min(lo, f.order);
        hi = std::max(hi, f.order);
    }
    const unsigned long long spread = (unsigned long long)hi - (unsigned long long)lo;
    int digits = 0;
    while (digits < PAIR_RADIX_DIGITS && (spread >> (PAIR_RADIX_BITS * digits)) != 0) {
        digits++;
    }
    if ((spread >> (PAIR_RADIX_BITS * digits)) != 0) {
        return 0;
    }
    static unsigned counts[PAIR_RADIX_DIGITS][PAIR_RADIX_SIZE];
    memset(counts, 0, sizeof(counts));
    for (const obj_pair_filing &f : Pair_batch) {
        const unsigned long long key = (unsigned long long)f.order - (unsigned long long)lo;
        for (int d = 0; d < digits; d++) {
            counts[d][(key >> (PAIR_RADIX_BITS * d)) & (PAIR_RADIX_SIZE - 1)]++;
        }
    }
    Pair_batch_spare.resize(n);
    obj_pair_filing *from = Pair_batch.data();
    obj_pair_filing *to = Pair_batch_spare.data();
    for (int d = 0; d < digits; d++) {
        unsigned *start = counts[d];
        unsigned sum = 0;
        for (int v = 0; v < PAIR_RADIX_SIZE; v++) {
            const unsigned c = start[v];
            start[v] = sum;
            sum += c;
        }
        for (size_t i = 0; i < n; i++) {
            const unsigned long long key = (unsigned long long)from[i].order - (unsigned long long)lo;
            to[start[(key >> (PAIR_RADIX_BITS * d)) & (PAIR_RADIX_SIZE - 1)]++] = from[i];
        }
        std::swap(from, to);
    }
    if (from != Pair_batch.data()) {
        Pair_batch.swap(Pair_batch_spare);
    }
    return 1;
}

// Sorts the batch into the order a walk of the live list would meet the
// pairs in. The batch comes in a few ordered runs: the due list, which the
// last pass filed in this order; each wheel slot, filled in order; the new
// pairs of a merge, put in front one by one and so in reverse. The runs are
// found (reversed ones turned round) and merged two by two, a pass over the
// batch per doubling; a batch of many short runs is radix sorted.
static void obj_pairs_sort_batch()
{
    const size_t n = Pair_batch.size();
    if (n < 2) {
        return;
    }
    obj_pair_filing *data = Pair_batch.data();
    std::vector<size_t> &runs = Pair_batch_runs;
    runs.clear();
    runs.push_back(0);
    for (size_t i = 0; i < n && runs.size() <= PAIR_BATCH_MAX_RUNS + 1;) {
        size_t j = i + 1;
        if (j < n && data[j].order < data[i].order) {
            while (j < n && data[j].order < data[j - 1].order) {
                j++;
            }
            std::reverse(data + i, data + j);
        } else {
            while (j < n && data[j].order >= data[j - 1].order) {
                j++;
            }
        }
        runs.push_back(j);
        i = j;
    }
    if (runs.back() != n) {
        if (n >= 32 && obj_pairs_radix_sort_batch()) {
            return;
        }
        std::sort(Pair_batch.begin(), Pair_batch.end(),
                  [](const obj_pair_filing &x, const obj_pair_filing &y) { return x.order < y.order; });
        return;
    }
    const auto earlier = [](const obj_pair_filing &x, const obj_pair_filing &y) { return x.order < y.order; };
    Pair_batch_spare.resize(n);
    while (runs.size() > 2) {
        obj_pair_filing *from = Pair_batch.data();
        obj_pair_filing *to = Pair_batch_spare.data();
        size_t kept = 0;
        size_t r = 0;
        for (; r + 2 < runs.size(); r += 2) {
            std::merge(from + runs[r], from + runs[r + 1], from + runs[r + 1], from + runs[r + 2], to + runs[r],
                       earlier);
            runs[kept++] = runs[r];
        }
        if (r + 1 < runs.size()) {
            // An odd run left over goes across as it is.
            std::copy(from + runs[r], from + runs[r + 1], to + runs[r]);
            runs[kept++] = runs[r];
        }
        runs[kept++] = n;
        runs.resize(kept);
        Pair_batch.swap(Pair_batch_spare);
    }
}

#define PAIR_PREFETCH_AHEAD 16

static int collide_pair_has_dead_weapon(const obj_pair *pair)
{
    return (pair->a->type == OBJ_WEAPON && (pair->a->flags & OBJ_FLAG_SHOULD_BE_DEAD)) ||
           (pair->b->type == OBJ_WEAPON && (pair->b->flags & OBJ_FLAG_SHOULD_BE_DEAD));
}

void obj_check_all_collisions()
{
    if (Cmdline_dis_collisions || Pair_pass_running) {
        return;
    }
    Pair_pass_running = 1;
    const int epoch = Pair_pool_epoch;

    Pair_batch.clear();
    obj_pairs_collect_due(timestamp_now());
    obj_pairs_sort_batch();
    if (!Pair_batch.empty()) {
        collide_broad_begin();
    }

    for (size_t i = 0; i < Pair_batch.size(); i++) {
        // The due pairs lie anywhere in the pool: ask for the record a few
        // pairs ahead so that its line arrives while these run, and, half as
        // far ahead (its record there by now), for its two objects.
        if (i + PAIR_PREFETCH_AHEAD < Pair_batch.size()) {
            __builtin_prefetch(Pair_batch[i + PAIR_PREFETCH_AHEAD].pair, 1);
        }
        if (i + PAIR_PREFETCH_AHEAD / 2 < Pair_batch.size()) {
            const obj_pair *soon = Pair_batch[i + PAIR_PREFETCH_AHEAD / 2].pair;
            if (soon->a && soon->b) {
                __builtin_prefetch(soon->a);
                __builtin_prefetch(soon->b);
            }
        }
        // And a quarter as far ahead, the ship record's lines that every
        // ship handler opens with (its class, its flags).
        if (i + PAIR_PREFETCH_AHEAD / 4 < Pair_batch.size()) {
            const obj_pair *soon = Pair_batch[i + PAIR_PREFETCH_AHEAD / 4].pair;
            if (soon->a && soon->a->type == OBJ_SHIP && soon->a->instance >= 0 && soon->a->instance < MAX_SHIPS) {
                const ship *shipp = &Ships[soon->a->instance];
                __builtin_prefetch(shipp);
                __builtin_prefetch(&shipp->flags);
            }
        }
        obj_pair *pair = Pair_batch[i].pair;
        const long long order = Pair_batch[i].order;
        // Stale: filed again since, or released (a release counts too).
        if (pair->filing != Pair_batch[i].count || !pair->a || !pair->b) {
            continue;
        }
        // Pushed later or to never by someone else since it was filed; or a
        // weapon already spent (it hit something earlier in this pass, or its
        // life ran out): it goes with its pairs at the next move, and must not
        // hit anything more meanwhile.
        if (pair->next_check_time == 0 || !timestamp_passed(pair->next_check_time) ||
            collide_pair_has_dead_weapon(pair)) {
            obj_pair_file_at(pair, order);
            continue;
        }
        const unsigned taken = ++pair->filing;
        const int drop = pair->check_collision(pair);
        if (Pair_pool_epoch != epoch) {
            break;
        }
        if (pair->filing != taken) {
            // Released by the handler's own callees (an object deleted at once).
            continue;
        }
        if (drop) {
            obj_pair_release(pair);
        } else {
            obj_pair_file_at(pair, order);
        }
    }
    Pair_batch.clear();
    collide_broad_end();
    Pair_pass_running = 0;
}

// ------------------------------------------------------------------ reach

int weapon_cannot_reach(object *weapon_obj, object *other_obj, obj_pair *pair)
{
    const weapon_instance *wp = collide_weapon_of(weapon_obj);
    const weapon_class_info *wip = collide_weapon_class_of(weapon_obj);
    if (!wp || !wip) {
        return 1;
    }
    const int homing = (wip->flags & WCF_HOMING) != 0;
    if (!homing && collide_weapon_behind(weapon_obj, other_obj, wip)) {
        return 1;
    }
    if (!pair) {
        return 0;
    }

    float weapon_speed = weapon_obj->phys_info.max_vel.z;
    if ((wip->flags2 & WCF2_LOCAL_SSM) && wp->lssm_stage == 5) {
        weapon_speed = wip->lssm_stage5_vel;
    }
    float other_speed = other_obj->phys_info.max_vel.z;
    if (other_speed < 10.0f) {
        const float vel_sq = vec3d_mag_squared(&other_obj->phys_info.vel);
        other_speed = vel_sq > 100.0f ? sqrtf(vel_sq) + 10.0f : 10.0f;
    }
    const float life_ms = 1000.0f * wp->lifeleft;

    if (homing) {
        const float d = vec3d_dist(&other_obj->pos, &weapon_obj->pos) - (other_obj->radius + 10.0f);
        if (d <= 0.0f) {
            pair->next_check_time = timestamp(0);
            return 0;
        }
        const float closing = weapon_speed + other_speed;
        if (!(closing > 0.0f)) {
            // No closing speed: no finite meeting time to wait for.
            pair->next_check_time = timestamp(0);
            return 0;
        }
        const float t_ms = truncf(d * 1000.0f / closing);
        if (t_ms > life_ms) {
            return 1;
        }
        collide_schedule(pair, t_ms - 200.0f, 100.0f);
        return 0;
    }

    // Straight weapon: first meeting of the weapon's line with a sphere
    // around the other object that grows at the other's top speed.
    vec3d r;
    vec3d_sub(&r, &weapon_obj->pos, &other_obj->pos);
    vec3d v;
    vec3d_copy_scale(&v, &weapon_obj->orient.fvec, weapon_speed);
    const float k = (other_obj->radius + 10.0f) / other_speed;
    const float vo_sq = other_speed * other_speed;
    const float qa = weapon_speed * weapon_speed - vo_sq;
    const float qb = 2.0f * (vec3d_dot(&r, &v) - vo_sq * k);
    const float qc = vec3d_mag_squared(&r) - vo_sq * k * k;
    const float disc = qb * qb - 4.0f * qa * qc;
    if (disc < 0.0f) {
        return 1;
    }
    if (qa == 0.0f) {
        // The other object is exactly as fast as the weapon: the quadratic
        // degenerates, so the pair is simply tested at the next pass.
        pair->next_check_time = timestamp(0);
        return 0;
    }
    const float root = sqrtf(disc);
    float t1 = (root - qb) / (2.0f * qa) * 1000.0f;
    float t2 = (-qb - root) / (2.0f * qa) * 1000.0f;
    if (t1 > t2) {
        const float swap = t1;
        t1 = t2;
        t2 = swap;
    }
    if (!std::isfinite(t1) || !std::isfinite(t2)) {
        pair->next_check_time = timestamp(0);
        return 0;
    }
    if (t1 > 0.0f) {
        if (t1 > life_ms) {
            return 1;
        }
        collide_schedule(pair, t1 - 200.0f, 100.0f);
        return 0;
    }
    if (t2 > 0.0f) {
        pair->next_check_time = timestamp(0);
        return 0;
    }
    return 1;
}

// ------------------------------------------------------------------ weapon slots

// The weapon object of weapon slot i, or null when the slot holds none (or
// its object has been freed meanwhile).
static object *collide_weapon_slot_object(int i)
{
    const int objnum = Weapons[i].objnum;
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return nullptr;
    }
    object *objp = &obj_array[objnum];
    if (objp->type != OBJ_WEAPON || objp->instance != i) {
        return nullptr;
    }
    return objp;
}

// Deletes the weapon of slot i at once unless a deletion made meanwhile has
// freed it already; 1 when it went.
static int collide_delete_weapon_slot(int i)
{
    Pair_weapon_marks[i] = -1;
    object *objp = collide_weapon_slot_object(i);
    if (!objp) {
        return 0;
    }
    obj_delete(OBJ_INDEX(objp));
    return 1;
}

// The life left of each weapon slot as marked: no deletion changes another
// weapon's life, so one read serves the whole freeing.
static float Pair_weapon_life[PAIR_WEAPON_MARKS];

// Deletes, one after the other, the up to `count` used weapons with the
// least life left below 1000 s (the lower slot first on a tie) among those
// whose mark is at most max_mark and not negative; the number that went.
static int collide_delete_shortest_lived(int max_mark, int count)
{
    int candidates[PAIR_WEAPON_MARKS];
    int n = 0;
    for (int i = 0; i < PAIR_WEAPON_MARKS; i++) {
        if (Pair_weapon_marks[i] >= 0 && Pair_weapon_marks[i] <= max_mark && Pair_weapon_life[i] < 1000.0f) {
            candidates[n++] = i;
        }
    }
    const int take = n < count ? n : count;
    std::partial_sort(candidates, candidates + take, candidates + n, [](int x, int y) {
        return Pair_weapon_life[x] < Pair_weapon_life[y] || (Pair_weapon_life[x] == Pair_weapon_life[y] && x < y);
    });
    int deleted = 0;
    for (int k = 0; k < take; k++) {
        deleted += collide_delete_weapon_slot(candidates[k]);
    }
    return deleted;
}

#define PAIR_SLOT_FETCH_AHEAD 8

int collide_free_weapon_slots()
{
    // A weapon's mark comes from the last of its pairs in live-list order,
    // which is the last pair of its own list.
    // The slots' records, their objects and their last pairs lie far apart:
    // each is asked for a few slots ahead of its use.
    for (int i = 0; i < PAIR_WEAPON_MARKS; i++) {
        if (i + 2 * PAIR_SLOT_FETCH_AHEAD < PAIR_WEAPON_MARKS) {
            __builtin_prefetch(&Weapons[i + 2 * PAIR_SLOT_FETCH_AHEAD].objnum);
        }
        if (i + PAIR_SLOT_FETCH_AHEAD < PAIR_WEAPON_MARKS) {
            const int ahead = Weapons[i + PAIR_SLOT_FETCH_AHEAD].objnum;
            if (ahead >= 0 && ahead < MAX_OBJECTS) {
                __builtin_prefetch(&obj_array[ahead].type);
                __builtin_prefetch(&Pair_lists[ahead]);
            }
        }
        if (i + PAIR_SLOT_FETCH_AHEAD / 2 < PAIR_WEAPON_MARKS) {
            const int ahead = Weapons[i + PAIR_SLOT_FETCH_AHEAD / 2].objnum;
            if (ahead >= 0 && ahead < MAX_OBJECTS && Pair_lists[ahead].last) {
                __builtin_prefetch(&Pair_lists[ahead].last->next_check_time);
            }
        }
        const int objnum = Weapons[i].objnum;
        if (objnum < 0 || objnum >= MAX_OBJECTS) {
            Pair_weapon_marks[i] = -1;
            continue;
        }
        Pair_weapon_marks[i] = 0;
        Pair_weapon_life[i] = Weapons[i].lifeleft;
        const object *objp = collide_weapon_slot_object(i);
        const obj_pair *last = objp ? obj_pair_ends_of(objp)->last : nullptr;
        if (last) {
            Pair_weapon_marks[i] = 1;
            if ((float)timestamp_until(last->next_check_time) / 1000.0f > Pair_weapon_life[i]) {
                Pair_weapon_marks[i] = 2;
            }
        }
    }

    // Deleting one weapon may free others through its owner: each slot is
    // checked again just before its deletion.
    int deleted = 0;
    for (int i = 0; i < PAIR_WEAPON_MARKS; i++) {
        if (Pair_weapon_marks[i] == 2) {
            deleted += collide_delete_weapon_slot(i);
        }
    }
    if (deleted > 0) {
        return deleted;
    }

    // First four of the weapons without any pair, else four of any.
    deleted = collide_delete_shortest_lived(0, 4);
    if (deleted == 0) {
        deleted = collide_delete_shortest_lived(2, 4);
    }
    return deleted;
}

// ------------------------------------------------------------------ predictions

int collide_paths_touch(const vec3d *p0, const vec3d *p1, float r1, const vec3d *q0, const vec3d *q1, float r2)
{
    const float len1 = vec3d_dist(p1, p0);
    const float len2 = vec3d_dist(q1, q0);
    const float radii = r1 + r2;
    const float end_dist = vec3d_dist(p1, q1);
    if (len1 + len2 + radii <= end_dist) {
        return 0;
    }
    if (radii > end_dist || radii > vec3d_dist(p0, q0)) {
        return 1;
    }
    const float longest = len1 > len2 ? len1 : len2;
    if (radii + 1.0f > longest) {
        return 0;
    }
    vec3d pm;
    vec3d qm;
    vec3d_avg(&pm, p0, p1);
    vec3d_avg(&qm, q0, q1);
    return collide_paths_touch(p0, &pm, r1, q0, &qm, r2) || collide_paths_touch(&pm, p1, r1, &qm, q1, r2);
}

// The radius a ship sweeps in model queries: its model's core radius, the
// object radius for anything else.
static float collide_sweep_radius(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    if (shipp && shipp->model_num >= 0) {
        return model_get_core_radius(shipp->model_num);
    }
    return objp->radius;
}

int collide_predict_hit(object *objp, object *other_objp, float time, float scale)
{
    vec3d predicted;
    vec3d_scale_add(&predicted, &objp->pos, &objp->phys_info.vel, time);

    if (scale == 0.0f) {
        if (!ship_of_object(other_objp)) {
            return 0;
        }
        return collide_line_with_ship_model(&objp->last_pos, &predicted, other_objp, collide_sweep_radius(objp)) > 0;
    }

    const float radii = scale * objp->radius + scale * other_objp->radius;
    if (objp->phys_info.speed == 0.0f) {
        return vec3d_dist_quick(&predicted, &other_objp->pos) < radii;
    }
    vec3d nearest;
    const float t = vec3d_closest_point_on_line(&nearest, &objp->pos, &predicted, &other_objp->pos);
    if (t < 0.0f) {
        nearest = objp->pos;
    } else if (t > 1.0f) {
        nearest = predicted;
    }
    return vec3d_dist_quick(&nearest, &other_objp->pos) < radii;
}

int collide_segment_near_object(const vec3d *start, const vec3d *end, const object *objp, float scale)
{
    vec3d nearest;
    const float t = vec3d_closest_point_on_line(&nearest, start, end, &objp->pos);
    if (t < 0.0f || t > 1.0f) {
        return 0;
    }
    return vec3d_dist_quick(&objp->pos, &nearest) < scale * objp->radius;
}

int collide_line_with_ship_model(const vec3d *start, const vec3d *end, object *ship_objp, float radius)
{
    const ship *shipp = ship_of_object(ship_objp);
    if (!shipp) {
        return 0;
    }
    ship_set_model_instance(ship_objp);
    model_collision_query mc;
    memset(&mc, 0, sizeof(mc));
    mc.model_num = shipp->model_num;
    mc.submodel_num = -1;
    mc.orientation = &ship_objp->orient;
    mc.position = &ship_objp->pos;
    mc.ray_start = start;
    mc.ray_end = end;
    mc.flags = MC_TEST_MODEL | MC_SWEPT_SPHERE;
    mc.sphere_radius = radius;
    model_collide(&mc);
    ship_clear_model_instance(ship_objp);
    return mc.hit_count;
}

int collide_path_blocked(object *ship_objp, float distance)
{
    vec3d end;
    vec3d_scale_add(&end, &ship_objp->pos, &ship_objp->orient.fvec, distance);
    const int self_big = (collide_class_flags(ship_objp) & SCF_BIG_SHIP) != 0;

    for (object *other = obj_used_list.next; other != &obj_used_list; other = other->next) {
        if (other == ship_objp) {
            continue;
        }
        if (other->type == OBJ_SHIP) {
            if (!(collide_class_flags(other) & SCF_BIG_SHIP) || dock_group_contains(ship_objp, other)) {
                continue;
            }
            float radius = 1.5f * ship_objp->radius;
            if (radius > 70.0f) {
                radius = 70.0f;
            }
            if (collide_line_with_ship_model(&ship_objp->pos, &end, other, radius) > 0) {
                return 1;
            }
        } else if (other->type == OBJ_ASTEROID && !self_big) {
            const float rock = other->radius;
            if (vec3d_dist_quick(&other->pos, &ship_objp->pos) >= (distance + rock) * 2.5f) {
                continue;
            }
            const float reach = 2.5f * distance + rock;
            const float touch = ship_objp->radius + rock;
            if (!(touch > 0.0f)) {
                continue;
            }
            const int steps = (int)(reach / touch);
            if (steps <= 0) {
                continue;
            }
            vec3d dir;
            vec3d_sub(&dir, &end, &ship_objp->pos);
            vec3d_normalize_quiet(&dir);
            const float step = reach / (float)steps;
            vec3d point = ship_objp->pos;
            for (int i = 0; i < steps; i++) {
                if (vec3d_dist_quick(&point, &other->pos) < touch) {
                    return 1;
                }
                vec3d_add_scaled(&point, &dir, step);
            }
        }
    }
    return 0;
}

bool obj_predict_collision(const object *a, const object *b, float t, float radius_scale)
{
    ENGINE_STUB();
    // The swept test only; the full ship collision test (scale 0) is not
    // built yet and answers as the swept test of scale 1.
    if (!a || !b) {
        return false;
    }
    const float reach = (radius_scale > 0.0f ? radius_scale : 1.0f) * (a->radius + b->radius);
    // Nearest point of the segment a.pos .. a.pos + vel t to b's centre.
    vec3d sweep = a->phys_info.vel;
    vec3d_scale(&sweep, t);
    vec3d to_b;
    vec3d_sub(&to_b, &b->pos, &a->pos);
    const float len2 = vec3d_mag_squared(&sweep);
    float u = len2 > 0.0f ? vec3d_dot(&to_b, &sweep) / len2 : 0.0f;
    u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
    vec3d nearest = a->pos;
    vec3d_add_scaled(&nearest, &sweep, u);
    return vec3d_dist_squared(&nearest, &b->pos) < reach * reach;
}
